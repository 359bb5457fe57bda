// Entities made with the guided-creation wizard, written to the simulated controller through the
// real hub and kvcom, and read back, all from a private copy of the suite.

#include "designer/connection/TConnectForm.h"
#include "designer/creation/TKosketinhalytysForm.h"
#include "designer/creation/TPulssimittausForm.h"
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

TEST(WizardEndToEnd, PulseCounterAndContactAlarmReachTheControllerAndComeBackEqual) {
    vxtest::SuiteCopy copy{"wizard-e2e"};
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

    // What the user does in the wizard, and the log of each connection window when it waits
    // for "Sulje".
    std::function<void(TWizardConfigForm&)> user;
    QStringList logs;
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* f = qobject_cast<TConnectForm*>(w);
            // A refused entity: "Ohita" goes on with the next.
            if (f && f->isVisible() && f->ContinueBtn->isVisible() &&
                f->ContinueBtn->text() == "Ohita") {
                logs << f->LogMemo->toPlainText();
                f->ContinueBtn->click();
            } else if (f && f->isVisible() && f->Button1->isVisible() &&
                       f->Button1->text() == "Sulje") {
                logs << f->LogMemo->toPlainText();
                f->Button1->click();
            }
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

    // An energy counter with the defaults.
    user = [&](TWizardConfigForm& f) {
        open(f, 501);
        ASSERT_NE(qobject_cast<TPulssimittausForm*>(f.LivePage()), nullptr);
        f.NextBtn->click();
        f.NextBtn->click();
        f.WizardOKBtn->click();
    };
    w.WizardConfBtnClick();
    ASSERT_EQ(user, nullptr);
    // A contact alarm routed to the alarm clock: M1 counts pulses now, so M2 is offered first.
    user = [&](TWizardConfigForm& f) {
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
    };
    w.WizardConfBtnClick();
    ASSERT_EQ(user, nullptr);
    const QStringList made = {u("VO-01 Energian kulutus=M1F80"), u("TQ-95 Hälytyskello=Q9F03"),
                              u("VO-02 Kosketinhälytys=M2F64A7F01")};
    EXPECT_EQ(EntityLines(w), made);
    EXPECT_EQ(w.Doc.PointTables.measure[0].name, u("Energian kulutus"));
    EXPECT_TRUE(w.Doc.Modified);
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();

    // "Vie kaikki laitteelle": the three entities and the inputs' names.
    w.ToHwBtnClick();
    for (int slot = 0; slot < 3; ++slot)
        EXPECT_EQ(w.Doc.Entities.at(slot).mark, Mark::OnDevice) << slot;
    auto state = [&statePath](const char* section, const char* key) {
        return platform::GetPrivateProfileString(section, key, "", statePath);
    };
    EXPECT_EQ(state("Entities", "1"), "VO-01 Energian kulutus=M1F80");
    EXPECT_EQ(state("Entities", "2"), "TQ-95 H\xe4lytyskello=Q9F03");
    EXPECT_EQ(state("Entities", "3"), "VO-02 Kosketinh\xe4lytys=M2F64A7F01");
    EXPECT_EQ(state("MeasurementNames", "M1"), "Energian kulutus");

    // Everything back from the controller into a new configuration.
    w.UusiLaite1Click();
    w.Doc.device.deviceId = "AB12";
    w.Doc.device.serviceCode = "1234";
    w.ShowDocument();
    w.FromHwBtnClick();
    EXPECT_EQ(EntityLines(w), made);
    EXPECT_EQ(w.Doc.PointTables.measure[0].name, u("Energian kulutus"));

    // Code with a word left in it is refused by the controller.
    CONFIGSTRING stray;
    stray.mark = Mark::New;
    stray.shortName = "VO-03";
    stray.longName = "Lukitus";
    stray.code = "M3F64lukitus1";
    w.Doc.Entities.at(3) = stray;
    logs.clear();
    w.ConfToHwBtnClick();
    ASSERT_FALSE(logs.isEmpty());
    EXPECT_TRUE(logs.last().contains(u("Konfiguraatio on virheellinen!=M3F64#lukitus1")))
        << logs.last().toStdString();
    EXPECT_EQ(state("Entities", "4"), "");
    Services() = {};
}

} // namespace
