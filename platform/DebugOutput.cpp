#include "platform/DebugOutput.h"

#include <cerrno>
#include <string>

#include <unistd.h>

namespace platform {

void DebugOutput(std::string_view text) {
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
            return; // nowhere to report a failing debug output
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
}

} // namespace platform
