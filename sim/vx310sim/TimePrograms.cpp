/*
 * Converts time programs between SimTimeProgram and key/value text. setTimeProgramKey applies one
 * key at a time and says what it wanted when a value does not parse, while timeProgramKeys writes
 * a program out in the same formats, leaving out unused rows and absent pending values. Keys and
 * section names are read without regard to case. A separate function takes a version number from a
 * firmware text.
 */
#include "sim/vx310sim/TimePrograms.h"

#include <cctype>
#include <cstdio>
#include <sstream>

namespace vxsim {
namespace {

std::string lower(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// std::stoi stops at the first character it cannot use, so comparing used with the length is what
// rejects "12x". Empty or huge text fails as well, and *out is written only on success.
bool number(const std::string& text, int base, int low, int high, int* out) {
    if (text.empty())
        return false;
    try {
        size_t used = 0;
        const int v = std::stoi(text, &used, base);
        if (used != text.size() || v < low || v > high)
            return false;
        *out = v;
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// "hh:mm" or "dd.mm" into two bytes.
bool pair(const std::string& text, char separator, int firstHigh, int secondHigh, uint8_t* first,
          uint8_t* second) {
    // Splits at the first separator; a second one, as in "10:20:30", makes the latter part fail as
    // a number. Both outputs stay as they were unless both parts are in range.
    const size_t at = text.find(separator);
    int a = 0;
    int b = 0;
    if (at == std::string::npos || !number(text.substr(0, at), 10, 0, firstHigh, &a) ||
        !number(text.substr(at + 1), 10, 0, secondHigh, &b))
        return false;
    *first = static_cast<uint8_t>(a);
    *second = static_cast<uint8_t>(b);
    return true;
}

std::string twoDigits(uint8_t a, char separator, uint8_t b) {
    char text[16];
    std::snprintf(text, sizeof text, "%02u%c%02u", unsigned(a), separator, unsigned(b));
    return text;
}

// "Week3" with prefix "week": row index 2 of `rows`.
std::optional<int> rowOf(const std::string& key, const std::string& prefix, int rows) {
    if (key.rfind(prefix, 0) != 0)
        return std::nullopt;
    int n = 0;
    // Rows count from 1 in the text and from 0 in the arrays. "week0", or a number above rows,
    // gives no row, and the key then ends up as unknown.
    if (!number(key.substr(prefix.size()), 10, 1, rows, &n))
        return std::nullopt;
    return n - 1;
}

} // namespace

std::string timeProgramSection(int n) {
    return "TimeProgram Q" + std::to_string(n);
}

std::optional<int> timeProgramNumber(const std::string& section) {
    const std::string s = lower(section);
    const std::string head = "timeprogram q";
    int n = 0;
    if (s.rfind(head, 0) != 0 || !number(s.substr(head.size()), 10, 1, 9, &n))
        return std::nullopt;
    return n;
}

bool setTimeProgramKey(SimTimeProgram& p, const std::string& key, const std::string& value,
                       std::string* why) {
    const std::string k = lower(key);
    std::istringstream in(value);
    std::vector<std::string> w;
    for (std::string word; in >> word;)
        w.push_back(word);
    int n = 0;
    // Returns false so that a failing branch can report and leave in one statement. why may be
    // null, and the message carries the key as the caller spelled it.
    auto bad = [&](const char* what) {
        if (why)
            *why = key + ": " + what;
        return false;
    };
    if (k == "name") {
        // The whole value is taken, since a name may hold blanks that the split into words would
        // lose.
        p.name = value;
    } else if (k == "state") {
        p.stateWord = value;
    } else if (k == "type") {
        if (!number(value, 10, 0, 9, &n))
            return bad("want a digit");
        p.type = n;
    } else if (k == "mode" || k == "timer" || k == "pendingmode" || k == "pendingtimer") {
        if (!number(value, 10, 0, 65535, &n))
            return bad("want 0 to 65535");
        const auto v = static_cast<uint16_t>(n);
        if (k == "mode")
            p.mode = v;
        else if (k == "timer")
            p.timer = v;
        else if (k == "pendingmode")
            p.pendingMode = v;
        else
            p.pendingTimer = v;
    } else if (auto row = rowOf(k, "week", kWeekRows)) {
        SimTimeRow& r = p.week[static_cast<size_t>(*row)];
        int state = 0;
        int days = 0;
        // The word count is tested first, so w[0] to w[2] exist when they are read. "08:30 1 1F"
        // gives hour 8, minute 30, state 1 and days 31 (0x1F).
        if (w.size() != 3 || !pair(w[0], ':', 23, 59, &r.hour, &r.minute) ||
            !number(w[1], 10, 0, 255, &state) || !number(w[2], 16, 0, 255, &days))
            return bad("want hh:mm state daymask(hex)");
        r.state = static_cast<uint8_t>(state);
        r.days = static_cast<uint8_t>(days);
    } else if (auto row = rowOf(k, "special", kSpecialRows)) {
        SimTimeRow& r = p.special[static_cast<size_t>(*row)];
        int state = 0;
        if (w.size() != 2 || !pair(w[0], ':', 23, 59, &r.hour, &r.minute) ||
            !number(w[1], 10, 0, 255, &state))
            return bad("want hh:mm state");
        r.state = static_cast<uint8_t>(state);
    } else if (auto row = rowOf(k, "exception", kExceptionRows)) {
        SimTimeRow& r = p.exceptions[static_cast<size_t>(*row)];
        int state = 0;
        // "24.12 10:00 2" gives day 24, month 12, hour 10, minute 0 and state 2.
        if (w.size() != 3 || !pair(w[0], '.', 31, 12, &r.day, &r.month) ||
            !pair(w[1], ':', 23, 59, &r.hour, &r.minute) || !number(w[2], 10, 0, 255, &state))
            return bad("want dd.mm hh:mm state");
        r.state = static_cast<uint8_t>(state);
    } else {
        return bad("unknown key");
    }
    return true;
}

std::vector<std::pair<std::string, std::string>> timeProgramKeys(const SimTimeProgram& p) {
    std::vector<std::pair<std::string, std::string>> out = {
        {"Name", p.name},
        {"Type", std::to_string(p.type)},
        {"State", p.stateWord},
        {"Mode", std::to_string(p.mode)},
        {"Timer", std::to_string(p.timer)},
    };
    // Presence is tested, not the value, so a pending mode of 0 is still written.
    if (p.pendingMode)
        out.emplace_back("PendingMode", std::to_string(*p.pendingMode));
    if (p.pendingTimer)
        out.emplace_back("PendingTimer", std::to_string(*p.pendingTimer));
    char hex[8];
    for (size_t i = 0; i < p.week.size(); ++i) {
        const SimTimeRow& r = p.week[i];
        // A row is skipped only if all three fields have their unused values. The key keeps the
        // row's own number, so used rows return to the same place when read back, even after a
        // gap.
        if (r.state == kUnusedByte && r.hour == kUnusedByte && r.days == 0)
            continue;
        // Hex to match the base in which setTimeProgramKey reads the mask; the state stays
        // decimal.
        std::snprintf(hex, sizeof hex, "%02X", unsigned(r.days));
        out.emplace_back("Week" + std::to_string(i + 1), twoDigits(r.hour, ':', r.minute) + " " +
                                                             std::to_string(r.state) + " " + hex);
    }
    for (size_t i = 0; i < p.special.size(); ++i) {
        const SimTimeRow& r = p.special[i];
        if (r.state == kUnusedByte && r.hour == kUnusedByte)
            continue;
        out.emplace_back("Special" + std::to_string(i + 1),
                         twoDigits(r.hour, ':', r.minute) + " " + std::to_string(r.state));
    }
    for (size_t i = 0; i < p.exceptions.size(); ++i) {
        const SimTimeRow& r = p.exceptions[i];
        if (r.state == kUnusedByte && r.day == kUnusedByte && r.hour == kUnusedByte)
            continue;
        out.emplace_back("Exception" + std::to_string(i + 1), twoDigits(r.day, '.', r.month) + " " +
                                                                  twoDigits(r.hour, ':', r.minute) +
                                                                  " " + std::to_string(r.state));
    }
    return out;
}

// Packs the three digits into one number: "VX-310 2.4.9" gives 249. Text without a version gives
// 0, as does "0.0.0".
int firmwareVersionNumber(const std::string& text) {
    // The last "d.d.d" of the text.
    for (size_t i = text.size(); i >= 5; --i) {
        // i is the end of a five-character window; stopping at 5 keeps the unsigned at from
        // wrapping and passes over shorter text.
        const size_t at = i - 5;
        auto digit = [&](size_t k) { return std::isdigit(static_cast<unsigned char>(text[k])); };
        // A digit before the window means a longer first number, so "12.4.9" is not read as 2.4.9.
        if (digit(at) && text[at + 1] == '.' && digit(at + 2) && text[at + 3] == '.' &&
            digit(at + 4) && (at == 0 || !digit(at - 1)))
            return (text[at] - '0') * 100 + (text[at + 2] - '0') * 10 + (text[at + 4] - '0');
    }
    return 0;
}

} // namespace vxsim
