/*
 * Turns one trace record and a clock time into a single text line without a line end. A fixed head
 * with names, numbers and length comes first, followed by the marker or, when there is none, the
 * data bytes in hex. With neither, the line ends at the colon.
 */
#include "links/kvproto/ProtoTrace.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace kvproto {

TraceTime LocalTraceTime() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
        1000;
    return TraceTime{static_cast<unsigned>(local.tm_hour), static_cast<unsigned>(local.tm_min),
                     static_cast<unsigned>(local.tm_sec), static_cast<unsigned>(ms)};
}

std::string FormatTraceLine(const TraceTime& time, const TraceRecord& r) {
    // The library name is at most 255 characters, the operation a short word.
    char head[640];
    // The index is printed as its high and low byte in decimal, so 0x0105 becomes 01.05.
    std::snprintf(head, sizeof head,
                  "%02u:%02u:%02u.%03u %-12s %-7s [%u:%u %02u.%02u] C%02X S%04X Le=%3u :",
                  time.hour, time.minute, time.second, time.millisecond, r.library.c_str(),
                  r.operation.c_str(), r.channelType, r.channel, unsigned(r.index >> 8),
                  unsigned(r.index & 0xFF), unsigned(r.command), unsigned(r.status), r.length);
    std::string line(head);

    if (r.marker) {
        line += ' ';
        line += r.marker;
    } else if (r.data && r.dataCount > 0) {
        line += ' ';
        for (size_t i = 0; i < r.dataCount && i < kTraceMaxBytes; ++i) {
            // Tested before each byte, so a line of 764 characters still takes one more byte and
            // ends at 767.
            if (line.size() > kTraceMaxLine)
                break;
            char hex[4];
            std::snprintf(hex, sizeof hex, " %02x", unsigned(r.data[i]));
            line += hex;
        }
    }
    return line;
}

} // namespace kvproto
