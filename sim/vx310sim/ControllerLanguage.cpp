/*
 * Answers one text command by reading or changing a ControllerState. answerControllerCommand maps
 * the text to Windows-1252 and hands it to a Conversation made for that command alone, which
 * chooses the command family by its prefix. ACO text is first taken apart by parseAco, then
 * treated as an entity edit or a keyword. Long lists are built as complete page sets each time and
 * the page number in the command picks one, so nothing but the state is remembered between
 * commands. A refusal is an ordinary answer text; an empty optional means that the command was not
 * recognised.
 */
#include "sim/vx310sim/ControllerLanguage.h"

#include "platform/TextCodec.h"
#include "sim/vx310sim/SetpointLanguage.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <sstream>

namespace vxsim {

namespace {

// Windows-1252 letters of the answers.
constexpr const char* kAe = "\xE4";   // ä
constexpr const char* kOe = "\xF6";   // ö
constexpr const char* kAeUp = "\xC4"; // Ä

// Begins with ": " because callers append it straight to a name. Such texts are joined from pieces
// since a hex escape takes in all hex digits after it: "\xE4" written directly before an "a" would
// be one overlong escape.
const std::string kNotInUse = std::string(": Ei k") + kAe + "yt" + kOe + "ss" + kAe;
const std::string kCodeRefused = std::string("Virhe! Huoltokoodi: v") + kAe + kAe + "r" + kAe;
const std::string kAlarmHead = std::string("H") + kAeUp + "L.NUMEROT: ";
// Both markers are 13 characters long. controllerPages reserves room for this one while filling a
// page, and measurementPage counts both.
const std::string kContinues = " ...jatkuu...";
const std::string kContinued = "...jatkuu... ";

// In Windows-1252 the accented small letters E0 to FE lie 0x20 above their capitals, so ä E4
// becomes Ä C4. F7 is the division sign and stays. The parameter is unsigned because toupper is
// undefined for negative values, which a plain char above 7F may be.
unsigned char upperLetter(unsigned char c) {
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) {
        return static_cast<unsigned char>(c - 0x20);
    }
    return static_cast<unsigned char>(std::toupper(c));
}

std::string upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        c = static_cast<char>(upperLetter(static_cast<unsigned char>(c)));
    }
    return out;
}

// Strips spaces and control characters alike, line ends and zero bytes included. Without the cast
// a letter such as ä could be negative as a char and count as blank.
std::string trimmed(std::string_view text) {
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && static_cast<unsigned char>(text[begin]) <= ' ') {
        ++begin;
    }
    while (end > begin && static_cast<unsigned char>(text[end - 1]) <= ' ') {
        --end;
    }
    return std::string(text.substr(begin, end - begin));
}

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && upper(text.substr(0, prefix.size())) == upper(prefix);
}

bool allDigits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return std::isdigit(static_cast<unsigned char>(c));
    });
}

// Accepts unsigned decimals of up to six digits, with blanks around them. The length limit keeps
// std::stoi from overflowing, so "1234567" gives nothing rather than an exception; "007" gives 7,
// and an empty text or a sign gives nothing.
std::optional<int> number(std::string_view text) {
    std::string t = trimmed(text);
    if (!allDigits(t) || t.size() > 6) {
        return std::nullopt;
    }
    return std::stoi(t);
}

// The first run of digits after key in text, if the key is there.
std::optional<int> numberAfter(const std::string& text, const std::string& key) {
    // The search runs on an upper-case copy, whose positions hold for the original because upper
    // changes no lengths. Digits must follow the key at once: "BIT-NRO=3" gives 3, "BIT-NRO= 3"
    // gives nothing.
    size_t at = upper(text).find(upper(key));
    if (at == std::string::npos) {
        return std::nullopt;
    }
    size_t begin = at + key.size();
    size_t end = begin;
    while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) {
        ++end;
    }
    return number(std::string_view(text).substr(begin, end - begin));
}

// Splits "name number" at its last blank.
SimAlarmNumber splitNameNumber(const std::string& entry) {
    // "HUOLTO 2 12345" becomes the name "HUOLTO 2" and the number "12345". A single word counts as
    // a number without a name, and an empty entry clears both.
    std::string t = trimmed(entry);
    size_t blank = t.rfind(' ');
    if (blank == std::string::npos) {
        return {"", t};
    }
    return {trimmed(t.substr(0, blank)), trimmed(t.substr(blank + 1))};
}

// A page past the end is answered with the head and "#NA", so a list of two pages gives its text
// for pages 0 and 1 and "#NA" from page 2 on.
std::string answerPage(const std::vector<std::string>& pages, const std::string& head, int page) {
    if (page >= 0 && static_cast<size_t>(page) < pages.size()) {
        return pages[static_cast<size_t>(page)];
    }
    return head + "#NA";
}

// --- ACO commands ---------------------------------------------------------------------------

enum class Keyword {
    None,
    Suojaus,
    Toiminnot,
    Ohjelmat,
    Ohjelmointi,
    Laitteet,
    Mittaukset,
    Yleistiedot,
    HalNumerot,
    Aset,
    Mitt,
    Asetusarvot,
    Sys,
    Kello
};

struct KeywordName {
    const char* full;
    size_t shortest; // the shortest abbreviation accepted
    Keyword keyword;
};

// The length ranges keep words with a common beginning apart, whatever the order of the rows:
// "MITT" is too short for MITTAUKSET, which starts at "MITTA", and ASETUSARVOT must be written in
// full, so "ASET" is its own keyword. Keep new rows from overlapping, since keywordOf takes the
// first match.
const KeywordName kKeywords[] = {
    {"SUOJAUS", 5, Keyword::Suojaus},
    {"TOIMINNOT", 9, Keyword::Toiminnot},
    {"OHJELMAT", 8, Keyword::Ohjelmat},
    {"OHJELMOINTI", 11, Keyword::Ohjelmointi},
    {"LAITTEET", 8, Keyword::Laitteet},
    {"MITTAUKSET", 5, Keyword::Mittaukset},
    {"YLEISTIEDOT", 11, Keyword::Yleistiedot},
    {"H\xC4L.NUMEROT", 7, Keyword::HalNumerot},
    {"ASET", 4, Keyword::Aset},
    {"MITT", 4, Keyword::Mitt},
    {"ASETUSARVOT", 11, Keyword::Asetusarvot},
    {"*SYS", 4, Keyword::Sys},
    {"KELLO", 5, Keyword::Kello},
};

