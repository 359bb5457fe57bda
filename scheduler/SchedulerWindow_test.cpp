// The main window against the demonstration controller through VX310Hub, kvcom and vx310sim:
// reading the set onto the tabs and writing it back; and the start without a hub. Message boxes
// are answered and recorded. VX_SCREENSHOT_DIR keeps pictures of the window for a look.

#include "scheduler/TMainForm.h"

#include "platform/ui/MessageBox.h"
#include "scheduler/ConnectLayer.h"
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

struct Answers {
    QStringList seen;
    platform::ui::ScopedAnswerer answerer{[this](const platform::ui::MessageRequest& r) {
        seen << r.caption + ": " + r.text;
        return platform::ui::NeutralAnswer(r.buttons);
    }};
};

void Save(QWidget& window, const QString& name) {
    const QString dir = qEnvironmentVariable("VX_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        window.grab().toImage().save(dir + "/" + name);
}

SchedulerOptions Options(const vxtest::SuiteCopy& copy) {
    SchedulerOptions o;
    o.programPath = QString::fromStdString(copy.program("TimePrograms/VX310Scheduler"));
    o.arguments = {o.programPath, QStringLiteral("LAUNCH=manager")};
    o.splashWaits = false;
    return o;
}

TEST(SchedulerWindow, ReadsTheDemonstrationControllerOntoTheTabsAndWritesItBack) {
    vxtest::SuiteCopy copy("scheduler-window");
    vxtest::SimulatorProcess controller;
    vxtest::SimulatorProcessOptions so;
    so.com = 1;
    so.devices = copy.devices();
    so.scenario = copy.path("DemoController.ini");
    std::string error;
    ASSERT_TRUE(controller.start(so, &error)) << error;
    vxtest::RunningProgram hub;
    ASSERT_TRUE(hub.start(copy.program("VX310Hub"), {}, {}, &error)) << error;
    {
        // Until the hub has its device link up.
        common::TPCConnection::Options options;
        options.serverPath = copy.program("VX310Hub");
        for (int i = 0; i < 100; ++i) {
            common::TPCConnection probe(options);
            const int opened = probe.Open(common::kHubLinkMode);
            probe.Close();
            if (opened == common::OPEN_DONE)
                break;
            std::this_thread::sleep_for(50ms);
        }
    }

    Answers answers;
    TMainForm window(Options(copy));
    window.show();
    EXPECT_EQ(window.linkState, 1);
    EXPECT_EQ(window.windowTitle(), "KELVO VX-310 Aikaohjelmat");
    EXPECT_FALSE(window.Pivitlaitteelle1->isEnabled());
    EXPECT_FALSE(window.PageControl1->isTabVisible(1));
    // The hub program was written back beside the suite's top.
    EXPECT_NE(copy.readFile("TimePrograms/VX310Scheduler.INI").find(copy.program("VX310Hub")),
              std::string::npos);

    window.Haelaitteelta1Click();
    EXPECT_TRUE(answers.seen.isEmpty()) << answers.seen.join('\n').toStdString();
    ASSERT_EQ(window.programs.count, 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(window.PageControl1->isTabVisible(i + 1));
        EXPECT_EQ(window.PageControl1->tabText(i + 1), QStringLiteral("Q%1").arg(i + 1));
        ASSERT_NE(window.pages[i], nullptr);
    }
    EXPECT_FALSE(window.PageControl1->isTabVisible(4));
    EXPECT_EQ(window.pages[2]->NameLabel->text(), QString::fromLatin1("Q3  H\xE4lytykset"));
    EXPECT_TRUE(window.Pivitlaitteelle1->isEnabled());
    EXPECT_TRUE(window.ToHwBtn->isEnabled());
    Save(window, "scheduler-main-device.png");
    window.PageControl1->setCurrentIndex(1);
    Save(window, "scheduler-main-q1.png");

    const TProgramSet before = window.programs;
    window.Pivitlaitteelle1Click();
    EXPECT_TRUE(answers.seen.isEmpty()) << answers.seen.join('\n').toStdString();
    // Read back: the controller holds what was written.
    window.Haelaitteelta1Click();
    EXPECT_EQ(window.programs.count, 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(window.programs.programs[i].Name, before.programs[i].Name);
        EXPECT_EQ(window.programs.programs[i].WeekTimes, before.programs[i].WeekTimes);
        EXPECT_EQ(window.programs.programs[i].WeekStates, before.programs[i].WeekStates);
    }

    window.Sulje1Click();
    EXPECT_FALSE(window.PageControl1->isTabVisible(1));
    EXPECT_FALSE(window.Pivitlaitteelle1->isEnabled());
}

TEST(SchedulerWindow, WithoutAHubSaysSoAtStartAndAgainAtTheNextRead) {
    vxtest::SuiteCopy copy("scheduler-nohub");
    copy.setIni("TimePrograms/VX310Scheduler.INI", "SERVER", "Directory",
                copy.path("missing/VX310Hub"));
    Answers answers;
    TMainForm window(Options(copy));
    EXPECT_EQ(window.linkState, -2);
    EXPECT_EQ(window.link, nullptr);
    const QString message =
        QStringLiteral("Virhe: Serveriä ei löydy. Käynnistä VX310 manager ja yritä uudelleen.");
    EXPECT_EQ(answers.seen, QStringList{message});
    window.Haelaitteelta1Click();
    EXPECT_EQ(answers.seen, (QStringList{message, message}));
    EXPECT_EQ(window.programs.count, 0);
}

TEST(SchedulerWindow, ParseCommandLineRespectsCase) {
    struct Case {
        QStringList arguments;
        int splash;
        QString host;
        QString language;
    } cases[] = {
        {{"prog"}, 1, "", ""},
        {{"prog", "HOST=pc1"}, 0, "pc1", ""},
        {{"prog", "host=pc1"}, 1, "", ""},
        {{"prog", "LANG=EN"}, 1, "", "EN"},
        {{"prog", "LAUNCH=manager"}, 0, "", ""},
        {{"prog", "launch"}, 1, "", ""},
    };
    vxtest::SuiteCopy copy("scheduler-args");
    copy.setIni("TimePrograms/VX310Scheduler.INI", "SERVER", "Directory",
                copy.path("missing/VX310Hub"));
    Answers answers;
    SchedulerOptions o = Options(copy);
    TMainForm window(o);
    for (const Case& c : cases) {
        TMainForm probe([&] {
            SchedulerOptions p = o;
            p.arguments = c.arguments;
            return p;
        }());
        EXPECT_EQ(probe.settings.ShowSplash, c.splash) << c.arguments.join(' ').toStdString();
        EXPECT_EQ(probe.settings.Host, c.host);
        EXPECT_EQ(probe.settings.Language, c.language);
    }
}

TEST(SchedulerWindow, EveryTransferFailureHasItsMessage) {
    struct Case {
        int result;
        bool write;
        const char* caption;
        const char* start; // empty: no message
    } cases[] = {
        {TRANSFER_RESERVE_FAILED, false, "Yhteysvirhe", "Com-portin avaaminen ei onnistunut"},
        {TRANSFER_NO_ANSWER, false, "Yhteysvirhe", "Laite ei vastaa."},
        {TRANSFER_OLD_FIRMWARE, false, "Virhe", "Laitteen ohjelmaversio on pienempi"},
        {TRANSFER_DONE, false, "Yhteysvirhe", ""},
        {TRANSFER_RESERVE_FAILED, true, "Virhe", "Com-portin avaaminen ei onnistunut"},
        {TRANSFER_NO_ANSWER, true, "Virhe", "Laite ei vastaa."},
        {TRANSFER_INCOMPATIBLE, true, "Virhe", "Laitteen aikaohjelmat eivät ole yhteensopivia"},
        {TRANSFER_OLD_FIRMWARE, true, "Virhe", "Laitteen ohjelmaversio on pienempi"},
        {TRANSFER_VALUES_REFUSED, true, "Virhe", "Aikaohjelmissa on arvoja"},
        {TRANSFER_DONE, true, "Virhe", ""},
    };
    for (const Case& c : cases) {
        QString caption;
        const QString text = c.write ? TMainForm::WriteFailureText(c.result, &caption)
                                     : TMainForm::ReadFailureText(c.result, &caption);
        const QString start = QString::fromUtf8(c.start);
        if (start.isEmpty()) {
            EXPECT_TRUE(text.isEmpty()) << c.result;
            continue;
        }
        EXPECT_TRUE(text.startsWith(start)) << c.result << " " << text.toStdString();
        EXPECT_EQ(caption, QString::fromUtf8(c.caption)) << c.result;
    }
}

} // namespace
