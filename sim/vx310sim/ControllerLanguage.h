#pragma once

// The controller's answers to the designer's conversations: "ACO" commands (entities, entity and
// program lists, bus devices, measurement names and status points, general information, alarm
// list, protection, clock), "PAR RD"/"PAR WR", "485 INFO"/"BICT"/"STAT" and "IARC QV". Commands and
// answers are Windows-1252 text; device letter codes in a command are read as their letters.
//
// ACO commands have the form  ACO [page ][code ]KEYWORD[: arguments]  or  ACO code <mark>entity.
// Keywords match without regard to case and may be shortened (MITTA, SUOJA, häl.num).

#include "sim/vx310sim/ControllerState.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vxsim {

struct ControllerAnswer {
    std::string text;
    // false: the answer goes out without its terminating zero byte (a busy controller echoing
    // the command it has not carried out yet)
    bool terminated = true;
    bool operator==(const ControllerAnswer&) const = default;
};

// The answer to one command; nothing when the command is none of those above.
std::optional<ControllerAnswer> answerControllerCommand(ControllerState& state,
                                                        std::string_view command);

// A list as the controller pages it: page 0 starts with the head, a page with a successor ends
// in " ...jatkuu..." and, with markContinued, a continued page starts with the head and
// "...jatkuu... ". No page is longer than pageLength characters. An empty list is one page of
// the head and emptyText.
std::vector<std::string> controllerPages(const std::string& head,
                                         const std::vector<std::string>& entries,
                                         const std::string& separator, size_t pageLength,
                                         bool markContinued, const std::string& emptyText);

// Device letter codes (the GSM 03.38 places of Ä Ö ä ö Å å and '_') to Windows-1252 and back.
std::string fromDeviceLetters(std::string_view text);
std::string toDeviceLetters(std::string_view text);

} // namespace vxsim
