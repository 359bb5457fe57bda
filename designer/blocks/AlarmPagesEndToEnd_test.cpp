// Alarm and measurement entities made with the guided-creation wizard, written to the simulated
// controller through the real hub and kvcom, and read back, all from a private copy of the suite.

#include "designer/blocks/TMittauksetForm.h"
#include "designer/blocks/TRistiriitaForm.h"
#include "designer/connection/TConnectForm.h"
#include "designer/creation/TKosteusvalvontaForm.h"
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

// Gives the entities in slot order, so a comparison of two lists checks order as well as content.
QStringList EntityLines(const TMainForm& w) {
    QStringList lines;
    for (int slot = 0; slot < w.Doc.Entities.count(); ++slot)
        lines << w.Doc.Entities.at(slot).entityLine();
    return lines;
}

void Choose(QComboBox* combo, const QString& text) {
    // The start of an item's text is enough to find it, so "M3" also finds an entry that continues
    // after the point's number. The first match is taken.
    const int index = combo->findText(text, Qt::MatchStartsWith);
    // A failed ASSERT returns from this helper only; the calling test runs on with the failure
    // recorded.
    ASSERT_GE(index, 0) << text.toStdString();
    combo->setCurrentIndex(index);
    // Qt emits activated for a user's choice but not for setCurrentIndex, so it is emitted here
    // for whatever listens to it.
    emit combo->activated(index);
}

