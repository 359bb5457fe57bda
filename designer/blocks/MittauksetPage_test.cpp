/*
 * Drives the measurement page of the function wizard as a user would and checks what it builds,
 * shows and refuses. The fixture opens the page under one of three Finnish titles, a walk presses
 * Next while filling in the step being shown, and the tests compare step names, messages, widget
 * texts or the built entity code. The page works on the fixture's own tables: names and uses put
 * there before opening decide which points are offered, and names written by a build are read back
 * there. Firmware version and VXnet mode are likewise set before opening.
 */
#include "designer/blocks/TMittauksetForm.h"
#include "designer/creation/PageTesting.h"

#include <QTest>

using namespace designer;
using namespace designer::testing;

namespace {

// As a plain function name this needs its parenthesis: u8 written directly against a quote would
// be read as the literal prefix.
QString u8(const char* text) {
    return QString::fromUtf8(text);
}

struct MeasurementFixture : BlockPageFixture<TMittauksetForm> {
    // May be called again in the same test to start over with another title, as VariantTexts does.
    void Open(const char* title) {
        Make();
        page->SetupFunctionPages("MI-02", &tables, u8(title), QString());
    }
};

// The defaults mean leave the control as the page set it, so a case names just the choices it
// changes, in the order declared here as designated initialisers require. Indexes use -1 for this
// because 0 is a real item: routing 0 is a case of its own in the table. LED and relay numbers
// count from 1, so {2, 7} ends up as D2D7 in the code.
struct Choices {
    const char* type = nullptr; // Sivu2
    const char* input = nullptr;
    std::vector<int> statusLeds{};
    int alarmType = -1; // Sivu4
    int routing = -1;
    int restriction = -1;
    std::vector<int> alarmLeds{}; // Sivu5
    std::vector<int> alarmRelays{};
    const char* button = nullptr; // Sivu6
};

// Next from the first step to the summary, making the choices on the way; the steps seen.
QStringList Walk(MeasurementFixture& f, const Choices& c) {
    TMittauksetForm* p = f.page.get();
    QStringList steps{f.StepName()};
    // Eight rounds are a bound against a page that goes in circles; the longest flow in this file,
    // six steps for the limit alarm, needs five.
    for (int i = 0; i < 8 && f.Step() != p->Sivu7; ++i) {
        QWidget* s = f.Step();
        if (s == p->Sivu2) {
            // The type is chosen before the input because a change of type drops an earlier input
            // and goes back to the first unnamed one.
            if (c.type)
                MeasurementFixture::Choose(p->MittaustyypitCB, u8(c.type));
            if (c.input)
                MeasurementFixture::Choose(p->MittausInputCB, u8(c.input));
            for (int n : c.statusLeds)
                p->SwitchLedBoxes->Box(n)->click();
        } else if (s == p->Sivu4) {
            if (c.alarmType >= 0)
                p->HalTyyppiCB->setCurrentIndex(c.alarmType);
            if (c.routing >= 0)
                p->HalytysPrioriteettiRG->Item(c.routing)->click();
            if (c.restriction >= 0)
                p->RajoitusRG->Item(c.restriction)->click();
        } else if (s == p->Sivu5) {
            for (int n : c.alarmLeds)
                p->AlarmLedBoxes->Box(n)->click();
            for (int n : c.alarmRelays)
                p->AlarmRelayBoxes->Box(n)->click();
        } else if (s == p->Sivu6 && c.button) {
            MeasurementFixture::Choose(p->HalKuittausInputCB, u8(c.button));
        }
        p->NextWizardPage();
        // A refused Next leaves the same step showing. Stopping here keeps the loop from repeating
        // the clicks, which would untick the LEDs again, and the list returned ends at the
        // refusing step.
        if (f.Step() == s)
            break;
        steps << f.StepName();
    }
    return steps;
}

// Returns the names in the order passed, the starting step first, so one list has to be reversed
// before it is compared with Walk. A step that would not move repeats its name until the eight
// rounds are used up.
QStringList WalkBack(MeasurementFixture& f) {
    QStringList steps{f.StepName()};
    for (int i = 0; i < 8 && f.Step() != f.page->Sivu1; ++i) {
        f.page->PrevWizardPage();
        steps << f.StepName();
    }
    return steps;
}

struct BuildCase {
    const char* label;
    const char* title;
    bool vxnet;
    Choices choices;
    const char* code;
    std::vector<std::pair<const char*, const char*>> names{}; // point, its name afterwards
    int reminders = 0;
};

class MeasurementBuildTest : public MeasurementFixture,
                             public ::testing::WithParamInterface<BuildCase> {};

// Points count from 1 and the arrays from 0, so "M5" reads measure[4].name and "D2" reads
// led[1].name. The text must be a letter followed by a number of at least 1, since 0 would wrap
// the unsigned index far out of range. A letter without a case gives an empty name.
QString NameOf(const Tables& t, const QString& point) {
    const size_t n = static_cast<size_t>(point.mid(1).toInt() - 1);
    switch (point[0].toLatin1()) {
    case 'M':
        return t.measure[n].name;
    case 'R':
        return t.relay[n].name;
    case 'D':
        return t.led[n].name;
    case 'B':
        return t.b[n].name;
    default:
        return {};
    }
}

TEST_P(MeasurementBuildTest, BuildsTheEntity) {
    const BuildCase& c = GetParam();
    context.vxnet = c.vxnet;
    tables.switchbict[0].fCode = 61; // B13 carries an acknowledgement button
    tables.switchbict[1].fCode = 64; // B14 an opening contact
    Open(c.title);
    Walk(*this, c.choices);
    ASSERT_EQ(Step(), page->Sivu7);
    PageBuild build;
    ASSERT_TRUE(page->BuildFunctionEntities(build)) << build.failure.toStdString();
    ASSERT_EQ(build.count, 1);
    EXPECT_EQ(build.results[0].code, c.code);
    EXPECT_EQ(build.results[0].shortName, "MI-02");
    // A bus input brings one reminder, whether it serves as the measurement or as the button; the
    // same bus measurement under VXnet brings none.
    EXPECT_EQ(build.notices.count(BusReminder), c.reminders);
    // The alarm clock is wanted for routing 7, which is written A7 with the restriction and A17
    // without it. Both texts are searched because A17F04 does not contain A7F0.
    EXPECT_EQ(build.alarmClock,
              build.results[0].code.contains("A7F0") || build.results[0].code.contains("A17F0"));
    for (const auto& [point, name] : c.names)
        EXPECT_EQ(NameOf(tables, u8(point)), u8(name)) << point;
    ExpectParsesBack(build.results[0]);
    EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join('|').toStdString();
}

// A code is a chain of points and functions. For limit_alarm, M5F04 is the measurement, A5F06 the
// alarm with routing item 5 and type index 2 (indexes 0, 1 and 2 give F04, F05 and F06), D3 and R2
// the indications and M8F61 the button. Lifting the restriction adds ten to the routing, so item 3
// gives A13, but routing 0 stays A0, as it does under VXnet. With no choices made the alarm page
// gives M5, routing 5 and the low limit: M5F04A5F04.
INSTANTIATE_TEST_SUITE_P(
    Table, MeasurementBuildTest,
    ::testing::Values(
        BuildCase{"general_defaults",
                  "YLEISMITTAUS",
                  false,
                  {},
                  "M5F04",
                  {{"M5", "Lämpötilan NTC-mittaus"}}},
        BuildCase{"general_transmitter",
                  "YLEISMITTAUS",
                  false,
                  {.type = "Lämpötilalähetin", .input = "M3"},
                  "M3F20",
                  {{"M3", "Lämpötilalähetin"}}},
        BuildCase{"general_bus",
                  "YLEISMITTAUS",
                  false,
                  {.input = "Ulkolämpö väylältä"},
                  "B1F04",
                  {{"B1", "Lämpötilan NTC-mittaus"}},
                  1},
        BuildCase{"general_bus_vxnet",
                  "YLEISMITTAUS",
                  true,
                  {.input = "Ulkolämpö väylältä"},
                  "B1F04",
                  {},
                  0},
        BuildCase{"status_leds",
                  "TILATIETO",
                  false,
                  {.type = "Avautuva kosketin", .input = "M5", .statusLeds = {2, 7}},
                  "M5F64D2D7",
                  {{"M5", "Avautuva kosketin"},
                   {"D2", "Avautuva kosketin"},
                   {"D7", "Avautuva kosketin"}}},
        BuildCase{"status_bus",
                  "TILATIETO",
                  false,
                  {.input = "Tilatieto väylältä (B14)"},
                  "B14F64",
                  {},
                  1},
        BuildCase{"limit_alarm",
                  "ALA-YLÄRAJAHÄLYTYS",
                  false,
                  {.input = "M5",
                   .alarmType = 2,
                   .routing = 5,
                   .alarmLeds = {3},
                   .alarmRelays = {2},
                   .button = "M8"},
                  "M5F04A5F06D3R2M8F61",
                  {{"D3", "Ala-ylärajahälytys"},
                   {"R2", "Ala-ylärajahälytys"},
                   {"M8", "Hälytyksen kuittauspainike"}}},
        BuildCase{"low_limit_defaults", "ALA-YLÄRAJAHÄLYTYS", false, {}, "M5F04A5F04"},
        BuildCase{"high_limit_unrestricted",
                  "ALA-YLÄRAJAHÄLYTYS",
                  false,
                  {.alarmType = 1, .routing = 3, .restriction = 1},
                  "M5F04A13F05"},
        BuildCase{"routing_0_unrestricted",
                  "ALA-YLÄRAJAHÄLYTYS",
                  false,
                  {.routing = 0, .restriction = 1},
                  "M5F04A0F04"},
        BuildCase{"alarm_clock", "ALA-YLÄRAJAHÄLYTYS", false, {.routing = 7}, "M5F04A7F04"},
        BuildCase{"vxnet", "ALA-YLÄRAJAHÄLYTYS", true, {.restriction = 1}, "M5F04A0F04"},
        BuildCase{"bus_button",
                  "ALA-YLÄRAJAHÄLYTYS",
                  false,
                  {.button = "Tilatieto väylältä (B13)"},
                  "M5F04A5F04B13F61",
                  {},
                  1}),
    [](const auto& info) { return std::string(info.param.label); });

struct FlowCase {
    const char* title;
    QStringList forward;
};

class MeasurementFlowTest : public MeasurementFixture,
                            public ::testing::WithParamInterface<FlowCase> {};

// Checks the path and the buttons at both ends. OK becomes enabled at the summary and is expected
// to stay so after the walk back to Sivu1.
TEST_P(MeasurementFlowTest, StepsForwardAndBack) {
    const FlowCase& c = GetParam();
    Open(c.title);
    EXPECT_EQ(Walk(*this, {}), c.forward);
    EXPECT_FALSE(buttons.next);
    EXPECT_TRUE(buttons.ok);
    QStringList back = c.forward;
    std::reverse(back.begin(), back.end());
    EXPECT_EQ(WalkBack(*this), back);
    EXPECT_FALSE(buttons.previous);
    EXPECT_TRUE(buttons.next);
    EXPECT_TRUE(buttons.ok);
}

// The first two titles go from Sivu2 straight to the summary; the alarm title puts Sivu4, Sivu5
// and Sivu6 in between. Without a name generator GoogleTest numbers the rows from 0.
INSTANTIATE_TEST_SUITE_P(Table, MeasurementFlowTest,
                         ::testing::Values(FlowCase{"YLEISMITTAUS", {"Sivu1", "Sivu2", "Sivu7"}},
                                           FlowCase{"TILATIETO", {"Sivu1", "Sivu2", "Sivu7"}},
                                           FlowCase{"ALA-YLÄRAJAHÄLYTYS",
                                                    {"Sivu1", "Sivu2", "Sivu4", "Sivu5", "Sivu6",
                                                     "Sivu7"}}));

// Opens the page anew for the three titles, then makes further checks on the page the loop leaves
// behind. Those rely on the alarm title being the last case and on the Next at the end of the loop
// body, so a new case belongs above it.
TEST_F(MeasurementFixture, VariantTexts) {
    struct Expected {
        const char* title;
        const char* longName;
        const char* intro;
        bool infoShown;
        const char* info;
        const char* typeHeading;
        QStringList types;
    };
    const QStringList analog = {u8("Ulkolämpö, NTC10 (-50...+50C)"),
                                u8("Lämpötila, NTC10 (0..+150C)"),
                                u8("Lämpötilalähetin"),
                                u8("Painelähetin, vesi"),
                                u8("Painelähetin, ilma"),
                                u8("CO2 lähetin"),
                                u8("Ilman virtauslähetin"),
                                u8("Valoisuuden mittauslähetin"),
                                u8("0-10V jännitelähetin"),
                                u8("0-5V jännitelähetin")};
    const Expected cases[] = {
        {"YLEISMITTAUS", "Yleismittaus",
         "Toimintoon voidaan liittää analogisia mittaustietoja (NTC ja lähetin 0-10V) sekä "
         "väylämittaustietoja.",
         false, "", "Mittaustyypin valinta sekä mittauskanavan nimeäminen ja valinta", analog},
        {"TILATIETO",
         "Tilatieto",
         "Toimintoon voidaan liittää avautuva tai sulkeutuva kosketintieto, jonka tila voidaan "
         "lukea led indikoinnista tai etäluennalla.",
         true,
         "",
         "Mittaustulon valinta",
         {u8("Avautuva kosketin"), u8("Sulkeutuva kosketin"), u8("Täystehon kytkin"),
          u8("0-tehon kytkin"), u8("Kotona-poissa kytkin"), u8("Puolitehon käyntitieto"),
          u8("Täystehon käyntitieto"), u8("Käyntitieto")}},
        {"ALA-YLÄRAJAHÄLYTYS", "Ala-ylärajahälytys",
         "Hälytys voidaan antaa analogisista mittaustiedoista (NTC, 0-5V, 0-10V) tai "
         "väylämittaustiedoista. Hälytystä voidaan indikoida myös releellä (esim. "
         "merkkilamppu). Hälytys voidaan kuitata tekstiviestillä tai toimintoon liitetyllä "
         "kuittauspainikkeella.",
         true,
         "Huom! Jos halutaan käyttää väylämittausta, pitää ensin olla luotuna väylämittauksen "
         "siirto.",
         "Mittaustyypin valinta sekä mittauskanavan nimeäminen ja valinta", analog},
    };
    for (const Expected& e : cases) {
        SCOPED_TRACE(e.title);
        Open(e.title);
        // The labels are looked up by object name, Otsikko1Lbl to Otsikko7Lbl. findChild returns
        // null for a name that does not exist and the result is used at once, so the names in the
        // form must stay as they are.
        for (int n = 1; n <= 7; ++n)
            EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("Otsikko%1Lbl").arg(n))->text(),
                      u8(e.title));
        EXPECT_EQ(page->ToimintakokEdit->text(), u8(e.longName));
        EXPECT_EQ(page->ToimintoOtsikko->text(), u8(e.intro));
        EXPECT_EQ(page->MittausInfo->isVisible(), e.infoShown);
        EXPECT_EQ(page->MittausInfo->toPlainText(), u8(e.info));
        EXPECT_EQ(page->MittaustyyppiOtsikko->text(), u8(e.typeHeading));
        EXPECT_EQ(Items(page->MittaustyypitCB), e.types);
        EXPECT_EQ(page->MittausInputEdit->text(), u8("Lämpötilan NTC-mittaus"));
        EXPECT_EQ(page->HalKuittausInputEdit->text(), u8("Hälytyksen kuittauspainike"));
        // Wrapped in std::string so that == compares the text; between two char pointers it would
        // compare addresses.
        EXPECT_EQ(page->HalytysCB->isChecked(), std::string(e.title) == "ALA-YLÄRAJAHÄLYTYS");
        EXPECT_EQ(page->HalytysPrioriteettiRG->ItemIndex(), 5);
        EXPECT_EQ(page->RajoitusRG->ItemIndex(), 0);
        // isVisible() is true just when the step around the group box is showing as well, so the
        // LED group is checked after moving to Sivu2.
        page->NextWizardPage();
        EXPECT_EQ(page->KytkinLedIndGB->isVisible(), std::string(e.title) == "TILATIETO");
    }
    EXPECT_EQ(Items(page->HalTyyppiCB), (QStringList{u8("Alarajahälytys"), u8("Ylärajahälytys"),
                                                     u8("Ala- ja ylärajahälytys")}));
    EXPECT_EQ(page->HalTyyppiOtsikko->text(),
              u8("Hälytyksen saajan valinta ala- ja/tai ylärajahälytykselle"));
    EXPECT_EQ(page->HalytysIndOtsikko->text(),
              u8("Ala- ja/tai ylärajahälytyksen led- ja releindikoinnin nimeäminen ja valinta"));
    EXPECT_EQ(page->RLInfo->toPlainText(),
              u8("Musta = Rele tai led vapaasti käytettävissä\nPunainen = Rele tai led "
                 "indikointikäytössä, voidaan ottaa rinnakkaisindikointiin\nHarmaa = Rele tai led "
                 "muussa käytössä, käyttö estetty"));
    EXPECT_EQ(page->HalKuitOtsikko->text(),
              u8("Hälytysten kuittauspainikkeen nimeäminen ja mittauskanavan valinta. Samaa "
                 "kuittauspainiketta voidaan käyttää myös muiden hälytysten kuittaamiseen."));
    // The alarm's indication takes the function's name on leaving the first step.
    EXPECT_EQ(page->HalIndEdit->text(), u8("Ala-ylärajahälytys"));
}

