// The VX310Hub program itself on its port 7310, started from a private copy of the suite with
// the simulated controller as COM1 in the copy's device folder.

#include "hub/MainUnit.h"
#include "hub/testing/HubTestClient.h"
#include "tests/support/RunningProgram.h"
#include "tests/support/SimulatorProcess.h"
#include "tests/support/TestFolders.h"

#include <gtest/gtest.h>

#include <thread>

using namespace hub;
using namespace hub::testing;
using namespace std::chrono_literals;

namespace {

class HubProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        vxtest::SimulatorProcessOptions options;
        options.com = 1;
        options.devices = copy.devices();
        ASSERT_TRUE(controller.start(options, &error)) << error;
    }

    // Starts the hub and waits until it listens on 7310. Port 7310 is the machine's: when a
    // program outside this test run holds it (another copy of the suite under test), the test
    // is skipped rather than talking to that program.
    void StartHub(vxtest::RunningProgram& hub, std::vector<std::string> arguments = {}) {
        for (int i = 0; i < 600 && !PortIsFree(); ++i) {
            std::this_thread::sleep_for(100ms);
        }
        std::string error;
        ASSERT_TRUE(hub.start(copy.program("VX310Hub"), arguments, {}, &error)) << error;
        for (int i = 0; i < 1000; ++i) {
            for (const std::string& line : hub.errorLines()) {
                if (line.find("Server socket was created succesfully...") != std::string::npos) {
                    return;
                }
                if (line.find("Error in binding socket!") != std::string::npos) {
                    GTEST_SKIP() << "port 7310 is held by a program outside this test run";
                }
            }
            if (!hub.running()) {
                break;
            }
            std::this_thread::sleep_for(10ms);
        }
        FAIL() << "the hub did not start its server:\n" << hub.transcript();
    }

    static bool PortIsFree() {
        int probe = SOCKET_CreateServer(kHubPort);
        if (probe == -1) {
            return false;
        }
        SOCKET_CloseServer(probe);
        return true;
    }

    // A client of the hub on 7310, once the hub listens.
    std::unique_ptr<HubTestClient> Connect(vxtest::RunningProgram& hub) {
        for (int i = 0; i < 500; ++i) {
            auto client = std::make_unique<HubTestClient>(kHubPort);
            if (client->Connected()) {
                return client;
            }
            if (!hub.running()) {
                break;
            }
            std::this_thread::sleep_for(20ms);
        }
        ADD_FAILURE() << "the hub does not listen on 7310:\n" << hub.transcript();
        return nullptr;
    }

    vxtest::SuiteCopy copy{"hub-program"};
    vxtest::SimulatorProcess controller;
};

} // namespace

TEST_F(HubProgramTest, ShippedSettingsServeTheControllerOnCom1WithoutAsking) {
    EXPECT_NE(copy.readFile("VX310Hub.INI").find("Com=1"), std::string::npos);
    vxtest::RunningProgram hub;
    StartHub(hub);
    if (IsSkipped() || HasFatalFailure()) {
        return;
    }
    auto client = Connect(hub);
    ASSERT_TRUE(client);
    ASSERT_TRUE(client->SendRaw({0, 0, 0, 5, 0, 5, 0, 2, 0xFF}));
    EXPECT_EQ(client->ReceiveMessage(), (Bytes{0, 5, 0, 2, 0, 'I', 'D', '0', '1'}));
    EXPECT_EQ(client->Exchange(ShortRequest(DATA_READ, COM_PORT)),
              Reply(DATA_READ, COM_PORT, 0, ToBytes("1")));
    EXPECT_EQ(client->Exchange(Request(DEVICE_CONNECT, 0)), Reply(DEVICE_CONNECT, 0, 0));
    EXPECT_EQ(client->Exchange(Request(SNVT_WRITE, 0x0010, ToBytes("run"))),
              Reply(SNVT_WRITE, 0x0010, 0));
    EXPECT_EQ(client->Exchange(ShortRequest(SNVT_READ, 0x0010)),
              Reply(SNVT_READ, 0x0010, 0, ToBytes("run")));
    EXPECT_EQ(client->Exchange(Request(DEVICE_DISCONNECT, 0)), Reply(DEVICE_DISCONNECT, 0, 0));
    EXPECT_TRUE(hub.running());
}

TEST_F(HubProgramTest, SecondStartEndsAndLeavesTheFirstRunning) {
    vxtest::RunningProgram first;
    StartHub(first);
    if (IsSkipped() || HasFatalFailure()) {
        return;
    }
    ASSERT_TRUE(Connect(first));
    vxtest::RunningProgram second;
    std::string error;
    ASSERT_TRUE(second.start(copy.program("VX310Hub"), {}, {}, &error)) << error;
    std::optional<platform::ExitStatus> status = second.wait(15s);
    ASSERT_TRUE(status) << second.transcript();
    EXPECT_TRUE(status->success()) << status->describe();
    EXPECT_TRUE(first.running());
    auto client = Connect(first);
    ASSERT_TRUE(client);
    EXPECT_TRUE(client->Exchange(ShortRequest(DATA_READ, CLIENTS)));
}

TEST_F(HubProgramTest, HiddenHubEndsAtTheSweepAfterItsLastClientLogsOff) {
    vxtest::RunningProgram hub;
    StartHub(hub, {"hidden"});
    if (IsSkipped() || HasFatalFailure()) {
        return;
    }
    auto client = Connect(hub);
    ASSERT_TRUE(client);
    EXPECT_EQ(client->Exchange(ShortRequest(DATA_READ, CLIENT_ID)),
              Reply(DATA_READ, CLIENT_ID, 0, ToBytes("ID01")));
    EXPECT_EQ(client->Exchange(Request(DATA_WRITE, CLIENTS, ToBytes("Alive ID01"))),
              Reply(DATA_WRITE, CLIENTS, 0));
    EXPECT_EQ(client->Exchange(Request(DATA_WRITE, CLIENTS, ToBytes("Logoff ID01"))),
              Reply(DATA_WRITE, CLIENTS, 0));
    EXPECT_EQ(client->Exchange(ShortRequest(DATA_READ, CLIENTS)),
              Reply(DATA_READ, CLIENTS, 0, ToBytes("0")));
    // The start-up pause and one sweep window of 21 one-second ticks at most.
    std::optional<platform::ExitStatus> status = hub.wait(40s);
    if (!status) {
        std::optional<Bytes> count =
            HubTestClient(kHubPort).Exchange(ShortRequest(DATA_READ, CLIENTS));
        if (count && ReplyData(*count) != ToBytes("0")) {
            GTEST_SKIP() << "a program outside this test run registered with the hub on 7310";
        }
    }
    ASSERT_TRUE(status) << "the hidden hub is still running:\n" << hub.transcript();
    EXPECT_TRUE(status->success()) << status->describe() << "\n" << hub.transcript();
    EXPECT_TRUE(client->WaitClosed(5s));
}
