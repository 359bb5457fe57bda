/*
 * Runs the pulse measurement page on its own, with a fake context, flag buttons and recorded
 * messages in place of the wizard. A test prepares the shared tables, then Open creates the page
 * and hands it those tables. NextWizardPage and PrevWizardPage move between Sivu1, Sivu2 and
 * Sivu6, and BuildFunctionEntities returns the record and writes the input's name into the same
 * tables. Usage has to be set before Open, because the list of inputs is filled there once.
 */
#include "designer/creation/PageTesting.h"
#include "designer/creation/TPulssimittausForm.h"

#include <QClipboard>
#include <QTest>

using namespace designer;
using namespace designer::testing;

namespace {

struct PulseFixture : BlockPageFixture<TPulssimittausForm> {
    // Make comes first because it creates the page and activates its first step; until then the
    // pointer is null. The page gets the address of the fixture's tables, so a test can read the
    // names a build wrote straight from them.
    void Open(const char* title, const char* longName) {
        Make();
        page->SetupFunctionPages("VO-07", &tables, QString::fromUtf8(title),
                                 QString::fromUtf8(longName));
    }
    QWidget* Step() const { return page->PageControl1->ActivePage(); }
};

// One page title with the token it must give. In the rows below the number after F goes with the
// title (80, 81 or 82), and the number after M is the first input not in the used list.
struct PulseCase {
    const char* title;
    const char* longName;
    std::vector<int> used; // inputs already used
    const char* code;
    int named; // the input that takes the name
};

class PulseBuildTest : public PulseFixture, public ::testing::WithParamInterface<PulseCase> {};

TEST_P(PulseBuildTest, DefaultsGiveOneToken) {
    const PulseCase& c = GetParam();
    // The used numbers count from 1, the array from 0. Usage 41 is not in any of the expected
    // tokens, so inputs held by other functions must count as taken too.
    for (int n : c.used)
        tables.measure[static_cast<size_t>(n - 1)].usage = 41;
    Open(c.title, c.longName);
    // The first call leaves Sivu1 and copies the function name to the input's edit, which is why
    // the input is later expected to carry longName. The second call reaches the last step.
    page->NextWizardPage();
    page->NextWizardPage();
    PageBuild build;
    ASSERT_TRUE(page->BuildFunctionEntities(build));
    ASSERT_EQ(build.count, 1);
    EXPECT_EQ(build.results[0].shortName, "VO-07");
    EXPECT_EQ(build.results[0].longName, QString::fromUtf8(c.longName));
    // With inputs 1, 2 and 3 used, the default choice is M4: the code is M4F80 and measure[3] gets
    // the name.
    EXPECT_EQ(build.results[0].code, c.code);
    EXPECT_EQ(build.results[0].mark, ' ');
    EXPECT_EQ(tables.measure[static_cast<size_t>(c.named - 1)].name, QString::fromUtf8(c.longName));
    EXPECT_FALSE(build.alarmClock);
    EXPECT_TRUE(build.notices.isEmpty());
    EXPECT_TRUE(messages.texts.isEmpty());
    ExpectParsesBack(build.results[0]);
}

INSTANTIATE_TEST_SUITE_P(
    Leaves, PulseBuildTest,
    ::testing::Values(
        PulseCase{"ENERGIALASKURI", "Energian kulutus", {}, "M1F80", 1},
        PulseCase{"VESIMÄÄRÄLASKURI", "Veden kulutus", {}, "M1F81", 1},
        PulseCase{"SÄHKÖN KÄYTTÖLASKURI", "Sähkön kulutus", {}, "M1F82", 1},
        PulseCase{"ENERGIALASKURI", "Energian kulutus", {1, 2, 3}, "M4F80", 4},
        PulseCase{"SÄHKÖN KÄYTTÖLASKURI", "Sähkön kulutus", {1, 2, 3, 4, 5, 6, 7}, "M8F82", 8}));

TEST_F(PulseFixture, NoFreeInputFailsAndLeavesTheTablesAlone) {
    for (auto& input : tables.measure)
        input.usage = 80;
    // Copied before Open, so the comparison at the end covers the set-up as well as the failed
    // build.
    const Tables before = tables;
    Open("ENERGIALASKURI", "Energian kulutus");
    // The single item is the notice itself, so a count of 1 does not mean that an input can be
    // chosen.
    EXPECT_EQ(page->MittausInputCB->count(), 1);
    EXPECT_EQ(page->MittausInputCB->currentText(), "Ei vapaita mittaustuloja");
    PageBuild build;
    EXPECT_FALSE(page->BuildFunctionEntities(build));
    EXPECT_EQ(build.failure, "Ei vapaita mittaustuloja, toimintoa ei voida tehdä");
    EXPECT_EQ(build.count, 0);
    EXPECT_TRUE(SamePoints(tables, before));
}

TEST_F(PulseFixture, OffersOnlyFreePhysicalInputsAsTheyWereAtSetUp) {
    context.version = 0;
    tables.measure[1].usage = 64;
    tables.measure[4].name = "Mittari";
    Open("VESIMÄÄRÄLASKURI", "Veden kulutus");
    QStringList items;
    for (int i = 0; i < page->MittausInputCB->count(); ++i)
        items << page->MittausInputCB->itemText(i);
    // M2 is left out for its usage. M5 has a name but no usage, so it stays and shows the name.
    // That leaves 8 - 1 = 7 items; a refill after M3 is taken would give 6.
    EXPECT_EQ(items, (QStringList{"M1", "M3", "M4", "M5 - Mittari", "M6", "M7", "M8"}));
    tables.measure[2].usage = 80; // filled once: a later use changes nothing
    page->PageControl1->ShowStep(page->Sivu2);
    EXPECT_EQ(page->MittausInputCB->count(), 7);
}

TEST_F(PulseFixture, StepsChecksAndTheNameCopy) {
    Open("ENERGIALASKURI", "Energian kulutus");
    EXPECT_EQ(page->Otsikko1Lbl->text(), "ENERGIALASKURI");
    EXPECT_EQ(page->Otsikko3Lbl->text(), "ENERGIALASKURI");
    EXPECT_TRUE(page->ToimintoOtsikko->text().startsWith("Kulutuksen seuranta perustuu"));
    EXPECT_EQ(page->MittaustuloOtsikko->text(), "Mittauskanavan nimeäminen ja valinta");
    EXPECT_FALSE(buttons.previous);

    // An empty name holds the page on its step and adds one message; the same rule is tried on
    // Sivu2 further down.
    page->ToimintakokEdit->clear();
    page->NextWizardPage();
    EXPECT_EQ(Step(), page->Sivu1);
    EXPECT_EQ(messages.texts, QStringList{"Anna toiminnolle nimi!"});

    // The function name replaces the input name when the first step is left forward.
    page->ToimintakokEdit->setText("Lämmönkulutus");
    page->NextWizardPage();
    EXPECT_EQ(Step(), page->Sivu2);
    EXPECT_TRUE(buttons.previous);
    EXPECT_EQ(page->MittausInputEdit->text(), "Lämmönkulutus");

    page->MittausInputEdit->clear();
    page->NextWizardPage();
    EXPECT_EQ(Step(), page->Sivu2);
    EXPECT_EQ(messages.texts.last(), "Anna mittaustulolle nimi!");
    EXPECT_FALSE(buttons.ok);

    page->MittausInputEdit->setText("Kaukolämpömittari");
    page->NextWizardPage();
    EXPECT_EQ(Step(), page->Sivu6);
    EXPECT_TRUE(buttons.ok);
    EXPECT_FALSE(buttons.next);
    page->NextWizardPage(); // the last step: nothing
    EXPECT_EQ(Step(), page->Sivu6);
    // Going back enables Next again and leaves OK enabled. The input name typed on Sivu2 survives,
    // as this direction copies nothing from Sivu1.
    page->PrevWizardPage();
    EXPECT_EQ(Step(), page->Sivu2);
    EXPECT_TRUE(buttons.next);
    EXPECT_TRUE(buttons.ok);
    EXPECT_EQ(page->MittausInputEdit->text(), "Kaukolämpömittari");

    PageBuild build;
    ASSERT_TRUE(page->BuildFunctionEntities(build));
    EXPECT_EQ(build.results[0].longName, "Lämmönkulutus");
    EXPECT_EQ(tables.measure[0].name, "Kaukolämpömittari");
    EXPECT_EQ(messages.texts.size(), 2);
}

TEST_F(PulseFixture, SlashGuardOnTypedAndPastedText) {
    Open("ENERGIALASKURI", "Energian kulutus");
    page->ToimintakokEdit->clear();
    QTest::keyClicks(page->ToimintakokEdit, "A/B");
    QApplication::processEvents();
    EXPECT_EQ(page->ToimintakokEdit->text(), "AB");
    EXPECT_EQ(messages.texts, QStringList{"'/'-merkkiä ei voi käyttää nimissä"});
    // The keypad's slash arrives with its own modifier and must be caught like the ordinary key,
    // with a message of its own.
    QTest::keyClick(page->ToimintakokEdit, Qt::Key_Slash, Qt::KeypadModifier);
    QApplication::processEvents();
    EXPECT_EQ(page->ToimintakokEdit->text(), "AB");
    EXPECT_EQ(messages.texts.size(), 2);
    // Pasted: the '/' goes, and one that code had put into the edit with it.
    page->ToimintakokEdit->setText("Ovi/Ikkuna");
    QApplication::clipboard()->setText("x/y");
    // Moves the cursor to the end without selecting, so the paste appends. Both slashes then go,
    // but the paste adds one message, not two.
    page->ToimintakokEdit->end(false);
    page->ToimintakokEdit->paste();
    QApplication::processEvents();
    EXPECT_EQ(page->ToimintakokEdit->text(), "OviIkkunaxy");
    EXPECT_EQ(messages.texts.size(), 3);
    // Pasted beyond the limit: cut to 20.
    page->ToimintakokEdit->clear();
    QApplication::clipboard()->setText("Energiankulutusmittari 2");
    page->ToimintakokEdit->paste();
    EXPECT_EQ(page->ToimintakokEdit->text(), "Energiankulutusmitta");

    // Typed text stops at 20 characters; text from code keeps its length.
    page->MittausInputEdit->clear();
    QTest::keyClicks(page->MittausInputEdit, "123456789012345678901234");
    EXPECT_EQ(page->MittausInputEdit->text(), "12345678901234567890");
    page->MittausInputEdit->setText("Hälytyksen kuittauspainike");
    EXPECT_EQ(page->MittausInputEdit->text().size(), 26);
    // At 26 characters a typed letter is refused, yet Backspace still works and removes just one:
    // the overlong text is not cut to 20 on the first edit.
    QTest::keyClick(page->MittausInputEdit, Qt::Key_X);
    EXPECT_EQ(page->MittausInputEdit->text().size(), 26);
    QTest::keyClick(page->MittausInputEdit, Qt::Key_Backspace);
    EXPECT_EQ(page->MittausInputEdit->text().size(), 25);
}

} // namespace
