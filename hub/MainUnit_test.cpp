// VX310Hub's window under the offscreen platform: texts, launcher, COM dialog, closing.

#include "common/Debug.h"
#include "hub/AboutUnit.h"
#include "hub/ConnectionSets.h"
#include "hub/HubSettings.h"
#include "hub/MainUnit.h"
#include "hub/testing/HubTestClient.h"
#include "hub/testing/ScriptedDevice.h"
#include "platform/ui/MessageBox.h"
#include "tests/support/QtTestApplication.h"
#include "tests/support/TestFolders.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMenuBar>
#include <QThread>

#include <filesystem>
#include <memory>

using namespace std::chrono_literals;
using hub::testing::HubTestClient;
using hub::testing::Request;
using hub::testing::ScriptedDevice;
using hub::testing::ToBytes;

namespace {

// Counts a window's Closed signals.
struct ClosedCount {
    // The connection has no context object, so it lasts as long as the form, and the lambda writes
    // through this: the counter must stay where it was built, and a copy would keep its own count.
    explicit ClosedCount(TMainForm* form) {
        QObject::connect(form, &TMainForm::Closed, [this] { ++count; });
    }
    int size() const { return count; }
    int count = 0;
};

// Runs the Qt event loop on the test's own thread, since the form's timers and queued signals only
// move while events are processed. The condition is tested before the deadline, so one that
// already holds returns at once, and one that came true in the last round still counts.
template <class F> bool WaitFor(F condition, std::chrono::milliseconds timeout = 10s) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return true;
}

// COM numbers start at one and the device names at zero, so Port(3) is "/dev/ttyS2".
platform::SerialPortInfo Port(int number) {
    return {number, "/dev/ttyS" + std::to_string(number - 1),
            "/dev/ttyS" + std::to_string(number - 1)};
}

class MainFormTest : public ::testing::Test {
protected:
    // A hub in a private folder; tools are placed as recording stand-ins.
    std::unique_ptr<TMainForm> MakeForm(std::vector<std::string> arguments, int com = 1) {
        // A negative number leaves the settings file alone: the form then finds none at all, or
        // the one that an earlier form in the same test wrote.
        if (com >= 0) {
            vxtest::writeFile(folder.file("VX310Hub.INI"),
                              "[CONNECTION SETUPS]\r\nCom=" + std::to_string(com) + "\r\n");
        }
        HubProgramOptions options;
        options.programPath = folder.file("VX310Hub");
        options.arguments = std::move(arguments);
        // With port 0 the system picks a free one, so tests don't collide; clients must ask
        // ListeningPort for the real number.
        options.port = 0;
        options.tick = 10ms;
        // Short enough to wait for, yet long enough that a test can still see the loading state
        // after Start returns.
        options.startupPause = 50ms;
        options.listPorts = [this] { return ports; };
        options.runComDialog = [this](TConnectionSetsForm& dialog) {
            // Recorded before the answer, so the vector's size is the number of times the dialog
            // ran and each value is the number of ports it offered.
            dialogRuns.push_back(dialog.ComCB->count());
            if (answerDialog) {
                answerDialog(dialog);
            } else {
                // Without a prepared answer the dialog is cancelled, so no test hangs in a modal
                // loop.
                dialog.CancelBtnClick();
            }
        };
        // The form keeps using the fixture's device and callbacks, so it must not outlive the
        // fixture; as a local of the test body it goes first.
        return std::make_unique<TMainForm>(device, options);
    }

    // Call it before MakeForm, because the buttons are assigned by the time the constructor
    // returns. The placed program records its path and arguments, one per line, in a file of the
    // same name with ".args" added. Placing the same tool twice fails, as copy_file refuses an
    // existing target.
    void PlaceTool(const std::string& relative) {
        std::string path = folder.file(relative);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::filesystem::copy_file(TOOL_RECORDER, path);
    }

    uint16_t ListeningPort(TMainForm& form) { return form.Server().WaitUntilListening(5s); }