// The word must be a beginning of the full name and at least the shortest length: "suoja" is
// accepted, "SUOJ" is too short and "SUOJAUSX" too long.
Keyword keywordOf(std::string_view word) {
    std::string w = upper(word);
    for (const auto& k : kKeywords) {
        std::string full = k.full;
        if (w.size() >= k.shortest && w.size() <= full.size() &&
            full.compare(0, w.size(), w) == 0) {
            return k.keyword;
        }
    }
    return Keyword::None;
}

// An ACO command taken apart. Either mark and entity are filled, or keyword, write and arguments;
// mark tells which.
struct AcoCommand {
    int page = 0;
    // Stays empty when no code was sent, which keeps a missing code distinct from a wrong one.
    std::optional<std::string> code;
    char mark = 0;      // '+', '#' or '-' for an entity command
    std::string entity; // the entity line after its mark
    Keyword keyword = Keyword::None;
    bool write = false;    // a ':' follows the keyword
    std::string arguments; // after the keyword (or its ':'), trimmed
};

// The word at the start of text, up to a blank or (with colon) a ':'.
size_t wordEnd(std::string_view text, bool colon) {
    size_t end = 0;
    while (end < text.size() && text[end] != ' ' && !(colon && text[end] == ':')) {
        ++end;
    }
    return end;
}

std::string_view skipBlanks(std::string_view text) {
    while (!text.empty() && text.front() == ' ') {
        text.remove_prefix(1);
    }
    return text;
}

// Takes the text after "ACO" from left to right: an optional page, an optional code, then an
// entity or a keyword. " 1 4826 OHJELMAT" gives page 1, code "4826" and the keyword Ohjelmat.
std::optional<AcoCommand> parseAco(std::string_view rest) {
    AcoCommand aco;
    rest = skipBlanks(rest);
    size_t end = wordEnd(rest, false);
    // A page has one or two digits and something after it, so the four digits of a code are not
    // taken for one. A lone number is left for the code step.
    if (end > 0 && end <= 2 && allDigits(rest.substr(0, end)) && end < rest.size()) {
        aco.page = std::stoi(std::string(rest.substr(0, end)));
        rest = skipBlanks(rest.substr(end));
    }
    auto isMark = [](char c) { return c == '+' || c == '#' || c == '-'; };
    // Whatever is neither a mark nor a keyword here is the code. The keyword test stops at a
    // colon, or "SUOJAUS:" would pass for a code; the code itself runs to the next blank.
    if (!rest.empty() && !isMark(rest.front()) &&
        keywordOf(rest.substr(0, wordEnd(rest, true))) == Keyword::None) {
        end = wordEnd(rest, false);
        aco.code = std::string(rest.substr(0, end));
        rest = skipBlanks(rest.substr(end));
    }
    if (!rest.empty() && isMark(rest.front())) {
        aco.mark = rest.front();
        // The entity line is kept untrimmed, because its character positions are checked later and
        // the line is sent back with a fault marker in it.
        aco.entity = std::string(rest.substr(1));
        return aco;
    }
    end = wordEnd(rest, true);
    aco.keyword = keywordOf(rest.substr(0, end));
    // Reached by a code with nothing after it as well as by an unknown word; both become an
    // unrecognised command.
    if (aco.keyword == Keyword::None) {
        return std::nullopt;
    }
    rest = skipBlanks(rest.substr(end));
    // The colon may follow the keyword directly or after blanks. It is what tells a write from a
    // read, even when nothing follows it.
    if (!rest.empty() && rest.front() == ':') {
        aco.write = true;
        rest.remove_prefix(1);
    }
    aco.arguments = trimmed(rest);
    return aco;
}

// Holds the state by reference and its own copy of the command. answer() works with views into
// that copy, so command_ must stay unchanged while a command is being carried out.
class Conversation {
public:
    Conversation(ControllerState& state, std::string command)
        : s_(state), command_(std::move(command)) {}

    std::optional<ControllerAnswer> answer() {
        std::string_view c = command_;
        // "ACO" must be the whole command or be followed by a blank; the size is tested first, so
        // that c[3] exists. "ACOX" goes on to the other prefixes and ends unrecognised.
        if (startsWithNoCase(c, "ACO") && (c.size() == 3 || c[3] == ' ')) {
            auto aco = parseAco(c.substr(3));
            if (!aco) {
                return std::nullopt;
            }
            return aco->mark ? entityCommand(*aco) : keywordCommand(*aco);
        }
        if (startsWithNoCase(c, "PAR RD ")) {
            return readParameter(trimmed(c.substr(7)));
        }
        if (startsWithNoCase(c, "PAR WR ")) {
            return ControllerAnswer{writeParameter(trimmed(c.substr(7)))};
        }
        if (startsWithNoCase(c, "485 INFO ")) {
            return ControllerAnswer{busDeviceInfo(trimmed(c.substr(9)))};
        }
        // One prefix serves both directions: with a colon the rest replaces the transfer table,
        // without one the table is listed.
        if (startsWithNoCase(c, "485 BICT")) {
            std::string rest = trimmed(c.substr(8));
            if (!rest.empty() && rest.front() == ':') {
                return ControllerAnswer{writeTransfers(trimmed(rest.substr(1)))};
            }
            return ControllerAnswer{transferList()};
        }
        if (startsWithNoCase(c, "485 STAT")) {
            return ControllerAnswer{"485 STAT: DIP=" + std::to_string(s_.dip) + " ADDR=0"};
        }
        if (startsWithNoCase(c, "IARC QV ")) {
            return ControllerAnswer{functionCode(trimmed(c.substr(8)))};
        }
        return std::nullopt;
    }

private:
    // An empty optional never equals a string, so a command without a code is refused even if the
    // service code were empty. The comparison is exact, with case counting.
    bool codeAccepted(const AcoCommand& aco) const { return aco.code == s_.serviceCode; }

