// Reading an entity line into nodes. The structure of an entity is not written in its code text:
// which measurement belongs to which relay, which points to a block, which LED to an alarm follows
// from the order of the tokens through the states below.

#include "designer/model/CodeRange.h"
#include "designer/model/EntityText.h"
#include "designer/model/TkTable.h"

#include <QStringList>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <span>

using namespace entitytext;

namespace {

// Both constants lie outside the numbered states, so they cannot be taken for one.
constexpr int kFail = -1;
// Returned by next once the code is used up.
constexpr int kEnd = 1000;

// The next state, chosen by the first character of the remaining code.
struct Transition {
    // A set of letters, not a word: each character of the string leads to the same state.
    const char* firstChars;
    int next;
};
// The state after a token depends on the letter that starts the next one. A letter not listed
// takes otherwise, which is either kFail or state 1, where a new root begins.
struct NextStates {
    std::span<const Transition> on;
    int otherwise;
};

constexpr Transition kStartOn[] = {{"RY", 2}, {"BMO", 1}, {"C", 20}, {"Q", 4}};
constexpr Transition kAfterRelayOn[] = {{"BM", 3}, {"D", 12}, {"O", 22}, {"Q", 4}, {"R", 5}};
constexpr Transition kAfterTimeProgramOn[] = {{"BMO", 14}, {"D", 12}, {"R", 5}};
constexpr Transition kAfterMeasurementOn[] = {{"A", 7},  {"BM", 11}, {"D", 12},
                                              {"O", 22}, {"Q", 4},   {"R", 5}};
// A measurement after an alarm goes to state 8, because it may be the acknowledgement input of
// that alarm; after a plain measurement it goes to state 11.
constexpr Transition kAfterAlarmOn[] = {{"BM", 8}, {"D", 12}, {"OY", 22}, {"Q", 4}, {"R", 5}};
constexpr Transition kAfterAckInputOn[] = {{"A", 7}, {"BM", 10}, {"D", 12}, {"O", 22}, {"R", 5}};
constexpr Transition kAfterIndicationOn[] = {{"A", 18}, {"BM", 14}, {"D", 12},
                                             {"O", 22}, {"Q", 17},  {"R", 5}};
constexpr Transition kAfterBlockInputOn[] = {{"A", 7},  {"BM", 21}, {"D", 12},
                                             {"O", 22}, {"Q", 4},   {"R", 5}};
constexpr Transition kAfterRootPointOn[] = {{"A", 7},  {"BM", 21}, {"D", 12},
                                            {"O", 22}, {"Q", 4},   {"R", 5}};
constexpr Transition kAfterCompensatorOn[] = {{"BM", 21}, {"OY", 22}, {"Q", 4}};
// Directly after a block neither an alarm nor a time program is accepted; at least one point has
// to come first.
constexpr Transition kAfterBlockOn[] = {{"BDMORY", 28}};
constexpr Transition kAfterBlockPointOn[] = {{"A", 7}, {"BMOQY", 28}, {"D", 12}, {"R", 5}};

constexpr NextStates kStart{kStartOn, kFail};
constexpr NextStates kAfterRelay{kAfterRelayOn, kFail};             // state 2
constexpr NextStates kAfterTimeProgram{kAfterTimeProgramOn, kFail}; // state 4
constexpr NextStates kAfterMeasurement{kAfterMeasurementOn, kFail}; // state 6
constexpr NextStates kAfterAlarm{kAfterAlarmOn, kFail};             // state 7
constexpr NextStates kAfterAckInput{kAfterAckInputOn, kFail};       // state 9
constexpr NextStates kAfterIndication{kAfterIndicationOn, kFail};   // state 12
constexpr NextStates kAfterBlockInput{kAfterBlockInputOn, 1};       // state 21
constexpr NextStates kAfterRootPoint{kAfterRootPointOn, 1};         // state 22
constexpr NextStates kAfterCompensator{kAfterCompensatorOn, 1};     // state 23
constexpr NextStates kAfterBlock{kAfterBlockOn, kFail};             // state 27
constexpr NextStates kAfterBlockPoint{kAfterBlockPointOn, 1};       // state 28

// Whether a measurement f that follows a node P hangs under P (state 3).
enum class Accepts { Listed, Any, TwoLockInputs };
using entitycodes::CodeRange;
using entitycodes::inRanges;
// The first rule that fits the parent's kind and code decides. A parent without a rule takes no
// measurements, and the next one then starts a root of its own.
struct BelongRule {
    bool parentIsRelay;
    std::span<const CodeRange> parentCodes; // g, the code of P
    Accepts accepts;
    std::span<const int> codes; // f, for Accepts::Listed
};
constexpr CodeRange kGeneralRelay[] = {{1, 1}};
constexpr CodeRange kThermostatRelays[] = {{4, 5}, {14, 15}};
constexpr CodeRange kLeakRelay[] = {{17, 17}};
constexpr CodeRange kRelayControls[] = {{21, 22}};
constexpr CodeRange kDifferentialRelays[] = {{24, 31}};
// Applies to parents that are not relays, such as Y1F01. The compensator also has code 1, but
// blocks are handled before the rules are looked at.
constexpr CodeRange kFirstFunction[] = {{1, 1}};
constexpr int kGeneralRelayInputs[] = {41, 43, 47};
constexpr int kThermostatInputs[] = {1, 2, 5, 47};
constexpr int kLeakInputs[] = {10, 47};
constexpr int kAnalogInputs[] = {1, 4, 5, 20, 21, 22, 23, 24, 27, 28, 29};
constexpr BelongRule kBelongRules[] = {
    {true, kGeneralRelay, Accepts::Listed, kGeneralRelayInputs},
    {true, kThermostatRelays, Accepts::Listed, kThermostatInputs},
    {true, kLeakRelay, Accepts::Listed, kLeakInputs},
    {true, kRelayControls, Accepts::TwoLockInputs, {}},
    {true, kDifferentialRelays, Accepts::Any, {}},
    {false, kFirstFunction, Accepts::Listed, kAnalogInputs},
};
constexpr int kCompensatorCode = 1;
constexpr int kCounterAlarmCode = 6;
constexpr int kBinarySwitchCode = 40;
constexpr int kAlarmTimeCode = 3;
// Seven characters are enough for a three-digit point with a two-digit function, such as
// "M228F01".
constexpr int kLongestBlockToken = 7;

// Accepts null, so the result of a node lookup can be passed in unchecked.
bool is(const PISTE* node, char kind) {
    return node && node->kind == QLatin1Char(kind);
}

// A relay or block with a function: a node that measurements climb back to.
bool isDriver(const PISTE* node) {
    // Relay indications are added with type 0, and this test keeps them from being taken for
    // relays with a function.
    return (is(node, 'R') || is(node, 'C')) && node->type > 0;
}

} // namespace

