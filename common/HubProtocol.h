#pragma once

// The names of the hub protocol, shared by the hub and its clients. Plain C++.
//
// A message on the wire is a 4-byte big-endian length N followed by N bytes: command (16 bits,
// big-endian), index (16 bits, big-endian), status byte, data. Requests carry status 0xFF; a
// reply repeats command and index and carries 0 (success) or 0xFF.

#include <cstdint>
#include <cstdlib>

enum HubCommand : uint16_t {
    DEVICE_CONNECT = 1,
    DEVICE_DISCONNECT = 2,
    SNVT_READ = 3,
    SNVT_WRITE = 4,
    DATA_READ = 5,
    DATA_WRITE = 6,
};

enum HubStatus : uint8_t {
    HUB_OK = 0,
    HUB_ERROR = 0xFF,
    HUB_REQUEST = 0xFF, // the status byte of every request
};

// Data items of the hub's client table (index of DATA_READ and DATA_WRITE).
enum DataItem : int {
    CLIENTS = 1,
    CLIENT_ID = 2,
    COM_PORT = 5,
    DEVICE_TAKEN = 6,
    MESSAGE_WAITING = 7,
};

inline constexpr int kHubLengthSize = 4;
inline constexpr int kHubHeadSize = 5;      // command, index, status
inline constexpr int kHubMaxMessage = 4095; // the longest message the hub serves

// The hub's TCP port.
inline constexpr uint16_t kHubPort = 7310;
// The environment variable that moves the hub and its clients to another port, so the suite's
// tests run their hubs beside a hub that holds 7310. Not a setting: users never need it.
inline constexpr const char* kHubPortVariable = "VX310_HUB_PORT";

// The port in `text` (a decimal number 1..65535); kHubPort for anything else.
inline uint16_t HubPortFrom(const char* text) {
    if (text == nullptr || *text == '\0') {
        return kHubPort;
    }
    unsigned value = 0;
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p < '0' || *p > '9' || value > 65535) {
            return kHubPort;
        }
        value = value * 10 + static_cast<unsigned>(*p - '0');
    }
    return value >= 1 && value <= 65535 ? static_cast<uint16_t>(value) : kHubPort;
}

// The port the hub listens on and its clients connect to.
inline uint16_t HubPort() {
    return HubPortFrom(std::getenv(kHubPortVariable));
}

inline uint32_t ReadBigEndian32(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}
inline void WriteBigEndian32(uint8_t* p, uint32_t value) {
    p[0] = static_cast<uint8_t>(value >> 24);
    p[1] = static_cast<uint8_t>(value >> 16);
    p[2] = static_cast<uint8_t>(value >> 8);
    p[3] = static_cast<uint8_t>(value);
}
