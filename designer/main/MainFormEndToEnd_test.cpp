// The designer's main window against the real VX310Hub (started hidden by the window itself),
// kvcom and the simulated controller, all from a private copy of the suite.

#include "designer/connection/TConnectForm.h"
#include "designer/diagram/TImgForm.h"
#include "designer/diagram/TKytk_KaavioForm.h"
#include "designer/diagram/TKytk_KuvaForm.h"
#include "designer/main/TMainForm.h"
#include "tests/support/QtTestApplication.h"

#include "platform/MessageAnswers.h"
#include "platform/Profile.h"
#include "platform/ui/MessageBox.h"
#include "tests/support/SimulatorProcess.h"
#include "tests/support/TestFolders.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <csignal>
#include <cstdlib>
#include <deque>
#include <thread>

using namespace designer;
using namespace std::chrono_literals;

namespace {

// The controller's contents before a test: one entity in place 1 and one bus device at address 7.
// Its id and service code are the ones the tests enter, and the word "Vanha" in the names tells
// old data from what a test writes.
const char* const Scenario = "[Controller]\r\n"
                             "ServiceCode=1234\r\n"
                             "DeviceId=AB12\r\n"
                             "OwnerName=Vanha omistaja\r\n"
                             "[Entities]\r\n"
                             "1=VO-09 Vanha=M3F01R3F29\r\n"
                             "[BusDevices]\r\n"
                             "CD34=7 VX-221 Vanha\r\n";

// Builds an entity marked New, the state before it is sent. The tests look for the change to
// OnDevice to see that an entity reached the controller or came from it.
CONFIGSTRING Entity(const char* shortName, const char* longName, const char* code) {
    CONFIGSTRING e;
    e.mark = Mark::New;
    e.shortName = shortName;
    e.longName = QString::fromUtf8(longName);
    e.code = code;
    return e;
}

// Gives each test its own suite copy, a simulated controller and automatic answers to message
// boxes. A test calls Start before it creates the main window, because the window connects and
// reads its settings from that copy.
struct EndToEnd : ::testing::Test {
    // Members are destroyed in reverse order, so the answerer goes before the messages it writes
    // to, and the controller before the folder copy it works in.
    vxtest::SuiteCopy copy{"designer-e2e"};
    vxtest::SimulatorProcess controller;
    std::string statePath;
    std::vector<QString> messages;
    std::unique_ptr<platform::ui::ScopedAnswerer> answerer;
    QTimer sulje; // presses "Sulje" of a connection window that waits for it

