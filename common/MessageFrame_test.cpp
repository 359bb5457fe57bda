/*
 * Checks the fixed 182-byte message frame, which has the sender at byte 0 and a 161-byte text
 * field at byte 21. The first tests build frames with Make or FromBytes and look at raw bytes and
 * at Text. The later ones run the two letter maps in place on the text and compare bytes with
 * tables of code pairs.
 */
#include "common/MessageFrame.h"

#include <gtest/gtest.h>

using common::MessageFrame;

namespace {

TEST(MessageFrame, LaysOutSenderAndTextZeroFilled) {
    const auto bytes = MessageFrame::Make(MessageFrame::ToolSender, "VX01 4826 CRES").Bytes();
    ASSERT_EQ(bytes.size(), 182u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data())), "123456");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data() + 21)), "VX01 4826 CRES");
    for (size_t i = 6; i < 21; ++i)
        EXPECT_EQ(bytes[i], 0) << i;
    // The 14 characters end before byte 35, so bytes 35 to 181 must be zero.
    for (size_t i = 21 + 14; i < 182; ++i)
        EXPECT_EQ(bytes[i], 0) << i;
}

TEST(MessageFrame, CutsATextToOneHundredSixtyCharactersAndKeepsItsZero) {
    const MessageFrame f = MessageFrame::Make("123456", std::string(200, 'x'));
    EXPECT_EQ(f.Text(), std::string(160, 'x'));
    EXPECT_EQ(f.text[160], 0);
}

// With no zero to stop at, Text must stop at the end of the field: 182 - 21 = 161 bytes.
TEST(MessageFrame, ATextFieldWithoutZeroGivesAllOfItsBytes) {
    std::vector<uint8_t> bytes(182, 'y');
    EXPECT_EQ(MessageFrame::FromBytes(bytes).Text(), std::string(161, 'y'));
}

TEST(MessageFrame, AShortFrameLeavesTheRestZero) {
    // The sender takes 21 of the 25 bytes, which leaves 4 for the text.
    std::vector<uint8_t> bytes(25, 'z');
    const MessageFrame f = MessageFrame::FromBytes(bytes);
    EXPECT_EQ(f.Text(), "zzzz");
}

struct LetterCase {
    uint8_t latin1;
    uint8_t sent;
};

TEST(MessageFrame, LettersGoOutInTheControllersCodesAndComeBackUnchanged) {
    const LetterCase cases[] = {{0xC4, 0x5B}, {0xC5, 0x0E}, {0xD6, 0x5C}, {0xE4, 0x7B},
                                {0xE5, 0x0F}, {0xF6, 0x7C}, {0xFC, 0x7E}, {'_', 0x11},
                                {'A', 'A'},   {0xE9, 0xE9}, {'[', '['}};
    for (const LetterCase& c : cases) {
        MessageFrame f = MessageFrame::Make("123456", std::string(1, char(c.latin1)));
        f.MapOutgoing();
        EXPECT_EQ(f.text[0], c.sent) << int(c.latin1);
        f.MapIncoming();
        // '[' goes out unchanged as 0x5B, but MapIncoming turns 0x5B into 0xC4, so it has no round
        // trip.
        if (c.latin1 != '[') {
            EXPECT_EQ(f.text[0], c.latin1) << int(c.latin1);
        }
    }
}

// Here sent is the received code and latin1 the expected result. Two codes may give one letter:
// 0xE1 and '{' both become 0xE4.
TEST(MessageFrame, IncomingCodesOfTheOtherCharacterSetAndABracketAreLetters) {
    const LetterCase cases[] = {{0xC5, 0x8E}, {0xE5, 0x8F}, {0xE4, 0xE1}, {0xF6, 0xEF},
                                {0xC4, '['},  {0xD6, '\\'}, {0xE4, '{'},  {0x5F, 0x11},
                                {0xFC, '~'},  {'A', 'A'},   {0x80, 0x80}};
    for (const LetterCase& c : cases) {
        MessageFrame f = MessageFrame::Make("", std::string(1, char(c.sent)));
        f.MapIncoming();
        EXPECT_EQ(f.text[0], c.latin1) << int(c.sent);
    }
}

TEST(MessageFrame, TheMapsCoverTheWholeTextFieldButNotTheSender) {
    std::vector<uint8_t> bytes(182, 0x5F);
    MessageFrame f = MessageFrame::FromBytes(bytes);
    f.MapOutgoing();
    for (uint8_t b : f.text)
        EXPECT_EQ(b, 0x11);
    for (uint8_t b : f.sender)
        EXPECT_EQ(b, 0x5F);
}

} // namespace
