// A link library for kvproto's tests: it serves no device, it records every call it gets.
// TEST_CHANNEL_TYPE tells the copies apart; TEST_PREFIX names the full set of exports, and with
// TEST_BROKEN_EXP the library also exports an "EXP_" set that lacks EXP_Close.

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <string>

#define EXPORT extern "C" __attribute__((visibility("default")))
#define CAT2(a, b) a##b
#define CAT(a, b) CAT2(a, b)
#define NAME(op) CAT(TEST_PREFIX, op)

namespace {

// Calls are appended to "calls.log" in the library's own folder, so a test can read them after
// the library has been unloaded.
std::string CallsPath() {
    Dl_info info{};
    ::dladdr(reinterpret_cast<const void*>(&CallsPath), &info);
    std::string path = info.dli_fname ? info.dli_fname : "./x";
    return path.substr(0, path.rfind('/') + 1) + "calls.log";
}

uint16_t lastIndex = 0;

void Record(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Record(const char* format, ...) {
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (FILE* f = std::fopen(CallsPath().c_str(), "a")) {
        std::fprintf(f, "%d:%s\n", TEST_CHANNEL_TYPE, text);
        std::fclose(f);
    }
}

} // namespace

EXPORT int NAME(module_open)() {
    Record("module_open");
    return 0;
}

EXPORT int NAME(module_close)() {
    Record("module_close");
    return 0;
}

EXPORT uint16_t NAME(Open)(uint8_t channel_type, uint8_t channel, uint8_t open_type,
                           const char* ini, const char* dial, const char* hangup,
                           const char* password) {
    Record("Open %u %u %u %s %s %s %s", channel_type, channel, open_type, ini ? ini : "-",
           dial ? dial : "-", hangup ? hangup : "-", password ? password : "-");
    return 0x0100 + TEST_CHANNEL_TYPE;
}

EXPORT uint16_t NAME(Write)(uint8_t channel_type, uint8_t channel, uint16_t index, uint8_t m_cmd,
                            const uint8_t* data, uint16_t data_len) {
    lastIndex = index;
    Record("Write %u %u %u %02X %.*s", channel_type, channel, index, m_cmd, int(data_len),
           data ? reinterpret_cast<const char*>(data) : "");
    return 0;
}

// Answers the text "ANSWER" from the index after the last one written, with command byte 0x80.
EXPORT uint16_t NAME(Read)(uint8_t channel_type, uint8_t channel, uint16_t* index, uint8_t* s_cmd,
                           uint8_t* is_resp, uint8_t* data, uint16_t* data_len) {
    Record("Read %u %u", channel_type, channel);
    if (index)
        *index = static_cast<uint16_t>(lastIndex + 1);
    if (s_cmd)
        *s_cmd = 0x80;
    if (is_resp)
        *is_resp = 1;
    if (data)
        std::memcpy(data, "ANSWER", 7);
    if (data_len)
        *data_len = 6;
    return 0;
}

EXPORT uint16_t NAME(Close)(uint8_t channel_type, uint8_t channel) {
    Record("Close %u %u", channel_type, channel);
    return 0;
}

#ifdef TEST_BROKEN_EXP
EXPORT int EXP_module_open() {
    return 0;
}
EXPORT int EXP_module_close() {
    return 0;
}
EXPORT uint16_t EXP_Open(uint8_t, uint8_t, uint8_t, const char*, const char*, const char*,
                         const char*) {
    return 0;
}
EXPORT uint16_t EXP_Write(uint8_t, uint8_t, uint16_t, uint8_t, const uint8_t*, uint16_t) {
    return 0;
}
EXPORT uint16_t EXP_Read(uint8_t, uint8_t, uint16_t*, uint8_t*, uint8_t*, uint8_t*, uint16_t*) {
    return 0;
}
#endif
