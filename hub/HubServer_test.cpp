// The hub's server over real loopback sockets, with a scripted link library behind it.

#include "hub/HubServer.h"
#include "hub/testing/HubTestClient.h"
#include "hub/testing/ScriptedDevice.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

using namespace hub;
using namespace hub::testing;
using namespace std::chrono_literals;

namespace {

// Runs each test against its own server on a port the system picks. The tests talk to it through
// real client sockets and compare the replies byte for byte, then compare the calls that the
// scripted link library has logged.
class HubServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.HubStartServer(0, table));
        port = server.WaitUntilListening(5s);
        // Port 0 means that the socket failed or the wait timed out, so no test body runs without
        // a listening server.
        ASSERT_NE(port, 0);
    }

    // Uses EXPECT, since the fatal ASSERT macros need a void function. A missing reply is recorded
    // as a failure and returned as empty bytes.
    Bytes Ask(HubTestClient& client, const Bytes& message) {
        std::optional<Bytes> reply = client.Exchange(message);
        EXPECT_TRUE(reply.has_value());
        return reply.value_or(Bytes{});
    }

    ScriptedDevice device;
    HubClientTable table;
    // Declared after the device and the table, and so destroyed before them: its destructor stops
    // the threads and closes the link while both still exist.
    HubServer server{device, device.Pause()};
    uint16_t port = 0;
};

} // namespace

// The cases share one connection and one table and build on each other, so their order matters.
// Reading CLIENT_ID registers a client: two reads give ID01 and ID02, the count is then 2, and the
// logoff brings it to 1. Reading DEVICE_TAKEN after a write of true gives true once and false
// afterwards.
TEST_F(HubServerTest, AnswersDataItemsWithTheirExactBytes) {
    HubTestClient client(port);
    ASSERT_TRUE(client.Connected());
    struct Case {
        Bytes request;
        Bytes reply;
    };
    // The explicit lengths 5 and 6 keep the zero byte that ends the true and false texts on the
    // wire. Item 4 has no data, yet a read and a write of it are both answered with status 0.
    const Case cases[] = {
        {Request(DATA_READ, CLIENT_ID), Reply(DATA_READ, 2, 0, ToBytes("ID01"))},
        {ShortRequest(DATA_READ, CLIENT_ID), Reply(DATA_READ, 2, 0, ToBytes("ID02"))},
        {Request(DATA_READ, CLIENTS), Reply(DATA_READ, 1, 0, ToBytes("2"))},
        {Request(DATA_WRITE, CLIENTS, ToBytes("Logoff ID02")), Reply(DATA_WRITE, 1, 0)},
        {Request(DATA_READ, CLIENTS), Reply(DATA_READ, 1, 0, ToBytes("1"))},
        {Request(DATA_WRITE, COM_PORT, ToBytes("4")), Reply(DATA_WRITE, 5, 0)},
        {Request(DATA_READ, COM_PORT), Reply(DATA_READ, 5, 0, ToBytes("4"))},
        {Request(DATA_WRITE, DEVICE_TAKEN, ToBytes("true")), Reply(DATA_WRITE, 6, 0)},
        {Request(DATA_READ, DEVICE_TAKEN), Reply(DATA_READ, 6, 0, ToBytes({"true\0", 5}))},
        {Request(DATA_READ, DEVICE_TAKEN), Reply(DATA_READ, 6, 0, ToBytes({"false\0", 6}))},
        {Request(DATA_READ, MESSAGE_WAITING), Reply(DATA_READ, 7, 0, ToBytes({"false\0", 6}))},
        {Request(DATA_READ, 4), Reply(DATA_READ, 4, 0)},
        {Request(DATA_WRITE, 4, ToBytes("x")), Reply(DATA_WRITE, 4, 0)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Ask(client, c.request), c.reply);
    }
}

