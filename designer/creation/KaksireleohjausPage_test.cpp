/*
 * Drives the two-speed fan page through its wizard steps the way a user would and compares the
 * texts, lists and record strings it gives. Most tests set the fixture's context and tables first,
 * open the page, walk it step by step with a callback that makes choices on named steps, and then
 * build. The order matters: the page reads the firmware version when it is made and offers points
 * from the tables it was opened with, so a test that changes either opens the page again. Relay,
 * LED and input choices share usage state across steps, which is why many checks look at a list or
 * grid other than the one just used. The last test opens the page through the real wizard instead.
 */
#include "designer/creation/LockBlocks.h"
#include "designer/creation/RelayPageTesting.h"
#include "designer/creation/TKaksireleohjausForm.h"
#include "designer/creation/TWizardConfigForm.h"
#include "designer/document/ConfigDocument.h"

using namespace designer;
using namespace designer::testing;

namespace {

using TwoRelay = PageFixture<TKaksireleohjausForm>;

// The title handed to the page at set-up. The title labels must show it unchanged, and the
// wizard's own leaf must pass the same text.
const char* const kFan = "PUHALLINOHJAUS 2-TEHO";

// --- Step flows ---

struct FlowCase {
    // Becomes the test's name through the generator at the end of the table, so it must be unique
    // and hold only letters, digits and underscores.
    const char* label;
    // 0 and 244 give the page with Sivu20; 243 gives the one without it.
    int version;
    int type;       // MittaustyypitCB item on Sivu6
    int alarm;      // RistiriitaRG item on Sivu8
    bool alarmUndo; // the alarm switched on, walked, and off again before the flow is taken
    // The step names in walking order, separated by single spaces, since the walked list is joined
    // that way before the comparison.
    const char* steps;
};

class TwoRelayFlowTest : public TwoRelay, public ::testing::WithParamInterface<FlowCase> {};

// Walks to the summary, then back, and requires the backward path to be the exact mirror of the
// forward one. A step left out by only one of the two directions therefore fails here even if the
// forward list is right.
TEST_P(TwoRelayFlowTest, StepsForwardAndBack) {
    const FlowCase& c = GetParam();
    context.version = c.version;
    Open(kFan, "Kaksiteho-ohjaus");
    EXPECT_FALSE(buttons.previous);
    auto act = [&](int alarm) {
        // The inner lambda outlives the call that made it, so alarm is captured by value; a
        // reference to the outer parameter would dangle once act returns. The other captures refer
        // to locals of the test, which live long enough.
        return [&, alarm](const QString& s) {
            if (s == "Sivu6")
                page->MittaustyypitCB->setCurrentIndex(c.type);
            if (s == "Sivu8")
                Click(page->RistiriitaRG, alarm);
        };
    };
    // The first walk goes through the alarm steps with the alarm on. The second starts again from
    // Sivu1 and sets the alarm to 0 on Sivu8, so any trace of the earlier choice would bring Sivu9
    // to Sivu13 back into the list.
    if (c.alarmUndo) {
        Walk(act(1));
        page->PageControl1->ShowStep(page->Sivu1);
    }
    const QStringList forward = Walk(act(c.alarm));
    EXPECT_EQ(forward.join(' '), c.steps);
    EXPECT_FALSE(buttons.next);
    EXPECT_TRUE(buttons.ok);
    QStringList back = WalkBack();
    std::reverse(back.begin(), back.end());
    EXPECT_EQ(back, forward) << "back";
    EXPECT_FALSE(buttons.previous);
    EXPECT_TRUE(buttons.ok); // "Valmis" stays once the summary was reached
    EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join('|').toStdString();
}

// Three conditions shape the path. A measurement type other than 0 adds Sivu7, the alarm adds
// Sivu9 to Sivu13, and firmware 0 or 244 adds Sivu20, the third lock level, between Sivu16 and
// Sivu17. For example, v243_alarm has type 2 and the alarm on, so it shows Sivu7 and Sivu9 to
// Sivu13 but goes from Sivu16 straight to Sivu17.
INSTANTIATE_TEST_SUITE_P(
    Table, TwoRelayFlowTest,
    ::testing::Values(
        FlowCase{"new_plain", 0, 0, 0, false,
                 "Sivu1 Sivu2 Sivu3 Sivu4 Sivu5 Sivu6 Sivu8 Sivu15 Sivu16 Sivu20 Sivu17 Sivu19"},
        FlowCase{"new_limit_alarm", 0, 1, 1, false,
                 "Sivu1 Sivu2 Sivu3 Sivu4 Sivu5 Sivu6 Sivu7 Sivu8 Sivu9 Sivu10 Sivu11 Sivu12 "
                 "Sivu13 Sivu15 Sivu16 Sivu20 Sivu17 Sivu19"},
        FlowCase{"new_alarm_off_again", 0, 0, 0, true,
                 "Sivu1 Sivu2 Sivu3 Sivu4 Sivu5 Sivu6 Sivu8 Sivu15 Sivu16 Sivu20 Sivu17 Sivu19"},
        FlowCase{"v243_plain", 243, 0, 0, false,
                 "Sivu1 Sivu2 Sivu3 Sivu4 Sivu5 Sivu6 Sivu8 Sivu15 Sivu16 Sivu17 Sivu19"},
        FlowCase{"v243_alarm", 243, 2, 1, false,
                 "Sivu1 Sivu2 Sivu3 Sivu4 Sivu5 Sivu6 Sivu7 Sivu8 Sivu9 Sivu10 Sivu11 Sivu12 "
                 "Sivu13 Sivu15 Sivu16 Sivu17 Sivu19"},
        FlowCase{"v244_alarm", 244, 0, 1, false,
                 "Sivu1 Sivu2 Sivu3 Sivu4 Sivu5 Sivu6 Sivu8 Sivu9 Sivu10 Sivu11 Sivu12 Sivu13 "
                 "Sivu15 Sivu16 Sivu20 Sivu17 Sivu19"},
        FlowCase{"v244_alarm_off_again", 244, 1, 0, true,
                 "Sivu1 Sivu2 Sivu3 Sivu4 Sivu5 Sivu6 Sivu7 Sivu8 Sivu15 Sivu16 Sivu20 Sivu17 "
                 "Sivu19"}),
    [](const auto& info) { return std::string(info.param.label); });

// Each refusal must leave the page on its step and add one message; the full list is compared at
// the end, so an extra or missing message also fails. The six refusals come on Sivu1, Sivu2,
// Sivu4, Sivu7, Sivu15 and Sivu17, and the measurement and the lock switch share one text.
TEST_F(TwoRelay, ChecksStopTheStepWithTheirMessage) {
    Open(kFan, "Puhallin");
    page->ToimintakokEdit->setText("");
    page->NextWizardPage();
    EXPECT_EQ(StepName(), "Sivu1");
    page->ToimintakokEdit->setText("Puhallin");
    page->NextWizardPage();
    // The function's name has been carried over as the time program's proposed name.
    EXPECT_EQ(page->AikaohjelmatEdit->text(), "Puhallin");
    page->Rele1Edit->setText("");
    page->NextWizardPage();
    EXPECT_EQ(StepName(), "Sivu2");
    page->Rele1Edit->setText("Hidas");
    // The parallel relay's name follows at once, before the step is left, because the copy hangs
    // on the text change and not on the step.
    EXPECT_EQ(page->R1OrjareleEdit->text(), "Hidas");
    page->NextWizardPage();
    EXPECT_EQ(page->Rele1IndEdit->text(), "Hidas");
    page->NextWizardPage();
    page->Rele2Edit->setText("");
    page->NextWizardPage();
    EXPECT_EQ(StepName(), "Sivu4");
    page->Rele2Edit->setText("Nopea");
    EXPECT_EQ(page->R2OrjareleEdit->text(), "Nopea");
    page->NextWizardPage();
    EXPECT_EQ(page->Rele2IndEdit->text(), "Nopea");
    page->NextWizardPage();
    // Selecting by code does not emit activated, so the page's combo handler does not run here.
    // The next step must still see the new type: Sivu7 is shown and the input's name is taken from
    // the type's text.
    page->MittaustyypitCB->setCurrentIndex(1);
    page->NextWizardPage();
    EXPECT_EQ(page->MittausInputEdit->text(), u("Ulkolämpö, NTC10 (-50...+50C)"));
    page->MittausInputEdit->setText("");
    page->NextWizardPage();
    EXPECT_EQ(StepName(), "Sivu7");
    page->MittausInputEdit->setText("Ulko");
    page->NextWizardPage();
    // The first call leaves Sivu7 for Sivu8; with the alarm off, the second goes from there
    // straight to Sivu15.
    page->NextWizardPage();
    // Only the first switch of a level must have a name.
    page->Lukituskytkin1InputEdit2->setText("");
    page->Lukituskytkin1InputEdit->setText("");
    page->NextWizardPage();
    EXPECT_EQ(StepName(), "Sivu15");
    page->Lukituskytkin1InputEdit->setText("Seis");
    page->NextWizardPage();
    EXPECT_EQ(StepName(), "Sivu16");
    // ShowStep runs only the hide and show handlers, not the name checks of NextWizardPage, so it
    // can jump over Sivu20 without satisfying it.
    page->PageControl1->ShowStep(page->Sivu17);
    page->AikaohjelmatEdit->setText("");
    page->NextWizardPage();
    EXPECT_EQ(StepName(), "Sivu17");
    EXPECT_EQ(messages.texts,
              (QStringList{"Anna toiminnolle nimi!", "Anna releelle nimi!", "Anna releelle nimi!",
                           "Anna mittaustulolle nimi!", "Anna mittaustulolle nimi!",
                           "Anna aikaohjelmalle nimi!"}));
}

// --- Set-up ---

TEST_F(TwoRelay, FanTextsAndDefaults) {
    Open(kFan, "Kaksiteho-ohjaus");
    EXPECT_EQ(page->ToimintoOtsikko->text(),
              u("Puhallinohjauksessa voidaan käyttää aikaohjausta (0-, 1/2-, 1/1-teho), "
                "lukitusohjauksia (0-, 1/2-, 1/1-teho) ja rajoittavaa mittausta, joka rajoittaa "
                "aika- tai lukitusohjauksen 1/1-tehon ohjauksen 1/2-tehoksi. Lisäksi käyttöön "
                "voidaan  aktivoida ristiriitahälytykset"));
    // For the fan title these two memos stay empty.
    EXPECT_TRUE(page->KaksireleInfo->toPlainText().isEmpty());
    EXPECT_TRUE(page->Memo5->toPlainText().isEmpty());
    for (QLabel* title :
         {page->Otsikko1Lbl, page->Otsikko9_1lbl, page->Label13, page->Otsikko17Lbl})
        EXPECT_EQ(title->text(), kFan);
    EXPECT_EQ(page->PTReleInfo->toPlainText().split('\n').size(), 3);
    EXPECT_TRUE(page->RLInfo->toPlainText().startsWith(u("Musta = Rele tai led")));
    EXPECT_EQ(page->ToimintakokEdit->text(), "Kaksiteho-ohjaus");
    EXPECT_EQ(page->Rele1Edit->text(), "Puolitehon rele");
    EXPECT_EQ(page->Rele2Edit->text(), u("Täystehon rele"));
    EXPECT_EQ(page->Kayntimittaus2IndEdit->text(), u("Täystehon käyntitieto"));
    EXPECT_EQ(page->HalKuittausInputEdit->text(), u("Ristir.häl.kuittaus"));
    EXPECT_EQ(page->RistirHalIndEdit->text(), u("Ristiriitahälytys"));
    EXPECT_EQ(page->Lukituskytkin1InputEdit2->text(), "0-tehon kytkin");
    EXPECT_EQ(page->Lukituskytkin2IndEdit->text(), "Puolen tehon kytkin");
    EXPECT_EQ(page->Lukituskytkin3IndEdit2->text(), u("Täyden tehon kytkin"));
    // The time program is not optional, and a new one is proposed.
    EXPECT_EQ(Items(page->AikaohjelmatCB), QStringList{"Q1 - Uusi ohjelma"});
    const QStringList types = Items(page->MittaustyypitCB);
    ASSERT_EQ(types.size(), 13);
    EXPECT_EQ(types.first(), u("Mittaus ei käytössä"));
    EXPECT_EQ(types.last(), "Sulkeutuva kosketin");
    EXPECT_EQ(page->MittaustyypitCB->currentIndex(), 0);
    // Index 5 is the default routing, which a build writes as A5 when the user leaves it alone.
    EXPECT_EQ(page->HalytysPrioriteettiRG->ItemIndex(), 5);
    EXPECT_EQ(page->RistiriitaRG->ItemIndex(), 0);
    EXPECT_EQ(page->L3KytkinTyyppiRG2->ItemIndex(), 1);

    // The second half opens the page again with old firmware and vxnet set together. The lock
    // switches then get the short names, their indication names start empty, and both alarm
    // choices are locked. The page must be made anew, because the version is read only then.
    context.version = 243;
    context.vxnet = true;
    // A program already in use with code 2, the code this page writes as Q1F02, may be shared and
    // is listed with its name. The new program still stays the selected one.
    tables.timeprogram[1] = {"Puhallin", 2};
    Open(kFan, "Kaksiteho-ohjaus");
    EXPECT_FALSE(page->NewFirmware);
    EXPECT_EQ(page->Lukituskytkin1InputEdit->text(), "Luk1");
    EXPECT_EQ(page->Lukituskytkin2InputEdit2->text(), "Luk2");
    EXPECT_TRUE(page->Lukituskytkin1IndEdit->text().isEmpty());
    EXPECT_TRUE(page->Lukituskytkin2IndEdit2->text().isEmpty());
    EXPECT_EQ(Items(page->AikaohjelmatCB), (QStringList{"Q1 - Uusi ohjelma", "Q2 - Puhallin"}));
    EXPECT_EQ(page->AikaohjelmatCB->currentText(), "Q1 - Uusi ohjelma");
    EXPECT_EQ(page->HalytysPrioriteettiRG->ItemIndex(), 0);
    EXPECT_FALSE(page->HalytysPrioriteettiRG->isEnabled());
    EXPECT_FALSE(page->RajoitusRG->isEnabled());
}

// The version is read in the constructor and kept for the page's life. Set-up and the later steps
// go by NewFirmware, so lists and records cannot end up with codes of two firmwares.
TEST_F(TwoRelay, NewFirmwareIsFixedWhenThePageIsMade) {
    for (auto [version, expected] :
         {std::pair{0, true}, std::pair{243, false}, std::pair{244, true}, std::pair{1, false}}) {
        context.version = version;
        TKaksireleohjausForm made(buttons, context);
        // Between construction and set-up the version is changed to one of the other kind: 0 and
        // 244 become 243, and 243 becomes 0. A page that read it again in set-up would then show
        // the wrong lock name. Version 1 also becomes 243, so that round only shows that 1 counts
        // as old.
        context.version = version == 243 ? 0 : 243;
        made.SetupFunctionPages("VO-04", &tables, u(kFan), "Puhallin");
        EXPECT_EQ(made.NewFirmware, expected) << version;
        EXPECT_EQ(made.Lukituskytkin1InputEdit->text(), expected ? "0-tehon kytkin" : "Luk1");
    }
}

// --- Relays and indication ---

TEST_F(TwoRelay, EachRelayListSharesOnlyItsOwnOldCode) {
    // Codes 22 and 23 are what old firmware writes for the half and full power relays. Each list
    // offers a relay with its own one of these codes for sharing, even though this page writes 24
    // and 25. Relays with code 24 or 21 are left out of both lists.
    tables.relay[0] = {"Vanha puoli", "", 22};
    tables.relay[1] = {"Vanha täysi", "", 23};
    tables.relay[2] = {"Toinen puoli", "", 24}; // another two-speed control's main relay
    tables.relay[3] = {"Valot", "", 21};
    Open(kFan);
    EXPECT_EQ(Items(page->Rele1CB), (QStringList{"R1 - Vanha puoli", "R5", "R6"}));
    // A free relay is preselected before a shared one: R5 here although R1 stands first, and R6
    // below although R2 does.
    EXPECT_EQ(page->Rele1CB->currentText(), "R5");
    Walk([](const QString&) {});
    EXPECT_EQ(Items(page->Rele2CB), (QStringList{u("R2 - Vanha täysi"), "R6"}));
    EXPECT_EQ(page->Rele2CB->currentText(), "R6");
    // The full-power relay is not offered for half power when the user goes back.
    page->PageControl1->ShowStep(page->Sivu2);
    EXPECT_EQ(Items(page->Rele1CB), (QStringList{"R1 - Vanha puoli", "R5"}));
    Choose(page->Rele1CB, "R1 - Vanha puoli");
    // RelayUse counts from 0 while the boxes count from 1, so index 4 is R5. Choosing R1 instead
    // must give R5 back: its count drops to 0 and its box can be used again, while R6 stays closed
    // as the full power relay.
    EXPECT_EQ(page->Usage.RelayUse[4], 0);
    EXPECT_TRUE(page->HalfSlaveRelayBoxes->Box(5)->isEnabled());
    EXPECT_FALSE(page->AlarmRelayBoxes->Box(6)->isEnabled());
    EXPECT_EQ(page->SelectedHalfRelay(), "R1 - Vanha puoli");
    EXPECT_EQ(Records(Build()), "Toiminto=R1F24Q1F02R6F25");
}

TEST_F(TwoRelay, ARelayTakenAsAParallelRelayFirstIsNeverTheFullPowerRelay) {
    Open(kFan);
    // The boxes are checked before Sivu4 has been shown, that is, before the page has settled on a
    // full power relay. With R1 as half power, R2 as its parallel relay and R3 for the alarm, the
    // first relay left is R4.
    page->PageControl1->ShowStep(page->Sivu2);
    page->HalfSlaveRelayBoxes->Box(2)->click();
    page->AlarmRelayBoxes->Box(3)->click();
    page->NextWizardPage();
    page->NextWizardPage();
    EXPECT_EQ(StepName(), "Sivu4");
    EXPECT_EQ(Items(page->Rele2CB), (QStringList{"R4", "R5", "R6"}));
    EXPECT_EQ(page->SelectedFullRelay(), "R4");
    EXPECT_FALSE(page->HalfSlaveRelayBoxes->Box(4)->isEnabled());
}

TEST_F(TwoRelay, SlaveGridsTakeTwoEachAndAlarmRelaysAnyNumber) {
    Open(kFan);
    // The walk makes no choices of its own, so both main relays get their defaults before the
    // grids are tried.
    Walk([](const QString&) {});
    // R1 half power, R2 full power.
    EXPECT_FALSE(page->HalfSlaveRelayBoxes->Box(1)->isEnabled());
    EXPECT_FALSE(page->FullSlaveRelayBoxes->Box(2)->isEnabled());
    page->HalfSlaveRelayBoxes->Box(3)->click();
    page->HalfSlaveRelayBoxes->Box(4)->click();
    // A copy of the counters. The third click makes the box uncheck itself inside its own handler,
    // and the counters must come out the same as before, or R5 would stay marked as used in the
    // other grids.
    const IndicationFlags before = page->Usage.RelayUse;
    page->HalfSlaveRelayBoxes->Box(5)->click();
    EXPECT_FALSE(page->HalfSlaveRelayBoxes->Box(5)->isChecked());
    EXPECT_EQ(page->Usage.RelayUse, before);
    EXPECT_FALSE(page->FullSlaveRelayBoxes->IsRed(5));
    ASSERT_EQ(messages.texts, QStringList{u("Voit valita enintään 2 orjarelettä!")});
    // The other grid counts its own.
    page->FullSlaveRelayBoxes->Box(5)->click();
    page->FullSlaveRelayBoxes->Box(6)->click();
    EXPECT_EQ(page->FullSlaveRelayBoxes->Checked(), (std::vector<int>{5, 6}));
    // Red marks a relay that is in use in another grid. It can still be checked there, as the
    // alarm grid shows below by taking R3 to R6 while the parallel relays hold them.
    EXPECT_TRUE(page->HalfSlaveRelayBoxes->IsRed(6));
    EXPECT_TRUE(page->AlarmRelayBoxes->IsRed(3));
    // R3 is already a parallel relay of the half power, but sharing it does not get round the
    // limit: it would be the third in this grid.
    page->FullSlaveRelayBoxes->Box(3)->click();
    EXPECT_FALSE(page->FullSlaveRelayBoxes->Box(3)->isChecked());
    EXPECT_EQ(messages.texts.size(), 2);
    // Relays taken for indication leave both main lists.
    EXPECT_EQ(Items(page->Rele1CB), QStringList{"R1"});
    EXPECT_EQ(Items(page->Rele2CB), QStringList{"R2"});
    for (int n : {3, 4, 5, 6})
        page->AlarmRelayBoxes->Box(n)->click();
    EXPECT_EQ(page->AlarmRelayBoxes->Checked(), (std::vector<int>{3, 4, 5, 6}));
    EXPECT_EQ(messages.texts.size(), 2);
    // Unchecked again, a relay is black and offered again.
    page->HalfSlaveRelayBoxes->Box(3)->click();
    // R3 was checked in two grids, so both boxes must be cleared before its count reaches 0 and
    // the main relay list offers it again.
    page->AlarmRelayBoxes->Box(3)->click();
    EXPECT_FALSE(page->FullSlaveRelayBoxes->IsRed(3));
    EXPECT_TRUE(Items(page->Rele1CB).contains("R3"));
}

// --- Input lists ---

TEST_F(TwoRelay, AnInputChosenOnceIsMissingFromTheOtherListsUntilItsStepIsLeftOut) {
    // Gives M3 to the measurement, M1 and M2 to the run information, M4 to the acknowledgement and
    // M5 to the first lock switch. Then it takes back the alarm and the limit, and checks that
    // only M5 stays reserved.
    Open(kFan);
    Walk([&](const QString& s) {
        if (s == "Sivu6")
            Choose(page->MittaustyypitCB, "Sulkeutuva kosketin");
        if (s == "Sivu7")
            Choose(page->MittausInputCB, "M3");
        if (s == "Sivu8")
            Click(page->RistiriitaRG, 1);
        if (s == "Sivu9")
            Choose(page->Kayntimittaus1InputCB, "M1");
        if (s == "Sivu10") {
            EXPECT_FALSE(Items(page->Kayntimittaus2InputCB).contains("M1"));
            Choose(page->Kayntimittaus2InputCB, "M2");
        }
        if (s == "Sivu13")
            Choose(page->HalKuittausInputCB, "M4");
        if (s == "Sivu15")
            Choose(page->Lukituskytkin1InputCB, "M5");
    });
    EXPECT_EQ(StepName(), "Sivu19");
    // Bus items can stand in the same lists. They are dropped so that the comparison covers only
    // the physical inputs and the "not used" item.
    auto inputs = [](const QComboBox* combo) {
        QStringList items = Items(combo);
        items.removeIf([](const QString& item) { return item.contains(u("väylältä")); });
        return items;
    };
    page->PageControl1->ShowStep(page->Sivu15);
    EXPECT_EQ(inputs(page->Lukituskytkin1InputCB2),
              (QStringList{u("Ei käytössä"), "M6", "M7", "M8"}));
    // The alarm off and no limit give their inputs back.
    page->PageControl1->ShowStep(page->Sivu8);
    // Switching the alarm off must clear three choices at once, those of Sivu9, Sivu10 and Sivu13.
    // Otherwise M1, M2 and M4 would stay reserved by steps the user no longer sees.
    Click(page->RistiriitaRG, 0);
    EXPECT_TRUE(page->SelectedHalfRunInfo().isEmpty());
    EXPECT_TRUE(page->SelectedFullRunInfo().isEmpty());
    EXPECT_TRUE(page->SelectedAck().isEmpty());
    page->PageControl1->ShowStep(page->Sivu6);
    // The combo's handler does not run for a selection made by code, so it is the step forward
    // that must drop M3 and pass over Sivu7.
    page->MittaustyypitCB->setCurrentIndex(0);
    page->NextWizardPage();
    EXPECT_EQ(StepName(), "Sivu8");
    EXPECT_TRUE(page->SelectedMeasurement().isEmpty());
    page->PageControl1->ShowStep(page->Sivu20);
    EXPECT_EQ(inputs(page->Lukituskytkin3InputCB),
              (QStringList{u("Ei käytössä"), "M1", "M2", "M3", "M4", "M6", "M7", "M8"}));
}

struct LockListCase {
    int version;
    // Counted from 1, as in the user's view; the code subtracts 1 for the step and lock arrays.
    int level;
    int type; // 0 opening, 1 closing
    const char* busItem;
};

class LockListTest : public TwoRelay, public ::testing::WithParamInterface<LockListCase> {};

// The bus item found tells which code the list asked for, since no two bus inputs carry the same
// one. For example, firmware 244, level 2, opening expects B16, the fourth input, which holds code
// 32. With firmware 243 the same choice expects B19, which holds 72.
TEST_P(LockListTest, EachSwitchListTakesTheCodeOfItsLevelTypeAndFirmware) {
    const LockListCase& c = GetParam();
    context.version = c.version;
    // B13-B19 carry one switch code each.
    const int codes[] = {43, 33, 42, 32, 41, 71, 72};
    for (int i = 0; i < 7; ++i)
        tables.switchbict[static_cast<size_t>(i)].fCode = codes[i];
    Open(kFan);
    QWidget* steps[] = {page->Sivu15, page->Sivu16, page->Sivu20};
    auto& level = page->Locks[static_cast<size_t>(c.level - 1)];
    page->PageControl1->ShowStep(steps[c.level - 1]);
    // Chosen while the switch has its default type, so that the test can see whether a change of
    // type forgets it.
    Choose(level.second.combo, "M2");
    // The second switch's type refills only its own list and forgets its choice.
    if (level.second.type->ItemIndex() != c.type)
        Click(level.second.type, c.type);
    const QStringList items = Items(level.second.combo);
    EXPECT_EQ(items.first(), u("Ei käytössä"));
    // Item 0 is "not used" and items 1 and 2 are M1 and M2. With the closing type nothing was
    // clicked, so M2 stays at index 2; the opening type refills the list and goes back to 0.
    EXPECT_EQ(level.second.combo->currentIndex(), c.type == 1 ? 2 : 0);
    EXPECT_EQ(items.filter(u("väylältä")), c.busItem ? QStringList{u(c.busItem)} : QStringList{})
        << items.join('|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Table, LockListTest,
                         ::testing::Values(LockListCase{0, 1, 1, "Lukitusk. väylältä (B13)"},
                                           LockListCase{0, 1, 0, "Lukitusk. väylältä (B14)"},
                                           LockListCase{244, 2, 1, "Lukitusk. väylältä (B15)"},
                                           LockListCase{244, 2, 0, "Lukitusk. väylältä (B16)"},
                                           LockListCase{0, 3, 1, "Lukitusk. väylältä (B17)"},
                                           LockListCase{243, 1, 1, "Lukituskytkin väylältä (B18)"},
                                           LockListCase{243, 2, 0,
                                                        "Lukituskytkin väylältä (B19)"}));

// --- Builds ---

struct TwoRelayChoices {
    // Empty lists, null texts and -1 all mean that the page's own default is left as it is, so a
    // case names only what differs from a page walked straight through.
    std::vector<int> halfLeds{};       // Sivu3
    std::vector<int> fullSlaves{};     // Sivu4
    int type = -1;                     // Sivu6
    const char* measurement = nullptr; // Sivu7
    int alarm = -1;                    // Sivu8
    const char* halfRun = nullptr;     // Sivu9
    const char* fullRun = nullptr;     // Sivu10
    int routing = -1;                  // Sivu11
    // 0 is limited and 1 unlimited; with routing 3 these give A3 and A13.
    int restriction = -1;
    std::vector<int> alarmLeds{}; // Sivu12
    const char* ack = nullptr;    // Sivu13
    // Per level the two switches and their types (1 closing, 0 opening).
    std::array<const char*, 6> locks{};
    // Indexed like locks, by level * 2 + switch with both counted from 0: index 3 is the second
    // switch of level 2.
    std::array<int, 6> lockTypes{1, 1, 1, 1, 1, 1};
};

// Makes each choice while its step is shown, as a user would. A choice whose step the flow leaves
// out is silently not made: a measurement needs a type above 0, the run information needs the
// alarm, and the last two switches need firmware that shows Sivu20.
void MakeChoices(TwoRelay& f, const TwoRelayChoices& c) {
    auto* p = f.page.get();
    f.Walk([&](const QString& s) {
        if (s == "Sivu3")
            for (int n : c.halfLeds)
                p->HalfRelayLedBoxes->Box(n)->click();
        if (s == "Sivu4")
            for (int n : c.fullSlaves)
                p->FullSlaveRelayBoxes->Box(n)->click();
        if (s == "Sivu6" && c.type >= 0) {
            p->MittaustyypitCB->setCurrentIndex(c.type);
            // Called by hand because the handler is tied to the user's activated signal, which
            // setCurrentIndex does not send.
            p->MittaustyypitCBChange();
        }
        if (s == "Sivu7" && c.measurement)
            Choose(p->MittausInputCB, u(c.measurement));
        if (s == "Sivu8" && c.alarm >= 0)
            Click(p->RistiriitaRG, c.alarm);
        if (s == "Sivu9" && c.halfRun)
            Choose(p->Kayntimittaus1InputCB, u(c.halfRun));
        if (s == "Sivu10" && c.fullRun)
            Choose(p->Kayntimittaus2InputCB, u(c.fullRun));
        if (s == "Sivu11") {
            if (c.routing >= 0)
                Click(p->HalytysPrioriteettiRG, c.routing);
            if (c.restriction >= 0)
                Click(p->RajoitusRG, c.restriction);
        }
        if (s == "Sivu12")
            for (int n : c.alarmLeds)
                p->AlarmLedBoxes->Box(n)->click();
        if (s == "Sivu13" && c.ack)
            Choose(p->HalKuittausInputCB, u(c.ack));
        const QString levels[] = {"Sivu15", "Sivu16", "Sivu20"};
        for (size_t l = 0; l < 3; ++l) {
            if (s != levels[l])
                continue;
            auto& level = p->Locks[l];
            for (size_t k = 0; k < 2; ++k) {
                auto& sw = k == 0 ? level.first : level.second;
                const size_t i = l * 2 + k;
                // The type goes before the input: a click on the type refills the switch's list
                // and would forget an input chosen earlier.
                if (sw.type->ItemIndex() != c.lockTypes[i])
                    Click(sw.type, c.lockTypes[i]);
                if (c.locks[i])
                    Choose(sw.combo, u(c.locks[i]));
            }
        }
    });
    // Stopping anywhere else means a name check refused a step, and the build that follows would
    // not test the case's choices.
    EXPECT_EQ(f.StepName(), "Sivu19");
}

struct TwoRelayBuildCase {
    const char* label;
    int version;
    TwoRelayChoices choices;
    // The records in build order as name=code, joined by " | ". Lock block records come first and
    // the function's own record is last.
    const char* records;
};

class TwoRelayBuildTest : public TwoRelay,
                          public ::testing::WithParamInterface<TwoRelayBuildCase> {};

// Besides the text, each record must parse back. Only the last one, the function itself, carries
// the short name; the lock blocks before it are helpers and must leave theirs empty.
TEST_P(TwoRelayBuildTest, BuildsTheRecords) {
    const TwoRelayBuildCase& c = GetParam();
    context.version = c.version;
    Open(kFan, "Kaksiteho-ohjaus");
    MakeChoices(*this, c.choices);
    const PageBuild build = Build();
    EXPECT_EQ(Records(build), u(c.records));
    for (int i = 0; i < build.count; ++i)
        ExpectParsesBack(build.results[static_cast<size_t>(i)]);
    EXPECT_EQ(build.results[static_cast<size_t>(build.count - 1)].shortName, "VO-04");
    for (int i = 0; i < build.count - 1; ++i)
        EXPECT_TRUE(build.results[static_cast<size_t>(i)].shortName.isEmpty());
    EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join('|').toStdString();
}

const TwoRelayChoices kAlarm{.alarm = 1, .halfRun = "M1", .fullRun = "M2"};
// The routing and the limit end up together in one A number. Routed(3, 0) gives A3 and Routed(3,
// 1) gives A13, ten more, while Routed(0, 1) stays A0.
TwoRelayChoices Routed(int routing, int restriction) {
    TwoRelayChoices c = kAlarm;
    c.routing = routing;
    c.restriction = restriction;
    return c;
}

// One switch on a level is written straight into the main record, as M6F42 is in
// level2_first_only. Two switches get a block record of their own, which the main record reads
// through a program point: in two_levels, R131 and R132 write points 1 and 2, read back as O1F43
// and O2F41. Firmware 243 and 230 write F22 and F23 for the relays where the new one writes F24
// and F25.
INSTANTIATE_TEST_SUITE_P(
    Table, TwoRelayBuildTest,
    ::testing::Values(
        TwoRelayBuildCase{"plain", 0, {}, "Kaksiteho-ohjaus=R1F24Q1F02R2F25"},
        TwoRelayBuildCase{"plain_243", 243, {}, "Kaksiteho-ohjaus=R1F22Q1F02R2F23"},
        TwoRelayBuildCase{
            "leds_slave_limit", 0,
            TwoRelayChoices{.halfLeds = {3}, .fullSlaves = {3}, .type = 1, .measurement = "M5"},
            "Kaksiteho-ohjaus=R1F24Q1F02D3M5F04R2F25R3"},
        TwoRelayBuildCase{"level1_block", 0,
                          TwoRelayChoices{.locks = {"M4", "M5"}, .lockTypes = {1, 0, 1, 1, 1, 1}},
                          "Kaksiteho-ohjaus1=CF14R131F43M4F43M5F33 | "
                          "Kaksiteho-ohjaus=R1F24Q1F02O1F43R2F25"},
        TwoRelayBuildCase{"level1_block_230", 230,
                          TwoRelayChoices{.locks = {"M4", "M5"}, .lockTypes = {1, 0, 1, 1, 1, 1}},
                          "Kaksiteho-ohjaus1=CF14R131F71M4F71M5F70 | "
                          "Kaksiteho-ohjaus=R1F22Q1F02O1F71R2F23"},
        TwoRelayBuildCase{
            "level2_first_only", 0,
            TwoRelayChoices{
                .alarm = 1, .halfRun = "M1", .fullRun = "M2", .locks = {nullptr, nullptr, "M6"}},
            "Kaksiteho-ohjaus=R1F24Q1F02M1F44A5F07M2F45A5F08M6F42R2F25"},
        TwoRelayBuildCase{"level2_second_only_opening_243", 243,
                          TwoRelayChoices{.locks = {nullptr, nullptr, nullptr, "M7"},
                                          .lockTypes = {1, 1, 1, 0, 1, 1}},
                          "Kaksiteho-ohjaus=R1F22Q1F02M7F72R2F23"},
        TwoRelayBuildCase{"two_levels", 0,
                          TwoRelayChoices{.locks = {"M1", "M2", nullptr, nullptr, "M3", "M4"},
                                          .lockTypes = {1, 1, 1, 1, 0, 1}},
                          "Kaksiteho-ohjaus1=CF14R131F43M1F43M2F43 | "
                          "Kaksiteho-ohjaus2=CF14R132F41M3F31M4F41 | "
                          "Kaksiteho-ohjaus=R1F24Q1F02O1F43O2F41R2F25"},
        TwoRelayBuildCase{"three_levels_243", 243,
                          TwoRelayChoices{.locks = {"M1", "M2", "M3", "M4"}},
                          "Kaksiteho-ohjaus1=CF14R131F71M1F71M2F71 | "
                          "Kaksiteho-ohjaus2=CF14R132F73M3F73M4F73 | "
                          "Kaksiteho-ohjaus=R1F22Q1F02O1F71O2F73R2F23"},
        TwoRelayBuildCase{"receiver_3_unlimited", 0, Routed(3, 1),
                          "Kaksiteho-ohjaus=R1F24Q1F02M1F44A13F07M2F45A13F08R2F25"},
        TwoRelayBuildCase{"receiver_3_limited", 0, Routed(3, 0),
                          "Kaksiteho-ohjaus=R1F24Q1F02M1F44A3F07M2F45A3F08R2F25"},
        TwoRelayBuildCase{"receiver_0", 0, Routed(0, 1),
                          "Kaksiteho-ohjaus=R1F24Q1F02M1F44A0F07M2F45A0F08R2F25"},
        TwoRelayBuildCase{"alarm_indication_and_button", 0,
                          TwoRelayChoices{.halfLeds = {2},
                                          .alarm = 1,
                                          .halfRun = "M1",
                                          .fullRun = "M2",
                                          .alarmLeds = {2},
                                          .ack = "M3"},
                          "Kaksiteho-ohjaus=R1F24Q1F02D2M1F44A5F07D2M3F61M2F45A5F08D2R2F25"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(TwoRelay, NamesThePointsItUses) {
    Open(kFan, "Kaksiteho-ohjaus");
    MakeChoices(*this, TwoRelayChoices{.halfLeds = {2},
                                       .alarm = 1,
                                       .halfRun = "M1",
                                       .fullRun = "M2",
                                       .alarmLeds = {2, 4},
                                       .locks = {"M4", "M5", "M6"}});
    // These changes come after the walk, so the name checks of the steps have already passed and
    // the build itself meets the empty names. It must fall back on a text of its own, since a
    // point in use may not be left unnamed.
    page->AlarmRelayBoxes->Box(5)->click();
    page->Rele2Edit->setText("");
    page->Kayntimittaus2IndEdit->setText("");
    page->FullRunInfoLedBoxes->Box(7)->click();
    page->Lukituskytkin1IndEdit2->setText("");
    page->Lock1BLedBoxes->Box(8)->click();
    // The alarm's indication D2D4R5 is repeated after both alarms, A5F07 and A5F08. D7 belongs to
    // the full power run information alone, and D8 follows its switch into the block record.
    EXPECT_EQ(Records(Build()),
              "Kaksiteho-ohjaus1=CF14R131F43M4F43M5F43D8 | "
              "Kaksiteho-ohjaus=R1F24Q1F02D2M1F44A5F07D2D4R5M2F45D7A5F08D2D4R5O1F43M6F42R2F25");
    // The later write wins: the LED the relay and the alarm share is the alarm's.
    EXPECT_EQ(tables.led[1].name, u("Ristiriitahälytys"));
    EXPECT_EQ(tables.led[6].name, u("Täystehon käyntitieto"));
    EXPECT_EQ(tables.led[7].name, "0-tehon kytkin");
    EXPECT_EQ(tables.relay[0].name, "Puolitehon rele");
    EXPECT_EQ(tables.relay[1].name, u("Kaksireleohjaus täysteho"));
    EXPECT_EQ(tables.relay[4].name, u("Ristiriitahälytys"));
    EXPECT_EQ(tables.measure[0].name, "Puolitehon käyntitieto");
    EXPECT_EQ(tables.measure[5].name, "Puolen tehon kytkin");
    EXPECT_EQ(tables.opoint[0].name, "0-tehon kytkin");
    // Marks the program point as taken, so that a later function does not get the same one for its
    // block.
    EXPECT_EQ(tables.opoint[0].usage, 1);
    EXPECT_EQ(tables.timeprogram[0].name, "Kaksiteho-ohjaus");
}

// The page must find out that the points do not suffice before it writes its first name. The copy
// of the tables taken before the build shows that a refused build left the points as they were.
TEST_F(TwoRelay, NoFreeProgramPointRefusesBeforeWritingAnything) {
    for (int i = 0; i < LockBlockPoints; ++i)
        tables.opoint[static_cast<size_t>(i)].usage = 1;
    Open(kFan);
    MakeChoices(*this, TwoRelayChoices{.locks = {nullptr, nullptr, "M1", "M2"}});
    const Tables before = tables;
    PageBuild build;
    EXPECT_FALSE(page->BuildFunctionEntities(build));
    EXPECT_EQ(build.failure, u("Vapaata ohjelmallista pistettä ei ole, toimintoa ei voida tehdä"));
    EXPECT_TRUE(SamePoints(tables, before));
    // One point is enough for one block.
    tables.opoint[13].usage = 0;
    // Index 13 is point 14, and the block writes it as R144, that is 130 + 14; the main record
    // reads the same point as O14. The page was not opened again, so a refused build can be
    // repeated once a point is free.
    EXPECT_EQ(Records(Build()), "Toiminto1=CF14R144F42M1F42M2F42 | Toiminto=R1F24Q1F02O14F42R2F25");
    // Two blocks need two points.
    tables = Tables();
    // Starts at 1 and so leaves only the first point free, one short of the two that the blocks of
    // levels 1 and 2 need.
    for (int i = 1; i < LockBlockPoints; ++i)
        tables.opoint[static_cast<size_t>(i)].usage = 1;
    Open(kFan);
    MakeChoices(*this, TwoRelayChoices{.locks = {"M3", "M4", "M1", "M2"}});
    EXPECT_FALSE(page->BuildFunctionEntities(build));
    EXPECT_EQ(build.failure, NoFreeProgramPoint);
}

// The function's name has exactly 20 characters. The block's name needs room for its number, so it
// keeps the first 19 and adds 1, while the function's own record keeps all 20.
TEST_F(TwoRelay, BlockLongNamesStayWithinTwentyCharacters) {
    Open(kFan, "Kahdenkymmenen merkk");
    MakeChoices(*this, TwoRelayChoices{.locks = {"M1", "M2"}});
    EXPECT_EQ(Records(Build()), "Kahdenkymmenen merk1=CF14R131F43M1F43M2F43 | "
                                "Kahdenkymmenen merkk=R1F24Q1F02O1F43R2F25");
}

TEST_F(TwoRelay, MissingPointsFailWithTheListsText) {
    // Code 17 is not one that the page can share, so these five relays are offered in neither list
    // and half power takes R1.
    for (int i = 1; i < 6; ++i)
        tables.relay[static_cast<size_t>(i)] = {"Muu", "", 17};
    Open(kFan);
    // The walk reaches the summary even though no relay is left for full power: the steps check
    // names, and a missing point is refused only by the build.
    MakeChoices(*this, {});
    // R1 is the only relay: the full-power list has none left.
    EXPECT_EQ(Items(page->Rele2CB), QStringList{u("Ei vapaita releitä")});
    PageBuild build;
    EXPECT_FALSE(page->BuildFunctionEntities(build));
    EXPECT_EQ(build.failure, u("Ei vapaita releitä, toimintoa ei voida tehdä"));

    for (int i = 0; i < 6; ++i)
        tables.relay[static_cast<size_t>(i)] = {};
    // A program in use with code 1 cannot be shared, unlike one with code 2. With all of them
    // taken the list is empty, and the message falls back on "Ei valintaa".
    for (int i = 0; i < Tables::kTimeProgramCount; ++i)
        tables.timeprogram[static_cast<size_t>(i)] = {"Muu", 1};
    Open(kFan);
    MakeChoices(*this, {});
    EXPECT_FALSE(page->BuildFunctionEntities(build));
    EXPECT_EQ(build.failure, u("Ei valintaa, toimintoa ei voida tehdä"));
}

// Two switches read the bus, yet the reminder must come only once. Routing 7 is the alarm clock,
// written as A7 in the record and reported to the wizard through the build's flag.
TEST_F(TwoRelay, BusReminderOnceAndTheAlarmClock) {
    tables.switchbict[0].fCode = 43;
    tables.switchbict[1].fCode = 42;
    Open(kFan);
    MakeChoices(*this, TwoRelayChoices{.alarm = 1,
                                       .halfRun = "M1",
                                       .fullRun = "M2",
                                       .routing = 7,
                                       .locks = {"Lukitusk. väylältä (B13)", nullptr,
                                                 "Lukitusk. väylältä (B14)"}});
    PageBuild build = Build();
    EXPECT_EQ(Records(build), "Toiminto=R1F24Q1F02M1F44A7F07M2F45A7F08B13F43B14F42R2F25");
    EXPECT_EQ(build.notices, QStringList{BusReminder});
    // The page leaves the alarm clock to the wizard, which will not take the program named here.
    EXPECT_TRUE(build.alarmClock);
    EXPECT_EQ(tables.timeprogram[0].name, "Toiminto");
    EXPECT_EQ(FindAlarmClockPlace({}, tables).program, Tables::kTimeProgramCount);
    // Unlike the firmware version, vxnet is looked at during the build, so the page already open
    // stops giving the reminder.
    context.vxnet = true;
    build = Build();
    EXPECT_TRUE(build.notices.isEmpty());
}

TEST(TwoRelayWizard, TheLeafOpensThePage) {
    // The wizard is declared last and so destroyed first, while the context and tables it was
    // given still exist.
    FakeContext context;
    Tables document;
    Messages messages;
    TWizardConfigForm wizard(context);
    wizard.Init("VO-01", &document);
    wizard.show();
    wizard.RxTreeView->setCurrentItem(wizard.LeafItem(109));
    // Making an item current by code is not a mouse press, so the handler that opens the leaf's
    // page is called directly.
    wizard.RxTreeViewMouseDown();
    EXPECT_EQ(wizard.LivePageKind(), PageKind::Kaksireleohjaus);
    // The cast gives null for a page of another class, and the assertion then ends the test before
    // the pointer is used.
    auto* page = qobject_cast<TKaksireleohjausForm*>(wizard.LivePage());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->ToimintakokEdit->text(), "Kaksiteho-ohjaus");
    EXPECT_EQ(page->Otsikko1Lbl->text(), kFan);
    EXPECT_FALSE(wizard.PreviousBtn->isEnabled());
    wizard.NextBtn->click();
    EXPECT_TRUE(wizard.PreviousBtn->isEnabled());
    EXPECT_TRUE(messages.texts.isEmpty());
}

} // namespace
