/*
 * Holds the tables of states and control modes, the lookups that filter them or turn codes into
 * texts, and the conversions between packed time or date codes and five-character texts. A new set
 * starts from SetDefaults with no copy of what the controller holds, so ModeOrTimerChanged answers
 * true for its programs. After a read or a successful write the caller runs KeepAsOnDevice, and
 * from then on edits are found by comparison with that copy.
 */
#include "scheduler/TimeProgram.h"

#include <algorithm>

namespace scheduler {

// ListMask adds up kWeekList 1, kSpecialList 2 and kExceptionList 4, so 7 means the three lists
// and 4 the exception list alone. TypeMask 3 means alarm programs and other types alike.
const std::array<StateEntry, 20> StateTable = {{
    {"--", 255, 7, 3},         {"OFF", 0, 7, 1},
    {"PUOLI", 50, 7, 1},       {"ON", 100, 7, 1},
    {"MA", 246, 4, 3},         {"TI", 247, 4, 3},
    {"KE", 248, 4, 3},         {"TO", 249, 4, 3},
    {"PE", 250, 4, 3},         {"LA", 251, 4, 3},
    {"SU", 252, 4, 3},         {"EP", 253, 4, 3},
    {"AUTO", 254, 4, 3},       {"Nro 1", 25, 7, 2},
    {"Nro 2", 51, 7, 2},       {"Nro 3", 101, 7, 2},
    {"Nro 1 ja 2", 75, 7, 2},  {"Nro 1 ja 3", 125, 7, 2},
    {"Nro 2 ja 3", 150, 7, 2}, {"Nro 1,2 ja 3", 175, 7, 2},
}};

const std::array<TProgMode, 7> ProgModes = {{
    {"Auto", 0},
    {"Ajastin OFF", 256},
    {"Ajastin PUOLI", 306},
    {"Ajastin ON", 356},
    {"Jatkuva OFF", 512},
    {"Jatkuva PUOLI", 562},
    {"Jatkuva ON", 612},
}};

namespace {
constexpr uint8_t kHalf = 50;
constexpr int kModeLevelHalf = 50;
} // namespace

std::optional<int> TTimeProgram::Number() const {
    if (Id.size() != 2 || Id[0] != 'Q' || Id[1] < '1' || Id[1] > '9')
        return std::nullopt;
    return Id[1] - '0';
}

bool TTimeProgram::ModeOrTimerChanged() const {
    // An unknown controller state counts as changed, and the || keeps an empty OnDevice from being
    // dereferenced.
    return !OnDevice || *OnDevice != ModeAndTimer{Mode, TimerMinutes};
}

void KeepAsOnDevice(TProgramSet& set) {
    for (int i = 0; i < std::clamp(set.count, 0, kMaxPrograms); ++i) {
        TTimeProgram& p = set.programs[static_cast<size_t>(i)];
        p.OnDevice = ModeAndTimer{p.Mode, p.TimerMinutes};
        p.Changed = 0;
    }
}

std::vector<StateEntry> StatesOffered(uint8_t type, uint8_t list) {
    const uint8_t typeMask = type == kAlarmProgram ? kAlarmType : kNotAlarmType;
    std::vector<StateEntry> out;
    for (const StateEntry& s : StateTable) {
        if ((s.ListMask & list) == 0 || (s.TypeMask & typeMask) == 0)
            continue;
        if (type == kTwoStateProgram && s.Code == kHalf)
            continue;
        out.push_back(s);
    }
    return out;
}

std::vector<TProgMode> ModesOffered(uint8_t type) {
    std::vector<TProgMode> out;
    if (type == kAlarmProgram)
        return out;
    // The low byte of a mode is its level: 306 % 256 and 562 % 256 are both 50, so the two PUOLI
    // modes drop out for a two-state program.
    for (const TProgMode& m : ProgModes)
        if (type != kTwoStateProgram || m.Code % 256 != kModeLevelHalf)
            out.push_back(m);
    return out;
}

std::optional<std::string> ModeText(uint16_t code) {
    if (code < 256)
        return std::string(ProgModes[0].Text);
    for (const TProgMode& m : ProgModes)
        if (m.Code == code)
            return std::string(m.Text);
    return std::nullopt;
}

std::optional<std::string> StateText(uint8_t code) {
    for (const StateEntry& s : StateTable)
        if (s.Code == code)
            return std::string(s.Text);
    return std::nullopt;
}

void SetHeaderDefaults(FileHeader& header) {
    header.DeviceId = "VX01";
    header.ServiceCode = "4826";
    header.Owner.clear();
    header.Address.clear();
    header.Master = 1;
    header.BusAddress = 0;
}

void SetDefaults(TProgramSet& set, FileHeader& header) {
    set = TProgramSet{};
    SetHeaderDefaults(header);
}

namespace {

std::string TwoBytesText(int32_t code, char separator) {
    const int high = (code >> 8) & 255;
    const int low = code & 255;
    // Position 2 keeps the separator, since only the four digit positions are overwritten.
    std::string text(5, separator);
    // The % 10 keeps a byte above 99 to one digit: 255 / 10 is 25, which gives '5' here.
    text[0] = static_cast<char>('0' + (high / 10) % 10);
    text[1] = static_cast<char>('0' + high % 10);
    text[3] = static_cast<char>('0' + (low / 10) % 10);
    text[4] = static_cast<char>('0' + low % 10);
    return text;
}

int DigitAt(const std::string& text, size_t position) {
    const char c = position < text.size() ? text[position] : '0';
    return c - '0';
}

int32_t TwoBytesCode(const std::string& text) {
    const int high = DigitAt(text, 0) * 10 + DigitAt(text, 1);
    const int low = DigitAt(text, 3) * 10 + DigitAt(text, 4);
    // "06:30" gives 6 * 256 + 30 = 1566 and "24.12" gives 24 * 256 + 12 = 6156; position 2 is not
    // looked at.
    return high * 256 + low;
}

} // namespace

std::string TimeCodeToText(int32_t code) {
    return TwoBytesText(code, ':');
}

int32_t TimeTextToCode(const std::string& text) {
    return TwoBytesCode(text);
}

std::string DateCodeToText(int32_t code) {
    return TwoBytesText(code, '.');
}

int32_t DateTextToCode(const std::string& text) {
    return TwoBytesCode(text);
}

} // namespace scheduler
