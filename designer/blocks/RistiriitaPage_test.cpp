/*
 * Drives the form as a user would, clicking through its wizard steps, then checks the entity code
 * it builds and the names it writes into the shared tables. The fixture creates the page and hands
 * it a pointer to those tables, so a test prepares tables and context first and opens the page
 * afterwards. A table-driven test feeds sets of choices to one walking helper and compares the
 * resulting code, names, notices and alarm clock flag. The remaining tests cover navigation,
 * texts, refusals and the links between the two inputs and the LED grids.
 */
#include "designer/blocks/TRistiriitaForm.h"
#include "designer/creation/PageTesting.h"

#include <QTest>

using namespace designer;
using namespace designer::testing;

namespace {

// Called with parentheses, u8("x") is this function and yields a QString; without them, u8"x"
// would be the language's own UTF-8 literal of another type.
QString u8(const char* text) {
    return QString::fromUtf8(text);
}

struct ConflictFixture : BlockPageFixture<TRistiriitaForm> {
    // Separate from construction so that a test can first change context and tables.
    // SetupFunctionPages gets the address of the fixture's tables, which is why names written by a
    // build can be read back from them.
    void Open() {
        Make();
        page->SetupFunctionPages("RH-07", &tables);
    }
};

// One user's answers for a whole walk. A null pointer, -1 or an empty list means the control is
// left at the page's default, so 0 stays usable as a real item index for routing and restriction.
// Designated initializers must name the fields in this order.
struct Choices {
    const char* type1 = nullptr; // Sivu3
    const char* input1 = nullptr;
    // LED and relay numbers here are box numbers counted from 1, so {1} ends up as D1 in the code.
    // Routing and restriction are item indexes counted from 0.
    std::vector<int> leds1{};
    const char* type2 = nullptr; // Sivu4
    const char* input2 = nullptr;
    std::vector<int> leds2{};
    int routing = -1; // Sivu5
    int restriction = -1;
    std::vector<int> alarmLeds{}; // Sivu6
    std::vector<int> alarmRelays{};
};

// Applies the choices step by step until the last page and returns the names of the steps visited,
// the starting one included. Controls are set while their own step is showing, before moving on,
// so that later steps see earlier choices.
QStringList Walk(ConflictFixture& f, const Choices& c) {
    TRistiriitaForm* p = f.page.get();
    QStringList steps{f.StepName()};
    // The limit of 10 ends the walk if the steps should ever cycle; the normal path needs five
    // moves.
    for (int i = 0; i < 10 && f.Step() != p->TabSheet1; ++i) {
        QWidget* s = f.Step();
        if (s == p->Sivu3 || s == p->Sivu4) {
            const bool first = s == p->Sivu3;
            const char* type = first ? c.type1 : c.type2;
            const char* input = first ? c.input1 : c.input2;
            // The type goes before the input because changing the type resets the input choice; in
            // the reverse order, a chosen M3 would be lost.
            if (type)
                ConflictFixture::Choose(first ? p->Mittaustyypit1CB : p->Mittaustyypit2CB,
                                        u8(type));
            if (input)
                ConflictFixture::Choose(first ? p->MittausInput1CB : p->MittausInput2CB, u8(input));
            // A click toggles a box, so a number listed twice would end up unselected.
            for (int n : first ? c.leds1 : c.leds2)
                (first ? p->Input1LedBoxes : p->Input2LedBoxes)->Box(n)->click();
        } else if (s == p->Sivu5) {
            if (c.routing >= 0)
                p->HalytysPrioriteettiRG->Item(c.routing)->click();
            if (c.restriction >= 0)
                p->RajoitusRG->Item(c.restriction)->click();
        } else if (s == p->Sivu6) {
            for (int n : c.alarmLeds)
                p->AlarmLedBoxes->Box(n)->click();
            for (int n : c.alarmRelays)
                p->AlarmRelayBoxes->Box(n)->click();
        }
        p->NextWizardPage();
        // A refused move leaves the same step showing. Stopping here keeps that step from being
        // listed twice and lets the caller see where the walk got stuck.
        if (f.Step() == s)
            break;
        steps << f.StepName();
    }
    return steps;
}

struct BuildCase {
    // Becomes the last part of the test's name, so it must be unique in the table and hold just
    // letters, digits and underscores.
    const char* label;
    // This many program points are filled from O1 upward before the page opens; with 3, the new
    // alarm lands in O4.
    int usedProgramPoints;
    bool vxnet;
    Choices choices;
    const char* code;
    std::vector<std::pair<const char*, const char*>> names{};
    int reminders = 0;
};

class ConflictBuildTest : public ConflictFixture,
                          public ::testing::WithParamInterface<BuildCase> {};

// Finds the name stored for a point written as in the code: "M3" gives number 3, hence index 2 of
// the measurement table. The text must not be empty and the number must be at least 1, as 0 would
// wrap to a huge index. Bus points such as B13 have no case and give an empty string.
QString NameOf(const Tables& t, const QString& point) {
    const size_t n = static_cast<size_t>(point.mid(1).toInt() - 1);
    switch (point[0].toLatin1()) {
    case 'M':
        return t.measure[n].name;
    case 'R':
        return t.relay[n].name;
    case 'D':
        return t.led[n].name;
    case 'O':
        return t.opoint[n].name;
    default:
        return {};
    }
}

TEST_P(ConflictBuildTest, BuildsTheEntity) {
    const BuildCase& c = GetParam();
    // Context and tables are set before Open so that the page is created and set up with them in
    // force.
    context.vxnet = c.vxnet;
    for (int n = 0; n < c.usedProgramPoints; ++n)
        tables.opoint[static_cast<size_t>(n)] = {QStringLiteral("Piste %1").arg(n + 1), 5};
    // Index 0 is offered as B13 and index 1 as B14. The value 46 equals the F46 that the run
    // indication type puts in the code, and the bus items are picked under that type.
    tables.switchbict[0].fCode = 46; // B13 and B14 carry run indications
    tables.switchbict[1].fCode = 46;
    Open();
    Walk(*this, c.choices);
    // Stops here if a step refused to advance, since the build results below would then say
    // nothing about the choices.
    ASSERT_EQ(Step(), page->TabSheet1);
    PageBuild build;
    ASSERT_TRUE(page->BuildFunctionEntities(build)) << build.failure.toStdString();
    ASSERT_EQ(build.count, 1);
    EXPECT_EQ(build.results[0].code, c.code);
    EXPECT_EQ(build.results[0].shortName, "RH-07");
    EXPECT_EQ(build.results[0].longName, u8("Rinnankäyttöhälytys"));
    EXPECT_EQ(build.notices.count(BusReminder), c.reminders);
    // Both spellings are needed: routing 7 gives A7F01 when restricted and A17F01 when not, and
    // the second does not contain the first.
    EXPECT_EQ(build.alarmClock,
              build.results[0].code.contains("A7F01") || build.results[0].code.contains("A17F01"));
    for (const auto& [point, name] : c.names)
        EXPECT_EQ(NameOf(tables, u8(point)), u8(name)) << point;
    ExpectParsesBack(build.results[0]);
    EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join('|').toStdString();
}

// Reading a code, with "indicated" as the example: O1F65 is the program point, A5F01 the routing,
// D3R4R6 the alarm's LED and relays, then each input with its type and its own LEDs, M1F64D1 and
// M2F65D2D8. Lifting the restriction turns routing 3 into A13 and 7 into A17, while 0 stays A0.
// Two bus inputs give a single reminder, and none with vxnet.
INSTANTIATE_TEST_SUITE_P(
    Table, ConflictBuildTest,
    ::testing::Values(
        BuildCase{"run_indications",
                  0,
                  false,
                  {.type1 = "Käyntitieto",
                   .input1 = "M3",
                   .type2 = "Käyntitieto",
                   .input2 = "M4",
                   .routing = 5},
                  "CF25O1F65A5F01M3F46M4F46",
                  {{"O1", "Ristiriitahälytys"}, {"M3", "Tilatieto 1"}, {"M4", "Tilatieto 2"}}},
        BuildCase{"defaults", 0, false, {}, "CF25O1F65A5F01M1F64M2F64"},
        BuildCase{"first_free_point",
                  3,
                  false,
                  {},
                  "CF25O4F65A5F01M1F64M2F64",
                  {{"O4", "Ristiriitahälytys"}, {"O3", "Piste 3"}}},
        BuildCase{"indicated",
                  0,
                  false,
                  {.leds1 = {1},
                   .type2 = "Sulkeutuva",
                   .leds2 = {2, 8},
                   .alarmLeds = {3},
                   .alarmRelays = {4, 6}},
                  "CF25O1F65A5F01D3R4R6M1F64D1M2F65D2D8",
                  {{"D3", "Rinnankäyttöhälytys"},
                   {"R4", "Rinnankäyttöhälytys"},
                   {"R6", "Rinnankäyttöhälytys"},
                   {"D1", "Tilatieto 1"},
                   {"D2", "Tilatieto 2"}}},
        BuildCase{"routing_0_unrestricted",
                  0,
                  false,
                  {.routing = 0, .restriction = 1},
                  "CF25O1F65A0F01M1F64M2F64"},
        BuildCase{"routing_3_unrestricted",
                  0,
                  false,
                  {.routing = 3, .restriction = 1},
                  "CF25O1F65A13F01M1F64M2F64"},
        BuildCase{"alarm_clock", 0, false, {.routing = 7}, "CF25O1F65A7F01M1F64M2F64"},
        BuildCase{"alarm_clock_unrestricted",
                  0,
                  false,
                  {.routing = 7, .restriction = 1},
                  "CF25O1F65A17F01M1F64M2F64"},
        BuildCase{"vxnet", 0, true, {.restriction = 1}, "CF25O1F65A0F01M1F64M2F64"},
        BuildCase{"both_on_the_bus",
                  0,
                  false,
                  {.type1 = "Käyntitieto",
                   .input1 = "Käyntitieto väylältä (B13)",
                   .type2 = "Käyntitieto",
                   .input2 = "Käyntitieto väylältä (B14)"},
                  "CF25O1F65A5F01B13F46B14F46",
                  {},
                  1},
        BuildCase{"both_on_the_bus_vxnet",
                  0,
                  true,
                  {.type1 = "Käyntitieto",
                   .input1 = "Käyntitieto väylältä (B13)",
                   .type2 = "Käyntitieto",
                   .input2 = "Käyntitieto väylältä (B14)"},
                  "CF25O1F65A0F01B13F46B14F46",
                  {},
                  0}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(ConflictFixture, StepsForwardAndBack) {
    Open();
    EXPECT_FALSE(buttons.previous);
    const QStringList forward = {"Sivu1", "Sivu3", "Sivu4", "Sivu5", "Sivu6", "TabSheet1"};
    EXPECT_EQ(Walk(*this, {}), forward);
    EXPECT_FALSE(buttons.next);
    EXPECT_TRUE(buttons.ok);
    QStringList back{StepName()};
    // The size limit ends the loop if going back should stop moving before the first step.
    while (Step() != page->Sivu1 && back.size() < 10) {
        page->PrevWizardPage();
        back << StepName();
    }
    EXPECT_EQ(back, (QStringList{"TabSheet1", "Sivu6", "Sivu5", "Sivu4", "Sivu3", "Sivu1"}));
    EXPECT_FALSE(buttons.previous);
    EXPECT_TRUE(buttons.next);
    // OK stays enabled on the way back once the last step has been reached.
    EXPECT_TRUE(buttons.ok);
}

TEST_F(ConflictFixture, AnEmptyNameIsRefusedOnTheFirstStep) {
    Open();
    page->ToimintakokEdit->setText(QString());
    page->NextWizardPage();
    EXPECT_EQ(StepName(), "Sivu1");
    EXPECT_EQ(messages.texts, QStringList{NameTheFunction});
    // The other names are not checked.
    page->ToimintakokEdit->setText("Pumput");
    page->NextWizardPage();
    page->MittausInput1Edit->setText(QString());
    // The input name is empty at this point, yet the step advances and the message count stays at
    // 1 from the earlier refusal.
    page->NextWizardPage();
    EXPECT_EQ(StepName(), "Sivu4");
    EXPECT_EQ(messages.texts.size(), 1);
}

TEST_F(ConflictFixture, Texts) {
    Open();
    for (int n = 1; n <= 7; ++n)
        EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("Otsikko%1Lbl").arg(n))->text(),
                  u8("RINNANKÄYTTÖHÄLYTYS"));
    EXPECT_EQ(page->ToimintoOtsikko->text(),
              u8("Valvonta tapahtuu kahden tilatiedon perusteella. Hälytys annetaan, jos "
                 "molemmat  tilatiedot eivät ole samassa tilassa (ON tai OFF). Tilatiedot voidaan "
                 "kytkeä mittauskanaviin tai hakea väylältä."));
    EXPECT_EQ(page->MittausInfo->toPlainText(),
              u8("Huom! Jos tilatiedot halutaan väylältä, pitää ensin olla luotuna "
                 "väylämittauksen siirto."));
    EXPECT_EQ(page->ToimintakokEdit->text(), u8("Rinnankäyttöhälytys"));
    EXPECT_EQ(page->HalIndEdit->text(), u8("Rinnankäyttöhälytys"));
    EXPECT_EQ(page->MittausInput1Edit->text(), "Tilatieto 1");
    EXPECT_EQ(page->Ind1Edit->text(), "Tilatieto 1");
    EXPECT_EQ(page->Ind2Edit->text(), "Tilatieto 2");
    const QStringList types = {u8("Avautuva kosketin"), u8("Sulkeutuva kosketin"),
                               u8("Puolitehon käyntitieto"), u8("Täystehon käyntitieto"),
                               u8("Käyntitieto")};
    EXPECT_EQ(Items(page->Mittaustyypit1CB), types);
    EXPECT_EQ(Items(page->Mittaustyypit2CB), types);
    EXPECT_EQ(page->MittaustyyppiOtsikko->text(),
              u8("1. tilatiedon käyttöönotto, mittauskanavan nimeäminen ja valinta"));
    EXPECT_EQ(page->MittaustuloOtsikko->text(),
              u8("2. tilatiedon käyttöönotto, mittauskanavan nimeäminen ja valinta"));
    EXPECT_EQ(page->HalTyyppiOtsikko->text(),
              u8("Hälytyksen saajan valinta rinnankäyttöhälytykselle"));
    EXPECT_EQ(page->HalytysIndOtsikko->text(),
              u8("Rinnankäyttöhälytyksen led- ja releindikoinnin nimeäminen ja valinta"));
    // These defaults are what the "defaults" case shows as A5F01: item 5 with the restriction on.
    EXPECT_EQ(page->HalytysPrioriteettiRG->ItemIndex(), 5);
    EXPECT_EQ(page->RajoitusRG->ItemIndex(), 0);
    EXPECT_TRUE(page->HalytysPrioriteettiRG->isEnabled());
    // The input's name edit is copied into its LED name.
    page->MittausInput2Edit->setText("Pumppu 2");
    EXPECT_EQ(page->Ind2Edit->text(), "Pumppu 2");
}

TEST_F(ConflictFixture, VXnetFixesTheRouting) {
    context.vxnet = true;
    Open();
    EXPECT_EQ(page->HalytysPrioriteettiRG->ItemIndex(), 0);
    EXPECT_FALSE(page->HalytysPrioriteettiRG->isEnabled());
    EXPECT_FALSE(page->RajoitusRG->isEnabled());
}

// All 15 points are taken, so the build must fail as a whole. Routing 7 and an alarm LED are
// chosen so that a partly done build would show up, either in the alarm clock flag or as a changed
// table.
TEST_F(ConflictFixture, NoFreeProgramPointWritesNothing) {
    for (size_t n = 0; n < 15; ++n)
        tables.opoint[n] = {QStringLiteral("Piste %1").arg(n + 1), 5};
    Open();
    Walk(*this, {.routing = 7, .alarmLeds = {1}});
    // A copy taken after the walk, so the comparison covers the build alone.
    const Tables before = tables;
    PageBuild build;
    EXPECT_FALSE(page->BuildFunctionEntities(build));
    EXPECT_EQ(build.failure, u8("Vapaata ohjelmallista pistettä ei ole, toimintoa ei voida tehdä"));
    EXPECT_EQ(build.count, 0);
    EXPECT_FALSE(build.alarmClock);
    EXPECT_TRUE(SamePoints(tables, before));
}

// Follows the exclusion both ways: M6 taken by the first input leaves the second list, and M2
// taken by the second leaves the first when the user steps back, with M6 still selected there.
TEST_F(ConflictFixture, AnInputChosenInOneListIsMissingFromTheOther) {
    tables.switchbict[0].fCode = 64; // a bus item stays in both lists
    Open();
    page->NextWizardPage();
    ASSERT_EQ(StepName(), "Sivu3");
    EXPECT_EQ(Items(page->MittausInput1CB), (QStringList{"M1", "M2", "M3", "M4", "M5", "M6", "M7",
                                                         "M8", u8("Tilatieto väylältä (B13)")}));
    Choose(page->MittausInput1CB, "M6");
    page->NextWizardPage();
    EXPECT_EQ(Items(page->MittausInput2CB), (QStringList{"M1", "M2", "M3", "M4", "M5", "M7", "M8",
                                                         u8("Tilatieto väylältä (B13)")}));
    // M1 is free again because the first input moved to M6; with untouched defaults the second
    // input gets M2.
    EXPECT_EQ(page->MittausInput2CB->currentText(), "M1");
    Choose(page->MittausInput2CB, "M2");
    page->PrevWizardPage();
    EXPECT_FALSE(Items(page->MittausInput1CB).contains("M2"));
    EXPECT_EQ(page->MittausInput1CB->currentText(), "M6");
    // Another type forgets the input's choice.
    Choose(page->Mittaustyypit1CB, "Sulkeutuva");
    EXPECT_EQ(page->MittausInput1CB->currentText(), "M1");
    EXPECT_EQ(page->Input1Choice(), "M1");
}

TEST_F(ConflictFixture, OneLedTurnsRedInTheOtherGrids) {
    // Index 1 is relay 2, hence Box(2) below.
    tables.relay[1] = {"Pumppu", "", 21};
    Open();
    // The red mark appears in the grids other than the one clicked, and a second click takes it
    // away again.
    page->Input1LedBoxes->Box(3)->click();
    EXPECT_TRUE(page->AlarmLedBoxes->IsRed(3));
    EXPECT_TRUE(page->Input2LedBoxes->IsRed(3));
    EXPECT_FALSE(page->Input1LedBoxes->IsRed(3));
    page->Input1LedBoxes->Box(3)->click();
    EXPECT_FALSE(page->AlarmLedBoxes->IsRed(3));
    EXPECT_FALSE(page->Input2LedBoxes->IsRed(3));
    // A relay used by another function is greyed out.
    EXPECT_FALSE(page->AlarmRelayBoxes->Box(2)->isEnabled());
    EXPECT_TRUE(page->AlarmRelayBoxes->Box(1)->isEnabled());
}

TEST_F(ConflictFixture, EmptyIndicationNamesFallBack) {
    Open();
    Walk(*this, {.leds1 = {5}, .alarmLeds = {6}, .alarmRelays = {1}});
    // Emptied after the walk, so the fallback has to come from the build reading the edits, not
    // from leaving a step. The alarm's LED 6 and relay 1 share one fallback name, while the
    // input's LED 5 gets a different one.
    page->HalIndEdit->setText(QString());
    page->Ind1Edit->setText(QString());
    PageBuild build;
    ASSERT_TRUE(page->BuildFunctionEntities(build));
    EXPECT_EQ(build.results[0].code, "CF25O1F65A5F01D6R1M1F64D5M2F64");
    EXPECT_EQ(tables.led[5].name, u8("Ristiriitahälytys"));
    EXPECT_EQ(tables.relay[0].name, u8("Ristiriitahälytys"));
    EXPECT_EQ(tables.led[4].name, "Led-indikointi");
}

TEST_F(ConflictFixture, NamesMayHoldSlash) {
    Open();
    page->ToimintakokEdit->setText(QString());
    page->ToimintakokEdit->setFocus();
    // Typed key by key because setText would bypass the edit's key handling, where a character
    // could be rejected.
    QTest::keyClicks(page->ToimintakokEdit, "P1/P2");
    EXPECT_EQ(page->ToimintakokEdit->text(), "P1/P2");
    // Lets queued events run first, so that a message posted for later would be caught by the
    // check below.
    QApplication::processEvents();
    EXPECT_TRUE(messages.texts.isEmpty());
}

} // namespace
