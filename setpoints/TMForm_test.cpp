// The Tuner's main window under the offscreen platform: the bus-address rules on their own, and
// fetch, edit and send against the real VX310Hub (which the window starts hidden), kvcom and the
// simulated controller.

#include "setpoints/TConnectionSetupForm.h"
#include "setpoints/TLogForm.h"
#include "setpoints/TMForm.h"
#include "setpoints/TRaportForm.h"
#include "setpoints/TTimeSettingsForm.h"

#include "common/ClientConnection.h"
#include "common/HubProtocol.h"

#include "platform/MessageAnswers.h"
#include "platform/Profile.h"
#include "platform/ui/MessageBox.h"
#include "tests/support/PdfText.h"
#include "tests/support/QtTestApplication.h"
#include "tests/support/SimulatorProcess.h"
#include "tests/support/TestFolders.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QPrinter>
#include <QProcess>
#include <QScreen>

#include <csignal>
#include <filesystem>
#include <thread>

using namespace setpoints;

namespace {

// What the simulated controller holds at the start: TK-01 with three settings, VA-01 with one, two
// limits for M1, and relay R1. The counts in the fetch test come from here: two function tabs,
// three rows for TK-01, two measurement rows. R2 is left out on purpose of the test that edits it
// and then finds it in the saved state. The text is Latin-1, so \xE4 is the "ä" of Lämmitys.
const char* const kScenario = "[Controller]\r\nServiceCode=4826\r\nDeviceId=VX01\r\n"
                              "OwnerName=As Oy Koivu\r\nOwnerAddress=Koivukuja 3\r\n"
                              "[Entities]\r\n1=TK-01 L\xE4mmitys=M1F01R1F29\r\n"
                              "2=VA-01 Valot=M2F27R2F29\r\n"
                              "[Settings]\r\nTK-01=T1=21.5C T10=3 TILA=ON\r\nVA-01=VIIVE=30s\r\n"
                              "[AdjustableMeasurements]\r\nM1=ALARAJA=-20C YLARAJA=50C\r\n"
                              "[Relays]\r\nR1=12 1\r\n";

// Each test gets a program folder, a controller and message lists of its own. The order of the
// members matters: they are destroyed from the last to the first, so the answerer, which writes to
// messages, goes before that list, and the controller goes before the folder that holds its
// scenario and state.
struct TunerWindow : ::testing::Test {
    vxtest::SuiteCopy copy{"tuner-window"};
    vxtest::SimulatorProcess controller;
    std::vector<QString> messages;
    std::vector<QString> modalLogs;
    // waysAsked counts how often the window asked for the connection way; way is the answer it
    // gets, 0 to the master, 1 to the slave, -1 for a cancel. The callback reads way when it runs,
    // so a test can change it between two actions of one window.
    int waysAsked = 0;
    int way = 0;
    platform::ui::ScopedAnswerer answerer{[this](const platform::ui::MessageRequest& r) {
        messages.push_back(r.text);
        return platform::IDOK;
    }};

