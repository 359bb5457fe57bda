// The text bench's main window under the offscreen platform: the send text rules, the views'
// bookkeeping, the ini round trip, and a start as the hub's launcher does it through the real
// VX310Hub (which the window starts hidden), kvcom and the simulated controller.

#include "textbench/TGetMessageThread.h"
#include "textbench/TLokiForm.h"
#include "textbench/TMainForm.h"
#include "textbench/TSettingsDlg.h"
#include "textbench/TSkriptForm.h"

#include "common/ClientConnection.h"
#include "common/HubProtocol.h"
#include "platform/MessageAnswers.h"
#include "platform/Profile.h"
#include "platform/ui/MessageBox.h"
#include "sim/vx310sim/MessageChannel.h"
#include "sim/vx310sim/Scenario.h"
#include "sim/vx310sim/Simulator.h"
#include "tests/support/QtTestApplication.h"
#include "tests/support/RunningProgram.h"
#include "tests/support/SimulatorProcess.h"
#include "tests/support/TestFolders.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTextBlock>
#include <QThread>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include <sys/stat.h>

using namespace textbench;
using namespace std::chrono_literals;

namespace {

// The bytes \xE4 and \xF6 are ä and ö in Latin-1, one byte per letter. A hex escape in C++
// swallows every hex digit that follows it, so a new text with a letter from a to f straight after
// such an escape has to be split into two literals. Here m and n follow, which end it.
const char* const kScenario = "[Controller]\r\nServiceCode=4826\r\nDeviceId=VX01\r\n"
                              "OwnerName=As Oy Koivu\r\nOwnerAddress=Koivukuja 3\r\n"
                              "[BusDevices]\r\nCD34=7 VX-221 L\xE4mm\xF6njako\r\n";

// Runs the Qt event loop of the test's own thread while it waits, so that what the receive thread
// or a timer queues for the window gets handled. A condition that already holds returns true
// without processing a single event. On timeout the result is false and nothing is reported, so
// the caller has to assert it.
bool WaitFor(const std::function<bool()>& done, int ms) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        // The condition is tested before the clock, so a result that arrives in the last round
        // still counts. One round can take some 60 ms, up to 50 in the event loop and 10 asleep,
        // so the limit is a coarse one.
        if (timer.elapsed() > ms)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(10);
    }
    return true;
}

// The base of the window tests. Each test gets its own copy of the program folder, in which it
// prepares the ini before it builds a TMainForm from Options(). C++ destroys members in reverse
// order, so the answerer goes before the messages it writes to, and the controller's process
// object before the folder it was started from.
struct TextBenchWindow : ::testing::Test {
    vxtest::SuiteCopy copy{"textbench-window"};
    vxtest::SimulatorProcess controller;
    std::vector<QString> messages;
    int settingsAsked = 0;
    // Answers each message box with OK and keeps its text, so that a modal box cannot stop the
    // test. The tests then compare messages both for the expected text and for being empty.
    platform::ui::ScopedAnswerer answerer{[this](const platform::ui::MessageRequest& r) {
        messages.push_back(r.text);
        return platform::IDOK;
    }};

    // The path is relative to the suite copy, as setIni, writeFile and copy.path take it. A plain
    // file call needs copy.path(Ini()).
    std::string Ini() const { return "VX310TextBench/VX310TextBench.INI"; }
    TextBenchOptions Options(QStringList extra = {}) {
        TextBenchOptions o;
        o.programPath = QString::fromStdString(copy.program("VX310TextBench/VX310TextBench"));
        // The program's own path comes first, as in argv, and the switches a test passes follow
        // it.
        o.arguments = QStringList{o.programPath} + extra;
        o.splashWaits = false;
        // A wait counted in these units passes in a tenth of real time, which keeps the polling
        // tests short. The limits given to WaitFor are real milliseconds and are not scaled by it.
        o.threadSecond = std::chrono::milliseconds(100);
        // A fixed list takes the place of the machine's ports, so the result does not depend on
        // where the test runs. It is not in numeric order.
        o.listPorts = [] {
            return QList<ComPort>{{QStringLiteral("COM10"), {}},
                                  {QStringLiteral("COM1"), {}},
                                  {QStringLiteral("COM3"), {}}};
        };
        // Counts the request and returns false without touching the dialog, so the window goes on
        // with the settings it has read. settingsAsked thereby tells whether a start asked for
        // them.
        o.settingsDialog = [this](TSettingsDlg&) {
            ++settingsAsked;
            return false;
        };
        return o;
    }
    std::string IniValue(const std::string& section, const std::string& key) const {
        return platform::GetPrivateProfileString(section, key, "<none>", copy.path(Ini()));
    }
    // An ASSERT in a helper returns from the helper alone. When the start fails, the test that
    // called it is marked as failed but runs on to its own next assertion.
    void StartController() {
        copy.writeFile("scenario.ini", kScenario);
        vxtest::SimulatorProcessOptions o =
            vxtest::SimulatorOptionsFor(copy, "scenario.ini", "state.ini");
        std::string error;
        ASSERT_TRUE(controller.start(o, &error)) << error;
    }
};

TEST(TextBenchSendText, LineBreaksAndLeadingBlanksGoAndTheSlaveIdIsTheFirstFourCharacters) {
    // In the second case the two leading blanks and both line breaks go, while the blank before
    // 4826 stays. No blank replaces a line break, so 4826 and ASETUSARVOT end up joined. The slave
    // cases show that four characters count as an id when a blank follows them and they differ
    // from the bench's own VX01: "CD34" alone and "CD34-" give an empty id.
    struct Case {
        const char* box;
        const char* command;
        const char* slave;
    } cases[] = {
        {"VX01 TILATIETO", "VX01 TILATIETO", ""},
        {"  VX01\r\n 4826\nASETUSARVOT", "VX01 4826ASETUSARVOT", ""},
        {"CD34 TILATIETO", "CD34 TILATIETO", "CD34"},
        {"CD34", "CD34", ""},
        {"CD34-TILATIETO", "CD34-TILATIETO", ""},
        {"AB", "AB", ""},
    };
    for (const Case& c : cases) {
        const QString command = CommandText(QString::fromUtf8(c.box));
        EXPECT_EQ(command, QString::fromUtf8(c.command)) << c.box;
        EXPECT_EQ(SlaveIdOf(command, QStringLiteral("VX01")), QString::fromUtf8(c.slave)) << c.box;
    }
}