    // Writes the scenario, starts the controller on it and then prepares the designer's settings
    // and the answers. The ASSERT inside needs a function that returns void.
    void Start(const std::string& scenario) {
        copy.writeFile("scenario.ini", scenario);
        statePath = copy.path("state.ini");
        vxtest::SimulatorProcessOptions o = vxtest::SimulatorOptionsFor(copy, "scenario.ini");
        o.state = statePath;
        std::string error;
        ASSERT_TRUE(controller.start(o, &error)) << error;
        // The setting has to be in the INI before the main window exists. A test that needs
        // another value changes it between Start and the window.
        copy.setIni("Configurator/VX310Designer.INI", "CONNECTION SETUPS",
                    "Automatic logform close", "1");
        answerer = std::make_unique<platform::ui::ScopedAnswerer>(
            platform::ui::Answerer([this](const platform::ui::MessageRequest& r) {
                // Each text is kept so that a test can check which questions came.
                messages.push_back(r.text);
                // YesNoCancel gets No, YesNo gets Yes, and the rest get OK. The OK also agrees to
                // the OkCancel question of CBMasterDevClick, so a change from master to slave goes
                // through without a user.
                return r.buttons == platform::ui::Buttons::YesNoCancel ? platform::IDNO
                       : r.buttons == platform::ui::Buttons::YesNo     ? platform::IDYES
                                                                       : platform::IDOK;
            }));
        // Runs inside the event loop of a connection window that is waiting for the user. The
        // caption is checked because the same button can carry another text while the conversation
        // lasts.
        QObject::connect(&sulje, &QTimer::timeout, [] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* f = qobject_cast<TConnectForm*>(w);
                    f && f->isVisible() && f->Button1->isVisible() && f->Button1->text() == "Sulje")
                    f->Button1->click();
        });
        sulje.start(50);
    }

    // Points the window at the program path inside the copy, so that it works with the copy's
    // files.
    MainFormOptions Options() const {
        MainFormOptions o;
        o.programPath = QString::fromStdString(copy.program("Configurator/VX310Designer"));
        o.arguments = {o.programPath};
        o.splashWaits = false;
        return o;
    }

    // Reads what the controller holds from its state file. A missing key gives an empty string,
    // which the tests use to show that something was not written.
    std::string State(const std::string& section, const std::string& key) const {
        return platform::GetPrivateProfileString(section, key, "", statePath);
    }

    // The document as a user sets it up for this controller.
    static void SetUpConfiguration(TMainForm& w) {
        // Both values match the DeviceId and ServiceCode of the scenarios.
        w.Doc.device.deviceId = "AB12";
        w.Doc.device.serviceCode = "1234";
        w.Doc.device.ownerName = QString::fromUtf8("Kiinteistö Oy");
        w.Doc.Entities.at(0) = Entity("VO-01", "Ulkovalot", "M1F01R1F29");
        w.Doc.Entities.at(1) = Entity("VO-02", "Lämmitys", "M2F01R2F29");
        w.Doc.PointTables.measure[0].name = "Ulko";
        // Address 7 is the one the scenario gives to CD34, so a write replaces the device's old
        // name. Type 2 appears as VX-221 in the controller's state.
        w.Doc.PointTables.busdevice[7] = {"Pumppu", "CD34", 2};
        // Source address 7 and target address 0 come first, then source NV 18 and target NV 19. In
        // the controller's state this reads 7.18:0.19.
        w.Doc.PointTables.bict[0] = {7, 0, 18, 19, 0};
        w.Doc.alarmFields[0] = {"PALOLAITOS", "+358401111111"};
        // The fields above went straight into the document. The controls must follow, since
        // handlers such as CBMasterDevClick copy the text of a control back into the document.
        w.ShowDocument();
    }
};

// Waits up to about five seconds, 100 rounds of 50 ms, for a process to end. The pid must be a
// real one, because kill takes -1 to mean all processes it may signal.
bool ProcessGone(pid_t pid) {
    for (int i = 0; i < 100; ++i) {
        // Signal 0 delivers nothing and just tests whether the process can be signalled.
        if (::kill(pid, 0) != 0)
            return true;
        std::this_thread::sleep_for(50ms);
    }
    return false;
}

