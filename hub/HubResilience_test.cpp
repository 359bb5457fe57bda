// The hub keeps serving when clients or the device misbehave: the controller's serial device
// goes away and comes back, clients vanish, never take their replies, leave before their request
// is served, or hold connections without a word. The hub's server on loopback, through kvcom, with
// the vx310sim program as the controller.

#include "hub/HubServer.h"
#include "hub/KvcomLink.h"
#include "hub/testing/HubTestClient.h"
#include "tests/support/SimulatorProcess.h"
#include "tests/support/TestFolders.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <mutex>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace hub;
using namespace hub::testing;
using namespace std::chrono_literals;

namespace {

using Clock = std::chrono::steady_clock;

// A wait of the device link that the test can hold: the serving thread stays inside the
// request to a device behind the controller until the test lets it go on.
class HeldPause {
public:
    HubDeviceLink::Pause Pause() {
        return [this](std::chrono::milliseconds) {
            std::unique_lock lock(mutex_);
            entered_ = true;
            changed_.notify_all();
            changed_.wait_for(lock, 10s, [this] { return released_; });
        };
    }
    bool WaitEntered() {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, 10s, [this] { return entered_; });
    }
    void Release() {
        std::lock_guard lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool entered_ = false;
    bool released_ = false;
};

class HubResilienceTest : public ::testing::Test {
protected:
    void SetUp() override { setenv("VX310_DEVICE_DIR", devices.path().c_str(), 1); }
    void TearDown() override {
        held.Release();
        server.HubStopServer();
        unsetenv("VX310_DEVICE_DIR");
    }

    void StartController(vxtest::SimulatorProcess& controller) {
        vxtest::SimulatorProcessOptions options;
        options.com = 1;
        options.devices = devices.path();
        std::string error;
        ASSERT_TRUE(controller.start(options, &error)) << error;
    }

    void StartHub() {
        table.ComNumber = 1;
        ASSERT_TRUE(server.HubStartServer(0, table));
        port = server.WaitUntilListening(5s);
        ASSERT_NE(port, 0);
        ASSERT_TRUE(server.HubSetComNumber(1));
    }

    static Bytes Ok(const Bytes& request, const Bytes& data = {}) {
        return Reply(static_cast<uint16_t>(request[0] << 8 | request[1]),
                     static_cast<uint16_t>(request[2] << 8 | request[3]), 0, data);
    }

    int OpenCount() {
        return server.WithHubLock([&] { return server.DeviceLink().OpenCount(); });
    }

    bool WaitForSockets(size_t count, std::chrono::milliseconds timeout) {
        for (auto until = Clock::now() + timeout; Clock::now() < until;) {
            if (server.SocketCount() == count) {
                return true;
            }
            std::this_thread::sleep_for(10ms);
        }
        return server.SocketCount() == count;
    }

    vxtest::TempFolder devices{"hub-resilience"};
    BoundLinkFunctions kvcom{KvcomDll()};
    HeldPause held;
    HubClientTable table;
    HubServer server{kvcom, held.Pause()};
    uint16_t port = 0;
};

} // namespace

TEST_F(HubResilienceTest, ControllerGoneAndBackIsServedAgainWithoutAComChange) {
    vxtest::SimulatorProcess controller;
    StartController(controller);
    StartHub();
    HubTestClient client(port);
    ASSERT_EQ(client.Exchange(Request(DEVICE_CONNECT, 0)), Ok(Request(DEVICE_CONNECT, 0)));
    const Bytes write = Request(SNVT_WRITE, 0x0010, ToBytes("run"));
    const Bytes read = ShortRequest(SNVT_READ, 0x0010);
    ASSERT_EQ(client.Exchange(write), Ok(write));
    {
        // A client that takes the device and vanishes without its disconnect.
        HubTestClient vanishing(port);
        ASSERT_EQ(vanishing.Exchange(Request(DEVICE_CONNECT, 0)), Ok(Request(DEVICE_CONNECT, 0)));
    }
    ASSERT_TRUE(WaitForSockets(1, 5s));

    // The controller's pseudo-terminal goes away with it.
    ASSERT_TRUE(controller.program().signal(SIGKILL));
    ASSERT_TRUE(controller.program().wait(10s));
    EXPECT_EQ(client.Exchange(read), Reply(SNVT_READ, 0x0010, 0xFF));
    EXPECT_EQ(client.Exchange(read), Reply(SNVT_READ, 0x0010, 0xFF)) << "nothing to reopen yet";

    // Back as a new device behind the same COM number: the next request is served.
    vxtest::SimulatorProcess restarted;
    StartController(restarted);
    EXPECT_EQ(client.Exchange(write), Ok(write));
    EXPECT_EQ(client.Exchange(read), Ok(read, ToBytes("run")));

    EXPECT_EQ(client.Exchange(Request(DEVICE_DISCONNECT, 0)), Ok(Request(DEVICE_DISCONNECT, 0)));
    EXPECT_EQ(OpenCount(), 0) << "the vanished client's connect no longer holds the link";
    HubTestClient later(port);
    EXPECT_EQ(later.Exchange(Request(DEVICE_CONNECT, 0)), Ok(Request(DEVICE_CONNECT, 0)));
    EXPECT_EQ(later.Exchange(read), Ok(read, ToBytes("run")));
}

