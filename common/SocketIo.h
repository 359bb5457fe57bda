#pragma once

// Blocking socket transfers and name lookup shared by the hub and its client link. Plain C++.

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <string>

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace socketio {

// Sends every byte; false on failure with errno set. MSG_NOSIGNAL: a peer that went away must
// not kill the program with SIGPIPE.
inline bool SendAll(int socket, const uint8_t* bytes, size_t size) {
    while (size > 0) {
        ssize_t sent = send(socket, bytes, size, MSG_NOSIGNAL);
        if (sent < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        bytes += sent;
        size -= static_cast<size_t>(sent);
    }
    return true;
}

// Receives exactly size bytes: 1, 0 (closed) or -1 (error, errno set).
inline int ReceiveAll(int socket, uint8_t* bytes, size_t size) {
    while (size > 0) {
        ssize_t got = recv(socket, bytes, size, 0);
        if (got == 0) {
            return 0;
        }
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return -1;
        }
        bytes += got;
        size -= static_cast<size_t>(got);
    }
    return 1;
}

// The first IPv4 address of a host name; false when it does not resolve.
inline bool FirstAddress(const std::string& host, in_addr& address) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || found == nullptr) {
        return false;
    }
    address = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr;
    freeaddrinfo(found);
    return true;
}

} // namespace socketio