TEST(TextBenchSendText, MorePartsFollowIgnoresAnEarlyJatkuuOnly) {
    // The 110 characters push the word far enough back to count. In the third check "jatkuu"
    // starts at index 114, in the second at index 3, where it is taken for ordinary text. The last
    // check has one at 3 and one at 123, so an early hit must not end the search.
    const QString page = QString(110, QLatin1Char('x'));
    EXPECT_FALSE(MorePartsFollow(QStringLiteral("LAITTEET: AB12/")));
    EXPECT_FALSE(MorePartsFollow(QStringLiteral("...jatkuu... loppu")));
    EXPECT_TRUE(MorePartsFollow(page + QStringLiteral(" ...jatkuu...")));
    EXPECT_TRUE(MorePartsFollow(QStringLiteral("...jatkuu... ") + page + "jatkuu"));
}

TEST_F(TextBenchWindow, ViewsKeepThirtyNodesAndAHundredLinesAndClearingForgetsTheLastCommand) {
    // With StartInquiry at 1 the window opens without asking for the settings, which the zero in
    // settingsAsked confirms.
    copy.setIni(Ini(), "Settings", "StartInquiry", "1");
    TMainForm w(Options({"LAUNCH=Manager"}));
    EXPECT_EQ(settingsAsked, 0);
    // Forty commands with one answer each go in, and the tree keeps the newest 30. Commands 0 to 9
    // are dropped, so item 0 is KOMENTO 10 and item 29 is KOMENTO 39, with its answer as a child.
    for (int i = 0; i < 40; ++i) {
        w.ShowMessageText(QStringLiteral("VX01 KOMENTO %1").arg(i), true);
        w.ShowMessageText(QStringLiteral("VASTAUS %1\r\n").arg(i), false);
    }
    EXPECT_EQ(w.MessageMemoTV->topLevelItemCount(), 30);
    EXPECT_EQ(w.History.Nodes().size(), 30u);
    EXPECT_EQ(w.MessageMemoTV->topLevelItem(0)->text(0), u"Lähetetty: VX01 KOMENTO 10");
    EXPECT_EQ(w.MessageMemoTV->topLevelItem(29)->text(0), u"Lähetetty: VX01 KOMENTO 39");
    EXPECT_EQ(w.MessageMemoTV->topLevelItem(29)->child(0)->text(0), u"VASTAUS 39");
    // The limit counts text lines and not messages: 80 messages have been shown and the list holds
    // 100 lines. Its first line must equal the history's first, so the view and the history have
    // to drop old lines in step.
    EXPECT_EQ(w.MessageMemo->document()->blockCount(), 100);
    EXPECT_EQ(w.MessageMemo->document()->firstBlock().text(), w.History.Lines().front());
    EXPECT_TRUE(w.MessageMemo->toPlainText().endsWith(u"Vastaanotettu: VASTAUS 39"));
    // The counter is independent of what the views still hold: it stays at 40 although ten of the
    // answers have left the tree.
    EXPECT_EQ(w.History.ReceivedCount(), 40);
    EXPECT_EQ(w.StatusPanels[4]->text(), u"Vastaanotetut viestit: 40");

    w.Poistakaikki1Click();
    EXPECT_TRUE(w.History.Nodes().empty());
    // An answer normally goes under the last command sent. Clearing has to forget that command
    // too, or this text would be hung under a node that is gone; it becomes a top item of its own
    // instead.
    w.ShowMessageText(QStringLiteral("ORPO VASTAUS"), false);
    ASSERT_EQ(w.MessageMemoTV->topLevelItemCount(), 1);
    EXPECT_EQ(w.MessageMemoTV->topLevelItem(0)->text(0), u"ORPO VASTAUS");

    // The masking checks below depend on this code being the one in the messages, hence an ASSERT
    // before them.
    ASSERT_EQ(w.Settings.serviceCode, u"4826") << "the shipped ini's code";
    w.ShowMessageText(QStringLiteral("VX01 4826 ASETUSARVOT"), true);
    w.ShowMessageText(QStringLiteral("VX01 4826 ASETUSARVOT: T1=21C"), false);
    // Item 0 is still the answer without a command, so the new command is item 1. The views show
    // four asterisks in place of the code, while the history keeps the real text for copying back.
    EXPECT_EQ(w.MessageMemoTV->topLevelItem(1)->text(0), u"Lähetetty: VX01 **** ASETUSARVOT");
    EXPECT_TRUE(w.MessageMemo->toPlainText().endsWith(
        u"Lähetetty: VX01 **** ASETUSARVOT\nVastaanotettu: VX01 **** ASETUSARVOT: T1=21C"));
    // The double-click handler takes no argument and works from the tree's current item, so that
    // has to be set first.
    w.MessageMemoTV->setCurrentItem(w.MessageMemoTV->topLevelItem(1));
    w.MessageMemoTVDblClick();
    EXPECT_EQ(w.TxMessageMemo->toPlainText(), u"VX01 4826 ASETUSARVOT");

    // The text list's selection is copied back with the real code.
    QTextCursor line(w.MessageMemo->document()->lastBlock().previous());
    // For a block that is not the first, Qt's BlockUnderCursor also selects the separator in front
    // of it. The copied text must come out without that separator and without the "Lähetetty: "
    // prefix, and with 4826 in place of the asterisks.
    line.select(QTextCursor::BlockUnderCursor);
    w.MessageMemo->setTextCursor(line);
    w.TxMessageMemo->clear();
    w.Kopioilhetettvksi1Click();
    EXPECT_EQ(w.TxMessageMemo->toPlainText(), u"VX01 4826 ASETUSARVOT");
}

TEST_F(TextBenchWindow, TheHubLinkLeavesComAndProtocolAndAMissingPollIntervalIsWrittenAsTen) {
    // This replaces the whole ini, so StartInquiry and SlavePollInterval are absent. The first
    // makes the window ask for the settings, the second brings in the default interval.
    copy.writeFile(Ini(), "[Connection]\r\nCom=4\r\nProtocol=2\r\n");
    {
        TextBenchOptions o = Options({"HOST=localhost", "LAUNCH=Manager"});
        TMainForm w(o);
        // The HOST argument decides the link here, over the ini's Protocol=2. That choice is not
        // written back: the file must still hold Com=4 and Protocol=2 after the window has closed.
        EXPECT_EQ(w.Settings.linkType, HubLink);
        EXPECT_EQ(w.HubState, 1);
        // The running window uses 15 when the key is absent, yet the file receives 10. The two
        // defaults differ, so a start after this one would find 10 in the ini.
        EXPECT_EQ(w.SlavePollInterval, 15);
        EXPECT_EQ(settingsAsked, 1) << "the settings are asked at start";
        w.Settings.deviceId = QStringLiteral("AB12");
        // The window is closed and then destroyed at the end of this block, before the checks
        // below read the ini from disk.
        w.close();
    }
    EXPECT_EQ(IniValue("Connection", "Com"), "4");
    EXPECT_EQ(IniValue("Connection", "Protocol"), "2");
    EXPECT_EQ(IniValue("Connection", "SlavePollInterval"), "10");
    EXPECT_EQ(IniValue("Device", "DeviceID"), "AB12");
    struct stat st {};
    ASSERT_EQ(::stat(copy.path(Ini()).c_str(), &st), 0);
    // The mask removes the file type bits from st_mode and leaves the permissions: read and write
    // for the owner, nothing for others.
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "the ini holds the service code";
}