// Spells out the frame by hand, without the request helpers: a four-byte length of 5, command 5,
// item 2 and a status byte. The reply carries status 0 and the ASCII codes of ID01.
TEST_F(HubServerTest, FirstRegistrationOnTheWireIsExactlyId01) {
    HubTestClient client(port);
    ASSERT_TRUE(client.SendRaw({0, 0, 0, 5, 0, 5, 0, 2, 0xFF}));
    std::optional<Bytes> reply = client.ReceiveMessage();
    ASSERT_TRUE(reply);
    EXPECT_EQ(*reply, (Bytes{0, 5, 0, 2, 0, 0x49, 0x44, 0x30, 0x31}));
}

// Command 7 starts with a zero byte, so nothing comes back. The bytes 1, 1, 0, 0xFC stop after
// two.
TEST_F(HubServerTest, UnknownCommandsGetTheirBytesUpToTheFirstZero) {
    HubTestClient client(port);
    EXPECT_EQ(Ask(client, Request(7, 0x0203, ToBytes("abc"))), Bytes{});
    EXPECT_EQ(Ask(client, Request(0, 5)), Bytes{});
    EXPECT_EQ(Ask(client, Request(0x0101, 0x00FC)), (Bytes{1, 1}));
    // No zero byte occurs here, so the whole message returns, with the 0xFF that the request
    // carries in its status place.
    EXPECT_EQ(Ask(client, Request(0x0101, 0x0203, ToBytes("xy"))),
              (Bytes{1, 1, 2, 3, 0xFF, 'x', 'y'}));
    // Commands that the hub does not know must not reach the link library.
    EXPECT_TRUE(device.TakeCalls().empty());
}

// A head of 5 bytes and 4090 digits make 4095, the longest message served; one digit more closes
// that connection.
TEST_F(HubServerTest, LongestMessageIsServedAndALongerOneClosesTheConnection) {
    HubTestClient client(port);
    Bytes longest = Request(DATA_WRITE, COM_PORT, Bytes(4090, '1'));
    ASSERT_EQ(longest.size(), 4095u);
    EXPECT_EQ(Ask(client, longest), Reply(DATA_WRITE, 5, 0));
    // The reply above still has status 0, because DATA_WRITE reports success whether or not the
    // table took the value.
    EXPECT_EQ(table.ComNumber, 0) << "a number too large for an int is ignored";

    HubTestClient other(port);
    ASSERT_TRUE(other.SendMessage(Request(DATA_WRITE, COM_PORT, Bytes(4091, '1'))));
    EXPECT_TRUE(other.WaitClosed());
    // The first connection outlives the closing of the other. The count is 0 because a connection
    // alone registers no client.
    EXPECT_EQ(Ask(client, Request(DATA_READ, CLIENTS)), Reply(DATA_READ, 1, 0, ToBytes("0")));
}

// One frame announces no bytes at all, the other 3, which is too few for a two-byte command and a
// two-byte index.
TEST_F(HubServerTest, EmptyOrHeadlessMessagesCloseTheConnection) {
    for (Bytes frame : {Bytes{0, 0, 0, 0}, Bytes{0, 0, 0, 3, 0, 5, 0}}) {
        HubTestClient client(port);
        ASSERT_TRUE(client.SendRaw(frame));
        EXPECT_TRUE(client.WaitClosed());
    }
}

// The length 15 is the 5-byte head and the 10 characters of the text. The pauses make it likely
// that the bytes arrive in separate reads, so the reader has to keep its state between passes.
TEST_F(HubServerTest, MessageSplitOverSegmentsIsServedAsOne) {
    HubTestClient client(port);
    Bytes frame = {0, 0, 0, 15};
    Bytes message = Request(DATA_WRITE, CLIENTS, ToBytes("Alive ID01"));
    frame.insert(frame.end(), message.begin(), message.end());
    // Slot 0 belongs to ID01. It is marked registered by hand, under the hub lock because the
    // serving thread uses the same table.
    server.WithHubLock([&] { table.Registered[0] = 1; });
    for (uint8_t byte : frame) {
        ASSERT_TRUE(client.SendRaw({byte}));
        std::this_thread::sleep_for(2ms);
    }
    EXPECT_EQ(client.ReceiveMessage(), Reply(DATA_WRITE, 1, 0));
    EXPECT_EQ(server.WithHubLock([&] { return table.Alive[0]; }), 1);
}

