// The VX310Scheduler program itself, started from a private copy of the suite.

#include "common/testing/HubProbe.h"
#include "tests/support/RunningProgram.h"
#include "tests/support/TestFolders.h"

#include <gtest/gtest.h>

#include <csignal>
#include <thread>

using namespace std::chrono_literals;

namespace {

// Both copies get the same arguments and environment from the same suite folder, so the first
// copy's claim is what sets the second start apart. The second has to end by itself, and only then
// is the first looked at.
TEST(SchedulerProgram, SecondStartEndsWithOneAndLeavesTheFirstRunning) {
    vxtest::SuiteCopy copy("scheduler-program");
    copy.setIni("TimePrograms/VX310Scheduler.INI", "SERVER", "Directory",
                copy.path("missing/VX310Hub"));
    platform::ProcessOptions options;
    options.environment = {"QT_QPA_PLATFORM=offscreen", "VX310_DEBUG=1"};
    const std::vector<std::string> arguments = {"LAUNCH=manager"};
    vxtest::RunningProgram first;
    std::string error;
    ASSERT_TRUE(
        first.start(copy.program("TimePrograms/VX310Scheduler"), arguments, options, &error))
        << error;
    // The hub message is up: the first copy runs and holds its claim.
    ASSERT_TRUE(vxtest::WaitUntil([&] { return first.errorLineContains("Serveri"); }, 20s))
        << first.transcript();

    vxtest::RunningProgram second;
    ASSERT_TRUE(
        second.start(copy.program("TimePrograms/VX310Scheduler"), arguments, options, &error))
        << error;
    // The result is tested before it is dereferenced, because a second copy still alive after 20
    // seconds leaves it empty. The exited flag is checked beside the code, so an end by a signal
    // does not pass for an exit with 1.
    const auto status = second.wait(20s);
    ASSERT_TRUE(status) << second.transcript();
    EXPECT_TRUE(status->exited);
    EXPECT_EQ(status->code, 1);
    EXPECT_TRUE(first.running());
}

TEST(SchedulerProgram, ALauncherStartRegistersWithTheRunningHubAndLeavesItRunning) {
    vxtest::SuiteCopy copy("scheduler-launch");
    vxtest::RunningProgram hub;
    std::string error;
    ASSERT_TRUE(hub.start(copy.program("VX310Hub"), {}, vxtest::OffscreenTraced(), &error))
        << error;
    // Waiting for a count of 0 shows that the hub answers and that nobody is registered yet, so
    // the 1 awaited below can only be the scheduler.
    ASSERT_TRUE(vxtest::WaitUntil([&] { return vxtest::HubClientCount(copy.hubPort()) == 0; }, 20s))
        << hub.transcript();
    {
        // As the hub's launcher starts it.
        vxtest::RunningProgram scheduler;
        ASSERT_TRUE(scheduler.start(copy.program("TimePrograms/VX310Scheduler"),
                                    {"HOST=localhost", "LANG=FIN", "LAUNCH=Manager"},
                                    vxtest::OffscreenTraced(), &error))
            << error;
        ASSERT_TRUE(
            vxtest::WaitUntil([&] { return vxtest::HubClientCount(copy.hubPort()) == 1; }, 20s))
            << scheduler.transcript();
        EXPECT_TRUE(scheduler.running());
        EXPECT_FALSE(scheduler.errorLineContains("Serveri")) << scheduler.transcript();
        // The scheduler must be gone before the block closes, since the check after it is about
        // the hub without its last client.
        scheduler.signal(SIGTERM);
        ASSERT_TRUE(scheduler.wait(20s));
    }
    // A hub that followed its last client down would need a moment to do so, and a check made at
    // once could pass too early.
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(hub.running()) << "a hub that was running stays";
}

} // namespace
