// What may follow a node while an entity is built: function types with the points that can
// carry them, chosen by the selected node, the points already in use, the nodes the entity holds
// and the device's firmware version.
//
// The list is one text: items "[text<tag>entries]", each entry "text<tag>". An item tag is the
// function code ("F04"), an entry tag the point ("M3", "B13", "C", the alarm routing "A11").

#include "designer/model/CodeRange.h"
#include "designer/model/TkTable.h"

#include <algorithm>
#include <initializer_list>
#include <span>

namespace {

// An item is built when the version is 0 or at least `from`; a window item only for versions
// 220 to 243 (never for 0).
struct Gate {
    // Not read when window is set, because open() tests the window first and returns.
    int from = 0;
    bool window = false;
};
constexpr Gate kAlways{};
// The window test is a plain range check, so version 0 fails it, although 0 passes the test on
// `from`.
constexpr Gate kWindow220To243{0, true};
constexpr Gate from(int version) {
    return Gate{version, false};
}

// Selects the branch of build(const Step&). AnalogBlock, DigitalBlock and ProgramPointList write
// no item themselves: they expand into a further table whose rows are gated again one by one.
enum class Make {
    Relay,
    Block,
    Output,
    ProgramPoint,
    Measurement,
    TimeProgram,
    Alarms, // code is the mask
    Separator,
    Indication,
    AnalogBlock,
    DigitalBlock,
    ProgramPointList,
};

// One row of a list table. The code is a function code, except for Alarms, where it is a bit mask,
// and for the kinds without a code, which carry 0. A table's row order is the order of the items
// in the finished text.
struct Step {
    Make make;
    int code;
    Gate gate;
};
constexpr Step R(int t, Gate g = kAlways) {
    return {Make::Relay, t, g};
}
constexpr Step C(int t, Gate g = kAlways) {
    return {Make::Block, t, g};
}
constexpr Step Y(int t, Gate g = kAlways) {
    return {Make::Output, t, g};
}
constexpr Step O(int t, Gate g = kAlways) {
    return {Make::ProgramPoint, t, g};
}
constexpr Step M(int t, Gate g = kAlways) {
    return {Make::Measurement, t, g};
}
constexpr Step Q(int t, Gate g = kAlways) {
    return {Make::TimeProgram, t, g};
}
constexpr Step Alarms(int mask) {
    return {Make::Alarms, mask, kAlways};
}
constexpr Step Separator(Gate g = kAlways) {
    return {Make::Separator, 0, g};
}
constexpr Step kIndication{Make::Indication, 0, kAlways};
constexpr Step Analog{Make::AnalogBlock, 0, kAlways};
// The gate withholds the block as a whole, and the rows inside keep their own gates. With
// Digital(from(230)) at version 240 the block is opened, but its rows 31, 32 and 33 still drop out
// because they need 244.
constexpr Step Digital(Gate g = kAlways) {
    return {Make::DigitalBlock, 0, g};
}
constexpr Step kProgramPointList{Make::ProgramPointList, 0, kAlways};

// Compound lists.
constexpr Step kAnalogBlock[] = {
    M(1),  M(2, from(240)), M(4),  M(5),  M(19, from(241)),
    M(20), M(21),           M(22), M(23), M(24),
    M(27), M(28),           M(80), M(81), M(82),
};
// Holds the lock codes 70 to 73 too, so under a relay control these rows also pass through
// lockInputAllowed().
constexpr Step kDigitalBlock[] = {
    M(41),
    M(42),
    M(43),
    M(31, from(244)),
    M(32, from(244)),
    M(33, from(244)),
    M(44),
    M(45),
    M(46),
    M(47),
    M(60),
    M(61),
    M(62),
    M(63),
    M(64),
    M(65),
    M(66),
    M(70),
    M(71),
    M(72),
    M(73),
};
constexpr Step kProgramPoints[] = {
    O(1),
    O(4),
    O(5),
    O(20),
    O(21),
    O(22),
    O(23),
    O(24),
    O(27),
    O(28),
    O(80),
    O(81),
    O(82),
    O(83, from(240)),
    O(41),
    O(42),
    O(43),
    O(31, from(244)),
    O(32, from(244)),
    O(33, from(244)),
    O(44),
    O(45),
    O(46),
    O(47),
    O(60),
    O(61),
    O(62),
    O(63),
    O(64),
    O(65),
    O(66),
    O(70),
    O(71),
    O(72),
    O(73),
};

// The top-level list: relays, the PID output and the compensator ...
constexpr Step kTopRelaysAndCompensator[] = {
    R(1),
    R(4),
    R(5),
    R(14, from(240)),
    R(15, from(240)),
    R(17),
    R(21, kWindow220To243),
    R(22, kWindow220To243),
    R(24, from(244)),
    R(26, from(244)),
    R(27, from(244)),
    R(28, from(244)),
    R(29, from(244)),
    R(30, from(241)),
    Separator(),
    Y(1, from(230)),
    Separator(from(230)),
    C(1, from(230)),
};
// ... the other blocks, which versions below 240 do not have ...
constexpr int kFirstVersionWithBlocks = 240;
// A row without a gate here still needs version 240 or 0, because topLevel() skips the whole table
// for other versions below kFirstVersionWithBlocks.
constexpr Step kTopBlocks[] = {
    C(2),
    C(32, from(244)),
    C(3),
    C(30, from(244)),
    C(40, from(241)),
    C(42, from(246)),
    C(43, from(246)),
    C(70, from(241)),
    C(75, from(241)),
    C(4),
    Separator(),
    C(5),
    C(6),
    C(10),
    C(11),
    C(12),
    C(13),
    C(14),
    C(25, from(241)),
    C(15),
    C(16),
    C(17),
    C(18),
    C(26, from(241)),
    C(27, from(241)),
    C(28, from(241)),
    C(19),
    C(20),
    Separator(),
};
// ... and the measurements.
constexpr Step kTopMeasurements[] = {
    M(1),
    M(2, from(240)),
    M(3, from(244)),
    M(4),
    M(5),
    M(10),
    M(19, from(241)),
    M(20, from(230)),
    M(21, from(230)),
    M(22, from(230)),
    M(23, from(230)),
    M(24, from(230)),
    M(27, from(230)),
    M(29, from(230)),
    M(28),
    M(31, from(244)),
    M(32, from(244)),
    M(33, from(244)),
    M(41),
    M(42),
    M(43),
    M(44),
    M(45),
    M(46),
    M(47),
    M(60),
    M(61),
    M(62),
    M(63),
    M(64),
    M(65),
    M(66),
    M(70),
    M(71),
    M(72),
    M(73),
    M(80),
    M(81),
    M(82),
    M(83, from(240)),
    Separator(from(246)),
    Q(3, from(246)),
};

// Relay lists.
constexpr Step kGeneralRelayRoot[] = {Q(1), M(41), M(43), M(47)};
constexpr Step kThermostatRelay[] = {kIndication, Q(1), M(1), M(2, from(240)), M(5), M(47)};
constexpr Step kLeakRelay[] = {kIndication, M(10), M(47)};
// Each row repeats the gate, separator included, so a version below 230 gets nothing from this
// table and no stray divider.
constexpr Step k230Group[] = {
    M(20, from(230)), M(21, from(230)), M(22, from(230)),     M(23, from(230)),
    M(24, from(230)), M(27, from(230)), Separator(from(230)), Digital(from(230)),
};
constexpr Step kRelayControlHead[] = {Q(1), kIndication, Separator(), M(1), M(2, from(240)),
                                      M(4), M(5)};
constexpr Step kTwoStageHead[] = {R(23),           Q(2), kIndication, Separator(), M(1),
                                  M(2, from(240)), M(4), M(5)};
constexpr Step kRelayControlMiddle[] = {M(28), M(29, from(230))};
constexpr Step kFullPowerInputs[] = {M(44), M(45)};
// Has no gates, unlike the heads above. The relay types that use it (24 and 26 to 29) are
// themselves offered at the top level only from 244, or for version 0.
constexpr Step kDifferentialAnalog[] = {M(1),  M(2),  M(4),  M(5),  M(20), M(21),
                                        M(22), M(23), M(24), M(27), M(28), M(29)};
constexpr Step kExtractInputs[] = {Separator(), M(41), M(43), M(44), M(45), M(46),
                                   M(47),       M(61), M(62), M(64), M(65)};
constexpr Step kExtractLocks[] = {Separator(), M(70), M(71), M(72), M(73)};

// Lists of blocks.
constexpr Step kCompensatorInputs[] = {M(1),  M(2, from(240)), M(4),  M(5),  M(20), M(21),
                                       M(22), M(23),           M(24), M(27), M(28), M(29)};
constexpr Step kCompensatorOutput[] = {Separator(), Y(28)};
constexpr Step kCompensatorTail[] = {Separator(), Q(1),        Separator(), M(33),
                                     M(43),       Separator(), Digital()};
constexpr Step kConstantOutputs[] = {O(1),  O(4),  O(5),  O(20), O(21), O(22),
                                     O(23), O(24), O(27), O(28), O(29)};
// The separator after 33 and 43 shares their gate; without it an older version's list would open
// with a divider and nothing above it.
constexpr Step kControllerInputs[] = {
    M(33, from(244)),
    M(43, from(244)),
    Separator(from(244)),
    M(1),
    M(2),
    M(3, from(244)),
    M(4),
    M(5),
    M(20),
    M(21),
    M(22),
    M(23),
    M(24),
    M(27),
    M(28),
    M(29),
    Separator(),
};
constexpr Step kControllerOutputs[] = {Y(28), O(28)};
constexpr Step kCoolingPOutputs[] = {Separator(), O(1),  O(4),  O(5),  O(20), O(21),
                                     O(22),       O(23), O(24), O(27), O(28), O(29)};
constexpr Step kCounterInputs[] = {M(80), M(81), M(82), M(83)};
// Bit 64 gives alarm function 5 alone, while bit 1 would bring 4, 5 and 6 together.
constexpr Step kCounterLimitAlarm[] = {Alarms(64)};
constexpr Step kCounterTail[] = {Q(1), Separator(), M(64), M(65)};
constexpr Step kLogicOutputs[] = {Y(28),       Separator(),       R(1),
                                  Separator(), kProgramPointList, Separator()};
constexpr Step kLogicInputs[] = {Analog, Digital(), Separator(), kProgramPointList};
constexpr Step kPwmRelay[] = {R(1)};
constexpr Step kPwmInput[] = {M(28)};
constexpr Step kPwmSwitches[] = {M(33), M(43)};
// The dew-point block takes its points one stage at a time.
constexpr Step kDewPointOutput[] = {O(5)};
constexpr Step kDewPointTemperature[] = {M(1), M(4), M(5), M(20), M(29)};
constexpr Step kDewPointHumidity[] = {M(28)};
constexpr Step kDewPointShift[] = {M(2)};
// Indexed by the number of nodes already placed, less one, so the order of the stages is the order
// in which the points must be added. A stage added here also needs the upper bound in blockList()
// raised.
constexpr std::span<const Step> kDewPointStages[] = {kDewPointOutput, kDewPointTemperature,
                                                     kDewPointHumidity, kDewPointShift};
constexpr Step kImpulseRelay[] = {R(1)};
constexpr Step kImpulseInputs[] = {Digital()};
constexpr Step kBinarySwitchInputs[] = {M(28), O(28)};
constexpr Step kBinarySwitchOutputs[] = {Y(28), Y(29)};
constexpr Step kPidOutputInputs[] = {M(1),  M(4),  M(5),  M(20), M(21), M(22),
                                     M(23), M(24), M(27), M(28), M(29)};

// Bus entries of the measurement item.
struct BusEntry {
    int code;
    Gate gate;
    const char* text;
    // Number in the entry tag, not an index: the row with 8 becomes "B8". One code may have
    // several rows, as code 5 does with B2 and B3.
    int busInput;
};
// Texts are UTF-8 and must go through QString::fromUtf8, as busEntries() does.
constexpr BusEntry kBusEntries[] = {
    {4, kAlways, "Ulkolämpötila väylältä", 1},
    {5, kAlways, "Huonelämpötila väylältä", 2},
    {5, kAlways, "Huonelämpötila väylältä(2)", 3},
    {22, from(230), "Ilamnpaine väylältä", 8},
    {23, from(230), "CO2 väylältä", 7},
    {24, from(230), "Virtausmittaus väylältä", 6},
    {27, kAlways, "Valoisuusmit.väylältä", 20},
    {28, kAlways, "0-100% tulo väylältä", 4},
    {28, kAlways, "0-100% tulo väylältä(2)", 5},
};
// The switch points B13 ... B19 of this controller, offered to the function their transfer
// carries.
using entitycodes::CodeRange;
using entitycodes::inRanges;
// Both ends are included: 65 is covered by 60 to 65, while 66 lies in no range and so gets no
// switch point.
constexpr CodeRange kSwitchPointCodes[] = {{10, 10}, {31, 33}, {41, 47}, {60, 65}, {70, 73}};
// Runs parallel to switchbict: index 0 belongs to B13 and index 6 to B19. It needs at least
// Tables::kSwitchPointsPerBlock texts, since busEntries() indexes it up to that count.
constexpr const char* kSwitchPointTexts[] = {
    "Lukituspiste P1", "Lukituspiste P2", "Suuntaissiirto", "Tilatieto Dig1",
    "Tilatieto Dig2",  "Tilatieto Dig3",  "Tilatieto Dig4",
};
constexpr int kFirstSwitchPoint = 13;

struct TimeProgramItem {
    int code;
    const char* text;
    const char* tag;
};
constexpr TimeProgramItem kTimeProgramItems[] = {
    {1, "Aikaohjaus, 1-teho", "F01"},
    {2, "Aikaohjaus, 2-teho", "F02"},
    {3, "Hälytysaika", "F03"},
};

// Alarm items: a mask bit gives the alarm functions, in this order.
struct AlarmForBit {
    int bit;
    int function;
};
// The items come out in the order of this table, not of the bit values: mask 6 gives function 1
// (bit 4) and then function 3 (bit 2). Bits 1 and 64 both lead to function 5, so a mask with both
// would list it twice.
constexpr AlarmForBit kAlarmsForBits[] = {
    {4, 1}, {2, 3}, {1, 4}, {1, 5}, {1, 6}, {64, 5}, {8, 7}, {16, 8}, {32, 9},
};
// Routing of the alarm's text message; the entry tag is "A" and the code.
struct Routing {
    int code;
    const char* text;
    Gate gate;
    bool contactAlarmOnly; // only in the item of alarm function 1
};
// At version 244 codes 0 to 6 remain. From 246 the codes 11 to 16 join them, and code 7 as well,
// but that one only under alarm function 1.
constexpr Routing kRoutings[] = {
    {0, "Ei tekstiviestiä", kAlways, false},
    {1, "Numero 1, rajoitettu", kAlways, false},
    {2, "Numero 1 ja 3, rajoitettu", kAlways, false},
    {3, "Numero 2, rajoitettu", kAlways, false},
    {4, "Numero 2 ja 3, rajoitettu", kAlways, false},
    {5, "Numero 3, rajoitettu", kAlways, false},
    {6, "Numero 3 työaikana, rajoitettu", kAlways, false},
    {7, "Numero 3 työaikana QxF03:lla rajoitettu", from(246), true},
    {11, "Numero 1", from(246), false},
    {12, "Numero 1 ja 3", from(246), false},
    {13, "Numero 2", from(246), false},
    {14, "Numero 2 ja 3", from(246), false},
    {15, "Numero 3", from(246), false},
    {16, "Numero 3 työaikana", from(246), false},
};
// Entities whose first root is such a relay may hold two alarms.
constexpr int kRelaysWithTwoAlarms[] = {22, 24, 30};

// These three limits apply while showVirtual_ is off; with it on, the loops run over the full
// table sizes instead.
constexpr int kPhysicalRelays = 6;
constexpr int kPhysicalOutputs = 2;
constexpr int kPhysicalInputs = 9;
// Has the shape of an ordinary item with an empty tag and no entries, so it fits the list format
// without a special case.
const QString kSeparatorItem = QStringLiteral("[---------------------------------<>]");
const QString kLabelGap = QStringLiteral("   ");

bool oneOf(int value, std::initializer_list<int> values) {
    return std::find(values.begin(), values.end(), value) != values.end();
}

bool between(int value, int first, int last) {
    return value >= first && value <= last;
}

// Pads to two digits: 4 gives "F04" and 31 gives "F31".
QString functionTag(int code) {
    return (code < 10 ? QStringLiteral("F0") : QStringLiteral("F")) + QString::number(code);
}

// Point names come from the engineer, files and the device; the brackets of the list format
// are left out of them so that an entry always adds the point it shows.
QString listSafe(const QString& name) {
    // Works on a copy, so the name in the tables keeps its brackets: "Pump [1]" is listed as "Pump
    // 1". Only the label is affected, because the tag is built from the point's number.
    QString out = name;
    out.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
    out.remove(QLatin1Char('<')).remove(QLatin1Char('>'));
    return out;
}

} // namespace

