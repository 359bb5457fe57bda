#pragma once

// The controller's end of its GSM modem cable, on a second pseudo-terminal linked as COM<N>:
// whatever sits on the other end (the text bench's modem stand-in, or a real modem) is the
// controller's modem. The controller starts the modem up ("AT", "AT+CPIN?", "AT+CSMS=1",
// "AT+CSMS?"), takes each incoming message ("+CMT: ...", its text on the next line), acknowledges
// it with "AT+CNMA", runs it as a message-channel command and sends every answer part as a
// message: AT+CMGS="<number>", the '>' prompt awaited, the text in the controller's letters and
// Ctrl-Z, "OK" awaited. Alarms posted with postMessage go out the same way.
//
// The scenario's [Gsm] section sets the number and the two faults (Scenario.h).

#include "sim/vx310sim/Device.h"
#include "sim/vx310sim/Pty.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vxsim {

// One line of what went over the cable: '>' what the controller wrote, '<' what it read, as
// text with CR, LF and Ctrl-Z shown as \r, \n and ^Z.
struct GsmLogLine {
    char direction;
    std::string text;
};

class GsmCable {
public:
    GsmCable(Device& device, GsmSettings settings);
    ~GsmCable();
    GsmCable(const GsmCable&) = delete;
    GsmCable& operator=(const GsmCable&) = delete;

    bool start(const std::string& deviceFolder, int comNumber, std::string* error);
    void stop();

    const std::string& slavePath() const { return pty_.slavePath(); }
    // A message the controller sends on its own (an alarm), Windows-1252, once `after` has
    // passed.
    void postMessage(std::string text, std::chrono::milliseconds after = {});
    // True once the modem answered the whole start-up.
    bool started() const { return started_; }
    // Messages sent and their "OK" received.
    int sentMessages() const { return sent_; }
    std::vector<GsmLogLine> log() const;

private:
    void serve();
    bool startUp();
    void takeIncoming();
    bool sendMessage(const std::string& text, bool quoted);
    bool write(const std::string& bytes);
    // Reads until `ending` has come (kept in `got`) or the time is up.
    bool readUntil(const std::string& ending, std::chrono::milliseconds limit,
                   std::string* got = nullptr);
    bool pause(std::chrono::milliseconds duration);
    void note(char direction, const std::string& bytes);

    Device& device_;
    GsmSettings settings_;
    PseudoTerminal pty_;
    ComLink link_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> started_{false};
    std::atomic<int> sent_{0};
    bool firstSend_ = true;
    std::string input_; // read and not yet taken

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    struct Posted {
        std::chrono::steady_clock::time_point due;
        std::string text;
    };
    std::deque<Posted> posted_;
    std::vector<GsmLogLine> log_;
};

} // namespace vxsim
