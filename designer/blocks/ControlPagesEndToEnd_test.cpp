// Control modules made with the guided-creation wizard, written to the simulated controller
// through the real hub and kvcom, and read back, all from a private copy of the suite.

#include "designer/blocks/TKompensaattoriForm.h"
#include "designer/connection/TConnectForm.h"
#include "designer/creation/TWizardConfigForm.h"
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

#include <functional>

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

TEST(ControlPagesEndToEnd, CompensatorAndPControllerReachTheControllerAndComeBackEqual) {
    vxtest::SuiteCopy copy{"control-pages-e2e"};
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
                "1");
    QStringList messages;
    platform::ui::ScopedAnswerer answerer{[&messages](const platform::ui::MessageRequest& r) {
        messages << r.text;
        return r.buttons == platform::ui::Buttons::YesNoCancel ? platform::IDNO
               : r.buttons == platform::ui::Buttons::YesNo     ? platform::IDYES
                                                               : platform::IDOK;
    }};

    std::function<void(TWizardConfigForm&)> user;
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* f = qobject_cast<TConnectForm*>(w);
                f && f->isVisible() && f->Button1->isVisible() && f->Button1->text() == "Sulje")
                f->Button1->click();
            if (auto* wizard = qobject_cast<TWizardConfigForm*>(w);
                wizard && wizard->isVisible() && user) {
                auto act = std::move(user);
                user = nullptr;
                act(*wizard);
            }
        }
    });
    driver.start(20);
    auto open = [](TWizardConfigForm& f, int id) {
        f.RxTreeView->setCurrentItem(f.LeafItem(id));
        f.RxTreeViewMouseDown();
    };
    auto finish = [](TWizardConfigForm& f, TCompensatorPages& page) {
        for (int i = 0; i < 20 && page.PageControl1->ActivePage() != page.Sivu10; ++i)
            f.NextBtn->click();
        ASSERT_TRUE(f.WizardOKBtn->isEnabled());
        f.WizardOKBtn->click();
    };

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

    // A compensator with the defaults: Y1 from the outdoor sensor, which only M5 measures.
    user = [&](TWizardConfigForm& f) {
        open(f, 601);
        auto* page = qobject_cast<TKompensaattoriForm*>(f.LivePage());
        ASSERT_NE(page, nullptr);
        finish(f, *page);
    };
    w.WizardConfBtnClick();
    ASSERT_EQ(user, nullptr);
    // A cooling P controller on the other voltage output from a 0-10 V input, with a
    // potentiometer and no zero switch.
    user = [&](TWizardConfigForm& f) {
        open(f, 604);
        auto* page = qobject_cast<TPKompensaattoriForm*>(f.LivePage());
        ASSERT_NE(page, nullptr);
        for (int i = 0; i < 4; ++i)
            f.NextBtn->click();
        page->MittaustyypitCB->setCurrentIndex(
            page->MittaustyypitCB->findText("0-10V", Qt::MatchStartsWith));
        emit page->MittaustyypitCB->activated(page->MittaustyypitCB->currentIndex());
        f.NextBtn->click();
        f.NextBtn->click();
        ASSERT_EQ(page->PageControl1->ActivePage(), page->Sivu6);
        const int pot = page->PotentiometriCB->findText("M4");
        page->PotentiometriCB->setCurrentIndex(pot);
        emit page->PotentiometriCB->activated(pot);
        f.NextBtn->click();
        f.NextBtn->click();
        ASSERT_EQ(page->PageControl1->ActivePage(), page->Sivu11);
        page->NollakytkinCB->setCurrentIndex(0);
        emit page->NollakytkinCB->activated(0);
        finish(f, *page);
    };
    w.WizardConfBtnClick();
    ASSERT_EQ(user, nullptr);
    const QStringList made = {u("VO-01 Kompensaattori=CF01Y1F28M5F04"),
                              u("VO-02 P-säädin, jäähdytys=CF32Y2F28M1F28M4F02")};
    EXPECT_EQ(EntityLines(w), made);
    EXPECT_EQ(w.Doc.PointTables.measure[4].name, u("Ulkolämpötila"));
    EXPECT_EQ(w.Doc.PointTables.ysignal[1].name, u("P-säädin"));
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();

    w.ToHwBtnClick();
    for (int slot = 0; slot < 2; ++slot)
        EXPECT_EQ(w.Doc.Entities.at(slot).mark, Mark::OnDevice) << slot;
    auto state = [&statePath](const char* section, const char* key) {
        return platform::GetPrivateProfileString(section, key, "", statePath);
    };
    EXPECT_EQ(state("Entities", "1"), "VO-01 Kompensaattori=CF01Y1F28M5F04");
    EXPECT_EQ(state("Entities", "2"), "VO-02 P-s\xe4\xe4"
                                      "din, j\xe4\xe4hdytys=CF32Y2F28M1F28M4F02");

    // Everything back from the controller into a new configuration.
    w.UusiLaite1Click();
    w.Doc.device.deviceId = "AB12";
    w.Doc.device.serviceCode = "1234";
    w.ShowDocument();
    w.FromHwBtnClick();
    EXPECT_EQ(EntityLines(w), made);
    EXPECT_EQ(w.Doc.PointTables.measure[4].name, u("Ulkolämpötila"));
    EXPECT_EQ(w.Doc.PointTables.measure[3].name, u("Suuntaissiirtopot."));
    Services() = {};
}

} // namespace