// Writes a configuration, checks it in the controller's state, and reads it back into an empty
// document. Comparing both sides separately keeps an error made alike in writing and reading from
// cancelling itself out.
TEST_F(EndToEnd, WriteAllThenReadAllThroughTheHubStartedHidden) {
    Start(Scenario);
    // Declared outside the inner block because the window must be destroyed before the hub's end
    // can be awaited.
    pid_t hubPid = -1;
    {
        TMainForm w(Options());
        // Stopping here also keeps an unset pid from reaching ProcessGone.
        ASSERT_TRUE(w.Hub.startedHub()) << "the designer should have started the hub";
        hubPid = w.Hub.hubPid();
        EXPECT_EQ(w.ClientId(), "ID01");
        EXPECT_EQ(w.ComNumber, 1);
        SetUpConfiguration(w);

        w.ToHwBtnClick();
        for (int slot = 0; slot < 2; ++slot)
            EXPECT_EQ(w.Doc.Entities.at(slot).mark, Mark::OnDevice) << slot;
        // Place 1 is taken by the scenario's VO-09, so the two new entities land in places 2 and
        // 3.
        EXPECT_EQ(State("Entities", "2"), "VO-01 Ulkovalot=M1F01R1F29");
        // The controller's texts use one byte per letter: \xe4 is the Latin-1 code of "ä", which
        // is two bytes in the UTF-8 literals of the document.
        EXPECT_EQ(State("Entities", "3"), "VO-02 L\xe4mmitys=M2F01R2F29");
        EXPECT_EQ(State("MeasurementNames", "M1"), "Ulko");
        EXPECT_EQ(State("BusDevices", "CD34"), "7 VX-221 Pumppu");
        EXPECT_EQ(State("Transfers", "1"), "7.18:0.19");
        EXPECT_EQ(State("Controller", "OwnerName"), "Kiinteist\xf6 Oy");
        EXPECT_EQ(State("AlarmNumbers", "1"), "PALOLAITOS +358401111111");
        // A complete write sends the bus data too, so nothing of it may be left waiting.
        EXPECT_FALSE(w.Doc.BusChangesPending);

        // A new configuration for the same controller, then everything back from it.
        w.UusiLaite1Click();
        // The new document is empty, so the id and service code are needed again before the
        // controller can be read.
        w.Doc.device.deviceId = "AB12";
        w.Doc.device.serviceCode = "1234";
        w.ShowDocument();
        w.FromHwBtnClick();
        QStringList lines;
        for (int slot = 0; slot < w.Doc.Entities.count(); ++slot) {
            const CONFIGSTRING& e = w.Doc.Entities.at(slot);
            EXPECT_EQ(e.mark, Mark::OnDevice) << slot;
            EXPECT_FALSE(e.code.contains(QChar(0)));
            lines << e.entityLine();
        }
        // The order is that of the controller's places, so the old VO-09 comes first although the
        // document never held it before the read.
        EXPECT_EQ(lines, (QStringList{"VO-09 Vanha=M3F01R3F29", "VO-01 Ulkovalot=M1F01R1F29",
                                      QString::fromUtf8("VO-02 Lämmitys=M2F01R2F29")}));
        EXPECT_EQ(w.Doc.PointTables.busdevice[7].deviceId, "CD34");
        EXPECT_EQ(w.Doc.PointTables.busdevice[7].name, "Pumppu");
        EXPECT_EQ(w.Doc.PointTables.busdevice[7].deviceType, 2);
        EXPECT_EQ(w.Doc.PointTables.bict[0], (Tables::BICT{7, 0, 18, 19, 0}));
        EXPECT_EQ(w.OmistajaEdit->text(), QString::fromUtf8("Kiinteistö Oy"));
        EXPECT_EQ(w.HNNroEdit[0]->text(), "+358401111111");
        EXPECT_EQ(w.LaitetunnusEdit->text(), "AB12");
        // Data read from the controller has not been saved to a file, so the document counts as
        // modified.
        EXPECT_TRUE(w.Doc.Modified);
        EXPECT_EQ(w.ConfigTreeView->topLevelItemCount(), 3);
    }
    // The designer was the hub's last client: the hub it started is ended.
    EXPECT_TRUE(ProcessGone(hubPid));
}

// Reads a controller while the picture window is open and checks that a measurement's name reaches
// both the terminals and the diagram.
TEST_F(EndToEnd, ReadAllWithThePictureWindowShownNamesItsBoxesAndTerminals) {
    // The scenario ends with a line break, so further sections can simply be appended.
    Start(std::string(Scenario) + "[MeasurementNames]\r\nM3=L\xe4mp\xf6\r\n");
    // The factories are shared by the whole process. This object is declared before the main
    // window, so it is destroyed after it, and clearing the factories then keeps the picture
    // window out of later tests.
    struct Installed {
        Installed() { InstallPictureWindow(); }
        ~Installed() { Services() = {}; }
    } installed;
    TMainForm w(Options());
    ASSERT_TRUE(w.Hub.registered());
    // Opens the picture window before the read, so that the names must arrive through a refresh of
    // an open window.
    w.ShowImageBtnClick();
    auto* picture = dynamic_cast<TImgForm*>(w.ImgForm.get());
    ASSERT_NE(picture, nullptr);
    w.Doc.device.deviceId = "AB12";
    w.Doc.device.serviceCode = "1234";
    w.ShowDocument();
    w.FromHwBtnClick();
    // The entity read uses M3, whose name comes with it; M1 is not in use.
    EXPECT_EQ(w.Doc.PointTables.measure[2].name, QString::fromUtf8("Lämpö"));
    const TKytk_KuvaForm& terminals = *picture->Kytk_KuvaForm();
    // Index 2 is M3, as the arrays start from M1 at 0. A caption is a space followed by the name,
    // so the unnamed M1 shows the space alone.
    EXPECT_EQ(terminals.Panel_M[2]->Caption(), QString::fromUtf8(" Lämpö"));
    EXPECT_EQ(terminals.Panel_M[0]->Caption(), " ");
    EXPECT_EQ(terminals.LaitetunnusLbl->text(), "Laitetunnus: AB12");
    const auto& box = picture->Kytk_KaavioForm()->diagram().mSlots[2].box;
    // Stops before the next line would use a missing box.
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->NameLinesSpell(QString::fromUtf8("Lämpö")));
}

