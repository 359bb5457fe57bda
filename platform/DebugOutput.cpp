/*
 * Turns each text into a line-ended write to standard error; DebugOutput() adds only the check of
 * the environment. The variable is read on each call, so a change takes effect with the next
 * trace.
 */
#include "platform/DebugOutput.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

namespace platform {

bool DebugOutputEnabled() {
    const char* value = std::getenv("VX310_DEBUG");
    return value != nullptr && *value != '\0' && std::strcmp(value, "0") != 0;
}

void DebugOutput(std::string_view text) {
    if (DebugOutputEnabled()) {
        StandardErrorOutput(text);
    }
}

void StandardErrorOutput(std::string_view text) {
    // A trace must not disturb a caller that is about to look at errno, so the value is put back
    // at the end.
    const int savedErrno = errno;
    std::string line(text);
    if (line.empty() || line.back() != '\n') {
        line += '\n';
    }
    const char* p = line.data();
    size_t left = line.size();
    while (left > 0) {
        const ssize_t n = ::write(STDERR_FILENO, p, left);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break; // nowhere to report a failing debug output
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    errno = savedErrno;
}

} // namespace platform
