#pragma once

// The trace line of kvproto: one line per forwarded call and per binding marker.

#include <cstdint>
#include <string>

namespace kvproto {

struct TraceTime {
    unsigned hour = 0, minute = 0, second = 0, millisecond = 0;
};

TraceTime LocalTraceTime();

struct TraceRecord {
    std::string library;   // the entry's library name
    std::string operation; // "module_open", "Open", "Open2", "Write", "Read", "Close", ...
    unsigned channelType = 0;
    unsigned channel = 0;
    uint16_t index = 0;
    uint8_t command = 0;
    uint16_t status = 0;
    unsigned length = 0;
    const uint8_t* data = nullptr; // bytes shown after the line, or null
    size_t dataCount = 0;
    const char* marker = nullptr; // "DLLFOUND" and the like, or null
};

// At most this many data bytes are shown, and none once the line is longer than the limit.
constexpr size_t kTraceMaxBytes = 191;
constexpr size_t kTraceMaxLine = 764;

std::string FormatTraceLine(const TraceTime& time, const TraceRecord& record);

// Text commands carry service codes and PINs: writes to variable 251 and answers from variable 252
// are traced by their length only.
constexpr bool TraceHidesData(uint16_t index) {
    const unsigned variable = index & 0xFF;
    return variable == 251 || variable == 252;
}

} // namespace kvproto
