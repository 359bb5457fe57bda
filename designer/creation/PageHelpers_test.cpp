/*
 * Checks the page helpers against literal expected texts, indices and codes, using
 * default-constructed Tables in which a test sets just the fields it needs. Most tests walk a
 * small table of cases and build fresh tables, flags or widgets where the tested call changes
 * them. List functions are compared as one joined string, which checks content, order and length
 * together. The widget adapters run on real QComboBox and QLineEdit objects.
 */
#include "designer/creation/PageHelpers.h"
#include "tests/support/QtTestApplication.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>

using namespace designer;

namespace {

// An item that is missing, extra or out of order changes the joined string, so one comparison
// covers the whole list.
std::string Joined(const QStringList& list) {
    return list.join(u'|').toStdString();
}

// The two override lists count differently: usage takes the input number from 1, as in M1, while
// switchCodes takes the table index from 0, where entry 0 is B13.
struct FreeInputsCase {
    const char* label;
    int code;
    int version;
    bool freeOnly;
    bool withBus;
    std::vector<std::pair<int, int>> usage;       // input number, usage
    std::vector<std::pair<int, int>> switchCodes; // SWITCHBICT entry, F-code
    const char* expected;
};

// The cases cover physical inputs first and bus items after. Many bus cases give M1-M8 usage 1,
// which differs from the requested code, so no physical input is offered and only the bus part
// remains. Versions sit on both sides of the limits: 229 and 230 for bus items at all, 239 and 240
// for status items, and 240 and 244 for the wording of code 41.
class FillFreeInputsTest : public ::testing::TestWithParam<FreeInputsCase> {};

// Overrides are laid over the default tables, so a case with empty lists relies on the defaults.
// In "bus_41_v244_lock" entries 3 to 5 are changed from 41 to 43, which leaves entry 6 as the only
// one with code 41, hence the single item B19.
TEST_P(FillFreeInputsTest, OffersCapableInputsAndBusItems) {
    const FreeInputsCase& c = GetParam();
    Tables tables;
    for (auto [n, usage] : c.usage)
        tables.measure[static_cast<size_t>(n - 1)].usage = usage;
    // Input 3 has a name in every case, so the expected lists show both forms: a bare "M2" and "M3
    // - Ovi".
    tables.measure[2].name = "Ovi";
    for (auto [entry, code] : c.switchCodes)
        tables.switchbict[static_cast<size_t>(entry)].fCode = code;
    QStringList list;
    FillFreeInputs(list, tables, c.freeOnly, c.code, c.withBus, c.version);
    EXPECT_EQ(Joined(list), c.expected);
}

// Default switch codes: B13 71, B14 73, B15 65, B16-B19 41.
INSTANTIATE_TEST_SUITE_P(
    Cases, FillFreeInputsTest,
    ::testing::Values(
        FreeInputsCase{"contact_all", 64, 0, false, false, {}, {}, "M1|M2|M3 - Ovi|M4|M5|M6|M7|M8"},
        FreeInputsCase{"outdoor_m5_only", 4, 0, false, false, {}, {}, "M5"},
        FreeInputsCase{"room_m6_m8", 5, 0, false, false, {}, {}, "M6|M7|M8"},
        FreeInputsCase{"transmitter_m1_m4", 28, 0, false, false, {}, {}, "M1|M2|M3 - Ovi|M4"},
        FreeInputsCase{"used_same_code_offered",
                       64,
                       0,
                       false,
                       false,
                       {{1, 64}, {2, 61}},
                       {},
                       "M1|M3 - Ovi|M4|M5|M6|M7|M8"},
        FreeInputsCase{"used_same_code_free_only",
                       64,
                       0,
                       true,
                       false,
                       {{1, 64}, {2, 61}},
                       {},
                       "M3 - Ovi|M4|M5|M6|M7|M8"},
        FreeInputsCase{
            "code0_free_only", 0, 0, true, false, {{1, 80}}, {}, "M2|M3 - Ovi|M4|M5|M6|M7|M8"},
        FreeInputsCase{
            "unknown_code_none", 99, 0, false, false, {}, {}, "Ei vapaita mittaustuloja"},
        FreeInputsCase{"all_taken", 4, 0, false, false, {{5, 10}}, {}, "Ei vapaita mittaustuloja"},
        FreeInputsCase{"bus_room_v230",
                       5,
                       230,
                       false,
                       true,
                       {},
                       {},
                       "M6|M7|M8|Huonelämpö1 väylältä|Huonelämpö2 väylältä"},
        FreeInputsCase{"bus_none_v229", 5, 229, false, true, {}, {}, "M6|M7|M8"},
        FreeInputsCase{"bus_percent",
                       28,
                       0,
                       false,
                       true,
                       {{1, 1}, {2, 1}, {3, 1}, {4, 1}},
                       {},
                       "0-100% tulo1 väylältä|0-100% tulo2 väylältä"},
        FreeInputsCase{"bus_41_v240_status",
                       41,
                       240,
                       false,
                       true,
                       {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1}, {8, 1}},
                       {},
                       "Tilatieto väylältä (B16)|Tilatieto väylältä (B17)|"
                       "Tilatieto väylältä (B18)|Tilatieto väylältä (B19)"},
        FreeInputsCase{"bus_41_v244_lock",
                       41,
                       244,
                       false,
                       true,
                       {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1}, {8, 1}},
                       {{3, 43}, {4, 43}, {5, 43}},
                       "Lukitusk. väylältä (B19)"},
        FreeInputsCase{"bus_41_v0_lock",
                       41,
                       0,
                       false,
                       true,
                       {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1}, {8, 1}},
                       {{3, 43}, {4, 43}},
                       "Lukitusk. väylältä (B18)|Lukitusk. väylältä (B19)"},
        FreeInputsCase{"bus_41_v239_none",
                       41,
                       239,
                       false,
                       true,
                       {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1}, {8, 1}},
                       {},
                       "Ei vapaita mittaustuloja"},
        FreeInputsCase{"bus_lock71_v240",
                       71,
                       240,
                       false,
                       true,
                       {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1}, {8, 1}},
                       {},
                       "Lukituskytkin väylältä (B13)"},
        FreeInputsCase{"bus_run_46",
                       46,
                       0,
                       false,
                       true,
                       {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1}, {8, 1}},
                       {{0, 46}},
                       "Käyntitieto väylältä (B13)"},
        FreeInputsCase{"bus_contact_65",
                       65,
                       243,
                       false,
                       true,
                       {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1}, {8, 1}},
                       {},
                       "Tilatieto väylältä (B15)"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(MeasurementTypes, OfferedByVersion) {
    struct Case {
        int version;
        int count;
    };
    // Seven of the 19 types need version 230, so 229 and 219 both give 12. Version 0 means unknown
    // and keeps all 19, like 230.
    for (Case c : {Case{229, 12}, Case{0, 19}, Case{230, 19}, Case{219, 12}}) {
        // A new array for each case, because filling clears flags in it and a cleared flag is
        // never set again.
        OfferedTypes offered = AllTypesOffered;
        QComboBox combo;
        FillMeasurementTypes(&combo, offered, c.version);
        EXPECT_EQ(combo.count(), c.count) << c.version;
        EXPECT_EQ(combo.currentIndex(), 0);
    }
    // At 229 the transmitter rows are gone; index 3 is then "0-10V jännitelähetin".
    OfferedTypes offered = AllTypesOffered;
    QComboBox combo;
    FillMeasurementTypes(&combo, offered, 229);
    EXPECT_EQ(offered[3], 0);
    EXPECT_EQ(offered[10], 0);
    // Index 3 must skip the hidden rows 3 to 8 and land on row 9. Reading the table at the combo
    // index directly would give "Lämpötilalähetin" with code 20.
    combo.setCurrentIndex(3);
    EXPECT_EQ(MeasurementTypeCode(&combo, offered), 28);
    EXPECT_EQ(MeasurementTypeCodeText(&combo, offered), "F28");
    EXPECT_EQ(MeasurementTypeName(&combo, offered), QString::fromUtf8("0-10V jännitelähetin"));
    // With 12 types offered the last valid index is 11, so 12 is the first one outside; -1 is what
    // a combo without a selection reports.
    EXPECT_FALSE(OfferedTypeRow(offered, 12).has_value());
    EXPECT_FALSE(OfferedTypeRow(offered, -1).has_value());
}

