/*
 * Holds the fixed text and rule tables of the controller's points and the lookups over them, and
 * fills a new set of point tables with its start values. Code-to-text lookups go through tables
 * decoded on first use, with a default text for a code that has no row, while the input rules and
 * device types scan the constant rows directly. Work on an instance treats zero as the mark of a
 * free or unused entry. Point access turns a kind letter and a 1-based number into pointers to the
 * entry's own fields, so callers edit the tables in place.
 */
#include "designer/model/Tables.h"

#include "designer/model/CodeRange.h"

#include <span>
#include <utility>
#include <vector>

namespace {

struct CodeText {
    int code;
    const char* text; // UTF-8
};

// A text table decoded once, so that a lookup hands out a shared string.
class DecodedTexts {
public:
    // Copies the rows into QStrings, so the object does not depend on the span afterwards.
    DecodedTexts(std::span<const CodeText> table, const char* otherwise)
        : otherwise_(QString::fromUtf8(otherwise)) {
        for (const CodeText& row : table) {
            rows_.emplace_back(row.code, QString::fromUtf8(row.text));
        }
    }
    // Scans in row order and the first match wins, so a repeated code would hide its later row.
    // The returned reference belongs to this object; the callers below keep theirs static and copy
    // the string out.
    const QString& text(int code) const {
        for (const auto& [rowCode, text] : rows_) {
            if (rowCode == code) {
                return text;
            }
        }
        return otherwise_;
    }

private:
    std::vector<std::pair<int, QString>> rows_;
    QString otherwise_;
};

constexpr CodeText kInputFunctionTexts[] = {
    {1, "Lämpötilan NTC-mittaus"},
    {2, "Suuntaissiirtopot."},
    {3, "Asetusarvopot."},
    {4, "Ulkolämpötilan NTC-mittaus"},
    {5, "Huonelämpötilan NTC-mittaus"},
    {10, "Vesivuotoanturi"},
    {19, "Resistanssi"},
    {20, "Lämpötilalähetin"},
    {21, "Painelähetin, vesi"},
    {22, "Painelähetin, ilma"},
    {23, "CO2 lähetin"},
    {24, "Ilman virtauslähetin"},
    {27, "Valoisuuden mittauslähetin"},
    {28, "0-10V jännitelähetin"},
    {29, "0-5V jännitelähetin"},
    {31, "Täystehon avautuva kytkin"},
    {32, "Puolitehon avautuva kytkin"},
    {33, "0-tehon avautuva kytkin"},
    {41, "Täystehon kytkin"},
    {42, "Puolitehon kytkin"},
    {43, "0-tehon kytkin"},
    {44, "Puolitehon käyntitieto"},
    {45, "Täystehon käyntitieto"},
    {46, "Käyntitieto"},
    {47, "Kotona-poissa kytkin"},
    {60, "Hälytyksen on-off mittaus"},
    {61, "Hälytyksen kuittauspainike"},
    {62, "Murtoh. pois kytkin"},
    {63, "Murtohälytyspiiri"},
    {64, "Avautuva kosketin"},
    {65, "Sulkeutuva kosketin"},
    {66, "Sähkönsyöttö"},
    {70, "1.lukp.avaut.kosketin"},
    {71, "1.lukp.sulk.kosketin"},
    {72, "2.lukp.avaut.kosketin"},
    {73, "2.lukp.sulk.kosketin"},
    {80, "Energian pulssimittaus"},
    {81, "Vesimäärän pulssimittaus"},
    {82, "Sähköenerg.pulssimittaus"},
    {83, "Pulssilaskuri"},
};

constexpr CodeText kRelayFunctionTexts[] = {
    {1, "Yleisrele"},
    {4, "Term.lämmitykselle"},
    {5, "Term.jäähdytykselle"},
    {14, "Term.lämmitykselle invQ"},
    {15, "Term.jäähdytykselle invQ"},
    {17, "Vesivuotovalvonta"},
    {21, "Releohjaus"},
    {22, "Kaksiteho-ohjaus"},
    {23, "Täystehon rele"},
    {24, "Kaksireleohjaus puoliteho"},
    {25, "Kaksireleohjaus täysteho"},
    {26, "Releohjaus eroalueen sisäpuolella"},
    {27, "Releohjaus eroalueen ulkopuolella"},
    {28, "Releohjaus asetusarvon yläpuolella"},
    {29, "Releohjaus, asetusarvon alapuolella"},
    {30, "Erillispoisto-ohjaus"},
    {31, "Erillispoisto-ohjaus"},
};

constexpr CodeText kOutputFunctionTexts[] = {
    {1, "PID-säädin"},
    {10, "PID-säädin jäähdytykselle"},
    {28, "Jännitelähtö 0-10V"},
    {29, "PWM-lähtö"},
};

constexpr CodeText kTimeProgramFunctionTexts[] = {
    {1, "Aikaohjaus, 1-teho"},
    {2, "Aikaohjaus, 2-teho"},
    {3, "Hälytysaika"},
};

constexpr CodeText kAlarmFunctionTexts[] = {
    {1, "Kosketinhälytys"},
    {2, "Avautuva kosk. häl."},
    {3, "Murtohälytys"},
    {4, "Alarajahälytys"},
    {5, "Ylärajahälytys"},
    {6, "Ala- ja yläraja häl."},
    {7, "Ristiriitahälytys puoliteho"},
    {8, "Ristiriitahälytys täysteho"},
    {9, "Poikkeamahälytys"},
};

// These rows also decide which codes IsCalcBlockCode accepts, so adding one changes that check as
// well as the texts.
constexpr CodeText kCalcBlockFunctionTexts[] = {
    {1, "Kompensaattori"},
    {2, "P-säädin lämmitykselle"},
    {3, "PID lämmitykselle"},
    {4, "MIN-MAX rajoittaja"},
    {5, "Vakioarvo"},
    {6, "Laskurihälytys"},
    {10, "Min.valitsin"},
    {11, "Max.valitsin"},
    {12, "Keskiarvo"},
    {13, "Looginen AND"},
    {14, "Looginen OR"},
    {15, "Looginen NAND"},
    {16, "Summain"},
    {17, "Kertoja"},
    {18, "Vähentäjä"},
    {19, "Kytkin"},
    {20, "Jakaja"},
    {25, "Looginen XOR"},
    {26, "Suurempi kuin"},
    {27, "Pienempi kuin"},
    {28, "Yhtäsuuri kuin"},
    {30, "PID jäähdytykselle"},
    {32, "P-säädin jäähdytykselle"},
    {40, "Binäärikytkin"},
    {41, "PWM-ohjaus(s)"},
    {42, "PWM-ohjaus(min)"},
    {43, "PWM-ohjaus(h)"},
    {70, "Kastepiste"},
    {75, "Sysäysrele"},
};

// Read in both directions, by code and by text, so both columns must stay unique.
constexpr CodeText kDeviceTypeTexts[] = {
    {2, "VX-221"}, {3, "VX-222"}, {4, "VX-223"}, {5, "VX-115"}, {6, "VX-310"}, {7, "VX-20"},
};
constexpr const char* kBroadcastDeviceText = "Yhteislähetys (broadcast)";

// Capability mask of the physical inputs.
struct InputMask {
    int first;
    int last;
    int mask;
};
constexpr InputMask kInputMasks[] = {
    {1, 4, 7},
    {5, 5, 21},
    {6, 8, 13},
    {9, 9, 32},
};

// Which physical inputs (numbers 9 and below) a measurement function may use. A range without a
// lower bound is written with first = INT_MIN.
using entitycodes::CodeRange;
using entitycodes::inRanges;
struct InputRule {
    std::span<const CodeRange> codes;
    int firstInput;
    int lastInput;
};
// Written as a subtraction because 2147483648 does not fit an int, and negating it would not give
// an int constant.
constexpr int kNoLowerBound = -2147483647 - 1;
constexpr CodeRange kNtcCodes[] = {{1, 1}};
constexpr CodeRange kPotentiometerCodes[] = {{2, 3}, {10, 10}, {19, 19}};
constexpr CodeRange kOutdoorCodes[] = {{4, 4}};
constexpr CodeRange kRoomCodes[] = {{5, 5}};
constexpr CodeRange kTransmitterCodes[] = {{20, 24}, {27, 28}};
constexpr CodeRange kDigitalCodes[] = {{29, 29}, {31, 33}, {41, 47}, {60, 65}, {70, 73}, {80, 83}};
constexpr CodeRange kSupplyCodes[] = {{66, 66}};
// The code ranges of different rules must not overlap, because only the first rule that contains a
// code is consulted. A new function code needs a place in one of them, or it is refused on inputs
// 9 and below.
constexpr InputRule kInputRules[] = {
    {kNtcCodes, 5, 8},    {kPotentiometerCodes, 1, 8},           {kOutdoorCodes, 5, 5},
    {kRoomCodes, 6, 8},   {kTransmitterCodes, kNoLowerBound, 4}, {kDigitalCodes, 1, 8},
    {kSupplyCodes, 9, 9},
};
constexpr int kLastPhysicalInput = 9;

// Default function codes of the seven switch points B13 ... B19 of this controller's own block;
// every other entry starts with 41.
constexpr int kSwitchDefaultCodes[] = {71, 73, 65};
constexpr int kSwitchOtherDefaultCode = 41;
constexpr int kSwitchFirstNvIndex = 56;

// Gives the address of the entry for a 1-based number, or null outside the array. For the 228
// measure entries, 228 gives index 227, while 0 and 229 give null. The range test has to come
// before the subtraction is used as an index.
template <typename Array> auto* entryAt(Array& array, int number) {
    return number >= 1 && number <= static_cast<int>(array.size()) ? &array[number - 1] : nullptr;
}

} // namespace

