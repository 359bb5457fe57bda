#pragma once

// VX310TextBench's main window "Kelvo VX310TextBench": a text command typed or composed from a
// keyword, sent to the controller over the chosen link, and the controller's answers shown in a
// tree (each answer under its command) or a text list, and logged.
//
// Start-up: the ini beside the program, the command line (HOST= picks the hub link, LAUNCH turns
// the splash off), the hub, and the settings dialog unless the ini says not to ask.
//
// Links ("Protocol"): 1 straight to the controller through kvproto, 2 the bench in the place of
// the controller's GSM modem on a COM port, 3 a GSM modem shared over TCP/IP (through
// libNAClient.so in the program's folder), 100 through VX310Hub.

#include "common/ComPorts.h"
#include "common/TAboutForm.h"
#include "common/TPCConnection.h"
#include "textbench/Keywords.h"
#include "textbench/MessageHistory.h"
#include "textbench/MessageLog.h"
#include "textbench/Script.h"
#include "textbench/SlaveList.h"
#include "textbench/TGetMessageThread.h"
#include "textbench/TSettings.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <functional>
#include <memory>

class TSMS;
class TSharedModem;

namespace textbench {

class TSettingsDlg;
class TSkriptForm;
class TLokiForm;

struct TextBenchOptions {
    QStringList arguments; // the command line, program path first
    QString programPath;   // the running program (its ini file, the hub above it)
    bool splashWaits = true;
    // How long a hub the window starts gets to come up.
    std::chrono::milliseconds hubStartWait{8000};
    // Runs instead of the settings dialog's modal loop (tests); false for Peruuta.
    std::function<bool(TSettingsDlg&)> settingsDialog;
    // The serial ports the settings offer; the machine's when unset.
    std::function<QList<ComPort>()> listPorts;
    // Answers the keyword questions instead of the input box (tests); empty for Peruuta.
    std::function<QString(const QString& caption, const QString& prompt)> askText;
    // Runs instead of the script dialog's modal loop (tests); true for Ok.
    std::function<bool(TSkriptForm&)> skriptDialog;
    // Answers the file dialogs instead of showing them (tests): the chosen path, empty for
    // Peruuta.
    std::function<QString(bool save, const QString& folder)> fileDialog;
    // Runs instead of Qt's print dialog (tests).
    std::function<bool(QPrinter&)> printDialog;
    // One second of the receive thread's waits.
    std::chrono::milliseconds threadSecond{1000};
};

class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TMainForm(TextBenchOptions options, QWidget* parent = nullptr);
    ~TMainForm() override;

    void ReadSettings();
    void WriteSettings();
    bool ConnectHub();

    void ShowMessageText(const QString& text, bool sent);
    void LogMessage(const QString& text, bool sent);
    int FindSlaveAddress(const QString& deviceId);
    void ThreadReport(int32_t code);

    QString SettingsPath() const;

    TSettings Settings;
    SlaveList Slaves{};
    bool Connected = false;
    int HubState = 0; // 1 answered, -2 not found, -1 refused the COM number
    std::unique_ptr<common::TPCConnection> PCConnection; // links 1 and 100
    std::unique_ptr<TSMS> SMS;                           // link 2
    std::unique_ptr<TSharedModem> SharedModem;           // link 3
    std::unique_ptr<TGetMessageThread> GetMessageThread;
    // What the two views show; the views mirror it.
    MessageHistory History;
    int SlavePollInterval = TGetMessageThread::DefaultPollInterval;
    KeywordModel Model = KeywordModel::VX310;
    MessageLog Log;
    ScriptRunner Script;

    QToolButton* ConnectBtn;
    QToolButton* DisconnectBtn;
    QGroupBox* TxGroup;
    QPlainTextEdit* TxMessageMemo;
    QPushButton* SendButton;
    QLabel* KeywordsLabel;
    QComboBox* KeywordsCB;
    QPushButton* SkriptCommandsButton;
    QPushButton* LopetaSkriptiButton;
    QLabel* TxNumberLabel;
    QLineEdit* TxNumberEdit;
    QGroupBox* MessagesGroup;
    QTreeWidget* MessageMemoTV;
    QPlainTextEdit* MessageMemo;
    QLabel* StatusPanels[5];
    QAction* Lokitiedosto1;
    QAction* Asetukset1;
    QAction* Sulje1;
    QAction* Puunkymikkuna1;
    QAction* Tekstiikkunassa1;
    QAction* VX3101;
    QAction* VX2201;
    QAction* VX1151;
    QAction* Ohje2;
    QAction* Tietojaohjelmasta1;
    QAction* Poistakaikki1;
    QAction* Kopioilhetettvksi1;
    TLokiForm* LokiForm;
    QTimer* SkriptTimer;
    QTimer* TerminateThreadTimer;

public slots:
    void ConnectBtnClick();
    void DisconnectBtnClick();
    void SendButtonClick();
    void Asetukset1Click();
    void Sulje1Click();
    void MessageMemoTVDblClick();
    void Kopioilhetettvksi1Click();
    void Poistakaikki1Click();
    void Puunkymikkuna1Click();
    void Tekstiikkunassa1Click();
    void Ohje2Click();
    void Tietojaohjelmasta1Click();
    void TerminateThreadTimerTimer();
    void KeywordsCBClick();
    void SkriptTimerTimer();
    void SkriptCommandsButtonClick();
    void LokitiedostoClick();
    void LopetaSkriptiButtonClick();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildWindow();
    void BuildMenus();
    void SetPanel(int panel, const QString& text);
    void StartThread();
    void StopThread();
    void ConnectedControls(bool connected);
    void SelectModel(KeywordModel model);
    common::AboutContents About() const;
    bool SendText(const QString& text);
    bool SendByMessageChannel(const QString& text);
    bool SendBySharedModem(const QString& text);
    void OpenLogFile();
    // Brings both views up to the history: what left its front leaves theirs, what is new is
    // added. They show the service code masked and keep the real text for copy-back.
    void ShowHistory();
    QTreeWidgetItem* Node(const QString& text) const;
    int shownNodesDropped_ = 0;
    int shownLinesDropped_ = 0;
    int shownLines_ = 0;
    // A send waits with the event loop running: the deferred disconnect waits for it.
    bool sending_ = false;

    TextBenchOptions options_;
};

// The text of a command as it goes out: no line breaks, no leading blanks.
QString CommandText(const QString& sendBox);
// The slave's ID a command names, or empty for the master: the first four characters when they
// differ from the master's ID and a blank follows them.
QString SlaveIdOf(const QString& command, const QString& masterId);

} // namespace textbench