    std::vector<std::string> pages(const std::string& head, const std::vector<std::string>& list,
                                   const std::string& separator, bool markContinued,
                                   const std::string& emptyText) const {
        return controllerPages(head, list, separator, s_.pageLength, markContinued, emptyText);
    }

    // -- entities --

    static bool validShortName(const std::string& name) {
        // Five characters, each a capital, a digit, a hyphen or one of Ä, Ö and Å, as in "VA-01".
        // An equals sign is thereby ruled out, which applyEntity relies on when it looks for the
        // first one.
        return name.size() == 5 && std::all_of(name.begin(), name.end(), [](char c) {
                   unsigned char u = static_cast<unsigned char>(c);
                   return std::isupper(u) || std::isdigit(u) || c == '-' || u == 0xC4 ||
                          u == 0xD6 || u == 0xC5;
               });
    }

    // Where the code text goes wrong: npos when it is acceptable. Code is a run of tokens: a
    // point letter with its number and, where the function needs one, "F" and two digits; or a
    // calculation block, "CF" and two digits.
    static size_t codeFault(const std::string& code) {
        // A blank code is faulted at its end, so that the caller's marker lands behind whatever
        // was typed: "VA-01 Valot=" comes back as "VA-01 Valot=#".
        if (trimmed(code).empty()) {
            return code.size();
        }
        // Checks the bound itself, so the scanner can look ahead past the end of the text.
        auto digit = [&code](size_t i) {
            return i < code.size() && std::isdigit(static_cast<unsigned char>(code[i])) != 0;
        };
        // "F" and two digits at i: the position after them, or the first bad character.
        auto functionCode = [&](size_t i, bool& ok) {
            ok = code[i] == 'F' && digit(i + 1) && digit(i + 2);
            return ok ? i + 3 : (code[i] != 'F' ? i : (digit(i + 1) ? i + 2 : i + 1));
        };
        static const std::string kLetters = "ABCDMOQRY";
        size_t i = 0;
        // Each round consumes one token. "CF01Y1F28M2F04" is read as CF01, Y1 with F28, and M2
        // with F04. In "M1F271" the token ends after F27, and the last 1 is a fault at position 5,
        // since a token must start with a letter.
        while (i < code.size()) {
            const char letter = code[i];
            if (kLetters.find(letter) == std::string::npos) {
                return i;
            }
            bool ok = false;
            // A "C" before "F" opens a calculation block; before a digit it is an ordinary point
            // letter, handled below. This test must come first, because the point branch would
            // reject the "F".
            if (letter == 'C' && i + 1 < code.size() && code[i + 1] == 'F') {
                i = functionCode(i + 1, ok);
                if (!ok) {
                    return i;
                }
                continue;
            }
            ++i;
            if (!digit(i)) {
                return i;
            }
            while (digit(i)) {
                ++i;
            }
            // The function part is optional, but once begun it needs both digits: "M1F2" is
            // faulted at position 4, its end, and is returned with the marker behind it.
            if (i < code.size() && code[i] == 'F') {
                i = functionCode(i, ok);
                if (!ok) {
                    return i;
                }
            }
        }
        return std::string::npos;
    }

    ControllerAnswer entityCommand(const AcoCommand& aco) {
        const std::string& body = aco.entity;
        std::string shortName = body.substr(0, std::min<size_t>(5, body.size()));
        // The code is checked before the prepared refusals, so a wrong code neither shows nor uses
        // one up.
        if (!codeAccepted(aco)) {
            return {"OHJELMOINTI: " + kCodeRefused};
        }
        auto refusal = s_.refusals.find(shortName);
        bool lost = false;
        // The state can hold a prepared refusal for a short name. Except for Lost, each returns
        // its text here without touching the entities, and stays in force for the next attempt.
        if (refusal != s_.refusals.end()) {
            switch (refusal->second) {
            case EntityRefusal::Taken:
                return {"Virhe! OHJELMOINTI: Tunnus varattu: " + shortName};
            case EntityRefusal::Invalid: {
                size_t equals = body.find('=');
                std::string marked = body;
                // Puts the marker right behind the equals sign, or at the end when there is none:
                // "VA-01 Valot=M1" becomes "VA-01 Valot=#M1".
                marked.insert(equals == std::string::npos ? marked.size() : equals + 1, "#");
                return {"Virhe! OHJELMOINTI: " + marked};
            }
            case EntityRefusal::BadName:
                return {"Virhe! OHJELMOINTI: Ep" + std::string(kAe) +
                        "kelpo tarkenne: " + shortName};
            case EntityRefusal::Code:
                return {"OHJELMOINTI: " + kCodeRefused};
            case EntityRefusal::Unused:
                return {"Virhe! OHJELMOINTI: " + shortName + kNotInUse};
            case EntityRefusal::Lost:
                // Used once: the entry is erased and the command still carried out below. A sender
                // that repeats a "+" after the silence therefore finds the name taken. The
                // iterator is invalid from here on.
                s_.refusals.erase(refusal);
                lost = true;
                break;
            }
        }
        ControllerAnswer result = applyEntity(aco.mark, body, shortName);
        if (lost) {
            result.text.clear(); // carried out, but nothing comes back
        }
        return result;
    }

