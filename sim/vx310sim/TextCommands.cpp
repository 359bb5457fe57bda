/*
 * Keeps keywords and their handlers in one vector and runs the first whose keyword begins the
 * given text. add keeps that vector sorted by falling keyword length, which is what lets dispatch
 * stop at the first match. A text that matches nothing goes to the fallback, which the constructor
 * sets so that a fresh table can already answer.
 */
#include "sim/vx310sim/TextCommands.h"

#include <algorithm>
#include <cctype>
#include <sstream>

namespace vxsim {

namespace {

bool startsWithKeyword(std::string_view text, std::string_view keyword) {
    if (text.size() < keyword.size()) {
        return false;
    }
    for (size_t i = 0; i < keyword.size(); ++i) {
        if (std::toupper(static_cast<unsigned char>(text[i])) !=
            std::toupper(static_cast<unsigned char>(keyword[i]))) {
            return false;
        }
    }
    // The character after the keyword decides: "PARX" does not match "PAR", while "PAR RD" does. A
    // tab does not count as a blank here.
    return text.size() == keyword.size() || text[keyword.size()] == ' ';
}

bool sameWord(std::string_view a, std::string_view b) {
    return a.size() == b.size() && startsWithKeyword(a, b);
}

} // namespace

std::vector<std::string> words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string w; in >> w;)
        out.push_back(w);
    return out;
}

TextCommandTable::TextCommandTable()
    : fallback_([](const TextCommandContext&) { return std::string(kUnknownCommandAnswer); }) {}

void TextCommandTable::add(std::string keyword, TextCommandHandler handler) {
    for (auto& entry : handlers_) {
        if (sameWord(entry.first, keyword)) {
            // Only the handler changes; the entry keeps its place and its first spelling, so no
            // new sort is needed.
            entry.second = std::move(handler);
            return;
        }
    }
    handlers_.emplace_back(std::move(keyword), std::move(handler));
    // Longest first, so that "PAR RD" is tried before "PAR".
    std::stable_sort(handlers_.begin(), handlers_.end(),
                     [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
}

void TextCommandTable::setFallback(TextCommandHandler handler) {
    fallback_ = std::move(handler);
}

std::vector<std::string> TextCommandTable::keywords() const {
    std::vector<std::string> out;
    for (const auto& entry : handlers_) {
        out.push_back(entry.first);
    }
    return out;
}

std::string TextCommandTable::dispatch(DeviceState& device, uint8_t busAddress,
                                       std::string_view command) const {
    for (const auto& [keyword, handler] : handlers_) {
        if (startsWithKeyword(command, keyword)) {
            std::string_view rest = command.substr(keyword.size());
            while (!rest.empty() && rest.front() == ' ') {
                rest.remove_prefix(1);
            }
            // The views borrow from the caller's text and from this table, so a handler must copy
            // what it keeps after it returns.
            return handler(TextCommandContext{device, busAddress, command, keyword, rest});
        }
    }
    // No keyword was cut off, so the whole command, leading blanks included, is passed as the
    // arguments.
    return fallback_(TextCommandContext{device, busAddress, command, {}, command});
}

} // namespace vxsim
