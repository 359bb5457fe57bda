/*
 * Takes apart single lines and values of the configuration text and derives the name of the
 * diagram beside it, working on strings alone without opening a file. Each parser finds the
 * separators first, then trims and checks the pieces between them, and returns nothing rather than
 * a half-filled record. No state is kept between calls.
 */
#include "designer/document/ConfigFileLines.h"

#include "designer/document/DeviceInfoChecks.h"

#include <QFileInfo>

namespace designer {

namespace {

bool isAsciiDigit(QChar c) {
    // QChar::isDigit would also accept the digits of other scripts, so the range is compared
    // directly.
    return c >= u'0' && c <= u'9';
}

// Only the space character counts as a blank; a tab stays. The result is a view into the caller's
// string, which must outlive it.
QStringView trimLeading(QStringView s) {
    qsizetype b = 0;
    while (b < s.size() && s[b] == u' ')
        ++b;
    return s.mid(b);
}

QStringView trimTrailing(QStringView s) {
    qsizetype e = s.size();
    while (e > 0 && s[e - 1] == u' ')
        --e;
    return s.left(e);
}

QStringView trimBlanks(QStringView s) {
    return trimTrailing(trimLeading(s));
}

// A number of one to nine ASCII digits.
std::optional<int> digitsOnly(QStringView s) {
    // Nine digits reach 999999999, which fits an int, so toInt below cannot overflow.
    if (s.isEmpty() || s.size() > 9)
        return std::nullopt;
    for (QChar c : s)
        if (!isAsciiDigit(c))
            return std::nullopt;
    return s.toInt();
}

} // namespace

std::optional<DeviceLine> ParseDeviceLine(const QString& value) {
    if (value.isEmpty())
        return std::nullopt;
    const qsizetype p1 = value.indexOf(u'(');
    const qsizetype p2 = value.indexOf(u')');
    // Positions are compared as the file format counts them: a missing parenthesis is 0.
    const qsizetype pos1 = p1 + 1;
    const qsizetype pos2 = p2 + 1;
    // "() AB12" gives 2 - 1 = 1 and is refused, "(X) AB12" gives 3 - 1 = 2. Without a '(' the
    // difference alone could pass, so p1 is tested too.
    if (pos2 - pos1 < 2 || p1 < 0)
        return std::nullopt;
    DeviceLine line;
    line.typeText = value.mid(p1 + 1, p2 - p1 - 1);
    QStringView rest = trimLeading(QStringView(value).mid(p2 + 1));
    if (rest.isEmpty())
        return std::nullopt;
    const qsizetype blank = rest.indexOf(u' ');
    line.deviceId = trimBlanks(blank < 0 ? rest : rest.left(blank)).toString();
    if (line.deviceId.size() != FieldLimit::DeviceId)
        return std::nullopt;
    line.name = blank < 0 ? QString() : trimLeading(rest.mid(blank + 1)).toString();
    return line;
}

std::optional<TransferLine> ParseTransferLine(const QString& line) {
    QStringView s(line);
    const qsizetype dot1 = s.indexOf(u'.');
    if (dot1 < 0)
        return std::nullopt;
    const qsizetype colon = s.indexOf(u':', dot1 + 1);
    if (colon < 0)
        return std::nullopt;
    const qsizetype dot2 = s.indexOf(u'.', colon + 1);
    if (dot2 < 0)
        return std::nullopt;
    QStringView afterDot2 = trimLeading(s.mid(dot2 + 1));
    qsizetype d = 0;
    while (d < afterDot2.size() && isAsciiDigit(afterDot2[d]))
        ++d;
    auto a = digitsOnly(trimBlanks(s.left(dot1)));
    auto b = digitsOnly(trimBlanks(s.mid(dot1 + 1, colon - dot1 - 1)));
    auto c = digitsOnly(trimBlanks(s.mid(colon + 1, dot2 - colon - 1)));
    auto dv = digitsOnly(afterDot2.left(d));
    if (!a || !b || !c || !dv)
        return std::nullopt;
    TransferLine t;
    t.sourceAddress = *a;
    t.sourceNV = *b;
    t.targetAddress = *c;
    t.targetNV = *dv;
    // In "1.21:5.33(7)" the colon is at 4 and the second dot at 6, so the search in "5.33(7)"
    // starts at index 2, just after the dot.
    const QString afterColon = s.mid(colon + 1).toString();
    if (afterColon.indexOf(u'(', dot2 - colon) >= 0)
        t.switchIndex = GetNumberField(afterColon, u'(', 2);
    return t;
}

std::optional<CONFIGSTRING> ParseEntityFileLine(const QString& line) {
    QString text = line;
    while (text.endsWith(u'\r') || text.endsWith(u'\n'))
        text.chop(1);
    if (text.size() < 5)
        return std::nullopt;
    const qsizetype eq = text.indexOf(u'=');
    if (eq < 0)
        return std::nullopt;
    CONFIGSTRING e;
    e.mark = Mark::New;
    // In "VO-01 Pumppu 1 = X" the '=' is at 15, so nine characters from index 6 are taken and the
    // last blank trimmed. The sixth character is skipped whatever it is.
    e.shortName = text.left(5);
    // The long name runs from the 7th character to the one before '='.
    if (eq >= 7)
        e.longName = trimTrailing(QStringView(text).mid(6, eq - 6)).toString();
    e.code = trimBlanks(QStringView(text).mid(eq + 1)).toString();
    return e;
}

std::optional<GSM_NBRS> SplitAlarmNumber(const QString& text) {
    if (text.isEmpty())
        return std::nullopt;
    GSM_NBRS n;
    const qsizetype unset = text.indexOf(UnsetPhoneNumber());
    if (unset >= 0) {
        n.name = text.left(unset).trimmed();
        n.number = UnsetPhoneNumber();
        return n;
    }
    // "PALO1" splits before the 1, but "PALO1 " ends in a blank, so the run is empty and the whole
    // text becomes the name.
    qsizetype start = text.size();
    while (start > 0 && (isAsciiDigit(text[start - 1]) || text[start - 1] == u'+'))
        --start;
    n.name = trimBlanks(QStringView(text).left(start)).toString();
    n.number = text.mid(start);
    return n;
}

ScannedLine ClassifyScannedLine(const QString& trimmedLine) {
    if (trimmedLine.startsWith(u';'))
        return ScannedLine::Comment;
    if (trimmedLine.startsWith(u'['))
        return ScannedLine::SectionEnd;
    return ScannedLine::Content;
}

QString DiagramPath(const QString& configPath) {
    const QFileInfo info(configPath);
    const QString name = info.fileName();
    // Only the file name is searched, so a dot in a folder name is not taken for an extension. A
    // dot at index 0 does not count either: ".310" gives ".310.drw".
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString stem = dot > 0 ? name.left(dot) : name;
    const QString folderPart = configPath.left(configPath.size() - name.size());
    return folderPart + stem + QStringLiteral(".drw");
}

} // namespace designer