TEST_F(TextBenchWindow, AStartFromTheLauncherSendsThroughTheHubAndShowsEveryPart) {
    StartController();
    copy.setIni(Ini(), "Settings", "StartInquiry", "1");
    copy.setIni(Ini(), "Device", "ServiceCode", "4826");
    TMainForm w(Options({"HOST=localhost", "LAUNCH=Manager"}));
    ASSERT_EQ(w.HubState, 1);
    w.ConnectBtnClick();
    ASSERT_TRUE(w.Connected) << (messages.empty() ? "" : messages.back().toStdString());
    EXPECT_EQ(w.StatusPanels[0]->text(), u"Yhdistetty Com1 porttiin");
    EXPECT_EQ(w.StatusPanels[1]->text(), u"PC-yhteys");
    EXPECT_FALSE(w.ConnectBtn->isEnabled());
    EXPECT_FALSE(w.Asetukset1->isEnabled());

    // The line break in the box is dropped and the blank after it stays, so the command becomes
    // "VX01 4826 KELLONAIKA".
    w.TxMessageMemo->setPlainText(QStringLiteral("VX01 4826\r\n KELLONAIKA"));
    w.SendButtonClick();
    // The sent counter is checked without waiting, since it is updated before SendButtonClick
    // returns. The answer comes through the receive thread and needs the event loop, hence the
    // WaitFor that follows.
    EXPECT_EQ(w.StatusPanels[3]->text(), u"Lähetetyt viestit: 1");
    ASSERT_TRUE(WaitFor([&] { return w.History.ReceivedCount() >= 1; }, 20000));
    EXPECT_TRUE(w.MessageMemo->toPlainText().contains(u"Lähetetty: VX01 **** KELLONAIKA"))
        << w.MessageMemo->toPlainText().toStdString();
    EXPECT_TRUE(w.MessageMemo->toPlainText().contains(u"Vastaanotettu: "));
    ASSERT_EQ(w.MessageMemoTV->topLevelItemCount(), 1);
    EXPECT_GE(w.MessageMemoTV->topLevelItem(0)->childCount(), 1);

    w.DisconnectBtnClick();
    EXPECT_FALSE(w.Connected);
    EXPECT_EQ(w.StatusPanels[0]->text(), u"Yhteys suljettu");
    EXPECT_TRUE(w.ConnectBtn->isEnabled());
    const std::string log = copy.readFile("VX310TextBench/LogFile.txt");
    EXPECT_NE(log.find("KELLONAIKA"), std::string::npos) << log;
    EXPECT_EQ(log.find("4826"), std::string::npos) << "the code is masked in the log\n" << log;
    // The text after << is evaluated when the check fails, and then messages is not empty, so
    // front() is valid. The Connected check above can fail with no message at all and therefore
    // tests for that itself.
    EXPECT_TRUE(messages.empty()) << messages.front().toStdString();
}

TEST_F(TextBenchWindow, SettingsDialogOrdersPortsAndOffersTheSharedModemOnlyBesideTheLibrary) {
    const QList<ComPort> ports{{QStringLiteral("COM10"), {}}, {QStringLiteral("COM3"), {}}};
    const QString folder = QString::fromStdString(copy.path("VX310TextBench"));
    TSettings s;
    s.comNumber = 10;
    s.serviceCode = QStringLiteral("4826");
    {
        TSettingsDlg d(nullptr, ports, folder, DirectLink);
        // The number decides the order: COM3 comes before COM10, where a comparison as text would
        // put COM10 first. The dialog also turns the setting comNumber 10 into the matching entry,
        // although that is now at index 1.
        ASSERT_EQ(d.ComSelect->count(), 2) << "no client library, no shared modem";
        EXPECT_EQ(d.ComSelect->itemText(0), u"COM3");
        EXPECT_EQ(d.ComSelect->itemText(1), u"COM10");
        d.SetupDialog(s);
        EXPECT_EQ(d.ComSelect->currentText(), u"COM10");
        EXPECT_EQ(d.HuoltokoodiEdit->echoMode(), QLineEdit::Password);
        EXPECT_EQ(d.YhteysmuotoRG->ItemIndex(), 0);
    }
    // An empty file is enough, as the dialog offers the shared modem when a library of this name
    // lies in the program folder. The earlier dialog was built before the file existed, so a new
    // one is needed.
    copy.writeFile("VX310TextBench/libNAClient.so", "");
    TSettingsDlg d(nullptr, ports, folder, DirectLink);
    ASSERT_EQ(d.ComSelect->count(), 3);
    d.SetupDialog(s);
    d.ComSelect->setCurrentIndex(2);
    // The dialog is not shown in this test, so isVisible() would be false for each of its parts.
    // isHidden() tells whether the part itself has been hidden.
    EXPECT_FALSE(d.PuhNroGB->isHidden());
    EXPECT_FALSE(d.YhteysmuotoRG->isEnabled());
    // A number without the country code brings the message and leaves the dialog unaccepted. The
    // same dialog then takes the corrected number, so a refused OK must not spoil its state.
    d.GSMNumberEdit->setText(QStringLiteral("0401234567"));
    d.OKBtnClick();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], u"Puhelinnumeron pitää olla muodossa '+358...'");
    EXPECT_NE(d.result(), QDialog::Accepted);
    d.GSMNumberEdit->setText(QStringLiteral("+358401234567"));
    d.OKBtnClick();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    // The address is set to 7 so that the reset by ApplyDialog can be seen. With the shared modem
    // both the COM number, 10 before, and the device address have to become 0.
    s.deviceAddress = 7;
    d.ApplyDialog(s);
    EXPECT_EQ(s.linkType, SharedModemLink);
    EXPECT_EQ(s.comNumber, 0);
    EXPECT_EQ(s.modem.gsmNumber, u"+358401234567");
    EXPECT_EQ(s.deviceAddress, 0);

    // On a hub link the dialog hides the choice of connection type, and ApplyDialog must leave
    // linkType alone while it still takes the port: index 1 of the sorted list is COM10.
    TSettings hub;
    hub.linkType = HubLink;
    TSettingsDlg h(nullptr, ports, folder, HubLink);
    h.SetupDialog(hub);
    EXPECT_TRUE(h.YhteysmuotoRG->isHidden());
    h.ComSelect->setCurrentIndex(1);
    h.ApplyDialog(hub);
    EXPECT_EQ(hub.linkType, HubLink);
    EXPECT_EQ(hub.comNumber, 10);
}

