/*
 * Builds and reads the link's fixed-size messages through the byte offsets below. Decoding checks
 * the type first and gives nothing for another type; building starts from a zeroed message, so
 * fields not set stay 0. No state is kept between calls.
 */
#include "sim/lon/LonMessage.h"

#include <algorithm>

namespace vxlon {

namespace {

// Field offsets.
constexpr size_t kType = 0, kChannel = 2;
constexpr size_t kOpenStatus = 140;
// The index starts at an odd offset, so 16-bit fields are put together from single bytes.
constexpr size_t kWriteIndex = 3, kWriteCommand = 5, kWriteLength = 6, kWriteData = 8;
// The answer flag moves length and data one byte further on than in a write.
constexpr size_t kReadIndex = 3, kReadCommand = 5, kReadIsAnswer = 6, kReadLength = 7,
                 kReadData = 9;

uint16_t get16(const Message& m, size_t at) {
    return static_cast<uint16_t>(m[at] | m[at + 1] << 8);
}

void put16(Message& m, size_t at, uint16_t value) {
    m[at] = static_cast<uint8_t>(value & 0xFF);
    m[at + 1] = static_cast<uint8_t>(value >> 8);
}

Message blank(uint16_t type) {
    Message m{};
    put16(m, kType, type);
    m[kChannel] = 0;
    return m;
}

} // namespace

uint16_t messageType(const Message& m) {
    return get16(m, kType);
}

std::optional<WriteRequest> decodeWrite(const Message& m) {
    if (messageType(m) != kWrite) {
        return std::nullopt;
    }
    WriteRequest w;
    w.index = get16(m, kWriteIndex);
    w.command = m[kWriteCommand];
    // A claimed length of 200 becomes 64, so the copy ends at byte 72 at the latest, inside the
    // message.
    const size_t n = std::min<size_t>(get16(m, kWriteLength), kMaxData);
    w.data.assign(m.begin() + kWriteData, m.begin() + static_cast<long>(kWriteData + n));
    return w;
}

std::optional<ReadRequest> decodeRead(const Message& m) {
    if (messageType(m) != kRead) {
        return std::nullopt;
    }
    return ReadRequest{get16(m, kReadIndex), m[kReadCommand], get16(m, kReadLength)};
}

Message openStatus(uint16_t status) {
    Message m = blank(kOpen);
    put16(m, kOpenStatus, status);
    return m;
}

Message readReply(uint16_t index, uint8_t command, uint16_t length, const Bytes& data) {
    Message m = blank(kRead);
    put16(m, kReadIndex, index);
    m[kReadCommand] = command;
    m[kReadIsAnswer] = 1;
    // Written as given, even when it differs from the number of bytes copied below.
    put16(m, kReadLength, length);
    std::copy_n(data.begin(), std::min(data.size(), kMaxData),
                m.begin() + static_cast<long>(kReadData));
    return m;
}

Message patternedReadReply(uint16_t index, uint8_t command, uint16_t length, const Bytes& data) {
    Bytes filled(kMaxData);
    for (size_t i = 0; i < kMaxData; ++i) {
        // The pattern counts from the start of the field: after one data byte comes 'b', not 'a'.
        filled[i] = i < data.size() ? data[i] : static_cast<uint8_t>('a' + i % 26);
    }
    return readReply(index, command, length, filled);
}

} // namespace vxlon
