#include "sim/vx310sim/MessageChannel.h"

#include "sim/vx310sim/ControllerLanguage.h"
#include "sim/vx310sim/Device.h"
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

std::string upper(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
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

// The controller's letters of a frame's text (ü too) and, for answers, the codes of the other
// character set that some controllers use.
std::string lettersIn(std::string_view text) {
    std::string out = fromDeviceLetters(text);
    std::replace(out.begin(), out.end(), '\x7E', '\xFC');
    return out;
}

std::string lettersOut(const std::string& text, bool otherLetters) {
    std::string in = text;
    if (otherLetters) {
        for (char& c : in) {
            switch (static_cast<unsigned char>(c)) {
            case 0xC5:
                c = '\x8E';
                break;
            case 0xE5:
                c = '\x8F';
                break;
            case 0xE4:
                c = '\xE1';
                break;
            case 0xF6:
                c = '\xEF';
                break;
            default:
                break;
            }
        }
    }
    std::string out = toDeviceLetters(in);
    std::replace(out.begin(), out.end(), '\xFC', '\x7E');
    return out;
}

Bytes frameOf(const std::string& text, const ChannelSettings& settings) {
    Bytes frame(kMessageFrameSize, 0);
    const std::string sender = kControllerSender;
    std::copy(sender.begin(), sender.end(), frame.begin());
    const std::string letters = lettersOut(text, settings.otherLetters);
    const size_t room = settings.unterminated ? kMessageTextSize : kMessageTextSize - 1;
    const size_t n = std::min(letters.size(), room);
    std::copy_n(letters.begin(), n, frame.begin() + kMessageSenderSize);
    if (settings.unterminated)
        std::fill(frame.begin() + static_cast<long>(kMessageSenderSize + n), frame.end(), ' ');
    return frame;
}

ChannelState& channelOf(DeviceState& d, uint8_t address) {
    return d.channels[address];
}

SimTimeProgram* selected(DeviceState& d, uint8_t address) {
    const ChannelState& c = channelOf(d, address);
    return d.controller.findTimeProgram(c.program);
}

int rowsOfPart(uint8_t part) {
    return part == 0 ? kWeekRows : kSpecialRows;
}

std::array<SimTimeRow, kWeekRows> rowsOf(const SimTimeProgram& p, uint8_t part) {
    std::array<SimTimeRow, kWeekRows> rows{};
    if (part == 0)
        return p.week;
    const auto& from = part == 1 ? p.special : p.exceptions;
    std::copy(from.begin(), from.end(), rows.begin());
    return rows;
}

SimTimeRow* rowAt(SimTimeProgram& p, uint8_t part, size_t k) {
    if (part == 0)
        return &p.week[k];
    return part == 1 ? &p.special[k] : &p.exceptions[k];
}

std::optional<Bytes> readProgramVariable(DeviceState& d, uint8_t address, uint8_t variable) {
    const ChannelState& c = channelOf(d, address);
    SimTimeProgram* p = selected(d, address);
    if (!p)
        return std::nullopt;
    if (variable == kProgramModeVariable) {
        if (c.part != 0)
            return std::nullopt;
        return Bytes{uint8_t(p->mode >> 8), uint8_t(p->mode), uint8_t(p->timer >> 8),
                     uint8_t(p->timer)};
    }
    if (variable == kProgramDaysVariable && c.part == 1)
        return std::nullopt;
    const auto rows = rowsOf(*p, c.part);
    Bytes out{1};
    for (int k = 0; k < rowsOfPart(c.part); ++k) {
        const SimTimeRow& r = rows[static_cast<size_t>(k)];
        switch (variable) {
        case kProgramDaysVariable:
            if (c.part == 0) {
                out.push_back(0);
                out.push_back(r.days);
            } else {
                out.push_back(r.month);
                out.push_back(r.day);
            }
            break;
        case kProgramTimesVariable:
            out.push_back(r.hour);
            out.push_back(r.minute);
            break;
        default:
            out.push_back(0);
            out.push_back(r.state);
            break;
        }
    }
    return out;
}

bool writeProgramVariable(DeviceState& d, uint8_t address, uint8_t variable, const Bytes& data,
                          bool apply) {
    ChannelState& c = channelOf(d, address);
    if (variable == kProgramSelectVariable) {
        if (data.size() != 2 || data[1] > 2 || !d.controller.findTimeProgram(data[0]))
            return false;
        if (apply) {
            c.program = data[0];
            c.part = data[1];
        }
        return true;
    }
    SimTimeProgram* p = selected(d, address);
    if (!p)
        return false;
    if (variable == kProgramModeVariable) {
        if (c.part != 0 || data.size() != 4)
            return false;
        if (apply) {
            const uint16_t mode = uint16_t(data[0] << 8 | data[1]);
            const uint16_t timer = uint16_t(data[2] << 8 | data[3]);
            // Up to 2.3.0 the controller takes a new mode only with a restart.
            if (firmwareVersionNumber(d.firmwareText) <= 230) {
                p->pendingMode = mode;
                p->pendingTimer = timer;
            } else {
                p->mode = mode;
                p->timer = timer;
            }
        }
        return true;
    }
    if (variable == kProgramDaysVariable && c.part == 1)
        return false;
    const size_t rows = static_cast<size_t>(rowsOfPart(c.part));
    if (data.size() != 1 + 2 * rows)
        return false;
    if (!apply)
        return true;
    for (size_t k = 0; k < rows; ++k) {
        SimTimeRow& r = *rowAt(*p, c.part, k);
        const uint8_t a = data[1 + 2 * k];
        const uint8_t b = data[2 + 2 * k];
        if (variable == kProgramDaysVariable) {
            if (c.part == 0) {
                r.days = b;
            } else {
                r.month = a;
                r.day = b;
            }
        } else if (variable == kProgramTimesVariable) {
            r.hour = a;
            r.minute = b;
        } else {
            r.state = b;
        }
    }
    return true;
}

std::vector<std::string> words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string w; in >> w;)
        out.push_back(w);
    return out;
}

