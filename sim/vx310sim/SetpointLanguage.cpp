/*
 * Answers the controller's text commands that read and change function settings, measurement
 * limits and relay setpoints, all held in the ControllerState passed in. Reads list the state as
 * entries and go through part(), which cuts them into numbered pages; writes check the whole
 * request first and change the state only if all of it is acceptable. A refused write gets a
 * "Virhe!" text and leaves the state as it was. For the MITTA texts, isAdjustableWrite tells
 * whether writeAdjustable is the one to handle them.
 */
#include "sim/vx310sim/SetpointLanguage.h"

#include "sim/vx310sim/ControllerLanguage.h"

#include <cctype>
#include <optional>
#include <sstream>

namespace vxsim {

namespace {

// The letters \xC4 and \xD6 are single bytes and are searched for byte by byte, so a request in
// UTF-8 would not match.
const std::string kRelease = "P\xC4\xC4ST\xD6HID=";
const std::string kInvert = "INVERTOINTI=";
const std::string kPartEnd = " / ";

std::string trimmed(const std::string& text) {
    size_t begin = text.find_first_not_of(' ');
    if (begin == std::string::npos) {
        return "";
    }
    return text.substr(begin, text.find_last_not_of(' ') - begin + 1);
}

// An optional minus, digits and at most one point, with at least one digit: "-5", "5." and ".5"
// pass, while "", "-", "." and "1.2.3" do not.
bool isNumber(const std::string& text) {
    size_t i = text.empty() || text[0] != '-' ? 0 : 1;
    bool digit = false;
    bool point = false;
    for (; i < text.size(); ++i) {
        if (std::isdigit(static_cast<unsigned char>(text[i]))) {
            digit = true;
        } else if (text[i] == '.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    return digit;
}

std::optional<int> wholeNumber(const std::string& text) {
    // Six digits at most, so stoi cannot overflow; a sign is refused by the loop below.
    if (text.empty() || text.size() > 6) {
        return std::nullopt;
    }
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c))) {
            return std::nullopt;
        }
    }
    return std::stoi(text);
}

std::string part(const std::string& head, const std::vector<std::string>& entries, int n,
                 size_t pageLength, bool markContinued, const std::string& emptyText) {
    // The page limit is lowered by the 3 characters of " / ", which is added after the split: with
    // a pageLength of 160, pages are made for 157.
    auto pages =
        controllerPages(head, entries, " ", pageLength - kPartEnd.size(), markContinued, emptyText);
    // Parts are numbered from 0. A number outside the pages gets "#NA" without the closing " / ".
    if (n < 0 || static_cast<size_t>(n) >= pages.size()) {
        return head + "#NA";
    }
    return pages[static_cast<size_t>(n)] + kPartEnd;
}

// "N=V N=V" onto a group: every name must be there and every value fit, else nothing changes.
std::optional<std::string> applyValues(SimSettingGroup& group, const std::string& items) {
    // Works on a copy that replaces the group's settings only after the last item, so in "A=1 B=x"
    // a refused B also leaves A unchanged. The return value is the refused item, or nothing on
    // success. A name given twice keeps its last value.
    std::vector<SimSetting> changed = group.settings;
    std::istringstream in(items);
    for (std::string item; in >> item;) {
        size_t equals = item.find('=');
        std::string name = item.substr(0, equals);
        SimSetting* target = nullptr;
        for (auto& s : changed) {
            if (s.name == name) {
                target = &s;
            }
        }
        // An item without '=' gets an empty value here and is refused below; its whole text served
        // as the name.
        std::string value = equals == std::string::npos ? "" : item.substr(equals + 1);
        // The present value decides what may replace it: a number takes only a number, other text
        // takes anything that isn't empty. An unknown name has no present value and is refused in
        // the same test.
        bool numeric = isNumber(target ? target->value : "");
        if (!target || value.empty() || (numeric && !isNumber(value))) {
            return item;
        }
        target->value = value;
    }
    group.settings = changed;
    return std::nullopt;
}

std::vector<std::string> entriesOf(const SimSettingGroup& group) {
    std::vector<std::string> entries;
    for (const auto& s : group.settings) {
        entries.push_back(simSettingText(s));
    }
    return entries;
}

// k counts from 1, as in the text, and must lie within 1 to kSimRelayCount, because it indexes the
// relays as k - 1.
std::string relayText(const ControllerState& state, int k) {
    const SimRelay& r = state.relays[static_cast<size_t>(k - 1)];
    return "R" + std::to_string(k) + " : " + kRelease + std::to_string(r.delay) + " " + kInvert +
           std::to_string(r.invert);
}

