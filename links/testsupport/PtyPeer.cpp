/*
 * Plays the far end of a serial line on the master of a pseudo-terminal whose slave is published
 * as a COM link. Reads are bounded by deadlines on the steady clock, and readUntilQuiet() repeats
 * read() until a whole quiet period brings nothing. The full write() goes on until the line has
 * taken all bytes or an error throws, while writeSome() makes a single attempt.
 */
#include "links/testsupport/PtyPeer.h"

#include <cerrno>
#include <poll.h>
#include <stdexcept>
#include <unistd.h>

namespace linktest {

using Clock = std::chrono::steady_clock;

PtyPeer::PtyPeer(const std::string& deviceFolder, int comNumber) {
    std::string error;
    if (!pty_.open(&error) || !link_.create(deviceFolder, comNumber, pty_.slavePath(), &error))
        throw std::runtime_error(error);
}

PtyPeer::~PtyPeer() = default;

Bytes PtyPeer::read(size_t count, std::chrono::milliseconds timeout) {
    Bytes bytes;
    const auto deadline = Clock::now() + timeout;
    while (bytes.size() < count) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            break;
        pollfd pfd{pty_.masterFd(), POLLIN, 0};
        if (::poll(&pfd, 1, int(left.count())) <= 0)
            continue;
        // A hang-up makes poll() return at once, so without the pause below this loop would spin
        // until the deadline.
        if (!(pfd.revents & POLLIN)) {
            // Nobody holds the slave open (yet): wait a little and look again.
            ::usleep(5000);
            continue;
        }
        uint8_t buffer[512];
        // Asks for no more than is still missing, so later bytes stay queued for the next read:
        // with count 600 and 512 read, at most 88 are requested.
        const ssize_t n =
            ::read(pty_.masterFd(), buffer, std::min(sizeof buffer, count - bytes.size()));
        if (n > 0)
            bytes.insert(bytes.end(), buffer, buffer + n);
    }
    return bytes;
}

Bytes PtyPeer::readUntilQuiet(std::chrono::milliseconds quiet) {
    Bytes bytes;
    for (;;) {
        // Bytes at 0 and 150 ms with a quiet time of 200 ms end the first read at 200 and an empty
        // second one at 400.
        Bytes more = read(4096, quiet);
        if (more.empty())
            return bytes;
        bytes.insert(bytes.end(), more.begin(), more.end());
    }
}

void PtyPeer::write(const Bytes& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(pty_.masterFd(), bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += size_t(n);
        } else if (errno == EAGAIN || errno == EINTR) {
            pollfd pfd{pty_.masterFd(), POLLOUT, 0};
            ::poll(&pfd, 1, 100);
        } else {
            throw std::runtime_error("cannot write to the pseudo-terminal");
        }
    }
}

size_t PtyPeer::writeSome(const Bytes& bytes, std::chrono::milliseconds wait) {
    pollfd pfd{pty_.masterFd(), POLLOUT, 0};
    if (::poll(&pfd, 1, int(wait.count())) <= 0 || !(pfd.revents & POLLOUT))
        return 0;
    const ssize_t n = ::write(pty_.masterFd(), bytes.data(), bytes.size());
    return n > 0 ? size_t(n) : 0;
}

void PtyPeer::write(const std::string& text) {
    write(Bytes(text.begin(), text.end()));
}

termios PtyPeer::settings() const {
    termios tio{};
    ::tcgetattr(pty_.masterFd(), &tio);
    return tio;
}

bool PtyPeer::slaveClosed() const {
    pollfd pfd{pty_.masterFd(), POLLIN, 0};
    // The zero timeout makes this a snapshot. POLLHUP is reported even though only POLLIN is
    // requested.
    return ::poll(&pfd, 1, 0) > 0 && (pfd.revents & POLLHUP);
}

Bytes Frame(uint8_t command, uint16_t index, const Bytes& data) {
    return vxsim::encodeFrame({command, index, data});
}

} // namespace linktest
