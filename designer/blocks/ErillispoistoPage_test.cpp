/*
 * Drives the separate-exhaust page through its wizard steps without the wizard around it, and
 * checks the entity code, point names, step order, selection lists and texts that come out. A test
 * fills the fixture's tables and context, opens the page in its one-speed or two-speed form, and
 * lets Walk make the selections in a Choices on the steps where they belong. The build and flow
 * tests run from tables of cases; the single tests look at releasing inputs, sharing relays,
 * checking names and running out of relays. Tables and context are set before Open, because the
 * page is set up from them.
 */
#include "designer/blocks/TErillispoistoForm.h"
#include "designer/creation/PageTesting.h"

#include <QTest>

using namespace designer;
using namespace designer::testing;

namespace {

// Reads the literal as UTF-8, so that Finnish letters compare equal to the widget texts.
QString u8(const char* text) {
    return QString::fromUtf8(text);
}

// Adds the choice between the two forms of the page to the common block-page fixture.
struct ExhaustFixture : BlockPageFixture<TErillispoistoForm> {
    void Open(bool oneSpeed) {
        Make();
        // The last argument selects the one-speed form; when it is left out the page is set up
        // with two speeds and two relays.
        page->SetupFunctionPages("EP-01", &tables, QString(),
                                 oneSpeed ? QStringLiteral("ERILLISPOISTO 1-TEHO") : QString());
    }
};

// What a user would select on the way through the page, grouped by step. A null text or a -1
// leaves the page's own default, while alarm and lock are applied either way, so false means
// switched off. Designated initializers must follow the order of the members, so a new member goes
// beside its step and the cases have to keep that order.
struct Choices {
    const char* relay1 = nullptr; // Sivu2
    // Box numbers count from 1, so 2 stands for D2.
    std::vector<int> relay1Leds{};
    const char* relay2 = nullptr;   // Sivu3
    const char* control1 = nullptr; // Sivu4
    const char* control2 = nullptr; // Sivu5
    bool alarm = false;             // Sivu6
    const char* alarmRelay = nullptr;
    const char* run1 = nullptr;   // Sivu7
    const char* run2 = nullptr;   // Sivu8
    // The item index comes out as the digit after A in the entity code: 3 gives A3F07.
    int routing = -1;             // Sivu9
    std::vector<int> alarmLeds{}; // Sivu10
    std::vector<int> alarmRelays{};
    bool lock = false; // Sivu12
    const char* lockCount = nullptr;
    // Item 0 is an opening switch, coded F70 for the first lock and F72 for the second; item 1 is
    // the default, and gives F71 for the first.
    int lock1Type = -1; // Sivu13
    const char* lock1 = nullptr;
    int lock2Type = -1; // Sivu14
    const char* lock2 = nullptr;
};

// Makes the selections of c step by step with Next and returns the names of the steps seen, the
// first included. It ends on Sivu15, on a step that Next does not leave, or after 20 rounds, so a
// caller that needs the last step has to check for it.
QStringList Walk(ExhaustFixture& f, const Choices& c) {
    TErillispoistoForm* p = f.page.get();
    const auto choose = [](QComboBox* combo, const char* text) {
        if (text)
            ExhaustFixture::Choose(combo, u8(text));
    };
    QStringList steps{f.StepName()};
    for (int i = 0; i < 20 && f.Step() != p->Sivu15; ++i) {
        QWidget* s = f.Step();
        if (s == p->Sivu2) {
            choose(p->Rele1CB, c.relay1);
            // These boxes are clicked without looking at their state, so Walk expects a page that
            // has just been opened; a second walk would untick them.
            for (int n : c.relay1Leds)
                p->Relay1LedBoxes->Box(n)->click();
        } else if (s == p->Sivu3) {
            choose(p->Rele2CB, c.relay2);
        } else if (s == p->Sivu4) {
            choose(p->R1OhjaustuloCB, c.control1);
        } else if (s == p->Sivu5) {
            choose(p->R2OhjaustuloCB, c.control2);
        } else if (s == p->Sivu6) {
            // The click toggles, so it is made only when the state differs. It comes before the
            // relay choice because that combo is disabled while the alarm is off.
            if (c.alarm != p->RistiriitaHalytysCB->isChecked())
                p->RistiriitaHalytysCB->click();
            choose(p->RistirHalReleCB, c.alarmRelay);
        } else if (s == p->Sivu7) {
            choose(p->Kayntimittaus1InputCB, c.run1);
        } else if (s == p->Sivu8) {
            choose(p->Kayntimittaus2InputCB, c.run2);
        } else if (s == p->Sivu9) {
            if (c.routing >= 0)
                p->HalytysPrioriteettiRG->Item(c.routing)->click();
        } else if (s == p->Sivu10) {
            // Only unticked boxes are clicked, so a box that is ticked already stays ticked.
            for (int n : c.alarmLeds)
                if (!p->AlarmLedBoxes->Box(n)->isChecked())
                    p->AlarmLedBoxes->Box(n)->click();
            for (int n : c.alarmRelays)
                if (!p->AlarmRelayBoxes->Box(n)->isChecked())
                    p->AlarmRelayBoxes->Box(n)->click();
        } else if (s == p->Sivu12) {
            // Lock control is switched on before the count is chosen, as the count combo is
            // disabled without it.
            if (c.lock != p->LukitusohjausCB->isChecked())
                p->LukitusohjausCB->click();
            choose(p->LukituskytkMaaraCB, c.lockCount);
        } else if (s == p->Sivu13) {
            if (c.lock1Type >= 0)
                p->L1KytkinTyyppiRG->Item(c.lock1Type)->click();
            choose(p->Lukituskytkin1InputCB, c.lock1);
        } else if (s == p->Sivu14) {
            if (c.lock2Type >= 0)
                p->L2KytkinTyyppiRG->Item(c.lock2Type)->click();
            choose(p->Lukituskytkin2InputCB, c.lock2);
        }
        p->NextWizardPage();
        // Next was refused, for instance because a name is missing; stopping before the step is
        // noted keeps it from being listed twice.
        if (f.Step() == s)
            break;
        steps << f.StepName();
    }
    return steps;
}

// Goes back with Previous until Sivu1 and returns the names in the order met, starting with the
// current step. The limit of 20 ends the loop if Sivu1 is not reached.
QStringList WalkBack(ExhaustFixture& f) {
    QStringList steps{f.StepName()};
    for (int i = 0; i < 20 && f.Step() != f.page->Sivu1; ++i) {
        f.page->PrevWizardPage();
        steps << f.StepName();
    }
    return steps;
}

// One row of the build table: how the page is opened, what is selected, and what the build must
// give. The names are pairs of a point and the name its table must hold afterwards; reminders is
// how many times the bus reminder must be among the notices.
struct BuildCase {
    const char* label;
    bool oneSpeed;
    bool vxnet;
    Choices choices;
    const char* code;
    std::vector<std::pair<const char*, const char*>> names{};
    int reminders = 0;
};

class ExhaustBuildTest : public ExhaustFixture, public ::testing::WithParamInterface<BuildCase> {};

// Looks up the name of a point written as in the entity code: "M3" gives number 3, index 2 and so
// measure[2]. The number must be at least 1, since the index is unsigned and one lower. A letter
// other than M, R or D gives an empty name.
QString NameOf(const Tables& t, const QString& point) {
    const size_t n = static_cast<size_t>(point.mid(1).toInt() - 1);
    switch (point[0].toLatin1()) {
    case 'M':
        return t.measure[n].name;
    case 'R':
        return t.relay[n].name;
    case 'D':
        return t.led[n].name;
    default:
        return {};
    }
}

TEST_P(ExhaustBuildTest, BuildsTheEntity) {
    const BuildCase& c = GetParam();
    // Set before Open, because the alarm routing is already fixed when the page is set up.
    context.vxnet = c.vxnet;
    // Bus inputs are offered by function code, and index 0 is B13: code 44 puts it in the list for
    // control 1, whose input is coded F44.
    tables.switchbict[0].fCode = 44; // B13 carries a half-speed run indication
    tables.switchbict[1].fCode = 71; // B14 a closing lock switch
    Open(c.oneSpeed);
    Walk(*this, c.choices);
    // A walk that got stuck would build from a half-filled page, so the test stops here.
    ASSERT_EQ(Step(), page->Sivu15);
    PageBuild build;
    ASSERT_TRUE(page->BuildFunctionEntities(build)) << build.failure.toStdString();
    ASSERT_EQ(build.count, 1);
    EXPECT_EQ(build.results[0].code, c.code);
    EXPECT_EQ(build.results[0].shortName, "EP-01");
    EXPECT_EQ(build.results[0].longName,
              c.oneSpeed ? "Erillispoisto 1-teho" : "Erillispoisto 2-teho");
    EXPECT_EQ(build.notices.count(BusReminder), c.reminders);
    // The alarm clock is expected exactly when routing 7 is in the code; "A7F0" matches both the
    // half-speed A7F07 and the full-speed A7F08.
    EXPECT_EQ(build.alarmClock, build.results[0].code.contains("A7F0"));
    for (const auto& [point, name] : c.names)
        EXPECT_EQ(NameOf(tables, u8(point)), u8(name)) << point;
    ExpectParsesBack(build.results[0]);
    EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join('|').toStdString();
}

// The expected codes read as point, function, point, function. In "alarm_for_both", R1F30 is the
// half-speed relay and M1F44 its control; M3F44 is its run indication, with A5F07 for the alarm at
// routing 5 and D1R4 for its indications. R2F31, M2F45, M4F45 and A5F08 repeat this for full
// speed. The run inputs are M3 and M4 because the controls took M1 and M2 first. Points a case
// does not choose fall to the first free ones, and VXnet turns the routing into A0.
INSTANTIATE_TEST_SUITE_P(
    Table, ExhaustBuildTest,
    ::testing::Values(
        BuildCase{"one_speed",
                  true,
                  false,
                  {.relay1 = "R3", .control1 = "M1"},
                  "R3F30M1F44",
                  {{"R3", "Erillisp. ohjaus"}, {"M1", "Releen ohjaus"}}},
        BuildCase{"one_speed_alarm",
                  true,
                  false,
                  {.relay1 = "R3", .control1 = "M1", .alarm = true, .run1 = "M2", .routing = 5},
                  "R3F30M1F44M2F44A5F07",
                  {{"M2", "Releen käyntitieto"}}},
        BuildCase{"two_speed",
                  false,
                  false,
                  {.relay1 = "R1", .relay2 = "R2", .control1 = "M1", .control2 = "M2"},
                  "R1F30M1F44R2F31M2F45",
                  {{"R1", "Puolitehon rele"},
                   {"R2", "Täystehon rele"},
                   {"M1", "Puolit releen ohjaus"},
                   {"M2", "Täyst. releen ohjaus"}}},
        BuildCase{"half_speed_alarm",
                  false,
                  false,
                  {.alarm = true, .alarmRelay = "Puolitehon"},
                  "R1F30M1F44M3F44A5F07R2F31M2F45"},
        BuildCase{"full_speed_alarm",
                  false,
                  false,
                  {.alarm = true, .alarmRelay = "Täystehon"},
                  "R1F30M1F44R2F31M2F45M3F45A5F08",
                  {{"M3", "Täyst. käyntitieto"}}},
        BuildCase{"alarm_for_both",
                  false,
                  false,
                  {.alarm = true, .alarmLeds = {1}, .alarmRelays = {4}},
                  "R1F30M1F44M3F44A5F07D1R4R2F31M2F45M4F45A5F08D1R4",
                  {{"D1", "Ristir.hälytys"}, {"R4", "Ristir.hälytys"}}},
        BuildCase{"routing_3", true, false, {.alarm = true, .routing = 3}, "R1F30M1F44M2F44A3F07"},
        BuildCase{"vxnet", true, true, {.alarm = true}, "R1F30M1F44M2F44A0F07"},
        BuildCase{
            "alarm_clock", true, false, {.alarm = true, .routing = 7}, "R1F30M1F44M2F44A7F07"},
        BuildCase{"relay_leds",
                  true,
                  false,
                  {.relay1Leds = {2, 5}},
                  "R1F30D2D5M1F44",
                  {{"D2", "Erillisp. ohjaus"}, {"D5", "Erillisp. ohjaus"}}},
        BuildCase{"one_lock",
                  true,
                  false,
                  {.lock = true},
                  "R1F30M1F44M2F71",
                  {{"M2", "Lukituskytkin 1"}}},
        BuildCase{"two_opening_locks",
                  true,
                  false,
                  {.lock = true, .lockCount = "2", .lock1Type = 0, .lock2Type = 0},
                  "R1F30M1F44M2F70M3F72",
                  {{"M3", "Lukituskytkin 2"}}},
        BuildCase{"bus_control_and_lock",
                  true,
                  false,
                  {.control1 = "Käyntitieto väylältä (B13)",
                   .lock = true,
                   .lock1 = "Lukituskytkin väylältä (B14)"},
                  "R1F30B13F44B14F71",
                  {},
                  1},
        BuildCase{"bus_control_vxnet",
                  true,
                  true,
                  {.control1 = "Käyntitieto väylältä (B13)"},
                  "R1F30B13F44",
                  {},
                  0}),
    [](const auto& info) { return std::string(info.param.label); });

// One row of the flow table: the selections and the steps they must lead through.
struct FlowCase {
    const char* label;
    bool oneSpeed;
    Choices choices;
    QStringList steps;
};

class ExhaustFlowTest : public ExhaustFixture, public ::testing::WithParamInterface<FlowCase> {};

TEST_P(ExhaustFlowTest, StepsForwardAndBack) {
    const FlowCase& c = GetParam();
    Open(c.oneSpeed);
    EXPECT_EQ(Walk(*this, c.choices), c.steps);
    // On the last step Next is off and the finish button is on.
    EXPECT_FALSE(buttons.next);
    EXPECT_TRUE(buttons.ok);
    // Going back must show the same steps in reverse, so a step skipped on the way forward must be
    // skipped on the way back too.
    QStringList back = c.steps;
    std::reverse(back.begin(), back.end());
    EXPECT_EQ(WalkBack(*this), back);
    EXPECT_FALSE(buttons.previous);
    EXPECT_TRUE(buttons.next);
    // Finishing stays possible after going back to the first step.
    EXPECT_TRUE(buttons.ok);
    EXPECT_TRUE(messages.texts.isEmpty());
}

// Each selection brings its own steps. The alarm adds Sivu7 and Sivu8 for the run indications and
// then Sivu9 and Sivu10; an alarm for one relay drops the other relay's run step. The lock adds
// Sivu13, and a count of 2 adds Sivu14. One speed leaves out Sivu3, Sivu5 and Sivu8, which belong
// to the second relay.
INSTANTIATE_TEST_SUITE_P(
    Table, ExhaustFlowTest,
    ::testing::Values(
        FlowCase{"two_speed",
                 false,
                 {},
                 {"Sivu1", "Sivu2", "Sivu3", "Sivu4", "Sivu5", "Sivu6", "Sivu12", "Sivu15"}},
        FlowCase{"one_speed", true, {}, {"Sivu1", "Sivu2", "Sivu4", "Sivu6", "Sivu12", "Sivu15"}},
        FlowCase{"alarm_for_both",
                 false,
                 {.alarm = true},
                 {"Sivu1", "Sivu2", "Sivu3", "Sivu4", "Sivu5", "Sivu6", "Sivu7", "Sivu8", "Sivu9",
                  "Sivu10", "Sivu12", "Sivu15"}},
        FlowCase{"alarm_half_speed",
                 false,
                 {.alarm = true, .alarmRelay = "Puolitehon"},
                 {"Sivu1", "Sivu2", "Sivu3", "Sivu4", "Sivu5", "Sivu6", "Sivu7", "Sivu9", "Sivu10",
                  "Sivu12", "Sivu15"}},
        FlowCase{"alarm_full_speed",
                 false,
                 {.alarm = true, .alarmRelay = "Täystehon"},
                 {"Sivu1", "Sivu2", "Sivu3", "Sivu4", "Sivu5", "Sivu6", "Sivu8", "Sivu9", "Sivu10",
                  "Sivu12", "Sivu15"}},
        FlowCase{
            "one_speed_alarm",
            true,
            {.alarm = true},
            {"Sivu1", "Sivu2", "Sivu4", "Sivu6", "Sivu7", "Sivu9", "Sivu10", "Sivu12", "Sivu15"}},
        FlowCase{"one_lock",
                 true,
                 {.lock = true},
                 {"Sivu1", "Sivu2", "Sivu4", "Sivu6", "Sivu12", "Sivu13", "Sivu15"}},
        FlowCase{"two_locks",
                 true,
                 {.lock = true, .lockCount = "2"},
                 {"Sivu1", "Sivu2", "Sivu4", "Sivu6", "Sivu12", "Sivu13", "Sivu14", "Sivu15"}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(ExhaustFixture, LockControlTurnedOffAgainRemovesItsStepsAndInputs) {
    Open(true);
    Walk(*this, {.lock = true, .lockCount = "2"});
    ASSERT_EQ(Step(), page->Sivu15);
    // Owners are indexed one below the input number. Control 1 holds M1, so the locks got M2 and
    // M3, at indexes 1 and 2.
    EXPECT_EQ(page->InputOwner[1], page->Lukituskytkin1InputCB);
    EXPECT_EQ(page->InputOwner[2], page->Lukituskytkin2InputCB);
    // Three steps back from Sivu15 pass Sivu14 and Sivu13 and end on Sivu12.
    for (int i = 0; i < 3; ++i)
        page->PrevWizardPage();
    ASSERT_EQ(StepName(), "Sivu12");
    page->LukitusohjausCB->click();
    EXPECT_FALSE(page->LukituskytkMaaraCB->isEnabled());
    // The inputs are released by the click itself, before any step is changed.
    EXPECT_EQ(page->InputOwner[1], nullptr);
    EXPECT_EQ(page->InputOwner[2], nullptr);
    page->NextWizardPage();
    EXPECT_EQ(StepName(), "Sivu15");
    PageBuild build;
    ASSERT_TRUE(page->BuildFunctionEntities(build));
    EXPECT_EQ(build.results[0].code, "R1F30M1F44");
    // The released inputs are offered again.
    page->PrevWizardPage();
    // With the lock steps gone, the three steps back lead over Sivu12 and Sivu6 to Sivu4.
    page->PrevWizardPage();
    page->PrevWizardPage();
    ASSERT_EQ(StepName(), "Sivu4");
    EXPECT_TRUE(Items(page->R1OhjaustuloCB).contains("M2"));
}

TEST_F(ExhaustFixture, AnInputChosenInOneComboIsMissingFromTheOthers) {
    // Code 44 offers B13 to control 1 and code 45 offers B14 to control 2, so each bus input
    // appears in one of the two control lists.
    tables.switchbict[0].fCode = 44;
    tables.switchbict[1].fCode = 45;
    Open(false);
    Walk(*this, {.control1 = "M5", .alarm = true});
    ASSERT_EQ(Step(), page->Sivu15);
    // M1 is still listed although control 2 holds it by now, because it was taken after this list
    // was filled; it is gone once the test has walked back to Sivu4.
    EXPECT_EQ(Items(page->R1OhjaustuloCB), (QStringList{"M1", "M2", "M3", "M4", "M5", "M6", "M7",
                                                        "M8", u8("Käyntitieto väylältä (B13)")}));
    EXPECT_EQ(page->R1OhjaustuloCB->currentText(), "M5");
    // Control 2 took the first input left, the run indications the next ones.
    EXPECT_EQ(page->R2OhjaustuloCB->currentText(), "M1");
    EXPECT_FALSE(Items(page->R2OhjaustuloCB).contains("M5"));
    EXPECT_TRUE(Items(page->R2OhjaustuloCB).contains(u8("Käyntitieto väylältä (B14)")));
    // The run lists offer no bus inputs.
    EXPECT_EQ(Items(page->Kayntimittaus1InputCB),
              (QStringList{"M2", "M3", "M4", "M6", "M7", "M8"}));
    EXPECT_EQ(page->Kayntimittaus1InputCB->currentText(), "M2");
    // M1 and M5 belong to the controls and M2 to the first run indication, which leaves M3 as the
    // first free input.
    EXPECT_EQ(page->Kayntimittaus2InputCB->currentText(), "M3");
    // Giving an input up offers it to the others.
    page->RistiriitaHalytysCB->click();
    // Indexes 1 and 2 are M2 and M3, the two run inputs, released as the alarm is switched off.
    EXPECT_EQ(page->InputOwner[1], nullptr);
    EXPECT_EQ(page->InputOwner[2], nullptr);
    // The alarm steps are gone, so four steps back pass Sivu12, Sivu6 and Sivu5 and end on Sivu4.
    for (int i = 0; i < 4; ++i)
        page->PrevWizardPage();
    ASSERT_EQ(StepName(), "Sivu4");
    // M1 stays with control 2.
    EXPECT_EQ(Items(page->R1OhjaustuloCB), (QStringList{"M2", "M3", "M4", "M5", "M6", "M7", "M8",
                                                        u8("Käyntitieto väylältä (B13)")}));
    Choose(page->R1OhjaustuloCB, "M2");
    // A combo owns one input at a time: choosing M2 releases M5 at index 4 and takes index 1.
    EXPECT_EQ(page->InputOwner[4], nullptr);
    EXPECT_EQ(page->InputOwner[1], page->R1OhjaustuloCB);
    page->NextWizardPage();
    // Moving on to Sivu5 brings the second list up to date with that exchange.
    EXPECT_TRUE(Items(page->R2OhjaustuloCB).contains("M5"));
    EXPECT_FALSE(Items(page->R2OhjaustuloCB).contains("M2"));
}

TEST_F(ExhaustFixture, RelayLists) {
    // The third value is the function code; 30 is the code of this page's own first relay, as in
    // R1F30, and that is what keeps R2 on offer.
    tables.relay[1] = {"Puhallin", "", 30}; // another exhaust's relay: offered to both
    tables.relay[3] = {"Pumppu", "", 21};   // another function's: offered to neither
    Open(false);
    page->NextWizardPage();
    ASSERT_EQ(StepName(), "Sivu2");
    EXPECT_EQ(Items(page->Rele1CB), (QStringList{"R1", "R2 - Puhallin", "R3", "R5", "R6"}));
    EXPECT_EQ(page->Rele1CB->currentText(), "R1");
    Choose(page->Rele1CB, "R2");
    page->NextWizardPage();
    // R2 stays in the second list although relay 1 has just chosen it, since it already serves an
    // exhaust. An unused relay is different: once relay 2 takes R3, the first list below no longer
    // has it.
    EXPECT_EQ(Items(page->Rele2CB), (QStringList{"R1", "R2 - Puhallin", "R3", "R5", "R6"}));
    Choose(page->Rele2CB, "R3");
    page->PrevWizardPage();
    EXPECT_EQ(Items(page->Rele1CB), (QStringList{"R1", "R2 - Puhallin", "R5", "R6"}));
    EXPECT_EQ(page->Rele1CB->currentText(), "R2 - Puhallin");
    // The fan's relays are greyed out as alarm indication relays.
    EXPECT_FALSE(page->AlarmRelayBoxes->Box(3)->isEnabled());
    // R4 is held by Pumppu, while R1 is in no use and stays available.
    EXPECT_FALSE(page->AlarmRelayBoxes->Box(4)->isEnabled());
    EXPECT_TRUE(page->AlarmRelayBoxes->Box(1)->isEnabled());
    EXPECT_EQ(page->Relay1Choice(), "R2 - Puhallin");
    EXPECT_EQ(page->Relay2Choice(), "R3");
}

TEST_F(ExhaustFixture, NamesAreChecked) {
    Open(false);
    // The alarm for both relays and two locks bring in each step that has a checked name.
    Walk(*this, {.alarm = true, .lock = true, .lockCount = "2"});
    ASSERT_EQ(Step(), page->Sivu15);
    // The order of the rows fixes the order of the expected messages: one for the function, two
    // for relays and six for inputs.
    const std::pair<QWidget*, NameEdit*> steps[] = {{page->Sivu1, page->ToimintakokEdit},
                                                    {page->Sivu2, page->Rele1Edit},
                                                    {page->Sivu3, page->Rele2Edit},
                                                    {page->Sivu4, page->R1OhjaustuloEdit},
                                                    {page->Sivu5, page->R2OhjaustuloEdit},
                                                    {page->Sivu7, page->Kayntimittaus1InputEdit},
                                                    {page->Sivu8, page->Kayntimittaus2InputEdit},
                                                    {page->Sivu13, page->Lukituskytkin1InputEdit},
                                                    {page->Sivu14, page->Lukituskytkin2InputEdit}};
    // Jumps straight to the step, empties its one name and tries Next, which must stay put and
    // give one message. The name is put back so that later rounds fail on their own field alone.
    for (const auto& [step, edit] : steps) {
        page->PageControl1->ShowStep(step);
        const QString kept = edit->text();
        edit->setText(QString());
        page->NextWizardPage();
        EXPECT_EQ(Step(), step) << step->objectName().toStdString();
        edit->setText(kept);
    }
    EXPECT_EQ(messages.texts,
              (QStringList{NameTheFunction, TErillispoistoForm::NameTheRelay,
                           TErillispoistoForm::NameTheRelay, NameTheInput, NameTheInput,
                           NameTheInput, NameTheInput, NameTheInput, NameTheInput}));
    // The indication names are not checked: an empty one falls back.
    page->PageControl1->ShowStep(page->Sivu10);
    page->RistirHalIndEdit->setText(QString());
    // D8 is ticked so that the build has a point to write the indication name to; it lands in
    // led[7].
    page->AlarmLedBoxes->Box(8)->click();
    page->NextWizardPage();
    EXPECT_EQ(StepName(), "Sivu12");
    PageBuild build;
    ASSERT_TRUE(page->BuildFunctionEntities(build));
    // The fallback is the full word, not the shortened "Ristir.hälytys" that the field held at
    // first.
    EXPECT_EQ(tables.led[7].name, u8("Ristiriitahälytys"));
}

TEST_F(ExhaustFixture, OneSpeedTexts) {
    Open(true);
    // The heading labels are found by object name, Otsikko1Lbl to Otsikko15Lbl, and each has to
    // exist, as the result is used at once.
    for (int n = 1; n <= 15; ++n)
        EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("Otsikko%1Lbl").arg(n))->text(),
                  "ERILLISPOISTO");
    EXPECT_EQ(page->ToimintakokEdit->text(), "Erillispoisto 1-teho");
    EXPECT_EQ(page->KaksireleInfo->toPlainText(),
              u8("Toiminnolla voidaan toteuttaa esim. erillispoiston ohjaus. Relettä ohjaa "
                 "digitaalitulo, joka voi olla joko paikallinen tai väylältä. Toimintoon voidaan "
                 "liittää myös ristiriitahälytys, joka annetaan,  kun käyntitietomittaus ja "
                 "releen ohjaustieto ovat ristiriidassa keskenään. Lukitusohjauksilla rele "
                 "voidaan pakko-ohjata haluttuun tilaan."));
    EXPECT_EQ(page->Rele1Otsikko->text(), "Releen valinta");
    EXPECT_EQ(page->PTPaareleGB->title(), "Rele");
    EXPECT_EQ(page->TTReleIndOtsikko->text(), "Releen ohjauksen valinta");
    EXPECT_EQ(page->Kayntimittaus1Otsikko->text(), u8("Releen käyntitietomittauksen valinta"));
    EXPECT_EQ(page->PT_OhjausInfo->toPlainText(),
              u8("Valitse digitaalitulo (mittaustulo tai väylä), joka ohjaa relettä. Jos ohjaus "
                 "tulee väylältä, luo ensin valikosta Työkalut->Väylämittaukset->Lisää "
                 "mittauksen siirto->Erikoisasetukset->'Puolitehon käyntitieto'"));
    EXPECT_EQ(page->KaksirRistiriitaInfo->toPlainText(),
              u8("Ristiriitahälytys annetaan, jos käyntitietomittaus ja releen ohjaustieto ovat "
                 "ristiriidassa keskenään."));
    EXPECT_EQ(page->KaksLukitusInfo->toPlainText(),
              u8("Lukitusohjauksella voidaan rele pakko-ohjata haluttuun tilaan. Jos "
                 "pakko-ohjaus halutaan sekä ON- että OFF -tilaan, tarvitaan kaksi "
                 "lukituskytkintä. Huom! Määrittele asetusarvoilla, kumpaan tilaan kytkin "
                 "pakko-ohjaa releen!"));
    // isVisibleTo() asks whether the widget would show if the page did, so the check does not
    // depend on the page being on screen.
    EXPECT_FALSE(page->RistirHalReleCB->isVisibleTo(page.get()));
    EXPECT_FALSE(page->MilleRelRistir->isVisibleTo(page.get()));
    // Index 0 is the half-speed entry, so the alarm goes to the only relay there is and is coded
    // F07.
    EXPECT_EQ(page->RistirHalReleCB->currentIndex(), 0);
    EXPECT_EQ(page->Rele1Edit->text(), "Erillisp. ohjaus");
    EXPECT_EQ(page->Rele1IndEdit->text(), "Erillisp. ohjaus");
    EXPECT_EQ(page->R1OhjaustuloEdit->text(), "Releen ohjaus");
    EXPECT_EQ(page->Kayntimittaus1InputEdit->text(), u8("Releen käyntitieto"));
    EXPECT_EQ(page->Kayntimittaus1IndEdit->text(), u8("Releen käyntitieto"));
}

TEST_F(ExhaustFixture, TwoSpeedTexts) {
    Open(false);
    EXPECT_EQ(page->ToimintakokEdit->text(), "Erillispoisto 2-teho");
    EXPECT_EQ(page->KaksireleInfo->toPlainText(),
              u8("Toiminnolla voidaan toteuttaa esim. erillispoiston ohjaus. \n"
                 "Releitä ohjaa digitaalitulot, jotka voivat olla joko paikallisia\n"
                 "tai väylältä. Toimintoon voidaan liittää myös ristiriitahälytys, \n"
                 "joka annetaan,  kun käyntitietomittaus ja releen ohjaustieto ovat \n"
                 "ristiriidassa keskenään. Lukitusohjauksilla releet voidaan \n"
                 "pakko-ohjata haluttuun tilaan."));
    // Only the last line of the text is compared here and in the next check.
    EXPECT_EQ(page->PT_OhjausInfo->toPlainText().split('\n').last(),
              u8("\"'Puolitehon käyntitieto'\""));
    EXPECT_EQ(page->PT_OhjausInfo2->toPlainText().split('\n').last(),
              u8("\"Täystehon käyntitieto'\""));
    EXPECT_EQ(Items(page->RistirHalReleCB),
              (QStringList{"Puolitehon releelle", u8("Täystehon releelle"), "Molemmille"}));
    // Index 2 is "Molemmille", which is why an alarm with no relay chosen covers both. The combo
    // stays disabled until the alarm is ticked.
    EXPECT_EQ(page->RistirHalReleCB->currentIndex(), 2);
    EXPECT_FALSE(page->RistirHalReleCB->isEnabled());
    EXPECT_EQ(page->Rele2IndEdit->text(), u8("Täystehon rele"));
    EXPECT_EQ(page->RistirHalIndEdit->text(), u8("Ristir.hälytys"));
    EXPECT_EQ(page->HalKuittausInputEdit->text(), u8("Ristir.häl.kuittaus"));
    EXPECT_EQ(page->Lukituskytkin2IndEdit->text(), "Lukituskytkin 2");
    // Item 1 is the closing switch, the F71 of the build table; routing 5 below gives its A5.
    EXPECT_EQ(page->L1KytkinTyyppiRG->ItemIndex(), 1);
    EXPECT_EQ(page->HalytysPrioriteettiRG->ItemIndex(), 5);
    EXPECT_EQ(page->findChild<QPlainTextEdit*>("YhteenvetoInfo")->toPlainText(),
              u8("Ota toimintakokonaisuus käytöön valitsemalla Valmis.\nVoit myös selata "
                 "tekemiäsi valintoja valitsemalla Edellinen."));
}

TEST_F(ExhaustFixture, VXnetFixesTheRouting) {
    // The routing is set and locked while the page is set up, so the flag has to be there before
    // Open.
    context.vxnet = true;
    Open(false);
    EXPECT_EQ(page->HalytysPrioriteettiRG->ItemIndex(), 0);
    EXPECT_FALSE(page->HalytysPrioriteettiRG->isEnabled());
}

TEST_F(ExhaustFixture, NoFreeRelayFailsTheBuild) {
    // Takes R1 to R6 for another function; code 21 keeps them out of this page's relay lists.
    for (size_t n = 0; n < 6; ++n)
        tables.relay[n] = {QStringLiteral("Rele %1").arg(n + 1), "", 21};
    Open(true);
    // The lack of a relay does not stop the walk; it is the build that refuses, with a message
    // made from the placeholder text in the list.
    Walk(*this, {});
    ASSERT_EQ(Step(), page->Sivu15);
    EXPECT_EQ(Items(page->Rele1CB), QStringList{NoFreeRelays});
    PageBuild build;
    EXPECT_FALSE(page->BuildFunctionEntities(build));
    EXPECT_EQ(build.failure, MissingPointMessage(NoFreeRelays));
}

TEST_F(ExhaustFixture, NamesMayHoldSlash) {
    Open(true);
    page->ToimintakokEdit->setText(QString());
    page->ToimintakokEdit->setFocus();
    // Types real key events, which pass through the field's own key handling; setText() would go
    // round it.
    QTest::keyClicks(page->ToimintakokEdit, "WC/kph");
    EXPECT_EQ(page->ToimintakokEdit->text(), "WC/kph");
    // Lets queued events run, so that a message they might cause is seen by the check below.
    QApplication::processEvents();
    EXPECT_TRUE(messages.texts.isEmpty());
}

} // namespace
