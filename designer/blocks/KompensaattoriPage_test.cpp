/*
 * Drives the compensator and P-control wizard pages step by step, as a user would, and checks the
 * route taken, the refusals, the list contents, the diagram and the entity built at the end. A
 * test first sets the context and tables, then Open makes the form for a title, Walk presses Next
 * while making a set of Choices, and the page, the collected messages or the build result is
 * inspected. Context and tables belong to the fixture, not to the page, so a second Open in the
 * same test starts a new page on the tables as they stand. Two case tables feed parameterised
 * tests, one comparing step names in both directions and one comparing the built code.
 */
#include "designer/blocks/TKompensaattoriForm.h"
#include "designer/creation/PageTesting.h"

using namespace designer;
using namespace designer::testing;

namespace {

// What the user does on the steps; each is done when its step is shown.
struct Choices {
    // In this struct -1, null and an empty list mean that Walk touches nothing, so what the page
    // itself preselects stays in force. An index of 0 is a real choice and clicks the first item.
    int outputType = -1;               // Sivu2
    const char* output = nullptr;      // Sivu2p1
    int unit = -1;                     // Sivu3
    const char* type = nullptr;        // Sivu5p1
    const char* input = nullptr;       // Sivu5
    const char* pot = nullptr;         // Sivu6
    int shift = -1;                    // Sivu7
    const char* program = nullptr;     // Sivu8
    const char* shiftSwitch = nullptr; // Sivu9
    // LED numbers count from 1, as in D1. Walk clicks each box once and a click toggles, so a
    // number listed twice ends up unticked.
    std::vector<int> switchLeds{};     // Sivu9p1
    // Shares its step with zero and is applied before it.
    int zeroType = -1;                 // Sivu11
    const char* zero = nullptr;
    // Takes effect only when the route passes Sivu12, which needs a zero switch to be in use;
    // otherwise the numbers are silently ignored.
    std::vector<int> zeroLeds{}; // Sivu12
};

// Adds opening by title and walking in both directions to the shared page fixture. Both forms are
// handled through their common TCompensatorPages type, so the tests can treat them alike.
struct CompensatorFixture : BlockPageFixture<TCompensatorPages> {
    // Only the exact title "KOMPENSAATTORI" gives the compensator form; any other title gives the
    // P-control form. The context's version and the tables' starting contents must be set before
    // this call, since the page is set up here.
    void Open(const QString& title) {
        if (title == "KOMPENSAATTORI")
            Make<TKompensaattoriForm>(QSize(490, 520));
        else
            Make<TPKompensaattoriForm>(QSize(490, 520));
        // The page gets the address of the fixture's tables, so a usage changed after Open still
        // shows when a list is filled again.
        page->SetupFunctionPages("VO-04", &tables, title);
    }
    // Uses click() so that the button's clicked signal is emitted, as when the user presses it.
    static void Click(RadioGroup* group, int item) { group->Item(item)->click(); }

