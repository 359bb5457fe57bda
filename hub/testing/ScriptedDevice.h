#pragma once

// A link library played by the test: it records every call of the six link functions and
// answers with the statuses and the answer frame the test sets. For the failures the real link
// cannot be made to show (a failed close, a failed module open); device traffic itself is tested
// through kvcom and the simulator.

#include "hub/HubDeviceLink.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace hub::testing {

class ScriptedDevice : public LinkFunctions {
public:
    // Results the test sets.
    int moduleOpenResult = 0;
    uint16_t openResult = LINK_OK;
    uint16_t writeResult = LINK_OK;
    uint16_t readResult = LINK_OK;
    uint16_t closeResult = LINK_OK;
    uint8_t answerCommand = 0x80;
    std::vector<uint8_t> answerData;

    int module_open() override { return Log("module_open"), moduleOpenResult; }
    uint16_t Open(uint8_t channel_type, uint8_t channel, uint8_t open_type, const char* ini_string,
                  const char* dial_string, const char* hangup_string,
                  const char* password_string) override {
        bool nulls = !ini_string && !dial_string && !hangup_string && !password_string;
        Log("Open " + std::to_string(channel_type) + " " + std::to_string(channel) + " " +
            std::to_string(open_type) + (nulls ? "" : " texts"));
        return openResult;
    }
    uint16_t Write(uint8_t, uint8_t channel, uint16_t index, uint8_t m_cmd, const uint8_t* data,
                   uint16_t data_len) override {
        char text[64];
        snprintf(text, sizeof text, "Write %u %04X %02X %u", channel, index, m_cmd, data_len);
        Log(text);
        written.assign(data, data + data_len);
        return writeResult;
    }
    uint16_t Read(uint8_t, uint8_t channel, uint16_t* index, uint8_t* s_cmd, uint8_t* is_resp,
                  uint8_t* data, uint16_t* data_len) override {
        Log("Read " + std::to_string(channel));
        if (readResult == LINK_OK) {
            *s_cmd = answerCommand;
            *index = 0;
            *is_resp = 1;
            std::copy(answerData.begin(), answerData.end(), data);
            data[answerData.size()] = 0;
            *data_len = static_cast<uint16_t>(answerData.size());
        }
        return readResult;
    }
    uint16_t Close(uint8_t, uint8_t channel) override {
        return Log("Close " + std::to_string(channel)), closeResult;
    }
    int module_close() override { return Log("module_close"), 0; }

    // A pause of the device link, logged among the calls.
    HubDeviceLink::Pause Pause() {
        return [this](std::chrono::milliseconds wait) {
            Log("pause " + std::to_string(wait.count()));
        };
    }

    std::vector<std::string> TakeCalls() {
        std::lock_guard lock(mutex_);
        return std::exchange(calls_, {});
    }

    std::vector<uint8_t> written;

private:
    void Log(std::string call) {
        std::lock_guard lock(mutex_);
        calls_.push_back(std::move(call));
    }

    std::mutex mutex_;
    std::vector<std::string> calls_;
};

} // namespace hub::testing
