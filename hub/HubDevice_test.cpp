// The hub's device requests over real loopback sockets, through kvcom and the simulated
// controller on a pseudo-terminal linked as COM1 (and COM2) in the test's own device folder.

#include "hub/HubServer.h"
#include "hub/KvcomLink.h"
#include "hub/testing/HubTestClient.h"
#include "sim/vx310sim/Simulator.h"
#include "tests/support/TestFolders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <mutex>

using namespace hub;
using namespace hub::testing;
using namespace std::chrono_literals;

namespace {

// SetUp only prepares the scenario and the device folder, so a test can still add values or faults
// before Start hands them to the simulator. A test that needs the controller to be absent at first
// skips Start and calls the same steps itself. The hub serves on its own threads, so whatever the
// pause callback shares with a test is kept under callsMutex.
class HubDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Each test runs in a process of its own: kvcom finds COM<N> in this test's folder.
        setenv("VX310_DEVICE_DIR", devices.path().c_str(), 1);
        // The high byte of an index is the bus address: 0x0078 is on the controller itself, 0x0178
        // on address 1. Nothing answers for address 2, which the slave test relies on.
        scenario.busAddresses = {0, 1};
        scenario.values.emplace_back(0x0078, ToBytes("AB12"));
        scenario.values.emplace_back(0x0178, ToBytes("SLAVE1"));
    }
    void TearDown() override {
        // The hub stops first, while the controller, the link and the table its requests use all
        // still exist.
        server.HubStopServer();
        unsetenv("VX310_DEVICE_DIR");
    }

    // Starts the controller as COM1 and the hub on it.
    void Start() {
        // The controller comes up before the hub, and the COM number is set before the client
        // connects, so the first DEVICE_CONNECT finds a port to open. Setting the number opens
        // nothing while the open count is 0.
        StartController(1, scenario, controller);
        ASSERT_TRUE(server.HubStartServer(0, table));
        port = server.WaitUntilListening(5s);
        ASSERT_NE(port, 0);
        ASSERT_TRUE(server.HubSetComNumber(1));
        client = std::make_unique<HubTestClient>(port);
        ASSERT_TRUE(client->Connected());
    }

    void StartController(int com, const vxsim::Scenario& s,
                         std::unique_ptr<vxsim::Simulator>& sim) {
        // The caller owns the simulator through sim; it must keep it for as long as the COM port
        // should exist.
        sim = std::make_unique<vxsim::Simulator>(s);
        std::string error;
        ASSERT_TRUE(sim->start({com, devices.path(), ""}, &error)) << error;
    }

    // Needs the fixture's client unless via is given. A missing reply becomes the single byte
    // 0xEE, shorter than the 5-byte head of a real reply, so the caller's comparison fails as well
    // instead of reading an empty optional.
    Bytes Ask(const Bytes& message, HubTestClient* via = nullptr) {
        std::optional<Bytes> reply = (via ? via : client.get())->Exchange(message);
        EXPECT_TRUE(reply.has_value());
        return reply.value_or(Bytes{0xEE});
    }

    // Takes the noted pauses and empties the list in one locked step, so each check sees only the
    // pauses since the call before.
    std::vector<std::string> TakeCalls() {
        std::lock_guard lock(callsMutex);
        return std::exchange(calls, {});
    }

    vxtest::TempFolder devices{"hub-devices"};
    vxsim::Scenario scenario;
    std::unique_ptr<vxsim::Simulator> controller;
    BoundLinkFunctions kvcom{KvcomDll()};
    std::mutex callsMutex;
    std::vector<std::string> calls;
    // The waits really happen; the test also notes them.
    HubDeviceLink::Pause pause = [this](std::chrono::milliseconds wait) {
        {
            // The lock ends before the sleep; otherwise TakeCalls could be held up for the whole
            // 700 ms.
            std::lock_guard lock(callsMutex);
            calls.push_back("pause " + std::to_string(wait.count()));
        }
        std::this_thread::sleep_for(wait);
    };
    HubClientTable table;
    // Declared after kvcom, pause and table, so it is destroyed before them; the device link holds
    // kvcom by reference.
    HubServer server{kvcom, pause};
    uint16_t port = 0;
    std::unique_ptr<HubTestClient> client;
};

} // namespace