// The frame announces 5 bytes and delivers 2. Twenty exchanges on another connection show that the
// serving thread does not wait for the rest.
TEST_F(HubServerTest, HalfSentMessageStallsNobodyAndIsDroppedLater) {
    HubTestClient stalled(port);
    ASSERT_TRUE(stalled.SendRaw({0, 0, 0, 5, 0, 5}));
    std::this_thread::sleep_for(50ms); // the hub has read the part by now
    HubTestClient other(port);
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(Ask(other, ShortRequest(DATA_READ, CLIENTS)),
                  Reply(DATA_READ, 1, 0, ToBytes("0")));
    }
    // The drop is due after kMessageTimeout; the 5 seconds on top are a margin for slow machines.
    EXPECT_TRUE(stalled.WaitClosed(HubServer::kMessageTimeout + 5s));
    EXPECT_EQ(Ask(other, ShortRequest(DATA_READ, CLIENTS)), Reply(DATA_READ, 1, 0, ToBytes("0")));
}

// Fills all 64 places, then checks both that one more connection is refused and that a place
// becomes free when a client leaves.
TEST_F(HubServerTest, SixtyFifthConnectionIsClosedAtOnce) {
    std::vector<std::unique_ptr<HubTestClient>> clients;
    for (int i = 0; i < 64; ++i) {
        clients.push_back(std::make_unique<HubTestClient>(port));
        ASSERT_TRUE(clients.back()->Connected());
        // Served: so it is listed before the next one comes.
        ASSERT_EQ(Ask(*clients.back(), ShortRequest(DATA_READ, CLIENTS)).size(), 6u);
    }
    EXPECT_EQ(server.SocketCount(), 64u);
    HubTestClient extra(port);
    EXPECT_TRUE(extra.WaitClosed());
    EXPECT_EQ(server.SocketCount(), 64u);

    clients.front().reset(); // a listed client leaves: its place is free again
    // The serving thread notices the departure in a later pass, so the count is polled, for about
    // 5 seconds at most.
    for (int i = 0; i < 500 && server.SocketCount() == 64; ++i) {
        std::this_thread::sleep_for(10ms);
    }
    HubTestClient next(port);
    EXPECT_EQ(Ask(next, ShortRequest(DATA_READ, CLIENTS)).size(), 6u);
    // The clients that stayed must still be served; the first entry is null since its reset.
    for (auto& c : clients) {
        if (c) {
            EXPECT_EQ(Ask(*c, ShortRequest(DATA_READ, CLIENTS)).size(), 6u);
        }
    }
}

// The open count belongs to the link, not to a connection: two connects from two clients open the
// port once, and only the disconnect that brings the count from 2 to 0 closes it.
TEST_F(HubServerTest, ConnectsAddUpAndTheLastDisconnectClosesTheLink) {
    HubTestClient a(port);
    HubTestClient b(port);
    EXPECT_EQ(Ask(a, Request(DEVICE_CONNECT, 0)), Reply(DEVICE_CONNECT, 0, 0));
    EXPECT_EQ(Ask(b, Request(DEVICE_CONNECT, 0)), Reply(DEVICE_CONNECT, 0, 0));
    EXPECT_EQ(device.TakeCalls(), (std::vector<std::string>{"module_open", "Open 0 0 0"}));
    EXPECT_EQ(Ask(a, Request(DEVICE_DISCONNECT, 0)), Reply(DEVICE_DISCONNECT, 0, 0));
    EXPECT_TRUE(device.TakeCalls().empty()) << "the first disconnect leaves the link open";
    EXPECT_EQ(Ask(b, Request(DEVICE_DISCONNECT, 0)), Reply(DEVICE_DISCONNECT, 0, 0));
    EXPECT_EQ(device.TakeCalls(), (std::vector<std::string>{"Close 0", "module_close"}));
    // A disconnect on a link already closed is answered with success and makes no library call.
    EXPECT_EQ(Ask(a, Request(DEVICE_DISCONNECT, 0)), Reply(DEVICE_DISCONNECT, 0, 0));
    EXPECT_TRUE(device.TakeCalls().empty());
}

