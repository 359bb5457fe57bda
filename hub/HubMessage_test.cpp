/*
 * These tests drive the framing code and the socket functions mostly over a local socket pair,
 * writing exact bytes at one end and checking the result at the other. Each message reader starts
 * without state, so a case depends only on the bytes written before its read. The last tests use
 * real host names and a TCP server socket instead, and compare the start-up count to see that what
 * was acquired is released.
 */
#include "hub/HubMessage.h"
#include "hub/HubSockets.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace hub;

namespace {

// A connected pair of stream sockets: the reader's end and the writer's end.
struct SocketPair {
    SocketPair() {
        int fds[2];
        // An ASSERT macro returns from the function on failure, which a constructor does not
        // allow, so this one only records the failure.
        EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
        reader.reset(fds[0]);
        writer.reset(fds[1]);
    }
    void Write(const std::vector<uint8_t>& bytes) {
        // One write must take everything. No other thread drains the socket meanwhile, so the
        // bytes have to fit in its buffer.
        ASSERT_EQ(write(writer.get(), bytes.data(), bytes.size()),
                  static_cast<ssize_t>(bytes.size()));
    }
    SocketHandle reader;
    SocketHandle writer;
};

std::vector<uint8_t> Prefix(uint32_t n) {
    return {static_cast<uint8_t>(n >> 24), static_cast<uint8_t>(n >> 16),
            static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n)};
}

} // namespace

TEST(HubMessage, FrameIsABigEndianLengthAndTheMessage) {
    std::vector<uint8_t> message = {0, 5, 0, 2, 0xFF};
    EXPECT_EQ(FrameMessage(message), (std::vector<uint8_t>{0, 0, 0, 5, 0, 5, 0, 2, 0xFF}));
    // 258 bytes need two length bytes with different values, 1 and 2, so a swapped byte order
    // would show. The frame is 258 + 4 = 262 bytes, or 0x0106.
    std::vector<uint8_t> big(0x0102, 7);
    auto frame = FrameMessage(big);
    EXPECT_EQ(frame.size(), 0x0106u);
    EXPECT_EQ(std::vector<uint8_t>(frame.begin(), frame.begin() + 4),
              (std::vector<uint8_t>{0, 0, 1, 2}));
}

TEST(MessageReader, GathersAMessageArrivingInPieces) {
    SocketPair pair;
    MessageReader reader;
    // Nothing has been written yet: the result is Incomplete, but with no byte received the
    // message does not count as partial.
    EXPECT_EQ(reader.ReadAvailable(pair.reader.get()), MessageReader::Result::Incomplete);
    EXPECT_FALSE(reader.Partial());

    pair.Write({0, 0});
    EXPECT_EQ(reader.ReadAvailable(pair.reader.get()), MessageReader::Result::Incomplete);
    EXPECT_TRUE(reader.Partial());
    // The split falls inside the prefix. These bytes finish the length, 6, and bring 3 body bytes,
    // so 7 of the 10 frame bytes are in and the next write supplies the last 3.
    pair.Write({0, 6, 0, 4, 0});
    EXPECT_EQ(reader.ReadAvailable(pair.reader.get()), MessageReader::Result::Incomplete);
    pair.Write({0xFB, 0xFF, 0x41});
    ASSERT_EQ(reader.ReadAvailable(pair.reader.get()), MessageReader::Result::Complete);
    auto m = reader.Message();
    EXPECT_EQ(std::vector<uint8_t>(m.begin(), m.end()),
              (std::vector<uint8_t>{0, 4, 0, 0xFB, 0xFF, 0x41}));
    EXPECT_FALSE(reader.Partial());
}

TEST(MessageReader, LeavesTheNextMessageInTheSocket) {
    SocketPair pair;
    auto first = FrameMessage(std::vector<uint8_t>{0, 5, 0, 1});
    auto second = FrameMessage(std::vector<uint8_t>{0, 5, 0, 2, 0xFF});
    first.insert(first.end(), second.begin(), second.end());
    // Both frames, 8 and 9 bytes, are in the socket before the first read. The reader must stop
    // after 8, or the second read would start in the middle of a frame.
    pair.Write(first);

    MessageReader reader;
    ASSERT_EQ(reader.ReadAvailable(pair.reader.get()), MessageReader::Result::Complete);
    EXPECT_EQ(reader.Message().size(), 4u);
    reader.Reset();
    ASSERT_EQ(reader.ReadAvailable(pair.reader.get()), MessageReader::Result::Complete);
    EXPECT_EQ(reader.Message().size(), 5u);
    // The fourth byte is 1 in the first message and 2 in the second, so this also shows that no
    // old content is left.
    EXPECT_EQ(reader.Message()[3], 2);
}

TEST(MessageReader, TakesTheLongestMessageAndRefusesLongerOrEmptyOnes) {
    struct Case {
        uint32_t length;
        MessageReader::Result result;
    };
    // Lengths 4 and 4095 are the two ends of the accepted range, with 3 and 4096 just outside. The
    // last length has its top bit set and would be negative as a signed number.
    const Case cases[] = {
        {0, MessageReader::Result::Malformed},    {3, MessageReader::Result::Malformed},
        {4, MessageReader::Result::Complete},     {4095, MessageReader::Result::Complete},
        {4096, MessageReader::Result::Malformed}, {0x80000000u, MessageReader::Result::Malformed},
    };
    for (const Case& c : cases) {
        SocketPair pair;
        std::vector<uint8_t> frame = Prefix(c.length);
        // Longer cases send the prefix alone: the reader must refuse them on the length, without
        // waiting for a body.
        if (c.length <= 4095) {
            frame.resize(4 + c.length, 0x33);
        }
        pair.Write(frame);
        MessageReader reader;
        EXPECT_EQ(reader.ReadAvailable(pair.reader.get()), c.result) << c.length;
    }
}