// Builds one list and is then discarded. The text only ever grows in out_ and is not cleared, so a
// second topLevel() or forNode() on the same builder would append to the first result. It keeps
// references to the model and the tables, which must outlive it.
class TkTable::ItemBuilder {
public:
    ItemBuilder(const TkTable& model, const Tables& tables) : m_(model), t_(tables) {}

    QString topLevel();
    QString forNode(const PISTE& node);

private:
    // Example: from(241) is open for 0, 241 and 250 and closed for 240.
    bool open(Gate gate) const {
        if (gate.window) {
            return between(m_.version_, 220, 243);
        }
        return m_.version_ == 0 || m_.version_ >= gate.from;
    }

    void build(std::span<const Step> steps);
    void build(const Step& step);

    // Leaves the bracket open. Entries follow, and end() must close the item before another one
    // starts; a return between the two would break the text for its reader.
    void item(const QString& text, const QString& tag) {
        out_ += QLatin1Char('[') + text + QLatin1Char('<') + tag + QLatin1Char('>');
    }
    void entry(const QString& text, const QString& tag) {
        out_ += text + QLatin1Char('<') + tag + QLatin1Char('>');
    }
    void end() { out_ += QLatin1Char(']'); }

    void relay(int t);
    void block(int t);
    void output(int t);
    void programPoint(int t);
    void measurement(int t);
    void busEntries(int t);
    void timeProgram(int t);
    void alarms(int mask);
    void indication();

