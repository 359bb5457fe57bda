/*
 * Reads and writes controller variables over KVPROTO, one request and one answer at a time.
 * OpenLink takes the module and then the channel, CloseLink gives them back in the opposite order,
 * and in between GetSNVT and SetSNVT both go through request on the channel that OpenLink stored.
 */
#include "textbench/KvprotoLink.h"

#include "links/include/ProtocolDll.h"

#include <algorithm>
#include <array>
#include <thread>

namespace {

constexpr uint8_t kReadCommand = 0x81;
constexpr uint8_t kWriteCommand = 0x82;
// The longest answer of the serial link and its closing zero.
constexpr size_t kAnswerSize = 254;
constexpr int kHighestMasterIndex = 255;

} // namespace

bool KvprotoLink::OpenLink(int channel) {
    if (channel < 0 || channel > 255) {
        return false;
    }
    channel_ = static_cast<uint8_t>(channel);
    if (KVPROTO_module_open() != 0) {
        return false;
    }
    if (KVPROTO_Open(kChannelType, channel_, 0, nullptr, nullptr, nullptr, nullptr) != 0) {
        // The module is already open here, so it has to be released again to keep opens and closes
        // paired.
        KVPROTO_module_close();
        return false;
    }
    return true;
}

bool KvprotoLink::CloseLink() {
    // Kept as two results because a single && over the calls would skip the module close when the
    // channel close fails.
    const bool closed = KVPROTO_Close(kChannelType, channel_) == 0;
    const bool released = KVPROTO_module_close() == 0;
    return closed && released;
}

bool KvprotoLink::request(int index, uint8_t command, const uint8_t* data, int length,
                          uint8_t* answer, uint16_t* answerLength) {
    if (index < 0 || index > 0xFFFF || length < 0 || length > 0xFFFF) {
        return false;
    }
    if (KVPROTO_Write(kChannelType, channel_, static_cast<uint16_t>(index), command, data,
                      static_cast<uint16_t>(length)) != 0) {
        return false;
    }
    // Index 255 is read at once; 256 first blocks the calling thread for the whole wait.
    if (index > kHighestMasterIndex) {
        std::this_thread::sleep_for(kSlaveAnswerWait);
    }
    uint16_t answerIndex = 0;
    uint8_t answerCommand = 0;
    uint8_t isAnswer = 0;
    return KVPROTO_Read(kChannelType, channel_, &answerIndex, &answerCommand, &isAnswer, answer,
                        answerLength) == 0;
}

bool KvprotoLink::GetSNVT(int index, std::span<uint8_t> buffer, int& length) {
    std::array<uint8_t, kAnswerSize> answer{};
    uint16_t answerLength = 0;
    length = 0;
    if (!request(index, kReadCommand, nullptr, 0, answer.data(), &answerLength)) {
        return false;
    }
    // An answer of 20 bytes for a buffer of 8 gives 8 bytes and length 8, and the call still
    // returns true.
    const size_t n = std::min({size_t(answerLength), buffer.size(), kAnswerSize - 1});
    std::copy_n(answer.begin(), n, buffer.begin());
    length = static_cast<int>(n);
    return true;
}

bool KvprotoLink::SetSNVT(int index, const void* data, int length) {
    std::array<uint8_t, kAnswerSize> scratch{};
    uint16_t answerLength = 0;
    return request(index, kWriteCommand, static_cast<const uint8_t*>(data), length, scratch.data(),
                   &answerLength);
}
