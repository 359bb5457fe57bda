/*
 * Pins the exact text of a trace line and its two limits, the number of bytes and the length of
 * the line, by formatting records built by hand.
 */
#include "links/kvproto/ProtoTrace.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using kvproto::FormatTraceLine;
using kvproto::TraceRecord;
using kvproto::TraceTime;

TEST(ProtoTrace, PadsTheNamesAndShowsTheFields) {
    TraceRecord r;
    r.library = "libkvcom.so";
    r.operation = "Write";
    r.channelType = 0;
    r.channel = 2;
    r.index = 0x00FB;
    r.command = 0x82;
    r.status = 0xFFFF;
    r.length = 2;
    const uint8_t data[] = {0x0a, 0xff};
    r.data = data;
    r.dataCount = 2;
    // Two blanks follow the colon: one separates head and data, the other belongs to the first
    // byte.
    EXPECT_EQ(FormatTraceLine(TraceTime{9, 5, 7, 42}, r),
              "09:05:07.042 libkvcom.so  Write   [0:2 00.251] C82 SFFFF Le=  2 :  0a ff");
}

TEST(ProtoTrace, ShowsAtMost191BytesAndStopsPast764Characters) {
    const std::vector<uint8_t> data(253, 0xab);
    TraceRecord r;
    r.operation = "Read";
    r.data = data.data();
    r.dataCount = data.size();
    r.length = 253;

    r.library = "libkvcom.so";
    const std::string shortName = FormatTraceLine(TraceTime{}, r);
    const size_t head = shortName.find("Le=253 :") + 9; // past it and the blank
    EXPECT_EQ((shortName.size() - head) / 3, 191u);

    // With a long library name the line stops at the first byte after 764 characters.
    r.library = std::string(200, 'x');
    // The head and its blank take 253 characters here, so 171 bytes of three characters bring the
    // line to 766 and end it.
    const std::string longName = FormatTraceLine(TraceTime{}, r);
    EXPECT_GT(longName.size(), kvproto::kTraceMaxLine);
    EXPECT_LE(longName.size(), kvproto::kTraceMaxLine + 3);
    EXPECT_EQ(longName.substr(longName.size() - 3), " ab");
}

} // namespace
