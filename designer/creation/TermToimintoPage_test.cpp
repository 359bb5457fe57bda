/*
 * Drives the thermostat page by clicks and typed names, and checks its step order, its messages,
 * the points its lists offer and the code its build writes. OpenNode makes the page on the
 * fixture's context and tables, so a test fills these in first. Walk goes forward to the summary
 * and calls back on each step; MakeChoices uses that to turn a Choices record into clicks. Build
 * then gives the results to compare. Some tests return to a step, change one choice and look at
 * the lists or build again on the same page. The last test reaches the page through the wizard
 * form instead.
 */
#include "designer/creation/RelayPageTesting.h"
#include "designer/creation/TTermToimintoForm.h"
#include "designer/creation/TWizardConfigForm.h"

using namespace designer;
using namespace designer::testing;

namespace {

struct Thermostat : PageFixture<TTermToimintoForm> {
    // May be called again within a test: the assignment destroys the earlier page with its
    // choices, while context and tables keep what was put in them.
    void OpenNode(int id) {
        page = std::make_unique<TTermToimintoForm>(buttons, context);
        page->resize(490, 349);
        // As the wizard opens this page: set up first, then shown.
        page->SetupFunctionPages("TT-02", &tables, id);
        page->show();
        page->PageControl1->ActivateFirstStep();
    }
};

// --- Step flows ---

struct FlowCase {
    const char* label;
    // 239 leaves out Sivu11; 240 and 0, the unknown version, both include it.
    int version;
    // Item 0 means no alarm and skips Sivu6 to Sivu8; items 1 to 3 go through them.
    int alarm;           // RadioGroup1 item on TabSheet1
    const char* program; // AikaohjelmatCB item on Sivu10; null keeps "Ei käytössä"
    const char* steps;
};

class ThermostatFlowTest : public Thermostat, public ::testing::WithParamInterface<FlowCase> {};

TEST_P(ThermostatFlowTest, StepsForwardAndBack) {
    const FlowCase& c = GetParam();
    context.version = c.version;
    OpenNode(TTermToimintoForm::HeatingId);
    EXPECT_FALSE(buttons.previous);
    const QStringList forward = Walk([&](const QString& s) {
        if (s == "TabSheet1")
            Click(page->RadioGroup1, c.alarm);
        if (s == "Sivu10" && c.program) {
            Choose(page->AikaohjelmatCB, u(c.program));
            // A chosen program also needs a setpoint button, or the page would stay on Sivu10 with
            // a message and the walk would not reach the summary.
            page->RadioButton1->click();
        }
    });
    EXPECT_EQ(forward.join(' '), c.steps);
    EXPECT_FALSE(buttons.next);
    EXPECT_TRUE(buttons.ok);
    QStringList back = WalkBack();
    // The way back starts from the summary, so it is reversed before the comparison. A step
    // skipped forward must be skipped backward too.
    std::reverse(back.begin(), back.end());
    EXPECT_EQ(back, forward) << "back";
    EXPECT_FALSE(buttons.previous);
    EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join('|').toStdString();
}

// The alarm and the version act independently on the path. With an alarm and version 240 there are
// twelve steps; no_alarm_239 loses Sivu6, Sivu7, Sivu8 and Sivu11 and has eight.
INSTANTIATE_TEST_SUITE_P(
    Table, ThermostatFlowTest,
    ::testing::Values(
        FlowCase{"no_alarm_240", 240, 0, nullptr,
                 "Sivu1 Sivu3 Sivu4 Sivu5 TabSheet1 Sivu9 Sivu10 Sivu11 Sivu12"},
        FlowCase{"alarm_240", 240, 3, "Q1 - Uusi ohjelma",
                 "Sivu1 Sivu3 Sivu4 Sivu5 TabSheet1 Sivu6 Sivu7 Sivu8 Sivu9 Sivu10 Sivu11 Sivu12"},
        FlowCase{"no_alarm_239", 239, 0, "Q1 - Uusi ohjelma",
                 "Sivu1 Sivu3 Sivu4 Sivu5 TabSheet1 Sivu9 Sivu10 Sivu12"},
        FlowCase{"alarm_239", 239, 1, nullptr,
                 "Sivu1 Sivu3 Sivu4 Sivu5 TabSheet1 Sivu6 Sivu7 Sivu8 Sivu9 Sivu10 Sivu12"},
        FlowCase{"alarm_unknown_version", 0, 2, nullptr,
                 "Sivu1 Sivu3 Sivu4 Sivu5 TabSheet1 Sivu6 Sivu7 Sivu8 Sivu9 Sivu10 Sivu11 Sivu12"}),
    [](const auto& info) { return std::string(info.param.label); });

// Each refused step adds one message and leaves the page where it was. The messages are compared
// only at the end and in order, so an added check shifts all that follow it.
TEST_F(Thermostat, ChecksStopTheStepWithTheirMessage) {
    OpenNode(TTermToimintoForm::HeatingId);
    page->ToimintakokEdit->setText("");
    page->NextWizardPage();
    EXPECT_EQ(StepName(), "Sivu1");
    page->ToimintakokEdit->setText("Lattia");
    page->NextWizardPage();
    // Leaving Sivu1 hands the function's name on to the relay, the parallel relay and the time
    // program. Leaving Sivu3 does the same from the relay to its LED.
    EXPECT_EQ(page->ReleEdit->text(), "Lattia");
    EXPECT_EQ(page->OrjareleEdit->text(), "Lattia");
    EXPECT_EQ(page->AikaohjelmatEdit->text(), "Lattia");
    page->ReleEdit->setText("");
    page->NextWizardPage();
    EXPECT_EQ(StepName(), "Sivu3");
    page->ReleEdit->setText("Lattiarele");
    page->NextWizardPage();
    EXPECT_EQ(page->ReleIndEdit->text(), "Lattiarele");
    page->NextWizardPage();
    page->MittausInputEdit->setText("");
    page->NextWizardPage();
    EXPECT_EQ(StepName(), "Sivu5");
    page->MittausInputEdit->setText("Lattia");
    page->NextWizardPage();
    // An alarm must be chosen here, or the next three presses would not pass through Sivu6 and
    // Sivu7 to Sivu8.
    Click(page->RadioGroup1, 1);
    page->NextWizardPage();
    page->NextWizardPage();
    page->NextWizardPage();
    EXPECT_EQ(StepName(), "Sivu8");
    // A name is needed only for a chosen button or switch.
    page->HalKuittausInputEdit->setText("");
    page->NextWizardPage();
    EXPECT_EQ(StepName(), "Sivu9");
    page->PageControl1->ShowStep(page->Sivu8);
    Choose(page->HalKuittausInputCB, "M1");
    // Cleared again after the choice, so the check meets an empty name even if choosing an input
    // fills the field.
    page->HalKuittausInputEdit->setText("");
    page->NextWizardPage();
    EXPECT_EQ(StepName(), "Sivu8");
    page->HalKuittausInputEdit->setText("Kuittaus");
    page->NextWizardPage();
    page->KP_KytkinEdit->setText("");
    page->NextWizardPage();
    EXPECT_EQ(StepName(), "Sivu10");
    page->PageControl1->ShowStep(page->Sivu9);
    Choose(page->KP_KytkinCB, "M2");
    page->KP_KytkinEdit->setText("");
    page->NextWizardPage();
    EXPECT_EQ(StepName(), "Sivu9");
    page->KP_KytkinEdit->setText("Poissa");
    page->NextWizardPage();
    // A time program needs a name and the setpoint its ON state selects.
    EXPECT_FALSE(page->RadioButton2->isEnabled());
    page->AikaohjelmatEdit->setText("");
    Choose(page->AikaohjelmatCB, "Q1 - Uusi ohjelma");
    EXPECT_TRUE(page->RadioButton2->isEnabled());
    EXPECT_TRUE(page->Label9->isEnabled());
    // The name is checked before the setpoint: with both missing, only the name is asked for, and
    // the setpoint message comes on the next press.
    page->NextWizardPage();
    EXPECT_EQ(StepName(), "Sivu10");
    page->AikaohjelmatEdit->setText("Lattia");
    page->NextWizardPage();
    EXPECT_EQ(StepName(), "Sivu10");
    page->RadioButton2->click();
    page->NextWizardPage();
    EXPECT_EQ(StepName(), "Sivu11");
    // No potentiometer has been picked, yet the empty name stops this step, unlike Sivu8 and Sivu9
    // where the name counts only with a chosen input.
    page->PotentiometriEdit->setText("");
    page->NextWizardPage();
    EXPECT_EQ(StepName(), "Sivu11");
    EXPECT_EQ(messages.texts,
              (QStringList{"Anna toiminnolle nimi!", "Anna releelle nimi!",
                           "Anna mittaustulolle nimi!", "Anna mittaustulolle nimi!",
                           "Anna mittaustulolle nimi!", "Anna aikaohjelmalle nimi!",
                           "Valitse aikaohjelman toiminta", "Anna mittaustulolle nimi!"}));
}

// --- Set-up ---

TEST_F(Thermostat, VariantTitlesTextsAndDefaults) {
    OpenNode(TTermToimintoForm::CoolingId);
    EXPECT_EQ(page->LamJaahdRG->ItemIndex(), 1);
    for (QLabel* title : {page->TermOtsikko1Lbl, page->TermOtsikko3Lbl, page->TermOtsikko10Lbl,
                          page->Otsikko11Lbl, page->Label6})
        EXPECT_EQ(title->text(), u("TERMOSTAATTITOIMINTA, JÄÄHDYTYS"));
    EXPECT_EQ(page->TermOtsikko2Lbl->text(), "TERMOSTAATTITOIMINTO ");
    EXPECT_EQ(page->TermOtsikko11Lbl->text(), "TERMOSTAATTITOIMINTO ");
    EXPECT_TRUE(page->KP_Otsikko->text().endsWith(u("ohjaus tapahtuu yöasetusarvon mukaan)")));
    EXPECT_EQ(page->ToimintoOtsikko->text(),
              u("Termostaattitoimintaa ohjataan lämpötilan mukaan. "));
    EXPECT_EQ(page->ReleIndOtsikko->text(),
              u("Ohjaavan releen led-indikoinnin nimeäminen valinta"));
    EXPECT_EQ(page->ToimintakokEdit->text(), "Termostaattitoiminto");
    EXPECT_EQ(page->MittausInputEdit->text(), u("Lämpötilan NTC-mittaus"));
    EXPECT_EQ(page->KPIndEdit->text(), "Kotona-poissa kytkin");
    EXPECT_EQ(page->PotentiometriEdit->text(), "Suuntaissiirtopot.");
    EXPECT_EQ(page->NTCHalIndEdit->text(), u("Lämpötilahälytys"));
    // Item 5 is the default routing, which is why builds without a routing choice contain A5.
    EXPECT_EQ(page->HalytysPrioriteettiRG->ItemIndex(), 5);
    EXPECT_TRUE(page->RajoitusRG->isEnabled());
    EXPECT_EQ(Items(page->AikaohjelmatCB), (QStringList{u("Ei käytössä"), "Q1 - Uusi ohjelma"}));
    EXPECT_EQ(page->AikaohjelmatCB->currentIndex(), 0);
    EXPECT_FALSE(page->RadioButton1->isChecked());
    EXPECT_FALSE(page->RadioButton2->isChecked());
    EXPECT_EQ(page->OrjaReleInfo->toPlainText().split('\n').size(), 3);
    EXPECT_TRUE(page->ReleLedInfo->toPlainText().startsWith(u("Musta = Rele tai led")));
    EXPECT_EQ(page->KPLedInfo->toPlainText(),
              u("Punainen ledi = ledi myös jonkin toisen \nreleen, \nkytkimen tai hälytyksen "
                "indikoijana"));

    context.vxnet = true;
    // The second value decides what the list shows: Q1 with 1 is offered under its name, Q2 with 2
    // is left out, and the first free program, Q3, is offered as a new one.
    tables.timeprogram[0] = {"Aamu", 1};
    tables.timeprogram[1] = {"Puhallin", 2};
    OpenNode(TTermToimintoForm::HeatingId);
    EXPECT_EQ(page->LamJaahdRG->ItemIndex(), 0);
    EXPECT_TRUE(page->KP_Otsikko->text().endsWith(u("lämpötilan pudotus on päällä)")));
    EXPECT_EQ(Items(page->AikaohjelmatCB),
              (QStringList{u("Ei käytössä"), "Q1 - Aamu", "Q3 - Uusi ohjelma"}));
    // On vxnet the routing is held at item 0 and cannot be changed, so neither it nor the
    // restriction is open to the user.
    EXPECT_EQ(page->HalytysPrioriteettiRG->ItemIndex(), 0);
    EXPECT_FALSE(page->HalytysPrioriteettiRG->isEnabled());
    EXPECT_FALSE(page->RajoitusRG->isEnabled());
}

// --- Lists ---

TEST_F(Thermostat, MeasurementTypesOfferTheirCapableInputs) {
    OpenNode(TTermToimintoForm::HeatingId);
    page->PageControl1->ShowStep(page->Sivu5);
    EXPECT_EQ(Items(page->MittausInputCB), (QStringList{"M6", "M7", "M8", u("Huonelämpö1 väylältä"),
                                                        u("Huonelämpö2 väylältä")}));
    Choose(page->MittausInputCB, "M7");
    EXPECT_EQ(page->MeasurementChoice(), "M7");
    // Changing the type refills the input list. M7 is not among the new items, so the choice moves
    // to the first of them, M5.
    Click(page->MittaustyypitRG, 1);
    EXPECT_EQ(Items(page->MittausInputCB), (QStringList{"M5", u("Ulkolämpö väylältä")}));
    EXPECT_EQ(page->MeasurementChoice(), "M5");
}

// The steps share one view of what is taken, in both directions: the relay list closes boxes in
// the grids, and a box in a grid removes a relay from the list. Box numbers are relay numbers, so
// Box(3) is R3.
TEST_F(Thermostat, AnInputOrRelayChosenOnOneStepIsMissingElsewhere) {
    OpenNode(TTermToimintoForm::HeatingId);
    page->PageControl1->ShowStep(page->Sivu3);
    Choose(page->ReleCB, "R3");
    EXPECT_FALSE(page->SlaveRelayBoxes->Box(3)->isEnabled());
    EXPECT_FALSE(page->AlarmRelayBoxes->Box(3)->isEnabled());
    EXPECT_TRUE(page->SlaveRelayBoxes->Box(1)->isEnabled());
    page->PageControl1->ShowStep(page->Sivu8);
    Choose(page->HalKuittausInputCB, "M1");
    page->PageControl1->ShowStep(page->Sivu9);
    EXPECT_FALSE(Items(page->KP_KytkinCB).contains("M1"));
    Choose(page->KP_KytkinCB, "M2");
    page->PageControl1->ShowStep(page->Sivu11);
    // M1 and M2 went to the acknowledge button and the home/away switch, so the first input left
    // is M3.
    EXPECT_EQ(Items(page->PotentiometriCB).mid(0, 3), (QStringList{u("Ei käytössä"), "M3", "M4"}));
    // A relay taken as a parallel relay leaves the relay list.
    page->PageControl1->ShowStep(page->Sivu3);
    page->SlaveRelayBoxes->Box(4)->click();
    EXPECT_FALSE(Items(page->ReleCB).contains("R4"));
    // A parallel relay is marked red among the alarm relays, while the main relay R3 was disabled
    // there.
    EXPECT_TRUE(page->AlarmRelayBoxes->IsRed(4));
}

// A relay in use is offered only if its stored code equals the one this page would write now; free
// relays are always offered. Heating without a time program writes 4, so R2 is listed while R1
// with 14 and R3 with 5 are not.
TEST_F(Thermostat, RelayListSharesTheCodeTheRelayWillGet) {
    tables.relay[0] = {"Lattia", "", 14}; // a heating thermostat on the day setpoint
    tables.relay[1] = {"Patteri", "", 4}; // one on the night setpoint
    tables.relay[2] = {"Kone", "", 5};    // a cooling one
    OpenNode(TTermToimintoForm::HeatingId);
    page->PageControl1->ShowStep(page->Sivu3);
    EXPECT_EQ(Items(page->ReleCB), (QStringList{"R2 - Patteri", "R4", "R5", "R6"}));
    // The day setpoint counts only with a time program.
    page->PageControl1->ShowStep(page->Sivu10);
    Choose(page->AikaohjelmatCB, "Q1 - Uusi ohjelma");
    // Program and day setpoint together raise the code from 4 to 14, so R1 takes the place of R2
    // in the list.
    page->RadioButton2->click();
    page->PageControl1->ShowStep(page->Sivu3);
    EXPECT_EQ(Items(page->ReleCB), (QStringList{"R1 - Lattia", "R4", "R5", "R6"}));
    page->PageControl1->ShowStep(page->Sivu10);
    Choose(page->AikaohjelmatCB, u("Ei käytössä"));
    // The button stays checked although it is disabled. The code therefore has to depend on the
    // program choice as well, not on the button alone.
    EXPECT_TRUE(page->RadioButton2->isChecked());
    EXPECT_FALSE(page->RadioButton2->isEnabled());
    page->PageControl1->ShowStep(page->Sivu3);
    EXPECT_EQ(Items(page->ReleCB), (QStringList{"R2 - Patteri", "R4", "R5", "R6"}));
    OpenNode(TTermToimintoForm::CoolingId);
    page->PageControl1->ShowStep(page->Sivu3);
    EXPECT_EQ(Items(page->ReleCB), (QStringList{"R3 - Kone", "R4", "R5", "R6"}));
}

TEST_F(Thermostat, AlarmChoiceSetsTheFlagAndTypeAndResetsTheButton) {
    OpenNode(TTermToimintoForm::HeatingId);
    page->PageControl1->ShowStep(page->Sivu8);
    Choose(page->HalKuittausInputCB, "M1");
    // The type index differs from the item number: items 1, 2 and 3 give 1, 0 and 2, which the
    // builds write as F05, F04 and F06. Items 0 and 2 both leave index 0, so only the flag tells
    // no alarm from an alarm of that type.
    for (auto [item, flag, type] : {std::tuple{1, true, 1}, std::tuple{2, true, 0},
                                    std::tuple{3, true, 2}, std::tuple{0, false, 0}}) {
        Click(page->RadioGroup1, item);
        EXPECT_EQ(page->NTCMittausHalytysCB->isChecked(), flag) << item;
        EXPECT_EQ(page->HalTyyppiCB->currentIndex(), type) << item;
    }
    // The flag's change put the button list back to "Ei käytössä".
    EXPECT_EQ(page->HalKuittausInputCB->currentText(), u("Ei käytössä"));
    EXPECT_EQ(page->AckChoice(), u("Ei käytössä"));
}

// --- Builds ---

struct Choices {
    // A member left at its default makes no click, and the page's own preset stays. Designated
    // initializers must follow the declaration order, so the members stand in the order of the
    // steps.
    const char* relay = nullptr;    // Sivu3
    std::vector<int> slaves{};      // Sivu3
    std::vector<int> relayLeds{};   // Sivu4
    // Item 1 writes the input with F04, as in M5F04. The preset type writes F05, also for the bus
    // room temperatures, where Huonelämpö1 is B2 and Huonelämpö2 is B3.
    int type = -1;                  // Sivu5
    const char* input = nullptr;    // Sivu5
    int alarm = -1;                 // TabSheet1
    int routing = -1;               // Sivu6
    // Item 1 adds 10 to the routing number: routing 5 becomes A15. Item 0 leaves routing 3 as A3,
    // and routing 0 stays A0 even with item 1.
    int restriction = -1;           //
    std::vector<int> alarmLeds{};   // Sivu7
    std::vector<int> alarmRelays{}; //
    const char* ack = nullptr;      // Sivu8
    const char* homeAway = nullptr; // Sivu9
    std::vector<int> homeAwayLeds{};
    const char* program = nullptr;       // Sivu10
    int setpoint = 0;                    // 1 night, 2 day
    const char* potentiometer = nullptr; // Sivu11
};

// Choices are applied only on steps the walk visits. Alarm LEDs, alarm relays or an acknowledge
// button given without an alarm are dropped silently, because Sivu6 to Sivu8 are then skipped.
void MakeChoices(Thermostat& f, const Choices& c) {
    auto* p = f.page.get();
    f.Walk([&](const QString& s) {
        if (s == "Sivu3") {
            // The relay comes before the parallel relays, since choosing it disables its own box
            // and may change what can be clicked.
            if (c.relay)
                Choose(p->ReleCB, u(c.relay));
            for (int n : c.slaves)
                p->SlaveRelayBoxes->Box(n)->click();
        }
        if (s == "Sivu4")
            for (int n : c.relayLeds)
                p->RelayLedBoxes->Box(n)->click();
        if (s == "Sivu5") {
            // The type must be set first: it refills the input list, and an input such as M5 is
            // not there under the preset type.
            if (c.type >= 0)
                Click(p->MittaustyypitRG, c.type);
            if (c.input)
                Choose(p->MittausInputCB, u(c.input));
        }
        if (s == "TabSheet1" && c.alarm >= 0)
            Click(p->RadioGroup1, c.alarm);
        if (s == "Sivu6") {
            if (c.routing >= 0)
                Click(p->HalytysPrioriteettiRG, c.routing);
            if (c.restriction >= 0)
                Click(p->RajoitusRG, c.restriction);
        }
        if (s == "Sivu7") {
            for (int n : c.alarmLeds)
                p->AlarmLedBoxes->Box(n)->click();
            for (int n : c.alarmRelays)
                p->AlarmRelayBoxes->Box(n)->click();
        }
        // This is safe from the reset that an alarm change causes, because TabSheet1 has already
        // been passed.
        if (s == "Sivu8" && c.ack)
            Choose(p->HalKuittausInputCB, u(c.ack));
        if (s == "Sivu9") {
            if (c.homeAway)
                Choose(p->KP_KytkinCB, u(c.homeAway));
            for (int n : c.homeAwayLeds)
                p->HomeAwayLedBoxes->Box(n)->click();
        }
        if (s == "Sivu10") {
            // The program goes first, since the setpoint buttons are disabled until one is chosen.
            if (c.program)
                Choose(p->AikaohjelmatCB, u(c.program));
            if (c.setpoint == 1)
                p->RadioButton1->click();
            if (c.setpoint == 2)
                p->RadioButton2->click();
        }
        if (s == "Sivu11" && c.potentiometer)
            Choose(p->PotentiometriCB, u(c.potentiometer));
    });
    // A refused step would end the walk early, and the build that follows would then test the
    // wrong state.
    EXPECT_EQ(f.StepName(), "Sivu12");
}

struct BuildCase {
    const char* label;
    int id;
    int version;
    Choices choices;
    const char* code;
};

class ThermostatBuildTest : public Thermostat, public ::testing::WithParamInterface<BuildCase> {};

TEST_P(ThermostatBuildTest, BuildsTheRecord) {
    const BuildCase& c = GetParam();
    context.version = c.version;
    // Puts Q1 in use under a name, so the cases can choose "Q1 - Aamu" or the first free one, "Q2
    // - Uusi ohjelma".
    tables.timeprogram[0] = {"Aamu", 1};
    OpenNode(c.id);
    MakeChoices(*this, c.choices);
    const PageBuild build = Build();
    // Stops the test here, since the lines below index the first result.
    ASSERT_EQ(build.count, 1);
    EXPECT_EQ(build.results[0].code, c.code);
    EXPECT_EQ(build.results[0].shortName, "TT-02");
    EXPECT_EQ(build.results[0].longName, "Termostaattitoiminto");
    ExpectParsesBack(build.results[0]);
    EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join('|').toStdString();
}

constexpr int kHeating = TTermToimintoForm::HeatingId;
constexpr int kCooling = TTermToimintoForm::CoolingId;

// The relay gets F04 for heating and F05 for cooling, plus 10 for the day setpoint, hence R2F15.
// In heating_everything the parts are relay R1F04, program Q2F01, relay LED D1, parallel relay R5,
// measurement M6F05, alarm A15F05 with LED D2 and acknowledge button M2F61, then home/away switch
// M3F47 with LED D3. The order matters, because a D or R token belongs to the part written before
// it.
INSTANTIATE_TEST_SUITE_P(
    Table, ThermostatBuildTest,
    ::testing::Values(
        BuildCase{"heating", kHeating, 0, Choices{.relay = "R2", .input = "M6"}, "R2F04M6F05"},
        BuildCase{"cooling", kCooling, 0, Choices{.relay = "R2", .input = "M6"}, "R2F05M6F05"},
        BuildCase{"cooling_day_setpoint", kCooling, 0,
                  Choices{.relay = "R2", .input = "M6", .program = "Q1 - Aamu", .setpoint = 2},
                  "R2F15Q1F01M6F05"},
        BuildCase{"heating_everything", kHeating, 0,
                  Choices{.relay = "R1",
                          .slaves = {5},
                          .relayLeds = {1},
                          .input = "M6",
                          .alarm = 1,
                          .routing = 5,
                          .restriction = 1,
                          .alarmLeds = {2},
                          .ack = "M2",
                          .homeAway = "M3",
                          .homeAwayLeds = {3},
                          .program = "Q2 - Uusi ohjelma",
                          .setpoint = 1},
                  "R1F04Q2F01D1R5M6F05A15F05D2M2F61M3F47D3"},
        BuildCase{"outdoor_low_limit_limited", kHeating, 0,
                  Choices{.type = 1,
                          .input = "M5",
                          .alarm = 2,
                          .routing = 3,
                          .restriction = 0,
                          .alarmRelays = {4}},
                  "R1F04M5F04A3F04R4"},
        BuildCase{"both_limits_routing_0", kCooling, 0,
                  Choices{.input = "M8", .alarm = 3, .routing = 0, .restriction = 1},
                  "R1F05M8F05A0F06"},
        BuildCase{"potentiometer_240", kHeating, 240, Choices{.input = "M6", .potentiometer = "M4"},
                  "R1F04M6F05M4F02"},
        BuildCase{"bus_room_temperature", kHeating, 0, Choices{.input = "Huonelämpö2 väylältä"},
                  "R1F04B3F05"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(Thermostat, DaySetpointWithoutATimeProgramIsTheNightCode) {
    OpenNode(kHeating);
    MakeChoices(
        *this,
        Choices{.relay = "R2", .input = "M6", .program = "Q1 - Uusi ohjelma", .setpoint = 2});
    EXPECT_EQ(Build().results[0].code, "R2F14Q1F01M6F05");
    page->PageControl1->ShowStep(page->Sivu10);
    Choose(page->AikaohjelmatCB, u("Ei käytössä"));
    // Removing the program takes away Q1F01 and also the 10 in F14, although the day setpoint was
    // chosen earlier and not undone.
    EXPECT_EQ(Build().results[0].code, "R2F04M6F05");
}

TEST_F(Thermostat, NoAlarmWritesNoAlarmTokensWhateverWasChosenBefore) {
    OpenNode(kHeating);
    MakeChoices(
        *this,
        Choices{.input = "M6", .alarm = 3, .alarmLeds = {2}, .alarmRelays = {4}, .ack = "M2"});
    // Everything from A5F06 onward belongs to the alarm: LED D2, relay R4 and button M2F61.
    // Choosing item 0 must remove all of it, not just the A token.
    EXPECT_EQ(Build().results[0].code, "R1F04M6F05A5F06D2R4M2F61");
    page->PageControl1->ShowStep(page->TabSheet1);
    Click(page->RadioGroup1, 0);
    EXPECT_EQ(Build().results[0].code, "R1F04M6F05");
}

TEST_F(Thermostat, NamesThePointsAndKeepsAnExistingProgramName) {
    tables.timeprogram[0] = {"Aamu", 1};
    OpenNode(kHeating);
    // LED 2 is given to both the relay and the alarm, so D2 is written twice in the code.
    MakeChoices(*this, Choices{.slaves = {5},
                               .relayLeds = {1, 2},
                               .input = "M7",
                               .alarm = 1,
                               .alarmLeds = {2},
                               .alarmRelays = {6},
                               .homeAway = "M3",
                               .homeAwayLeds = {4},
                               .program = "Q1 - Aamu",
                               .setpoint = 1});
    // With the indicator names emptied, the LEDs must still end up with a name, as the checks
    // below show for each of the three.
    page->ReleIndEdit->setText("");
    page->NTCHalIndEdit->setText("");
    page->KPIndEdit->setText("");
    EXPECT_EQ(Build().results[0].code, "R1F04Q1F01D1D2R5M7F05A5F05D2R6M3F47D4");
    EXPECT_EQ(tables.timeprogram[0].name, "Aamu");
    EXPECT_EQ(tables.relay[0].name, "Termostaattitoiminto");
    // Table indexes are one below the point numbers: relay[4] is R5 and measure[6] is M7.
    EXPECT_EQ(tables.relay[4].name, "Termostaattitoiminto");
    EXPECT_EQ(tables.led[0].name, "Termostaattitoiminto");
    // The shared LED 2 carries the alarm's name, not the relay's.
    EXPECT_EQ(tables.led[1].name, u("Lämpötilahälytys"));
    EXPECT_EQ(tables.relay[5].name, u("Lämpötilahälytys"));
    EXPECT_EQ(tables.led[3].name, "Kotona-poissa kytkin");
    EXPECT_EQ(tables.measure[6].name, u("Lämpötilan NTC-mittaus"));
    // Switches and measurements are named in the same table, since both are M inputs.
    EXPECT_EQ(tables.measure[2].name, "Kotona-poissa kytkin");
}

TEST_F(Thermostat, BusReminderAlarmClockAndMissingPoints) {
    OpenNode(kHeating);
    // The bus input brings the reminder and routing 7 brings the alarm clock, so one build shows
    // both side results.
    MakeChoices(*this, Choices{.input = "Huonelämpö1 väylältä", .alarm = 1, .routing = 7});
    PageBuild build = Build();
    EXPECT_EQ(build.results[0].code, "R1F04B2F05A7F05");
    EXPECT_EQ(build.notices, QStringList{BusReminder});
    EXPECT_TRUE(build.alarmClock);
    // The page is not reopened: the build itself reads the flag, and on vxnet the reminder is
    // gone.
    context.vxnet = true;
    build = Build();
    EXPECT_TRUE(build.notices.isEmpty());

    // Code 17 is neither of the heating codes 4 and 14, so the six relays are neither free nor
    // open to sharing.
    for (int i = 0; i < 6; ++i)
        tables.relay[static_cast<size_t>(i)] = {"Muu", "", 17};
    OpenNode(kHeating);
    MakeChoices(*this, Choices{});
    EXPECT_EQ(Items(page->ReleCB), QStringList{u("Ei vapaita releitä")});
    PageBuild failed;
    // The walk reaches the summary even with no relay to offer. It is the build that refuses,
    // returning false with the reason in failure.
    EXPECT_FALSE(page->BuildFunctionEntities(failed));
    EXPECT_EQ(failed.failure, u("Ei vapaita releitä, toimintoa ei voida tehdä"));
}

TEST_F(Thermostat, PotentiometerOnlyWhenChosen) {
    context.version = 240;
    OpenNode(kHeating);
    MakeChoices(*this, Choices{.input = "M6"});
    // Sivu11 is passed at this version, but its preset adds no token; choosing M4 there would add
    // M4F02.
    EXPECT_EQ(Build().results[0].code, "R1F04M6F05");
}

TEST(ThermostatWizard, BothLeavesOpenThePageAfterItsSetUp) {
    for (int id : {kHeating, kCooling}) {
        // Locals are destroyed in reverse order, so the wizard goes before the context and tables
        // it was given.
        FakeContext context;
        Tables document;
        Messages messages;
        TWizardConfigForm wizard(context);
        wizard.Init("VO-01", &document);
        wizard.show();
        wizard.RxTreeView->setCurrentItem(wizard.LeafItem(id));
        wizard.RxTreeViewMouseDown();
        EXPECT_EQ(wizard.LivePageKind(), PageKind::TermToiminto);
        auto* page = qobject_cast<TTermToimintoForm*>(wizard.LivePage());
        ASSERT_NE(page, nullptr);
        EXPECT_TRUE(page->isVisible());
        EXPECT_EQ(page->PageControl1->ActivePage(), page->Sivu1);
        EXPECT_EQ(page->LamJaahdRG->ItemIndex(), id == kCooling ? 1 : 0);
        EXPECT_FALSE(wizard.PreviousBtn->isEnabled());
        wizard.NextBtn->click();
        // The preset name lets Sivu1 pass without any typing, and the page goes straight to Sivu3.
        EXPECT_EQ(page->PageControl1->ActivePage(), page->Sivu3);
        EXPECT_TRUE(wizard.PreviousBtn->isEnabled());
        EXPECT_TRUE(messages.texts.isEmpty());
    }
}

} // namespace
