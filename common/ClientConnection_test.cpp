/*
 * Exercises TClientConnection and the SOCKET_ functions over real loopback TCP against a
 * ScriptedHub, which answers through a handler or from replies queued with Script and records what
 * it received. The recurring question is which failures cost only the request and which cost the
 * link: a bad status or a short reply leaves the socket open, while a hang-up, silence or an
 * oversized message closes it until Connect is called again. The number of recorded requests shows
 * whether a failing call produced traffic. The startup count belongs to the process, so tests
 * compare it with a value taken beforehand.
 */
#include "common/ClientConnection.h"
#include "common/testing/ScriptedHub.h"
#include "tests/support/CapturedStderr.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using testing_support::Bytes;
using testing_support::HubReply;
using testing_support::ScriptedHub;
using testing_support::ToBytes;

namespace {

// A port on which nothing listens.
int ClosedPort() {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The zeroed address leaves sin_port at 0, so bind lets the system choose a free port and
    // getsockname reads back which one. As listen is never called, a connection to the returned
    // port is refused.
    bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len);
    close(s);
    return ntohs(addr.sin_port);
}

// Answers every request with status 0 and, for reads, the given data.
ScriptedHub::Handler Answering(Bytes data) {
    // The data is captured by copy because the handler runs after this function has returned. The
    // size check keeps a request of fewer than two bytes from being indexed.
    return [data](const Bytes& request) {
        bool read = request.size() >= 2 && (request[1] == SNVT_READ || request[1] == DATA_READ);
        return HubReply::To(request, 0, read ? data : Bytes{});
    };
}

} // namespace

TEST(ClientConnection, NewObjectSendsNothingUntilConnected) {
    ScriptedHub hub(Answering(ToBytes("5")));
    TClientConnection link("127.0.0.1", hub.port());
    uint8_t buffer[TClientConnection::MaxReadData];
    int length = 0;
    EXPECT_FALSE(link.IsConnected());
    EXPECT_FALSE(link.DeviceConnect());
    EXPECT_FALSE(link.DeviceDisconnect());
    EXPECT_FALSE(link.GetSNVT(252, buffer, length));
    EXPECT_FALSE(link.SetSNVT(251, "A", 1));
    EXPECT_FALSE(link.GetDATA(COM_PORT, buffer, length));
    EXPECT_FALSE(link.SetDATA(DEVICE_TAKEN, "true"));
    // Neither the constructor nor the failed requests may open a connection by themselves; only
    // Connect below does.
    EXPECT_EQ(hub.Connections(), 0);
    EXPECT_TRUE(hub.Received().empty());

    ASSERT_TRUE(link.Connect());
    std::string text;
    EXPECT_TRUE(link.GetDATA(COM_PORT, text));
    EXPECT_EQ(text, "5");
}

TEST(ClientConnection, ConnectOnConnectedObjectKeepsItsSocket) {
    ScriptedHub hub(Answering({}));
    TClientConnection link("127.0.0.1", hub.port());
    int before = SOCKET_StartupCount();
    ASSERT_TRUE(link.Connect());
    ASSERT_TRUE(link.Connect());
    // Each open client socket counts once, so a rise of 1 after two Connect calls proves that the
    // second one created no socket.
    EXPECT_EQ(SOCKET_StartupCount(), before + 1);
    EXPECT_TRUE(link.DeviceConnect());
    EXPECT_EQ(hub.Connections(), 1);
}