TEST_F(HubDeviceTest, ReadsAndWritesCarryTheDevicesBytes) {
    Start();
    EXPECT_EQ(Ask(Request(DEVICE_CONNECT, 0)), Reply(DEVICE_CONNECT, 0, 0));
    EXPECT_EQ(Ask(ShortRequest(SNVT_READ, 0x0078)), Reply(SNVT_READ, 0x0078, 0, ToBytes("AB12")));
    EXPECT_EQ(Ask(Request(SNVT_READ, 0x0078)), Reply(SNVT_READ, 0x0078, 0, ToBytes("AB12")))
        << "a read with its status byte is the same read";
    EXPECT_EQ(Ask(Request(SNVT_WRITE, 0x0010, ToBytes("xyz"))), Reply(SNVT_WRITE, 0x0010, 0));
    EXPECT_EQ(controller->device().value(0x0010), ToBytes("xyz"));
    EXPECT_EQ(Ask(ShortRequest(SNVT_READ, 0x0010)), Reply(SNVT_READ, 0x0010, 0, ToBytes("xyz")));

    // 253 bytes is the longest write that passes. Its read reply is 5 + 253 = 258 bytes, so the
    // length has to survive beyond what one byte can count.
    Bytes longest(253, 'w');
    EXPECT_EQ(Ask(Request(SNVT_WRITE, 0x0011, longest)), Reply(SNVT_WRITE, 0x0011, 0));
    std::optional<Bytes> back = client->Exchange(ShortRequest(SNVT_READ, 0x0011));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->size(), 5u + 253u);
    EXPECT_EQ(ReplyData(*back), longest);

    // Earlier requests have already raised the frame count, so the refused write of 254 bytes is
    // judged by the count not moving.
    uint64_t frames = controller->stats().frames();
    EXPECT_EQ(Ask(Request(SNVT_WRITE, 0x0011, Bytes(254, 'w'))), Reply(SNVT_WRITE, 0x0011, 0xFF));
    EXPECT_EQ(controller->stats().frames(), frames) << "nothing went to the device";
}

TEST_F(HubDeviceTest, DeviceRequestBeforeAnyConnectFails) {
    // With an open count of 0 Exchange skips EnsurePort and lets the link refuse the write, so a
    // request alone never opens the port.
    Start();
    EXPECT_EQ(Ask(ShortRequest(SNVT_READ, 0x0078)), Reply(SNVT_READ, 0x0078, 0xFF));
    EXPECT_EQ(Ask(Request(SNVT_WRITE, 0x0010, ToBytes("x"))), Reply(SNVT_WRITE, 0x0010, 0xFF));
    EXPECT_EQ(controller->stats().frames(), 0u);
}

TEST_F(HubDeviceTest, TwoClientsShareTheLinkUntilTheLastDisconnect) {
    // The open count goes 1, 2, 1, 0 here. Only the step to 0 closes the port, and a further
    // disconnect at 0 still reports success.
    Start();
    HubTestClient second(port);
    EXPECT_EQ(Ask(Request(DEVICE_CONNECT, 0)), Reply(DEVICE_CONNECT, 0, 0));
    EXPECT_EQ(Ask(Request(DEVICE_CONNECT, 0), &second), Reply(DEVICE_CONNECT, 0, 0));
    EXPECT_EQ(Ask(Request(DEVICE_DISCONNECT, 0)), Reply(DEVICE_DISCONNECT, 0, 0));
    EXPECT_EQ(Ask(ShortRequest(SNVT_READ, 0x0078), &second),
              Reply(SNVT_READ, 0x0078, 0, ToBytes("AB12")))
        << "the first disconnect leaves the link open";
    EXPECT_EQ(Ask(Request(DEVICE_DISCONNECT, 0), &second), Reply(DEVICE_DISCONNECT, 0, 0));
    EXPECT_EQ(Ask(ShortRequest(SNVT_READ, 0x0078), &second), Reply(SNVT_READ, 0x0078, 0xFF))
        << "the second one closed it";
    EXPECT_EQ(Ask(Request(DEVICE_DISCONNECT, 0)), Reply(DEVICE_DISCONNECT, 0, 0));
    EXPECT_EQ(Ask(Request(DEVICE_CONNECT, 0)), Reply(DEVICE_CONNECT, 0, 0)) << "and it reopens";
    EXPECT_EQ(Ask(ShortRequest(SNVT_READ, 0x0078)), Reply(SNVT_READ, 0x0078, 0, ToBytes("AB12")));
}