// Members without an assignment here keep the defaults from their declarations: empty strings and
// zeros.
Tables::Tables() {
    for (BUSDEVICE& device : busdevice) {
        device.name = QStringLiteral("???");
    }
    // Address 0 stands for all devices, not for one. The loop above has named it like the others,
    // so this has to follow the loop.
    busdevice[0].name.clear();
    busdevice[0].deviceId = QStringLiteral("Kaikki laitteet (broadcast)");
    // Entry i belongs to bus address i / 7, and nvIndex restarts in each block: entry 6 gets 62,
    // entry 7 gets 56 again and entry 223 gets 62. The special function codes do not repeat; only
    // entries 0 to 2 have them.
    for (int i = 0; i < kSwitchBictCount; ++i) {
        SWITCHBICT& entry = switchbict[i];
        // The transfer slots are still all zero at this point, so this gives each switch entry a
        // free transfer.
        entry.inBict = bict[0];
        entry.nvIndex = kSwitchFirstNvIndex + i % kSwitchPointsPerBlock;
        entry.fCode = i < static_cast<int>(std::size(kSwitchDefaultCodes))
                          ? kSwitchDefaultCodes[i]
                          : kSwitchOtherDefaultCode;
    }
}

// Address 0 is counted too if it has been given a device type.
int Tables::UsedBusDeviceCount() const {
    int used = 0;
    for (const BUSDEVICE& device : busdevice) {
        if (device.deviceType != 0) {
            ++used;
        }
    }
    return used;
}

