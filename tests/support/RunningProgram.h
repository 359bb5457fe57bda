#pragma once

// A program started for a test (on platform::Process), with its standard output and error
// collected line by line on a thread, so a test can wait for a line ("serving ...") with a
// bounded wait. The program is ended (SIGTERM, then SIGKILL) when the object goes.

#include "platform/Process.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace vxtest {

class RunningProgram {
public:
    RunningProgram() = default;
    ~RunningProgram();
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    // Standard output and error are always captured (the options' capture flags are set).
    bool start(const std::string& program, const std::vector<std::string>& arguments,
               platform::ProcessOptions options = {}, std::string* error = nullptr);

    // The first output line (stdout) for which `match` holds, waiting up to `timeout`; also
    // lines that came before the call count. Nothing on time-out or when the program's output
    // ended without one.
    std::optional<std::string> waitForLine(const std::function<bool(const std::string&)>& match,
                                           std::chrono::milliseconds timeout);
    std::optional<std::string> waitForLineContaining(const std::string& text,
                                                     std::chrono::milliseconds timeout);

    std::vector<std::string> outputLines() const;
    std::vector<std::string> errorLines() const;
    // Whether a line so far on standard error (where the traces go) holds `text`.
    bool errorLineContains(const std::string& text) const;
    // Both, for failure messages.
    std::string transcript() const;

    pid_t pid() const { return process_.pid(); }
    bool running() { return process_.running(); }
    bool signal(int signal) { return process_.sendSignal(signal); }
    // Waits for the program to end by itself.
    std::optional<platform::ExitStatus> wait(std::chrono::milliseconds timeout);
    // SIGTERM, SIGKILL after `grace`; the status. Also collects the rest of its output.
    std::optional<platform::ExitStatus>
    stop(std::chrono::milliseconds grace = platform::Process::kDefaultGrace);

private:
    void readLoop(int out, int err);
    void joinReader(std::chrono::milliseconds timeout);

    platform::Process process_;
    std::thread reader_;
    int wake_ = -1;

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> out_;
    std::vector<std::string> err_;
    bool ended_ = false; // both pipes reached their end
};

// Options for starting one of the suite's Qt programs in a test: no display, traces on.
platform::ProcessOptions OffscreenTraced();

// Polls `condition` every 20 ms for up to `limit`; its last answer.
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit);

} // namespace vxtest