// The working state of one pass over the code. Each state method looks at the start of code, may
// add a node and returns the number of the next state; several states just look ahead and leave
// the token for a later one.
struct TkTable::ParseRun {
    TkTable& model;
    QString text;     // the upper-cased code text
    // A view into text, which therefore has to stay unchanged and alive for the whole run.
    QStringView code; // what is left of it
    // The id of the node that the next token is tried against; 0 means the top level.
    int currentParent = 0;
    // The parent of the latest measurement or alarm. State 11 uses it to choose between stepping
    // up (not 0) and starting a new root (0).
    int previousParent = 0;
    // Ids start at 1 so that 0 can mean "no node", both as a parent and as the result of add.
    int nextId = 1;
    // The number of characters up to the end of the number read last. After the function number
    // has been read this is the length of the whole token, which add and the continue methods rely
    // on.
    int consumed = 1;

    std::vector<PISTE>& nodes() { return model.nodes_; }
    const PISTE* node(int id) const { return model.find(id); }

    // The search starts from the beginning of code each time, so reading 'F' after 'M' in "M5F04"
    // moves consumed from 2 to 5.
    int read(char token) {
        const QChar letter = QLatin1Char(token);
        return readNumber(code, QStringView(&letter, 1), consumed);
    }

    // A point token: the letter's number, then "F" and the function number, no longer than a
    // block token may be.
    bool readPoint(QChar letter, int& n, int& f) {
        n = read(static_cast<char>(letter.unicode()));
        f = n < 0 ? -1 : read('F');
        return n >= 0 && f >= 0 && consumed <= kLongestBlockToken;
    }

    QChar first() const { return code.isEmpty() ? QChar() : code[0]; }

