#pragma once

// The controller's text-command language: a command text written to variable 251 of a bus
// address is dispatched here, and its answer is what variable 252 of that address reads next.
// The table maps keywords to handlers; the suite's dialogue commands are added as they come.

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vxsim {

struct DeviceState;

// The blank-separated words of a command text.
std::vector<std::string> words(const std::string& text);

// The answer to a command that no handler knows.
inline constexpr std::string_view kUnknownCommandAnswer = "TUNTEMATON KOMENTO";

struct TextCommandContext {
    DeviceState& device;        // the whole simulated controller (locked while a handler runs)
    uint8_t busAddress;         // the bus address the command was written to
    std::string_view command;   // the text as received (device letter codes), up to its zero
    std::string_view keyword;   // the keyword that matched (empty for the fallback)
    std::string_view arguments; // the text after the keyword, leading blanks removed
};

// Returns the answer text (without the terminating zero, which the dialogue adds).
using TextCommandHandler = std::function<std::string(const TextCommandContext&)>;

class TextCommandTable {
public:
    // Starts with a fallback that answers kUnknownCommandAnswer.
    TextCommandTable();

    // A keyword is one or more words ("SUOJA", "PAR RD"), matched without regard to case at the
    // start of the command and followed by a blank or the end. The longest match wins; adding
    // a keyword again replaces its handler.
    void add(std::string keyword, TextCommandHandler handler);
    void setFallback(TextCommandHandler handler);
    std::vector<std::string> keywords() const;

    std::string dispatch(DeviceState& device, uint8_t busAddress, std::string_view command) const;

private:
    std::vector<std::pair<std::string, TextCommandHandler>> handlers_;
    TextCommandHandler fallback_;
};

} // namespace vxsim
