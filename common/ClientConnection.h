#pragma once

// The hub client link: one TCP connection to VX310Hub over which a program sends one request at
// a time and waits for its reply. Plain C++, no Qt; used by every GUI program of the suite.
//
// A message on the wire is a 4-byte big-endian length followed by that many bytes. A request is
// [0, command, index high, index low, 0xFF, data...]; reads send only the first 4 bytes. A reply
// repeats command and index, carries its status at byte 4 (0 = success) and its data from byte 5.
// Replies are at most 255 bytes, so a read delivers at most 250 data bytes.
//
// Any send or receive failure (including a hub that stays silent for ReplyTimeoutMs) closes the
// socket; every later request then fails at once, without traffic, until Connect is called.

#include "common/HubProtocol.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// Socket functions. Failures are traced to the debug output only.

// Codes of SOCKET_Send and SOCKET_Receive.
enum SocketError {
    SOCKET_ERR_INVALID = -1, // the socket is -1
    SOCKET_ERR_CLOSED = -2,  // the peer closed or reset the connection
    SOCKET_ERR_RECEIVE = -3, // any other receive error (time-out included)
    SOCKET_ERR_SEND = -4,    // any other send error
    SOCKET_ERR_LENGTH = -5,  // a negative length to send, or a message longer than the maximum
};

// Counts the users of the socket layer (one per open client socket).
bool SOCKET_Startup();
bool SOCKET_Cleanup();
int SOCKET_StartupCount();

// Connects a stream socket to host:port over IPv4; an empty host and "localhost" are this
// machine. Sends and receives on the socket give up after timeoutMs. -1 on failure.
int SOCKET_CreateClient(uint16_t port, const char* host, int timeoutMs = 10000);
void SOCKET_Close(int socket);
// Sends the length prefix and the data, all of it; length + 4, or a negative code.
int SOCKET_Send(int socket, const void* data, int length);
// Receives one message into buffer, which holds maximum + 1 bytes: a zero byte is placed behind
// the message. The message length, or a negative code (an announced length above the maximum
// gives SOCKET_ERR_LENGTH without reading the message).
int SOCKET_Receive(int socket, void* buffer, int maximum);

class TClientConnection {
public:
    static constexpr int MaxReply = 255;                        // bytes of a reply message
    static constexpr int MaxReadData = MaxReply - kHubHeadSize; // data bytes a read can deliver
    static constexpr int MaxWriteData = 251;                    // data bytes a write can carry
    static constexpr int DefaultReplyTimeoutMs = 10000;

    TClientConnection(std::string host, int port);
    ~TClientConnection();
    TClientConnection(const TClientConnection&) = delete;
    TClientConnection& operator=(const TClientConnection&) = delete;

    bool Connect();
    bool Disconnect();
    bool IsConnected() const { return m_ClientSocket != -1; }

    bool DeviceConnect();
    bool DeviceDisconnect();

    // Reads a device variable (bus address * 256 + variable). On success the buffer holds the
    // reply's data and length their count; a reply with more data than the buffer holds fails
    // with the buffer untouched.
    bool GetSNVT(int DeviceAddr, std::span<uint8_t> buffer, int& length);
    // The text bench's traces of every GetSNVT, process-wide: "GetSNVT Begin DeviceAddr=<index>"
    // before and "GetSNVT END DeviceAddr=<index>,Data=<data>" after; a message-channel frame
    // shows as its byte count only, since its text may hold the service code.
    static void TraceSnvtReads(bool on);
    // Writes 1 to 251 bytes to a device variable.
    bool SetSNVT(int index, const void* data, int length);

    // Reads a data item of the hub, as GetSNVT.
    bool GetDATA(int item, std::span<uint8_t> buffer, int& length);
    bool GetDATA(int item, std::string& text);
    // Writes a data item; texts go without a terminating zero unless it is counted in length.
    bool SetDATA(int item, const void* data, int length);
    bool SetDATA(int item, std::string_view text) {
        return SetDATA(item, text.data(), static_cast<int>(text.size()));
    }

    const std::string& host() const { return m_Host; }
    int port() const { return m_Port; }
    // How long a request waits for the hub; applies from the next Connect.
    void setReplyTimeoutMs(int ms) { m_ReplyTimeoutMs = ms; }

private:
    void WriteHead(HubCommand command, int index);
    bool Exchange(int sendLength, int& received);
    bool Command(HubCommand command, int index, const void* data, int length);
    bool Read(HubCommand command, int index, std::span<uint8_t> buffer, int& length);
    void DropLink();

    int m_ClientSocket = -1;
    int m_Port;
    std::string m_Host;
    int m_ReplyTimeoutMs = DefaultReplyTimeoutMs;
    uint8_t m_Buffer[MaxReply + 1] = {};
};
