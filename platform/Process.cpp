/*
 * Starts a child with posix_spawn and follows it until its end is known. start() sets the pid and
 * the read ends of the pipes; running(), wait() and terminate() learn of the end through reap(),
 * which stores the status once and then answers from it. The stored status also guards the pid:
 * after waitpid() has collected the child, the system may reuse its number, so no signal is sent
 * from then on. reset() ends and forgets the child for the destructor, move assignment and
 * start().
 */
#include "platform/Process.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace platform {

namespace {

std::string errnoText(int error) {
    char buffer[256];
    // The GNU strerror_r returns the text and may leave the buffer untouched, so the result is
    // used and not the buffer.
    return strerror_r(error, buffer, sizeof buffer);
}

void closeFd(int& fd) {
    if (fd >= 0) {
        ::close(fd);
        // The -1 makes a second close harmless, which start() relies on when it closes the write
        // ends and then calls closePipes().
        fd = -1;
    }
}

// The caller's environment with the given entries added or replaced.
std::vector<std::string> mergedEnvironment(const std::vector<std::string>& extra) {
    std::vector<std::string> merged;
    for (char** e = environ; e && *e; ++e) {
        merged.emplace_back(*e);
    }
    for (const std::string& entry : extra) {
        const std::string name = entry.substr(0, entry.find('='));
        // The name is compared together with its '=', so "PATH=/x" replaces "PATH=/bin" but leaves
        // "PATHEXT=1" alone. For a name given twice in extra, the last entry wins.
        std::erase_if(merged, [&](const std::string& existing) {
            return existing.compare(0, name.size() + 1, name + "=") == 0;
        });
        merged.push_back(entry);
    }
    return merged;
}

// RAII for the spawn attribute and file-action objects.
struct SpawnSetup {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    SpawnSetup() {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
    }
    ~SpawnSetup() {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;
};

// A pipe whose ends the caller closes; both ends close-on-exec in the parent.
bool makePipe(int ends[2], std::string* error) {
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        if (error) {
            *error = "cannot create a pipe: " + errnoText(errno);
        }
        return false;
    }
    return true;
}

} // namespace

std::string ExitStatus::describe() const {
    if (exited) {
        return "exit code " + std::to_string(code);
    }
    // Signal 15 gives "killed by signal 15 (Terminated)"; a number without a description gives
    // null, and the brackets are left out.
    const char* name = sigdescr_np(signal);
    return "killed by signal " + std::to_string(signal) +
           (name ? std::string(" (") + name + ")" : "");
}

Process::~Process() {
    reset();
}

Process::Process(Process&& other) noexcept
    : pid_(other.pid_), status_(other.status_), stdout_(other.stdout_), stderr_(other.stderr_) {
    // The source has to forget the child, or its destructor would end the one that now belongs
    // here.
    other.pid_ = -1;
    other.status_.reset();
    other.stdout_ = -1;
    other.stderr_ = -1;
}

Process& Process::operator=(Process&& other) noexcept {
    if (this != &other) {
        reset();
        pid_ = other.pid_;
        status_ = other.status_;
        stdout_ = other.stdout_;
        stderr_ = other.stderr_;
        other.pid_ = -1;
        other.status_.reset();
        other.stdout_ = -1;
        other.stderr_ = -1;
    }
    return *this;
}

void Process::reset() {
    if (pid_ > 0 && !status_) {
        terminate();
    }
    pid_ = -1;
    status_.reset();
    closeFd(stdout_);
    closeFd(stderr_);
}

