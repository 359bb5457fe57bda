// The main window against the demonstration controller through VX310Hub, kvcom and vx310sim:
// reading the set onto the tabs, an edit on a page reaching the controller and a write without
// edits leaving it as it was; and the start without a hub. Message boxes
// are answered and recorded. VX_SCREENSHOT_DIR keeps pictures of the window for a look.

#include "scheduler/TMainForm.h"

#include "platform/Profile.h"
#include "platform/ui/MessageBox.h"
#include "scheduler/ConnectLayer.h"
#include "scheduler/TSettingsForm.h"
#include "scheduler/TSlaveQueryForm.h"
#include "scheduler/TimeProgramFile.h"
#include "tests/support/QtTestApplication.h"
#include "tests/support/RunningProgram.h"
#include "tests/support/SimulatorProcess.h"
#include "tests/support/TestFolders.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QMenuBar>
#include <QTest>
#include <QTimer>

#include <map>
#include <sstream>

#include <deque>
#include <thread>

using namespace scheduler;
using namespace std::chrono_literals;

namespace {

// Records each message box as "caption: text" and answers it. Make it before the window, since the
// constructor can already raise a message. The answerer holds this object's address, so the object
// must stay where it was made; the list is declared first and therefore outlives the answerer.
struct Answers {
    QStringList seen;
    platform::ui::ScopedAnswerer answerer{[this](const platform::ui::MessageRequest& r) {
        seen << r.caption + ": " + r.text;
        return platform::ui::NeutralAnswer(r.buttons);
    }};
};

// Without the variable no picture is made, and a failed save is not reported, so the tests don't
// depend on the folder.
void Save(QWidget& window, const QString& name) {
    const QString dir = qEnvironmentVariable("VX_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        window.grab().toImage().save(dir + "/" + name);
}

// Options common to these tests; a test adds its own fileDialog, runDialog or listPorts before
// making the window. The program path comes first in the arguments, as on a real command line, and
// LAUNCH=manager turns the splash off, as the cases of ParseCommandLineRespectsCase show.
SchedulerOptions Options(const vxtest::SuiteCopy& copy) {
    SchedulerOptions o;
    o.programPath = QString::fromStdString(copy.program("TimePrograms/VX310Scheduler"));
    o.arguments = {o.programPath, QStringLiteral("LAUNCH=manager")};
    o.splashWaits = false;
    return o;
}

// The demonstration controller behind the copy's hub, its state kept in a file.
struct Rig {
    // Only makes the folder. Nothing runs until StartController and StartHub are called, which
    // lets a test change files first or start either one late.
    explicit Rig(const std::string& name) : copy(name) {}

    // The demonstration controller unless a scenario file of the copy is named.
    void StartController(const std::string& scenario = "DemoController.ini") {
        vxtest::SimulatorProcessOptions so =
            vxtest::SimulatorOptionsFor(copy, scenario, "state.ini");
        // The port is taken over at the start, so a test that wants another one sets com before
        // calling this.
        so.com = com;
        std::string error;
        // A failed ASSERT leaves only this function. The caller goes on unless it wraps the call
        // in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(controller.start(so, &error)) << error;
    }
    // With waitForDevice the controller must already be running, as the wait ends well only when
    // the hub reaches it. A test that starts the controller later passes false.
    void StartHub(bool waitForDevice = true) {
        std::string error;
        ASSERT_TRUE(hub.start(copy.program("VX310Hub"), {}, {}, &error)) << error;
        if (!waitForDevice)
            return;
        // Until the hub has its device link up. The probe never starts a hub of its own, which
        // would take the port from the one starting here.
        common::TPCConnection::Options options;
        options.serverPath = copy.path("missing/VX310Hub");
        // 400 tries with 50 ms between them give the hub at least 20 seconds.
        for (int i = 0; i < 400; ++i) {
            common::TPCConnection probe(options);
            const int opened = probe.Open(common::kHubLinkMode);
            // Closed before the result is looked at, so a successful probe does not stay on the
            // hub as a client beside the window.
            probe.Close();
            if (opened == common::OPEN_DONE)
                return;
            std::this_thread::sleep_for(50ms);
        }
        // This failure is not a fatal one: the test is marked as failed but goes on, even where
        // the call is wrapped in ASSERT_NO_FATAL_FAILURE. The hub's transcript is added to tell
        // why.
        ADD_FAILURE() << "the hub's device link did not come up\n" << hub.transcript();
    }
    // Reads the state file at each call. A missing section or key gives the empty default, which
    // then fails the caller's comparison.
    std::string State(const std::string& section, const std::string& key) {
        return platform::GetPrivateProfileString(section, key, "", copy.path("state.ini"));
    }
    // The time programs as the controller holds them, "section/key=value", without the rows
    // that are unused (state 255), whatever their time.
    std::vector<std::string> Programs() {
        // The lines are kept whole and in file order, so comparing two results finds a changed,
        // added, lost or moved line, not just the keys a test thought of.
        std::istringstream in(copy.readFile("state.ini"));
        std::vector<std::string> out;
        std::string section;
        for (std::string line; std::getline(in, line);) {
            // The file may have CRLF line ends. A carriage return left on would spoil the
            // comparison with the tests' literals and the closing bracket of a section line.
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            // The name is the line without its two brackets: "[TimeProgram Q1]" has 16 characters,
            // and the 14 from position 1 are "TimeProgram Q1".
            if (line.size() > 2 && line.front() == '[') {
                section = line.substr(1, line.size() - 2);
                continue;
            }
            // Lines of other sections, and those before the first section, are passed over, so
            // values such as the clock can change without disturbing a comparison.
            if (section.rfind("TimeProgram", 0) != 0)
                continue;
            // Splits the value into words. For a line without an equals sign npos + 1 wraps to 0
            // and the whole line is split, which does no harm as such a line is not dropped for
            // its state.
            std::istringstream words(line.substr(line.find('=') + 1));
            std::vector<std::string> w;
            for (std::string word; words >> word;)
                w.push_back(word);
            const bool row = line.rfind("Week", 0) == 0 || line.rfind("Special", 0) == 0 ||
                             line.rfind("Exception", 0) == 0;
            // An exception row has a date in front: in "24.12 06:00 50" the state is word 2, while
            // in "06:30 100 1F" it is word 1.
            const size_t state = line.rfind("Exception", 0) == 0 ? 2 : 1;
            // The size is checked first, so a row with too few words is kept as it stands and not
            // read past its end.
            if (row && w.size() > state && w[state] == "255")
                continue;
            out.push_back(section + "/" + line);
        }
        return out;
    }
    // The variables written ("address.variable") and the channel commands, in order.
    std::vector<std::string> Writes() {
        // Builds the list from the file at each call. To see what one action wrote, take the size
        // before it and look only at the entries from there on; "0.6" is variable 6 at address 0.
        std::vector<std::string> out;
        for (const vxtest::SimulatorWrite& w : vxtest::SimulatorWrites(copy.path("state.ini")))
            out.push_back(std::to_string(w.address) + "." + std::to_string(w.variable));
        return out;
    }
    std::vector<std::string> Commands() {
        // Used like Writes: the number of entries before an action marks where its own commands
        // begin.
        std::vector<std::string> out;
        for (const vxtest::SimulatorCommand& c : vxtest::SimulatorCommands(copy.path("state.ini")))
            out.push_back(c.text);
        return out;
    }

    // The hub's port and the controller's; a test that needs a port without a device behind it
    // takes one with no /dev/ttyS device either.
    int com = 1;
    // Declared before the two processes, so it is destroyed after them and the folder they work in
    // outlasts both.
    vxtest::SuiteCopy copy;
    vxtest::SimulatorProcess controller;
    vxtest::RunningProgram hub;
};

// Answers the slave question as told and counts it.
struct SlaveAnswers {
    bool viaMaster = true;
    int asked = 0;
    // While this is empty, a settings dialog counts as unexpected and fails the test.
    std::function<void(TSettingsForm&)> settings;
    // Meant as the body of runDialog. It works the dialog's own widgets and returns the result the
    // clicked button left, so the dialog's handlers run without a modal loop.
    int operator()(QDialog& dialog) {
        if (auto* q = qobject_cast<TSlaveQueryForm*>(&dialog)) {
            ++asked;
            q->CBNetConnection->setChecked(viaMaster);
            q->OkButton->click();
            return q->result();
        }
        if (auto* f = qobject_cast<TSettingsForm*>(&dialog); f && settings) {
            settings(*f);
            return f->result();
        }
        // The test fails but the dialog still gets an answer, so the window's command can come to
        // its end.
        ADD_FAILURE() << "unexpected dialog " << dialog.objectName().toStdString();
        return int(QDialog::Rejected);
    }
};

// Follows one set through read, write and second read. The first tab is always there; program i
// has its page on tab i + 1, so three programs show tabs 1 to 3 and leave tab 4 hidden.
TEST(SchedulerWindow, ReadsTheDemonstrationControllerOntoTheTabsAndWritesItBack) {
    Rig rig("scheduler-window");
    vxtest::SuiteCopy& copy = rig.copy;
    rig.StartController();
    rig.StartHub();

    Answers answers;
    TMainForm window(Options(copy));
    window.show();
    EXPECT_EQ(window.linkState, 1);
    EXPECT_EQ(window.windowTitle(), "KELVO VX-310 Aikaohjelmat");
    // Nothing has been read yet, so there is nothing to write and no program tab to show.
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
    // The name comes from the controller in Latin-1, where the byte E4 is the letter ä.
    EXPECT_EQ(window.pages[2]->titleLabel->text(), QString::fromLatin1("H\xE4lytykset"));
    EXPECT_TRUE(window.Pivitlaitteelle1->isEnabled());
    EXPECT_TRUE(window.ToHwBtn->isEnabled());
    Save(window, "scheduler-main-device.png");
    // The demonstration's programs are of the three types, in order.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(window.programs.programs[i].Type, i + 1);
        window.PageControl1->setCurrentIndex(i + 1);
        Save(window, QStringLiteral("scheduler-main-q%1-type%2.png").arg(i + 1).arg(i + 1));
    }

    // A copy, because the second read below replaces the window's own set.
    const TProgramSet before = window.programs;
    window.Pivitlaitteelle1Click();
    EXPECT_TRUE(answers.seen.isEmpty()) << answers.seen.join('\n').toStdString();
    // Read back: the controller holds what was written. An unused row's time (both bytes 0xFF)
    // goes back as 00:00, as the page shows it.
    window.Haelaitteelta1Click();
    EXPECT_EQ(window.programs.count, 3);
    for (int i = 0; i < 3; ++i) {
        const TTimeProgram& a = window.programs.programs[i];
        const TTimeProgram& b = before.programs[i];
        EXPECT_EQ(a.Name, b.Name);
        EXPECT_EQ(a.WeekStates, b.WeekStates);
        for (int r = 0; r < kWeekRows; ++r)
            EXPECT_EQ(a.WeekTimes[r], b.WeekStates[r] == kUnusedState ? "00:00" : b.WeekTimes[r]);
    }

    // Closing the set returns the window to how it was before the read: no program tabs and no
    // write command.
    window.Sulje1Click();
    EXPECT_FALSE(window.PageControl1->isTabVisible(1));
    EXPECT_FALSE(window.Pivitlaitteelle1->isEnabled());
}

// Makes one change by keyboard and two by combo box, then compares the controller's whole program
// list. An edit that does not arrive and a write that touches something else both show.
TEST(SchedulerWindow, AnEditOnThePageReachesTheController) {
    Rig c("scheduler-edit");
    ASSERT_NO_FATAL_FAILURE(c.StartController());
    ASSERT_NO_FATAL_FAILURE(c.StartHub());
    Answers answers;
    TMainForm window(Options(c.copy));
    window.show();
    window.Haelaitteelta1Click();
    ASSERT_EQ(window.programs.count, 3);
    const std::vector<std::string> before = c.Programs();
    // Both lines must be there to begin with. Otherwise the replacements below would find nothing,
    // and an edit that was lost could go unnoticed.
    ASSERT_NE(std::find(before.begin(), before.end(), "TimeProgram Q1/Week1=06:30 100 1F"),
              before.end());
    ASSERT_NE(std::find(before.begin(), before.end(), "TimeProgram Q2/Mode=356"), before.end());

    // Q1's first weekly row typed over to 07:15 and switched off; Q2 on "Jatkuva ON".
    window.PageControl1->setCurrentIndex(1);
    TIFTimeProgram* q1 = window.pages[0];
    q1->weekTimeEdits[0]->setFocus();
    q1->weekTimeEdits[0]->setCursorPosition(0);
    // Typed over the old time from position 0. Four digits are enough to turn 06:30 into 07:15, as
    // the colon stays in place and is not typed.
    QTest::keyClicks(q1->weekTimeEdits[0], "0715");
    EXPECT_EQ(q1->weekTimeEdits[0]->text(), "07:15");
    q1->weekStateBoxes[0]->setCurrentText("OFF");
    window.pages[1]->modeBox->setCurrentText("Jatkuva ON");
    window.Pivitlaitteelle1Click();
    EXPECT_TRUE(answers.seen.isEmpty()) << answers.seen.join('\n').toStdString();

    // The expected state is the old one with two lines exchanged: the row goes from 06:30 with
    // state 100 to 07:15 with state 0, and the mode from 356 to 612. All other lines must be as
    // before.
    std::vector<std::string> expected = before;
    for (std::string& line : expected) {
        if (line == "TimeProgram Q1/Week1=06:30 100 1F")
            line = "TimeProgram Q1/Week1=07:15 0 1F";
        if (line == "TimeProgram Q2/Mode=356")
            line = "TimeProgram Q2/Mode=612";
    }
    EXPECT_EQ(c.Programs(), expected);

    // Written: a second write leaves the mode alone.
    const size_t writes = c.Writes().size();
    window.Pivitlaitteelle1Click();
    const std::vector<std::string> again = c.Writes();
    // Counts only the entries added by the second write. The first write cleared the program's
    // Changed mark, so the mode has no reason to go out again.
    EXPECT_EQ(std::count(again.begin() + static_cast<long>(writes), again.end(), "0.6"), 0);
    EXPECT_EQ(window.programs.programs[1].Changed, 0);
}

// A two-state program with a half level, a state code in no table and a half-level timer mode,
// and an alarm-sending program with a mode; at 2.3.0 a changed mode would restart it.
const char* const kOddPrograms =
    "[Device]\r\nAddresses=0\r\nFirmware=VX-310 2.3.0\r\n"
    "[Controller]\r\nDeviceId=VX01\r\nServiceCode=4826\r\n"
    "OwnerName=Kaspar Oy\r\nOwnerAddress=Katu 1, Tampere\r\n"
    "[TimeProgram Q1]\r\nName=Ulkovalot\r\nType=1\r\nState=ON\r\nMode=306\r\nTimer=6039\r\n"
    "Week1=06:30 50 1F\r\nWeek2=22:00 77 7F\r\nSpecial1=08:00 100\r\n"
    "Exception1=24.12 06:00 50\r\n"
    "[TimeProgram Q2]\r\nName=H\xE4lytykset\r\nType=3\r\nState=OFF\r\nMode=256\r\nTimer=15\r\n"
    "Week1=08:00 25 1F\r\nWeek2=16:00 0 1F\r\nException1=01.05 00:00 254\r\n";

// Values the page can't show in its usual way must survive the round trip. The set is read and
// written back untouched, and then the programs, the variables written and the commands sent are
// all checked.
TEST(SchedulerWindow, AReadAndAWriteWithoutEditsLeaveTheControllerAsItWas) {
    Rig c("scheduler-noedit");
    // Written before the controller starts, because the simulator is given the scenario by name at
    // its start.
    c.copy.writeFile("odd.ini", kOddPrograms);
    ASSERT_NO_FATAL_FAILURE(c.StartController("odd.ini"));
    ASSERT_NO_FATAL_FAILURE(c.StartHub());
    Answers answers;
    TMainForm window(Options(c.copy));
    window.show();
    window.Haelaitteelta1Click();
    ASSERT_EQ(window.programs.count, 2);
    EXPECT_EQ(window.pages[0]->modeBox->currentText(), "Ajastin PUOLI");
    EXPECT_EQ(window.pages[0]->weekStateBoxes[0]->currentText(), "PUOLI");
    // Code 77 has no name, so the page shows the number in brackets. That keeps it for the write
    // back, where replacing it with a known state would change the controller.
    EXPECT_EQ(window.pages[0]->weekStateBoxes[1]->currentText(), "(77)");
    // The timer 6039 is shown as 99 hours and 99 minutes, since 99 * 60 + 99 = 6039. Showing it as
    // 100 hours and 39 minutes would not fit two digits.
    EXPECT_EQ(window.pages[0]->hoursEdit->text(), "99");
    EXPECT_EQ(window.pages[0]->minutesEdit->text(), "99");
    EXPECT_EQ(window.pages[1]->weekStateBoxes[1]->currentText(), "OFF");
    window.PageControl1->setCurrentIndex(1);
    Save(window, "scheduler-main-odd-codes.png");
    // The state and both counts are taken after the read, so whatever the read itself sent is not
    // blamed on the write.
    const std::vector<std::string> before = c.Programs();
    const size_t writes = c.Writes().size();
    const size_t commands = c.Commands().size();

    window.Pivitlaitteelle1Click();
    EXPECT_TRUE(answers.seen.isEmpty()) << answers.seen.join('\n').toStdString();
    EXPECT_EQ(c.Programs(), before);
    const std::vector<std::string> written = c.Writes();
    // Without this the test would also pass if the write command did nothing at all.
    ASSERT_GT(written.size(), writes) << "the rows were written";
    EXPECT_EQ(std::count(written.begin() + static_cast<long>(writes), written.end(), "0.6"), 0)
        << "mode and timer left alone";
    // Only the commands after the mark are searched. A CRES among them would be a restart, which a
    // write with no changed mode must not cause.
    const std::vector<std::string> sent = c.Commands();
    for (size_t i = commands; i < sent.size(); ++i)
        EXPECT_EQ(sent[i].find("CRES"), std::string::npos) << "no restart: " << sent[i];
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(window.programs.programs[i].Changed, 0) << i;
}

// A set opened from a file stays shown when a read finds nothing to take over.
TEST(SchedulerWindow, AReadWithNothingToTakeKeepsTheSetShown) {
    // An empty message means that the expected text is taken from ReadFailureText for old
    // firmware; otherwise the text stands here in full.
    struct Case {
        const char* name;
        const char* scenario;
        QString message;
    };
    const Case cases[] = {
        {"no programs",
         "[Device]\r\nFirmware=VX-310 2.4.0\r\n[Controller]\r\nDeviceId=VX01\r\n"
         "ServiceCode=4826\r\n",
         QStringLiteral("Aikaohjelmat: Aikaohjelmia ei käytössä.")},
        {"firmware 2.2.9",
         "[Device]\r\nFirmware=VX-310 2.2.9\r\n[Controller]\r\nDeviceId=VX01\r\n"
         "ServiceCode=4826\r\n",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig(std::string("scheduler-keep-") + (c.message.isEmpty() ? "old" : "none"));
        rig.copy.writeFile("scenario.ini", c.scenario);
        ASSERT_NO_FATAL_FAILURE(rig.StartController("scenario.ini"));
        ASSERT_NO_FATAL_FAILURE(rig.StartHub());

        FileHeader header;
        SetHeaderDefaults(header);
        TProgramSet set;
        set.count = 1;
        // The only program sits at index 0 but is called Q4. A tab named after its position would
        // say Q1, so the tab check below also shows that the name comes from the program.
        set.programs[0].Id = "Q4";
        set.programs[0].Name = "Valaistus";
        set.programs[0].Type = 2;
        const std::string file = rig.copy.path("kept.tpv");
        std::string error;
        ASSERT_TRUE(WriteTimeProgramFile(file, header, set, &error)) << error;

        Answers answers;
        SchedulerOptions o = Options(rig.copy);
        // Gives the prepared file to any request, so Avaa1Click opens it without a dialog.
        o.fileDialog = [&](bool, const QString&) { return QString::fromStdString(file); };
        TMainForm window(o);
        window.Avaa1Click();
        ASSERT_EQ(window.programs.count, 1);
        // Opening must be silent, so the one message expected below belongs to the read.
        ASSERT_TRUE(answers.seen.isEmpty()) << answers.seen.join('\n').toStdString();

        window.Haelaitteelta1Click();
        QString caption;
        const QString expected =
            c.message.isEmpty()
                ? [&] {
                      // Called in a statement of its own because it also fills the caption. Inside
                      // the joining expression the caption could be read before it was set.
                      const QString text = TMainForm::ReadFailureText(TRANSFER_OLD_FIRMWARE,
                                                                      &caption);
                      return caption + ": " + text;
                  }()
                : c.message;
        EXPECT_EQ(answers.seen, QStringList{expected});
        // The failed read must leave the set, its tab and its file name alone; clearing any of
        // them before the transfer is known to have succeeded would break this.
        EXPECT_EQ(window.programs.count, 1);
        EXPECT_EQ(window.programs.programs[0].Id, "Q4");
        EXPECT_EQ(window.PageControl1->tabText(1), "Q4");
        EXPECT_TRUE(window.PageControl1->isTabVisible(1));
        EXPECT_EQ(window.fileName, QString::fromStdString(file)) << "still the opened file";
    }
}

// The constructor tries the link itself and reports the failure once. A later read tries again and
// must report it again, not stay quiet because the user has been told.
TEST(SchedulerWindow, WithoutAHubSaysSoAtStartAndAgainAtTheNextRead) {
    vxtest::SuiteCopy copy("scheduler-nohub");
    copy.setIni("TimePrograms/VX310Scheduler.INI", "SERVER", "Directory",
                copy.path("missing/VX310Hub"));
    Answers answers;
    TMainForm window(Options(copy));
    EXPECT_EQ(window.linkState, -2);
    // With no hub there is no link object at all, so code that uses link has to look at it or at
    // linkState first.
    EXPECT_EQ(window.link, nullptr);
    const QString message =
        QStringLiteral("Virhe: Serveriä ei löydy. Käynnistä VX310 manager ja yritä uudelleen.");
    EXPECT_EQ(answers.seen, QStringList{message});
    window.Haelaitteelta1Click();
    EXPECT_EQ(answers.seen, (QStringList{message, message}));
    EXPECT_EQ(window.programs.count, 0);
}

// HOST= and LAUNCH= turn the splash off, while LANG= alone leaves it on. The keys count only in
// capitals: "host=pc1" gives neither a host nor a hidden splash.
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
    // Each window made here misses the hub and raises its message from the constructor. The
    // messages are answered but not checked in this test.
    Answers answers;
    SchedulerOptions o = Options(copy);
    TMainForm window(o);
    for (const Case& c : cases) {
        // The arguments are read in the constructor, so every case needs a window of its own, made
        // from a copy of the options.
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

// Reading and writing have their own texts and captions: a missing answer is a "Yhteysvirhe" for a
// read and a "Virhe" for a write. Only the beginning of each text is compared, so its ending may
// change freely.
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
        // For a finished transfer only the empty text matters. The caption in the table is not
        // compared in that case.
        if (start.isEmpty()) {
            EXPECT_TRUE(text.isEmpty()) << c.result;
            continue;
        }
        EXPECT_TRUE(text.startsWith(start)) << c.result << " " << text.toStdString();
        EXPECT_EQ(caption, QString::fromUtf8(c.caption)) << c.result;
    }
}

// Takes a set from the controller through a file and back again, with the file changed in between
// outside the window, and checks on the way that the window is locked while a transfer runs.
TEST(SchedulerWindow, ReadSaveOpenAndWriteReachTheControllerAndNoCommandRunsMeanwhile) {
    Rig rig("scheduler-files-e2e");
    rig.StartController();
    rig.StartHub();
    vxtest::TempFolder folder("scheduler-files-e2e");
    Answers answers;
    SchedulerOptions o = Options(rig.copy);
    // The paths the next file dialogs will return, one for each dialog in order. Push one before
    // every command that asks for a file.
    std::deque<QString> chosen;
    o.fileDialog = [&](bool, const QString&) {
        const QString next = chosen.empty() ? QString() : chosen.front();
        if (!chosen.empty())
            chosen.pop_front();
        return next;
    };
    TMainForm window(o);
    window.show();
    ASSERT_EQ(window.linkState, 1);

    // While the read runs, the window neither closes nor takes a command.
    bool closedDuring = true;
    // The flags start as true and are expected to be false, so the test also fails if the timer
    // does not fire before the checks.
    bool menuDuring = true;
    bool toolsDuring = true;
    // The zero timer fires as soon as events are handled. The read handles them while it waits, so
    // this runs in the middle of the transfer and sees the locked window.
    QTimer::singleShot(0, &window, [&] {
        closedDuring = window.close();
        menuDuring = window.menuBar()->isEnabled();
        toolsDuring = window.ToolBar1->isEnabled();
    });
    window.Haelaitteelta1Click();
    ASSERT_EQ(window.programs.count, 3);
    EXPECT_FALSE(closedDuring);
    EXPECT_FALSE(menuDuring);
    EXPECT_FALSE(toolsDuring);
    // The lock must be lifted when the read ends, and the refused close must not have hidden the
    // window.
    EXPECT_TRUE(window.menuBar()->isEnabled());
    EXPECT_TRUE(window.isVisible());

    const QString saved = QString::fromStdString(folder.file("kohde"));
    // Given without an extension; saving adds .tpv, and the window keeps the full name.
    chosen.push_back(saved);
    window.SaveBtnClick();
    ASSERT_EQ(window.fileName, saved + ".tpv");
    // Read back with the file functions and not through the window, so a fault common to saving
    // and opening in the window can't hide itself.
    TimeProgramFileContents file = ReadTimeProgramFile(folder.file("kohde.tpv"));
    ASSERT_TRUE(file.ok) << file.error;
    EXPECT_EQ(file.set.count, 3);
    EXPECT_EQ(file.set.programs[0].Name, "Ulkovalot");
    EXPECT_EQ(file.set.programs[0].WeekTimes[0], "06:30");
    EXPECT_EQ(file.header.Owner, window.OmistajaEdit->text().toLatin1().toStdString());

    // The file changed elsewhere, opened again and written: the controller holds the file's set.
    file.set.programs[0].WeekTimes[0] = "05:45";
    file.set.programs[1].Mode = 612;
    // The write sends a mode only for a program marked as changed. Without this mark the 612 from
    // the file would stay off the controller.
    file.set.programs[1].Changed = 1;
    std::string error;
    ASSERT_TRUE(WriteTimeProgramFile(folder.file("kohde.tpv"), file.header, file.set, &error))
        << error;
    // Empties the window first, so that the three programs counted after the opening can only be
    // the file's.
    window.Sulje1Click();
    EXPECT_EQ(window.programs.count, 0);
    chosen.push_back(saved + ".tpv");
    window.Avaa1Click();
    ASSERT_EQ(window.programs.count, 3);
    EXPECT_EQ(window.fileName, saved + ".tpv");
    window.Pivitlaitteelle1Click();
    EXPECT_TRUE(answers.seen.isEmpty()) << answers.seen.join('\n').toStdString();
    // Compares the beginning of the row only, time and state; what follows them is not of interest
    // here.
    EXPECT_EQ(rig.State("TimeProgram Q1", "Week1").rfind("05:45 100", 0), 0u)
        << rig.State("TimeProgram Q1", "Week1");
    EXPECT_EQ(rig.State("TimeProgram Q2", "Mode"), "612");
    window.Haelaitteelta1Click();
    EXPECT_EQ(window.programs.programs[0].WeekTimes[0], "05:45");
    EXPECT_TRUE(window.fileName.isEmpty()) << "a read set belongs to no file";
}

// The answer given in the slave question belongs to the set: it serves every later transfer until
// the set is closed. The demonstration controller answers only at address 0, so the outcome of a
// transfer tells which address was used.
TEST(SchedulerWindow, TheSlaveQuestionIsAskedOnceAndItsAnswerKept) {
    Rig rig("scheduler-slave");
    rig.StartController();
    rig.StartHub();
    Answers answers;
    SlaveAnswers slave;
    SchedulerOptions o = Options(rig.copy);
    // Passed through a lambda, because std::function would keep its own copy of slave and the
    // count read below would stay at 0.
    o.runDialog = [&](QDialog& d) { return slave(d); };
    TMainForm window(o);
    ASSERT_EQ(window.linkState, 1);
    window.Haelaitteelta1Click();
    ASSERT_EQ(window.programs.count, 3) << answers.seen.join('\n').toStdString();
    EXPECT_EQ(slave.asked, 0) << "a master is not asked";

    // A slave reached straight, not through the master: bus address 0 at every transfer,
    // although the spin box says 1. The demonstration controller has no device at 1.
    window.SlaveRB->click();
    EXPECT_EQ(window.EditLaiteosoite->value(), 1);
    slave.viaMaster = false;
    window.Pivitlaitteelle1Click();
    EXPECT_EQ(slave.asked, 1);
    // The second write must use the kept answer, so the count stays at 1.
    window.Pivitlaitteelle1Click();
    EXPECT_EQ(slave.asked, 1);
    EXPECT_EQ(window.header.BusAddress, 0);
    EXPECT_TRUE(answers.seen.isEmpty()) << answers.seen.join('\n').toStdString();
    // Even with 1 put into the spin box again the read succeeds, which shows that the kept answer
    // decides the address and not the box.
    window.EditLaiteosoite->setValue(1);
    window.Haelaitteelta1Click();
    EXPECT_EQ(slave.asked, 1);
    EXPECT_EQ(window.programs.count, 3);
    EXPECT_TRUE(answers.seen.isEmpty()) << answers.seen.join('\n').toStdString();

    // "Sulje aikaohjelmat" asks again; through the master goes to bus address 1, where nothing
    // answers, and the set shown stays.
    window.Sulje1Click();
    // Closing the set has also dropped the choice of a slave, so it is made again before the read.
    window.SlaveRB->click();
    slave.viaMaster = true;
    window.Haelaitteelta1Click();
    EXPECT_EQ(slave.asked, 2);
    EXPECT_EQ(window.header.BusAddress, 1);
    // The size is asserted first because the next check takes element 0.
    ASSERT_EQ(answers.seen.size(), 1);
    EXPECT_TRUE(answers.seen[0].startsWith("Yhteysvirhe: Laite ei vastaa."))
        << answers.seen[0].toStdString();
    EXPECT_EQ(window.programs.count, 0);
}

// Differs from the slave role, where a read asks as well: here the read goes out without a
// question, and the first write asks for the way. The second write uses the answer already given.
TEST(SchedulerWindow, AModbusDeviceIsAskedOnlyWhenWriting) {
    Rig rig("scheduler-vxnet");
    rig.StartController();
    rig.StartHub();
    Answers answers;
    SlaveAnswers slave;
    slave.viaMaster = false;
    SchedulerOptions o = Options(rig.copy);
    o.runDialog = [&](QDialog& d) { return slave(d); };
    TMainForm window(o);
    window.CBVXnetDev->click();
    window.Haelaitteelta1Click();
    EXPECT_EQ(slave.asked, 0);
    ASSERT_EQ(window.programs.count, 3) << answers.seen.join('\n').toStdString();
    // The read's header shows a slave role: the device is chosen again as the user would.
    window.CBVXnetDev->click();
    window.Pivitlaitteelle1Click();
    EXPECT_EQ(slave.asked, 1);
    window.Pivitlaitteelle1Click();
    EXPECT_EQ(slave.asked, 1);
    EXPECT_TRUE(answers.seen.isEmpty()) << answers.seen.join('\n').toStdString();
}

// A window that found no hub is not stuck with that: the read makes a new attempt at the link
// before it transfers.
TEST(SchedulerWindow, AHubStartedAfterTheWindowIsFoundAtTheNextRead) {
    Rig rig("scheduler-late-hub");
    // Keeps the window from starting a hub of its own, which would be in the way of the one the
    // rig starts later.
    rig.copy.setIni("TimePrograms/VX310Scheduler.INI", "SERVER", "Directory",
                    rig.copy.path("missing/VX310Hub"));
    Answers answers;
    TMainForm window(Options(rig.copy));
    EXPECT_EQ(window.linkState, -2);
    ASSERT_EQ(answers.seen.size(), 1);
    rig.StartController();
    rig.StartHub();
    window.Haelaitteelta1Click();
    EXPECT_EQ(window.linkState, 1);
    EXPECT_EQ(window.programs.count, 3);
    // Still the one message from the start. The late read found the hub and had nothing to report.
    EXPECT_EQ(answers.seen.size(), 1) << answers.seen.join('\n').toStdString();
}

// Here the hub answers from the beginning but has no device. The window keeps the link with state
// 0, unlike the -2 and missing link when there is no hub, and the next read has to renew it.
TEST(SchedulerWindow, ALinkWhoseDeviceDidNotConnectIsRenewedAtTheNextRead) {
    Rig rig("scheduler-late-device");
    rig.com = 77;
    // The hub's port must be the number given to the rig, or the controller started later would
    // come up on a port the hub does not look at.
    rig.copy.setIni("VX310Hub.INI", "CONNECTION SETUPS", "Com", "77");
    // No wait, because no controller runs yet and the probing would only use up its tries and
    // fail.
    rig.StartHub(false);
    Answers answers;
    TMainForm window(Options(rig.copy));
    ASSERT_NE(window.link, nullptr) << "the hub answers";
    EXPECT_EQ(window.linkState, 0) << "no controller on the hub's port yet";
    rig.StartController();
    window.Haelaitteelta1Click();
    EXPECT_EQ(window.linkState, 1);
    EXPECT_EQ(window.programs.count, 3);
    EXPECT_TRUE(answers.seen.isEmpty()) << answers.seen.join('\n').toStdString();
}

TEST(SchedulerWindow, AFailedPortChangeSaysSoAndTheNextReadRenewsTheLink) {
    Rig rig("scheduler-port-failed");
    rig.StartController();
    rig.StartHub();
    Answers answers;
    SlaveAnswers dialogs;
    // Accepts the settings as they are shown; pressing OK is enough to make the window send the
    // port to the hub.
    dialogs.settings = [](TSettingsForm& f) { f.ButtonOK->click(); };
    SchedulerOptions o = Options(rig.copy);
    o.runDialog = [&](QDialog& d) { return dialogs(d); };
    o.listPorts = [] { return QList<ComPort>{{"COM1", ""}}; };
    TMainForm window(o);
    ASSERT_EQ(window.linkState, 1);
    // The hub goes away under the window.
    rig.hub.stop();
    window.Yhteysasetukset1Click();
    EXPECT_EQ(answers.seen, QStringList{"Virhe: Com-portin vaihtaminen ei onnistunut"});
    // The broken link is marked with -1, which makes the next read connect anew and not go on with
    // the old connection.
    EXPECT_EQ(window.linkState, -1);
    // Cleared so that the last check speaks of the read alone and not of the message just
    // expected.
    answers.seen.clear();
    rig.StartHub();
    window.Haelaitteelta1Click();
    EXPECT_EQ(window.linkState, 1);
    EXPECT_EQ(window.programs.count, 3);
    EXPECT_TRUE(answers.seen.isEmpty()) << answers.seen.join('\n').toStdString();
}

// Goes through cancel, OK with an empty list and OK with a new port, in that order. The first two
// must leave the hub on port 1, so the change to 73 in the last step has a known starting point.
TEST(SchedulerWindow, ConnectionSettingsWriteTheChosenPortToTheHub) {
    Rig rig("scheduler-settings");
    rig.StartController();
    rig.StartHub();
    Answers answers;
    SlaveAnswers dialogs;
    QList<ComPort> ports = {{"COM1", "/dev/pts/1"}, {"COM73", "/dev/pts/73"}};
    SchedulerOptions o = Options(rig.copy);
    o.runDialog = [&](QDialog& d) { return dialogs(d); };
    // Looks up the list at each opening of the dialog, so a step can exchange the ports without a
    // new window.
    o.listPorts = [&] { return ports; };
    TMainForm window(o);
    ASSERT_EQ(window.linkState, 1);
    int shownCom = -1;
    bool wayEnabled = true;
    // COM73: a port with no device behind it, not even a /dev/ttyS one.
    struct Step {
        QList<ComPort> ports;
        const char* pick; // empty: keep
        bool ok;
        int hubCom; // afterwards
    } steps[] = {
        {{{"COM1", ""}, {"COM73", ""}}, "COM73", false, 1}, // Peruuta
        {{}, "", true, 1},                                  // no port listed
        {{{"COM1", ""}, {"COM73", ""}}, "COM73", true, 73},
    };
    for (const Step& step : steps) {
        ports = step.ports;
        dialogs.settings = [&](TSettingsForm& f) {
            // Read before the step picks anything, so this is the port the dialog chose by itself.
            // "COM1" gives the number 1.
            shownCom = TSettingsForm::ComNameToNumber(f.ComPort->currentText());
            wayEnabled = f.YhteystapaRG->isEnabled();
            // With an empty pick the box is left alone, which the step without ports needs, as
            // there is no entry to choose.
            if (*step.pick)
                f.ComPort->setCurrentIndex(f.ComPort->findText(QString::fromLatin1(step.pick)));
            (step.ok ? f.ButtonOK : f.ButtonPeruuta)->click();
        };
        window.Yhteysasetukset1Click();
        // Asked through the link and not from the window's settings, so it tells what the hub took
        // over.
        EXPECT_EQ(window.link->GetComPort(), step.hubCom);
    }
    // The value is from the last step, whose dialog opened while the hub was still on port 1.
    EXPECT_EQ(shownCom, 1) << "the hub's port is preselected";
    EXPECT_FALSE(wayEnabled) << "a master has one way";
    EXPECT_EQ(window.settings.ComPort, 73);
    EXPECT_TRUE(answers.seen.isEmpty()) << answers.seen.join('\n').toStdString();
}

} // namespace
