// The debug module on its own, as Qt-free code links it: no box, the report goes to the debug
// output and is answered No.
#include "common/Debug.h"

#include "platform/MessageAnswers.h"

#include "tests/support/CapturedStderr.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

using vxtest::capturedStderr;

TEST(DebugWithoutBoxTest, AReportIsWrittenToTheDebugOutputAndAnsweredNo) {
    vxtest::ScopedDebugSwitch debugOn;
    bool result = true;
    const std::string out = capturedStderr([&] {
        errno = EBADF;
        result = DEBUG_Assert("C:\\hub\\ServerUnit", 88, "sock >= 0");
    });
    EXPECT_FALSE(result);
    EXPECT_EQ(out, "ServerUnit @ 88 -> !!! Assertion failed !!! sock >= 0\n"
                   "DEBUG window: !!! Assertion failed !!!\nApplication: DebugWithoutBox_test\n\n"
                   "File name:   ServerUnit\nLine number: 88\n\nExpression:  sock >= 0\n\n"
                   "Last Error:  9 / Bad file descriptor\n\nDo you wan't to exit application?\n");
    EXPECT_EQ(DEBUG_Report("T", "f", 1, "e"), platform::IDNO);
}
