/*
 * Talks to a hub over one blocking TCP socket, one request and one answer at a time. The SOCKET_
 * functions open and close the socket and carry blocks that start with a four-byte big-endian
 * length. TClientConnection builds each request in m_Buffer and receives the answer into the same
 * buffer, so the answer overwrites the request. Connect must succeed before any command or read; a
 * failed exchange closes the socket, and later calls then return false until Connect is called
 * again.
 */
#include "common/ClientConnection.h"

#include "common/Debug.h"
#include "common/MessageChannel.h"
#include "common/SocketIo.h"

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

// Raised by SOCKET_CreateClient and lowered again on its failure paths and in SOCKET_Close.
std::atomic<int> startupCount{0};
// Shared by all connections of the process; atomic because it may be switched while another thread
// reads.
std::atomic<bool> traceSnvtReads{false};

// What a read's trace shows of its data: a message-channel frame only by its byte count (its
// text may hold the service code), anything else as text with other bytes in hex.
std::string TracedData(int index, const uint8_t* data, int length) {
    if (length <= 0)
        return {};
    // The remainder leaves the low byte of the index, so 3 * 256 + MESSAGE_IN_SNVT is recognised
    // as the message channel too.
    if (index % 256 == common::MESSAGE_IN_SNVT)
        return "<" + std::to_string(length) + " bytes>";
    std::string text;
    for (int i = 0; i < length; ++i) {
        if (data[i] >= 0x20 && data[i] < 0x7F) {
            text += static_cast<char>(data[i]);
        } else {
            // The bytes 0x41 0x0A come out as A\x0A; each escape takes four characters and the
            // terminator.
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", data[i]);
            text += hex;
        }
    }
    return text;
}

// The text goes in as an argument, so a percent sign in it is not read as a format.
#define TRACE(text) DEBUG_Trace(__FILE__, __LINE__, "%s", text)

bool Resolve(const char* host, in_addr& address) {
    std::string name = host ? host : "";
    // A null or empty host means this machine and needs no name lookup.
    if (name.empty() || name == "localhost") {
        address.s_addr = htonl(INADDR_LOOPBACK);
        return true;
    }
    return socketio::FirstAddress(name, address);
}

void SetTimeouts(int socket, int timeoutMs) {
    // Zero or a negative value leaves the socket without time limits.
    if (timeoutMs <= 0)
        return;
    timeval tv{};
    tv.tv_sec = timeoutMs / 1000;
    // 2500 ms gives 2 s and 500000 us; the microseconds must stay below one million.
    tv.tv_usec = (timeoutMs % 1000) * 1000;
    // On Linux the send time-out also bounds connect().
    setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

// Receives exactly length bytes; 0 on success or a negative code.
int ReceiveAll(int socket, uint8_t* into, size_t length) {
    const int got = socketio::ReceiveAll(socket, into, length);
    if (got > 0)
        return 0;
    // errno is looked at only when the result is negative; zero already means that the peer
    // closed.
    return got == 0 || errno == ECONNRESET ? SOCKET_ERR_CLOSED : SOCKET_ERR_RECEIVE;
}

} // namespace

bool SOCKET_Startup() {
    ++startupCount;
    return true;
}

bool SOCKET_Cleanup() {
    int count = startupCount.load();
    // A failed exchange reloads count, so the test against zero is made on the current value and
    // the counter cannot go negative.
    while (count > 0 && !startupCount.compare_exchange_weak(count, count - 1)) {
    }
    return true;
}

int SOCKET_StartupCount() {
    return startupCount.load();
}

int SOCKET_CreateClient(uint16_t port, const char* host, int timeoutMs) {
    if (!SOCKET_Startup()) {
        TRACE("Error in initializing socket interface!");
        return -1;
    }
    // Close-on-exec keeps the socket from being inherited by programs this process starts.
    int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0) {
        SOCKET_Cleanup();
        TRACE("Error in creating socket!");
        return -1;
    }
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(port);
    if (!Resolve(host, peer.sin_addr)) {
        close(s);
        SOCKET_Cleanup();
        TRACE("Error, can't find host!");
        return -1;
    }
    SetTimeouts(s, timeoutMs);
    int rc;
    do {
        rc = connect(s, reinterpret_cast<sockaddr*>(&peer), sizeof peer);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        close(s);
        SOCKET_Cleanup();
        TRACE("Error in connecting to the server!");
        return -1;
    }
    TRACE("Client socket was created succesfully...");
    return s;
}

