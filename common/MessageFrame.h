#pragma once

// One message of the controller's message channel, 182 bytes in both directions: a 21-byte
// sender (a telephone number as zero-terminated text) and a 161-byte text field (at most 160
// characters and a zero). The controller writes the text in GSM 03.38 letters; the maps below
// turn Latin-1 into them and back, byte for byte over the whole text field.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace common {

struct LetterCode {
    uint8_t latin1;
    uint8_t code;
};

// Latin-1 to the controller's letters (every other byte is sent as it is).
inline constexpr std::array<LetterCode, 8> kOutgoingLetters = {{
    {0xC4, 0x5B}, // Ä
    {0xC5, 0x0E}, // Å
    {0xD6, 0x5C}, // Ö
    {0xE4, 0x7B}, // ä
    {0xE5, 0x0F}, // å
    {0xF6, 0x7C}, // ö
    {0xFC, 0x7E}, // ü
    {0x5F, 0x11}, // _
}};

// The controller's letters to Latin-1; some controllers write Å, å, ä and ö with the codes of
// another character set (8E, 8F, E1, EF), which are taken as well.
inline constexpr std::array<LetterCode, 12> kIncomingLetters = {{
    {0xC5, 0x0E}, // Å
    {0xC5, 0x8E},
    {0xE5, 0x0F}, // å
    {0xE5, 0x8F},
    {0x5F, 0x11}, // _
    {0xC4, 0x5B}, // Ä
    {0xD6, 0x5C}, // Ö
    {0xE4, 0x7B}, // ä
    {0xE4, 0xE1},
    {0xF6, 0x7C}, // ö
    {0xF6, 0xEF},
    {0xFC, 0x7E}, // ü
}};

uint8_t ToControllerLetter(uint8_t latin1);
uint8_t FromControllerLetter(uint8_t code);

struct MessageFrame {
    static constexpr size_t SenderSize = 21;
    static constexpr size_t TextSize = 161;
    static constexpr size_t Size = SenderSize + TextSize;
    static constexpr size_t MaxText = TextSize - 1;
    static constexpr const char* ToolSender = "123456";

    std::array<uint8_t, SenderSize> sender{};
    std::array<uint8_t, TextSize> text{};

    // Sender and text zero-filled; a longer text is cut to its field (the sender to 20 bytes,
    // the text to 160).
    static MessageFrame Make(std::string_view sender, std::string_view text);
    // 182 bytes; anything shorter leaves the rest zero, anything longer is cut.
    static MessageFrame FromBytes(std::span<const uint8_t> bytes);
    std::array<uint8_t, Size> Bytes() const;

    // The text field up to its first zero byte, all 161 bytes when it holds none.
    std::string Text() const;

    // Maps all 161 bytes of the text field in place.
    void MapOutgoing();
    void MapIncoming();
};

} // namespace common
