// The vx310sim program, started as a process from a private copy of the suite.

#include "platform/Profile.h"
#include "sim/vx310sim/TextCommands.h"
#include "tests/support/ScriptedController.h"
#include "tests/support/SerialClient.h"
#include "tests/support/SimulatorProcess.h"
#include "tests/support/TestFolders.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <thread>

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using vxtest::hex;

namespace {

// Runs the real program from a private suite copy and talks to it over the linked COM port in raw
// frames. A frame is 02, a code, a length, the bus address, the variable number, the data and a
// sum; the length counts the bytes between itself and the sum, and the sum is the low byte of
// everything after the 02 added up. The fixture launches nothing on its own, so each test that
// needs a running simulator calls start(). The state file shows what no answer reveals.
class Vx310simTest : public ::testing::Test {
protected:
    // Starts the copy's simulator; no VX310_DEVICE_DIR from the test's environment.
    void start(vxtest::SimulatorProcessOptions options = {}) {
        if (options.program.empty()) {
            options.program = suite_.program("vx310sim");
        }
        if (options.environment.empty()) {
            options.environment = {"VX310_DEVICE_DIR="};
        }
        std::string error;
        ASSERT_TRUE(sim_.start(options, &error)) << error;
    }

    // The answer to `request` (at most `expected` bytes) over the COM link.
    vxsim::Bytes exchange(vxtest::SerialClient& pc, const std::string& request, size_t expected) {
        EXPECT_TRUE(pc.send(hex(request)));
        return pc.receive(expected, 5s);
    }

    // Waits until the state file counts `frames` frames; its contents.
    platform::Profile stateAfter(const std::string& path, long frames) {
        // Reads the file afresh every 10 ms for at most 10 s. A file that has no count yet reads
        // as -1 and keeps the wait going.
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (std::chrono::steady_clock::now() < deadline) {
            platform::Profile state(path);
            if (state.readInt("Simulator", "Frames", -1) >= frames) {
                return state;
            }
            std::this_thread::sleep_for(10ms);
        }
        ADD_FAILURE() << "the state file never counted " << frames << " frames";
        return platform::Profile(path);
    }