bool Process::start(const std::string& program, const std::vector<std::string>& arguments,
                    const ProcessOptions& options, std::string* error) {
    reset();
    auto fail = [&](const std::string& why) {
        if (error) {
            *error = why;
        }
        return false;
    };
    if (program.empty() || program.front() != '/') {
        return fail("not an absolute program path: \"" + program + "\"");
    }
    struct stat info {};
    if (::stat(program.c_str(), &info) != 0) {
        return fail(program + ": " + errnoText(errno));
    }
    // The test for a regular file is needed as well, because a folder with search permission also
    // passes X_OK.
    if (!S_ISREG(info.st_mode) || ::access(program.c_str(), X_OK) != 0) {
        return fail(program + ": not an executable file");
    }

    SpawnSetup setup;
    int out[2] = {-1, -1};
    int err[2] = {-1, -1};
    auto closePipes = [&] {
        for (int* fd : {&out[0], &out[1], &err[0], &err[1]}) {
            closeFd(*fd);
        }
    };
    if ((options.captureStdout && !makePipe(out, error)) ||
        (options.captureStderr && !makePipe(err, error))) {
        // The first pipe may already be open when the second fails. makePipe() has filled in the
        // error by then.
        closePipes();
        return false;
    }
    if (options.nullStdin) {
        posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    }
    // File actions run in the order they are added, so both dup2 calls must come before the
    // closing of everything above descriptor 2, or the pipe ends would be gone before they were
    // copied.
    if (out[1] >= 0) {
        posix_spawn_file_actions_adddup2(&setup.actions, out[1], STDOUT_FILENO);
    }
    if (err[1] >= 0) {
        posix_spawn_file_actions_adddup2(&setup.actions, err[1], STDERR_FILENO);
    }
    if (!options.workingDirectory.empty()) {
        posix_spawn_file_actions_addchdir_np(&setup.actions, options.workingDirectory.c_str());
    }
    // Descriptors the caller forgot to mark close-on-exec stay with the caller.
    posix_spawn_file_actions_addclosefrom_np(&setup.actions, STDERR_FILENO + 1);

    // The child starts with no blocked signals and default handlers, whatever the caller set.
    sigset_t none;
    sigemptyset(&none);
    sigset_t all;
    sigfillset(&all);
    posix_spawnattr_setsigmask(&setup.attributes, &none);
    posix_spawnattr_setsigdefault(&setup.attributes, &all);
    // The mask and the set of default handlers take effect only with these flags.
    posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::vector<std::string> argvText;
    argvText.push_back(program);
    argvText.insert(argvText.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // The pointers refer into argvText, which must be complete before the first is taken: a string
    // added later could move the storage and leave them dangling. The same holds for envText and
    // envp.
    for (std::string& a : argvText) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    std::vector<std::string> envText = mergedEnvironment(options.environment);
    std::vector<char*> envp;
    for (std::string& e : envText) {
        envp.push_back(e.data());
    }
    envp.push_back(nullptr);

    pid_t child = -1;
    const int rc = posix_spawn(&child, program.c_str(), &setup.actions, &setup.attributes,
                               argv.data(), envp.data());
    // The parent gives up its write ends; while it held them, a reader would not see end of file
    // after the child is gone.
    closeFd(out[1]);
    closeFd(err[1]);
    if (rc != 0) {
        closePipes();
        // posix_spawn() returns the error number and does not report it through errno, hence rc.
        return fail("cannot start " + program + ": " + errnoText(rc));
    }
    pid_ = child;
    stdout_ = out[0];
    stderr_ = err[0];
    return true;
}

// True means the end is known, now or from an earlier call; false means that the child still runs
// or that there is none.
bool Process::reap(bool block) {
    if (pid_ <= 0 || status_) {
        return status_.has_value();
    }
    int raw = 0;
    pid_t r;
    do {
        r = ::waitpid(pid_, &raw, block ? 0 : WNOHANG);
    } while (r < 0 && errno == EINTR);
    if (r == 0) {
        return false;
    }
    ExitStatus s;
    if (r < 0) {
        // Someone else reaped it (a SIGCHLD handler set to ignore): it is gone all the same.
        s.exited = true;
        // The real result is lost, and -1 keeps success() from being true.
        s.code = -1;
    } else if (WIFEXITED(raw)) {
        s.exited = true;
        s.code = WEXITSTATUS(raw);
    } else {
        s.signal = WIFSIGNALED(raw) ? WTERMSIG(raw) : 0;
    }
    status_ = s;
    return true;
}

bool Process::running() {
    return pid_ > 0 && !reap(false);
}

std::optional<ExitStatus> Process::wait(std::chrono::milliseconds timeout) {
    if (pid_ <= 0) {
        return std::nullopt;
    }
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // waitpid() has no timeout, so the child is polled with pauses of 1, 2, 4, 8, 16 and then 20
    // ms, the last one cut to the deadline. A quick end is noticed soon, and a zero timeout still
    // checks once.
    auto step = std::chrono::milliseconds(1);
    while (!reap(false)) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) {
            return std::nullopt;
        }
        std::this_thread::sleep_for(
            std::min<std::chrono::steady_clock::duration>(step, deadline - now));
        step = std::min(step * 2, std::chrono::milliseconds(20));
    }
    return status_;
}

bool Process::sendSignal(int signal) {
    if (!running()) {
        return false;
    }
    return ::kill(pid_, signal) == 0;
}

std::optional<ExitStatus> Process::terminate(std::chrono::milliseconds grace) {
    if (pid_ <= 0) {
        return std::nullopt;
    }
    if (sendSignal(SIGTERM) && wait(grace)) {
        return status_;
    }
    // SIGKILL cannot be caught or ignored, so the wait that follows is a blocking one without a
    // grace period.
    if (!status_) {
        ::kill(pid_, SIGKILL);
        reap(true);
    }
    return status_;
}

void Process::detach() {
    // Without a pid, reset() finds nothing to end, so the child outlives this object.
    pid_ = -1;
    status_.reset();
    closeFd(stdout_);
    closeFd(stderr_);
}

int Process::takeStdoutFd() {
    // The -1 left behind keeps reset() from closing a descriptor that now belongs to the caller.
    return std::exchange(stdout_, -1);
}

int Process::takeStderrFd() {
    return std::exchange(stderr_, -1);
}

} // namespace platform
