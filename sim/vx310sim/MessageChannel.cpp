/*
 * Answers the bus reads and writes of an address's message channel and of its time programs. A
 * written command frame is decoded, run at once, and its answer parts are queued as finished
 * frames; the PC polls the status, reads the front frame and removes it with a separate write.
 * Time programs are reached through a selection kept in the address's ChannelState, so variable 5
 * has to be written before 6 to 9 can be used. Writes are checked first and change state only when
 * the PC will see them answered.
 */
#include "sim/vx310sim/MessageChannel.h"

#include "sim/vx310sim/ChannelCommands.h"
#include "sim/vx310sim/ControllerLanguage.h"
#include "sim/vx310sim/Device.h"
#include "sim/vx310sim/TextDialogue.h"

#include <algorithm>
#include <cctype>

namespace vxsim {
namespace {

// The controller's letters of a frame's text (ü too) and, for answers, the codes of the other
// character set that some controllers use.
std::string lettersIn(std::string_view text) {
    std::string out = fromDeviceLetters(text);
    std::replace(out.begin(), out.end(), '\x7E', '\xFC');
    return out;
}

// The other set's codes are put in before toDeviceLetters runs, so that Å, å, ä and ö no longer
// have the values it would turn into the usual device letters: ä leaves as E1 instead of '{'.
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
    // One byte is kept back for the closing zero, which the zero-filled frame already supplies:
    // 160 letters at most, or 161 when unterminated. Anything longer is cut.
    const size_t room = settings.unterminated ? kMessageTextSize : kMessageTextSize - 1;
    const size_t n = std::min(letters.size(), room);
    std::copy_n(letters.begin(), n, frame.begin() + kMessageSenderSize);
    // Spaces replace the remaining zeros, so a reader finds no end mark anywhere in the text.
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

// Parts 1 and 2 fill only the first 10 of the 14 rows; the rest keep their defaults, so readers
// must stop at rowsOfPart.
std::array<SimTimeRow, kWeekRows> rowsOf(const SimTimeProgram& p, uint8_t part) {
    std::array<SimTimeRow, kWeekRows> rows{};
    if (part == 0)
        return p.week;
    const auto& from = part == 1 ? p.special : p.exceptions;
    std::copy(from.begin(), from.end(), rows.begin());
    return rows;
}

// Points into the program itself, unlike the copy from rowsOf. k must be below rowsOfPart(part).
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
        // High byte first: mode 256 with timer 90 goes out as 01 00 00 5A.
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

// Returns whether the write is acceptable. The checks are the same with apply false, so an
// undelivered write gets the same verdict but leaves the selection, mode and rows as they were.
bool writeProgramVariable(DeviceState& d, uint8_t address, uint8_t variable, const Bytes& data,
                          bool apply) {
    ChannelState& c = channelOf(d, address);
    if (variable == kProgramSelectVariable) {
        // The size test comes first because the others index the data. A refused selection keeps
        // the earlier one.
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
                // Reads go on returning the old p->mode until a restart takes these over.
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
    // The length must match exactly: 1 + 2 * 14 = 29 bytes for the week, 1 + 2 * 10 = 21 for the
    // other parts. This also bounds the indexes in the loop below.
    if (data.size() != 1 + 2 * rows)
        return false;
    if (!apply)
        return true;
    for (size_t k = 0; k < rows; ++k) {
        SimTimeRow& r = *rowAt(*p, c.part, k);
        // Byte 0 is skipped, so row k sits at 1 + 2k and 2 + 2k; the last weekly row, k = 13, ends
        // at byte 28.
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

} // namespace

bool isChannelVariable(uint8_t v) {
    // The range test covers 5 to 9 and relies on those numbers staying consecutive.
    return v == kVersionVariable || (v >= kProgramSelectVariable && v <= kProgramStatesVariable) ||
           v == kMessageStatusVariable || v == kMessageAckVariable || v == kMessageClearVariable ||
           v == kMessageOutStatusVariable || v == kMessageInVariable || v == kMessageOutVariable;
}

void postChannelMessage(DeviceState& d, uint8_t address, const std::string& text) {
    ChannelState& c = channelOf(d, address);
    // The frame holds the text in device letters and possibly cut, while alarms keeps it as given.
    // The silent setting does not hold these messages back.
    c.waiting.push_back(frameOf(text, d.controller.channel));
    c.alarms.push_back(text);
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
        // Reading leaves the frame queued, so the PC can read it again until it writes variable
        // 96.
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
        // At least one byte must follow the 21-byte sender; a full 182-byte frame is not demanded.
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
        // Logged even when silent, since the command has been run by now.
        d.textLog.push_back(TextExchange{address, command, joined});
        if (!d.controller.channel.silent)
            for (const std::string& part : parts)
                c.waiting.push_back(frameOf(part, d.controller.channel));
        break;
    }
    case kMessageAckVariable:
        // Acknowledging leaves the queue alone; the message goes only with variable 96.
        accepted = data.size() == 1;
        break;
    case kMessageClearVariable:
        accepted = data.size() == 1;
        // Clearing an empty queue is accepted too. When the answer is lost the front frame stays,
        // so the PC's repeat does not take away the next one.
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
    // Refused writes are recorded as well; undelivered ones are not.
    if (delivered)
        d.writeLog.push_back(VariableWrite{address, variable, data});
    return accepted;
}

} // namespace vxsim
