/*
 * Checks the wizard page of the impulse relay function, from its first step to the finished
 * function code. The fixture sets the page up on its own tables, so a test that wants points
 * already taken must fill those tables before Open(). The table-driven test walks to the summary
 * step, builds, then compares the code and the names written back to the tables. The other tests
 * cover refused steps, button states, fixed texts, point lists, the shared LED grids and fallback
 * names.
 */
#include "designer/blocks/TSykaysReleForm.h"
#include "designer/creation/PageTesting.h"

#include <QTest>

using namespace designer;
using namespace designer::testing;

namespace {

QString u8(const char* text) {
    return QString::fromUtf8(text);
}

struct PulseRelayFixture : BlockPageFixture<TSykaysReleForm> {
    void Open() {
        Make();
        page->SetupFunctionPages("SR-03", &tables);
    }
    // Three moves lead from the first step to the summary. The bound of four ends the loop even
    // when a step refuses to advance, so callers assert the step afterwards instead of hanging
    // here.
    void ToSummary() {
        for (int i = 0; i < 4 && Step() != page->TabSheet1; ++i)
            page->NextWizardPage();
    }
};

// One row of the build table. A null relay or contact leaves the page's own preselection in place,
// the LED numbers count from 1, and names pairs a point such as "R2" with the name its table entry
// must hold after the build.
struct BuildCase {
    const char* label;
    const char* relay;
    std::vector<int> relayLeds;
    const char* contact;
    std::vector<int> contactLeds;
    const char* code;
    std::vector<std::pair<const char*, const char*>> names{};
};

class PulseRelayBuildTest : public PulseRelayFixture,
                            public ::testing::WithParamInterface<BuildCase> {};

TEST_P(PulseRelayBuildTest, BuildsTheEntity) {
    const BuildCase& c = GetParam();
    // Set before Open() so that the relay list already includes R5 under this name. The
    // shared_relay row then expects the build to replace "Valot" with "Sysäysrele".
    tables.relay[4] = {"Valot", "", 1}; // used as a relay: may be shared
    Open();
    if (c.relay)
        Choose(page->ReleCB, u8(c.relay));
    for (int n : c.relayLeds)
        page->RelayLedBoxes->Box(n)->click();
    if (c.contact)
        Choose(page->MittausInputCB, u8(c.contact));
    for (int n : c.contactLeds)
        page->ContactLedBoxes->Box(n)->click();
    ToSummary();
    // Stops here if a step refused, since the build result would then say nothing about the
    // choices made above.
    ASSERT_EQ(Step(), page->TabSheet1);
    PageBuild build;
    ASSERT_TRUE(page->BuildFunctionEntities(build)) << build.failure.toStdString();
    ASSERT_EQ(build.count, 1);
    EXPECT_EQ(build.results[0].code, c.code);
    EXPECT_EQ(build.results[0].shortName, "SR-03");
    EXPECT_EQ(build.results[0].longName, u8("Sysäysrele"));
    EXPECT_TRUE(build.notices.isEmpty());
    EXPECT_FALSE(build.alarmClock);
    for (const auto& [point, name] : c.names) {
        const QString p = u8(point);
        // The letter picks the table and the number is 1-based: "D3" gives index 2, so led[2] is
        // compared.
        const size_t n = static_cast<size_t>(p.mid(1).toInt() - 1);
        const QString actual = p[0] == u'R'   ? tables.relay[n].name
                               : p[0] == u'D' ? tables.led[n].name
                                              : tables.measure[n].name;
        EXPECT_EQ(actual, u8(name)) << point;
    }
    ExpectParsesBack(build.results[0]);
    EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join('|').toStdString();
}

// In the expected codes a LED follows the point it indicates. For "indicated", R2F01 is followed
// by D1 from the relay grid, and M4F65 by D3 from the contact grid. With no choices the page
// settles on R1 and M1.
INSTANTIATE_TEST_SUITE_P(
    Table, PulseRelayBuildTest,
    ::testing::Values(
        BuildCase{"defaults",
                  nullptr,
                  {},
                  nullptr,
                  {},
                  "CF75R1F01M1F65",
                  {{"R1", "Sysäysrele"}, {"M1", "Sysäyskosketin"}}},
        BuildCase{"indicated",
                  "R2",
                  {1},
                  "M4",
                  {3},
                  "CF75R2F01D1M4F65D3",
                  {{"R2", "Sysäysrele"},
                   {"D1", "Sysäysrele"},
                   {"M4", "Sysäyskosketin"},
                   {"D3", "Sysäyskosketin"}}},
        BuildCase{
            "shared_relay", "R5", {2, 8}, "M8", {}, "CF75R5F01D2D8M8F65", {{"R5", "Sysäysrele"}}}),
    [](const auto& info) { return std::string(info.param.label); });

// Walks forward with a refusal at each of the three input steps, then back to the start, checking
// the buttons on the way.
TEST_F(PulseRelayFixture, StepsChecksAndButtons) {
    Open();
    EXPECT_EQ(StepName(), "Sivu1");
    EXPECT_FALSE(buttons.previous);
    const struct {
        NameEdit* edit;
        QString message;
    } checks[] = {{page->ToimintakokEdit, NameTheFunction},
                  {page->ReleEdit, TSykaysReleForm::NameTheRelay},
                  {page->MittausInputEdit, NameTheInput}};
    QStringList steps{StepName()};
    for (const auto& check : checks) {
        // The text is emptied to provoke the refusal and put back afterwards. The first Next must
        // leave the step unchanged and the second must move on, so the steps list gains one name
        // per round.
        const QString kept = check.edit->text();
        check.edit->setText(QString());
        page->NextWizardPage();
        EXPECT_EQ(StepName(), steps.last());
        check.edit->setText(kept);
        page->NextWizardPage();
        steps << StepName();
    }
    EXPECT_EQ(steps, (QStringList{"Sivu1", "Sivu2", "Sivu3", "TabSheet1"}));
    EXPECT_EQ(messages.texts,
              (QStringList{NameTheFunction, TSykaysReleForm::NameTheRelay, NameTheInput}));
    EXPECT_FALSE(buttons.next);
    EXPECT_TRUE(buttons.ok);
    // Next on the summary step must change nothing.
    page->NextWizardPage();
    EXPECT_EQ(StepName(), "TabSheet1");
    // Going back from the summary enables Next again, while OK stays enabled because the summary
    // has already been reached.
    page->PrevWizardPage();
    EXPECT_TRUE(buttons.next);
    EXPECT_TRUE(buttons.ok);
    page->PrevWizardPage();
    page->PrevWizardPage();
    EXPECT_EQ(StepName(), "Sivu1");
    EXPECT_FALSE(buttons.previous);
}

TEST_F(PulseRelayFixture, Texts) {
    Open();
    for (int n = 1; n <= 4; ++n)
        EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("Otsikko%1Lbl").arg(n))->text(),
                  u8("SYSÄYSRELE"));
    EXPECT_EQ(page->ToimintoOtsikko->text(),
              u8("Sysäysrelettä ohjataan kosketintiedolla. Rele vaihtaa tilaansa jokaisella "
                 "kosketintiedolla."));
    EXPECT_TRUE(page->MittausInfo->toPlainText().isEmpty());
    EXPECT_EQ(page->ToimintakokEdit->text(), u8("Sysäysrele"));
    EXPECT_EQ(page->ReleOtsikko->text(), u8("Ohjaavan releen nimeäminen ja valinta"));
    EXPECT_EQ(page->ReleIndEdit->text(), u8("Sysäysrele"));
    EXPECT_EQ(page->PTLedInfo->toPlainText(),
              u8("Musta = Led vapaasti käytettävissä\nPunainen = Led indikointikäytössä, voidaan "
                 "ottaa rinnakkaisindikointiin\nHarmaa = Led muussa käytössä, käyttö estetty"));
    EXPECT_EQ(page->MittausOtsikko->text(), u8("Mittauskanavan nimeäminen ja valinta"));
    EXPECT_EQ(page->IndEdit->text(), u8("Sysäyskosketin"));
    EXPECT_EQ(page->MittaustyypitCB->currentText(), u8("Avautuva kosketin"));
    EXPECT_FALSE(page->MittaustyyppiGB->isVisibleTo(page.get()));
}

