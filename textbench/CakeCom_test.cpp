/*
 * Drives a TCakeCom over a pseudo-terminal. The fixture links the slave end under a COM number in
 * a private folder, the component opens that link, and the test plays the device at the master end
 * with send and receive. Character events come on the component's reader thread, so their handlers
 * share data with the test through atomics or a mutex. The block event comes on the owner's thread
 * and needs a running event loop, which is why a QCoreApplication must exist and why waitFor keeps
 * processing events while it waits.
 */
#include "textbench/CakeCom.h"

#include "sim/vx310sim/Pty.h"
#include "tests/support/TestFolders.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <poll.h>
#include <termios.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

class CoreApplication : public ::testing::Environment {
public:
    void SetUp() override {
        // QCoreApplication keeps referring to argc and argv after its constructor returns, so they
        // have to outlive it; static storage sees to that.
        static int argc = 1;
        static char name[] = "CakeCom_test";
        static char* argv[] = {name, nullptr};
        app_ = std::make_unique<QCoreApplication>(argc, argv);
    }
    void TearDown() override { app_.reset(); }

private:
    std::unique_ptr<QCoreApplication> app_;
};
// Runs during static initialisation, before the tests start. Google Test takes ownership of the
// environment and deletes it, so nothing here may do so.
[[maybe_unused]] auto* const coreApplication =
    ::testing::AddGlobalTestEnvironment(new CoreApplication);

// Runs the event loop until `done` holds or the time is up.
bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = 5s) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // `done` is asked before the clock, so a condition that already holds passes with any limit,
    // and one that came true during the last sleep still counts. With a predicate that stays false
    // this is a fixed delay that goes on delivering events.
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

// A pseudo-terminal linked as COM7 in a private device folder; the test holds the other end.
class CakeComTest : public ::testing::Test {
protected:
    static constexpr int kCom = 7;

    // A failed ASSERT ends SetUp and Google Test skips the test body, yet TearDown still runs;
    // unsetting a variable that was never set does no harm. The terminal is opened first because
    // the link needs its slave path.
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(pty_.open(&error)) << error;
        ASSERT_TRUE(link_.create(folder_.path(), kCom, pty_.slavePath(), &error)) << error;
        ::setenv("VX310_DEVICE_DIR", folder_.path().c_str(), 1);
    }
    void TearDown() override { ::unsetenv("VX310_DEVICE_DIR"); }

    // A failed ASSERT returns from send alone: the test is marked as failed, but the caller goes
    // on with its next line.
    void send(const std::string& bytes) {
        ASSERT_EQ(::write(pty_.masterFd(), bytes.data(), bytes.size()),
                  static_cast<ssize_t>(bytes.size()));
    }
    // Gives back what has come in when `count` is reached or the time is up: fewer bytes after a
    // timeout, possibly more than asked because one read takes up to 256. The 20 ms poll lets the
    // deadline be checked while the line is silent.
    std::string receive(size_t count, std::chrono::milliseconds limit = 3s) {
        std::string got;
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (got.size() < count && std::chrono::steady_clock::now() < deadline) {
            pollfd pfd{pty_.masterFd(), POLLIN, 0};
            if (::poll(&pfd, 1, 20) > 0) {
                char buffer[256];
                const ssize_t n = ::read(pty_.masterFd(), buffer, sizeof buffer);
                if (n > 0) {
                    got.append(buffer, static_cast<size_t>(n));
                }
            }
        }
        return got;
    }

    vxtest::TempFolder folder_{"cakecom"};
    vxsim::PseudoTerminal pty_;
    vxsim::ComLink link_;
};

// Success and being open are two things: with no port chosen Open returns true and IsOpen stays
// false, so a caller that needs a line must ask IsOpen.
TEST_F(CakeComTest, NoPortOpensNothingAndSucceeds) {
    TCakeCom com;
    EXPECT_EQ(com.ComPort(), tptNone);
    EXPECT_TRUE(com.Open());
    EXPECT_FALSE(com.IsOpen());
    EXPECT_EQ(com.BytesInRxBuffer(), 0u);
    EXPECT_EQ(com.GetErrorFlags(), 0u);
}