TEST_F(TextBenchWindow, AScriptIsSavedWithItsExtensionAndOpenedAgain) {
    const QString folder = QString::fromStdString(copy.path("VX310TextBench"));
    // The name has no extension; saving has to add ".skript" to it. The dialog function captures
    // this variable by reference, so it must outlive the form.
    QString answer = folder + "/viikko";
    TSkriptForm form(nullptr, folder, [&](bool, const QString& start) {
        EXPECT_EQ(start, folder);
        return answer;
    });
    form.SkriptMemo->setPlainText(QStringLiteral("VX01 4826 ASETUSARVOT\nsleep 5 s\nVX01 TILA"));
    form.Tallenna1Click();
    EXPECT_EQ(form.FileName, folder + "/viikko.skript");
    // The file gets CR LF after each line, the last one included. Opening it again must give three
    // lines, without an empty fourth from that final line end.
    EXPECT_EQ(copy.readFile("VX310TextBench/viikko.skript"),
              "VX01 4826 ASETUSARVOT\r\nsleep 5 s\r\nVX01 TILA\r\n");

    TSkriptForm again(nullptr, folder, [&](bool, const QString&) { return answer + ".skript"; });
    again.Avaa1Click();
    EXPECT_EQ(again.Lines(), (QStringList{"VX01 4826 ASETUSARVOT", "sleep 5 s", "VX01 TILA"}));
    again.OkClick();
    EXPECT_EQ(again.result(), QDialog::Accepted);
    TSkriptForm empty(nullptr, folder);
    empty.OkClick();
    EXPECT_EQ(empty.result(), QDialog::Rejected) << "no lines, nothing to run";
}

TEST_F(TextBenchWindow, TheLogViewerShowsAFileAndPrintsItUnderItsName) {
    copy.setIni(Ini(), "Settings", "StartInquiry", "1");
    // The log is written in Latin-1, as the byte \xE4 for ä shows. The viewer has to convert it,
    // which the check for "Lähetetty" relies on.
    copy.writeFile("VX310TextBench/LogFile.txt", "Yhteys aukaistu: 19.12.2026 12:00\r\n"
                                                 "L\xE4hetetty (12.00.01): VX01 **** TILA\r\n");
    const std::string pdf = copy.path("loki.pdf");
    TextBenchOptions o = Options({"LAUNCH"});
    o.fileDialog = [&](bool save, const QString&) {
        EXPECT_FALSE(save);
        return QString::fromStdString(copy.path("VX310TextBench/LogFile.txt"));
    };
    // Stands for the user's choice in the print dialog: output goes to a PDF file in the suite
    // copy, and true means that printing goes ahead.
    o.printDialog = [&](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(pdf));
        return true;
    };
    TMainForm w(o);
    w.LokitiedostoClick();
    ASSERT_TRUE(w.LokiForm->isVisible());
    EXPECT_TRUE(w.LokiForm->windowTitle().endsWith(u"LogFile.txt"));
    EXPECT_TRUE(w.LokiForm->LokiMemo->toPlainText().contains(u"Lähetetty (12.00.01): VX01"));
    w.LokiForm->PrintConfBtnClick();
    // file_size throws when there is no such file, so this also fails the test if nothing was
    // printed.
    EXPECT_GT(std::filesystem::file_size(pdf), 500u);

    o.fileDialog = [&](bool, const QString&) {
        return QString::fromStdString(copy.path("nothing"));
    };
    // A second window gets the changed options and is pointed at a file that does not exist. One
    // message in total also means that the first window raised none.
    TMainForm missing(o);
    missing.LokitiedostoClick();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].startsWith(u"Tiedoston avaaminen ei onnistu."));
}

// Six time programs with long names: "AIKAOHJAUKSET" is answered in three parts.
const char* const kThreeParts =
    "[Controller]\r\nServiceCode=4826\r\nDeviceId=VX01\r\n"
    "[Channel]\r\nPartLength=100\r\n"
    "[TimeProgram Q1]\r\nName=Ulkovalaistus etupiha\r\nState=ON\r\n"
    "[TimeProgram Q2]\r\nName=Ilmanvaihto porrashuone\r\nState=OFF\r\n"
    "[TimeProgram Q3]\r\nName=Autol\xE4mmitys paikat 1-6\r\nState=ON\r\n"
    "[TimeProgram Q4]\r\nName=Saunan l\xE4mmitys illalla\r\n"
    "State=OFF\r\n"
    "[TimeProgram Q5]\r\nName=Kiertovesipumppu kes\xE4ll\xE4\r\n"
    "State=ON\r\n"
    "[TimeProgram Q6]\r\nName=Pihavalot takapiha\r\nState=OFF\r\n";

// The programs the test starts, and the tests' devices for the bench's own serial ports.
struct TextBenchLinks : TextBenchWindow {
    // An optional keeps "not set" apart from "set to an empty text", so the destructor can restore
    // either state.
    std::optional<std::string> previousDevices;
    vxtest::RunningProgram modemServer;

    TextBenchLinks() {
        // The value is copied into a string before setenv, because changing the variable may
        // invalidate the pointer that getenv returned.
        if (const char* d = std::getenv("VX310_DEVICE_DIR"))
            previousDevices = d;
        ::setenv("VX310_DEVICE_DIR", copy.devices().c_str(), 1);
        copy.setIni(Ini(), "Settings", "StartInquiry", "1");
        copy.setIni(Ini(), "Device", "ServiceCode", "4826");
    }
    ~TextBenchLinks() override {
        // The environment belongs to the whole test process, so a folder of this test's copy left
        // in it would reach the tests that run later.
        if (previousDevices)
            ::setenv("VX310_DEVICE_DIR", previousDevices->c_str(), 1);
        else
            ::unsetenv("VX310_DEVICE_DIR");
    }

