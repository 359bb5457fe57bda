/*
 * A single counter, received_, runs over prefix and body together and decides where the next
 * receive writes and when a message is done. Progress survives an Incomplete result, so
 * ReadAvailable can be called again whenever the socket has more. After Complete, the bytes from
 * Message() must be used before Reset, which empties the vector the span points into.
 */
#include "hub/HubMessage.h"

#include <cerrno>

#include <sys/socket.h>

namespace hub {

namespace {
// A message must hold at least its command and index; reads may omit the status byte.
constexpr size_t kShortestMessage = 4;
} // namespace

std::vector<uint8_t> FrameMessage(std::span<const uint8_t> message) {
    std::vector<uint8_t> frame(kHubLengthSize + message.size());
    WriteBigEndian32(frame.data(), static_cast<uint32_t>(message.size()));
    std::copy(message.begin(), message.end(), frame.begin() + kHubLengthSize);
    return frame;
}

MessageReader::Result MessageReader::ReadAvailable(int socket) {
    while (!Complete()) {
        uint8_t* into;
        size_t wanted;
        if (received_ < kHubLengthSize) {
            into = length_ + received_;
            wanted = kHubLengthSize - received_;
        } else {
            into = message_.data() + (received_ - kHubLengthSize);
            // With 6 bytes announced and 7 received, 3 body bytes are in and 6 + 4 - 7 = 3 are
            // still wanted.
            wanted = expected_ + kHubLengthSize - received_;
        }
        ssize_t got = recv(socket, into, wanted, MSG_DONTWAIT);
        if (got == 0) {
            return Result::Closed;
        }
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                return Result::Incomplete;
            }
            return errno == ECONNRESET ? Result::Closed : Result::Failed;
        }
        // Later pieces leave the start time alone, so a slow trickle cannot renew it.
        if (received_ == 0) {
            started_ = std::chrono::steady_clock::now();
        }
        received_ += static_cast<size_t>(got);
        if (received_ == kHubLengthSize) {
            expected_ = ReadBigEndian32(length_);
            // Checked before the vector is sized, so an announced length of 0x80000000 allocates
            // nothing.
            if (expected_ < kShortestMessage || expected_ > kHubMaxMessage) {
                return Result::Malformed;
            }
            message_.assign(expected_, 0);
        }
    }
    return Result::Complete;
}

bool MessageReader::Complete() const {
    return received_ >= kHubLengthSize && received_ == expected_ + kHubLengthSize;
}

std::span<const uint8_t> MessageReader::Message() const {
    return {message_.data(), expected_};
}

void MessageReader::Reset() {
    received_ = 0;
    expected_ = 0;
    message_.clear();
}

} // namespace hub