// The refused open also closes the module again, so the second try starts from the beginning and
// the count ends at 1, not 2.
TEST_F(HubServerTest, FailedOpenLeavesTheLinkClosedForTheNextTry) {
    HubTestClient client(port);
    device.openResult = LINK_REFUSED;
    EXPECT_EQ(Ask(client, Request(DEVICE_CONNECT, 0)), Reply(DEVICE_CONNECT, 0, 0xFF));
    EXPECT_EQ(device.TakeCalls(),
              (std::vector<std::string>{"module_open", "Open 0 0 0", "module_close"}));
    device.openResult = LINK_OK;
    EXPECT_EQ(Ask(client, Request(DEVICE_CONNECT, 0)), Reply(DEVICE_CONNECT, 0, 0));
    EXPECT_EQ(server.WithHubLock([&] { return server.DeviceLink().OpenCount(); }), 1);
}

// The client is told of the failure, but the count still drops to 0. Otherwise the next connect
// would only add to it and never open the port.
TEST_F(HubServerTest, FailedCloseLeavesTheLinkCountedClosed) {
    HubTestClient client(port);
    Ask(client, Request(DEVICE_CONNECT, 0));
    device.closeResult = LINK_REFUSED;
    EXPECT_EQ(Ask(client, Request(DEVICE_DISCONNECT, 0)), Reply(DEVICE_DISCONNECT, 0, 0xFF));
    device.TakeCalls();
    device.closeResult = LINK_OK;
    EXPECT_EQ(Ask(client, Request(DEVICE_CONNECT, 0)), Reply(DEVICE_CONNECT, 0, 0));
    EXPECT_EQ(device.TakeCalls(), (std::vector<std::string>{"module_open", "Open 0 0 0"}))
        << "the next connect opens the link anew";
}

// In the logged calls the first number is the channel, then come the index, the command and the
// data length. The index decides about the pause: with a high byte of 0, as in 00FC, the read
// follows at once; with 01FC it comes after 700, and a write to 02FB waits 500.
TEST_F(HubServerTest, DeviceRequestsWaitOnlyForDevicesBehindTheController) {
    HubTestClient client(port);
    Ask(client, Request(DEVICE_CONNECT, 0));
    device.TakeCalls();
    device.answerData = ToBytes("42");
    EXPECT_EQ(Ask(client, ShortRequest(SNVT_READ, 0x00FC)),
              Reply(SNVT_READ, 0x00FC, 0, ToBytes("42")));
    EXPECT_EQ(device.TakeCalls(), (std::vector<std::string>{"Write 0 00FC 81 0", "Read 0"}));
    EXPECT_EQ(Ask(client, ShortRequest(SNVT_READ, 0x01FC)),
              Reply(SNVT_READ, 0x01FC, 0, ToBytes("42")));
    EXPECT_EQ(device.TakeCalls(),
              (std::vector<std::string>{"Write 0 01FC 81 0", "pause 700", "Read 0"}));
    EXPECT_EQ(Ask(client, Request(SNVT_WRITE, 0x02FB, ToBytes("ABC"))),
              Reply(SNVT_WRITE, 0x02FB, 0));
    EXPECT_EQ(device.TakeCalls(),
              (std::vector<std::string>{"Write 0 02FB 82 3", "pause 500", "Read 0"}));
    EXPECT_EQ(device.written, ToBytes("ABC"));
    EXPECT_EQ(Ask(client, Request(SNVT_WRITE, 0x00FB, ToBytes("A"))), Reply(SNVT_WRITE, 0x00FB, 0));
    EXPECT_EQ(device.TakeCalls(), (std::vector<std::string>{"Write 0 00FB 82 1", "Read 0"}));
}

