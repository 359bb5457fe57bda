// Entities made with the guided-creation wizard, written to the simulated controller through the
// real hub and kvcom, and read back, all from a private copy of the suite.

#include "designer/creation/TKosketinhalytysForm.h"
#include "designer/creation/TPulssimittausForm.h"
#include "designer/creation/TWizardConfigForm.h"
#include "designer/main/testing/SimulatedDesigner.h"

using namespace designer;

namespace {

QString u(const char* text) {
    return QString::fromUtf8(text);
}

TEST(WizardEndToEnd, PulseCounterAndContactAlarmReachTheControllerAndComeBackEqual) {
    designer::testing::SimulatedDesigner sim{{.name = "wizard-e2e", .closeLogWindow = false}};
    ASSERT_NO_FATAL_FAILURE(sim.Start([](const QString&) { InstallWizard(); }));
    TMainForm& w = sim.Main();
    auto open = [](TWizardConfigForm& f, int id) {
        f.RxTreeView->setCurrentItem(f.LeafItem(id));
        f.RxTreeViewMouseDown();
    };
    auto make = [&](std::function<void(TWizardConfigForm&)> act) {
        sim.WhenShown<TWizardConfigForm>(std::move(act));
        w.WizardConfBtnClick();
        ASSERT_FALSE(sim.Pending());
    };

    // An energy counter with the defaults.
    make([&](TWizardConfigForm& f) {
        open(f, 501);
        ASSERT_NE(qobject_cast<TPulssimittausForm*>(f.LivePage()), nullptr);
        f.NextBtn->click();
        f.NextBtn->click();
        f.WizardOKBtn->click();
    });
    // A contact alarm routed to the alarm clock: M1 counts pulses now, so M2 is offered first.
    make([&](TWizardConfigForm& f) {
        open(f, 302);
        auto* page = qobject_cast<TKosketinhalytysForm*>(f.LivePage());
        ASSERT_NE(page, nullptr);
        f.NextBtn->click();
        EXPECT_EQ(page->MittausInputCB->currentText(), "M2");
        f.NextBtn->click();
        page->HalytysPrioriteettiRG->Item(7)->click();
        for (int i = 0; i < 3; ++i)
            f.NextBtn->click();
        f.WizardOKBtn->click();
    });
    const QStringList made = {u("VO-01 Energian kulutus=M1F80"), u("TQ-95 Hälytyskello=Q9F03"),
                              u("VO-02 Kosketinhälytys=M2F64A7F01")};
    EXPECT_EQ(sim.EntityLines(), made);
    EXPECT_EQ(w.Doc.PointTables.measure[0].name, u("Energian kulutus"));
    EXPECT_TRUE(w.Doc.Modified);
    EXPECT_TRUE(sim.messages.isEmpty()) << sim.messages.join('|').toStdString();

    // "Vie kaikki laitteelle": the three entities and the inputs' names.
    w.ToHwBtnClick();
    for (int slot = 0; slot < 3; ++slot)
        EXPECT_EQ(w.Doc.Entities.at(slot).mark, Mark::OnDevice) << slot;
    auto state = [&sim](const char* section, const char* key) { return sim.State(section, key); };
    EXPECT_EQ(state("Entities", "1"), "VO-01 Energian kulutus=M1F80");
    EXPECT_EQ(state("Entities", "2"), "TQ-95 H\xe4lytyskello=Q9F03");
    EXPECT_EQ(state("Entities", "3"), "VO-02 Kosketinh\xe4lytys=M2F64A7F01");
    EXPECT_EQ(state("MeasurementNames", "M1"), "Energian kulutus");

    // Everything back from the controller into a new configuration.
    sim.ReadBackIntoNewConfiguration();
    EXPECT_EQ(sim.EntityLines(), made);
    EXPECT_EQ(w.Doc.PointTables.measure[0].name, u("Energian kulutus"));

    // Code with a word left in it is refused by the controller.
    CONFIGSTRING stray;
    stray.mark = Mark::New;
    stray.shortName = "VO-03";
    stray.longName = "Lukitus";
    stray.code = "M3F64lukitus1";
    w.Doc.Entities.at(3) = stray;
    sim.logs.clear();
    w.ConfToHwBtnClick();
    ASSERT_FALSE(sim.logs.isEmpty());
    EXPECT_TRUE(sim.logs.last().contains(u("Konfiguraatio on virheellinen!=M3F64#lukitus1")))
        << sim.logs.last().toStdString();
    EXPECT_EQ(state("Entities", "4"), "");
}

} // namespace