void SOCKET_Close(int socket) {
    if (socket == -1) {
        TRACE("Invalid socket! Nothing to destroy.");
        return;
    }
    close(socket);
    SOCKET_Cleanup();
    TRACE("Client socket destroyed succesfully...");
}

int SOCKET_Send(int socket, const void* data, int length) {
    if (socket == -1)
        return SOCKET_ERR_INVALID;
    if (length < 0)
        return SOCKET_ERR_LENGTH;
    // Prefix and data go out as one block: 5 bytes of data become 00 00 00 05 and the data, and
    // the result is 9. Even an empty message therefore returns more than zero.
    std::vector<uint8_t> block(static_cast<size_t>(length) + kHubLengthSize);
    WriteBigEndian32(block.data(), static_cast<uint32_t>(length));
    if (length > 0)
        std::memcpy(block.data() + kHubLengthSize, data, static_cast<size_t>(length));
    if (!socketio::SendAll(socket, block.data(), block.size())) {
        TRACE("Error in sending data!");
        return (errno == ECONNRESET || errno == EPIPE) ? SOCKET_ERR_CLOSED : SOCKET_ERR_SEND;
    }
    return static_cast<int>(block.size());
}

// The buffer must hold maximum + 1 bytes, since a zero is written after the data. The result is
// the data length without that zero or the prefix.
int SOCKET_Receive(int socket, void* buffer, int maximum) {
    if (socket == -1)
        return SOCKET_ERR_INVALID;
    uint8_t head[kHubLengthSize];
    int rc = ReceiveAll(socket, head, sizeof head);
    if (rc < 0) {
        TRACE("Error in receiving data!");
        return rc;
    }
    uint32_t announced = ReadBigEndian32(head);
    // The negative test comes first because the cast would turn a negative maximum into a huge
    // limit. The refused data stays unread in the socket, so the stream can't be used for another
    // message.
    if (maximum < 0 || announced > static_cast<uint32_t>(maximum)) {
        TRACE("Error, message is too long!");
        return SOCKET_ERR_LENGTH;
    }
    auto* into = static_cast<uint8_t*>(buffer);
    rc = ReceiveAll(socket, into, announced);
    if (rc < 0) {
        TRACE("Error in receiving data!");
        return rc;
    }
    into[announced] = 0;
    return static_cast<int>(announced);
}

TClientConnection::TClientConnection(std::string host, int port)
    : m_Port(port), m_Host(std::move(host)) {}

TClientConnection::~TClientConnection() {
    if (m_ClientSocket != -1)
        Disconnect();
}

bool TClientConnection::Connect() {
    // An open socket is taken as connected without being tested.
    if (m_ClientSocket != -1)
        return true;
    m_ClientSocket =
        SOCKET_CreateClient(static_cast<uint16_t>(m_Port), m_Host.c_str(), m_ReplyTimeoutMs);
    return m_ClientSocket != -1;
}

bool TClientConnection::Disconnect() {
    if (m_ClientSocket != -1) {
        SOCKET_Close(m_ClientSocket);
        m_ClientSocket = -1;
    }
    return true;
}

// Answers carry nothing that is matched to a request, so after a failure a late answer could be
// taken for the next one's. Closing the socket rules that out.
void TClientConnection::DropLink() {
    SOCKET_Close(m_ClientSocket);
    m_ClientSocket = -1;
}

bool TClientConnection::Exchange(int sendLength, int& received) {
    received = 0;
    if (SOCKET_Send(m_ClientSocket, m_Buffer, sendLength) < 1) {
        DropLink();
        return false;
    }
    int n = SOCKET_Receive(m_ClientSocket, m_Buffer, MaxReply);
    // An answer of zero length counts as a failure too.
    if (n < 1) {
        DropLink();
        return false;
    }
    received = n;
    return true;
}