    void StartSimulator(const std::string& scenario, int gsmCom = 0) {
        copy.writeFile("scenario.ini", scenario);
        vxtest::SimulatorProcessOptions o = vxtest::SimulatorOptionsFor(copy, "scenario.ini");
        o.gsmCom = gsmCom;
        std::string error;
        ASSERT_TRUE(controller.start(o, &error)) << error;
    }
    // The shared modem's stand-in server answering as the scenario's controller, and its
    // stand-in client library in the program's folder.
    void StartModemServer(const std::string& scenario) {
        copy.writeFile("scenario.ini", scenario);
        // Overwriting is allowed because the library may already lie in the folder, and copy_file
        // reports an error for an existing target by default.
        std::filesystem::copy_file(NACLIENT_DIR "/libNAClient.so",
                                   copy.path("VX310TextBench/libNAClient.so"),
                                   std::filesystem::copy_options::overwrite_existing);
        std::string error;
        ASSERT_TRUE(modemServer.start(SHAREDMODEM_SERVER, {"--scenario", copy.path("scenario.ini")},
                                      {}, &error))
            << error;
        // The server's port is known once it prints this line, so the ini can be written only
        // afterwards, and the window must be built after that.
        const auto line = modemServer.waitForLineContaining("listening on ", 10s);
        ASSERT_TRUE(line) << modemServer.transcript();
        copy.setIni(Ini(), "TCP/IP settings", "Address", "127.0.0.1");
        // The text after the first "on " is taken as the port: "listening on 5000" has it at index
        // 10, so the cut starts at 13 and gives "5000". The line must not hold an earlier "on ".
        copy.setIni(Ini(), "TCP/IP settings", "Port", line->substr(line->find("on ") + 3));
        copy.setIni(Ini(), "TCP/IP settings", "GSM-Number", "+358401234567");
    }
    // Protocol 1 is the direct cable, 2 the GSM modem and 3 the shared modem, which has no COM
    // port and gets 0. The window takes its settings from the ini, so this call comes before the
    // window is built.
    void UseLink(int protocol, int com) {
        copy.setIni(Ini(), "Connection", "Protocol", std::to_string(protocol));
        copy.setIni(Ini(), "Connection", "Com", std::to_string(com));
    }
    std::string Messages() const {
        std::string all;
        for (const QString& m : messages)
            all += m.toStdString() + "\n";
        return all;
    }
    // The tree node of the last command sent; null when there is none.
    static const MessageNode* LastCommand(const TMainForm& w) {
        // The index is negative when no command is stored, for example after clearing. The pointer
        // leads into the history's own nodes, so callers fetch it anew after events have been
        // processed and do not keep it.
        const int last = w.History.LastSentNode();
        return last < 0 ? nullptr : &w.History.Nodes()[size_t(last)];
    }
};

// Each link: connect, a command, its three-part answer under it in the tree, in the text list and
// in the log, the service code masked; disconnect.
TEST_F(TextBenchLinks, EveryLinkConnectsSendsAndShowsAndLogsTheWholeAnswer) {
    struct Case {
        int protocol;
        const char* panel0;
        const char* panel1;
    };
    const Case cases[] = {
        {1, "Yhdistetty Com1 porttiin", "PC-yhteys"},
        {2, "Yhdistetty Com2 porttiin", "SMS-yhteys"},
        {3, "TCP/IP yhteys", "jaettu GSM-modeemi"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("link type " + std::to_string(c.protocol));
        messages.clear();
        // The previous round's programs must be gone before new ones start, since the rounds share
        // the ports and the scenario file. Emptying the log makes the checks at the end see this
        // link's lines alone.
        controller.stop();
        modemServer.stop();
        copy.writeFile("VX310TextBench/LogFile.txt", "");
        if (c.protocol == 3) {
            StartModemServer(kThreeParts);
            UseLink(3, 0);
        } else {
            // The simulated modem sits on COM 2 and the direct cable on COM 1. The protocol number
            // therefore serves as the port number as well in the next call.
            StartSimulator(kThreeParts, 2);
            UseLink(c.protocol, c.protocol);
        }
        TMainForm w(Options({"LAUNCH=Manager"}));
        ASSERT_EQ(w.Settings.linkType, c.protocol);
        w.ConnectBtnClick();
        ASSERT_TRUE(w.Connected) << Messages();
        EXPECT_EQ(w.StatusPanels[0]->text(), QString::fromUtf8(c.panel0));
        EXPECT_EQ(w.StatusPanels[1]->text(), QString::fromUtf8(c.panel1));
        EXPECT_TRUE(w.DisconnectBtn->isEnabled());

        // The controller starts its modem up (again every 1.5 s until it is answered) and drops
        // what comes meanwhile: on the modem cable the command goes again when nothing came.
        const auto answered = [&] {
            const MessageNode* node = LastCommand(w);
            return node != nullptr && node->children.size() >= 3;
        };
        // Protocol 2 gets up to three attempts of 8 seconds, while the others leave the loop after
        // one of 20. The result of WaitFor is ignored here because the assertion after the loop
        // decides.
        for (int attempt = 0; attempt < 3 && !answered(); ++attempt) {
            w.TxMessageMemo->setPlainText(QStringLiteral("VX01 4826 AIKAOHJAUKSET"));
            w.SendButtonClick();
            ASSERT_EQ(w.StatusPanels[2]->text(), u"Viesti lähetetty") << Messages();
            WaitFor(answered, c.protocol == 2 ? 8000 : 20000);
            if (c.protocol != 2)
                break;
        }
        ASSERT_TRUE(answered()) << w.MessageMemo->toPlainText().toStdString();
        const MessageNode& node = *LastCommand(w);
        EXPECT_EQ(node.text, u"Lähetetty: VX01 4826 AIKAOHJAUKSET")
            << "the real text, for copy-back";
        ASSERT_EQ(node.children.size(), 3);
        for (int i = 0; i < 3; ++i) {
            EXPECT_TRUE(node.children[i].startsWith(u"AIKAOHJAUKSET: ")) << i;
            // The first two parts announce another one and the third does not, so i < 2 gives
            // true, true, false.
            EXPECT_EQ(MorePartsFollow(node.children[i]), i < 2) << i;
        }
        EXPECT_TRUE(node.children[1].contains(u"Autolämmitys")) << node.children[1].toStdString();
        // Both views show it.
        QTreeWidgetItem* shown = w.MessageMemoTV->topLevelItem(w.History.LastSentNode());
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->text(0), u"Lähetetty: VX01 **** AIKAOHJAUKSET");
        ASSERT_EQ(shown->childCount(), 3);
        EXPECT_EQ(shown->child(2)->text(0), node.children[2]);
        const QString list = w.MessageMemo->toPlainText();
        for (const QString& part : node.children)
            EXPECT_TRUE(list.contains(QStringLiteral("Vastaanotettu: ") + part))
                << part.toStdString();
        // At least 3 and not exactly 3: on the modem cable an earlier attempt may have brought
        // parts of its own.
        EXPECT_GE(w.History.ReceivedCount(), 3);
        EXPECT_EQ(w.StatusPanels[4]->text(),
                  QStringLiteral("Vastaanotetut viestit: %1").arg(w.History.ReceivedCount()));

        w.DisconnectBtnClick();
        EXPECT_FALSE(w.Connected);
        EXPECT_EQ(w.StatusPanels[0]->text(), u"Yhteys suljettu");
        EXPECT_EQ(w.StatusPanels[1]->text(), u"");
        EXPECT_TRUE(w.ConnectBtn->isEnabled());
        EXPECT_TRUE(w.Asetukset1->isEnabled());
        EXPECT_TRUE(messages.empty()) << Messages();

        const QString log = QString::fromLatin1(
            QByteArray::fromStdString(copy.readFile("VX310TextBench/LogFile.txt")));
        EXPECT_TRUE(log.contains(u"Yhteys aukaistu: ")) << log.toStdString();
        // The leading "): " is the end of the time stamp, as in "Lähetetty (12.00.01): VX01". The
        // check thus covers the stamp's form as well as the mask.
        EXPECT_TRUE(log.contains(u"): VX01 **** AIKAOHJAUKSET")) << log.toStdString();
        EXPECT_FALSE(log.contains(u"4826")) << log.toStdString();
        EXPECT_GE(log.count(u"Vastaanotettu ("), 3) << log.toStdString();
        EXPECT_TRUE(log.contains(u"): AIKAOHJAUKSET: ")) << log.toStdString();
    }
}

