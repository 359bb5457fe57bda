/*
 * Carries the hub's messages over TCP, each as a 4-byte length followed by its bytes, and creates,
 * closes and examines the sockets for it. A server socket holds one count of the socket layer from
 * SOCKET_CreateServer until SOCKET_CloseServer, and a failed creation gives the count back itself.
 * The functions take plain descriptors; SocketHandle adds ownership but does not touch the count.
 */
#include "hub/HubSockets.h"

#include "common/SocketIo.h"
#include "hub/HubMessage.h"
#include "platform/DebugOutput.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <mutex>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace hub {

namespace {

// Guards startupCount, which the three functions below may reach from different threads.
std::mutex startupMutex;
int startupCount = 0;

void Trace(const char* text) {
    platform::DebugOutput(text);
}

using socketio::FirstAddress;
using socketio::ReceiveAll;
using socketio::SendAll;

} // namespace

bool SOCKET_Startup() {
    std::lock_guard lock(startupMutex);
    // POSIX sockets need no start; the count still tells how many users the layer has.
    ++startupCount;
    return true;
}

bool SOCKET_Cleanup() {
    std::lock_guard lock(startupMutex);
    // A surplus cleanup leaves the count at 0 instead of making it negative.
    if (startupCount > 0) {
        --startupCount;
    }
    return true;
}

int SOCKET_StartupCount() {
    std::lock_guard lock(startupMutex);
    return startupCount;
}

bool SOCKET_IsLocalHost(const std::string& host) {
    SOCKET_Startup();
    bool local = false;
    char own[HOST_NAME_MAX + 1] = {};
    in_addr ownAddress{};
    in_addr hostAddress{};
    // One byte less than the array is offered, so the last byte stays zero and ends the name even
    // if it is cut short.
    if (gethostname(own, sizeof own - 1) != 0) {
        Trace("Error in gethostname!");
    } else if (!FirstAddress(own, ownAddress) ||
               !FirstAddress(host.empty() ? std::string(own) : host, hostAddress)) {
        Trace("Error in gethostbyname!");
    } else {
        // Both addresses are in network byte order, hence htonl on the constant. Just the first
        // address of each name is compared.
        local =
            hostAddress.s_addr == ownAddress.s_addr || hostAddress.s_addr == htonl(INADDR_LOOPBACK);
    }
    SOCKET_Cleanup();
    return local;
}

int SOCKET_CreateServer(uint16_t port) {
    if (!SOCKET_Startup()) {
        Trace("Error in initializing socket interface!");
        return -1;
    }
    int server = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (server == -1) {
        Trace("Error in creating socket!");
        SOCKET_Cleanup();
        return -1;
    }
    // A restarted hub must get its port back at once, not after the old connections' time-out.
    int on = 1;
    setsockopt(server, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(port);
    const char* failure = nullptr;
    if (bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        failure = "Error in binding socket!";
    } else if (listen(server, 5) != 0) {
        failure = "Error in setting socket for listening!";
    }
    if (failure) {
        Trace(failure);
        close(server);
        SOCKET_Cleanup();
        return -1;
    }
    Trace("Server socket was created succesfully...");
    return server;
}

void SOCKET_CloseServer(int socket) {
    // A failed SOCKET_CreateServer returns -1 and has already given its count back, so nothing is
    // counted down here.
    if (socket == -1) {
        Trace("Invalid socket! Nothing to destroy.");
        return;
    }
    close(socket);
    SOCKET_Cleanup();
    Trace("Server socket destroyed succesfully...");
}

uint16_t SOCKET_LocalPort(int socket) {
    sockaddr_in address{};
    socklen_t size = sizeof address;
    if (getsockname(socket, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        return 0;
    }
    return ntohs(address.sin_port);
}

int SOCKET_Send(int socket, const void* message, int length) {
    if (socket == -1) {
        return SOCKET_INVALID;
    }
    if (length < 0) {
        return SOCKET_BAD_LENGTH;
    }
    std::vector<uint8_t> frame =
        FrameMessage({static_cast<const uint8_t*>(message), static_cast<size_t>(length)});
    if (!SendAll(socket, frame.data(), frame.size())) {
        // errno must be read before another call can change it. A reset or broken pipe means that
        // the peer has gone; other causes are send errors.
        return errno == ECONNRESET || errno == EPIPE ? SOCKET_CLOSED : SOCKET_SEND_ERROR;
    }
    return static_cast<int>(frame.size());
}

int SOCKET_Receive(int socket, void* buffer, int capacity) {
    if (socket == -1) {
        return SOCKET_INVALID;
    }
    uint8_t prefix[kHubLengthSize];
    int got = ReceiveAll(socket, prefix, sizeof prefix);
    if (got <= 0) {
        return got == 0 || errno == ECONNRESET ? SOCKET_CLOSED : SOCKET_RECEIVE_ERROR;
    }
    uint32_t length = ReadBigEndian32(prefix);
    if (length == 0) {
        return SOCKET_CLOSED;
    }
    // One byte is kept for the closing zero, so a capacity of 100 takes messages of up to 99
    // bytes. Testing the capacity first keeps 0 - 1 from turning into a huge unsigned limit. A
    // refused message stays unread in the stream, so the next read would not start at a length.
    if (capacity < 1 || length > static_cast<uint32_t>(capacity - 1)) {
        return SOCKET_BAD_LENGTH;
    }
    auto* bytes = static_cast<uint8_t*>(buffer);
    got = ReceiveAll(socket, bytes, length);
    if (got <= 0) {
        return got == 0 || errno == ECONNRESET ? SOCKET_CLOSED : SOCKET_RECEIVE_ERROR;
    }
    bytes[length] = 0;
    return static_cast<int>(length);
}

SocketHandle& SocketHandle::operator=(SocketHandle&& other) noexcept {
    if (this != &other) {
        // release() empties the other handle first, so that one descriptor is not closed by two
        // owners.
        reset(other.release());
    }
    return *this;
}

int SocketHandle::release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
}

// Closes the held descriptor before taking the new one, so fd must not be the descriptor already
// held.
void SocketHandle::reset(int fd) {
    if (fd_ != -1) {
        close(fd_);
    }
    fd_ = fd;
}

} // namespace hub