// Slot index 2 is left unused, so Q3 is the first free program and must appear between Q1 and Q4,
// in number order.
TEST(TimePrograms, ProgramsOfTheUsageAndTheNewOne) {
    Tables tables;
    tables.timeprogram[0] = {"Valot", 1};
    tables.timeprogram[1] = {"Puhallin", 2};
    tables.timeprogram[3] = {"Ulkovalot", 1};
    // Q2 has usage 2 and is left out. "Ei käytössä" takes index 0 and Q1 index 1, so the new
    // program is selected at 2.
    TimeProgramList list = TimeProgramItems(tables, true, true, 1);
    EXPECT_EQ(Joined(list.items), "Ei käytössä|Q1 - Valot|Q3 - Uusi ohjelma|Q4 - Ulkovalot");
    EXPECT_EQ(list.selected, 2);
    // The same free slot is offered under another usage code. Without selectNew the first line is
    // selected, whatever it is.
    list = TimeProgramItems(tables, false, false, 2);
    EXPECT_EQ(Joined(list.items), "Q2 - Puhallin|Q3 - Uusi ohjelma");
    EXPECT_EQ(list.selected, 0);

    // All nine in use: no new line, and the selection stays where it was.
    for (int i = 0; i < 9; ++i)
        tables.timeprogram[static_cast<size_t>(i)] = {QStringLiteral("P%1").arg(i + 1), 1};
    // With no free slot there is nothing new to select, so the result is -1 although selectNew was
    // asked for.
    list = TimeProgramItems(tables, true, false, 1);
    EXPECT_EQ(list.items.size(), 9);
    EXPECT_FALSE(list.items.join(u'|').contains("Uusi ohjelma"));
    EXPECT_EQ(list.selected, -1);
    // The combo starts with two items and the second one selected, so that an unchanged selection
    // can be told from a reset to 0. Filling appends, which makes 2 + 9 = 11 items.
    QComboBox combo;
    combo.addItem("vanha");
    combo.addItem("toinen");
    combo.setCurrentIndex(1);
    EXPECT_TRUE(FillTimePrograms(&combo, tables, true, false, 1));
    EXPECT_EQ(combo.count(), 11);
    EXPECT_EQ(combo.currentIndex(), 1);
}