    QString relayList(const PISTE& relay);
    void lockGroup();
    bool lockInputAllowed(int t) const;
    void differentialList(int t);
    void extractRelayTail(const PISTE& relay);
    QString measurementList(const PISTE& node);
    QString blockList(const PISTE& block);
    void controllerList(const PISTE& block);
    void counterAlarmList(const PISTE& block);
    void logicList(const PISTE& block);
    void binarySwitchList();
    QString outputList(const PISTE& output);

    // Nodes in the entity, and children of a node, that satisfy a predicate.
    template <typename P> int countNodes(P predicate) const {
        // Runs over the whole entity, not just the selected node's branch; children() narrows it
        // to direct children.
        return static_cast<int>(std::count_if(m_.nodes_.begin(), m_.nodes_.end(), predicate));
    }
    template <typename P> bool holds(P predicate) const { return countNodes(predicate) > 0; }
    // Counts nodes of kind M only; the same function taken from a bus point (B) or a program point
    // (O) does not count here.
    bool holdsM(std::initializer_list<int> types) const {
        return holds([&](const PISTE& n) { return isKind(n, "M") && oneOf(n.type, types); });
    }
    int children(const PISTE& parent, const char* kinds) const {
        return countNodes(
            [&](const PISTE& n) { return n.parentId == parent.id && isKind(n, kinds); });
    }
    // The string is a set of single letters, not a word: "YOMB" matches a node of kind Y, O, M or
    // B.
    static bool isKind(const PISTE& n, const char* kinds) {
        for (const char* c = kinds; *c != 0; ++c) {
            if (n.kind == QLatin1Char(*c)) {
                return true;
            }
        }
        return false;
    }

