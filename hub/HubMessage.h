#pragma once

// The hub's side of the protocol's frame (common/HubProtocol.h): framing a reply and gathering a
// request without blocking.

#include "common/HubProtocol.h"

#include <chrono>
#include <cstdint>
#include <span>
#include <vector>

namespace hub {

inline constexpr int kBufferSize = kHubMaxMessage + 1;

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
        Malformed,  // the announced length is 0, shorter than a head or above kHubMaxMessage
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
    uint8_t length_[kHubLengthSize] = {};
    std::vector<uint8_t> message_;
    size_t received_ = 0; // bytes of length prefix and message so far
    size_t expected_ = 0; // message bytes announced; valid once the prefix is in
    std::chrono::steady_clock::time_point started_{};
};

} // namespace hub