TEST_F(HubResilienceTest, VanishedClientsReleaseOnlyTheirOwnConnects) {
    vxtest::SimulatorProcess controller;
    StartController(controller);
    StartHub();
    HubTestClient staying(port);
    ASSERT_EQ(staying.Exchange(Request(DEVICE_CONNECT, 0)), Ok(Request(DEVICE_CONNECT, 0)));
    for (int i = 0; i < 3; ++i) {
        HubTestClient vanishing(port);
        ASSERT_EQ(vanishing.Exchange(Request(DEVICE_CONNECT, 0)), Ok(Request(DEVICE_CONNECT, 0)));
        ASSERT_EQ(vanishing.Exchange(Request(DEVICE_CONNECT, 0)), Ok(Request(DEVICE_CONNECT, 0)));
    }
    ASSERT_TRUE(WaitForSockets(1, 5s));
    EXPECT_EQ(OpenCount(), 1);
    const Bytes write = Request(SNVT_WRITE, 0x0010, ToBytes("x"));
    EXPECT_EQ(staying.Exchange(write), Ok(write)) << "the staying client's link is still open";
}

// Two clients pipeline requests with large replies and never read: their replies wait in their
// own buffers, and a well-formed client is answered at once meanwhile.
TEST_F(HubResilienceTest, ClientsThatNeverTakeTheirRepliesHoldUpNobody) {
    StartHub();
    std::atomic<bool> stop{false};
    std::vector<std::thread> stuck;
    std::atomic<int> sendsEnded{0};
    for (int i = 0; i < 2; ++i) {
        stuck.emplace_back([&] {
            int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            int small = 4096;
            setsockopt(s, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            address.sin_port = htons(port);
            timeval wait{1, 0}; // so the thread sees `stop` even if the hub never drops it
            setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
            if (connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
                // An unknown command is echoed whole: 4,095 bytes back for each request.
                const Bytes frame = FrameMessage(Request(0x0101, 0x0101, Bytes(4090, 'x')));
                for (int n = 0; n < 4000 && !stop; ++n) {
                    size_t sent = 0;
                    while (sent < frame.size() && !stop) {
                        ssize_t got =
                            send(s, frame.data() + sent, frame.size() - sent, MSG_NOSIGNAL);
                        if (got > 0) {
                            sent += static_cast<size_t>(got);
                        } else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
                            n = 4000; // the hub dropped this client
                            break;
                        }
                    }
                }
            }
            ++sendsEnded;
            close(s);
        });
    }
    std::this_thread::sleep_for(300ms);

    HubTestClient client(port);
    const Bytes ask = ShortRequest(DATA_READ, CLIENTS);
    auto longest = Clock::duration::zero();
    int answered = 0;
    for (int i = 0; i < 20 && answered == i; ++i) {
        auto before = Clock::now();
        std::optional<Bytes> reply = client.Exchange(ask, 4s);
        longest = std::max(longest, Clock::now() - before);
        answered += reply == Ok(ask, ToBytes("0")) ? 1 : 0;
        std::this_thread::sleep_for(50ms);
    }
    EXPECT_EQ(answered, 20);
    EXPECT_LT(longest, 2s) << std::chrono::duration_cast<std::chrono::milliseconds>(longest).count()
                           << " ms for one answer";

    // The stuck clients are dropped once their replies have waited 5 s.
    EXPECT_TRUE(WaitForSockets(1, 15s)) << server.SocketCount() << " connections listed";
    stop = true;
    for (std::thread& t : stuck) {
        t.join();
    }
    HubTestClient after(port);
    EXPECT_EQ(after.Exchange(ask), Ok(ask, ToBytes("0")));
}