// A connect that finds nothing: the COM port message, or the shared modem's.
TEST_F(TextBenchLinks, AConnectThatFailsSaysWhyAndLeavesTheWindowIdle) {
    struct Case {
        int protocol;
        const char* message;
    };
    const Case cases[] = {
        {1, "Virhe com-portin aukaisemisessa,tarkista ettei portti ole muiden ohjelmien "
            "käytössä!"},
        {2, "Virhe com-portin aukaisemisessa,tarkista ettei portti ole muiden ohjelmien "
            "käytössä!"},
        {3, "TCP/IP-yhteys ei auennut"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("link type " + std::to_string(c.protocol));
        messages.clear();
        UseLink(c.protocol, 299); // no such port, no client library
        TMainForm w(Options({"LAUNCH=Manager"}));
        w.TxMessageMemo->setPlainText(QStringLiteral("VX01 TILATIETO"));
        // Sending without a link tries to connect first. When that fails, the command must be
        // dropped before it is counted, and one message appears, not a second one for the send.
        w.SendButtonClick(); // connects first
        EXPECT_FALSE(w.Connected);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0], QString::fromUtf8(c.message));
        EXPECT_TRUE(w.ConnectBtn->isEnabled());
        EXPECT_FALSE(w.DisconnectBtn->isEnabled());
        EXPECT_EQ(w.History.SentCount(), 0);
    }
}

// The shared modem's server refuses a number that is no international one: the send is not
// confirmed, so it is neither shown nor logged, and the link stays. A server that goes away ends
// the link with its message.
TEST_F(TextBenchLinks, TheSharedModemTellsARefusedSendAndALostServer) {
    StartModemServer(kThreeParts);
    UseLink(3, 0);
    // StartModemServer has written a valid number, so this has to come after it, and before the
    // window reads the ini.
    copy.setIni(Ini(), "TCP/IP settings", "GSM-Number", "0401234567");
    TMainForm w(Options({"LAUNCH=Manager"}));
    w.ConnectBtnClick();
    ASSERT_TRUE(w.Connected) << Messages();
    w.TxMessageMemo->setPlainText(QStringLiteral("VX01 4826 AIKAOHJAUKSET"));
    w.SendButtonClick();
    EXPECT_EQ(w.StatusPanels[2]->text(), u"Viestin lähetys epäonnistui");
    EXPECT_EQ(w.History.SentCount(), 0);
    EXPECT_TRUE(w.History.Nodes().empty());
    EXPECT_TRUE(w.Connected) << "a refused message leaves the link up";
    EXPECT_TRUE(messages.empty()) << Messages();
    EXPECT_EQ(copy.readFile("VX310TextBench/LogFile.txt").find("AIKAOHJAUKSET"), std::string::npos);

    modemServer.stop();
    ASSERT_TRUE(WaitFor([&] { return !w.Connected; }, 20000));
    ASSERT_EQ(messages.size(), 1u) << Messages();
    EXPECT_EQ(messages[0], u"TCP/IP-yhteys lopetettiin virheen vuoksi");
    // The loss of the link also has to release the shared modem object. A pointer kept here would
    // make a later connect start from a dead connection.
    EXPECT_EQ(w.SharedModem, nullptr);
    EXPECT_EQ(w.StatusPanels[0]->text(), u"Yhteys suljettu");
}

TEST_F(TextBenchLinks, ADeviceTakenByAnotherHubClientEndsTheLinkWithoutAMessage) {
    StartSimulator(kThreeParts);
    TMainForm w(Options({"HOST=localhost", "LAUNCH=Manager"}));
    ASSERT_EQ(w.HubState, 1);
    w.ConnectBtnClick();
    ASSERT_TRUE(w.Connected) << Messages();

    // The second client can connect once the window has brought up the hub, which HubState 1
    // confirmed above. It sets the taken flag in the hub's data, and the window finds that out by
    // itself, so the test waits for it.
    TClientConnection other("localhost", copy.hubPort());
    ASSERT_TRUE(other.Connect());
    ASSERT_TRUE(other.SetDATA(DEVICE_TAKEN, "true"));
    ASSERT_TRUE(WaitFor([&] { return !w.Connected; }, 20000));
    EXPECT_EQ(w.StatusPanels[0]->text(), u"Yhteys suljettu");
    EXPECT_TRUE(w.ConnectBtn->isEnabled());
    EXPECT_TRUE(messages.empty()) << Messages();
    other.Disconnect();
}

