#pragma once

// Standard error captured for a test: header-only, so tests of the lowest libraries use it
// without linking vx_testsupport.

#include <cstdio>
#include <string>

#include <unistd.h>

namespace vxtest {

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

} // namespace vxtest