    const TkTable& m_;
    const Tables& t_;
    QString out_;
    const PISTE* selected_ = nullptr; // the node the list is for; none for the top level
    // Must be set before the first step is built, because measurement() reads it for each lock
    // code.
    bool relayControl_ = false;       // a list of a relay control (21, 22)
};

QString TkTable::ListNextItems(int id) const {
    // Stands in when the model has no tables, so the builder can work on a reference without
    // testing for null. Being static, it stays valid for as long as the builder needs it.
    static const Tables kEmptyTables;
    ItemBuilder builder(*this, tables_ != nullptr ? *tables_ : kEmptyTables);
    // Id 0 means that no node is selected, in keeping with parentId 0 marking a root. An id that
    // is not found gives an empty list.
    if (id == 0) {
        return builder.topLevel();
    }
    const PISTE* node = find(id);
    return node ? builder.forNode(*node) : QString();
}

void TkTable::ItemBuilder::build(std::span<const Step> steps) {
    for (const Step& step : steps) {
        build(step);
    }
}

void TkTable::ItemBuilder::build(const Step& step) {
    // The only place where a step's gate is tested. Code that calls indication() or alarms()
    // directly bypasses it.
    if (!open(step.gate)) {
        return;
    }
    switch (step.make) {
    case Make::Relay:
        return relay(step.code);
    case Make::Block:
        return block(step.code);
    case Make::Output:
        return output(step.code);
    case Make::ProgramPoint:
        return programPoint(step.code);
    case Make::Measurement:
        return measurement(step.code);
    case Make::TimeProgram:
        return timeProgram(step.code);
    case Make::Alarms:
        return alarms(step.code);
    case Make::Separator:
        out_ += kSeparatorItem;
        return;
    case Make::Indication:
        return indication();
    case Make::AnalogBlock:
        return build(kAnalogBlock);
    case Make::DigitalBlock:
        return build(kDigitalBlock);
    case Make::ProgramPointList:
        return build(kProgramPoints);
    }
}

void TkTable::ItemBuilder::relay(int t) {
    item(Tables::RelayFunctionText(t), functionTag(t));
    const int last = m_.showVirtual_ ? Tables::kRelayCount : kPhysicalRelays;
    for (int n = 1; n <= last; ++n) {
        // A relay is offered here when its name is empty, whereas indication() goes by usage. The
        // item itself is written even if no relay qualifies, leaving a heading without entries.
        if (t_.relay[n - 1].name.isEmpty()) {
            entry(QStringLiteral("Rele R%1").arg(n), QStringLiteral("R%1").arg(n));
        }
    }
    end();
}