// The flags start at zero because the function only raises them. Both relay outcomes occur: the
// named one with usage 21 gives 1 and the named one with usage 0 gives -1.
TEST(IndicationUsage, NamedLedsAndRelays) {
    Tables tables;
    tables.led[1].name = "Hälytys";
    tables.led[4] = {"Valo", 0};
    tables.relay[0] = {"Pumppu", "", 21};
    tables.relay[2] = {"Sireeni", "", 0};
    tables.relay[3] = {"", "", 21}; // used but unnamed: not flagged
    IndicationFlags led{}, relay{};
    GetIndicationUsage(led, relay, tables);
    EXPECT_EQ(led, (IndicationFlags{0, 1, 0, 0, 1, 0, 0, 0}));
    EXPECT_EQ(relay, (IndicationFlags{1, 0, -1, 0, 0, 0, 0, 0}));
}

// Three distinct names show which alarm number goes into which text. The order is checked too,
// since the index of a text serves as the routing choice, and the last text ends with a blank that
// must match.
TEST(AlarmRouting, TextsFromTheAlarmNumbers) {
    EXPECT_EQ(AlarmRoutingItems("N1", "N2", "N3"),
              (QStringList{"Ei tekstiviestiä", "Välittömästi N1 (nro 1)",
                           "Välittömästi N1 (nro 1) ja N3 (nro 3)", "Välittömästi N2 (nro 2)",
                           "Välittömästi N2 (nro 2) ja N3 (nro 3)", "Välittömästi N3 (nro 3)",
                           "Virka-aikana N3 (nro 3)",
                           "Hälytysaika ja numero aseteltavissa TQ-95 hälytyskellolla "}));
}

TEST(BusPoints, CodesAndNames) {
    struct Case {
        const char* item;
        int fCode;
        const char* code;
    };
    // Three kinds of items are mixed here. Fixed measurements take their code from the table and
    // ignore fCode, as "B9" shows for 64. Switch items join the number in the text with fCode. The
    // last three give "Not bus": one has a switch word but no capital B, one has both but is a
    // physical input, and one is a bare input.
    const Case cases[] = {
        {"Huonelämpö1 väylältä", 5, "B2F05"},
        {"Valoisuus väylältä", 27, "B20F27"},
        {"Kytkintieto väylältä", 64, "B9"},
        {"Tilatieto väylältä (B13)", 64, "B13F64"},
        {"Lukitusk. väylältä (B19)", 41, "B19F41"},
        {"Käyntitieto väylältä (B16)", 46, "B16F46"},
        {"Lukituskytkin väylältä (B14)", 73, "B14F73"},
        {"Tilatieto ilman väylää", 64, "Not bus"},
        {"M3 - Tilatieto Bx", 64, "Not bus"},
        {"M3", 64, "Not bus"},
    };
    for (const Case& c : cases) {
        // Built anew for each case because BusPointCode stores the name in the tables for fixed
        // measurements.
        Tables tables;
        EXPECT_EQ(BusPointCode(QString::fromUtf8(c.item), c.fCode, tables, "Nimi"), c.code)
            << c.item;
    }
    Tables tables;
    BusPointCode(QString::fromUtf8("Huonelämpö1 väylältä"), 5, tables, "Olohuone");
    // "Huonelämpö1 väylältä" is bus input 2, stored at index 1.
    EXPECT_EQ(tables.b[1].name, "Olohuone");
    BusPointCode(QString::fromUtf8("Tilatieto väylältä (B13)"), 64, tables, "Ovi");
    // Index 12 would be the place for B13. It stays empty because a switch item yields a code but
    // stores no name.
    EXPECT_TRUE(tables.b[12].name.isEmpty());

    // The name shown again for the same item.
    QLineEdit edit("ennen");
    // ShowBusInputName finds the entry by the same item text that BusPointCode stored it under, so
    // the name replaces the starting text "ennen".
    ShowBusInputName(tables, &edit, QString::fromUtf8("Huonelämpö1 väylältä"));
    EXPECT_EQ(edit.text(), "Olohuone");
}

