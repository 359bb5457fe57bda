#pragma once

// Saves that run out of room, for the tests of every writer: the code under test runs in a
// forked child whose writes are cut short by a file-size limit or by a small file system that
// fills up. The child reports through its exit code, so its checks must be made inside it.

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <functional>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vxtest {

// The exit code that says the child could not set up what the test needs.
inline constexpr int ChildSkipped = 77;

// Runs fn in a forked child; its result is the child's exit code, or 128 + the signal that
// ended it.
inline int RunInChild(const std::function<int()>& fn) {
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        int code = 1;
        try {
            code = fn();
        } catch (...) {
            code = 2;
        }
        std::fflush(nullptr);
        ::_exit(code);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            return -1;
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// fn runs with files limited to `bytes` bytes; a write past the limit fails with EFBIG instead
// of raising SIGXFSZ, unless `killed` asks for the signal (a save killed half-way).
inline int RunWithFileSizeLimit(rlim_t bytes, const std::function<int()>& fn, bool killed = false) {
    return RunInChild([&] {
        ::signal(SIGXFSZ, killed ? SIG_DFL : SIG_IGN);
        const rlimit limit{bytes, bytes};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return ChildSkipped;
        return fn();
    });
}

namespace detail {
inline bool writeProcFile(const char* path, const std::string& text) {
    std::FILE* f = std::fopen(path, "w");
    if (f == nullptr)
        return false;
    const bool ok = std::fputs(text.c_str(), f) >= 0;
    return std::fclose(f) == 0 && ok;
}
} // namespace detail

// Without the right to mount: a user namespace of one's own, mapped to the same user.
inline bool enterOwnUserNamespace() {
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
        return false;
    detail::writeProcFile("/proc/self/setgroups", "deny");
    return detail::writeProcFile("/proc/self/uid_map",
                                 std::to_string(uid) + " " + std::to_string(uid) + " 1") &&
           detail::writeProcFile("/proc/self/gid_map",
                                 std::to_string(gid) + " " + std::to_string(gid) + " 1");
}

// fn runs with a file system of `bytes` bytes (tmpfs) mounted over `folder`, in a mount
// namespace of the child's own, so the mount goes with the child. ChildSkipped when this
// machine does not let the test mount one.
inline int RunOnSmallFileSystem(const std::string& folder, size_t bytes,
                                const std::function<int()>& fn) {
    return RunInChild([&] {
        if (::unshare(CLONE_NEWNS) != 0 && !enterOwnUserNamespace())
            return ChildSkipped;
        if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return ChildSkipped;
        const std::string options = "size=" + std::to_string(bytes) + ",mode=0700";
        if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) != 0)
            return ChildSkipped;
        return fn();
    });
}

} // namespace vxtest