// 229 lies just below 2.3.0. Of the ten analog types three remain, and the default one has M5 as
// its single input.
TEST_F(MeasurementFixture, OlderFirmwareOffersFewerTypes) {
    context.version = 229;
    Open("YLEISMITTAUS");
    EXPECT_EQ(Items(page->MittaustyypitCB),
              (QStringList{u8("Ulkolämpö, NTC10 (-50...+50C)"), u8("Lämpötila, NTC10 (0..+150C)"),
                           u8("0-10V jännitelähetin")}));
    // Nor bus measurements before 2.3.0.
    page->NextWizardPage();
    EXPECT_EQ(Items(page->MittausInputCB), QStringList{"M5"});
}

// Empties the name fields in turn and expects Next to stay put with one message per refusal: for
// the function on Sivu1, the measurement on Sivu2, and the button on Sivu6 once M1 is chosen for
// it.
TEST_F(MeasurementFixture, NamesAreChecked) {
    Open("ALA-YLÄRAJAHÄLYTYS");
    page->ToimintakokEdit->setText(QString());
    page->NextWizardPage();
    EXPECT_EQ(StepName(), "Sivu1");
    page->ToimintakokEdit->setText("Pakkasvahti");
    page->NextWizardPage();
    page->MittausInputEdit->setText(QString());
    page->NextWizardPage();
    EXPECT_EQ(StepName(), "Sivu2");
    page->MittausInputEdit->setText("Ulko");
    page->NextWizardPage();
    page->NextWizardPage();
    page->NextWizardPage();
    ASSERT_EQ(StepName(), "Sivu6");
    // No name is needed while no button is chosen.
    page->HalKuittausInputEdit->setText(QString());
    page->NextWizardPage();
    EXPECT_EQ(StepName(), "Sivu7");
    page->PrevWizardPage();
    Choose(page->HalKuittausInputCB, "M1");
    // Emptied after the choice, since choosing an input can put a name in its field.
    page->HalKuittausInputEdit->setText(QString());
    page->NextWizardPage();
    EXPECT_EQ(StepName(), "Sivu6");
    EXPECT_EQ(messages.texts, (QStringList{NameTheFunction, NameTheInput, NameTheInput}));
}