    // Gives a window options that need no user. The callbacks keep a pointer to the fixture, so a
    // window made from them must not outlive the test body. With hub false the window is built
    // without connecting, which is enough for the address, file and report rules.
    TunerOptions Options(bool hub) {
        TunerOptions o;
        // The path lies inside the test's own folder, so the ini file and the hub that the window
        // looks up from it are the copy's and not those of the machine.
        o.programPath = QString::fromStdString(copy.program("Settings/VX310Tuner"));
        o.arguments = {o.programPath};
        o.splashWaits = false;
        o.connectToHub = hub;
        o.connectionWay = [this](int) {
            ++waysAsked;
            return way;
        };
        // Only the text of the log is kept. A device action that goes well shows no modal log
        // here, so the tests read an empty modalLogs as success and look for the reason of a
        // failure in its entries.
        o.modalLog = [this](TLogForm& log) { modalLogs.push_back(log.Lines().text()); };
        return o;
    }
    // The scenario is written before the process starts, because the controller is given its file
    // name at the start. A fatal assertion in a helper ends only the helper, so callers wrap the
    // call in ASSERT_NO_FATAL_FAILURE; otherwise the test would go on without a controller.
    void StartController(const std::string& scenario = kScenario) {
        copy.writeFile("scenario.ini", scenario);
        vxtest::SimulatorProcessOptions o =
            vxtest::SimulatorOptionsFor(copy, "scenario.ini", "state.ini");
        std::string error;
        ASSERT_TRUE(controller.start(o, &error)) << error;
    }
    // Reads a value from the controller's own state file, so an expectation on it tells what
    // arrived at the device, not what the window shows. A missing key reads as an empty string.
    std::string State(const std::string& section, const std::string& key) const {
        return platform::GetPrivateProfileString(section, key, "", copy.path("state.ini"));
    }
};

// Walks one window through the three roles without a hub. A new window acts as Master: address 0,
// no question, the spin control disabled.
TEST_F(TunerWindow, EveryActionTakesItsAddressFromTheRoleTheWayAndTheSpinControl) {
    TMForm w(Options(false));
    int address = -1;
    ASSERT_TRUE(w.ActionBusAddress(&address));
    EXPECT_EQ(address, 0);
    EXPECT_EQ(waysAsked, 0) << "the master is asked nothing";
    EXPECT_FALSE(w.DevAddrUpDown->isEnabled());
    // The address field reads 1 while the action's address is 0, so for Master the address comes
    // from the role and not from this text. Clicking the Master button is what brings the text to
    // 0.
    EXPECT_EQ(w.DevAddrEdit->text(), u"1");
    w.MasterRB->click();
    EXPECT_EQ(w.DevAddrEdit->text(), u"0");

    w.SlaveRB->click();
    EXPECT_TRUE(w.DevAddrUpDown->isEnabled());
    w.DevAddrUpDown->setValue(3);
    EXPECT_EQ(w.DevAddrEdit->text(), u"3");
    ASSERT_TRUE(w.ActionBusAddress(&address));
    EXPECT_EQ(address, 3);
    // The two parts of a slave's address live differently: the answered way is remembered, while
    // the number is read again at each action. Moving 3 to 5 therefore gives 5 with waysAsked
    // still at 1.
    w.DevAddrUpDown->setValue(5);
    ASSERT_TRUE(w.ActionBusAddress(&address));
    EXPECT_EQ(address, 5) << "the spin control counts at every action";
    EXPECT_EQ(waysAsked, 1) << "the way is asked once";

    w.ModbusRB->click();
    ASSERT_TRUE(w.ActionBusAddress(&address));
    EXPECT_EQ(address, 0);
}

// A cancel is not stored as an answer: ActionBusAddress returns false and the next call asks
// again, which makes two questions here. The answer 1 then gives address 0 whatever the spin
// control holds, since the PC is cabled to the slave itself.
TEST_F(TunerWindow, CancelledWayAsksAgainAndAWayToTheSlaveIsAddressZero) {
    TMForm w(Options(false));
    w.SlaveRB->click();
    int address = -1;
    way = -1;
    EXPECT_FALSE(w.ActionBusAddress(&address));
    way = 1;
    ASSERT_TRUE(w.ActionBusAddress(&address));
    EXPECT_EQ(address, 0);
    EXPECT_EQ(waysAsked, 2);
}

TEST_F(TunerWindow, FetchShowsThePagesEditsGoToTheModelAndSendReachesTheController) {
    ASSERT_NO_FATAL_FAILURE(StartController());
    TMForm w(Options(true));
    ASSERT_TRUE(w.Hub.startedHub());
    EXPECT_TRUE(w.HubConnected);
    EXPECT_EQ(w.ClientId(), u"ID01");
    EXPECT_EQ(w.ComPort, 1);
    // The fetch starts from "Modbus / VX-Net", which acts at address 0. Afterwards the role reads
    // as Slave, a role that would normally ask for the way, yet the address must stay 0 and no
    // question may come.
    w.ModbusRB->click();

    w.TuoBtnClick();
    // The streamed text is evaluated only when the expectation fails, so front() is not called on
    // an empty list. The same form is used after the other device actions.
    EXPECT_TRUE(modalLogs.empty()) << modalLogs.front().toStdString();
    EXPECT_EQ(w.OmistajaEdit->text(), u"As Oy Koivu");
    ASSERT_EQ(w.FunctionTabs.size(), 2u);
    EXPECT_TRUE(w.SlaveRB->isChecked()) << "Modbus / VX-Net reads as a slave after a fetch";
    int address = -1;
    ASSERT_TRUE(w.ActionBusAddress(&address));
    EXPECT_EQ(address, 0) << "the next action reaches the device the fetch reached";
    EXPECT_EQ(waysAsked, 0);
    EXPECT_EQ(w.PControl->tabText(w.PControl->indexOf(w.FunctionTabs[0].page)), u"TK-01");
    EXPECT_FALSE(w.PControl->isTabVisible(0)) << "the template stays hidden";
    EXPECT_EQ(w.FunctionTabs[0].label->text(), QString::fromUtf8("TK-01 Lämmitys=M1F01R1F29"));
    QTableWidget* grid = w.FunctionTabs[0].grid;
    ASSERT_EQ(grid->rowCount(), 3);
    EXPECT_EQ(grid->item(0, 2)->text(), QString::fromUtf8("°C"));
    EXPECT_EQ(grid->horizontalHeaderItem(1)->text(), u"Arvo");
    // Only the values are edited; the other columns cannot even be selected.
    EXPECT_TRUE(grid->item(0, 1)->flags() & Qt::ItemIsEditable);
    // Three kinds of column are told apart by their flags: values can be edited, names in the
    // measurement grid can be selected but not edited, and the name columns of the function and
    // relay grids can be neither.
    EXPECT_FALSE(grid->item(0, 0)->flags() & Qt::ItemIsSelectable);
    EXPECT_EQ(w.tsgME->rowCount(), 2);
    EXPECT_TRUE(w.tsgME->item(0, 2)->flags() & Qt::ItemIsEditable);
    EXPECT_FALSE(w.tsgME->item(0, 1)->flags() & Qt::ItemIsEditable);
    EXPECT_TRUE(w.tsgME->item(0, 1)->flags() & Qt::ItemIsSelectable);
    EXPECT_EQ(w.RelaySG->item(0, 1)->text(), u"12");
    EXPECT_FALSE(w.RelaySG->item(0, 0)->flags() & Qt::ItemIsSelectable);

    // Setting an item's text makes the table report a change just as typing does, so the edits
    // reach the model without any further call. Row 1 of the relay grid is R2, since the rows
    // count from 0.
    grid->item(0, 1)->setText("18");
    w.tsgME->item(1, 2)->setText("55");
    w.RelaySG->item(1, 1)->setText("1.5");
    // One bad value stops the whole send. The delay 1.5 of R2 is refused with a message, and the
    // valid edits 18 and 55 stay unsent too, so the values are checked before the first write to
    // the controller.
    w.VieBtnClick();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].startsWith(u"Rele R2")) << messages[0].toStdString();
    EXPECT_EQ(State("Settings", "TK-01"), "T1=21.5C T10=3 TILA=ON") << "nothing was sent";

    // "20 s" is accepted and arrives as "20 0": the unit is dropped, and the inversion is written
    // as 0 although R2 had no entry before.
    w.RelaySG->item(1, 1)->setText("20 s");
    w.VieBtnClick();
    EXPECT_TRUE(modalLogs.empty()) << modalLogs.front().toStdString();
    // The typed 18 carries no unit, but T1 keeps its C on the way out, and T10 and TILA go back
    // unchanged. The measurement limit does the same, from 50C to 55C.
    EXPECT_EQ(State("Settings", "TK-01"), "T1=18C T10=3 TILA=ON");
    EXPECT_EQ(State("AdjustableMeasurements", "M1"), "ALARAJA=-20C YLARAJA=55C");
    EXPECT_EQ(State("Relays", "R2"), "20 0");
}

