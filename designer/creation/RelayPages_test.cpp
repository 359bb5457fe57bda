/*
 * Runs the wizard's relay pages as real Qt widgets and compares the steps they visit, the lists
 * they offer and the records they build with expected text. A test fills the tables and the
 * context, opens a page, makes choices step by step and then builds or reads the widgets. Tables
 * and context have to be set before the page opens, because the lists are filled from them.
 * Parameter tables cover step paths, switch codes, records and layout, and the last part drives
 * the whole wizard dialog up to its settings notice and the clipboard.
 */
#include "designer/creation/ClipboardNotice.h"
#include "designer/creation/LockBlocks.h"
#include "designer/creation/RelayPageTesting.h"
#include "designer/creation/TWizardConfigForm.h"
#include "designer/creation/TYksireleohjausForm.h"
#include "designer/creation/TYleisreleForm.h"
#include "designer/model/TestPrinting.h"

#include <QApplication>
#include <QClipboard>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

using namespace designer;
using namespace designer::testing;

namespace {

using OneRelay = PageFixture<TYksireleohjausForm>;
using General = PageFixture<TYleisreleForm>;

// --- Step flows ---

struct FlowCase {
    // Becomes the test's name through the lambda at the end of the table, so it must be unique
    // there and hold just letters, digits and underscores, as GoogleTest requires.
    const char* label;
    bool general; // the general relay page
    const char* title;
    int version;
    int type;  // measurement type item chosen on Sivu4; -1 keeps it
    int alarm; // fan's conflict alarm item on Sivu6; -1 keeps it
    int timer; // car heating's LukitusKytkinRG item on Sivu11; -1 keeps it
    // Object names of the visited steps, joined by one blank, starting with the step the page
    // opens on.
    const char* steps;
};

// Has no page of its own: one table covers both page classes, so the test body picks the fixture
// from the case at run time.
class FlowTest : public ::testing::TestWithParam<FlowCase> {};

// Walks to the last step and back again, checks the buttons at both ends and returns the forward
// path. It is a template so that the same checks serve both page classes.
template <typename Fixture> QStringList RunFlow(Fixture& f, const FlowCase& c) {
    // Must come before Open: the measurement list depends on the version. At 229, for example, it
    // has no item for "not in use".
    f.context.version = c.version;
    f.Open(c.title);
    EXPECT_FALSE(f.buttons.previous);
    const QStringList forward = f.Walk([&](const QString& step) {
        // The fixtures passed in are structs derived from OneRelay or General, so the test asks
        // for a base class, not for the same type. For the general page the branch is discarded at
        // compile time, and its widgets need not exist there.
        if constexpr (std::is_base_of_v<OneRelay, Fixture>) {
            auto* p = f.page.get();
            // Walk calls this before it presses Next, so the type is in place when the page
            // decides whether Sivu5 follows. setCurrentIndex does not emit activated, unlike
            // Choose; the path must follow the combo's current item all the same.
            if (step == "Sivu4" && c.type >= 0)
                p->MittaustyypitCB->setCurrentIndex(c.type);
            if (step == "Sivu6" && c.alarm >= 0) {
                Click(p->RistiriitaHRG, c.alarm);
            }
            if (step == "Sivu11" && c.timer >= 0)
                Click(p->LukitusKytkinRG, c.timer);
        }
    });
    EXPECT_FALSE(f.buttons.next);
    EXPECT_TRUE(f.buttons.ok);
    // WalkBack starts at the last step, so its list is turned round before the comparison. A step
    // left out on the way forward must therefore be left out on the way back too.
    QStringList back = f.WalkBack();
    std::reverse(back.begin(), back.end());
    EXPECT_EQ(back, forward) << "back";
    EXPECT_FALSE(f.buttons.previous);
    EXPECT_TRUE(f.buttons.ok); // "Valmis" stays once the summary was reached
    EXPECT_TRUE(f.messages.texts.isEmpty()) << f.messages.texts.join('|').toStdString();
    return forward;
}

TEST_P(FlowTest, StepsForwardAndBack) {
    const FlowCase& c = GetParam();
    QStringList steps;
    if (c.general) {
        // The fixture derives from testing::Test, whose TestBody is pure virtual. The empty
        // override lets the fixture be created as a plain local object, which is destroyed with
        // its page at the end of the branch.
        struct G : General {
            void TestBody() override {}
        } f;
        steps = RunFlow(f, c);
    } else {
        struct O : OneRelay {
            void TestBody() override {}
        } f;
        steps = RunFlow(f, c);
    }
    EXPECT_EQ(steps.join(' '), c.steps);
}

// The cases differ in few values to show what adds a step. Lighting with item 0 of the type list
// goes from Sivu4 to Sivu12, and item 1 puts Sivu5 between them. Car heating has Sivu13 with timer
// item 1 and goes from Sivu11 straight to Sivu14 with item 0. The fan's alarm item 1 adds Sivu7 to
// Sivu10.
INSTANTIATE_TEST_SUITE_P(
    Table, FlowTest,
    ::testing::Values(
        FlowCase{"lighting", false, "VALOJEN OHJAUS", 0, -1, -1, -1,
                 "Sivu1 Sivu2 Sivu3 Sivu4 Sivu12 Sivu13 Sivu14 Sivu16"},
        FlowCase{"lighting_measured", false, "VALOJEN OHJAUS", 0, 1, -1, -1,
                 "Sivu1 Sivu2 Sivu3 Sivu4 Sivu5 Sivu12 Sivu13 Sivu14 Sivu16"},
        FlowCase{"car_no_timer", false, "AUTOLÄMMITYS", 0, -1, -1, 0,
                 "Sivu1 Sivu2 Sivu3 Sivu4 Sivu11 Sivu14 Sivu16"},
        FlowCase{"car_timer", false, "AUTOLÄMMITYS", 0, 2, -1, 1,
                 "Sivu1 Sivu2 Sivu3 Sivu4 Sivu5 Sivu11 Sivu13 Sivu14 Sivu16"},
        FlowCase{"fan_alarm_off", false, "PUHALLINOHJAUS 1-TEHO", 0, -1, 0, -1,
                 "Sivu1 Sivu2 Sivu3 Sivu4 Sivu6 Sivu12 Sivu13 Sivu14 Sivu16"},
        FlowCase{"fan_alarm_on", false, "PUHALLINOHJAUS 1-TEHO", 0, 3, 1, -1,
                 "Sivu1 Sivu2 Sivu3 Sivu4 Sivu5 Sivu6 Sivu7 Sivu8 Sivu9 Sivu10 Sivu12 Sivu13 "
                 "Sivu14 Sivu16"},
        // Without "Mittaus ei käytössä" the first item is a real type with its input step.
        FlowCase{"fan_at_229", false, "PUHALLINOHJAUS 1-TEHO", 229, 0, 0, -1,
                 "Sivu1 Sivu2 Sivu3 Sivu4 Sivu5 Sivu6 Sivu12 Sivu13 Sivu14 Sivu16"},
        FlowCase{"general", false, "YLEISOHJAUS", 0, -1, -1, -1,
                 "Sivu1 Sivu2 Sivu3 Sivu12 Sivu13 Sivu14 Sivu16"},
        FlowCase{"sauna", false, "SAUNAN OHJAUS", 244, -1, -1, -1,
                 "Sivu1 Sivu2 Sivu3 Sivu12 Sivu13 Sivu14 Sivu16"},
        FlowCase{"group_a_door", true, "OVILUKITUKSEN OHJAUS", 0, -1, -1, -1,
                 "Sivu1 Sivu2 Sivu3 Sivu4 Sivu7 Sivu8"},
        FlowCase{"group_a_lighting", true, "VALOJEN OHJAUS", 0, -1, -1, -1,
                 "Sivu1 Sivu2 Sivu3 Sivu4 Sivu7 Sivu8"},
        FlowCase{"group_b_sauna", true, "SAUNAN OHJAUS", 243, -1, -1, -1,
                 "Sivu1 Sivu2 Sivu3 Sivu4 Sivu5 Sivu7 Sivu8"},
        FlowCase{"group_b_general", true, "YLEISOHJAUS", 243, -1, -1, -1,
                 "Sivu1 Sivu2 Sivu3 Sivu4 Sivu5 Sivu7 Sivu8"},
        FlowCase{"group_c_heat_drop", true, "LÄMMÖNPUDOTUKSEN OHJAUS", 0, -1, -1, -1,
                 "Sivu1 Sivu2 Sivu3 Sivu6 Sivu7 Sivu8"},
        FlowCase{"other_title", true, "JOKIN MUU", 0, -1, -1, -1,
                 "Sivu1 Sivu2 Sivu3 Sivu4 Sivu5 Sivu6 Sivu7 Sivu8"}),
    [](const auto& info) { return std::string(info.param.label); });

// --- Checks on the steps ---

TEST_F(OneRelay, ChecksStopTheStepWithTheirMessage) {
    Open("PUHALLINOHJAUS 1-TEHO", "Puhallin");
    // An empty name keeps the page on its step and gives one message. The three messages are
    // compared together at the end, so their order is checked as well.
    page->ToimintakokEdit->setText("");
    page->NextWizardPage();
    EXPECT_EQ(StepName(), "Sivu1");
    page->ToimintakokEdit->setText("Puhallin");
    page->NextWizardPage();
    // Once Sivu1 is passed, the function's name stands as the proposed name of the relay, the
    // parallel relays and the time program.
    EXPECT_EQ(page->ReleEdit->text(), "Puhallin");
    EXPECT_EQ(page->OrjareleEdit->text(), "Puhallin");
    EXPECT_EQ(page->AikaohjelmatEdit->text(), "Puhallin");
    page->ReleEdit->setText("");
    page->NextWizardPage();
    EXPECT_EQ(StepName(), "Sivu2");
    page->ReleEdit->setText("Rele");
    page->NextWizardPage();
    // The indication name follows the relay's name as typed on Sivu2, here "Rele", and not the
    // function's name "Puhallin".
    EXPECT_EQ(page->ReleIndEdit->text(), "Rele");
    page->NextWizardPage();
    // The page now stands on Sivu4. Item 1 is a real measurement type, so the next press leads to
    // Sivu5, where the input needs a name.
    page->MittaustyypitCB->setCurrentIndex(1);
    page->NextWizardPage();
    EXPECT_EQ(page->MittausInputEdit->text(), u("Ulkolämpö, NTC10 (-50...+50C)"));
    page->MittausInputEdit->setText("");
    page->NextWizardPage();
    EXPECT_EQ(StepName(), "Sivu5");
    EXPECT_EQ(messages.texts, (QStringList{"Anna toiminnolle nimi!", "Anna releelle nimi!",
                                           "Anna mittaustulolle nimi!"}));
}

// The two variants treat the input's name differently when a type is chosen: lighting keeps its
// own default, while car heating replaces "Lämpötilamittaus" with the text of the chosen type.
TEST_F(OneRelay, LightingKeepsItsInputNameAndCarHeatingTakesTheType) {
    Open("VALOJEN OHJAUS");
    Walk([&](const QString& s) {
        if (s == "Sivu4")
            page->MittaustyypitCB->setCurrentIndex(1);
    });
    EXPECT_EQ(page->MittausInputEdit->text(), u("Hämäräkytkin"));
    // Open creates a new page, so the type chosen above is gone and the default name can be read
    // before the walk.
    Open("AUTOLÄMMITYS");
    EXPECT_EQ(page->MittausInputEdit->text(), u("Lämpötilamittaus"));
    EXPECT_EQ(page->LukitusKytkinRG->title(), "Ajastinpainike");
    EXPECT_EQ(page->LukitusKytkinRG->ItemIndex(), 0);
    Walk([&](const QString& s) {
        if (s == "Sivu4")
            page->MittaustyypitCB->setCurrentIndex(1);
    });
    EXPECT_EQ(page->MittausInputEdit->text(), u("Ulkolämpö, NTC10 (-50...+50C)"));
}

TEST_F(OneRelay, VariantTextsWithTheirDoubleBlanks) {
    Open("VALOJEN OHJAUS");
    // The two blanks after the full stop belong to the expected text; joining them into one would
    // make the check fail.
    EXPECT_TRUE(page->Info->toPlainText().contains(u("rajoittaa aikaohjausta.  Jos on valittu")));
    EXPECT_EQ(page->Otsikko15Lbl->text(), "VALOJEN OHJAUS");
    EXPECT_EQ(page->Lukituskytkin1InputEdit->text(), "OFF-kytkin");
    EXPECT_EQ(page->Lukituskytkin1InputEdit2->text(), "OFF-kytkin2");
    EXPECT_EQ(page->AikaohjelmatCB->currentText(), "Q1 - Uusi ohjelma");
    // The order matters as much as the texts, because other tests choose a type by its index: 0
    // switches the measurement off here and 1 is the first real type.
    EXPECT_EQ(Items(page->MittaustyypitCB),
              (QStringList{u("Mittaus ei käytössä"), "Valoisuuden mittauslähetin",
                           u("0-10V jännitelähetin"), "Avautuva kosketin", "Sulkeutuva kosketin"}));
    Open("AUTOLÄMMITYS");
    EXPECT_TRUE(page->Info->toPlainText().contains(u("päälle ja pois.  Valitsemalla")));
    EXPECT_EQ(page->Lukituskytkin2IndEdit2->text(), "Ajastinpainike");
    Open("SAUNAN OHJAUS");
    EXPECT_TRUE(page->Lukitus1Otsikko3->isHidden());
    EXPECT_EQ(page->TokaLukituskytkin2->text(), "2. ON-Kytkin");
    EXPECT_EQ(page->AikaohjelmatCB->currentText(), u("Ei käytössä"));
    EXPECT_EQ(page->LukitusKytkinRG->ItemIndex(), 2);
    // Version 230 gives the list without the "not in use" item, so the outdoor sensor moves to
    // index 0.
    context.version = 230;
    Open("PUHALLINOHJAUS 1-TEHO");
    EXPECT_EQ(page->MittaustyypitCB->itemText(0), "Ulkolämpö, NTC10 (-50...+50C)");
    EXPECT_EQ(page->HalytysPrioriteettiRG->ItemIndex(), 5);
    // With vxnet set, the alarm priority starts at item 0 instead of 5, and neither the priority
    // nor the restriction can be changed by the user.
    context.vxnet = true;
    Open("PUHALLINOHJAUS 1-TEHO");
    EXPECT_EQ(page->HalytysPrioriteettiRG->ItemIndex(), 0);
    EXPECT_FALSE(page->HalytysPrioriteettiRG->isEnabled());
    EXPECT_FALSE(page->RajoitusRG->isEnabled());
}

// --- Indication ---

TEST_F(OneRelay, IndicationRules) {
    // Arrays in the tables count from 0 and relays from 1, so index 0 is R1 and index 4 is R5. R1
    // has a usage of 17, while R5 has a name but usage 0, which makes it red yet still selectable
    // on the parallel relay grid.
    tables.relay[0] = {"Pumppu", "", 17}; // another function's relay
    tables.relay[4] = {"Merkkivalo", "", 0};
    Open("YLEISOHJAUS");
    // R1 is taken and R5 indicates: neither is offered; R2 comes by the two-character fallback.
    EXPECT_EQ(Items(page->ReleCB), (QStringList{"R2", "R3", "R4", "R6"}));
    EXPECT_EQ(page->ReleCB->currentText(), "R2");
    EXPECT_FALSE(page->SlaveRelayBoxes->Box(1)->isEnabled()); // in other use
    EXPECT_FALSE(page->AlarmRelayBoxes->Box(1)->isEnabled());
    EXPECT_FALSE(page->SlaveRelayBoxes->Box(2)->isEnabled()); // the controlling relay
    EXPECT_TRUE(page->SlaveRelayBoxes->IsRed(5));             // named, free
    EXPECT_TRUE(page->SlaveRelayBoxes->Box(5)->isEnabled());
    EXPECT_FALSE(page->SlaveRelayBoxes->IsRed(3));

    // A checked LED turns red on the other grids, and black again.
    page->RelayLedBoxes->Box(4)->click();
    // Red marks a LED that is used on another grid. The grid where it was checked therefore stays
    // black, as the last of these four checks shows.
    EXPECT_TRUE(page->Lock1ALedBoxes->IsRed(4));
    EXPECT_TRUE(page->Lock2BLedBoxes->IsRed(4));
    EXPECT_TRUE(page->AlarmLedBoxes->IsRed(4));
    EXPECT_FALSE(page->RelayLedBoxes->IsRed(4));
    page->RelayLedBoxes->Box(4)->click();
    EXPECT_FALSE(page->Lock1ALedBoxes->IsRed(4));
    // LedUse counts from 0, so index 3 is LED 4. Checking and unchecking must bring its count back
    // to 0, or the LED would stay marked as used.
    EXPECT_EQ(page->Usage.LedUse[3], 0);

    // Choosing R3 frees R2 (its tables usage is 0).
    Choose(page->ReleCB, "R3");
    // Index 1 is R2 and index 2 is R3: the old relay's use is taken away when the new one's is
    // added, and the parallel relay boxes are enabled and disabled to match.
    EXPECT_EQ(page->Usage.RelayUse[1], 0);
    EXPECT_EQ(page->Usage.RelayUse[2], 1);
    EXPECT_TRUE(page->SlaveRelayBoxes->Box(2)->isEnabled());
    EXPECT_FALSE(page->SlaveRelayBoxes->Box(3)->isEnabled());
    EXPECT_EQ(page->SelectedRelay(), "R3");

    // Two parallel relays at most; the third is refused and changes nothing.
    page->SlaveRelayBoxes->Box(4)->click();
    // R4 and R6 fill the two places. With R1 taken and R5 indicating, just R2 and R3 are left for
    // the list of controlling relays, which is the last check of this test.
    page->SlaveRelayBoxes->Box(6)->click();
    // A copy of the use counts, to show that the refused third click leaves them as they were and
    // does not merely clear the box.
    const IndicationFlags before = page->Usage.RelayUse;
    page->SlaveRelayBoxes->Box(2)->click();
    EXPECT_FALSE(page->SlaveRelayBoxes->Box(2)->isChecked());
    EXPECT_EQ(page->Usage.RelayUse, before);
    ASSERT_EQ(messages.texts, QStringList{u("Voit valita enintään 2 orjarelettä!")});
    // Relays that indicate leave the list of controlling relays.
    EXPECT_EQ(Items(page->ReleCB), (QStringList{"R2", "R3"}));
}

// Uses plain objects instead of the fixture because several pages of both classes are opened over
// one set of tables, which is changed between them.
TEST(FreeRelays, EachPageSharesTheRelaysOfItsOwnKind) {
    Tables tables;
    // Usage 21 on R1 can be shared by the lighting page, usage 1 on R2 by the general page, and 17
    // on R3 by neither. Each page therefore offers one named relay and the free ones R4, R5 and
    // R6.
    tables.relay[0] = {"Valot", "", 21};
    tables.relay[1] = {"Lukko", "", 1};
    tables.relay[2] = {"Vuoto", "", 17};
    FakeContext context;
    FlagButtons buttons;
    TYksireleohjausForm oneRelay(buttons, context);
    oneRelay.SetupFunctionPages("VO-01", &tables, "VALOJEN OHJAUS", "Valot");
    EXPECT_EQ(Items(oneRelay.ReleCB), (QStringList{"R1 - Valot", "R4", "R5", "R6"}));
    TYleisreleForm general(buttons, context);
    general.SetupFunctionPages("VO-01", &tables, "YLEISOHJAUS", "Yleis");
    EXPECT_EQ(Items(general.ReleCB), (QStringList{"R2 - Lukko", "R4", "R5", "R6"}));
    for (int i = 3; i < 6; ++i)
        tables.relay[static_cast<size_t>(i)] = {"Muu", "", 17};
    // With R4 to R6 taken as well, the shareable R1 is the one relay left, and the list must still
    // offer it.
    TYksireleohjausForm full(buttons, context);
    full.SetupFunctionPages("VO-01", &tables, "VALOJEN OHJAUS", "Valot");
    EXPECT_EQ(Items(full.ReleCB), QStringList{"R1 - Valot"});
    // When R1 loses its shareable usage, nothing remains. The list is then not empty but holds a
    // single text saying that no relay is free, so code that reads the current item must not take
    // it for a relay.
    tables.relay[0].usage = 17;
    TYksireleohjausForm none(buttons, context);
    none.SetupFunctionPages("VO-01", &tables, "VALOJEN OHJAUS", "Valot");
    EXPECT_EQ(Items(none.ReleCB), QStringList{u("Ei vapaita releitä")});
}

// --- Input lists ---

struct SwitchCodeCase {
    int version;
    int step; // 12 OFF, 13 ON
    int type; // 0 opening, 1 closing
    int busCode;
    // Null means that no bus switch may appear in the list.
    const char* busItem;
};

// OneRelay already derives from testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class SwitchCodeTest : public OneRelay, public ::testing::WithParamInterface<SwitchCodeCase> {};

TEST_P(SwitchCodeTest, SwitchListsOfferTheBusSwitchesOfTheirCode) {
    const SwitchCodeCase& c = GetParam();
    context.version = c.version;
    // B13-B19 carry one switch code each.
    const int codes[] = {43, 33, 71, 70, 41, 31, 73};
    // The seven codes differ, so a correct filter lets through one bus switch at most, and its
    // number shows which code the page looked for.
    for (int i = 0; i < 7; ++i)
        tables.switchbict[static_cast<size_t>(i)].fCode = codes[i];
    Open("YLEISOHJAUS");
    // Jumps straight to the step under test instead of walking, then sets the contact type, since
    // the list depends on both.
    page->PageControl1->ShowStep(c.step == 12 ? page->Sivu12 : page->Sivu13);
    Click(c.step == 12 ? page->L1KytkinTyyppiRG : page->L2KytkinTyyppiRG, c.type);
    QComboBox* combo = c.step == 12 ? page->Lukituskytkin1InputCB : page->Lukituskytkin2InputCB;
    const QStringList items = Items(combo);
    EXPECT_EQ(items.first(), u("Ei käytössä"));
    const QStringList bus = items.filter(u("väylältä"));
    EXPECT_EQ(bus, c.busItem ? QStringList{u(c.busItem)} : QStringList{})
        << items.join('|').toStdString();
    // The device's own inputs stay in the list next to the bus switches, whatever the code filter
    // does.
    EXPECT_TRUE(items.contains("M1"));
}

// For a closing OFF switch, version 0 looks for code 43 and finds it in B13, while version 243
// looks for 71 and finds B15, with another wording of the item. For a closing ON switch, version
// 240 finds code 73 in B19, but 239 offers no bus switch although B19 is there.
INSTANTIATE_TEST_SUITE_P(
    Table, SwitchCodeTest,
    ::testing::Values(SwitchCodeCase{0, 12, 1, 43, "Lukitusk. väylältä (B13)"},
                      SwitchCodeCase{244, 12, 0, 33, "Lukitusk. väylältä (B14)"},
                      SwitchCodeCase{0, 13, 1, 41, "Lukitusk. väylältä (B17)"},
                      SwitchCodeCase{0, 13, 0, 31, "Lukitusk. väylältä (B18)"},
                      SwitchCodeCase{243, 12, 1, 71, "Lukituskytkin väylältä (B15)"},
                      SwitchCodeCase{243, 12, 0, 70, "Lukituskytkin väylältä (B16)"},
                      SwitchCodeCase{240, 13, 1, 73, "Lukituskytkin väylältä (B19)"},
                      SwitchCodeCase{239, 13, 1, 73, nullptr}));

// The walk takes M3 for the measurement, M4 for the run information, M5 for the acknowledgement
// and M6 for the first OFF switch. The remaining switch lists may then offer M1, M2, M7 and M8.
TEST_F(OneRelay, AnInputChosenOnceIsMissingFromTheOtherLists) {
    Open("PUHALLINOHJAUS 1-TEHO");
    Walk([&](const QString& s) {
        // The type is chosen first because it decides which inputs Sivu5 offers; this one accepts
        // M3.
        if (s == "Sivu4")
            Choose(page->MittaustyypitCB, "Sulkeutuva kosketin"); // any input
        if (s == "Sivu5")
            Choose(page->MittausInputCB, "M3");
        if (s == "Sivu6")
            Click(page->RistiriitaHRG, 1);
        if (s == "Sivu7")
            Choose(page->KayntimittausInputCB, "M4");
        if (s == "Sivu10")
            Choose(page->HalKuittausInputCB, "M5");
        if (s == "Sivu12")
            Choose(page->Lukituskytkin1InputCB, "M6");
    });
    EXPECT_EQ(StepName(), "Sivu16");
    page->PageControl1->ShowStep(page->Sivu12);
    // Leaves out the bus items, so that the comparison covers the device's own inputs and the "not
    // in use" item.
    auto inputs = [](const QComboBox* combo) {
        QStringList items = Items(combo);
        items.removeIf([](const QString& item) { return item.contains(u("väylältä")); });
        return items;
    };
    EXPECT_EQ(inputs(page->Lukituskytkin1InputCB2),
              (QStringList{u("Ei käytössä"), "M1", "M2", "M7", "M8"}));
    page->PageControl1->ShowStep(page->Sivu13);
    EXPECT_EQ(inputs(page->Lukituskytkin2InputCB),
              (QStringList{u("Ei käytössä"), "M1", "M2", "M7", "M8"}));
    // The alarm off gives its inputs back to the first switches.
    page->PageControl1->ShowStep(page->Sivu6);
    // Switching the alarm off clears the inputs of its own steps. M4 and M5 come back to the
    // switch lists, while M3 and M6 stay taken because the measurement and the OFF switch still
    // use them.
    Click(page->RistiriitaHRG, 0);
    EXPECT_TRUE(page->SelectedRunInfo().isEmpty());
    EXPECT_TRUE(page->SelectedAck().isEmpty());
    page->PageControl1->ShowStep(page->Sivu13);
    EXPECT_EQ(inputs(page->Lukituskytkin2InputCB),
              (QStringList{u("Ei käytössä"), "M1", "M2", "M4", "M5", "M7", "M8"}));
    // A new measurement type forgets the input.
    page->PageControl1->ShowStep(page->Sivu4);
    // Changing the type drops M3, and the selection falls to M1, the first input that is still
    // free.
    Choose(page->MittaustyypitCB, "Avautuva kosketin");
    EXPECT_EQ(page->SelectedMeasurement(), "M1");
}

// --- Builds ---

struct Choices {
    // The defaults, -1 and null, leave whatever the page has preselected, so a case names just
    // what it changes. The designated initializers in the tables must follow the order of these
    // fields.
    int type = -1;                     // Sivu4 item
    const char* measurement = nullptr; // Sivu5
    int alarm = -1;                    // Sivu6
    const char* runInfo = nullptr;     // Sivu7
    int routing = -1;                  // Sivu8
    // Item of RajoitusRG, clicked after the routing. Routing 5 gives A5 with item 0 and A15 with
    // item 1.
    int restriction = -1;
    int timer = -1;             // Sivu11
    const char* off1 = nullptr; // Sivu12 (closing unless offType)
    const char* off2 = nullptr;
    const char* on1 = nullptr; // Sivu13
    const char* on2 = nullptr;
    // Box numbers counted from 1, as on the page: 3 means D3.
    std::vector<int> relayLeds{};  // Sivu3
    // The full text of the list item, including the program's name, since Choose looks for an
    // exact match.
    const char* program = nullptr; // Sivu14
};

struct BuildCase {
    const char* label;
    const char* title;
    const char* longName;
    int version;
    Choices choices;
    const char* records; // the records' "long name=code", joined by " | "
};

class OneRelayBuildTest : public OneRelay, public ::testing::WithParamInterface<BuildCase> {};

// Walks from the current step to the summary and makes each choice on the step where its widget
// belongs. A choice for a step that the variant skips is never applied and gives no error, so a
// case has to fit its title's path.
void MakeChoices(OneRelay& f, const Choices& c) {
    auto* p = f.page.get();
    f.Walk([&](const QString& s) {
        if (s == "Sivu3")
            for (int n : c.relayLeds)
                p->RelayLedBoxes->Box(n)->click();
        if (s == "Sivu4" && c.type >= 0) {
            // Setting the index does not emit activated, so the change handler is called by hand
            // to bring the input list in line with the new type before Sivu5 is shown.
            p->MittaustyypitCB->setCurrentIndex(c.type);
            p->MittaustyypitCBChange();
        }
        if (s == "Sivu5" && c.measurement)
            Choose(p->MittausInputCB, u(c.measurement));
        if (s == "Sivu6" && c.alarm >= 0)
            Click(p->RistiriitaHRG, c.alarm);
        if (s == "Sivu7" && c.runInfo)
            Choose(p->KayntimittausInputCB, u(c.runInfo));
        if (s == "Sivu8") {
            if (c.routing >= 0)
                Click(p->HalytysPrioriteettiRG, c.routing);
            if (c.restriction >= 0)
                Click(p->RajoitusRG, c.restriction);
        }
        if (s == "Sivu11" && c.timer >= 0)
            Click(p->LukitusKytkinRG, c.timer);
        if (s == "Sivu12") {
            // The two switches are chosen in turn because an input taken by the first is missing
            // from the second's list.
            if (c.off1)
                Choose(p->Lukituskytkin1InputCB, u(c.off1));
            if (c.off2)
                Choose(p->Lukituskytkin1InputCB2, u(c.off2));
        }
        if (s == "Sivu13") {
            if (c.on1)
                Choose(p->Lukituskytkin2InputCB, u(c.on1));
            if (c.on2)
                Choose(p->Lukituskytkin2InputCB2, u(c.on2));
        }
        if (s == "Sivu14" && c.program)
            Choose(p->AikaohjelmatCB, u(c.program));
    });
    // A step whose check fails ends the walk early. Without this line, the build would go on with
    // half of the choices made.
    EXPECT_EQ(f.StepName(), "Sivu16");
}

TEST_P(OneRelayBuildTest, BuildsTheRecords) {
    const BuildCase& c = GetParam();
    context.version = c.version;
    tables.switchbict[0].fCode = 43; // B13 carries a closing OFF switch
    // Q1 is in use under its own name, so the first unused program is Q2 and appears as "Q2 - Uusi
    // ohjelma".
    tables.timeprogram[0] = {"Aamu", 1};
    Open(c.title, c.longName);
    MakeChoices(*this, c.choices);
    const PageBuild build = Build();
    EXPECT_EQ(Records(build), u(c.records));
    // Each code must also be readable by the parser, which a comparison with expected text alone
    // would not show.
    for (int i = 0; i < build.count; ++i)
        ExpectParsesBack(build.results[static_cast<size_t>(i)]);
    // The function's own record comes last, after the lock blocks it refers to, and carries the
    // short name given to Open.
    EXPECT_EQ(build.results[static_cast<size_t>(build.count - 1)].shortName, "VO-04");
    // While a code is being put together it holds a marker such as "_lukitus1_" where the lock
    // switches go. None may be left in a finished record.
    EXPECT_FALSE(Records(build).contains("lukitus"));
    EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join('|').toStdString();
}

// Two OFF switches need a lock block, while the single ON switch goes straight into the function's
// code. Two cases share these choices, so the difference between their records comes from the
// version alone.
const Choices kLighting{.type = 1,
                        .measurement = "M4",
                        .off1 = "M5",
                        .off2 = "M6",
                        .on1 = "M7",
                        .relayLeds = {3},
                        .program = "Q2 - Uusi ohjelma"};

// In "lighting_new", M5 and M6 go into a block with code CF14R131F43, and the function refers to
// the block's point as O1F43; M7 stands directly as M7F41. Version 243 writes F71 and F73 for
// these, and F21 instead of F29. With two blocks, R131 belongs to O1 and R132 to O2. In
// "long_name_cut" the name already has 20 characters, so its last one gives way to the block's
// digit.
INSTANTIATE_TEST_SUITE_P(
    Table, OneRelayBuildTest,
    ::testing::Values(
        BuildCase{"lighting_new", "VALOJEN OHJAUS", "Valojen ohjaus", 0, kLighting,
                  "Valojen ohjaus0=CF14R131F43M5F43M6F43 | "
                  "Valojen ohjaus=R1F29Q2F01D3M4F27O1F43M7F41"},
        BuildCase{"lighting_243", "VALOJEN OHJAUS", "Valojen ohjaus", 243, kLighting,
                  "Valojen ohjaus0=CF14R131F71M5F71M6F71 | "
                  "Valojen ohjaus=R1F21Q2F01D3M4F27O1F71M7F73"},
        BuildCase{"two_blocks", "YLEISOHJAUS", "Yleisohjaus", 0,
                  Choices{.off1 = "M1", .off2 = "M2", .on1 = "M3", .on2 = "M4"},
                  "Yleisohjaus0=CF14R131F43M1F43M2F43 | Yleisohjaus1=CF14R132F41M3F41M4F41 | "
                  "Yleisohjaus=R1F29O1F43O2F41"},
        BuildCase{"fan_routing_limited", "PUHALLINOHJAUS 1-TEHO", "Puhallin", 0,
                  Choices{.alarm = 1, .runInfo = "M2", .routing = 5, .restriction = 0},
                  "Puhallin=R1F28M2F46A5F07"},
        BuildCase{"fan_routing_unlimited", "PUHALLINOHJAUS 1-TEHO", "Puhallin", 0,
                  Choices{.alarm = 1, .runInfo = "M2", .routing = 5, .restriction = 1},
                  "Puhallin=R1F28M2F46A15F07"},
        BuildCase{"fan_routing_0", "PUHALLINOHJAUS 1-TEHO", "Puhallin", 0,
                  Choices{.alarm = 1, .runInfo = "M2", .routing = 0, .restriction = 1},
                  "Puhallin=R1F28M2F46A0F07"},
        BuildCase{"fan_old_alarm_off_at_229", "PUHALLINOHJAUS 1-TEHO", "Puhallin", 229,
                  Choices{.type = 0, .measurement = "M5", .alarm = 0}, "Puhallin=R1F21M5F04"},
        BuildCase{"bus_off_switch", "YLEISOHJAUS", "Yleisohjaus", 0,
                  Choices{.off1 = "Lukitusk. väylältä (B13)"}, "Yleisohjaus=R1F29B13F43"},
        BuildCase{"second_off_only", "YLEISOHJAUS", "Yleisohjaus", 0, Choices{.off2 = "M2"},
                  "Yleisohjaus=R1F29M2F43"},
        BuildCase{"car_no_timer_after_buttons", "AUTOLÄMMITYS", "Autolämmitys", 0,
                  Choices{.timer = 0, .program = "Ei käytössä"}, "Autolämmitys=R1F29"},
        BuildCase{"car_timer", "AUTOLÄMMITYS", "Autolämmitys", 0,
                  Choices{.timer = 1, .on1 = "M3", .program = "Ei käytössä"},
                  "Autolämmitys=R1F29M3F41"},
        BuildCase{"long_name_cut", "YLEISOHJAUS", "Kahdenkymmenen merkk", 0,
                  Choices{.off1 = "M1", .off2 = "M2"},
                  "Kahdenkymmenen merk0=CF14R131F43M1F43M2F43 | Kahdenkymmenen merkk=R1F29O1F43"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(OneRelay, LockBlockTakesAProgramPointAndNamesIt) {
    // O1 is taken by something else, so the block must move on to O2. That shows twice in the
    // records: R132 in the block and O2F43 in the function.
    tables.opoint[0].usage = 5;
    Open("YLEISOHJAUS");
    MakeChoices(*this, Choices{.off1 = "M1", .off2 = "M2", .on1 = "M3"});
    // Made after the walk, on the summary step. The build reads the page's present state, so D1
    // still gets into the code.
    page->RelayLedBoxes->Box(1)->click();
    page->ReleIndEdit->setText("");
    const PageBuild build = Build();
    EXPECT_EQ(Records(build), "Toiminto0=CF14R132F43M1F43M2F43 | Toiminto=R1F29D1O2F43M3F41");
    // Besides the records, the build writes to the tables: the point is marked as used and named
    // after the OFF switch, the inputs get the names of their switches, and the LED with an empty
    // name gets a default one.
    EXPECT_EQ(tables.opoint[1].usage, 1);
    EXPECT_EQ(tables.opoint[1].name, "OFF-kytkin");
    EXPECT_EQ(tables.led[0].name, "Led indikointi");
    EXPECT_EQ(tables.measure[0].name, "OFF-kytkin");
    EXPECT_EQ(tables.measure[2].name, "ON-kytkin");
}

TEST_F(OneRelay, NoFreeProgramPointRefusesBeforeWritingAnything) {
    // Fills exactly the points that a lock block may use, so the search for a free one has to
    // fail.
    for (int i = 0; i < LockBlockPoints; ++i)
        tables.opoint[static_cast<size_t>(i)].usage = 1;
    Open("YLEISOHJAUS");
    MakeChoices(*this, Choices{.off1 = "M1", .off2 = "M2"});
    // Copied after the choices and before the build, so that a difference can come from the build
    // alone. A refused build must not leave some points named or reserved.
    const Tables before = tables;
    PageBuild build;
    EXPECT_FALSE(page->BuildFunctionEntities(build));
    EXPECT_EQ(build.failure, u("Vapaata ohjelmallista pistettä ei ole, toimintoa ei voida tehdä"));
    EXPECT_TRUE(SamePoints(tables, before));
    // O15 is never a block's output, and one single switch needs no point.
    Open("YLEISOHJAUS");
    MakeChoices(*this, Choices{.off1 = "M1"});
    EXPECT_EQ(Records(Build()), "Toiminto=R1F29M1F43");
}

TEST_F(OneRelay, AnInputKeptFromAnotherTypeIsRefused) {
    Open("PUHALLINOHJAUS 1-TEHO");
    // Type 12 accepts M1, which makes the choice valid at first and stale after the type is
    // changed below.
    MakeChoices(*this, Choices{.type = 12, .measurement = "M1"});
    // Type 1 (outdoor NTC) takes M5 only; the choice is forgotten with the type change, and a
    // stale list is still refused at the build.
    page->MittaustyypitCB->setCurrentIndex(1);
    PageBuild build;
    EXPECT_FALSE(page->BuildFunctionEntities(build));
    // The failure text begins with the input that does not fit, so the user can see which choice
    // to change.
    EXPECT_EQ(build.failure, u("M1, toimintoa ei voida tehdä"));
}

TEST_F(OneRelay, BusReminderAndAlarmClock) {
    context.version = 0;
    tables.switchbict[0].fCode = 43;
    Open("PUHALLINOHJAUS 1-TEHO");
    // Brings together an alarm routed to item 7 and an OFF switch from the bus, so that one build
    // shows both the alarmClock flag and the reminder. The single bus switch needs no lock block
    // and stands in the code as B13F43.
    MakeChoices(
        *this,
        Choices{.alarm = 1, .runInfo = "M1", .routing = 7, .off1 = "Lukitusk. väylältä (B13)"});
    PageBuild build = Build();
    EXPECT_EQ(Records(build), "Toiminto=R1F28M1F46A7F07B13F43");
    EXPECT_TRUE(build.alarmClock);
    EXPECT_EQ(build.notices, QStringList{BusReminder});
    // The page is not reopened: the build reads the flag from the context each time, and with it
    // set the same choices give no bus reminder.
    context.vxnet = true;
    build = Build();
    EXPECT_TRUE(build.notices.isEmpty());
}

TEST_F(OneRelay, CarHeatingWithoutTimerDropsButtonsChosenBefore) {
    Open("AUTOLÄMMITYS", "Auto");
    // Two timer buttons make a lock block at first. Q1F01 comes from the program the page
    // preselects, as no program is named here.
    MakeChoices(*this, Choices{.timer = 1, .on1 = "M3", .on2 = "M4"});
    EXPECT_EQ(Records(Build()), "Auto0=CF14R131F41M3F41M4F41 | Auto=R1F29Q1F01O1F41");
    page->PageControl1->ShowStep(page->Sivu11);
    // Timer item 0 removes Sivu13 from the path, so the user can no longer reach the buttons to
    // clear them. The build itself must leave M3 and M4 out, and the lock block with them.
    Click(page->LukitusKytkinRG, 0);
    page->NextWizardPage();
    EXPECT_EQ(StepName(), "Sivu14");
    EXPECT_EQ(Records(Build()), "Auto=R1F29Q1F01");
}

TEST(LockBlocks, NamesAndIndexBase) {
    // The block's number is added to the name, and the whole is kept within 20 characters. A name
    // of 20 loses one character to the digit 1, and a name of 19 loses one to the two digits of
    // 10.
    EXPECT_EQ(LockBlockLongName("Valojen ohjaus", 0), "Valojen ohjaus0");
    EXPECT_EQ(LockBlockLongName("Kaksiteho-ohjaus", 1), "Kaksiteho-ohjaus1");
    EXPECT_EQ(LockBlockLongName("12345678901234567890", 1), "12345678901234567891");
    EXPECT_EQ(LockBlockLongName("1234567890123456789", 10), "123456789012345678"
                                                            "10");
    Tables tables;
    WizardResults results{};
    // Results are filled from this count on: the new record goes to index 1 and the block made
    // before at index 0 is left alone. The name's number moves on too and becomes 2.
    int count = 1; // a block made before
    QString code = "R1F24_lukitus1_";
    QString failure;
    // Holds the marker to replace, the function code of the kind, its two switches as a flag with
    // a code, and the name for the program point. With both switches set, a block is made and the
    // marker in the code turns into O1F42.
    LockKind level{"_lukitus1_", "F42", {true, "M1F42"}, {true, "B13F42"}, "Puoliteho"};
    // Stops the test on failure, since the checks below read the record this call has to make.
    ASSERT_TRUE(BuildLockKind(level, "Kaksiteho-ohjaus", 1, tables, code, results, count, failure));
    EXPECT_EQ(count, 2);
    EXPECT_EQ(results[1].longName, "Kaksiteho-ohjaus2");
    EXPECT_EQ(results[1].code, "CF14R131F42M1F42B13F42");
    EXPECT_EQ(code, "R1F24O1F42");
    EXPECT_EQ(tables.opoint[0].name, "Puoliteho");
    // O1 is now in use, so O2 is next. Thirteen points are left and a request for fourteen fails,
    // which puts the number of points open to lock blocks at fourteen.
    EXPECT_EQ(FreeLockPoint(tables), 2);
    EXPECT_TRUE(LockPointsAvailable(tables, 13));
    EXPECT_FALSE(LockPointsAvailable(tables, 14));
}

// --- The general relay page ---

struct GeneralCase {
    // Used as the test's name, so the same limits apply as in the other tables: unique, with
    // letters, digits and underscores.
    const char* label;
    const char* title;
    std::function<void(General&)> choose; // on the summary step
    const char* code;
    // Null skips the check of the LED's name.
    const char* ledName; // of D4, when one is named
};

class GeneralBuildTest : public General, public ::testing::WithParamInterface<GeneralCase> {};

TEST_P(GeneralBuildTest, BuildsTheRecord) {
    const GeneralCase& c = GetParam();
    context.version = 243;
    // Q1 and Q2 are in use, which makes Q3 the first new program. A case that chooses no program
    // and expects Q3F01 relies on this.
    tables.timeprogram[0] = {"Aamu", 1};
    tables.timeprogram[1] = {"Ilta", 1};
    Open(c.title, "Toiminto");
    // Passes through the steps with the page's own choices first; the case then changes what it
    // needs from the summary step, jumping back with ShowStep where a list belongs to an earlier
    // step.
    Walk();
    c.choose(*this);
    const PageBuild build = Build();
    // An assertion, because the record at index 0 is read next. The general page makes a single
    // record in these cases, as its ON and OFF switches go straight into the code.
    ASSERT_EQ(build.count, 1);
    EXPECT_EQ(build.results[0].code, c.code);
    EXPECT_EQ(build.results[0].shortName, "VO-04");
    ExpectParsesBack(build.results[0]);
    if (c.ledName) {
        EXPECT_EQ(tables.led[3].name, u(c.ledName));
    }
}

// The parts of a code follow a fixed order. In "door_lock", R3F01 is the relay, Q1F01 the program,
// D2 the relay's LED and M4F41 the ON switch. In "heat_drop", the switch M5F47 is followed by its
// own LED, D4.
INSTANTIATE_TEST_SUITE_P(
    Table, GeneralBuildTest,
    ::testing::Values(GeneralCase{"relay", "OVILUKITUKSEN OHJAUS",
                                  [](General& f) {
                                      Choose(f.page->ReleCB, "R2");
                                      // Without this choice the page's preselected program would
                                      // add its own part to the code.
                                      Choose(f.page->AikaohjelmatCB, u("Ei käytössä"));
                                  },
                                  "R2F01", nullptr},
                      GeneralCase{"relay_program", "OVILUKITUKSEN OHJAUS",
                                  [](General& f) {
                                      Choose(f.page->ReleCB, "R2");
                                      Choose(f.page->AikaohjelmatCB, "Q3 - Uusi ohjelma");
                                  },
                                  "R2F01Q3F01", nullptr},
                      GeneralCase{"heat_drop", "LÄMMÖNPUDOTUKSEN OHJAUS",
                                  [](General& f) {
                                      Choose(f.page->AikaohjelmatCB, u("Ei käytössä"));
                                      f.page->PageControl1->ShowStep(f.page->Sivu6);
                                      Choose(f.page->KP_KytkinCB, "M5");
                                      f.page->HomeAwayLedBoxes->Box(4)->click();
                                      f.page->KPIndEdit->setText("Poissa");
                                  },
                                  "R1F01M5F47D4", "Poissa"},
                      GeneralCase{"heat_drop_default_led_name", "LÄMMÖNPUDOTUKSEN OHJAUS",
                                  [](General& f) {
                                      Choose(f.page->AikaohjelmatCB, u("Ei käytössä"));
                                      f.page->PageControl1->ShowStep(f.page->Sivu6);
                                      Choose(f.page->KP_KytkinCB, "M5");
                                      f.page->HomeAwayLedBoxes->Box(4)->click();
                                      // Next is not pressed after this, so the empty name reaches
                                      // the build, which then writes the default LED name to the
                                      // tables.
                                      f.page->KPIndEdit->setText("");
                                  },
                                  "R1F01M5F47D4", "Led indikointi"},
                      GeneralCase{"door_lock", "OVILUKITUKSEN OHJAUS",
                                  [](General& f) {
                                      Choose(f.page->ReleCB, "R3");
                                      f.page->RelayLedBoxes->Box(2)->click();
                                      f.page->PageControl1->ShowStep(f.page->Sivu4);
                                      Choose(f.page->OnKytkinCB, "M4");
                                      Choose(f.page->AikaohjelmatCB, "Q1 - Aamu");
                                  },
                                  "R3F01Q1F01D2M4F41", nullptr},
                      GeneralCase{"sauna_on_off", "SAUNAN OHJAUS",
                                  [](General& f) {
                                      // No relay or program is chosen in this case, so R1 and Q3
                                      // in the expected code are the page's own picks.
                                      f.page->PageControl1->ShowStep(f.page->Sivu4);
                                      Choose(f.page->OnKytkinCB, "M1");
                                      f.page->PageControl1->ShowStep(f.page->Sivu5);
                                      Choose(f.page->OffKytkinCB, "M2");
                                  },
                                  "R1F01Q3F01M1F41M2F43", nullptr}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(General, SwitchListsAndSharedRelays) {
    // Usage 1 is the general page's own kind and may be shared, while usage 21 belongs to lighting
    // and keeps R2 out of the list.
    tables.relay[0] = {"Toinen", "", 1};
    tables.relay[1] = {"Valot", "", 21};
    Open("YLEISOHJAUS");
    EXPECT_EQ(Items(page->ReleCB).first(), "R1 - Toinen");
    EXPECT_FALSE(Items(page->ReleCB).contains("R2 - Valot"));
    EXPECT_EQ(page->OnKytkinEdit->text(), "ON-kytkin");
    EXPECT_EQ(page->OnIndEdit->text(), "ON-kytkin");
    EXPECT_EQ(page->KPIndEdit->text(), "Kotona-poissa kytkin");
    EXPECT_EQ(page->OnKytkinCB->currentText(), u("Ei käytössä"));
    page->PageControl1->ShowStep(page->Sivu4);
    // One input serves one switch, so M3 has to vanish from the OFF and the home-away lists once
    // it is chosen here.
    Choose(page->OnKytkinCB, "M3");
    page->PageControl1->ShowStep(page->Sivu5);
    EXPECT_FALSE(Items(page->OffKytkinCB).contains("M3"));
    page->PageControl1->ShowStep(page->Sivu6);
    EXPECT_FALSE(Items(page->KP_KytkinCB).contains("M3"));
    // The name checks apply only where a switch is chosen.
    page->PageControl1->ShowStep(page->Sivu4);
    // M3 is still chosen, so the ON switch needs a name and the step must not be left.
    page->OnKytkinEdit->setText("");
    page->NextWizardPage();
    EXPECT_EQ(StepName(), "Sivu4");
    page->PageControl1->ShowStep(page->Sivu7);
    Choose(page->AikaohjelmatCB, "Q1 - Uusi ohjelma");
    page->AikaohjelmatEdit->setText("");
    page->NextWizardPage();
    EXPECT_EQ(StepName(), "Sivu7");
    EXPECT_EQ(messages.texts,
              (QStringList{"Anna mittaustulolle nimi!", "Anna aikaohjelmalle nimi!"}));
    // No relay left: the list says so and the build refuses.
    tables.relay[0].usage = 17;
    // R1 has just lost its shareable usage and R2 still belongs to lighting; with R3 to R6 taken
    // here, none of the six relays is left.
    for (int i = 2; i < 6; ++i)
        tables.relay[static_cast<size_t>(i)] = {"Muu", "", 17};
    Open("YLEISOHJAUS");
    EXPECT_EQ(Items(page->ReleCB), QStringList{u("Ei vapaita releitä")});
    PageBuild build;
    EXPECT_FALSE(page->BuildFunctionEntities(build));
}

// --- The switch steps' layout ---

struct SwitchLayoutCase {
    const char* title;
    // Factor for the page's font size. At 1.0 the step must also fit without scrolling, while
    // larger fonts may scroll.
    double fontScale;
};

class SwitchLayoutTest : public PageFixture<TYleisreleForm>,
                         public ::testing::WithParamInterface<SwitchLayoutCase> {};

// Every LED box at its full height, the grid clear of the memos and each memo's text in view,
// whatever the variant's texts and the font; at the default font without scrolling.
TEST_P(SwitchLayoutTest, LedBoxesAndMemosReadWhole) {
    const SwitchLayoutCase c = GetParam();
    context.version = 243;
    Open(c.title);
    // The font is changed after the page is shown, so the layout has to adapt to the new text
    // sizes on a live page.
    QFont font = page->font();
    font.setPointSizeF(font.pointSizeF() * c.fontScale);
    page->setFont(font);
    struct Step {
        QWidget* step;
        IndicationGrid* leds;
        QPlainTextEdit* legend;
        QPlainTextEdit* info;
    };
    // ShowStep reaches these steps even where a title's normal path leaves them out. Heat drop,
    // for instance, goes from Sivu3 to Sivu6 in the flow table.
    const Step steps[] = {
        {page->Sivu4, page->OnSwitchLedBoxes, page->OnKytkinIndInfo, page->PaallakytkinInfo},
        {page->Sivu5, page->OffSwitchLedBoxes, page->OffLedInfo, page->PoiskytkinInfo},
        {page->Sivu6, page->HomeAwayLedBoxes, page->KPLedInfo, page->KP_Info}};
    for (const Step& s : steps) {
        page->PageControl1->ShowStep(s.step);
        // Lets waiting layout and resize events run; without it the sizes read below could be
        // those from before the step was shown.
        QApplication::processEvents();
        const std::string where = s.step->objectName().toStdString();
        // Gives a widget's rectangle in the step's coordinates. The widgets may have different
        // parents, and rectangles can be compared just within one coordinate system.
        auto inStep = [&](const QWidget* w) {
            return QRect(w->mapTo(s.step, QPoint(0, 0)), w->size());
        };
        for (int n = 1; n <= s.leds->count(); ++n)
            EXPECT_GE(s.leds->Box(n)->height(), s.leds->Box(n)->sizeHint().height())
                << where << " LED D" << n;
        for (const QPlainTextEdit* memo : {s.legend, s.info}) {
            const std::string name = where + " " + memo->objectName().toStdString();
            EXPECT_FALSE(inStep(s.leds).intersects(inStep(memo))) << name;
            // A scroll bar whose maximum is 0 has nothing to scroll to, so the whole text of the
            // memo is in view.
            EXPECT_EQ(memo->verticalScrollBar()->maximum(), 0) << name << " is cut";
        }
        EXPECT_FALSE(inStep(s.legend).intersects(inStep(s.info))) << where;
        if (c.fontScale == 1.0) {
            // A step without a scroll area fails here as well. The memos are not found by this
            // search, since QPlainTextEdit does not derive from QScrollArea.
            auto* scroll = s.step->findChild<QScrollArea*>();
            EXPECT_TRUE(scroll && scroll->verticalScrollBar()->maximum() == 0)
                << where << " scrolls";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Variants, SwitchLayoutTest,
                         ::testing::Values(SwitchLayoutCase{"LÄMMÖNPUDOTUKSEN OHJAUS", 1.0},
                                           SwitchLayoutCase{"SAUNAN OHJAUS", 1.0},
                                           SwitchLayoutCase{"YLEISOHJAUS", 1.0},
                                           SwitchLayoutCase{"OVILUKITUKSEN OHJAUS", 1.0},
                                           SwitchLayoutCase{"LÄMMÖNPUDOTUKSEN OHJAUS", 1.5},
                                           SwitchLayoutCase{"SAUNAN OHJAUS", 1.5},
                                           SwitchLayoutCase{"YLEISOHJAUS", 1.5}));

// --- The settings text ---

struct WizardRun {
    FakeContext& context;
    // The wizard gets a pointer to these tables, so they are declared before it: members are
    // destroyed in reverse order, and the tables outlive the wizard.
    Tables document;
    Messages messages;
    std::unique_ptr<TWizardConfigForm> wizard;
    // Stays empty when no notice appeared, which is how the tests tell the two cases apart.
    QString shownNotice;

    // Keeps a reference, so the context must live longer than the run.
    explicit WizardRun(FakeContext& c) : context(c) {}
    // Opens the leaf, lets choose work on the page, walks to the summary and presses "Valmis";
    // copy: which button of the settings notice to press.
    void Run(int id, const std::function<void(TYksireleohjausForm&)>& choose, bool copy) {
        wizard = std::make_unique<TWizardConfigForm>(context);
        wizard->Init("VO-01", &document);
        wizard->show();
        wizard->RxTreeView->setCurrentItem(wizard->LeafItem(id));
        // Selecting the item in code involves no mouse press, so the handler that opens the leaf's
        // page is called directly.
        wizard->RxTreeViewMouseDown();
        auto* page = qobject_cast<TYksireleohjausForm*>(wizard->LivePage());
        // Ends Run alone, not the calling test: the caller goes on with an empty notice text.
        ASSERT_NE(page, nullptr);
        choose(*page);
        // The limit of 20 presses keeps the test from hanging when a check holds the page on a
        // step.
        for (int i = 0; i < 20 && page->PageControl1->ActivePage() != page->Sivu16; ++i)
            wizard->NextBtn->click();
        // The click on "Valmis" does not return while the notice is open, so the notice has to be
        // answered from inside that click. The timer runs in the event loop of the open dialog,
        // looks for a visible notice, stores its text and then presses the button.
        QTimer press;
        QObject::connect(&press, &QTimer::timeout, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* n = qobject_cast<ClipboardNotice*>(w); n && n->isVisible()) {
                    shownNotice = n->NoticeText->toPlainText();
                    (copy ? n->CopyBtn : n->OkBtn)->click();
                }
        });
        // Repeats every 10 ms, because the notice may not be visible yet when the timer first
        // fires. It stops when it goes out of scope at the end of Run.
        press.start(10);
        wizard->WizardOKBtn->click();
    }
};

struct NoticeCase {
    int version;
    // Id of the leaf in the wizard's tree, which decides the function being made; 105 is car
    // heating.
    int id;
    int type;
    bool notice;
};

class SettingsNoticeTest : public ::testing::TestWithParam<NoticeCase> {};

TEST_P(SettingsNoticeTest, ShownOnOldFirmwareForTheFirstType) {
    const NoticeCase& c = GetParam();
    FakeContext context;
    context.version = c.version;
    // A known text on the clipboard, so that the last check can prove that closing the notice with
    // its OK button copies nothing.
    QGuiApplication::clipboard()->setText("ennen");
    WizardRun run(context);
    run.Run(
        c.id,
        [&](TYksireleohjausForm& p) {
            p.MittaustyypitCB->setCurrentIndex(c.type);
            p.MittaustyypitCBChange();
        },
        false);
    EXPECT_EQ(run.wizard->result(), QDialog::Accepted);
    EXPECT_EQ(!run.shownNotice.isEmpty(), c.notice) << run.shownNotice.toStdString();
    if (c.notice) {
        // The notice shows asterisks where the message carries the device's code, and the next
        // check makes sure that the digits do not appear on the screen.
        EXPECT_TRUE(run.shownNotice.contains("KOHDE1 **** ASETUSARVOT: VO-01 "));
        EXPECT_FALSE(run.shownNotice.contains("4826"));
    }
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "ennen");
}

// The notice needs three things at once: an old version, leaf 102 or 105, and item 1 of the type
// list. Version 229 and version 0 count as old and 230 does not; items 0 and 2 give no notice, nor
// does leaf 108.
INSTANTIATE_TEST_SUITE_P(Table, SettingsNoticeTest,
                         ::testing::Values(NoticeCase{229, 105, 1, true},
                                           NoticeCase{0, 102, 1, true}, NoticeCase{0, 105, 1, true},
                                           NoticeCase{230, 105, 1, false},
                                           NoticeCase{229, 105, 0, false},
                                           NoticeCase{229, 105, 2, false},
                                           NoticeCase{0, 108, 1, false}));

TEST(SettingsNotice, CopyPutsTheRealTextOnTheClipboardAndGivesTheTip) {
    FakeContext context;
    context.version = 229;
    QGuiApplication::clipboard()->setText("ennen");
    WizardRun run(context);
    run.Run(
        105,
        [](TYksireleohjausForm& p) {
            p.MittaustyypitCB->setCurrentIndex(1);
            p.MittaustyypitCBChange();
        },
        true);
    // The shown text wraps the message in instructions and masks the code, while the clipboard
    // gets the bare message with the real code, ready to send and without the closing full stop.
    EXPECT_EQ(run.shownNotice,
              u("HUOM!!! Kun olet konfiguroinut laitteen, muuta autolämmityksen asetusarvot "
                "lähettämällä laitteelle seuraava tekstiviesti: KOHDE1 **** ASETUSARVOT: VO-01 "
                "Autolämmitys: ASARVO=5.0C EROALUE=1.0C TOIMINTA=4. Muuten autolämmitys ei "
                "toimi oikein. \n\n"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              u("KOHDE1 4826 ASETUSARVOT: VO-01 Autolämmitys: ASARVO=5.0C EROALUE=1.0C "
                "TOIMINTA=4"));
    // The size is asserted first, because the next line reads the first message.
    ASSERT_EQ(run.messages.texts.size(), 1);
    EXPECT_TRUE(run.messages.texts[0].startsWith("VINKKI: Asetusarvo on kopioitu"));
}

TEST(SettingsNotice, AFailedBuildShowsAndCopiesNothing) {
    FakeContext context;
    context.version = 229;
    QGuiApplication::clipboard()->setText("ennen");
    WizardRun run(context);
    // Takes all six relays, so the build is bound to fail although the steps can still be walked
    // to the summary.
    for (int i = 0; i < 6; ++i)
        run.document.relay[static_cast<size_t>(i)] = {"Muu", "", 17};
    // Version, leaf and type would bring up the notice if the build succeeded, and copying is
    // asked for. An empty text and an unchanged clipboard thus show that the failure stops both.
    run.Run(
        102, [](TYksireleohjausForm& p) { p.MittaustyypitCB->setCurrentIndex(1); }, true);
    EXPECT_TRUE(run.shownNotice.isEmpty());
    // The dialog stays open after the failure, so the user can change the choices instead of
    // starting again.
    EXPECT_TRUE(run.wizard->isVisible());
    EXPECT_EQ(run.messages.texts, QStringList{u("Ei vapaita releitä, toimintoa ei voida tehdä")});
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "ennen");
}

} // namespace