// The controller's status variable answers with an error every time.
TEST_F(TextBenchLinks, TheFourthFailedReadInARowSaysTheDeviceDoesNotAnswerAndDisconnects) {
    // The scenario ends with a line end, so the added section starts on its own line. Connecting
    // still succeeds; the errors are met by the reads that follow.
    StartSimulator(std::string(kThreeParts) +
                   "[Fault status]\r\nKind=ErrorAnswer\r\nVariable=45\r\nCommand=read\r\n");
    TMainForm w(Options({"HOST=localhost", "LAUNCH=Manager"}));
    w.ConnectBtnClick();
    ASSERT_TRUE(w.Connected) << Messages();
    ASSERT_TRUE(WaitFor([&] { return !w.Connected; }, 30000));
    ASSERT_EQ(messages.size(), 1u) << Messages();
    EXPECT_EQ(messages[0], u"Laite ei vastaa! Yhteys suljetaan!");
    EXPECT_EQ(w.StatusPanels[0]->text(), u"Yhteys suljettu");
    // The receive thread's pointer must be null once the link is closed, also when it was the
    // thread's own failed reads that led to the closing.
    EXPECT_EQ(w.GetMessageThread, nullptr);
}

// The controller never has room for a message: the send fails and the link is closed.
TEST_F(TextBenchLinks, AFailedSendClosesTheLinkAndIsNeitherShownNorLogged) {
    std::string busy = kThreeParts;
    // 11 is the length of "[Channel]\r\n", nine characters and the line end, so Busy=1 lands
    // directly under the section's name and PartLength follows it. Were the section renamed, find
    // would return npos and replace would throw.
    busy.replace(busy.find("[Channel]\r\n"), 11, "[Channel]\r\nBusy=1\r\n");
    StartSimulator(busy);
    UseLink(1, 1);
    TMainForm w(Options({"LAUNCH=Manager"}));
    w.ConnectBtnClick();
    ASSERT_TRUE(w.Connected) << Messages();
    w.TxMessageMemo->setPlainText(QStringLiteral("VX01 4826 AIKAOHJAUKSET"));
    w.SendButtonClick();
    // No WaitFor is needed: the failure and the closing both happen before SendButtonClick
    // returns.
    EXPECT_FALSE(w.Connected);
    EXPECT_EQ(w.PCConnection, nullptr);
    ASSERT_EQ(messages.size(), 1u) << Messages();
    EXPECT_EQ(messages[0], u"Viestin lähetys epäonnistui, yhteys suljetaan! Tarkista "
                           u"com-portin ja laitteen tila.");
    EXPECT_EQ(w.StatusPanels[2]->text(), u"Viestin lähetys epäonnistui");
    EXPECT_EQ(w.History.SentCount(), 0);
    EXPECT_TRUE(w.History.Nodes().empty());
    EXPECT_EQ(copy.readFile("VX310TextBench/LogFile.txt").find("AIKAOHJAUKSET"), std::string::npos);
}

// A script through the window: the second command waits for every part of the first answer, a
// "sleep" line is never sent, and the script ends by itself.
TEST_F(TextBenchLinks, AScriptWaitsForEveryPartAndSleepsWithoutSending) {
    StartSimulator(kThreeParts);
    UseLink(1, 1);
    TextBenchOptions o = Options({"LAUNCH=Manager"});
    // Plays the user who fills in the form and accepts it. Sending is not continuous, so the
    // script ends after its last line. That line, "VX01", holds no command and must not appear
    // among the sent texts.
    o.skriptDialog = [](TSkriptForm& form) {
        form.SkriptMemo->setPlainText(
            QStringLiteral("VX01 4826 AIKAOHJAUKSET\nsleep a while\nVX01 KELLONAIKA\nVX01"));
        form.LahetysvaliEdit->setValue(1);
        form.JatkuvaLahetysCB->setChecked(false);
        return true;
    };
    TMainForm w(o);
    w.SkriptCommandsButtonClick(); // connects first
    ASSERT_TRUE(w.Connected) << Messages();
    EXPECT_FALSE(w.SkriptCommandsButton->isEnabled());
    EXPECT_TRUE(w.LopetaSkriptiButton->isEnabled());
    // The button becomes usable again when the script has ended, which can be before the last
    // answer is in. Hence the second wait, for 4 messages: three parts and the answer to
    // KELLONAIKA.
    ASSERT_TRUE(WaitFor([&] { return w.SkriptCommandsButton->isEnabled(); }, 60000));
    ASSERT_TRUE(WaitFor([&] { return w.History.ReceivedCount() >= 4; }, 20000));

    QStringList sent;
    for (const MessageNode& n : w.History.Nodes())
        sent << n.text;
    EXPECT_EQ(sent,
              (QStringList{"Lähetetty: VX01 4826 AIKAOHJAUKSET", "Lähetetty: VX01 KELLONAIKA"}));
    ASSERT_EQ(w.History.Nodes().size(), 2u);
    EXPECT_EQ(w.History.Nodes()[0].children.size(), 3) << "the whole answer came first";
    ASSERT_EQ(w.History.Nodes()[1].children.size(), 1);
    EXPECT_TRUE(w.History.Nodes()[1].children[0].startsWith(u"KELLONAIKA"))
        << w.History.Nodes()[1].children[0].toStdString();
    EXPECT_FALSE(w.LopetaSkriptiButton->isEnabled());
    EXPECT_TRUE(messages.empty()) << Messages();
}

// The controller in this process, so that the test can leave messages on a slave's channel.
struct TextBenchSlaves : TextBenchLinks {
    std::unique_ptr<vxsim::Simulator> simulator;

    void Slaves(bool hub);
    void StartInProcess(const std::string& scenarioText) {
        // The old simulator has to let go of its port first. The assignment below builds the new
        // object before it destroys the old one, and both use COM 1 in the same device folder.
        if (simulator)
            simulator->stop();
        copy.writeFile("scenario.ini", scenarioText);
        std::string error;
        auto scenario = vxsim::Scenario::load(copy.path("scenario.ini"), &error);
        ASSERT_TRUE(scenario) << error;
        simulator = std::make_unique<vxsim::Simulator>(*scenario);
        vxsim::SimulatorOptions o;
        o.comNumber = 1;
        o.deviceFolder = copy.devices();
        ASSERT_TRUE(simulator->start(o, &error)) << error;
    }
    ~TextBenchSlaves() override {
        // Runs before the base classes remove the folder that holds the simulated ports.
        if (simulator)
            simulator->stop();
    }
    // A message the controller at `address` holds for the PC.
    void Leave(int address, const std::string& text) {
        // The frame has a fixed 182 bytes and its text starts at offset 21, with zeros behind it.
        // There is room for 161 characters and the copy does not check this, so the text must be
        // shorter. "EF45 viesti" takes bytes 21 to 31.
        vxsim::Bytes frame(182, 0);
        std::copy(text.begin(), text.end(), frame.begin() + 21);
        simulator->device().withState([&](vxsim::DeviceState& state) {
            // The channel is chosen by bus address; 0 is the master and the slaves have the
            // addresses from the scenario.
            state.channels[uint8_t(address)].waiting.push_back(frame);
        });
    }
    // Returns the commands as the controller received them, in order, including those the window
    // sends by itself and does not show.
    std::vector<std::string> Commands() {
        std::vector<std::string> commands;
        for (const auto& exchange : simulator->device().textLog())
            commands.push_back(exchange.command);
        return commands;
    }
};