// Index 0x0305 is sent as 03 05; bits above the lowest sixteen are lost. Byte 4 holds the status
// in the answer.
void TClientConnection::WriteHead(HubCommand command, int index) {
    m_Buffer[0] = static_cast<uint8_t>(command >> 8);
    m_Buffer[1] = static_cast<uint8_t>(command & 0xFF);
    m_Buffer[2] = static_cast<uint8_t>((index >> 8) & 0xFF);
    m_Buffer[3] = static_cast<uint8_t>(index & 0xFF);
    m_Buffer[4] = HUB_REQUEST;
}

bool TClientConnection::Command(HubCommand command, int index, const void* data, int length) {
    if (m_ClientSocket == -1)
        return false;
    // Null data means a bare head. A wrong length is refused before anything is sent, so the link
    // stays open.
    if (data != nullptr && (length < 1 || length > MaxWriteData))
        return false;
    WriteHead(command, index);
    int sendLength = kHubHeadSize;
    if (data != nullptr) {
        std::memcpy(m_Buffer + kHubHeadSize, data, static_cast<size_t>(length));
        sendLength += length;
    }
    int received = 0;
    if (!Exchange(sendLength, received))
        return false;
    // The length is tested first because a shorter answer would leave the request's own byte 4 in
    // the buffer. A refusal by the hub returns false but keeps the link.
    return received >= kHubHeadSize && m_Buffer[4] == HUB_OK;
}

// The length is meaningful as a data count only when this returns true; without a connection it is
// left untouched.
bool TClientConnection::Read(HubCommand command, int index, std::span<uint8_t> buffer,
                             int& length) {
    if (m_ClientSocket == -1)
        return false;
    WriteHead(command, index);
    int received = 0;
    // A read sends just the command and the index, without the fifth byte that Command includes.
    if (!Exchange(4, received)) {
        length = 0;
        return false;
    }
    length = received;
    // An answer with a head but no data is a failed read.
    if (received <= kHubHeadSize)
        return false;
    length = received - kHubHeadSize;
    // When the buffer is too small nothing is copied, but length tells how much the answer held.
    if (m_Buffer[4] != HUB_OK || static_cast<size_t>(length) > buffer.size())
        return false;
    std::memcpy(buffer.data(), m_Buffer + kHubHeadSize, static_cast<size_t>(length));
    return true;
}

// Asks the hub over a socket that is already open; it does not open one itself.
bool TClientConnection::DeviceConnect() {
    return Command(DEVICE_CONNECT, 0, nullptr, 0);
}

bool TClientConnection::DeviceDisconnect() {
    return Command(DEVICE_DISCONNECT, 0, nullptr, 0);
}

void TClientConnection::TraceSnvtReads(bool on) {
    traceSnvtReads = on;
}

bool TClientConnection::GetSNVT(int DeviceAddr, std::span<uint8_t> buffer, int& length) {
    // Read once, so that the begin and end lines appear as a pair even if tracing is switched
    // during the read.
    const bool trace = traceSnvtReads;
    if (trace)
        DEBUG_Trace("ClientConnection", __LINE__, "GetSNVT Begin DeviceAddr=%d", DeviceAddr);
    const bool ok = Read(SNVT_READ, DeviceAddr, buffer, length);
    if (trace)
        DEBUG_Trace("ClientConnection", __LINE__, "GetSNVT END DeviceAddr=%d,Data=%s", DeviceAddr,
                    TracedData(DeviceAddr, buffer.data(), ok ? length : 0).c_str());
    return ok;
}

bool TClientConnection::SetSNVT(int index, const void* data, int length) {
    // Command would take null data as a request without data, so it is refused here.
    if (data == nullptr)
        return false;
    return Command(SNVT_WRITE, index, data, length);
}

bool TClientConnection::GetDATA(int item, std::span<uint8_t> buffer, int& length) {
    return Read(DATA_READ, item, buffer, length);
}

bool TClientConnection::GetDATA(int item, std::string& text) {
    uint8_t data[MaxReadData];
    int length = 0;
    if (!GetDATA(item, data, length))
        return false;
    // The explicit length keeps zero bytes inside the data; on failure text is unchanged.
    text.assign(reinterpret_cast<const char*>(data), static_cast<size_t>(length));
    return true;
}

bool TClientConnection::SetDATA(int item, const void* data, int length) {
    if (data == nullptr)
        return false;
    return Command(DATA_WRITE, item, data, length);
}