void TkTable::ItemBuilder::block(int t) {
    const QString text = Tables::CalcBlockFunctionText(t);
    item(text, functionTag(t));
    // A block has no numbered points to choose from, so the item repeats its own text as a single
    // entry with the bare tag "C".
    entry(text, QStringLiteral("C"));
    end();
}

void TkTable::ItemBuilder::output(int t) {
    item(Tables::OutputFunctionText(t), functionTag(t));
    const int last = m_.showVirtual_ ? Tables::kYSignalCount : kPhysicalOutputs;
    for (int n = 1; n <= last; ++n) {
        const Tables::YSIGNAL& y = t_.ysignal[n - 1];
        // A point qualifies if it is free or already carries this same function. For t = 28 with
        // Y1 used for 28 and Y2 for 1, only Y1 is listed.
        if (y.usage == t || y.usage == 0) {
            entry(QStringLiteral("Jännitelähtö Y%1").arg(n) + kLabelGap + listSafe(y.name),
                  QStringLiteral("Y%1").arg(n));
        }
    }
    end();
}

void TkTable::ItemBuilder::programPoint(int t) {
    item(Tables::ProgramPointFunctionText(t), functionTag(t));
    // All points already carrying t are listed, but just the first free one. With O1 used for t
    // and O2 and O3 free, the entries are O1 and O2.
    bool freeShown = false;
    for (int n = 1; n <= Tables::kOPointCount; ++n) {
        const Tables::OPOINT& o = t_.opoint[n - 1];
        const bool firstFree = o.usage == 0 && !freeShown;
        if (o.usage == t || firstFree) {
            freeShown = freeShown || o.usage == 0;
            entry(QStringLiteral("Ohjelmallinen piste O%1").arg(n) + kLabelGap + listSafe(o.name),
                  QStringLiteral("O%1").arg(n));
        }
    }
    end();
}

void TkTable::ItemBuilder::measurement(int t) {
    // An acknowledgement input written after an alarm is read as that alarm's own: under a node
    // of an entity that holds an alarm it could not stay where it was added.
    if (t == Tables::kAckInputCode && selected_ &&
        holds([](const PISTE& n) { return isKind(n, "A"); })) {
        return;
    }
    // Outside the relay controls lock codes pass unfiltered. The test must come before item(), as
    // a return after it would leave an open bracket.
    if (relayControl_ && between(t, Tables::kFirstLockCode, Tables::kLastLockCode) &&
        !lockInputAllowed(t)) {
        return;
    }
    item(Tables::InputFunctionText(t), functionTag(t));
    const int last = m_.showVirtual_ ? Tables::kMeasureCount : kPhysicalInputs;
    for (int n = 1; n <= last; ++n) {
        const Tables::MEASURE& input = t_.measure[n - 1];
        // Unlike program points, all the free inputs are listed, as long as the function is
        // allowed on that input number.
        if ((input.usage == t || input.usage == 0) && Tables::IsInputFunctionAllowed(t, n)) {
            entry(QStringLiteral("Mittaustulo M%1").arg(n) + kLabelGap + listSafe(input.name),
                  QStringLiteral("M%1").arg(n));
        }
    }
    for (int i = 1; i <= Tables::kOPointCount; ++i) {
        const Tables::OPOINT& o = t_.opoint[i - 1];
        if (o.usage == t) {
            entry(QStringLiteral("Ohj.piste ") + listSafe(o.name) + QStringLiteral(" O%1").arg(i),
                  QStringLiteral("O%1").arg(i));
        }
    }
    for (int i = 1; i <= Tables::kOPointCount; ++i) {
        const Tables::OPOINT& o = t_.opoint[i - 1];
        // A free program point must also be unnamed here, since its label shows no name; the first
        // such point is enough. Points already carrying t were listed by the loop above.
        if (o.usage == 0 && o.name.isEmpty()) {
            entry(QStringLiteral("Vapaa ohj.piste O%1").arg(i), QStringLiteral("O%1").arg(i));
            break;
        }
    }
    busEntries(t);
    end();
}

void TkTable::ItemBuilder::busEntries(int t) {
    for (const BusEntry& bus : kBusEntries) {
        // Several rows may match, so the loop goes on after a hit: code 28 gives B4 and B5.
        if (bus.code == t && open(bus.gate)) {
            entry(QString::fromUtf8(bus.text), QStringLiteral("B%1").arg(bus.busInput));
        }
    }
    // Stops codes outside the switch point ranges before fCode is compared, so an analog code such
    // as 5 never picks up a switch point.
    if (!inRanges(kSwitchPointCodes, t)) {
        return;
    }
    for (int i = 0; i < Tables::kSwitchPointsPerBlock; ++i) {
        // Example: if entry 2 carries code 70, the list for 70 gets "Suuntaissiirto" with the tag
        // B15 (13 + 2).
        if (t_.switchbict[i].fCode == t) {
            entry(QString::fromUtf8(kSwitchPointTexts[i]),
                  QStringLiteral("B%1").arg(kFirstSwitchPoint + i));
        }
    }
}

