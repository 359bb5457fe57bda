// Control modules made with the guided-creation wizard, written to the simulated controller
// through the real hub and kvcom, and read back, all from a private copy of the suite.

#include "designer/blocks/TKompensaattoriForm.h"
#include "designer/blocks/TPID_SaatoForm.h"
#include "designer/creation/TWizardConfigForm.h"
#include "designer/main/testing/SimulatedDesigner.h"

using namespace designer;

namespace {

QString u(const char* text) {
    return QString::fromUtf8(text);
}

// The designer on the simulated controller, with the wizard.
struct ControlPagesEndToEnd : ::testing::Test {
    designer::testing::SimulatedDesigner sim{{.name = "control-pages-e2e"}};

    void SetUp() override {
        sim.Start([](const QString&) { InstallWizard(); });
    }
    TMainForm& Main() { return sim.Main(); }
    // Opens the wizard and lets act work it.
    void Make(std::function<void(TWizardConfigForm&)> act) {
        sim.WhenShown<TWizardConfigForm>(std::move(act));
        Main().WizardConfBtnClick();
        ASSERT_FALSE(sim.Pending());
    }
    static void Open(TWizardConfigForm& f, int id) {
        f.RxTreeView->setCurrentItem(f.LeafItem(id));
        f.RxTreeViewMouseDown();
    }
    static void Choose(QComboBox* combo, const QString& text) {
        const int index = combo->findText(text, Qt::MatchStartsWith);
        ASSERT_GE(index, 0) << text.toStdString();
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }
    // "Seuraava >" up to the finish step, then "Valmis".
    static void Finish(TWizardConfigForm& f, const TFunctionPageForm& page, const QWidget* last) {
        for (int i = 0; i < 25 && page.PageControl1->ActivePage() != last; ++i)
            f.NextBtn->click();
        ASSERT_TRUE(f.WizardOKBtn->isEnabled());
        f.WizardOKBtn->click();
    }
    // "Vie kaikki laitteelle", then everything back into a new configuration.
    void WriteAndReadBack(const QStringList& made) {
        Main().ToHwBtnClick();
        for (int slot = 0; slot < made.size(); ++slot)
            EXPECT_EQ(Main().Doc.Entities.at(slot).mark, Mark::OnDevice) << slot;
        sim.ReadBackIntoNewConfiguration();
        EXPECT_EQ(sim.EntityLines(), made);
    }
};

TEST_F(ControlPagesEndToEnd, CompensatorAndPControllerReachTheControllerAndComeBackEqual) {
    // A compensator with the defaults: Y1 from the outdoor sensor, which only M5 measures.
    Make([&](TWizardConfigForm& f) {
        Open(f, 601);
        auto* page = qobject_cast<TKompensaattoriForm*>(f.LivePage());
        ASSERT_NE(page, nullptr);
        Finish(f, *page, page->Sivu10);
    });
    // A cooling P controller on the other voltage output from a 0-10 V input, with a
    // potentiometer and no zero switch.
    Make([&](TWizardConfigForm& f) {
        Open(f, 604);
        auto* page = qobject_cast<TPKompensaattoriForm*>(f.LivePage());
        ASSERT_NE(page, nullptr);
        for (int i = 0; i < 4; ++i)
            f.NextBtn->click();
        Choose(page->MittaustyypitCB, "0-10V");
        f.NextBtn->click();
        f.NextBtn->click();
        ASSERT_EQ(page->PageControl1->ActivePage(), page->Sivu6);
        Choose(page->PotentiometriCB, "M4");
        f.NextBtn->click();
        f.NextBtn->click();
        ASSERT_EQ(page->PageControl1->ActivePage(), page->Sivu11);
        Choose(page->NollakytkinCB, NotInUse);
        Finish(f, *page, page->Sivu10);
    });
    const QStringList made = {u("VO-01 Kompensaattori=CF01Y1F28M5F04"),
                              u("VO-02 P-säädin, jäähdytys=CF32Y2F28M1F28M4F02")};
    EXPECT_EQ(sim.EntityLines(), made);
    EXPECT_EQ(Main().Doc.PointTables.measure[4].name, u("Ulkolämpötila"));
    EXPECT_EQ(Main().Doc.PointTables.ysignal[1].name, u("P-säädin"));
    EXPECT_TRUE(sim.messages.isEmpty()) << sim.messages.join('|').toStdString();

    Main().ToHwBtnClick();
    EXPECT_EQ(sim.State("Entities", "1"), "VO-01 Kompensaattori=CF01Y1F28M5F04");
    EXPECT_EQ(sim.State("Entities", "2"), "VO-02 P-s\xe4\xe4"
                                          "din, j\xe4\xe4hdytys=CF32Y2F28M1F28M4F02");
    WriteAndReadBack(made);
    EXPECT_EQ(Main().Doc.PointTables.measure[4].name, u("Ulkolämpötila"));
    EXPECT_EQ(Main().Doc.PointTables.measure[3].name, u("Suuntaissiirtopot."));
}

TEST_F(ControlPagesEndToEnd, PidLoopOnACompensatorsPointReachesTheControllerAndComesBackEqual) {
    // A compensator that writes its curve into program point O1 as a temperature.
    Make([&](TWizardConfigForm& f) {
        Open(f, 601);
        auto* page = qobject_cast<TKompensaattoriForm*>(f.LivePage());
        ASSERT_NE(page, nullptr);
        f.NextBtn->click();
        f.NextBtn->click();
        page->LahdonTyyppiRG->Item(1)->click();
        Finish(f, *page, page->Sivu10);
    });
    // A PID loop on Y1 whose setpoint the compensator gives, with the deviation alarm, an offset
    // by time program and switch, and a closing zero-power switch.
    Make([&](TWizardConfigForm& f) {
        Open(f, 602);
        auto* page = qobject_cast<TPID_SaatoForm*>(f.LivePage());
        ASSERT_NE(page, nullptr);
        for (int i = 0; i < 30 && page->PageControl1->ActivePage() != page->Sivu12; ++i) {
            QWidget* s = page->PageControl1->ActivePage();
            if (s == page->Sivu3)
                Choose(page->MittaustyypitCB, u("Lämpötila, NTC10"));
            if (s == page->Sivu4)
                Choose(page->MittausInputCB, "M6");
            if (s == page->Sivu5)
                page->HalytysCB->click();
            if (s == page->Sivu7)
                page->AlarmLedBoxes->Box(2)->click();
            if (s == page->Sivu8)
                Choose(page->HalKuittausInputCB, "M3");
            if (s == page->Sivu9)
                page->KompensointiRB->click();
            if (s == page->Sivu10)
                Choose(page->KompensaattoriCB, "O1");
            if (s == page->Sivu16)
                page->SuuntaissiirtoRG->Item(3)->click();
            if (s == page->Sivu18)
                Choose(page->SSKytkinCB, "M2");
            if (s == page->Sivu11)
                Choose(page->PotentiometriCB, "M4");
            if (s == page->Sivu14 && page->RadioGroup1->ItemIndex() != 1) {
                // The list follows the switch type as the step is shown.
                page->RadioGroup1->Item(1)->click();
                f.PreviousBtn->click();
                continue;
            }
            if (s == page->Sivu14)
                Choose(page->NollakytkinCB, "M7");
            f.NextBtn->click();
        }
        Finish(f, *page, page->Sivu12);
    });
    const QStringList made = {u("VO-01 Kompensaattori=CF01O1F05M5F04"),
                              u("VO-02 PID-säätö=CF03Y1F28M6F05A5F09D2M3F61O1F05M4F02Q1F01"
                                "M2F65M7F43")};
    EXPECT_EQ(sim.EntityLines(), made);
    EXPECT_TRUE(sim.messages.isEmpty()) << sim.messages.join('|').toStdString();
    EXPECT_EQ(Main().Doc.PointTables.ysignal[0].name, u("PID-säätö"));
    EXPECT_EQ(Main().Doc.PointTables.timeprogram[0].name, u("PID poikkeutus"));

    Main().ToHwBtnClick();
    EXPECT_EQ(sim.State("Entities", "2"), "VO-02 PID-s\xe4\xe4t\xf6=CF03Y1F28M6F05A5F09D2M3F61O1F05"
                                          "M4F02Q1F01M2F65M7F43");
    EXPECT_EQ(sim.State("MeasurementNames", "M7"), "PID nollakytkin");
    WriteAndReadBack(made);
    EXPECT_EQ(Main().Doc.PointTables.measure[5].name, u("Lämpötila, NTC10 (0..+150C)"));
    EXPECT_EQ(Main().Doc.PointTables.measure[2].name, u("Poikkhäl.kuittaus"));
    EXPECT_EQ(Main().Doc.PointTables.measure[6].name, u("PID nollakytkin"));
}

} // namespace
