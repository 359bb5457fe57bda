// The VX310Designer program itself, started from a private copy of the suite.

#include "tests/support/RunningProgram.h"
#include "tests/support/TestFolders.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

TEST(DesignerProgram, SecondStartEndsWithOneAndLeavesTheFirstRunning) {
    vxtest::SuiteCopy copy("designer-program");
    // No hub can be reached or started, so the first copy stops at its message and stays.
    copy.setIni("Configurator/VX310Designer.INI", "PROGRAM SETUPS", "Server",
                copy.path("missing/VX310Hub"));
    platform::ProcessOptions options;
    options.environment = {"QT_QPA_PLATFORM=offscreen"};
    const std::vector<std::string> arguments = {"host=nohub.invalid", "launch=manager"};

    vxtest::RunningProgram first;
    std::string error;
    ASSERT_TRUE(first.start(copy.program("Configurator/VX310Designer"), arguments, options, &error))
        << error;
    ASSERT_TRUE(vxtest::WaitUntil([&] { return first.errorLineContains("Yhteysvirhe"); }, 6s))
        << first.transcript();

    vxtest::RunningProgram second;
    ASSERT_TRUE(
        second.start(copy.program("Configurator/VX310Designer"), arguments, options, &error))
        << error;
    const std::optional<platform::ExitStatus> status = second.wait(20s);
    ASSERT_TRUE(status) << second.transcript();
    EXPECT_TRUE(status->exited);
    EXPECT_EQ(status->code, 1);
    EXPECT_FALSE(second.errorLineContains("Yhteysvirhe")); // it made no window of its own
    EXPECT_TRUE(first.running());
}

} // namespace