// "word" after `n` words of `text`, the rest of the text as written.
std::string afterWords(const std::string& text, size_t n) {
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

struct StateWord {
    const char* word;
    uint8_t code;
};
constexpr StateWord kStateWords[] = {
    {"OFF", 0},  {"PUOLI", 50}, {"ON", 100}, {"MA", 246}, {"TI", 247}, {"KE", 248},
    {"TO", 249}, {"PE", 250},   {"LA", 251}, {"SU", 252}, {"EP", 253}, {"AUTO", 254},
};

std::optional<uint8_t> stateCode(const std::string& word) {
    for (const StateWord& s : kStateWords)
        if (upper(word) == s.word)
            return s.code;
    return std::nullopt;
}

// "(#1) Q1 24.12 06:00 ON/25.12 EP/" into the exception rows 0-4 or 5-9 of the program.
std::string exceptionCalendar(DeviceState& d, const std::string& arguments) {
    const std::string head = "POIK.KALENTERI: ";
    const std::vector<std::string> w = words(arguments);
    if (w.size() < 2 || (w[0] != "(#1)" && w[0] != "(#2)"))
        return head + "Virhe! " + arguments;
    const size_t first = w[0] == "(#1)" ? 0 : 5;
    SimTimeProgram* p = nullptr;
    if (w[1].size() == 2 && (w[1][0] == 'Q' || w[1][0] == 'q') && w[1][1] >= '1' && w[1][1] <= '9')
        p = d.controller.findTimeProgram(w[1][1] - '0');
    if (!p)
        return head + "Virhe! " + w[1];
    std::array<SimTimeRow, 5> rows{};
    size_t used = 0;
    std::istringstream entries(afterWords(arguments, 2));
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
        const bool dateOk = std::sscanf(f[0].c_str(), "%d.%d%c", &day, &month, &end) == 2 &&
                            day >= 1 && day <= 31 && month >= 1 && month <= 12;
        const std::optional<uint8_t> state = stateCode(f.back());
        const bool timed = state && (*state < 246 || *state > 253);
        const bool timeOk =
            !timed ||
            (f.size() == 3 && std::sscanf(f[1].c_str(), "%d:%d%c", &hour, &minute, &end) == 2 &&
             hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59);
        if (!dateOk || !state || !timeOk || (!timed && f.size() != 2) || used == rows.size())
            return head + "Virhe! " + trimmed(entry);
        r.day = uint8_t(day);
        r.month = uint8_t(month);
        r.hour = timed ? uint8_t(hour) : kUnusedByte;
        r.minute = timed ? uint8_t(minute) : kUnusedByte;
        r.state = *state;
        rows[used++] = r;
    }
    std::copy(rows.begin(), rows.end(), p->exceptions.begin() + static_cast<long>(first));
    return head + "OK";
}