TEST(ClientConnection, EachRequestSendsItsLayout) {
    struct Case {
        const char* name;
        std::function<bool(TClientConnection&)> call;
        Bytes sent;
    };
    uint8_t buffer[TClientConnection::MaxReadData];
    int length = 0;
    // The index is split into high and low byte: 1019 = 3 * 256 + 251 goes out as 0x03, 0xFB. The
    // two reads end after the index; the other commands also carry 0xFF, followed by their data if
    // they have any.
    const Case cases[] = {
        {"DeviceConnect", [](auto& l) { return l.DeviceConnect(); }, {0, 1, 0, 0, 0xFF}},
        {"DeviceDisconnect", [](auto& l) { return l.DeviceDisconnect(); }, {0, 2, 0, 0, 0xFF}},
        {"GetSNVT", [&](auto& l) { return l.GetSNVT(0x00FC, buffer, length); }, {0, 3, 0, 0xFC}},
        {"SetSNVT",
         [](auto& l) { return l.SetSNVT(1019, "AB", 2); },
         {0, 4, 0x03, 0xFB, 0xFF, 'A', 'B'}},
        {"GetDATA", [&](auto& l) { return l.GetDATA(COM_PORT, buffer, length); }, {0, 5, 0, 5}},
        {"SetDATA",
         [](auto& l) { return l.SetDATA(DEVICE_TAKEN, "true"); },
         {0, 6, 0, 6, 0xFF, 't', 'r', 'u', 'e'}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh hub for each case makes received[0] the request of that case. The answer must
        // not be empty, since a read whose reply carries no data counts as failed.
        ScriptedHub hub(Answering(ToBytes("OK")));
        TClientConnection link("127.0.0.1", hub.port());
        ASSERT_TRUE(link.Connect());
        EXPECT_TRUE(c.call(link));
        auto received = hub.Received();
        ASSERT_EQ(received.size(), 1u);
        EXPECT_EQ(received[0], c.sent);
    }
}

TEST(ClientConnection, WriteLengthOutsideOneTo251SendsNothing) {
    ScriptedHub hub(Answering({}));
    TClientConnection link("127.0.0.1", hub.port());
    ASSERT_TRUE(link.Connect());
    Bytes data(252, 'x');
    EXPECT_FALSE(link.SetSNVT(251, data.data(), 0));
    EXPECT_FALSE(link.SetSNVT(251, data.data(), 252));
    EXPECT_FALSE(link.SetDATA(6, data.data(), 0));
    EXPECT_FALSE(link.SetDATA(6, data.data(), 252));
    // The length is judged before anything is sent, so a refused write leaves the link as it was
    // and the valid write below still works on it.
    EXPECT_TRUE(hub.Received().empty());
    EXPECT_TRUE(link.IsConnected());

    EXPECT_TRUE(link.SetSNVT(251, data.data(), 251));
    auto received = hub.Received();
    ASSERT_EQ(received.size(), 1u);
    // 5 head bytes and 251 data bytes make 256; the 4-byte length prefix is not part of the
    // recorded message.
    EXPECT_EQ(received[0].size(), 256u);
}

TEST(ClientConnection, ErrorStatusFailsAndKeepsTheConnection) {
    ScriptedHub hub;
    TClientConnection link("127.0.0.1", hub.port());
    ASSERT_TRUE(link.Connect());
    // Scripted replies are used in order: the first has status 0xFF at byte 4 and fails its
    // request, the second has 0 and succeeds over the same connection.
    hub.Script(HubReply::Message({0, 1, 0, 0, 0xFF}));
    hub.Script(HubReply::Message({0, 1, 0, 0, 0}));
    EXPECT_FALSE(link.DeviceConnect());
    EXPECT_TRUE(link.IsConnected());
    EXPECT_TRUE(link.DeviceConnect());
    EXPECT_EQ(hub.Received().size(), 2u);
}

TEST(ClientConnection, ReadRepliesByLength) {
    struct Case {
        const char* name;
        Bytes reply;
        bool ok;
        int length;
        Bytes buffer; // the first bytes of the caller's buffer afterwards
    };
    // The length is set on failure too, so callers must go by the returned bool. The replies
    // without data report their whole size, 5 and 4, while the 7-byte error reply reports 7 - 5 =
    // 2 data bytes.
    const Case cases[] = {
        {"one data byte", {0, 3, 0, 0xFC, 0, 'K'}, true, 1, {'K', 0xAA}},
        {"no data", {0, 3, 0, 0xFC, 0}, false, 5, {0xAA, 0xAA}},
        {"head only", {0, 3, 0, 0xFC}, false, 4, {0xAA, 0xAA}},
        {"error with data", {0, 3, 0, 0xFC, 0xFF, 'K', 'L'}, false, 2, {0xAA, 0xAA}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedHub hub;
        hub.Script(HubReply::Message(c.reply));
        hub.Script(HubReply::Message({0, 3, 0, 0xFC, 0, 'Z'}));
        TClientConnection link("127.0.0.1", hub.port());
        ASSERT_TRUE(link.Connect());
        uint8_t buffer[TClientConnection::MaxReadData];
        // The 0xAA pattern makes a write visible: after a failed read the first bytes must still
        // be 0xAA, and after the one-byte read the second byte must be.
        std::fill(std::begin(buffer), std::end(buffer), 0xAA);
        int length = -1;
        EXPECT_EQ(link.GetSNVT(0x00FC, buffer, length), c.ok);
        EXPECT_EQ(length, c.length);
        EXPECT_EQ(Bytes(buffer, buffer + c.buffer.size()), c.buffer);
        // A short reply is a failed request, not a failed link.
        EXPECT_TRUE(link.GetSNVT(0x00FC, buffer, length));
        EXPECT_EQ(length, 1);
    }
}

TEST(ClientConnection, LargestReplyIsServedAndALargerOneClosesTheLink) {
    ScriptedHub hub;
    Bytes largest = {0, 3, 0, 0xFC, 0};
    // 255 bytes are exactly MaxReply, which leaves 250 data bytes behind the 5-byte head. The
    // second reply is one byte longer and is refused by its announced length.
    largest.resize(255, 'a');
    hub.Script(HubReply::Message(largest));
    Bytes oversized = {0, 3, 0, 0xFC, 0};
    oversized.resize(256, 'b');
    hub.Script(HubReply::Message(oversized));
    TClientConnection link("127.0.0.1", hub.port());
    ASSERT_TRUE(link.Connect());
    uint8_t buffer[TClientConnection::MaxReadData];
    int length = 0;
    EXPECT_TRUE(link.GetSNVT(0x00FC, buffer, length));
    EXPECT_EQ(length, 250);

    EXPECT_FALSE(link.GetSNVT(0x00FC, buffer, length));
    // The 250 from the read before must not survive: a request that loses the link reports length
    // 0.
    EXPECT_EQ(length, 0);
    EXPECT_FALSE(link.IsConnected());
    EXPECT_FALSE(link.DeviceConnect());
    // Three requests were made, but the last one came after the link was closed and never reached
    // the hub.
    EXPECT_EQ(hub.Received().size(), 2u);
}

TEST(ClientConnection, ReplyLargerThanTheCallersBufferFailsUntouched) {
    ScriptedHub hub(Answering(ToBytes("12345")));
    TClientConnection link("127.0.0.1", hub.port());
    ASSERT_TRUE(link.Connect());
    uint8_t small[4] = {9, 9, 9, 9};
    int length = 0;
    EXPECT_FALSE(link.GetDATA(COM_PORT, small, length));
    // The buffer holds 4 bytes and the reply has 5. The length still tells the size that would
    // have been needed, although nothing was copied.
    EXPECT_EQ(length, 5);
    EXPECT_EQ(Bytes(small, small + 4), Bytes(4, 9));
    EXPECT_TRUE(link.IsConnected());
}

TEST(ClientConnection, HubGoneFailsOnceThenConnectRestoresService) {
    ScriptedHub hub;
    // The hang-up uses up the first request. The second DeviceConnect fails locally, so the
    // success reply stays queued for the request made after the new Connect.
    hub.Script(HubReply::Hangup());
    hub.Script(HubReply::Message({0, 1, 0, 0, 0}));
    TClientConnection link("127.0.0.1", hub.port());
    ASSERT_TRUE(link.Connect());
    EXPECT_FALSE(link.DeviceConnect());
    EXPECT_FALSE(link.IsConnected());
    EXPECT_FALSE(link.DeviceConnect());
    EXPECT_EQ(hub.Received().size(), 1u);

    ASSERT_TRUE(link.Connect());
    EXPECT_TRUE(link.DeviceConnect());
    EXPECT_EQ(hub.Connections(), 2);
}

TEST(ClientConnection, SilentHubFailsTheRequestAfterTheTimeOut) {
    ScriptedHub hub;
    hub.Script(HubReply::NoAnswer());
    TClientConnection link("127.0.0.1", hub.port());
    // This must come before Connect, because the time-out is taken over when the socket is
    // created; set later, the request would wait for the default of 10 seconds.
    link.setReplyTimeoutMs(200);
    ASSERT_TRUE(link.Connect());
    EXPECT_FALSE(link.DeviceConnect());
    EXPECT_FALSE(link.IsConnected());
}

TEST(ClientConnection, HostsThatNameThisMachine) {
    for (const char* host : {"", "localhost", "127.0.0.1"}) {
        SCOPED_TRACE(host);
        ScriptedHub hub(Answering({}));
        TClientConnection link(host, hub.port());
        EXPECT_TRUE(link.Connect());
        EXPECT_TRUE(link.DeviceConnect());
    }
}

TEST(ClientConnection, ConnectFailsWithoutAHub) {
    int before = SOCKET_StartupCount();
    TClientConnection nobody("127.0.0.1", ClosedPort());
    EXPECT_FALSE(nobody.Connect());
    // The top-level domain "invalid" is reserved and does not resolve, so this covers a failing
    // name lookup, whereas the closed port covers a refused connection.
    TClientConnection nowhere("no-such-host.invalid", 7310);
    EXPECT_FALSE(nowhere.Connect());
    // Both failed attempts must give back any count they took, or the number would drift away from
    // the open sockets.
    EXPECT_EQ(SOCKET_StartupCount(), before);
}

TEST(ClientConnection, StartupCountFollowsOpenSockets) {
    ScriptedHub hub(Answering({}));
    int before = SOCKET_StartupCount();
    int a = SOCKET_CreateClient(static_cast<uint16_t>(hub.port()), "127.0.0.1");
    int b = SOCKET_CreateClient(static_cast<uint16_t>(hub.port()), "127.0.0.1");
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    EXPECT_EQ(SOCKET_StartupCount(), before + 2);
    SOCKET_Close(a);
    EXPECT_EQ(SOCKET_StartupCount(), before + 1);
    SOCKET_Close(b);
    EXPECT_EQ(SOCKET_StartupCount(), before);
    // Closing -1 must not lower the count, since no socket was counted for it.
    SOCKET_Close(-1);
    EXPECT_EQ(SOCKET_StartupCount(), before);
}

TEST(ClientConnection, SocketFunctionCodes) {
    uint8_t buffer[8] = {};
    EXPECT_EQ(SOCKET_Send(-1, buffer, 1), SOCKET_ERR_INVALID);
    EXPECT_EQ(SOCKET_Receive(-1, buffer, 7), SOCKET_ERR_INVALID);
    ScriptedHub hub;
    // The text has 8 bytes and the receive below allows 7. The 8-byte buffer matches that maximum,
    // as one byte is kept for the zero placed behind a message.
    hub.Script(HubReply::Message(ToBytes("too long")));
    int s = SOCKET_CreateClient(static_cast<uint16_t>(hub.port()), "127.0.0.1");
    ASSERT_GE(s, 0);
    // A negative length puts nothing on the wire, so the next message still starts at a clean
    // boundary. Its result is 3 data bytes plus the 4-byte prefix, 7.
    EXPECT_EQ(SOCKET_Send(s, buffer, -1), SOCKET_ERR_LENGTH);
    EXPECT_EQ(SOCKET_Send(s, "abc", 3), 7);
    EXPECT_EQ(SOCKET_Receive(s, buffer, 7), SOCKET_ERR_LENGTH);
    SOCKET_Close(s);
}

TEST(ClientConnection, SendToAVanishedHubDoesNotRaiseSigpipe) {
    ScriptedHub hub;
    hub.Script(HubReply::Hangup());
    int s = SOCKET_CreateClient(static_cast<uint16_t>(hub.port()), "127.0.0.1");
    ASSERT_GE(s, 0);
    EXPECT_EQ(SOCKET_Send(s, "x", 1), 5);
    uint8_t buffer[8] = {};
    EXPECT_EQ(SOCKET_Receive(s, buffer, 7), SOCKET_ERR_CLOSED);
    // The peer is gone: further sends fail with a code instead of killing the process.
    Bytes big(65536, 'x');
    int rc = 0;
    // The first send after the peer has closed can still succeed, because the system merely
    // buffers it and learns of the closed end later. Repeated large sends bring the error out, and
    // the loop stops at the first negative code.
    for (int i = 0; i < 10 && rc >= 0; ++i)
        rc = SOCKET_Send(s, big.data(), static_cast<int>(big.size()));
    EXPECT_TRUE(rc == SOCKET_ERR_CLOSED || rc == SOCKET_ERR_SEND);
    SOCKET_Close(s);
}

namespace {

// The hub's port: the fixed one unless the environment names another whole decimal port.
TEST(HubPort, FromTheEnvironmentVariable) {
    const struct {
        const char* text;
        uint16_t port;
    } cases[] = {
        {nullptr, 7310},  {"", 7310},   {"21000", 21000}, {"1", 1},
        {"65535", 65535}, {"0", 7310},  {"65536", 7310},  {"99999999999", 7310},
        {"21000x", 7310}, {"-5", 7310}, {" 21000", 7310},
    };
    for (const auto& c : cases) {
        // An unset variable is a null pointer, which must not be streamed as text, so the message
        // names it separately.
        EXPECT_EQ(HubPortFrom(c.text), c.port) << (c.text ? c.text : "(unset)");
    }
    ::setenv(kHubPortVariable, "21001", 1);
    // The variable is read at each call: setting and unsetting it within one process changes the
    // result at once.
    EXPECT_EQ(HubPort(), 21001);
    ::unsetenv(kHubPortVariable);
    EXPECT_EQ(HubPort(), kHubPort);
}

} // namespace

// The text bench's traces of its reads: a channel frame by its byte count only, never its text
// (an answer may repeat the service code); other data as text, bytes that are not in hex.
TEST(ClientConnection, TheBenchsReadTracesShowAFramesByteCountNotItsText) {
    // The frame is 182 bytes with its text from byte 21 on, so a trace that printed the data would
    // show the text checked for below.
    Bytes frame(182, 0);
    const std::string text = "VX01 4826 ASETUSARVOT: TILA=ON";
    std::copy(text.begin(), text.end(), frame.begin() + 21);
    ScriptedHub hub([&](const Bytes& request) {
        // The index is put together from bytes 2 and 3, e.g. 0x07 and 0x63 give 7 * 256 + 99 =
        // 1891. A shorter request becomes -1 and gets the error reply.
        const int index = request.size() >= 4 ? request[2] << 8 | request[3] : -1;
        if (index == 99 || index == 7 * 256 + 99)
            return HubReply::To(request, 0, frame);
        // One unprintable and one printable byte: the trace must show them as \x10 and A.
        if (index == 45)
            return HubReply::To(request, 0, Bytes{0x10, 'A'});
        return HubReply::To(request, 0xFF, {});
    });
    TClientConnection link("127.0.0.1", hub.port());
    ASSERT_TRUE(link.Connect());
    uint8_t buffer[TClientConnection::MaxReadData];
    int length = 0;
    vxtest::ScopedDebugSwitch debug;
    const std::string quiet = vxtest::capturedStderr([&] { link.GetSNVT(99, buffer, length); });
    EXPECT_EQ(quiet.find("GetSNVT"), std::string::npos) << "only the bench's build traces them";

    TClientConnection::TraceSnvtReads(true);
    const std::string traced = vxtest::capturedStderr([&] {
        EXPECT_TRUE(link.GetSNVT(99, buffer, length));
        EXPECT_TRUE(link.GetSNVT(7 * 256 + 99, buffer, length));
        EXPECT_TRUE(link.GetSNVT(45, buffer, length));
        EXPECT_FALSE(link.GetSNVT(97, buffer, length));
    });
    // The switch holds for the whole process, so it is turned off again to keep later tests free
    // of traces.
    TClientConnection::TraceSnvtReads(false);
    // Index 97 gets an error reply, and its read still traces both lines, the END line with empty
    // data.
    const char* const expected[] = {
        "ClientConnection @ ",
        " -> GetSNVT Begin DeviceAddr=99\n",
        " -> GetSNVT END DeviceAddr=99,Data=<182 bytes>\n",
        " -> GetSNVT END DeviceAddr=1891,Data=<182 bytes>\n",
        " -> GetSNVT END DeviceAddr=45,Data=\\x10A\n",
        " -> GetSNVT Begin DeviceAddr=97\n",
        " -> GetSNVT END DeviceAddr=97,Data=\n",
    };
    for (const char* line : expected)
        EXPECT_NE(traced.find(line), std::string::npos) << line << " in:\n" << traced;
    EXPECT_EQ(traced.find("4826"), std::string::npos) << traced;
    EXPECT_EQ(traced.find("ASETUSARVOT"), std::string::npos) << traced;
}
