/*
 * Parses a text of modem rules, one "pattern => answer" per line, and finds the rule for a
 * command. Each answer loses its trailing markers before its escapes are decoded. Rules keep the
 * order of the text and the first match wins, so a specific pattern has to stand above a wildcard
 * that covers it.
 */
#include "sim/modem/ModemScript.h"

#include <cctype>
#include <cstdlib>
#include <sstream>

namespace atmodem {

namespace {

std::string Trim(const std::string& text) {
    size_t b = 0, e = text.size();
    while (b < e && std::isspace(static_cast<unsigned char>(text[b])))
        ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(text[e - 1])))
        --e;
    return text.substr(b, e - b);
}

bool EqualNoCase(char a, char b) {
    return std::toupper(static_cast<unsigned char>(a)) ==
           std::toupper(static_cast<unsigned char>(b));
}

// Only a '*' at the end is a wildcard: "ATD*" matches "atd123" and also plain "ATD". Elsewhere it
// is an ordinary character.
bool Matches(const std::string& pattern, const std::string& command) {
    if (!pattern.empty() && pattern.back() == '*') {
        const size_t n = pattern.size() - 1;
        if (command.size() < n)
            return false;
        for (size_t i = 0; i < n; ++i)
            if (!EqualNoCase(pattern[i], command[i]))
                return false;
        return true;
    }
    if (pattern.size() != command.size())
        return false;
    for (size_t i = 0; i < pattern.size(); ++i)
        if (!EqualNoCase(pattern[i], command[i]))
            return false;
    return true;
}

bool TakeSuffix(std::string& text, const std::string& suffix) {
    if (text.size() < suffix.size() ||
        text.compare(text.size() - suffix.size(), suffix.size(), suffix) != 0)
        return false;
    // Trimming again lets a further marker before this one be found at the end.
    text = Trim(text.substr(0, text.size() - suffix.size()));
    return true;
}

} // namespace

std::string Unescape(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // A backslash that ends the text has nothing to escape and is kept.
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const char c = text[++i];
        if (c == 'r')
            out += '\r';
        else if (c == 'n')
            out += '\n';
        else if (c == 'x' && i + 2 < text.size()) {
            // Needs two characters after the x: \x41 gives 'A', while \x4 at the end of the text
            // falls to the last branch and gives "x4".
            out += static_cast<char>(std::strtol(text.substr(i + 1, 2).c_str(), nullptr, 16));
            i += 2;
        } else
            out += c;
    }
    return out;
}

std::optional<Script> Script::parse(const std::string& text, std::string* error) {
    Script script;
    std::istringstream in(text);
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        line = Trim(line);
        if (line.empty() || line[0] == '#')
            continue;
        // Applies to the whole script wherever it stands; the last such line decides.
        if (line == "echo on" || line == "echo off") {
            script.echo = line == "echo on";
            continue;
        }
        // Splits at the first arrow, so an answer may contain "=>" itself.
        const size_t arrow = line.find("=>");
        if (arrow == std::string::npos) {
            if (error)
                *error = "line " + std::to_string(number) + ": no \"=>\" in \"" + line + "\"";
            return std::nullopt;
        }
        Rule rule;
        rule.pattern = Trim(line.substr(0, arrow));
        std::string answer = Trim(line.substr(arrow + 2));
        // The order counts: "OK [silent] [data]" sets both flags, but with the markers swapped
        // "[data]" stays in the answer.
        rule.data = TakeSuffix(answer, "[data]");
        rule.silent = TakeSuffix(answer, "[silent]");
        // Decoded after the trimming, so an escaped \r or \n at either end survives.
        rule.answer = Unescape(answer);
        script.rules.push_back(rule);
    }
    return script;
}

// The pointer leads into rules and holds only until that list changes; null means no rule matched.
const Rule* Script::find(const std::string& command) const {
    for (const Rule& rule : rules)
        if (Matches(rule.pattern, command))
            return &rule;
    return nullptr;
}

} // namespace atmodem
