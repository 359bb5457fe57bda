/*
 * Holds what the simulated controller knows, fills it from a scenario file and writes it out again
 * in the same sections and keys. Loading checks each value and stops at the first bad one with a
 * message naming the file and usually the key, and what was read before that point stays in the
 * object. The lookups hand out pointers into the state's own vectors, which stay good only until
 * the vector changes. The clock is kept as an offset to the host's local time, so it runs on
 * without being updated.
 */
#include "sim/vx310sim/ControllerState.h"

#include "platform/Profile.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>
#include <sstream>

namespace vxsim {

namespace {

// Takes off blanks and control characters, tabs and line ends included. The cast matters: where
// char is signed, a Windows-1252 letter such as 0xE4 is negative and would count as a blank.
std::string trimmed(const std::string& text) {
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && static_cast<unsigned char>(text[begin]) <= ' ') {
        ++begin;
    }
    while (end > begin && static_cast<unsigned char>(text[end - 1]) <= ' ') {
        --end;
    }
    return text.substr(begin, end - begin);
}

// Used to compare section, key and device names without regard to case. It goes byte by byte, and
// in the standard "C" locale only A to Z change, so accented letters are left as they are.
std::string lower(std::string text) {
    for (char& c : text) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

bool parseInt(const std::string& text, int* value) {
    // Nine digits make at most 999999999, which fits a 32-bit int, so std::stoi cannot throw.
    // Signs and blanks are refused by the loop below, and on failure *value is left untouched.
    if (text.empty() || text.size() > 9) {
        return false;
    }
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c))) {
            return false;
        }
    }
    *value = std::stoi(text);
    return true;
}

// Returns false in each case, so a caller can report and leave in one statement. The caller may
// pass a null error when it does not want the text.
bool fail(std::string* error, const std::string& path, const std::string& what) {
    if (error) {
        *error = path + ": " + what;
    }
    return false;
}

// "VO-01 Name=CODE" into its three parts.
std::optional<SimEntity> parseEntityLine(const std::string& line) {
    // Splits at the first blank and the first "=". In "VO-01 Valot=M1F01" these are at 5 and 11,
    // which gives the long name 5 characters from position 6. The long name may therefore hold
    // blanks but no "=", and an "=" before the blank is refused.
    size_t blank = line.find(' ');
    size_t equals = line.find('=');
    if (blank == std::string::npos || equals == std::string::npos || equals < blank) {
        return std::nullopt;
    }
    return SimEntity{line.substr(0, blank), line.substr(blank + 1, equals - blank - 1),
                     line.substr(equals + 1)};
}

std::optional<SimTransfer> parseTransfer(const std::string& text) {
    SimTransfer t;
    // Catches anything behind the fourth number. "1.5:255.56" converts four items, "1.5:255.56x"
    // five and "1.5:255" three, so only an exact four is a complete transfer.
    char tail = 0;
    if (std::sscanf(text.c_str(), "%d.%d:%d.%d%c", &t.sourceAddress, &t.sourceNV, &t.targetAddress,
                    &t.targetNV, &tail) != 4) {
        return std::nullopt;
    }
    return t;
}

// Serves both directions, name to kind and kind to name. The names must stay in lower case,
// because entityRefusalFromName lowers only the text it is given.
const std::pair<const char*, EntityRefusal> kRefusalNames[] = {
    {"taken", EntityRefusal::Taken},     {"invalid", EntityRefusal::Invalid},
    {"badname", EntityRefusal::BadName}, {"code", EntityRefusal::Code},
    {"unused", EntityRefusal::Unused},   {"lost", EntityRefusal::Lost},
};

// The sections with fixed names that load reads. The channel section and the numbered time program
// sections are tested separately in isControllerSection, and a new section has to be added here as
// well as in load.
const char* const kControllerSections[] = {"Controller",
                                           "Entities",
                                           "Refusals",
                                           "MeasurementNames",
                                           "BusDevices",
                                           "Transfers",
                                           "StatusPoints",
                                           "AlarmNumbers",
                                           "Parameters",
                                           "Settings",
                                           "AdjustableMeasurements",
                                           "Relays"};

