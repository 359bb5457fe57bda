/*
 * Answers the text commands of the simulated controller, in Finnish and as Windows-1252 bytes.
 * channelCommandAnswer checks the device identifier, takes an optional service code, looks the
 * keyword up in a table and calls its function, which reads or changes the DeviceState it is
 * given. Longer answers are lists of entries that answerInParts packs into messages marked as
 * continued. Errors are answered as texts, while a command with another identifier gets an empty
 * list. Nothing is kept here between calls; all lasting changes are in the DeviceState.
 */
#include "sim/vx310sim/ChannelCommands.h"

#include "sim/vx310sim/Device.h"
#include "sim/vx310sim/TextCommands.h"
#include "sim/vx310sim/TextDialogue.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <sstream>

namespace vxsim {
namespace {

constexpr const char* kContinues = " ...jatkuu...";
// The 1-based position of a closing "jatkuu", at least: one before it would be read as the
// opening marker of a continued part.
constexpr size_t kContinuesFrom = 101;
// The upper bound whatever part length the channel is set to: both the continued parts and the
// last one are cut to it.
constexpr size_t kLongestPart = 160;

// The Finnish letters are written as single bytes. A hex escape takes in all hex digits that
// follow, so a letter from A to F right after one would need a split literal.
const std::string kNotInUse = ": Ei k\xE4yt\xF6ss\xE4";
const std::string kCodeRefused = "Virhe! Huoltokoodi";

// Windows-1252 upper case, the Finnish letters too.
std::string upper(std::string s) {
    for (char& c : s) {
        const auto u = static_cast<unsigned char>(c);
        // The lower-case letters lie 0x20 above their capitals: 0xE4 becomes 0xC4. 0xF7 is the
        // division sign and has no capital, and 0xFF is left out because its capital is not 0x20
        // below.
        c = static_cast<char>(u >= 0xE0 && u <= 0xFE && u != 0xF7 ? u - 0x20 : std::toupper(u));
    }
    return s;
}

bool startsWithNoCase(const std::string& text, const std::string& head) {
    return text.size() >= head.size() && upper(text.substr(0, head.size())) == upper(head);
}

std::string trimmed(std::string s) {
    while (!s.empty() && s.front() == ' ')
        s.erase(s.begin());
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

// The text after `n` words of `text`, as written.
std::string afterWords(const std::string& text, size_t n) {
    // Steps over a word and stops at the blank behind it, `n` times. For "ID 1234  CRES" and n =
    // 2, `at` goes to 2 and then to 7, and the rest from 9 is "CRES". Blanks inside the rest are
    // kept. Fewer words, or nothing behind them, give an empty text.
    size_t at = 0;
    for (size_t i = 0; i < n; ++i) {
        at = text.find_first_not_of(' ', at);
        at = text.find(' ', at);
        if (at == std::string::npos)
            return "";
    }
    const size_t start = text.find_first_not_of(' ', at);
    return start == std::string::npos ? "" : text.substr(start);
}

bool allDigits(const std::string& word) {
    return !word.empty() && std::all_of(word.begin(), word.end(), [](char c) {
        return std::isdigit(static_cast<unsigned char>(c)) != 0;
    });
}

std::string twoDigits(int value) {
    char text[8];
    std::snprintf(text, sizeof text, "%02d", value);
    return text;
}

// Entries of a list with "/" after every one but the last.
std::vector<std::string> slashed(std::vector<std::string> entries) {
    // Written as i + 1 < size because size - 1 would wrap around for an empty list.
    for (size_t i = 0; i + 1 < entries.size(); ++i)
        entries[i] += "/";
    return entries;
}

std::vector<std::string> inParts(const DeviceState& d, const std::string& head,
                                 const std::vector<std::string>& entries) {
    return answerInParts(head, entries, d.controller.channel.partLength);
}

// -- time programs --

struct StateWord {
    const char* word;
    uint8_t code;
};
// Read in both directions, by stateCode() and stateText(), so words and codes must each be unique.
// The codes 246 to 253 stand for a day's program and take no time in the exception calendar, which
// tests for that range by number.
constexpr StateWord kStateWords[] = {
    {"OFF", 0},  {"PUOLI", 50}, {"ON", 100}, {"MA", 246}, {"TI", 247}, {"KE", 248},
    {"TO", 249}, {"PE", 250},   {"LA", 251}, {"SU", 252}, {"EP", 253}, {"AUTO", 254},
};
constexpr const char* kDays[] = {"MA", "TI", "KE", "TO", "PE", "LA", "SU"};

std::optional<uint8_t> stateCode(const std::string& word) {
    for (const StateWord& s : kStateWords)
        if (upper(word) == s.word)
            return s.code;
    return std::nullopt;
}

// A state code as its word; a level without one (an alarm program's number) as the number.
std::string stateText(uint8_t code) {
    for (const StateWord& s : kStateWords)
        if (s.code == code)
            return s.word;
    return std::to_string(code);
}

// "MA-PE" for a run of days, "MA,KE,PE" otherwise.
std::string daysText(uint8_t mask) {
    std::vector<int> days;
    for (int k = 0; k < 7; ++k)
        if (mask & (1 << k))
            days.push_back(k);
    if (days.empty())
        return "-";
    // The days are in rising order, so they form a run when the span equals the count. Mask 0x1F
    // gives days 0 to 4, span 5 and count 5: "MA-PE". Mask 0x15 gives 0, 2 and 4, span 5 but count
    // 3: "MA,KE,PE". One day alone is also a run, so the size is tested next to avoid "MA-MA".
    const bool run = days.back() - days.front() + 1 == static_cast<int>(days.size());
    if (run && days.size() > 1)
        return std::string(kDays[days.front()]) + "-" + kDays[days.back()];
    std::string out;
    for (int k : days)
        out += (out.empty() ? "" : ",") + std::string(kDays[k]);
    return out;
}

std::string timeText(const SimTimeRow& r) {
    return twoDigits(r.hour) + ":" + twoDigits(r.minute);
}

// "Q1" (any case) of the words, or nothing.
SimTimeProgram* programOf(DeviceState& d, const std::string& arguments) {
    const std::string id = trimmed(arguments);
    // Exactly a Q and one digit from 1 to 9, so "Q10" and "Q0" give null. Callers must test the
    // result before using it.
    if (id.size() != 2 || (id[0] != 'Q' && id[0] != 'q') || id[1] < '1' || id[1] > '9')
        return nullptr;
    return d.controller.findTimeProgram(id[1] - '0');
}

using RowText = std::string (*)(const SimTimeRow&);

// The rows in use of one of a program's tables, "<keyword> Qn: row/ row".
template <size_t N>
std::vector<std::string>
programRows(DeviceState& d, const std::string& keyword, const std::string& arguments,
            const std::array<SimTimeRow, N> SimTimeProgram::*rows, RowText text) {
    // The member pointer picks the table, and its length N is deduced from it, so the week,
    // special-day and exception tables share this code though their sizes may differ.
    SimTimeProgram* p = programOf(d, arguments);
    if (!p)
        return {"Virhe! " + keyword + ": " + trimmed(arguments)};
    std::vector<std::string> entries;
    for (const SimTimeRow& r : (*p).*rows)
        if (r.state != kUnusedByte)
            entries.push_back(text(r));
    const std::string head = keyword + " " + p->id() + ": ";
    if (entries.empty())
        return {head + "Ei rivej\xE4"};
    return inParts(d, head, slashed(entries));
}

std::string weekRow(const SimTimeRow& r) {
    return daysText(r.days) + " " + timeText(r) + " " + stateText(r.state);
}

std::string specialRow(const SimTimeRow& r) {
    return timeText(r) + " " + stateText(r.state);
}

// As the calendar is written: "24.12 06:00 ON", "25.12 EP".
std::string exceptionRow(const SimTimeRow& r) {
    const std::string date = twoDigits(r.day) + "." + twoDigits(r.month);
    // A weekday or the special day takes no time of its own.
    if (r.hour == kUnusedByte || (r.state >= 246 && r.state <= 253))
        return date + " " + stateText(r.state);
    return date + " " + timeText(r) + " " + stateText(r.state);
}

// "(#1) Q1 24.12 06:00 ON/25.12 EP/" into the exception rows 0-4 or 5-9 of the program.
std::string writeExceptionCalendar(DeviceState& d, const std::string& arguments) {
    const std::string head = "POIK.KALENTERI: ";
    const std::vector<std::string> w = words(arguments);
    if (w.size() < 2 || (w[0] != "(#1)" && w[0] != "(#2)"))
        return head + "Virhe! " + arguments;
    // The exception table is written in two halves: "(#1)" starts at row 0 and "(#2)" at row 5.
    const size_t first = w[0] == "(#1)" ? 0 : 5;
    SimTimeProgram* p = programOf(d, w[1]);
    if (!p)
        return head + "Virhe! " + w[1];
    // Entries are gathered here first and the program is changed only after all of them have
    // passed, so an error in a late entry leaves the calendar as it was.
    std::array<SimTimeRow, 5> rows{};
    size_t used = 0;
    std::istringstream entries(afterWords(arguments, 2));
    // A '/' at the end yields no further entry, and an empty entry between two slashes is skipped
    // below.
    for (std::string entry; std::getline(entries, entry, '/');) {
        const std::vector<std::string> f = words(entry);
        if (f.empty())
            continue;
        SimTimeRow r;
        int day = 0;
        int month = 0;
        int hour = 0;
        int minute = 0;
        char end = 0;
        // The %c catches anything left after the date: "24.12" converts two values, "24.12x"
        // three, so only an exact date gives 2. The day is checked against 31 for every month.
        const bool dateOk = std::sscanf(f[0].c_str(), "%d.%d%c", &day, &month, &end) == 2 &&
                            day >= 1 && day <= 31 && month >= 1 && month <= 12;
        const std::optional<uint8_t> state = stateCode(f.back());
        // A weekday or special-day code is untimed. OFF, PUOLI, ON and AUTO lie outside 246 to 253
        // and need a time.
        const bool timed = state && (*state < 246 || *state > 253);
        const bool timeOk =
            !timed ||
            (f.size() == 3 && std::sscanf(f[1].c_str(), "%d:%d%c", &hour, &minute, &end) == 2 &&
             hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59);
        // A timed entry has three words and an untimed one two, so "25.12 EP" passes and "25.12
        // 06:00 EP" does not. The last test refuses a sixth entry, which would run past the array.
        if (!dateOk || !state || !timeOk || (!timed && f.size() != 2) || used == rows.size())
            return head + "Virhe! " + trimmed(entry);
        r.day = uint8_t(day);
        r.month = uint8_t(month);
        // The unused mark in the hour tells exceptionRow() to print the entry without a time.
        r.hour = timed ? uint8_t(hour) : kUnusedByte;
        r.minute = timed ? uint8_t(minute) : kUnusedByte;
        r.state = *state;
        rows[used++] = r;
    }
    // All five rows of the half are replaced, so a command with two entries also clears the three
    // rows behind them.
    std::copy(rows.begin(), rows.end(), p->exceptions.begin() + static_cast<long>(first));
    return head + "OK";
}

// -- the keywords --

struct Request {
    // A reference to the live state, so what an answer function changes here lasts after the call.
    DeviceState& d;
    uint8_t address;
    std::string arguments; // after the keyword, as written (a ':' of a write included)
    // Needed here as well as in the dispatcher, because the exception calendar demands the code
    // for writing only.
    bool codeGiven;
};

using Answer = std::vector<std::string>;

Answer generalInfo(Request& r) {
    const ControllerState& c = r.d.controller;
    return inParts(
        r.d, "YLEISTIEDOT: ", slashed({c.firmwareText, c.serial, c.ownerAddress, c.ownerName}));
}

Answer clock(Request& r) {
    const std::string rest = trimmed(r.arguments);
    if (rest.empty())
        return {"KELLONAIKA: " + r.d.controller.clockText()};
    // Nothing after the keyword asks for the time, and a ':' sets it; other text is an error.
    if (rest[0] != ':')
        return {"KELLONAIKA: Virhe!"};
    return {r.d.controller.setClock(rest.substr(1))
                ? "KELLONAIKA: Muutettu"
                : "KELLONAIKA: Virhe! " + trimmed(rest.substr(1))};
}

Answer busDevices(Request& r) {
    const std::string head = "LAITTEET: ";
    std::vector<std::string> ids;
    for (const SimBusDevice& device : r.d.controller.busDevices)
        ids.push_back(device.id);
    if (ids.empty())
        return {head + "Ei laitteita"};
    return inParts(r.d, head, slashed(ids));
}

Answer functions(Request& r) {
    std::vector<std::string> names;
    for (const SimEntity& e : r.d.controller.entities)
        names.push_back(e.shortName);
    if (names.empty())
        return {"TOIMINNOT: Ei toimintoja"};
    return inParts(r.d, "TOIMINNOT: ", slashed(names));
}

Answer programming(Request& r) {
    const std::string name = trimmed(r.arguments);
    const ControllerState& c = r.d.controller;
    if (!name.empty()) {
        const SimEntity* e = c.findEntity(name);
        if (!e)
            return {"Virhe! OHJELMOINTI: " + name + kNotInUse};
        // The line is passed as a single entry, which answerInParts does not divide: what exceeds
        // a part is cut off.
        return inParts(r.d, "OHJELMOINTI: ", {e->line()});
    }
    std::vector<std::string> lines;
    for (const SimEntity& e : c.entities)
        lines.push_back(e.line());
    if (lines.empty())
        return {"OHJELMOINTI: Ei toimintoja"};
    return inParts(r.d, "OHJELMOINTI: ", slashed(lines));
}

Answer measurements(Request& r) {
    std::vector<std::string> entries;
    // No measured values are simulated: each name is listed with the value 0.
    for (const auto& [n, name] : r.d.controller.measurementNames)
        entries.push_back("M" + std::to_string(n) + " " + name + "=0");
    for (const auto& [n, name] : r.d.controller.busPointNames)
        entries.push_back("B" + std::to_string(n) + " " + name + "=0");
    if (entries.empty())
        return {"MITTAUKSET: Ei mittauksia"};
    return inParts(r.d, "MITTAUKSET: ", slashed(entries));
}

std::string settingsText(const SimSettingGroup& group) {
    std::string text;
    for (const SimSetting& s : group.settings)
        text += (text.empty() ? "" : " ") + simSettingText(s);
    return text;
}

Answer setpoints(Request& r) {
    const std::string name = trimmed(r.arguments);
    ControllerState& c = r.d.controller;
    if (!name.empty()) {
        // An unknown function and a known one without settings get different answers, so the
        // entity is looked up before its group, which may be null.
        if (!c.findEntity(name))
            return {"Virhe! ASETUSARVOT: " + name + kNotInUse};
        const SimSettingGroup* group = c.findSettings(name);
        std::vector<std::string> words;
        if (group)
            for (const SimSetting& s : group->settings)
                words.push_back(simSettingText(s));
        const std::string head = "ASETUSARVOT " + name + ": ";
        if (words.empty())
            return {head + "Ei asetusarvoja"};
        // Here each setting is an entry of its own, so a long group can continue in another part
        // between two settings. In the full list below a whole group is one entry and stays
        // together.
        return inParts(r.d, head, words);
    }
    std::vector<std::string> entries;
    for (const SimSettingGroup& g : c.settings)
        entries.push_back(g.name + ": " + settingsText(g));
    if (entries.empty())
        return {"ASETUSARVOT: Ei asetusarvoja"};
    return inParts(r.d, "ASETUSARVOT: ", slashed(entries));
}

// The relays at rest (an inverted one is on) and the voltage outputs.
Answer status(Request& r) {
    std::vector<std::string> entries;
    for (int k = 0; k < kSimRelayCount; ++k)
        entries.push_back("R" + std::to_string(k + 1) + "=" +
                          (r.d.controller.relays[static_cast<size_t>(k)].invert ? "ON" : "OFF"));
    entries.push_back("Y1=0%");
    entries.push_back("Y2=0%");
    return inParts(r.d, "TILATIETO: ", entries);
}

Answer alarms(Request& r) {
    const std::string head = "H\xC4LYTYKSET: ";
    const std::vector<std::string>& sent = r.d.channels[r.address].alarms;
    if (sent.empty())
        return {head + "Ei h\xE4lytyksi\xE4"};
    return inParts(r.d, head, slashed(sent));
}

Answer alarmNumbers(Request& r) {
    const ControllerState& c = r.d.controller;
    std::vector<std::string> entries;
    for (size_t i = 0; i < c.alarmNumbers.size(); ++i)
        entries.push_back("nro" + std::to_string(i + 1) + ": " + c.alarmNumbers[i].name + " " +
                          c.alarmNumbers[i].number);
    // The message centre is numbered 5 whatever the count of alarm numbers above it.
    entries.push_back("nro5: " + c.smsCentre.name + " " + c.smsCentre.number);
    return inParts(r.d, "H\xC4L.NUMEROT: ", slashed(entries));
}

Answer timePrograms(Request& r) {
    const std::string head = "AIKAOHJAUKSET: ";
    const ControllerState& c = r.d.controller;
    if (c.timePrograms.empty())
        return {head + "Ei aikaohjauksia"};
    std::vector<std::string> entries;
    for (const SimTimeProgram& p : c.timePrograms)
        entries.push_back(p.id() + " " + p.name + "=" + p.stateWord);
    // The extra names go in as one ready-made text, so a part cannot break inside them. This list
    // takes no slashes between its entries.
    if (!c.channel.extraNames.empty())
        entries.push_back(c.channel.extraNames);
    return inParts(r.d, head, entries);
}

Answer weekProgram(Request& r) {
    return programRows(r.d, "VIIKKO-OHJELMA", r.arguments, &SimTimeProgram::week, weekRow);
}

Answer specialDays(Request& r) {
    return programRows(r.d, "EP-OHJELMA", r.arguments, &SimTimeProgram::special, specialRow);
}

Answer exceptionCalendar(Request& r) {
    const std::string rest = trimmed(r.arguments);
    if (!rest.empty() && rest[0] == ':') {
        // The keyword table lets this command through without a code so that reading stays open;
        // the refusal for a write has to be made here.
        if (!r.codeGiven)
            return {kCodeRefused};
        return {writeExceptionCalendar(r.d, rest.substr(1))};
    }
    return programRows(r.d, "POIK.KALENTERI", rest, &SimTimeProgram::exceptions, exceptionRow);
}

// "AUTO", "AJASTIN ON 90 min", "JATKUVA PUOLI".
Answer controlMode(Request& r) {
    SimTimeProgram* p = programOf(r.d, r.arguments);
    if (!p)
        return {"Virhe! OHJAUSTAPA: " + trimmed(r.arguments)};
    const std::string head = "OHJAUSTAPA " + p->id() + ": ";
    // The mode packs two values: the high byte is the kind and the low byte the level. 0x0164 is
    // kind 1 with level 100, "AJASTIN ON" and the minutes from `timer`; 0x0232 is kind 2 with
    // level 50, "JATKUVA PUOLI". Other kinds are shown as AUTO.
    const int kind = p->mode >> 8;
    const uint8_t level = static_cast<uint8_t>(p->mode & 0xFF);
    if (kind == 1)
        return {head + "AJASTIN " + stateText(level) + " " + std::to_string(p->timer) + " min"};
    if (kind == 2)
        return {head + "JATKUVA " + stateText(level)};
    return {head + "AUTO"};
}

Answer protection(Request& r) {
    return {"SUOJAUS: LAITETUNNUS=" + deviceIdentifier(r.d, r.address)};
}

// "*SYS ..." requests: the bus devices, the function type of a time program, two parameters.
Answer system(Request& r) {
    const std::string request = trimmed(r.arguments);
    const std::string u = upper(request);
    const ControllerState& c = r.d.controller;
    if (startsWithNoCase(request, "485 INFO ")) {
        // The offset is the length of the prefix tested above, its closing blank included; the
        // same holds for the 8 and the 7 further down.
        const std::string id = trimmed(request.substr(9));
        const SimBusDevice* device = c.findBusDevice(id);
        if (!device)
            return {"Virhe! *SYS: 485 INFO " + id + kNotInUse};
        return {"*SYS: 485 INFO " + device->id + ": Addr=" + twoDigits(device->address) +
                " Name=<" + device->name + "> " + device->model};
    }
    if (startsWithNoCase(request, "IARC QV ")) {
        const std::string id = trimmed(request.substr(8));
        const SimTimeProgram* p = programOf(r.d, id);
        if (!p)
            return {"IARC QV " + id + ": Virhe!"};
        return {"IARC QV " + p->id() + ": " + std::to_string(p->type)};
    }
    if (u == "PAR RD 10")
        return {"PAR 10: " + c.ownerName};
    if (u == "PAR RD 8")
        return {"PAR 8: " + c.ownerAddress};
    // Must follow the two exact tests above, as it would otherwise take parameters 10 and 8 as
    // well and answer them with an error.
    if (startsWithNoCase(request, "PAR RD "))
        return {"PAR Virhe! " + request.substr(7)};
    return {"Virhe! Tuntematon komento"};
}

Answer restart(Request& r) {
    // Pending control modes and timers take effect at this point. They are cleared once applied,
    // so a later restart does not put old values over newer ones. A program with nothing pending
    // keeps its mode and timer.
    for (SimTimeProgram& p : r.d.controller.timePrograms) {
        if (p.pendingMode)
            p.mode = *p.pendingMode;
        if (p.pendingTimer)
            p.timer = *p.pendingTimer;
        p.pendingMode.reset();
        p.pendingTimer.reset();
    }
    ++r.d.controller.restarts;
    return {"CRES: OK"};
}

struct Keyword {
    const char* word;
    bool needsCode;
    Answer (*answer)(Request&);
};

// The whole command set: a new command needs a row here and a function of the Answer form.
// needsCode is tested by channelCommandAnswer before the function is called.
const Keyword kKeywords[] = {
    {"YLEISTIEDOT", false, generalInfo},
    {"KELLONAIKA", false, clock},
    {"LAITTEET", false, busDevices},
    {"TOIMINNOT", false, functions},
    {"OHJELMOINTI", true, programming},
    {"MITTAUKSET", false, measurements},
    {"ASETUSARVOT", true, setpoints},
    {"TILATIETO", false, status},
    {"H\xC4LYTYKSET", false, alarms},
    {"H\xC4L.NUMEROT", true, alarmNumbers},
    {"AIKAOHJAUKSET", false, timePrograms},
    {"VIIKKO-OHJELMA", true, weekProgram},
    {"OHJAUSTAPA", false, controlMode},
    {"EP-OHJELMA", true, specialDays},
    {"POIK.KALENTERI", false, exceptionCalendar}, // its write asks for the code itself
    {"SUOJAUS", true, protection},
    {"*SYS", true, system},
    {"CRES", true, restart},
};

// The keyword a request starts with, followed by its end, a blank or ':'.
const Keyword* keywordOf(const std::string& request, std::string* arguments) {
    for (const Keyword& k : kKeywords) {
        const std::string word = k.word;
        if (!startsWithNoCase(request, word))
            continue;
        // Requires the keyword to end where the table's word ends, so a longer word that merely
        // begins with it is not taken. The separator stays in the arguments: "KELLONAIKA:12"
        // leaves ":12", and the ':' is how the functions recognise a write.
        if (request.size() > word.size() && request[word.size()] != ' ' &&
            request[word.size()] != ':')
            continue;
        *arguments = request.substr(word.size());
        return &k;
    }
    return nullptr;
}

} // namespace

std::vector<std::string> answerInParts(const std::string& head,
                                       const std::vector<std::string>& entries, size_t partLength) {
    std::vector<std::string> parts;
    const std::string marker = kContinues;
    std::string part = head;
    bool empty = true;
    for (const std::string& entry : entries) {
        const std::string piece = (empty ? "" : " ") + entry;
        // Compares addresses, not texts, so an earlier entry with the same text as the last one is
        // not mistaken for it.
        const bool last = &entry == &entries.back();
        // A part that is not the last must keep room for the 13-byte marker. With 120 bytes used,
        // a limit of 160 and a piece of 30, a middle entry needs 163 and starts a new part, while
        // the last one needs 150 and still fits.
        const size_t reserve = last ? 0 : marker.size();
        // The first entry goes in with the head whatever its length; otherwise an oversized one
        // would leave a part with the head alone.
        if (!empty && part.size() + piece.size() + reserve > partLength) {
            // "jatkuu" starts 5 characters into the marker.
            if (part.size() + 5 < kContinuesFrom)
                part.resize(kContinuesFrom - 5, ' ');
            // Cuts an overlong part to 147 bytes, which makes exactly 160 with the marker.
            part.resize(std::min(part.size(), kLongestPart - marker.size()));
            parts.push_back(part + marker);
            // Each further part repeats the head, so it can be read by itself. `empty` stays
            // false, since the new part already holds an entry.
            part = head + entry;
            continue;
        }
        part += piece;
        empty = false;
    }
    // The last part carries no marker. Text beyond the limit is cut off here, and an empty entry
    // list gives the head as the only part.
    parts.push_back(part.substr(0, std::min(partLength, kLongestPart)));
    return parts;
}

std::vector<std::string> channelCommandAnswer(DeviceState& d, uint8_t address,
                                              const std::string& command) {
    const std::vector<std::string> w = words(command);
    // The identifier must match exactly, including case. An empty list means no reply at all, so a
    // device stays silent on commands for another one.
    if (w.empty() || w[0] != deviceIdentifier(d, address))
        return {};
    Request request{d, address, afterWords(command, 1), false};
    // The code is optional and comes second: in "ID 1234 CRES", with 1234 as the code, the
    // arguments start at the third word. Without a code they start at the second.
    if (w.size() >= 2 && w[1] == serviceCode(d, address)) {
        request.codeGiven = true;
        request.arguments = afterWords(command, 2);
    } else if (w.size() >= 2 && allDigits(w[1])) {
        // A second word of digits that is not the code counts as a wrong code, since no keyword is
        // a number. It is refused even for keywords that need none.
        return {kCodeRefused};
    }
    const std::string text = request.arguments;
    const Keyword* keyword = keywordOf(text, &request.arguments);
    if (!keyword)
        return {"Virhe! Tuntematon komento"};
    // A slave on the bus is protected by its master: it asks no code.
    const bool slave = d.controller.busDeviceAt(address) != nullptr;
    // Checked after the keyword is found, so an unknown command is reported as unknown even when
    // no code was given.
    if (keyword->needsCode && !request.codeGiven && !slave)
        return {kCodeRefused};
    return keyword->answer(request);
}

} // namespace vxsim