// 253 data bytes still go out, 254 do not. The refusal comes before any library call, so the log
// stays empty.
TEST_F(HubServerTest, WriteLongerThanAFrameIsRefusedWithoutReachingTheLink) {
    HubTestClient client(port);
    Ask(client, Request(DEVICE_CONNECT, 0));
    device.TakeCalls();
    EXPECT_EQ(Ask(client, Request(SNVT_WRITE, 0x00FB, Bytes(253, 'a'))),
              Reply(SNVT_WRITE, 0x00FB, 0));
    // The two calls are the write and the read that fetches its answer.
    EXPECT_EQ(device.TakeCalls().size(), 2u);
    EXPECT_EQ(Ask(client, Request(SNVT_WRITE, 0x00FB, Bytes(254, 'a'))),
              Reply(SNVT_WRITE, 0x00FB, 0xFF));
    EXPECT_TRUE(device.TakeCalls().empty());
}

// A device write also reads an answer, so a failing read result turns both kinds of request into
// an error reply.
TEST_F(HubServerTest, AnyLinkFailureIsAnsweredWithErrorStatus) {
    HubTestClient client(port);
    Ask(client, Request(DEVICE_CONNECT, 0));
    for (uint16_t status : {LINK_PORT_NOT_OPEN, LINK_NO_ANSWER, LINK_BAD_SUM, LINK_ERROR_ANSWER,
                            LINK_REFUSED, LINK_NO_PORT}) {
        device.readResult = status;
        EXPECT_EQ(Ask(client, ShortRequest(SNVT_READ, 0x00FC)), Reply(SNVT_READ, 0x00FC, 0xFF));
        EXPECT_EQ(Ask(client, Request(SNVT_WRITE, 0x00FB, ToBytes("x"))),
                  Reply(SNVT_WRITE, 0x00FB, 0xFF));
    }
    device.readResult = LINK_OK;
    device.writeResult = LINK_NO_PORT;
    Ask(client, ShortRequest(SNVT_READ, 0x00FC)); // reopens after the last failure
    device.TakeCalls();
    // The request before this one failed as well, which is why closing and reopening the port
    // comes first in the log. The write then fails, and no read follows it.
    EXPECT_EQ(Ask(client, ShortRequest(SNVT_READ, 0x00FC)), Reply(SNVT_READ, 0x00FC, 0xFF));
    EXPECT_EQ(device.TakeCalls(),
              (std::vector<std::string>{"Close 0", "module_close", "module_open", "Open 0 0 0",
                                        "Write 0 00FC 81 0"}))
        << "no read after a failed write";
}

// A request that could not go out or got no answer may have met a dead port: the next request
// opens the port anew, whatever the open count. A wrong sum or an error answer came from a live
// line and changes nothing.
TEST_F(HubServerTest, FailureThatMayMeanADeadPortReopensItAtTheNextRequest) {
    const std::vector<std::string> reopen = {"Close 0",    "module_close",      "module_open",
                                             "Open 0 0 0", "Write 0 00FC 81 0", "Read 0"};
    const std::vector<std::string> plain = {"Write 0 00FC 81 0", "Read 0"};
    // Each row scripts one failing request and says whether the request after it must reopen the
    // port.
    const struct {
        uint16_t writeResult;
        uint16_t readResult;
        bool reopens;
    } cases[] = {
        {LINK_OK, LINK_NO_ANSWER, true},     {LINK_OK, LINK_PORT_NOT_OPEN, true},
        {LINK_OK, LINK_NO_PORT, true},       {LINK_OK, LINK_REFUSED, true},
        {LINK_PORT_NOT_OPEN, LINK_OK, true}, {LINK_OK, LINK_BAD_SUM, false},
        {LINK_OK, LINK_ERROR_ANSWER, false},
    };
    HubTestClient client(port);
    HubTestClient other(port);
    // Three connects from two clients give an open count of 3, which the reopenings below must
    // neither raise nor lower.
    Ask(client, Request(DEVICE_CONNECT, 0));
    Ask(client, Request(DEVICE_CONNECT, 0));
    Ask(other, Request(DEVICE_CONNECT, 0));
    for (const auto& c : cases) {
        device.writeResult = c.writeResult;
        device.readResult = c.readResult;
        EXPECT_EQ(Ask(client, ShortRequest(SNVT_READ, 0x00FC)), Reply(SNVT_READ, 0x00FC, 0xFF));
        device.writeResult = LINK_OK;
        device.readResult = LINK_OK;
        // Throws away the calls of the failed request, so that the comparison sees only those of
        // the next one.
        device.TakeCalls();
        // Sent by the other client, because the need to reopen is a state of the link and not of
        // the connection that met the failure.
        EXPECT_EQ(Ask(other, ShortRequest(SNVT_READ, 0x00FC)), Reply(SNVT_READ, 0x00FC, 0));
        EXPECT_EQ(device.TakeCalls(), c.reopens ? reopen : plain)
            << c.writeResult << " " << c.readResult;
    }
    EXPECT_EQ(server.WithHubLock([&] { return server.DeviceLink().OpenCount(); }), 3);
}

