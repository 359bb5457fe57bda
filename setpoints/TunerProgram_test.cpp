// The VX310Tuner program itself, started from a private copy of the suite with its hub.

#include "common/ClientConnection.h"
#include "tests/support/RunningProgram.h"
#include "tests/support/TestFolders.h"

#include <gtest/gtest.h>

#include <csignal>
#include <thread>

using namespace std::chrono_literals;

namespace {

// Makes one connection attempt and says whether it succeeded. The probe is a local, so nothing of
// it outlives the call and the tests can poll this.
bool HubAnswers(int port) {
    TClientConnection probe("localhost", port);
    return probe.Connect();
}

TEST(TunerProgram, SecondStartEndsWithOneAndLeavesTheFirstRunning) {
    vxtest::SuiteCopy copy("tuner-program");
    // Neither the Server path nor the reserved .invalid host leads to a hub, so the first copy
    // stays up on its own without one.
    copy.setIni("Settings/VX310Tuner.INI", "PROGRAM SETUPS", "Server",
                copy.path("missing/VX310Hub"));
    const std::vector<std::string> arguments = {"host=nohub.invalid", "launch=manager"};
    vxtest::RunningProgram first;
    std::string error;
    ASSERT_TRUE(first.start(copy.program("Settings/VX310Tuner"), arguments,
                            vxtest::OffscreenTraced(), &error))
        << error;
    // main claims the single instance before it builds the window, so once this message appears
    // the second start cannot win the claim.
    ASSERT_TRUE(vxtest::WaitUntil([&] { return first.errorLineContains("Server not found"); }, 20s))
        << first.transcript();

    vxtest::RunningProgram second;
    ASSERT_TRUE(second.start(copy.program("Settings/VX310Tuner"), arguments,
                             vxtest::OffscreenTraced(), &error))
        << error;
    const auto status = second.wait(20s);
    ASSERT_TRUE(status) << second.transcript();
    EXPECT_TRUE(status->exited);
    // The 1 is what main returns when claim() fails.
    EXPECT_EQ(status->code, 1);
    EXPECT_TRUE(first.running());
}

TEST(TunerProgram, ALauncherStartRegistersWithTheRunningHubAndLeavesItRunning) {
    vxtest::SuiteCopy copy("tuner-launch");
    vxtest::RunningProgram hub;
    std::string error;
    ASSERT_TRUE(hub.start(copy.program("VX310Hub"), {}, vxtest::OffscreenTraced(), &error))
        << error;
    // The tuner must not start before the port accepts connections, or the "Server not found"
    // check below would depend on timing.
    ASSERT_TRUE(vxtest::WaitUntil([&] { return HubAnswers(copy.hubPort()); }, 20s))
        << hub.transcript();
    {
        // As the hub's launcher starts it.
        vxtest::RunningProgram tuner;
        ASSERT_TRUE(tuner.start(copy.program("Settings/VX310Tuner"),
                                {"HOST=localhost", "LANG=FIN", "LAUNCH=Manager"},
                                vxtest::OffscreenTraced(), &error))
            << error;
        ASSERT_TRUE(vxtest::WaitUntil([&] { return tuner.errorLineContains("Taimeri"); }, 20s))
            << tuner.transcript();
        // Checked without a wait, so this line has to come out before the one awaited above.
        EXPECT_TRUE(tuner.errorLineContains("ID haettu: ID01")) << tuner.transcript();
        EXPECT_FALSE(tuner.errorLineContains("Server not found"));
        tuner.signal(SIGTERM);
        ASSERT_TRUE(tuner.wait(20s));
    }
    // Gives a hub that would end along with its last tuner time to do so, otherwise the check
    // could pass too early.
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(hub.running()) << "a hub that was running stays";
}

} // namespace
