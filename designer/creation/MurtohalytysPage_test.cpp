/*
 * Walks the alarm page through its steps Sivu1 to Sivu6 as a user would, then builds the entity
 * and compares its code, names and notices. The fixture's tables and context are shared by page
 * and test, so tests that need other inputs, version or vxnet set them before Open fills the page.
 * Walk makes the choices on the step where their controls stand and moves on; the parameter table
 * runs it with one set of choices per case. The remaining tests cover step order, required names,
 * LED colours and the lack of a second input.
 */
#include "designer/creation/PageTesting.h"
#include "designer/creation/TMurtohalytysForm.h"

using namespace designer;
using namespace designer::testing;

namespace {

struct BurglarFixture : BlockPageFixture<TMurtohalytysForm> {
    void Open() {
        Make();
        page->SetupFunctionPages("MV-04", &tables);
    }
    // Qt sends activated for a user's choice but not for setCurrentIndex, so it is emitted by hand
    // to reach handlers that listen for it. A text missing from the list fails the test and
    // returns before the index is used.
    static void Choose(QComboBox* combo, const QString& text) {
        const int index = combo->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }
};

// A null or -1 member means that the control is left as the page set it up, so an empty Choices
// tests the defaults.
struct Choices {
    const char* loop = nullptr; // Sivu2
    int routing = -1;           // Sivu3
    int restriction = -1;
    std::vector<int> alarmLeds{}; // Sivu4
    std::vector<int> sirens{};
    const char* bypass = nullptr; // Sivu5
    std::vector<int> switchLeds{};
};

void Walk(BurglarFixture& f, const Choices& c) {
    auto* page = f.page.get();
    // The limit of 8 ends the walk if a step refuses to move on, which is why the step must be
    // checked afterwards where reaching Sivu6 matters.
    for (int i = 0; i < 8 && f.Step() != page->Sivu6; ++i) {
        QWidget* step = f.Step();
        if (step == page->Sivu2 && c.loop) {
            BurglarFixture::Choose(page->MurtohAnturiCB, QString::fromUtf8(c.loop));
        } else if (step == page->Sivu3) {
            if (c.routing >= 0)
                page->HalytysPrioriteettiRG->Item(c.routing)->click();
            if (c.restriction >= 0)
                page->RajoitusRG->Item(c.restriction)->click();
        } else if (step == page->Sivu4) {
            for (int n : c.alarmLeds)
                page->AlarmLedBoxes->Box(n)->click();
            for (int n : c.sirens)
                page->AlarmRelayBoxes->Box(n)->click();
        } else if (step == page->Sivu5) {
            if (c.bypass)
                BurglarFixture::Choose(page->MurtohOnOffCB, QString::fromUtf8(c.bypass));
            for (int n : c.switchLeds)
                page->SwitchLedBoxes->Box(n)->click();
        }
        // Called once per round after the choices, so the page sees them when it leaves the step.
        page->NextWizardPage();
    }
}

struct BurglarCase {
    const char* label;
    bool vxnet;
    Choices choices;
    const char* code;
    int reminders;
};

class BurglarBuildTest : public BurglarFixture,
                         public ::testing::WithParamInterface<BurglarCase> {};

TEST_P(BurglarBuildTest, BuildsTheEntity) {
    const BurglarCase& c = GetParam();
    // Both settings must stand before Open, which sets up the page from the tables.
    context.vxnet = c.vxnet;
    tables.switchbict[0].fCode = 62; // B13 carries a bypass switch
    Open();
    Walk(*this, c.choices);
    ASSERT_EQ(Step(), page->Sivu6);
    PageBuild build;
    ASSERT_TRUE(page->BuildFunctionEntities(build)) << build.failure.toStdString();
    ASSERT_EQ(build.count, 1);
    EXPECT_EQ(build.results[0].code, c.code);
    EXPECT_EQ(build.results[0].longName, "Murtovalvonta");
    EXPECT_EQ(build.results[0].shortName, "MV-04");
    EXPECT_EQ(build.notices.count(BusReminder), c.reminders);
    // Both forms have to be looked for, since "A17F03" does not contain "A7F03".
    EXPECT_EQ(build.alarmClock,
              build.results[0].code.contains("A7F03") || build.results[0].code.contains("A17F03"));
    ExpectParsesBack(build.results[0]);
    EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join('|').toStdString();
}

// The code reads loop input with F63, alarm with F03, its LEDs and sirens, then the bypass input
// with F62 and its LEDs. Routing 4 is the default and gives A4; restriction 1 raises the number by
// 10, so 4 becomes 14 and 7 becomes 17. With vxnet the alarm is A0. The bus bypass brings one
// reminder without vxnet and none with it.
INSTANTIATE_TEST_SUITE_P(
    Table, BurglarBuildTest,
    ::testing::Values(
        BurglarCase{"defaults", false, {}, "M1F63A4F03M2F62", 0},
        BurglarCase{"indicated",
                    false,
                    {.alarmLeds = {1}, .sirens = {2}, .switchLeds = {3}},
                    "M1F63A4F03D1R2M2F62D3",
                    0},
        BurglarCase{"unrestricted", false, {.restriction = 1}, "M1F63A14F03M2F62", 0},
        BurglarCase{"vxnet", true, {}, "M1F63A0F03M2F62", 0},
        BurglarCase{"alarm_clock", false, {.routing = 7}, "M1F63A7F03M2F62", 0},
        BurglarCase{"alarm_clock_unrestricted",
                    false,
                    {.routing = 7, .restriction = 1},
                    "M1F63A17F03M2F62",
                    0},
        BurglarCase{"chosen_inputs", false, {.loop = "M4", .bypass = "M6"}, "M4F63A4F03M6F62", 0},
        BurglarCase{
            "bus_bypass", false, {.bypass = "Tilatieto väylältä (B13)"}, "M1F63A4F03B13F62", 1},
        BurglarCase{"bus_bypass_vxnet",
                    true,
                    {.bypass = "Tilatieto väylältä (B13)"},
                    "M1F63A0F03B13F62",
                    0}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(BurglarFixture, StepsButtonsAndTexts) {
    Open();
    EXPECT_EQ(page->findChild<QLabel*>("Label9")->text(), "MURTOHÄLYTYS");
    EXPECT_EQ(page->ToimintakokEdit->text(), "Murtovalvonta");
    EXPECT_EQ(page->MurtohAnturiEdit->text(), "Murtohälytyssilmukka");
    EXPECT_EQ(page->MurtohOnOffEdit->text(), "Ohisulkija");
    EXPECT_EQ(page->HalytysPrioriteettiRG->ItemIndex(), 4);
    EXPECT_TRUE(page->MurtoInfo->toPlainText().isEmpty());
    EXPECT_FALSE(buttons.previous);
    QStringList steps{StepName()};
    // Nothing is chosen on the way, so this also shows that the default names and inputs are
    // enough to get through.
    for (int i = 0; i < 8 && Step() != page->Sivu6; ++i) {
        page->NextWizardPage();
        steps << StepName();
    }
    EXPECT_EQ(steps.join(' '), "Sivu1 Sivu2 Sivu3 Sivu4 Sivu5 Sivu6");
    EXPECT_TRUE(buttons.ok);
    EXPECT_FALSE(buttons.next);
    EXPECT_EQ(Items(page->MurtohOnOffCB).first(), "M2"); // the loop's M1 is left out
    for (int i = 0; i < 8 && Step() != page->Sivu1; ++i)
        page->PrevWizardPage();
    EXPECT_TRUE(buttons.next);
    // OK stays enabled on the way back to the first step, while the previous button goes off
    // again.
    EXPECT_TRUE(buttons.ok);
    EXPECT_FALSE(buttons.previous);
}

TEST_F(BurglarFixture, VXnetLocksTheRouting) {
    context.vxnet = true;
    Open();
    // Index 0 agrees with the A0 in the codes built with vxnet; the disabled groups keep the user
    // from changing it.
    EXPECT_EQ(page->HalytysPrioriteettiRG->ItemIndex(), 0);
    EXPECT_FALSE(page->HalytysPrioriteettiRG->isEnabled());
    EXPECT_FALSE(page->RajoitusRG->isEnabled());
}

TEST_F(BurglarFixture, MissingNamesKeepTheStep) {
    Open();
    page->ToimintakokEdit->setText("");
    page->NextWizardPage();
    EXPECT_EQ(Step(), page->Sivu1);
    page->ToimintakokEdit->setText("Varasto");
    page->NextWizardPage();
    page->MurtohAnturiEdit->setText("");
    page->NextWizardPage();
    EXPECT_EQ(Step(), page->Sivu2);
    page->MurtohAnturiEdit->setText("Silmukka");
    // Three moves lead from Sivu2 over Sivu3 and Sivu4 to Sivu5, the next step that requires a
    // name.
    for (int i = 0; i < 3; ++i)
        page->NextWizardPage();
    ASSERT_EQ(Step(), page->Sivu5);
    page->MurtohOnOffEdit->setText("");
    page->NextWizardPage();
    EXPECT_EQ(Step(), page->Sivu5);
    // One message for each refused move, in order; the loop and the bypass share the same text.
    EXPECT_EQ(messages.texts, (QStringList{"Anna toiminnolle nimi!", "Anna mittaustulolle nimi!",
                                           "Anna mittaustulolle nimi!"}));
}

TEST_F(BurglarFixture, AlarmLedTurnsTheSwitchLedRed) {
    Open();
    EXPECT_FALSE(page->SwitchLedBoxes->IsRed(2));
    page->AlarmLedBoxes->Box(2)->click();
    EXPECT_TRUE(page->SwitchLedBoxes->IsRed(2));
    // The second click takes the alarm LED back, and the red mark on the switch LED of the same
    // number must go with it.
    page->AlarmLedBoxes->Box(2)->click();
    EXPECT_FALSE(page->SwitchLedBoxes->IsRed(2));
}

TEST_F(BurglarFixture, SirensAreNamedAfterTheAlarm) {
    Open();
    Walk(*this, {.alarmLeds = {5}, .sirens = {3}, .switchLeds = {6}});
    // With the indication names emptied, the alarm LED falls back to the function's name and the
    // switch LED to the bypass input's name.
    page->HalIndEdit->setText("");
    page->KytkinIndEdit->setText("");
    PageBuild build;
    ASSERT_TRUE(page->BuildFunctionEntities(build));
    // Indexes are one below the point numbers: siren 3 is relay[2], alarm LED 5 is led[4] and
    // switch LED 6 is led[5].
    EXPECT_EQ(tables.relay[2].name, "Murtovalvonta");
    EXPECT_EQ(tables.led[4].name, "Murtovalvonta");
    EXPECT_EQ(tables.led[5].name, "Ohisulkija");
    EXPECT_EQ(tables.measure[0].name, "Murtohälytyssilmukka");
    EXPECT_EQ(tables.measure[1].name, "Ohisulkija");
}

TEST_F(BurglarFixture, SingleInputLeavesNoBypassAndBuildsNothing) {
    // Starts at index 1 to leave M1 unused. The loop then takes M1, and the bypass has no input
    // left to choose.
    for (size_t i = 1; i < tables.measure.size(); ++i)
        tables.measure[i].usage = 30; // only M1 is free
    context.version = 239;            // no bus inputs either
    Open();
    Walk(*this, {});
    ASSERT_EQ(Step(), page->Sivu6);
    EXPECT_EQ(page->MurtohAnturiCB->currentText(), "M1");
    EXPECT_FALSE(Items(page->MurtohOnOffCB).contains("M1"));
    PageBuild build;
    // The walk still reaches the last step; the missing bypass input is refused at the build, with
    // a failure text for the user.
    EXPECT_FALSE(page->BuildFunctionEntities(build));
    EXPECT_FALSE(build.failure.isEmpty());
}

} // namespace
