/*
 * Starts a test peer with its standard output captured and collects that output until a complete
 * line with "serving" has come. A failed start or a missing line is recorded as a test failure,
 * not thrown, so the object still exists and ready() tells the outcome.
 */
#include "links/testsupport/PeerProgram.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

namespace linktest {

PeerProgram::PeerProgram(const std::string& name, const std::vector<std::string>& arguments) {
    platform::ProcessOptions options;
    options.captureStdout = true;
    std::string error;
    if (!process_.start(std::string(VX_BIN_DIR) + "/" + name, arguments, options, &error)) {
        ADD_FAILURE() << "cannot start " << name << ": " << error;
        return;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (output_.find("serving") == std::string::npos ||
           output_.find('\n', output_.find("serving")) == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // Each poll gets only what is left of the ten seconds, so a peer that keeps printing other
        // text cannot extend the wait.
        pollfd pfd{process_.stdoutFd(), POLLIN, 0};
        if (left.count() <= 0 || ::poll(&pfd, 1, int(left.count())) <= 0)
            break;
        char buffer[256];
        const ssize_t n = ::read(process_.stdoutFd(), buffer, sizeof buffer);
        if (n <= 0)
            break;
        output_.append(buffer, size_t(n));
    }
    ready_ = output_.find("serving") != std::string::npos;
    if (!ready_)
        ADD_FAILURE() << name << " did not start: " << output_;
}

PeerProgram::~PeerProgram() {
    stop();
}

void PeerProgram::stop() {
    // Calling this again is harmless: once the child's status is known, terminate() sends no
    // signal.
    process_.terminate(std::chrono::seconds(3));
}

} // namespace linktest