// Writes one line per group with its settings parted by single blanks. The reader splits at
// blanks, so a name, value or unit containing one would come back as two items.
void writeGroups(std::ostringstream& out, const char* section,
                 const std::vector<SimSettingGroup>& groups) {
    out << "[" << section << "]\r\n";
    for (const auto& g : groups) {
        out << g.name << "=";
        for (size_t i = 0; i < g.settings.size(); ++i) {
            out << (i ? " " : "") << simSettingText(g.settings[i]);
        }
        out << "\r\n";
    }
}

bool readGroups(const platform::Profile& profile, const char* section,
                std::vector<SimSettingGroup>& groups, const std::string& path, std::string* error) {
    for (const auto& key : profile.keys(section)) {
        // The key comes from this same profile and section, so its value is there to be read. An
        // empty value is accepted and gives a group without settings, while a single malformed
        // item refuses the whole line.
        auto settings = parseSimSettings(*profile.value(section, key));
        if (!settings || key.empty()) {
            return fail(error, path,
                        std::string("[") + section + "] " + key + ": want name=value[unit] ...");
        }
        // Groups are added to those already there, so loading into a state that has groups extends
        // the list and does not replace it.
        groups.push_back({key, *settings});
    }
    return true;
}

} // namespace

// Tells whether a section of a scenario file belongs to the controller state. Upper and lower case
// count as the same.
bool isControllerSection(const std::string& section) {
    if (lower(section) == "channel" || timeProgramNumber(section)) {
        return true;
    }
    for (const char* name : kControllerSections) {
        if (lower(section) == lower(name)) {
            return true;
        }
    }
    return false;
}

const char* entityRefusalName(EntityRefusal refusal) {
    for (const auto& [text, kind] : kRefusalNames) {
        if (kind == refusal) {
            return text;
        }
    }
    // Reached only for a value that has no row in the table. Written to a scenario, "?" would be
    // refused when loaded.
    return "?";
}