TEST_F(HubDeviceTest, ConnectWithoutTheDeviceFailsAndCanBeRetried) {
    ASSERT_TRUE(server.HubStartServer(0, table));
    port = server.WaitUntilListening(5s);
    client = std::make_unique<HubTestClient>(port);
    // COM99: no link in the device folder and no /dev/ttyS98 behind it.
    ASSERT_TRUE(server.HubSetComNumber(99));
    // COM99 could be set without a device because the link was closed and only stored channel 98.
    // The failed connect leaves the count at 0, so the next one tries the whole open again.
    EXPECT_EQ(Ask(Request(DEVICE_CONNECT, 0)), Reply(DEVICE_CONNECT, 0, 0xFF)) << "no COM99 yet";
    StartController(99, scenario, controller);
    EXPECT_EQ(Ask(Request(DEVICE_CONNECT, 0)), Reply(DEVICE_CONNECT, 0, 0));
    EXPECT_EQ(Ask(ShortRequest(SNVT_READ, 0x0078)), Reply(SNVT_READ, 0x0078, 0, ToBytes("AB12")));
}

TEST_F(HubDeviceTest, RequestsToADeviceBehindTheControllerWaitForIt) {
    Start();
    Ask(Request(DEVICE_CONNECT, 0));
    // Drops anything noted during the connect, so the next check covers the read alone.
    TakeCalls();
    EXPECT_EQ(Ask(ShortRequest(SNVT_READ, 0x0078)), Reply(SNVT_READ, 0x0078, 0, ToBytes("AB12")));
    EXPECT_TRUE(TakeCalls().empty()) << "no wait for the device on the cable";
    // 0x0178 is 376, at or above the first slave index 256, so the link pauses between sending and
    // reading; 0x0078 is 120 and does not.
    EXPECT_EQ(Ask(ShortRequest(SNVT_READ, 0x0178)), Reply(SNVT_READ, 0x0178, 0, ToBytes("SLAVE1")));
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{"pause 700"});
    EXPECT_EQ(Ask(Request(SNVT_WRITE, 0x0110, ToBytes("s"))), Reply(SNVT_WRITE, 0x0110, 0));
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{"pause 500"});
    EXPECT_EQ(controller->device().value(0x0110), ToBytes("s"));
    EXPECT_EQ(Ask(ShortRequest(SNVT_READ, 0x02FC)), Reply(SNVT_READ, 0x02FC, 0xFF))
        << "bus address 2 does not answer";
}

TEST_F(HubDeviceTest, FaultyAnswersAreAnsweredWithErrorStatus) {
    using vxsim::Fault;
    using vxsim::FaultKind;
    struct Case {
        FaultKind kind;
        uint8_t variable;
        uint8_t status;
    };
    // Each fault has a variable of its own, so it touches only that case's requests and 0x0078
    // keeps answering normally.
    const Case cases[] = {
        {FaultKind::WrongSum, 0x20, 0xFF},
        {FaultKind::ErrorAnswer, 0x21, 0xFF},
        {FaultKind::NoAnswer, 0x22, 0xFF},
        {FaultKind::Noise, 0x23, 0}, // bytes before the answer's 0x02 are skipped
    };
    // The simulator is built from the scenario inside Start, so the faults must be added before
    // it.
    for (const Case& c : cases) {
        Fault fault = Fault::make(c.kind);
        fault.variable = c.variable;
        scenario.faults.push_back(fault);
        scenario.values.emplace_back(c.variable, ToBytes("v"));
    }
    Start();
    Ask(Request(DEVICE_CONNECT, 0));
    for (const Case& c : cases) {
        // An error reply carries no data, only the status byte.
        Bytes data = c.status == 0 ? ToBytes("v") : Bytes{};
        EXPECT_EQ(Ask(ShortRequest(SNVT_READ, c.variable)),
                  Reply(SNVT_READ, c.variable, c.status, data))
            << vxsim::faultKindName(c.kind);
        EXPECT_EQ(Ask(Request(SNVT_WRITE, c.variable, ToBytes("w"))),
                  Reply(SNVT_WRITE, c.variable, c.status))
            << vxsim::faultKindName(c.kind);
    }
    // An unanswered request marks the port for reopening, so this also shows that the link
    // recovers without a new connect.
    EXPECT_EQ(Ask(ShortRequest(SNVT_READ, 0x0078)), Reply(SNVT_READ, 0x0078, 0, ToBytes("AB12")))
        << "the link stays usable";
}

