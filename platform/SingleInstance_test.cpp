/*
 * Checks the single-instance rule mainly with real processes: each Probe starts a helper program
 * and reads the lines "first", "second" and "raised" from its output. Reads have a time limit, so
 * a probe that stays silent fails an expectation instead of hanging the run. The last test puts
 * two objects in one process, where an event loop has to serve the first while the second waits on
 * another thread.
 */
#include "platform/SingleInstance.h"

#include "platform/Process.h"

#include "tests/support/TestFolders.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QUuid>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>

#include <poll.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace platform;
using namespace std::chrono_literals;

namespace {

// A probe process and the lines it prints.
class Probe {
public:
    // A failed start is reported as a test failure but doesn't stop the test; started_ then stays
    // false and line() returns an empty string at once.
    explicit Probe(const std::vector<std::string>& arguments,
                   const std::string& program = SINGLEINSTANCE_PROBE) {
        ProcessOptions options;
        options.captureStdout = true;
        std::string error;
        started_ = process_.start(program, arguments, options, &error);
        EXPECT_TRUE(started_) << error;
    }
    // The next line printed, waiting up to 10 s; empty when none came.
    std::string line() {
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (started_) {
            // The buffer is searched before polling, because one read may have brought several
            // lines; what follows the newline is kept for the next call.
            const auto nl = buffer_.find('\n');
            if (nl != std::string::npos) {
                std::string l = buffer_.substr(0, nl);
                buffer_.erase(0, nl + 1);
                return l;
            }
            // The time left is worked out anew in each round, so output that arrives in small
            // pieces doesn't extend the 10 seconds.
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left <= 0ms) {
                break;
            }
            pollfd pfd{process_.stdoutFd(), POLLIN, 0};
            if (::poll(&pfd, 1, static_cast<int>(left.count())) <= 0) {
                break;
            }
            char chunk[256];
            const ssize_t n = ::read(process_.stdoutFd(), chunk, sizeof chunk);
            // Zero means the probe has closed its output, so no further line can come.
            if (n <= 0) {
                break;
            }
            buffer_.append(chunk, static_cast<size_t>(n));
        }
        return {};
    }
    std::optional<ExitStatus> wait() { return process_.wait(10s); }
    Process& process() { return process_; }

private:
    Process process_;
    bool started_ = false;
    std::string buffer_;
};

// A random key keeps a test away from locks and sockets of other tests and of earlier runs.
std::string uniqueKey() {
    return "test-" + QUuid::createUuid().toString(QUuid::Id128).toStdString();
}

} // namespace

TEST(SingleInstanceTest, SecondStartRaisesTheFirstAndExits) {
    const std::string key = uniqueKey();
    Probe first({key});
    ASSERT_EQ(first.line(), "first");

    // Two rounds show that the first copy goes on answering after it has served one request.
    for (int i = 0; i < 2; ++i) {
        Probe second({key});
        EXPECT_EQ(second.line(), "second");
        const auto status = second.wait();
        ASSERT_TRUE(status);
        EXPECT_TRUE(status->success()) << status->describe();
        EXPECT_EQ(first.line(), "raised");
    }

    // Another key is another program: it runs beside the first.
    Probe other({uniqueKey()});
    EXPECT_EQ(other.line(), "first");
}

TEST(SingleInstanceTest, AKilledFirstCopyLeavesNothingThatBlocksTheNext) {
    const std::string key = uniqueKey();
    {
        Probe crashed({key});
        ASSERT_EQ(crashed.line(), "first");
        // SIGKILL leaves no chance to clean up, so the lock file and the socket stay behind as
        // they would after a crash.
        ASSERT_TRUE(crashed.process().sendSignal(SIGKILL));
        // The killed process must be gone before the next start, because its lock counts as stale
        // only once its owner has died.
        ASSERT_TRUE(crashed.wait());
    }
    Probe next({key});
    EXPECT_EQ(next.line(), "first");
    // A further start proves that the new first copy really listens, and not just that it got the
    // lock.
    Probe after({key});
    EXPECT_EQ(after.line(), "second");
    EXPECT_EQ(next.line(), "raised");
}

TEST(SingleInstanceTest, CopiesInOtherFoldersRunSideBySide) {
    vxtest::TempFolder folder("vxsingle");
    const fs::path dir = folder.path();
    // One key per copy: the same program name in two folders of this test's own.
    const std::string name = "probe-" + QUuid::createUuid().toString(QUuid::Id128).toStdString();
    for (const char* sub : {"a", "b"}) {
        fs::create_directories(dir / sub);
        // Both copies have the same file name, so only the folder can tell their default keys
        // apart.
        fs::copy_file(SINGLEINSTANCE_PROBE, dir / sub / name);
    }
    {
        Probe a({}, (dir / "a" / name).string());
        Probe b({}, (dir / "b" / name).string());
        EXPECT_EQ(a.line(), "first");
        EXPECT_EQ(b.line(), "first");
        Probe again({}, (dir / "a" / name).string());
        EXPECT_EQ(again.line(), "second");
        EXPECT_EQ(a.line(), "raised");
    }
}

TEST(SingleInstanceTest, DefaultKeyNamesUserProgramAndFolder) {
    const QString key = SingleInstance::DefaultKey();
    EXPECT_TRUE(key.contains("SingleInstance_test")) << key.toStdString();
    EXPECT_TRUE(key.contains(
        QString::fromStdString(fs::canonical(fs::path(VX_BUILD_DIR) / "tests").string())))
        << key.toStdString();
    // The socket name stays short and has no folder separators.
    SingleInstance instance(key + QString(300, 'x'));
    // The name is "vx310-" (6), at most 40 readable characters, a dash and 16 hash digits, 63 in
    // all; the 300 added characters change only the hash.
    EXPECT_LE(instance.serverName().size(), 80);
    EXPECT_FALSE(instance.serverName().contains('/'));
}

TEST(SingleInstanceTest, TwoObjectsInOneProcess) {
    int argc = 1;
    char name[] = "SingleInstance_test";
    char* argv[] = {name, nullptr};
    // The first instance gets its connections and data through signals that need a running event
    // loop.
    QCoreApplication app(argc, argv);
    const QString key = QString::fromStdString(uniqueKey());
    SingleInstance first(key);
    ASSERT_TRUE(first.claim());
    EXPECT_TRUE(first.isFirst());
    int raised = 0;
    QObject::connect(&first, &SingleInstance::activationRequested, [&] { ++raised; });

    // The second copy blocks while it waits for the answer, so it runs on a thread of its own
    // while this thread's event loop serves the first.
    bool secondClaimed = true;
    std::thread starter([&] {
        SingleInstance second(key);
        secondClaimed = second.claim();
        // Posted to the application's thread, so the loop there ends only after claim() has
        // returned.
        QMetaObject::invokeMethod(&app, &QCoreApplication::quit, Qt::QueuedConnection);
    });
    app.exec();
    // Joining comes before the checks, so secondClaimed is no longer being written when it is
    // read.
    starter.join();
    EXPECT_FALSE(secondClaimed);
    EXPECT_EQ(raised, 1);
}
