#pragma once

// The serial frame between kvcom and the controller, the same in both directions:
//   0x02, command, L = n + 2, index high byte, index low byte, n data bytes, sum
// where the sum is the low 8 bits of the sum of every byte from the command to the last data
// byte. A frame is L + 4 = n + 6 bytes long.

#include "links/include/ProtocolDll.h"

#include <cstddef>
#include <cstdint>

namespace kvcom {

constexpr uint8_t kFrameStart = 0x02;
constexpr size_t kMaxFrameData = LINK_MAX_DATA;
constexpr size_t kFrameOverhead = 6;
constexpr size_t kMaxFrameSize = kMaxFrameData + kFrameOverhead;
constexpr size_t kWriteBufferSize = 512;
constexpr size_t kReadBufferSize = 1024;

// The sum of count bytes, truncated to 8 bits.
inline uint8_t FrameSum(const uint8_t* bytes, size_t count) {
    unsigned sum = 0;
    for (size_t i = 0; i < count; ++i)
        sum += bytes[i];
    return static_cast<uint8_t>(sum & 0xFF);
}

// Builds a frame into out (at least n + 6 bytes); its length. n must be at most kMaxFrameData.
inline size_t BuildFrame(uint8_t command, uint16_t index, const uint8_t* data, size_t n,
                         uint8_t* out) {
    out[0] = kFrameStart;
    out[1] = command;
    out[2] = static_cast<uint8_t>(n + 2);
    out[3] = static_cast<uint8_t>(index >> 8);
    out[4] = static_cast<uint8_t>(index & 0xFF);
    for (size_t i = 0; i < n; ++i)
        out[5 + i] = data[i];
    out[5 + n] = FrameSum(out + 1, n + 4);
    return n + kFrameOverhead;
}

} // namespace kvcom