// "*SYS ..." requests: the function type of a time program, two parameters, the bus devices.
std::vector<std::string> systemCommand(DeviceState& d, uint8_t, const std::string& arguments) {
    const std::string request = trimmed(arguments);
    const std::string u = upper(request);
    if (startsWithNoCase(request, "IARC QV ")) {
        const std::string id = trimmed(request.substr(8));
        SimTimeProgram* p = nullptr;
        if (id.size() == 2 && (id[0] == 'Q' || id[0] == 'q') && id[1] >= '1' && id[1] <= '9')
            p = d.controller.findTimeProgram(id[1] - '0');
        if (!p)
            return {"IARC QV " + id + ": Virhe!"};
        return {"IARC QV " + p->id() + ": " + std::to_string(p->type)};
    }
    if (u == "PAR RD 10")
        return {"PAR 10: " + d.controller.ownerName};
    if (u == "PAR RD 8")
        return {"PAR 8: " + d.controller.ownerAddress};
    if (startsWithNoCase(request, "PAR RD "))
        return {"PAR Virhe! " + request.substr(7)};
    if (startsWithNoCase(request, "485 INFO ")) {
        const std::string id = trimmed(request.substr(9));
        const SimBusDevice* device = d.controller.findBusDevice(id);
        if (!device)
            return {"Virhe! *SYS: 485 INFO " + id + ": Ei k\xE4yt\xF6ss\xE4"};
        char address[8];
        std::snprintf(address, sizeof address, "%02d", device->address);
        return {"*SYS: 485 INFO " + device->id + ": Addr=" + address + " Name=<" + device->name +
                "> " + device->model};
    }
    return {"Virhe! Tuntematon komento"};
}

std::vector<std::string> restart(DeviceState& d, uint8_t, const std::string&) {
    for (SimTimeProgram& p : d.controller.timePrograms) {
        if (p.pendingMode)
            p.mode = *p.pendingMode;
        if (p.pendingTimer)
            p.timer = *p.pendingTimer;
        p.pendingMode.reset();
        p.pendingTimer.reset();
    }
    ++d.controller.restarts;
    return {"CRES: OK"};
}

std::vector<std::string> clockCommand(DeviceState& d, uint8_t, const std::string& arguments) {
    const std::string rest = trimmed(arguments);
    if (rest.empty())
        return {"KELLONAIKA: " + d.controller.clockText()};
    if (rest[0] != ':')
        return {"KELLONAIKA: Virhe!"};
    return {d.controller.setClock(rest.substr(1))
                ? "KELLONAIKA: Muutettu"
                : "KELLONAIKA: Virhe! " + trimmed(rest.substr(1))};
}

std::vector<std::string> timeProgramList(DeviceState& d, uint8_t, const std::string&) {
    const std::string head = "AIKAOHJAUKSET: ";
    if (d.controller.timePrograms.empty())
        return {head + "Ei aikaohjauksia"};
    std::vector<std::string> entries;
    for (const SimTimeProgram& p : d.controller.timePrograms)
        entries.push_back(p.id() + " " + p.name + "=" + p.stateWord);
    if (!d.controller.channel.extraNames.empty())
        entries.push_back(d.controller.channel.extraNames);
    return answerInParts(head, entries, d.controller.channel.partLength);
}

// The bus devices' identifiers, "/" between them.
std::vector<std::string> busDeviceList(DeviceState& d, uint8_t, const std::string&) {
    const std::string head = "LAITTEET: ";
    if (d.controller.busDevices.empty())
        return {head + "Ei laitteita"};
    std::vector<std::string> entries;
    for (const SimBusDevice& device : d.controller.busDevices)
        entries.push_back(device.id + (&device == &d.controller.busDevices.back() ? "" : "/"));
    return answerInParts(head, entries, d.controller.channel.partLength);
}

std::vector<std::string> exceptionCalendarCommand(DeviceState& d, uint8_t,
                                                  const std::string& arguments) {
    const std::string rest = trimmed(arguments);
    if (rest.empty() || rest[0] != ':')
        return {"POIK.KALENTERI: Virhe! " + rest};
    return {exceptionCalendar(d, rest.substr(1))};
}

using ChannelHandler = std::vector<std::string> (*)(DeviceState&, uint8_t, const std::string&);

struct ChannelKeyword {
    const char* word;
    bool needsCode; // without the service code the answer is "Virhe! Huoltokoodi"
    ChannelHandler answer;
};

// Longer words before their beginnings.
const ChannelKeyword kChannelKeywords[] = {
    {"AIKAOHJAUKSET", false, timeProgramList},
    {"KELLONAIKA", false, clockCommand},
    {"LAITTEET", false, busDeviceList},
    {"POIK.KALENTERI", true, exceptionCalendarCommand},
    {"*SYS", true, systemCommand},
    {"CRES", true, restart},
};

// The keyword a request starts with (followed by its end, a blank or ':').
const ChannelKeyword* keywordOf(const std::string& request, std::string* arguments) {
    for (const ChannelKeyword& k : kChannelKeywords) {
        const std::string word = k.word;
        if (!startsWithNoCase(request, word))
            continue;
        if (request.size() > word.size() && request[word.size()] != ' ' &&
            request[word.size()] != ':')
            continue;
        *arguments = request.substr(word.size());
        return &k;
    }
    return nullptr;
}

bool allDigits(const std::string& word) {
    return !word.empty() && std::all_of(word.begin(), word.end(), [](char c) {
        return std::isdigit(static_cast<unsigned char>(c)) != 0;
    });
}

} // namespace

