/*
 * Reads numbers out of device texts, judges codes, PINs, identifiers and names, filters telephone
 * numbers and picks the text for a failed check. The functions keep no state, so they can be
 * called in any order. The number readers, the code checks and the telephone filter share one
 * digit test that knows ASCII only, so digits of other scripts are skipped or refused. A check
 * returns a verdict without a text; the caller passes a PIN fault on to PinMessage to get one.
 */
#include "designer/document/DeviceInfoChecks.h"

namespace designer {

namespace {

bool isAsciiDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

bool isAsciiLetterOrDigit(QChar c) {
    return isAsciiDigit(c) || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

constexpr int MaxDigits = 9; // stays inside an int

} // namespace

int GetDeviceVersion(const QString& versionText) {
    if (versionText.isEmpty())
        return 0;
    QStringView text(versionText);
    // The model number has to go first: its digits would otherwise count as the leading ones, and
    // "VX-310 2.4.9" would give 310249.
    const qsizetype model = versionText.indexOf(u"310");
    if (model >= 0) {
        text = text.mid(model + 3);
        if (text.isEmpty())
            return 0;
    }
    int value = 0;
    int multiplier = 1;
    int digits = 0;
    for (qsizetype i = text.size() - 1; i >= 0 && digits < MaxDigits; --i) {
        if (!isAsciiDigit(text[i]))
            continue;
        // The walk runs from the right, so "2.4.9" adds 9, then 4 * 10, then 2 * 100.
        value += (text[i].unicode() - '0') * multiplier;
        ++digits;
        if (digits < MaxDigits)
            multiplier *= 10;
    }
    return value;
}

int GetNumberField(const QString& text, QChar separator, int n) {
    int field = 0;
    QString digits;
    bool complete = false;
    // For "5.33(7)" with '(' and n = 2, the '(' ends field 1 and drops its digits 533, 7 is
    // collected and the closing ')' is not read. An n below 1 matches no field and gives 0.
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        const QChar c = text[i];
        if (c == separator) {
            if (++field == n) {
                complete = true;
                break;
            }
            digits.clear();
        } else if (isAsciiDigit(c) && digits.size() < MaxDigits) {
            // Keeps the first nine digits of a field, where GetDeviceVersion keeps the last nine;
            // toInt below cannot overflow.
            digits += c;
        }
    }
    // The walk leaves out the last character, which ends the last field; a field beyond it
    // does not exist and must not repeat the last one's digits.
    if (!complete && field + 1 != n)
        return 0;
    return digits.isEmpty() ? 0 : digits.toInt();
}

bool IsValidServiceCode(const QString& code) {
    if (code.size() != 4)
        return false;
    for (QChar c : code)
        if (!isAsciiLetterOrDigit(c))
            return false;
    return true;
}

bool IsValidNewServiceCode(const QString& code) {
    return code.isEmpty() || IsValidServiceCode(code);
}

PinFault CheckPin(const QString& pin) {
    // Length is tested first, so "12a" counts as a length fault and not as a digit fault.
    if (pin.size() != 4)
        return PinFault::Length;
    for (QChar c : pin)
        if (!isAsciiDigit(c))
            return PinFault::Digits;
    return PinFault::None;
}

QString NormalisePhoneNumber(const QString& number) {
    // Has to come before the filter, which would cut the unset number down to "+358".
    if (number == UnsetPhoneNumber())
        return number;
    QString out;
    for (QChar c : number)
        if (isAsciiDigit(c) || c == u'+')
            out += c;
    // Cut after filtering, so blanks and dashes do not use up the permitted length.
    return out.left(FieldLimit::AlarmNumber);
}

bool IsValidDeviceId(const QString& id) {
    return id.size() == FieldLimit::DeviceId && !id.contains(u' ') && !id.contains(u'/');
}

// An empty name passes.
bool IsValidBusDeviceName(const QString& name) {
    return name.size() <= FieldLimit::BusDeviceName && !name.contains(u'/');
}

CheckMessage ServiceCodeMessage(int language) {
    if (language == 1)
        return {QStringLiteral(
                    "Service code is 4 charaster long, and can includes a...z, A...Z of 0...9"),
                QStringLiteral("Service code")};
    return {QStringLiteral("Huoltokoodi on 4 merkki\u00e4 pitk\u00e4 ja sis\u00e4lt\u00e4\u00e4 "
                           "merkkej\u00e4 a...z, A...Z ja 0...9"),
            QStringLiteral("Huoltokoodi")};
}

CheckMessage PinMessage(PinFault fault, int language) {
    const QString caption = QStringLiteral("PIN");
    switch (fault) {
    case PinFault::Length:
        return {language == 1 ? QStringLiteral("Code includes four charasters!")
                              : QStringLiteral("Koodi on nelj\u00e4 merkki\u00e4 pitk\u00e4!"),
                caption};
    case PinFault::Digits:
        return {language == 1 ? QStringLiteral("Code includes four numbers!")
                              : QStringLiteral("Koodi on nelj\u00e4 numeroa!"),
                caption};
    case PinFault::None:
        break;
    }
    return {QString(), caption};
}

} // namespace designer
