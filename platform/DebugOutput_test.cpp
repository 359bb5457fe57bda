#include "platform/DebugOutput.h"

#include "tests/support/CapturedStderr.h"

#include <gtest/gtest.h>

#include <string>

using vxtest::capturedStderr;

TEST(DebugOutputTest, EachTextEndsUpOnALineOfItsOwn) {
    const std::string text = capturedStderr([] {
        platform::DebugOutput("Unit1 @ 12 -> x=5");
        platform::DebugOutput("already ended\n");
        platform::DebugOutput("");
        platform::DebugOutput(std::string_view("a\0b", 3));
    });
    EXPECT_EQ(text, std::string("Unit1 @ 12 -> x=5\nalready ended\n\na\0b\n", 37));
}
