#pragma once

// The companion's end of the message channel to the LON link: a SOCK_SEQPACKET socket (file
// descriptor 3 when the link starts the companion) on which each packet is one window message,
// three little-endian 32-bit words: kind, wParam, lParam. A sent message (Send) is answered by
// one Reply carrying the result; a posted one (Post) is not. Window announces the companion's
// window once it takes messages; Close asks the other side to close its window.
//
// A message of N bytes travels as Start (wParam 1, lParam N), (N + 4) / 4 Data words (wParam 2,
// lParam the next word of the message, zero past its end) and End (wParam 3, lParam N).

#include <cstddef>
#include <cstdint>

namespace vxlon {

inline constexpr int kLinkFd = 3;

enum class PacketKind : uint32_t { Send = 1, Post = 2, Reply = 3, Close = 4, Window = 5 };
enum class Step : uint32_t { Start = 1, Data = 2, End = 3 };

struct Packet {
    uint32_t kind = 0;
    uint32_t wParam = 0;
    uint32_t lParam = 0;
};

// False when the link is gone.
bool sendPacket(int fd, PacketKind kind, uint32_t wParam, uint32_t lParam);
// Blocks for one packet; false at the end of the conversation or on an error. A packet of any
// other size is skipped.
bool receivePacket(int fd, Packet& packet);

// Word i of a message held in a buffer that is zero past the message's end.
uint32_t messageWord(const uint8_t* buffer, size_t i);
void putMessageWord(uint8_t* buffer, size_t i, uint32_t word);

} // namespace vxlon
