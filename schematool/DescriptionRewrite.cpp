/*
 * Prepares a saved XML description for the service that will read it, changing its text but not
 * its encoding. RewriteDescriptionFile loads the bytes, lets DeclaredEncoding pick the converter,
 * decodes, passes the text through RewriteDescriptionText and encodes it again. The new bytes
 * replace the file only after all these steps succeed, so an early return leaves the old content
 * in place.
 */
#include "schematool/DescriptionRewrite.h"

#include "platform/Profile.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringEncoder>

namespace {

// The encoding that the file's declaration names; UTF-8 without one. A byte-order mark of
// UTF-16 or UTF-32 wins over the declaration.
QByteArray DeclaredEncoding(const QByteArray& bytes) {
    if (const auto bom = QStringConverter::encodingForData(bytes))
        return QStringConverter::nameForEncoding(*bom);
    static const QRegularExpression declaration(
        R"(^\s*<\?xml[^>]*\bencoding\s*=\s*["']([A-Za-z0-9._-]+)["'])");
    // Latin-1 gives each byte one character, so this search cannot fail on bytes of a still
    // unknown encoding.
    const QRegularExpressionMatch m = declaration.match(QString::fromLatin1(bytes.left(200)));
    return m.hasMatch() ? m.captured(1).toLatin1() : QByteArray("UTF-8");
}

} // namespace

QString WithXmlExtension(const QString& chosen) {
    return chosen.contains(QLatin1String(".xml")) ? chosen : chosen + ".xml";
}

QString RewriteDescriptionText(QString text, DescriptionKind kind, bool olderVXnet) {
    text.replace(" =", "=");
    text.replace("= ", "=");
    if (kind != DescriptionKind::VXnet)
        return text;
    // The percent signs go before the letters: the other way round, the "%" of "%E4" would itself
    // be coded. For an older version "5% ä" becomes "5%25 ä", then "5%2525 ä", then "5%2525 %E4".
    text.replace("%", "%25");
    if (!olderVXnet)
        return text;
    text.replace("%", "%25");
    static const struct {
        char16_t letter;
        const char* code;
    } kLetters[] = {{u'\u00E4', "%E4"}, {u'\u00C4', "%C4"}, {u'\u00F6', "%F6"},
                    {u'\u00D6', "%D6"}, {u'\u00E5', "%E5"}, {u'\u00C5', "%C5"}};
    for (const auto& l : kLetters)
        text.replace(QChar(l.letter), QLatin1String(l.code));
    return text;
}

bool RewriteDescriptionFile(const QString& path, DescriptionKind kind, bool olderVXnet,
                            QString* error) {
    const auto fail = [&](const QString& why) {
        if (error)
            *error = "Tiedoston " + path + " muokkaus epäonnistui: " + why;
        return false;
    };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(file.errorString());
    const QByteArray bytes = file.readAll();
    // readAll() returns what it got up to an error, so a short read shows only here.
    if (file.error() != QFileDevice::NoError)
        return fail(file.errorString());
    file.close();

    const QByteArray encoding = DeclaredEncoding(bytes);
    const bool bom = QStringConverter::encodingForData(bytes).has_value();
    QStringDecoder decode(encoding.constData());
    // The decoder drops a leading byte-order mark, so the encoder has to write it back.
    QStringEncoder encode(encoding.constData(),
                          bom ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Default);
    if (!decode.isValid() || !encode.isValid())
        return fail("merkistöä " + QString::fromLatin1(encoding) + " ei tueta");
    // The conversion runs when the result becomes a QString, so hasError() means something only
    // after this line.
    const QString text = decode(bytes);
    if (decode.hasError())
        return fail("tiedosto ei ole merkistön " + QString::fromLatin1(encoding) + " mukainen");
    const QByteArray rewritten = encode(RewriteDescriptionText(text, kind, olderVXnet));
    if (encode.hasError())
        return fail("teksti ei mahdu merkistöön " + QString::fromLatin1(encoding));

    std::string why;
    if (!platform::ReplaceFileAtomically(QFile::encodeName(path).toStdString(),
                                         rewritten.toStdString(), &why))
        return fail(QString::fromLocal8Bit(why.c_str()));
    return true;
}