TEST_F(EndToEnd, AFailedReadLeavesTheDocumentAsItWas) {
    // After the protection check and a few answers, the controller stops answering.
    Start(std::string(Scenario) + "[Fault silent]\r\nKind=NoAnswer\r\nCommand=read\r\n"
                                  "Variable=252\r\nSkip=4\r\n");
    TMainForm w(Options());
    ASSERT_TRUE(w.Hub.startedHub()) << "a hub of another suite copy answered";
    ASSERT_TRUE(w.Hub.registered());
    SetUpConfiguration(w);
    // One entity is OnDevice and the other New, so a restore that reset the marks to a single
    // value would be noticed.
    w.Doc.Entities.at(0).mark = Mark::OnDevice;
    // A full copy of the document, compared field by field after the failed read.
    const ConfigDocument before = w.Doc;
    w.FromHwBtnClick();
    EXPECT_EQ(w.Doc.Entities.count(), 2);
    // Goes through all slots and not just the two in use, so that an entity left behind by the
    // broken read is found wherever it landed.
    for (int slot = 0; slot < EntityList::Size; ++slot)
        EXPECT_EQ(w.Doc.Entities.at(slot), before.Entities.at(slot)) << slot;
    EXPECT_EQ(w.Doc.device, before.device);
    EXPECT_EQ(w.Doc.PointTables.busdevice[7].name, "Pumppu");
    EXPECT_EQ(w.Doc.PointTables.measure[0].name, "Ulko");
    EXPECT_EQ(w.Doc.alarmFields, before.alarmFields);
    // The control is checked as well, because a document put back without being shown again would
    // leave it out of step.
    EXPECT_EQ(w.OmistajaEdit->text(), QString::fromUtf8("Kiinteistö Oy"));
}

// The document is set up as a master while the controller reports Dip=0. Writing warns about the
// difference but goes through, and reading changes the document to slave.
TEST_F(EndToEnd, DipSwitchOfASlaveWarnsAfterWritingAndSelectsSlaveOnReading) {
    Start("[Controller]\r\nServiceCode=1234\r\nDeviceId=AB12\r\nDip=0\r\n");
    TMainForm w(Options());
    ASSERT_TRUE(w.Hub.startedHub()) << "a hub of another suite copy answered";
    SetUpConfiguration(w);
    // Drops texts gathered during the start, so that the count covers the write alone.
    messages.clear();
    w.DevToHwBtnClick();
    int warnings = 0;
    for (const QString& m : messages)
        warnings += m.startsWith(QString::fromUtf8("Olet määrittänyt laitteen ohjelmassa master"));
    // Exactly one: the warning must come, and must not be repeated. The owner name below shows
    // that the data was still written.
    EXPECT_EQ(warnings, 1);
    EXPECT_EQ(State("Controller", "OwnerName"), "Kiinteist\xf6 Oy");

    // Reading follows the switch: slave, after the question that the bus edits go.
    messages.clear();
    w.DevFromHwBtnClick();
    EXPECT_TRUE(w.CBSlaveDev->isChecked());
    EXPECT_EQ(w.Doc.connectType, ConnectType::Slave);
    // Type 0 is an unused entry: the device went with the change to slave.
    EXPECT_EQ(w.Doc.PointTables.busdevice[7].deviceType, 0);
    bool asked = false;
    // The question is the one from CBMasterDevClick. The words looked for stand in the middle of
    // its text, hence contains and not startsWith.
    for (const QString& m : messages)
        asked = asked || m.contains(QString::fromUtf8("Muuttamalla laite slaveksi"));
    EXPECT_TRUE(asked);
}

