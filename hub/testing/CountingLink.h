#pragma once

// The hub's device link that counts the bytes of the frames it exchanges, for the benchmarks
// that set a program's time against the time of its bytes on the wire.

#include "hub/HubDeviceLink.h"

#include <atomic>
#include <cstdint>

namespace hub::testing {

class CountingLink : public hub::BoundLinkFunctions {
public:
    using BoundLinkFunctions::BoundLinkFunctions;
    std::atomic<uint64_t> bytes{0};       // requests and answers
    std::atomic<uint64_t> answerBytes{0}; // answers only (the simulator times only these)

    uint16_t Write(uint8_t channel_type, uint8_t channel, uint16_t index, uint8_t m_cmd,
                   const uint8_t* data, uint16_t data_len) override {
        bytes += 6u + data_len; // 0x02, command, length, index (2), data, sum
        return BoundLinkFunctions::Write(channel_type, channel, index, m_cmd, data, data_len);
    }
    uint16_t Read(uint8_t channel_type, uint8_t channel, uint16_t* index, uint8_t* s_cmd,
                  uint8_t* is_resp, uint8_t* data, uint16_t* data_len) override {
        const uint16_t status =
            BoundLinkFunctions::Read(channel_type, channel, index, s_cmd, is_resp, data, data_len);
        if (status == 0) {
            bytes += 6u + *data_len;
            answerBytes += 6u + *data_len;
        }
        return status;
    }
};

} // namespace hub::testing
