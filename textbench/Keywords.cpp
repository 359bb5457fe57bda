/*
 * Turns a picked keyword into a whole controller command. The keywords are the built-in ones or
 * come from the model's file; QuestionFor tells what has to be asked first, and ComposeCommand
 * joins the answer with the identifiers. Both rely on NamesProgram, so a VX310 keyword that is
 * asked a number for is also the one that gets it in its command.
 */
#include "textbench/Keywords.h"

#include "platform/TextCodec.h"

#include <QDir>

#include <array>

namespace textbench {

QStringList BuiltInKeywords() {
    return {QStringLiteral("YLEISTIEDOT"),    QStringLiteral("KELLONAIKA"),
            QStringLiteral("LAITTEET"),       QStringLiteral("TOIMINNOT"),
            QStringLiteral("OHJELMOINTI"),    QStringLiteral("MITTAUKSET"),
            QStringLiteral("ASETUSARVOT"),    QStringLiteral("TILATIETO"),
            QStringLiteral("HÄLYTYKSET"),     QStringLiteral("HÄL.NUMEROT"),
            QStringLiteral("AIKAOHJAUKSET"),  QStringLiteral("VIIKKO-OHJELMA"),
            QStringLiteral("OHJAUSTAPA"),     QStringLiteral("EP-OHJELMA"),
            QStringLiteral("POIK.KALENTERI"), QStringLiteral("SUOJAUS")};
}

namespace {

constexpr std::array<KeywordFileEntry, 3> kKeywordFiles = {{
    {KeywordModel::VX310, "VX-310 keywords.txt", "Tiedostoa 'VX-310 keywords.txt' ei löydy"},
    {KeywordModel::VX220, "VX-220 keywords.txt", "Tiedostoa 'VX-220 keywords.txt' ei löydy"},
    {KeywordModel::VX115, "VX-115 keywords.txt", "Tiedostoa 'VX-115 keywords.txt' ei löydy"},
}};

// Keywords that are followed by the service code when they hold one of these anywhere.
constexpr std::array<const char*, 4> kCodedParts = {"ASET", "OHJEL", "HÄL.N", "SUOJ"};

// Keywords that name a time program, asked for after " Q".
constexpr std::array<const char*, 4> kProgramKeywords = {"VIIKKO-OHJELMA", "EP-OHJELMA",
                                                         "POIK.KALENTERI", "OHJAUSTAPA"};

bool NamesProgram(const QString& keyword) {
    for (const char* k : kProgramKeywords) {
        if (keyword == QString::fromUtf8(k))
            return true;
    }
    return false;
}

// The match is case-sensitive: "OHJEL" finds OHJELMOINTI and VIIKKO-OHJELMA but not OHJAUSTAPA,
// and "HÄL.N" takes HÄL.NUMEROT while HÄLYTYKSET goes without a code.
bool NeedsServiceCode(const QString& keyword) {
    for (const char* part : kCodedParts) {
        if (keyword.contains(QString::fromUtf8(part)))
            return true;
    }
    return false;
}

} // namespace

// The reference points into the static table, so it stays valid. A model without an entry gets the
// VX310 one.
const KeywordFileEntry& KeywordFileOf(KeywordModel model) {
    for (const KeywordFileEntry& e : kKeywordFiles) {
        if (e.model == model)
            return e;
    }
    return kKeywordFiles[0];
}

std::optional<QStringList> LoadKeywordFile(const QString& folder, KeywordModel model,
                                           QString* message) {
    const KeywordFileEntry& entry = KeywordFileOf(model);
    const platform::TextFile file =
        platform::ReadWindows1252File(QDir(folder).filePath(QString::fromUtf8(entry.fileName)));
    if (!file.ok) {
        if (message)
            *message = QString::fromUtf8(entry.missingMessage);
        return std::nullopt;
    }
    // A readable file without keywords gives an empty list, not nullopt, and leaves `message` as
    // it was.
    QStringList keywords;
    for (const QString& line : file.text.split(QLatin1Char('\n'))) {
        const QString keyword = QString(line).remove(QLatin1Char('\r')).trimmed();
        if (!keyword.isEmpty())
            keywords.append(keyword);
    }
    return keywords;
}

KeywordQuestion QuestionFor(KeywordModel model, const QString& keyword) {
    if (model != KeywordModel::VX310)
        return KeywordQuestion::SlaveId;
    return NamesProgram(keyword) ? KeywordQuestion::ProgramNumber : KeywordQuestion::None;
}

QString ComposeCommand(const Composition& c) {
    // For a slave the answer is its identifier, and spaces typed in it are removed: " cd 34 "
    // becomes "cd34".
    if (c.model != KeywordModel::VX310)
        return QString(c.answer).remove(QLatin1Char(' ')) + QLatin1Char(' ') + c.keyword;

    QString command = c.masterId + QLatin1Char(' ');
    if (NeedsServiceCode(c.keyword))
        command += c.serviceCode + QLatin1Char(' ');
    command += c.keyword;
    // Returning here skips the upper-casing below, so the master identifier keeps its case in
    // these commands.
    if (!NamesProgram(c.keyword))
        return command;
    // The number may be typed with or without its Q: the doubled Q is repaired in the number
    // alone, never in an identifier that happens to hold "QQ".
    const QString head = command.toUpper();
    // The answer "q2" gives " QQ2"; the pair is found at index 1 and one Q goes, which leaves "
    // Q2". An empty answer leaves " Q".
    QString number = (QStringLiteral(" Q") + c.answer).toUpper();
    const qsizetype qq = number.indexOf(QStringLiteral("QQ"));
    if (qq >= 0)
        number.remove(qq, 1);
    return head + number;
}

} // namespace textbench
