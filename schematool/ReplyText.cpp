/*
 * Picks names, codes, bindings, alarms and settings out of the controller's answer texts by
 * searching for fixed marks such as "=", "F" and "/ ". The helpers at the top count from 1, so a
 * -1 or +1 appears wherever their results meet Qt's 0-based calls. ShortName, LongName and
 * FunctionCode split a function text, and the point lookups and the alarm scan work on those
 * parts. Nothing is kept between calls, and parsers that consume text do so on their own copy. An
 * unreadable number throws a ReadFailure, while a missing entry gives an empty, zero or absent
 * result.
 */
#include "schematool/ReplyText.h"

#include "common/TextExchange.h"
#include "platform/TextCodec.h"

#include <QChar>

namespace schematool {

namespace {

// The range check comes first, so asking just past the end gives false. isDigit also accepts
// digits of other scripts; the 0x80 test keeps those out.
bool IsDigitAt(const QString& text, int position) {
    return position >= 1 && position <= text.size() && text[position - 1].isDigit() &&
           text[position - 1].unicode() < 0x80;
}

// Characters position .. position + count - 1 (1-based), cut at the end of the text.
QString Copy(const QString& text, int position, int count) {
    // QString::mid takes a negative count as "to the end", so it must be stopped here. LongName of
    // "AB=M1F01" asks for 3 - 7 = -4 characters and gets an empty string.
    if (position < 1 || count <= 0 || position > text.size())
        return QString();
    return text.mid(position - 1, count);
}

QString Token(char letter, int n) {
    return QChar::fromLatin1(letter) + QString::number(n);
}

} // namespace

// --- 1-based text arithmetic ---------------------------------------------------------------

int Pos(const QString& needle, const QString& text, int from) {
    if (from < 1)
        from = 1;
    if (needle.isEmpty())
        return 0;
    const qsizetype at = text.indexOf(needle, from - 1);
    return at < 0 ? 0 : static_cast<int>(at) + 1;
}

void DeleteFirst(QString& text, int count) {
    // A count of 0 removes nothing, so DeleteFirst(text, Pos("=", text)) leaves a text without "="
    // as it is.
    if (count > 0)
        text.remove(0, count);
}

int PosOfWholeNumber(const QString& token, const QString& text, int from) {
    // A hit followed by a digit is passed over and the search resumes one character later. For
    // "B1" in "B12 B10/B1" the hits at 1 and 5 drop out and 9 is returned. The character before
    // the token is not looked at.
    for (int p = Pos(token, text, from); p > 0; p = Pos(token, text, p + 1)) {
        if (!IsDigitAt(text, p + static_cast<int>(token.size())))
            return p;
    }
    return 0;
}

QString LeadingDigits(const QString& text) {
    int n = 0;
    while (IsDigitAt(text, n + 1))
        ++n;
    return text.left(n);
}

// --- failures ------------------------------------------------------------------------------

ReadFailure::ReadFailure(const QString& message)
    : std::runtime_error(message.toStdString()), m_Message(message) {}

QString NotAnIntegerMessage(const QString& text) {
    return "'" + text + "' is not a valid integer value";
}

int LeadingNumber(const QString& text) {
    const QString digits = LeadingDigits(text);
    bool ok = false;
    // toInt also fails when the digits exceed the int range, and the message then quotes them all.
    // Without digits it quotes just the first character, so "x1" reports 'x'.
    const int value = digits.toInt(&ok, 10);
    if (!ok)
        throw ReadFailure(NotAnIntegerMessage(digits.isEmpty() ? text.left(1) : digits));
    return value;
}

// --- function list and function texts --------------------------------------------------------

QStringList FunctionShortNames(QString page) {
    page.remove(" ...jatkuu...");
    page.remove("(#)");
    QStringList names;
    // The search works on Windows-1252 bytes, so names with letters such as "Ä" are converted
    // there and back.
    for (const QByteArray& name : common::FunctionNames(platform::ToWindows1252(page)))
        names.append(platform::FromWindows1252(name));
    return names;
}

bool IsEmptyFunctionList(const QString& reply) {
    return reply.contains("TOIMINNOT: Ei toimintoja");
}

QString ShortName(const QString& functionText) {
    return Copy(functionText, 1, 5);
}

QString LongName(const QString& functionText) {
    const int equals = Pos("=", functionText);
    if (equals == 0)
        return QString();
    // In "VO-01 Ulkovalot=M1F01" the "=" is at 16, so 16 - 7 = 9 characters from position 7 give
    // "Ulkovalot".
    return Copy(functionText, 7, equals - 7);
}

QString FunctionCode(const QString& functionText) {
    const int equals = Pos("=", functionText);
    if (equals == 0)
        return functionText;
    return functionText.mid(equals);
}

ProgrammingReply ReadProgrammingReply(const QString& reply, const QString& serviceCode) {
    const QString echo = "ACO " + serviceCode + " OHJELMOINTI: ";
    // An answer that begins with its echo is a function text, whatever its name holds.
    if (!reply.startsWith(echo)) {
        // The end mark is tested first, so a reply with both marks counts as the end. A reply with
        // neither falls through and is a function text.
        if (reply.contains("#NA"))
            return {ProgrammingReply::Kind::End, reply};
        if (reply.contains("Virhe"))
            return {ProgrammingReply::Kind::Refused, reply};
    }
    QString text = reply;
    text.remove(echo);
    text.remove("(#)");
    return {ProgrammingReply::Kind::FunctionText, text};
}

// --- measurement pages and names -----------------------------------------------------------

QString MeasurementPageText(const QString& reply, int page) {
    QString text = reply;
    // The second head is found only when the page number matches. A "...jatkuu..." at the end of
    // the page is not part of it and stays.
    for (const QString& head : {QString("ACO MITTAUKSET: "),
                                "ACO " + QString::number(page) + " MITTAUKSET: ...jatkuu... "}) {
        const int at = Pos(head, text);
        if (at > 0)
            text.remove(at - 1, head.size());
    }
    return text;
}

namespace {

// Where the entry of token starts in a measurement page: at the page's start or after "/ ".
int EntryPosition(const QString& page, const QString& token, bool blankAfter) {
    // The blank ends a bus token's number, so "B1 " cannot match "B12 " and a plain search is
    // enough.
    const QString key = blankAfter ? token + " " : token;
    auto find = [&](const QString& needle) {
        return blankAfter ? Pos(needle, page) : PosOfWholeNumber(needle, page);
    };
    const int p = find(key);
    // Covers 0, not found, and 1, the start of the page. A later hit may lie inside another
    // entry's name, so the search is repeated with "/ " in front, and the 2 added below steps over
    // that separator.
    if (p <= 1)
        return p;
    const int after = find("/ " + key);
    return after == 0 ? 0 : after + 2;
}

} // namespace

QString MeasurementName(const QStringList& pages, char letter, int n) {
    const QString token = Token(letter, n);
    const bool bus = letter == 'B';
    // Each page is copied because it is cut below. The first page with the entry decides, even
    // when no "=" follows and the name stays empty.
    for (QString page : pages) {
        const int p = EntryPosition(page, token, bus);
        if (p == 0)
            continue;
        DeleteFirst(page, p - 1 + static_cast<int>(token.size()));
        const int equals = Pos("=", page);
        QString name = equals == 0 ? QString() : page.left(equals - 1);
        if (name.startsWith(' '))
            name.remove(0, 1);
        if (!bus && name.endsWith(' '))
            name.chop(1);
        return token + " " + name;
    }
    return QString();
}

QString FunctionPointName(const QStringList& functionTexts, char letter, int n) {
    const QString token = Token(letter, n);
    for (const QString& text : functionTexts) {
        // Every occurrence counts: "Q1F01Q10F02" holds Q10 after a Q1.
        if (PosOfWholeNumber(token, FunctionCode(text)) > 0)
            return token + " " + LongName(text);
    }
    return QString();
}

QString FindFunctionCodeIn(const QStringList& functionTexts, const QString& token) {
    // The "F" ends the number, so "M1F" does not match "M11F". For "R1" in "M1F01R1F29" the key is
    // at 6, the digits start at index 6 - 1 + 3 = 8, and the result is "F29".
    const QString key = token + "F";
    for (const QString& text : functionTexts) {
        const QString code = FunctionCode(text);
        const int p = Pos(key, code);
        if (p > 0)
            return "F" + LeadingDigits(code.mid(p - 1 + key.size()));
    }
    return QString();
}

// --- bus bindings --------------------------------------------------------------------------

namespace {

// The digits after key and the next '=' in text (text loses everything through them), or
// nothing when key is not there.
std::optional<int> NumberAfter(QString& text, const QString& key) {
    const int at = Pos(key, text);
    if (at == 0)
        return std::nullopt;
    // Cutting up to the key first makes the next "=" the key's own, not an earlier one as in
    // "INVERTOINTI=0 NV-INDEKSI=58".
    DeleteFirst(text, at);
    DeleteFirst(text, Pos("=", text));
    const QString digits = LeadingDigits(text);
    const int value = LeadingNumber(text);
    DeleteFirst(text, static_cast<int>(digits.size()));
    return value;
}

} // namespace

BusBinding ReadBinding(const QString& pages, int n) {
    BusBinding binding;
    QString text = pages;
    const int at = PosOfWholeNumber(Token('B', n), text);
    if (at == 0)
        return binding;
    binding.found = true;
    DeleteFirst(text, at);
    // This read consumes the text through its digits, so BIT-NRO is only looked for behind
    // NV-INDEKSI. Without NV-INDEKSI both values stay 0.
    const auto nv = NumberAfter(text, "NV-INDEKSI");
    if (!nv)
        return binding;
    binding.nvIndex = *nv;
    DeleteFirst(text, 1);
    if (const auto bit = NumberAfter(text, "BIT-NRO"))
        binding.bitNumber = *bit;
    return binding;
}

// --- alarms and settings -------------------------------------------------------------------

namespace {

// The point that the next alarm tokens belong to; letter 0 means none has been read yet.
struct CurrentPoint {
    char letter = 0;
    int number = 0;
    QString code; // "F" and two characters
};

// The digits from position i up to the next 'F'; i is left on that 'F'.
int NumberUpToF(const QString& code, qsizetype& i) {
    const qsizetype f = code.indexOf('F', i);
    if (f < 0 || f == i)
        throw ReadFailure(kAlarmScanError);
    int number = 0;
    // The limit is tested before each multiplication, so the number can reach 999999 and one more
    // digit throws, well before int overflows.
    for (; i < f; ++i) {
        if (!code[i].isDigit() || code[i].unicode() >= 0x80 || number > 99999)
            throw ReadFailure(kAlarmScanError);
        number = number * 10 + code[i].digitValue();
    }
    return number;
}

} // namespace

std::vector<TAlarm> ScanAlarms(const QStringList& functionTexts,
                               const std::function<QString(char, int)>& lookup) {
    std::vector<TAlarm> alarms;
    CurrentPoint current; // carries over from one function text to the next
    for (const QString& text : functionTexts) {
        const QString code = FunctionCode(text);
        // Each branch moves i past what it read. In "M1F60A3F07" the 'M' branch takes 1 and "F60"
        // and stops on 'A', whose branch takes 3 and "07": an alarm with function "F07" for the
        // point "M1F60".
        for (qsizetype i = 0; i < code.size();) {
            const QChar c = code[i];
            if (c == 'M' || c == 'O' || c == 'B') {
                ++i;
                current.letter = static_cast<char>(c.unicode());
                current.number = NumberUpToF(code, i);
                current.code = code.mid(i, 3);
                i += current.code.size();
            } else if (c == 'A') {
                ++i;
                const int number = NumberUpToF(code, i);
                ++i; // the 'F'
                const QString digits = code.mid(i, 2);
                // mid returns fewer than two characters at the end of the text, hence the size
                // test; the comparison makes sure that both are digits.
                if (current.letter == 0 || digits.size() != 2 || LeadingDigits(digits) != digits)
                    throw ReadFailure(kAlarmScanError);
                i += 2;
                TAlarm alarm;
                alarm.point.number = current.number;
                alarm.point.name = lookup(current.letter, current.number);
                alarm.point.functionCode = QChar::fromLatin1(current.letter) +
                                           QString::number(current.number) + current.code;
                alarm.alarmNumber = static_cast<int16_t>(number);
                alarm.alarmFunction = "F" + digits;
                alarm.functionName = LongName(text);
                alarm.functionShortName = ShortName(text);
                alarms.push_back(alarm);
            } else {
                ++i;
            }
        }
    }
    return alarms;
}

namespace {

QString SettingName(const QString& word) {
    if (word.size() <= 2)
        return word;
    return word.left(1) + word.mid(1).toLower();
}

// What follows the number of a value: "21.5C" gives "C"; nothing when it is no number.
std::optional<QString> ValueUnit(const QString& value) {
    int i = value.startsWith('-') ? 1 : 0;
    // i is 0-based and IsDigitAt 1-based, so i + 1 is the same character. A plain "3" has an empty
    // unit, which is not the same as none.
    if (!IsDigitAt(value, i + 1))
        return std::nullopt;
    while (i < value.size() && (IsDigitAt(value, i + 1) || value[i] == '.'))
        ++i;
    return value.mid(i);
}

} // namespace

std::vector<TIoPoint> ScanSettings(QString pages) {
    std::vector<TIoPoint> settings;
    for (int k = Pos("=", pages); k > 0; k = Pos("=", pages)) {
        const QString before = pages.left(k - 1);
        const QString word = before.mid(before.lastIndexOf(' ') + 1);
        const int blank = Pos(" ", pages, k + 1);
        // In "T1=21.5C T2=3" k is 3 and blank is 9, so 9 - 3 - 1 = 5 characters give "21.5C".
        const QString value = blank == 0 ? pages.mid(k) : Copy(pages, k + 1, blank - k - 1);
        QString name = SettingName(word);
        if (const auto unit = ValueUnit(value))
            name += " (" + *unit + ")";
        // Removes at least the "=" just handled, so the loop comes to an end.
        DeleteFirst(pages, blank == 0 ? static_cast<int>(pages.size()) : blank);
        TIoPoint setting;
        setting.name = name;
        settings.push_back(setting);
    }
    return settings;
}

// --- clearing ------------------------------------------------------------------------------

std::optional<QString> AlarmEntryNumber(const QString& pages, int n) {
    const QString key = "nro" + QString::number(n) + ":";
    const int at = Pos(key, pages);
    if (at == 0)
        return std::nullopt;
    QString entry = pages.mid(at - 1 + key.size());
    // Each mark cuts what the former ones left, so the earliest in the text wins whatever their
    // order here.
    for (const QString& end : {QString("/"), QString("...jatkuu..."), QString("nro")}) {
        const int stop = Pos(end, entry);
        if (stop > 0)
            entry = entry.left(stop - 1);
    }
    const QStringList words = entry.split(' ', Qt::SkipEmptyParts);
    return words.isEmpty() ? QString() : words.last();
}

bool HasRealAlarmNumbers(const QString& pages) {
    // Entry 5, the centre number, is left out. The placeholder itself holds digits, so the digit
    // test alone would take it for real.
    for (int n = 1; n <= 4; ++n) {
        const auto number = AlarmEntryNumber(pages, n);
        // A name alone is no number; a number in any form but the placeholder is real.
        if (number && *number != kPlaceholderNumber &&
            std::any_of(number->begin(), number->end(), [](QChar c) { return c.isDigit(); }))
            return true;
    }
    return false;
}

QStringList AlarmClearingCommands(const QString& serviceCode, const QString& centreNumber) {
    // The entries are split over two commands; the second opens with the continuation mark and
    // ends with the caller's number.
    const QString head = "ACO " + serviceCode + " HÄL.NUMEROT:  ";
    return {head + "nro1: PALOLAITOS +358---/ nro2: VARTIOINTILIIKE +358---/ nro3: "
                   "KIINT.HOITAJA +358---",
            head + "...jatkuu...  nro4: VARANUMERO +358---/ nro5: SANOMAKESKUS " + centreNumber};
}

bool HasBusTransfers(const QString& pages) {
    // Transfers are written with dots, as in "1.5:255.56".
    return pages.contains('.');
}

bool WriteRefused(const QString& reply, const QString& failureReply) {
    return reply == failureReply || reply.contains("Virhe");
}

} // namespace schematool
