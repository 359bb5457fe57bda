/*
 * Checks the choosers and the alarm token rule on small hand-filled tables, using real widgets,
 * which need a running QApplication. The relay tests share a fixture whose counters are loaded
 * from three prepared relays, so that list contents, reservations and box states can be compared
 * after each step. Relay choices go through Choose because RelayChooser reacts to a signal; the
 * time-program and measurement classes read the combo when asked, so moving its index is enough.
 */
#include "designer/creation/PageKit.h"
#include "designer/creation/PageTesting.h"

#include <QComboBox>

using namespace designer;
using namespace designer::testing;

namespace {

QStringList Items(const QComboBox& combo) {
    QStringList items;
    for (int i = 0; i < combo.count(); ++i)
        items << combo.itemText(i);
    return items;
}

// Imitates a user's choice: setCurrentIndex alone does not emit activated, so the signal is sent
// by hand. A missing text fails the test and leaves only this helper, not the calling test.
void Choose(QComboBox& combo, const QString& text) {
    const int index = combo.findText(text);
    ASSERT_GE(index, 0) << text.toStdString();
    combo.setCurrentIndex(index);
    emit combo.activated(index);
}

// Member order matters: relays and combo are children of host and are destroyed before it, so host
// does not delete them again. usage is declared earlier still and outlives the grid that refers to
// it.
struct RelayFixture : ::testing::Test {
    Tables tables;
    IndicationUsage usage;
    QWidget host;
    QComboBox combo{&host};
    std::unique_ptr<IndicationGrid> relays;