void TkTable::ItemBuilder::timeProgram(int t) {
    const TimeProgramItem* program = nullptr;
    for (const TimeProgramItem& p : kTimeProgramItems) {
        program = p.code == t ? &p : program;
    }
    // The code text has no place for a second time program of an entity.
    const bool holdsTimeProgram = holds([](const PISTE& n) { return isKind(n, "Q"); });
    const int free = t_.FirstFreeTimeProgram();
    // A result of 0 from FirstFreeTimeProgram() drops the whole item, including the entries for
    // programs already used for t. The checks stand before item() so that no bracket is left open.
    if (program == nullptr || free == 0 || holdsTimeProgram) {
        return;
    }
    item(QString::fromUtf8(program->text), QString::fromLatin1(program->tag));
    entry(QStringLiteral("Q%1 vapaana").arg(free), QStringLiteral("Q%1").arg(free));
    // Affects the label only: program 3 reads "Q3 " for t = 1 and "Q03 " otherwise, while the tag
    // is "Q3" in both cases.
    const QString label = t == 1 ? QStringLiteral("Q%1 ") : QStringLiteral("Q0%1 ");
    for (int n = 1; n <= Tables::kTimeProgramCount; ++n) {
        const Tables::TIMEPROGRAM& q = t_.timeprogram[n - 1];
        if (q.usage == t) {
            entry(label.arg(n) + listSafe(q.name), QStringLiteral("Q%1").arg(n));
        }
    }
    end();
}

void TkTable::ItemBuilder::alarms(int mask) {
    // After an alarm the code text has no place for a second one under the same point; and a
    // later acknowledgement input that stands on its own would be read as the new alarm's.
    if (selected_ && children(*selected_, "A") > 0) {
        return;
    }
    const PISTE* selected = selected_;
    const TkTable& model = m_;
    // Node ids serve as the order of writing. With node 3 selected, an acknowledgement input with
    // id 5 under a relay blocks the alarms; the same input under an alarm node does not, because
    // it already belongs to that alarm.
    if (selected_ && holds([selected, &model](const PISTE& n) {
            const PISTE* parent = model.find(n.parentId);
            return isKind(n, "MB") && n.type == Tables::kAckInputCode && n.id > selected->id &&
                   !(parent && isKind(*parent, "A"));
        })) {
        return;
    }
    const int alarmCount = countNodes([](const PISTE& n) { return isKind(n, "A"); });
    // The first alarm of an entity is not limited by its root. After that the first root decides:
    // under relay 24 a second alarm is offered and a third is not, while under relay 4 one alarm
    // is the limit.
    if (alarmCount > 0) {
        const auto root = std::find_if(m_.nodes_.begin(), m_.nodes_.end(),
                                       [](const PISTE& n) { return n.parentId == 0; });
        if (root != m_.nodes_.end()) {
            const bool twoAlarmRelay =
                isKind(*root, "R") &&
                std::find(std::begin(kRelaysWithTwoAlarms), std::end(kRelaysWithTwoAlarms),
                          root->type) != std::end(kRelaysWithTwoAlarms);
            if (!twoAlarmRelay || alarmCount > 1) {
                return;
            }
        }
    }
    for (const AlarmForBit& a : kAlarmsForBits) {
        if ((mask & a.bit) == 0) {
            continue;
        }
        item(Tables::AlarmFunctionText(a.function), functionTag(a.function));
        for (const Routing& r : kRoutings) {
            // Several items can come from one call: mask 1 writes items for functions 4, 5 and 6,
            // each with its own full set of routings.
            if (open(r.gate) && (!r.contactAlarmOnly || a.function == 1)) {
                entry(QString::fromUtf8(r.text), QStringLiteral("A%1").arg(r.code));
            }
        }
        end();
    }
}

void TkTable::ItemBuilder::indication() {
    // The empty tag marks an item without a function code. blockList() relies on the matching
    // convention that a relay of type 0 is an indication.
    item(QStringLiteral("Indikointi"), QString());
    const int last = m_.showVirtual_ ? Tables::kRelayCount : kPhysicalRelays;
    for (int n = 1; n <= last; ++n) {
        const Tables::RELAY& r = t_.relay[n - 1];
        // Relays are offered while unused, but LEDs are listed whatever their state, so the LED
        // loop has no such test.
        if (r.usage == 0) {
            entry(QStringLiteral("Rele %1").arg(n) + kLabelGap + listSafe(r.name),
                  QStringLiteral("R%1").arg(n));
        }
    }
    for (int n = 1; n <= Tables::kLedCount; ++n) {
        entry(QStringLiteral("Led %1").arg(n) + kLabelGap + listSafe(t_.led[n - 1].name),
              QStringLiteral("D%1").arg(n));
    }
    end();
}

QString TkTable::ItemBuilder::topLevel() {
    build(kTopRelaysAndCompensator);
    // Version 0 gets the full list, as it does in open(). At 235 the blocks give way to one
    // separator, which keeps the compensator apart from the measurements.
    if (m_.version_ != 0 && m_.version_ < kFirstVersionWithBlocks) {
        build(Separator());
    } else {
        build(kTopBlocks);
    }
    build(kTopMeasurements);
    return out_;
}

QString TkTable::ItemBuilder::forNode(const PISTE& node) {
    // Must precede any building: measurement() and alarms() read selected_ and treat null as the
    // top level, where their checks on the entity are skipped.
    selected_ = &node;
    switch (node.kind.unicode()) {
    case 'A':
        indication();
        return out_;
    case 'B':
    case 'M':
    case 'O':
        return measurementList(node);
    case 'C':
        return blockList(node);
    case 'R':
        return relayList(node);
    case 'Y':
        return outputList(node);
    default:
        return QString();
    }
}