// The cell is edited to 30 before the identifier is spoilt, so that a fetch which cleared or
// refilled the pages would show up: the scenario's value is 21.5.
TEST_F(TunerWindow, AWrongIdentifierSendsNothingAndLeavesTheWindowAsItWas) {
    ASSERT_NO_FATAL_FAILURE(StartController());
    TMForm w(Options(true));
    w.TuoBtnClick();
    ASSERT_EQ(w.FunctionTabs.size(), 2u);
    w.FunctionTabs[0].grid->item(0, 1)->setText("30");

    w.LaitetunnusEdit->setText("XX99");
    w.TuoBtnClick();
    ASSERT_EQ(modalLogs.size(), 1u);
    EXPECT_TRUE(modalLogs[0].contains(QString::fromUtf8("Annettu laitetunnus on väärä.")));
    EXPECT_EQ(w.FunctionTabs.size(), 2u);
    EXPECT_EQ(w.FunctionTabs[0].grid->item(0, 1)->text(), u"30");

    // The window still holds 30 at this point. That the state keeps T1=21.5C shows that the send
    // stopped at the identifier and wrote no setting.
    w.VieBtnClick();
    ASSERT_EQ(modalLogs.size(), 2u);
    EXPECT_EQ(State("Settings", "TK-01"), "T1=21.5C T10=3 TILA=ON");
    EXPECT_TRUE(w.TuoBtn->isEnabled()) << "the commands come back after the action";
}

// Nothing is typed into the window here, so its own starting identifier and service code have to
// match the demonstration controller. The fetched data is then sent back unedited, which means
// that each value the fetch shows must also pass the checks of the send.
TEST_F(TunerWindow, TheDemonstrationControllerFetchesWithTheIdentifierAndCodeItStartsWith) {
    vxtest::SimulatorProcessOptions o =
        vxtest::SimulatorOptionsFor(copy, "DemoController.ini"); // as ./run gives it
    std::string error;
    ASSERT_TRUE(controller.start(o, &error)) << error;
    TMForm w(Options(true));
    w.TuoBtnClick();
    EXPECT_TRUE(modalLogs.empty()) << modalLogs.front().toStdString();
    EXPECT_EQ(w.FunctionTabs.size(), 13u);
    EXPECT_GE(w.tsgME->rowCount(), 5);
    EXPECT_EQ(w.RelaySG->item(5, 1)->text(), u"120");
    w.VieBtnClick();
    EXPECT_TRUE(modalLogs.empty()) << modalLogs.front().toStdString();
}

// Checks the column widths at two window sizes: at the default one the contents must fit, and at a
// wide one the columns must also have their fixed shares.
TEST_F(TunerWindow, MeasurementColumnsShowTheirHeadersAndTheDemonstrationValuesWhole) {
    vxtest::SimulatorProcessOptions o = vxtest::SimulatorOptionsFor(copy, "DemoController.ini");
    std::string error;
    ASSERT_TRUE(controller.start(o, &error)) << error;
    TMForm w(Options(true));
    // The window has to be shown and the measurements page brought to the front, because a page
    // that is not visible need not have had its layout and resize handling, on which the column
    // widths depend.
    w.show();
    w.TuoBtnClick();
    ASSERT_TRUE(modalLogs.empty()) << modalLogs.front().toStdString();
    w.PageControl1->setCurrentWidget(w.MittauksetPage);
    QTableWidget* grid = w.tsgME;
    const QFontMetrics metrics(grid->font());
    auto fitsWhole = [&](const char* where) {
        // Resize events may still be waiting in the queue, so they are handled before a width is
        // read.
        QApplication::processEvents();
        for (int c = 0; c < grid->columnCount(); ++c) {
            const QString header = grid->horizontalHeaderItem(c)->text();
            EXPECT_GE(grid->columnWidth(c), grid->horizontalHeader()->sectionSizeHint(c))
                << where << ": " << header.toStdString();
            for (int r = 0; r < grid->rowCount(); ++r) {
                const QTableWidgetItem* item = grid->item(r, c);
                if (!item)
                    continue;
                // The six extra pixels leave room for the cell's margins, so a text that is
                // exactly as wide as its column counts as too wide.
                EXPECT_GE(grid->columnWidth(c), metrics.horizontalAdvance(item->text()) + 6)
                    << where << ": " << item->text().toStdString();
            }
        }
    };
    EXPECT_EQ(w.width(), 380) << "the default width";
    fitsWhole("default");
    // Where the window gives room, the columns keep their shares: half and three sixths.
    w.resize(900, w.height());
    fitsWhole("wide");
    // The shares are taken from the width inside the frame, in whole pixels. An inner width of 860
    // gives 860 / 2 - 2 = 428 for the first column and 860 / 6 - 1 = 142 for the second.
    const int inner = grid->width() - 2 * grid->frameWidth();
    EXPECT_EQ(grid->columnWidth(0), inner / 2 - 2);
    EXPECT_EQ(grid->columnWidth(1), inner / 6 - 1);
}

