/*
 * Runs real system programs through platform::Process and checks what a caller sees: exit status,
 * captured output, environment, timeouts, termination, start errors and who owns the child. The
 * usual order is start(), then reading captured output to its end, then wait() with a limit. Tests
 * that need a child still running at the check start a 30 s sleep and end it through terminate(),
 * the destructor, an assignment or a direct kill. The pipe helpers bound their waits, so a silent
 * child fails a test instead of hanging the run.
 */
#include "platform/Process.h"

#include "tests/support/TestFolders.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace std::chrono_literals;
using platform::Process;
using platform::ProcessOptions;

namespace {

// Everything the child writes until it closes the pipe (or 10 s pass).
std::string readAll(int fd) {
    std::string text;
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd p{fd, POLLIN, 0};
        // Polling in 100 ms slices lets the loop look at the deadline again; a slice without data
        // is no error.
        if (::poll(&p, 1, 100) <= 0) {
            continue;
        }
        char buffer[256];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // Zero means end of file, which comes once no process holds the write end any more. A read
        // error also ends the loop, and the text so far is returned.
        if (n <= 0) {
            break;
        }
        text.append(buffer, static_cast<size_t>(n));
    }
    return text;
}

// Reads up to and including the first newline.
std::string readLine(int fd) {
    std::string line;
    char c = 0;
    while (line.find('\n') == std::string::npos) {
        pollfd p{fd, POLLIN, 0};
        // One byte per read leaves everything after the newline in the pipe. The 10 s limit
        // applies to each byte; on timeout, end of file or error the partial line comes back
        // without its newline.
        if (::poll(&p, 1, 10000) <= 0 || ::read(fd, &c, 1) != 1) {
            break;
        }
        line += c;
    }
    return line;
}

bool alive(pid_t pid) {
    // Signal 0 delivers nothing and just tests that the process exists. A zombie still exists, so
    // false for an own child means it was reaped too.
    return ::kill(pid, 0) == 0;
}

TEST(ProcessTest, ReportsExitCode) {
    Process p;
    std::string error;
    ASSERT_TRUE(p.start("/bin/sh", {"-c", "exit 3"}, {}, &error)) << error;
    EXPECT_GT(p.pid(), 0);
    auto status = p.wait(10s);
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->exited);
    EXPECT_EQ(status->code, 3);
    EXPECT_FALSE(status->success());
    EXPECT_FALSE(p.running());
}

TEST(ProcessTest, PassesArgumentsWithoutAShell) {
    Process p;
    ProcessOptions options;
    options.captureStdout = true;
    // A shell would split this at the blanks and the semicolon and expand the rest. The double
    // blank survives only if echo gets the string as one argument.
    const std::string tricky = "a  b;c $HOME `x` 'q' \"d\"";
    ASSERT_TRUE(p.start("/bin/echo", {tricky, "second"}, options));
    EXPECT_EQ(readAll(p.stdoutFd()), tricky + " second\n");
    auto status = p.wait(10s);
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->success());
}

TEST(ProcessTest, GivesEnvironmentAndWorkingDirectory) {
    Process p;
    ProcessOptions options;
    options.captureStdout = true;
    options.workingDirectory = "/";
    options.environment = {"VX_PROCESS_TEST=value with blanks"};
    ASSERT_TRUE(p.start("/bin/sh", {"-c", "echo \"$VX_PROCESS_TEST\"; pwd"}, options));
    EXPECT_EQ(readAll(p.stdoutFd()), "value with blanks\n/\n");
    EXPECT_TRUE(p.wait(10s));
}

TEST(ProcessTest, WaitTimesOutWhileRunning) {
    Process p;
    ASSERT_TRUE(p.start("/bin/sleep", {"30"}));
    // An empty result means the time ran out; the child goes on running and p's destructor ends
    // it.
    EXPECT_FALSE(p.wait(50ms));
    EXPECT_TRUE(p.running());
}

