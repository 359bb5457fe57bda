/*
 * Builds page requests, cuts function names out of answers, runs a write and read exchange with a
 * limited number of passes, and masks a secret in text. The functions keep no state between calls;
 * ExchangeInPasses acts through the callbacks it is given. FunctionNames finds its marker with
 * pos1, where 0 means not found, and then turns the position back into a 0-based offset. Both
 * MaskWholeTokens overloads share one template and differ in what counts as a letter or digit.
 */
#include "common/TextExchange.h"

#include <cctype>

namespace common {

int pos1(const QByteArray& text, const QByteArray& needle, int from) {
    // QByteArray::indexOf counts a negative start from the end, so a start below 1 is raised to 1.
    if (from < 1)
        from = 1;
    qsizetype at = text.indexOf(needle, from - 1);
    return at < 0 ? 0 : static_cast<int>(at) + 1;
}

QString PageCommand(int page, const QString& request, bool numberFirstPage) {
    if (page == 0 && !numberFirstPage)
        return "ACO " + request;
    return "ACO " + QString::number(page) + " " + request;
}

QList<QByteArray> FunctionNames(const QByteArray& page) {
    QList<QByteArray> names;
    const int at = pos1(page, "TOIMINNOT:");
    if (at == 0)
        return names;
    // The 10 is the length of "TOIMINNOT:", and at - 1 is its 0-based start.
    QByteArray rest = page.mid(at - 1 + 10);
    while (rest.endsWith('\0'))
        rest.chop(1);
    if (rest.startsWith(' '))
        rest.remove(0, 1);
    // A remainder under five characters is a name cut short and is dropped.
    while (rest.size() >= 5) {
        names.append(rest.left(5));
        const qsizetype slash = rest.indexOf('/');
        if (slash < 0)
            break;
        rest = rest.mid(slash + 1);
        if (rest.startsWith(' '))
            rest.remove(0, 1);
    }
    return names;
}

bool ExchangeInPasses(const ExchangeSteps& steps) {
    int pass = 0;
    while (pass < 3) {
        if (steps.write()) {
            if (steps.read())
                return true;
            // Together with the increment below, a failed read on pass 0 leads to pass 2, the last
            // one.
            ++pass;
            if (steps.afterFailedRead)
                steps.afterFailedRead();
        } else if (pass == 2) {
            if (steps.giveUp)
                steps.giveUp();
            return false;
        } else if (steps.afterFailedWrite) {
            steps.afterFailedWrite();
        }
        ++pass;
    }
    return false;
}

namespace {

template <typename Text, typename IsTokenCharacter>
Text MaskTokens(Text text, const Text& secret, IsTokenCharacter isTokenCharacter) {
    if (secret.isEmpty())
        return text;
    const Text mask(4, '*');
    qsizetype at = text.indexOf(secret);
    while (at >= 0) {
        const qsizetype end = at + secret.size();
        const bool startsToken = at == 0 || !isTokenCharacter(text[at - 1]);
        const bool endsToken = end == text.size() || !isTokenCharacter(text[end]);
        if (startsToken && endsToken) {
            text.replace(at, secret.size(), mask);
            // The search goes on behind the mask, so replaced text is not scanned again.
            at = text.indexOf(secret, at + mask.size());
        } else {
            at = text.indexOf(secret, at + 1);
        }
    }
    return text;
}

} // namespace

QByteArray MaskWholeTokens(const QByteArray& text, const QByteArray& secret) {
    return MaskTokens(text, secret,
                      [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

QString MaskWholeTokens(const QString& text, const QString& secret) {
    return MaskTokens(text, secret, [](QChar c) { return c.isLetterOrNumber(); });
}

} // namespace common