TEST_F(PulseRelayFixture, RelayList) {
    tables.relay[0] = {"Pumppu", "", 0}; // named by another function, usage 0: not offered
    tables.relay[1] = {"Valot", "", 1};  // usage 1: offered
    tables.relay[2] = {"Puhallin", "", 21};
    Open();
    EXPECT_EQ(Items(page->ReleCB), (QStringList{"R2 - Valot", "R4", "R5", "R6"}));
    // R2 comes first in the list, but the preselection skips the shared relay and lands on R4, the
    // first one without a name.
    EXPECT_EQ(page->ReleCB->currentText(), "R4");
    // The relay taken here leaves the others free; going back and forth keeps it.
    Choose(page->ReleCB, "R2");
    page->NextWizardPage();
    page->NextWizardPage();
    page->PrevWizardPage();
    EXPECT_EQ(page->ReleCB->currentText(), "R2 - Valot");
    EXPECT_EQ(page->SelectedRelay(), "R2 - Valot");
}

TEST_F(PulseRelayFixture, NoFreeRelayFailsTheBuild) {
    // Takes all six relays with usage 21, which keeps them out of the list, so only the
    // placeholder text remains.
    for (size_t n = 0; n < 6; ++n)
        tables.relay[n] = {QStringLiteral("Rele %1").arg(n + 1), "", 21};
    Open();
    EXPECT_EQ(Items(page->ReleCB), QStringList{NoFreeRelays});
    // The steps accept the placeholder; it is the build that turns it down, with a message made
    // from that same text and no result counted.
    ToSummary();
    ASSERT_EQ(Step(), page->TabSheet1);
    PageBuild build;
    EXPECT_FALSE(page->BuildFunctionEntities(build));
    EXPECT_EQ(build.failure, MissingPointMessage(NoFreeRelays));
    EXPECT_EQ(build.count, 0);
}