// Two lists share the measurement inputs. With M2 as the measurement, the button list skips M2 but
// keeps M1, whose use 61 is the button's own function. Back on Sivu2 the measurement list has lost
// M3 to the button and M1 to its existing use, which leaves M2 and M4 before the two bus inputs.
TEST_F(MeasurementFixture, MeasurementAndButtonNeverTheSameInput) {
    tables.measure[0] = {"Kuittaus", "", 61}; // used by another alarm's button: offered again
    Open("ALA-YLÄRAJAHÄLYTYS");
    page->NextWizardPage();
    Choose(page->MittaustyypitCB, "0-10V");
    Choose(page->MittausInputCB, "M2");
    page->NextWizardPage();
    page->NextWizardPage();
    page->NextWizardPage();
    ASSERT_EQ(StepName(), "Sivu6");
    EXPECT_EQ(Items(page->HalKuittausInputCB), (QStringList{u8("Ei käytössä"), "M1 - Kuittaus",
                                                            "M3", "M4", "M5", "M6", "M7", "M8"}));
    EXPECT_EQ(page->HalKuittausInputCB->currentText(), u8("Ei käytössä"));
    Choose(page->HalKuittausInputCB, "M3");
    for (int i = 0; i < 3; ++i)
        page->PrevWizardPage();
    ASSERT_EQ(StepName(), "Sivu2");
    EXPECT_EQ(Items(page->MittausInputCB),
              (QStringList{"M2", "M4", u8("0-100% tulo1 väylältä"), u8("0-100% tulo2 väylältä")}));
    EXPECT_EQ(page->MittausInputCB->currentText(), "M2");
    EXPECT_EQ(page->SelectedMeasurement(), "M2");
    EXPECT_EQ(page->SelectedAck(), "M3");
}

