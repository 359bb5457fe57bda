/*
 * Reads and writes a controller's time programs over one link. ReadAll and WriteAll reserve the
 * device, check the firmware version and then go through the programs part by part: Select names
 * the program and part, and the value variables carry the rows. Names, types, owner, address and
 * the restart go as text through Exchange. The selection must come first, since the same variables
 * serve different programs and parts. The text commands need commandPrefix, and deviceReserved
 * tells Exchange whether the reservation is already held by the surrounding transfer.
 */
#include "scheduler/ConnectLayer.h"

#include "common/Debug.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <thread>

namespace scheduler {
namespace {

using common::RECEIVE_LINK_LOST;
using common::RECEIVE_MESSAGE;

constexpr const char* kContinued = "jatkuu";
// A part announces a successor when "jatkuu" starts at this 1-based position or later.
constexpr size_t kContinuedFrom = 100;

// The number that Select writes for a part, and how many rows the part has in each of its values.
struct Part {
    int number;
    int rows;
};

// Text other than "0" and "1" means the exception calendar.
Part PartOf(const std::string& part) {
    if (part == "0")
        return {0, kWeekRows};
    if (part == "1")
        return {1, kSpecialRows};
    return {2, kExceptionRows};
}

bool Contains(const std::string& text, const std::string& what) {
    return text.find(what) != std::string::npos;
}

std::string Upper(std::string s) {
    // The cast to unsigned char matters for letters such as \xE4: as negative values they would be
    // undefined input for toupper.
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string Trimmed(std::string s) {
    const size_t first = s.find_first_not_of(' ');
    if (first == std::string::npos)
        return "";
    const size_t last = s.find_last_not_of(' ');
    return s.substr(first, last - first + 1);
}

// A further part follows when, after dropping a first "jatkuu" that starts before position 100,
// the reply still holds one.
bool MoreParts(std::string reply) {
    // A hit at index 98 is position 99 and is erased; a hit at index 99 is position 100, stays,
    // and announces a further part.
    const size_t first = reply.find(kContinued);
    if (first != std::string::npos && first + 1 < kContinuedFrom)
        reply.erase(first, std::string(kContinued).size());
    return Contains(reply, kContinued);
}

std::string TwoDigits(int a, char separator, int b) {
    char text[16];
    // The width of two is a minimum, so the bytes 255 and 255 come out whole as "255:255".
    std::snprintf(text, sizeof text, "%02d%c%02d", a, separator, b);
    return text;
}

// "hh:mm" split at its first separator, each side a decimal number that fits a byte.
bool SplitPair(const std::string& text, char separator, uint8_t* first, uint8_t* second) {
    // Only the first separator splits: "1:2:3" fails because the second side still holds a colon.
    // The first output may already be written when the second side fails.
    const size_t at = text.find(separator);
    if (at == std::string::npos)
        return false;
    auto number = [](const std::string& s, uint8_t* out) {
        // Three digits at most keep v below 1000, so it cannot overflow before the range check;
        // "255" passes and "256" does not.
        if (s.empty() || s.size() > 3)
            return false;
        int v = 0;
        for (char c : s) {
            if (!std::isdigit(static_cast<unsigned char>(c)))
                return false;
            v = v * 10 + (c - '0');
        }
        if (v > 255)
            return false;
        *out = static_cast<uint8_t>(v);
        return true;
    };
    return number(text.substr(0, at), first) && number(text.substr(at + 1), second);
}

// A single row in a state other than kUnusedState makes the calendar used.
bool UsedCalendar(const TTimeProgram& p) {
    return std::any_of(p.ExceptionStates.begin(), p.ExceptionStates.end(),
                       [](uint8_t s) { return s != kUnusedState; });
}

} // namespace

// The base index places the variables of one controller: address 2 gives 512, so its variable 7 is
// reached at 519.
ConnectLayer::ConnectLayer(uint16_t busAddress, common::TPCConnection* connection, InfoSink info,
                           Pump pump)
    : baseIndex(static_cast<uint16_t>(busAddress * 256)), connection_(connection),
      busAddress_(busAddress), info_(std::move(info)), pump_(std::move(pump)) {}

// The line goes out before the pump runs, so a window can paint it before the next step blocks.
// Either callback may be empty.
void ConnectLayer::Info(const std::string& line) {
    if (info_)
        info_(line);
    if (pump_)
        pump_();
}

void ConnectLayer::BuildFrame(const std::string& command, common::MessageFrame& frame) {
    frame = common::MessageFrame::Make(common::MessageFrame::ToolSender, command);
}

void ConnectLayer::DrainWaiting() {
    // A late part of an earlier answer must not answer this command.
    std::string dropped;
    // The limit keeps a controller that goes on talking from holding the command back for good.
    for (int i = 0; i < timing_.drainLimit; ++i) {
        if (connection_->GetSNVT(dropped, busAddress_) != RECEIVE_MESSAGE)
            return;
        DEBUG_Trace("ConnectLayer", __LINE__, "dropped a late message");
    }
}

// Drains old messages, sends the command and polls, appending each matching reply to list. Entries
// already in list stay, so a caller that reuses it must clear it first. On TRANSFER_DONE at least
// one reply has been added, which is why callers may use front() without a check.
int ConnectLayer::Exchange(const std::string& command, std::vector<std::string>& list,
                           const std::string& marker) {
    if (!connection_) // no hub
        return TRANSFER_RESERVE_FAILED;
    // Called from ReadAll or WriteAll the device is already held; a call on its own reserves it
    // just for this exchange.
    if (!deviceReserved && !connection_->ReserveDevice()) {
        connection_->ReleaseDevice();
        return TRANSFER_RESERVE_FAILED;
    }
    // Runs on each return below. It leaves the device alone when the surrounding transfer holds
    // the reservation, as that transfer still has steps to go.
    struct Release {
        ConnectLayer& self;
        ~Release() {
            if (!self.deviceReserved)
                self.connection_->ReleaseDevice();
        }
    } release{*this};

    // Draining has to come before the send; afterwards it could throw away the answer itself.
    DrainWaiting();
    common::MessageFrame frame;
    BuildFrame(command, frame);
    if (!connection_->SendMessage(frame, busAddress_))
        return TRANSFER_NO_ANSWER;
    int quiet = 0;
    while (true) {
        std::string reply;
        const int got = connection_->GetSNVT(reply, busAddress_);
        // A lost link ends the exchange at once, while an empty poll or a message without the
        // marker just uses up one round.
        if (got == RECEIVE_LINK_LOST)
            return TRANSFER_NO_ANSWER;
        if (got == RECEIVE_MESSAGE && Contains(reply, marker)) {
            // Only a reply to this command restarts the count, so a controller that chats
            // about something else still ends the exchange in time.
            quiet = 0;
            list.push_back(reply);
            if (!MoreParts(reply))
                return TRANSFER_DONE;
        }
        if (timing_.pause)
            timing_.pause(timing_.pollPause);
        else
            std::this_thread::sleep_for(timing_.pollPause);
        // With the defaults, ten polls without a matching reply end the exchange after ten pauses
        // of 100 ms, plus the time of the polls. After a matching part the count is back at 0 and
        // its own pause makes it 1, so nine more silent polls end the wait.
        if (++quiet >= pollLimit)
            return TRANSFER_NO_ANSWER;
    }
}

// The version is the ninth byte of the value, so a shorter value counts as no answer. Versions are
// never negative and the failure is, which is how callers tell them apart; 2.3.0 reads as 230.
int ConnectLayer::ReadVersion() {
    std::vector<uint8_t> value;
    if (!ReadValue(DEVICE_VERSION_SNVT, 9, value))
        return TRANSFER_NO_ANSWER;
    return value[8];
}

int ConnectLayer::ReadOwnerAndAddress(FileHeader& header) {
    // A reply that contains echo only repeats the command, and fallback then takes its place. It
    // starts with a colon so that it passes through the same cutting as a real answer: ":
    // Omistaja" becomes "Omistaja".
    struct Item {
        const char* command;
        const char* echo;
        const char* fallback;
        std::string FileHeader::*field;
    };
    const Item items[] = {
        {" *SYS PAR RD 10", "PAR RD 10", ": Omistaja", &FileHeader::Owner},
        {" *SYS PAR RD 8", "PAR RD 8", ": Osoite", &FileHeader::Address},
    };
    for (const Item& item : items) {
        std::vector<std::string> list;
        // Both commands share the marker "PAR", so a late reply to one would pass for the other if
        // Exchange did not drain first.
        const int r = Exchange(commandPrefix + item.command, list, "PAR");
        if (r != TRANSFER_DONE)
            return r;
        std::string text = list.front();
        if (Contains(text, item.echo))
            text = item.fallback;
        // What follows the first colon is the value; a reply without a colon is taken whole.
        const size_t colon = text.find(':');
        text = Trimmed(colon == std::string::npos ? text : text.substr(colon + 1));
        // Only the answer's own leading word goes: "Kaspar Oy" keeps its letters.
        if (Upper(text.substr(0, 4)) == "PAR ")
            text = Trimmed(text.substr(4));
        header.*item.field = text.substr(0, kMaxHeaderText);
    }
    return TRANSFER_DONE;
}

// Works in two passes: the name list is cut into ids and names, then one command per program asks
// for its type. Slots are filled in the order of the reply, which is the order ProgramsMatch
// compares. If a type cannot be read, the array already holds the names, so its contents count
// only when the result is positive.
int ConnectLayer::ReadProgramNames(std::array<TTimeProgram, kMaxPrograms>& programs) {
    std::vector<std::string> list;
    int r = Exchange(commandPrefix + " AIKAOHJAUKSET", list, "AIKAOHJAUKSET");
    if (r != TRANSFER_DONE)
        return r;
    for (const std::string& reply : list)
        if (Contains(reply, "Ei aikaohjauksia"))
            return TRANSFER_NO_PROGRAMS;
    int count = 0;
    for (const std::string& reply : list) {
        std::string text = reply;
        while (!text.empty() && count < kMaxPrograms) {
            // Each round starts at the next "Q". In "Q1 Ulkovalot=ON" the id is "Q1", the three
            // characters "Q1 " are dropped and the name runs up to "=". The "ON" left over is
            // passed by when the next round looks for "Q".
            const size_t q = text.find('Q');
            if (q == std::string::npos)
                break;
            text.erase(0, q);
            const std::string id = text.substr(0, 2);
            TTimeProgram probe;
            probe.Id = id;
            if (!probe.Number()) {
                text.erase(0, 1); // a "Q" in a name, not an identifier
                continue;
            }
            text.erase(0, std::min<size_t>(3, text.size()));
            const size_t equals = text.find('=');
            TTimeProgram& p = programs[static_cast<size_t>(count++)];
            // Clears whatever the caller's array held in this slot, so no old rows or type remain
            // under the new id.
            p = TTimeProgram{};
            p.Id = id;
            // Without an "=" the position is npos, and the smaller value, the text's length, takes
            // the whole rest as the name.
            p.Name = text.substr(0, std::min(equals, text.size())).substr(0, kMaxNameLength);
            text.erase(0, equals == std::string::npos ? text.size() : equals + 1);
        }
    }
    for (int i = 0; i < count; ++i) {
        TTimeProgram& p = programs[static_cast<size_t>(i)];
        // Exchange appends, so without this front() would still be the reply for the previous
        // program.
        list.clear();
        r = Exchange(commandPrefix + " *SYS IARC QV " + p.Id, list, "IARC QV " + p.Id);
        if (r != TRANSFER_DONE)
            return r;
        const std::string& first = list.front();
        // The type digit stands four characters after the id's "Q": with "Q1" at index 8 it is
        // read at index 12. A reply that ends sooner, or has no digit there, counts as no answer.
        const size_t at = first.find(p.Id);
        if (at == std::string::npos || at + 4 >= first.size() ||
            !std::isdigit(static_cast<unsigned char>(first[at + 4])))
            return TRANSFER_NO_ANSWER;
        p.Type = static_cast<uint8_t>(first[at + 4] - '0');
    }
    // Success is the count and not TRANSFER_DONE. A list without a usable identifier gives 0, the
    // same value as TRANSFER_NO_PROGRAMS.
    return count;
}

// Names are not compared, so a program renamed in the editor still matches. As the read gives at
// most kMaxPrograms, the count check also keeps the loop's indexes inside both arrays.
bool ConnectLayer::ProgramsMatch(const TProgramSet& set, int* readResult) {
    std::array<TTimeProgram, kMaxPrograms> device{};
    const int r = ReadProgramNames(device);
    if (readResult)
        *readResult = r;
    if (r != set.count)
        return false;
    for (int i = 0; i < set.count; ++i) {
        const auto& a = device[static_cast<size_t>(i)];
        const auto& b = set.programs[static_cast<size_t>(i)];
        if (a.Id != b.Id || a.Type != b.Type)
            return false;
    }
    return true;
}

// On success the value has its real length, at least minimum, so callers may index up to minimum -
// 1 without further checks.
bool ConnectLayer::ReadValue(int variable, size_t minimum, std::vector<uint8_t>& value) {
    value.assign(common::TPCConnection::BufferSize, 0);
    int length = 0;
    if (!connection_->ReadSNVT(Index(variable), value, length))
        return false;
    // A short value must not leave stale bytes standing in for rows.
    if (length < 0 || static_cast<size_t>(length) < minimum)
        return false;
    value.resize(static_cast<size_t>(length));
    return true;
}

bool ConnectLayer::WriteValue(int variable, const std::vector<uint8_t>& value) {
    return connection_->WriteSNVT(Index(variable), value.data(), static_cast<int>(value.size()));
}

// Tells the controller which program and part the next reads and writes of the mode, days, times
// and states concern. An id without a number stops here and sends nothing.
bool ConnectLayer::Select(const TTimeProgram& program, int part) {
    const auto number = program.Number();
    if (!number)
        return false;
    return WriteValue(PROGRAM_SELECT_SNVT,
                      {static_cast<uint8_t>(*number), static_cast<uint8_t>(part)});
}

// Selects the part and fills only that part's fields, reading mode, days, times and states in
// turn. The first failed read returns at once and leaves earlier fields already changed, so p is
// complete only on TRANSFER_DONE.
int ConnectLayer::GetProgram(const std::string& partText, TTimeProgram& p) {
    DEBUG_Trace("ConnectLayer", __LINE__, "GET %s", partText.c_str());
    const Part part = PartOf(partText);
    // One leading byte, then two bytes per row: row k is at 1 + 2k and 2 + 2k, so row 0 takes
    // bytes 1 and 2.
    const size_t size = 1 + 2 * static_cast<size_t>(part.rows);
    if (!Select(p, part.number))
        return TRANSFER_NO_ANSWER;
    std::vector<uint8_t> v;
    if (part.number == 0) {
        if (!ReadValue(PROGRAM_MODE_SNVT, 4, v))
            return TRANSFER_NO_ANSWER;
        // High byte first: the bytes 1 and 50 give 306.
        p.Mode = static_cast<uint16_t>(v[0] * 256 + v[1]);
        p.TimerMinutes = static_cast<uint16_t>(v[2] * 256 + v[3]);
    }
    // The special days have neither weekdays nor dates, so the days variable is skipped for them.
    if (part.number != 1) {
        if (!ReadValue(PROGRAM_DAYS_SNVT, size, v))
            return TRANSFER_NO_ANSWER;
        for (size_t k = 0; k < static_cast<size_t>(part.rows); ++k) {
            // A week row uses only the second byte of its pair. A calendar row has the month first
            // and the day second, so 12 and 24 become "24.12".
            if (part.number == 0)
                p.WeekDays[k] = v[2 + 2 * k];
            else
                p.ExceptionDates[k] = TwoDigits(v[2 + 2 * k], '.', v[1 + 2 * k]);
        }
    }
    if (!ReadValue(PROGRAM_TIMES_SNVT, size, v))
        return TRANSFER_NO_ANSWER;
    for (size_t k = 0; k < static_cast<size_t>(part.rows); ++k) {
        const std::string t = TwoDigits(v[1 + 2 * k], ':', v[2 + 2 * k]);
        (part.number == 0   ? p.WeekTimes[k]
         : part.number == 1 ? p.SpecialTimes[k]
                            : p.ExceptionTimes[k]) = t;
    }
    if (!ReadValue(PROGRAM_STATES_SNVT, size, v))
        return TRANSFER_NO_ANSWER;
    for (size_t k = 0; k < static_cast<size_t>(part.rows); ++k) {
        (part.number == 0   ? p.WeekStates[k]
         : part.number == 1 ? p.SpecialStates[k]
                            : p.ExceptionStates[k]) = v[2 + 2 * k];
    }
    return TRANSFER_DONE;
}

// Writes one part in the order GetProgram reads it. The refusal check covers the whole program, so
// a bad calendar row also stops the week part, before even the selection is sent.
int ConnectLayer::SetProgram(const std::string& partText, const TTimeProgram& p, int version) {
    DEBUG_Trace("ConnectLayer", __LINE__, "SET %s", partText.c_str());
    const Part part = PartOf(partText);
    const size_t rows = static_cast<size_t>(part.rows);
    if (!WriteRefusal(p, version).empty() || !Select(p, part.number))
        return TRANSFER_NO_ANSWER;
    // Mode and timer travel with the week part and only for a program marked as changed; the rows
    // below are written whatever the mark says.
    if (part.number == 0 && p.Changed == 1) {
        // High byte first, as GetProgram reads them: mode 356 goes out as 01 64 and 45 minutes as
        // 00 2D.
        if (!WriteValue(PROGRAM_MODE_SNVT,
                        {static_cast<uint8_t>(p.Mode >> 8), static_cast<uint8_t>(p.Mode),
                         static_cast<uint8_t>(p.TimerMinutes >> 8),
                         static_cast<uint8_t>(p.TimerMinutes)}))
            return TRANSFER_NO_ANSWER;
    }
    if (part.number != 1) {
        // Up to 2.3.0 a used calendar goes as text, and this return skips the days, times and
        // states variables for it. An unused calendar still takes the variables below.
        if (part.number == 2 && version <= kFirstVersion && UsedCalendar(p))
            return WriteExceptionCalendarText(p) == TRANSFER_DONE ? TRANSFER_DONE
                                                                  : TRANSFER_NO_ANSWER;
        // The first byte fills the place that GetProgram passes over before the rows.
        std::vector<uint8_t> days{1};
        for (size_t k = 0; k < rows; ++k) {
            uint8_t day = 0;
            uint8_t month = 0;
            if (part.number == 0) {
                days.push_back(0);
                days.push_back(p.WeekDays[k]);
            } else {
                // The result needs no check here or for the times below: WriteRefusal has already
                // parsed the same texts.
                SplitPair(p.ExceptionDates[k], '.', &day, &month);
                days.push_back(month);
                days.push_back(day);
            }
        }
        if (!WriteValue(PROGRAM_DAYS_SNVT, days))
            return TRANSFER_NO_ANSWER;
    }
    std::vector<uint8_t> times{1};
    std::vector<uint8_t> states{1};
    for (size_t k = 0; k < rows; ++k) {
        const std::string& t = part.number == 0   ? p.WeekTimes[k]
                               : part.number == 1 ? p.SpecialTimes[k]
                                                  : p.ExceptionTimes[k];
        uint8_t hour = 0;
        uint8_t minute = 0;
        SplitPair(t, ':', &hour, &minute);
        times.push_back(hour);
        times.push_back(minute);
        states.push_back(0);
        states.push_back(part.number == 0   ? p.WeekStates[k]
                         : part.number == 1 ? p.SpecialStates[k]
                                            : p.ExceptionStates[k]);
    }
    if (!WriteValue(PROGRAM_TIMES_SNVT, times) || !WriteValue(PROGRAM_STATES_SNVT, states))
        return TRANSFER_NO_ANSWER;
    return TRANSFER_DONE;
}

// The words for 246 to 253 stand without a time in the calendar text, while 0, 50, 100 and 254
// follow one. An empty result means that the text form cannot carry the state.
std::string ConnectLayer::CalendarWord(uint8_t state) {
    switch (state) {
    case 0:
        return "OFF";
    case 50:
        return "PUOLI";
    case 100:
        return "ON";
    case 246:
        return "MA";
    case 247:
        return "TI";
    case 248:
        return "KE";
    case 249:
        return "TO";
    case 250:
        return "PE";
    case 251:
        return "LA";
    case 252:
        return "SU";
    case 253:
        return "EP";
    case 254:
        return "AUTO";
    default:
        return "";
    }
}

// Returns the first problem found, in the order id, times, dates, calendar states, with rows
// counted from 1 for the user. "255:255", the form in which an unused row is read, passes because
// each side fits a byte.
std::string ConnectLayer::WriteRefusal(const TTimeProgram& p, int version) {
    if (!p.Number())
        return "tunnus \"" + p.Id + "\" ei ole Q1-Q9";
    uint8_t a = 0;
    uint8_t b = 0;
    auto times = [&](const auto& texts, const char* what) -> std::string {
        for (size_t k = 0; k < texts.size(); ++k)
            if (!SplitPair(texts[k], ':', &a, &b))
                return std::string(what) + " rivi " + std::to_string(k + 1) + ": \"" + texts[k] +
                       "\"";
        return "";
    };
    for (const std::string& why : {times(p.WeekTimes, "viikko-ohjelman aika"),
                                   times(p.SpecialTimes, "erikoisp\xE4iv\xE4ohjelman aika"),
                                   times(p.ExceptionTimes, "poikkeuskalenterin aika")})
        if (!why.empty())
            return why;
    for (size_t k = 0; k < p.ExceptionDates.size(); ++k)
        if (!SplitPair(p.ExceptionDates[k], '.', &a, &b))
            return "poikkeuskalenterin p\xE4iv\xE4 rivi " + std::to_string(k + 1) + ": \"" +
                   p.ExceptionDates[k] + "\"";
    // Later versions take the calendar through the variables and need no words: state 25 is
    // refused at 230 and accepted at 231. A state without a text of its own is reported by its
    // number.
    if (version <= kFirstVersion && UsedCalendar(p)) {
        for (size_t k = 0; k < p.ExceptionStates.size(); ++k) {
            const uint8_t s = p.ExceptionStates[k];
            if (s != kUnusedState && CalendarWord(s).empty())
                return "poikkeuskalenterin rivin " + std::to_string(k + 1) + " tilaa \"" +
                       StateText(s).value_or(std::to_string(s)) +
                       "\" ei voi l\xE4hett\xE4\xE4 laitteelle, jonka ohjelmaversio on 2.3.0";
        }
    }
    return "";
}

int ConnectLayer::WriteExceptionCalendarText(TTimeProgram p) {
    const std::string head = commandPrefix + " POIK.KALENTERI: ";
    std::string text = head + "(#1) " + p.Id + " ";
    std::vector<std::string> list;
    for (size_t k = 0; k < static_cast<size_t>(kExceptionRows); ++k) {
        const uint8_t s = p.ExceptionStates[k];
        if (s != kUnusedState) {
            text += p.ExceptionDates[k] + " ";
            if (s < 246 || s > 253)
                text += p.ExceptionTimes[k] + " ";
            text += CalendarWord(s) + "/";
        }
        if (k == 4 || k == 9) {
            const int r = Exchange(text, list, "POIK.KALENTERI");
            if (r != TRANSFER_DONE)
                return r;
            // An error text also carries the marker, so Exchange reports it as done and it has to
            // be caught here.
            if (Contains(list.front(), "Virhe!"))
                return TRANSFER_NO_ANSWER;
            // The check for the second command looks at front(), which must then be its own reply.
            list.clear();
            text = head + "(#2) " + p.Id + " ";
        }
    }
    return TRANSFER_DONE;
}

// Collects the programs in a local array and copies them to set only at the end, so a failed read
// leaves the caller's programs as they were. The header is filled on the way and may already hold
// the version, owner or address when a later step fails.
int ConnectLayer::ReadAll(TProgramSet& set, FileHeader& header) {
    commandPrefix = header.DeviceId + " " + header.ServiceCode;
    if (!connection_->ReserveDevice()) {
        connection_->ReleaseDevice();
        return TRANSFER_RESERVE_FAILED;
    }
    // From here on Exchange neither reserves nor releases. The guard below clears the flag and
    // gives the device back on each way out.
    deviceReserved = true;
    struct Release {
        ConnectLayer& self;
        ~Release() {
            self.deviceReserved = false;
            self.connection_->ReleaseDevice();
        }
    } release{*this};

    const int version = ReadVersion();
    if (version < 0)
        return version;
    // Stored before the check, so the caller can show which version was too old.
    header.FirmwareVersion = version;
    if (version < kFirstVersion)
        return TRANSFER_OLD_FIRMWARE;
    Info("Haetaan laitteen yleistietoja...");
    int r = ReadOwnerAndAddress(header);
    if (r != TRANSFER_DONE)
        return r;
    Info("Haetaan aikaohjelmien nimi\xE4...");
    std::array<TTimeProgram, kMaxPrograms> programs{};
    r = ReadProgramNames(programs);
    // Both an empty controller and a failed read leave here, with set untouched.
    if (r <= 0)
        return r;
    const int count = r;
    const char* const parts[][2] = {{"0", " viikko-ohjelmaa..."},
                                    {"1", " erikoisp\xE4iv\xE4ohjelmaa..."},
                                    {"2", " poikkeuskalenteria..."}};
    for (int i = 0; i < count; ++i) {
        TTimeProgram& p = programs[static_cast<size_t>(i)];
        for (const auto& part : parts) {
            Info("Haetaan " + p.Id + part[1]);
            r = GetProgram(part[0], p);
            if (r != TRANSFER_DONE)
                return r;
        }
    }
    set.programs = programs;
    set.count = count;
    return TRANSFER_DONE;
}

// Writes no program contents until the values, the firmware and the controller's own program list
// have passed their checks. A failure in the write loop returns at once and does not undo the
// parts already written.
int ConnectLayer::WriteAll(const TProgramSet& set, FileHeader& header) {
    commandPrefix = header.DeviceId + " " + header.ServiceCode;
    // Keeps the loops inside the array whatever count the set carries.
    const int count = std::clamp(set.count, 0, kMaxPrograms);
    // What cannot be written is found before the device is reserved.
    for (int i = 0; i < count; ++i) {
        const TTimeProgram& p = set.programs[static_cast<size_t>(i)];
        // The version is not known yet, so a later one is assumed, which leaves out the
        // calendar-word check of 2.3.0. That check follows once the version has been read.
        const std::string why = WriteRefusal(p, kFirstVersion + 1);
        if (!why.empty()) {
            Info("Ohjelmaa " + p.Id + " ei voi l\xE4hett\xE4\xE4: " + why);
            return TRANSFER_VALUES_REFUSED;
        }
    }
    if (!connection_->ReserveDevice()) {
        connection_->ReleaseDevice();
        return TRANSFER_RESERVE_FAILED;
    }
    deviceReserved = true;
    struct Release {
        ConnectLayer& self;
        ~Release() {
            self.deviceReserved = false;
            // The restart raises the limit, and resetting it here keeps later exchanges of this
            // layer at the usual wait.
            self.pollLimit = kDefaultPollLimit;
            self.connection_->ReleaseDevice();
        }
    } release{*this};

    const int version = ReadVersion();
    if (version < 0)
        return version;
    header.FirmwareVersion = version;
    if (version < kFirstVersion)
        return TRANSFER_OLD_FIRMWARE;
    for (int i = 0; i < count; ++i) {
        const TTimeProgram& p = set.programs[static_cast<size_t>(i)];
        const std::string why = WriteRefusal(p, version);
        if (!why.empty()) {
            Info("Ohjelmaa " + p.Id + " ei voi l\xE4hett\xE4\xE4: " + why);
            return TRANSFER_VALUES_REFUSED;
        }
    }
    Info("Tarkistetaan aikaohjelmien yhteensopivuus...");
    int read = TRANSFER_DONE;
    // A negative result means the list could not be read and is passed on as it is. Otherwise the
    // lists differ, and that includes a controller with no programs when the set has some.
    if (!ProgramsMatch(set, &read))
        return read < 0 ? read : TRANSFER_INCOMPATIBLE;
    bool restart = false;
    const char* const parts[][2] = {{"0", " viikko-ohjelmaa..."},
                                    {"1", " erikoisp\xE4iv\xE4ohjelmaa..."},
                                    {"2", " poikkeuskalenteria..."}};
    for (int i = 0; i < count; ++i) {
        const TTimeProgram& p = set.programs[static_cast<size_t>(i)];
        for (const auto& part : parts) {
            Info("P\xE4ivitet\xE4\xE4n " + p.Id + part[1]);
            const int r = SetProgram(part[0], p, version);
            if (r != TRANSFER_DONE)
                return r;
        }
        // The mark is the same one that lets SetProgram write mode and timer. One restart after
        // the loop serves all changed programs.
        if (p.Changed == 1 && version <= kFirstVersion)
            restart = true;
    }
    if (restart) {
        Info("K\xE4ynnistet\xE4\xE4n laite uudelleen...");
        // The restart command gets 30 polls instead of 10, about three seconds of pauses at the
        // default 100 ms.
        pollLimit = kRestartPollLimit;
        std::vector<std::string> list;
        const int r = Exchange(commandPrefix + " CRES", list, "CRES");
        if (r != TRANSFER_DONE)
            return r;
    }
    return TRANSFER_DONE;
}

} // namespace scheduler