bool Tables::HasFreeTimeProgram() const {
    return FirstFreeTimeProgram() != 0;
}

int Tables::FirstFreeTimeProgram() const {
    for (int i = 0; i < kTimeProgramCount; ++i) {
        if (timeprogram[i].usage == 0) {
            return i + 1;
        }
    }
    return 0;
}

// A transfer whose first four fields are all 0 is reported as stored, yet its slot still counts as
// free and the next call takes it again.
bool Tables::AddBict(BICT transfer) {
    for (BICT& slot : bict) {
        if (slot.isFree()) {
            slot = transfer;
            return true;
        }
    }
    return false;
}

// Numbers outside 1 to 9 have no row and give 0.
int Tables::MapTypeCode(int inputNumber) {
    for (const InputMask& row : kInputMasks) {
        if (inputNumber >= row.first && inputNumber <= row.last) {
            return row.mask;
        }
    }
    return 0;
}

bool Tables::IsInputFunctionAllowed(int functionCode, int inputNumber) {
    // Above the physical inputs the function code is not looked at, so even a code that no rule
    // lists, such as 25, is accepted on input 10.
    if (inputNumber > kLastPhysicalInput) {
        return true;
    }
    for (const InputRule& rule : kInputRules) {
        if (inRanges(rule.codes, functionCode)) {
            // The first rule holding the code settles the answer. Code 28 on input 0 is allowed
            // because its rule has no lower bound, while code 3 on input 0 fails since its rule
            // begins at 1.
            return inputNumber >= rule.firstInput && inputNumber <= rule.lastInput;
        }
    }
    return false;
}