    // Adds the node whose token is the first `consumed` characters of the code. A point outside
    // its array is refused.
    int add(QChar kind, const QString& name, int type, int number, int parent) {
        const int size = Tables::pointCount(kind);
        // Numbers count from 1. A block is exempt because its number is not in the text, and kinds
        // without an array of points are not checked.
        if (size > 0 && kind != QLatin1Char('C') && (number < 1 || number > size)) {
            return 0;
        }
        PISTE n;
        n.id = nextId++;
        n.name = name;
        n.kind = kind;
        n.type = type;
        n.number = number;
        n.parentId = parent;
        // Depends on consumed as left by the last read, so the function number has to be read just
        // before add.
        n.code = code.first(consumed).toString();
        n.selected = 0;
        // Growing the vector can move the nodes. Pointers taken from node() before this call must
        // not be used after it; callers keep ids and look the node up again.
        nodes().push_back(n);
        return n.id;
    }

    void continueTrimmed() { code = trim(code.sliced(consumed)); }
    void continueUntrimmed() {
        // A single leftover character is dropped here, because no token is that short.
        code = code.size() - consumed > 1 ? code.sliced(consumed) : QStringView();
    }

    int next(const NextStates& map) const {
        if (code.isEmpty()) {
            return kEnd;
        }
        for (const Transition& t : map.on) {
            for (const char* c = t.firstChars; *c != 0; ++c) {
                if (code[0] == QLatin1Char(*c)) {
                    return t.next;
                }
            }
        }
        return map.otherwise;
    }

    bool holds(char kind, auto predicate) const {
        for (const PISTE& n : model.nodes_) {
            if (n.kind == QLatin1Char(kind) && predicate(n)) {
                return true;
            }
        }
        return false;
    }

    // Whether the first "61" in the token ends the token: the input acknowledges an alarm.
    bool tokenEndsWithAckCode() const {
        const qsizetype p = code.first(consumed).indexOf(u"61");
        // In "M2F61" the match is at 3, and 3 + 2 equals the token length 5. In "M2F610" the
        // length is 6, so the code is a different one.
        return p >= 0 && p + 2 == consumed;
    }

    // 'M' when both 'M' and 'B' occur and 'M' comes first (or, when noBMeansM, no 'B' occurs).
    char ackLetter(bool noBMeansM) const {
        const qsizetype m = code.indexOf(QLatin1Char('M'));
        const qsizetype b = code.indexOf(QLatin1Char('B'));
        if ((m >= 0 && b >= 0 && m < b) || (noBMeansM && b < 0)) {
            return 'M';
        }
        return 'B';
    }

    int rootAncestor() const {
        const PISTE* n = node(currentParent);
        while (n && n->parentId != 0) {
            n = node(n->parentId);
        }
        return n ? n->id : 0;
    }

    int nearestBlock() const {
        const PISTE* n = node(currentParent);
        while (n && !is(n, 'C')) {
            if (n->parentId == 0) {
                // The climb ended at a root that is not a block, so the first node of the entity
                // is used instead.
                return model.nodes_.front().id;
            }
            n = node(n->parentId);
        }
        return n ? n->id : 0;
    }

    bool belongsToCurrentParent(const PISTE& parent, int g, int f) const {
        for (const BelongRule& rule : kBelongRules) {
            // Rules for another kind or another range of codes are passed over, so the order of
            // the table matters where ranges of one kind would overlap.
            if (rule.parentIsRelay != is(&parent, 'R') || !inRanges(rule.parentCodes, g)) {
                continue;
            }
            switch (rule.accepts) {
            case Accepts::Any:
                return true;
            case Accepts::Listed:
                // With parent R1F17 the list is 10 and 47: M1F10 goes under the relay, while M1F41
                // starts a root of its own.
                return std::find(rule.codes.begin(), rule.codes.end(), f) != rule.codes.end();
            case Accepts::TwoLockInputs: {
                if (!Tables::IsLockInputCode(f)) {
                    return true;
                }
                int locks = 0;
                for (const PISTE& n : model.nodes_) {
                    // Counts the lock inputs of kind 'M' read so far; the coming one is not among
                    // them yet.
                    locks += n.kind == QLatin1Char('M') && Tables::IsLockInputCode(n.type) ? 1 : 0;
                }
                // With R1F21M1F70 read, the count is 1 and a following M2F72 still belongs to the
                // relay. With both read it is 2, and a third lock input is turned away.
                return locks <= 1;
            }
            }
        }
        return false;
    }

    int run(int state);
    int start();
    int relayOrOutput();
    int measurementBelongs();
    int timeProgram();
    int afterRelayToken();
    int measurement();
    int alarm();
    int ackInputFollows();
    int ackInput();
    int stepUp();
    int indication();
    int climbToDriver();
    int timeProgramAfterIndication();
    int climbAfterMeasurement();
    int blockFirstLook();
    int blockInput();
    int rootPoint();
    int block(const NextStates& after);
    int blockPoint();
};

