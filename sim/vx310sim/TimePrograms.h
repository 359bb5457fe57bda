#pragma once

// The controller's time programs, as the time-program editor reads and writes them: up to nine
// programs Q1..Q9, each with 14 weekly rows, 10 special-day rows and 10 exception-calendar rows,
// a control mode and a timer. Unused times and dates are FF FF, unused states 255.
//
// A scenario gives them in one section per program (all keys optional):
//
//   [TimeProgram Q1]
//   Name=Valaistus            the name the program list answers
//   Type=2                    1 two-state, 2 three-state, 3 alarm-sending
//   State=ON                  the word after the name in the program list
//   Mode=0                    the control-mode code (kind * 256 + level)
//   Timer=90                  the timer in minutes
//   Week1=06:30 100 1F        weekly rows 1-14: time, state code, day mask in hex (bit 0 Monday)
//   Special1=08:00 100        special-day rows 1-10: time, state code
//   Exception1=24.12 06:00 0  exception rows 1-10: date, time, state code

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vxsim {

inline constexpr int kWeekRows = 14;
inline constexpr int kSpecialRows = 10;
inline constexpr int kExceptionRows = 10;
inline constexpr uint8_t kUnusedByte = 0xFF;

struct SimTimeRow {
    uint8_t hour = kUnusedByte;
    uint8_t minute = kUnusedByte;
    uint8_t state = kUnusedByte;
    uint8_t days = 0;            // weekly rows
    uint8_t day = kUnusedByte;   // exception rows
    uint8_t month = kUnusedByte; // exception rows
    bool operator==(const SimTimeRow&) const = default;
};

struct SimTimeProgram {
    int number = 1; // 1..9: the program is "Q<number>"
    std::string name;
    int type = 2;
    std::string stateWord = "OFF";
    uint16_t mode = 0;
    uint16_t timer = 0;
    // A mode or timer written on firmware up to 2.3.0 waits here for the restart.
    std::optional<uint16_t> pendingMode;
    std::optional<uint16_t> pendingTimer;
    std::array<SimTimeRow, kWeekRows> week{};
    std::array<SimTimeRow, kSpecialRows> special{};
    std::array<SimTimeRow, kExceptionRows> exceptions{};

    std::string id() const { return "Q" + std::to_string(number); }
    bool operator==(const SimTimeProgram&) const = default;
};

// The section name of a program ("TimeProgram Q1"); the program number of such a name (any
// case), nothing for other sections.
std::string timeProgramSection(int number);
std::optional<int> timeProgramNumber(const std::string& section);

// One key of a program's section; false with the reason for a malformed value or unknown key.
bool setTimeProgramKey(SimTimeProgram& program, const std::string& key, const std::string& value,
                       std::string* why);
// The program's section keys in the form above (rows in use only).
std::vector<std::pair<std::string, std::string>> timeProgramKeys(const SimTimeProgram& program);

// The firmware version number of a type/version text: "VX-310 2.3.0" gives 230; 0 without one.
int firmwareVersionNumber(const std::string& firmwareText);

} // namespace vxsim