    // Walks with Next to the finish, making the choices; the steps passed.
    QStringList Walk(const Choices& c = {}) {
        // Begins with the step now showing, so a walk may also start midway, as the diagram test
        // does.
        QStringList steps{StepName()};
        TCompensatorPages* p = page.get();
        // The longest route in the flow table has 15 steps, which is 14 moves, so 20 is enough for
        // a full walk and still ends the loop if the pages start going round in a circle.
        for (int i = 0; i < 20 && Step() != p->Sivu10; ++i) {
            // Remembered before Next, both to decide which choice applies and to notice afterwards
            // that the page did not move.
            QWidget* s = Step();
            if (s == p->Sivu2 && c.outputType >= 0)
                Click(p->LahdonTyyppiRG, c.outputType);
            if (s == p->Sivu2p1 && c.output)
                Choose(p->OutputCB, QString::fromUtf8(c.output));
            if (s == p->Sivu3 && c.unit >= 0)
                Click(p->OutputFunktioRG, c.unit);
            if (s == p->Sivu5p1 && c.type)
                Choose(p->MittaustyypitCB, QString::fromUtf8(c.type));
            if (s == p->Sivu5 && c.input)
                Choose(p->MittausInputCB, QString::fromUtf8(c.input));
            if (s == p->Sivu6 && c.pot)
                Choose(p->PotentiometriCB, QString::fromUtf8(c.pot));
            if (s == p->Sivu7 && c.shift >= 0)
                Click(p->SuuntaissiirtoRG, c.shift);
            if (s == p->Sivu8 && c.program)
                Choose(p->AikaohjelmatCB, QString::fromUtf8(c.program));
            if (s == p->Sivu9 && c.shiftSwitch)
                Choose(p->SSKytkinCB, QString::fromUtf8(c.shiftSwitch));
            if (s == p->Sivu9p1)
                for (int n : c.switchLeds)
                    p->SwitchLedBoxes->Box(n)->click();
            // The type is clicked before the switch is picked, so the choice from the list is the
            // last one made on this step.
            if (s == p->Sivu11) {
                if (c.zeroType >= 0)
                    Click(p->RadioGroup1, c.zeroType);
                if (c.zero)
                    Choose(p->NollakytkinCB, QString::fromUtf8(c.zero));
            }
            if (s == p->Sivu12)
                for (int n : c.zeroLeds)
                    p->ZeroLedBoxes->Box(n)->click();
            // Choices for the step must be in place by now, because Next both checks the step's
            // fields and picks the following step from them. With shift 1, for example, Sivu7 is
            // followed by Sivu8, with shift 2 by Sivu9.
            p->NextWizardPage();
            // An unchanged step means Next was refused. The list then ends with the refusing step,
            // named once, and a caller that needs the finish has to check Step() itself.
            if (Step() == s)
                break;
            steps << StepName();
        }
        return steps;
    }
    // Makes no choices, so the way back depends on what the forward walk left on the page. The
    // names come in the order visited, finish first, and the caller reverses them to compare.
    QStringList WalkBack() {
        QStringList steps{StepName()};
        // There is no check for a step that stays put: its name would be repeated until the limit
        // of 20, which makes the comparison fail instead of hanging.
        for (int i = 0; i < 20 && Step() != page->Sivu0; ++i) {
            page->PrevWizardPage();
            steps << StepName();
        }
        return steps;
    }
};

// --- Flows ---

struct FlowCase {
    // Becomes the last part of the test's name, so it must be unique within the table and hold
    // only letters, digits and underscores.
    const char* label;
    const char* title;
    int version;
    Choices choices;
    // Step names in the order visited, separated by single spaces, from Sivu0 to the finish. The
    // comparison is on the whole joined string.
    const char* forward;
    const char* backward = nullptr; // reversed; the forward steps when null
};

class CompensatorFlowTest : public CompensatorFixture,
                            public ::testing::WithParamInterface<FlowCase> {};

TEST_P(CompensatorFlowTest, NextAndPreviousWalkTheSameSteps) {
    const FlowCase& c = GetParam();
    // Set before Open because the set of steps depends on it: the compensator passes Sivu6 with
    // version 0 but not with 235.
    context.version = c.version;
    Open(QString::fromUtf8(c.title));
    EXPECT_FALSE(buttons.previous);
    const QStringList forward = Walk(c.choices);
    EXPECT_EQ(forward.join(' ').toStdString(), c.forward);
    // Stops the test here if the walk was cut short, since going back from another step would only
    // add misleading failures.
    ASSERT_EQ(Step(), page->Sivu10);
    EXPECT_FALSE(buttons.next);
    EXPECT_TRUE(buttons.ok);
    QStringList back = WalkBack();
    std::reverse(back.begin(), back.end());
    EXPECT_EQ(back.join(' ').toStdString(), c.backward ? c.backward : c.forward);
    // Back at the first step the buttons must be as they were at the start, which shows that the
    // finish did not leave Next disabled.
    EXPECT_TRUE(buttons.next);
    EXPECT_FALSE(buttons.previous);
    // Covers both directions: a valid route must not bring up a single message.
    EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join('|').toStdString();
}

// Must stay equal to the literal compared in Open; otherwise these cases would run on the
// P-control form.
const char* const kCompensator = "KOMPENSAATTORI";
const char* const kHeating = "P-SÄÄDIN, LÄMMITYS";

// Rows differ in the few things that bend the route. Shift 1 adds Sivu8, 2 adds Sivu9 and Sivu9p1,
// and 3 adds all three. On P-control, leaving out the potentiometer also skips Sivu7, and Sivu11
// appears with version 244 but not 242. P-control preselects a zero switch, so a row there without
// .zero passes Sivu12, and "Ei" is needed to leave that step out. The compensator preselects none,
// so its rows need a named input such as "M6" to reach Sivu12.
INSTANTIATE_TEST_SUITE_P(
    Table, CompensatorFlowTest,
    ::testing::Values(
        FlowCase{"compensator_235_defaults",
                 kCompensator,
                 235,
                 {},
                 "Sivu0 Sivu1 Sivu2 Sivu2p1 Sivu5p1 Sivu5 Sivu7 Sivu11 Sivu10"},
        FlowCase{"compensator_0_defaults",
                 kCompensator,
                 0,
                 {},
                 "Sivu0 Sivu1 Sivu2 Sivu2p1 Sivu5p1 Sivu5 Sivu6 Sivu7 Sivu11 Sivu10"},
        FlowCase{"compensator_0_program_point_both_shifts_zero", kCompensator, 0,
                 Choices{.outputType = 1, .shift = 3, .zero = "M6"},
                 "Sivu0 Sivu1 Sivu2 Sivu2p1 Sivu3 Sivu5p1 Sivu5 Sivu6 Sivu7 Sivu8 Sivu9 Sivu9p1 "
                 "Sivu11 Sivu12 Sivu10"},
        FlowCase{"compensator_235_time_program", kCompensator, 235, Choices{.shift = 1},
                 "Sivu0 Sivu1 Sivu2 Sivu2p1 Sivu5p1 Sivu5 Sivu7 Sivu8 Sivu11 Sivu10"},
        FlowCase{"compensator_235_switch", kCompensator, 235, Choices{.shift = 2},
                 "Sivu0 Sivu1 Sivu2 Sivu2p1 Sivu5p1 Sivu5 Sivu7 Sivu9 Sivu9p1 Sivu11 Sivu10"},
        FlowCase{"p_242_without_potentiometer",
                 kHeating,
                 242,
                 {},
                 "Sivu0 Sivu1 Sivu2 Sivu2p1 Sivu5p1 Sivu5 Sivu6 Sivu10"},
        FlowCase{"p_242_potentiometer_switch", kHeating, 242, Choices{.pot = "M4", .shift = 2},
                 "Sivu0 Sivu1 Sivu2 Sivu2p1 Sivu5p1 Sivu5 Sivu6 Sivu7 Sivu9 Sivu9p1 Sivu10"},
        FlowCase{"p_242_potentiometer_no_shift", kHeating, 242, Choices{.pot = "M4"},
                 "Sivu0 Sivu1 Sivu2 Sivu2p1 Sivu5p1 Sivu5 Sivu6 Sivu7 Sivu10"},
        FlowCase{"p_244_without_potentiometer", kHeating, 244, Choices{.zero = "Ei"},
                 "Sivu0 Sivu1 Sivu2 Sivu2p1 Sivu5p1 Sivu5 Sivu6 Sivu11 Sivu10"},
        FlowCase{"p_244_program_point_potentiometer_time_program_zero", kHeating, 244,
                 Choices{.outputType = 1, .pot = "M4", .shift = 1},
                 "Sivu0 Sivu1 Sivu2 Sivu3 Sivu5p1 Sivu5 Sivu6 Sivu7 Sivu8 Sivu11 Sivu12 Sivu10",
                 // Back from the unit step passes the output list that Next skipped.
                 "Sivu0 Sivu1 Sivu2 Sivu2p1 Sivu3 Sivu5p1 Sivu5 Sivu6 Sivu7 Sivu8 Sivu11 Sivu12 "
                 "Sivu10"},
        FlowCase{"p_244_potentiometer_both_shifts", kHeating, 244,
                 Choices{.pot = "M4", .shift = 3, .zero = "Ei"},
                 "Sivu0 Sivu1 Sivu2 Sivu2p1 Sivu5p1 Sivu5 Sivu6 Sivu7 Sivu8 Sivu9 Sivu9p1 Sivu11 "
                 "Sivu10"}),
    [](const auto& info) { return std::string(info.param.label); });

// --- Checks on Next ---

TEST_F(CompensatorFixture, NextRefusesEmptyNamesWhereTheyAreTyped) {
    // The test sets no version and goes through the steps by hand, because each refusal has to be
    // provoked and then corrected before the next step can be reached.
    Open(kCompensator);
    page->NextWizardPage();
    page->ToimintakokEdit->setText("");
    page->NextWizardPage();
    EXPECT_EQ(Step(), page->Sivu1);
    // Compares the whole list, so it also proves that the first Next, from Sivu0, gave no message.
    EXPECT_EQ(messages.texts, QStringList{NameTheFunction});
    page->ToimintakokEdit->setText("Lämmitys");
    page->NextWizardPage();
    page->OutputEdit->setText("");
    page->NextWizardPage();
    EXPECT_EQ(Step(), page->Sivu2);
    EXPECT_EQ(messages.texts.last(), "Anna lähdölle nimi!");
    page->OutputEdit->setText("Lähtö");
    // Three moves: from Sivu2 to the output list, the measurement type and then the input step.
    // None of them may refuse, or the assertion below stops the test.
    page->NextWizardPage();
    page->NextWizardPage();
    page->NextWizardPage();
    ASSERT_EQ(Step(), page->Sivu5);
    page->MittausInputEdit->setText("");
    page->NextWizardPage();
    EXPECT_EQ(Step(), page->Sivu5);
    EXPECT_EQ(messages.texts.last(), NameTheInput);
    page->MittausInputEdit->setText("Ulko");
    page->NextWizardPage();
    ASSERT_EQ(Step(), page->Sivu6);
    // An empty potentiometer name is refused only with a potentiometer, here where it is typed.
    page->PotentiometriEdit->setText("");
    page->NextWizardPage();
    EXPECT_EQ(Step(), page->Sivu7);
    // Returns to the potentiometer step with its name still empty, so that the same empty name can
    // be tried with a potentiometer chosen.
    page->PrevWizardPage();
    Choose(page->PotentiometriCB, "M4");
    // Emptied again after the choice, so that the field is certainly empty when Next is pressed,
    // whatever choosing an input does to it.
    page->PotentiometriEdit->setText("");
    // Cleared so that the comparison below sees just the message from this one press.
    messages.texts.clear();
    page->NextWizardPage();
    EXPECT_EQ(Step(), page->Sivu6);
    EXPECT_EQ(messages.texts, QStringList{NameTheInput});
    page->PotentiometriEdit->setText("Pot");
    page->NextWizardPage();
    // Item 3 brings both the time program step and the switch step into the route, so both of
    // their names can be tested in one pass.
    Click(page->SuuntaissiirtoRG, 3);
    page->NextWizardPage();
    ASSERT_EQ(Step(), page->Sivu8);
    page->AikaohjelmatEdit->setText("");
    page->NextWizardPage();
    EXPECT_EQ(messages.texts.last(), "Anna aikaohjelmalle nimi!");
    page->AikaohjelmatEdit->setText("Yö");
    page->NextWizardPage();
    ASSERT_EQ(Step(), page->Sivu9);
    page->SSKytkinEdit->setText("");
    page->NextWizardPage();
    EXPECT_EQ(Step(), page->Sivu9);
    page->SSKytkinEdit->setText("Kytkin");
    page->NextWizardPage();
    // The switch's LED step no longer asks for the potentiometer's name.
    page->PotentiometriEdit->setText("");
    messages.texts.clear();
    page->NextWizardPage();
    EXPECT_EQ(Step(), page->Sivu11);
    EXPECT_TRUE(messages.texts.isEmpty());
}

// --- Lists ---

TEST_F(CompensatorFixture, OutputsAreTheFreeOnesOfTheChosenKind) {
    // Table index 0 is point number 1. These lines therefore take Y1, O1 and O3, leaving Y2 as the
    // one free Y output and O2 as the first free O point.
    tables.ysignal[0].usage = 28;
    tables.opoint[0].usage = 5;
    tables.opoint[2].usage = 5;
    Open(kCompensator);
    Walk({.output = "Y2"});
    page->PageControl1->ShowStep(page->Sivu2p1);
    EXPECT_EQ(Items(page->OutputCB), QStringList{"Y2"});
    // Changing the kind refills the list at once, without leaving the step. O1 and O3 are gone, 13
    // points remain and the first free one is selected.
    Click(page->LahdonTyyppiRG, 1);
    EXPECT_EQ(Items(page->OutputCB).size(), 13);
    EXPECT_EQ(page->OutputCB->currentText(), "O2");
    // Takes the last Y output while the page is open. The click below has to read the tables anew,
    // and the list then holds a single text saying that nothing is free.
    tables.ysignal[1].usage = 28;
    Click(page->LahdonTyyppiRG, 0);
    EXPECT_EQ(Items(page->OutputCB), QStringList{"Ei vapaita Y-lähtöjä"});
}

TEST_F(CompensatorFixture, AnInputChosenOnOneListIsMissingFromTheOthers) {
    Open(kCompensator);
    // Gives the four input lists four different points, M3, M4, M2 and M1, so each list can be
    // checked against the other three.
    Walk({.type = "0-10V",
          .input = "M3",
          .pot = "M4",
          .shift = 2,
          .shiftSwitch = "M2",
          .zero = "M1"});
    // Reads the list at the moment of the call, so it has to be used after the step in question
    // has been shown.
    auto offered = [&](QComboBox* combo, const char* item) { return Items(combo).contains(item); };
    page->PageControl1->ShowStep(page->Sivu5);
    // The list's own choice must survive: a point is hidden from the other lists, not from the one
    // where it was chosen.
    EXPECT_EQ(page->MittausInputCB->currentText(), "M3");
    for (const char* other : {"M4", "M2", "M1"})
        EXPECT_FALSE(offered(page->MittausInputCB, other)) << other;
    page->PageControl1->ShowStep(page->Sivu6);
    EXPECT_EQ(page->PotentiometriCB->currentText(), "M4");
    for (const char* other : {"M3", "M2", "M1"})
        EXPECT_FALSE(offered(page->PotentiometriCB, other)) << other;
    page->PageControl1->ShowStep(page->Sivu9);
    EXPECT_EQ(page->SSKytkinCB->currentText(), "M2");
    for (const char* other : {"M3", "M4", "M1"})
        EXPECT_FALSE(offered(page->SSKytkinCB, other)) << other;
    page->PageControl1->ShowStep(page->Sivu11);
    EXPECT_EQ(page->NollakytkinCB->currentText(), "M1");
    for (const char* other : {"M3", "M4", "M2"})
        EXPECT_FALSE(offered(page->NollakytkinCB, other)) << other;
}

TEST_F(CompensatorFixture, ZeroSwitchDefaultDiffers) {
    Open(kCompensator);
    page->PageControl1->ShowStep(page->Sivu11);
    EXPECT_EQ(page->NollakytkinCB->currentText(), NotInUse);
    EXPECT_EQ(page->NollakytkinEdit->text(), "0-tehon kytkin");
    // A name on index 0 rules out M1, so the P-control form has to move on to M2. It is set before
    // the second Open, after the compensator part has been checked.
    tables.measure[0].name = "Pumppu";
    tables.measure[0].usage = 33;
    Open(kHeating);
    page->PageControl1->ShowStep(page->Sivu11);
    EXPECT_EQ(page->NollakytkinCB->currentText(), "M2"); // the first without a name
    // The preselected input is only a default; the entry for no switch is still offered first.
    EXPECT_EQ(page->NollakytkinCB->itemText(0), NotInUse);
}

TEST_F(CompensatorFixture, ChoosingTimeProgramForgetsTheSwitch) {
    Open(kCompensator);
    page->PageControl1->ShowStep(page->Sivu9);
    Choose(page->SSKytkinCB, "M3");
    // Confirms that there is something to forget, since otherwise the empty value checked below
    // would prove nothing.
    EXPECT_EQ(page->shiftSwitch->Remembered, "M3");
    page->PageControl1->ShowStep(page->Sivu7);
    // Item 1 is the time program alone. Dropping the remembered switch matters because a chosen
    // input is withheld from the other lists.
    Click(page->SuuntaissiirtoRG, 1);
    EXPECT_TRUE(page->shiftSwitch->Remembered.isEmpty());
    EXPECT_EQ(page->SSKytkinCB->count(), 0);
}

TEST_F(CompensatorFixture, LedColoursAreKeptOnceOnTheCompensatorAndFollowTicksOnPControl) {
    // Index 3 is LED 4. Its name is set before Open and makes box 4 red from the start.
    tables.led[3].name = "Hälytys";
    Open(kCompensator);
    EXPECT_TRUE(page->SwitchLedBoxes->IsRed(4));
    EXPECT_TRUE(page->ZeroLedBoxes->IsRed(4));
    page->SwitchLedBoxes->Box(2)->click();
    // On the compensator a tick in one set of boxes leaves the colours of the other as they were
    // when the page was opened.
    EXPECT_FALSE(page->ZeroLedBoxes->IsRed(2));

    Open(kHeating);
    EXPECT_TRUE(page->ZeroLedBoxes->IsRed(4));
    // The same box is clicked twice on P-control: the tick turns LED 2 red in the other set and
    // removing it takes the red away again, so the colour follows the current state.
    page->SwitchLedBoxes->Box(2)->click();
    EXPECT_TRUE(page->ZeroLedBoxes->IsRed(2));
    page->SwitchLedBoxes->Box(2)->click();
    EXPECT_FALSE(page->ZeroLedBoxes->IsRed(2));
}

TEST_F(CompensatorFixture, DefaultNamesPerForm) {
    Open(kCompensator);
    EXPECT_EQ(page->ToimintakokEdit->text(), "Kompensaattori");
    EXPECT_EQ(page->OutputEdit->text(), "Kompensaattori");
    EXPECT_EQ(page->SSIndEdit->text(), "Kompensaattori");
    EXPECT_EQ(page->Edit1->text(), "Kompensaattori");
    EXPECT_EQ(page->AikaohjelmatEdit->text(), "Suuntaissiirto");
    EXPECT_EQ(page->SSKytkinEdit->text(), "Suuntaissiirto");
    // A title other than the heating one, showing that the function's name is taken from the
    // title, with capitals only at the start.
    Open("P-SÄÄDIN, JÄÄHDYTYS");
    EXPECT_EQ(page->ToimintakokEdit->text(), "P-säädin, jäähdytys");
    EXPECT_EQ(page->OutputEdit->text(), "P-säädin");
    EXPECT_EQ(page->AikaohjelmatEdit->text(), "Suuntaissiirron aikaohj.");
    EXPECT_EQ(page->SSIndEdit->text(), "Suuntaissiirron kytkin");
    EXPECT_EQ(page->Edit1->text(), "0-tehon kytkin");
    EXPECT_EQ(page->PotentiometriEdit->text(), "Suuntaissiirtopot.");
    EXPECT_EQ(page->MittausInputEdit->text(), "Ulkolämpötila");
    // Labels are compared to the last character, and both this text and the radio item below end
    // in a space.
    EXPECT_EQ(page->Headings[page->Sivu7]->text(),
              "Suuntaissiirron sallivan aikaohjelman ja kytkimen käyttöönotto ");
    EXPECT_EQ(page->OutputFunktioRG->Item(0)->text(), "lämpötila (C) ");
}

TEST_F(CompensatorFixture, DiagramHighlightsTheStepsElement) {
    Open(kCompensator);
    using D = CompensatorDiagram;
    EXPECT_EQ(page->Diagram->Text(D::Output), "Lähtö (jänniteviesti tai ohjelmallinen piste)");
    // Two presses lead from Sivu0 to Sivu2, the first step where the output is dealt with.
    page->NextWizardPage();
    page->NextWizardPage();
    EXPECT_EQ(page->Diagram->Highlighted(), D::Output);
    // Continues from Sivu2 to the finish. The chosen input then shows up in the diagram in
    // brackets after its name, as "Ulkolämpötila (M5)".
    Walk({.input = "M5"});
    page->PageControl1->ShowStep(page->Sivu6);
    EXPECT_EQ(page->Diagram->Highlighted(), D::Shift);
    EXPECT_TRUE(page->Diagram->BoldArrow());
    EXPECT_EQ(page->Diagram->Text(D::Measurement), "Ulkolämpötila (M5)");
    page->PageControl1->ShowStep(page->Sivu10);
    // The finish belongs to no single element, and Highlighted() then returns ElementCount instead
    // of one of them.
    EXPECT_EQ(page->Diagram->Highlighted(), D::ElementCount);
    EXPECT_FALSE(page->Diagram->BoldArrow());
}

// --- Builds ---

struct BuildCase {
    const char* label;
    const char* title;
    int version;
    // Runs before Open so that the page already sees the points as taken. May be left empty, as
    // the test checks it before calling.
    std::function<void(Tables&)> prepare;
    Choices choices;
    const char* code; // empty: the build fails with failure
    const char* failure;
    // Names expected in the tables after a successful build. Points left out are not checked, so
    // an empty list claims nothing about names.
    std::vector<std::pair<const char*, const char*>> names; // point, name
    // Exact number of bus reminders among the build's notices, so 0 demands that there be none.
    int reminders = 0;
    bool vxnet = false;
};

class CompensatorBuildTest : public CompensatorFixture,
                             public ::testing::WithParamInterface<BuildCase> {};

// The letter picks the table and the number, counted from 1, the row: "M5" reads measure[4]. The
// number is not checked, so it must be at least 1 and within the table. An unknown letter gives an
// empty name.
QString NameOf(const Tables& t, const QString& point) {
    const size_t n = static_cast<size_t>(point.mid(1).toInt() - 1);
    switch (point[0].toLatin1()) {
    case 'M':
        return t.measure[n].name;
    case 'Y':
        return t.ysignal[n].name;
    case 'O':
        return t.opoint[n].name;
    case 'Q':
        return t.timeprogram[n].name;
    case 'D':
        return t.led[n].name;
    default:
        return {};
    }
}

TEST_P(CompensatorBuildTest, BuildsTheEntity) {
    const BuildCase& c = GetParam();
    context.version = c.version;
    context.vxnet = c.vxnet;
    // Calling an empty std::function throws, hence the test.
    if (c.prepare)
        c.prepare(tables);
    Open(QString::fromUtf8(c.title));
    Walk(c.choices);
    // Applies to failing cases too: with no free Y output the walk still has to reach the finish,
    // and only the build refuses.
    ASSERT_EQ(Step(), page->Sivu10) << messages.texts.join('|').toStdString();
    PageBuild build;
    if (QString(c.code).isEmpty()) {
        EXPECT_FALSE(page->BuildFunctionEntities(build));
        EXPECT_EQ(build.failure, QString::fromUtf8(c.failure));
        // A refused build must leave no results behind, not even partial ones.
        EXPECT_EQ(build.count, 0);
        return;
    }
    // Ends the test on failure, because results[0] is read right after it.
    ASSERT_TRUE(page->BuildFunctionEntities(build)) << build.failure.toStdString();
    EXPECT_EQ(build.results[0].code, c.code);
    EXPECT_EQ(build.results[0].shortName, "VO-04");
    EXPECT_EQ(build.notices.count(BusReminder), c.reminders);
    EXPECT_EQ(build.results[0].longName, page->ToimintakokEdit->text());
    // Read from the tables after the build, which shows where the names typed on the page end up.
    for (const auto& [point, name] : c.names)
        EXPECT_EQ(NameOf(tables, point), QString::fromUtf8(name)) << point;
    ExpectParsesBack(build.results[0]);
}

// Shared by the heating and cooling cases and by version 242. Where the route has no zero switch
// step, .zero and .zeroLeds are never applied and the same choices give a shorter code.
const Choices kPExample{.outputType = 1,
                        .unit = 1,
                        .type = "Painelähetin, vesi",
                        .input = "M2",
                        .pot = "M4",
                        .shift = 1,
                        .zero = "M6",
                        .zeroLeds = {2}};
// With O1 and O2 taken, the first free point is O3, which is why the P-control codes contain O3
// although the choices name no output.
void OOneTwoInUse(Tables& t) {
    t.opoint[0].usage = 5;
    t.opoint[1].usage = 5;
}

// The code lists the points in a fixed order. For the heating example, CF02 is followed by output
// O3, input M2, time program Q1, potentiometer M4, zero switch M6 and its LED D2. Cooling differs
// only in starting with CF32, and version 242 ends after the potentiometer. When a shift switch is
// used, it and its LEDs come between the time program and the potentiometer, as in
// Q1F01M3F65D1D5M4F02.
INSTANTIATE_TEST_SUITE_P(
    Table, CompensatorBuildTest,
    ::testing::Values(BuildCase{"compensator_defaults_ntc_on_m5",
                                kCompensator,
                                0,
                                {},
                                Choices{.input = "M5"},
                                "CF01Y1F28M5F04",
                                "",
                                {{"Y1", "Kompensaattori"}, {"M5", "Ulkolämpötila"}}},
                      BuildCase{"compensator_bus_outdoor_reminds",
                                kCompensator,
                                0,
                                {},
                                Choices{.input = "Ulkolämpö väylältä"},
                                "CF01Y1F28B1F04",
                                "",
                                {},
                                1},
                      BuildCase{"compensator_bus_outdoor_vxnet",
                                kCompensator,
                                0,
                                {},
                                Choices{.input = "Ulkolämpö väylältä"},
                                "CF01Y1F28B1F04",
                                "",
                                {},
                                0,
                                true},
                      BuildCase{"compensator_no_free_y",
                                kCompensator,
                                0,
                                [](Tables& t) { t.ysignal[0].usage = t.ysignal[1].usage = 28; },
                                {},
                                "",
                                "Ei vapaita Y-lähtöjä, toimintoa ei voida tehdä",
                                {}},
                      BuildCase{"compensator_235_no_potentiometer",
                                kCompensator,
                                235,
                                {},
                                Choices{.input = "M5"},
                                "CF01Y1F28M5F04",
                                "",
                                {}},
                      BuildCase{"compensator_0_potentiometer_and_switch_leds",
                                kCompensator,
                                0,
                                {},
                                Choices{.type = "0-10V",
                                        .input = "M1",
                                        .pot = "M4",
                                        .shift = 3,
                                        .shiftSwitch = "M3",
                                        .switchLeds = {1, 5}},
                                "CF01Y1F28M1F28Q1F01M3F65D1D5M4F02",
                                "",
                                {{"Q1", "Suuntaissiirto"},
                                 {"M3", "Suuntaissiirto"},
                                 {"D1", "Kompensaattori"},
                                 {"D5", "Kompensaattori"},
                                 {"M4", "Suuntaissiirtopot."}}},
                      BuildCase{"compensator_named_time_program_kept",
                                kCompensator,
                                0,
                                [](Tables& t) {
                                    // Q1 has a name before the page opens. Choosing it must keep
                                    // "Toimisto" and not replace it with the page's default
                                    // "Suuntaissiirto".
                                    t.timeprogram[0] = {"Toimisto", 1};
                                },
                                Choices{.input = "M5", .shift = 1, .program = "Q1"},
                                "CF01Y1F28M5F04Q1F01",
                                "",
                                {{"Q1", "Toimisto"}}},
                      BuildCase{
                          "compensator_closing_zero_switch",
                          kCompensator,
                          0,
                          {},
                          Choices{.input = "M5", .zeroType = 1, .zero = "M2", .zeroLeds = {3}},
                          "CF01Y1F28M5F04M2F43D3",
                          "",
                          {{"M2", "0-tehon kytkin"}, {"D3", "Kompensaattori"}}},
                      BuildCase{"p_heating_example",
                                kHeating,
                                0,
                                OOneTwoInUse,
                                kPExample,
                                "CF02O3F21M2F21Q1F01M4F02M6F33D2",
                                "",
                                {{"O3", "P-säädin"},
                                 {"M2", "Painelähetin, vesi"},
                                 {"M4", "Suuntaissiirtopot."},
                                 {"M6", "0-tehon kytkin"},
                                 {"D2", "0-tehon kytkin"},
                                 {"Q1", "Suuntaissiirron aikaohj."}}},
                      BuildCase{"p_cooling_example",
                                "P-SÄÄDIN, JÄÄHDYTYS",
                                0,
                                OOneTwoInUse,
                                kPExample,
                                "CF32O3F21M2F21Q1F01M4F02M6F33D2",
                                "",
                                {}},
                      BuildCase{"p_heating_242_no_zero_switch",
                                kHeating,
                                242,
                                OOneTwoInUse,
                                kPExample,
                                "CF02O3F21M2F21Q1F01M4F02",
                                "",
                                {}}),
    [](const auto& info) { return std::string(info.param.label); });

} // namespace