int TkTable::ReadTokenNumber(const QString& code, const QString& token, int& consumed) {
    return readNumber(code, token, consumed);
}

// Finds the first occurrence of the token and reads the first number after it. The digits need not
// touch the token: for "CF01" and token "C" the result is 1 with consumed 4. Returns -1 if there
// is no token or no digits.
int TkTable::readNumber(QStringView code, QStringView token, int& consumed) {
    // Set first, so that consumed has a defined value on the early returns as well.
    consumed = 1;
    qsizetype p = code.indexOf(token);
    const qsizetype last = code.size() - 1;
    if (p < 0 || p == last) {
        return -1;
    }
    while (p < last && !isDigit(code[p])) {
        ++p;
    }
    // The loop above stops at the last character whether or not it is a digit, so that one has to
    // be tested again.
    if (p == last && !isDigit(code[p])) {
        return -1;
    }
    // 64 bits leave room for one more digit beyond the 32-bit limit, so the comparison below sees
    // the true value.
    std::int64_t value = 0;
    bool overflow = false;
    for (; p <= last && isDigit(code[p]); ++p) {
        value = value * 10 + (code[p].unicode() - '0');
        if (value > std::numeric_limits<std::int32_t>::max()) {
            overflow = true;
            // Starting again from zero keeps the sum small while the remaining digits are skipped;
            // consumed still ends after the last of them, and the result is -1 all the same.
            value = 0;
        }
    }
    consumed = static_cast<int>(p);
    return overflow ? -1 : static_cast<int>(value);
}

// Splits "VO-01 X = R1F01" into the short name "VO-01", the long name "X" and the code "R1F01". If
// it returns false, the names and nodes may hold what was read up to that point, but this entity
// has not been committed to the tables.
bool TkTable::ParseEntityLine(const QString& line) {
    shortName_.clear();
    longName_.clear();
    prefixMark_.clear();

    QString text = line;
    const QString mark = QStringLiteral("(#)");
    if (text.startsWith(mark)) {
        // The mark alone is three characters long, so at least one more has to follow.
        if (text.size() < 4) {
            return false;
        }
        text = text.mid(mark.size());
        prefixMark_ = mark;
    }
    if (text.size() < 6) {
        return false;
    }
    // The short name is a fixed five characters, whatever they are.
    shortName_ = text.left(5);
    const QString rest = trimLeft(text.mid(5));
    const qsizetype equals = rest.indexOf(QLatin1Char('='));
    // A line that has "=" right after the short name keeps an empty long name.
    if (equals > 0) {
        longName_ = trim(rest.left(equals));
    }
    // Without "=" everything after the short name is taken as code.
    const QString code = trim(equals >= 0 ? rest.mid(equals + 1) : rest);
    if (code.size() < 2) {
        return false;
    }

    // The order matters: writesBackWhole compares against the nodes that parseCode has just
    // produced.
    if (!parseCode(code) || !writesBackWhole()) {
        return false;
    }
    CommitNodesToTables();
    return true;
}

bool TkTable::parseCode(const QString& code) {
    nodes_.clear();
    ParseRun run{*this, upperAscii(code), {}};
    // Set after the run is built, so that the view points into the run's own copy of the text.
    run.code = run.text;
    int state = 0;
    for (;;) {
        state = run.run(state);
        // Tested before the state: with fewer than two characters left no token can follow, so the
        // text counts as read even when the last state found no transition.
        if (run.code.size() < 2) {
            return true;
        }
        if (state == kFail || state == kEnd) {
            return false;
        }
    }
}

// The states read some token sequences into trees that no generated line gives (a point after
// an alarm under a measurement, a time program under an input): editing such an entity would
// drop nodes without a word, so the line is refused instead.
bool TkTable::writesBackWhole() {
    // The second parse below overwrites nodes_, so the first result is kept and put back
    // afterwards, whether or not the two agree.
    const std::vector<PISTE> parsed = nodes_;
    const QString tree = treeText(0);
    const QString written = emitCode();
    // parseCode has to run first, since the size and the tree to its right are those of the nodes
    // read back.
    const bool same = parseCode(written) && nodes_.size() == parsed.size() && treeText(0) == tree;
    nodes_ = parsed;
    return same;
}