    ControllerAnswer applyEntity(char mark, const std::string& body, const std::string& shortName) {
        // The size is tested before body[5] is read. The blank after the name is required for a
        // deletion too.
        if (!validShortName(shortName) || body.size() < 6 || body[5] != ' ') {
            return {"Virhe! OHJELMOINTI: Ep" + std::string(kAe) + "kelpo tarkenne: " + shortName};
        }
        auto it = std::find_if(s_.entities.begin(), s_.entities.end(),
                               [&](const SimEntity& e) { return e.shortName == shortName; });
        // A deletion looks at the short name alone; text after the blank is ignored.
        if (mark == '-') {
            if (it == s_.entities.end()) {
                return {"Virhe! POISTO: " + shortName + kNotInUse};
            }
            s_.entities.erase(it);
            return {"Poistettu: " + shortName};
        }
        size_t equals = body.find('=');
        if (equals == std::string::npos) {
            return {"Virhe! OHJELMOINTI: " + body + "=#"};
        }
        // Position 5 is the blank and the short name holds no equals sign, so equals is at least 6
        // and the length cannot wrap. "VA-01 Ulkovalot=M1F27" gives the name "Ulkovalot" and the
        // code "M1F27"; later equals signs would belong to the code.
        SimEntity entity{shortName, body.substr(6, equals - 6), body.substr(equals + 1)};
        size_t fault = codeFault(entity.code);
        if (fault != std::string::npos) {
            std::string marked = body;
            // fault counts from the start of the code, hence the offset. It is at most the code's
            // length, so the insertion stays within the line.
            marked.insert(equals + 1 + fault, "#");
            return {"Virhe! OHJELMOINTI: " + marked};
        }
        // Tested after the code, so a line with both faults reports the code. "#" overwrites an
        // existing name where "+" refuses it.
        if (mark == '+' && it != s_.entities.end()) {
            return {"Virhe! OHJELMOINTI: Tunnus varattu: " + shortName};
        }
        if (it != s_.entities.end()) {
            *it = entity;
            return {"Muutettu: " + shortName};
        }
        // Changes to existing names have returned by now, so a full memory blocks additions alone.
        if (s_.entities.size() >= static_cast<size_t>(kMaxSimEntities)) {
            return {"Virhe! OHJELMOINTI: Muisti t" + std::string(kAe) + "ynn" + kAe};
        }
        s_.entities.push_back(entity);
        // "#" with an unknown name has stored a new entity as well, yet answers as for a change.
        if (mark == '#') {
            return {"Muutettu: " + shortName};
        }
        return {"Lis" + std::string(kAe) + "tty: " + shortName};
    }

    // -- keyword commands --

    ControllerAnswer keywordCommand(const AcoCommand& aco) {
        switch (aco.keyword) {
        case Keyword::Suojaus:
            return {protection(aco)};
        case Keyword::Toiminnot: {
            std::vector<std::string> names;
            for (const auto& e : s_.entities) {
                names.push_back(e.shortName);
            }
            return {answerPage(pages("TOIMINNOT: ", names, "/", false, "Ei toimintoja"),
                               "TOIMINNOT: ", aco.page)};
        }
        case Keyword::Ohjelmat: {
            if (!codeAccepted(aco)) {
                return {"OHJELMAT: " + kCodeRefused};
            }
            std::vector<std::string> lines;
            for (const auto& e : s_.entities) {
                lines.push_back(e.line());
            }
            return {answerPage(pages("OHJELMAT: ", lines, "/ ", false, "Ei toimintoja"),
                               "OHJELMAT: ", aco.page)};
        }
        case Keyword::Ohjelmointi: {
            if (!codeAccepted(aco)) {
                return {"OHJELMOINTI: " + kCodeRefused};
            }
            // The name must match as sent, after trimming; it is not turned into capitals here.
            const SimEntity* e = s_.findEntity(aco.arguments);
            if (!e) {
                return {"Virhe! OHJELMOINTI: " + aco.arguments + kNotInUse};
            }
            return {"ACO " + s_.serviceCode + " OHJELMOINTI: " + e->line()};
        }
        case Keyword::Laitteet:
            return {aco.write ? nameBusDevice(aco.arguments) : busDeviceList(aco.page)};
        case Keyword::Mittaukset:
            return {measurements(aco)};
        case Keyword::Yleistiedot:
            if (aco.write) {
                writeGeneralInfo(aco.arguments);
            }
            return {"YLEISTIEDOT: " + s_.firmwareText + "/ " + s_.serial + "/ " + s_.ownerAddress +
                    "/ " + s_.ownerName};
        case Keyword::HalNumerot:
            if (!codeAccepted(aco)) {
                return {kAlarmHead + kCodeRefused};
            }
            // Lets a scenario block the write after a correct code; reading the list remains
            // possible.
            if (aco.write && refused("H\xC4L.NUMEROT")) {
                return {"Virhe! " + kAlarmHead + "Kirjoitus estetty"};
            }
            return {aco.write ? writeAlarmNumbers(aco.arguments) : alarmList(aco.page)};
        case Keyword::Aset:
            if (aco.write) {
                return {codeAccepted(aco) ? writeSettings(s_, aco.arguments)
                                          : codeRefusedAnswer("ASET: ")};
            }
            // Whether a code was given and whether it was right are passed separately, so that the
            // two cases can be answered differently.
            return {
                settingsPart(s_, aco.arguments, aco.page, aco.code.has_value(), codeAccepted(aco))};
        case Keyword::Kello:
            if (!aco.write) {
                return {"ACO KELLO: " + s_.clockText()};
            }
            return {s_.setClock(aco.arguments) ? "ACO KELLO: Muutettu"
                                               : "Virhe! KELLO: " + aco.arguments};
        case Keyword::Mitt:
            if (!codeAccepted(aco)) {
                return {codeRefusedAnswer("MITT: ")};
            }
            if (aco.arguments.empty()) {
                return {measurementPart(s_, aco.page)};
            }
            // MITT takes an empty argument for measurements or "R" for relays. Another argument
            // leaves the switch and gets the unknown-command text at the end, unlike an unknown
            // keyword, which parseAco has already turned away.
            if (upper(aco.arguments) == "R") {
                return {relayPart(s_, aco.page)};
            }
            break;
        case Keyword::Asetusarvot:
            return {setpointPages(aco)};
        case Keyword::Sys:
            return {systemCommand(aco)};
        case Keyword::None:
            break;
        }
        return {"Virhe! Tuntematon komento"};
    }

