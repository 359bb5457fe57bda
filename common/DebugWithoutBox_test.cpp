// The debug module on its own, as Qt-free code links it: no box, the report goes to the debug
// output and is answered No.
#include "common/Debug.h"

#include "platform/MessageAnswers.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include <unistd.h>

namespace {

template <typename F> std::string capturedStderr(F body) {
    std::FILE* file = std::tmpfile();
    const int saved = ::dup(STDERR_FILENO);
    ::dup2(::fileno(file), STDERR_FILENO);
    body();
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    std::string text;
    std::rewind(file);
    char buffer[256];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        text.append(buffer, n);
    }
    std::fclose(file);
    return text;
}

} // namespace

TEST(DebugWithoutBoxTest, AReportIsWrittenToTheDebugOutputAndAnsweredNo) {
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
