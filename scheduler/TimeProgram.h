#pragma once

// The time-program model: one program (TTimeProgram), the set of nine, the state and mode codes
// with their texts, the packed time and date codes, and the device data (FileHeader) that
// travels with a set. Texts are Windows-1252 bytes, one byte per character.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace scheduler {

inline constexpr int kMaxPrograms = 9;
inline constexpr int kWeekRows = 14;
inline constexpr int kSpecialRows = 10;
inline constexpr int kExceptionRows = 10;
inline constexpr size_t kMaxIdLength = 4;
inline constexpr size_t kMaxNameLength = 50;
inline constexpr size_t kMaxHeaderCode = 4;   // DeviceId, ServiceCode
inline constexpr size_t kMaxHeaderText = 255; // Owner, Address

inline constexpr uint8_t kUnusedState = 255;

// Program types.
inline constexpr uint8_t kTwoStateProgram = 1;
inline constexpr uint8_t kThreeStateProgram = 2;
inline constexpr uint8_t kAlarmProgram = 3;

// A program's control mode and timer as the controller holds them.
struct ModeAndTimer {
    uint16_t Mode = 0;
    uint16_t TimerMinutes = 0;
    bool operator==(const ModeAndTimer&) const = default;
};

struct TTimeProgram {
    std::string Id;   // "Q1".."Q9"
    std::string Name; // at most 50 characters
    uint8_t Type = 0;
    uint16_t Mode = 0;
    uint16_t TimerMinutes = 0;
    uint8_t Changed = 0;
    std::array<std::string, kWeekRows> WeekTimes{};
    std::array<uint8_t, kWeekRows> WeekStates{};
    std::array<uint8_t, kWeekRows> WeekDays{};
    std::array<std::string, kSpecialRows> SpecialTimes{};
    std::array<uint8_t, kSpecialRows> SpecialStates{};
    std::array<std::string, kExceptionRows> ExceptionDates{};
    std::array<std::string, kExceptionRows> ExceptionTimes{};
    std::array<uint8_t, kExceptionRows> ExceptionStates{};
    // Mode and timer at the last read from the controller or the last successful write to it;
    // none for a record of a new set or of a file, which the controller may not hold. Not
    // stored in files.
    std::optional<ModeAndTimer> OnDevice;

    // `Mode` or `TimerMinutes` differ from what the controller holds (or that is not known).
    bool ModeOrTimerChanged() const;
    // The program's number 1..9 from "Q1".."Q9"; nothing for any other Id.
    std::optional<int> Number() const;
    bool operator==(const TTimeProgram&) const = default;
};

struct TProgramSet {
    std::array<TTimeProgram, kMaxPrograms> programs{};
    int count = 0;
    bool operator==(const TProgramSet&) const = default;
};

// After a read from the controller or a successful write to it: the programs in use now hold
// what the controller holds, so their `Changed` is 0 until mode or timer are edited.
void KeepAsOnDevice(TProgramSet& set);

// Which lists and program types a state is offered for.
inline constexpr uint8_t kWeekList = 1;
inline constexpr uint8_t kSpecialList = 2;
inline constexpr uint8_t kExceptionList = 4;
inline constexpr uint8_t kNotAlarmType = 1; // any type other than 3
inline constexpr uint8_t kAlarmType = 2;

struct StateEntry {
    const char* Text;
    uint8_t Code;
    uint8_t ListMask;
    uint8_t TypeMask;
};

// The 20 states in the order of the page's lists.
extern const std::array<StateEntry, 20> StateTable;

struct TProgMode {
    const char* Text;
    uint16_t Code;
};

// The seven control modes in the order of the page's list.
extern const std::array<TProgMode, 7> ProgModes;

// The states a list offers to a program of `type` (two-state programs get no "PUOLI"; types
// other than 1-3 are treated as 2).
std::vector<StateEntry> StatesOffered(uint8_t type, uint8_t list);
// The modes a program of `type` is offered (two-state: no "PUOLI" modes; alarm-sending: none).
std::vector<TProgMode> ModesOffered(uint8_t type);
// The text of a mode code; below 256 is "Auto" whatever the low byte. Nothing for a code that
// is not in the table.
std::optional<std::string> ModeText(uint16_t code);
std::optional<std::string> StateText(uint8_t code);

struct FileHeader {
    std::string DeviceId;    // at most 4 characters
    std::string ServiceCode; // at most 4 characters
    std::string Owner;       // at most 255 characters
    std::string Address;     // at most 255 characters
    uint8_t Master = 0;
    uint8_t Unused523 = 0;
    int16_t BusAddress = 0;
    std::array<uint8_t, 2> Unused526{};
    int32_t FirmwareVersion = 0; // 230 for 2.3.0

    bool operator==(const FileHeader&) const = default;
};

// "VX01", "4826", empty owner and address, master, bus address 0; the firmware version and the
// unused bytes keep what they held.
void SetHeaderDefaults(FileHeader& header);
// Empties all nine records, count 0, and the header defaults.
void SetDefaults(TProgramSet& set, FileHeader& header);

// Time code = hour * 256 + minute; date code = day * 256 + month. The texts keep the last two
// digits of each byte (0xFFFF gives "55:55"). Text to code reads characters 1-2 and 4-5 as
// digits (a missing character counts as '0'); the page checks the texts before.
std::string TimeCodeToText(int32_t code);
int32_t TimeTextToCode(const std::string& text);
std::string DateCodeToText(int32_t code);
int32_t DateTextToCode(const std::string& text);

} // namespace scheduler