    vxtest::TempFolder folder{"hub-form"};
    ScriptedDevice device;
    std::vector<platform::SerialPortInfo> ports = {Port(1), Port(2)};
    std::vector<int> dialogRuns;
    std::function<void(TConnectionSetsForm&)> answerDialog;
    std::vector<platform::ui::MessageRequest> boxes;
    // Declared after boxes so that it is destroyed before the vector its lambda fills. Message
    // boxes are answered with OK and kept, which lets a test also prove that none appeared.
    platform::ui::ScopedAnswerer answerer{[this](const platform::ui::MessageRequest& request) {
        boxes.push_back(request);
        return platform::IDOK;
    }};
};

} // namespace

TEST_F(MainFormTest, ShowsItsTextsWhileStartingAndAfter) {
    PlaceTool("Settings/VX310Tuner");
    auto form = MakeForm({});
    form->Start();
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->windowTitle(), "VX-310 Manager");
    EXPECT_EQ(form->VersionLabel->text(), "Versio 1.6.4.3");
    EXPECT_EQ(form->StartLabel->text(), "Sovellus käynnistyy...");
    // Start has returned but the start-up pause is still running: the label shows and the timer
    // must not tick yet.
    EXPECT_TRUE(form->Loading());
    EXPECT_TRUE(form->StartLabel->isVisible());
    EXPECT_FALSE(form->Timer1->isActive());
    EXPECT_EQ(form->width(), 541);

    QList<QAction*> menus = form->menuBar()->actions();
    ASSERT_EQ(menus.size(), 2);
    EXPECT_EQ(menus[0]->text(), "Tiedosto");
    EXPECT_TRUE(menus[0]->isVisible());
    EXPECT_EQ(menus[1]->text(), "Ohje");
    // The second menu exists and has its text, but stays hidden.
    EXPECT_FALSE(menus[1]->isVisible());
    EXPECT_EQ(form->Yhteysasetukset1->text(), "Yhteysasetukset");
    EXPECT_EQ(form->Lopeta1->text(), "Lopeta");
    EXPECT_EQ(form->Tietojaohjelmasta1->text(), "Tietoja ohjelmasta");

    // The end of the pause flips all three together: the label goes, the timer starts and loading
    // is over.
    ASSERT_TRUE(WaitFor([&] { return !form->Loading(); }));
    EXPECT_FALSE(form->StartLabel->isVisible());
    EXPECT_TRUE(form->Timer1->isActive());
    EXPECT_TRUE(form->ServerStarted());
    EXPECT_TRUE(boxes.empty());
}

TEST_F(MainFormTest, AboutBoxShowsTheVersionAndTheClients) {
    TAboutForm about(3);
    EXPECT_EQ(about.VersionLabel->text(), "Versio 1.6.4.3");
    EXPECT_EQ(about.ClientsLabel->text(), "Connected Clients:");
    EXPECT_EQ(about.ClientCountLabel->text(), "3");
}

// ButtonTool gives a tool number counted from one, with 0 for an empty button. The tools found
// fill the buttons from the first without gaps, in the launcher's own order rather than by number:
// tool 4 comes before tool 1 here.
TEST_F(MainFormTest, WithOnlyTheDesignerAndTheTunerBtn1IsTheTuner) {
    PlaceTool("Configurator/VX310Designer");
    PlaceTool("Settings/VX310Tuner");
    auto form = MakeForm({});
    EXPECT_EQ(form->ButtonTool(0), 4);
    EXPECT_EQ(form->ButtonTool(1), 1);
    EXPECT_EQ(form->Btn[0]->text(), "Tuner");
    EXPECT_EQ(form->Btn[0]->toolTip(), "VX310Tuner");
    EXPECT_EQ(form->Btn[1]->text(), "Designer");
    for (int i = 2; i < 5; ++i) {
        EXPECT_EQ(form->ButtonTool(i), 0);
        EXPECT_FALSE(form->Btn[i]->isEnabled());
        EXPECT_TRUE(form->Btn[i]->icon().isNull());
        EXPECT_TRUE(form->Btn[i]->text().isEmpty());
    }
}