// M2 already has a name, so M1 is preselected and "Paine" appears when M2 is chosen. Changing the
// type goes back to M1 and names it after the type.
TEST_F(MeasurementFixture, TypeChangeForgetsTheInputAndRenames) {
    tables.measure[1].name = "Paine";
    Open("TILATIETO");
    page->NextWizardPage();
    // The first input without a name is chosen.
    EXPECT_EQ(page->MittausInputCB->currentText(), "M1");
    Choose(page->MittausInputCB, "M2");
    EXPECT_EQ(page->MittausInputEdit->text(), "Paine");
    Choose(page->MittaustyypitCB, "Käyntitieto");
    EXPECT_EQ(page->MittausInputCB->currentText(), "M1");
    EXPECT_EQ(page->MittausInputEdit->text(), u8("Käyntitieto"));
    // The LED name follows the measurement's name on every refill, not on typing.
    EXPECT_EQ(page->OnIndEdit->text(), u8("Käyntitieto"));
    page->MittausInputEdit->setText("Pumppu");
    EXPECT_EQ(page->OnIndEdit->text(), u8("Käyntitieto"));
    page->NextWizardPage();
    page->PrevWizardPage();
    EXPECT_EQ(page->OnIndEdit->text(), "Pumppu");
    // Emptied after the refill, which would otherwise overwrite it. The build then falls back to
    // "Led-indikointi" for D4, while M1 gets the name typed for it.
    page->OnIndEdit->setText(QString());
    page->SwitchLedBoxes->Box(4)->click();
    page->NextWizardPage();
    PageBuild build;
    ASSERT_TRUE(page->BuildFunctionEntities(build));
    EXPECT_EQ(build.results[0].code, "M1F46D4");
    EXPECT_EQ(tables.led[3].name, "Led-indikointi");
    EXPECT_EQ(tables.measure[0].name, "Pumppu");
}

