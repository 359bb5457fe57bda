#include "platform/DebugOutput.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include <unistd.h>

// Runs `body` with standard error sent to a temporary file and returns what was written.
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

TEST(DebugOutputTest, EachTextEndsUpOnALineOfItsOwn) {
    const std::string text = capturedStderr([] {
        platform::DebugOutput("Unit1 @ 12 -> x=5");
        platform::DebugOutput("already ended\n");
        platform::DebugOutput("");
        platform::DebugOutput(std::string_view("a\0b", 3));
    });
    EXPECT_EQ(text, std::string("Unit1 @ 12 -> x=5\nalready ended\n\na\0b\n", 37));
}
