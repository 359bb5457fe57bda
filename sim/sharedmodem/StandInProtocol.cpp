/*
 * Turns messages into length-prefixed frames and back over a stream socket. sendMessage builds the
 * whole frame before sending it in as many pieces as the socket takes; receiveMessage waits for
 * the first byte, then reads the length, checks it, reads the payload and splits it. No state is
 * kept between calls. No message with `closed` false means nothing came, while `closed` true means
 * the stream is gone or out of step, so the caller must give up the socket.
 */
#include "sim/sharedmodem/StandInProtocol.h"

#include <cerrno>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vxsim::sharedmodem {

namespace {

// Bounds the memory that a length read from the socket can make receiveMessage allocate: 1048576
// bytes of payload.
constexpr uint32_t kLongestFrame = 1 << 20;

bool readExactly(int fd, char* buffer, size_t count) {
    while (count > 0) {
        pollfd pfd{fd, POLLIN, 0};
        // The 5000 ms apply to each piece, not to the whole count, so a slow peer that keeps
        // sending is not cut off.
        if (::poll(&pfd, 1, 5000) <= 0) {
            return false;
        }
        const ssize_t n = ::recv(fd, buffer, count, 0);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        buffer += n;
        count -= static_cast<size_t>(n);
    }
    return true;
}

} // namespace

std::string encode(const Message& message) {
    std::string payload(1, message.kind);
    for (size_t i = 0; i < message.fields.size(); ++i) {
        if (i > 0) {
            payload.push_back('\0');
        }
        payload += message.fields[i];
    }
    // The length counts the kind byte and the separators but not itself: {'M', {"P", "C+"}} has
    // the payload M, P, zero, C, + and so the head 00 00 00 05.
    const auto size = static_cast<uint32_t>(payload.size());
    std::string frame;
    frame.push_back(static_cast<char>(size >> 24));
    frame.push_back(static_cast<char>(size >> 16));
    frame.push_back(static_cast<char>(size >> 8));
    frame.push_back(static_cast<char>(size));
    return frame + payload;
}

bool sendMessage(int fd, const Message& message) {
    const std::string frame = encode(message);
    size_t sent = 0;
    while (sent < frame.size()) {
        const ssize_t n = ::send(fd, frame.data() + sent, frame.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        sent += static_cast<size_t>(n);
    }
    return true;
}

std::optional<Message> receiveMessage(int fd, int timeoutMs, bool* closed) {
    *closed = false;
    pollfd pfd{fd, POLLIN, 0};
    const int ready = ::poll(&pfd, 1, timeoutMs);
    if (ready <= 0) {
        return std::nullopt;
    }
    // Unsigned bytes keep a value of 0x80 or more from being sign-extended when the length is put
    // together.
    unsigned char head[4];
    if (!readExactly(fd, reinterpret_cast<char*>(head), sizeof head)) {
        *closed = true;
        return std::nullopt;
    }
    const uint32_t size = (uint32_t(head[0]) << 24) | (uint32_t(head[1]) << 16) |
                          (uint32_t(head[2]) << 8) | uint32_t(head[3]);
    if (size == 0 || size > kLongestFrame) {
        *closed = true;
        return std::nullopt;
    }
    std::string payload(size, '\0');
    if (!readExactly(fd, payload.data(), size)) {
        *closed = true;
        return std::nullopt;
    }
    Message message;
    message.kind = payload[0];
    size_t start = 1;
    // Splits at the zero bytes, starting after the kind. The text behind the last zero is a field
    // too, even when empty, so a payload of the kind byte alone gives one empty field.
    for (;;) {
        const size_t zero = payload.find('\0', start);
        if (zero == std::string::npos) {
            message.fields.push_back(payload.substr(start));
            break;
        }
        message.fields.push_back(payload.substr(start, zero - start));
        start = zero + 1;
    }
    return message;
}

} // namespace vxsim::sharedmodem
