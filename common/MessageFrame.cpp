/*
 * Converts messages between sender and text strings, the fixed 182-byte frame and the controller's
 * letters. Make and Bytes build what is sent, while FromBytes and Text take apart what was
 * received. Letter mapping is a separate step that the caller must ask for.
 */
#include "common/MessageFrame.h"

#include <algorithm>

namespace common {

uint8_t ToControllerLetter(uint8_t latin1) {
    for (const LetterCode& l : kOutgoingLetters)
        if (l.latin1 == latin1)
            return l.code;
    return latin1;
}

// Several codes can give one letter, so this doesn't always undo the other map: 0x8E becomes 0xC5,
// which goes out as 0x0E.
uint8_t FromControllerLetter(uint8_t code) {
    for (const LetterCode& l : kIncomingLetters)
        if (l.code == code)
            return l.latin1;
    return code;
}

MessageFrame MessageFrame::Make(std::string_view sender, std::string_view text) {
    MessageFrame f;
    // The frame starts zeroed and the last byte of each field is never written, so both stay
    // zero-terminated.
    std::copy_n(sender.begin(), std::min(sender.size(), SenderSize - 1), f.sender.begin());
    std::copy_n(text.begin(), std::min(text.size(), MaxText), f.text.begin());
    return f;
}

MessageFrame MessageFrame::FromBytes(std::span<const uint8_t> bytes) {
    MessageFrame f;
    const size_t n = std::min(bytes.size(), Size);
    for (size_t i = 0; i < n; ++i) {
        // Byte 20 is the sender's last; byte 21 becomes text[0].
        if (i < SenderSize)
            f.sender[i] = bytes[i];
        else
            f.text[i - SenderSize] = bytes[i];
    }
    return f;
}

std::array<uint8_t, MessageFrame::Size> MessageFrame::Bytes() const {
    std::array<uint8_t, Size> out{};
    std::copy(sender.begin(), sender.end(), out.begin());
    std::copy(text.begin(), text.end(), out.begin() + SenderSize);
    return out;
}

std::string MessageFrame::Text() const {
    const auto end = std::find(text.begin(), text.end(), uint8_t{0});
    return std::string(text.begin(), end);
}

void MessageFrame::MapOutgoing() {
    for (uint8_t& b : text)
        b = ToControllerLetter(b);
}

void MessageFrame::MapIncoming() {
    for (uint8_t& b : text)
        b = FromControllerLetter(b);
}

} // namespace common