// A client that sends its request and leaves while the hub is busy elsewhere: the request never
// reaches the device. Hub data written before leaving (a logoff) still counts.
TEST_F(HubResilienceTest, RequestOfAClientThatHasGoneIsNotSentToTheDevice) {
    vxtest::SimulatorProcess controller;
    StartController(controller);
    StartHub();
    HubTestClient busy(port);
    auto leaving = std::make_unique<HubTestClient>(port);
    auto loggingOff = std::make_unique<HubTestClient>(port);
    ASSERT_EQ(busy.Exchange(Request(DEVICE_CONNECT, 0)), Ok(Request(DEVICE_CONNECT, 0)));
    ASSERT_EQ(leaving->Exchange(Request(DEVICE_CONNECT, 0)), Ok(Request(DEVICE_CONNECT, 0)));
    const Bytes before = Request(SNVT_WRITE, 0x0010, ToBytes("old"));
    ASSERT_EQ(leaving->Exchange(before), Ok(before));
    ASSERT_EQ(loggingOff->Exchange(ShortRequest(DATA_READ, CLIENT_ID)),
              Ok(ShortRequest(DATA_READ, CLIENT_ID), ToBytes("ID01")));

    // The serving thread waits inside a request to a device behind the controller.
    ASSERT_TRUE(busy.SendMessage(ShortRequest(SNVT_READ, 0x0110)));
    ASSERT_TRUE(held.WaitEntered());
    ASSERT_TRUE(leaving->SendMessage(Request(SNVT_WRITE, 0x0010, ToBytes("new"))));
    ASSERT_TRUE(loggingOff->SendMessage(Request(DATA_WRITE, CLIENTS, ToBytes("Logoff ID01"))));
    leaving.reset();
    loggingOff.reset();
    held.Release();
    EXPECT_TRUE(busy.ReceiveMessage(10s));

    const Bytes read = ShortRequest(SNVT_READ, 0x0010);
    EXPECT_EQ(busy.Exchange(read), Ok(read, ToBytes("old")));
    ASSERT_TRUE(WaitForSockets(1, 5s)) << "both leaving clients are dropped";
    EXPECT_EQ(server.WithHubLock([&] { return table.ClientCount; }), 0);
}

// 64 connections that say nothing fill the list; once they have been silent for the idle time
// they are closed, and well-formed clients get in again. A connection that keeps talking stays.
TEST_F(HubResilienceTest, SilentConnectionsAreClosedSoOthersGetIn) {
    server.SetIdleTimeout(4s);
    StartHub();
    const Bytes ask = ShortRequest(DATA_READ, CLIENTS);
    HubTestClient talking(port);
    ASSERT_EQ(talking.Exchange(ask), Ok(ask, ToBytes("0")));
    std::vector<std::unique_ptr<HubTestClient>> silent;
    for (int i = 0; i < 63; ++i) {
        silent.push_back(std::make_unique<HubTestClient>(port));
        // Paced, so the listen backlog never overflows into the clients' connect retries.
        std::this_thread::sleep_for(5ms);
    }
    ASSERT_TRUE(WaitForSockets(HubServer::kMaxSockets, 3s)) << server.SocketCount();
    {
        HubTestClient refused(port);
        EXPECT_FALSE(refused.Exchange(ask, 2s)) << "the list is full";
    }
    ASSERT_EQ(talking.Exchange(ask), Ok(ask, ToBytes("0")));

    std::atomic<int> served{0};
    std::vector<std::thread> wellFormed;
    for (int i = 0; i < 6; ++i) {
        wellFormed.emplace_back([&] {
            for (auto until = Clock::now() + 20s; Clock::now() < until;) {
                HubTestClient client(port);
                std::optional<Bytes> reply = client.Exchange(ask, 2s);
                if (reply == Ok(ask, ToBytes("0"))) {
                    ++served;
                    return;
                }
                std::this_thread::sleep_for(100ms);
            }
        });
    }
    bool talked = true;
    for (int i = 0; i < 10; ++i) {
        std::this_thread::sleep_for(500ms);
        talked = talked && talking.Exchange(ask) == Ok(ask, ToBytes("0"));
    }
    for (std::thread& t : wellFormed) {
        t.join();
    }
    EXPECT_EQ(served, 6);
    EXPECT_TRUE(talked) << "a connection that keeps talking is not closed";
    for (auto& s : silent) {
        EXPECT_TRUE(s->WaitClosed(100ms));
    }
}
