/*
 * Checks the frame code against byte strings written out in hex, so that the encoder and the
 * decoder are each held to fixed bytes and not only to each other. Streams go through decodeAll,
 * which feeds one decoder byte by byte and gathers its results and final state.
 */
#include "sim/vx310sim/Frame.h"

#include <gtest/gtest.h>

using namespace vxsim;

namespace {

// value() throws when the text does not parse, so a mistyped constant fails the test.
Bytes hex(const std::string& text) {
    return parseHex(text).value();
}

// What one decoder reported over a stream, and what it was left with at the end.
struct Decoded {
    std::vector<FrameDecoder::Result> results;
    uint64_t skipped = 0;
    bool inFrame = false;
};

Decoded decodeAll(const Bytes& bytes) {
    FrameDecoder decoder;
    Decoded out;
    for (uint8_t b : bytes) {
        if (auto r = decoder.feed(b)) {
            out.results.push_back(*r);
        }
    }
    out.skipped = decoder.skippedBytes();
    out.inFrame = decoder.inFrame();
    return out;
}

TEST(FrameTest, EncodesTheKnownRequests) {
    // 0x81 + 0x02 + 0x00 + 0xFC = 0x17F, of which 0x7F is sent.
    EXPECT_EQ(encodeFrame({kReadRequest, 0x00FC, {}}), hex("02 81 02 00 FC 7F"));
    EXPECT_EQ(encodeFrame({kWriteRequest, 0x00FB, {0x41, 0x42, 0x43}}),
              hex("02 82 05 00 FB 41 42 43 48"));
    // The sum wraps at 8 bits.
    EXPECT_EQ(encodeFrame({kAnswerPlain, 0x01FF, {0xFF, 0xFF}}), hex("02 80 04 01 FF FF FF 82"));
}

TEST(FrameTest, CutsDataToWhatTheLengthByteCanCarry) {
    // 300 bytes are cut to 253; with the index the length byte is 255, its highest value, and the
    // frame has 259 bytes.
    const Bytes frame = encodeFrame({kAnswerPlain, 5, Bytes(300, 0x11)});
    ASSERT_EQ(frame.size(), kMaxFrameSize);
    EXPECT_EQ(frame[2], 255);
    const Decoded d = decodeAll(frame);
    ASSERT_EQ(d.results.size(), 1u);
    EXPECT_EQ(d.results[0].outcome, FrameDecoder::Outcome::Frame);
    EXPECT_EQ(d.results[0].frame.data.size(), kMaxFrameData);
}

TEST(FrameTest, DecodesStreams) {
    using O = FrameDecoder::Outcome;
    struct Case {
        const char* name;
        const char* stream;
        std::vector<std::pair<O, Frame>> expected;
        uint64_t skipped;
    };
    // `skipped` counts only bytes met while looking for a start: the four noise bytes count,
    // though 0x81 among them is a command value, but the bytes of a dropped frame do not. After
    // the bad length 01 the very next 0x02 starts a new frame.
    const Case cases[] = {
        {"a read", "02 81 02 00 FC 7F", {{O::Frame, {0x81, 0x00FC, {}}}}, 0},
        {"noise before the start is skipped",
         "FF 00 13 81 02 82 05 00 FB 41 42 43 48",
         {{O::Frame, {0x82, 0x00FB, {0x41, 0x42, 0x43}}}},
         4},
        {"a 0x02 inside the data is data",
         "02 82 04 03 0A 02 02 97",
         {{O::Frame, {0x82, 0x030A, {0x02, 0x02}}}},
         0},
        {"a wrong sum spoils the frame, the next one is read",
         "02 81 02 00 FC 7E 02 81 02 00 FC 7F",
         {{O::BadSum, {0x81, 0x00FC, {}}}, {O::Frame, {0x81, 0x00FC, {}}}},
         0},
        {"a length byte below 2 is dropped and the search goes on",
         "02 81 01 02 81 02 00 FC 7F",
         {{O::BadLength, {0x81, 0, {}}}, {O::Frame, {0x81, 0x00FC, {}}}},
         0},
        {"two frames back to back",
         "02 81 02 00 FC 7F 02 81 02 05 0C 94",
         {{O::Frame, {0x81, 0x00FC, {}}}, {O::Frame, {0x81, 0x050C, {}}}},
         0},
    };
    for (const Case& c : cases) {
        const Decoded d = decodeAll(hex(c.stream));
        // Must hold before the loop indexes both lists.
        ASSERT_EQ(d.results.size(), c.expected.size()) << c.name;
        for (size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_EQ(d.results[i].outcome, c.expected[i].first) << c.name;
            EXPECT_EQ(d.results[i].frame, c.expected[i].second) << c.name;
        }
        EXPECT_EQ(d.skipped, c.skipped) << c.name;
        // A leftover would mean that the decoder took a frame for longer than it is.
        EXPECT_FALSE(d.inFrame) << c.name;
    }
}

TEST(FrameTest, ResetDropsAPartialFrame) {
    FrameDecoder decoder;
    // Length 5 asks for 5 + 4 = 9 bytes and only 6 come, so the frame stays open. Without the
    // reset, the next frame's first bytes would complete it as data and sum.
    for (uint8_t b : hex("02 82 05 00 FB 41")) {
        EXPECT_FALSE(decoder.feed(b));
    }
    EXPECT_TRUE(decoder.inFrame());
    decoder.reset();
    std::optional<FrameDecoder::Result> r;
    for (uint8_t b : hex("02 81 02 00 FC 7F")) {
        // Keeps the result of the last byte, the one that completes the frame.
        r = decoder.feed(b);
    }
    ASSERT_TRUE(r);
    EXPECT_EQ(r->outcome, FrameDecoder::Outcome::Frame);
    EXPECT_EQ(r->frame.index, 0x00FC);
}

TEST(FrameTest, ParsesAndPrintsHex) {
    // The double blank makes an empty run, which adds no byte.
    EXPECT_EQ(parseHex("02 81,0x02  00fc 7F"), (Bytes{0x02, 0x81, 0x02, 0x00, 0xFC, 0x7F}));
    EXPECT_EQ(parseHex(""), Bytes{});
    EXPECT_FALSE(parseHex("0G"));
    // Three digits do not make whole bytes.
    EXPECT_FALSE(parseHex("123"));
    EXPECT_EQ(hexText({0x02, 0xAB, 0x00}), "02 AB 00");
}

} // namespace
