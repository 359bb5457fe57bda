#pragma once

// A child program started with posix_spawn from an absolute path and an argument list (never
// through a shell). The object owns the child: destroying it ends the child (SIGTERM, then
// SIGKILL after a bounded wait) and reaps it, unless detach() handed the child over to run on by
// itself (the designer leaves a hub it started running for the other programs).

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace platform {

struct ExitStatus {
    bool exited = false; // ended by exit(); otherwise killed by a signal
    int code = 0;        // the exit code when exited
    int signal = 0;      // the signal when killed

    bool success() const { return exited && code == 0; }
    std::string describe() const;
};

struct ProcessOptions {
    // The child's standard output (and error) go to a pipe that the caller reads from
    // stdoutFd()/stderrFd(); otherwise the child shares the caller's.
    bool captureStdout = false;
    bool captureStderr = false;
    // The child's standard input reads /dev/null instead of the caller's.
    bool nullStdin = true;
    // Empty: the caller's current folder.
    std::string workingDirectory;
    // "NAME=value" entries added to (or replacing in) the caller's environment.
    std::vector<std::string> environment;
};

class Process {
public:
    static constexpr std::chrono::milliseconds kDefaultGrace{3000};

    Process() = default;
    ~Process();
    Process(Process&& other) noexcept;
    Process& operator=(Process&& other) noexcept;
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    // Starts `program` (an absolute path) with `arguments` (argv[1..]). False, with the reason in
    // `error`, when the program is missing or not executable or the start failed. Starting while
    // a child is still owned first ends that child.
    bool start(const std::string& program, const std::vector<std::string>& arguments,
               const ProcessOptions& options = {}, std::string* error = nullptr);

    // The child's id; -1 when none was started.
    pid_t pid() const { return pid_; }
    // A child was started and has not been seen to end yet (reaps it when it has ended).
    bool running();
    // Waits up to `timeout` for the child to end; its status, or nothing when it still runs
    // (or none was started).
    std::optional<ExitStatus> wait(std::chrono::milliseconds timeout);
    // The status once the child has been seen to end.
    std::optional<ExitStatus> exitStatus() const { return status_; }

    // SIGTERM, then SIGKILL when the child has not ended within `grace`; reaps it. Returns the
    // status (nothing only when no child was started).
    std::optional<ExitStatus> terminate(std::chrono::milliseconds grace = kDefaultGrace);
    // Sends a signal to a running child; false when there is none.
    bool sendSignal(int signal);

    // Leaves the child running on its own; the object forgets it. Its capture pipes are closed.
    void detach();

    // Read ends of the capture pipes (-1 when not captured). Owned by the object; takeStdoutFd()
    // hands the descriptor over to the caller, who closes it.
    int stdoutFd() const { return stdout_; }
    int stderrFd() const { return stderr_; }
    int takeStdoutFd();
    int takeStderrFd();

private:
    void reset();
    bool reap(bool block);

    pid_t pid_ = -1;
    std::optional<ExitStatus> status_;
    int stdout_ = -1;
    int stderr_ = -1;
};

} // namespace platform