QString TkTable::treeText(int id) const {
    QStringList children;
    for (const PISTE& n : nodes_) {
        // The second condition keeps a node that names itself as parent from recursing without
        // end.
        if (n.parentId == id && n.id != id) {
            children << treeText(n.id);
        }
    }
    // Sorting makes the text independent of the order of siblings, which may change when the code
    // is written out. Ids are left out of the text for the same reason.
    children.sort();
    QString out;
    // Id 0 has no node of its own, so treeText(0) consists of the roots in parentheses.
    if (const PISTE* self = find(id)) {
        out = QStringLiteral("%1/%2/%3/%4/%5")
                  .arg(self->code, QString(self->kind))
                  .arg(self->type)
                  .arg(self->number)
                  .arg(self->name);
    }
    if (!children.isEmpty()) {
        out += u'(' + children.join(u' ') + u')';
    }
    return out;
}

int TkTable::ParseRun::run(int state) {
    switch (state) {
    case 0:
        return start();
    case 1:
        // State 1 begins a new root: with both parents cleared, the measurement read next hangs
        // under nothing.
        currentParent = previousParent = 0;
        return 6;
    case 2:
        return relayOrOutput();
    case 3:
        return measurementBelongs();
    case 4:
        return timeProgram();
    case 5:
        return afterRelayToken();
    case 6:
        return measurement();
    case 7:
        return alarm();
    case 8:
        return ackInputFollows();
    case 9:
        return ackInput();
    case 10:
        return stepUp();
    case 11:
        return previousParent != 0 ? 10 : 1;
    case 12:
        return indication();
    case 13:
        // A "61" input with no alarm to acknowledge is an ordinary measurement.
        return is(node(currentParent), 'A') ? 9 : 15;
    case 14: {
        const char letter = ackLetter(false);
        // The two numbers are read for the sake of consumed, by which tokenEndsWithAckCode knows
        // where the token ends.
        const int n = read(letter);
        const int f = read('F');
        if (n < 0 || f < 0) {
            return 15;
        }
        return tokenEndsWithAckCode() ? 13 : 15;
    }
    case 15:
        return climbToDriver();
    case 16:
        // Even when a relay or block has been found, state 3 still has to decide whether it takes
        // this input.
        return isDriver(node(currentParent)) ? 3 : 1;
    case 17:
        return timeProgramAfterIndication();
    case 18:
        return 7;
    case 19:
        return climbAfterMeasurement();
    case 20:
        return blockFirstLook();
    case 21:
        return blockInput();
    case 22:
        return rootPoint();
    case 23:
        return block(kAfterCompensator);
    case 27:
        return block(kAfterBlock);
    case 28:
        return blockPoint();
    default:
        return kFail;
    }
}

int TkTable::ParseRun::start() {
    currentParent = previousParent = 0;
    if (code.size() < 4) {
        return kFail;
    }
    return next(kStart);
}

// State 2: a relay or output function, a root.
int TkTable::ParseRun::relayOrOutput() {
    if (holds('C', [](const PISTE& n) { return n.parentId == 0; })) {
        // If the entity began with a block, its relays and outputs are points of that block and
        // not roots.
        return 28;
    }
    currentParent = previousParent = 0;
    code = trim(code);
    const char letter = first() == QLatin1Char('R') ? 'R' : 'Y';
    const int n = read(letter);
    if (n < 0) {
        return kFail;
    }
    const int f = read('F');
    if (f < 0) {
        return kFail;
    }
    const QString name =
        letter == 'R' ? Tables::RelayFunctionText(f) : Tables::OutputFunctionText(f);
    const int id = add(QLatin1Char(letter), name, f, n, 0);
    if (id == 0) {
        return kFail;
    }
    previousParent = 0;
    // What follows is first tried as a child of this relay or output.
    currentParent = id;
    continueTrimmed();
    return next(kAfterRelay);
}

// State 3: does the coming measurement belong to the current parent?
int TkTable::ParseRun::measurementBelongs() {
    // Just a look ahead: the token stays in place, and state 6 reads it again.
    const int f = read('F');
    if (f < 0) {
        return kFail;
    }
    const PISTE* parent = node(currentParent);
    if (!parent) {
        return kFail;
    }
    // A measurement after a block's relay belongs to the block.
    if (is(parent, 'C') || is(node(parent->parentId), 'C')) {
        return 6;
    }
    int unused = 0;
    // The function comes from the parent's own code text, so "R1F21" gives 21.
    const int g = readNumber(parent->code, u"F", unused);
    if (g < 0) {
        return kFail;
    }
    return belongsToCurrentParent(*parent, g, f) ? 6 : 1;
}

