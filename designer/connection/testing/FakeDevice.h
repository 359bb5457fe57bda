#pragma once

// A hub with a scripted controller behind it, for the connection tests.

#include "common/ClientConnection.h"
#include "common/testing/ScriptedHub.h"

#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace testing_support {

inline Bytes Text0(const std::string& s) {
    Bytes b(s.begin(), s.end());
    b.push_back(0);
    return b;
}

// A hub with a controller behind it, scripted per test: writes to 251 store the command, reads
// of 252 answer what the test's function says for the last command; queued outcomes override.
struct FakeDevice {
    struct Traffic {
        int command;
        int index;
        Bytes data;
    };
    std::mutex mutex;
    std::vector<Traffic> traffic;
    Bytes lastCommand;
    std::deque<bool> writeResults;   // false: the write fails (status 0xFF)
    std::deque<Bytes> queuedAnswers; // answers used before answerFor
    std::function<Bytes(const std::string&)> answerFor = [](const std::string&) {
        return Bytes{'O', 'K', 0};
    };
    bool connectOk = true;
    bool comWriteFails = false;
    Bytes comText{'3'};
    int disconnectFailures = 0;

    HubReply Handle(const Bytes& m) {
        std::lock_guard<std::mutex> lock(mutex);
        int command = m[1];
        int index = (m[2] << 8) | m[3];
        Bytes data(m.size() > 5 ? m.begin() + 5 : m.end(), m.end());
        traffic.push_back({command, index, data});
        switch (command) {
        case DEVICE_CONNECT:
            return HubReply::To(m, connectOk ? 0 : 0xFF);
        case DEVICE_DISCONNECT:
            if (disconnectFailures > 0) {
                --disconnectFailures;
                return HubReply::To(m, 0xFF);
            }
            return HubReply::To(m, 0);
        case DATA_READ:
            return HubReply::To(m, 0, index == COM_PORT ? comText : Text0("false"));
        case DATA_WRITE:
            return HubReply::To(m, comWriteFails && index == COM_PORT ? 0xFF : 0);
        case SNVT_WRITE: {
            bool ok = true;
            if (!writeResults.empty()) {
                ok = writeResults.front();
                writeResults.pop_front();
            }
            if (ok)
                lastCommand = data;
            return HubReply::To(m, ok ? 0 : 0xFF);
        }
        case SNVT_READ: {
            Bytes answer;
            if (!queuedAnswers.empty()) {
                answer = queuedAnswers.front();
                queuedAnswers.pop_front();
            } else {
                std::string text(lastCommand.begin(), lastCommand.end());
                answer = answerFor(text.substr(0, text.find('\0')));
            }
            return HubReply::To(m, 0, answer);
        }
        default:
            return HubReply::To(m, 0);
        }
    }

    // The commands written to variable 251, as text without their zero byte.
    std::vector<std::string> Commands() {
        std::lock_guard<std::mutex> lock(mutex);
        std::vector<std::string> out;
        for (const Traffic& t : traffic)
            if (t.command == SNVT_WRITE) {
                std::string s(t.data.begin(), t.data.end());
                out.push_back(s.substr(0, s.find('\0')));
            }
        return out;
    }
    std::vector<int> Commands(int command) {
        std::lock_guard<std::mutex> lock(mutex);
        std::vector<int> out;
        for (const Traffic& t : traffic)
            if (t.command == command)
                out.push_back(t.index);
        return out;
    }
};

} // namespace testing_support