    void SetUp() override {
        tables.relay[0] = {"Pumppu", "", 21}; // a one-relay control: shareable
        tables.relay[1] = {"Kiertovesi", "", 17};
        tables.relay[2] = {"Sireeni", "", 0}; // named, only indicates
        relays = std::make_unique<IndicationGrid>(IndicationGrid::Relays, usage, &host);
        // Loaded after the grid has registered itself, so the boxes are coloured from the start.
        usage.Load(tables);
    }
};

TEST_F(RelayFixture, OffersFreeAndShareableRelaysAndReservesTheChoice) {
    RelayChooser chooser(&combo, usage, {{}, {21}});
    chooser.SetTables(&tables);
    chooser.Refill();
    // R2 is taken by another kind of function, R3 is named: the first relay without a name.
    EXPECT_EQ(Items(combo), (QStringList{"R1 - Pumppu", "R4", "R5", "R6"}));
    EXPECT_EQ(combo.currentText(), "R4");
    chooser.Changed(); // the page's set-up runs the change handler from code
    EXPECT_EQ(usage.RelayUse[3], 1);
    EXPECT_FALSE(relays->Box(4)->isEnabled());

    // Another choice frees R4 again (free in the tables) and greys out R5.
    Choose(combo, "R5");
    EXPECT_EQ(usage.RelayUse[3], 0);
    EXPECT_EQ(usage.RelayUse[4], 1);
    EXPECT_TRUE(relays->Box(4)->isEnabled());
    EXPECT_FALSE(relays->Box(5)->isEnabled());
    EXPECT_EQ(chooser.Remembered, "R5");
    EXPECT_EQ(chooser.Relay(), 5);

    // The shown relay stays offered after the refill, and stays chosen.
    chooser.Refill();
    EXPECT_EQ(Items(combo), (QStringList{"R1 - Pumppu", "R4", "R5", "R6"}));
    EXPECT_EQ(combo.currentText(), "R5");

    // Shared relays are not released: their usage in the tables is not 0.
    Choose(combo, "R1 - Pumppu");
    Choose(combo, "R6");
    EXPECT_EQ(usage.RelayUse[0], 1);
}

TEST_F(RelayFixture, NothingFree) {
    for (int i = 3; i < 6; ++i)
        tables.relay[static_cast<size_t>(i)] = {"Käytössä", "", 1};
    // SetUp loaded the counters before R4 to R6 were given a use, so they are loaded again.
    usage.Load(tables);
    RelayChooser none(&combo, usage, {{}, {}});
    none.SetTables(&tables);
    none.Refill();
    EXPECT_EQ(Items(combo), QStringList{"Ei vapaita releitä"});
    EXPECT_FALSE(none.Relay().has_value());

    QComboBox valve;
    // Code 17 makes R2 shareable although it is taken. The first item also replaces the notice
    // about no free relays.
    RelayChooser withFirst(&valve, usage, {"Ei käytössä", {17}});
    withFirst.SetTables(&tables);
    withFirst.Refill();
    EXPECT_EQ(Items(valve), (QStringList{"Ei käytössä", "R2 - Kiertovesi"}));
    EXPECT_EQ(valve.currentText(), "Ei käytössä");
}

TEST(TimeProgramChooser, ChoosesTheNewProgramAndNamesItOnlyWhenUnnamed) {
    Tables tables;
    tables.timeprogram[0] = {"Valot", 1};
    QComboBox combo;
    TimeProgramChooser chooser(&combo, {1, true, true});
    chooser.Fill(tables);
    EXPECT_EQ(Items(combo), (QStringList{"Ei käytössä", "Q1 - Valot", "Q2 - Uusi ohjelma"}));
    EXPECT_EQ(chooser.Program(), 2);
    EXPECT_EQ(chooser.Take(tables, "Ulkovalot", 1), "Q2F01");
    EXPECT_EQ(tables.timeprogram[1].name, "Ulkovalot");
    combo.setCurrentIndex(1);
    // Q1 already has a name, so "Toinen" is ignored and only the token reflects this call.
    EXPECT_EQ(chooser.Take(tables, "Toinen", 2), "Q1F02");
    EXPECT_EQ(tables.timeprogram[0].name, "Valot");
    combo.setCurrentIndex(0);
    EXPECT_FALSE(chooser.Program().has_value());
    EXPECT_EQ(chooser.Take(tables, "X", 1), "");
    // Filled again: the list is not appended to.
    chooser.Fill(tables);
    EXPECT_EQ(combo.count(), 3);
}

TEST(MeasurementTypeCombo, OffersByVersionAndGivesTheChosenRow) {
    OfferedTypes offered{};
    for (int row : {0, 1, 3, 9})
        offered[static_cast<size_t>(row)] = 1;
    QComboBox combo;
    MeasurementTypeCombo types(&combo, offered);
    types.Fill(229);
    EXPECT_EQ(Items(combo), (QStringList{"Mittaus ei käytössä", "Ulkolämpö, NTC10 (-50...+50C)",
                                         "0-10V jännitelähetin"}));
    // Four rows were offered and one is dropped for this version, so index 2 now means row 9; in
    // the full list it would be row 3.
    combo.setCurrentIndex(2);
    EXPECT_EQ(types.Row(), 9);
    EXPECT_EQ(types.Code(), 28);
    EXPECT_EQ(types.CodeText(), "F28");
    combo.setCurrentIndex(0);
    EXPECT_EQ(types.Code(), 0);
    EXPECT_EQ(types.CodeText(), "");
    types.Fill(0);
    EXPECT_EQ(combo.count(), 3); // the row dropped for 229 stays dropped
}

TEST(AlarmRouting, TokenRule) {
    struct Case {
        int routing;
        bool restricted;
        int code;
        const char* token;
    };
    // Routing 5 appears with and without the restriction to show the added 10, and routing 0 to
    // show that it is exempt.
    for (const Case& c :
         {Case{5, true, 1, "A5F01"}, Case{5, false, 1, "A15F01"}, Case{0, false, 1, "A0F01"},
          Case{0, true, 3, "A0F03"}, Case{7, false, 1, "A17F01"}, Case{2, false, 9, "A12F09"}})
        EXPECT_EQ(AlarmRoutingBox::Token(c.routing, c.restricted, c.code), c.token);
}

} // namespace