// "ennen" remaining in the edit means that no name counted. M4 has a name that begins with a
// blank, M5 has none, O99 lies beyond the table, "M" is too short to hold a number, and "Ei
// käytössä" stands for no point.
TEST(BusPoints, ExistingNamesThatCount) {
    Tables tables;
    tables.measure[2].name = "Ulko";
    tables.measure[3].name = " alkaa välilyönnillä";
    tables.opoint[0].name = "Lohko";
    struct Case {
        const char* item;
        const char* shown;
    };
    const Case cases[] = {
        {"M3 - Ulko", "Ulko"}, {"M4", "ennen"}, {"M5", "ennen"},          {"O1", "Lohko"},
        {"O99", "ennen"},      {"M", "ennen"},  {"Ei käytössä", "ennen"},
    };
    for (const Case& c : cases) {
        // A new edit for each case, as the text of an earlier match would otherwise remain and
        // hide a case that shows nothing.
        QLineEdit edit("ennen");
        ShowBusInputName(tables, &edit, QString::fromUtf8(c.item));
        EXPECT_EQ(edit.text(), QString::fromUtf8(c.shown)) << c.item;
    }
}

TEST(ChooseByText, EqualThenTwoCharacterThenFirst) {
    struct Case {
        QStringList items;
        const char* text;
        bool fallback;
        int index;
        const char* after;
    };
    // In order: an exact match wins over the fallback; the fallback finds "M2" at 1; without it
    // the first item is taken; with it but no two-character item, the first again; and an exact
    // match past index 0 needs no fallback. The after column is the text that SelectComboItem must
    // hand back.
    const Case cases[] = {
        {{"M1 - Ovi", "M2", "M3"}, "M3", true, 2, "M3"},
        {{"M1 - Ovi", "M2", "M3"}, "M9", true, 1, "M2"},
        {{"M1 - Ovi", "M2", "M3"}, "M9", false, 0, "M1 - Ovi"},
        {{"M1 - Ovi", "M3 - Ikkuna"}, "", true, 0, "M1 - Ovi"},
        {{"Ei käytössä", "M2"}, "M2", false, 1, "M2"},
    };
    for (const Case& c : cases) {
        // The index is checked on the plain list first and then through a combo, so a failure
        // shows whether the choice or the adapter is at fault.
        EXPECT_EQ(ChooseItemIndex(c.items, c.text, c.fallback), c.index) << c.text;
        QComboBox combo;
        combo.addItems(c.items);
        QString text = c.text;
        SelectComboItem(&combo, text, c.fallback);
        EXPECT_EQ(combo.currentIndex(), c.index);
        EXPECT_EQ(text, QString::fromUtf8(c.after));
    }
    // With nothing to choose, the index is -1 and the caller's text must survive unchanged.
    QComboBox empty;
    QString text = "M1";
    SelectComboItem(&empty, text, true);
    EXPECT_EQ(text, "M1");
    EXPECT_EQ(ChooseItemIndex({}, "M1", true), -1);
}

// Reading stops at the first non-digit after a digit, so "M3 - Ulko 12" gives 3 and not 312 or 12.
// Leading text is skipped, which is how "(B13)" at the end of an item gives 13.
TEST(PointNumbers, FirstRunOfDigits) {
    struct Case {
        const char* item;
        std::optional<int> number;
    };
    const Case cases[] = {{"M3 - Ulko 12", 3},
                          {"Q12 - Uusi ohjelma", 12},
                          {"Tilatieto väylältä (B13)", 13},
                          {"Ei vapaita mittaustuloja", std::nullopt},
                          {"", std::nullopt}};
    for (const Case& c : cases)
        EXPECT_EQ(ExtractPointNumber(QString::fromUtf8(c.item)), c.number) << c.item;
}

} // namespace
