/*
 * Plays the controller's end of a GSM modem line on a pseudo-terminal: it sends the AT commands
 * and expects a modem's answers. start() opens the terminal, links it under a COM number and runs
 * serve() on a thread. serve() repeats the start-up dialogue until it is answered, then sends
 * posted messages that are due and answers incoming ones in turn. The thread's methods share
 * input_, the bytes received but not yet used; mutex_ guards posted_ and log_, and wake_ ends a
 * pause when stop() is called.
 */
#include "sim/vx310sim/GsmCable.h"

#include "sim/vx310sim/ChannelCommands.h"
#include "sim/vx310sim/ControllerLanguage.h"
#include "sim/vx310sim/MessageChannel.h"

#include <cerrno>

#include <poll.h>
#include <unistd.h>

namespace vxsim {

namespace {

using namespace std::chrono_literals;

constexpr char kCtrlZ = 26;
constexpr size_t kOverlongLine = 257;

struct StartUpStep {
    const char* command;
    const char* ending; // how the modem's answer ends
};
constexpr StartUpStep kStartUp[] = {
    {"AT\r", "OK\r"},
    {"AT+CPIN?\r", "READY\r"},
    {"AT+CSMS=1\r", "OK\r"},
    {"AT+CSMS?\r", "OK\r"},
};

// Makes control characters visible, so that a log entry shows exactly where a line ended.
std::string shown(const std::string& bytes) {
    std::string out;
    for (char c : bytes) {
        if (c == '\r') {
            out += "\\r";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == kCtrlZ) {
            out += "^Z";
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

GsmCable::GsmCable(Device& device, GsmSettings settings)
    : device_(device), settings_(std::move(settings)) {}

GsmCable::~GsmCable() {
    // A thread that is still joinable when destroyed would end the program.
    stop();
}

bool GsmCable::start(const std::string& deviceFolder, int comNumber, std::string* error) {
    if (!pty_.open(error)) {
        return false;
    }
    // Needs the open terminal, whose slave path the link points to; if it fails, the terminal is
    // closed again and no thread starts.
    if (!link_.create(deviceFolder, comNumber, pty_.slavePath(), error)) {
        pty_.close();
        return false;
    }
    // Cleared before the thread starts, or serve() would end at once after an earlier stop().
    stop_ = false;
    thread_ = std::thread([this] { serve(); });
    return true;
}

void GsmCable::stop() {
    {
        // Set under the mutex that pause() waits with; otherwise the wake-up could fall between
        // its check and its sleep and be missed.
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    // Not joinable when never started or already stopped. The thread uses the terminal, so it must
    // have ended before the terminal is closed below.
    if (thread_.joinable()) {
        thread_.join();
    }
    link_.remove();
    pty_.close();
}

void GsmCable::postMessage(std::string text, std::chrono::milliseconds after) {
    {
        std::lock_guard lock(mutex_);
        // The delay runs from this call, but serve() looks only after start-up and between its
        // rounds, so the message may leave later than that.
        posted_.push_back({std::chrono::steady_clock::now() + after, std::move(text)});
    }
    wake_.notify_all();
}

std::vector<GsmLogLine> GsmCable::log() const {
    std::lock_guard lock(mutex_);
    return log_;
}

void GsmCable::note(char direction, const std::string& bytes) {
    std::lock_guard lock(mutex_);
    log_.push_back({direction, shown(bytes)});
}

// Sleeps for the duration unless stop() cuts it short; false tells the caller to give up.
bool GsmCable::pause(std::chrono::milliseconds duration) {
    std::unique_lock lock(mutex_);
    wake_.wait_for(lock, duration, [this] { return stop_.load(); });
    return !stop_;
}

bool GsmCable::write(const std::string& bytes) {
    // Logged before sending, so the log also shows bytes that did not get through.
    note('>', bytes);
    size_t done = 0;
    while (done < bytes.size()) {
        // The terminal may take only part of the bytes. A full buffer or an interrupted call is
        // tried again after 5 ms; other errors end the write.
        const ssize_t n = ::write(pty_.masterFd(), bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
        } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
            return false;
        } else if (!pause(5ms)) {
            return false;
        }
    }
    return true;
}

// Takes everything up to and including `ending` out of input_ and leaves the rest for later calls.
// On a timeout nothing is removed. An empty `ending` never matches, so such a call gathers input
// until the limit and returns false.
bool GsmCable::readUntil(const std::string& ending, std::chrono::milliseconds limit,
                         std::string* got) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        const size_t at = ending.empty() ? std::string::npos : input_.find(ending);
        if (at != std::string::npos) {
            const std::string taken = input_.substr(0, at + ending.size());
            input_.erase(0, at + ending.size());
            note('<', taken);
            if (got != nullptr) {
                *got = taken;
            }
            return true;
        }
        if (stop_ || std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        pollfd pfd{pty_.masterFd(), POLLIN, 0};
        // Waits in slices of 20 ms so that stop_ is noticed soon. With the other end closed poll
        // returns at once without POLLIN, so the branch below has to pause or the loop would spin.
        if (::poll(&pfd, 1, 20) > 0 && (pfd.revents & POLLIN) != 0) {
            char buffer[512];
            const ssize_t n = ::read(pty_.masterFd(), buffer, sizeof buffer);
            if (n > 0) {
                input_.append(buffer, static_cast<size_t>(n));
            }
        } else if (pfd.revents != 0) {
            // Nobody on the other end yet: the modem is not connected.
            pause(20ms);
        }
    }
}

// One unanswered step starts the dialogue again from the first command. This goes on until a modem
// answers or the cable is stopped.
bool GsmCable::startUp() {
    while (!stop_) {
        bool answered = true;
        for (const StartUpStep& step : kStartUp) {
            // Drops what the last answer left behind, such as the line feed after "OK\r", so that
            // old input is not searched for this step's ending.
            input_.clear();
            if (!write(step.command) || !readUntil(step.ending, 1s)) {
                answered = false;
                break;
            }
        }
        if (answered) {
            return true;
        }
        pause(500ms);
    }
    return false;
}

bool GsmCable::sendMessage(const std::string& text, bool quoted) {
    const std::string send =
        quoted ? "AT+CMGS=\"" + settings_.number + "\"\r" : "AT+CMGS=" + settings_.number + "\r";
    if (!write(send)) {
        return false;
    }
    // The quoted form waits for the modem's prompt; the unquoted one only gives it 200 ms and
    // sends the text whether a prompt came or not.
    if (quoted ? !readUntil(">", 2s) : !pause(200ms)) {
        return false;
    }
    // Ctrl-Z ends the message text. Only a message confirmed with OK is counted in sent_.
    if (!write(toDeviceLetters(text) + kCtrlZ) || !readUntil("OK\r", 3s)) {
        return false;
    }
    ++sent_;
    return true;
}

// Handles at most one delivery and leaves input_ untouched until it is whole. In `+CMT:
// "x",,""\r\nPAR\r` the line ends at 13, the text starts at 15 and its CR is at 18, so the text
// has 18 - 13 - 2 = 3 letters.
void GsmCable::takeIncoming() {
    // "+CMT: "<sender>",,""\r\n<text>\r"
    const size_t head = input_.find("+CMT: ");
    if (head == std::string::npos) {
        return;
    }
    const size_t lineEnd = input_.find("\r\n", head);
    if (lineEnd == std::string::npos) {
        return;
    }
    const size_t textEnd = input_.find('\r', lineEnd + 2);
    if (textEnd == std::string::npos) {
        return;
    }
    const std::string delivery = input_.substr(0, textEnd + 1);
    const std::string text = input_.substr(lineEnd + 2, textEnd - lineEnd - 2);
    input_.erase(0, textEnd + 1);
    note('<', delivery);

    // Acknowledges the delivery before the command runs; the command is carried out even if no OK
    // comes.
    write("AT+CNMA\r");
    readUntil("OK\r", 2s);
    const std::string command = fromDeviceLetters(text);
    // The command runs as one to bus address 0. The parts are returned from under the device's
    // lock, so that the slow sending does not hold up other users of the device.
    const std::vector<std::string> parts = device_.withState([&](DeviceState& state) {
        std::vector<std::string> answer = channelCommandAnswer(state, 0, command);
        std::string joined;
        for (const std::string& part : answer) {
            // The log gets one text: parts "A" and "B" become "A\nB".
            joined += (joined.empty() ? "" : "\n") + part;
        }
        state.textLog.push_back(TextExchange{0, command, joined});
        return answer;
    });
    for (const std::string& part : parts) {
        // With unquotedSend only the first message goes out without quotes, whether it is an
        // answer here or a posted message in serve(). The flag falls before sending, so a failed
        // attempt uses it up too.
        const bool quoted = !(settings_.unquotedSend && firstSend_);
        firstSend_ = false;
        // A part that fails drops the parts after it.
        if (!sendMessage(part, quoted)) {
            return;
        }
    }
}

void GsmCable::serve() {
    if (!startUp()) {
        return;
    }
    // Set only once the modem has answered the whole start-up dialogue.
    started_ = true;
    if (settings_.overlongLine) {
        // The 257 letters carry no CR; the AT after the pause brings the next one.
        write(std::string(kOverlongLine, 'x'));
        pause(300ms);
        write("AT\r");
        readUntil("OK\r", 2s);
    }
    while (!stop_) {
        std::vector<std::string> posted;
        {
            // Held only while the due messages are picked out: sending logs through note(), which
            // locks the same mutex and would block forever.
            std::lock_guard lock(mutex_);
            const auto now = std::chrono::steady_clock::now();
            for (auto it = posted_.begin(); it != posted_.end();) {
                if (it->due <= now) {
                    posted.push_back(std::move(it->text));
                    it = posted_.erase(it);
                } else {
                    ++it;
                }
            }
        }
        for (const std::string& text : posted) {
            const bool quoted = !(settings_.unquotedSend && firstSend_);
            firstSend_ = false;
            sendMessage(text, quoted);
        }
        // Collect what comes; a delivery is whole at the CR after its text line.
        readUntil(std::string(), 50ms);
        // A second delivery waits in input_ for the next round.
        takeIncoming();
    }
}

} // namespace vxsim
