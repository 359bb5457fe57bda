#pragma once

// The transport between kvbus and its companion, standing in for the registered window message
// "Msg32To16": each packet is one window message on a SOCK_SEQPACKET socket pair. A sent message
// (SEND) is answered by one REPLY carrying the result; a posted one (POST) is not answered.
// A message of N bytes travels as START (wParam 1, lParam N), (N + 4) / 4 DATA words (wParam 2,
// lParam the next 32-bit little-endian word) and END (wParam 3, lParam N).
//
// The companion is started with its end of the pair as file descriptor 3 and announces its
// window with a WINDOW packet once it is ready for messages; CLOSE asks the other side to close
// its window (and so end its part of the conversation).

#include <cerrno>
#include <cstdint>
#include <sys/socket.h>
#include <sys/types.h>

namespace kvbus {

enum PacketKind : uint32_t {
    PACKET_SEND = 1,
    PACKET_POST = 2,
    PACKET_REPLY = 3,
    PACKET_CLOSE = 4,
    PACKET_WINDOW = 5,
};

enum TransferStep : uint32_t {
    STEP_START = 1,
    STEP_DATA = 2,
    STEP_END = 3,
};

constexpr int kCompanionFd = 3;

struct Packet {
    uint32_t kind = 0;
    uint32_t wParam = 0;
    uint32_t lParam = 0;
};

constexpr size_t kPacketSize = 12;

inline void EncodePacket(const Packet& p, uint8_t* out) {
    const uint32_t words[3] = {p.kind, p.wParam, p.lParam};
    for (int w = 0; w < 3; ++w)
        for (int b = 0; b < 4; ++b)
            out[w * 4 + b] = static_cast<uint8_t>(words[w] >> (8 * b));
}

inline Packet DecodePacket(const uint8_t* in) {
    uint32_t words[3] = {};
    for (int w = 0; w < 3; ++w)
        for (int b = 0; b < 4; ++b)
            words[w] |= uint32_t(in[w * 4 + b]) << (8 * b);
    return Packet{words[0], words[1], words[2]};
}

// One packet; false when the peer is gone.
inline bool SendPacket(int fd, const Packet& p) {
    uint8_t bytes[kPacketSize];
    EncodePacket(p, bytes);
    return ::send(fd, bytes, sizeof bytes, MSG_NOSIGNAL) == ssize_t(sizeof bytes);
}

// Blocks for one packet; false at the end of the conversation or on an error.
inline bool ReceivePacket(int fd, Packet& p) {
    uint8_t bytes[kPacketSize];
    for (;;) {
        const ssize_t n = ::recv(fd, bytes, sizeof bytes, 0);
        if (n == ssize_t(sizeof bytes)) {
            p = DecodePacket(bytes);
            return true;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        // A packet of another size is no packet of ours: skip it.
    }
}

// The 32-bit word i of a message held in a buffer zero-filled past its end.
inline uint32_t MessageWord(const uint8_t* buffer, size_t i) {
    const uint8_t* b = buffer + 4 * i;
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

inline void PutMessageWord(uint8_t* buffer, size_t i, uint32_t word) {
    for (int b = 0; b < 4; ++b)
        buffer[4 * i + b] = static_cast<uint8_t>(word >> (8 * b));
}

} // namespace kvbus
