#pragma once

// Standard error captured for a test: header-only, so tests of the lowest libraries use it
// without linking vx_testsupport.

#include <cstdio>
#include <cstdlib>
#include <optional>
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

// Sets VX310_DEBUG (the switch of the developer traces) for the lifetime of the object and
// restores what it was after.
class ScopedDebugSwitch {
public:
    explicit ScopedDebugSwitch(const char* value = "1") {
        if (const char* old = std::getenv("VX310_DEBUG"))
            previous_ = old;
        if (value)
            ::setenv("VX310_DEBUG", value, 1);
        else
            ::unsetenv("VX310_DEBUG");
    }
    ~ScopedDebugSwitch() {
        if (previous_)
            ::setenv("VX310_DEBUG", previous_->c_str(), 1);
        else
            ::unsetenv("VX310_DEBUG");
    }
    ScopedDebugSwitch(const ScopedDebugSwitch&) = delete;
    ScopedDebugSwitch& operator=(const ScopedDebugSwitch&) = delete;

private:
    std::optional<std::string> previous_;
};

} // namespace vxtest