std::string writeRelay(ControllerState& state, const std::string& arguments) {
    // The digits between the 'R' and the first blank: "R2 : ..." has its blank at position 2, so
    // one character, "2", is taken. relayShape has made sure that the text is long enough.
    auto k = wholeNumber(arguments.substr(1, arguments.find(' ') - 1));
    size_t release = arguments.find(kRelease);
    size_t invert = arguments.find(kInvert);
    // The release label must come before the invert label, because the delay is cut out from
    // between them and the length would otherwise be wrong.
    if (!k || *k < 1 || *k > kSimRelayCount || release == std::string::npos ||
        invert == std::string::npos || invert < release) {
        return "Virhe! MITTA: " + arguments;
    }
    std::string delayText =
        trimmed(arguments.substr(release + kRelease.size(), invert - release - kRelease.size()));
    auto delay = wholeNumber(delayText);
    auto inverted = wholeNumber(trimmed(arguments.substr(invert + kInvert.size())));
    if (!delay || !inverted || *inverted > 1) {
        return "Virhe! MITTA: " + arguments;
    }
    // Reached only with both values valid, so a relay isn't left half changed. The answer is then
    // built from the stored state, in the form the relay page uses.
    state.relays[static_cast<size_t>(*k - 1)] = {*delay, *inverted};
    return "MITTA: " + relayText(state, *k);
}

// Only enough to tell a relay line from a measurement line. The relay's number and values are
// checked in writeRelay, which can then answer with an error.
bool relayShape(const std::string& arguments) {
    return arguments.size() > 3 && arguments[0] == 'R' &&
           std::isdigit(static_cast<unsigned char>(arguments[1])) &&
           arguments.find(kRelease) != std::string::npos;
}

// The designer names a measurement with "M<n>: name =0": a blank before the last '='.
bool measurementNameShape(const std::string& arguments) {
    // "M3: name =0" has a blank before its last '=' and counts as naming; "M3: LOW=5" does not.
    // The test for equals > 0 protects the look at the character before it.
    size_t equals = arguments.rfind('=');
    return equals != std::string::npos && equals > 0 && arguments[equals - 1] == ' ';
}

} // namespace

std::string codeRefusedAnswer(const std::string& head) {
    return head + "Virhe! Huoltokoodi: v\xE4\xE4r\xE4";
}

std::string settingsPart(ControllerState& state, const std::string& function, int n, bool codeGiven,
                         bool codeRight) {
    // A request without a code is let through; only a code that was given and is wrong stops it.
    if (codeGiven && !codeRight) {
        return codeRefusedAnswer("ASET: ");
    }
    const std::string head = "ASET " + function + ": ";
    const SimSettingGroup* group = state.findSettings(function);
    if (!group) {
        // An unknown function reads like an empty one: part 0 says there are no settings and later
        // parts give "#NA".
        return n == 0 ? head + "Ei asetuksia" : head + "#NA";
    }
    return part(head, entriesOf(*group), n, state.pageLength, false, "Ei asetuksia");
}

std::string writeSettings(ControllerState& state, const std::string& arguments) {
    size_t colon = arguments.find(':');
    // Without a colon the whole text becomes the function name, so the error can still quote it.
    std::string function = trimmed(arguments.substr(0, colon));
    SimSettingGroup* group = state.findSettings(function);
    if (colon == std::string::npos || !group) {
        return "Virhe! ASET: " + function;
    }
    if (auto refused = applyValues(*group, arguments.substr(colon + 1))) {
        return "Virhe! ASET: " + function + ": " + *refused;
    }
    return "ASET " + function + ": Muutettu";
}

std::string measurementPart(ControllerState& state, int n) {
    std::vector<std::string> entries;
    for (const auto& group : state.measurements) {
        // One entry per channel: its name, a colon, its settings with a blank before each, and a
        // closing slash. Unlike the settings and relay lists, this one asks for continued entries
        // to be marked.
        std::string entry = group.name + ":";
        for (const auto& s : group.settings) {
            entry += " " + simSettingText(s);
        }
        entries.push_back(entry + "/");
    }
    return part("MITT: ", entries, n, state.pageLength, true, "Ei mittauksia");
}

std::string relayPart(ControllerState& state, int n) {
    std::vector<std::string> entries;
    for (int k = 1; k <= kSimRelayCount; ++k) {
        entries.push_back(relayText(state, k) + "/");
    }
    return part("MITT R: ", entries, n, state.pageLength, false, "");
}

// The relay test comes first, so a relay line is claimed even if its last '=' has a blank before
// it and looks like naming.
bool isAdjustableWrite(const std::string& arguments) {
    return relayShape(arguments) ||
           (arguments.find(':') != std::string::npos && !measurementNameShape(arguments));
}

// Expects text that isAdjustableWrite has accepted, so a line that isn't a relay's has a colon to
// split at. Relays are tested first here as well, since their lines may contain a colon too.
std::string writeAdjustable(ControllerState& state, const std::string& arguments) {
    if (relayShape(arguments)) {
        return writeRelay(state, arguments);
    }
    size_t colon = arguments.find(':');
    std::string channel = trimmed(arguments.substr(0, colon));
    SimSettingGroup* group = state.findMeasurements(channel);
    if (!group) {
        return "Virhe! MITTA: " + channel;
    }
    if (auto refused = applyValues(*group, arguments.substr(colon + 1))) {
        return "Virhe! MITTA: " + channel + ": " + *refused;
    }
    // Repeats all the channel's settings as now stored, not just the changed ones, whereas
    // writeSettings only confirms the change.
    std::string answer = "MITTA: " + channel + ":";
    for (const auto& s : group->settings) {
        answer += " " + simSettingText(s);
    }
    return answer;
}

} // namespace vxsim