// A fetch is shown whole or not at all: the owner and the functions stay empty too, although the
// loss is in the measurements. The fault is placed by counting reads, so a change in the number of
// reads that come before the measurements moves it to another part of the fetch.
TEST_F(TunerWindow, AFetchThatLostAnExchangeIsNotShown) {
    // The answers to the measurements' first part are lost, four reads in a row: the passes and
    // the unlocks cannot bring it back.
    ASSERT_NO_FATAL_FAILURE(StartController(std::string(kScenario) +
                                            "[Fault lost]\r\nKind=NoAnswer\r\nVariable=252\r\n"
                                            "Command=read\r\nSkip=11\r\nCount=4\r\n"));
    TMForm w(Options(true));
    w.TuoBtnClick();
    ASSERT_EQ(modalLogs.size(), 1u);
    EXPECT_TRUE(modalLogs[0].contains(u"Asetusarvoja ei voida hakea."))
        << modalLogs[0].toStdString();
    EXPECT_TRUE(w.FunctionTabs.empty()) << "nothing of the fetch is shown";
    EXPECT_TRUE(w.OmistajaEdit->text().isEmpty());
}

// Each row gives the arguments, then whether the splash is wanted, the host and the language
// number. The rows show that names and values ignore case for LANG and LAUNCH, that the order is
// free, and that launch=manager turns the splash off.
TEST_F(TunerWindow, CommandLine) {
    const struct {
        QStringList arguments;
        bool splash;
        const char* host;
        int language;
    } table[] = {
        {{"p"}, true, "", 0},
        {{"p", "HOST=pc1"}, true, "", 0}, // fewer than two arguments: none is read
        {{"p", "HOST=pc1", "LANG=SWE", "LAUNCH=Manager"}, false, "pc1", 2},
        {{"p", "lang=eng", "host=srv"}, true, "srv", 1},
        // An empty host stops the scan: no splash, and what follows is not read.
        {{"p", "host=", "lang=eng"}, false, "", 0},
    };
    for (const auto& row : table) {
        TunerOptions o = Options(false);
        o.arguments = row.arguments;
        // The constructor has already parsed the arguments, so host and language are checked
        // straight away. It does not hand out the splash answer, so both fields are put back to
        // their starting values and the line is parsed once more for its return value.
        TMForm w(o);
        EXPECT_EQ(w.Host, QString::fromLatin1(row.host)) << row.arguments.join(' ').toStdString();
        EXPECT_EQ(w.Language, row.language) << row.arguments.join(' ').toStdString();
        w.Host.clear();
        w.Language = 0;
        EXPECT_EQ(w.ParseCommandLine(), row.splash) << row.arguments.join(' ').toStdString();
    }
}

// Waits for a process to end, for up to 200 x 50 ms = 10 seconds. Signal 0 delivers nothing and
// only tests whether the process can be reached. One that has ended but has not been collected by
// its parent still counts as present.
bool ProcessGone(pid_t pid) {
    for (int i = 0; i < 200; ++i) {
        if (::kill(pid, 0) != 0)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// The inner block destroys the window before the wait begins. The process number is copied out
// first, because the session that knows it goes with the window.
TEST_F(TunerWindow, AHubTheWindowStartedEndsWithIt) {
    pid_t hub = -1;
    {
        TMForm w(Options(true));
        ASSERT_TRUE(w.Hub.startedHub());
        hub = w.Hub.hubPid();
        EXPECT_TRUE(w.Timer1->isActive());
        EXPECT_TRUE(messages.empty());
    }
    EXPECT_TRUE(ProcessGone(hub)) << "it read no client left and was ended";
}

TEST_F(TunerWindow, NoHubSaysServerNotFoundInEveryLanguage) {
    // The ini names a hub program that does not exist, so the window can neither find a hub nor
    // start one. Two arguments follow the program path because a shorter command line is not read,
    // and the language would then stay at its default.
    copy.setIni("Settings/VX310Tuner.INI", "PROGRAM SETUPS", "Server",
                copy.path("missing/VX310Hub"));
    TunerOptions o = Options(true);
    o.arguments = {o.programPath, "lang=eng", "launch=manager"};
    TMForm w(o);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], u"Server not found");
    EXPECT_FALSE(w.HubConnected);
    EXPECT_FALSE(w.Timer1->isActive());
}

} // namespace

