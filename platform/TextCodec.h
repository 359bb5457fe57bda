#pragma once

// Text encodings of the suite's files and of the controller, in one place.
//
// Files that the Windows tools wrote and read are Windows-1252: every byte 0x80-0x9F is a
// character of its own (0x80 is the euro sign), the five bytes that Windows leaves undefined
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the control characters of the same number, so every byte
// string survives a round trip. A character that Windows-1252 cannot hold is written as '?', as
// Windows does; callers that must not lose text ask for `lossless`.
//
// The controller stores seven characters in the GSM 03.38 default alphabet instead (its
// "letters"); every other byte passes unchanged in both directions.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <array>
#include <cstdint>
#include <string>

namespace platform {

// False when this Qt cannot convert Windows-1252 (built without ICU). Every conversion below
// stops the program with a clear message in that case instead of corrupting text.
bool HasWindows1252Codec();

QString FromWindows1252(QByteArrayView bytes);
QString FromWindows1252(const std::string& bytes);
// `lossless` (when given) is set to false when a character had to be written as '?'.
QByteArray ToWindows1252(const QString& text, bool* lossless = nullptr);
std::string ToWindows1252String(const QString& text, bool* lossless = nullptr);

// A whole file as Windows-1252 text; on failure `error` names the file and the reason.
struct TextFile {
    bool ok = false;
    QString text;
    QString error;
};
TextFile ReadWindows1252File(const QString& path);
// Saves through a temporary file in the same folder, renamed over the old file only when all of
// it was written (ReplaceFileAtomically); a failed save leaves the old file as it was.
bool WriteWindows1252File(const QString& path, const QString& text, QString* error = nullptr,
                          bool* lossless = nullptr);

// The controller's letters: the Windows-1252 byte and the byte the controller uses for it.
struct DeviceLetter {
    std::uint8_t windows1252;
    std::uint8_t device;
};
inline constexpr std::array<DeviceLetter, 7> kDeviceLetters = {{
    {0xC4, 0x5B}, // Ä
    {0xD6, 0x5C}, // Ö
    {0xE4, 0x7B}, // ä
    {0xF6, 0x7C}, // ö
    {0xC5, 0x0E}, // Å
    {0xE5, 0x0F}, // å
    {0x5F, 0x11}, // _
}};

// Byte for byte through the letter table.
QByteArray ToDeviceLetters(QByteArrayView windows1252);
QByteArray FromDeviceLetters(QByteArrayView device);

// The schema tool reads answers with three more codes besides the letter table: the controller's
// older codes of Å and å, and '~' for ü (which it sends as itself).
inline constexpr std::array<DeviceLetter, 3> kExtraAnswerLetters = {{
    {0xC5, 0x8E}, // Å
    {0xE5, 0x8F}, // å
    {0xFC, 0x7E}, // ü
}};
// FromDeviceLetters with kExtraAnswerLetters as well.
QByteArray FromDeviceAnswerLetters(QByteArrayView device);
// Text to the controller's bytes (Windows-1252, then the letters) and back.
QByteArray EncodeForDevice(const QString& text, bool* lossless = nullptr);
QString DecodeFromDevice(QByteArrayView device);

} // namespace platform
