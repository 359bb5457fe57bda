/*
 * Compares the exact text that reaches standard error, with ScopedDebugSwitch choosing the state
 * of the switch and capturedStderr() collecting what a lambda writes.
 */
#include "platform/DebugOutput.h"

#include "tests/support/CapturedStderr.h"

#include <gtest/gtest.h>

#include <string>

using vxtest::capturedStderr;
using vxtest::ScopedDebugSwitch;

TEST(DebugOutputTest, EachTextEndsUpOnALineOfItsOwn) {
    ScopedDebugSwitch on;
    const std::string text = capturedStderr([] {
        platform::DebugOutput("Unit1 @ 12 -> x=5");
        platform::DebugOutput("already ended\n");
        platform::DebugOutput("");
        // The length of 3 keeps the zero byte inside the text, which would be cut off if it were
        // handled as a C string.
        platform::DebugOutput(std::string_view("a\0b", 3));
    });
    // The zero byte needs an explicit length here too: 18 + 14 + 1 + 4 = 37 bytes, where the 1 is
    // the line end given to the empty text.
    EXPECT_EQ(text, std::string("Unit1 @ 12 -> x=5\nalready ended\n\na\0b\n", 37));
}

TEST(DebugOutputTest, TracesReachStandardErrorOnlyWhenTheSwitchAsks) {
    struct Case {
        const char* value; // nullptr: not set
        bool shown;
    };
    const Case cases[] = {{nullptr, false}, {"", false}, {"0", false}, {"1", true}, {"yes", true}};
    for (const Case& c : cases) {
        ScopedDebugSwitch debugSwitch(c.value);
        const std::string text = capturedStderr([] { platform::DebugOutput("trace"); });
        EXPECT_EQ(text, c.shown ? "trace\n" : "") << (c.value ? c.value : "(not set)");
    }
}

TEST(DebugOutputTest, StandardErrorOutputIsWrittenWithoutTheSwitch) {
    ScopedDebugSwitch off(nullptr);
    const std::string text =
        capturedStderr([] { platform::StandardErrorOutput("kvbus: the companion is gone"); });
    EXPECT_EQ(text, "kvbus: the companion is gone\n");
}