// Every answer of the controller comes late, so a conversation lasts while the user acts.
const char* const SlowAnswers = "[Fault slow]\r\nKind=Delay\r\nCommand=read\r\n"
                                "Variable=252\r\nMilliseconds=150\r\n";

// Finds the connection window while it is visible. The timers take a null result to mean that no
// conversation is going on.
TConnectForm* ConnectionWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<TConnectForm*>(w); f && f->isVisible())
            return f;
    return nullptr;
}

// What the main window offers the user: a menu command, its shortcut, a toolbar button, a page.
bool CommandsOffered(TMainForm& w) {
    // One enabled command is enough for true, so a false result proves that all of them are off. A
    // true result says little about any single one, which is why a test checks some of them
    // separately afterwards.
    return w.OpenMenu->isEnabled() || w.UusiLaite1->isEnabled() || w.FromHwMenu->isEnabled() ||
           w.LopetaMenu->isEnabled() || w.ToHwBtn->isEnabled() || w.PageControl1->isEnabled() ||
           w.OmistajaEdit->isEnabled();
}

// Acts as a user who keeps trying "Avaa" during a read that fails, and looks at the document while
// the connection window still waits for "Sulje".
TEST_F(EndToEnd, ConversationTurnsTheCommandsOffAndAFailedReadRestoresBeforeSulje) {
    // The device information arrives, then the controller falls silent at the alarm numbers.
    Start(std::string(Scenario) + SlowAnswers +
          "[Fault silent]\r\nKind=NoAnswer\r\nCommand=read\r\nVariable=252\r\nSkip=8\r\n");
    // The window must stay open after the failure, so the automatic close is turned off and the
    // fixture's timer is stopped. The test's own timer presses the button once it has looked.
    copy.setIni("Configurator/VX310Designer.INI", "CONNECTION SETUPS", "Automatic logform close",
                "0");
    sulje.stop();
    TMainForm w(Options());
    ASSERT_TRUE(w.Hub.startedHub()) << "a hub of another suite copy answered";
    SetUpConfiguration(w);
    w.show();
    int fileChoices = 0;
    // Stands in for the file dialog: it counts the calls and returns an empty path, as if the user
    // had cancelled.
    w.ChooseFile = [&](QWidget*, bool) {
        ++fileChoices;
        return QString();
    };
    int ticksWhileTalking = 0;
    int ticksWithCommands = 0;
    bool suljeSeen = false;
    QString ownerAtSulje;
    QString ownerFieldAtSulje;
    // Starts as true so that the check at the end fails if the timer never stored a value.
    bool commandsAtSulje = true;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        TConnectForm* f = ConnectionWindow();
        if (f == nullptr)
            return;
        // Triggering a disabled QAction does nothing, so a file choice is counted just when the
        // command was wrongly left on.
        w.OpenMenu->trigger(); // Ctrl+O or the menu, as a user would try
        if (f->Button1->isVisible() && f->Button1->text() == "Sulje") {
            // The values are taken before the click, because they must be right while the window
            // is still open and not just after it closes.
            suljeSeen = true;
            ownerAtSulje = w.Doc.device.ownerName;
            ownerFieldAtSulje = w.OmistajaEdit->text();
            commandsAtSulje = CommandsOffered(w);
            // Pictures are saved just when this environment variable names a folder.
            if (const char* shot = std::getenv("VX_SCREENSHOT_DIR")) {
                w.grab().save(QString(shot) + "/designer-during-conversation.png");
                f->grab().save(QString(shot) + "/connection-window-failed-read.png");
            }
            f->Button1->click();
            return;
        }
        ++ticksWhileTalking;
        ticksWithCommands += CommandsOffered(w);
    });
    // The timer fires inside the event loop that runs during DevFromHwBtnClick. With answers
    // delayed by 150 ms, a 20 ms interval gives several ticks per answer.
    user.start(20);
    w.DevFromHwBtnClick();
    user.stop();

    // Without a tick during the conversation the two zero counts below would prove nothing.
    EXPECT_GT(ticksWhileTalking, 0) << "the conversation ended before the user could act";
    EXPECT_EQ(ticksWithCommands, 0);
    EXPECT_EQ(fileChoices, 0) << "\"Avaa\" ran in the middle of the conversation";
    ASSERT_TRUE(suljeSeen);
    EXPECT_EQ(ownerAtSulje, QString::fromUtf8("Kiinteistö Oy")) << "restored only after Sulje";
    EXPECT_EQ(ownerFieldAtSulje, QString::fromUtf8("Kiinteistö Oy"));
    EXPECT_FALSE(commandsAtSulje);
    EXPECT_TRUE(CommandsOffered(w)) << "the commands come back with the window's end";
    EXPECT_TRUE(w.OpenMenu->isEnabled());
    EXPECT_TRUE(w.ToHwBtn->isEnabled());
}