// Until the port is back, every request tries to open it again and fails without traffic.
TEST_F(HubServerTest, PortThatCannotBeReopenedIsTriedAgainAtEachRequest) {
    // One connect makes the open count 1, and it has to survive every failed attempt below.
    HubTestClient client(port);
    Ask(client, Request(DEVICE_CONNECT, 0));
    device.readResult = LINK_NO_ANSWER;
    Ask(client, ShortRequest(SNVT_READ, 0x00FC));
    device.readResult = LINK_OK;
    device.openResult = LINK_REFUSED;
    device.TakeCalls();
    EXPECT_EQ(Ask(client, ShortRequest(SNVT_READ, 0x00FC)), Reply(SNVT_READ, 0x00FC, 0xFF));
    // The first attempt still closes the old port. After that there is nothing left to close, so
    // the next attempt starts with module_open.
    EXPECT_EQ(device.TakeCalls(),
              (std::vector<std::string>{"Close 0", "module_close", "module_open", "Open 0 0 0",
                                        "module_close"}));
    EXPECT_EQ(Ask(client, Request(SNVT_WRITE, 0x00FB, ToBytes("x"))),
              Reply(SNVT_WRITE, 0x00FB, 0xFF));
    EXPECT_EQ(device.TakeCalls(),
              (std::vector<std::string>{"module_open", "Open 0 0 0", "module_close"}));
    device.openResult = LINK_OK;
    EXPECT_EQ(Ask(client, ShortRequest(SNVT_READ, 0x00FC)), Reply(SNVT_READ, 0x00FC, 0));
    EXPECT_EQ(device.TakeCalls(), (std::vector<std::string>{"module_open", "Open 0 0 0",
                                                            "Write 0 00FC 81 0", "Read 0"}));
    // A single disconnect closes the reopened port, which shows that the count was still 1.
    EXPECT_EQ(Ask(client, Request(DEVICE_DISCONNECT, 0)), Reply(DEVICE_DISCONNECT, 0, 0));
    EXPECT_EQ(device.TakeCalls(), (std::vector<std::string>{"Close 0", "module_close"}));
}

// Both reads and writes are covered, since the answer to either can raise the flag. 0xB0 has the
// bit 0x20 in common with the second group and still raises nothing, so that bit alone does not
// decide.
TEST_F(HubServerTest, AnswerAnnouncingAMessageSetsTheFlagOnce) {
    HubTestClient client(port);
    Ask(client, Request(DEVICE_CONNECT, 0));
    for (uint8_t command : {0x80, 0x98, 0xB0, 0x88}) {
        device.answerCommand = command;
        Ask(client, ShortRequest(SNVT_READ, 0x00FC));
        EXPECT_EQ(Ask(client, ShortRequest(DATA_READ, MESSAGE_WAITING)),
                  Reply(DATA_READ, 7, 0, ToBytes({"false\0", 6})))
            << int(command);
    }
    for (uint8_t command : {0xA0, 0xA2, 0x20}) {
        device.answerCommand = command;
        Ask(client, Request(SNVT_WRITE, 0x00FB, ToBytes("x")));
        EXPECT_EQ(Ask(client, ShortRequest(DATA_READ, MESSAGE_WAITING)),
                  Reply(DATA_READ, 7, 0, ToBytes({"true\0", 5})))
            << int(command);
        // The first read of the flag has cleared it.
        EXPECT_EQ(Ask(client, ShortRequest(DATA_READ, MESSAGE_WAITING)),
                  Reply(DATA_READ, 7, 0, ToBytes({"false\0", 6})));
    }
}