bool isChannelVariable(uint8_t v) {
    return v == kVersionVariable || (v >= kProgramSelectVariable && v <= kProgramStatesVariable) ||
           v == kMessageStatusVariable || v == kMessageAckVariable || v == kMessageClearVariable ||
           v == kMessageOutStatusVariable || v == kMessageInVariable || v == kMessageOutVariable;
}

std::vector<std::string> answerInParts(const std::string& head,
                                       const std::vector<std::string>& entries, size_t partLength) {
    std::vector<std::string> parts;
    const std::string marker = kContinues;
    std::string part = head;
    bool empty = true;
    for (const std::string& entry : entries) {
        const std::string piece = (empty ? "" : " ") + entry;
        const bool last = &entry == &entries.back();
        const size_t reserve = last ? 0 : marker.size();
        if (!empty && part.size() + piece.size() + reserve > partLength) {
            // "jatkuu" starts 5 characters into the marker.
            if (part.size() + 5 < kContinuesFrom)
                part.resize(kContinuesFrom - 5, ' ');
            parts.push_back(part + marker);
            part = head + entry;
            empty = false;
            continue;
        }
        part += piece;
        empty = false;
    }
    parts.push_back(part.substr(0, partLength));
    return parts;
}

std::vector<std::string> channelCommandAnswer(DeviceState& d, uint8_t address,
                                              const std::string& command) {
    const std::vector<std::string> w = words(command);
    if (w.empty() || w[0] != deviceIdentifier(d, address))
        return {};
    std::string request = afterWords(command, 1);
    bool codeGiven = false;
    if (w.size() >= 2 && w[1] == serviceCode(d, address)) {
        codeGiven = true;
        request = afterWords(command, 2);
    } else if (w.size() >= 2 && allDigits(w[1])) {
        return {"Virhe! Huoltokoodi"};
    }
    std::string arguments;
    const ChannelKeyword* keyword = keywordOf(request, &arguments);
    if (!keyword)
        return {"Virhe! Tuntematon komento"};
    if (keyword->needsCode && !codeGiven)
        return {"Virhe! Huoltokoodi"};
    return keyword->answer(d, address, arguments);
}

std::optional<Bytes> channelRead(DeviceState& d, uint8_t address, uint8_t variable) {
    ChannelState& c = channelOf(d, address);
    switch (variable) {
    case kVersionVariable: {
        Bytes out(16, 0);
        out[8] = static_cast<uint8_t>(firmwareVersionNumber(d.firmwareText));
        return out;
    }
    case kMessageOutStatusVariable:
        return Bytes{uint8_t(d.controller.channel.busy ? 0x00 : 0xFF)};
    case kMessageStatusVariable:
        return Bytes{uint8_t(c.waiting.empty() ? 0x00 : 0x10)};
    case kMessageOutVariable:
        if (c.waiting.empty())
            return std::nullopt;
        return c.waiting.front();
    case kProgramModeVariable:
    case kProgramDaysVariable:
    case kProgramTimesVariable:
    case kProgramStatesVariable:
        return readProgramVariable(d, address, variable);
    default:
        return std::nullopt; // 5, 55, 96 and 98 are written only
    }
}

bool channelWrite(DeviceState& d, uint8_t address, uint8_t variable, const Bytes& data,
                  bool delivered) {
    ChannelState& c = channelOf(d, address);
    bool accepted = false;
    switch (variable) {
    case kMessageInVariable: {
        accepted = data.size() > kMessageSenderSize;
        if (!accepted || !delivered)
            break;
        const auto text = data.begin() + kMessageSenderSize;
        const auto end = std::find(text, data.end(), uint8_t{0});
        const std::string command = lettersIn(std::string(text, end));
        std::vector<std::string> parts = channelCommandAnswer(d, address, command);
        std::string joined;
        for (const std::string& part : parts)
            joined += (joined.empty() ? "" : "\n") + part;
        d.textLog.push_back(TextExchange{address, command, joined});
        if (!d.controller.channel.silent)
            for (const std::string& part : parts)
                c.waiting.push_back(frameOf(part, d.controller.channel));
        break;
    }
    case kMessageAckVariable:
        accepted = data.size() == 1;
        break;
    case kMessageClearVariable:
        accepted = data.size() == 1;
        if (accepted && delivered && !c.waiting.empty())
            c.waiting.pop_front();
        break;
    case kProgramSelectVariable:
    case kProgramModeVariable:
    case kProgramDaysVariable:
    case kProgramTimesVariable:
    case kProgramStatesVariable:
        accepted = writeProgramVariable(d, address, variable, data, delivered);
        break;
    default:
        break; // 1, 45, 97 and 99 are read only
    }
    if (delivered)
        d.writeLog.push_back(VariableWrite{address, variable, data});
    return accepted;
}

} // namespace vxsim
