#pragma once

// The device-information rules: the firmware version number, number fields of stored values,
// the service-code and PIN checks, telephone numbers, and the checks that values read from a
// file pass before they can reach a device command.

#include "designer/document/ConfigString.h"

#include <QString>

namespace designer {

// The digits after the model number "310" (or of the whole text when it holds no "310") read as
// one decimal number: "2.4.9" and "VX-310 2.4.9" give 249. 0 when the text is empty or no digit
// follows the model number; only the last nine digits count.
int GetDeviceVersion(const QString& versionText);

// The digits of the n-th separator-delimited field (n from 1) of a text whose last character is
// a separator or closing mark; other characters are skipped, no digits give 0.
int GetNumberField(const QString& text, QChar separator, int n);

// Service code: exactly 4 of a-z, A-Z, 0-9.
bool IsValidServiceCode(const QString& code);

// The new service code may stay empty (no change on the device); otherwise the code rule holds.
bool IsValidNewServiceCode(const QString& code);

enum class PinFault { None, Length, Digits };
PinFault CheckPin(const QString& pin);

// "+358---" is kept as it is; otherwise only the digits and '+', at most 20 of them.
QString NormalisePhoneNumber(const QString& number);
inline const QString& UnsetPhoneNumber() {
    static const QString text = QStringLiteral("+358---");
    return text;
}

// Device identifier (of the controller or a bus device): exactly 4 characters, no blank, no '/'.
bool IsValidDeviceId(const QString& id);
// Name of a bus device: at most 20 characters, no '/'.
bool IsValidBusDeviceName(const QString& name);

// Texts of the checks' message boxes: English for language 1, Finnish otherwise.
struct CheckMessage {
    QString text;
    QString caption;
};
CheckMessage ServiceCodeMessage(int language);
CheckMessage PinMessage(PinFault fault, int language);

// Field lengths of the device-information edits.
namespace FieldLimit {
inline constexpr int DeviceId = 4;
inline constexpr int ServiceCode = 4;
inline constexpr int Pin = 4;
inline constexpr int OwnerName = 40;
inline constexpr int OwnerAddress = 50;
inline constexpr int AlarmName = 20;
inline constexpr int AlarmNumber = 20;
inline constexpr int BusDeviceName = 20;
} // namespace FieldLimit

} // namespace designer