    bool refused(const std::string& keyword) const { return s_.refusedWrites.count(keyword) > 0; }

    // "ASETUSARVOT <short name>": a function's settings as "name=value" words, page by page.
    std::string setpointPages(const AcoCommand& aco) const {
        if (!codeAccepted(aco)) {
            return "ASETUSARVOT: " + kCodeRefused;
        }
        const std::string shortName = aco.arguments;
        if (!s_.findEntity(shortName)) {
            return "Virhe! ASETUSARVOT: " + shortName + kNotInUse;
        }
        // Settings are collected from every group bearing the name, so a function listed in two
        // groups gets one continuous list. With none, the answer is the bare head.
        std::vector<std::string> words;
        for (const auto& g : s_.settings) {
            if (g.name == shortName) {
                for (const auto& setting : g.settings) {
                    words.push_back(simSettingText(setting));
                }
            }
        }
        const std::string head = "ASETUSARVOT " + shortName + ": ";
        return answerPage(pages(head, words, " ", false, ""), head, aco.page);
    }

    // "*SYS 485 BICT" pages of the bus transfers, and "*SYS 485 BICT:" followed by a new table.
    std::string systemCommand(const AcoCommand& aco) {
        if (!codeAccepted(aco)) {
            return "*SYS: " + kCodeRefused;
        }
        const std::string bict = "485 BICT";
        if (!startsWithNoCase(aco.arguments, bict)) {
            return "Virhe! *SYS: " + aco.arguments;
        }
        const std::string rest = trimmed(aco.arguments.substr(bict.size()));
        // This colon stands after "BICT", so aco.write does not reflect it: parseAco looks for a
        // colon directly behind "*SYS".
        if (!rest.empty() && rest.front() == ':') {
            if (refused("*SYS")) {
                return "Virhe! *SYS 485 BICT: Kirjoitus estetty";
            }
            // writeTransfers answers in the form without "*SYS", for a stored table and for a
            // faulty one, and the prefix is added here.
            return "*SYS " + writeTransfers(trimmed(rest.substr(1)));
        }
        std::vector<std::string> words;
        for (const auto& t : s_.transfers) {
            words.push_back(transferText(t));
        }
        const std::string head = "*SYS 485 BICT: ";
        return answerPage(pages(head, words, " ", false, ""), head, aco.page);
    }

    std::string protection(const AcoCommand& aco) {
        if (!codeAccepted(aco)) {
            return "SUOJAUS: " + kCodeRefused;
        }
        if (aco.write) {
            // Fields are gathered in copies and stored together after the last has passed:
            // "LAITETUNNUS=VX02/PIN=abc" is refused for the PIN and leaves the identifier as it
            // was.
            std::string id = s_.deviceId;
            std::string code = s_.serviceCode;
            std::string pin = s_.pin;
            std::istringstream fields(aco.arguments);
            std::string field;
            // A closing "/" yields no further field, but an empty one between two slashes has no
            // equals sign and is refused.
            while (std::getline(fields, field, '/')) {
                size_t equals = field.find('=');
                if (equals == std::string::npos) {
                    return "Virhe! SUOJAUS: " + trimmed(field);
                }
                std::string key = upper(trimmed(field.substr(0, equals)));
                std::string value = trimmed(field.substr(equals + 1));
                // The identifier and the code are exactly four characters, a PIN one to eight
                // digits. A known key with an unsuitable value ends in the same refusal as an
                // unknown key.
                if (key == "LAITETUNNUS" && value.size() == 4) {
                    id = value;
                } else if (key == "HUOLTOKOODI" && value.size() == 4) {
                    code = value;
                } else if (key == "PIN" && allDigits(value) && value.size() <= 8) {
                    pin = value;
                } else {
                    return "Virhe! SUOJAUS: " + key;
                }
            }
            s_.deviceId = id;
            s_.serviceCode = code;
            s_.pin = pin;
        }
        return "SUOJAUS: LAITETUNNUS=" + s_.deviceId;
    }

    std::string busDeviceList(int page) const {
        std::vector<std::string> ids;
        for (const auto& d : s_.busDevices) {
            ids.push_back(d.id);
        }
        return answerPage(pages("LAITTEET: ", ids, "/ ", false, "Ei laitteita"),
                          "LAITTEET: ", page);
    }

    std::string nameBusDevice(const std::string& arguments) {
        size_t equals = arguments.find('=');
        // Without an equals sign substr receives npos and takes the whole argument, which the
        // refusal then repeats.
        std::string id = trimmed(arguments.substr(0, equals));
        if (equals == std::string::npos) {
            return "Virhe! LAITTEET: " + id;
        }
        for (auto& d : s_.busDevices) {
            // Identifiers are compared without regard to case, and the answer shows the stored
            // spelling. Nothing after the equals sign leaves the device with an empty name.
            if (upper(d.id) == upper(id)) {
                d.name = trimmed(arguments.substr(equals + 1));
                return "LAITTEET: " + d.id + " =" + d.name;
            }
        }
        return "Virhe! LAITTEET: " + id + kNotInUse;
    }

