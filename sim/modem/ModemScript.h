#pragma once

// The script of the AT modem stand-in: how it answers each command.
//
//   # a comment
//   echo on                      echo every byte received in command mode (default off)
//   ATZ => OK\r\n                a command (without its carriage return) and the answer
//   ATD* => CONNECT 9600\r\n [data]
//                                '*' at the end matches any rest; [data] after the answer
//                                switches to the data line
//   AT&F => [silent]             no answer at all
//   +++ => OK\r\n                the answer to the escape from the data line (default OK\r\n)
//   * => ERROR\r\n               commands are matched in order, without regard to case; a
//                                command that no rule matches gets ERROR\r\n
//
// Answers take \r, \n, \\ and \xHH escapes.

#include <optional>
#include <string>
#include <vector>

namespace atmodem {

struct Rule {
    std::string pattern;
    std::string answer;
    bool silent = false;
    bool data = false; // switch to the data line after answering
};

struct Script {
    bool echo = false;
    std::vector<Rule> rules;

    static std::optional<Script> parse(const std::string& text, std::string* error);
    // The rule for a command (without its carriage return); null when none matches.
    const Rule* find(const std::string& command) const;
};

std::string Unescape(const std::string& text);

} // namespace atmodem