TEST_F(MainFormTest, ToolsAreStartedWithHostLanguageAndLaunchArguments) {
    // Listed by tool number, so tool n is tools[n - 1]: button value 4 leads to index 3, the
    // tuner.
    const char* tools[] = {"Configurator/VX310Designer", "VX310TextBench/VX310TextBench",
                           "TimePrograms/VX310Scheduler", "Settings/VX310Tuner",
                           "XmlTemplateConfigurator/VX310SchemaTool"};
    for (const char* tool : tools) {
        PlaceTool(tool);
    }
    auto form = MakeForm({"HOST=pc7", "LANG=SWE"});
    form->Start();
    EXPECT_FALSE(form->ServerStarted()) << "pc7 is not this machine";
    EXPECT_EQ(form->Host(), "pc7");
    // A language from the command line is turned to lower case, and the tools receive it that way;
    // the default "FIN" stays in capitals.
    EXPECT_EQ(form->Language(), "swe");
    ASSERT_TRUE(WaitFor([&] { return !form->Loading(); }));
    for (int button = 0; button < 5; ++button) {
        int tool = form->ButtonTool(button);
        ASSERT_NE(tool, 0);
        form->Btn[button]->click();
        std::string path = folder.file(tools[tool - 1]);
        // The tool is a separate process, so its record appears some time after the click.
        ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(path + ".args"); }));
        EXPECT_EQ(vxtest::readFile(path + ".args"),
                  path + "\nHOST=pc7\nLANG=swe\nLAUNCH=Manager\n");
    }
    EXPECT_TRUE(boxes.empty());
}

// Start is not called: the buttons work as soon as the form is built, even while it still counts
// as loading.
TEST_F(MainFormTest, DefaultsReachTheToolsToo) {
    PlaceTool("Settings/VX310Tuner");
    auto form = MakeForm({});
    form->Btn[0]->click();
    std::string path = folder.file("Settings/VX310Tuner.args");
    ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(path); }));
    EXPECT_EQ(vxtest::readFile(path),
              folder.file("Settings/VX310Tuner") + "\nHOST=localhost\nLANG=FIN\nLAUNCH=Manager\n");
}

TEST_F(MainFormTest, ToolThatCannotStartShowsTheErrorBox) {
    PlaceTool("Settings/VX310Tuner");
    auto form = MakeForm({});
    // Removed only after the form has assigned its button, so the click meets a program that is no
    // longer there.
    std::filesystem::remove(folder.file("Settings/VX310Tuner"));
    std::vector<int> started;
    QObject::connect(form.get(), &TMainForm::ToolStarted,
                     [&](int, int pid) { started.push_back(pid); });
    form->Btn[0]->click();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text.toStdString(),
              "Error in starting application " + folder.file("Settings/VX310Tuner"));
    EXPECT_EQ(boxes[0].caption, "Error");
    EXPECT_EQ(boxes[0].icon, platform::ui::Icon::Error);
    ASSERT_EQ(started.size(), 1);
    // A failed start is still signalled, with -1 in place of the process id.
    EXPECT_EQ(started[0], -1);
}

// The ports are given as 10, 2, 1 and must be offered as 1, 2, 10, which is order by number;
// sorting the names as text would put COM10 before COM2.
TEST_F(MainFormTest, NoComNumberOpensTheComDialogBeforeTheTimerRuns) {
    ports = {Port(10), Port(2), Port(1)};
    bool timerRan = true;
    std::vector<QString> entries;
    answerDialog = [&](TConnectionSetsForm& dialog) {
        // The flag starts true and only this answer clears it, so false at the end shows that the
        // answer ran.
        timerRan = false; // the timer is only started after the dialog
        for (int i = 0; i < dialog.ComCB->count(); ++i) {
            // Keeps the part before the first space, leaving out the rest of the entry.
            entries.push_back(dialog.ComCB->itemText(i).section(' ', 0, 0));
        }
        EXPECT_EQ(dialog.windowTitle(), "Yhteysasetukset");
        EXPECT_EQ(dialog.OkBtn->text(), "OK");
        EXPECT_EQ(dialog.CancelBtn->text(), "Peruuta");
        EXPECT_TRUE(dialog.HintLabel->text().startsWith("Käännä kannen alla"));
        // Index 1 of the sorted list is COM2, the number expected in the table and the file below.
        dialog.ComCB->setCurrentIndex(1);
        dialog.OkBtnClick();
    };
    auto form = MakeForm({}, -1);
    EXPECT_TRUE(form->Timer1 && !form->Timer1->isActive());
    form->Start();
    ASSERT_EQ(dialogRuns.size(), 1u);
    EXPECT_FALSE(timerRan);
    EXPECT_EQ(entries, (std::vector<QString>{"COM1", "COM2", "COM10"}));
    EXPECT_EQ(form->Table().ComNumber, 2);
    platform::Profile ini(form->IniPath());
    EXPECT_EQ(ini.readInt("CONNECTION SETUPS", "Com", 0), 2);
    EXPECT_EQ(ini.value("CONNECTION SETUPS", "Connection type"), std::string());
    // Channels count from zero, so COM2 is channel 1. The link is shared with the server, hence
    // the read under the hub lock.
    EXPECT_EQ(form->Server().WithHubLock([&] { return form->Server().DeviceLink().Channel(); }), 1);
}