namespace {

TEST_F(TunerWindow, OpensAndSavesSetpointFilesLeavingTheWindowAsItWasOnABadFile) {
    // The literal is split after \xB0 because a hex escape takes in all the hex digits that
    // follow: joined to the C it would be one escape and not a degree sign and a letter. In the
    // file a backslash separates name, value and unit, so T1\21.5\°C gives the value 21.5.
    const std::string sev = "; KELVO VX-310 - SETTINGS\r\n\r\n[DEVICE INFO]\r\nDevice ID = VX07\r\n"
                            "Service Code = 1111\r\nAddress = 3\r\nOwner = Oy Ab\r\n"
                            "Owner Address = Tie 2\r\n\r\n[CONFIG]\r\nTK-01 L\xE4mmitys=M1F01\r\n"
                            "\r\n[SETTINGS]\r\nTK-01 = T1\\21.5\\\xB0"
                            "C\r\n\r\n"
                            "[MEASUREMENTS]\r\nM1 = ALARAJA\\-20\\C\r\n\r\n[RELAYS]\r\n"
                            "R1_DELAY = 12\r\nR1_INV = 1\r\n";
    copy.writeFile("a.SEV", sev);
    copy.writeFile("bad.SEV", "not a setpoint file\r\n");
    QString answer;
    std::vector<bool> asked;
    TunerOptions o = Options(false);
    // The answer is captured by reference, so the test can choose another path before each click.
    // The recorded flags tell whether an open or a save dialog was asked for.
    o.fileDialog = [&](bool save, const QString&) {
        asked.push_back(save);
        return answer;
    };
    TMForm w(o);
    answer = QString::fromStdString(copy.path("a.SEV"));
    w.OpenBtnClick();
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(w.LaitetunnusEdit->text(), u"VX07");
    EXPECT_EQ(w.HuoltokoodiEdit->text(), u"1111");
    // The file holds only an address, no role: address 3 selects Slave and sets the spin control
    // to 3.
    EXPECT_TRUE(w.SlaveRB->isChecked());
    EXPECT_EQ(w.DevAddrUpDown->value(), 3);
    EXPECT_EQ(w.OmistajaEdit->text(), u"Oy Ab");
    ASSERT_EQ(w.FunctionTabs.size(), 1u);
    EXPECT_EQ(w.FunctionTabs[0].grid->item(0, 1)->text(), u"21.5");
    EXPECT_EQ(w.tsgME->item(0, 1)->text(), u"ALARAJA");
    EXPECT_EQ(w.RelaySG->item(0, 1)->text(), u"12");

    answer = QString::fromStdString(copy.path("bad.SEV"));
    // A file that cannot be read as setpoints is refused before the window changes. The file name
    // stays with the first file as well, so a later "Tallenna" does not write over the bad one.
    w.OpenBtnClick();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].contains(answer)) << messages[0].toStdString();
    EXPECT_EQ(w.LaitetunnusEdit->text(), u"VX07") << "the window is left as it was";
    EXPECT_EQ(w.FunctionTabs.size(), 1u);
    EXPECT_EQ(w.FileName, QString::fromStdString(copy.path("a.SEV")));

    // "Tallenna" saves under the opened name without asking; the text is the file's again.
    asked.clear();
    w.Tallenna1Click();
    EXPECT_TRUE(asked.empty());
    const std::string saved = vxtest::readFile(copy.path("a.SEV"));
    EXPECT_NE(saved.find("Address = 3\r\nOwner = Oy Ab\r\n"), std::string::npos);
    EXPECT_NE(saved.find("TK-01 = T1\\21.5\\\xB0"
                         "C\r\n"),
              std::string::npos);
    // The opened file has only R1, yet the save also writes a line for R2 with an empty delay.
    EXPECT_NE(saved.find("R1_DELAY = 12\r\nR1_INV = 1\r\nR2_DELAY = \r\n"), std::string::npos);

    // "Tallenna nimellä" asks, and appends the extension.
    answer = QString::fromStdString(copy.path("uusi"));
    w.TallennaNimell1Click();
    EXPECT_EQ(asked, std::vector<bool>{true});
    EXPECT_EQ(w.FileName, answer + ".SEV");
    const std::string again = vxtest::readFile(copy.path("uusi.SEV"));
    // The two files are compared from the device section on, so the lines above it are free to
    // differ.
    EXPECT_EQ(again.substr(again.find("[DEVICE INFO]")), saved.substr(saved.find("[DEVICE INFO]")));

    // A save that cannot be written says so and forgets the name.
    w.FileName = QString::fromStdString(copy.path("no/such/folder/x.SEV"));
    messages.clear();
    w.Tallenna1Click();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].startsWith(u"Tiedostoa ei voinut tallentaa!"));
    EXPECT_TRUE(w.FileName.isEmpty());
}

} // namespace

namespace {

TEST_F(TunerWindow, ClockIsReadAndSetThroughTheHubAndLeavesAnotherClientsLinkOpen) {
    std::string scenario = kScenario;
    // The line is put in front of ServiceCode so that it falls inside the [Controller] section.
    // The controller's clock then starts from a known time.
    scenario.insert(scenario.find("ServiceCode"), "Clock=07.03.2026 09:05\r\n");
    ASSERT_NO_FATAL_FAILURE(StartController(scenario));
    // The dialog callback runs whatever is in this list when the clock dialog opens, so the test
    // replaces the list before each opening.
    std::vector<std::function<void(TTimeSettingsForm&)>> steps;
    TunerOptions o = Options(true);
    o.clockDialog = [&](TTimeSettingsForm& f) {
        for (auto& step : steps)
            step(f);
    };
    TMForm w(o);
    ASSERT_TRUE(w.HubConnected);
    // A second client of the same hub with its own open device link. Reading variable 252 through
    // it after each step shows that the dialog, which talks to the same controller, has not closed
    // the link for others.
    TClientConnection other("localhost", copy.hubPort());
    ASSERT_TRUE(other.Connect());
    ASSERT_TRUE(other.DeviceConnect());
    auto otherStillReads = [&] {
        uint8_t buffer[256];
        int length = 0;
        return other.GetSNVT(252, buffer, length);
    };

    steps = {[&](TTimeSettingsForm& f) {
        f.GetButtonClick();
        EXPECT_EQ(f.DateEdit->text(), u"07.03.2026");
        // The controller's clock runs on during the test, so the next minute is accepted too.
        EXPECT_TRUE(f.TimeEdit->text() == u"09:05" || f.TimeEdit->text() == u"09:06")
            << f.TimeEdit->text().toStdString();
        EXPECT_EQ(f.StatusBar1->currentMessage(), u"Kellonaika haettu");
        EXPECT_TRUE(otherStillReads()) << "after Hae";

        f.DateEdit->setText("24.12.2026");
        f.TimeEdit->setText("18:30");
        f.SetButtonClick();
        EXPECT_EQ(f.StatusBar1->currentMessage(), u"Kellonaika viety laitteelle");
        EXPECT_TRUE(otherStillReads()) << "after Vie";
        // The field is emptied so that the date seen afterwards can only have come from the
        // controller, which proves that the earlier set arrived.
        f.DateEdit->clear();
        f.GetButtonClick();
        EXPECT_EQ(f.DateEdit->text(), u"24.12.2026");

        // The 31st of February does not exist. The set fails with a message, counted after the
        // dialog has closed, and the status line is emptied so that the text of the earlier
        // success does not remain.
        f.DateEdit->setText("31.02.2026");
        f.SetButtonClick();
        EXPECT_TRUE(f.StatusBar1->currentMessage().isEmpty());
    }};
    w.Kelloaika1Click();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], u"Ajan vieminen laitteelle ei onnistunut");
    EXPECT_TRUE(otherStillReads()) << "after the dialog";

    // A refused identifier: the message, and the fields as they were.
    messages.clear();
    w.LaitetunnusEdit->setText("XX99");
    steps = {[&](TTimeSettingsForm& f) {
        f.DateEdit->setText("01.01.2026");
        f.GetButtonClick();
        EXPECT_EQ(f.DateEdit->text(), u"01.01.2026");
        f.SetButtonClick();
    }};
    w.Kelloaika1Click();
    // One message for the read and one for the set. The read also has to leave the typed date
    // alone.
    EXPECT_EQ(messages, (std::vector<QString>{"Tarkista laitetunnus", "Tarkista laitetunnus"}));
    EXPECT_TRUE(otherStillReads());
    other.DeviceDisconnect();

    // No controller answers: nothing is filled in and nothing reads as done.
    messages.clear();
    w.LaitetunnusEdit->setText("VX01");
    controller.stop();
    steps = {[&](TTimeSettingsForm& f) {
        f.DateEdit->setText("01.01.2026");
        f.GetButtonClick();
        EXPECT_EQ(f.DateEdit->text(), u"01.01.2026");
        // With the controller stopped the exact status text is left open; it must only not be one
        // of the two that report success.
        EXPECT_NE(f.StatusBar1->currentMessage(), u"Kellonaika haettu");
        f.SetButtonClick();
        EXPECT_NE(f.StatusBar1->currentMessage(), u"Kellonaika viety laitteelle");
    }};
    w.Kelloaika1Click();
}

