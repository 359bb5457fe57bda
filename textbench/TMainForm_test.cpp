// The text bench's main window under the offscreen platform: the send text rules, the views'
// bookkeeping, the ini round trip, and a start as the hub's launcher does it through the real
// VX310Hub (which the window starts hidden), kvcom and the simulated controller.

#include "textbench/TGetMessageThread.h"
#include "textbench/TLokiForm.h"
#include "textbench/TMainForm.h"
#include "textbench/TSettingsDlg.h"
#include "textbench/TSkriptForm.h"

#include "platform/MessageAnswers.h"
#include "platform/Profile.h"
#include "platform/ui/MessageBox.h"
#include "tests/support/QtTestApplication.h"
#include "tests/support/SimulatorProcess.h"
#include "tests/support/TestFolders.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTextBlock>
#include <QThread>

#include <filesystem>

#include <sys/stat.h>

using namespace textbench;

namespace {

const char* const kScenario = "[Controller]\r\nServiceCode=4826\r\nDeviceId=VX01\r\n"
                              "OwnerName=As Oy Koivu\r\nOwnerAddress=Koivukuja 3\r\n"
                              "[BusDevices]\r\nCD34=7 VX-221 L\xE4mm\xF6njako\r\n";

bool WaitFor(const std::function<bool()>& done, int ms) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > ms)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(10);
    }
    return true;
}

struct TextBenchWindow : ::testing::Test {
    vxtest::SuiteCopy copy{"textbench-window"};
    vxtest::SimulatorProcess controller;
    std::vector<QString> messages;
    int settingsAsked = 0;
    platform::ui::ScopedAnswerer answerer{[this](const platform::ui::MessageRequest& r) {
        messages.push_back(r.text);
        return platform::IDOK;
    }};

    std::string Ini() const { return "VX310TextBench/VX310TextBench.INI"; }
    TextBenchOptions Options(QStringList extra = {}) {
        TextBenchOptions o;
        o.programPath = QString::fromStdString(copy.program("VX310TextBench/VX310TextBench"));
        o.arguments = QStringList{o.programPath} + extra;
        o.splashWaits = false;
        o.threadSecond = std::chrono::milliseconds(100);
        o.listPorts = [] {
            return QList<ComPort>{{QStringLiteral("COM10"), {}},
                                  {QStringLiteral("COM1"), {}},
                                  {QStringLiteral("COM3"), {}}};
        };
        o.settingsDialog = [this](TSettingsDlg&) {
            ++settingsAsked;
            return false;
        };
        return o;
    }
    std::string IniValue(const std::string& section, const std::string& key) const {
        return platform::GetPrivateProfileString(section, key, "<none>", copy.path(Ini()));
    }
    void StartController() {
        copy.writeFile("scenario.ini", kScenario);
        vxtest::SimulatorProcessOptions o;
        o.com = 1;
        o.devices = copy.devices();
        o.scenario = copy.path("scenario.ini");
        o.state = copy.path("state.ini");
        std::string error;
        ASSERT_TRUE(controller.start(o, &error)) << error;
    }
};

TEST(TextBenchSendText, LineBreaksAndLeadingBlanksGoAndTheSlaveIdIsTheFirstFourCharacters) {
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
    const QString page = QString(110, QLatin1Char('x'));
    EXPECT_FALSE(MorePartsFollow(QStringLiteral("LAITTEET: AB12/")));
    EXPECT_FALSE(MorePartsFollow(QStringLiteral("...jatkuu... loppu")));
    EXPECT_TRUE(MorePartsFollow(page + QStringLiteral(" ...jatkuu...")));
    EXPECT_TRUE(MorePartsFollow(QStringLiteral("...jatkuu... ") + page + "jatkuu"));
}

TEST_F(TextBenchWindow, ViewsKeepThirtyNodesAndAHundredLinesAndClearingForgetsTheLastCommand) {
    copy.setIni(Ini(), "Settings", "StartInquiry", "1");
    TMainForm w(Options({"LAUNCH=Manager"}));
    EXPECT_EQ(settingsAsked, 0);
    for (int i = 0; i < 40; ++i) {
        w.ShowMessageText(QStringLiteral("VX01 KOMENTO %1").arg(i), true);
        w.ShowMessageText(QStringLiteral("VASTAUS %1\r\n").arg(i), false);
    }
    EXPECT_EQ(w.MessageMemoTV->topLevelItemCount(), 30);
    EXPECT_EQ(w.NodeCount, 30);
    EXPECT_EQ(w.MessageMemoTV->topLevelItem(29)->text(0), u"Lähetetty: VX01 KOMENTO 39");
    EXPECT_EQ(w.MessageMemoTV->topLevelItem(29)->child(0)->text(0), u"VASTAUS 39");
    EXPECT_EQ(w.MessageMemo->document()->blockCount(), 100);
    EXPECT_TRUE(w.MessageMemo->toPlainText().endsWith(u"Vastaanotettu: VASTAUS 39"));
    EXPECT_EQ(w.ReceivedCount, 40);

    w.Poistakaikki1Click();
    EXPECT_EQ(w.NodeCount, 0);
    w.ShowMessageText(QStringLiteral("ORPO VASTAUS"), false);
    ASSERT_EQ(w.MessageMemoTV->topLevelItemCount(), 1);
    EXPECT_EQ(w.MessageMemoTV->topLevelItem(0)->text(0), u"ORPO VASTAUS");

    ASSERT_EQ(w.Settings.serviceCode, u"4826") << "the shipped ini's code";
    w.ShowMessageText(QStringLiteral("VX01 4826 ASETUSARVOT"), true);
    w.ShowMessageText(QStringLiteral("VX01 4826 ASETUSARVOT: T1=21C"), false);
    EXPECT_EQ(w.MessageMemoTV->topLevelItem(1)->text(0), u"Lähetetty: VX01 **** ASETUSARVOT");
    EXPECT_TRUE(w.MessageMemo->toPlainText().endsWith(
        u"Lähetetty: VX01 **** ASETUSARVOT\nVastaanotettu: VX01 **** ASETUSARVOT: T1=21C"));
    w.MessageMemoTV->setCurrentItem(w.MessageMemoTV->topLevelItem(1));
    w.MessageMemoTVDblClick();
    EXPECT_EQ(w.TxMessageMemo->toPlainText(), u"VX01 4826 ASETUSARVOT");

    // The text list's selection is copied back with the real code.
    QTextCursor line(w.MessageMemo->document()->lastBlock().previous());
    line.select(QTextCursor::BlockUnderCursor);
    w.MessageMemo->setTextCursor(line);
    w.TxMessageMemo->clear();
    w.Kopioilhetettvksi1Click();
    EXPECT_EQ(w.TxMessageMemo->toPlainText(), u"VX01 4826 ASETUSARVOT");
}