// A command that names a slave fetches the slave list from the master first and goes to the
// slave's address; then the receive thread walks both slaves and the master in turn.
TEST_F(TextBenchSlaves, ASlaveCommandFetchesTheListFirstAndTheSlavesArePolledInTurn) {
    for (const bool hub : {false, true}) {
        SCOPED_TRACE(hub ? "through the hub" : "direct link");
        messages.clear();
        Slaves(hub);
    }
}

void TextBenchSlaves::Slaves(bool hub) {
    StartInProcess("[Controller]\r\nServiceCode=4826\r\nDeviceId=VX01\r\n"
                   "[BusDevices]\r\nCD34=7 VX-221 L\xE4mm\xF6njako\r\n"
                   "EF45=9 VX-222 Ilmanvaihto\r\n[Device]\r\nAddresses=0 7 9\r\n");
    UseLink(1, 1);
    // A short interval, so that the receive thread gets round the slaves within the waits below.
    copy.setIni(Ini(), "Connection", "SlavePollInterval", "2");
    TMainForm w(hub ? Options({"HOST=localhost", "LAUNCH=Manager"}) : Options({"LAUNCH=Manager"}));
    ASSERT_EQ(w.SlavePollInterval, 2);
    w.ConnectBtnClick();
    ASSERT_TRUE(w.Connected) << Messages();

    w.TxMessageMemo->setPlainText(QStringLiteral("CD34 KELLONAIKA"));
    w.SendButtonClick();
    // The table is filled within SendButtonClick, before the command goes out. The entry after the
    // two slaves holds 255, which marks it as free.
    EXPECT_EQ(w.Slaves[0].id, u"CD34");
    EXPECT_EQ(w.Slaves[0].address, 7);
    EXPECT_EQ(w.Slaves[1].id, u"EF45");
    EXPECT_EQ(w.Slaves[1].address, 9);
    EXPECT_EQ(w.Slaves[2].address, 255);
    const std::vector<std::string> commands = Commands();
    // The first four commands are fixed: the list, one inquiry for each of the two slaves, and
    // then the user's own command, sent to address 7.
    ASSERT_GE(commands.size(), 4u);
    EXPECT_EQ(commands[0], "VX01 4826 LAITTEET");
    EXPECT_EQ(commands[1], "VX01 4826 *SYS 485 INFO CD34");
    EXPECT_EQ(commands[2], "VX01 4826 *SYS 485 INFO EF45");
    EXPECT_EQ(commands[3], "CD34 KELLONAIKA");
    EXPECT_EQ(simulator->device().textLog()[3].busAddress, 7);
    ASSERT_TRUE(WaitFor([&] { return w.History.ReceivedCount() >= 1; }, 20000));
    ASSERT_EQ(w.History.Nodes().size(), 1u) << "the list's conversation is not shown";
    EXPECT_EQ(w.History.Nodes()[0].text, u"Lähetetty: CD34 KELLONAIKA");
    ASSERT_EQ(w.History.Nodes()[0].children.size(), 1);
    EXPECT_TRUE(w.History.Nodes()[0].children[0].startsWith(u"KELLONAIKA"))
        << w.History.Nodes()[0].children[0].toStdString();

    // Whatever the cycle's place, the three come in its order: slave 7, slave 9, the master.
    Leave(9, "EF45 viesti");
    Leave(0, "VX01 viesti");
    Leave(7, "CD34 viesti");
    // Four messages: the answer to KELLONAIKA and the three just left.
    ASSERT_TRUE(WaitFor([&] { return w.History.ReceivedCount() >= 4; }, 20000));
    QStringList order;
    // The id is the four characters after "Vastaanotettu: ", which is 15 long: "Vastaanotettu:
    // EF45 viesti" gives "EF45". The earlier answer does not end in " viesti" and is skipped.
    for (const QString& line : w.History.Lines())
        if (line.endsWith(u" viesti"))
            order << line.mid(QStringLiteral("Vastaanotettu: ").size(), 4);
    ASSERT_EQ(order.size(), 3) << order.join(' ').toStdString();
    const QStringList cycle{"CD34", "EF45", "VX01"};
    // The thread can be at any place in its round when the messages arrive, so the comparison
    // starts from the first one received. If that is EF45, at index 1, the expected order is EF45,
    // VX01, CD34.
    const qsizetype first = cycle.indexOf(order[0]);
    ASSERT_GE(first, 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(order[i], cycle[(first + i) % 3]) << order.join(' ').toStdString();
    EXPECT_TRUE(messages.empty()) << Messages();
}

TEST(TextBenchProgram, ASecondStartAsksTheFirstToTheFrontAndEnds) {
    vxtest::SuiteCopy copy("textbench-program");
    copy.setIni("VX310TextBench/VX310TextBench.INI", "Settings", "StartInquiry", "1");
    const platform::ProcessOptions options = vxtest::OffscreenTraced();
    const std::vector<std::string> arguments = {"LAUNCH=Manager"};
    // The traced program reports on its error output that the main window is up, which is how the
    // test sees it from outside the process.
    const auto shown = [](vxtest::RunningProgram& p) {
        return p.errorLineContains("main window shown");
    };
    vxtest::RunningProgram first;
    std::string error;
    ASSERT_TRUE(
        first.start(copy.program("VX310TextBench/VX310TextBench"), arguments, options, &error))
        << error;
    // The second start must find a first one that is already running, so it waits for the window
    // and not merely for the process.
    ASSERT_TRUE(WaitFor([&] { return shown(first); }, 20000)) << first.transcript();

    vxtest::RunningProgram second;
    ASSERT_TRUE(
        second.start(copy.program("VX310TextBench/VX310TextBench"), arguments, options, &error))
        << error;
    // An empty status means that the program was still running after 20 seconds. Otherwise exited
    // tells a normal end from one by a signal, and the exit code is meaningful for a normal end.
    const auto status = second.wait(20s);
    ASSERT_TRUE(status) << second.transcript();
    EXPECT_TRUE(status->exited);
    EXPECT_EQ(status->code, 0);
    EXPECT_FALSE(shown(second)) << second.transcript();
    EXPECT_TRUE(first.running());
}

} // namespace
