#pragma once

// VX310Tuner's main window "VX-310 Asetusarvot": the device data, one page per function of the
// controller with its settings, the adjustable measurements and the relays, fetched from the
// controller and sent back through the hub. The window shows a SetpointModel and writes edits
// back into it; the conversations are SettingsPicker's, the fetch and send steps SetpointModel's.
//
// Start-up: the command line (host=, lang=, launch=manager), the About box as splash, the ini's
// port and window place, the hub (started hidden when none answers) and the 5-second liveness.

#include "common/HubSession.h"
#include "platform/SerialPorts.h"
#include "setpoints/SetpointFile.h"
#include "setpoints/SetpointModel.h"
#include "setpoints/SetpointReport.h"

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>

#include <functional>
#include <vector>

namespace setpoints {

class TConnectionSetupForm;
class TLogForm;
class TRaportForm;
class TTimeSettingsForm;

struct TunerOptions {
    QStringList arguments; // the command line, program path first
    QString programPath;   // the running program (its ini file, the hub above it)
    bool splashWaits = true;
    bool connectToHub = true;
    // Answers the connection-way question instead of the dialog (tests): the way's index, or -1
    // for Peruuta. The argument is the preselected way.
    std::function<int(int)> connectionWay;
    // Runs when a device action's log is shown modally (tests press its OK).
    std::function<void(TLogForm&)> modalLog;
    // Answers the file dialogs instead of showing them (tests): the chosen path, empty for
    // Peruuta. The arguments say whether it is the save dialog, and the preset name.
    std::function<QString(bool save, const QString& preset)> fileDialog;
    // Runs instead of the clock dialog's modal loop (tests press its buttons).
    std::function<void(TTimeSettingsForm&)> clockDialog;
    // The serial ports that the connection settings offer; the machine's when unset (tests list
    // a device folder of their own).
    std::function<std::vector<platform::SerialPortInfo>()> listPorts;
    // Runs instead of the connection settings' modal loop (tests press its buttons).
    std::function<void(TConnectionSetupForm&)> connectionSetupDialog;
};

class TMForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TMForm(TunerOptions options, QWidget* parent = nullptr);
    ~TMForm() override;

    bool ParseCommandLine();
    bool ConnectOrStartHub();

    void ClearAll();
    // The model into the controls.
    void ShowModel();
    // The bus address of a device action now: 0 for Master and "Modbus / VX-Net", for Slave the
    // spin control's address when the PC is cabled to the master, else 0. The way is asked once;
    // false when the user cancelled.
    bool ActionBusAddress(int* address);

    SetpointModel Model;
    // The setpoint file of the window, empty until one was opened or saved.
    QString FileName;

    // The window's contents as a setpoint file, and a read file into the window.
    SetpointFile CurrentFile() const;
    void ShowFile(const SetpointFile& file);

    // The report window, made on first use, and whether it is shown.
    TRaportForm* RaportForm = nullptr;
    bool RaportShown = false;
    // What the report prints of the device page.
    ReportDevice ReportContents() const;

    // Hub link.
    QString ClientId() const { return QString::fromStdString(Hub.clientId()); }
    QString IniHost;
    int Port = 7310;
    QString Host;
    int ComPort = 0;
    bool HubConnected = false;
    int Language = 0;
    common::HubSession Hub;
    QTimer* Timer1;

    // Device page "Laitteen tiedot".
    QTabWidget* PageControl1;
    QWidget* YleistiedotPage;
    QLineEdit* LaitetunnusEdit;
    QLineEdit* HuoltokoodiEdit;
    QLineEdit* OmistajaEdit;
    QLineEdit* OsoiteEdit;
    QGroupBox* MasterSlaveGB;
    QRadioButton* MasterRB;
    QRadioButton* SlaveRB;
    QRadioButton* ModbusRB;
    QLabel* DevAddrLabel;
    QLineEdit* DevAddrEdit;
    QSpinBox* DevAddrUpDown;

    // Setpoint page "Asetusarvot".
    QWidget* AsetusarvotPage;
    QTabWidget* PControl;
    QWidget* MalliTab;
    QGroupBox* TkGB;
    QLabel* TkLabel;
    QTableWidget* stgMalli;
    struct FunctionTab {
        QWidget* page;
        QGroupBox* box;
        QLabel* label;
        QTableWidget* grid;
    };
    std::vector<FunctionTab> FunctionTabs;

    QWidget* MittauksetPage;
    QTableWidget* tsgME;
    QWidget* ReleetPage;
    QWidget* RelayPanel;
    QTableWidget* RelaySG;

    QPushButton* TuoBtn;
    QPushButton* VieBtn;
    QPushButton* RaportBtn;
    QPushButton* KelloBtn;

    QAction* Uusi1;
    QAction* Avaa1;
    QAction* Tallenna1;
    QAction* TallennaNimell1;
    QAction* Yhteysasetukset1;
    QAction* Lopeta1;
    QAction* Vielaitteeseen1;
    QAction* Haelaitteesta1;
    QAction* Kelloaika1;
    QAction* Tietojaohjelmasta1;

public slots:
    void TuoBtnClick();
    void VieBtnClick();
    void ClearAllMenuClick();
    void Tallenna1Click();
    void TallennaNimell1Click();
    void SaveSettingsFile(bool askName);
    void OpenBtnClick();
    void RaportBtnClick();
    void Kelloaika1Click();
    void Yhteysasetukset1Click();
    void Tietojaohjelmasta1Click();
    void Lopeta1Click();
    void MasterRBClick();
    void Timer1Timer();
    void PControlResize();
    void MittauksetPageResize();
    void ReleetPageResize();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateComponents();
    void CreateMenus();
    void PlaceWindow();
    void BuildFunctionTabs();
    void ShowSettingsGrid(const FunctionTab& tab, const std::vector<Setting>& rows);
    void ShowMeasurements();
    void ShowRelays();
    void CellEdited(QTableWidget* grid, int row, int column);
    void SetCommandsEnabled(bool enabled);
    void ShowLogModally(TLogForm& log);
    BusRole Role() const;
    QString AskFileName(bool save, const QString& preset);

    TunerOptions options_;
    bool wayAnswered_ = false;
    int way_ = 0; // 0: the PC is cabled to the master, 1: to the slave
    bool filling_ = false;
};

} // namespace setpoints