// The copy's device folder with links COM10, COM3 and COM1, and no other serial device.
std::function<std::vector<platform::SerialPortInfo>()> LinkedPorts(const vxtest::SuiteCopy& copy) {
    namespace fs = std::filesystem;
    // This folder stays empty and stands in for both system folders, which keeps the machine's own
    // serial ports out of the list.
    fs::create_directories(copy.path("nodev"));
    // The links are made in falling order, and sorting them as text would give COM1, COM10, COM3.
    // Only sorting by number gives the COM1, COM3, COM10 that the dialog test expects.
    for (const char* name : {"COM10", "COM3", "COM1"}) {
        copy.writeFile(std::string("ports/") + name, "");
        fs::create_symlink(copy.path(std::string("ports/") + name), copy.devices() + "/" + name);
    }
    platform::SerialPortsFolders folders;
    folders.deviceFolder = copy.devices();
    folders.devFolder = copy.path("nodev");
    folders.sysTtyFolder = copy.path("nodev");
    // The folders are copied into the function, so it stays usable after this one has returned.
    return [folders] { return platform::ListSerialPorts(folders); };
}

TEST_F(TunerWindow, ConnectionSettingsOfferThePortsInOrderAndOkMovesTheHub) {
    // Set before the window is made, because the window starts the hub, which takes its port from
    // this file.
    copy.setIni("VX310Hub.INI", "CONNECTION SETUPS", "Com", "3");
    TunerOptions o = Options(true);
    o.listPorts = LinkedPorts(copy);
    std::function<void(TConnectionSetupForm&)> step;
    o.connectionSetupDialog = [&](TConnectionSetupForm& f) { step(f); };
    int preselected = -1;
    // Replaces the fixture's answer: it notes which way was preselected and always answers 0, to
    // the master. waysAsked does not count in this test.
    o.connectionWay = [&](int offered) {
        preselected = offered;
        return 0;
    };
    TMForm w(o);
    ASSERT_TRUE(w.HubConnected);
    ASSERT_TRUE(w.Yhteysasetukset1->isEnabled());
    TClientConnection other("localhost", copy.hubPort());
    ASSERT_TRUE(other.Connect());
    // Asks the hub itself over the second connection, so the result does not depend on what the
    // window believes the port to be.
    auto hubCom = [&] {
        std::string com;
        EXPECT_TRUE(other.GetDATA(COM_PORT, com));
        return com;
    };

    // Master: the ports in COM order, the hub's selected, the way fixed; OK moves the hub.
    step = [&](TConnectionSetupForm& f) {
        EXPECT_EQ(f.windowTitle(), u"Yhteysasetukset");
        EXPECT_EQ(f.GroupBox1->title(), u"COM Portti");
        ASSERT_EQ(f.ComCB->count(), 3);
        EXPECT_EQ(f.ComCB->itemText(0),
                  "COM1  (" + QString::fromStdString(copy.path("ports/COM1")) + ")");
        EXPECT_TRUE(f.ComCB->itemText(1).startsWith("COM3  ("));
        EXPECT_TRUE(f.ComCB->itemText(2).startsWith("COM10  ("));
        EXPECT_EQ(f.ComCB->currentIndex(), 1) << "the hub's COM3";
        EXPECT_EQ(f.ComNumber(), 3);
        EXPECT_EQ(f.YhteystapaRG->ItemIndex(), 0);
        EXPECT_FALSE(f.YhteystapaRG->isEnabled());
        f.ComCB->setCurrentIndex(2);
        f.OkBtn->click();
    };
    w.Yhteysasetukset1->trigger();
    EXPECT_EQ(hubCom(), "10");
    EXPECT_EQ(w.ComPort, 10);

    // A slave whose way was never answered is at address 0: "to the slave" is preselected.
    // Peruuta keeps the port but applies the way chosen.
    w.SlaveRB->click();
    step = [&](TConnectionSetupForm& f) {
        EXPECT_EQ(f.ComCB->currentIndex(), 2) << "the hub's COM10";
        EXPECT_TRUE(f.YhteystapaRG->isEnabled());
        EXPECT_EQ(f.YhteystapaRG->ItemIndex(), 1);
        f.YhteystapaRG->Item(0)->click();
        f.ComCB->setCurrentIndex(0);
        f.CancelBtn->click();
    };
    w.Yhteysasetukset1->trigger();
    EXPECT_EQ(hubCom(), "10") << "Peruuta writes no port";
    w.DevAddrUpDown->setValue(4);
    int address = -1;
    // The way chosen in the settings is only a suggestion as long as the question was never
    // answered: it is still asked, with 0 preselected. The answer 0 then makes the spin control's
    // 4 the address.
    ASSERT_TRUE(w.ActionBusAddress(&address));
    EXPECT_EQ(preselected, 0) << "the way of the settings is offered";
    EXPECT_EQ(address, 4);

    // Answered "to the master": offered again so; "to the slave" with OK makes the address 0.
    step = [&](TConnectionSetupForm& f) {
        EXPECT_EQ(f.YhteystapaRG->ItemIndex(), 0);
        f.YhteystapaRG->Item(1)->click();
        f.OkBtn->click();
    };
    w.Yhteysasetukset1->trigger();
    // If the question came again, the callback would answer 0 and the address would be 4. Address
    // 0 shows that the way was already answered and that the settings changed that answer to the
    // slave.
    ASSERT_TRUE(w.ActionBusAddress(&address));
    EXPECT_EQ(address, 0);
    EXPECT_TRUE(messages.empty());
}