TEST_F(MainFormTest, CancelledComDialogChangesNothing) {
    auto form = MakeForm({}, 3);
    form->Start();
    EXPECT_TRUE(dialogRuns.empty()) << "a COM number is set";
    form->Yhteysasetukset1->trigger();
    ASSERT_EQ(dialogRuns.size(), 1u);
    EXPECT_EQ(form->Table().ComNumber, 3);
    // Compared as a whole file, so a rewrite with the same number but other keys or line ends
    // would fail too.
    EXPECT_EQ(vxtest::readFile(form->IniPath()), "[CONNECTION SETUPS]\r\nCom=3\r\n");
}

TEST_F(MainFormTest, ComDialogSelectsTheCurrentNumber) {
    TConnectionSetsForm dialog({Port(3), Port(1), Port(12)});
    // The list is sorted to 1, 3, 12, so index 0 is COM1 although Port(3) was given first.
    EXPECT_EQ(dialog.ComCB->currentIndex(), 0);
    dialog.SelectComNumber(12);
    EXPECT_EQ(dialog.GetComNumber(), 12);
    dialog.SelectComNumber(4);
    EXPECT_EQ(dialog.GetComNumber(), 12) << "no such entry: the selection stays";
    EXPECT_EQ(ComNameToNumber("COM10"), 10);
    // Blanks after the prefix are skipped and reading stops after the digits. The prefix must be
    // in capitals, and 0 means that the name is no COM port.
    EXPECT_EQ(ComNameToNumber("COM 7 (/dev/ttyS6)"), 7);
    EXPECT_EQ(ComNameToNumber("com3"), 0);
    EXPECT_EQ(ComNameToNumber("LPT1"), 0);
    TConnectionSetsForm empty({});
    EXPECT_EQ(empty.GetComNumber(), 0);
}

TEST_F(MainFormTest, ComNumberWrittenByAClientIsSavedAndApplied) {
    auto form = MakeForm({}, 1);
    form->Start();
    uint16_t port = ListeningPort(*form);
    ASSERT_NE(port, 0);
    HubTestClient client(port);
    ASSERT_TRUE(client.Exchange(Request(DATA_WRITE, COM_PORT, ToBytes("3"))));
    // The file already holds the new number when the reply arrives, so it is checked without
    // waiting. The channel follows later, from the form's timer, and therefore needs WaitFor; COM3
    // is channel 2.
    EXPECT_EQ(platform::Profile(form->IniPath()).readInt("CONNECTION SETUPS", "Com", 0), 3);
    EXPECT_TRUE(WaitFor([&] {
        return form->Server().WithHubLock([&] { return form->Server().DeviceLink().Channel(); }) ==
               2;
    }));
}

TEST_F(MainFormTest, WindowWithARegisteredClientMinimisesInsteadOfClosing) {
    auto form = MakeForm({});
    form->Start();
    uint16_t port = ListeningPort(*form);
    HubTestClient client(port);
    // Reading CLIENT_ID is what registers a client. The first one becomes ID01, the name that the
    // logoff further down must give.
    ASSERT_TRUE(client.Exchange(Request(DATA_READ, CLIENT_ID)));
    ClosedCount closed(form.get());
    // With a client registered, the request to close is turned into minimising and Closed is not
    // emitted. After the logoff the same request closes for good.
    form->Lopeta1->trigger();
    EXPECT_EQ(closed.size(), 0);
    EXPECT_TRUE(form->isMinimized());
    ASSERT_TRUE(client.Exchange(Request(DATA_WRITE, CLIENTS, ToBytes("Logoff ID01"))));
    form->close();
    EXPECT_EQ(closed.size(), 1);
}