    std::string measurements(const AcoCommand& aco) {
        // A leading B selects the status points, which need the code even for reading. This also
        // guarantees writeStatusPoint a non-empty argument whose first character is the letter.
        bool statusPoints = !aco.arguments.empty() && upperLetter(aco.arguments[0]) == 'B';
        if (statusPoints && !codeAccepted(aco)) {
            return "MITTAUKSET: " + kCodeRefused;
        }
        // Has to come before the name write, which would otherwise receive the adjustable value.
        // It has its own code check and is not subject to the MITTAUKSET write block.
        if (aco.write && !statusPoints && isAdjustableWrite(aco.arguments)) {
            return codeAccepted(aco) ? writeAdjustable(s_, aco.arguments)
                                     : codeRefusedAnswer("MITTA: ");
        }
        if (aco.write && refused("MITTAUKSET")) {
            return "Virhe! MITTAUKSET: Kirjoitus estetty";
        }
        if (aco.write) {
            return statusPoints ? writeStatusPoint(aco.arguments)
                                : writeMeasurementName(aco.arguments);
        }
        if (statusPoints) {
            std::vector<std::string> entries;
            for (int k = 0; k < kStatusPointCount; ++k) {
                entries.push_back(statusPointText(k));
            }
            return answerPage(pages("MITTAUKSET B: ", entries, "/ ", true, ""),
                              "MITTAUKSET B: ", aco.page);
        }
        return measurementPage(aco.page);
    }

    // "ACO MITTAUKSET: M1 Ulkolämpö=0/ B12 Paluu=0", continued pages after
    // "ACO <i> MITTAUKSET: ...jatkuu... ", "OHJELMAT: Ei mittauksia" when nothing is named.
    std::string measurementPage(int page) const {
        std::vector<std::string> entries;
        for (const auto& [n, name] : s_.measurementNames) {
            entries.push_back("M" + std::to_string(n) + " " + name + "=0");
        }
        for (const auto& [n, name] : s_.busPointNames) {
            entries.push_back("B" + std::to_string(n) + " " + name + "=0");
        }
        if (entries.empty()) {
            return page == 0 ? "OHJELMAT: Ei mittauksia" : "MITTAUKSET: #NA";
        }
        // Room for the widest head; each page then gets its own. The controller never splits an
        // entry over two pages: the pages grow to hold the longest entry whole on a page of its
        // own.
        const std::string widest = "ACO 98 MITTAUKSET: ";
        size_t longest = 0;
        for (const std::string& e : entries) {
            longest = std::max(longest, e.size());
        }
        // With a longest entry of 40 characters the limit is at least 19 + 13 + 40 + 13 = 85:
        // head, opening marker, entry and closing marker. controllerPages then has no reason to
        // cut an entry.
        const size_t pageLength = std::max(s_.pageLength, widest.size() + kContinued.size() +
                                                              longest + kContinues.size());
        const auto all = controllerPages(widest, entries, "/ ", pageLength, true, "");
        if (page < 0 || static_cast<size_t>(page) >= all.size()) {
            return "MITTAUKSET: #NA";
        }
        const std::string head = page == 0 ? std::string("ACO MITTAUKSET: ")
                                           : "ACO " + std::to_string(page) + " MITTAUKSET: ";
        // Drops the provisional head by its length and keeps the rest, continuation markers
        // included.
        return head + all[static_cast<size_t>(page)].substr(widest.size());
    }

    // k counts from zero within the status points, while the label adds kFirstStatusPoint. Callers
    // must keep k below kStatusPointCount, as no check is made here.
    std::string statusPointText(int k) const {
        const SimStatusPoint& p = s_.statusPoints[static_cast<size_t>(k)];
        return "B" + std::to_string(kFirstStatusPoint + k) +
               ": INVERTOINTI=" + std::to_string(p.invert) +
               " NV-INDEKSI=" + std::to_string(p.nvIndex) +
               " BIT-NRO=" + std::to_string(p.bitNumber);
    }

    std::string writeStatusPoint(const std::string& arguments) {
        // Starts after the letter B and stops at the first non-digit, so a name between number and
        // colon is skipped over.
        size_t end = 1;
        while (end < arguments.size() && std::isdigit(static_cast<unsigned char>(arguments[end]))) {
            ++end;
        }
        auto n = number(std::string_view(arguments).substr(1, end - 1));
        auto invert = numberAfter(arguments, "INVERTOINTI=");
        auto nv = numberAfter(arguments, "NV-INDEKSI=");
        auto bit = numberAfter(arguments, "BIT-NRO=");
        // "B<n> <name>: BIT-NRO=<b>" changes the bit number alone.
        const bool bitOnly = !invert && !nv && bit;
        if (!n || *n < kFirstStatusPoint || *n >= kFirstStatusPoint + kStatusPointCount ||
            (!bitOnly && (!invert || *invert > 1 || !nv || !bit))) {
            return "Virhe! MITTAUKSET: " + arguments;
        }
        // The range check above makes the index valid, and both accepted forms have a bit number,
        // so *bit can be read below.
        SimStatusPoint& p = s_.statusPoints[static_cast<size_t>(*n - kFirstStatusPoint)];
        if (!bitOnly) {
            p.invert = *invert;
            p.nvIndex = *nv;
        }
        p.bitNumber = *bit;
        return "MITTAUKSET: " + statusPointText(*n - kFirstStatusPoint);
    }

    std::string writeMeasurementName(const std::string& arguments) {
        // The first colon and the last equals sign enclose the name, which may thus contain an
        // equals sign itself. For "M2: Ulko =0" they are at 2 and 9, and the six characters
        // between them are trimmed to "Ulko"; the value after the equals sign is ignored.
        size_t colon = arguments.find(':');
        size_t equals = arguments.rfind('=');
        std::optional<int> n;
        // A colon beyond position 1 proves that there is a letter and something after it, so
        // arguments[0] can be read even though the argument may be empty.
        if (colon != std::string::npos && colon > 1 && upperLetter(arguments[0]) == 'M') {
            n = number(std::string_view(arguments).substr(1, colon - 1));
        }
        if (!n || *n < 1 || *n > 228 || equals == std::string::npos || equals < colon) {
            return "Virhe! MITTAUKSET: " + arguments;
        }
        std::string name = trimmed(arguments.substr(colon + 1, equals - colon - 1));
        // An empty name removes the measurement from the list instead of storing a nameless one.
        if (name.empty()) {
            s_.measurementNames.erase(*n);
        } else {
            s_.measurementNames[*n] = name;
        }
        return "MITTAUKSET: M" + std::to_string(*n) + ": " + name + " =0";
    }