TEST_F(CakeComTest, MissingDeviceSetsOpenFlagAndFallsBackToNoPort) {
    vxsim::ComLink dangling;
    std::string error;
    ASSERT_TRUE(dangling.create(folder_.path(), 9, folder_.file("no-such-tty"), &error)) << error;
    TCakeCom com;
    std::uint32_t reported = 0;
    // The result is checked right after SetComPort, with no event loop run in between, so this
    // handler has to be called before SetComPort returns.
    com.OnError = [&](TCakeCom*, std::uint32_t flags) { reported = flags; };
    com.SetComPort(9);
    EXPECT_FALSE(com.IsOpen());
    EXPECT_EQ(com.ComPort(), tptNone);
    EXPECT_EQ(com.GetErrorFlags(), TCakeCom::kOpenFailed);
    EXPECT_EQ(reported, TCakeCom::kOpenFailed);
}

TEST_F(CakeComTest, AnyComNumberOfTheDeviceFolderOpens) {
    vxsim::ComLink high;
    std::string error;
    vxsim::PseudoTerminal other;
    ASSERT_TRUE(other.open(&error)) << error;
    ASSERT_TRUE(high.create(folder_.path(), 23, other.slavePath(), &error)) << error;
    TCakeCom com;
    com.SetComPort(23);
    EXPECT_TRUE(com.IsOpen());
    EXPECT_EQ(com.ComPort(), 23);
}

// termios has no speed constant for these four rates, its character sizes run from CS5 to CS8, and
// the single CSTOPB bit chooses between one and two stop bits. Unlike a missing device, a refused
// setting leaves ComPort at the chosen number.
TEST_F(CakeComTest, LineSettingsThatTermiosLacksFailWithTheSetupFlag) {
    struct Case {
        const char* what;
        std::function<void(TCakeCom&)> set;
    };
    const Case table[] = {
        {"14400 baud", [](TCakeCom& c) { c.SetBaudRate(TBaudRate::tbr14400); }},
        {"56000 baud", [](TCakeCom& c) { c.SetBaudRate(TBaudRate::tbr56000); }},
        {"128000 baud", [](TCakeCom& c) { c.SetBaudRate(TBaudRate::tbr128000); }},
        {"256000 baud", [](TCakeCom& c) { c.SetBaudRate(TBaudRate::tbr256000); }},
        {"4 data bits", [](TCakeCom& c) { c.SetDataBits(TDataBits::tdb4); }},
        {"1.5 stop bits", [](TCakeCom& c) { c.SetStopBits(TStopBits::tsb1_5); }},
    };
    for (const Case& c : table) {
        // Each row gets a new component and makes its setting before choosing the port, so the
        // failure belongs to that row's opening and no flag carries over.
        TCakeCom com;
        c.set(com);
        com.SetComPort(kCom);
        EXPECT_FALSE(com.IsOpen()) << c.what;
        EXPECT_EQ(com.GetErrorFlags() & 0xFF, TCakeCom::kSetupFailed) << c.what;
        EXPECT_EQ(com.ComPort(), kCom) << c.what;
    }
}

TEST_F(CakeComTest, EachByteReachesTheReaderThreadEventAndTheBuffer) {
    TCakeCom com;
    std::mutex lock;
    std::vector<std::pair<char, std::uint32_t>> seen;
    std::atomic<bool> onOtherThread{true};
    const auto mainThread = std::this_thread::get_id();
    // `inBuffer` already counts the byte being reported, hence 1, 2, 3 for "abc". The flag is
    // ANDed with its old value, so a single call on the test's own thread leaves it false for
    // good.
    com.OnReceiveChar = [&](TCakeCom*, char c, std::uint32_t inBuffer) {
        std::lock_guard guard(lock);
        onOtherThread = onOtherThread && std::this_thread::get_id() != mainThread;
        seen.emplace_back(c, inBuffer);
    };
    com.SetComPort(kCom);
    ASSERT_TRUE(com.IsOpen());
    send("abc");
    ASSERT_TRUE(waitFor([&] { return com.BytesInRxBuffer() == 3; }));
    {
        std::lock_guard guard(lock);
        const std::vector<std::pair<char, std::uint32_t>> expected = {{'a', 1}, {'b', 2}, {'c', 3}};
        EXPECT_EQ(seen, expected);
    }
    EXPECT_TRUE(onOtherThread);
    char out[8] = {};
    EXPECT_TRUE(com.Read(out, 2));
    EXPECT_EQ(std::string(out, 2), "ab");
    // More than there is: what there is, and false.
    EXPECT_FALSE(com.Read(out, 5));
    EXPECT_EQ(out[0], 'c');
    EXPECT_EQ(com.BytesInRxBuffer(), 0u);

    EXPECT_TRUE(com.Write("OK\r", 3));
    EXPECT_EQ(receive(3), "OK\r");
}

