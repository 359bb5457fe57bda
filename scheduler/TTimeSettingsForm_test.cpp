// The clock dialog against the simulator through VX310Hub and kvcom: "Hae" reads the controller's
// clock, "Vie" sets it, a clock the controller refuses ("Virhe") is a failure, and without a hub
// or a controller both buttons say so. VX_SCREENSHOT_DIR keeps a picture of it for a look.

#include "scheduler/TTimeSettingsForm.h"

#include "platform/ui/MessageBox.h"
#include "scheduler/TConnectionForm.h"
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

// Gives each test its own copy of the programs, a simulated controller, a hub and an open link.
// Members are destroyed in reverse order, so the link goes before the hub, the hub before the
// controller, and the folder they run from goes last.
class ClockDialog : public ::testing::Test {
protected:
    void SetUp() override {
        // The clock is set in the file before the simulator starts, so that the tests know which
        // time to expect.
        copy.setIni("DemoController.ini", "Controller", "Clock", "07.03.2026 09:05");
        vxtest::SimulatorProcessOptions o = vxtest::SimulatorOptionsFor(copy, "DemoController.ini");
        std::string error;
        ASSERT_TRUE(controller.start(o, &error)) << error;
        ASSERT_TRUE(hub.start(copy.program("VX310Hub"), {}, {}, &error)) << error;
        common::TPCConnection::Options options;
        options.serverPath = copy.program("VX310Hub");
        // A hub just started may not accept a link yet. Up to 100 tries with pauses of 50 ms give
        // it about 5 seconds or more, each with a new connection object.
        for (int i = 0; i < 100; ++i) {
            link = std::make_unique<common::TPCConnection>(options);
            if (link->Open(common::kHubLinkMode) == common::OPEN_DONE)
                break;
            link->Close();
            std::this_thread::sleep_for(50ms);
        }
        // A failure here skips the test body, and the hub's transcript is printed with it.
        ASSERT_TRUE(link->isOpen()) << hub.transcript();
        deviceId.setText("VX01");
    }
    void TearDown() override {
        // TearDown runs even after an ASSERT has ended SetUp early, when link can still be null.
        if (link)
            link->Close();
    }

    vxtest::SuiteCopy copy{"scheduler-clock"};
    vxtest::SimulatorProcess controller;
    vxtest::RunningProgram hub;
    std::unique_ptr<common::TPCConnection> link;
    QLineEdit deviceId;
    QStringList seen;
    // Declared after seen, which it writes to, so it is gone before that list is destroyed.
    platform::ui::ScopedAnswerer answerer{[this](const platform::ui::MessageRequest& r) {
        seen << r.caption + ": " + r.text;
        return platform::ui::NeutralAnswer(r.buttons);
    }};
};

TEST_F(ClockDialog, ReadsAndSetsTheControllersClock) {
    // The dialog keeps a bare pointer to the transfer form, so the form is declared first and
    // outlives it.
    TConnectionForm transfer(nullptr, 0, link.get());
    TTimeSettingsForm f(nullptr, &transfer, &deviceId);
    f.show();
    f.GetButton->click();
    EXPECT_EQ(f.DateEdit->text(), u"07.03.2026");
    // The simulated clock runs on, so the minute may turn between the start and the reading.
    EXPECT_TRUE(f.TimeEdit->text() == u"09:05" || f.TimeEdit->text() == u"09:06")
        << f.TimeEdit->text().toStdString();
    EXPECT_EQ(f.StatusBar1->currentMessage(), u"Kellonaika haettu");
    EXPECT_TRUE(transfer.isHidden()) << "the transfer window is not shown";

    f.DateEdit->setText("24.12.2026");
    f.TimeEdit->setText("18:30");
    f.SetButton->click();
    EXPECT_EQ(f.StatusBar1->currentMessage(), u"Kellonaika viety laitteelle");
    // The edits are emptied so that the texts typed above cannot pass for a clock read back.
    f.DateEdit->clear();
    f.TimeEdit->clear();
    f.GetButton->click();
    EXPECT_EQ(f.DateEdit->text(), u"24.12.2026");
    EXPECT_TRUE(f.TimeEdit->text() == u"18:30" || f.TimeEdit->text() == u"18:31");
    EXPECT_TRUE(seen.isEmpty()) << seen.join('\n').toStdString();

    const QString dir = qEnvironmentVariable("VX_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        f.grab().toImage().save(dir + "/scheduler-clock.png");
}

TEST_F(ClockDialog, AClockTheControllerRefusesIsNotReportedAsSet) {
    TConnectionForm transfer(nullptr, 0, link.get());
    TTimeSettingsForm f(nullptr, &transfer, &deviceId);
    // The controller answers "KELLONAIKA: Virhe! 32.12.2027 23:40".
    f.DateEdit->setText("32.12.2027");
    f.TimeEdit->setText("23:40");
    // The refusal comes as an ordinary reply, so the exchange itself succeeds and only the word
    // "Virhe" in it leads to the failure message.
    f.SetButton->click();
    EXPECT_EQ(seen, QStringList{"Yhteysvirhe: Ajan vieminen laitteelle ei onnistunut"});
    EXPECT_TRUE(f.StatusBar1->currentMessage().isEmpty());
    EXPECT_EQ(f.DateEdit->text(), u"32.12.2027") << "the edits keep their texts";
    f.GetButton->click();
    // Only the date is compared, since the time moves on during the test.
    EXPECT_EQ(f.DateEdit->text(), u"07.03.2026") << "the clock is unchanged";
}

TEST_F(ClockDialog, WithoutAHubOrAControllerBothButtonsFail) {
    // The order follows the clicks below: first the read, then the write.
    const QStringList failures = {"Yhteysvirhe: Ajan lukeminen laitteelta ei onnistunut",
                                  "Yhteysvirhe: Ajan vieminen laitteelle ei onnistunut"};
    {
        // The transfer form exists but has no link, so the failure comes from its own exchange and
        // not from the dialog's check for a null connection.
        TConnectionForm transfer(nullptr, 0, nullptr);
        TTimeSettingsForm f(nullptr, &transfer, &deviceId);
        f.DateEdit->setText("01.01.2026");
        f.GetButton->click();
        f.SetButton->click();
        EXPECT_EQ(seen, failures);
        // A failed read must leave the date in the edit alone.
        EXPECT_EQ(f.DateEdit->text(), u"01.01.2026");
        EXPECT_TRUE(f.StatusBar1->currentMessage().isEmpty());
    }
    // Without this the messages of the first round would be counted again in the second
    // comparison.
    seen.clear();
    // The hub keeps running and the link stays as it was; only the device behind them is gone.
    controller.stop();
    TConnectionForm transfer(nullptr, 0, link.get());
    TTimeSettingsForm f(nullptr, &transfer, &deviceId);
    f.DateEdit->setText("01.01.2026");
    f.GetButton->click();
    f.SetButton->click();
    EXPECT_EQ(seen, failures);
    EXPECT_EQ(f.DateEdit->text(), u"01.01.2026");
}

} // namespace