TEST(AlarmPagesEndToEnd, WaterLeakConflictAlarmAndLimitAlarmReachTheControllerAndComeBackEqual) {
    vxtest::SuiteCopy copy{"alarm-pages-e2e"};
    // The same device id and service code are put into the document below, before the write and
    // again before the read.
    copy.writeFile("scenario.ini", "[Controller]\r\nServiceCode=1234\r\nDeviceId=AB12\r\n");
    const std::string statePath = copy.path("state.ini");
    vxtest::SimulatorProcess controller;
    vxtest::SimulatorProcessOptions o = vxtest::SimulatorOptionsFor(copy, "scenario.ini");
    // The simulator gets a known state file, so the test can look up what was stored without going
    // through the program.
    o.state = statePath;
    std::string error;
    ASSERT_TRUE(controller.start(o, &error)) << error;
    copy.setIni("Configurator/VX310Designer.INI", "CONNECTION SETUPS", "Automatic logform close",
                "1");
    QStringList messages;
    // Message boxes are answered at once, so none waits for a user: No where Cancel is offered
    // too, Yes for a plain yes or no, OK for the rest. The texts are kept so the test can check
    // that none came up.
    platform::ui::ScopedAnswerer answerer{[&messages](const platform::ui::MessageRequest& r) {
        messages << r.text;
        return r.buttons == platform::ui::Buttons::YesNoCancel ? platform::IDNO
               : r.buttons == platform::ui::Buttons::YesNo     ? platform::IDYES
                                                               : platform::IDOK;
    }};

    // Holds what to do in the next wizard that opens. It is set before WizardConfBtnClick, and the
    // timer runs it while that call has the wizard open.
    std::function<void(TWizardConfigForm&)> user;
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            // The connection window is closed once its button reads "Sulje"; with another text on
            // the button it is left alone.
            if (auto* f = qobject_cast<TConnectForm*>(w);
                f && f->isVisible() && f->Button1->isVisible() && f->Button1->text() == "Sulje")
                f->Button1->click();
            if (auto* wizard = qobject_cast<TWizardConfigForm*>(w);
                wizard && wizard->isVisible() && user) {
                // The action is taken out and cleared before it runs. Its clicks may process
                // events and let the timer fire again, and a second run would repeat the choices.
                // The explicit nullptr is needed because a moved-from std::function has no
                // specified content.
                auto act = std::move(user);
                user = nullptr;
                act(*wizard);
            }
        }
    });
    driver.start(20);
    auto open = [](TWizardConfigForm& f, int id) {
        // Setting the current item sends no mouse event, so the handler is called directly
        // afterwards.
        f.RxTreeView->setCurrentItem(f.LeafItem(id));
        f.RxTreeViewMouseDown();
    };
    // Next until "Valmis" is the way on, then "Valmis".
    auto finish = [](TWizardConfigForm& f) {
        // The limit of 20 ends the loop even if Next never becomes disabled, and the check below
        // then reports it.
        for (int i = 0; i < 20 && f.NextBtn->isEnabled(); ++i)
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
    // The rest depends on a registered hub, so the test stops here without one.
    ASSERT_TRUE(w.Hub.registered());
    w.Doc.device.deviceId = "AB12";
    w.Doc.device.serviceCode = "1234";
    w.ShowDocument();

    // A water-leak supervision with its defaults: valve R1, sensor M1, the alarm to number 3.
    user = [&](TWizardConfigForm& f) {
        open(f, 300);
        ASSERT_NE(qobject_cast<TKosteusvalvontaForm*>(f.LivePage()), nullptr);
        finish(f);
    };
    w.WizardConfBtnClick();
    // An empty action proves that the wizard came up and the timer took the action. Without this
    // check a wizard that never opened would show up only later, as a missing entity.
    ASSERT_EQ(user, nullptr);
    // A conflict alarm between two run indications on M3 and M4, on a LED.
    user = [&](TWizardConfigForm& f) {
        open(f, 307);
        auto* page = qobject_cast<TRistiriitaForm*>(f.LivePage());
        ASSERT_NE(page, nullptr);
        f.NextBtn->click();
        Choose(page->Mittaustyypit1CB, u("Käyntitieto"));
        // The inputs are picked as M3 and M4, while the leak entity made before uses M1.
        Choose(page->MittausInput1CB, "M3");
        f.NextBtn->click();
        Choose(page->Mittaustyypit2CB, u("Käyntitieto"));
        Choose(page->MittausInput2CB, "M4");
        f.NextBtn->click();
        f.NextBtn->click();
        ASSERT_EQ(page->PageControl1->ActivePage(), page->Sivu6);
        page->AlarmLedBoxes->Box(2)->click();
        finish(f);
    };
    w.WizardConfBtnClick();
    ASSERT_EQ(user, nullptr);
    // A high-limit alarm on the outdoor temperature.
    user = [&](TWizardConfigForm& f) {
        open(f, 305);
        auto* page = qobject_cast<TMittauksetForm*>(f.LivePage());
        ASSERT_NE(page, nullptr);
        f.NextBtn->click();
        f.NextBtn->click();
        ASSERT_EQ(page->PageControl1->ActivePage(), page->Sivu4);
        page->HalTyyppiCB->setCurrentIndex(1);
        finish(f);
    };
    w.WizardConfBtnClick();
    ASSERT_EQ(user, nullptr);
    // The choices can be read from the codes: the second line holds M3 and M4 from the two combo
    // boxes and D2 from LED box 2. O1 and M5 were not picked here and come from the pages.
    const QStringList made = {u("VO-01 Vesivuotovalvonta=R1F17M1F10A5F01"),
                              u("VO-02 Rinnankäyttöhälytys=CF25O1F65A5F01D2M3F46M4F46"),
                              u("VO-03 Ala-ylärajahälytys=M5F04A5F05")};
    EXPECT_EQ(EntityLines(w), made);
    // The tables count from 0, so O1 is opoint[0], M3 is measure[2] and D2 is led[1].
    EXPECT_EQ(w.Doc.PointTables.opoint[0].name, u("Ristiriitahälytys"));
    EXPECT_EQ(w.Doc.PointTables.measure[2].name, "Tilatieto 1");
    EXPECT_EQ(w.Doc.PointTables.measure[3].name, "Tilatieto 2");
    EXPECT_EQ(w.Doc.PointTables.led[1].name, u("Rinnankäyttöhälytys"));
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();

    w.ToHwBtnClick();
    for (int slot = 0; slot < 3; ++slot)
        EXPECT_EQ(w.Doc.Entities.at(slot).mark, Mark::OnDevice) << slot;
    // Reads the simulator's file directly, so an error made alike in writing and reading back
    // cannot hide.
    auto state = [&statePath](const char* section, const char* key) {
        return platform::GetPrivateProfileString(section, key, "", statePath);
    };
    EXPECT_EQ(state("Entities", "1"), "VO-01 Vesivuotovalvonta=R1F17M1F10A5F01");
    // The file holds one byte per letter, with \xe4 for ä and \xf6 for ö, so the expected text is
    // given in bytes and not through u().
    EXPECT_EQ(state("Entities", "2"),
              "VO-02 Rinnank\xe4ytt\xf6h\xe4lytys=CF25O1F65A5F01D2M3F46M4F46");

    // Everything back from the controller into a new configuration.
    w.UusiLaite1Click();
    w.Doc.device.deviceId = "AB12";
    w.Doc.device.serviceCode = "1234";
    w.ShowDocument();
    w.FromHwBtnClick();
    // The new configuration must give the same lines as the first one. The point names checked
    // next show that the tables were filled again too.
    EXPECT_EQ(EntityLines(w), made);
    EXPECT_EQ(w.Doc.PointTables.measure[0].name, "Vesivuotoanturi");
    EXPECT_EQ(w.Doc.PointTables.measure[2].name, "Tilatieto 1");
    EXPECT_EQ(w.Doc.PointTables.measure[4].name, u("Lämpötilan NTC-mittaus"));
    Services() = {};
}

} // namespace
