// An entity made by hand in the manual editor, written to the simulated controller through the
// real hub and kvcom, and read back, all from a private copy of the suite.

#include "designer/connection/TConnectForm.h"
#include "designer/creation/TManualCreateForm.h"
#include "designer/main/TMainForm.h"
#include "tests/support/QtTestApplication.h"

#include "platform/MessageAnswers.h"
#include "platform/Profile.h"
#include "platform/ui/MessageBox.h"
#include "tests/support/SimulatorProcess.h"
#include "tests/support/TestFolders.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>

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
    vxtest::SuiteCopy copy{"manualcreate-e2e"};
    copy.writeFile("scenario.ini", "[Controller]\r\nServiceCode=1234\r\nDeviceId=AB12\r\n"
                                   "[Entities]\r\n1=VO-09 Vanha=M3F01R3F29\r\n");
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
    platform::ui::ScopedAnswerer answerer{[](const platform::ui::MessageRequest& r) {
        return r.buttons == platform::ui::Buttons::YesNoCancel ? platform::IDNO
               : r.buttons == platform::ui::Buttons::YesNo     ? platform::IDYES
                                                               : platform::IDOK;
    }};
    // Presses "Sulje" of a connection window that waits for it, and works the editor.
    QTimer driver;
    bool edited = false;
    QObject::connect(&driver, &QTimer::timeout, [&edited] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* f = qobject_cast<TConnectForm*>(w);
                f && f->isVisible() && f->Button1->isVisible() && f->Button1->text() == "Sulje")
                f->Button1->click();
            if (auto* f = qobject_cast<TManualCreateForm*>(w); f && f->isVisible() && !edited) {
                edited = true;
                ASSERT_TRUE(Add(*f, "Yleisrele", "Rele R1"));
                ASSERT_TRUE(Add(*f, "Indikointi", "Led 2"));
                f->LongnameEdit->selectAll();
                f->LongnameEdit->insert(u("Käsin"));
                QTest::keyClicks(f->LongnameEdit, "/tehty");
                f->btnOK->click();
            }
        }
    });
    driver.start(20);

    MainFormOptions options;
    options.programPath = QString::fromStdString(copy.program("Configurator/VX310Designer"));
    options.arguments = {options.programPath};
    options.splashWaits = false;
    InstallManualCreateForm(options.programPath);
    TMainForm w(options);
    ASSERT_TRUE(w.Hub.registered());
    w.Doc.device.deviceId = "AB12";
    w.Doc.device.serviceCode = "1234";
    w.ShowDocument();

    w.CreateConfBtnClick();
    ASSERT_TRUE(edited);
    const CONFIGSTRING made = w.Doc.Entities.at(0);
    EXPECT_EQ(made.entityLine(), u("VO-01 Käsin_tehty=R1F01D2"));
    EXPECT_EQ(made.mark, Mark::New);

    w.ToHwBtnClick();
    EXPECT_EQ(w.Doc.Entities.at(0).mark, Mark::OnDevice);
    EXPECT_EQ(platform::GetPrivateProfileString("Entities", "2", "", statePath),
              "VO-01 K\xe4sin_tehty=R1F01D2");

    // Everything back from the controller into a new configuration.
    w.UusiLaite1Click();
    w.Doc.device.deviceId = "AB12";
    w.Doc.device.serviceCode = "1234";
    w.ShowDocument();
    w.FromHwBtnClick();
    QStringList lines;
    for (int slot = 0; slot < w.Doc.Entities.count(); ++slot)
        lines << w.Doc.Entities.at(slot).entityLine();
    EXPECT_EQ(lines, (QStringList{"VO-09 Vanha=M3F01R3F29", made.entityLine()}));
    Services() = {};
}

} // namespace
