/*
 * Drives the leak supervision wizard page through its ten steps and checks the built code, the
 * names given to points and the choices each list leaves open. Open creates the page and hands it
 * the fixture's tables, Walk makes a set of Choices as the steps come up, and
 * BuildFunctionEntities reads the result. The valve relay and the alarm check box decide which
 * steps are shown, so the flow suite checks those paths both ways. The remaining tests cover how a
 * point chosen in one place disappears from the others, and when a missing name or point stops the
 * step or the build.
 */
#include "designer/creation/PageTesting.h"
#include "designer/creation/TKosteusvalvontaForm.h"

using namespace designer;
using namespace designer::testing;

namespace {

struct LeakFixture : BlockPageFixture<TKosteusvalvontaForm> {
    // tables and context must be filled before this call, since the page is created and set up
    // here. No title or name is passed, so the page uses its own texts.
    void Open() {
        Make();
        page->SetupFunctionPages("VV-02", &tables);
    }
    // As the user chooses an item.
    static void Choose(QComboBox* combo, const QString& text) {
        // The text must match an item exactly, including a name part such as "R4 - Toinen
        // venttiili"; otherwise the index is -1 and the check fails.
        const int index = combo->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        combo->setCurrentIndex(index);
        // Sent by hand because setCurrentIndex alone does not count as a user's choice in Qt and
        // would leave the page's handler for activated unrun.
        emit combo->activated(index);
    }
    static void Click(RadioGroup* group, int item) { group->Item(item)->click(); }
    QStringList WalkToSummary() {
        QStringList steps{StepName()};
        for (int i = 0; i < 12 && Step() != page->Sivu10; ++i) {
            page->NextWizardPage();
            steps << StepName();
        }
        return steps;
    }
};

// Each step's choices are made when the step is shown.
struct Choices {
    // Null, -1 and empty lists leave the form's default in place. Box and relay numbers start from
    // 1, as in the built code.
    const char* relay = nullptr; // Sivu2
    std::vector<int> slaves{};
    std::vector<int> relayLeds{};   // Sivu3
    const char* sensor = nullptr;   // Sivu4
    const char* homeAway = nullptr; // Sivu5
    std::vector<int> switchLeds{};
    // Unlike the other fields this one is always applied when Sivu6 is shown. Its default agrees
    // with the form, where the alarm starts checked.
    bool alarm = true; // Sivu6
    int routing = -1;  // Sivu7
    int restriction = -1;
    std::vector<int> alarmLeds{}; // Sivu8
    std::vector<int> alarmRelays{};
    const char* button = nullptr; // Sivu9
};

// Makes each choice on the step that holds it and then presses on. It ends on the summary, or on
// the step that refuses to be left, so callers check the step themselves.
void Walk(LeakFixture& f, const Choices& c) {
    auto* page = f.page.get();
    // Ten steps need nine moves at most; the bound only matters when a check keeps the page in
    // place.
    for (int i = 0; i < 12 && f.Step() != page->Sivu10; ++i) {
        QWidget* step = f.Step();
        if (step == page->Sivu2) {
            // The valve comes before the parallel relays because its own box is greyed in that
            // grid, and a click on a greyed box does nothing. With R1 as the default, R1 can be
            // picked as a parallel relay only after the valve has moved elsewhere.
            if (c.relay)
                LeakFixture::Choose(page->ReleCB, QString::fromUtf8(c.relay));
            for (int n : c.slaves)
                page->SlaveRelayBoxes->Box(n)->click();
        } else if (step == page->Sivu3) {
            for (int n : c.relayLeds)
                page->RelayLedBoxes->Box(n)->click();
        } else if (step == page->Sivu4 && c.sensor) {
            LeakFixture::Choose(page->KosteusanturiCB, QString::fromUtf8(c.sensor));
        } else if (step == page->Sivu5) {
            if (c.homeAway)
                LeakFixture::Choose(page->KP_KytkinCB, QString::fromUtf8(c.homeAway));
            for (int n : c.switchLeds)
                page->SwitchLedBoxes->Box(n)->click();
        } else if (step == page->Sivu6) {
            // setChecked gives the wanted state whatever the box held before, where a click would
            // only reverse it.
            page->KosteusHalytysCB->setChecked(c.alarm);
        } else if (step == page->Sivu7) {
            if (c.routing >= 0)
                LeakFixture::Click(page->HalytysPrioriteettiRG, c.routing);
            if (c.restriction >= 0)
                LeakFixture::Click(page->RajoitusRG, c.restriction);
        } else if (step == page->Sivu8) {
            for (int n : c.alarmLeds)
                page->AlarmLedBoxes->Box(n)->click();
            for (int n : c.alarmRelays)
                page->AlarmRelayBoxes->Box(n)->click();
        } else if (step == page->Sivu9 && c.button) {
            LeakFixture::Choose(page->HalKuittausInputCB, QString::fromUtf8(c.button));
        }
        page->NextWizardPage();
    }
}

struct LeakCase {
    const char* label;
    bool vxnet;
    Choices choices;
    const char* code;
    int reminders;
};

class LeakBuildTest : public LeakFixture, public ::testing::WithParamInterface<LeakCase> {};

TEST_P(LeakBuildTest, BuildsTheEntity) {
    const LeakCase& c = GetParam();
    context.vxnet = c.vxnet;
    // Entry 0 of switchbict is B13, and code 47 is what makes it a candidate for the switch on
    // Sivu5.
    tables.switchbict[0].fCode = 47; // B13 carries a home/away switch
    Open();
    Walk(*this, c.choices);
    // Shows that no step was refused on the way; otherwise the build below would be tested with
    // half of the choices made.
    ASSERT_EQ(Step(), page->Sivu10);
    PageBuild build;
    ASSERT_TRUE(page->BuildFunctionEntities(build)) << build.failure.toStdString();
    ASSERT_EQ(build.count, 1);
    EXPECT_EQ(build.results[0].code, c.code);
    EXPECT_EQ(build.results[0].longName, "Vesivuotovalvonta");
    EXPECT_EQ(build.results[0].shortName, "VV-02");
    // Only a switch taken from the bus without VXnet brings the reminder; the same choice with
    // VXnet expects none.
    EXPECT_EQ(build.notices.count(BusReminder), c.reminders);
    // "A7F01" is not a part of "A17F01", so the restricted and unrestricted forms of routing 7 are
    // looked for separately.
    EXPECT_EQ(build.alarmClock,
              build.results[0].code.contains("A7F01") || build.results[0].code.contains("A17F01"));
    ExpectParsesBack(build.results[0]);
    EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join('|').toStdString();
}

// The code runs valve, its leds, parallel relays, switch with its leds, sensor, alarm, alarm leds
// and relays, button. In the row "everything" that is R2F17 D1 R3, M2F47 D2, M3F10, A5F01 D3 R4,
// M4F61. Parts not chosen are left out, so "without_alarm" ends at M1F10. Restriction 1 adds ten
// to the routing: 3 gives A13 and 7 gives A17. VXnet turns the default 5 into 0.
INSTANTIATE_TEST_SUITE_P(
    Table, LeakBuildTest,
    ::testing::Values(
        LeakCase{"defaults", false, {}, "R1F17M1F10A5F01", 0},
        LeakCase{"valve_led", false, {.relayLeds = {1}, .sensor = "M2"}, "R1F17D1M2F10A5F01", 0},
        LeakCase{"no_valve",
                 false,
                 {.relay = "Ei käytössä",
                  .sensor = "M5",
                  .routing = 3,
                  .restriction = 1,
                  .alarmLeds = {4},
                  .button = "M6"},
                 "M5F10A13F01D4M6F61",
                 0},
        LeakCase{"no_valve_forces_the_alarm",
                 false,
                 {.relay = "Ei käytössä", .alarm = false},
                 "M1F10A5F01",
                 0},
        LeakCase{"without_alarm", false, {.alarm = false}, "R1F17M1F10", 0},
        LeakCase{"everything",
                 false,
                 {.relay = "R2",
                  .slaves = {3},
                  .relayLeds = {1},
                  .sensor = "M3",
                  .homeAway = "M2",
                  .switchLeds = {2},
                  .alarmLeds = {3},
                  .alarmRelays = {4},
                  .button = "M4"},
                 "R2F17D1R3M2F47D2M3F10A5F01D3R4M4F61",
                 0},
        LeakCase{"vxnet", true, {}, "R1F17M1F10A0F01", 0},
        LeakCase{"bus_switch",
                 false,
                 {.homeAway = "Tilatieto väylältä (B13)"},
                 "R1F17B13F47M1F10A5F01",
                 1},
        LeakCase{"bus_switch_vxnet",
                 true,
                 {.homeAway = "Tilatieto väylältä (B13)"},
                 "R1F17B13F47M1F10A0F01",
                 0},
        LeakCase{"alarm_clock", false, {.routing = 7}, "R1F17M1F10A7F01", 0},
        LeakCase{"alarm_clock_unrestricted",
                 false,
                 {.routing = 7, .restriction = 1},
                 "R1F17M1F10A17F01",
                 0}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(LeakFixture, BuildNamesThePoints) {
    Open();
    // Each point has a different number, so every name below can come from one source only. Sensor
    // and valve are left at their defaults, M1 and R1.
    Walk(*this, {.slaves = {2},
                 .relayLeds = {5},
                 .homeAway = "M3",
                 .switchLeds = {6},
                 .alarmLeds = {7},
                 .alarmRelays = {4},
                 .button = "M4"});
    PageBuild build;
    ASSERT_TRUE(page->BuildFunctionEntities(build)) << build.failure.toStdString();
    EXPECT_EQ(build.results[0].code, "R1F17D5R2M3F47D6M1F10A5F01D7R4M4F61");
    // The build writes the names into the tables, where point n has index n - 1: D5 is led[4] and
    // R4 is relay[3]. Valve, switch and alarm leds take the names of their own groups.
    EXPECT_EQ(tables.relay[0].name, "Magneettiventtiili");
    EXPECT_EQ(tables.relay[1].name, "Magneettiventtiili"); // the parallel relay follows ReleEdit
    EXPECT_EQ(tables.led[4].name, "Magneettiventtiili");
    EXPECT_EQ(tables.measure[2].name, "Kotona-poissa kytkin");
    EXPECT_EQ(tables.led[5].name, "Kotona-poissa kytkin");
    EXPECT_EQ(tables.measure[0].name, "Vesivuotoanturi");
    EXPECT_EQ(tables.led[6].name, "Vesivuotohälytys");
    EXPECT_EQ(tables.relay[3].name, "Vesivuotohälytys");
    EXPECT_EQ(tables.measure[3].name, "Hälytyksen kuittauspainike");
}

// The choices steer the path; forward and backward hold the expected step names joined with
// spaces.
struct FlowCase {
    const char* label;
    Choices choices;
    const char* forward;
    const char* backward;
};

class LeakFlowTest : public LeakFixture, public ::testing::WithParamInterface<FlowCase> {};

TEST_P(LeakFlowTest, StepsAndButtons) {
    const FlowCase& c = GetParam();
    Open();
    EXPECT_FALSE(buttons.previous);
    QStringList steps{StepName()};
    // Walk records nothing; step once per choice set so the path is seen.
    Choices choices = c.choices;
    auto* p = page.get();
    for (int i = 0; i < 12 && Step() != p->Sivu10; ++i) {
        // Only the relay and the alarm are applied, because these two settle which steps follow.
        // The other choices would not change the path.
        if (Step() == p->Sivu2 && choices.relay)
            Choose(p->ReleCB, QString::fromUtf8(choices.relay));
        if (Step() == p->Sivu6)
            p->KosteusHalytysCB->setChecked(choices.alarm);
        // The name is recorded after the move, so a refused step would show up twice in the list.
        p->NextWizardPage();
        steps << StepName();
    }
    EXPECT_EQ(steps.join(' '), c.forward);
    EXPECT_TRUE(buttons.ok);
    EXPECT_FALSE(buttons.next);
    QStringList back{StepName()};
    // Goes back without changing anything, so the page has to find the skipped steps again from
    // the choices still in force.
    for (int i = 0; i < 12 && Step() != p->Sivu1; ++i) {
        p->PrevWizardPage();
        back << StepName();
    }
    EXPECT_EQ(back.join(' '), c.backward);
    EXPECT_TRUE(buttons.next);
    EXPECT_TRUE(buttons.ok); // stays enabled once the summary was shown
    EXPECT_FALSE(buttons.previous);
    EXPECT_TRUE(messages.texts.isEmpty());
}

// Without the alarm, Sivu6 leads straight to the summary. Without a valve, Sivu3, Sivu5 and Sivu6
// drop out, so the check box is never shown and alarm = false in that row has no effect: the alarm
// steps still come.
INSTANTIATE_TEST_SUITE_P(
    Paths, LeakFlowTest,
    ::testing::Values(FlowCase{"valve_and_alarm",
                               {},
                               "Sivu1 Sivu2 Sivu3 Sivu4 Sivu5 Sivu6 Sivu7 Sivu8 Sivu9 Sivu10",
                               "Sivu10 Sivu9 Sivu8 Sivu7 Sivu6 Sivu5 Sivu4 Sivu3 Sivu2 Sivu1"},
                      FlowCase{"valve_without_alarm",
                               {.alarm = false},
                               "Sivu1 Sivu2 Sivu3 Sivu4 Sivu5 Sivu6 Sivu10",
                               "Sivu10 Sivu6 Sivu5 Sivu4 Sivu3 Sivu2 Sivu1"},
                      FlowCase{"no_valve",
                               {.relay = "Ei käytössä", .alarm = false},
                               "Sivu1 Sivu2 Sivu4 Sivu7 Sivu8 Sivu9 Sivu10",
                               "Sivu10 Sivu9 Sivu8 Sivu7 Sivu4 Sivu2 Sivu1"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(LeakFixture, SetUpTextsAndDefaults) {
    Open();
    // findChild looks the label up by its object name and gives null when there is none, so
    // renaming the label in the form would crash the test here instead of failing it.
    EXPECT_EQ(page->findChild<QLabel*>("Label16")->text(), "VESIVUOTOVALVONTA");
    EXPECT_EQ(page->findChild<QLabel*>("Label3")->text(), "VESIVUOTOVALVONTA");
    EXPECT_EQ(page->ToimintakokEdit->text(), "Vesivuotovalvonta");
    EXPECT_EQ(page->ReleEdit->text(), "Magneettiventtiili");
    EXPECT_EQ(page->OrjareleEdit->text(), "Magneettiventtiili");
    EXPECT_EQ(page->ReleIndEdit->text(), "Magneettiventtiili");
    EXPECT_EQ(page->KPIndEdit->text(), "Kotona-poissa kytkin");
    EXPECT_EQ(page->KostHalIndEdit->text(), "Vesivuotohälytys");
    // The space at the end is part of the text.
    EXPECT_EQ(page->KostAntOtsikko->text(), "Mittauskanavan nimeäminen ja valinta. ");
    EXPECT_TRUE(page->KosteusHalytysCB->isChecked());
    EXPECT_EQ(page->HalytysPrioriteettiRG->ItemIndex(), 5);
    EXPECT_TRUE(page->HalytysPrioriteettiRG->isEnabled());
    EXPECT_EQ(page->RajoitusRG->ItemIndex(), 0);
    EXPECT_EQ(Items(page->ReleCB),
              (QStringList{"Ei käytössä", "R1", "R2", "R3", "R4", "R5", "R6"}));
    // The first free relay is proposed for the valve, while the switch, being optional, starts as
    // not used.
    EXPECT_EQ(page->ReleCB->currentText(), "R1");
    EXPECT_EQ(page->KP_KytkinCB->currentText(), "Ei käytössä");
    EXPECT_TRUE(page->HalKuittausInputCB->currentText().isEmpty()); // filled on its step

    // The parallel relay's name follows at once, with no step change between. setText does not
    // send Qt's textEdited, so the copying must also work for changes made by code.
    page->ReleEdit->setText("Pääventtiili");
    EXPECT_EQ(page->OrjareleEdit->text(), "Pääventtiili");
}

TEST_F(LeakFixture, VXnetLocksTheRouting) {
    context.vxnet = true;
    Open();
    // Under VXnet the routing is fixed at 0, which gives the A0 in the built codes.
    EXPECT_EQ(page->HalytysPrioriteettiRG->ItemIndex(), 0);
    EXPECT_FALSE(page->HalytysPrioriteettiRG->isEnabled());
    EXPECT_FALSE(page->RajoitusRG->isEnabled());
}

TEST_F(LeakFixture, ValveRelayIsGreyedInBothGridsAndFreedAgain) {
    Open();
    // R1 is proposed at set-up, so its boxes are already greyed before the valve step has been
    // shown.
    EXPECT_FALSE(page->SlaveRelayBoxes->Box(1)->isEnabled());
    EXPECT_FALSE(page->AlarmRelayBoxes->Box(1)->isEnabled());
    page->NextWizardPage();
    Choose(page->ReleCB, "R3");
    // Moving the valve must free the old relay as well as take the new one, in both grids;
    // otherwise R1 would stay blocked although nothing uses it.
    EXPECT_TRUE(page->SlaveRelayBoxes->Box(1)->isEnabled());
    EXPECT_TRUE(page->AlarmRelayBoxes->Box(1)->isEnabled());
    EXPECT_FALSE(page->SlaveRelayBoxes->Box(3)->isEnabled());
    EXPECT_FALSE(page->AlarmRelayBoxes->Box(3)->isEnabled());
    EXPECT_EQ(page->SelectedRelay(), "R3");
}

TEST_F(LeakFixture, RelayTakenForIndicationLeavesTheValveList) {
    tables.relay[3].name = "Toinen venttiili";
    tables.relay[3].usage = 17; // another supervision's valve may be shared
    tables.relay[4].name = "Pumppu";
    // Code 1 belongs to some other use, so R5 is missing from the list, while R4 with code 17
    // stays and is shown with its name.
    tables.relay[4].usage = 1;
    Open();
    EXPECT_EQ(Items(page->ReleCB),
              (QStringList{"Ei käytössä", "R1", "R2", "R3", "R4 - Toinen venttiili", "R6"}));
    page->NextWizardPage();
    // The reverse of greying: a relay ticked in the grid leaves the valve list, and the refill
    // must keep R1 as the current choice.
    page->SlaveRelayBoxes->Box(2)->click();
    EXPECT_FALSE(Items(page->ReleCB).contains("R2"));
    EXPECT_EQ(page->ReleCB->currentText(), "R1");
    // The second click unticks the box and the relay comes back.
    page->SlaveRelayBoxes->Box(2)->click();
    EXPECT_TRUE(Items(page->ReleCB).contains("R2"));
}

TEST_F(LeakFixture, EveryRelayNamedProposesNoValve) {
    for (auto& relay : tables.relay)
        relay.name = "Varattu", relay.usage = 17;
    Open();
    EXPECT_EQ(page->ReleCB->currentText(), "Ei käytössä");
}

TEST_F(LeakFixture, InputsChosenElsewhereAreLeftOut) {
    Open();
    // The sensor stays at its default M1, so M1, M2 and M3 are now held by sensor, switch and
    // button.
    Walk(*this, {.homeAway = "M2", .button = "M3"});
    page->PrevWizardPage(); // Sivu9
    // Five moves back from Sivu9 pass Sivu8, Sivu7, Sivu6 and Sivu5 and end on Sivu4.
    for (int i = 0; i < 5; ++i)
        page->PrevWizardPage(); // to Sivu4
    ASSERT_EQ(Step(), page->Sivu4);
    EXPECT_FALSE(Items(page->KosteusanturiCB).contains("M2"));
    EXPECT_FALSE(Items(page->KosteusanturiCB).contains("M3"));
    // The sensor offers no bus inputs.
    for (const QString& item : Items(page->KosteusanturiCB))
        EXPECT_TRUE(item.startsWith('M')) << item.toStdString();
    page->NextWizardPage(); // Sivu5
    // M3 belongs to the button and M1 to the sensor, so neither may be offered for the switch.
    EXPECT_FALSE(Items(page->KP_KytkinCB).contains("M3"));
    EXPECT_FALSE(Items(page->KP_KytkinCB).contains("M1"));
    page->NextWizardPage(); // Sivu6: the button's input is free for the others without the alarm
    page->KosteusHalytysCB->setChecked(false);
    page->PrevWizardPage();
    // The button's choice is not erased, only disregarded while the alarm is off.
    EXPECT_TRUE(Items(page->KP_KytkinCB).contains("M3"));
    page->PrevWizardPage();
    EXPECT_TRUE(Items(page->KosteusanturiCB).contains("M3"));
}

TEST_F(LeakFixture, MissingNamesKeepTheStep) {
    Open();
    page->ToimintakokEdit->setText("");
    page->NextWizardPage();
    EXPECT_EQ(Step(), page->Sivu1);
    page->ToimintakokEdit->setText("Pesuhuone");
    page->NextWizardPage();
    page->ReleEdit->setText("");
    page->NextWizardPage();
    EXPECT_EQ(Step(), page->Sivu2);
    // Still on Sivu2 with the relay name empty: giving up the valve removes the need for a name,
    // and with it Sivu3, so the next step is Sivu4.
    Choose(page->ReleCB, "Ei käytössä");
    page->NextWizardPage(); // no relay, no relay name needed
    EXPECT_EQ(Step(), page->Sivu4);
    page->KosteusanturiEdit->setText("");
    page->NextWizardPage();
    EXPECT_EQ(Step(), page->Sivu4);
    // One message for each refused move, in order, and none for the moves that went through.
    EXPECT_EQ(messages.texts, (QStringList{"Anna toiminnolle nimi!", "Anna releelle nimi!",
                                           "Anna mittaustulolle nimi!"}));
}

TEST_F(LeakFixture, UnnamedSwitchOrButtonKeepsTheStep) {
    Open();
    // Four moves from Sivu1 end on Sivu5, with the defaults accepted on the way.
    for (int i = 0; i < 4; ++i)
        page->NextWizardPage();
    ASSERT_EQ(Step(), page->Sivu5);
    page->KP_KytkinEdit->setText("");
    page->NextWizardPage(); // "Ei käytössä" needs no name
    EXPECT_EQ(Step(), page->Sivu6);
    page->PrevWizardPage();
    Choose(page->KP_KytkinCB, "M2");
    // Cleared again after the choice, so the test does not depend on what choosing an input puts
    // in the field.
    page->KP_KytkinEdit->setText("");
    page->NextWizardPage();
    EXPECT_EQ(Step(), page->Sivu5);
    page->KP_KytkinEdit->setText("Eteinen");
    // These moves pass Sivu6, Sivu7 and Sivu8 with the alarm on and end on Sivu9.
    for (int i = 0; i < 4; ++i)
        page->NextWizardPage();
    ASSERT_EQ(Step(), page->Sivu9);
    Choose(page->HalKuittausInputCB, "M3");
    page->HalKuittausInputEdit->setText("");
    page->NextWizardPage();
    EXPECT_EQ(Step(), page->Sivu9);
    // The two equal texts come from different steps, the first from the switch and the second from
    // the button.
    EXPECT_EQ(messages.texts,
              (QStringList{"Anna mittaustulolle nimi!", "Anna mittaustulolle nimi!"}));
}

TEST_F(LeakFixture, AlarmTurnedOnBeforeTheButtonStepBuildsNothing) {
    Open();
    // With the alarm off, the walk never shows Sivu9, and the button list is filled only there, so
    // it is still empty.
    Walk(*this, {.alarm = false});
    ASSERT_EQ(Step(), page->Sivu10);
    page->PrevWizardPage();
    ASSERT_EQ(Step(), page->Sivu6);
    // The alarm now counts, but no button choice exists, not even "Ei käytössä". The build has to
    // refuse rather than take the empty text as "no button".
    page->KosteusHalytysCB->setChecked(true);
    PageBuild build;
    EXPECT_FALSE(page->BuildFunctionEntities(build));
    EXPECT_EQ(build.failure, MissingPointMessage(QString()));
}

TEST_F(LeakFixture, NoFreeSensorBuildsNothing) {
    for (auto& input : tables.measure)
        input.usage = 30; // every input taken by another function
    Open();
    // The walk still reaches the summary, since the sensor step asks for a name and not for a free
    // input. Refusing is left to the build.
    Walk(*this, {.alarm = false});
    ASSERT_EQ(Step(), page->Sivu10);
    PageBuild build;
    EXPECT_FALSE(page->BuildFunctionEntities(build));
    // Only the presence of a failure text is checked, not its wording.
    EXPECT_FALSE(build.failure.isEmpty());
}

} // namespace