// Writes the state as scenario text with CR LF line ends. The keys and the order of values on a
// line must match what load expects, so a change in one needs the same change in the other. The
// clock offset is not written, so a reloaded state does not get it from this text.
std::string controllerStateText(const ControllerState& s) {
    std::ostringstream out;
    const char* end = "\r\n";
    out << "[Controller]" << end << "ServiceCode=" << s.serviceCode << end
        << "DeviceId=" << s.deviceId << end << "Pin=" << s.pin << end << "Serial=" << s.serial
        << end << "OwnerName=" << s.ownerName << end << "OwnerAddress=" << s.ownerAddress << end
        << "Dip=" << s.dip << end << "PageLength=" << s.pageLength << end
        << "BusyEcho=" << s.busyEcho << end << "SmsCentreName=" << s.smsCentre.name << end
        << "SmsCentreNumber=" << s.smsCentre.number << end << "ReadOnlyParameters=";
    for (int n : s.readOnlyParameters) {
        // The elements of a set are unique, so being equal to the first one means being the first
        // one, and only the others get a blank in front.
        out << (n == *s.readOnlyParameters.begin() ? "" : " ") << n;
    }
    out << end << "RefusedWrites=";
    for (const auto& keyword : s.refusedWrites) {
        out << (keyword == *s.refusedWrites.begin() ? "" : " ") << keyword;
    }
    out << end << "[Entities]" << end;
    for (size_t i = 0; i < s.entities.size(); ++i) {
        // The number before "=" only makes the key unique. Loading does not look at it and keeps
        // the order in which the profile lists the keys.
        out << i + 1 << "=" << s.entities[i].line() << end;
    }
    out << "[Refusals]" << end;
    for (const auto& [name, refusal] : s.refusals) {
        out << name << "=" << entityRefusalName(refusal) << end;
    }
    out << "[MeasurementNames]" << end;
    for (const auto& [n, name] : s.measurementNames) {
        out << "M" << n << "=" << name << end;
    }
    for (const auto& [n, name] : s.busPointNames) {
        out << "B" << n << "=" << name << end;
    }
    out << "[BusDevices]" << end;
    for (const auto& d : s.busDevices) {
        // The name comes last because it may contain blanks, and the reader takes everything after
        // the model as the name.
        out << d.id << "=" << d.address << " " << d.model << " " << d.name << end;
    }
    out << "[Transfers]" << end;
    for (size_t i = 0; i < s.transfers.size(); ++i) {
        const auto& t = s.transfers[i];
        out << i + 1 << "=" << t.sourceAddress << "." << t.sourceNV << ":" << t.targetAddress << "."
            << t.targetNV << end;
    }
    out << "[StatusPoints]" << end;
    for (int k = 0; k < kStatusPointCount; ++k) {
        const auto& p = s.statusPoints[static_cast<size_t>(k)];
        // Index k stands for point B(kFirstStatusPoint + k). The four values are parted by blanks,
        // in the order in which load extracts them.
        out << "B" << kFirstStatusPoint + k << "=" << p.invert << " " << p.nvIndex << " "
            << p.bitNumber << " " << p.fCode << end;
    }
    out << "[AlarmNumbers]" << end;
    for (size_t i = 0; i < s.alarmNumbers.size(); ++i) {
        // Name first and number last, since the reader splits at the last blank. The name may hold
        // blanks, the number may not.
        out << i + 1 << "=" << s.alarmNumbers[i].name << " " << s.alarmNumbers[i].number << end;
    }
    out << "[Parameters]" << end;
    for (const auto& [n, value] : s.parameters) {
        out << n << "=" << value << end;
    }
    writeGroups(out, "Settings", s.settings);
    writeGroups(out, "AdjustableMeasurements", s.measurements);
    out << "[Relays]" << end;
    for (int k = 0; k < kSimRelayCount; ++k) {
        const SimRelay& r = s.relays[static_cast<size_t>(k)];
        out << "R" << k + 1 << "=" << r.delay << " " << r.invert << end;
    }
    // Each time program becomes a section of its own. The section name and the keys come from
    // shared helpers, and timeProgramNumber has to recognise the name when the text is loaded.
    for (const SimTimeProgram& p : s.timePrograms) {
        out << "[" << timeProgramSection(p.number) << "]" << end;
        for (const auto& [key, value] : timeProgramKeys(p)) {
            out << key << "=" << value << end;
        }
    }
    // The flags are bools and go out as 0 or 1, the only values that loading accepts for them.
    out << "[Channel]" << end << "Busy=" << s.channel.busy << end << "Silent=" << s.channel.silent
        << end << "Unterminated=" << s.channel.unterminated << end
        << "OtherLetters=" << s.channel.otherLetters << end << "PartLength=" << s.channel.partLength
        << end << "ExtraNames=" << s.channel.extraNames << end;
    return out.str();
}

// Nothing is returned for an unknown name, and load turns that into an error instead of choosing a
// refusal.
std::optional<EntityRefusal> entityRefusalFromName(const std::string& name) {
    for (const auto& [text, kind] : kRefusalNames) {
        if (lower(name) == text) {
            return kind;
        }
    }
    return std::nullopt;
}

// Gives the status points consecutive variable indexes from 56 on, so the first has 56 and the
// third 58, and the same function code to all. A [StatusPoints] line replaces both for its point.
ControllerState::ControllerState() {
    for (int k = 0; k < kStatusPointCount; ++k) {
        statusPoints[k].nvIndex = 56 + k;
        statusPoints[k].fCode = 41;
    }
}

// Short names must match exactly, case included. The result is null when there is none, and adding
// or removing entities makes an earlier pointer invalid.
const SimEntity* ControllerState::findEntity(const std::string& shortName) const {
    for (const auto& e : entities) {
        if (e.shortName == shortName) {
            return &e;
        }
    }
    return nullptr;
}

std::optional<SimSetting> parseSimSetting(const std::string& item) {
    // Name and value must both be there: "=5", "T1" and "T1=" are refused. Only the first "="
    // divides, so a value may contain another.
    size_t equals = item.find('=');
    if (equals == 0 || equals == std::string::npos || equals + 1 == item.size()) {
        return std::nullopt;
    }
    SimSetting s{item.substr(0, equals), item.substr(equals + 1), ""};
    // Finds how far the value reads as a number, with an optional minus, digits and points. For
    // "T1=21.5C" it stops at 4, which leaves the value 21.5 and the unit C. For "TILA=ON" it stays
    // at 0, and ON is kept whole without a unit.
    size_t end = 0;
    if (end < s.value.size() && s.value[end] == '-') {
        ++end;
    }
    while (end < s.value.size() &&
           (std::isdigit(static_cast<unsigned char>(s.value[end])) || s.value[end] == '.')) {
        ++end;
    }
    // The last character taken must be a digit. A lone "-" or a value like "21." therefore counts
    // as text and is not split.
    bool numeric = end > 0 && std::isdigit(static_cast<unsigned char>(s.value[end - 1]));
    if (numeric) {
        s.unit = s.value.substr(end);
        s.value.resize(end);
    }
    return s;
}

