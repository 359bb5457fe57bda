// The main window's report and clock commands against the demonstration controller through
// VX310Hub, kvcom and vx310sim: the report of the set read, shown and hidden by RaportBtn and
// "Tulosta"; the clock dialog on the link. VX_SCREENSHOT_DIR keeps pictures for a look.

#include "scheduler/TMainForm.h"

#include "platform/ui/MessageBox.h"
#include "tests/support/QtTestApplication.h"
#include "tests/support/RunningProgram.h"
#include "tests/support/SimulatorProcess.h"
#include "tests/support/TestFolders.h"

#include <gtest/gtest.h>

#include <QImage>

#include <thread>

using namespace scheduler;
using namespace std::chrono_literals;

namespace {

// Does nothing unless the variable names a folder. The result of the save is ignored, so a picture
// that can't be written does not fail the test.
void Save(QWidget& window, const QString& name) {
    const QString dir = qEnvironmentVariable("VX_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        window.grab().toImage().save(dir + "/" + name);
}

TEST(SchedulerReportAndClock, ReportsTheSetReadAndSetsTheControllersClock) {
    vxtest::SuiteCopy copy("scheduler-report-clock");
    // Has to be in the file before the controller starts. Only the date is compared later, so it
    // does not matter that the minutes may run on during the test.
    copy.setIni("DemoController.ini", "Controller", "Clock", "07.03.2026 09:05");
    vxtest::SimulatorProcess controller;
    vxtest::SimulatorProcessOptions so = vxtest::SimulatorOptionsFor(copy, "DemoController.ini");
    std::string error;
    ASSERT_TRUE(controller.start(so, &error)) << error;
    vxtest::RunningProgram hub;
    ASSERT_TRUE(hub.start(copy.program("VX310Hub"), {}, {}, &error)) << error;
    {
        // Until the hub has its device link up.
        common::TPCConnection::Options options;
        options.serverPath = copy.program("VX310Hub");
        // Up to 100 tries with 50 ms between them, about 5 seconds plus the time of the opens.
        // Running out is not reported here; the linkState check after the window is made catches
        // it.
        for (int i = 0; i < 100; ++i) {
            // Each try uses a new connection and closes it before looking at the result, so no
            // probe is left on the hub when the window connects.
            common::TPCConnection probe(options);
            const int opened = probe.Open(common::kHubLinkMode);
            probe.Close();
            if (opened == common::OPEN_DONE)
                break;
            std::this_thread::sleep_for(50ms);
        }
    }
    QStringList seen;
    // Installed before the window is made, because its constructor already tries the link and can
    // raise a message. The texts are collected so that the test can demand silence at several
    // points.
    platform::ui::ScopedAnswerer answerer([&](const platform::ui::MessageRequest& r) {
        seen << r.caption + ": " + r.text;
        return platform::ui::NeutralAnswer(r.buttons);
    });
    // Held by reference in runDialog, so the steps can be set after the window exists. They must
    // be set before a clock dialog opens, as calling an empty std::function throws.
    std::function<void(TTimeSettingsForm&)> clockSteps;
    SchedulerOptions o;
    o.programPath = QString::fromStdString(copy.program("TimePrograms/VX310Scheduler"));
    o.arguments = {o.programPath, QStringLiteral("LAUNCH=manager")};
    o.splashWaits = false;
    // Takes the place of running the dialog modally: the steps work on its widgets directly, then
    // the dialog counts as rejected. Another kind of dialog fails the test without being touched.
    o.runDialog = [&](QDialog& d) {
        auto* clock = dynamic_cast<TTimeSettingsForm*>(&d);
        EXPECT_NE(clock, nullptr) << "only the clock dialog is expected";
        if (clock)
            clockSteps(*clock);
        return static_cast<int>(QDialog::Rejected);
    };
    TMainForm window(o);
    window.show();
    ASSERT_EQ(window.linkState, 1);
    for (QAction* a : {window.Tulosta1, window.Aikaasetukset1})
        EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();
    EXPECT_TRUE(window.RaportBtn->isEnabled());
    EXPECT_TRUE(window.TimeSettingsBtn->isEnabled());

    // The clock before any read: the header's device, the master.
    clockSteps = [&](TTimeSettingsForm& f) {
        f.GetButton->click();
        EXPECT_EQ(f.DateEdit->text(), u"07.03.2026");
        f.DateEdit->setText("24.12.2026");
        f.TimeEdit->setText("18:30");
        f.SetButton->click();
        EXPECT_EQ(f.StatusBar1->currentMessage(), u"Kellonaika viety laitteelle");
        // Emptied first, so that the 24.12.2026 found next must have come back from the controller
        // and is not the text typed above.
        f.DateEdit->clear();
        f.GetButton->click();
        EXPECT_EQ(f.DateEdit->text(), u"24.12.2026");
        Save(f, "scheduler-clock-dialog.png");
    };
    // The steps run inside this click, so their checks are done when it returns and the lines
    // below see the window after the dialog.
    window.TimeSettingsBtn->click();
    EXPECT_TRUE(seen.isEmpty()) << seen.join('\n').toStdString();
    EXPECT_FALSE(window.busy);

    window.Haelaitteelta1Click();
    ASSERT_EQ(window.programs.count, 3);
    EXPECT_EQ(window.PrintForm, nullptr) << "made at the first request";
    window.RaportBtn->click();
    ASSERT_NE(window.PrintForm, nullptr);
    // Kept to show later that the menu command brings back this same form and does not make
    // another.
    TPrintForm* const form = window.PrintForm;
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(window.RaportBtn->isChecked());
    const QString text = form->ReportEdit->toPlainText();
    for (const char* expected : {"\t\tLAITETUNNUS:\t\tVX01", "\t\tVÄYLÄOSOITE:\t\tMaster",
                                 "\t\tHUOLTOKOODI:\t\t****", "\tQ1:", "\tQ2:", "\tQ3:HÄLYTYKSET"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected;
    // The service code line is expected as asterisks, so its digits must not turn up elsewhere in
    // the report either.
    EXPECT_FALSE(text.contains(u"4826"));
    Save(*form, "scheduler-report-window.png");

    window.RaportBtn->click();
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(window.RaportBtn->isChecked());
    // The menu command and the button share one state: showing the form from the menu must also
    // press the button down.
    window.Tulosta1->trigger();
    EXPECT_EQ(window.PrintForm, form) << "kept for the run";
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(window.RaportBtn->isChecked());
    // Closing from inside the form has to release the main window's button too, or the next click
    // on it would work the wrong way round.
    form->SpeedButton1->click();
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(window.RaportBtn->isChecked());
    EXPECT_TRUE(seen.isEmpty()) << seen.join('\n').toStdString();
    // "Sulje aikaohjelmat": the report of the empty set holds the device part only.
    window.Sulje1Click();
    // The form is the one that held Q1 to Q3 before, so a missing Q1 shows that its text was made
    // anew and not kept.
    window.Tulosta1->trigger();
    EXPECT_TRUE(form->ReportEdit->toPlainText().contains(u"LAITTEEN TIEDOT"));
    EXPECT_FALSE(form->ReportEdit->toPlainText().contains(u"\tQ1:"));
}

} // namespace