// State 4.
int TkTable::ParseRun::timeProgram() {
    code = trim(code);
    const int n = read('Q');
    if (n < 0) {
        return kFail;
    }
    const int f = read('F');
    if (f < 0) {
        return kFail;
    }
    int parent = currentParent;
    if (f == kAlarmTimeCode || model.nodes_.empty()) {
        // An alarm time program stands alone as a root, and so does a program that opens the line.
        parent = 0;
    } else if (is(&model.nodes_.front(), 'C')) {
        // In a block entity the program hangs under the block, however deep the current node is.
        parent = model.nodes_.front().id;
    }
    // The parent stays current, not the program itself, so later tokens become its siblings. In
    // R1F01Q1F01M1F41 the input passes states 14, 15, 16, 3 and 6 and lands under R1F01.
    currentParent = parent;
    if (add(QLatin1Char('Q'), Tables::TimeProgramFunctionText(f), f, n, parent) == 0) {
        return kFail;
    }
    continueTrimmed();
    return next(kAfterTimeProgram);
}

// State 5: a relay with a function, or a relay indication.
int TkTable::ParseRun::afterRelayToken() {
    if (read('R') < 0) {
        return kFail;
    }
    // The function has to follow the number at once. In "R2F01" both positions are 2, so it is a
    // relay function; in "R3M1F41" the F is at 4 and belongs to the next token, so R3 is an
    // indication.
    if (code.indexOf(QLatin1Char('F')) == consumed) {
        const bool binarySwitch =
            holds('C', [](const PISTE& n) { return n.type == kBinarySwitchCode; });
        return binarySwitch ? 28 : 2;
    }
    return 12;
}

// State 6: a measurement, bus input or program point.
int TkTable::ParseRun::measurement() {
    if (code.size() < 5) {
        return kFail;
    }
    qsizetype at = -1;
    char letter = 0;
    // The letter that occurs first in the remaining code decides which kind of point is read.
    for (char candidate : {'M', 'B', 'O'}) {
        const qsizetype p = code.indexOf(QLatin1Char(candidate));
        if (p >= 0 && (at < 0 || p < at)) {
            at = p;
            letter = candidate;
        }
    }
    if (letter == 0) {
        return kFail;
    }
    const int n = read(letter);
    if (n < 0) {
        return kFail;
    }
    const int f = read('F');
    if (f < 0) {
        return kFail;
    }
    int parent = currentParent;
    const PISTE* current = node(currentParent);
    if (current && current->parentId != 0 && is(node(current->parentId), 'C')) {
        // When the current node is itself a point of a block, the new point becomes its sibling
        // and not its child.
        parent = current->parentId;
    }
    const int id = add(QLatin1Char(letter), Tables::InputFunctionText(f), f, n, parent);
    if (id == 0) {
        return kFail;
    }
    // Together with the next line this lets alarms and LEDs hang under the new point, while
    // another measurement can step back to the parent. For a root measurement it is 0, so the next
    // one becomes a root as well.
    previousParent = parent;
    currentParent = id;
    continueUntrimmed();
    return next(kAfterMeasurement);
}

// State 7.
int TkTable::ParseRun::alarm() {
    if (code.size() < 5) {
        return kFail;
    }
    const int n = read('A');
    if (n < 0) {
        return kFail;
    }
    const int f = read('F');
    if (f < 0) {
        return kFail;
    }
    const int id = add(QLatin1Char('A'), Tables::AlarmFunctionText(f), f, n, currentParent);
    if (id == 0) {
        return kFail;
    }
    previousParent = currentParent;
    // Indications and an acknowledgement input that follow belong to the alarm, not to its
    // measurement.
    currentParent = id;
    continueTrimmed();
    return next(kAfterAlarm);
}

// State 8: is the measurement after an alarm its acknowledgement input?
int TkTable::ParseRun::ackInputFollows() {
    int m = read('M');
    const int f = read('F');
    if (m < 1 || f < m) {
        m = read('B');
    }
    if (m < 0 || f < 0) {
        return 10;
    }
    // Nothing is consumed here. After an alarm, "M2F61" goes on to state 9 and hangs under it,
    // while "M2F04" goes to state 10 and climbs.
    return tokenEndsWithAckCode() ? 9 : 10;
}

