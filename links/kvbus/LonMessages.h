#pragma once

// The 142-byte messages between kvbus and its LON companion program. Numbers are little-endian;
// bytes not set are 0.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace kvbus {

constexpr size_t kMessageSize = 142;
using LonMessage = std::array<uint8_t, kMessageSize>;

enum MessageType : uint16_t {
    MSG_GENERAL = 1,
    MSG_OPEN = 10,
    MSG_WRITE = 11,
    MSG_READ = 12,
    MSG_CLOSE = 13,
    MSG_TRANSPARENT_WRITE = 21,
};

// Sub-codes of the general message (byte 3).
enum GeneralCode : uint8_t {
    LONSTREAM_GEN_MODULE_OPEN = 1,
    LONSTREAM_GEN_MODULE_CLOSE = 2,
    LONSTREAM_GEN_TRACE_HIDDEN = 4,
    LONSTREAM_GEN_TRACE_SHOWN = 5,
};

constexpr size_t kMaxData = 64;

// Field offsets.
namespace field {
constexpr size_t type = 0, chn = 2;
constexpr size_t generalCode = 3;
constexpr size_t openType = 3, openIni = 4, openDial = 44, openHangup = 84, openPassword = 124;
constexpr size_t openTextSize = 40, openPasswordSize = 16;
constexpr size_t openIndex = 3, openLength = 7, openStatus = 140;
constexpr size_t writeIndex = 3, writeCommand = 5, writeLength = 6, writeData = 8;
constexpr size_t readIndex = 3, readCommand = 5, readIsResp = 6, readLength = 7, readData = 9;
} // namespace field

inline uint16_t Get16(const uint8_t* m, size_t at) {
    return static_cast<uint16_t>(m[at] | (m[at + 1] << 8));
}
inline void Put16(uint8_t* m, size_t at, uint16_t value) {
    m[at] = static_cast<uint8_t>(value & 0xFF);
    m[at + 1] = static_cast<uint8_t>(value >> 8);
}

inline LonMessage MakeMessage(MessageType type) {
    LonMessage m{};
    Put16(m.data(), field::type, type);
    m[field::chn] = 0; // kvbus always sends channel 0
    return m;
}

inline LonMessage GeneralMessage(GeneralCode code) {
    LonMessage m = MakeMessage(MSG_GENERAL);
    m[field::generalCode] = code;
    return m;
}

// Copies at most `size` characters of a text (null: none) into a zero-filled field.
inline void PutText(uint8_t* m, size_t at, size_t size, const char* text) {
    if (!text)
        return;
    for (size_t i = 0; i < size && text[i] != '\0'; ++i)
        m[at + i] = static_cast<uint8_t>(text[i]);
}

inline LonMessage OpenMessage(uint8_t openType, const char* ini, const char* dial,
                              const char* hangup, const char* password) {
    LonMessage m = MakeMessage(MSG_OPEN);
    m[field::openType] = openType;
    PutText(m.data(), field::openIni, field::openTextSize, ini);
    PutText(m.data(), field::openDial, field::openTextSize, dial);
    PutText(m.data(), field::openHangup, field::openTextSize, hangup);
    PutText(m.data(), field::openPassword, field::openPasswordSize, password);
    return m;
}

// The caller checks that dataLen is at most kMaxData.
inline LonMessage WriteMessage(uint16_t index, uint8_t command, const uint8_t* data,
                               uint16_t dataLen) {
    LonMessage m = MakeMessage(MSG_WRITE);
    Put16(m.data(), field::writeIndex, index);
    m[field::writeCommand] = command;
    Put16(m.data(), field::writeLength, dataLen);
    if (data && dataLen > 0)
        std::memcpy(m.data() + field::writeData, data, std::min<size_t>(dataLen, kMaxData));
    return m;
}

inline LonMessage ReadRequest(uint16_t index, uint8_t command, uint16_t dataLen) {
    LonMessage m = MakeMessage(MSG_READ);
    Put16(m.data(), field::readIndex, index);
    m[field::readCommand] = command;
    Put16(m.data(), field::readLength, static_cast<uint16_t>(std::min<size_t>(dataLen, kMaxData)));
    return m;
}

// The caller's bytes (at most a message) with type and channel written over their first three.
inline LonMessage TransparentWrite(const uint8_t* data, uint16_t dataLen) {
    LonMessage m{};
    std::memcpy(m.data(), data, std::min<size_t>(dataLen, kMessageSize));
    Put16(m.data(), field::type, MSG_TRANSPARENT_WRITE);
    m[field::chn] = 0;
    return m;
}

} // namespace kvbus
