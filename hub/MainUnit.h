#pragma once

// VX310Hub's main window: it reads the settings and the command line, runs the server when the
// host is this machine, applies COM-number changes and the liveness sweep once a second, and,
// unless started hidden, is the launcher of the suite's programs.

#include "common/HubProtocol.h"
#include "hub/HubClientTable.h"
#include "hub/HubServer.h"
#include "platform/Process.h"
#include "platform/SerialPorts.h"

#include <QLabel>
#include <QMainWindow>
#include <QTimer>
#include <QToolButton>

#include <array>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

class TConnectionSetsForm;

inline constexpr const char* kHubVersion = "1.6.4.3";

struct HubProgramOptions {
    std::string programPath; // the hub's own file: its ini beside it, the tools below its folder
    std::vector<std::string> arguments;
    uint16_t port = HubPort();
    std::chrono::milliseconds tick{1000};
    std::chrono::milliseconds startupPause{2000};
    // The serial ports the COM dialog offers.
    std::function<std::vector<platform::SerialPortInfo>()> listPorts;
    // Runs the COM dialog (modally unless a test answers it).
    std::function<void(TConnectionSetsForm&)> runComDialog;
};

class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    TMainForm(hub::LinkFunctions& link, HubProgramOptions options, QWidget* parent = nullptr);
    ~TMainForm() override;

    // The start after construction: the server, the COM dialog when no COM number is set, the
    // start-up pause and the timer.
    void Start();

    bool Hidden() const { return hidden; }
    bool ServerStarted() const { return serverStarted; }
    bool Loading() const { return loading; }
    const std::string& Host() const { return host; }
    const std::string& Language() const { return language; }
    int ButtonTool(int button) const { return buttonTools[button]; }
    int ClientCount();
    hub::HubServer& Server() { return server; }
    hub::HubClientTable& Table() { return table; }
    const std::string& IniPath() const { return iniPath; }

    QWidget* BackGrdImg;
    std::array<QToolButton*, 5> Btn;
    QLabel* VersionLabel;
    QLabel* StartLabel;
    QLabel* Label1;
    QAction* Yhteysasetukset1;
    QAction* Lopeta1;
    QAction* Tietojaohjelmasta1;
    QTimer* Timer1;

signals:
    // The window has closed for good: the program ends.
    void Closed();
    // A tool was started (its number and the process id) or failed to start (pid -1).
    void ToolStarted(int tool, int pid);

public slots:
    void Yhteysasetukset1Click();
    void OpenConfigBtnClick();
    void Timer1Timer();
    void Lopeta1Click();
    void Tietojaohjelmasta1Click();
    void Label1Click();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildWindow();
    void ParseCommandLine();
    void StartServer();
    void ArrangeButtons();
    void UpdateButtonPictures(QObject* underMouse);
    void PlaceWindow();
    void StartupDone();
    void LaunchTool(int tool);

    HubProgramOptions options;
    std::string iniPath;
    std::string hubFolder;

    bool hidden = false;
    bool serverStarted = false;
    bool loading = true;
    std::string language = "FIN";
    std::string host = "localhost";
    int port = kHubPort;

    hub::HubClientTable table;
    hub::LivenessSweep sweep;
    hub::HubServer server;

    std::array<int, 5> buttonTools{};
    std::array<int, 5> buttonPictures{-1, -1, -1, -1, -1};
    // The programs started, each left running when the hub ends.
    std::vector<platform::Process> started;
};