// State 9: the acknowledgement input of the current alarm.
int TkTable::ParseRun::ackInput() {
    if (code.size() < 5) {
        return kFail;
    }
    const char letter = ackLetter(true);
    const int n = read(letter);
    if (n < 0) {
        return kFail;
    }
    // The function is checked once more before the node is added: code 61 is the single one
    // accepted here.
    if (read('F') != Tables::kAckInputCode) {
        return kFail;
    }
    const int id = add(QLatin1Char(letter), Tables::InputFunctionText(Tables::kAckInputCode),
                       Tables::kAckInputCode, n, currentParent);
    if (id == 0) {
        return kFail;
    }
    currentParent = id;
    continueTrimmed();
    return next(kAfterAckInput);
}

// State 10: step up from a measurement.
int TkTable::ParseRun::stepUp() {
    const PISTE* current = node(currentParent);
    if (!current) {
        return kFail;
    }
    currentParent = current->parentId;
    // Cleared so that the step just taken is not taken again on the strength of an old value.
    previousParent = 0;
    const PISTE* up = node(currentParent);
    // In R1F22M1F04A1F04M2F04 the step from A1F04 ends at M1F04, which is no relay, so state 19
    // climbs on to R1F22 and state 3 then accepts M2F04.
    return is(up, 'R') && up->type > 0 ? 3 : 19;
}

// State 12: an LED or relay indication.
int TkTable::ParseRun::indication() {
    if (code.size() < 2) {
        return kFail;
    }
    const QChar letter = code[0];
    if (letter != QLatin1Char('R') && letter != QLatin1Char('D')) {
        return kFail;
    }
    const int n = read(static_cast<char>(letter.unicode()));
    if (n < 0) {
        return kFail;
    }
    const QString name = letter == QLatin1Char('D') ? QStringLiteral("LED indikointi")
                                                    : QStringLiteral("Rele indikointi");
    // Type 0 marks an indication. currentParent is left alone, so several LEDs and relays in a row
    // all hang under the same node.
    if (add(letter, name, 0, n, currentParent) == 0) {
        return kFail;
    }
    continueTrimmed();
    // The limit alarm of a counter block follows its inputs' indications too.
    const PISTE* root = node(rootAncestor());
    // In CF06M1F80D1A1F05 the alarm goes to state 28 and becomes a child of the block; state 7
    // would put it under M1F80.
    if (!code.isEmpty() && code[0] == QLatin1Char('A') && is(root, 'C') &&
        root->type == kCounterAlarmCode) {
        return 28;
    }
    return next(kAfterIndication);
}

// State 15: climb to a relay or block.
int TkTable::ParseRun::climbToDriver() {
    if (currentParent == 0) {
        return 16;
    }
    const PISTE* current = node(currentParent);
    if (!current) {
        return kFail;
    }
    if (isDriver(current)) {
        return 16;
    }
    currentParent = current->parentId;
    if (currentParent == 0) {
        return 16;
    }
    const PISTE* up = node(currentParent);
    // State 15 repeats until it meets a relay or block with a function or runs out of parents,
    // moving up one level each time.
    return is(up, 'R') && up->type > 0 ? 16 : 15;
}

// State 17: a time program after an indication.
int TkTable::ParseRun::timeProgramAfterIndication() {
    const PISTE* n = node(currentParent);
    while (n) {
        // This is just a check that the program has something to belong to; state 4 still works
        // from the unchanged currentParent.
        if (is(n, 'R') || n->type == 0 || is(n, 'C')) {
            return 4;
        }
        if (n->parentId == 0) {
            // The climb reached a root that takes no program, as in M1F41D1Q1F01, so the line is
            // refused.
            return kFail;
        }
        n = node(n->parentId);
    }
    return kFail;
}

// State 19: climb after a measurement.
int TkTable::ParseRun::climbAfterMeasurement() {
    if (currentParent == 0) {
        return 3;
    }
    const PISTE* current = node(currentParent);
    if (!current) {
        return kFail;
    }
    if (isDriver(current)) {
        return 3;
    }
    if (current->parentId == 0) {
        // A root that is neither relay nor block takes no further input here. In Y1F01M5F04M6F04
        // the climb ends at Y1F01, and M6F04 becomes a root of its own.
        return 1;
    }
    currentParent = current->parentId;
    return 19;
}