QString TkTable::ItemBuilder::relayList(const PISTE& relay) {
    const int t = relay.type;
    if (t == 1) {
        indication();
        // A general relay placed under another node gets indications only; the time program and
        // the inputs belong to one that starts the entity.
        if (relay.parentId == 0) {
            build(kGeneralRelayRoot);
        }
    } else if (oneOf(t, {4, 5, 14, 15})) {
        build(kThermostatRelay);
    } else if (t == 17) {
        build(kLeakRelay);
    } else if (t == 21 || t == 22) {
        // Set before k230Group, since that table's digital block already contains lock codes.
        relayControl_ = true;
        // The two heads differ in length and so in array type; converting one to a span gives both
        // branches a common type.
        build(t == 21 ? std::span<const Step>(kRelayControlHead) : kTwoStageHead);
        build(k230Group);
        build(kRelayControlMiddle);
        // Carries no gate, so the locks are also offered below 230, where the digital block is
        // withheld.
        lockGroup();
        if (t == 21) {
            build(M(46));
        } else {
            build(kFullPowerInputs);
        }
    } else if (t == 23 || t == 25) {
        indication();
    } else if (oneOf(t, {24, 26, 27, 28, 29})) {
        differentialList(t);
    } else if (t == 30 || t == 31) {
        if (t == 30) {
            build(R(31));
        }
        extractRelayTail(relay);
    }
    return out_;
}

void TkTable::ItemBuilder::lockGroup() {
    for (int t = Tables::kFirstLockCode; t <= Tables::kLastLockCode; ++t) {
        build(M(t));
    }
}

// A relay control reads at most two lock inputs, one of 70 and 71 and one of 72 and 73; the
// lock group and the digital block offer only what may still come.
bool TkTable::ItemBuilder::lockInputAllowed(int t) const {
    const auto isLock = [](const PISTE& n, int first, int last) {
        return isKind(n, "MB") && between(n.type, first, last);
    };
    if (countNodes([&](const PISTE& n) {
            return isLock(n, Tables::kFirstLockCode, Tables::kLastLockCode);
        }) >= 2) {
        return false;
    }
    return t <= 71 ? !holds([&](const PISTE& n) { return isLock(n, 70, 71); })
                   : !holds([&](const PISTE& n) { return isLock(n, 72, 73); });
}

// Offers each group only until the entity holds it, so the list shrinks as the entity is built.
// Type 24 takes the two-step variant (Q2, relay 25, inputs 42, 44 and 45); the others get Q1 and
// input 46.
void TkTable::ItemBuilder::differentialList(int t) {
    const bool halfPower = t == 24;
    // Looks at the type whatever the node's kind, so 31 or 32 taken from a bus or program point
    // also counts, which holdsM() would miss.
    const auto holdsType = [&](int type) {
        return holds([type](const PISTE& n) { return n.type == type; });
    };
    indication();
    build(Separator());
    if (!holds([](const PISTE& n) { return isKind(n, "Q"); })) {
        build(Q(halfPower ? 2 : 1));
        build(Separator());
    }
    if (halfPower && !holds([](const PISTE& n) { return isKind(n, "R") && n.type == 25; })) {
        build(R(25));
        build(Separator());
    }
    // 43 and 33 are alternatives: either one in the entity removes both from the list. The pairs
    // 42 and 32, and 41 and 31, work the same way.
    if (!holdsM({43, 33})) {
        build(M(43));
        build(M(33));
    }
    if (halfPower && !holdsM({42}) && !holdsType(32)) {
        build(M(42));
        build(M(32));
    }
    if (!holdsM({41}) && !holdsType(31)) {
        build(M(41));
        build(M(31));
    }
    if (!halfPower && !holdsM({46})) {
        build(M(46));
    }
    if (halfPower && !holdsM({44})) {
        build(M(44));
    }
    if (halfPower && !holdsM({45})) {
        build(M(45));
    }
    build(Separator());
    // Any M node whose code is missing from this list counts as the analog input, and one is
    // enough to withdraw the analog choices. A contact input newly offered above must therefore be
    // added here, or choosing it would hide the analog list.
    const bool analogInput = holds([](const PISTE& n) {
        return isKind(n, "M") && !oneOf(n.type, {31, 32, 33, 41, 42, 43, 44, 45, 46});
    });
    if (!analogInput) {
        build(kDifferentialAnalog);
    }
}

void TkTable::ItemBuilder::extractRelayTail(const PISTE& relay) {
    const int a =
        countNodes([](const PISTE& n) { return isKind(n, "M") && !between(n.type, 70, 73); });
    const int r = countNodes([](const PISTE& n) { return isKind(n, "R") && n.type == 31; });
    // The entity may take two inputs besides the locks, or four once it holds a relay 31. With two
    // inputs and no relay 31 nothing more is offered; adding that relay opens two further places.
    if ((a < 4 && r == 1) || (a < 2 && r == 0)) {
        build(kExtractInputs);
    }
    const bool firstRelay = relay.type == 30;
    const int b = countNodes([&](const PISTE& n) {
        // Takes the first relay to be node 1. For type 30 the locks under node 1 are counted, for
        // type 31 those under any other node, so each relay has its own limit of two.
        return isKind(n, "M") && between(n.type, 70, 73) && (n.parentId == 1) == firstRelay;
    });
    if (b < 2) {
        build(kExtractLocks);
    }
}

QString TkTable::ItemBuilder::measurementList(const PISTE& node) {
    const int t = node.type;
    // Stays null for a root, and parentIs() then answers false, so a measurement that starts an
    // entity gets the general choice.
    const PISTE* parent = node.parentId != 0 ? m_.find(node.parentId) : nullptr;
    const auto parentIs = [parent](const char* kind, int type) {
        return parent != nullptr && isKind(*parent, kind) && parent->type == type;
    };
    if (oneOf(t, {1, 2, 4, 5, 19, 20, 21, 22, 23, 24, 27, 28, 29})) {
        // Under the PID output (Y, type 1) the measurement gets alarm function 9 in place of 4, 5
        // and 6.
        alarms(parentIs("Y", 1) ? 32 : 1);
    } else if (oneOf(t, {10, 31, 32, 33, 41, 42, 43, 47, 60, 61, 62, 64, 65, 70, 71, 72, 73})) {
        indication();
        alarms(4);
    } else if (t == 44 || t == 45) {
        indication();
        build(Separator());
        // Under block 25 only the contact alarm from mask 4 remains. Elsewhere 44 also gets
        // function 7 (mask 8), and 45 gets function 8 (mask 16).
        if (!parentIs("C", 25)) {
            alarms(t == 44 ? 8 : 16);
        }
        alarms(4);
    } else if (t == 46) {
        indication();
        build(Separator());
        if (!parentIs("C", 25)) {
            // Input 46 normally brings functions 7 and 8. Under relay 21 function 7 is left out,
            // so 8 and 1 remain.
            if (!parentIs("R", 21)) {
                alarms(8);
            }
            alarms(16);
        }
        alarms(4);
    } else if (t == 63) {
        indication();
        // Mask 6 combines bits 4 and 2, giving functions 1 and 3.
        alarms(6);
    } else if (t == 66) {
        alarms(4);
    } else if (between(t, 80, 83)) {
        indication();
    }
    return out_;
}

