// The VX310Scheduler program itself, started from a private copy of the suite.

#include "tests/support/RunningProgram.h"
#include "tests/support/TestFolders.h"

#include <gtest/gtest.h>

#include <thread>

using namespace std::chrono_literals;

namespace {

bool ErrorLineContains(vxtest::RunningProgram& program, const std::string& text) {
    for (const std::string& line : program.errorLines())
        if (line.find(text) != std::string::npos)
            return true;
    return false;
}

bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
    for (auto until = std::chrono::steady_clock::now() + limit;
         std::chrono::steady_clock::now() < until; std::this_thread::sleep_for(20ms))
        if (condition())
            return true;
    return condition();
}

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
    ASSERT_TRUE(WaitFor([&] { return ErrorLineContains(first, "Serveri"); }, 20s))
        << first.transcript();

    vxtest::RunningProgram second;
    ASSERT_TRUE(
        second.start(copy.program("TimePrograms/VX310Scheduler"), arguments, options, &error))
        << error;
    const auto status = second.wait(20s);
    ASSERT_TRUE(status) << second.transcript();
    EXPECT_TRUE(status->exited);
    EXPECT_EQ(status->code, 1);
    EXPECT_TRUE(first.running());
}

} // namespace