// An empty list gives the number 0, which stands for no port. OK must then leave the hub at its
// old port, and this is checked by asking the hub and not the window.
TEST_F(TunerWindow, ConnectionSettingsWithNoPortListedLeaveTheHubsPortAlone) {
    TunerOptions o = Options(true);
    o.listPorts = [] { return std::vector<platform::SerialPortInfo>{}; };
    o.connectionSetupDialog = [](TConnectionSetupForm& f) {
        EXPECT_EQ(f.ComCB->count(), 0);
        EXPECT_EQ(f.ComNumber(), 0);
        f.OkBtn->click();
    };
    TMForm w(o);
    ASSERT_TRUE(w.HubConnected);
    const int before = w.ComPort;
    w.Yhteysasetukset1Click();
    TClientConnection other("localhost", copy.hubPort());
    ASSERT_TRUE(other.Connect());
    std::string com;
    ASSERT_TRUE(other.GetDATA(COM_PORT, com));
    EXPECT_EQ(com, std::to_string(before)) << "never COM0";
    EXPECT_TRUE(messages.empty());
}

// OK picks COM1, but there is no hub to move. The user gets a message and the window's own port
// number stays 0, so it does not claim a port that no hub has taken.
TEST_F(TunerWindow, ConnectionSettingsWithoutAHubSayTheyCouldNotMoveThePort) {
    TunerOptions o = Options(false);
    o.listPorts = LinkedPorts(copy);
    o.connectionSetupDialog = [](TConnectionSetupForm& f) {
        EXPECT_EQ(f.ComCB->currentIndex(), 0) << "no hub's number: the first port";
        f.OkBtn->click();
    };
    TMForm w(o);
    w.Yhteysasetukset1Click();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].startsWith("COM-porttia ei voitu vaihtaa"));
    EXPECT_EQ(w.ComPort, 0);
}

