// The companion's reading and writing of the link's messages, against byte layouts written out
// by hand.

#include "sim/lon/CompanionChannel.h"
#include "sim/lon/LonMessage.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

using namespace vxlon;

namespace {

// A message from (offset, bytes) pieces; everything else 0.
Message build(std::initializer_list<std::pair<size_t, Bytes>> pieces) {
    Message m{};
    for (const auto& [at, bytes] : pieces) {
        // Nothing checks the bounds here, so each piece has to end within the 142 bytes.
        std::copy(bytes.begin(), bytes.end(), m.begin() + static_cast<long>(at));
    }
    return m;
}

TEST(LonMessageTest, DecodesWriteMessages) {
    struct Case {
        const char* what;
        Message message;
        uint16_t index;
        uint8_t command;
        size_t dataSize;
    };
    // The first two cases carry index bytes low first: 0x34, 0x12 is 0x1234. The third claims 200
    // bytes and must give 64.
    const Case cases[] = {
        {"three bytes", build({{0, {11, 0, 0, 0x34, 0x12, 0x82, 3, 0, 'A', 'B', 'C'}}}), 0x1234,
         0x82, 3},
        {"no data", build({{0, {11, 0, 0, 0xFB, 0x00, 0x82, 0, 0}}}), 0x00FB, 0x82, 0},
        {"a length above the field is cut to it", build({{0, {11, 0, 0, 1, 0, 0x82, 200, 0}}}),
         0x0001, 0x82, kMaxData},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto w = decodeWrite(c.message);
        ASSERT_TRUE(w);
        EXPECT_EQ(w->index, c.index);
        EXPECT_EQ(w->command, c.command);
        EXPECT_EQ(w->data.size(), c.dataSize);
    }
    // Relies on the three-byte case staying first in the table.
    auto abc = decodeWrite(cases[0].message);
    EXPECT_EQ(abc->data, (Bytes{'A', 'B', 'C'}));
}

TEST(LonMessageTest, DecodesReadRequests) {
    // The answer flag is 0 at byte 6, so the length is read from bytes 7 and 8: 0x40, 0x00 is 64.
    auto r = decodeRead(build({{0, {12, 0, 0, 0x05, 0x01, 0x81, 0, 0x40, 0x00}}}));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->index, 0x0105);
    EXPECT_EQ(r->command, 0x81);
    EXPECT_EQ(r->length, 64);
}

TEST(LonMessageTest, OtherTypesAreNeitherWriteNorRead) {
    // 11 + 256 has the low byte of a write and a high byte of 1, so a decoder that looked at the
    // first byte alone would accept it.
    for (uint16_t type : {kGeneral, kOpen, kClose, kTransparentWrite, uint16_t(11 + 256)}) {
        const Message m = build({{0, {uint8_t(type & 0xFF), uint8_t(type >> 8), 0}}});
        EXPECT_FALSE(decodeWrite(m)) << type;
        EXPECT_FALSE(decodeRead(m)) << type;
    }
    // The same three-byte form with the write type does decode, so the refusals above come from
    // the type and not from the missing fields.
    EXPECT_TRUE(decodeWrite(build({{0, {11, 0, 0}}})));
}

TEST(LonMessageTest, OpenStatusSitsInTheLastTwoBytes) {
    // Comparing whole messages also catches a stray byte anywhere between the header and the
    // status.
    EXPECT_EQ(openStatus(0x0107), build({{0, {10, 0, 0}}, {140, {0x07, 0x01}}}));
}

TEST(LonMessageTest, ReadReplyLayout) {
    EXPECT_EQ(readReply(0x0203, 0x80, 2, {'h', 'i'}),
              build({{0, {12, 0, 0, 0x03, 0x02, 0x80, 1, 2, 0, 'h', 'i'}}}));
    // Announces 200 bytes with one given: the field starts with 'x', goes on with 'b', and its
    // last byte has i = 63, where 63 % 26 = 11 gives 'l'.
    const Message patterned = patternedReadReply(7, 0x81, 200, {'x'});
    EXPECT_EQ(patterned[7], 200);
    EXPECT_EQ(patterned[9], 'x');
    EXPECT_EQ(patterned[10], 'b');
    EXPECT_EQ(patterned[9 + kMaxData - 1], 'a' + (kMaxData - 1) % 26);
    EXPECT_EQ(patterned[9 + kMaxData], 0) << "nothing past the data field";
}

TEST(CompanionChannelTest, PacketsAreThreeLittleEndianWords) {
    int ends[2];
    // SOCK_SEQPACKET matters: a stream socket could join the 5-byte and 12-byte sends below into
    // one read.
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET, 0, ends), 0);
    ASSERT_TRUE(sendPacket(ends[0], PacketKind::Send, 2, 0x04030201));
    // Larger than a packet, so an overlong one would show as a size other than 12.
    uint8_t raw[16] = {};
    ASSERT_EQ(::recv(ends[1], raw, sizeof raw, 0), 12);
    const uint8_t expected[12] = {1, 0, 0, 0, 2, 0, 0, 0, 1, 2, 3, 4};
    EXPECT_TRUE(std::equal(expected, expected + 12, raw));

    // Queued ahead of the whole packet, so the single receivePacket call below has to pass over
    // it.
    ASSERT_EQ(::send(ends[1], raw, 5, 0), 5) << "a packet of another size is skipped";
    ASSERT_EQ(::send(ends[1], raw, 12, 0), 12);
    Packet p;
    ASSERT_TRUE(receivePacket(ends[0], p));
    EXPECT_EQ(p.kind, 1u);
    EXPECT_EQ(p.wParam, 2u);
    EXPECT_EQ(p.lParam, 0x04030201u);
    ::close(ends[1]);
    // With the peer closed and nothing queued, recv returns 0, which ends the conversation.
    EXPECT_FALSE(receivePacket(ends[0], p));
    ::close(ends[0]);
}

TEST(CompanionChannelTest, MessageWordsAreLittleEndian) {
    uint8_t buffer[8] = {0x11, 0x22, 0x33, 0x44, 0x55, 0, 0, 0};
    EXPECT_EQ(messageWord(buffer, 0), 0x44332211u);
    EXPECT_EQ(messageWord(buffer, 1), 0x00000055u);
    // Replaces bytes 4 to 7, lowest byte first, including the 0x55 read above.
    putMessageWord(buffer, 1, 0xA1B2C3D4);
    EXPECT_EQ(buffer[4], 0xD4);
    EXPECT_EQ(buffer[7], 0xA1);
}

} // namespace
