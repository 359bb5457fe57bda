#pragma once

// The text bench's direct link to the controller: kvproto's serial channel type on a zero-based
// COM number, with no hub in between. Each read or write is one request and its answer; a
// slave's variable (index above 255) gets 500 ms before its answer is read.

#include "common/TPCConnection.h"

#include <chrono>

class KvprotoLink final : public common::DirectSnvtLink {
public:
    static constexpr int kChannelType = 0;
    static constexpr std::chrono::milliseconds kSlaveAnswerWait{500};

    bool OpenLink(int channel) override;
    bool CloseLink() override;
    bool GetSNVT(int index, std::span<uint8_t> buffer, int& length) override;
    bool SetSNVT(int index, const void* data, int length) override;

private:
    bool request(int index, uint8_t command, const uint8_t* data, int length, uint8_t* answer,
                 uint16_t* answerLength);

    uint8_t channel_ = 0;
};
