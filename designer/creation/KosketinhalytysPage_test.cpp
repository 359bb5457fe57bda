/*
 * Drives the contact alarm wizard page as a user would and checks the entity codes, names, texts
 * and step order that result. A test fills context and tables first, then Open creates the page
 * and hands it the tables. NextWizardPage and PrevWizardPage move between the steps, and
 * BuildFunctionEntities turns the choices into a PageBuild and writes point names back into
 * tables. Parameterised suites cover built codes and step paths for the title variants; single
 * tests cover input lists, indication grids, name checks and the failing build. Because tables
 * outlives the page, a second Open in one test sees what the first build wrote.
 */
#include "designer/creation/PageTesting.h"
#include "designer/creation/TKosketinhalytysForm.h"

using namespace designer;
using namespace designer::testing;

namespace {

struct ContactFixture : BlockPageFixture<TKosketinhalytysForm> {
    // Make creates a new page on each call, so a test may call Open several times to look at
    // several variants. Anything set in context or tables has to be in place before this call.
    void Open(const QString& title, const QString& longName = QString()) {
        Make();
        page->SetupFunctionPages("VO-03", &tables, title, longName);
    }
    // As the user chooses an item.
    static void Choose(QComboBox* combo, const QString& text) {
        // findText returns -1 for an unknown text. The assertion then leaves only Choose, not the
        // calling test, which runs on with the old choice and a recorded failure.
        const int index = combo->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        combo->setCurrentIndex(index);
        // Qt sends activated only for a choice made by the user, not for setCurrentIndex, so it is
        // sent by hand to run the page's handler.
        emit combo->activated(index);
    }
    static void Click(RadioGroup* group, int item) { group->Item(item)->click(); }
    // The steps that "Seuraava >" goes through until the summary.
    QStringList WalkToSummary() {
        // The starting step is recorded before the first move, so a walk of n moves gives n + 1
        // names.
        QStringList steps{StepName()};
        // The bound ends the loop when a check refuses to leave a step. The longest path here,
        // Sivu1 to Sivu7 without Sivu2, takes five moves, so eight are enough.
        for (int i = 0; i < 8 && Step() != page->Sivu7; ++i) {
            page->NextWizardPage();
            steps << StepName();
        }
        return steps;
    }
};

// One row of the build table: the set-up, the choices made on the way, and the expected result.
// The texts are UTF-8 literals, so those with Finnish letters go through QString::fromUtf8 before
// use.
struct ContactCase {
    const char* label;
    const char* title;
    bool vxnet;
    int version;
    std::function<void(ContactFixture&)> choose; // on the steps, in order; may be empty
    const char* code;
    const char* longName;
    int reminders;
};

class ContactBuildTest : public ContactFixture,
                         public ::testing::WithParamInterface<ContactCase> {};

// Each step's choices are made when the step is shown.
struct Choices {
    // A field left at -1, null or empty means that the step is not touched and the form's own
    // default stands. Type 0 gives code F64 and type 1 gives F65. Numbers of leds and relays start
    // from 1, as in the code: leds {2} gives D2.
    int type = -1; // Sivu3
    const char* input = nullptr;
    int routing = -1; // Sivu4
    int restriction = -1;
    std::vector<int> leds{}; // Sivu5
    std::vector<int> relays{};
    const char* button = nullptr; // Sivu6
};

// Returns a walk that makes the choices and presses on to the summary. The choices are captured by
// value because the function is kept in the parameter table, long after the temporary passed to
// With is gone.
std::function<void(ContactFixture&)> With(Choices c) {
    return [c](ContactFixture& f) {
        auto* page = f.page.get();
        for (int i = 0; i < 8 && f.Step() != page->Sivu7; ++i) {
            if (f.Step() == page->Sivu3) {
                // The type has to be clicked before the input is chosen: changing the type refills
                // the input list and drops the earlier selection.
                if (c.type >= 0)
                    ContactFixture::Click(page->KosketintyyppiRG, c.type);
                if (c.input)
                    ContactFixture::Choose(page->MittausInputCB, QString::fromUtf8(c.input));
            } else if (f.Step() == page->Sivu4) {
                if (c.routing >= 0)
                    ContactFixture::Click(page->HalytysPrioriteettiRG, c.routing);
                if (c.restriction >= 0)
                    ContactFixture::Click(page->RajoitusRG, c.restriction);
            } else if (f.Step() == page->Sivu5) {
                for (int n : c.leds)
                    page->AlarmLedBoxes->Box(n)->click();
                for (int n : c.relays)
                    page->AlarmRelayBoxes->Box(n)->click();
            } else if (f.Step() == page->Sivu6 && c.button) {
                // Without a button the branch is not taken and the step is left with its default,
                // "Ei käytössä", so the code gets no F61 part.
                ContactFixture::Choose(page->HalKuittausInputCB, QString::fromUtf8(c.button));
            }
            page->NextWizardPage();
        }
    };
}

TEST_P(ContactBuildTest, BuildsTheEntity) {
    const ContactCase& c = GetParam();
    context.vxnet = c.vxnet;
    context.version = c.version;
    // Entry 0 of switchbict stands for B13. Its code must equal the code of the chosen contact
    // type, 64 here, for the item "Tilatieto väylältä (B13)" to appear in the input list.
    tables.switchbict[0].fCode = 64; // B13 carries an opening contact
    Open(QString::fromUtf8(c.title));
    // An empty function means that nothing is chosen, so the row tests the defaults of its
    // variant.
    if (c.choose)
        c.choose(*this);
    else
        WalkToSummary();
    ASSERT_EQ(Step(), page->Sivu7);
    PageBuild build;
    // Has to be an assertion that stops the test, as does the count check, because results[0] is
    // read right after them.
    ASSERT_TRUE(page->BuildFunctionEntities(build)) << build.failure.toStdString();
    ASSERT_EQ(build.count, 1);
    EXPECT_EQ(build.results[0].code, c.code);
    EXPECT_EQ(build.results[0].longName, QString::fromUtf8(c.longName));
    EXPECT_EQ(build.results[0].shortName, "VO-03");
    // The reminder is expected once when the contact comes from the bus without VXnet, and not at
    // all with VXnet, where the row for B13 expects 0.
    EXPECT_EQ(build.notices.count(BusReminder), c.reminders);
    // Both texts must be looked for, since "A17F01" does not contain "A7F01". Routing 7 therefore
    // sets the flag with the restriction and without it.
    EXPECT_EQ(build.alarmClock,
              build.results[0].code.contains("A7F01") || build.results[0].code.contains("A17F01"));
    ExpectParsesBack(build.results[0]);
    EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join('|').toStdString();
}

// The expected code joins input, contact code, routing, leds, relays and button: M3, type 0,
// routing 5, led 2, relay 1 and button M4 give M3F64A5F01D2R1M4F61. Restriction 1 adds ten to the
// routing, so 2 becomes A12 and 7 becomes A17, but routing 0 stays A0. Power cut has no input step
// and uses M9F66. The labels become test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, ContactBuildTest,
    ::testing::Values(
        ContactCase{"contact_defaults",
                    "KOSKETINHÄLYTYS",
                    false,
                    0,
                    {},
                    "M1F64A5F01",
                    "Kosketinhälytys",
                    0},
        ContactCase{
            "contact_vxnet", "KOSKETINHÄLYTYS", true, 0, {}, "M1F64A0F01", "Kosketinhälytys", 0},
        ContactCase{"fire_vxnet_keeps_2", "PALOVALVONTA", true, 0, With({.type = 0, .input = "M1"}),
                    "M1F64A2F01", "Palovalvonta", 0},
        ContactCase{"contact_full", "KOSKETINHÄLYTYS", false, 0,
                    With({.type = 0,
                          .input = "M3",
                          .routing = 5,
                          .restriction = 0,
                          .leds = {2},
                          .relays = {1},
                          .button = "M4"}),
                    "M3F64A5F01D2R1M4F61", "Kosketinhälytys", 0},
        ContactCase{"fire_closing_unrestricted", "PALOVALVONTA", false, 0,
                    With({.type = 1, .input = "M2", .routing = 2, .restriction = 1}), "M2F65A12F01",
                    "Palovalvonta", 0},
        ContactCase{"power_cut", "SÄHKÖKATKOVALVONTA", false, 0, {}, "M9F66A5F01", "Sähkökatko", 0},
        ContactCase{"routing_0_unrestricted", "KOSKETINHÄLYTYS", false, 0,
                    With({.routing = 0, .restriction = 1}), "M1F64A0F01", "Kosketinhälytys", 0},
        ContactCase{"alarm_clock", "KOSKETINHÄLYTYS", false, 0, With({.routing = 7}), "M1F64A7F01",
                    "Kosketinhälytys", 0},
        ContactCase{"alarm_clock_unrestricted", "KOSKETINHÄLYTYS", false, 0,
                    With({.routing = 7, .restriction = 1}), "M1F64A17F01", "Kosketinhälytys", 0},
        ContactCase{"bus_contact", "KOSKETINHÄLYTYS", false, 0,
                    With({.type = 0, .input = "Tilatieto väylältä (B13)"}), "B13F64A5F01",
                    "Kosketinhälytys", 1},
        ContactCase{"bus_contact_240_and_bus_button", "KOSKETINHÄLYTYS", false, 240,
                    With({.type = 0, .input = "Tilatieto väylältä (B13)", .button = "M2"}),
                    "B13F64A5F01M2F61", "Kosketinhälytys", 1},
        ContactCase{"bus_contact_vxnet", "KOSKETINHÄLYTYS", true, 244,
                    With({.type = 0, .input = "Tilatieto väylältä (B13)"}), "B13F64A0F01",
                    "Kosketinhälytys", 0},
        ContactCase{"bus_closing_b15", "PALOVALVONTA", false, 0,
                    With({.type = 1, .input = "Tilatieto väylältä (B15)"}), "B15F65A2F01",
                    "Palovalvonta", 1}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(ContactFixture, VXnetLocksTheRoutingGroups) {
    context.vxnet = true;
    Open(TKosketinhalytysForm::FireSupervision, "Palovalvonta");
    // Fire supervision keeps routing 2 under VXnet, while the contact alarm falls to 0, as the A2
    // and A0 rows of the build table show.
    EXPECT_EQ(page->HalytysPrioriteettiRG->ItemIndex(), 2);
    EXPECT_FALSE(page->HalytysPrioriteettiRG->isEnabled());
    EXPECT_FALSE(page->RajoitusRG->isEnabled());
    EXPECT_EQ(page->HalytysPrioriteettiRG->count(), 8);
    // The trailing space belongs to the expected text. The item number is also the number in the
    // code, so this item is the one that gives A7.
    EXPECT_EQ(page->HalytysPrioriteettiRG->Item(7)->text(),
              "Hälytysaika ja numero aseteltavissa TQ-95 hälytyskellolla ");
    EXPECT_EQ(page->HalytysPrioriteettiRG->Item(5)->text(), "Välittömästi Vartija (nro 3)");
}

TEST_F(ContactFixture, OldFirmwareOffersNoBusContact) {
    // 239 is the last version without bus contacts; the build table gets B13 with 240. Version 0
    // offers it too, so 0 does not count as old.
    context.version = 239;
    // Makes B13 fit the default opening type, so that only the version can be the reason for its
    // absence.
    tables.switchbict[0].fCode = 64;
    Open(TKosketinhalytysForm::ContactAlarm);
    page->NextWizardPage();
    EXPECT_EQ(Items(page->MittausInputCB),
              (QStringList{"M1", "M2", "M3", "M4", "M5", "M6", "M7", "M8"}));
}

// Step names in order, joined with single spaces, for the way to the summary and the way back.
struct FlowCase {
    const char* title;
    const char* forward;
    const char* backward;
};

class ContactFlowTest : public ContactFixture, public ::testing::WithParamInterface<FlowCase> {};

TEST_P(ContactFlowTest, StepsAndButtons) {
    const FlowCase& c = GetParam();
    Open(QString::fromUtf8(c.title), "Ikkunat");
    EXPECT_FALSE(buttons.previous);
    EXPECT_EQ(WalkToSummary().join(' '), c.forward);
    EXPECT_TRUE(buttons.ok);
    EXPECT_FALSE(buttons.next);
    EXPECT_TRUE(buttons.previous);
    QStringList back{StepName()};
    // Stops at the first step; the bound again guards against a step that does not give way.
    for (int i = 0; i < 8 && Step() != page->Sivu1; ++i) {
        page->PrevWizardPage();
        back << StepName();
    }
    EXPECT_EQ(back.join(' '), c.backward);
    EXPECT_TRUE(buttons.next);
    EXPECT_TRUE(buttons.ok); // stays enabled once the summary was shown
    EXPECT_FALSE(buttons.previous);
    EXPECT_TRUE(messages.texts.isEmpty());
}

// The variants differ in the steps they skip. Power cut leaves out Sivu3, as its input is fixed,
// and the door and window variant goes from Sivu3 straight to the summary because it has no alarm.
// In each row the way back is the way forward reversed.
INSTANTIATE_TEST_SUITE_P(
    Variants, ContactFlowTest,
    ::testing::Values(FlowCase{"KOSKETINHÄLYTYS", "Sivu1 Sivu3 Sivu4 Sivu5 Sivu6 Sivu7",
                               "Sivu7 Sivu6 Sivu5 Sivu4 Sivu3 Sivu1"},
                      FlowCase{"PALOVALVONTA", "Sivu1 Sivu3 Sivu4 Sivu5 Sivu6 Sivu7",
                               "Sivu7 Sivu6 Sivu5 Sivu4 Sivu3 Sivu1"},
                      FlowCase{"SÄHKÖKATKOVALVONTA", "Sivu1 Sivu4 Sivu5 Sivu6 Sivu7",
                               "Sivu7 Sivu6 Sivu5 Sivu4 Sivu1"},
                      FlowCase{"'OVI/IKKUNA AUKI'-VALVONTA", "Sivu1 Sivu3 Sivu7",
                               "Sivu7 Sivu3 Sivu1"}));

TEST_F(ContactFixture, VariantTextsAtSetUp) {
    Open(TKosketinhalytysForm::PowerCutSupervision, "Tehonsyöttö");
    // The power cut variant takes its own name even though another one was passed in; the door and
    // window variant below keeps the name it is given.
    EXPECT_EQ(page->ToimintakokEdit->text(), "Sähkökatko");
    EXPECT_EQ(page->Otsikko8Lbl->text(), "SÄHKÖKATKOVALVONTA");
    EXPECT_TRUE(page->KosketinInfo->toPlainText().isEmpty());
    EXPECT_EQ(page->HalytysNroOtsikko->text(), "Hälytyksen saajan valinta sähkökatkohälytykselle");
    // This variant never shows the input step, so the list stays empty without hindering the
    // build.
    EXPECT_EQ(page->MittausInputCB->count(), 0);
    // isHidden tells whether the widget itself was hidden, so it gives an answer even when the
    // page is not on screen. The contact alarm below has these two the other way round.
    EXPECT_TRUE(page->AlarmRelayBoxes->isHidden());
    EXPECT_FALSE(page->KoskLedIndGB->isHidden());
    EXPECT_EQ(page->HalytysPrioriteettiRG->ItemIndex(), 5);
    EXPECT_EQ(page->RajoitusRG->ItemIndex(), 0);
    EXPECT_EQ(page->HalKuittausInputEdit->text(), "Hälytyksen kuittaus");
    EXPECT_TRUE(page->RLInfo->toPlainText().startsWith("Musta = Rele tai led vapaasti"));

    // An empty name is replaced by the variant's default name.
    Open(TKosketinhalytysForm::ContactAlarm, "");
    EXPECT_EQ(page->ToimintakokEdit->text(), "Kosketinhälytys");
    EXPECT_TRUE(page->KoskLedIndGB->isHidden());
    EXPECT_FALSE(page->AlarmRelayBoxes->isHidden());
    EXPECT_EQ(page->MittaustuloOtsikko->text(),
              "Kosketintyypin valinta sekä mittauskanavan nimeäminen ja valinta");

    Open(TKosketinhalytysForm::DoorWindowSupervision, "Ikkunat");
    EXPECT_EQ(page->ToimintakokEdit->text(), "Ikkunat");
    EXPECT_EQ(page->ToimintoOtsikko->text(), "Toiminnon nimi");
    EXPECT_EQ(page->KosketinInfo->toPlainText(),
              "Toimintoon määritelty ledi palaa, kun ikkunoihin ja\noviin asennetut kytkimet "
              "ovat aktiivisia.");
}

TEST_F(ContactFixture, ChecksOnTheSteps) {
    Open(TKosketinhalytysForm::ContactAlarm);
    // An empty name holds the page on its step and adds one message. The test counts on this: each
    // refused move adds exactly one text to messages.
    page->ToimintakokEdit->setText("");
    page->NextWizardPage();
    EXPECT_EQ(StepName(), "Sivu1");
    EXPECT_EQ(messages.texts, QStringList{"Anna toiminnolle nimi!"});
    page->ToimintakokEdit->setText("Ulko-ovi");
    page->NextWizardPage();
    // Leaving the first step copied the function name to the input and to both indication names,
    // so the user need not type it again.
    EXPECT_EQ(page->MittausInputEdit->text(), "Ulko-ovi");
    EXPECT_EQ(page->HalIndEdit->text(), "Ulko-ovi");
    EXPECT_EQ(page->KytkinIndEdit->text(), "Ulko-ovi");
    page->MittausInputEdit->setText("");
    page->NextWizardPage();
    EXPECT_EQ(StepName(), "Sivu3");
    EXPECT_EQ(messages.texts.last(), "Anna mittaustulolle nimi!");
    page->MittausInputEdit->setText("Ovi");
    // These three moves pass Sivu4 and Sivu5, which ask for nothing here, and end on Sivu6.
    page->NextWizardPage();
    page->NextWizardPage();
    page->NextWizardPage();
    ASSERT_EQ(StepName(), "Sivu6");
    // "Ei käytössä" needs no name; a chosen button does.
    page->HalKuittausInputEdit->setText("");
    Choose(page->HalKuittausInputCB, "M2");
    page->NextWizardPage();
    EXPECT_EQ(StepName(), "Sivu6");
    // The third message is the button's: M2 has no name of its own to fill the emptied field with.
    EXPECT_EQ(messages.texts.size(), 3);
    Choose(page->HalKuittausInputCB, "Ei käytössä");
    page->NextWizardPage();
    EXPECT_EQ(StepName(), "Sivu7");
}

TEST_F(ContactFixture, InputListsLeaveOutEachOthersChoice) {
    // The third value is the code of the function using the input, and index n is input M(n+1). So
    // M2 has 61, M5 has 65 and M6 has 10. M6 fits neither contact type nor the button and is
    // missing from each list below.
    tables.measure[1] = {"Kuittaus", "", 61}; // a button of another alarm
    tables.measure[4] = {"", "", 65};         // closing contact elsewhere
    tables.measure[5] = {"Vuoto", "", 10};    // a leak sensor
    Open(TKosketinhalytysForm::ContactAlarm);
    page->NextWizardPage();
    // The first input without a name is chosen; inputs with the button's code are not offered.
    EXPECT_EQ(Items(page->MittausInputCB), (QStringList{"M1", "M3", "M4", "M7", "M8"}));
    EXPECT_EQ(page->MittausInputCB->currentText(), "M1");
    Choose(page->MittausInputCB, "M3");
    EXPECT_EQ(page->SelectedMeasurement(), "M3");
    Click(page->KosketintyyppiRG, 0); // the type already chosen: the choice stays
    EXPECT_EQ(page->MittausInputCB->currentText(), "M3");

    // "Sulkeutuva" forgets M3 and offers the inputs of code 65.
    Click(page->KosketintyyppiRG, 1);
    // With M3 forgotten, the proposal starts again from the first unnamed input.
    EXPECT_EQ(page->SelectedMeasurement(), "M1");
    EXPECT_EQ(page->MittausInputCB->currentText(), "M1");
    // M5 joins because its code 65 now matches the type, and B15 appears although the test sets
    // nothing in switchbict. M2 and M6 stay out as before.
    EXPECT_EQ(Items(page->MittausInputCB),
              (QStringList{"M1", "M3", "M4", "M5", "M7", "M8", "Tilatieto väylältä (B15)"}));
    Choose(page->MittausInputCB, "M4");
    page->NextWizardPage();
    page->NextWizardPage();
    page->NextWizardPage();
    ASSERT_EQ(StepName(), "Sivu6");
    // The contact's input is not offered as its button; another alarm's button is.
    EXPECT_EQ(Items(page->HalKuittausInputCB),
              (QStringList{"Ei käytössä", "M1", "M2 - Kuittaus", "M3", "M7", "M8"}));
    // Nothing is proposed for the button, since it is optional, unlike the contact input.
    EXPECT_EQ(page->HalKuittausInputCB->currentText(), "Ei käytössä");
    Choose(page->HalKuittausInputCB, "M2 - Kuittaus");
    // Choosing an input that already has a name brings that name to the edit field.
    EXPECT_EQ(page->HalKuittausInputEdit->text(), "Kuittaus");
    // Back on the input step the button's input is left out.
    page->PrevWizardPage();
    page->PrevWizardPage();
    page->PrevWizardPage();
    ASSERT_EQ(StepName(), "Sivu3");
    EXPECT_FALSE(Items(page->MittausInputCB).contains("M2 - Kuittaus"));
    // Refilling the list on the way back must not lose the user's choice, even though M1 would be
    // the first proposal.
    EXPECT_EQ(page->MittausInputCB->currentText(), "M4");
}

TEST_F(ContactFixture, IndicationColoursAndCounters) {
    // Tables count from 0 and boxes from 1, so led[1] belongs to Box(2).
    tables.led[1].name = "Hälytys";       // D2 named
    tables.relay[0] = {"Pumppu", "", 21}; // R1 taken
    tables.relay[1] = {"Sireeni", "", 0}; // R2 named, free
    Open(TKosketinhalytysForm::ContactAlarm);
    IndicationGrid* leds = page->AlarmLedBoxes;
    IndicationGrid* relays = page->AlarmRelayBoxes;
    EXPECT_TRUE(leds->IsRed(2));
    EXPECT_FALSE(leds->IsRed(1));
    EXPECT_FALSE(relays->Box(1)->isEnabled());
    EXPECT_TRUE(relays->IsRed(2));
    EXPECT_TRUE(relays->Box(3)->isEnabled());
    EXPECT_FALSE(relays->IsRed(3));
    // A name already in the tables counts as one use. Led use counts upwards and relay use
    // downwards, so the same state reads 1 for D2 and -1 for R2.
    EXPECT_EQ(page->Usage.LedUse[1], 1);
    EXPECT_EQ(page->Usage.RelayUse[1], -1);

    // Checking D1 in one grid turns D1 red in the other; a checked box keeps its colour.
    leds->Box(1)->click();
    // Both led grids work on the same counters, which is how a click in one can colour the box of
    // the other.
    EXPECT_EQ(page->Usage.LedUse[0], 1);
    EXPECT_FALSE(leds->IsRed(1));
    EXPECT_TRUE(page->ContactLedBoxes->IsRed(1));
    relays->Box(3)->click();
    EXPECT_EQ(page->Usage.RelayUse[2], -1);
    relays->Box(3)->click();
    // Unchecking has to take back exactly what checking added, here from -1 to 0, or the relay
    // would keep looking used.
    EXPECT_EQ(page->Usage.RelayUse[2], 0);

    // A box unchecked again inside its own handler leaves the counters as they were.
    leds->onChanged = [leds](int n) {
        // The check of isChecked ends the recursion: setChecked(false) changes the box again from
        // within its own handler, and a second call then finds nothing to do.
        if (n == 4 && leds->Box(4)->isChecked())
            leds->Box(4)->setChecked(false);
    };
    leds->Box(4)->click();
    EXPECT_FALSE(leds->Box(4)->isChecked());
    EXPECT_EQ(page->Usage.LedUse[3], 0);
    EXPECT_FALSE(page->ContactLedBoxes->IsRed(4));
}

TEST_F(ContactFixture, DefaultIndicationNames) {
    Open(TKosketinhalytysForm::DoorWindowSupervision, "Ikkunat");
    page->NextWizardPage();
    page->KytkinIndEdit->setText("");
    page->ContactLedBoxes->Box(3)->click();
    page->NextWizardPage();
    PageBuild build;
    ASSERT_TRUE(page->BuildFunctionEntities(build));
    // There is no A part, since this variant has no alarm steps: input M1, code 64 and led D3 make
    // the whole code.
    EXPECT_EQ(build.results[0].code, "M1F64D3");
    // An emptied indication name does not stop the step; the build puts this default into the led
    // table instead.
    EXPECT_EQ(tables.led[2].name, "Kosketin");
    EXPECT_EQ(tables.measure[0].name, "Ikkunat");
    ExpectParsesBack(build.results[0]);

    // Opens on the same tables, so D3 and M1 are already named by the first build. The power cut
    // uses neither.
    Open(TKosketinhalytysForm::PowerCutSupervision, "Tehonsyöttö");
    page->NextWizardPage();
    page->NextWizardPage();
    page->HalIndEdit->setText("");
    page->AlarmLedBoxes->Box(5)->click();
    PageBuild power;
    // Built from Sivu5, so the page need not stand on the summary for a build to succeed.
    ASSERT_TRUE(page->BuildFunctionEntities(power));
    EXPECT_EQ(power.results[0].code, "M9F66A5F01D5");
    EXPECT_EQ(tables.led[4].name, "Kosketinhälytys");
    // The fixed input M9 gets no name from the build, unlike the chosen input M1 above.
    EXPECT_TRUE(tables.measure[8].name.isEmpty());
}

TEST_F(ContactFixture, NoFreeContactInputFailsWithTheListsText) {
    // Code 10 makes M1 to M8 unfit for a contact. M9 is left alone, as it is not among the inputs
    // this list offers.
    for (int i = 0; i < 8; ++i)
        tables.measure[static_cast<size_t>(i)].usage = 10;
    Open(TKosketinhalytysForm::ContactAlarm);
    page->NextWizardPage();
    // The list shows this text in place of an input, and the build's failure text begins with the
    // same words.
    EXPECT_EQ(page->MittausInputCB->currentText(), "Ei vapaita mittaustuloja");
    PageBuild build;
    EXPECT_FALSE(page->BuildFunctionEntities(build));
    EXPECT_EQ(build.failure, "Ei vapaita mittaustuloja, toimintoa ei voida tehdä");
}

} // namespace