// COM numbers start at 1 and channels at 0, so COM 3 is opened as channel 2. The count stays 2
// although the port was closed and opened only once.
TEST_F(HubServerTest, ComChangeWhileOpenReopensOnTheNewPortKeepingTheCount) {
    HubTestClient client(port);
    Ask(client, Request(DEVICE_CONNECT, 0));
    Ask(client, Request(DEVICE_CONNECT, 0));
    device.TakeCalls();
    EXPECT_TRUE(server.HubSetComNumber(3));
    EXPECT_EQ(device.TakeCalls(),
              (std::vector<std::string>{"Close 0", "module_close", "module_open", "Open 0 2 0"}));
    EXPECT_EQ(server.WithHubLock([&] { return server.DeviceLink().OpenCount(); }), 2);
    EXPECT_TRUE(server.HubSetComNumber(3));
    EXPECT_TRUE(device.TakeCalls().empty()) << "the same number changes nothing";
    device.answerData = ToBytes("1");
    Ask(client, ShortRequest(SNVT_READ, 0x00FC));
    // Requests after the change go to the new channel.
    EXPECT_EQ(device.TakeCalls(), (std::vector<std::string>{"Write 2 00FC 81 0", "Read 2"}));
}

// Unlike a reopen after a dead port, a COM change that cannot open the new port gives up the open
// count.
TEST_F(HubServerTest, FailedReopenAfterAComChangeLeavesTheLinkClosed) {
    HubTestClient client(port);
    Ask(client, Request(DEVICE_CONNECT, 0));
    device.openResult = LINK_REFUSED;
    EXPECT_FALSE(server.HubSetComNumber(2));
    EXPECT_EQ(server.WithHubLock([&] { return server.DeviceLink().OpenCount(); }), 0);
    device.openResult = LINK_OK;
    // With the link closed, the number is only kept; the port is opened by the connect that
    // follows, on channel 2.
    EXPECT_TRUE(server.HubSetComNumber(3)) << "later COM changes work";
    device.TakeCalls();
    EXPECT_EQ(Ask(client, Request(DEVICE_CONNECT, 0)), Reply(DEVICE_CONNECT, 0, 0));
    EXPECT_EQ(device.TakeCalls(), (std::vector<std::string>{"module_open", "Open 0 2 0"}));
}

// The close's failure is the result: the channel and the count stay, the port counts as closed,
// and the next try moves the link without closing it again.
TEST_F(HubServerTest, ComChangeWhoseCloseFailsLeavesTheChannelAsItWas) {
    HubTestClient client(port);
    Ask(client, Request(DEVICE_CONNECT, 0));
    Ask(client, Request(DEVICE_CONNECT, 0));
    device.TakeCalls();
    device.closeResult = LINK_REFUSED;
    EXPECT_FALSE(server.HubSetComNumber(3));
    EXPECT_EQ(device.TakeCalls(), (std::vector<std::string>{"Close 0", "module_close"}));
    // Channel 0 is the one in use before the change.
    EXPECT_EQ(server.WithHubLock([&] { return server.DeviceLink().Channel(); }), 0);
    EXPECT_EQ(server.WithHubLock([&] { return server.DeviceLink().OpenCount(); }), 2);
    device.closeResult = LINK_OK;
    EXPECT_TRUE(server.HubSetComNumber(3));
    EXPECT_EQ(device.TakeCalls(), (std::vector<std::string>{"module_open", "Open 0 2 0"}));
    EXPECT_EQ(server.WithHubLock([&] { return server.DeviceLink().OpenCount(); }), 2);
    device.answerData = ToBytes("1");
    // The request needs no further open, so the second change has left the link fully usable on
    // channel 2.
    EXPECT_EQ(Ask(client, ShortRequest(SNVT_READ, 0x00FC)),
              Reply(SNVT_READ, 0x00FC, 0, ToBytes("1")));
    EXPECT_EQ(device.TakeCalls(), (std::vector<std::string>{"Write 2 00FC 81 0", "Read 2"}));
}