TEST_F(TextBenchWindow, TheHubLinkLeavesComAndProtocolAndAMissingPollIntervalIsWrittenAsTen) {
    copy.writeFile(Ini(), "[Connection]\r\nCom=4\r\nProtocol=2\r\n");
    {
        TextBenchOptions o = Options({"HOST=localhost", "LAUNCH=Manager"});
        TMainForm w(o);
        EXPECT_EQ(w.Settings.linkType, HubLink);
        EXPECT_EQ(w.HubState, 1);
        EXPECT_EQ(w.SlavePollInterval, 15);
        EXPECT_EQ(settingsAsked, 1) << "the settings are asked at start";
        w.Settings.deviceId = QStringLiteral("AB12");
        w.close();
    }
    EXPECT_EQ(IniValue("Connection", "Com"), "4");
    EXPECT_EQ(IniValue("Connection", "Protocol"), "2");
    EXPECT_EQ(IniValue("Connection", "SlavePollInterval"), "10");
    EXPECT_EQ(IniValue("Device", "DeviceID"), "AB12");
    struct stat st {};
    ASSERT_EQ(::stat(copy.path(Ini()).c_str(), &st), 0);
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

    w.TxMessageMemo->setPlainText(QStringLiteral("VX01 4826\r\n KELLONAIKA"));
    w.SendButtonClick();
    EXPECT_EQ(w.StatusPanels[3]->text(), u"Lähetetyt viestit: 1");
    ASSERT_TRUE(WaitFor([&] { return w.ReceivedCount >= 1; }, 20000));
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
        ASSERT_EQ(d.ComSelect->count(), 2) << "no client library, no shared modem";
        EXPECT_EQ(d.ComSelect->itemText(0), u"COM3");
        EXPECT_EQ(d.ComSelect->itemText(1), u"COM10");
        d.SetupDialog(s);
        EXPECT_EQ(d.ComSelect->currentText(), u"COM10");
        EXPECT_EQ(d.HuoltokoodiEdit->echoMode(), QLineEdit::Password);
        EXPECT_EQ(d.YhteysmuotoRG->ItemIndex(), 0);
    }
    copy.writeFile("VX310TextBench/libNAClient.so", "");
    TSettingsDlg d(nullptr, ports, folder, DirectLink);
    ASSERT_EQ(d.ComSelect->count(), 3);
    d.SetupDialog(s);
    d.ComSelect->setCurrentIndex(2);
    EXPECT_FALSE(d.PuhNroGB->isHidden());
    EXPECT_FALSE(d.YhteysmuotoRG->isEnabled());
    d.GSMNumberEdit->setText(QStringLiteral("0401234567"));
    d.OKBtnClick();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], u"Puhelinnumeron pitää olla muodossa '+358...'");
    EXPECT_NE(d.result(), QDialog::Accepted);
    d.GSMNumberEdit->setText(QStringLiteral("+358401234567"));
    d.OKBtnClick();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    s.deviceAddress = 7;
    d.ApplyDialog(s);
    EXPECT_EQ(s.linkType, SharedModemLink);
    EXPECT_EQ(s.comNumber, 0);
    EXPECT_EQ(s.modem.gsmNumber, u"+358401234567");
    EXPECT_EQ(s.deviceAddress, 0);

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
    QString answer = folder + "/viikko";
    TSkriptForm form(nullptr, folder, [&](bool, const QString& start) {
        EXPECT_EQ(start, folder);
        return answer;
    });
    form.SkriptMemo->setPlainText(QStringLiteral("VX01 4826 ASETUSARVOT\nsleep 5 s\nVX01 TILA"));
    form.Tallenna1Click();
    EXPECT_EQ(form.FileName, folder + "/viikko.skript");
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
    copy.writeFile("VX310TextBench/LogFile.txt", "Yhteys aukaistu: 19.12.2026 12:00\r\n"
                                                 "L\xE4hetetty (12.00.01): VX01 **** TILA\r\n");
    const std::string pdf = copy.path("loki.pdf");
    TextBenchOptions o = Options({"LAUNCH"});
    o.fileDialog = [&](bool save, const QString&) {
        EXPECT_FALSE(save);
        return QString::fromStdString(copy.path("VX310TextBench/LogFile.txt"));
    };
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
    EXPECT_GT(std::filesystem::file_size(pdf), 500u);

    o.fileDialog = [&](bool, const QString&) {
        return QString::fromStdString(copy.path("nothing"));
    };
    TMainForm missing(o);
    missing.LokitiedostoClick();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].startsWith(u"Tiedoston avaaminen ei onnistu."));
}

} // namespace
