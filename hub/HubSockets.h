#pragma once

// The hub's socket functions on POSIX sockets. Failures are traced to the debug output only.

#include <cstdint>
#include <string>

namespace hub {

// Codes of SOCKET_Send and SOCKET_Receive.
enum SocketResult {
    SOCKET_INVALID = -1, // the socket is -1
    SOCKET_CLOSED = -2,  // the peer closed or reset the connection (or announced 0 bytes)
    SOCKET_RECEIVE_ERROR = -3,
    SOCKET_SEND_ERROR = -4,
    SOCKET_BAD_LENGTH = -5, // a negative length, or a message too long for the buffer
};

// The users of the socket layer.
bool SOCKET_Startup();
bool SOCKET_Cleanup();
int SOCKET_StartupCount();

// True when the host's first IPv4 address is this machine's first address or 127.0.0.1. An
// empty name and "localhost" are this machine.
bool SOCKET_IsLocalHost(const std::string& host);

// A TCP listening socket on every address of the machine at the port (backlog 5), or -1.
// Port 0 takes a free port (see SOCKET_LocalPort).
int SOCKET_CreateServer(uint16_t port);
void SOCKET_CloseServer(int socket);
// The port a socket is bound to; 0 when unknown.
uint16_t SOCKET_LocalPort(int socket);

// Sends the 4-byte length and the message; the bytes sent (length + 4) or a negative code.
// Never raises SIGPIPE.
int SOCKET_Send(int socket, const void* message, int length);
// Blocks until one whole message has arrived; stores a zero byte after it. The message length
// or a negative code.
int SOCKET_Receive(int socket, void* buffer, int capacity);

// Owns one socket descriptor.
class SocketHandle {
public:
    SocketHandle() = default;
    explicit SocketHandle(int fd) : fd_(fd) {}
    ~SocketHandle() { reset(); }
    SocketHandle(SocketHandle&& other) noexcept : fd_(other.release()) {}
    SocketHandle& operator=(SocketHandle&& other) noexcept;
    SocketHandle(const SocketHandle&) = delete;
    SocketHandle& operator=(const SocketHandle&) = delete;

    int get() const { return fd_; }
    int release();
    void reset(int fd = -1);

private:
    int fd_ = -1;
};

} // namespace hub
