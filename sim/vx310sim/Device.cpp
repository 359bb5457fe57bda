/*
 * Answers bus requests from the simulated state: message channel variables go to the channel
 * functions, and the rest are served from the data store or from defaults. A written text command
 * runs at once, and its answer is kept for its address until the next command there, to be fetched
 * by a separate read. The public methods after construction take mutex_; postDueAlarms,
 * answerCommand and textCommand do not, and rely on answer() holding it. Command handlers
 * therefore run under that lock too.
 */
#include "sim/vx310sim/Device.h"

#include "sim/vx310sim/ControllerCommands.h"
#include "sim/vx310sim/TextDialogue.h"

#include <algorithm>

namespace vxsim {

namespace {

// Byte 0 zero, 1-4 the identifier, 8-10 the model's digits.
Bytes deviceIdValue(const DeviceState& state, uint8_t address) {
    // Identifier AB12 fills bytes 1 to 4; a shorter one leaves zeros behind it.
    Bytes value(kDeviceIdSize, 0);
    const std::string id = deviceIdentifier(state, address).substr(0, 4);
    std::copy(id.begin(), id.end(), value.begin() + 1);
    const std::string model = deviceModel(state, address);
    std::copy(model.begin(), model.end(), value.begin() + 8);
    return value;
}

} // namespace

Device::Device() : Device(Scenario{}) {}

Device::Device(const Scenario& scenario) {
    addTextDialogueCommands(textCommands_);
    state_.busAddresses = scenario.busAddresses;
    state_.firmwareText = scenario.firmwareText;
    state_.messageWaiting = scenario.messageWaiting;
    for (const auto& [index, value] : scenario.values) {
        state_.store.setValue(index, value);
    }
    state_.controller = scenario.controller;
    state_.controller.firmwareText = scenario.firmwareText;
    // Called once the addresses and controller state are in place; setBusAddresses calls it again
    // after a change.
    publishProtection(state_);
    addControllerCommands(textCommands_);
    // One start time serves all alarms, so their delays count from construction and not from the
    // first request.
    const auto now = std::chrono::steady_clock::now();
    for (const ScenarioAlarm& alarm : scenario.alarms) {
        pendingAlarms_.push_back({alarm.busAddress, now + alarm.after, alarm.text});
    }
}

// There is no timer: an alarm due after 5 seconds is posted at 8 if the next request comes then.
// Alarms due in the same pass are posted in list order, not by due time.
void Device::postDueAlarms() {
    const auto now = std::chrono::steady_clock::now();
    for (auto it = pendingAlarms_.begin(); it != pendingAlarms_.end();) {
        if (it->due <= now) {
            postChannelMessage(state_, it->busAddress, it->text);
            it = pendingAlarms_.erase(it);
        } else {
            ++it;
        }
    }
}

void Device::postMessage(uint8_t busAddress, const std::string& text) {
    std::lock_guard lock(mutex_);
    postChannelMessage(state_, busAddress, text);
}

// A message waiting at one address is flagged in the answers of every address.
uint8_t Device::answerCommand() const {
    bool waiting = state_.messageWaiting;
    for (const auto& [address, channel] : state_.channels) {
        waiting = waiting || !channel.waiting.empty();
    }
    return waiting ? kAnswerMessageWaiting : kAnswerPlain;
}

// Alarms are posted before the address check, so even a request to an absent address moves them
// on. Such a request gets no frame at all, which differs from an error answer.
std::optional<Frame> Device::answer(const Frame& request, bool delivered) {
    std::lock_guard lock(mutex_);
    postDueAlarms();
    const uint8_t address = request.busAddress();
    if (!state_.busAddresses.contains(address)) {
        return std::nullopt;
    }
    Frame out;
    out.index = request.index;
    const bool stored = state_.store.value(request.index).has_value();
    // Reads of variables 1 and 5 give a stored value when one was set (a scenario's version
    // wins over the firmware text's); 1 is written as an ordinary data point.
    const uint8_t variable = request.variable();
    // Reading the version with nothing stored goes to the channel; after a write the same read
    // returns the written bytes. A write of the program selection goes to the channel even when a
    // value is stored.
    const bool ordinary =
        (variable == kVersionVariable && (stored || request.command != kReadRequest)) ||
        (variable == kProgramSelectVariable && stored && request.command == kReadRequest);
    if (isChannelVariable(variable) && !ordinary) {
        bool ok = false;
        if (request.command == kReadRequest) {
            if (auto value = channelRead(state_, address, request.variable())) {
                out.data = *value;
                ok = true;
            }
        } else if (request.command == kWriteRequest) {
            ok = channelWrite(state_, address, request.variable(), request.data, delivered);
        }
        // Evaluated after the channel call, so the waiting flag reflects what that call changed.
        out.command = ok ? answerCommand() : kAnswerError;
        return out;
    }
    if (request.command == kReadRequest) {
        // Tested before the store, so a value stored under this index is not what a read returns.
        // Reading does not use up the answer; before the first command the data is empty.
        if (request.variable() == kTextAnswerVariable) {
            auto it = state_.textAnswers.find(address);
            if (it != state_.textAnswers.end()) {
                out.data.assign(it->second.begin(), it->second.end());
                if (!state_.unterminatedAnswers.contains(address)) {
                    out.data.push_back(0);
                }
            }
        } else if (auto v = state_.store.value(request.index)) {
            out.data = *v;
        } else if ((request.variable() >= kFirstInputVariable &&
                    request.variable() <= kLastInputVariable) ||
                   (request.variable() >= kFirstProgramPointVariable &&
                    request.variable() <= kLastProgramPointVariable)) {
            out.data.assign(kPointValueSize, 0); // a point not in use
        } else if (request.variable() == kDeviceIdVariable) {
            out.data = deviceIdValue(state_, address);
        }
        // A read of a point without value or default is still a normal answer, with empty data.
        out.command = answerCommand();
    } else if (request.command == kWriteRequest) {
        // The command text is also kept as an ordinary value, so it can be read back.
        state_.store.setValue(request.index, request.data);
        if (request.variable() == kTextCommandVariable) {
            textCommand(address, request.data);
        }
        out.command = answerCommand();
    } else {
        out.command = kAnswerError;
    }
    return out;
}

void Device::textCommand(uint8_t busAddress, const Bytes& data) {
    // The command ends at its zero byte.
    const auto end = std::find(data.begin(), data.end(), uint8_t{0});
    const std::string command(data.begin(), end);
    // Cleared before the dispatch; clearing afterwards would wipe a mark set while this command
    // runs.
    state_.unterminatedAnswers.erase(busAddress);
    std::string answer = textCommands_.dispatch(state_, busAddress, command);
    // Room for the terminating zero in one frame.
    if (answer.size() > kMaxFrameData - 1) {
        answer.resize(kMaxFrameData - 1);
    }
    state_.textAnswers[busAddress] = answer;
    state_.textLog.push_back(TextExchange{busAddress, command, answer});
}

bool Device::answers(uint8_t busAddress) const {
    std::lock_guard lock(mutex_);
    return state_.busAddresses.contains(busAddress);
}

std::set<uint8_t> Device::busAddresses() const {
    std::lock_guard lock(mutex_);
    return state_.busAddresses;
}

void Device::setBusAddresses(std::set<uint8_t> addresses) {
    std::lock_guard lock(mutex_);
    state_.busAddresses = std::move(addresses);
    publishProtection(state_);
}

// Looks only in the store: text answers and the defaults that answer() fills in are not found
// here.
std::optional<Bytes> Device::value(uint16_t index) const {
    std::lock_guard lock(mutex_);
    return state_.store.value(index);
}

// Goes straight to the store, so setting the text command variable here runs no command.
void Device::setValue(uint16_t index, Bytes value) {
    std::lock_guard lock(mutex_);
    state_.store.setValue(index, std::move(value));
}

// Returns a copy, which the caller can walk through after the lock is released.
std::map<uint16_t, Bytes> Device::values() const {
    std::lock_guard lock(mutex_);
    return state_.store.all();
}

// Only the flag set by the scenario or setMessageWaiting; messages queued in the channels do not
// count here, though they do in answerCommand.
bool Device::messageWaiting() const {
    std::lock_guard lock(mutex_);
    return state_.messageWaiting;
}

void Device::setMessageWaiting(bool waiting) {
    std::lock_guard lock(mutex_);
    state_.messageWaiting = waiting;
}

std::string Device::firmwareText() const {
    std::lock_guard lock(mutex_);
    return state_.firmwareText;
}

std::vector<TextExchange> Device::textLog() const {
    std::lock_guard lock(mutex_);
    return state_.textLog;
}

void Device::addTextCommand(std::string keyword, TextCommandHandler handler) {
    std::lock_guard lock(mutex_);
    textCommands_.add(std::move(keyword), std::move(handler));
}

void Device::setTextFallback(TextCommandHandler handler) {
    std::lock_guard lock(mutex_);
    textCommands_.setFallback(std::move(handler));
}

} // namespace vxsim