QString Tables::InputFunctionText(int code) {
    // The function-local static is built once, on the first call, and initialised under the
    // language's thread-safe rule; later calls only read it.
    static const DecodedTexts texts(kInputFunctionTexts, "Point M");
    return texts.text(code);
}

QString Tables::BusInputFunctionText(int code) {
    return InputFunctionText(code);
}

QString Tables::ProgramPointFunctionText(int code) {
    // The prefix is put before the default text too, so code 99 reads "Ohj.piste Point M".
    return QStringLiteral("Ohj.piste ") + InputFunctionText(code);
}

QString Tables::RelayFunctionText(int code) {
    static const DecodedTexts texts(kRelayFunctionTexts, "Point R");
    return texts.text(code);
}

QString Tables::OutputFunctionText(int code) {
    static const DecodedTexts texts(kOutputFunctionTexts, "Point Y");
    return texts.text(code);
}

QString Tables::TimeProgramFunctionText(int code) {
    static const DecodedTexts texts(kTimeProgramFunctionTexts, "Point Q");
    return texts.text(code);
}

QString Tables::AlarmFunctionText(int code) {
    static const DecodedTexts texts(kAlarmFunctionTexts, "Point A");
    return texts.text(code);
}

QString Tables::CalcBlockFunctionText(int code) {
    static const DecodedTexts texts(kCalcBlockFunctionTexts, "Point C");
    return texts.text(code);
}

bool Tables::IsCalcBlockCode(int code) {
    for (const CodeText& row : kCalcBlockFunctionTexts) {
        if (row.code == code) {
            return true;
        }
    }
    return false;
}

QString Tables::DeviceTypeText(int deviceType) {
    // The broadcast text is the fallback, so 0 and any code outside 2 to 7 read as broadcast.
    static const DecodedTexts texts(kDeviceTypeTexts, kBroadcastDeviceText);
    return texts.text(deviceType);
}

int Tables::DeviceTypeFromText(const QString& text) {
    // Both sides are lower-cased but not trimmed, so "vx-310" gives 6 and "VX-310 " gives 0. The
    // broadcast text has no row and gives 0 as well.
    const QString wanted = text.toLower();
    for (const CodeText& row : kDeviceTypeTexts) {
        if (QString::fromUtf8(row.text).toLower() == wanted) {
            return row.code;
        }
    }
    return 0;
}

// The pointers lead into this object's arrays and are valid only while it lives. Kind letters are
// case-sensitive, so 'm' gives an empty reference.
Tables::PointRef Tables::point(QChar kind, int number) {
    auto plain = [](auto* entry) {
        return entry ? PointRef{&entry->name, &entry->usage, nullptr} : PointRef{};
    };
    // Only M, Y and R entries have a position field, which is why two builders are needed; both
    // pass a null entry on as an empty PointRef.
    auto wired = [](auto* entry) {
        return entry ? PointRef{&entry->name, &entry->usage, &entry->position} : PointRef{};
    };
    switch (kind.unicode()) {
    case 'M':
        return wired(entryAt(measure, number));
    case 'Y':
        return wired(entryAt(ysignal, number));
    case 'R':
        return wired(entryAt(relay, number));
    case 'O':
        return plain(entryAt(opoint, number));
    case 'B':
        return plain(entryAt(b, number));
    case 'C':
        return plain(entryAt(c, number));
    case 'Q':
        return plain(entryAt(timeprogram, number));
    case 'D':
        return plain(entryAt(led, number));
    default:
        return {};
    }
}

// Has to list the same kinds as point(), so that every number from 1 to this count resolves there.
int Tables::pointCount(QChar kind) {
    switch (kind.unicode()) {
    case 'M':
        return kMeasureCount;
    case 'Y':
        return kYSignalCount;
    case 'R':
        return kRelayCount;
    case 'O':
        return kOPointCount;
    case 'B':
        return kBusInputCount;
    case 'C':
        return kCalcBlockCount;
    case 'Q':
        return kTimeProgramCount;
    case 'D':
        return kLedCount;
    default:
        return 0;
    }
}
