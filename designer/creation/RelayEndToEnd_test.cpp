// Relay controls with lock blocks made with the guided-creation wizard (a lighting control with an
// OFF block, a two-speed fan with a half-power block), written to the simulated controller
// through the real hub and kvcom, and read back, all from a private copy of the suite.

#include "designer/creation/TKaksireleohjausForm.h"
#include "designer/creation/TTermToimintoForm.h"
#include "designer/creation/TWizardConfigForm.h"
#include "designer/creation/TYksireleohjausForm.h"
#include "designer/main/testing/SimulatedDesigner.h"

#include <QDirIterator>

#include <functional>

using namespace designer;
using designer::testing::SimulatedDesigner;

namespace {

QString u(const char* text) {
    return QString::fromUtf8(text);
}

// The search is for the whole item text, so an item that also shows a name must be given in full,
// as "Q1 - Uusi ohjelma" is below. Setting the index from code does not emit activated, which Qt
// keeps for the user's own choice, so it is emitted by hand for the page's handlers. A missing
// item fails the test and leaves the combo as it was.
void Choose(QComboBox* combo, const char* text) {
    const int index = combo->findText(u(text));
    ASSERT_GE(index, 0) << text;
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

// The designer on the simulated controller, its connection windows left open until closed.
SimulatedDesigner::Options LogWindowsKept(const char* name) {
    return {.name = name, .closeLogWindow = false};
}

// Adds the leaf's records through the wizard, with drive walking the page to its summary; false
// when the page never opened.
bool AddThroughWizard(SimulatedDesigner& sim, int leaf,
                      const std::function<void(TWizardConfigForm&, TFunctionPageForm&)>& drive) {
    // The handler is registered before the button is clicked, as it has to be waiting when the
    // wizard appears. It holds made and drive by reference, so it must have run before this
    // function returns; the result therefore also requires that nothing is pending.
    bool made = false;
    sim.WhenShown<TWizardConfigForm>([&](TWizardConfigForm& wizard) {
        wizard.RxTreeView->setCurrentItem(wizard.LeafItem(leaf));
        wizard.RxTreeViewMouseDown();
        if (TFunctionPageForm* page = wizard.LivePage()) {
            made = true;
            drive(wizard, *page);
        }
        // Clicked right after drive returns, so drive has to leave the page on its summary step
        // with all choices made.
        wizard.WizardOKBtn->click();
    });
    sim.Main().WizardConfBtnClick();
    return made && !sim.Pending();
}

// Every file of the suite copy with that name, wherever it is.
QStringList FilesNamed(const SimulatedDesigner& sim, const QString& name) {
    // The search starts at the root of the private copy and goes through its subfolders. The name
    // works as a file name filter, and no match gives an empty list.
    QStringList found;
    QDirIterator it(QString::fromStdString(sim.Copy().root()), {name}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        found << it.next();
    return found;
}

// "Seuraava >" until the summary step, with act on each step first.
void WalkToSummary(TWizardConfigForm& wizard, TFunctionPageForm& page, QWidget* summary,
                   const std::function<void(QWidget*)>& act) {
    // The bound of 20 ends the walk when a step refuses to be left, for instance over an empty
    // name; act then runs again on that same step. It never runs on the summary. A walk that stops
    // short is not reported here but shows in the caller's comparison of the entity lines.
    for (int i = 0; i < 20 && page.PageControl1->ActivePage() != summary; ++i) {
        act(page.PageControl1->ActivePage());
        wizard.NextBtn->click();
    }
}

TEST(RelayEndToEnd, LightingWithALockBlockReachesTheControllerAndComesBackEqual) {
    SimulatedDesigner sim{LogWindowsKept("relay-e2e")};
    // A fatal failure inside Start returns only from Start, so the wrapper is what stops the test
    // here.
    ASSERT_NO_FATAL_FAILURE(sim.Start([](const QString&) { InstallWizard(); }));
    const bool made =
        AddThroughWizard(sim, 102, [](TWizardConfigForm& wizard, TFunctionPageForm& f) {
            // The cast is unchecked: leaf 102 has to open this page type, so the leaf number and
            // the type must be changed together.
            auto& page = static_cast<TYksireleohjausForm&>(f);
            WalkToSummary(wizard, page, page.Sivu16, [&](QWidget* step) {
                if (step == page.Sivu3)
                    page.RelayLedBoxes->Box(2)->click();
                // Two switches are chosen on this step, and both end up in the block's line; the
                // switch of Sivu13 goes to the line of the control itself.
                if (step == page.Sivu12) {
                    Choose(page.Lukituskytkin1InputCB, "M5");
                    Choose(page.Lukituskytkin1InputCB2, "M6");
                }
                if (step == page.Sivu13)
                    Choose(page.Lukituskytkin2InputCB, "M7");
            });
        });
    ASSERT_TRUE(made);
    TMainForm& w = sim.Main();
    // The block comes first, each with a short name of its own.
    const QStringList lines = {u("VO-01 Valojen ohjaus0=CF14R131F43M5F43M6F43"),
                               u("VO-02 Valojen ohjaus=R1F29Q1F01D2O1F43M7F41")};
    // The choices can be followed into the lines: M5 and M6 stand in the block's line with F43,
    // while M7F41 ends the control's line. LED box 2 gives D2 there, and O1 is the program point
    // checked next as opoint[0].
    EXPECT_EQ(sim.EntityLines(), lines);
    EXPECT_EQ(w.Doc.PointTables.opoint[0].name, "OFF-kytkin");
    EXPECT_GT(w.Doc.PointTables.opoint[0].usage, 0); // the rebuild's usage from the lines
    EXPECT_EQ(w.Doc.PointTables.measure[4].name, "OFF-kytkin");
    // The second switch gets a 2 after the default name, so the two inputs differ; the program
    // point shares the first one's name.
    EXPECT_EQ(w.Doc.PointTables.measure[5].name, "OFF-kytkin2");
    EXPECT_EQ(w.Doc.PointTables.relay[0].name, "Valojen ohjaus");
    EXPECT_EQ(w.Doc.PointTables.led[1].name, "Valojen ohjaus");
    EXPECT_TRUE(sim.messages.isEmpty()) << sim.messages.join('|').toStdString();

    // "Vie kaikki laitteelle".
    w.ToHwBtnClick();
    for (int slot = 0; slot < 2; ++slot)
        EXPECT_EQ(w.Doc.Entities.at(slot).mark, Mark::OnDevice) << slot;
    // The controller's entity keys count from 1 and the document's slots from 0, so slot 0 is "1"
    // here. In the same way M5 is measure[4].
    EXPECT_EQ(sim.State("Entities", "1"), "VO-01 Valojen ohjaus0=CF14R131F43M5F43M6F43");
    EXPECT_EQ(sim.State("Entities", "2"), "VO-02 Valojen ohjaus=R1F29Q1F01D2O1F43M7F41");
    EXPECT_EQ(sim.State("MeasurementNames", "M5"), "OFF-kytkin");

    // Everything back from the controller into a new configuration.
    sim.ReadBackIntoNewConfiguration();
    // Compared with the same list as before the transfer, so the order of the lines and their
    // short names must survive the round trip too. The names of the points come back with them.
    EXPECT_EQ(sim.EntityLines(), lines);
    EXPECT_GT(w.Doc.PointTables.opoint[0].usage, 0);
    EXPECT_EQ(w.Doc.PointTables.measure[4].name, "OFF-kytkin");
}

TEST(RelayEndToEnd, TwoSpeedFanWithALockLevelReachesTheControllerAndComesBackEqual) {
    SimulatedDesigner sim{LogWindowsKept("two-relay-e2e")};
    ASSERT_NO_FATAL_FAILURE(sim.Start([](const QString&) { InstallWizard(); }));
    const bool made =
        AddThroughWizard(sim, 109, [](TWizardConfigForm& wizard, TFunctionPageForm& f) {
            // Leaf 109 has to open this page type, since nothing checks the cast.
            auto& page = static_cast<TKaksireleohjausForm&>(f);
            WalkToSummary(wizard, page, page.Sivu19, [&](QWidget* step) {
                if (step == page.Sivu3)
                    page.HalfRelayLedBoxes->Box(3)->click();
                if (step == page.Sivu16) {
                    Choose(page.Lukituskytkin2InputCB, "M4");
                    Choose(page.Lukituskytkin2InputCB2, "M5");
                }
            });
        });
    ASSERT_TRUE(made);
    TMainForm& w = sim.Main();
    // The level's block comes first; its program point carries the first switch's name.
    const QStringList lines = {u("VO-01 Kaksiteho-ohjaus1=CF14R131F42M4F42M5F42"),
                               u("VO-02 Kaksiteho-ohjaus=R1F24Q1F02D3O1F42R2F25")};
    // M4 and M5 from Sivu16 both stand in the level's line with F42. The fan's line has the two
    // relays, R1F24 and R2F25, around the time program Q1, the LED D3 from box 3 and the program
    // point O1F42.
    EXPECT_EQ(sim.EntityLines(), lines);
    EXPECT_EQ(w.Doc.PointTables.opoint[0].name, "Puolen tehon kytkin");
    EXPECT_GT(w.Doc.PointTables.opoint[0].usage, 0);
    EXPECT_EQ(w.Doc.PointTables.relay[0].name, "Puolitehon rele");
    EXPECT_EQ(w.Doc.PointTables.relay[1].name, u("Täystehon rele"));
    // The time program takes the function's name without the 1 that the level's block adds to it.
    EXPECT_EQ(w.Doc.PointTables.timeprogram[0].name, "Kaksiteho-ohjaus");
    EXPECT_TRUE(sim.messages.isEmpty()) << sim.messages.join('|').toStdString();

    w.ToHwBtnClick();
    for (int slot = 0; slot < 2; ++slot)
        EXPECT_EQ(w.Doc.Entities.at(slot).mark, Mark::OnDevice) << slot;
    EXPECT_EQ(sim.State("Entities", "1"), "VO-01 Kaksiteho-ohjaus1=CF14R131F42M4F42M5F42");
    EXPECT_EQ(sim.State("Entities", "2"), "VO-02 Kaksiteho-ohjaus=R1F24Q1F02D3O1F42R2F25");
    EXPECT_EQ(sim.State("MeasurementNames", "M4"), "Puolen tehon kytkin");

    sim.ReadBackIntoNewConfiguration();
    EXPECT_EQ(sim.EntityLines(), lines);
    EXPECT_GT(w.Doc.PointTables.opoint[0].usage, 0);
    // Input M4 again, now as array index 3: its name has to return from the controller along with
    // the lines.
    EXPECT_EQ(w.Doc.PointTables.measure[3].name, "Puolen tehon kytkin");
}

TEST(RelayEndToEnd, ThermostatsReachTheControllerAndWriteNoLanguageFile) {
    SimulatedDesigner sim{LogWindowsKept("thermostat-e2e")};
    ASSERT_NO_FATAL_FAILURE(sim.Start([](const QString&) { InstallWizard(); }));
    const bool made =
        AddThroughWizard(sim, 202, [](TWizardConfigForm& wizard, TFunctionPageForm& f) {
            auto& page = static_cast<TTermToimintoForm&>(f);
            WalkToSummary(wizard, page, page.Sivu12, [&](QWidget* step) {
                // Each choice sets one token of the single line: M7 gives M7F05, M3 gives M3F47
                // and the program Q1 gives Q1F01. R1 is not chosen here, so it comes from the
                // page's default.
                if (step == page.Sivu5)
                    Choose(page.MittausInputCB, "M7");
                if (step == page.Sivu9)
                    Choose(page.KP_KytkinCB, "M3");
                if (step == page.Sivu10) {
                    Choose(page.AikaohjelmatCB, "Q1 - Uusi ohjelma");
                    page.RadioButton2->click();
                }
            });
        });
    ASSERT_TRUE(made);
    TMainForm& w = sim.Main();
    const QStringList lines = {u("VO-01 Termostaattitoiminto=R1F15Q1F01M7F05M3F47")};
    EXPECT_EQ(sim.EntityLines(), lines);
    EXPECT_TRUE(sim.messages.isEmpty()) << sim.messages.join('|').toStdString();
    // Opening the page wrote nothing beside the programs.
    EXPECT_EQ(FilesNamed(sim, "TermToiminto.ENG"), QStringList{});

    w.ToHwBtnClick();
    EXPECT_EQ(w.Doc.Entities.at(0).mark, Mark::OnDevice);
    EXPECT_EQ(sim.State("Entities", "1"), "VO-01 Termostaattitoiminto=R1F15Q1F01M7F05M3F47");
    // This name was not typed in the test: it is the page's default for the switch, carried to the
    // controller with the input.
    EXPECT_EQ(sim.State("MeasurementNames", "M3"), "Kotona-poissa kytkin");
    sim.ReadBackIntoNewConfiguration();
    EXPECT_EQ(sim.EntityLines(), lines);
    EXPECT_EQ(w.Doc.PointTables.measure[6].name, u("Lämpötilan NTC-mittaus"));
}

} // namespace
