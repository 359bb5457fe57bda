// A bounded load on loopback: 64 clients, each with 1,000 DATA_READ requests and 10 device reads
// through kvcom and the simulated controller, then 1,000 malformed messages. Every valid request
// is answered, the hub keeps serving, and neither its memory nor its descriptors grow.

#include "hub/HubServer.h"
#include "hub/KvcomLink.h"
#include "hub/testing/HubTestClient.h"
#include "sim/vx310sim/Simulator.h"
#include "tests/support/TestFolders.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

using namespace hub;
using namespace hub::testing;
using namespace std::chrono_literals;

namespace {

constexpr int kClients = 64;

long ResidentKilobytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::stol(line.substr(6));
        }
    }
    return -1;
}

size_t OpenDescriptors() {
    return static_cast<size_t>(std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                                             std::filesystem::directory_iterator()));
}

struct Tally {
    std::atomic<int> answered{0};
    std::atomic<int> wrong{0};
};

// One client's work: data reads with a device read after every 100th.
void ClientWork(uint16_t port, int dataReads, int deviceReads, Tally& tally) {
    HubTestClient client(port);
    if (!client.Connected()) {
        tally.wrong += dataReads + deviceReads + 2;
        return;
    }
    auto check = [&](const Bytes& request, const Bytes& expected) {
        std::optional<Bytes> reply = client.Exchange(request, 60s);
        if (reply && *reply == expected) {
            ++tally.answered;
        } else {
            ++tally.wrong;
        }
    };
    Bytes connected = Request(DEVICE_CONNECT, 0);
    connected[4] = 0;
    check(Request(DEVICE_CONNECT, 0), connected);
    Bytes clients = Request(DATA_READ, COM_PORT, ToBytes("1"));
    clients[4] = 0;
    Bytes value = Request(SNVT_READ, 0x0010, ToBytes("21.5"));
    value[4] = 0;
    int every = deviceReads > 0 ? dataReads / deviceReads : dataReads + 1;
    for (int i = 0; i < dataReads; ++i) {
        check(ShortRequest(DATA_READ, COM_PORT), clients);
        if ((i + 1) % every == 0) {
            check(ShortRequest(SNVT_READ, 0x0010), value);
        }
    }
    Bytes disconnected = Request(DEVICE_DISCONNECT, 0);
    disconnected[4] = 0;
    check(Request(DEVICE_DISCONNECT, 0), disconnected);
}

// Malformed messages, each on a connection of its own, which the hub closes.
int SendMalformed(uint16_t port, int count) {
    const std::vector<Bytes> kinds = {
        {0, 0, 0, 0},                   // empty
        {0, 0, 0x10, 0x00},             // 4096 bytes announced
        {0xFF, 0xFF, 0xFF, 0xFF},       // far too long
        {0, 0, 0, 2, 0, 5},             // shorter than a head
        {0, 0, 0, 9, 0, 5, 0, 1},       // cut off: the client leaves mid-message
        {0x80, 0, 0, 1, 0, 0, 0, 0, 0}, // "negative"
    };
    int closed = 0;
    for (int i = 0; i < count; ++i) {
        HubTestClient client(port);
        const Bytes& bytes = kinds[static_cast<size_t>(i) % kinds.size()];
        client.SendRaw(bytes);
        if (bytes.size() == 8) {
            continue; // the client goes away with its message unfinished
        }
        closed += client.WaitClosed(10s) ? 1 : 0;
    }
    return closed;
}

class HubLoadTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("VX310_DEVICE_DIR", devices.path().c_str(), 1);
        controller.device().setValue(0x0010, ToBytes("21.5"));
        std::string error;
        ASSERT_TRUE(controller.start({1, devices.path(), ""}, &error)) << error;
        table.ComNumber = 1;
        ASSERT_TRUE(server.HubStartServer(0, table));
        port = server.WaitUntilListening(5s);
        ASSERT_NE(port, 0);
        ASSERT_TRUE(server.HubSetComNumber(1));
    }
    void TearDown() override {
        server.HubStopServer();
        unsetenv("VX310_DEVICE_DIR");
    }

    // Every connection has ended and been dropped by the hub.
    bool WaitForIdle() {
        for (int i = 0; i < 1000; ++i) {
            if (server.SocketCount() == 0) {
                return true;
            }
            std::this_thread::sleep_for(10ms);
        }
        return false;
    }

    // The whole load once; the requests that got a wrong answer or none.
    int RunLoad(int dataReads, int deviceReads, int malformed) {
        Tally tally;
        std::vector<std::thread> clients;
        for (int i = 0; i < kClients; ++i) {
            clients.emplace_back(ClientWork, port, dataReads, deviceReads, std::ref(tally));
        }
        for (std::thread& t : clients) {
            t.join();
        }
        EXPECT_EQ(tally.answered, kClients * (dataReads + deviceReads + 2));
        int expectedClosed = malformed - malformed / 6; // one kind in six leaves by itself
        EXPECT_EQ(SendMalformed(port, malformed), expectedClosed);
        return tally.wrong;
    }

    vxtest::TempFolder devices{"hub-load"};
    vxsim::Simulator controller;
    BoundLinkFunctions kvcom{KvcomDll()};
    HubClientTable table;
    HubServer server{kvcom};
    uint16_t port = 0;
};

} // namespace

TEST_F(HubLoadTest, SixtyFourBusyClientsAndMalformedMessages) {
    // A first, smaller round lets the allocator and the thread stacks settle.
    EXPECT_EQ(RunLoad(100, 1, 60), 0);
    ASSERT_TRUE(WaitForIdle());
    long memoryBefore = ResidentKilobytes();
    size_t descriptorsBefore = OpenDescriptors();

    EXPECT_EQ(RunLoad(1000, 10, 1000), 0);
    ASSERT_TRUE(WaitForIdle());
    long growth = ResidentKilobytes() - memoryBefore;
#ifndef VX_SANITIZED // the address sanitizer keeps freed memory in quarantine
    EXPECT_LT(growth, 4096) << "resident memory grew by " << growth << " kB";
#endif
    RecordProperty("rss_growth_kb", std::to_string(growth));
    EXPECT_EQ(OpenDescriptors(), descriptorsBefore);

    HubTestClient after(port);
    Bytes expected = Request(DATA_READ, COM_PORT, ToBytes("1"));
    expected[4] = 0;
    EXPECT_EQ(after.Exchange(ShortRequest(DATA_READ, COM_PORT)), expected) << "still serving";
    EXPECT_EQ(server.WithHubLock([&] { return server.DeviceLink().OpenCount(); }), 0);
}
