/*
 * Packs and unpacks three-word packets byte by byte, so the order on the wire does not depend on
 * the host's. The socket keeps packet boundaries, so no partial packet is held between calls. The
 * message word functions use the same packing on a plain buffer and leave its bounds to the
 * caller.
 */
#include "sim/lon/CompanionChannel.h"

#include <cerrno>
#include <cstddef>
#include <sys/socket.h>
#include <sys/types.h>

namespace vxlon {

namespace {

constexpr size_t kPacketBytes = 12;

void putWord(uint8_t* at, uint32_t word) {
    for (int b = 0; b < 4; ++b) {
        at[b] = static_cast<uint8_t>(word >> (8 * b));
    }
}

uint32_t word(const uint8_t* at) {
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

} // namespace

bool sendPacket(int fd, PacketKind kind, uint32_t wParam, uint32_t lParam) {
    uint8_t bytes[kPacketBytes];
    putWord(bytes, static_cast<uint32_t>(kind));
    putWord(bytes + 4, wParam);
    putWord(bytes + 8, lParam);
    // MSG_NOSIGNAL makes a closed peer show as false here instead of raising SIGPIPE.
    return ::send(fd, bytes, sizeof bytes, MSG_NOSIGNAL) == static_cast<ssize_t>(sizeof bytes);
}

bool receivePacket(int fd, Packet& packet) {
    uint8_t bytes[kPacketBytes];
    for (;;) {
        const ssize_t n = ::recv(fd, bytes, sizeof bytes, 0);
        if (n == static_cast<ssize_t>(sizeof bytes)) {
            packet = Packet{word(bytes), word(bytes + 4), word(bytes + 8)};
            return true;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // A shorter packet gets past this test, and the loop reads the next one.
        if (n <= 0) {
            return false;
        }
    }
}

uint32_t messageWord(const uint8_t* buffer, size_t i) {
    return word(buffer + 4 * i);
}

void putMessageWord(uint8_t* buffer, size_t i, uint32_t value) {
    putWord(buffer + 4 * i, value);
}

} // namespace vxlon