TEST_F(PulseRelayFixture, ContactListTakesClosingContactsAndNoBusItems) {
    tables.measure[0] = {"Painike", "", 65}; // a closing contact elsewhere: offered
    tables.measure[1] = {"Ovi", "", 64};     // an opening contact: not
    // Bus entries with both contact codes are present, yet neither may show up in the list below.
    tables.switchbict[0].fCode = 65;
    tables.switchbict[1].fCode = 64;
    Open();
    EXPECT_EQ(Items(page->MittausInputCB),
              (QStringList{"M1 - Painike", "M3", "M4", "M5", "M6", "M7", "M8"}));
    // M1 is offered but already named, so the preselection goes to M3, the first unnamed input.
    // Choosing M1 by hand then copies its name into both the input field and the LED name field.
    EXPECT_EQ(page->MittausInputCB->currentText(), "M3");
    Choose(page->MittausInputCB, "M1");
    EXPECT_EQ(page->MittausInputEdit->text(), "Painike");
    EXPECT_EQ(page->IndEdit->text(), "Painike");
}

// A LED ticked in one grid turns red in the other but stays clickable, because both grids count
// into the same usage.
TEST_F(PulseRelayFixture, LedsOfBothGridsShareTheirCounters) {
    Open();
    page->RelayLedBoxes->Box(5)->click();
    EXPECT_TRUE(page->ContactLedBoxes->IsRed(5));
    EXPECT_TRUE(page->ContactLedBoxes->Box(5)->isEnabled());
    page->ContactLedBoxes->Box(5)->click();
    // This second click unticks the relay's LED. The count drops from two to one, so LED 5 is
    // still red in the relay grid until the contact releases it too.
    page->RelayLedBoxes->Box(5)->click();
    EXPECT_TRUE(page->RelayLedBoxes->IsRed(5));
    page->ContactLedBoxes->Box(5)->click();
    EXPECT_FALSE(page->RelayLedBoxes->IsRed(5));
    EXPECT_FALSE(page->ContactLedBoxes->IsRed(5));
}

// With both LED name fields empty, the relay's LED takes the relay's name, while the contact's LED
// gets the fixed text "Led-indikointi".
TEST_F(PulseRelayFixture, EmptyLedNamesFallBack) {
    Open();
    page->RelayLedBoxes->Box(1)->click();
    page->ContactLedBoxes->Box(2)->click();
    page->ReleEdit->setText("Kattovalo");
    page->ReleIndEdit->setText(QString());
    page->IndEdit->setText(QString());
    ToSummary();
    PageBuild build;
    ASSERT_TRUE(page->BuildFunctionEntities(build));
    EXPECT_EQ(build.results[0].code, "CF75R1F01D1M1F65D2");
    EXPECT_EQ(tables.led[0].name, "Kattovalo");
    EXPECT_EQ(tables.led[1].name, "Led-indikointi");
}

TEST_F(PulseRelayFixture, NamesMayHoldSlash) {
    Open();
    page->ToimintakokEdit->setText(QString());
    page->ToimintakokEdit->setFocus();
    // Typed key by key because setText() bypasses a line edit's input validation, which is where a
    // slash could be rejected.
    QTest::keyClicks(page->ToimintakokEdit, "Valo 1/2");
    EXPECT_EQ(page->ToimintakokEdit->text(), "Valo 1/2");
    QApplication::processEvents();
    EXPECT_TRUE(messages.texts.isEmpty());
}

} // namespace