// Boxes count from 1, so relay[0] is box 1. A point in use by another function is disabled, one
// that merely has a name stays enabled and turns red. The colours are expected directly after
// Open, without walking to Sivu5.
TEST_F(MeasurementFixture, IndicationColoursOnTheAlarmStep) {
    tables.relay[0] = {"Pumppu", "", 21}; // used by another function
    tables.relay[2].name = "Merkkivalo";  // named only
    tables.led[1].name = "Hälytys";
    Open("ALA-YLÄRAJAHÄLYTYS");
    EXPECT_FALSE(page->AlarmRelayBoxes->Box(1)->isEnabled());
    EXPECT_TRUE(page->AlarmRelayBoxes->Box(3)->isEnabled());
    EXPECT_TRUE(page->AlarmRelayBoxes->IsRed(3));
    EXPECT_FALSE(page->AlarmRelayBoxes->IsRed(2));
    EXPECT_TRUE(page->AlarmLedBoxes->IsRed(2));
    EXPECT_FALSE(page->AlarmLedBoxes->IsRed(1));
}

// With the eight inputs in use and a version too old for bus measurements, the list holds the
// NoFreeInputs text as its one item. It is the build that has to fail then, giving no results and
// leaving the tables as they were.
TEST_F(MeasurementFixture, NoFreeInputFailsTheBuild) {
    for (size_t i = 0; i < 8; ++i)
        tables.measure[i].usage = 99;
    context.version = 229;
    Open("YLEISMITTAUS");
    page->NextWizardPage();
    EXPECT_EQ(Items(page->MittausInputCB), QStringList{NoFreeInputs});
    page->NextWizardPage();
    const Tables before = tables;
    PageBuild build;
    EXPECT_FALSE(page->BuildFunctionEntities(build));
    EXPECT_EQ(build.failure, MissingPointMessage(NoFreeInputs));
    EXPECT_EQ(build.count, 0);
    EXPECT_TRUE(SamePoints(tables, before));
}

// Key events are sent because setText would bypass the handling of typed keys. They arrive after
// the default name, so a and b are appended and the slash is dropped.
TEST_F(MeasurementFixture, NameEditsRefuseSlash) {
    Open("YLEISMITTAUS");
    page->ToimintakokEdit->setFocus();
    QTest::keyClicks(page->ToimintakokEdit, "a/b");
    EXPECT_EQ(page->ToimintakokEdit->text(), "Yleismittausab");
}

} // namespace
