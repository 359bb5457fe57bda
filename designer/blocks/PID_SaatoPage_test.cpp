/*
 * Exercises the PID controller page as a user would: it is opened over prepared tables, walked
 * with Next while a set of choices is applied step by step, and then judged by its path, lists,
 * colours, diagram and built entity code. One helper applies the choices of the step on show, both
 * for the walk on the bare page and for the walk through the whole wizard. Some lists are refilled
 * when their step is shown, so several tests jump between steps before looking at them. Version,
 * VXnet mode and table contents are set before opening.
 */
#include "designer/blocks/TPID_SaatoForm.h"
#include "designer/creation/PageTesting.h"
#include "designer/document/ConfigDocument.h"

using namespace designer;
using namespace designer::testing;

namespace {

enum Setpoint { Fixed, FromCompensator, FromPotentiometer };

// What the user does on the steps; each is done when its step is shown.
struct Choices {
    const char* output = nullptr; // Sivu2
    const char* type = nullptr;   // Sivu3
    const char* input = nullptr;  // Sivu4
    // Unlike the optional fields this one is applied whenever Sivu5 is reached: the box is brought
    // to the value given, so false means switched off, not left alone. setpoint works the same way
    // on Sivu9, with Fixed as its default.
    bool alarm = false;           // Sivu5
    int routing = -1;             // Sivu6
    bool unrestricted = false;
    std::vector<int> alarmLeds{};      // Sivu7
    std::vector<int> alarmRelays{};    //
    const char* ack = nullptr;         // Sivu8
    Setpoint setpoint = Fixed;         // Sivu9
    const char* compensator = nullptr; // Sivu10
    const char* offsetPot = nullptr;   // Sivu11
    const char* setpointPot = nullptr; // Sivu13
    int zeroType = -1;                 // Sivu14
    const char* zero = nullptr;
    std::vector<int> zeroLeds{};        // Sivu15
    // The item chosen on Sivu16: 0 for no offset, 1 for a time program (Sivu17), 2 for a switch
    // (Sivu18 and Sivu19), 3 for both. Items 1 to 3 also bring in Sivu11 with the offset
    // potentiometer.
    int offset = -1;                    // Sivu16
    const char* program = nullptr;      // Sivu17
    const char* offsetSwitch = nullptr; // Sivu18
    std::vector<int> switchLeds{};      // Sivu19
    // Run on the finish step, before the build.
    std::function<void(TPID_SaatoForm&)> atFinish{};
};

// The steps' choices are made outside the fixture too.
constexpr auto Choose = &BlockPageFixture<TPID_SaatoForm>::Choose;

// Goes through click() so that the page's handlers run as for a user. A disabled button ignores
// it, which is why the VXnet build row can ask for routing 3 and still end up with A0.
void Click(RadioGroup* group, int item) {
    group->Item(item)->click();
}

// Boxes already ticked are left alone, because another click would clear them. Boxes not listed
// keep their state. Numbers count from 1, as in D1 and R1.
void Tick(IndicationGrid* grid, const std::vector<int>& boxes) {
    for (int n : boxes)
        if (!grid->Box(n)->isChecked())
            grid->Box(n)->click();
}

// Makes the choices that belong to the step shown.
void Act(TPID_SaatoForm& p, const Choices& c) {
    // Read once: the detour by way of Sivu12 further down ends on Sivu14 again, so s still names
    // the step on show in the checks after it.
    QWidget* s = p.PageControl1->ActivePage();
    auto text = [](const char* t) { return QString::fromUtf8(t); };
    if (s == p.Sivu2 && c.output)
        Choose(p.OutputCB, text(c.output));
    if (s == p.Sivu3 && c.type)
        Choose(p.MittaustyypitCB, text(c.type));
    if (s == p.Sivu4 && c.input)
        Choose(p.MittausInputCB, text(c.input));
    if (s == p.Sivu5 && c.alarm != p.HalytysCB->isChecked())
        p.HalytysCB->click();
    if (s == p.Sivu6) {
        if (c.routing >= 0)
            Click(p.HalytysPrioriteettiRG, c.routing);
        if (c.unrestricted)
            Click(p.RajoitusRG, 1);
    }
    if (s == p.Sivu7) {
        Tick(p.AlarmLedBoxes, c.alarmLeds);
        Tick(p.AlarmRelayBoxes, c.alarmRelays);
    }
    if (s == p.Sivu8 && c.ack)
        Choose(p.HalKuittausInputCB, text(c.ack));
    if (s == p.Sivu9)
        (c.setpoint == Fixed             ? p.KiinteaRB
         : c.setpoint == FromCompensator ? p.KompensointiRB
                                         : p.PotentiometriRB)
            ->click();
    if (s == p.Sivu10 && c.compensator)
        Choose(p.KompensaattoriCB, text(c.compensator));
    if (s == p.Sivu11 && c.offsetPot)
        Choose(p.PotentiometriCB, text(c.offsetPot));
    if (s == p.Sivu13 && c.setpointPot)
        Choose(p.ASPotentiometriCB, text(c.setpointPot));
    if (s == p.Sivu14) {
        // The type is set before the switch is picked because the two types offer different
        // inputs: one already in use as a zero switch is listed under its own type and not under
        // the other.
        if (c.zeroType >= 0 && p.RadioGroup1->ItemIndex() != c.zeroType) {
            // The list follows the type when the step is shown again.
            Click(p.RadioGroup1, c.zeroType);
            p.PageControl1->ShowStep(p.Sivu12);
            p.PageControl1->ShowStep(p.Sivu14);
        }
        if (c.zero)
            Choose(p.NollakytkinCB, text(c.zero));
    }
    if (s == p.Sivu15)
        Tick(p.ZeroLedBoxes, c.zeroLeds);
    if (s == p.Sivu16 && c.offset >= 0)
        Click(p.SuuntaissiirtoRG, c.offset);
    if (s == p.Sivu17 && c.program)
        Choose(p.AikaohjelmatCB, text(c.program));
    if (s == p.Sivu18 && c.offsetSwitch)
        Choose(p.SSKytkinCB, text(c.offsetSwitch));
    if (s == p.Sivu19)
        Tick(p.SwitchLedBoxes, c.switchLeds);
}

struct PidFixture : BlockPageFixture<TPID_SaatoForm> {
    void Open(const QString& title = TPID_SaatoForm::Heating) {
        Make(QSize(490, 520));
        page->SetupFunctionPages("VO-07", &tables, title);
    }
    // Walks with Next to the finish, making the choices; the steps passed.
    QStringList Walk(const Choices& c = {}) {
        QStringList steps{StepName()};
        // The longest path in the flow table has 17 steps and so takes 16 presses; 25 is a bound
        // for a page that would go round in circles.
        for (int i = 0; i < 25 && Step() != page->Sivu12; ++i) {
            QWidget* s = Step();
            Act(*page, c);
            page->NextWizardPage();
            // Next was refused: the walk ends on this step and atFinish is not run. Callers check
            // for Sivu12 to notice it.
            if (Step() == s)
                break;
            steps << StepName();
        }
        if (Step() == page->Sivu12 && c.atFinish)
            c.atFinish(*page);
        return steps;
    }
    // Collects the names from the current step back to Sivu0, in the order passed. A step that
    // would not move repeats its name until the bound is reached, so the comparison with the
    // forward path fails.
    QStringList WalkBack() {
        QStringList steps{StepName()};
        for (int i = 0; i < 25 && Step() != page->Sivu0; ++i) {
            page->PrevWizardPage();
            steps << StepName();
        }
        return steps;
    }
};

// A compensator's program point to take the setpoint from.
void CompensatorOnO2(Tables& t) {
    // opoint[1] is O2; the non-zero 12 marks it as in use and comes back in the code as O2F12. It
    // has to be there before Open, because with no point in use the compensator button is disabled
    // and a walk could not choose it.
    t.opoint[1] = {"Menoveden as.arvo", 12};
}

// --- Flows ---

struct FlowCase {
    const char* label;
    // 0 behaves as current firmware, like 244; 243 is the last version without the offset and zero
    // switch steps.
    int version;
    Choices choices;
    const char* steps;
};

class PidFlowTest : public PidFixture, public ::testing::WithParamInterface<FlowCase> {};

// The way back is reversed and compared with the same text as the way forward, so a step passed in
// one direction and skipped in the other fails. Joining the names makes a failure print both paths
// whole.
TEST_P(PidFlowTest, NextAndPreviousWalkTheSameSteps) {
    const FlowCase& c = GetParam();
    context.version = c.version;
    CompensatorOnO2(tables);
    Open();
    EXPECT_FALSE(buttons.previous);
    const QStringList forward = Walk(c.choices);
    EXPECT_EQ(forward.join(' ').toStdString(), c.steps);
    ASSERT_EQ(Step(), page->Sivu12);
    EXPECT_FALSE(buttons.next);
    EXPECT_TRUE(buttons.ok);
    QStringList back = WalkBack();
    std::reverse(back.begin(), back.end());
    EXPECT_EQ(back.join(' ').toStdString(), c.steps);
    // Back from the finish enables Next again and leaves OK enabled.
    EXPECT_TRUE(buttons.next);
    EXPECT_TRUE(buttons.ok);
    EXPECT_FALSE(buttons.previous);
    EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join('|').toStdString();
}

// Step numbers are no guide to the order: Sivu12 is the finish, and Sivu16 comes before Sivu14. An
// alarm inserts Sivu6 to Sivu8 after Sivu5, and the setpoint choice inserts Sivu10 or Sivu13 after
// Sivu9. On current firmware an offset puts its own steps and then Sivu11 after Sivu16, and Sivu15
// appears when a zero switch is chosen. Firmware 243 goes from the setpoint steps straight to the
// finish.
INSTANTIATE_TEST_SUITE_P(
    Table, PidFlowTest,
    ::testing::Values(
        FlowCase{"current_fixed_no_offset",
                 0,
                 {},
                 "Sivu0 Sivu1 Sivu2 Sivu3 Sivu4 Sivu5 Sivu9 Sivu16 Sivu14 Sivu12"},
        FlowCase{"old_fixed", 243, {}, "Sivu0 Sivu1 Sivu2 Sivu3 Sivu4 Sivu5 Sivu9 Sivu12"},
        FlowCase{"old_alarm_compensator", 243, Choices{.alarm = true, .setpoint = FromCompensator},
                 "Sivu0 Sivu1 Sivu2 Sivu3 Sivu4 Sivu5 Sivu6 Sivu7 Sivu8 Sivu9 Sivu10 Sivu12"},
        FlowCase{"current_alarm_compensator_time_program_zero", 0,
                 Choices{.alarm = true, .setpoint = FromCompensator, .zero = "M6", .offset = 1},
                 "Sivu0 Sivu1 Sivu2 Sivu3 Sivu4 Sivu5 Sivu6 Sivu7 Sivu8 Sivu9 Sivu10 Sivu16 "
                 "Sivu17 Sivu11 Sivu14 Sivu15 Sivu12"},
        FlowCase{"current_potentiometer_switch", 244,
                 Choices{.setpoint = FromPotentiometer, .offset = 2},
                 "Sivu0 Sivu1 Sivu2 Sivu3 Sivu4 Sivu5 Sivu9 Sivu13 Sivu16 Sivu18 Sivu19 Sivu11 "
                 "Sivu14 Sivu12"},
        FlowCase{"current_fixed_program_and_switch_zero", 0, Choices{.zero = "M6", .offset = 3},
                 "Sivu0 Sivu1 Sivu2 Sivu3 Sivu4 Sivu5 Sivu9 Sivu16 Sivu17 Sivu18 Sivu19 Sivu11 "
                 "Sivu14 Sivu15 Sivu12"},
        FlowCase{"current_compensator_no_offset", 0, Choices{.setpoint = FromCompensator},
                 "Sivu0 Sivu1 Sivu2 Sivu3 Sivu4 Sivu5 Sivu9 Sivu10 Sivu16 Sivu14 Sivu12"}),
    [](const auto& info) { return std::string(info.param.label); });

// Both edges are checked: from 244 the button can be used, at 240 and 243 it is shown but
// disabled, and at 239 it is hidden.
TEST_F(PidFixture, PotentiometerSetpointOnlyOnCurrentFirmware) {
    CompensatorOnO2(tables);
    struct Case {
        int version;
        bool enabled, shown;
    };
    for (const Case& c : {Case{0, true, true}, Case{244, true, true}, Case{243, false, true},
                          Case{240, false, true}, Case{239, false, false}}) {
        context.version = c.version;
        Open();
        // The step must be on show first, since isVisible() is false for a widget whose step is
        // hidden.
        page->PageControl1->ShowStep(page->Sivu9);
        EXPECT_EQ(page->PotentiometriRB->isEnabled(), c.enabled) << c.version;
        EXPECT_EQ(page->PotentiometriRB->isVisible(), c.shown) << c.version;
        EXPECT_TRUE(page->KompensointiRB->isEnabled()) << c.version;
    }
    // Without a program point in use there is nothing to take the setpoint from.
    tables = Tables();
    Open();
    page->PageControl1->ShowStep(page->Sivu9);
    EXPECT_FALSE(page->KompensointiRB->isEnabled());
    EXPECT_EQ(page->KompensaattoriCB->count(), 0);
}

// --- Checks on Next ---

TEST_F(PidFixture, NextRefusesEmptyNames) {
    CompensatorOnO2(tables);
    Open();
    // A compensator setpoint and an offset by time program, so that Sivu10 and Sivu11 are part of
    // the path and have names to empty.
    Walk({.setpoint = FromCompensator, .offset = 1});
    ASSERT_EQ(Step(), page->Sivu12);
    struct Check {
        QWidget* step;
        QLineEdit* edit;
        QString message;
    };
    const std::vector<Check> checks = {
        {page->Sivu1, page->ToimintakokEdit, NameTheFunction},
        {page->Sivu2, page->OutputEdit, "Anna lähdölle nimi!"},
        {page->Sivu4, page->MittausInputEdit, NameTheInput},
        {page->Sivu10, page->KompensaattoriEdit, NameTheInput},
        {page->Sivu11, page->PotentiometriEdit, NameTheInput},
    };
    // Steps are jumped to directly. The emptied name must hold Next back with exactly one message,
    // and the restored text must let it through; restoring it also keeps one check from disturbing
    // the following ones.
    for (const Check& c : checks) {
        page->PageControl1->ShowStep(c.step);
        const QString kept = c.edit->text();
        c.edit->setText("");
        messages.texts.clear();
        page->NextWizardPage();
        EXPECT_EQ(Step(), c.step) << c.step->objectName().toStdString();
        EXPECT_EQ(messages.texts, QStringList{c.message}) << c.step->objectName().toStdString();
        c.edit->setText(kept);
        page->NextWizardPage();
        EXPECT_NE(Step(), c.step);
    }
}

TEST_F(PidFixture, NameStepsCopyNamesOn) {
    Open();
    EXPECT_EQ(page->ToimintakokEdit->text(), "PID-säätö");
    page->NextWizardPage();
    page->ToimintakokEdit->setText("Lattialämmitys");
    page->NextWizardPage();
    EXPECT_EQ(page->OutputEdit->text(), "Lattialämmitys");
    // The type step names the measurement after the type.
    page->NextWizardPage();
    Choose(page->MittaustyypitCB, "CO2");
    // A name entered while the type step is still showing is overwritten on leaving that step, so
    // this text must not survive.
    page->MittausInputEdit->setText("Oma nimi");
    page->NextWizardPage();
    EXPECT_EQ(page->MittausInputEdit->text(), "CO2 lähetin");
    // The LED steps take the switches' names.
    page->NollakytkinEdit->setText("Kesäkytkin");
    page->PageControl1->ShowStep(page->Sivu15);
    EXPECT_EQ(page->Edit2->text(), "Kesäkytkin");
    page->SSKytkinEdit->setText("Yökytkin");
    page->PageControl1->ShowStep(page->Sivu19);
    EXPECT_EQ(page->SSIndEdit->text(), "Yökytkin");
}

// --- Lists ---

TEST_F(PidFixture, OutputListIsTheFreeOutputsChosenAfresh) {
    tables.ysignal[0].usage = 28;
    Open();
    page->PageControl1->ShowStep(page->Sivu2);
    EXPECT_EQ(Items(page->OutputCB), QStringList{"Y2"});
    tables.ysignal[0].usage = 0;
    page->PageControl1->ShowStep(page->Sivu3);
    page->PageControl1->ShowStep(page->Sivu2);
    EXPECT_EQ(Items(page->OutputCB), (QStringList{"Y1", "Y2"}));
    Choose(page->OutputCB, "Y2");
    page->PageControl1->ShowStep(page->Sivu3);
    page->PageControl1->ShowStep(page->Sivu2);
    EXPECT_EQ(page->OutputCB->currentText(), "Y1");
    tables.ysignal[0].usage = tables.ysignal[1].usage = 28;
    page->PageControl1->ShowStep(page->Sivu3);
    page->PageControl1->ShowStep(page->Sivu2);
    EXPECT_EQ(Items(page->OutputCB), QStringList{"Ei vapaita Y-lähtöjä"});
}

// Six lists draw on the same measurement inputs. The walk gives them six different ones; then each
// list is shown in turn and must still have its own input selected and offer none of the other
// five, 30 pairs in all.
TEST_F(PidFixture, AnInputChosenOnOneListIsMissingFromTheOthers) {
    Open();
    Walk({.type = "0-10V",
          .input = "M1",
          .alarm = true,
          .ack = "M2",
          .setpoint = FromPotentiometer,
          .offsetPot = "M4",
          .setpointPot = "M3",
          .zero = "M6",
          .offset = 2,
          .offsetSwitch = "M7"});
    ASSERT_EQ(Step(), page->Sivu12);
    struct List {
        QWidget* step;
        QComboBox* combo;
        const char* chosen;
    };
    const std::vector<List> lists = {
        {page->Sivu4, page->MittausInputCB, "M1"},
        {page->Sivu8, page->HalKuittausInputCB, "M2"},
        {page->Sivu13, page->ASPotentiometriCB, "M3"},
        {page->Sivu11, page->PotentiometriCB, "M4"},
        {page->Sivu14, page->NollakytkinCB, "M6"},
        {page->Sivu18, page->SSKytkinCB, "M7"},
    };
    for (const List& l : lists) {
        page->PageControl1->ShowStep(l.step);
        EXPECT_EQ(l.combo->currentText(), l.chosen) << l.chosen;
        for (const List& other : lists) {
            // contains() compares whole items. The inputs have no names here, so an offered one
            // would read "M1" and not "M1 - " with a name after it.
            if (other.combo != l.combo) {
                EXPECT_FALSE(Items(l.combo).contains(other.chosen))
                    << other.chosen << " offered with " << l.chosen;
            }
        }
    }
}

// M3 belongs to the setpoint and M4 to the offset. Going back to a fixed setpoint empties the
// first list and its remembered choice at once, while M4 stays. The code therefore has M4F02 and
// Q1F01 for the offset and no M3F03.
TEST_F(PidFixture, FixedSetpointForgetsTheSetpointPotentiometerNotTheOffsetOne) {
    Open();
    Walk({.input = "M5",
          .setpoint = FromPotentiometer,
          .offsetPot = "M4",
          .setpointPot = "M3",
          .offset = 1});
    ASSERT_EQ(Step(), page->Sivu12);
    page->PageControl1->ShowStep(page->Sivu9);
    page->KiinteaRB->click();
    EXPECT_EQ(page->ASPotentiometriCB->count(), 0);
    EXPECT_TRUE(page->setpointPot->Remembered.isEmpty());
    EXPECT_EQ(page->PotentiometriCB->currentText(), "M4");
    // On to the time program, then straight to the finish: the offset is still built.
    page->NextWizardPage();
    page->NextWizardPage();
    ASSERT_EQ(Step(), page->Sivu17);
    page->PageControl1->ShowStep(page->Sivu12);
    PageBuild build;
    ASSERT_TRUE(page->BuildFunctionEntities(build)) << build.failure.toStdString();
    EXPECT_EQ(build.results[0].code, "CF03Y1F28M5F04M4F02Q1F01");
    // M3 is offered again to the other lists.
    page->PageControl1->ShowStep(page->Sivu14);
    EXPECT_TRUE(Items(page->NollakytkinCB).contains("M3"));
}

// M6 is in use with 43, the code of zero switch type 1, so it is offered under that type and not
// under type 0, whose code is 33. Clicking the type does not change the list yet; showing the step
// again does. M7 is free under both types, so the choice survives the refill.
TEST_F(PidFixture, ZeroSwitchListFollowsTheTypeWhenShownAndKeepsTheChoice) {
    tables.measure[5] = {"Vanha kytkin", "", 43};
    Open();
    page->PageControl1->ShowStep(page->Sivu14);
    EXPECT_EQ(page->NollakytkinCB->currentText(), NotInUse);
    EXPECT_FALSE(Items(page->NollakytkinCB).contains("M6 - Vanha kytkin"));
    Choose(page->NollakytkinCB, "M7");
    Click(page->RadioGroup1, 1);
    EXPECT_FALSE(Items(page->NollakytkinCB).contains("M6 - Vanha kytkin"));
    page->PageControl1->ShowStep(page->Sivu12);
    page->PageControl1->ShowStep(page->Sivu14);
    EXPECT_TRUE(Items(page->NollakytkinCB).contains("M6 - Vanha kytkin"));
    EXPECT_EQ(page->NollakytkinCB->currentText(), "M7");
}

// A point is listed when its use is not 0, whatever its name: O1 appears with an empty name, and
// O7 is missing although it has one. Choosing a point copies its name to the field, and
// SelectedCompensator keeps the whole item text, not just "O4".
TEST_F(PidFixture, CompensatorPointsAndTheirNames) {
    tables.opoint[0] = {"", 5};
    tables.opoint[3] = {"Kompensaattori", 12};
    tables.opoint[6] = {"Ei käytössä nyt", 0};
    Open();
    EXPECT_EQ(Items(page->KompensaattoriCB), (QStringList{"O1 - ", "O4 - Kompensaattori"}));
    EXPECT_EQ(page->KompensaattoriEdit->text(), "");
    Choose(page->KompensaattoriCB, "O4");
    EXPECT_EQ(page->KompensaattoriEdit->text(), "Kompensaattori");
    EXPECT_EQ(page->SelectedCompensator, "O4 - Kompensaattori");
}

// The three grids stand for the same LEDs, so a tick in one colours that LED in the others. LED 5
// is red from the start because it has a name.
TEST_F(PidFixture, LedColoursFollowTicksAcrossTheThreeGrids) {
    tables.led[4].name = "Hälytys";
    tables.relay[1] = {"Pumppu", "", 21};
    Open();
    for (IndicationGrid* grid : {page->AlarmLedBoxes, page->SwitchLedBoxes, page->ZeroLedBoxes})
        EXPECT_TRUE(grid->IsRed(5));
    EXPECT_FALSE(page->AlarmRelayBoxes->Box(2)->isEnabled());
    page->AlarmLedBoxes->Box(2)->click();
    EXPECT_TRUE(page->SwitchLedBoxes->IsRed(2));
    EXPECT_TRUE(page->ZeroLedBoxes->IsRed(2));
    // LED 2 now has two ticks, so clearing the alarm's tick must leave it red, in the alarm grid
    // too. It loses the colour when the zero switch's tick goes as well.
    page->ZeroLedBoxes->Box(2)->click();
    page->AlarmLedBoxes->Box(2)->click();
    EXPECT_TRUE(page->SwitchLedBoxes->IsRed(2)); // the zero switch still shows it
    EXPECT_TRUE(page->AlarmLedBoxes->IsRed(2));
    page->ZeroLedBoxes->Box(2)->click();
    EXPECT_FALSE(page->SwitchLedBoxes->IsRed(2));
    EXPECT_FALSE(page->AlarmLedBoxes->IsRed(2));
}

TEST_F(PidFixture, DefaultsAndTexts) {
    context.vxnet = true;
    Open(TPID_SaatoForm::Cooling);
    EXPECT_EQ(page->ToimintakokEdit->text(), "PID-säätö");
    EXPECT_EQ(page->HalIndEdit->text(), "Poikkeamahälytys");
    EXPECT_EQ(page->HalKuittausInputEdit->text(), "Poikkhäl.kuittaus");
    EXPECT_EQ(page->PotentiometriEdit->text(), "Suuntaissiirtopot.");
    EXPECT_EQ(page->MittausInputEdit->text(), "Ulkolämpötila");
    EXPECT_EQ(page->ASPotentiometriEdit->text(), "PID asetusarvopot.");
    EXPECT_EQ(page->NollakytkinEdit->text(), "PID nollakytkin");
    EXPECT_EQ(page->AikaohjelmatEdit->text(), "PID poikkeutus");
    EXPECT_EQ(page->SSKytkinEdit->text(), "PID poikkeutus");
    // The space at the end belongs to the heading text, here and in the next check; the comparison
    // is exact.
    EXPECT_EQ(page->Headings[page->Sivu2]->text(), "PID-säädön lähdön nimeäminen ja valinta. ");
    EXPECT_EQ(page->Headings[page->Sivu14]->text(), "0-tehon kytkimen käyttöönotto ja nimeäminen ");
    EXPECT_EQ(page->TitleLabels.size(), 20u);
    EXPECT_EQ(page->TitleLabels.front()->objectName(), "Label7");
    for (QLabel* title : page->TitleLabels)
        EXPECT_EQ(title->text(), "PID-SÄÄDIN, JÄÄHDYTYS");
    EXPECT_FALSE(page->HalytysCB->isChecked());
    EXPECT_TRUE(page->KiinteaRB->isChecked());
    EXPECT_EQ(page->SuuntaissiirtoRG->ItemIndex(), 0);
    EXPECT_EQ(page->RadioGroup1->ItemIndex(), 0);
    EXPECT_EQ(page->RajoitusRG->Item(1)->text(), "Ei rajoitusta");
    // Under VXnet no text message is sent and the routing cannot be changed.
    EXPECT_EQ(page->HalytysPrioriteettiRG->ItemIndex(), 0);
    EXPECT_FALSE(page->HalytysPrioriteettiRG->isEnabled());
    EXPECT_FALSE(page->RajoitusRG->isEnabled());
    // No program has a name yet, so the first one is offered as a new program.
    EXPECT_EQ(page->AikaohjelmatCB->currentText(), "Q1 - Uusi ohjelma");
}

// Follows the diagram along one long path. An element starts as Pending, is bold while its own
// step is shown, and ends as Included or LeftOut once that is settled. ElementCount as the bold
// element means that none is bold.
TEST_F(PidFixture, DiagramFollowsTheSteps) {
    using D = PidDiagram;
    Open();
    EXPECT_EQ(page->Diagram->Text(D::Measurement), "Mittaus");
    EXPECT_EQ(page->Diagram->Text(D::OffsetSwitch), "Poikkeutuskytkin");
    EXPECT_EQ(page->Diagram->Bold(), D::ElementCount);
    EXPECT_EQ(page->Diagram->StateOf(D::Output), D::Pending);
    page->NextWizardPage();
    page->NextWizardPage();
    EXPECT_EQ(page->Diagram->Bold(), D::Output);
    page->NextWizardPage();
    EXPECT_EQ(page->Diagram->Bold(), D::Measurement);
    EXPECT_EQ(page->Diagram->StateOf(D::Output), D::Included);
    EXPECT_EQ(page->Diagram->Text(D::Output), "PID-säätö");
    page->NextWizardPage();
    Choose(page->MittausInputCB, "M5");
    page->NextWizardPage();
    // "M5" says too little: the name, which the type step gave.
    EXPECT_EQ(page->Diagram->Text(D::Measurement), "Ulkolämpö, NTC10 (-50...+50C)");
    EXPECT_EQ(page->Diagram->Bold(), D::ElementCount);
    // With the alarm on, the next two presses show Sivu6 and Sivu7, where the diagram is hidden;
    // the third reaches Sivu8 and brings it back.
    page->HalytysCB->click();
    page->NextWizardPage();
    EXPECT_FALSE(page->Diagram->isVisible());
    page->NextWizardPage();
    EXPECT_FALSE(page->Diagram->isVisible());
    page->NextWizardPage();
    EXPECT_TRUE(page->Diagram->isVisible());
    EXPECT_EQ(page->Diagram->Bold(), D::Acknowledge);
    page->NextWizardPage(); // "Ei käytössä"
    EXPECT_EQ(page->Diagram->StateOf(D::Acknowledge), D::LeftOut);
    // A setpoint from a potentiometer leads to Sivu13 and rules out the compensator's point, which
    // is left out as soon as that step is shown.
    page->PotentiometriRB->click();
    page->NextWizardPage();
    EXPECT_EQ(page->Diagram->Bold(), D::SetpointPot);
    EXPECT_EQ(page->Diagram->StateOf(D::SetpointPoint), D::LeftOut);
    page->NextWizardPage();
    EXPECT_EQ(page->Diagram->StateOf(D::SetpointPot), D::Included);
    EXPECT_EQ(page->Diagram->StateOf(D::OffsetPot), D::Pending);
    // Item 2 asks for a switch and no time program, so the path goes to Sivu18, then Sivu19 for
    // its LEDs, and after that to Sivu11 for the potentiometer.
    Click(page->SuuntaissiirtoRG, 2);
    page->NextWizardPage();
    EXPECT_EQ(page->Diagram->Bold(), D::OffsetSwitch);
    page->NextWizardPage();
    page->NextWizardPage();
    EXPECT_EQ(page->Diagram->Bold(), D::OffsetPot);
    EXPECT_EQ(page->Diagram->StateOf(D::OffsetSwitch), D::Included);
    EXPECT_EQ(page->Diagram->Text(D::OffsetSwitch), "PID poikkeutus");
    page->NextWizardPage();
    page->NextWizardPage(); // no zero switch
    ASSERT_EQ(Step(), page->Sivu12);
    EXPECT_EQ(page->Diagram->StateOf(D::ZeroSwitch), D::LeftOut);
    EXPECT_EQ(page->Diagram->StateOf(D::OffsetPot), D::Included);

    // Old firmware leaves out what it cannot have from the start.
    context.version = 243;
    Open();
    for (D::Element e : {D::SetpointPot, D::OffsetPot, D::OffsetSwitch, D::ZeroSwitch})
        EXPECT_EQ(page->Diagram->StateOf(e), D::LeftOut) << e;
    EXPECT_EQ(page->Diagram->StateOf(D::Measurement), D::Pending);
}

// --- Builds ---

struct BuildCase {
    const char* label;
    int version;
    std::function<void(Tables&)> prepare;
    Choices choices;
    const char* code; // empty: the build fails with failure
    const char* failure = "";
    std::vector<std::pair<const char*, const char*>> names{}; // point, name
    const char* title = "PID-SÄÄDIN, LÄMMITYS";
    bool vxnet = false;
    bool alarmClock = false;
};

class PidBuildTest : public PidFixture, public ::testing::WithParamInterface<BuildCase> {};

// Turns a point such as "Y1" into its entry, ysignal[0], and returns the name held there. The
// number must be at least 1, as 0 would wrap the unsigned index. Letters without a case, such as O
// and B, give an empty text.
QString NameOf(const Tables& t, const QString& point) {
    const size_t n = static_cast<size_t>(point.mid(1).toInt() - 1);
    switch (point[0].toLatin1()) {
    case 'M':
        return t.measure[n].name;
    case 'Y':
        return t.ysignal[n].name;
    case 'Q':
        return t.timeprogram[n].name;
    case 'D':
        return t.led[n].name;
    case 'R':
        return t.relay[n].name;
    default:
        return {};
    }
}

TEST_P(PidBuildTest, BuildsTheEntity) {
    const BuildCase& c = GetParam();
    context.version = c.version;
    context.vxnet = c.vxnet;
    if (c.prepare)
        c.prepare(tables);
    Open(QString::fromUtf8(c.title));
    Walk(c.choices);
    ASSERT_EQ(Step(), page->Sivu12) << messages.texts.join('|').toStdString();
    PageBuild build;
    // A row without a code expects a refused build. The walk still has to reach the finish, since
    // a missing output or input does not stop Next; the build is where it shows.
    if (QString(c.code).isEmpty()) {
        EXPECT_FALSE(page->BuildFunctionEntities(build));
        EXPECT_EQ(build.failure, QString::fromUtf8(c.failure));
        EXPECT_EQ(build.count, 0);
        return;
    }
    ASSERT_TRUE(page->BuildFunctionEntities(build)) << build.failure.toStdString();
    EXPECT_EQ(build.count, 1);
    EXPECT_EQ(build.results[0].code, c.code);
    EXPECT_EQ(build.results[0].shortName, "VO-07");
    EXPECT_EQ(build.results[0].longName, "PID-säätö");
    // The row with a bus measurement comes through here too, so this page is expected to give no
    // bus reminder.
    EXPECT_TRUE(build.notices.isEmpty()) << build.notices.join('|').toStdString();
    EXPECT_EQ(build.alarmClock, c.alarmClock);
    for (const auto& [point, name] : c.names)
        EXPECT_EQ(NameOf(tables, point), QString::fromUtf8(name)) << point;
    // The model reads the entities of current firmware; an old one without its block is
    // stored and sent as it is.
    if (page->CurrentFirmware())
        ExpectParsesBack(build.results[0]);
}

// Heating turns this into CF03, Y1F28 for the output, M5F04 for the measurement, A5F09 for the
// alarm with routing 5, D2 for its LED, M3F61 for the button and O2F12 for the compensator's
// point. Firmware 243 gets the same chain without the CF part and with Y1F01 for the output.
const Choices kExample{.input = "M5",
                       .alarm = true,
                       .alarmLeds = {2},
                       .ack = "M3",
                       .setpoint = FromCompensator,
                       .compensator = "O2"};
// Cooling gives CF30 and needs this exact text; the row with the same words in lower case gets
// CF03, the heating code.
const char* const kCooling = "PID-SÄÄDIN, JÄÄHDYTYS";
const char* const kHeating = "PID-SÄÄDIN, LÄMMITYS";

// The offset adds M4F02 for its potentiometer, then a Q point with F01 for a time program, then
// M2F65 and its LEDs for a switch. A setpoint potentiometer is F03, and a zero switch is F33 for
// type 0 or F43 for type 1. Routing without the restriction is ten higher, 3 giving A13, except
// that 0 stays 0. Name fields emptied at the finish get a default in the build: "Poikkeamahälytys"
// for the alarm's points, "Led indikointi" for the switch LEDs.
INSTANTIATE_TEST_SUITE_P(
    Table, PidBuildTest,
    ::testing::Values(
        BuildCase{"current_example",
                  0,
                  CompensatorOnO2,
                  kExample,
                  "CF03Y1F28M5F04A5F09D2M3F61O2F12",
                  "",
                  {{"Y1", "PID-säätö"},
                   {"M5", "Ulkolämpö, NTC10 (-50...+50C)"},
                   {"D2", "Poikkeamahälytys"},
                   {"M3", "Poikkhäl.kuittaus"}}},
        BuildCase{"old_example_243", 243, CompensatorOnO2, kExample,
                  "Y1F01M5F04A5F09D2M3F61O2F12"},
        BuildCase{"cooling_current", 244, {}, Choices{.input = "M5"}, "CF30Y1F28M5F04", "", {},
                  kCooling},
        BuildCase{"other_title_is_heating", 0, {}, Choices{.input = "M5"}, "CF03Y1F28M5F04", "",
                  {}, "PID-säädin, jäähdytys"},
        BuildCase{"routing_3_unrestricted", 0, {},
                  Choices{.input = "M5", .alarm = true, .routing = 3, .unrestricted = true},
                  "CF03Y1F28M5F04A13F09"},
        BuildCase{"routing_0_unrestricted", 0, {},
                  Choices{.input = "M5", .alarm = true, .routing = 0, .unrestricted = true},
                  "CF03Y1F28M5F04A0F09"},
        BuildCase{"vxnet_sends_no_message", 0, {},
                  Choices{.input = "M5", .alarm = true, .routing = 3, .unrestricted = true},
                  "CF03Y1F28M5F04A0F09", "", {}, kHeating, true},
        BuildCase{"routing_7_asks_for_the_alarm_clock", 0, {},
                  Choices{.input = "M5", .alarm = true, .routing = 7}, "CF03Y1F28M5F04A7F09", "",
                  {}, kHeating, false, true},
        BuildCase{"alarm_relay_with_empty_name",
                  0,
                  {},
                  Choices{.input = "M5",
                          .alarm = true,
                          .alarmLeds = {1, 4},
                          .alarmRelays = {3},
                          .atFinish = [](TPID_SaatoForm& p) { p.HalIndEdit->setText(""); }},
                  "CF03Y1F28M5F04A5F09D1D4R3",
                  "",
                  {{"D1", "Poikkeamahälytys"},
                   {"D4", "Poikkeamahälytys"},
                   {"R3", "Poikkeamahälytys"}}},
        BuildCase{"offset_switch_without_time_program",
                  0,
                  {},
                  Choices{.input = "M5",
                          .offsetPot = "M4",
                          .offset = 2,
                          .offsetSwitch = "M2",
                          .switchLeds = {6}},
                  "CF03Y1F28M5F04M4F02M2F65D6",
                  "",
                  {{"M4", "Suuntaissiirtopot."},
                   {"M2", "PID poikkeutus"},
                   {"D6", "PID poikkeutus"}}},
        BuildCase{"offset_time_program_and_switch_empty_led_name",
                  0,
                  {},
                  Choices{.input = "M5",
                          .offsetPot = "M4",
                          .offset = 3,
                          .offsetSwitch = "M2",
                          .switchLeds = {1},
                          .atFinish = [](TPID_SaatoForm& p) { p.SSIndEdit->setText(""); }},
                  "CF03Y1F28M5F04M4F02Q1F01M2F65D1",
                  "",
                  {{"Q1", "PID poikkeutus"}, {"D1", "Led indikointi"}}},
        BuildCase{"named_time_program_keeps_its_name",
                  0,
                  [](Tables& t) { t.timeprogram[1] = {"Toimisto", 1}; },
                  Choices{.input = "M5", .offsetPot = "M4", .offset = 1, .program = "Q2"},
                  "CF03Y1F28M5F04M4F02Q2F01",
                  "",
                  {{"Q2", "Toimisto"}}},
        BuildCase{"potentiometer_setpoint_and_closing_zero_switch",
                  0,
                  {},
                  Choices{.input = "M5",
                          .setpoint = FromPotentiometer,
                          .setpointPot = "M3",
                          .zeroType = 1,
                          .zero = "M6",
                          .zeroLeds = {3}},
                  "CF03Y1F28M5F04M3F03M6F43D3",
                  "",
                  {{"M3", "PID asetusarvopot."},
                   {"M6", "PID nollakytkin"},
                   {"D3", "PID nollakytkin"}}},
        BuildCase{"zero_switch_led_with_empty_name",
                  0,
                  {},
                  Choices{.input = "M5",
                          .zero = "M6",
                          .zeroLeds = {8},
                          .atFinish = [](TPID_SaatoForm& p) { p.Edit2->setText(""); }},
                  "CF03Y1F28M5F04M6F33D8",
                  "",
                  {{"D8", "Led indikointi"}}},
        BuildCase{"bus_measurement_without_reminder", 0, {},
                  Choices{.input = "Ulkolämpö väylältä"}, "CF03Y1F28B1F04"},
        BuildCase{"no_free_output", 0,
                  [](Tables& t) { t.ysignal[0].usage = t.ysignal[1].usage = 28; },
                  Choices{.input = "M5"}, "", "Ei vapaita Y-lähtöjä, toimintoa ei voida tehdä"},
        BuildCase{"no_input_for_the_setpoint_potentiometer", 0,
                  [](Tables& t) {
                      // Takes the measurement inputs away as a group, so the row measures from the
                      // bus instead. The controller then has its measurement, and it is the
                      // setpoint potentiometer that finds no input.
                      for (Tables::MEASURE& m : t.measure)
                          m.usage = 64;
                  },
                  Choices{.input = "Ulkolämpö väylältä", .setpoint = FromPotentiometer}, "",
                  "Ei vapaita mittaustuloja, toimintoa ei voida tehdä"}),
    [](const auto& info) { return std::string(info.param.label); });

// Walks the wizard's PID page with the alarm routed to the alarm clock and a new time program
// for the offset, then presses "Valmis".
void MakeThroughWizard(TWizardConfigForm& wizard, const Choices& c) {
    wizard.show();
    wizard.RxTreeView->setCurrentItem(wizard.LeafItem(602));
    wizard.RxTreeViewMouseDown();
    auto* p = qobject_cast<TPID_SaatoForm*>(wizard.LivePage());
    // ASSERT macros return from the function they stand in, which must be void; the calling test
    // carries on after them.
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 25 && p->PageControl1->ActivePage() != p->Sivu12; ++i) {
        Act(*p, c);
        // Pressed on the wizard's own button, where the fixture's Walk calls the page. A refused
        // Next uses up the rounds and is caught by the check after the loop.
        wizard.NextBtn->click();
    }
    ASSERT_EQ(p->PageControl1->ActivePage(), p->Sivu12);
    if (c.atFinish)
        c.atFinish(*p);
    wizard.WizardOKBtn->click();
}