// Tries to close the window twice during a write, answering first No and then Yes. The window may
// not close until the conversation has ended, and the entities that remain must not be sent.
TEST_F(EndToEnd, ClosingDuringWriteAllAsksAndEndsTheConversationCleanly) {
    Start(std::string(Scenario) + SlowAnswers);
    TMainForm w(Options());
    ASSERT_TRUE(w.Hub.startedHub()) << "a hub of another suite copy answered";
    SetUpConfiguration(w);
    // Two more entities leave work to be done after the second close, so that an early end of the
    // write can be seen.
    w.Doc.Entities.at(2) = Entity("VO-03", "Piha", "M3F01R3F29");
    w.Doc.Entities.at(3) = Entity("VO-04", "Katos", "M4F01R4F29");
    w.ShowDocument();
    w.show();
    // The answers to the question about the unfinished conversation, used in this order. One is
    // taken per question, so the list must cover each time the question comes.
    std::deque<int> endAnswers = {platform::IDNO, platform::IDYES};
    int endQuestions = 0;
    answerer.reset(); // one answerer at a time
    answerer = std::make_unique<platform::ui::ScopedAnswerer>(
        platform::ui::Answerer([&](const platform::ui::MessageRequest& r) {
            messages.push_back(r.text);
            if (r.text.startsWith(QString::fromUtf8("Yhteys laitteeseen on kesken"))) {
                ++endQuestions;
                const int a = endAnswers.front();
                endAnswers.pop_front();
                return a;
            }
            // A question about saving gets No, which lets the close go on without a file dialog.
            return r.buttons == platform::ui::Buttons::YesNoCancel ? platform::IDNO
                                                                   : platform::IDOK;
        }));
    // The user closes the window once the first entity is sent (and thinks better of it), then
    // again once the second is.
    std::vector<bool> closed;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        TConnectForm* f = ConnectionWindow();
        if (f == nullptr)
            return;
        // Counts the log lines that begin with "Lähetetty"; the line break in front leaves out the
        // word inside a line.
        const int sent = f->LogMemo->toPlainText().count(QStringLiteral("\nL\u00e4hetetty"));
        // The number of closes already tried sets the next goal: the first comes after one sent
        // entity, the second after two, and then no more.
        if (sent >= static_cast<int>(closed.size()) + 1 && closed.size() < 2)
            closed.push_back(w.close());
    });
    user.start(20);
    w.ToHwBtnClick();
    user.stop();

    ASSERT_EQ(closed.size(), 2u);
    // Both calls return false, even the one answered with Yes: that answer just notes the wish to
    // close.
    EXPECT_EQ(closed, (std::vector<bool>{false, false})) << "the window closes after the talk";
    EXPECT_EQ(endQuestions, 2);
    EXPECT_TRUE(w.isVisible()) << "not closed in the middle of the conversation";
    // The postponed close needs the event loop, so events are handled for two seconds or until the
    // window is gone.
    for (int i = 0; i < 200 && w.isVisible(); ++i) {
        QApplication::processEvents();
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_FALSE(w.isVisible()) << "the close asked for is carried out after the conversation";

    // The second entity was the last command: the rest of the write never started, and the
    // device was released.
    EXPECT_EQ(State("Entities", "2"), "VO-01 Ulkovalot=M1F01R1F29");
    EXPECT_EQ(State("Entities", "3"), "VO-02 L\xe4mmitys=M2F01R2F29");
    EXPECT_EQ(State("Entities", "4"), "");
    EXPECT_EQ(State("MeasurementNames", "M1"), "");
    // Still the scenario's name, so the device information was not written after the stop.
    EXPECT_EQ(State("Controller", "OwnerName"), "Vanha omistaja");
    EXPECT_EQ(w.Doc.Entities.at(1).mark, Mark::OnDevice);
    // VO-03 was not sent and must keep its mark, or a later write could take it to be on the
    // device already.
    EXPECT_EQ(w.Doc.Entities.at(2).mark, Mark::New);
    const std::string log = copy.readFile("Configurator/Kv_DCon.log");
    EXPECT_EQ(log.find("VO-03"), std::string::npos) << log;
    // The log must show the link being closed, as an interrupted conversation has to release the
    // controller too.
    EXPECT_NE(log.rfind("kvproto closed"), std::string::npos) << log;
}