TEST(ProcessTest, TerminateEndsProgramWithSigterm) {
    Process p;
    ASSERT_TRUE(p.start("/bin/sleep", {"30"}));
    auto status = p.terminate();
    ASSERT_TRUE(status);
    EXPECT_FALSE(status->exited);
    EXPECT_EQ(status->signal, SIGTERM);
    EXPECT_FALSE(alive(p.pid()));
}

TEST(ProcessTest, ProgramIgnoringSigtermIsKilledAfterGrace) {
    Process p;
    ProcessOptions options;
    options.captureStdout = true;
    ASSERT_TRUE(
        p.start("/bin/sh", {"-c", "trap '' TERM; echo ready; exec /bin/sleep 30"}, options));
    // The trap must be in place before SIGTERM is sent, or the shell could die of that signal.
    // Ignored signals stay ignored across exec, so the sleep ignores SIGTERM as well.
    ASSERT_EQ(readLine(p.stdoutFd()), "ready\n");
    auto status = p.terminate(200ms);
    ASSERT_TRUE(status);
    EXPECT_FALSE(status->exited);
    EXPECT_EQ(status->signal, SIGKILL);
}

TEST(ProcessTest, ReportsMissingOrUnusableProgram) {
    struct Case {
        std::string program;
        std::string inError;
    };
    // A plain file without execute permission.
    vxtest::TempFolder folder("vxprocess");
    const std::string dir = folder.path();
    const std::string plain = dir + "/plain.txt";
    std::ofstream(plain) << "text\n";
    std::filesystem::permissions(plain, std::filesystem::perms::owner_read |
                                            std::filesystem::perms::owner_write);
    // Bare and empty names are refused for not being absolute paths. The folder row matters
    // because folders usually carry execute bits, so a check of permissions alone would accept it.
    const Case cases[] = {
        {"/nonexistent/vx-no-such-program", "/nonexistent/vx-no-such-program"},
        {"sleep", "not an absolute"},
        {"", "not an absolute"},
        {plain, "not an executable"},
        {dir, "not an executable"},
    };
    for (const Case& c : cases) {
        Process p;
        std::string error;
        EXPECT_FALSE(p.start(c.program, {}, {}, &error)) << c.program;
        EXPECT_NE(error.find(c.inError), std::string::npos) << c.program << ": " << error;
        EXPECT_EQ(p.pid(), -1);
        EXPECT_FALSE(p.running());
    }
}

TEST(ProcessTest, DestructorEndsAndReapsChild) {
    pid_t pid = -1;
    {
        Process p;
        ASSERT_TRUE(p.start("/bin/sleep", {"30"}));
        pid = p.pid();
        ASSERT_TRUE(alive(pid));
    }
    // Reaped, not a zombie: the id no longer exists for us.
    EXPECT_FALSE(alive(pid));
}

TEST(ProcessTest, DetachedChildKeepsRunning) {
    pid_t pid = -1;
    {
        Process p;
        ASSERT_TRUE(p.start("/bin/sleep", {"30"}));
        pid = p.pid();
        p.detach();
        EXPECT_EQ(p.pid(), -1);
    }
    // The test is still the parent after detach(), so it has to kill and reap the child itself.
    // Getting the pid from waitpid shows that nothing reaped it earlier.
    EXPECT_TRUE(alive(pid));
    ::kill(pid, SIGKILL);
    int raw = 0;
    EXPECT_EQ(::waitpid(pid, &raw, 0), pid);
}

TEST(ProcessTest, MovedObjectOwnsTheChild) {
    Process a;
    ASSERT_TRUE(a.start("/bin/sleep", {"30"}));
    const pid_t pid = a.pid();
    Process b = std::move(a);
    EXPECT_EQ(a.pid(), -1);
    EXPECT_EQ(b.pid(), pid);
    EXPECT_TRUE(b.running());
    // Assigning an empty Process over b must end and reap the child b held, not just forget its
    // pid.
    b = Process();
    EXPECT_FALSE(alive(pid));
}

} // namespace
