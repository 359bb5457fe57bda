#pragma once

// The fixed-size messages that the LON link exchanges with its companion, as the companion sees
// them: 142 bytes, numbers little-endian, bytes not named 0. The first three bytes are the type
// (u16) and the channel (u8).

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace vxlon {

using Bytes = std::vector<uint8_t>;

inline constexpr size_t kMessageSize = 142;
using Message = std::array<uint8_t, kMessageSize>;

// Message types.
inline constexpr uint16_t kGeneral = 1;
inline constexpr uint16_t kOpen = 10;
inline constexpr uint16_t kWrite = 11;
inline constexpr uint16_t kRead = 12;
inline constexpr uint16_t kClose = 13;
inline constexpr uint16_t kTransparentWrite = 21;

// The data field of a write or read message.
inline constexpr size_t kMaxData = 64;

uint16_t messageType(const Message& m);

// A write message: bytes 3-4 index, 5 command, 6-7 data length, 8-71 data.
struct WriteRequest {
    uint16_t index = 0;
    uint8_t command = 0;
    Bytes data; // at most kMaxData bytes, whatever length the message claims
};
std::optional<WriteRequest> decodeWrite(const Message& m);

// A read request: bytes 3-4 index, 5 command, 6 answer flag, 7-8 data length, 9-72 data.
struct ReadRequest {
    uint16_t index = 0;
    uint8_t command = 0;
    uint16_t length = 0;
};
std::optional<ReadRequest> decodeRead(const Message& m);

// The answer to an open message: its status (0 = open) in bytes 140-141.
Message openStatus(uint16_t status);

// A read reply in the read request's layout, marked as an answer. `data` beyond kMaxData is
// cut; `length` is what the reply announces (normally data.size()).
Message readReply(uint16_t index, uint8_t command, uint16_t length, const Bytes& data);

// The same with its whole data field filled with a pattern under `data`, for replies that
// announce more than they carry.
Message patternedReadReply(uint16_t index, uint8_t command, uint16_t length, const Bytes& data);

} // namespace vxlon
