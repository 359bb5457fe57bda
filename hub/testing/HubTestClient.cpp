/*
 * Builds the hub's messages and exchanges them over a loopback TCP connection, so that tests can
 * act as a client program. A message is a big-endian command and index, a status byte and the
 * data; on the wire a four-byte big-endian length goes before it. The constructor connects,
 * Exchange sends one message and waits for one answer, and the raw calls allow broken or partial
 * frames. Calls share one socket and one byte stream, so answers must be read in order.
 */
#include "hub/testing/HubTestClient.h"

#include <cerrno>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace hub::testing {

Bytes ToBytes(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

// Command 0x0102, index 3 and data 0x41 give 01 02 00 03 FF 41. A request carries 0xFF where a
// reply has its status.
Bytes Request(uint16_t command, uint16_t index, const Bytes& data) {
    Bytes message = {static_cast<uint8_t>(command >> 8), static_cast<uint8_t>(command),
                     static_cast<uint8_t>(index >> 8), static_cast<uint8_t>(index), 0xFF};
    message.insert(message.end(), data.begin(), data.end());
    return message;
}

// Cuts off the status byte as well, leaving only command and index.
Bytes ShortRequest(uint16_t command, uint16_t index) {
    Bytes message = Request(command, index);
    message.resize(4);
    return message;
}

Bytes Reply(uint16_t command, uint16_t index, uint8_t status, const Bytes& data) {
    Bytes reply = Request(command, index, data);
    reply[4] = status;
    return reply;
}

// The data starts after the five header bytes; a reply of that length or shorter gives an empty
// result.
Bytes ReplyData(const Bytes& reply) {
    return reply.size() > 5 ? Bytes(reply.begin() + 5, reply.end()) : Bytes{};
}

HubTestClient::HubTestClient(uint16_t port) {
    int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    if (connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(s);
        return;
    }
    int on = 1;
    // Sends small frames at once instead of holding them back to be joined with later ones.
    setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    socket_ = s;
}

HubTestClient::~HubTestClient() {
    if (socket_ != -1) {
        close(socket_);
    }
}

bool HubTestClient::SendRaw(const Bytes& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        // One call may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a
        // connection closed by the hub into an error return instead of a signal that would end the
        // test program.
        ssize_t n = send(socket_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        sent += static_cast<size_t>(n);
    }
    return true;
}

bool HubTestClient::SendMessage(const Bytes& message) {
    // The length leaves out its own four bytes: a 5-byte message is sent as 00 00 00 05 and takes
    // 9 bytes.
    uint32_t n = static_cast<uint32_t>(message.size());
    Bytes frame = {static_cast<uint8_t>(n >> 24), static_cast<uint8_t>(n >> 16),
                   static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n)};
    frame.insert(frame.end(), message.begin(), message.end());
    return SendRaw(frame);
}

// The deadline covers all the pieces together, so slow arrival can't stretch the wait. On failure
// the bytes already read are gone from the stream.
bool HubTestClient::ReadExactly(uint8_t* into, size_t size,
                                std::chrono::steady_clock::time_point deadline) {
    while (size > 0) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return false;
        }
        pollfd p{socket_, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0) {
            continue;
        }
        ssize_t n = recv(socket_, into, size, 0);
        if (n <= 0) {
            if (n < 0 && errno == EINTR) {
                continue;
            }
            return false;
        }
        into += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

std::optional<Bytes> HubTestClient::ReceiveMessage(std::chrono::milliseconds timeout) {
    if (socket_ == -1) {
        return std::nullopt;
    }
    auto deadline = std::chrono::steady_clock::now() + timeout;
    uint8_t prefix[4];
    if (!ReadExactly(prefix, 4, deadline)) {
        return std::nullopt;
    }
    uint32_t n = uint32_t{prefix[0]} << 24 | uint32_t{prefix[1]} << 16 | uint32_t{prefix[2]} << 8 |
                 prefix[3];
    // Lengths up to 1048576 are accepted; a larger one is refused before memory is taken for it.
    if (n > 1 << 20) {
        return std::nullopt;
    }
    Bytes message(n);
    if (n > 0 && !ReadExactly(message.data(), n, deadline)) {
        return std::nullopt;
    }
    return message;
}

std::optional<Bytes> HubTestClient::Exchange(const Bytes& message,
                                             std::chrono::milliseconds timeout) {
    if (!SendMessage(message)) {
        return std::nullopt;
    }
    return ReceiveMessage(timeout);
}

bool HubTestClient::WaitClosed(std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    uint8_t scratch[256];
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd p{socket_, POLLIN, 0};
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // The time left can round down to zero, so at least 1 ms is waited. Data that arrives
        // before the close is read and dropped.
        if (poll(&p, 1, static_cast<int>(std::max<long>(1, left.count()))) <= 0) {
            continue;
        }
        ssize_t n = recv(socket_, scratch, sizeof scratch, 0);
        if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) {
            return true;
        }
    }
    return false;
}

bool HubTestClient::StaysSilent(std::chrono::milliseconds time) {
    pollfd p{socket_, POLLIN, 0};
    // Only a timeout returns 0. A close by the hub also makes the socket readable, so it counts as
    // not silent.
    return poll(&p, 1, static_cast<int>(time.count())) == 0;
}

} // namespace hub::testing