// Real boxes: each question of a close during a conversation is the window in front.
TEST_F(EndToEnd, QuestionsOfACloseDuringAConversationAreTheActiveWindow) {
    Start(std::string(Scenario) + SlowAnswers);
    TMainForm w(Options());
    ASSERT_TRUE(w.Hub.startedHub()) << "a hub of another suite copy answered";
    SetUpConfiguration(w);
    // Makes the close ask about saving as well, so that two questions come one after the other.
    w.Doc.Modified = true;
    w.show();
    // Without an answerer the message boxes really open, which this test needs to look at their
    // parent and activation.
    answerer.reset();
    struct Seen {
        QString text;
        bool active = false;
        bool connectionWindowShown = false;
        bool frontWasConnectionWindow = false;
        bool parentIsFront = false;
        bool parentIsMainWindow = false;
    };
    std::vector<Seen> seen;
    // A QPointer turns null if the window is destroyed, so the later comparison cannot touch a
    // deleted window.
    QPointer<QWidget> front; // the window in front before the box came
    bool closeAsked = false;
    QPointer<QMessageBox> waitedFor;
    QElapsedTimer waiting;
    // Two hands: the one that closes the window is held up by the question it brings.
    QTimer hand;
    QObject::connect(&hand, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            // A box can remain for another tick after its button was clicked. Its text tells it
            // from the next question, so it is not recorded twice.
            if (!seen.empty() && seen.back().text == box->text())
                return; // answered, not yet gone
            // The window system's activation arrives a moment after the box shows.
            if (box != waitedFor) {
                waitedFor = box;
                waiting.start();
            }
            // Waits up to three seconds for the box to become active and then records it anyway,
            // so that a box that stays inactive fails a check and does not hang the test.
            if (QApplication::activeWindow() != box && waiting.elapsed() < 3000)
                return;
            // Everything is noted before the click below, which closes the box.
            Seen s;
            s.text = box->text();
            s.active = QApplication::activeWindow() == box;
            s.connectionWindowShown = ConnectionWindow() != nullptr;
            s.frontWasConnectionWindow = qobject_cast<TConnectForm*>(front.data()) != nullptr;
            s.parentIsFront = front != nullptr && box->parentWidget() == front;
            s.parentIsMainWindow = box->parentWidget() == &w;
            seen.push_back(s);
            if (const char* shot = std::getenv("VX_SCREENSHOT_DIR"))
                box->grab().save(QString(shot) + "/question-" + QString::number(seen.size()) +
                                 ".png");
            // Yes ends the conversation, and No to saving lets the window close.
            box->button(box->text().startsWith(QString::fromUtf8("Yhteys laitteeseen"))
                            ? QMessageBox::Yes
                            : QMessageBox::No)
                ->click();
        }
    });
    hand.start(20);
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        // While a box is open, front keeps the window that was active before it, which is the one
        // the box should belong to.
        if (QApplication::activeModalWidget() != nullptr)
            return;
        front = QApplication::activeWindow();
        TConnectForm* f = ConnectionWindow();
        if (f != nullptr && !closeAsked &&
            f->LogMemo->toPlainText().contains(QStringLiteral("\nL\u00e4hetetty"))) {
            // Set before close, which does not return until its question has been answered.
            closeAsked = true;
            w.close();
        }
    });
    user.start(20);
    w.ToHwBtnClick();
    // The save question comes after the conversation, possibly after ToHwBtnClick has returned.
    // Both timers therefore run on through this loop, so that the question still gets its answer.
    for (int i = 0; i < 300 && w.isVisible(); ++i) {
        QApplication::processEvents();
        std::this_thread::sleep_for(10ms);
    }
    user.stop();
    hand.stop();

    // The checks below index both entries, so the test stops here if a question is missing.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_TRUE(seen[0].text.startsWith(QString::fromUtf8("Yhteys laitteeseen on kesken")));
    EXPECT_TRUE(seen[0].connectionWindowShown);
    EXPECT_TRUE(seen[0].active) << "the question is the active window";
    EXPECT_TRUE(seen[0].frontWasConnectionWindow);
    EXPECT_TRUE(seen[0].parentIsFront) << "the box belongs to the window in front";
    EXPECT_EQ(seen[1].text, QString::fromUtf8("Haluatko tallentaa muokatun konfiguraation"));
    EXPECT_TRUE(seen[1].active) << "the save question is the active window";
    // By the second question the connection window is gone, so the main window has to be the
    // parent.
    EXPECT_FALSE(seen[1].connectionWindowShown);
    EXPECT_TRUE(seen[1].parentIsMainWindow);
    EXPECT_FALSE(w.isVisible());
}