TEST_F(HubDeviceTest, DeviceHoldingAMessageSetsTheFlagOnce) {
    Start();
    Ask(Request(DEVICE_CONNECT, 0));
    Ask(ShortRequest(SNVT_READ, 0x0078));
    EXPECT_EQ(Ask(ShortRequest(DATA_READ, MESSAGE_WAITING)),
              Reply(DATA_READ, 7, 0, ToBytes({"false\0", 6})));
    // The device's flag is up for one read only and is down again before the hub is asked. The
    // "true" can therefore only come from the table, where the answer to that read left it; asking
    // for it once clears it. The lengths 6 and 5 include the closing zero byte.
    controller->device().setMessageWaiting(true);
    Ask(ShortRequest(SNVT_READ, 0x0078));
    controller->device().setMessageWaiting(false);
    EXPECT_EQ(Ask(ShortRequest(DATA_READ, MESSAGE_WAITING)),
              Reply(DATA_READ, 7, 0, ToBytes({"true\0", 5})));
    EXPECT_EQ(Ask(ShortRequest(DATA_READ, MESSAGE_WAITING)),
              Reply(DATA_READ, 7, 0, ToBytes({"false\0", 6})));
}

TEST_F(HubDeviceTest, ComChangeWhileOpenMovesTheLinkAndKeepsTheCount) {
    // Both controllers hold index 0x0078 with different values, so the answer tells which port the
    // link is on.
    vxsim::Scenario other;
    other.values.emplace_back(0x0078, ToBytes("COM2"));
    std::unique_ptr<vxsim::Simulator> second;
    // COM2 must exist before the change: with the link open, HubSetComNumber opens the new port at
    // once.
    StartController(2, other, second);
    Start();
    Ask(Request(DEVICE_CONNECT, 0));
    Ask(Request(DEVICE_CONNECT, 0));
    EXPECT_TRUE(server.HubSetComNumber(2));
    EXPECT_EQ(Ask(ShortRequest(SNVT_READ, 0x0078)), Reply(SNVT_READ, 0x0078, 0, ToBytes("COM2")));
    // The count was 2 and the move kept it, so one disconnect leaves 1 and the port open.
    Ask(Request(DEVICE_DISCONNECT, 0));
    EXPECT_EQ(Ask(ShortRequest(SNVT_READ, 0x0078)), Reply(SNVT_READ, 0x0078, 0, ToBytes("COM2")))
        << "both connects still count";
    EXPECT_TRUE(server.HubSetComNumber(1));
    EXPECT_EQ(Ask(ShortRequest(SNVT_READ, 0x0078)), Reply(SNVT_READ, 0x0078, 0, ToBytes("AB12")));
}

TEST_F(HubDeviceTest, ComChangeToAMissingPortLeavesTheLinkClosed) {
    Start();
    Ask(Request(DEVICE_CONNECT, 0));
    // COM1 is closed before COM99 is tried, so the failed open leaves no port to fall back on and
    // the count drops to 0.
    EXPECT_FALSE(server.HubSetComNumber(99));
    EXPECT_EQ(Ask(ShortRequest(SNVT_READ, 0x0078)), Reply(SNVT_READ, 0x0078, 0xFF));
    EXPECT_EQ(Ask(Request(DEVICE_DISCONNECT, 0)), Reply(DEVICE_DISCONNECT, 0, 0))
        << "the count is 0: nothing is left to close";
    // With the count at 0 this only stores the channel; the connect below does the opening.
    EXPECT_TRUE(server.HubSetComNumber(1));
    EXPECT_EQ(Ask(Request(DEVICE_CONNECT, 0)), Reply(DEVICE_CONNECT, 0, 0));
    EXPECT_EQ(Ask(ShortRequest(SNVT_READ, 0x0078)), Reply(SNVT_READ, 0x0078, 0, ToBytes("AB12")));
}
