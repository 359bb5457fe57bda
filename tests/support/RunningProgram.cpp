/*
 * Runs a program under test and turns its two output pipes into lists of lines that the test's
 * thread can search while the program is still running. start() launches the process and a reader
 * thread; readLoop() cuts the bytes into lines, stores them under mutex_ and signals changed_,
 * which waitForLine() sleeps on. The reader ends when both pipes do, or when joinReader() writes
 * to the eventfd in wake_. wait() and stop() deal with the process first and then join the reader,
 * so the lists no longer change once either has returned a status.
 */
#include "tests/support/RunningProgram.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace vxtest {

RunningProgram::~RunningProgram() {
    stop();
}

bool RunningProgram::start(const std::string& program, const std::vector<std::string>& arguments,
                           platform::ProcessOptions options, std::string* error) {
    // The previous run's reader must be gone before the lists are cleared, or its late lines would
    // land among those of the new run.
    stop();
    {
        std::lock_guard lock(mutex_);
        out_.clear();
        err_.clear();
        ended_ = false;
    }
    options.captureStdout = true;
    options.captureStderr = true;
    // Tests follow a program through its traces; a test's own entry wins.
    options.environment.insert(options.environment.begin(), "VX310_DEBUG=1");
    if (!process_.start(program, arguments, options, error)) {
        return false;
    }
    wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    // The two descriptors are taken on the calling thread, before the reader exists; from then on
    // readLoop() owns them and closes them.
    reader_ = std::thread([this, out = process_.takeStdoutFd(), err = process_.takeStderrFd()] {
        readLoop(out, err);
    });
    return true;
}

// Each pipe has its own partial line, since a read may stop anywhere: "serv" and then "ing\n" give
// one line "serving". The partial lines belong to this thread alone, so the lock is needed just
// for the shared lists.
void RunningProgram::readLoop(int out, int err) {
    std::string partial[2];
    int fds[2] = {out, err};
    bool woken = false;
    while ((fds[0] >= 0 || fds[1] >= 0) && !woken) {
        // poll() ignores an entry with a negative descriptor, so a pipe that has ended can keep
        // its place in the array as -1.
        pollfd p[3] = {{fds[0], POLLIN, 0}, {fds[1], POLLIN, 0}, {wake_, POLLIN, 0}};
        if (::poll(p, 3, -1) < 0) {
            continue;
        }
        woken = p[2].revents != 0;
        for (int i = 0; i < 2; ++i) {
            // Tests for any event, not just POLLIN: a closed pipe may report POLLHUP alone, and
            // the read below then finds the end.
            if (fds[i] < 0 || p[i].revents == 0) {
                continue;
            }
            char buffer[4096];
            const ssize_t n = ::read(fds[i], buffer, sizeof buffer);
            if (n <= 0) {
                ::close(fds[i]);
                fds[i] = -1;
                // Output that ends without a newline still counts as a last line.
                if (!partial[i].empty()) {
                    std::lock_guard lock(mutex_);
                    (i == 0 ? out_ : err_).push_back(partial[i]);
                    partial[i].clear();
                }
                continue;
            }
            partial[i].append(buffer, static_cast<size_t>(n));
            std::lock_guard lock(mutex_);
            for (size_t nl; (nl = partial[i].find('\n')) != std::string::npos;) {
                std::string line = partial[i].substr(0, nl);
                if (!line.empty() && line.back() == '\r') {
                    line.pop_back();
                }
                (i == 0 ? out_ : err_).push_back(line);
                partial[i].erase(0, nl + 1);
            }
        }
        changed_.notify_all();
    }
    for (int fd : fds) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
    // Set under the lock, so that a waiter cannot check ended_, miss this notification and sleep
    // on until its time-out. It is also set when the reader was woken early.
    std::lock_guard lock(mutex_);
    ended_ = true;
    changed_.notify_all();
}

std::optional<std::string>
RunningProgram::waitForLine(const std::function<bool(const std::string&)>& match,
                            std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    std::optional<std::string> found;
    // Each wake-up searches again from the first line. `match` runs with mutex_ held, so it must
    // not call outputLines(), transcript() or another method that locks it: the mutex is not
    // recursive.
    changed_.wait_for(lock, timeout, [&] {
        for (const std::string& line : out_) {
            if (match(line)) {
                found = line;
                return true;
            }
        }
        return ended_;
    });
    return found;
}

std::optional<std::string>
RunningProgram::waitForLineContaining(const std::string& text, std::chrono::milliseconds timeout) {
    return waitForLine(
        [&](const std::string& line) { return line.find(text) != std::string::npos; }, timeout);
}

std::vector<std::string> RunningProgram::outputLines() const {
    std::lock_guard lock(mutex_);
    return out_;
}

std::vector<std::string> RunningProgram::errorLines() const {
    std::lock_guard lock(mutex_);
    return err_;
}

// Looks once and does not wait; for a trace that may still be on its way, call it through
// WaitUntil().
bool RunningProgram::errorLineContains(const std::string& text) const {
    std::lock_guard lock(mutex_);
    for (const std::string& line : err_)
        if (line.find(text) != std::string::npos)
            return true;
    return false;
}

// Lists all of stdout before all of stderr; the order in which lines of the two streams came is
// not kept.
std::string RunningProgram::transcript() const {
    std::lock_guard lock(mutex_);
    std::string text;
    for (const std::string& line : out_) {
        text += "stdout: " + line + "\n";
    }
    for (const std::string& line : err_) {
        text += "stderr: " + line + "\n";
    }
    return text;
}

void RunningProgram::joinReader(std::chrono::milliseconds timeout) {
    if (!reader_.joinable()) {
        return;
    }
    {
        // The program has ended: its output ends soon, unless a child of it keeps the pipes.
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, timeout, [&] { return ended_; });
    }
    // Ends a reader that is still polling after the time-out. If it has ended already, the write
    // has no effect. wake_ is closed after the join because the reader polls it until then.
    const uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(wake_, &one, sizeof one);
    reader_.join();
    ::close(wake_);
    wake_ = -1;
}

std::optional<platform::ExitStatus> RunningProgram::wait(std::chrono::milliseconds timeout) {
    // On a time-out the reader is left running, so lines go on being collected and wait() can be
    // called again.
    auto status = process_.wait(timeout);
    if (status) {
        joinReader(std::chrono::milliseconds(2000));
    }
    return status;
}

std::optional<platform::ExitStatus> RunningProgram::stop(std::chrono::milliseconds grace) {
    // The reader is still draining the pipes during the grace time, so a program that prints a lot
    // while shutting down does not block on a full pipe.
    auto status = process_.terminate(grace);
    joinReader(std::chrono::milliseconds(2000));
    return status;
}

platform::ProcessOptions OffscreenTraced() {
    platform::ProcessOptions options;
    options.environment = {"QT_QPA_PLATFORM=offscreen", "VX310_DEBUG=1"};
    return options;
}

bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
    // The pause is the loop's step, so a condition that already holds returns without sleeping.
    // The check after the loop catches one that came true during the last pause, and makes a limit
    // of 0 still ask once.
    for (auto until = std::chrono::steady_clock::now() + limit;
         std::chrono::steady_clock::now() < until;
         std::this_thread::sleep_for(std::chrono::milliseconds(20)))
        if (condition())
            return true;
    return condition();
}

} // namespace vxtest