// State 20: a calculation block, first look.
int TkTable::ParseRun::blockFirstLook() {
    // A look ahead; state 23 or 27 reads the block itself. The two differ in what may follow: the
    // compensator has its own table of transitions.
    const int f = read('F');
    if (f == kCompensatorCode) {
        return 23;
    }
    return Tables::IsCalcBlockCode(f) ? 27 : kFail;
}

// State 21: a measurement of a block.
int TkTable::ParseRun::blockInput() {
    if (code.size() < 5) {
        return kFail;
    }
    const QChar letter = code[0];
    if (letter != QLatin1Char('M') && letter != QLatin1Char('B')) {
        return kFail;
    }
    int n = 0;
    int f = 0;
    if (!readPoint(letter, n, f)) {
        return kFail;
    }
    // Taken from the block and not from the current node, so inputs in a row become siblings even
    // when the previous one carries alarms or LEDs.
    const int parent = nearestBlock();
    if (parent == 0) {
        return kFail;
    }
    const int id = add(letter, Tables::InputFunctionText(f), f, n, parent);
    if (id == 0) {
        return kFail;
    }
    currentParent = id;
    continueUntrimmed();
    return next(kAfterBlockInput);
}

// State 22: a program point or output under the root.
int TkTable::ParseRun::rootPoint() {
    if (code.size() < 5) {
        return kFail;
    }
    const QChar letter = code[0];
    if (letter != QLatin1Char('Y') && letter != QLatin1Char('O')) {
        return kFail;
    }
    int n = 0;
    int f = 0;
    if (!readPoint(letter, n, f)) {
        return kFail;
    }
    // However deep the previous token was, these points hang directly under the root of the
    // current branch.
    const int parent = rootAncestor();
    if (parent == 0) {
        return kFail;
    }
    const QString name = letter == QLatin1Char('Y') ? Tables::OutputFunctionText(f)
                                                    : Tables::ProgramPointFunctionText(f);
    const int id = add(letter, name, f, n, parent);
    if (id == 0) {
        return kFail;
    }
    currentParent = id;
    continueUntrimmed();
    return next(kAfterRootPoint);
}

// States 23 (compensator) and 27 (any other block).
int TkTable::ParseRun::block(const NextStates& after) {
    if (code.size() < 4) {
        return kFail;
    }
    // The text has no number between C and F, so this read runs on to the function number: "CF26"
    // gives 26 and the whole token is consumed.
    const int f = read('C');
    if (f < 0) {
        return kFail;
    }
    const int id = add(QLatin1Char('C'), Tables::CalcBlockFunctionText(f), f, 1, 0);
    // The id needs no check, because add does not refuse kind 'C'.
    previousParent = currentParent = id;
    continueUntrimmed();
    return next(after);
}

// State 28: a point of a block.
int TkTable::ParseRun::blockPoint() {
    if (code.size() < 5) {
        return kFail;
    }
    const QChar letter = code[0];
    // The kinds share one path and differ in the function that names them, so a new kind needs a
    // case here and its letter in the transition tables.
    QString (*text)(int) = nullptr;
    switch (letter.unicode()) {
    case 'M':
    case 'B':
        text = &Tables::InputFunctionText;
        break;
    case 'O':
        text = &Tables::ProgramPointFunctionText;
        break;
    case 'Y':
        text = &Tables::OutputFunctionText;
        break;
    case 'Q':
        text = &Tables::TimeProgramFunctionText;
        break;
    case 'A':
        text = &Tables::AlarmFunctionText;
        break;
    case 'R':
        text = &Tables::RelayFunctionText;
        break;
    default:
        return kFail;
    }
    int n = 0;
    int f = 0;
    if (!readPoint(letter, n, f)) {
        return kFail;
    }
    const int parent = rootAncestor();
    if (parent == 0) {
        return kFail;
    }
    const int id = add(letter, text(f), f, n, parent);
    if (id == 0) {
        return kFail;
    }
    // Alarms and indications that follow hang under this point, while further block points still
    // find the block through rootAncestor.
    currentParent = id;
    continueUntrimmed();
    // Looked up after add, since a pointer taken earlier could have gone stale.
    const PISTE* root = node(parent);
    if (!code.isEmpty() && is(root, 'C') && root->type == kCounterAlarmCode &&
        code[0] == QLatin1Char('A')) {
        // The alarm of a counter block belongs to the block as a whole: in CF06M1F80A1F05 it is a
        // sibling of M1F80. In other blocks the transition to state 7 makes it a child of the
        // point.
        return 28;
    }
    return next(kAfterBlockPoint);
}
