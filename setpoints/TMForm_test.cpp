// The Tuner's main window under the offscreen platform: the bus-address rules on their own, and
// fetch, edit and send against the real VX310Hub (which the window starts hidden), kvcom and the
// simulated controller.

#include "setpoints/TLogForm.h"
#include "setpoints/TMForm.h"
#include "setpoints/TTimeSettingsForm.h"

#include "common/ClientConnection.h"

#include "platform/MessageAnswers.h"
#include "platform/Profile.h"
#include "platform/ui/MessageBox.h"
#include "tests/support/QtTestApplication.h"
#include "tests/support/SimulatorProcess.h"
#include "tests/support/TestFolders.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <csignal>
#include <thread>

using namespace setpoints;

namespace {

const char* const kScenario = "[Controller]\r\nServiceCode=4826\r\nDeviceId=VX01\r\n"
                              "OwnerName=As Oy Koivu\r\nOwnerAddress=Koivukuja 3\r\n"
                              "[Entities]\r\n1=TK-01 L\xE4mmitys=M1F01R1F29\r\n"
                              "2=VA-01 Valot=M2F27R2F29\r\n"
                              "[Settings]\r\nTK-01=T1=21.5C T10=3 TILA=ON\r\nVA-01=VIIVE=30s\r\n"
                              "[AdjustableMeasurements]\r\nM1=ALARAJA=-20C YLARAJA=50C\r\n"
                              "[Relays]\r\nR1=12 1\r\n";

struct TunerWindow : ::testing::Test {
    vxtest::SuiteCopy copy{"tuner-window"};
    vxtest::SimulatorProcess controller;
    std::vector<QString> messages;
    std::vector<QString> modalLogs;
    int waysAsked = 0;
    int way = 0;
    platform::ui::ScopedAnswerer answerer{[this](const platform::ui::MessageRequest& r) {
        messages.push_back(r.text);
        return platform::IDOK;
    }};

    TunerOptions Options(bool hub) {
        TunerOptions o;
        o.programPath = QString::fromStdString(copy.program("Settings/VX310Tuner"));
        o.arguments = {o.programPath};
        o.splashWaits = false;
        o.connectToHub = hub;
        o.connectionWay = [this](int) {
            ++waysAsked;
            return way;
        };
        o.modalLog = [this](TLogForm& log) { modalLogs.push_back(log.Lines().text()); };
        return o;
    }
    void StartController(const std::string& scenario = kScenario) {
        copy.writeFile("scenario.ini", scenario);
        vxtest::SimulatorProcessOptions o;
        o.com = 1;
        o.devices = copy.devices();
        o.scenario = copy.path("scenario.ini");
        o.state = copy.path("state.ini");
        std::string error;
        ASSERT_TRUE(controller.start(o, &error)) << error;
    }
    std::string State(const std::string& section, const std::string& key) const {
        return platform::GetPrivateProfileString(section, key, "", copy.path("state.ini"));
    }
};

TEST_F(TunerWindow, EveryActionTakesItsAddressFromTheRoleTheWayAndTheSpinControl) {
    TMForm w(Options(false));
    int address = -1;
    ASSERT_TRUE(w.ActionBusAddress(&address));
    EXPECT_EQ(address, 0);
    EXPECT_EQ(waysAsked, 0) << "the master is asked nothing";
    EXPECT_FALSE(w.DevAddrUpDown->isEnabled());
    EXPECT_EQ(w.DevAddrEdit->text(), u"1");
    w.MasterRB->click();
    EXPECT_EQ(w.DevAddrEdit->text(), u"0");

    w.SlaveRB->click();
    EXPECT_TRUE(w.DevAddrUpDown->isEnabled());
    w.DevAddrUpDown->setValue(3);
    EXPECT_EQ(w.DevAddrEdit->text(), u"3");
    ASSERT_TRUE(w.ActionBusAddress(&address));
    EXPECT_EQ(address, 3);
    w.DevAddrUpDown->setValue(5);
    ASSERT_TRUE(w.ActionBusAddress(&address));
    EXPECT_EQ(address, 5) << "the spin control counts at every action";
    EXPECT_EQ(waysAsked, 1) << "the way is asked once";

    w.ModbusRB->click();
    ASSERT_TRUE(w.ActionBusAddress(&address));
    EXPECT_EQ(address, 0);
}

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
    w.ModbusRB->click();

    w.TuoBtnClick();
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
    EXPECT_FALSE(grid->item(0, 0)->flags() & Qt::ItemIsSelectable);
    EXPECT_EQ(w.tsgME->rowCount(), 2);
    EXPECT_TRUE(w.tsgME->item(0, 2)->flags() & Qt::ItemIsEditable);
    EXPECT_FALSE(w.tsgME->item(0, 1)->flags() & Qt::ItemIsEditable);
    EXPECT_TRUE(w.tsgME->item(0, 1)->flags() & Qt::ItemIsSelectable);
    EXPECT_EQ(w.RelaySG->item(0, 1)->text(), u"12");
    EXPECT_FALSE(w.RelaySG->item(0, 0)->flags() & Qt::ItemIsSelectable);