// COM 2 is applied first, so that channel 1 at the end shows the refused numbers changed nothing.
TEST_F(HubServerTest, ComNumbersBelowOneAreNotApplied) {
    EXPECT_TRUE(server.HubSetComNumber(2));
    EXPECT_FALSE(server.HubSetComNumber(0));
    EXPECT_FALSE(server.HubSetComNumber(-1));
    EXPECT_EQ(server.WithHubLock([&] { return server.DeviceLink().Channel(); }), 1);
}

// Two connects are outstanding, yet the stop closes the port once, whatever the count.
TEST_F(HubServerTest, StopClosesTheConnectionsAndThenTheLink) {
    HubTestClient client(port);
    Ask(client, Request(DEVICE_CONNECT, 0));
    Ask(client, Request(DEVICE_CONNECT, 0));
    device.TakeCalls();
    EXPECT_TRUE(server.HubStopServer());
    EXPECT_EQ(device.TakeCalls(), (std::vector<std::string>{"Close 0", "module_close"}));
    EXPECT_TRUE(client.WaitClosed());
    HubTestClient late(port);
    EXPECT_FALSE(late.Connected()) << "nothing listens any more";
}

// Occupies a free port so that the server cannot listen on it. The start still returns true, as it
// reports only that the thread was created; the failure shows as port 0. The stop then has to join
// a thread that has already ended.
TEST(HubServer, PortInUseLeavesTheHubWithoutAServer) {
    int taken = SOCKET_CreateServer(0);
    ASSERT_NE(taken, -1);
    ScriptedDevice device;
    HubClientTable table;
    HubServer server(device);
    EXPECT_TRUE(server.HubStartServer(SOCKET_LocalPort(taken), table));
    EXPECT_EQ(server.WaitUntilListening(5s), 0);
    EXPECT_TRUE(server.HubStopServer());
    SOCKET_CloseServer(taken);
}

// The second start works only if the stop has joined the thread and the start has reset the flag
// and the listening state.
TEST(HubServer, StartsAgainAfterAStop) {
    ScriptedDevice device;
    HubClientTable table;
    HubServer server(device);
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(server.HubStartServer(0, table));
        uint16_t port = server.WaitUntilListening(5s);
        ASSERT_NE(port, 0);
        HubTestClient client(port);
        EXPECT_TRUE(client.Exchange(ShortRequest(DATA_READ, CLIENTS)).has_value());
        EXPECT_TRUE(server.HubStopServer());
    }
}

// The echoed message contains no zero byte, so all 4095 bytes are sent back to a client that may
// be gone. Without MSG_NOSIGNAL in the hub's send, the SIGPIPE would end the test process.
TEST_F(HubServerTest, ClientLeavingBeforeItsReplyHarmsNobody) {
    for (int i = 0; i < 50; ++i) {
        HubTestClient leaving(port);
        // A reply too big for the socket's buffers meets a closed connection.
        ASSERT_TRUE(leaving.SendMessage(Request(0x0101, 0x0101, Bytes(4090, 'x'))));
    }
    // A new client must still get its answer after fifty such departures.
    HubTestClient staying(port);
    EXPECT_EQ(Ask(staying, ShortRequest(DATA_READ, CLIENTS)), Reply(DATA_READ, 1, 0, ToBytes("0")));
}