QString TkTable::ItemBuilder::blockList(const PISTE& block) {
    const int t = block.type;
    // Counts nodes in the whole entity, the block itself included, so 1 means that nothing is
    // connected yet. Leaving out kinds D and A keeps LEDs and alarms from moving a block on to its
    // next stage; the flag does the same for indication relays.
    const auto countWithout = [&](const char* kinds, bool relayIndications) {
        return countNodes([&](const PISTE& n) {
            return !isKind(n, kinds) && !(relayIndications && isKind(n, "R") && n.type == 0);
        });
    };
    if (t == 1) {
        build(kCompensatorInputs);
        // The output is offered until the compensator has one, while the inputs and the tail stay
        // available.
        if (children(block, "YO") == 0) {
            build(kCompensatorOutput);
        }
        build(kCompensatorTail);
    } else if (oneOf(t, {2, 3, 30, 32})) {
        controllerList(block);
    } else if (t == 5) {
        if (children(block, "YOMB") == 0) {
            build(kConstantOutputs);
        }
    } else if (t == 6) {
        counterAlarmList(block);
    } else if (t == 4 || between(t, 10, 20) || between(t, 25, 28)) {
        logicList(block);
    } else if (t == 40) {
        binarySwitchList();
    } else if (between(t, 41, 43)) {
        // The stages are relay, then input 28, then a switch. Example: the block and its relay
        // make 2, so the input comes next; an indication LED added to the relay leaves the count
        // at 2.
        switch (countWithout("DA", true)) {
        case 1:
            build(kPwmRelay);
            break;
        case 2:
            build(kPwmInput);
            break;
        case 3:
            build(kPwmSwitches);
            break;
        default:
            break;
        }
    } else if (t == 70) {
        const int c = countWithout("DA", false);
        // Guards the index: four stages match counts 1 to 4, and a complete block gets an empty
        // list.
        if (between(c, 1, 4)) {
            build(kDewPointStages[c - 1]);
        }
    } else if (t == 75) {
        const int c = countWithout("DA", false);
        if (c == 1) {
            build(kImpulseRelay);
        } else if (c == 2) {
            build(kImpulseInputs);
        }
    }
    return out_;
}

void TkTable::ItemBuilder::controllerList(const PISTE& block) {
    // The first connection decides the output. As soon as any Y, O, M or B child exists, the list
    // changes over to inputs.
    if (children(block, "YOMB") >= 1) {
        build(kControllerInputs);
    } else if (block.type == 32) {
        build(kCoolingPOutputs);
    } else {
        build(kControllerOutputs);
    }
}

void TkTable::ItemBuilder::counterAlarmList(const PISTE& block) {
    // Alarms and time programs count as well, because the position among the children selects the
    // stage: first a counter input, then its limit alarm, then a second counter input, and from
    // three children on the tail.
    const int c = children(block, "YOMBAQ");
    if (c == 0 || c == 2) {
        build(kCounterInputs);
    } else if (c == 1) {
        build(kCounterLimitAlarm);
    } else {
        build(kCounterTail);
    }
}

void TkTable::ItemBuilder::logicList(const PISTE& block) {
    const int c = countNodes([&](const PISTE& n) { return n.parentId == block.id; });
    // Blocks 25 to 28 are full at three children, the first of them chosen from the output list
    // and two from the inputs. The other logic blocks have no limit here.
    if (between(block.type, 25, 28) && c >= 3) {
        return;
    }
    build(c == 0 ? std::span<const Step>(kLogicOutputs) : kLogicInputs);
}

void TkTable::ItemBuilder::binarySwitchList() {
    // Until an input of function 28 exists nothing else is offered. It may be a measurement, a bus
    // point or a program point, hence the three kinds.
    const int m = countNodes([](const PISTE& n) { return isKind(n, "MBO") && n.type == 28; });
    if (m == 0) {
        build(kBinarySwitchInputs);
        return;
    }
    const int y = countNodes([](const PISTE& n) {
        return isKind(n, "Y") && oneOf(n.type, {28, 29});
    });
    if (y == 0) {
        build(kBinarySwitchOutputs);
    }
    if (!holdsM({65})) {
        build(M(65));
        build(Separator());
    }
    // Relays that only indicate (type 0) do not count. One voltage output and five switching
    // relays make six, after which no further relay is offered.
    const int drivers = countNodes(
        [](const PISTE& n) { return (isKind(n, "R") && n.type != 0) || isKind(n, "Y"); });
    if (drivers < 6) {
        build(R(1));
    }
}

QString TkTable::ItemBuilder::outputList(const PISTE& output) {
    // The PID output takes a single M or B input. Other output types, and one that already has its
    // input, return an empty list.
    if (output.type == 1 && children(output, "MB") == 0) {
        build(kPidOutputInputs);
    }
    return out_;
}