    // Declared before the process, so destroyed after it: the simulator object goes while its
    // folder is still there.
    vxtest::SuiteCopy suite_{"vx310sim"};
    vxtest::SimulatorProcess sim_;
};

TEST_F(Vx310simTest, ServesComOneInTheDevicesFolderBesideIt) {
    start();
    const std::string link = suite_.devices() + "/COM1";
    EXPECT_EQ(sim_.linkPath(), link);
    EXPECT_EQ(fs::read_symlink(link), sim_.slavePath());

    vxtest::SerialClient pc;
    ASSERT_TRUE(pc.open(link));
    // A good write and read.
    EXPECT_EQ(exchange(pc, "02 82 05 00 0C 01 02 03 99", 6), hex("02 80 02 00 0C 8E"));
    // The length 05 in the answer counts 00 0C and the three data bytes, and its sum is 80 + 05 +
    // 00 + 0C + 01 + 02 + 03 = 97.
    EXPECT_EQ(exchange(pc, "02 81 02 00 0C 8F", 9), hex("02 80 05 00 0C 01 02 03 97"));
    // A wrong sum and an absent bus address get nothing: the next answer comes first.
    ASSERT_TRUE(pc.send(hex("02 81 02 00 0C 8E")));
    // The sum is right here, 81 + 02 + 01 + 0C = 90, so that only the bus address can be the
    // reason for silence.
    ASSERT_TRUE(pc.send(hex("02 81 02 01 0C 90")));
    // The bytes FF 00 before the 02 must be skipped. Variable 0D sets this answer apart: a reply
    // to either frame above would carry 0C.
    EXPECT_EQ(exchange(pc, "FF 00 02 81 02 00 0D 90", 6), hex("02 80 02 00 0D 8F"));
    // The text-command path.
    EXPECT_EQ(exchange(pc, "02 82 06 00 FB 41 42 43 00 49", 6), hex("02 80 02 00 FB 7D"));
    auto answer = (pc.sendFrame(vxsim::kReadRequest, 252), pc.receiveFrame(5s));
    ASSERT_TRUE(answer);
    EXPECT_EQ(std::string(answer->data.begin(), answer->data.end()),
              std::string(vxsim::kUnknownCommandAnswer) + '\0');
}

TEST_F(Vx310simTest, DeviceFolderFromTheEnvironment) {
    vxtest::TempFolder folder("vx310sim-env");
    vxtest::SimulatorProcessOptions options;
    options.com = 7;
    options.environment = {"VX310_DEVICE_DIR=" + folder.file("devs")};
    start(options);
    EXPECT_EQ(sim_.linkPath(), folder.file("devs/COM7"));
    EXPECT_TRUE(fs::is_symlink(folder.file("devs/COM7")));
    // symlink_status looks at the link itself; exists() on the path would follow it and miss one
    // whose target is gone.
    EXPECT_FALSE(fs::exists(fs::symlink_status(suite_.devices() + "/COM7")));
}

TEST_F(Vx310simTest, FollowsItsScenario) {
    suite_.writeFile("scenario.ini", "[Device]\r\n"
                                     "Addresses=0 5\r\n"
                                     "MessageWaiting=1\r\n"
                                     "[Values]\r\n"
                                     "5.20=hex:AB CD\r\n"
                                     "[Fault error on 21]\r\n"
                                     "Kind=ErrorAnswer\r\n"
                                     "Variable=21\r\n"
                                     "Count=1\r\n");
    vxtest::SimulatorProcessOptions options;
    options.devices = suite_.devices();
    options.scenario = suite_.path("scenario.ini");
    start(options);
    vxtest::SerialClient pc;
    ASSERT_TRUE(pc.open(sim_.linkPath()));
    // A slave at 5 with its starting value, answered with the message bit.
    auto value = (pc.sendFrame(vxsim::kReadRequest, 5 * 256 + 20), pc.receiveFrame(5s));
    ASSERT_TRUE(value);
    // A0 is the plain answer code 80 with the 20 of the waiting message added; the number 5 * 256
    // + 20 = 1300 puts the bus address in the high byte.
    EXPECT_EQ(*value, (vxsim::Frame{0xA0, 5 * 256 + 20, {0xAB, 0xCD}}));
    // The error answer, once.
    EXPECT_EQ(exchange(pc, "02 81 02 05 15 9D", 6), hex("02 81 02 05 15 9D"));
    // The same request again: the first, which came back as its own bytes, used up Count=1. Now
    // variable 21, hex 15, answers without data, since the scenario gives it no value.
    EXPECT_EQ(exchange(pc, "02 81 02 05 15 9D", 6), hex("02 A0 02 05 15 BC"));
}

TEST_F(Vx310simTest, WritesTheStateFileForTests) {
    vxtest::SimulatorProcessOptions options;
    options.state = suite_.path("state.ini");
    start(options);
    EXPECT_EQ(platform::Profile(options.state).readString("Simulator", "Link", ""), sim_.linkPath())
        << "written at start";
    vxtest::SerialClient pc;
    ASSERT_TRUE(pc.open(sim_.linkPath()));
    EXPECT_EQ(exchange(pc, "02 82 05 00 0C 01 02 03 99", 6), hex("02 80 02 00 0C 8E"));
    ASSERT_TRUE(pc.send(hex("02 81 02 00 0C 8E")));
    // A wrong sum gets no answer, so there is no reply to wait for; the test waits for the second
    // frame in the count, which includes bad ones.
    const platform::Profile state = stateAfter(options.state, 2);
    EXPECT_EQ(state.readString("Bus 0", "12", ""), "01 02 03");
    EXPECT_EQ(state.readInt("Simulator", "BadSum", -1), 1);
}

TEST_F(Vx310simTest, EndsCleanlyOnStopSignals) {
    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        start();
        const std::string link = sim_.linkPath();
        ASSERT_TRUE(fs::is_symlink(link));
        ASSERT_TRUE(sim_.program().signal(signal));
        auto status = sim_.program().wait(10s);
        ASSERT_TRUE(status) << "still running after the signal";
        EXPECT_TRUE(status->success()) << status->describe();
        EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
        EXPECT_TRUE(sim_.program().waitForLineContaining("vx310sim: stopped", 5s));
    }
}

TEST_F(Vx310simTest, ReportsBadStarts) {
    suite_.writeFile("bad.ini", "[Fault x]\r\nKind=Melt\r\n");
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string inError;
    };
    const Case cases[] = {
        {{"--scenario", suite_.path("bad.ini")}, 1, "unknown Kind \"Melt\""},
        {{"--scenario", suite_.path("none.ini")}, 1, "no such scenario file"},
        {{"--com", "0"}, 2, "--com wants a COM number"},
        {{"--com"}, 2, "missing value after --com"},
        {{"--baud", "9600"}, 2, "unknown option --baud"},
    };
    for (const Case& c : cases) {
        vxtest::RunningProgram p;
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--devices", suite_.devices()});
        // With --devices appended, --com would take that word as its value and fail as a bad
        // number instead.
        if (c.args.size() == 1) {
            args = c.args; // the value is missing on purpose
        }
        ASSERT_TRUE(p.start(suite_.program("vx310sim"), args));
        auto status = p.wait(10s);
        ASSERT_TRUE(status);
        EXPECT_EQ(status->code, c.code) << c.inError;
        const auto errors = p.errorLines();
        ASSERT_FALSE(errors.empty()) << c.inError;
        EXPECT_NE(errors[0].find(c.inError), std::string::npos) << errors[0];
        EXPECT_TRUE(fs::is_empty(suite_.devices())) << "no link after a failed start";
    }
}

} // namespace
