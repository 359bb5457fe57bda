/*
 * Walks a wizard page with scripted choices and checks the entity it builds, the names it gives to
 * points, its messages and its buttons. Tests change the tables before Open, which hands them to
 * the page. Walk then serves whichever step is showing and presses Next until the last step or a
 * refusal. The table-driven test builds from the result, parses it back and returns to the first
 * step, while the other tests work the controls themselves to reach limits and exclusions.
 */
#include "designer/blocks/TBinaarikytkinForm.h"
#include "designer/creation/PageTesting.h"

#include <QTest>

using namespace designer;
using namespace designer::testing;

namespace {

// What one walk chooses. A null text, a -1 or an empty list leaves that control as the page set
// it, so a row names just what it changes.
struct Choices {
    const char* type = nullptr; // Sivu4
    const char* input = nullptr;
    int mode = -1; // Sivu6
    const char* output = nullptr;
    // Relays and LEDs are numbered from 1 here, so {3, {4}} means relay 3 with its LED 4; Walk
    // subtracts 1 for the box arrays.
    std::vector<std::pair<int, std::vector<int>>> relays{}; // Sivu7: relay, its LEDs
    int contact = -1;                                       // Sivu16
    const char* off = nullptr;
};

struct BinaryFixture : BlockPageFixture<TBinaarikytkinForm> {
    void Open() {
        Make(QSize(490, 344));
        page->SetupFunctionPages("VO-05", &tables);
    }
    // Walks with Next to the finish making the choices; stops on a refused step.
    QStringList Walk(const Choices& c) {
        // The list starts with the step that is open and grows with each step reached. A refused
        // Next adds nothing, so the last entry is where the walk stopped.
        QStringList steps{StepName()};
        TBinaarikytkinForm* p = page.get();
        // At most eight presses, so a page that never reaches the last step fails the caller's
        // check instead of looping forever.
        for (int i = 0; i < 8 && Step() != p->TabSheet1; ++i) {
            QWidget* s = Step();
            if (s == p->Sivu4) {
                // The type goes first, because the input list depends on it.
                if (c.type)
                    Choose(p->MittaustyypitCB, QString::fromUtf8(c.type));
                if (c.input)
                    Choose(p->MittausInputCB, QString::fromUtf8(c.input));
            } else if (s == p->Sivu6) {
                // With a mode but no output, the page's own choice stands: the row with mode 1
                // names no output and expects Y1.
                if (c.mode >= 0)
                    p->RadioGroup_Ohjaustapa->Item(c.mode)->click();
                if (c.output)
                    Choose(p->Y_CB, QString::fromUtf8(c.output));
            } else if (s == p->Sivu7) {
                for (const auto& [relay, leds] : c.relays) {
                    p->RelayBoxes[static_cast<size_t>(relay - 1)]->click();
                    for (int led : leds)
                        p->RelayLedBoxes[static_cast<size_t>(relay - 1)]
                                        [static_cast<size_t>(led - 1)]
                                            ->click();
                }
            } else if (s == p->Sivu16) {
                // The contact type goes first, because changing it puts the off switch back to
                // "not in use" and would undo the choice below.
                if (c.contact >= 0)
                    p->KosketintyyppiRG->Item(c.contact)->click();
                if (c.off)
                    Choose(p->HataseisInputCB, QString::fromUtf8(c.off));
            }
            p->NextWizardPage();
            // An unchanged step after Next means that the page refused to go on.
            if (Step() == s)
                break;
            steps << StepName();
        }
        return steps;
    }
};

// One row: table changes made before the page opens, the choices, and the code, point names and
// number of bus reminders expected afterwards. An empty prepare leaves the tables as they are.
struct BinaryCase {
    const char* label;
    std::function<void(Tables&)> prepare;
    Choices choices;
    const char* code;
    std::vector<std::pair<const char*, const char*>> names;
    int reminders = 0;
};

class BinaryBuildTest : public BinaryFixture, public ::testing::WithParamInterface<BinaryCase> {};

QString NameOf(const Tables& t, const QString& point) {
    // The letter picks the table and the number, less 1, the slot, so "M2" reads measure[1]. The
    // number must be at least 1, since 0 would wrap to a huge index.
    const size_t n = static_cast<size_t>(point.mid(1).toInt() - 1);
    switch (point[0].toLatin1()) {
    case 'M':
        return t.measure[n].name;
    case 'Y':
        return t.ysignal[n].name;
    case 'R':
        return t.relay[n].name;
    case 'D':
        return t.led[n].name;
    case 'B':
        return t.b[n].name;
    default:
        // An unknown letter gives an empty name, which fails the comparison with the expected one.
        return {};
    }
}

TEST_P(BinaryBuildTest, BuildsTheEntity) {
    const BinaryCase& c = GetParam();
    if (c.prepare)
        c.prepare(tables);
    Open();
    const QStringList steps = Walk(c.choices);
    // A walk that stopped early ends the test here and prints the page's messages, which tell why.
    ASSERT_EQ(Step(), page->TabSheet1) << messages.texts.join('|').toStdString();
    // The steps are the same for each row; the choices do not make the page skip any.
    EXPECT_EQ(steps.join(' '), "Sivu1 Sivu4 Sivu6 Sivu7 Sivu16 TabSheet1");
    EXPECT_FALSE(buttons.next);
    EXPECT_TRUE(buttons.ok);
    PageBuild build;
    ASSERT_TRUE(page->BuildFunctionEntities(build)) << build.failure.toStdString();
    EXPECT_EQ(build.results[0].code, c.code);
    EXPECT_EQ(build.results[0].longName, "Binäärikytkin");
    EXPECT_EQ(build.results[0].shortName, "VO-05");
    // Of these rows, the one with a bus input expects the reminder once; the others expect none.
    EXPECT_EQ(build.notices.count(BusReminder), c.reminders);
    for (const auto& [point, name] : c.names)
        EXPECT_EQ(NameOf(tables, point), QString::fromUtf8(name)) << point;
    ExpectParsesBack(build.results[0]);
    // Back through every step to the first.
    for (int i = 0; i < 5; ++i)
        page->PrevWizardPage();
    // Six steps were shown, so five moves back reach the first.
    EXPECT_EQ(Step(), page->Sivu1);
    EXPECT_FALSE(buttons.previous);
    EXPECT_TRUE(buttons.next);
}

// The first row shows how a code is put together: input M2, output Y1, then relays R1 and R3, with
// LED 4 behind its relay as R3F01D4. The output takes block 1, so the relays become blocks 2 and
// 3, and the LED carries its relay's block name. In the second row both relays use D1, which ends
// up with the name of the later block 2. Contact choice 1 gives M3F65 in the third row, while the
// untouched choice gives M4F64 in the fourth.
INSTANTIATE_TEST_SUITE_P(
    Table, BinaryBuildTest,
    ::testing::Values(BinaryCase{"input_m2_pwm_y1_r1_r3_led4",
                                 {},
                                 Choices{.input = "M2", .mode = 1, .relays = {{1, {}}, {3, {4}}}},
                                 "CF40M2F28Y1F29R1F01R3F01D4",
                                 {{"Y1", "Binäärikytk. lohko 1"},
                                  {"R1", "Binäärikytk. lohko 2"},
                                  {"R3", "Binäärikytk. lohko 3"},
                                  {"D4", "Binäärikytk. lohko 3"},
                                  {"M2", "Bin.kytkimen tulo"}}},
                      BinaryCase{"two_relays_no_output",
                                 {},
                                 Choices{.input = "M1", .relays = {{2, {1}}, {5, {1}}}},
                                 "CF40M1F28R2F01D1R5F01D1",
                                 {{"R2", "Binäärikytk. lohko 1"},
                                  {"R5", "Binäärikytk. lohko 2"},
                                  {"D1", "Binäärikytk. lohko 2"}}},
                      BinaryCase{"bus_input_0_10v_y2_closing_off_switch",
                                 {},
                                 Choices{.type = "Väylämittaus",
                                         .input = "0-100% tulo2",
                                         .mode = 2,
                                         .output = "Y2",
                                         .relays = {{1, {}}},
                                         .contact = 1,
                                         .off = "M3"},
                                 "CF40B5F28Y2F28R1F01M3F65",
                                 {{"M3", "0-tehon kytkin"}, {"Y2", "Binäärikytk. lohko 1"}},
                                 1},
                      BinaryCase{"program_point_opening_off_switch",
                                 [](Tables& t) {
                                     // Slot 3 is O4, and its 28 comes back in the expected code as
                                     // O4F28. A point with 5 in that place is not offered, as a
                                     // later test shows.
                                     t.opoint[3] = {"PID-lähtö", 28};
                                 },
                                 Choices{.type = "Ohjelmallinen piste",
                                         .relays = {{1, {}}, {2, {}}},
                                         .off = "M4"},
                                 "CF40O4F28R1F01R2F01M4F64",
                                 {{"M4", "0-tehon kytkin"}}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(BinaryFixture, TooFewBlocksAreRefusedOnNext) {
    Open();
    // One relay without an output is a single block, so the walk ends on the relay step.
    Walk({.relays = {{1, {}}}});
    EXPECT_EQ(Step(), page->Sivu7);
    EXPECT_EQ(messages.texts, QStringList{TBinaarikytkinForm::TooFewBlocks});
    // Below the minimum the count shows 0, not the two steps that one block would give by
    // doubling.
    EXPECT_EQ(page->Label_Portaat->text(), "Tehoportaiden lukumäärä: 0");
    EXPECT_EQ(page->Memo2->toPlainText(), "Valitse vähintään kaksi relettä");
    // One relay with PWM passes: two blocks, four steps.
    page->PrevWizardPage();
    page->RadioGroup_Ohjaustapa->Item(1)->click();
    page->NextWizardPage();
    EXPECT_EQ(page->Label_Portaat->text(), "Tehoportaiden lukumäärä: 4");
    // With the output counted as a block, the hint asks for one relay instead of two.
    EXPECT_EQ(page->Memo2->toPlainText(), "Valitse vähintään yksi rele");
    page->NextWizardPage();
    EXPECT_EQ(Step(), page->Sivu16);
}

TEST_F(BinaryFixture, SixBlocksAtMost) {
    Open();
    Walk({.mode = 1}); // stops on the relay step, one block short
    ASSERT_EQ(Step(), page->Sivu7);
    // The refused Next has left a message. It is removed so that the check at the end sees only
    // the one about too many blocks.
    messages.texts.clear();
    for (int r = 0; r < 5; ++r)
        page->RelayBoxes[static_cast<size_t>(r)]->click();
    // Each block doubles the number of steps: the output and five relays make six blocks, and 2 to
    // the power of 6 is 64.
    EXPECT_EQ(page->Label_Portaat->text(), "Tehoportaiden lukumäärä: 64");
    page->RelayBoxes[5]->click(); // a seventh block
    // The click is undone by the page itself, so the box and the block count agree again.
    EXPECT_FALSE(page->RelayBoxes[5]->isChecked());
    EXPECT_EQ(messages.texts, QStringList{TBinaarikytkinForm::TooManyBlocks});
    EXPECT_EQ(page->BlockCount(), 6);
}

TEST_F(BinaryFixture, AnOutputChosenAfterSixRelaysIsRefusedOnNextAndInTheBuild) {
    Open();
    // Six relays without an output are exactly six blocks, so the walk still reaches the end.
    Walk({.relays = {{1, {}}, {2, {}}, {3, {}}, {4, {}}, {5, {}}, {6, {}}}});
    ASSERT_EQ(Step(), page->TabSheet1);
    EXPECT_TRUE(buttons.ok);
    for (int i = 0; i < 3; ++i)
        page->PrevWizardPage();
    // Three moves back from the last step pass the off switch and the relays and end at the
    // output.
    ASSERT_EQ(Step(), page->Sivu6);
    // The output adds a seventh block after the relay step has already been passed.
    page->RadioGroup_Ohjaustapa->Item(2)->click();
    // The OK button stays enabled from the finish step: the build refuses the seventh block.
    PageBuild build;
    // The build reports the refusal in its failure text and shows no message, which is why a
    // single message is expected after the first Next below.
    EXPECT_FALSE(page->BuildFunctionEntities(build));
    EXPECT_EQ(build.failure, TBinaarikytkinForm::TooManyBlocks);
    page->NextWizardPage();
    EXPECT_EQ(messages.texts, QStringList{TBinaarikytkinForm::TooManyBlocks});
    page->NextWizardPage();
    // The second Next brings a second message and leaves the page on the relay step, not beyond
    // it.
    EXPECT_EQ(Step(), page->Sivu7);
    EXPECT_EQ(messages.texts.size(), 2);
}

TEST_F(BinaryFixture, ControlInputAndOffSwitchExcludeEachOther) {
    Open();
    Walk({.input = "M3", .relays = {{1, {}}, {2, {}}}});
    page->PrevWizardPage();
    ASSERT_EQ(Step(), page->Sivu16);
    // M3 is already the control input, so the off switch list leaves it out.
    EXPECT_FALSE(Items(page->HataseisInputCB).contains("M3"));
    EXPECT_EQ(page->HataseisInputCB->itemText(0), NotInUse);
    Choose(page->HataseisInputCB, "M2");
    // ShowStep goes straight to a step, so the lists must be up to date without a walk through
    // Next or Back.
    page->PageControl1->ShowStep(page->Sivu4);
    EXPECT_FALSE(Items(page->MittausInputCB).contains("M2"));
    // Taking M2 out of the list must not disturb the choice already made in it.
    EXPECT_EQ(page->MittausInputCB->currentText(), "M3");
    // A new contact type forgets the switch: M2 comes back to the control list.
    page->PageControl1->ShowStep(page->Sivu16);
    page->KosketintyyppiRG->Item(1)->click();
    EXPECT_EQ(page->HataseisInputCB->currentText(), NotInUse);
    page->PageControl1->ShowStep(page->Sivu4);
    EXPECT_TRUE(Items(page->MittausInputCB).contains("M2"));
}

TEST_F(BinaryFixture, NoProgramPointOfPercentAsksForAnotherType) {
    tables.opoint[0] = {"Lämpötila", 5};
    Open();
    page->NextWizardPage();
    Choose(page->MittaustyypitCB, "Ohjelmallinen piste");
    // The list then holds the notice as its single entry. That entry is no input, so Next is
    // refused below.
    EXPECT_EQ(Items(page->MittausInputCB), QStringList{TBinaarikytkinForm::NoProgramPoints});
    page->NextWizardPage();
    EXPECT_EQ(Step(), page->Sivu4);
    EXPECT_EQ(messages.texts, QStringList{"Valitse muu mittaustyyppi"});
}

TEST_F(BinaryFixture, TakenRelaysAreDisabledAndUsedLedsRed) {
    // Slots count from 0: relay[1] is R2, whose relay box and first LED box must be disabled, and
    // led[4] is LED 5, which gets a style of its own because it has a name. LED 4 has none and
    // stays plain.
    tables.relay[1] = {"Pumppu", "", 21};
    tables.led[4].name = "Hälytys";
    Open();
    EXPECT_FALSE(page->RelayBoxes[1]->isEnabled());
    EXPECT_FALSE(page->RelayLedBoxes[1][0]->isEnabled());
    EXPECT_TRUE(page->RelayBoxes[0]->isEnabled());
    EXPECT_FALSE(page->RelayLedBoxes[0][4]->styleSheet().isEmpty());
    EXPECT_TRUE(page->RelayLedBoxes[0][3]->styleSheet().isEmpty());
}

TEST_F(BinaryFixture, TextsOfThePage) {
    Open();
    EXPECT_TRUE(page->Sivu1Otsikko->text().endsWith("lämpötilamittauksesta. "));
    EXPECT_EQ(page->TitleLabels.front()->text(), "BINÄÄRIKYTKIN");
    EXPECT_EQ(page->MittausInputEdit->text(), "Bin.kytkimen tulo");
    // No '/' guard on this page.
    page->ToimintakokEdit->setFocus();
    page->ToimintakokEdit->clear();
    // Key clicks go through the edit like real typing, so a guard on typed characters would act
    // here; setText could pass it by.
    QTest::keyClicks(page->ToimintakokEdit, "A/B");
    EXPECT_EQ(page->ToimintakokEdit->text(), "A/B");
    EXPECT_TRUE(messages.texts.isEmpty());
}

// Each name edit holds typed text to 20 characters, '/' and all, and keeps a longer name that
// the page itself puts in; the name reaches the tables whole.
TEST_F(BinaryFixture, NameEditsHoldTypedTextAndKeepNamesSetByThePage) {
    Open();
    const QString longName = QString::fromUtf8("Binäärikytkimen ohjaustulo"); // 26 characters
    for (NameEdit* edit :
         {page->ToimintakokEdit, page->MittausInputEdit, page->Y_Edit, page->HataseisInputEdit}) {
        SCOPED_TRACE(edit->objectName().toStdString());
        // Key events do not reach a disabled edit, and this loop also covers edits that the page's
        // present choices may leave disabled.
        edit->setEnabled(true);
        edit->setFocus();
        edit->clear();
        QTest::keyClicks(edit, "Kytkin/tulo 1234567890ABC");
        // The typed text has 25 characters. The first 20 end at the digit 8, and the slash counts
        // like any other character.
        EXPECT_EQ(edit->text(), "Kytkin/tulo 12345678");
        edit->setText(longName);
        EXPECT_EQ(edit->text(), longName);
    }
    // The loop enabled this edit, but the walk below uses no output, so it is disabled again
    // first.
    page->Y_Edit->setEnabled(false);
    EXPECT_TRUE(messages.texts.isEmpty());
    Walk(Choices{.input = "M2", .relays = {{1, {}}, {2, {}}}});
    ASSERT_EQ(Step(), page->TabSheet1) << messages.texts.join('|').toStdString();
    PageBuild build;
    ASSERT_TRUE(page->BuildFunctionEntities(build)) << build.failure.toStdString();
    // The name set in the loop is still in the edits after the walk, and all 26 characters arrive
    // in the entity. For the input they arrive in measure[1], the slot of the chosen M2.
    EXPECT_EQ(build.results[0].longName, longName);
    EXPECT_EQ(tables.measure[1].name, longName);
}

} // namespace