// Reads forty entities at the real line speed, where a page of the list takes longer than one poll
// timeout. Each entity must arrive once and in order.
TEST_F(EndToEnd, ReadAllOfFortyEntitiesAt4800BaudWithTheShippedLinkSettings) {
    // The controller's wire timing at the shipped 4800 baud, and KVCOM.INI as shipped: a full
    // list page takes longer on the wire than kvcom's PollTimeOut of 500 ms.
    std::string scenario = "[Serial]\r\nBaud=4800\r\n"
                           "[Controller]\r\nServiceCode=1234\r\nDeviceId=AB12\r\n"
                           "[Entities]\r\n";
    QStringList expected;
    for (int n = 1; n <= 40; ++n) {
        // The number picks the codes, so neighbouring lines differ: 1 gives "VO-01 Rele numero
        // 01=M2F01R2F29" and 40 gives "VO-40 Rele numero 40=M1F01R5F29".
        const QString line = QStringLiteral("VO-%1 Rele numero %1=M%2F01R%3F29")
                                 .arg(n, 2, 10, QChar(u'0'))
                                 .arg(n % 8 + 1)
                                 .arg(n % 6 + 1);
        expected << line;
        scenario += std::to_string(n) + "=" + line.toStdString() + "\r\n";
    }
    Start(scenario);
    // Guards what the test rests on: with a longer timeout in the copied settings, the read would
    // pass without showing anything.
    ASSERT_EQ(
        platform::GetPrivateProfileString("Direct", "PollTimeOut", "", copy.path("KVCOM.INI")),
        "500");
    TMainForm w(Options());
    ASSERT_TRUE(w.Hub.startedHub()) << "a hub of another suite copy answered";
    w.Doc.device.deviceId = "AB12";
    w.Doc.device.serviceCode = "1234";
    w.ShowDocument();
    w.FromHwBtnClick();
    QStringList lines;
    for (int slot = 0; slot < w.Doc.Entities.count(); ++slot) {
        EXPECT_EQ(w.Doc.Entities.at(slot).mark, Mark::OnDevice) << slot;
        lines << w.Doc.Entities.at(slot).entityLine();
    }
    // Joined into one text, a mismatch is printed by line, which shows a lost or repeated entity
    // more clearly than two long lists.
    EXPECT_EQ(lines.join(u'\n').toStdString(), expected.join(u'\n').toStdString());
    EXPECT_EQ(w.LaitetunnusEdit->text(), "AB12");
}

} // namespace