// One bad item makes the whole text invalid. A text without items is valid and gives an empty
// list, so callers must tell an empty list from no result.
std::optional<std::vector<SimSetting>> parseSimSettings(const std::string& text) {
    std::istringstream in(text);
    std::vector<SimSetting> settings;
    for (std::string item; in >> item;) {
        auto setting = parseSimSetting(item);
        if (!setting) {
            return std::nullopt;
        }
        settings.push_back(*setting);
    }
    return settings;
}

// The counterpart of parseSimSetting: value and unit are joined without a blank, so {"T1", "21.5",
// "C"} becomes "T1=21.5C" again.
std::string simSettingText(const SimSetting& setting) {
    return setting.name + "=" + setting.value + setting.unit;
}

// The pointer lets the caller change the settings in place. Null means that the function has no
// group, which does not say whether such an entity exists.
SimSettingGroup* ControllerState::findSettings(const std::string& function) {
    for (auto& g : settings) {
        if (g.name == function) {
            return &g;
        }
    }
    return nullptr;
}

SimSettingGroup* ControllerState::findMeasurements(const std::string& channel) {
    for (auto& g : measurements) {
        if (g.name == channel) {
            return &g;
        }
    }
    return nullptr;
}

const SimBusDevice* ControllerState::busDeviceAt(int address) const {
    // Address 0 is answered before the search, so it finds no device, not even an entry that holds
    // 0. If two devices share an address, the first in the list is returned.
    if (address == 0) {
        return nullptr;
    }
    for (const auto& d : busDevices) {
        if (d.address == address) {
            return &d;
        }
    }
    return nullptr;
}

// Device ids match without regard to case, unlike the short names in findEntity.
const SimBusDevice* ControllerState::findBusDevice(const std::string& id) const {
    for (const auto& d : busDevices) {
        if (lower(d.id) == lower(id)) {
            return &d;
        }
    }
    return nullptr;
}

