// The VX310Hub program itself, started from a private copy of the suite (on the copy's port)
// with the simulated controller as COM1 in the copy's device folder.

#include "hub/MainUnit.h"
#include "hub/testing/HubTestClient.h"
#include "tests/support/RunningProgram.h"
#include "tests/support/SimulatorProcess.h"
#include "tests/support/TestFolders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

using namespace hub;
using namespace hub::testing;
using namespace std::chrono_literals;

namespace {

// Each test gets its own suite copy and controller. The copy is declared first because SetUp
// derives the controller's options from it, and so it is also destroyed after the controller. Hubs
// are locals of the tests and end before either.
class HubProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        vxtest::SimulatorProcessOptions options = vxtest::SimulatorOptionsFor(copy);
        ASSERT_TRUE(controller.start(options, &error)) << error;
    }

    // Starts the hub and waits until it has made its server.
    void StartHub(vxtest::RunningProgram& hub, std::vector<std::string> arguments = {}) {
        std::string error;
        ASSERT_TRUE(hub.start(copy.program("VX310Hub"), arguments, {}, &error)) << error;
        // Polls for at least 10 s, 1000 rounds of 10 ms. The searched text must match the hub's
        // output letter for letter.
        for (int i = 0; i < 1000; ++i) {
            for (const std::string& line : hub.errorLines()) {
                if (line.find("Server socket was created succesfully...") != std::string::npos) {
                    return;
                }
            }
            // Checked after the lines, so a hub that has ended fails at once with its transcript
            // instead of using up the wait.
            if (!hub.running()) {
                break;
            }
            std::this_thread::sleep_for(10ms);
        }
        FAIL() << "the hub did not start its server:\n" << hub.transcript();
    }

    // A client of the hub, once the hub listens.
    std::unique_ptr<HubTestClient> Connect(vxtest::RunningProgram& hub) {
        // The line StartHub waits for does not prove that connections are accepted yet, so refused
        // attempts are repeated, 500 times at 20 ms.
        for (int i = 0; i < 500; ++i) {
            auto client = std::make_unique<HubTestClient>(copy.hubPort());
            if (client->Connected()) {
                return client;
            }
            if (!hub.running()) {
                break;
            }
            std::this_thread::sleep_for(20ms);
        }
        // FAIL returns without a value and cannot be used in a function that returns a pointer.
        // Callers must check for null.
        ADD_FAILURE() << "the hub does not listen on " << copy.hubPort() << ":\n"
                      << hub.transcript();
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
    // A fatal failure inside StartHub returns only from StartHub, so the test has to stop itself.
    if (HasFatalFailure()) {
        return;
    }
    auto client = Connect(hub);
    ASSERT_TRUE(client);
    // Written out as raw bytes to pin the wire format without the request helpers: length 5,
    // command 5, index 2 and a status byte of 0xFF, which the reply turns into 0 before its data.
    ASSERT_TRUE(client->SendRaw({0, 0, 0, 5, 0, 5, 0, 2, 0xFF}));
    EXPECT_EQ(client->ReceiveMessage(), (Bytes{0, 5, 0, 2, 0, 'I', 'D', '0', '1'}));
    EXPECT_EQ(client->Exchange(ShortRequest(DATA_READ, COM_PORT)),
              Reply(DATA_READ, COM_PORT, 0, ToBytes("1")));
    EXPECT_EQ(client->Exchange(Request(DEVICE_CONNECT, 0)), Reply(DEVICE_CONNECT, 0, 0));
    // The value is read back afterwards, so the pair shows that the write reached the controller
    // and was not merely acknowledged.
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
    if (HasFatalFailure()) {
        return;
    }
    // This client is a temporary and disconnects at the end of the statement. It proves that the
    // first hub is serving before the second one starts.
    ASSERT_TRUE(Connect(first));
    vxtest::RunningProgram second;
    std::string error;
    ASSERT_TRUE(second.start(copy.program("VX310Hub"), {}, {}, &error)) << error;
    // An empty result means the second hub is still running after 15 s. Ending is not enough: its
    // exit status must report success too.
    std::optional<platform::ExitStatus> status = second.wait(15s);
    ASSERT_TRUE(status) << second.transcript();
    EXPECT_TRUE(status->success()) << status->describe();
    EXPECT_TRUE(first.running());
    auto client = Connect(first);
    ASSERT_TRUE(client);
    // Only the arrival of an answer matters here, not its content.
    EXPECT_TRUE(client->Exchange(ShortRequest(DATA_READ, CLIENTS)));
}

TEST_F(HubProgramTest, HiddenHubEndsAtTheSweepAfterItsLastClientLogsOff) {
    vxtest::RunningProgram hub;
    StartHub(hub, {"hidden"});
    if (HasFatalFailure()) {
        return;
    }
    auto client = Connect(hub);
    ASSERT_TRUE(client);
    // The ID handed out here is the one the Alive and Logoff messages below must name.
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
    ASSERT_TRUE(status) << "the hidden hub is still running:\n" << hub.transcript();
    EXPECT_TRUE(status->success()) << status->describe() << "\n" << hub.transcript();
    // The test never closes this connection itself, so its end has to come from the hub.
    EXPECT_TRUE(client->WaitClosed(5s));
}

namespace {

// The TCP ports on which the process listens: its socket descriptors matched against the
// system's table of listening sockets.
std::set<int> ListeningPorts(pid_t pid) {
    std::set<std::string> inodes;
    const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
    for (const auto& entry : std::filesystem::directory_iterator(fds)) {
        std::error_code ec;
        const std::string target = std::filesystem::read_symlink(entry.path(), ec).string();
        // Descriptors for files and pipes have other link targets. One that was closed since the
        // listing gives an error and is skipped.
        if (!ec && target.rfind("socket:[", 0) == 0) {
            // For "socket:[12345]", 14 characters long, this takes 14 - 9 = 5 characters from
            // position 8: "12345".
            inodes.insert(target.substr(8, target.size() - 9));
        }
    }
    std::set<int> ports;
    // IPv6 sockets are listed only in the second table. A port found in both counts once in the
    // set.
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        std::ifstream in(table);
        std::string line;
        std::getline(in, line); // the heading
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
            // The columns are split at white space, so all those before the inode must be read to
            // reach it.
            fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >>
                timeout >> inode;
            if (state == "0A" && inodes.count(inode)) { // LISTEN
                // The port is the hexadecimal part after the colon: "0100007F:1F90" gives 8080.
                ports.insert(std::stoi(local.substr(local.find(':') + 1), nullptr, 16));
            }
        }
    }
    return ports;
}

} // namespace

TEST_F(HubProgramTest, ListensOnTheTestPortAndLeavesTheMachinesPortAlone) {
    // If both ports were equal, the comparison at the end could not tell them apart.
    EXPECT_NE(copy.hubPort(), kHubPort);
    vxtest::RunningProgram hub;
    StartHub(hub);
    if (HasFatalFailure()) {
        return;
    }
    ASSERT_TRUE(Connect(hub));
    // Comparing whole sets fails on an additional listening port as well as on a missing one.
    EXPECT_EQ(ListeningPorts(hub.pid()), std::set<int>{copy.hubPort()}) << hub.transcript();
}
