#pragma once

// The hub protocol's frame, HubMessage: a 4-byte big-endian length N followed by N bytes of
// message: command (16 bits, big-endian), index (16 bits, big-endian), status byte, data.
// Requests carry status 0xFF; a reply repeats command and index and carries 0 (success) or 0xFF.

#include <chrono>
#include <cstdint>
#include <span>
#include <vector>

namespace hub {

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
};

inline constexpr int kLengthSize = 4;
inline constexpr int kHeadSize = 5;      // command, index, status
inline constexpr int kMaxMessage = 4095; // the longest message the hub serves
inline constexpr int kBufferSize = kMaxMessage + 1;

inline uint32_t ReadBigEndian32(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}
inline void WriteBigEndian32(uint8_t* p, uint32_t value) {
    p[0] = static_cast<uint8_t>(value >> 24);
    p[1] = static_cast<uint8_t>(value >> 16);
    p[2] = static_cast<uint8_t>(value >> 8);
    p[3] = static_cast<uint8_t>(value);
}

// The length prefix followed by the message.
std::vector<uint8_t> FrameMessage(std::span<const uint8_t> message);

// Gathers one connection's message from whatever the socket has ready, so a client that sends
// part of a message and stops holds up nobody. Reads never go past the current message: bytes of
// a following message stay in the socket until this one is served.
class MessageReader {
public:
    enum class Result {
        Incomplete, // more bytes are needed; the socket has nothing more now
        Complete,   // a whole message is ready
        Closed,     // the peer closed or reset the connection
        Malformed,  // the announced length is 0, shorter than a head or above kMaxMessage
        Failed,     // any other receive error
    };

    // Reads without blocking from the socket until the message is complete or nothing more is
    // ready.
    Result ReadAvailable(int socket);

    bool Complete() const;
    // The complete message (without its length prefix).
    std::span<const uint8_t> Message() const;
    // Forgets the served message; the next read starts a new one.
    void Reset();

    // Some bytes of a message have arrived but not all of them.
    bool Partial() const { return received_ > 0 && !Complete(); }
    std::chrono::steady_clock::time_point PartialSince() const { return started_; }

private:
    uint8_t length_[kLengthSize] = {};
    std::vector<uint8_t> message_;
    size_t received_ = 0; // bytes of length prefix and message so far
    size_t expected_ = 0; // message bytes announced; valid once the prefix is in
    std::chrono::steady_clock::time_point started_{};
};

} // namespace hub