TEST_F(MainFormTest, HiddenHubNeverShowsAndClosesAfterItsLastClientLeaves) {
    PlaceTool("Settings/VX310Tuner");
    auto form = MakeForm({"hidden"});
    form->Start();
    EXPECT_TRUE(form->Hidden());
    // The tuner is in place, so an empty first button shows that a hidden hub assigns none.
    EXPECT_EQ(form->ButtonTool(0), 0) << "no launcher";
    ClosedCount closed(form.get());
    HubTestClient client(ListeningPort(*form));
    ASSERT_TRUE(client.Exchange(Request(DATA_READ, CLIENT_ID)));
    for (int i = 0; i < 100; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    EXPECT_EQ(closed.size(), 0);
    ASSERT_TRUE(client.Exchange(Request(DATA_WRITE, CLIENTS, ToBytes("Logoff ID01"))));
    // Nobody asks the window to close here: the hub notices by itself that its last client has
    // left, which takes event processing, hence WaitFor.
    EXPECT_TRUE(WaitFor([&] { return closed.size() == 1; }));
    EXPECT_FALSE(form->isVisible());
}

// The client neither logs off nor drops its connection, so only the liveness sweep can remove it.
// That removal must end a hidden hub just as a logoff does.
TEST_F(MainFormTest, HiddenHubClosesWhenItsLastClientFallsSilent) {
    auto form = MakeForm({"hidden"});
    form->Start();
    ClosedCount closed(form.get());
    HubTestClient client(ListeningPort(*form));
    ASSERT_TRUE(client.Exchange(Request(DATA_READ, CLIENT_ID)));
    EXPECT_TRUE(WaitFor([&] { return closed.size() == 1; }));
    EXPECT_EQ(form->ClientCount(), 0);
}

TEST_F(MainFormTest, WindowPositionIsKept) {
    {
        auto form = MakeForm({});
        // Neither shown nor closed: the position must be in the file once the form has been
        // destroyed at the end of this block.
        form->move(40, 60);
    }
    platform::Profile ini(folder.file("VX310Hub.INI"));
    EXPECT_EQ(ini.readInt("PROGRAM SETUPS", "Form Position X", -1), 40);
    EXPECT_EQ(ini.readInt("PROGRAM SETUPS", "Form Position Y", -1), 60);
    auto again = MakeForm({}, -1); // keeps the file the first window wrote
    EXPECT_EQ(again->pos(), QPoint(40, 60));
}

TEST_F(MainFormTest, UnreadableIniFileIsReportedAndNothingStarts) {
    PlaceTool("Settings/VX310Tuner");
    auto form = MakeForm({});
    std::filesystem::remove(form->IniPath());
    // A directory under the file's name makes the path exist while it can't be read as settings.
    // It is swapped in after construction, so the click is the first to meet it.
    std::filesystem::create_directory(form->IniPath()); // there, but no file to read
    std::vector<std::string> reports;
    debug::SetReportBox([&](const std::string& caption, const std::string& message) {
        reports.push_back(caption + "|" + message);
        return platform::IDNO;
    });
    std::vector<int> started;
    QObject::connect(form.get(), &TMainForm::ToolStarted,
                     [&](int, int pid) { started.push_back(pid); });
    form->Btn[0]->click();
    // Must be reset before the test ends, because the callback refers to the local vector.
    debug::SetReportBox({});
    ASSERT_EQ(reports.size(), 1u);
    // Searching backwards from position 0 can only match at the start, so this tests the prefix.
    EXPECT_EQ(reports[0].rfind("DEBUG window|!!! Assertion failed !!!", 0), 0u) << reports[0];
    EXPECT_NE(reports[0].find("Ini != NULL"), std::string::npos);
    EXPECT_NE(reports[0].find("MainUnit"), std::string::npos);
    // Unlike a program that can't be started, this ends before any launch, so not even the -1
    // signal comes.
    EXPECT_TRUE(started.empty());
    EXPECT_FALSE(std::filesystem::exists(folder.file("Settings/VX310Tuner.args")));
    // Frees the path before the form is destroyed, as the form saves its position there on the way
    // out.
    std::filesystem::remove(form->IniPath());
}
