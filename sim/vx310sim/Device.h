#pragma once

// The simulated controller: which bus addresses answer, its data points, its text dialogue and
// the message it holds for the PC. Device::answer gives the fault-free answer to one request;
// the serial side (Simulator) adds faults and timing. Every member locks, so tests may read
// and change the device while a simulator thread serves it.

#include "sim/vx310sim/DataStore.h"
#include "sim/vx310sim/Frame.h"
#include "sim/vx310sim/Scenario.h"
#include "sim/vx310sim/TextCommands.h"
#include "sim/vx310sim/TextDialogue.h"

#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace vxsim {

struct TextExchange {
    uint8_t busAddress = 0;
    std::string command; // as received, without its zero byte
    std::string answer;  // as answered, without its zero byte
};

// Everything a text-command handler may read or change.
struct DeviceState {
    std::set<uint8_t> busAddresses{0};
    std::string firmwareText;
    bool messageWaiting = false;
    DataStore store;
    std::map<uint8_t, std::string> textAnswers; // per bus address: what 252 reads
    std::vector<TextExchange> textLog;          // every command with its answer, in order
    std::map<uint8_t, PagedLists> pagedLists;   // per bus address: the lists answered by pages
    std::set<uint8_t> unterminatedAnswers;      // answers that go out without their zero byte
    ControllerState controller;                 // what the controller's conversations change
    std::map<uint8_t, ChannelState> channels;   // per bus address: the message channel
    std::vector<VariableWrite> writeLog;        // writes of channel and time-program variables
};

class Device {
public:
    Device();
    explicit Device(const Scenario& scenario);

    // The answer to a well-formed request; nothing when its bus address does not answer.
    // Reads (0x81) answer the point's value (no data when never written); writes (0x82) store
    // the data and answer without data. 251 takes a text command, 252 reads its answer; 95,
    // unless written, answers a zero byte, the device identifier, three zero bytes and the
    // model's three digits ("310"); the point variables 27-34
    // and 71-85, unless written, answer five zero bytes (type 0). Any other command gets an
    // error answer. The message channel and the time-program variables answer as
    // MessageChannel.h says (reads of 1 and 5 give a value that was stored; 1 is stored when
    // written); `delivered` false: the answer will not reach the PC, so such a write changes
    // nothing.
    std::optional<Frame> answer(const Frame& request, bool delivered = true);

    bool answers(uint8_t busAddress) const;
    std::set<uint8_t> busAddresses() const;
    void setBusAddresses(std::set<uint8_t> addresses);

    std::optional<Bytes> value(uint16_t index) const;
    void setValue(uint16_t index, Bytes value);
    std::map<uint16_t, Bytes> values() const;

    bool messageWaiting() const;
    void setMessageWaiting(bool waiting);
    std::string firmwareText() const;

    // Queues a message the controller sends on its own (an alarm) on an address's channel.
    void postMessage(uint8_t busAddress, const std::string& text);

    std::vector<TextExchange> textLog() const;
    void addTextCommand(std::string keyword, TextCommandHandler handler);
    void setTextFallback(TextCommandHandler handler);

    // Runs f on the whole state under the device's lock (f must not call the device back).
    template <class F> auto withState(F&& f) {
        std::lock_guard lock(mutex_);
        return f(state_);
    }
    template <class F> auto withState(F&& f) const {
        std::lock_guard lock(mutex_);
        return f(static_cast<const DeviceState&>(state_));
    }

private:
    struct PendingAlarm {
        uint8_t busAddress;
        std::chrono::steady_clock::time_point due;
        std::string text;
    };

    // The scenario's alarms that are due, onto their channels; before every answer, so that
    // the message bit and the channel's status show them.
    void postDueAlarms();
    uint8_t answerCommand() const;
    void textCommand(uint8_t busAddress, const Bytes& data);

    mutable std::mutex mutex_;
    DeviceState state_;
    TextCommandTable textCommands_;
    std::vector<PendingAlarm> pendingAlarms_;
};

} // namespace vxsim