// One of the 512 places stays free, so 511 unread bytes are the limit. The next byte is still
// reported to OnReceiveChar, with the count 512, and then dropped: the full event comes once,
// BytesInRxBuffer stays at 511 and the read below returns no 'y'.
TEST_F(CakeComTest, FullBufferDropsTheByteAndCountsRightAfterWrapping) {
    TCakeCom com;
    std::atomic<int> fullEvents{0};
    std::atomic<std::uint32_t> lastCount{0};
    com.OnReceiveChar = [&](TCakeCom*, char, std::uint32_t n) { lastCount = n; };
    com.OnReceiveBufferFull = [&](TCakeCom*) { ++fullEvents; };
    com.SetComPort(kCom);
    ASSERT_TRUE(com.IsOpen());
    ASSERT_EQ(com.RxBufferSize(), 512);

    send(std::string(511, 'x'));
    ASSERT_TRUE(waitFor([&] { return com.BytesInRxBuffer() == 511; }));
    EXPECT_EQ(fullEvents, 0);
    send("y"); // the 512th unread byte
    ASSERT_TRUE(waitFor([&] { return fullEvents == 1; }));
    EXPECT_EQ(lastCount, 512u);
    EXPECT_EQ(com.BytesInRxBuffer(), 511u);

    std::vector<char> out(511);
    EXPECT_TRUE(com.Read(out.data(), 511));
    EXPECT_EQ(std::string(out.begin(), out.end()), std::string(511, 'x'));
    EXPECT_EQ(com.BytesInRxBuffer(), 0u);

    // The positions now wrap around the end of the buffer.
    send("0123456789");
    ASSERT_TRUE(waitFor([&] { return com.BytesInRxBuffer() == 10; }));
    char ten[10];
    EXPECT_TRUE(com.Read(ten, 10));
    EXPECT_EQ(std::string(ten, 10), "0123456789");
    EXPECT_EQ(com.BytesInRxBuffer(), 0u);
    EXPECT_EQ(fullEvents, 1);
}

TEST_F(CakeComTest, PauseAfterABlockRaisesTheBlockEventOnTheOwnersThread) {
    TCakeCom com;
    com.SetBlockTimeout(60);
    std::vector<std::uint32_t> blocks;
    bool onMainThread = true;
    const auto mainThread = std::this_thread::get_id();
    // Called on the test's own thread from within waitFor, so `blocks` and `onMainThread` need
    // neither lock nor atomic, unlike the data of the reader thread's events.
    com.OnReceiveBlock = [&](TCakeCom*, std::uint32_t n) {
        onMainThread = onMainThread && std::this_thread::get_id() == mainThread;
        blocks.push_back(n);
    };
    com.SetComPort(kCom);
    ASSERT_TRUE(com.IsOpen());
    send("hello");
    ASSERT_TRUE(waitFor([&] { return !blocks.empty(); }));
    // One block of all five, however the bytes arrived.
    waitFor([] { return false; }, 200ms);
    EXPECT_EQ(blocks, std::vector<std::uint32_t>{5});
    EXPECT_TRUE(onMainThread);

    // Read out before the pause: no block event.
    char out[5];
    com.Read(out, 5);
    com.SetBlockTimeout(300);
    send("ab");
    ASSERT_TRUE(waitFor([&] { return com.BytesInRxBuffer() == 2; }));
    com.Read(out, 2);
    waitFor([] { return false; }, 500ms);
    EXPECT_EQ(blocks.size(), 1u);
}