TEST_F(TunerWindow, ReportTogglesFollowsAnOpenedFileWithItsRelaysAndPrintsToPdf) {
    copy.writeFile("a.SEV", "[DEVICE INFO]\r\nDevice ID = VX07\r\nService Code = 1111\r\n"
                            "Address = 3\r\nOwner = Oy Ab\r\n\r\n[CONFIG]\r\n"
                            "TK-01 L\xE4mmitys=M1F01\r\n\r\n[SETTINGS]\r\nTK-01 = T1\\21.5\\C\r\n"
                            "\r\n[MEASUREMENTS]\r\nM1 = ALARAJA\\-20\\C\r\n\r\n[RELAYS]\r\n"
                            "R2_DELAY = 12\r\nR2_INV = 1\r\n");
    TunerOptions o = Options(false);
    o.fileDialog = [&](bool, const QString&) { return QString::fromStdString(copy.path("a.SEV")); };
    TMForm w(o);
    ASSERT_TRUE(w.RaportBtn->isEnabled());
    w.RaportBtn->click();
    ASSERT_NE(w.RaportForm, nullptr);
    EXPECT_TRUE(w.RaportShown);
    EXPECT_TRUE(w.RaportBtn->isChecked());
    EXPECT_TRUE(w.RaportForm->isVisible());
    EXPECT_EQ(w.RaportForm->windowTitle(), u"KELVO VX-310 Asetusarvoraportti");
    EXPECT_EQ(w.RaportForm->size(), QSize(570, 700));
    EXPECT_TRUE(w.RaportForm->ReportEdit->isReadOnly());
    // Without a file or a fetch the report is made from the identifier that the window starts
    // with. The opened file replaces it below without the report being closed.
    EXPECT_TRUE(w.RaportForm->ReportEdit->toPlainText().contains(u"LAITETUNNUS:     VX01"));

    // Opening a file while it is shown: the report is the file's, with the relays it holds.
    w.OpenBtnClick();
    const QString text = w.RaportForm->ReportEdit->toPlainText();
    EXPECT_TRUE(text.contains(QString::fromUtf8("VÄYLÄOSOITE:     3"))) << text.toStdString();
    EXPECT_TRUE(text.contains(
        QString::fromUtf8("\t\tRele R2:\n\t\tPäästöhidastus = 12 s\n\t\tInvertointi = 1")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(u"HUOLTOKOODI:     ****"));
    EXPECT_FALSE(text.contains(u"1111"));

    // Printed as shown, under the caption; the code stays hidden.
    const QString pdf = QString::fromStdString(copy.path("raportti.pdf"));
    // Takes the place of the printer choice and hands over a printer that writes to a PDF file, so
    // that the printed text can be read back.
    w.RaportForm->ChoosePrinter = [&](QWidget*) {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdf);
        return printer;
    };
    w.RaportForm->PrintBtn->click();
    EXPECT_TRUE(messages.empty());
    const QString printed = vxtest::PdfText(pdf);
    EXPECT_EQ(vxtest::PdfPages(printed), 1) << printed.toStdString();
    for (const char* expected :
         {"KELVO VX-310", "LAITTEEN TIEDOT", "LAITETUNNUS:", "VX07", "Oy Ab",
          "TK-01 Lämmitys=M1F01", "T1 = 21.5 C", "ASETELTAVAT MITTAUKSET", "M1: ALARAJA = -20 C",
          "RELEIDEN ASETUKSET", "Rele R2:", "Päästöhidastus = 12 s", "Invertointi = 1"})
        EXPECT_TRUE(printed.contains(QString::fromUtf8(expected))) << expected;
    EXPECT_FALSE(printed.contains(u"1111"));
    QProcess info;
    // The document title is not part of the page text, so it is read with the external pdfinfo
    // program, which has to be installed where the test runs.
    info.start(QStringLiteral("pdfinfo"), {pdf});
    ASSERT_TRUE(info.waitForFinished(30000));
    EXPECT_TRUE(QString::fromUtf8(info.readAllStandardOutput())
                    .contains(QRegularExpression("Title: +KELVO VX-310 Asetusarvoraportti")));

    // A print that cannot be written says so.
    w.RaportForm->ChoosePrinter = [&](QWidget*) {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(QString::fromStdString(copy.path("no/such/r.pdf")));
        return printer;
    };
    w.RaportForm->PrintBtn->click();
    EXPECT_EQ(messages, std::vector<QString>{QString::fromUtf8("Tulostaminen epäonnistui")});

    // The button, "Sulje" and the close box hide it; the button shows it again.
    w.RaportBtn->click();
    EXPECT_FALSE(w.RaportShown);
    EXPECT_FALSE(w.RaportBtn->isChecked());
    EXPECT_FALSE(w.RaportForm->isVisible());
    w.RaportBtn->click();
    EXPECT_TRUE(w.RaportForm->isVisible());
    w.RaportForm->CloseBtn->click();
    EXPECT_FALSE(w.RaportShown);
    EXPECT_FALSE(w.RaportBtn->isChecked());
    EXPECT_FALSE(w.RaportForm->isVisible());
    w.RaportBtn->click();
    w.RaportForm->close();
    EXPECT_FALSE(w.RaportShown);
    EXPECT_FALSE(w.RaportForm->isVisible());
    // Closing sets the state to hidden and does not toggle it. If it toggled, this second close
    // would mark the report as shown while no window is visible.
    w.RaportForm->close();
    EXPECT_FALSE(w.RaportShown) << "a close of the hidden window shows nothing";
}

TEST_F(TunerWindow, ReportWindowKeepsItsPlaceAndCentresOneOffTheScreen) {
    const QSize screen(1366, 768);
    // The report window counts as 569 by 755 here, so the centre is 797 / 2 = 398 and 13 / 2 = 6.
    // A coordinate of -1, or one beyond the screen size, centres both; 1366 and 768 themselves are
    // still kept.
    const QPoint centre((1366 - 569) / 2, (768 - 755) / 2);
    const struct {
        int x, y;
        QPoint expected;
    } cases[] = {
        {-1, -1, centre},         {-1, 10, centre},  {10, -1, centre},
        {1367, 10, centre},       {10, 769, centre}, {1366, 768, QPoint(1366, 768)},
        {40, 50, QPoint(40, 50)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TRaportForm::Place(c.x, c.y, screen), c.expected) << c.x << "," << c.y;
    // The width gives 231 / 2 = 115. The height would give (600 - 755) / 2, which is below zero,
    // and is held at 0 so that the caption stays in reach.
    EXPECT_EQ(TRaportForm::Place(-1, -1, QSize(800, 600)), QPoint(115, 0)) << "never above the top";

    // Through the ini: written at the end, read at the next start.
    const QRect available = QGuiApplication::primaryScreen()->geometry();
    const std::string ini = "Settings/VX310Tuner.INI";
    copy.setIni(ini, "PROGRAM SETUPS", "Raport form Position X", "30");
    copy.setIni(ini, "PROGRAM SETUPS", "Raport form position Y", "40");
    {
        // The place is written to the ini when the window is destroyed, so the block has to end
        // before the file is read. A quarter of the screen size is a place that lies on the
        // screen.
        TMForm w(Options(false));
        w.RaportBtnClick();
        EXPECT_EQ(w.RaportForm->pos(), QPoint(30, 40));
        w.RaportForm->move(available.width() / 4, available.height() / 4);
    }
    EXPECT_EQ(platform::GetPrivateProfileString("PROGRAM SETUPS", "Raport form Position X", "",
                                                copy.path(ini)),
              std::to_string(available.width() / 4));
    EXPECT_EQ(platform::GetPrivateProfileString("PROGRAM SETUPS", "Raport form Position Y", "",
                                                copy.path(ini)),
              std::to_string(available.height() / 4));
}

} // namespace
