// An entity made by hand in the manual editor, written to the simulated controller through the
// real hub and kvcom, and read back, all from a private copy of the suite.

#include "designer/creation/TManualCreateForm.h"
#include "designer/main/testing/SimulatedDesigner.h"

#include <QTest>

using namespace designer;

namespace {

QString u(const char* text) {
    return QString::fromUtf8(text);
}

// Picks the item whose line starts with item and its point whose text starts with point, and
// adds it.
bool Add(TManualCreateForm& f, const char* item, const char* point) {
    for (int i = 0; i < f.NextItemList->count(); ++i) {
        if (!f.NextItemList->item(i)->text().startsWith(u(item)))
            continue;
        f.NextItemList->setCurrentRow(i);
        for (int p = 0; p < f.NextPointList->count(); ++p)
            if (f.NextPointList->item(p)->text().startsWith(u(point))) {
                f.NextPointList->setCurrentRow(p);
                f.AddBtn->click();
                return true;
            }
    }
    ADD_FAILURE() << "no " << item << " / " << point;
    return false;
}

TEST(ManualCreateEndToEnd, AnEntityMadeByHandIsWrittenToTheControllerAndReadBackEqual) {
    designer::testing::SimulatedDesigner sim{
        {.name = "manualcreate-e2e",
         .scenario =
             designer::testing::kDefaultScenario + "[Entities]\r\n1=VO-09 Vanha=M3F01R3F29\r\n"}};
    ASSERT_NO_FATAL_FAILURE(sim.Start(&InstallManualCreateForm));
    TMainForm& w = sim.Main();
    sim.WhenShown<TManualCreateForm>([](TManualCreateForm& f) {
        ASSERT_TRUE(Add(f, "Yleisrele", "Rele R1"));
        ASSERT_TRUE(Add(f, "Indikointi", "Led 2"));
        f.LongnameEdit->selectAll();
        f.LongnameEdit->insert(u("Käsin"));
        QTest::keyClicks(f.LongnameEdit, "/tehty");
        f.btnOK->click();
    });

    w.CreateConfBtnClick();
    ASSERT_FALSE(sim.Pending());
    const CONFIGSTRING made = w.Doc.Entities.at(0);
    EXPECT_EQ(made.entityLine(), u("VO-01 Käsin_tehty=R1F01D2"));
    EXPECT_EQ(made.mark, Mark::New);

    w.ToHwBtnClick();
    EXPECT_EQ(w.Doc.Entities.at(0).mark, Mark::OnDevice);
    EXPECT_EQ(sim.State("Entities", "2"), "VO-01 K\xe4sin_tehty=R1F01D2");

    // Everything back from the controller into a new configuration.
    sim.ReadBackIntoNewConfiguration();
    EXPECT_EQ(sim.EntityLines(), (QStringList{"VO-09 Vanha=M3F01R3F29", made.entityLine()}));
}

} // namespace