namespace {

// Days since 1.1.1970 of a date of the proleptic Gregorian calendar.
long long daysFromCivil(long long y, unsigned m, unsigned d) {
    // The year is counted from March, so January and February belong to the year before and the
    // leap day is the last day of the year. For 1.1.1970 this gives y = 1969, era 4, year of era
    // 369 and day of year 306. The day of the era is then 135080, and 4 * 146097 + 135080 - 719468
    // is 0.
    y -= m <= 2;
    // Integer division rounds towards zero, so negative years are shifted by 399 first to round
    // down. That keeps yoe between 0 and 399 and lets it be unsigned.
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // (153 * month + 2) / 5 gives the days before a month counted from March as 0. April is 1 and
    // gives 31, the length of March.
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 400 Gregorian years have 146097 days, and 719468 is the number of days from 1 March of year
    // 0 to 1 January 1970.
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

// The reverse of daysFromCivil, with the same years from March and 400-year eras. Each date it
// gives exists, and clockMinutes relies on that to find impossible ones.
void civilFromDays(long long z, int* y, unsigned* m, unsigned* d) {
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes out the leap days before dividing by 365. Day 135080 of an era gives (135080 - 92 + 3
    // - 0) / 365 = 369, the year of the era that holds January 1970.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Month counted from March as 0. For day of year 306 it is 10, which the lines below turn into
    // January, and January and February get the year raised by one.
    const unsigned mp = (5 * doy + 2) / 153;
    *d = doy - (153 * mp + 2) / 5 + 1;
    *m = mp < 10 ? mp + 3 : mp - 9;
    *y = static_cast<int>(yoe + era * 400 + (*m <= 2));
}

// Treats the host's local date and time as if they had no time zone, so the value is good for
// differences and for display, not as a UTC time. Seconds are dropped. tm_year counts from 1900
// and tm_mon from 0, hence the additions.
long long localMinutesNow() {
    const std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    return daysFromCivil(t.tm_year + 1900, static_cast<unsigned>(t.tm_mon + 1),
                         static_cast<unsigned>(t.tm_mday)) *
               1440 +
           t.tm_hour * 60 + t.tm_min;
}

// "dd.mm.yyyy hh:mm" as minutes since 1.1.1970, or nothing for an impossible date or time.
std::optional<long long> clockMinutes(const std::string& text) {
    // Only blanks around the text are ignored. A text that is empty or all blanks has no first
    // character and is refused before the substring is taken.
    size_t b = text.find_first_not_of(' ');
    size_t e = text.find_last_not_of(' ');
    if (b == std::string::npos) {
        return std::nullopt;
    }
    const std::string t = text.substr(b, e - b + 1);
    // The length is tested first, so the fixed positions read here and below all exist.
    if (t.size() != 16 || t[2] != '.' || t[5] != '.' || t[10] != ' ' || t[13] != ':') {
        return std::nullopt;
    }
    // With the separators checked, these are the places of the digits. Testing them first means
    // that std::stoi below gets neither a sign nor a letter.
    for (size_t i : {0, 1, 3, 4, 6, 7, 8, 9, 11, 12, 14, 15}) {
        if (!std::isdigit(static_cast<unsigned char>(t[i]))) {
            return std::nullopt;
        }
    }
    const unsigned day = static_cast<unsigned>(std::stoi(t.substr(0, 2)));
    const unsigned month = static_cast<unsigned>(std::stoi(t.substr(3, 2)));
    const int year = std::stoi(t.substr(6, 4));
    const int hour = std::stoi(t.substr(11, 2));
    const int minute = std::stoi(t.substr(14, 2));
    // The month has to be valid before the day count is made from it. The day gets only its lower
    // limit here, since the upper one depends on the month and the year.
    if (month < 1 || month > 12 || day < 1 || hour > 23 || minute > 59) {
        return std::nullopt;
    }
    // Converts the date to days and back. A day that the month lacks runs over into the next one:
    // 31.04. comes back as 1.5., which differs from what was given.
    const long long days = daysFromCivil(year, month, day);
    int y = 0;
    unsigned m = 0, d = 0;
    civilFromDays(days, &y, &m, &d);
    if (m != month || d != day) { // 31.4. or 29.2. of a common year
        return std::nullopt;
    }
    return days * 1440 + hour * 60 + minute;
}

} // namespace

std::string ControllerState::clockText() const {
    // The offset is added to the current time at each call, which is what makes the clock run. It
    // may be negative when the clock was set behind the host.
    const long long minutes = localMinutesNow() + clockOffsetMinutes;
    long long days = minutes / 1440;
    long long rest = minutes % 1440;
    // The remainder of a negative number is negative in C++. For -1 minute, days is 0 and rest -1,
    // and the correction makes it day -1 and minute 1439, that is 31.12.1969 23:59.
    if (rest < 0) {
        rest += 1440;
        --days;
    }
    int y = 0;
    unsigned m = 0, d = 0;
    civilFromDays(days, &y, &m, &d);
    char text[32];
    std::snprintf(text, sizeof text, "%02u.%02u.%04d %02d:%02d", d, m, y,
                  static_cast<int>(rest / 60), static_cast<int>(rest % 60));
    return text;
}

bool ControllerState::setClock(const std::string& text) {
    const auto minutes = clockMinutes(text);
    if (!minutes) {
        return false;
    }
    // Only the difference to the host's time is kept: set to 10:30 while the host has 10:00, the
    // offset is 30. A refused text returns earlier and leaves the old offset in force.
    clockOffsetMinutes = *minutes - localMinutesNow();
    return true;
}

// The pointer is good until timePrograms grows or is sorted, and loading does both. Null means
// that no program has this number.
SimTimeProgram* ControllerState::findTimeProgram(int number) {
    for (SimTimeProgram& p : timePrograms) {
        if (p.number == number) {
            return &p;
        }
    }
    return nullptr;
}

namespace {

// Reads the numbered time program sections and, after them, the [Channel] section.
bool loadTimePrograms(ControllerState& s, const platform::Profile& profile, const std::string& path,
                      std::string* error) {
    for (const std::string& section : profile.sections()) {
        const auto number = timeProgramNumber(section);
        if (!number) {
            continue;
        }
        // A program that already exists is changed in place, so its number stays unique and keys
        // that are not given keep their values. The pointer is looked up again for each section
        // because push_back may move the programs.
        SimTimeProgram* program = s.findTimeProgram(*number);
        if (!program) {
            s.timePrograms.push_back(SimTimeProgram{});
            program = &s.timePrograms.back();
            program->number = *number;
        }
        for (const std::string& key : profile.keys(section)) {
            std::string why;
            if (!setTimeProgramKey(*program, key, *profile.value(section, key), &why)) {
                return fail(error, path, "[" + section + "] " + why);
            }
        }
    }
    // The sections may stand in any order in the file. Sorting waits until all are read, because
    // it moves the programs that the pointers above refer to.
    std::sort(s.timePrograms.begin(), s.timePrograms.end(),
              [](const SimTimeProgram& a, const SimTimeProgram& b) { return a.number < b.number; });
    for (const std::string& key : profile.keys("Channel")) {
        const std::string k = lower(key);
        // The fallback of -1 is neither 0 or 1 nor within the range for PartLength, so the checks
        // below refuse it.
        const long v = profile.readInt("Channel", key, -1);
        // ExtraNames is text, so it is taken before its number would be looked at.
        if (k == "extranames") {
            s.channel.extraNames = profile.readString("Channel", key, "");
            continue;
        }
        if (k == "partlength") {
            // The range is tested while the value is still signed. Cast first, a negative length
            // would become a huge size_t.
            if (v < 100 || v > 160) {
                return fail(error, path, "[Channel] PartLength must be 100 to 160");
            }
            s.channel.partLength = static_cast<size_t>(v);
            continue;
        }
        // An unknown key leaves the pointer null, and the test below then reports it together with
        // values other than 0 and 1.
        bool* flag = k == "busy"           ? &s.channel.busy
                     : k == "silent"       ? &s.channel.silent
                     : k == "unterminated" ? &s.channel.unterminated
                     : k == "otherletters" ? &s.channel.otherLetters
                                           : nullptr;
        if (!flag || (v != 0 && v != 1)) {
            return fail(error, path, "[Channel] " + key + ": unknown key or not 0/1");
        }
        *flag = v == 1;
    }
    return true;
}

} // namespace

// Lays the scenario over the values the object already has. Keys that are absent keep them, and
// entities, bus devices and transfers are added to the lists. A failure returns at once without
// undoing what was stored, so a state whose load failed should not be used further.
bool ControllerState::load(const std::string& path, std::string* error) {
    platform::Profile profile(path);
    if (!profile.existed()) {
        return fail(error, path, "the scenario file does not exist");
    }
    if (!loadTimePrograms(*this, profile, path, error)) {
        return false;
    }

    static const char* controllerKeys[] = {"ServiceCode",
                                           "DeviceId",
                                           "Pin",
                                           "Serial",
                                           "OwnerName",
                                           "OwnerAddress",
                                           "Dip",
                                           "PageLength",
                                           "BusyEcho",
                                           "SmsCentreName",
                                           "SmsCentreNumber",
                                           "ReadOnlyParameters",
                                           "RefusedWrites",
                                           "Clock"};
    // An unknown key is an error, so a misspelt one is reported instead of leaving its default in
    // force unnoticed.
    for (const auto& key : profile.keys("Controller")) {
        bool known = false;
        for (const char* k : controllerKeys) {
            known = known || lower(key) == lower(k);
        }
        if (!known) {
            return fail(error, path, "unknown key \"" + key + "\" in [Controller]");
        }
    }
    // The present value is handed in as the default, so a key that is not in the file changes
    // nothing.
    serviceCode = profile.readString("Controller", "ServiceCode", serviceCode);
    deviceId = profile.readString("Controller", "DeviceId", deviceId);
    pin = profile.readString("Controller", "Pin", pin);
    serial = profile.readString("Controller", "Serial", serial);
    ownerName = profile.readString("Controller", "OwnerName", ownerName);
    ownerAddress = profile.readString("Controller", "OwnerAddress", ownerAddress);
    smsCentre.name = profile.readString("Controller", "SmsCentreName", smsCentre.name);
    smsCentre.number = profile.readString("Controller", "SmsCentreNumber", smsCentre.number);
    dip = static_cast<int>(profile.readInt("Controller", "Dip", dip));
    busyEcho = static_cast<int>(profile.readInt("Controller", "BusyEcho", busyEcho));
    long length = profile.readInt("Controller", "PageLength", static_cast<long>(pageLength));
    // Checked as a signed number before the cast to size_t, so a negative length is refused too.
    if (length < 40 || length > 249) {
        return fail(error, path, "PageLength must be 40 to 249");
    }
    pageLength = static_cast<size_t>(length);
    const std::string clock = profile.readString("Controller", "Clock", "");
    // An absent or empty Clock leaves the clock alone, and only a text that is there must be a
    // valid time.
    if (!clock.empty() && !setClock(clock)) {
        return fail(error, path, "Clock must be dd.mm.yyyy hh:mm");
    }
    {
        std::istringstream in(profile.readString("Controller", "ReadOnlyParameters", ""));
        std::string word;
        while (in >> word) {
            int n = 0;
            if (!parseInt(word, &n)) {
                return fail(error, path, "ReadOnlyParameters: \"" + word + "\" is no number");
            }
            // The set drops a number that is listed twice.
            readOnlyParameters.insert(n);
        }
    }

    {
        std::istringstream in(profile.readString("Controller", "RefusedWrites", ""));
        std::string word;
        while (in >> word) {
            for (char& c : word) {
                const unsigned char u = static_cast<unsigned char>(c);
                // Raises the Windows-1252 letters 0xE0 to 0xFE by subtracting 0x20, so 0xE4
                // becomes 0xC4. 0xF7 lies in that range but is the division sign and has no
                // capital. Everything else goes through std::toupper.
                c = static_cast<char>(u >= 0xE0 && u <= 0xFE && u != 0xF7 ? u - 0x20
                                                                          : std::toupper(u));
            }
            refusedWrites.insert(word);
        }
    }

    for (const auto& key : profile.keys("Entities")) {
        auto entity = parseEntityLine(*profile.value("Entities", key));
        // The short name must have exactly five characters, as in VO-01. The key is used only in
        // the message.
        if (!entity || entity->shortName.size() != 5) {
            return fail(error, path, "[Entities] " + key + ": not an entity line");
        }
        if (entities.size() >= static_cast<size_t>(kMaxSimEntities)) {
            return fail(error, path, "[Entities]: more than 99 entities");
        }
        entities.push_back(*entity);
    }
    for (const auto& key : profile.keys("Refusals")) {
        auto kind = entityRefusalFromName(trimmed(*profile.value("Refusals", key)));
        if (!kind) {
            return fail(error, path, "[Refusals] " + key + ": unknown refusal");
        }
        // Here the key is the entity's short name, kept as the profile gives it. No such entity
        // has to exist, so an add can be refused for a name that is still free.
        refusals[key] = *kind;
    }
    for (const auto& key : profile.keys("MeasurementNames")) {
        int n = 0;
        const char letter =
            key.empty() ? 0 : static_cast<char>(std::toupper(static_cast<unsigned char>(key[0])));
        // Bus points are tried first. A number outside their range, such as B21, does not match
        // here and is then refused below, because its letter is not M.
        if (letter == 'B' && parseInt(key.substr(1), &n) && n >= 1 && n <= kBusPointCount) {
            busPointNames[n] = *profile.value("MeasurementNames", key);
            continue;
        }
        if (key.size() < 2 || letter != 'M' || !parseInt(key.substr(1), &n) || n < 1 || n > 228) {
            return fail(error, path,
                        "[MeasurementNames] " + key + ": not a point M1 to M228 or B1 to B20");
        }
        measurementNames[n] = *profile.value("MeasurementNames", key);
    }
    for (const auto& key : profile.keys("BusDevices")) {
        std::istringstream in(*profile.value("BusDevices", key));
        SimBusDevice device;
        device.id = key;
        in >> device.address >> device.model;
        // Takes the rest of the line after the model, so "7 VX-221 Pumppu 2" gives the name
        // "Pumppu 2". The blank before it is trimmed off below.
        std::getline(in, device.name);
        device.name = trimmed(device.name);
        // An address that is not a number is read as 0 and fails the lower limit, so it needs no
        // test of its own.
        if (!in.eof() || key.size() != 4 || device.address < 1 || device.address > 254) {
            return fail(error, path, "[BusDevices] " + key + ": want \"address model name\"");
        }
        busDevices.push_back(device);
    }
    for (const auto& key : profile.keys("Transfers")) {
        // The value is trimmed because parseTransfer refuses anything behind the last number, even
        // a blank. The count is checked before adding, so the table never grows past its limit
        // here.
        auto transfer = parseTransfer(trimmed(*profile.value("Transfers", key)));
        if (!transfer || transfers.size() >= static_cast<size_t>(kMaxSimTransfers)) {
            return fail(error, path, "[Transfers] " + key + ": want s.snv:t.tnv (at most 20)");
        }
        transfers.push_back(*transfer);
    }
    for (const auto& key : profile.keys("StatusPoints")) {
        int n = 0;
        if (key.size() < 2 || std::toupper(static_cast<unsigned char>(key[0])) != 'B' ||
            !parseInt(key.substr(1), &n) || n < kFirstStatusPoint ||
            n >= kFirstStatusPoint + kStatusPointCount) {
            return fail(error, path, "[StatusPoints] " + key + ": not a point B13 to B19");
        }
        // The point number was checked above, so the index is within the array: B14 gives index 1.
        // Values are read straight into the point, and all four have to be there.
        SimStatusPoint& p = statusPoints[n - kFirstStatusPoint];
        std::istringstream in(*profile.value("StatusPoints", key));
        if (!(in >> p.invert >> p.nvIndex >> p.bitNumber >> p.fCode)) {
            return fail(error, path, "[StatusPoints] " + key + ": want invert nv bit fCode");
        }
    }
    for (const auto& key : profile.keys("AlarmNumbers")) {
        int n = 0;
        std::string entry = trimmed(*profile.value("AlarmNumbers", key));
        // Splits at the last blank: "VARTIOINTI LIIKE +358401" gives the name "VARTIOINTI LIIKE"
        // and the number "+358401". The entry is trimmed first, otherwise a trailing blank would
        // be taken as the split.
        size_t blank = entry.rfind(' ');
        if (!parseInt(key, &n) || n < 1 || n > 4 || blank == std::string::npos) {
            return fail(error, path, "[AlarmNumbers] " + key + ": want 1 to 4 = name number");
        }
        alarmNumbers[n - 1] = {trimmed(entry.substr(0, blank)), entry.substr(blank + 1)};
    }
    for (const auto& key : profile.keys("Parameters")) {
        int n = 0;
        if (!parseInt(key, &n)) {
            return fail(error, path, "[Parameters] " + key + ": not a parameter number");
        }
        // Any number of up to nine digits is accepted, and the value is kept as text without a
        // check.
        parameters[n] = *profile.value("Parameters", key);
    }
    if (!readGroups(profile, "Settings", settings, path, error) ||
        !readGroups(profile, "AdjustableMeasurements", measurements, path, error)) {
        return false;
    }
    for (const auto& key : profile.keys("Relays")) {
        int k = 0;
        // Read into a local relay and stored only after all checks, so a refused line leaves the
        // relay as it was.
        SimRelay relay;
        std::istringstream in(*profile.value("Relays", key));
        // A key has exactly two characters, so "R01" is refused although its number would be
        // valid. The delay has no upper limit here, and invert must be 0 or 1.
        if (key.size() != 2 || std::toupper(static_cast<unsigned char>(key[0])) != 'R' ||
            !parseInt(key.substr(1), &k) || k < 1 || k > kSimRelayCount ||
            !(in >> relay.delay >> relay.invert) || relay.delay < 0 || relay.invert < 0 ||
            relay.invert > 1) {
            return fail(error, path, "[Relays] " + key + ": want R1 to R6 = delay invert");
        }
        relays[static_cast<size_t>(k - 1)] = relay;
    }
    return true;
}

} // namespace vxsim