    grid->item(0, 1)->setText("18");
    w.tsgME->item(1, 2)->setText("55");
    w.RelaySG->item(1, 1)->setText("1.5");
    w.VieBtnClick();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].startsWith(u"Rele R2")) << messages[0].toStdString();
    EXPECT_EQ(State("Settings", "TK-01"), "T1=21.5C T10=3 TILA=ON") << "nothing was sent";

    w.RelaySG->item(1, 1)->setText("20 s");
    w.VieBtnClick();
    EXPECT_TRUE(modalLogs.empty()) << modalLogs.front().toStdString();
    EXPECT_EQ(State("Settings", "TK-01"), "T1=18C T10=3 TILA=ON");
    EXPECT_EQ(State("AdjustableMeasurements", "M1"), "ALARAJA=-20C YLARAJA=55C");
    EXPECT_EQ(State("Relays", "R2"), "20 0");
}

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

    w.VieBtnClick();
    ASSERT_EQ(modalLogs.size(), 2u);
    EXPECT_EQ(State("Settings", "TK-01"), "T1=21.5C T10=3 TILA=ON");
    EXPECT_TRUE(w.TuoBtn->isEnabled()) << "the commands come back after the action";
}

TEST_F(TunerWindow, TheDemonstrationControllerFetchesWithTheIdentifierAndCodeItStartsWith) {
    vxtest::SimulatorProcessOptions o;
    o.com = 1;
    o.devices = copy.devices();
    o.scenario = copy.path("DemoController.ini"); // as ./run gives it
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
        TMForm w(o);
        EXPECT_EQ(w.Host, QString::fromLatin1(row.host)) << row.arguments.join(' ').toStdString();
        EXPECT_EQ(w.Language, row.language) << row.arguments.join(' ').toStdString();
        w.Host.clear();
        w.Language = 0;
        EXPECT_EQ(w.ParseCommandLine(), row.splash) << row.arguments.join(' ').toStdString();
    }
}

bool ProcessGone(pid_t pid) {
    for (int i = 0; i < 200; ++i) {
        if (::kill(pid, 0) != 0)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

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
    EXPECT_TRUE(w.SlaveRB->isChecked());
    EXPECT_EQ(w.DevAddrUpDown->value(), 3);
    EXPECT_EQ(w.OmistajaEdit->text(), u"Oy Ab");
    ASSERT_EQ(w.FunctionTabs.size(), 1u);
    EXPECT_EQ(w.FunctionTabs[0].grid->item(0, 1)->text(), u"21.5");
    EXPECT_EQ(w.tsgME->item(0, 1)->text(), u"ALARAJA");
    EXPECT_EQ(w.RelaySG->item(0, 1)->text(), u"12");

    answer = QString::fromStdString(copy.path("bad.SEV"));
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
    EXPECT_NE(saved.find("R1_DELAY = 12\r\nR1_INV = 1\r\nR2_DELAY = \r\n"), std::string::npos);

    // "Tallenna nimellä" asks, and appends the extension.
    answer = QString::fromStdString(copy.path("uusi"));
    w.TallennaNimell1Click();
    EXPECT_EQ(asked, std::vector<bool>{true});
    EXPECT_EQ(w.FileName, answer + ".SEV");
    const std::string again = vxtest::readFile(copy.path("uusi.SEV"));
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
    scenario.insert(scenario.find("ServiceCode"), "Clock=07.03.2026 09:05\r\n");
    ASSERT_NO_FATAL_FAILURE(StartController(scenario));
    std::vector<std::function<void(TTimeSettingsForm&)>> steps;
    TunerOptions o = Options(true);
    o.clockDialog = [&](TTimeSettingsForm& f) {
        for (auto& step : steps)
            step(f);
    };
    TMForm w(o);
    ASSERT_TRUE(w.HubConnected);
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
        EXPECT_TRUE(f.TimeEdit->text() == u"09:05" || f.TimeEdit->text() == u"09:06")
            << f.TimeEdit->text().toStdString();
        EXPECT_EQ(f.StatusBar->currentMessage(), u"Kellonaika haettu");
        EXPECT_TRUE(otherStillReads()) << "after Hae";

        f.DateEdit->setText("24.12.2026");
        f.TimeEdit->setText("18:30");
        f.SetButtonClick();
        EXPECT_EQ(f.StatusBar->currentMessage(), u"Kellonaika viety laitteelle");
        EXPECT_TRUE(otherStillReads()) << "after Vie";
        f.DateEdit->clear();
        f.GetButtonClick();
        EXPECT_EQ(f.DateEdit->text(), u"24.12.2026");

        f.DateEdit->setText("31.02.2026");
        f.SetButtonClick();
        EXPECT_TRUE(f.StatusBar->currentMessage().isEmpty());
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
        EXPECT_NE(f.StatusBar->currentMessage(), u"Kellonaika haettu");
        f.SetButtonClick();
        EXPECT_NE(f.StatusBar->currentMessage(), u"Kellonaika viety laitteelle");
    }};
    w.Kelloaika1Click();
}

} // namespace
