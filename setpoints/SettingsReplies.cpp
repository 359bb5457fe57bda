/*
 * Turns the controller's reply bytes into setting rows, relay fields and the owner's text. The two
 * list readers walk one reply part from left to right: rest shrinks from the front, and a pass
 * starts at the value that the pass before it read, so it first steps over that value. Rows are
 * appended to the caller's vector, which lets several parts build one list and carries the taken
 * names, the channel and the row limit from part to part.
 */
#include "setpoints/SettingsReplies.h"

#include "common/TextExchange.h"
#include "platform/TextCodec.h"

namespace setpoints {

using common::pos1;

namespace {

// Ä and Ö are single Windows-1252 bytes here, as in the replies; typed as letters in a UTF-8
// source they would be two bytes each and match nothing.
const QByteArray kRelease = "P\xC4\xC4ST\xD6HID=";
const QByteArray kInvert = "INVERTOINTI=";

bool IsBlank(char c) {
    // Without the cast a signed char would make bytes from 0x80 up negative, and Trim would strip
    // an Ä at the edge of a text. NUL counts as blank too.
    return static_cast<unsigned char>(c) <= ' ';
}

QByteArray TrimLeft(const QByteArray& text) {
    qsizetype i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    return text.mid(i);
}

QByteArray Trim(const QByteArray& text) {
    QByteArray t = TrimLeft(text);
    qsizetype end = t.size();
    while (end > 0 && IsBlank(t[end - 1]))
        --end;
    return t.left(end);
}

// Digits and points from the start, a '-' allowed first.
QByteArray NumericPrefix(const QByteArray& text) {
    qsizetype i = 0;
    if (i < text.size() && text[i] == '-')
        ++i;
    while (i < text.size() && ((text[i] >= '0' && text[i] <= '9') || text[i] == '.'))
        ++i;
    return text.left(i);
}

QString Text(const QByteArray& bytes) {
    return platform::FromWindows1252(bytes);
}

bool NameTaken(const std::vector<Setting>& rows, const QString& name) {
    for (const Setting& row : rows)
        if (row.Name == name)
            return true;
    return false;
}

// "0" and the first run of digits after key in text, without a leading zero once more than
// one character stands.
QString NumberAfter(const QByteArray& text, const QByteArray& key) {
    // The key must be in text; the callers test for it first. "12" gives "012" and then "12", and
    // "x" gives "0". A zero sent by the controller stays: "05" remains "05".
    const int at = pos1(text, key);
    qsizetype i = at - 1 + key.size();
    while (i < text.size() && !(text[i] >= '0' && text[i] <= '9'))
        ++i;
    QByteArray digits = "0";
    while (i < text.size() && text[i] >= '0' && text[i] <= '9')
        digits.append(text[i++]);
    if (digits.size() > 1 && digits.startsWith('0'))
        digits.remove(0, 1);
    return Text(digits);
}

} // namespace

void ReadSettingsPart(const QByteArray& reply, const QByteArray& page, std::vector<Setting>& rows) {
    const int at = pos1(reply, page);
    if (at == 0)
        return;
    QByteArray rest = reply.mid(at - 1);
    // The last byte of the part is dropped unread, whatever it is: "TILA=ONx" is read as
    // "TILA=ON".
    rest.chop(1);
    // item bounds the passes and not just the rows: a repeated name with no blank after it leaves
    // rest unchanged, and the count is what ends the loop.
    for (int item = 0; item < MaxRows && rows.size() < static_cast<size_t>(MaxRows); ++item) {
        // The first pass steps over the page name to its colon; once no colon is left, a pass
        // steps over the previous value to the next blank.
        int c = pos1(rest, ":");
        if (c == 0)
            c = pos1(rest, " ");
        if (rest.size() < c + 1)
            return;
        rest = Trim(rest.mid(c));
        const int e = pos1(rest, "=");
        if (e == 0)
            return;
        Setting row;
        row.Name = Text(rest.left(e - 1));
        // Nothing is cut from rest here, so the next pass skips the repeated "T1=5" up to its
        // blank.
        if (NameTaken(rows, row.Name))
            continue;
        if (e == rest.size())
            return;
        rest = rest.mid(e);
        const QByteArray prefix = NumericPrefix(rest);
        const int blank = pos1(rest, " ");
        if (prefix.isEmpty()) {
            // A word needs a blank behind it to count as complete. A last word such as "ON" is
            // left out, and the next pass ends at the missing "=".
            if (blank < 2)
                continue;
            row.Value = Text(rest.left(blank - 1));
            rows.push_back(row);
            continue;
        }
        row.Value = Text(prefix);
        if (prefix.size() == rest.size()) {
            rows.push_back(row);
            continue;
        }
        // In "21.5C T10=3" the prefix is 4 long and the blank is at 6, so the unit is the one byte
        // between them, "C".
        const qsizetype unitEnd = blank == 0 ? rest.size() : blank - 1;
        row.Unit = Text(rest.mid(prefix.size(), unitEnd - prefix.size()));
        rows.push_back(row);
        if (blank == 0)
            return;
    }
}

bool ReadMeasurementsPart(const QByteArray& reply, std::vector<Setting>& rows) {
    const int colon = pos1(reply, ":");
    if (colon == 0)
        return false;
    QByteArray rest = Trim(reply.mid(colon, reply.size() - colon - 1));
    if (rest.startsWith("...jatkuu...") && rest.size() > 12)
        rest = rest.mid(12);
    for (int item = 0; item < MaxRows && rows.size() < static_cast<size_t>(MaxRows); ++item) {
        rest = TrimLeft(rest);
        int blank = pos1(rest, " ");
        int slash = pos1(rest, "/");
        // A slash before the next blank closes the previous channel: "50C/ M2: VIIVE=5s/" moves on
        // to "M2: VIIVE=5s/".
        if (blank > 0 && slash > 0 && slash < blank) {
            if (slash == rest.size())
                return true;
            rest = TrimLeft(rest.mid(slash));
        }
        Setting row;
        const int c = pos1(rest, ":");
        slash = pos1(rest, "/");
        // A slash before the colon means that the colon belongs to a later channel. In "-20C
        // YLARAJA=50C/ M2:" the row keeps the channel before it, and the cut at the blank leaves
        // "YLARAJA=50C/ M2:".
        if (c == 0 || (slash > 0 && slash < c)) {
            row.Group = rows.empty() ? QString() : rows.back().Group;
            blank = pos1(rest, " ");
            rest = blank == 0 ? QByteArray() : TrimLeft(rest.mid(blank - 1));
        } else {
            if (c == rest.size())
                return true;
            row.Group = Text(rest.left(c - 1));
            rest = rest.mid(c);
        }
        rest = Trim(rest);
        const int e = pos1(rest, "=");
        if (e == 0)
            return true;
        row.Name = Text(rest.left(e - 1));
        if (e == rest.size())
            return true;
        rest = rest.mid(e);
        const QByteArray prefix = NumericPrefix(rest);
        row.Value = Text(prefix);
        if (prefix.size() == rest.size()) {
            rows.push_back(row);
            continue;
        }
        blank = pos1(rest, " ");
        slash = pos1(rest, "/");
        const int end = (slash > 0 && (blank == 0 || slash < blank)) ? slash : blank;
        const qsizetype unitEnd = end == 0 ? rest.size() : end - 1;
        row.Unit = Text(rest.mid(prefix.size(), unitEnd - prefix.size()));
        rows.push_back(row);
        if (blank == 0)
            return true;
    }
    return true;
}

void ReadRelaysPart(const QByteArray& reply, Relays& relays) {
    for (int k = 1; k <= RelayCount; ++k) {
        const QByteArray key = "R" + QByteArray::number(k) + " : ";
        const int at = pos1(reply, key);
        if (at == 0)
            continue;
        QByteArray text = reply.mid(at - 1, reply.size() - (at - 1) - 1);
        // Cut at the relay's own slash; without it an R2 that lacks kInvert would take the number
        // of R3.
        const qsizetype slash = text.indexOf('/', key.size());
        if (slash >= 0)
            text.truncate(slash + 1);
        RelaySetting& relay = relays[static_cast<size_t>(k - 1)];
        if (pos1(text, kRelease) > 0)
            relay.Delay = NumberAfter(text, kRelease);
        if (pos1(text, kInvert) > 0)
            relay.Invert = NumberAfter(text, kInvert);
    }
}

void NormalizeUnits(std::vector<Setting>& rows) {
    for (Setting& row : rows) {
        if (row.Unit == u"m_s")
            row.Unit = QStringLiteral("m/s");
        else if (row.Unit == u"C")
            row.Unit = QString::fromUtf8("°C");
    }
}

QString OwnerText(const QByteArray& reply, const QByteArray& command, const QString& fallback) {
    QByteArray text = reply.left(reply.indexOf('\0') < 0 ? reply.size() : reply.indexOf('\0'));
    // The echo starts with "PAR" as well, so it needs its own test. Blanks alone after "PAR" give
    // an empty text, not fallback.
    if (text.size() <= 3 || text == command || !text.startsWith("PAR"))
        return fallback;
    return Text(TrimLeft(text.mid(3)));
}

} // namespace setpoints
