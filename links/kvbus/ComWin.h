#pragma once

// kvbus's side of the conversation with its companion program: the socket pair that stands in
// for the two windows and their registered message, the receiving thread that stands in for
// kvbus's hidden window, the companion process itself, and the log.

#include "links/kvbus/ComPacket.h"
#include "links/kvbus/LonMessages.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <sys/types.h>

namespace kvbus {

// The log file: one line per event, "%09lu: " and the milliseconds since the system started.
class ComLog {
public:
    void setPath(const std::string& path);
    void setOn(bool on) { on_ = on; }
    bool on() const { return on_; }
    // Appends a line when the log is on.
    void write(const std::string& text);
    // Deletes the log file, whether the log is on or not.
    void remove();

private:
    std::mutex mutex_;
    std::string path_;
    std::atomic<bool> on_{false};
};

// A message box of the library: kvbus has no windows to show, so it goes to the debug output.
void ShowMessageBox(const std::string& caption, const std::string& text);

// The companion program, started with posix_spawn and its end of the socket pair as fd 3.
// Destroying the object waits a short while for the program to end, then kills and reaps it.
class CompanionProcess {
public:
    CompanionProcess() = default;
    ~CompanionProcess();
    CompanionProcess(const CompanionProcess&) = delete;
    CompanionProcess& operator=(const CompanionProcess&) = delete;

    // 0 when started, else the errno of the failed start.
    int start(const std::string& program, int socketFd, unsigned channel);
    bool started() const { return pid_ > 0; }

private:
    pid_t pid_ = -1;
};

class CommWindow {
public:
    enum State { STARTING = 0, FAILED = 1, RUNNING = 2 };

    CommWindow(const std::string& myWindowName, ComLog& log);
    ~CommWindow();
    CommWindow(const CommWindow&) = delete;
    CommWindow& operator=(const CommWindow&) = delete;

    // Creates the socket pair and the receiving thread and waits until the thread runs.
    bool create();
    State state() const { return state_; }

    // Starts the companion program on the other end of the pair; 0 or an errno.
    int startCompanion(const std::string& program, unsigned channel);
    // The companion has announced its window.
    bool companionWindow() const;
    // Waits for the companion's window: true when it is there.
    bool waitForCompanionWindow(std::chrono::milliseconds limit);

    // One message to the companion as START, DATA words and END; the END of an open message is
    // posted. The result is the transfer's (0 or the first non-zero answer); 0x8000 when the
    // companion cannot be reached.
    uint16_t sendAppMessage(const uint8_t* message, size_t length);

    // The hand-over of the companion's open status and read replies.
    void clearNew();
    std::optional<LonMessage> waitForReply(std::chrono::milliseconds limit);

    uint32_t messagesReceived() const { return received_; }

private:
    std::optional<uint32_t> sendStep(uint32_t wParam, uint32_t lParam);
    bool postStep(uint32_t wParam, uint32_t lParam);
    void run();
    uint32_t windowProc(uint32_t wParam, uint32_t lParam);
    uint32_t handleIpcMessage(const std::vector<uint8_t>& message, size_t length);
    void closeDown();

    std::string myWindowName_;
    ComLog& log_;
    int fd_ = -1;
    int companionFd_ = -1; // our copy of the companion's end until it has started
    std::thread thread_;
    std::atomic<State> state_{STARTING};
    CompanionProcess companion_;

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool companionWindow_ = false;
    bool gone_ = false; // the conversation has ended
    std::optional<uint32_t> reply_;
    bool new_ = false;      // CW_new
    LonMessage lastRead_{}; // CW_last_read

    std::mutex sendMutex_;

    // Owned by the receiving thread: the message being reassembled.
    std::vector<uint8_t> assembling_;
    bool assemblingStarted_ = false;
    size_t announced_ = 0;
    size_t words_ = 0;
    std::atomic<uint32_t> received_{0};
};

} // namespace kvbus