    void writeGeneralInfo(const std::string& arguments) {
        std::vector<std::string> fields;
        std::istringstream in(arguments);
        std::string field;
        while (std::getline(in, field, '/')) {
            fields.push_back(trimmed(field));
        }
        // The fields stand in the order of the YLEISTIEDOT answer, so address and owner are the
        // third and fourth; the first two are read past and not stored. Three fields change the
        // address and leave the owner.
        if (fields.size() >= 3) {
            s_.ownerAddress = fields[2];
        }
        if (fields.size() >= 4) {
            s_.ownerName = fields[3];
        }
    }

    std::string alarmList(int page) const {
        std::vector<std::string> entries;
        for (size_t i = 0; i < s_.alarmNumbers.size(); ++i) {
            const auto& a = s_.alarmNumbers[i];
            entries.push_back("nro" + std::to_string(i + 1) + ": " + a.name + " " + a.number);
        }
        // The SMS centre is kept apart from the alarm numbers but is listed as the fifth;
        // writeAlarmNumbers turns 5 back into it.
        entries.push_back("nro5: " + s_.smsCentre.name + " " + s_.smsCentre.number);
        // The list is asked for from page 1 on; page 0 is its first page as well.
        return answerPage(pages(kAlarmHead, entries, "/ ", false, ""), kAlarmHead,
                          std::max(page, 1) - 1);
    }

    // "nro<n>: name number" entries separated by '/', "...jatkuu..." between the two commands
    // of a long list; all are checked before any is stored.
    std::string writeAlarmNumbers(const std::string& arguments) {
        std::vector<std::pair<int, SimAlarmNumber>> entries;
        std::string text = arguments;
        // Each find starts over because erase shifts the text. The 12 characters are the marker
        // without its blank; the blanks left behind go when the pieces are trimmed.
        for (size_t at = text.find("...jatkuu..."); at != std::string::npos;
             at = text.find("...jatkuu...")) {
            text.erase(at, 12);
        }
        std::istringstream in(text);
        std::string piece;
        while (std::getline(in, piece, '/')) {
            piece = trimmed(piece);
            // Empty pieces come from doubled slashes and are passed over. If nothing but such
            // pieces was sent, the check after the loop refuses the command.
            if (piece.empty()) {
                continue;
            }
            std::optional<int> n;
            size_t colon = piece.find(':');
            if (colon != std::string::npos && startsWithNoCase(piece, "nro")) {
                // The piece starts with "nro", so the colon is at 3 or later and the length cannot
                // wrap. Blanks are tolerated: "nro 2:" gives 2.
                n = number(std::string_view(piece).substr(3, colon - 3));
            }
            if (!n || *n < 1 || *n > 5) {
                return "Virhe! " + kAlarmHead + piece;
            }
            entries.emplace_back(*n, splitNameNumber(piece.substr(colon + 1)));
        }
        if (entries.empty()) {
            return "Virhe! " + kAlarmHead + arguments;
        }
        std::string answer = kAlarmHead;
        // Storing begins once the whole list has passed. If a number occurs twice, the later entry
        // stays, though the answer shows both.
        for (const auto& [n, entry] : entries) {
            if (n == 5) {
                s_.smsCentre = entry;
            } else {
                s_.alarmNumbers[static_cast<size_t>(n - 1)] = entry;
            }
            answer += (answer == kAlarmHead ? "" : "/ ") + ("nro" + std::to_string(n) + ": ") +
                      entry.name + " " + entry.number;
        }
        return answer;
    }

    // -- parameters --

    std::string* parameter(int n) {
        // Returns a pointer into the state, never null, so reading and writing use the same
        // lookup. The listed numbers share their fields with the keyword commands: a service code
        // written with PAR WR is the one the next code check compares with.
        switch (n) {
        case kSerialParameter:
            return &s_.serial;
        case kServiceCodeParameter:
            return &s_.serviceCode;
        case kOwnerAddressParameter:
            return &s_.ownerAddress;
        case kOwnerNameParameter:
            return &s_.ownerName;
        case kDeviceIdParameter:
            return &s_.deviceId;
        case kPinParameter:
            return &s_.pin;
        default:
            break;
        }
        // Four consecutive numbers lead to the alarm numbers, the number part alone; readParameter
        // fetches the name separately.
        if (n >= kFirstAlarmParameter && n < kFirstAlarmParameter + 4) {
            return &s_.alarmNumbers[static_cast<size_t>(n - kFirstAlarmParameter)].number;
        }
        return &s_.parameters[n];
    }

    ControllerAnswer readParameter(const std::string& arguments) {
        // While the counter is above zero the command itself is sent back, marked as unterminated,
        // before its arguments are looked at. With 2 set, two reads are echoed and the third is
        // answered.
        if (s_.busyEcho > 0) {
            --s_.busyEcho;
            return {command_, false};
        }
        std::istringstream in(arguments);
        std::string first;
        std::string second;
        in >> first >> second;
        auto n = number(first);
        if (!n) {
            return {"PAR Virhe! " + arguments};
        }
        // A second word of 21 asks for the alarm entry's name in place of its number. With any
        // other parameter the second word has no effect.
        if (second == "21" && *n >= kFirstAlarmParameter && *n < kFirstAlarmParameter + 4) {
            return {"PAR " + s_.alarmNumbers[static_cast<size_t>(*n - kFirstAlarmParameter)].name};
        }
        return {"PAR " + *parameter(*n)};
    }