// On Linux, tcgetattr on the master end reads the settings that both ends share, so the test sees
// what the component set on its side. 9600 is the rate when none was chosen.
TEST_F(CakeComTest, NewBaudRateReopensTheSameValueDoesNothing) {
    TCakeCom com;
    com.SetComPort(kCom);
    ASSERT_TRUE(com.IsOpen());
    termios tio{};
    ASSERT_EQ(::tcgetattr(pty_.masterFd(), &tio), 0);
    EXPECT_EQ(cfgetospeed(&tio), speed_t(B9600));

    com.SetBaudRate(TBaudRate::tbr19200);
    ASSERT_TRUE(com.IsOpen());
    ASSERT_EQ(::tcgetattr(pty_.masterFd(), &tio), 0);
    EXPECT_EQ(cfgetospeed(&tio), speed_t(B19200));

    // With the device gone, only a reopen can fail.
    link_.remove();
    com.SetBaudRate(TBaudRate::tbr19200);
    EXPECT_TRUE(com.IsOpen());
    // Masked because a pseudo-terminal, having no modem lines, also causes kOtherFailed, which
    // says nothing about a reopen.
    EXPECT_EQ(com.GetErrorFlags() & TCakeCom::kOpenFailed, 0u);
    com.SetBaudRate(TBaudRate::tbr38400);
    EXPECT_FALSE(com.IsOpen());
    EXPECT_EQ(com.GetErrorFlags() & TCakeCom::kOpenFailed, TCakeCom::kOpenFailed);
}

TEST_F(CakeComTest, CloseWhileBytesStreamInStopsTheReaderFirst) {
    TCakeCom com;
    std::atomic<long> events{0};
    // Clearing from inside the event keeps the buffer from filling up, and it calls the component
    // back on its own reader thread.
    com.OnReceiveChar = [&](TCakeCom* sender, char, std::uint32_t n) {
        ++events;
        if (n > 100) {
            sender->ClearRxBuffer();
        }
    };
    com.SetComPort(kCom);
    ASSERT_TRUE(com.IsOpen());
    std::atomic<bool> streaming{true};
    std::thread writer([&] {
        const std::string chunk(64, 's');
        while (streaming) {
            if (::write(pty_.masterFd(), chunk.data(), chunk.size()) < 0) {
                std::this_thread::sleep_for(1ms);
            }
        }
    });
    ASSERT_TRUE(waitFor([&] { return events > 1000; }));
    const auto before = std::chrono::steady_clock::now();
    EXPECT_TRUE(com.Close());
    EXPECT_LT(std::chrono::steady_clock::now() - before, 1s);
    EXPECT_FALSE(com.IsOpen());
    // The writer is still sending at this point, so a reader that outlived Close would raise the
    // count during the next 100 ms.
    const long afterClose = events;
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(events, afterClose);
    streaming = false;
    writer.join();
    EXPECT_EQ(com.GetErrorFlags() & (TCakeCom::kCloseFailed | TCakeCom::kReadFailed), 0u);
    EXPECT_TRUE(com.Close()); // already closed
}

TEST_F(CakeComTest, ALineQueryThatFailsIsRecordedOnceNotEveryRound) {
    TCakeCom com;
    // Counts calls instead of looking at the flags, because a flag set again in every round looks
    // the same as one set once.
    std::atomic<int> otherFailures{0};
    com.OnError = [&](TCakeCom*, std::uint32_t flags) {
        if (flags & TCakeCom::kOtherFailed) {
            ++otherFailures;
        }
    };
    com.SetComPort(kCom);
    ASSERT_TRUE(com.IsOpen());
    std::this_thread::sleep_for(300ms); // some thirty reader rounds
    // A pseudo-terminal has no modem lines.
    EXPECT_EQ(otherFailures, 1);
    EXPECT_EQ(com.GetErrorFlags(), TCakeCom::kOtherFailed);
    send("z");
    ASSERT_TRUE(waitFor([&] { return com.BytesInRxBuffer() == 1; }));
}

TEST_F(CakeComTest, GonePeerIsARecordedReadFailure) {
    TCakeCom com;
    com.SetComPort(kCom);
    ASSERT_TRUE(com.IsOpen());
    // Closing the master end hangs up the slave, so reading there fails. The component must still
    // close normally afterwards.
    pty_.close();
    ASSERT_TRUE(waitFor([&] { return (com.GetErrorFlags() & TCakeCom::kReadFailed) != 0; }));
    EXPECT_TRUE(com.Close());
}

} // namespace
