#include "links/testsupport/PtyPeer.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <stdexcept>
#include <unistd.h>

namespace linktest {

using Clock = std::chrono::steady_clock;

PtyPeer::PtyPeer(const std::string& deviceFolder, int comNumber) {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0)
        throw std::runtime_error("no pseudo-terminal");
    slavePath_ = ::ptsname(master_);
    termios tio{};
    ::tcgetattr(master_, &tio);
    ::cfmakeraw(&tio);
    ::tcsetattr(master_, TCSANOW, &tio);
    std::filesystem::create_directories(deviceFolder);
    linkPath_ = deviceFolder + "/COM" + std::to_string(comNumber);
    std::filesystem::remove(linkPath_);
    std::filesystem::create_symlink(slavePath_, linkPath_);
}

PtyPeer::~PtyPeer() {
    std::error_code ignored;
    std::filesystem::remove(linkPath_, ignored);
    if (master_ >= 0)
        ::close(master_);
}

Bytes PtyPeer::read(size_t count, std::chrono::milliseconds timeout) {
    Bytes bytes;
    const auto deadline = Clock::now() + timeout;
    while (bytes.size() < count) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            break;
        pollfd pfd{master_, POLLIN, 0};
        if (::poll(&pfd, 1, int(left.count())) <= 0)
            continue;
        if (!(pfd.revents & POLLIN)) {
            // Nobody holds the slave open (yet): wait a little and look again.
            ::usleep(5000);
            continue;
        }
        uint8_t buffer[512];
        const ssize_t n = ::read(master_, buffer, std::min(sizeof buffer, count - bytes.size()));
        if (n > 0)
            bytes.insert(bytes.end(), buffer, buffer + n);
    }
    return bytes;
}

Bytes PtyPeer::readUntilQuiet(std::chrono::milliseconds quiet) {
    Bytes bytes;
    for (;;) {
        Bytes more = read(4096, quiet);
        if (more.empty())
            return bytes;
        bytes.insert(bytes.end(), more.begin(), more.end());
    }
}

void PtyPeer::write(const Bytes& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += size_t(n);
        } else if (errno == EAGAIN || errno == EINTR) {
            pollfd pfd{master_, POLLOUT, 0};
            ::poll(&pfd, 1, 100);
        } else {
            throw std::runtime_error("cannot write to the pseudo-terminal");
        }
    }
}

size_t PtyPeer::writeSome(const Bytes& bytes, std::chrono::milliseconds wait) {
    pollfd pfd{master_, POLLOUT, 0};
    if (::poll(&pfd, 1, int(wait.count())) <= 0 || !(pfd.revents & POLLOUT))
        return 0;
    const ssize_t n = ::write(master_, bytes.data(), bytes.size());
    return n > 0 ? size_t(n) : 0;
}

void PtyPeer::write(const std::string& text) {
    write(Bytes(text.begin(), text.end()));
}

termios PtyPeer::settings() const {
    termios tio{};
    ::tcgetattr(master_, &tio);
    return tio;
}

bool PtyPeer::slaveClosed() const {
    pollfd pfd{master_, POLLIN, 0};
    return ::poll(&pfd, 1, 0) > 0 && (pfd.revents & POLLHUP);
}

Bytes Frame(uint8_t command, uint16_t index, const Bytes& data) {
    Bytes frame;
    frame.reserve(data.size() + 6);
    for (const uint8_t b : {uint8_t(0x02), command, uint8_t(data.size() + 2), uint8_t(index >> 8),
                            uint8_t(index & 0xFF)})
        frame.push_back(b);
    for (const uint8_t b : data)
        frame.push_back(b);
    unsigned sum = 0;
    for (size_t i = 1; i < frame.size(); ++i)
        sum += frame[i];
    frame.push_back(uint8_t(sum));
    return frame;
}

} // namespace linktest
