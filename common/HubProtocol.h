#pragma once

// The names of the hub protocol, shared by the hub and its clients. Plain C++.
//
// A message on the wire is a 4-byte big-endian length N followed by N bytes: command (16 bits,
// big-endian), index (16 bits, big-endian), status byte, data. Requests carry status 0xFF; a
// reply repeats command and index and carries 0 (success) or 0xFF.

#include <cstdint>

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

inline uint32_t ReadBigEndian32(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}
inline void WriteBigEndian32(uint8_t* p, uint32_t value) {
    p[0] = static_cast<uint8_t>(value >> 24);
    p[1] = static_cast<uint8_t>(value >> 16);
    p[2] = static_cast<uint8_t>(value >> 8);
    p[3] = static_cast<uint8_t>(value);
}
