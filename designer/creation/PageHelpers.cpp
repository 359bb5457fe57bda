/*
 * Turns point tables and a firmware version into the lists, indices and codes that wizard pages
 * show, then copies them into combos and edits. A page fills its measurement combo first, which
 * also clears flags in the page's OfferedTypes array; the later lookups read that same array to
 * get from a combo index back to a table row. Bus items travel as display text: the list functions
 * write the text, and BusPointCode and ExistingPointName later recognise a point by it, so the
 * wording of an item is part of the contract between them.
 */
#include "designer/creation/PageHelpers.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>

#include <algorithm>
#include <initializer_list>

namespace designer {

// Row order matters: OfferedTypes flags are matched to these rows by position, and combos list the
// rows in this order. The last column is the lowest firmware version that has the type; 12 rows
// need 219 and 7 need 230, so a device at 229 is offered 12 types. A new row needs
// MeasurementTypeCount and AllTypesOffered extended with it.
const std::array<MeasurementType, MeasurementTypeCount> MeasurementTypes = {{
    {"Mittaus ei käytössä", 0, "", 219},
    {"Ulkolämpö, NTC10 (-50...+50C)", 4, "F04", 219},
    {"Lämpötila, NTC10 (0..+150C)", 5, "F05", 219},
    {"Lämpötilalähetin", 20, "F20", 230},
    {"Painelähetin, vesi", 21, "F21", 230},
    {"Painelähetin, ilma", 22, "F22", 230},
    {"CO2 lähetin", 23, "F23", 230},
    {"Ilman virtauslähetin", 24, "F24", 230},
    {"Valoisuuden mittauslähetin", 27, "F27", 230},
    {"0-10V jännitelähetin", 28, "F28", 219},
    {"0-5V jännitelähetin", 29, "F29", 230},
    {"Avautuva kosketin", 64, "F64", 219},
    {"Sulkeutuva kosketin", 65, "F65", 219},
    {"Täystehon kytkin", 41, "F41", 219},
    {"0-tehon kytkin", 43, "F43", 219},
    {"Kotona-poissa kytkin", 47, "F47", 219},
    {"Puolitehon käyntitieto", 44, "F44", 219},
    {"Täystehon käyntitieto", 45, "F45", 219},
    {"Käyntitieto", 46, "F46", 219},
}};

namespace {

// One capability bit and the codes that require it. A code belongs in one row, since
// CapabilityBitOf stops at the first row that holds it.
struct CapabilityRow {
    int bit;
    std::initializer_list<int> codes;
};
// Which bit of an input's capability mask each code needs.
const CapabilityRow kCapabilities[] = {
    {1, {0, 2, 3, 31, 32, 33, 41, 42, 43, 44, 45, 46, 47, 61, 62, 64, 65, 70, 71, 72, 73}},
    {2, {20, 21, 22, 23, 24, 27, 28, 29}},
    {4, {10, 63}},
    {8, {5}},
    {16, {4}},
};

// Ties the exact display text of a fixed bus input to its point code. busInput counts from 1, so
// its entry in Tables::b is busInput - 1, for example index 19 for B20.
struct BusMeasurement {
    const char* item; // UTF-8
    const char* code;
    int busInput;
};
const BusMeasurement kBusMeasurements[] = {
    {"Ulkolämpö väylältä", "B1F04", 1},    {"Huonelämpö1 väylältä", "B2F05", 2},
    {"Huonelämpö2 väylältä", "B3F05", 3},  {"0-100% tulo1 väylältä", "B4F28", 4},
    {"0-100% tulo2 väylältä", "B5F28", 5}, {"Virtausmit. väylältä", "B6F24", 6},
    {"CO2-mittaus väylältä", "B7F23", 7},  {"Painemittaus väylä", "B8F22", 8},
    {"Kytkintieto väylältä", "B9", 9},     {"Valoisuus väylältä", "B20F27", 20},
};

// Matches the whole text, so an item with anything added to it is not found. The pointer refers to
// the static table and stays valid; null means that the item is no fixed bus measurement.
const BusMeasurement* FindBusMeasurement(const QString& item) {
    for (const BusMeasurement& row : kBusMeasurements)
        if (item == QString::fromUtf8(row.item))
            return &row;
    return nullptr;
}

QString BusItem(const char* item) {
    return QString::fromUtf8(item);
}

bool Contains(std::initializer_list<int> codes, int code) {
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

// The switch and status items of the bus inputs B13-B19 whose transfer carries the code.
void AppendSwitchItems(QStringList& list, const Tables& tables, const QString& kind, int code) {
    // Entry 0 is bus input B13, hence the offset: entry 3 is written as "(B16)". BusPointCode
    // later cuts the number out of this text again.
    for (int entry = 0; entry < Tables::kSwitchPointsPerBlock; ++entry)
        if (tables.switchbict[static_cast<size_t>(entry)].fCode == code)
            list.append(kind + QStringLiteral(" väylältä (B%1)").arg(entry + 13));
}

// An unknown version (0) passes every threshold, so such a device is offered everything that the
// newest one would be.
bool VersionAtLeast(int version, int threshold) {
    return version == 0 || version >= threshold;
}

// Picks the bus items for one code. The order of the tests decides the wording, because some codes
// occur in more than one group; a code that matches no group appends nothing.
void AppendBusItems(QStringList& list, const Tables& tables, int code, int version) {
    if (code == 5) {
        list << BusItem("Huonelämpö1 väylältä") << BusItem("Huonelämpö2 väylältä");
        return;
    }
    // These fixed measurements return before the 240 and 244 tests below, so the caller's limit of
    // 230 is the only version limit on them.
    switch (code) {
    case 4:
        list << BusItem("Ulkolämpö väylältä");
        return;
    case 22:
        list << BusItem("Painemittaus väylä");
        return;
    case 23:
        list << BusItem("CO2-mittaus väylältä");
        return;
    case 24:
        list << BusItem("Virtausmit. väylältä");
        return;
    case 27:
        list << BusItem("Valoisuus väylältä");
        return;
    default:
        break;
    }
    // Codes 41 and 43 also stand in the "Tilatieto" group below, so this test has to come first.
    // At version 244 code 41 gives "Lukitusk." items; at 240 to 243 it falls through and gives
    // "Tilatieto" items.
    if (Contains({31, 32, 33, 41, 42, 43}, code) && VersionAtLeast(version, 244)) {
        AppendSwitchItems(list, tables, QStringLiteral("Lukitusk."), code);
        return;
    }
    if (code == 28) {
        list << BusItem("0-100% tulo1 väylältä") << BusItem("0-100% tulo2 väylältä");
        return;
    }
    if (!VersionAtLeast(version, 240))
        return;
    if (Contains({70, 71, 72, 73}, code))
        AppendSwitchItems(list, tables, QStringLiteral("Lukituskytkin"), code);
    else if (Contains({44, 45, 46}, code))
        AppendSwitchItems(list, tables, QStringLiteral("Käyntitieto"), code);
    else if (Contains({64, 65, 41, 43, 47, 62, 63, 61}, code))
        AppendSwitchItems(list, tables, QStringLiteral("Tilatieto"), code);
}

// A physical input's list item begins with M and its number.
bool IsPhysicalInputItem(const QString& item) {
    // Needs the digit as well as the M, so that an ordinary text beginning with M is not taken for
    // an input.
    return item.size() >= 2 && item[0] == u'M' && item[1].isDigit();
}

} // namespace

QStringList OfferMeasurementTypes(OfferedTypes& offered, int version) {
    QStringList names;
    for (int row = 0; row < MeasurementTypeCount; ++row) {
        const MeasurementType& type = MeasurementTypes[static_cast<size_t>(row)];
        std::uint8_t& flag = offered[static_cast<size_t>(row)];
        // The flag is cleared in the caller's array, not in a copy. OfferedTypeRow counts the same
        // flags, so a combo index leads to the right row only while the array stays as this call
        // left it.
        if (version != 0 && type.lowestVersion > version)
            flag = 0;
        if (flag == 1)
            names << QString::fromUtf8(type.name);
    }
    return names;
}

// Undoes the gaps that hidden rows leave in a combo. At version 229 rows 3 to 8 and 10 are
// cleared, so combo index 3 is the fourth offered row, which is row 9 (code 28). A combo with no
// selection passes -1 and gets none.
std::optional<int> OfferedTypeRow(const OfferedTypes& offered, int comboIndex) {
    if (comboIndex < 0)
        return std::nullopt;
    int seen = 0;
    // The counter advances only on offered rows, because && skips the increment when the flag is
    // not 1.
    for (int row = 0; row < MeasurementTypeCount; ++row)
        if (offered[static_cast<size_t>(row)] == 1 && seen++ == comboIndex)
            return row;
    return std::nullopt;
}

// The result is meant to be ANDed with an input's mask: 0 for an unknown code makes that AND zero,
// so no physical input qualifies. Code 0 itself is listed and needs bit 1.
int CapabilityBitOf(int code) {
    for (const CapabilityRow& row : kCapabilities)
        if (Contains(row.codes, code))
            return row.bit;
    return 0;
}

bool ExtractPointNumber(const QString& item, QString& digits) {
    digits.clear();
    for (QChar c : item) {
        if (c >= u'0' && c <= u'9')
            digits.append(c);
        else if (!digits.isEmpty())
            break;
    }
    return !digits.isEmpty();
}

std::optional<int> ExtractPointNumber(const QString& item) {
    QString digits;
    if (!ExtractPointNumber(item, digits))
        return std::nullopt;
    bool ok = false;
    // The digits can still form a number too large for int; toInt then reports failure and the
    // item counts as having no number.
    const int n = digits.toInt(&ok);
    if (!ok)
        return std::nullopt;
    return n;
}

// Filters M1-M8 by usage and capability, then lets AppendBusItems add its part. freeOnly affects
// the physical inputs alone; bus items are offered regardless of it.
void FillFreeInputs(QStringList& list, const Tables& tables, bool freeOnly, int code, bool withBus,
                    int version) {
    const int bit = CapabilityBitOf(code);
    for (int n = 1; n <= 8; ++n) {
        const Tables::MEASURE& input = tables.measure[static_cast<size_t>(n - 1)];
        // An input qualifies when it is unused or already has this code, and its mask holds the
        // needed bit. With code 64 an input of usage 64 passes here but is dropped below under
        // freeOnly, while usage 61 fails at once.
        const bool eligible =
            (input.usage == 0 || input.usage == code) && (Tables::MapTypeCode(n) & bit) != 0;
        if (!eligible || (freeOnly && input.usage != 0))
            continue;
        QString item = QStringLiteral("M%1").arg(n);
        if (!input.name.isEmpty())
            item += QStringLiteral(" - ") + input.name;
        list.append(item);
    }
    if (withBus && VersionAtLeast(version, 230))
        AppendBusItems(list, tables, code, version);
    // The test looks at the whole list, so items that the caller put there beforehand also keep
    // this text out.
    if (list.isEmpty())
        list.append(NoFreeInputs);
}

// Works in two passes over slots kept by program number, so the new program appears at its own
// number among the used ones instead of at the end.
TimeProgramList TimeProgramItems(const Tables& tables, bool selectNew, bool addNotInUse,
                                 int usageCode) {
    struct Line {
        QString text;
        int usage = 0;
    };
    std::array<std::optional<Line>, Tables::kTimeProgramCount> lines;
    for (int n = 1; n <= Tables::kTimeProgramCount; ++n) {
        const Tables::TIMEPROGRAM& program = tables.timeprogram[static_cast<size_t>(n - 1)];
        if (program.usage != 0)
            lines[static_cast<size_t>(n - 1)] =
                Line{QStringLiteral("Q%1 - ").arg(n) + program.name, program.usage};
    }
    // Only the first unused slot becomes the new program. It takes usageCode as its usage so that
    // it passes the filter below; with Q1, Q2 and Q4 in use it becomes Q3.
    for (int n = 1; n <= Tables::kTimeProgramCount; ++n) {
        auto& line = lines[static_cast<size_t>(n - 1)];
        if (!line) {
            line = Line{QStringLiteral("Q%1 - ").arg(n) + NewTimeProgram, usageCode};
            break;
        }
    }
    TimeProgramList result;
    if (addNotInUse)
        result.items << NotInUse;
    for (const auto& line : lines)
        if (line && line->usage == usageCode)
            result.items << line->text;
    // The search runs over the finished list, so the index already allows for a leading "Ei
    // käytössä". When no slot was free, selected stays -1.
    if (selectNew) {
        for (int i = 0; i < result.items.size(); ++i)
            if (result.items[i].contains(NewTimeProgram)) {
                result.selected = i;
                break;
            }
    } else {
        result.selected = 0;
    }
    return result;
}

void GetIndicationUsage(IndicationFlags& led, IndicationFlags& relay, const Tables& tables) {
    for (size_t i = 0; i < 8; ++i) {
        if (!tables.led[i].name.isEmpty())
            led[i] = 1;
        // A named relay without usage gets -1, which keeps it apart from an unnamed one, whose
        // flag is left as the caller set it.
        if (!tables.relay[i].name.isEmpty())
            relay[i] = tables.relay[i].usage > 0 ? 1 : -1;
    }
}

// The position of a text is its routing number: index 7, the alarm clock text, is what
// AlarmClockRouting refers to. Reordering the list would change what a chosen index means.
QStringList AlarmRoutingItems(const QString& name1, const QString& name2, const QString& name3) {
    const QString now = QStringLiteral("Välittömästi ");
    return {
        QStringLiteral("Ei tekstiviestiä"),
        now + name1 + QStringLiteral(" (nro 1)"),
        now + name1 + QStringLiteral(" (nro 1) ja ") + name3 + QStringLiteral(" (nro 3)"),
        now + name2 + QStringLiteral(" (nro 2)"),
        now + name2 + QStringLiteral(" (nro 2) ja ") + name3 + QStringLiteral(" (nro 3)"),
        now + name3 + QStringLiteral(" (nro 3)"),
        QStringLiteral("Virka-aikana ") + name3 + QStringLiteral(" (nro 3)"),
        QStringLiteral("Hälytysaika ja numero aseteltavissa TQ-95 hälytyskellolla "),
    };
}

QString BusPointCode(const QString& item, int fCode, Tables& tables, const QString& name) {
    static const QStringList switchKinds = {
        QStringLiteral("Tilatieto"), QStringLiteral("Käyntitieto"), QStringLiteral("Lukituskytkin"),
        QStringLiteral("Lukitusk. väylältä")};
    // The name of a physical input is free text and may contain one of these words, so items such
    // as "M3 - Tilatieto Bx" are ruled out before the words are looked for.
    const bool switchItem = !IsPhysicalInputItem(item) &&
                            std::any_of(switchKinds.begin(), switchKinds.end(),
                                        [&](const QString& k) { return item.contains(k); });
    if (switchItem) {
        const qsizetype b = item.indexOf(u'B');
        if (b < 0)
            return NotBus;
        // Takes the letter and two digits, which fits B13 to B19: "Tilatieto väylältä (B13)" with
        // code 64 gives "B13F64". The function code comes from the argument because the text
        // doesn't carry it.
        return item.mid(b, 3) + QStringLiteral("F%1").arg(fCode);
    }
    if (const BusMeasurement* row = FindBusMeasurement(item)) {
        tables.b[static_cast<size_t>(row->busInput - 1)].name = name;
        return QString::fromLatin1(row->code);
    }
    return NotBus;
}

std::optional<QString> ExistingPointName(const Tables& tables, const QString& item) {
    if (item.size() < 2)
        return std::nullopt;
    QString name;
    // Bus texts are tried first, then the O and M prefixes with a range check before indexing. Any
    // other item, such as "Ei käytössä", leaves the name empty and ends as none.
    if (const BusMeasurement* row = FindBusMeasurement(item)) {
        name = tables.b[static_cast<size_t>(row->busInput - 1)].name;
    } else if (item[0] == u'O' || item[0] == u'M') {
        const std::optional<int> n = ExtractPointNumber(item);
        if (!n || *n < 1)
            return std::nullopt;
        if (item[0] == u'O') {
            if (*n > Tables::kOPointCount)
                return std::nullopt;
            name = tables.opoint[static_cast<size_t>(*n - 1)].name;
        } else {
            if (*n > Tables::kMeasureCount)
                return std::nullopt;
            name = tables.measure[static_cast<size_t>(*n - 1)].name;
        }
    }
    // An empty name, or one that begins with a blank or another character below "0", is none.
    if (QString::compare(name, QStringLiteral("0"), Qt::CaseSensitive) <= 0)
        return std::nullopt;
    return name;
}

// Tries exact text, then a two-character item, then the first item. A two-character item such as
// "M2" is an input listed without a name, since FillFreeInputs adds " - " and the name otherwise.
int ChooseItemIndex(const QStringList& items, const QString& text, bool twoCharacterFallback) {
    if (items.isEmpty())
        return -1;
    const int equal = static_cast<int>(items.indexOf(text));
    if (equal >= 0)
        return equal;
    if (twoCharacterFallback)
        for (int i = 0; i < items.size(); ++i)
            if (items[i].size() == 2)
                return i;
    return 0;
}

void FillMeasurementTypes(QComboBox* combo, OfferedTypes& offered, int version) {
    const QSignalBlocker block(combo);
    combo->addItems(OfferMeasurementTypes(offered, version));
    combo->setCurrentIndex(0);
}

namespace {
// Null when the combo has no selection or its index lies beyond the offered rows; the three
// getters below turn that into an empty text or 0.
const MeasurementType* ChosenType(const QComboBox* combo, const OfferedTypes& offered) {
    const std::optional<int> row = OfferedTypeRow(offered, combo->currentIndex());
    return row ? &MeasurementTypes[static_cast<size_t>(*row)] : nullptr;
}
} // namespace

QString MeasurementTypeCodeText(const QComboBox* combo, const OfferedTypes& offered) {
    const MeasurementType* type = ChosenType(combo, offered);
    return type ? QString::fromLatin1(type->codeText) : QString();
}

// 0 is also the code of the first table row, so a caller can't tell "no selection" from "Mittaus
// ei käytössä" by this value.
int MeasurementTypeCode(const QComboBox* combo, const OfferedTypes& offered) {
    const MeasurementType* type = ChosenType(combo, offered);
    return type ? type->code : 0;
}

QString MeasurementTypeName(const QComboBox* combo, const OfferedTypes& offered) {
    const MeasurementType* type = ChosenType(combo, offered);
    return type ? QString::fromUtf8(type->name) : QString();
}

bool FillTimePrograms(QComboBox* combo, const Tables& tables, bool selectNew, bool addNotInUse,
                      int usageCode) {
    const QSignalBlocker block(combo);
    const TimeProgramList list = TimeProgramItems(tables, selectNew, addNotInUse, usageCode);
    combo->addItems(list.items);
    // Passing -1 on to setCurrentIndex would clear the selection, so it is skipped and a combo
    // that already had items keeps its current one.
    if (list.selected >= 0)
        combo->setCurrentIndex(list.selected);
    return true;
}

void ShowBusInputName(const Tables& tables, QLineEdit* edit, const QString& item) {
    if (const std::optional<QString> name = ExistingPointName(tables, item))
        edit->setText(*name);
}

// text is both input and output: after the call it equals the selected item, so a caller's stored
// text follows a fallback choice.
void SelectComboItem(QComboBox* combo, QString& text, bool twoCharacterFallback) {
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    const int index = ChooseItemIndex(items, text, twoCharacterFallback);
    if (index < 0)
        return;
    const QSignalBlocker block(combo);
    combo->setCurrentIndex(index);
    text = items[index];
}

} // namespace designer
