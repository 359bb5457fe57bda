/*
 * Turns a scenario ini file into a Scenario, or into one message that names the file and what is
 * wrong with it. Scenario::load walks the profile's sections and hands each to the Reader method
 * for its kind; these write into one shared Scenario that starts out with the defaults, so a
 * missing key leaves its default alone. The first error ends the load and the half-filled Scenario
 * is dropped. The controller's own sections are passed over in that walk and read afterwards from
 * the same path. The fault helpers at the end also work without a file.
 */
#include "sim/vx310sim/Scenario.h"

#include "platform/Profile.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace vxsim {

namespace {

struct KindName {
    FaultKind kind;
    const char* name;
};
// Serves both directions, kind to name and name to kind. A kind without a row here could not be
// written in a scenario file and would be shown as "?".
constexpr KindName kKindNames[] = {
    {FaultKind::NoAnswer, "NoAnswer"},
    {FaultKind::WrongSum, "WrongSum"},
    {FaultKind::ErrorAnswer, "ErrorAnswer"},
    {FaultKind::Noise, "Noise"},
    {FaultKind::Delay, "Delay"},
    {FaultKind::Trickle, "Trickle"},
};

// The keys each section may hold, compared without regard to case. A key that a Reader method
// starts to read must be added here too, or checkKeys refuses the file before the key is looked
// at.
const std::vector<std::string> kDeviceKeys{"Addresses", "Firmware", "MessageWaiting"};
const std::vector<std::string> kSerialKeys{"Baud"};
const std::vector<std::string> kGsmKeys{"Number", "OverlongLine", "UnquotedSend"};
const std::vector<std::string> kFaultKeys{"Kind",         "Address", "Variable",
                                          "Command",      "Skip",    "Count",
                                          "Milliseconds", "Bytes",   "AnswerCommand"};

std::string upper(std::string text) {
    for (char& c : text) {
        // toupper is undefined for negative values other than EOF, and a plain char holding a byte
        // such as 0xC4 can be negative, hence the step through unsigned char.
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return text;
}

bool sameText(const std::string& a, const std::string& b) {
    return upper(a) == upper(b);
}

std::string trim(const std::string& text) {
    // Text of blanks and tabs only has no first character to keep, so it is answered here; after
    // that find_last_not_of is sure to find something.
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// A whole decimal number within [0, max].
std::optional<unsigned long> parseNumber(const std::string& text, unsigned long max) {
    const std::string t = trim(text);
    // Digits only, so a sign, a decimal point or a blank inside the number is refused: "-5" and "1
    // 2" both give nothing, while " 12 " passes thanks to the trim.
    if (t.empty() ||
        !std::all_of(t.begin(), t.end(), [](unsigned char c) { return std::isdigit(c); })) {
        return std::nullopt;
    }
    // Nine digits at most keep stoul from throwing out_of_range, since 999999999 fits even a
    // 32-bit unsigned long. Leading zeros count, so "0000000001" is refused although its value is
    // 1.
    if (t.size() > 9) {
        return std::nullopt;
    }
    const unsigned long v = std::stoul(t);
    if (v > max) {
        return std::nullopt;
    }
    return v;
}

// Reads one section per call into a Scenario. The methods return false after fail() has set the
// message, and may by then have stored part of the section. It keeps a reference to the profile,
// which must outlive it.
class Reader {
public:
    Reader(const platform::Profile& profile, std::string* error)
        : profile_(profile), error_(error) {}

    // Returns false in every case, so that a caller can report and leave with one "return
    // fail(...)". The error pointer may be null; then only the false remains.
    bool fail(const std::string& section, const std::string& what) {
        if (error_) {
            *error_ = profile_.path() + ": [" + section + "] " + what;
        }
        return false;
    }

    // Stops at the first unknown key, so a misspelt key is reported instead of silently leaving a
    // default in force. [Values] and [Alarms] don't use it, because their key names are chosen by
    // the file's writer.
    bool checkKeys(const std::string& section, const std::vector<std::string>& known) {
        for (const std::string& key : profile_.keys(section)) {
            if (std::none_of(known.begin(), known.end(),
                             [&](const std::string& k) { return sameText(k, key); })) {
                return fail(section, "unknown key \"" + key + "\"");
            }
        }
        return true;
    }

    std::optional<std::string> get(const std::string& section, const std::string& key) {
        return profile_.value(section, key);
    }

    // A number key; keeps `out` when the key is missing.
    template <class T>
    bool number(const std::string& section, const std::string& key, unsigned long max, T& out) {
        auto text = get(section, key);
        if (!text) {
            return true;
        }
        auto v = parseNumber(*text, max);
        if (!v) {
            return fail(section,
                        key + "=" + *text + ": not a number from 0 to " + std::to_string(max));
        }
        // The cast does not check the range again: `max` has to fit T, as it does for the unsigned
        // and unsigned long targets used here.
        out = static_cast<T>(*v);
        return true;
    }

    bool device(Scenario& s) {
        const std::string section = "Device";
        if (!checkKeys(section, kDeviceKeys)) {
            return false;
        }
        if (auto text = get(section, "Addresses")) {
            // A given list replaces the default address 0 rather than adding to it. An empty
            // "Addresses=" therefore leaves no address that answers.
            s.busAddresses.clear();
            std::string word;
            // The added blank ends the last word, so the loop needs no extra step after it. "0, 3"
            // becomes "0, 3 " and yields 0 at the comma and 3 at the final blank; the blank after
            // the comma finds an empty word and is skipped.
            const std::string list = *text + " ";
            for (char c : list) {
                if (c == ' ' || c == ',' || c == '\t') {
                    if (!word.empty()) {
                        auto v = parseNumber(word, 255);
                        if (!v) {
                            return fail(section, "Addresses: \"" + word +
                                                     "\" is not a bus address from 0 to 255");
                        }
                        s.busAddresses.insert(static_cast<uint8_t>(*v));
                        word.clear();
                    }
                } else {
                    word += c;
                }
            }
        }
        if (auto text = get(section, "Firmware")) {
            s.firmwareText = *text;
        }
        // number() would store a 2 in a bool as true, so the flag goes through an unsigned with a
        // maximum of 1. Starting from the current setting keeps it when the key is missing.
        unsigned flag = s.messageWaiting ? 1 : 0;
        if (!number(section, "MessageWaiting", 1, flag)) {
            return false;
        }
        s.messageWaiting = flag != 0;
        return true;
    }

    bool serial(Scenario& s) {
        // The key check comes first, so an unknown key is reported ahead of a bad Baud.
        return checkKeys("Serial", kSerialKeys) && number("Serial", "Baud", 4000000, s.baud);
    }

    bool values(Scenario& s) {
        const std::string section = "Values";
        for (const std::string& key : profile_.keys(section)) {
            const auto dot = key.find('.');
            // Without a dot, substr takes the whole key as the address, and the variable is left
            // empty so that the test below refuses it: "0" fails there, "0.120" gives 0 and 120.
            auto address = parseNumber(key.substr(0, dot), 255);
            auto variable =
                dot == std::string::npos ? std::nullopt : parseNumber(key.substr(dot + 1), 255);
            if (!address || !variable) {
                return fail(section, "\"" + key + "\" is not <bus address>.<variable>");
            }
            // The key comes from the profile's own list for this section, so the value is there to
            // dereference.
            const std::string text = *get(section, key);
            Bytes bytes;
            // The prefix is matched in either case and must stand at the very start. Any other
            // value is taken byte for byte, with no trimming or conversion here.
            if (upper(text.substr(0, 4)) == "HEX:") {
                auto parsed = parseHex(text.substr(4));
                if (!parsed) {
                    return fail(section, key + ": bad hex bytes \"" + text.substr(4) + "\"");
                }
                bytes = *parsed;
            } else {
                bytes.assign(text.begin(), text.end());
            }
            // Checked on the decoded bytes, not the text: "hex:01 02 FF" counts as 3.
            if (bytes.size() > kMaxFrameData) {
                return fail(section,
                            key + ": longer than " + std::to_string(kMaxFrameData) + " bytes");
            }
            s.values.emplace_back(dataIndex(*address, *variable), std::move(bytes));
        }
        return true;
    }

    bool alarms(Scenario& s) {
        const std::string section = "Alarms";
        for (const std::string& key : profile_.keys(section)) {
            const std::string text = *get(section, key);
            // Only the first two blanks split the line, so the message may hold blanks itself: "0
            // 30 Fire M8" gives "0", "30" and "Fire M8". Two blanks between address and seconds
            // make the seconds empty, which is refused.
            const auto blank = text.find(' ');
            const auto second = blank == std::string::npos ? blank : text.find(' ', blank + 1);
            auto address = parseNumber(text.substr(0, blank), 255);
            // 86400 seconds puts the latest alarm one day after the start.
            auto seconds = second == std::string::npos
                               ? std::nullopt
                               : parseNumber(text.substr(blank + 1, second - blank - 1), 86400);
            const std::string message =
                second == std::string::npos ? std::string() : trim(text.substr(second + 1));
            if (!address || !seconds || message.empty()) {
                return fail(section, key + "=" + text +
                                         ": not <bus address> <seconds after the start> <text>");
            }
            // Counts bytes after trimming; in the single-byte text of these files that is one per
            // character.
            if (message.size() > 160) {
                return fail(section, key + ": longer than 160 characters");
            }
            // The key is used in error messages only. The list keeps the profile's order, not the
            // order of the due times.
            s.alarms.push_back(ScenarioAlarm{static_cast<uint8_t>(*address),
                                             std::chrono::seconds(*seconds), message});
        }
        return true;
    }

    bool gsm(Scenario& s) {
        const std::string section = "Gsm";
        if (!checkKeys(section, kGsmKeys)) {
            return false;
        }
        if (auto text = get(section, "Number")) {
            s.gsm.number = trim(*text);
        }
        // Handled as MessageWaiting is: limited to 0 or 1, and seeded with the present setting.
        unsigned overlong = s.gsm.overlongLine ? 1 : 0;
        unsigned unquoted = s.gsm.unquotedSend ? 1 : 0;
        if (!number(section, "OverlongLine", 1, overlong) ||
            !number(section, "UnquotedSend", 1, unquoted)) {
            return false;
        }
        s.gsm.overlongLine = overlong != 0;
        s.gsm.unquotedSend = unquoted != 0;
        return true;
    }

    // The address forms the high byte and the variable the low one: 3.12 gives 3 * 256 + 12 = 780.
    // Both are at most 255 when they come from values(), so the largest result is 65535 and the
    // cast loses nothing.
    static uint16_t dataIndex(unsigned long address, unsigned long variable) {
        return static_cast<uint16_t>(address * 256 + variable);
    }

    bool fault(const std::string& section, Scenario& s) {
        if (!checkKeys(section, kFaultKeys)) {
            return false;
        }
        auto kindText = get(section, "Kind");
        if (!kindText) {
            return fail(section, "no Kind");
        }
        auto kind = faultKindFromName(trim(*kindText));
        if (!kind) {
            return fail(section, "unknown Kind \"" + *kindText + "\"");
        }
        // make() supplies the kind's own defaults, so the kind has to be known before the other
        // keys are read. The section's name then replaces the kind's name.
        Fault f = Fault::make(*kind);
        f.name = section;
        unsigned long value = 0;
        // The presence test matters: number() also succeeds for a missing key, and without the
        // test the fault would be tied to address 0, or to the value left from the key before,
        // instead of staying open to any.
        if (get(section, "Address")) {
            if (!number(section, "Address", 255, value)) {
                return false;
            }
            f.busAddress = static_cast<uint8_t>(value);
        }
        if (get(section, "Variable")) {
            if (!number(section, "Variable", 255, value)) {
                return false;
            }
            f.variable = static_cast<uint8_t>(value);
        }
        if (auto text = get(section, "Command")) {
            const std::string c = upper(trim(*text));
            if (c == "READ") {
                f.command = kReadRequest;
            } else if (c == "WRITE") {
                f.command = kWriteRequest;
            } else {
                return fail(section, "Command=" + *text + ": not read or write");
            }
        }
        if (!number(section, "Skip", 1000000000, f.skip) ||
            !number(section, "Count", 1000000000, f.count)) {
            return false;
        }
        // Starts from the kind's default, so a Delay without this key keeps its 1000 ms.
        unsigned long ms = static_cast<unsigned long>(f.duration.count());
        if (!number(section, "Milliseconds", 600000, ms)) {
            return false;
        }
        f.duration = std::chrono::milliseconds(ms);
        // Noise bytes, answer command and duration are checked and stored whatever the Kind, so a
        // bad value is an error even where the kind has no use for it.
        if (auto text = get(section, "Bytes")) {
            auto bytes = parseHex(*text);
            if (!bytes || bytes->empty()) {
                return fail(section, "Bytes=" + *text + ": not hex bytes");
            }
            f.noise = *bytes;
        }
        if (auto text = get(section, "AnswerCommand")) {
            auto bytes = parseHex(*text);
            // Exactly one byte with the error bit set passes: 81 and 83 do, 80 does not. The size
            // is tested before the byte is read.
            if (!bytes || bytes->size() != 1 || ((*bytes)[0] & kErrorBit) == 0) {
                return fail(section, "AnswerCommand=" + *text + ": not one odd hex byte");
            }
            f.answerCommand = (*bytes)[0];
        }
        // Appended in the order the sections are read, which the scenario's users see as the order
        // of the faults.
        s.faults.push_back(std::move(f));
        return true;
    }

private:
    const platform::Profile& profile_;
    std::string* error_;
};

} // namespace

Fault Fault::make(FaultKind kind) {
    Fault f;
    f.kind = kind;
    f.name = faultKindName(kind);
    if (kind == FaultKind::Delay) {
        f.duration = std::chrono::milliseconds(1000);
    } else if (kind == FaultKind::Trickle) {
        f.duration = std::chrono::milliseconds(20);
    }
    return f;
}

// An empty field accepts anything and the set ones must all agree. Skip and count are not looked
// at, so keeping track of them is the caller's part.
bool Fault::matches(const Frame& request) const {
    return (!busAddress || *busAddress == request.busAddress()) &&
           (!variable || *variable == request.variable()) &&
           (!command || *command == request.command);
}

const char* faultKindName(FaultKind kind) {
    for (const KindName& k : kKindNames) {
        if (k.kind == kind) {
            return k.name;
        }
    }
    return "?";
}

std::optional<FaultKind> faultKindFromName(const std::string& name) {
    for (const KindName& k : kKindNames) {
        if (sameText(k.name, name)) {
            return k.kind;
        }
    }
    return std::nullopt;
}

std::optional<Scenario> Scenario::load(const std::string& path, std::string* error) {
    if (!std::filesystem::is_regular_file(path)) {
        if (error) {
            *error = path + ": no such scenario file";
        }
        return std::nullopt;
    }
    platform::Profile profile(path);
    Reader reader(profile, error);
    Scenario s;
    for (const std::string& section : profile.sections()) {
        const std::string name = upper(section);
        bool ok = true;
        if (name == "DEVICE") {
            ok = reader.device(s);
        } else if (name == "SERIAL") {
            ok = reader.serial(s);
        } else if (name == "VALUES") {
            ok = reader.values(s);
        } else if (name == "ALARMS") {
            ok = reader.alarms(s);
        } else if (name == "GSM") {
            // A prefix test, so "Fault slow reads", "FaultB" and "Faults" all land here. The
            // section is passed on as written, for the fault's name and messages.
            ok = reader.gsm(s);
        } else if (name.rfind("FAULT", 0) == 0) {
            ok = reader.fault(section, s);
        } else if (isControllerSection(section)) {
            // Known but not for the Reader; without this branch such a section would be reported
            // as unknown.
            continue; // read below
        } else {
            ok = reader.fail(section, "unknown section");
        }
        if (!ok) {
            return std::nullopt;
        }
    }
    // Runs once the walk has succeeded, so an error in the simulator's own sections is reported
    // ahead of one in the controller's.
    if (!s.controller.load(path, error)) {
        return std::nullopt;
    }
    // Set after the controller's load so that the [Device] text, or its default, is what the
    // controller ends up with.
    s.controller.firmwareText = s.firmwareText;
    return s;
}

} // namespace vxsim