// The alarm clock takes an unnamed program; the offset's new program is named in the same
// build, even when its name was emptied, so the two never share one.
TEST_F(PidFixture, AlarmClockNeverTakesTheOffsetsProgram) {
    // P1 to P8 are named and in use, which leaves Q9 as the program offered for the offset. Once
    // the offset has it, nothing remains for the clock that routing 7 asks for.
    for (int i = 0; i < 8; ++i)
        tables.timeprogram[static_cast<size_t>(i)] = {QStringLiteral("P%1").arg(i + 1), 5};
    const Choices choices{.input = "M5",
                          .alarm = true,
                          .routing = 7,
                          .offsetPot = "M4",
                          .offset = 1,
                          .atFinish = [](TPID_SaatoForm& p) {
                              EXPECT_EQ(p.AikaohjelmatCB->currentText(), "Q9 - Uusi ohjelma");
                              p.AikaohjelmatEdit->setText("");
                          }};
    {
        TWizardConfigForm wizard(context);
        wizard.Init("VO-07", &tables);
        MakeThroughWizard(wizard, choices);
        EXPECT_EQ(messages.texts, QStringList{"Vapaata aikaohjelmaa ei ole hälytyskellolle, "
                                              "toimintoa ei voida tehdä"});
        // A failed build keeps the wizard open with its staged tables equal to the originals, so
        // no name from the attempt remains in them.
        EXPECT_TRUE(wizard.isVisible());
        EXPECT_TRUE(SamePoints(wizard.StagedTables(), tables));
    }
    // With another program free the clock takes that one.
    tables.timeprogram[0] = {};
    messages.texts.clear();
    TWizardConfigForm wizard(context);
    wizard.Init("VO-07", &tables);
    // The choices are the same but for the finish, which now finds Q1 on offer: the freed program
    // is the first without a name.
    Choices first = choices;
    first.atFinish = [](TPID_SaatoForm& p) {
        EXPECT_EQ(p.AikaohjelmatCB->currentText(), "Q1 - Uusi ohjelma");
        p.AikaohjelmatEdit->setText("");
    };
    MakeThroughWizard(wizard, first);
    EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join('|').toStdString();
    EXPECT_FALSE(wizard.isVisible());
    WizardResults results{};
    int count = 0;
    ASSERT_TRUE(wizard.GetResults(results, count));
    EXPECT_EQ(results[0].code, "CF03Y1F28M5F04A7F09M4F02Q1F01");
    EXPECT_TRUE(wizard.AlarmClockRequested());
    // The new names are found in the wizard's staged tables. With Q1 named there, the clock's
    // place is program 9, counted from 1, the same Q9 that the first attempt gave to the offset.
    EXPECT_EQ(wizard.StagedTables().timeprogram[0].name, "PID poikkeutus");
    EXPECT_EQ(FindAlarmClockPlace({}, wizard.StagedTables()).program, 9);
}

} // namespace
