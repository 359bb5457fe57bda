#pragma once

// The serial frame between the PC and the controller, the same layout in both directions:
//   0x02, command, L = n + 2, index high (bus address), index low (variable), n data bytes, sum
// where the sum is the low 8 bits of every byte from the command to the last data byte.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vxsim {

using Bytes = std::vector<uint8_t>;

// The controller's side of the cable is written here on its own, not taken from the link
// libraries, so that a fault in their encoding fails the tests instead of passing on both sides.

inline constexpr uint8_t kFrameStart = 0x02;
// start, command, length, two index bytes and the sum
inline constexpr size_t kFrameOverhead = 6;
inline constexpr size_t kMaxFrameData = 253;
inline constexpr size_t kMaxFrameSize = kMaxFrameData + kFrameOverhead;
// The length byte counts the two index bytes as well.
inline constexpr uint8_t kMinLengthByte = 2;

// Command bytes of the PC's requests.
inline constexpr uint8_t kReadRequest = 0x81;  // read the data point (no data)
inline constexpr uint8_t kWriteRequest = 0x82; // write the data point with the data

// Bits of an answer's command byte.
inline constexpr uint8_t kErrorBit = 0x01;
inline constexpr uint8_t kMessageMask = 0x38;
inline constexpr uint8_t kMessageWaitingBits = 0x20; // the controller holds a message for the PC

// Command bytes of the controller's answers.
inline constexpr uint8_t kAnswerPlain = 0x80;
inline constexpr uint8_t kAnswerMessageWaiting = kAnswerPlain | kMessageWaitingBits;
inline constexpr uint8_t kAnswerError = kAnswerPlain | kErrorBit;

constexpr bool isErrorAnswer(uint8_t command) {
    return (command & kErrorBit) != 0;
}
constexpr bool holdsMessage(uint8_t command) {
    return (command & kMessageMask) == kMessageWaitingBits;
}

// A data point: the bus address (0 is the controller on the PC's cable) times 256 plus the
// variable.
constexpr uint16_t dataIndex(uint8_t busAddress, uint8_t variable) {
    return static_cast<uint16_t>(busAddress * 256 + variable);
}

// The text-command pair: a command text is written to 251, its answer read from 252.
// Bytes 1 to 4 of its value are the device identifier.
inline constexpr uint8_t kDeviceIdVariable = 95;
inline constexpr size_t kDeviceIdSize = 11; // 0, the identifier, three zeros, the model
// The inputs M1 to M8 and the program points O1 to O15: the type code is data byte 4 (0: none).
inline constexpr uint8_t kFirstInputVariable = 27;
inline constexpr uint8_t kLastInputVariable = 34;
inline constexpr uint8_t kFirstProgramPointVariable = 71;
inline constexpr uint8_t kLastProgramPointVariable = 85;
inline constexpr size_t kPointValueSize = 5;
inline constexpr uint8_t kTextCommandVariable = 251;
inline constexpr uint8_t kTextAnswerVariable = 252;

struct Frame {
    uint8_t command = 0;
    uint16_t index = 0;
    Bytes data;

    uint8_t busAddress() const { return static_cast<uint8_t>(index >> 8); }
    uint8_t variable() const { return static_cast<uint8_t>(index & 0xFF); }
    bool operator==(const Frame&) const = default;
};

// The sum over the bytes from the command to the last data byte.
uint8_t frameSum(const uint8_t* bytes, size_t count);
// The whole frame on the wire; data beyond kMaxFrameData is cut off.
Bytes encodeFrame(const Frame& frame);
// "02 81 02 00 FC 7F"
std::string hexText(const Bytes& bytes);
// Parses blank- or comma-separated hex bytes ("02 81 0x02", "0281"); nothing on a bad digit.
std::optional<Bytes> parseHex(const std::string& text);

// Reads frames from a byte stream: bytes before a 0x02 are skipped, a 0x02 inside a frame is
// data, a frame with a wrong sum or an impossible length byte is dropped whole.
class FrameDecoder {
public:
    enum class Outcome { Frame, BadSum, BadLength };
    struct Result {
        Outcome outcome;
        Frame frame; // as received (also for BadSum)
    };

    // Feeds one byte; a result when it completed (or spoiled) a frame.
    std::optional<Result> feed(uint8_t byte);
    // Drops a frame in progress (the line fell silent in the middle of it).
    void reset();
    bool inFrame() const { return !buffer_.empty(); }
    // Bytes skipped before a 0x02 since the decoder was made.
    uint64_t skippedBytes() const { return skipped_; }

private:
    Bytes buffer_;
    uint64_t skipped_ = 0;
};

} // namespace vxsim
