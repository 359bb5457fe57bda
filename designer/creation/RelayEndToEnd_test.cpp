// A lighting control with an OFF lock block made with the guided-creation wizard, written to the
// simulated controller through the real hub and kvcom, and read back, all from a private copy
// of the suite.

#include "designer/connection/TConnectForm.h"
#include "designer/creation/TWizardConfigForm.h"
#include "designer/creation/TYksireleohjausForm.h"
#include "designer/main/TMainForm.h"
#include "tests/support/QtTestApplication.h"

#include "platform/MessageAnswers.h"
#include "platform/Profile.h"
#include "platform/ui/MessageBox.h"
#include "tests/support/SimulatorProcess.h"
#include "tests/support/TestFolders.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>

using namespace designer;

namespace {

QString u(const char* text) {
    return QString::fromUtf8(text);
}

QStringList EntityLines(const TMainForm& w) {
    QStringList lines;
    for (int slot = 0; slot < w.Doc.Entities.count(); ++slot)
        lines << w.Doc.Entities.at(slot).entityLine();
    return lines;
}

void Choose(QComboBox* combo, const char* text) {
    const int index = combo->findText(u(text));
    ASSERT_GE(index, 0) << text;
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

TEST(RelayEndToEnd, LightingWithALockBlockReachesTheControllerAndComesBackEqual) {
    vxtest::SuiteCopy copy{"relay-e2e"};
    copy.writeFile("scenario.ini", "[Controller]\r\nServiceCode=1234\r\nDeviceId=AB12\r\n");
    const std::string statePath = copy.path("state.ini");
    vxtest::SimulatorProcess controller;
    vxtest::SimulatorProcessOptions o;
    o.com = 1;
    o.devices = copy.devices();
    o.scenario = copy.path("scenario.ini");
    o.state = statePath;
    std::string error;
    ASSERT_TRUE(controller.start(o, &error)) << error;
    copy.setIni("Configurator/VX310Designer.INI", "CONNECTION SETUPS", "Automatic logform close",
                "0");
    QStringList messages;
    platform::ui::ScopedAnswerer answerer{[&messages](const platform::ui::MessageRequest& r) {
        messages << r.text;
        return r.buttons == platform::ui::Buttons::YesNoCancel ? platform::IDNO
               : r.buttons == platform::ui::Buttons::YesNo     ? platform::IDYES
                                                               : platform::IDOK;
    }};

    bool made = false;
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* f = qobject_cast<TConnectForm*>(w);
                f && f->isVisible() && f->Button1->isVisible() && f->Button1->text() == "Sulje")
                f->Button1->click();
            auto* wizard = qobject_cast<TWizardConfigForm*>(w);
            if (!wizard || !wizard->isVisible() || made)
                continue;
            made = true;
            wizard->RxTreeView->setCurrentItem(wizard->LeafItem(102));
            wizard->RxTreeViewMouseDown();
            auto* page = qobject_cast<TYksireleohjausForm*>(wizard->LivePage());
            ASSERT_NE(page, nullptr);
            for (int i = 0; i < 20 && page->PageControl1->ActivePage() != page->Sivu16; ++i) {
                QWidget* step = page->PageControl1->ActivePage();
                if (step == page->Sivu3)
                    page->RelayLedBoxes->Box(2)->click();
                if (step == page->Sivu12) {
                    Choose(page->Lukituskytkin1InputCB, "M5");
                    Choose(page->Lukituskytkin1InputCB2, "M6");
                }
                if (step == page->Sivu13)
                    Choose(page->Lukituskytkin2InputCB, "M7");
                wizard->NextBtn->click();
            }
            wizard->WizardOKBtn->click();
        }
    });
    driver.start(20);

    MainFormOptions options;
    options.programPath = QString::fromStdString(copy.program("Configurator/VX310Designer"));
    options.arguments = {options.programPath};
    options.splashWaits = false;
    InstallWizard();
    TMainForm w(options);
    ASSERT_TRUE(w.Hub.registered());
    w.Doc.device.deviceId = "AB12";
    w.Doc.device.serviceCode = "1234";
    w.ShowDocument();

    w.WizardConfBtnClick();
    ASSERT_TRUE(made);
    // The block comes first, each with a short name of its own.
    const QStringList lines = {u("VO-01 Valojen ohjaus0=CF14R131F43M5F43M6F43"),
                               u("VO-02 Valojen ohjaus=R1F29Q1F01D2O1F43M7F41")};
    EXPECT_EQ(EntityLines(w), lines);
    EXPECT_EQ(w.Doc.PointTables.opoint[0].name, "OFF-kytkin");
    EXPECT_GT(w.Doc.PointTables.opoint[0].usage, 0); // the rebuild's usage from the lines
    EXPECT_EQ(w.Doc.PointTables.measure[4].name, "OFF-kytkin");
    EXPECT_EQ(w.Doc.PointTables.measure[5].name, "OFF-kytkin2");
    EXPECT_EQ(w.Doc.PointTables.relay[0].name, "Valojen ohjaus");
    EXPECT_EQ(w.Doc.PointTables.led[1].name, "Valojen ohjaus");
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();

    // "Vie kaikki laitteelle".
    w.ToHwBtnClick();
    for (int slot = 0; slot < 2; ++slot)
        EXPECT_EQ(w.Doc.Entities.at(slot).mark, Mark::OnDevice) << slot;
    auto state = [&statePath](const char* section, const char* key) {
        return platform::GetPrivateProfileString(section, key, "", statePath);
    };
    EXPECT_EQ(state("Entities", "1"), "VO-01 Valojen ohjaus0=CF14R131F43M5F43M6F43");
    EXPECT_EQ(state("Entities", "2"), "VO-02 Valojen ohjaus=R1F29Q1F01D2O1F43M7F41");
    EXPECT_EQ(state("MeasurementNames", "M5"), "OFF-kytkin");

    // Everything back from the controller into a new configuration.
    w.UusiLaite1Click();
    w.Doc.device.deviceId = "AB12";
    w.Doc.device.serviceCode = "1234";
    w.ShowDocument();
    w.FromHwBtnClick();
    EXPECT_EQ(EntityLines(w), lines);
    EXPECT_GT(w.Doc.PointTables.opoint[0].usage, 0);
    EXPECT_EQ(w.Doc.PointTables.measure[4].name, "OFF-kytkin");
    Services() = {};
}

} // namespace