TEST(MessageReader, ReportsAClosedPeer) {
    SocketPair pair;
    pair.Write({0, 0, 0, 9, 1});
    // Bytes already sent are still delivered after the close. The reader takes the prefix and 1 of
    // 9 body bytes, and only then meets the end of the stream.
    pair.writer.reset();
    MessageReader reader;
    EXPECT_EQ(reader.ReadAvailable(pair.reader.get()), MessageReader::Result::Closed);
}

TEST(HubSockets, SendAndReceiveCarryOneMessage) {
    SocketPair pair;
    const uint8_t message[] = {0, 3, 0, 0xFC, 0xFF};
    // The send result counts the prefix, 4 + 5 = 9, while the receive result below counts the
    // message alone.
    EXPECT_EQ(SOCKET_Send(pair.writer.get(), message, 5), 9);
    uint8_t buffer[16];
    // Filled with a nonzero value so that the zero checked at buffer[5] can only come from the
    // receive.
    memset(buffer, 0xAA, sizeof buffer);
    EXPECT_EQ(SOCKET_Receive(pair.reader.get(), buffer, sizeof buffer), 5);
    EXPECT_EQ(memcmp(buffer, message, 5), 0);
    EXPECT_EQ(buffer[5], 0) << "a zero byte follows the message";
}

TEST(HubSockets, ReceiveCodes) {
    EXPECT_EQ(SOCKET_Receive(-1, nullptr, 10), SOCKET_INVALID);
    EXPECT_EQ(SOCKET_Send(-1, "x", 1), SOCKET_INVALID);
    {
        SocketPair pair;
        // The socket is a connected one here, so the length is the only thing to refuse.
        EXPECT_EQ(SOCKET_Send(pair.writer.get(), "x", -1), SOCKET_BAD_LENGTH);
    }
    struct Case {
        std::vector<uint8_t> bytes;
        int capacity;
        int result;
    };
    // A capacity of 16 leaves room for 15 message bytes and the zero. Length 15 therefore passes
    // the length check and fails only because the body never comes, while 16 is refused for its
    // length.
    const Case cases[] = {
        {{0, 0, 0, 0}, 16, SOCKET_CLOSED},        // an empty message
        {{0, 0, 0, 16}, 16, SOCKET_BAD_LENGTH},   // no room for the zero byte
        {{0, 0, 0, 15}, 16, SOCKET_CLOSED},       // the peer closes before the end
        {{0, 0}, 16, SOCKET_CLOSED},              // ... or inside the prefix
        {{0x80, 0, 0, 1}, 16, SOCKET_BAD_LENGTH}, // "negative"
    };
    for (const Case& c : cases) {
        SocketPair pair;
        pair.Write(c.bytes);
        // Closed before the receive, so a read that wants more bytes finds the end of the stream.
        pair.writer.reset();
        uint8_t buffer[16];
        EXPECT_EQ(SOCKET_Receive(pair.reader.get(), buffer, c.capacity), c.result);
    }
}

TEST(HubSockets, SendToAVanishedPeerFailsWithoutSignal) {
    SocketPair pair;
    pair.reader.reset();
    const uint8_t message[] = {0, 1, 0, 0, 0};
    // Would end the test program with SIGPIPE if the send raised it.
    EXPECT_LT(SOCKET_Send(pair.writer.get(), message, 5), 0);
}

TEST(HubSockets, LoopbackAndEmptyNameAreThisMachine) {
    EXPECT_TRUE(SOCKET_IsLocalHost("localhost"));
    EXPECT_TRUE(SOCKET_IsLocalHost("127.0.0.1"));
    EXPECT_TRUE(SOCKET_IsLocalHost(""));
    // The .invalid top-level domain is reserved and never resolves, so this is the case of a
    // failed lookup.
    EXPECT_FALSE(SOCKET_IsLocalHost("no-such-host.invalid"));
    EXPECT_FALSE(SOCKET_IsLocalHost("192.0.2.1")); // documentation address, never this machine
    EXPECT_EQ(SOCKET_StartupCount(), 0) << "the test releases the socket layer";
}

TEST(HubSockets, ServerSocketListensAndReleasesThePort) {
    int before = SOCKET_StartupCount();
    // Port 0 lets the system choose a free port, so the test cannot collide with a service already
    // running; the number is then asked back for the later steps.
    int server = SOCKET_CreateServer(0);
    ASSERT_NE(server, -1);
    uint16_t port = SOCKET_LocalPort(server);
    EXPECT_NE(port, 0);
    sockaddr_in bound{};
    socklen_t size = sizeof bound;
    ASSERT_EQ(getsockname(server, reinterpret_cast<sockaddr*>(&bound), &size), 0);
    EXPECT_EQ(bound.sin_addr.s_addr, htonl(INADDR_ANY)) << "every address of the machine";
    EXPECT_EQ(SOCKET_StartupCount(), before + 1);
    // The first server still holds the port. Its own start-up must stay counted while that of the
    // failed attempt is given back, hence before + 1 and not before + 2.
    EXPECT_EQ(SOCKET_CreateServer(port), -1) << "the port is taken";
    EXPECT_EQ(SOCKET_StartupCount(), before + 1) << "a failed creation releases its start-up";
    SOCKET_CloseServer(server);
    EXPECT_EQ(SOCKET_StartupCount(), before);
    int again = SOCKET_CreateServer(port);
    EXPECT_NE(again, -1) << "the port is free again at once";
    SOCKET_CloseServer(again);
}