    std::string writeParameter(const std::string& arguments) {
        // The first blank ends the number and the remainder is the value, blanks inside it
        // included: "12 Koivukuja 3" gives "Koivukuja 3". Without a blank the value is empty,
        // which clears a parameter unless its length is fixed.
        size_t blank = arguments.find(' ');
        auto n = number(arguments.substr(0, blank));
        std::string value = blank == std::string::npos ? "" : trimmed(arguments.substr(blank));
        if (!n) {
            return "PAR Virhe! " + arguments;
        }
        // The service code and the device identifier keep their four characters here as in
        // SUOJAUS, so a write cannot leave one empty.
        bool fourCharacters = *n == kServiceCodeParameter || *n == kDeviceIdParameter;
        if (s_.readOnlyParameters.count(*n) || (fourCharacters && value.size() != 4)) {
            return "PAR Virhe! " + std::to_string(*n) + ": Kirjoitus estetty";
        }
        *parameter(*n) = value;
        return "PAR WR " + std::to_string(*n) + " OK";
    }

    // -- bus --

    std::string busDeviceInfo(const std::string& id) const {
        const SimBusDevice* d = s_.findBusDevice(id);
        if (!d) {
            return "485 INFO " + id + kNotInUse;
        }
        char address[8];
        // Two digits at least, so address 7 reads "07". snprintf limits the text to the buffer.
        std::snprintf(address, sizeof address, "%02d", d->address);
        return "485 INFO " + d->id + ": Addr=" + address + " Name=<" + d->name + "> " + d->model;
    }

    // Gives "0.12:7.40" for variable 12 of address 0 to variable 40 of address 7, the same form
    // writeTransfers reads, so a listed table can be sent back.
    static std::string transferText(const SimTransfer& t) {
        return std::to_string(t.sourceAddress) + "." + std::to_string(t.sourceNV) + ":" +
               std::to_string(t.targetAddress) + "." + std::to_string(t.targetNV);
    }

    std::string transferList() const {
        std::string text = "485 BICT:";
        for (const auto& t : s_.transfers) {
            text += " " + transferText(t);
        }
        return text;
    }

    std::string writeTransfers(const std::string& arguments) {
        // The new table is filled aside, so a faulty word leaves the old one in force. No words at
        // all is valid and empties the table.
        std::vector<SimTransfer> table;
        std::istringstream in(arguments);
        std::string word;
        while (in >> word) {
            SimTransfer t;
            char tail = 0;
            // The closing %c catches leftovers: "0.12:7.40" converts four values, "0.12:7.40x"
            // five and "0.12:7" three, and anything but four is refused. The size test refuses the
            // first word beyond kMaxSimTransfers.
            if (std::sscanf(word.c_str(), "%d.%d:%d.%d%c", &t.sourceAddress, &t.sourceNV,
                            &t.targetAddress, &t.targetNV, &tail) != 4 ||
                table.size() >= static_cast<size_t>(kMaxSimTransfers)) {
                return "485 BICT: Virhe! " + word;
            }
            table.push_back(t);
        }
        s_.transfers = table;
        return transferList();
    }

    std::string functionCode(const std::string& point) const {
        // The size test comes before point[0], so an empty point is refused and not read. The
        // answer repeats the point as it was typed.
        auto n = point.size() > 1 && upperLetter(point[0]) == 'B' ? number(point.substr(1))
                                                                  : std::nullopt;
        if (!n || *n < kFirstStatusPoint || *n >= kFirstStatusPoint + kStatusPointCount) {
            return "IARC QV: Virhe! " + point;
        }
        return "IARC QV " + point + ": F=" +
               std::to_string(s_.statusPoints[static_cast<size_t>(*n - kFirstStatusPoint)].fCode);
    }

    ControllerState& s_;
    std::string command_;
};

} // namespace

// Fills pages greedily with whole entries. Head "T: ", entries AAAA, BBBB and CC, separator "/"
// and a length of 22 give "T: AAAA ...jatkuu..." and "T: BBBB/CC": after AAAA the page has 7
// characters, and 5 for "/BBBB" plus 13 for the marker would make 25.
std::vector<std::string> controllerPages(const std::string& head,
                                         const std::vector<std::string>& entries,
                                         const std::string& separator, size_t pageLength,
                                         bool markContinued, const std::string& emptyText) {
    std::vector<std::string> result;
    // An empty list still has one page, so page 0 shows the text for "none" and page 1 is already
    // past the end.
    if (entries.empty()) {
        result.push_back(head + emptyText);
        return result;
    }
    size_t next = 0;
    while (next < entries.size()) {
        std::string page = head;
        if (markContinued && next > 0) {
            page += kContinued;
        }
        size_t first = next;
        while (next < entries.size()) {
            std::string piece = (next == first ? "" : separator) + entries[next];
            bool last = next + 1 == entries.size();
            // The last entry needs no marker after it, so it may use the room that is held back
            // for the others.
            size_t reserve = last ? 0 : kContinues.size();
            // The first entry of a page is taken whatever its length. Without that, an entry too
            // long for a page would leave next standing still and the outer loop would not end.
            if (next > first && page.size() + piece.size() + reserve > pageLength) {
                break;
            }
            page += piece;
            ++next;
        }
        if (next < entries.size()) {
            page += kContinues;
        }
        if (page.size() > pageLength) {
            page.resize(pageLength); // one entry longer than a page
        }
        result.push_back(page);
    }
    return result;
}

std::string fromDeviceLetters(std::string_view text) {
    // Pointer and size are passed on both ways, so a zero byte within the text does not cut it
    // short.
    QByteArray b = platform::FromDeviceLetters(QByteArrayView(text.data(), text.size()));
    return std::string(b.constData(), static_cast<size_t>(b.size()));
}

std::string toDeviceLetters(std::string_view text) {
    QByteArray b = platform::ToDeviceLetters(QByteArrayView(text.data(), text.size()));
    return std::string(b.constData(), static_cast<size_t>(b.size()));
}

std::optional<ControllerAnswer> answerControllerCommand(ControllerState& state,
                                                        std::string_view command) {
    // The letters are mapped before anything is compared, since keywords such as HÄL.NUMEROT are
    // held in Windows-1252. The answer is returned in Windows-1252 too, and the caller maps it
    // back.
    return Conversation(state, fromDeviceLetters(command)).answer();
}

} // namespace vxsim
