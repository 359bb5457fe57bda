#pragma once

// VX310SchemaTool's main window "KELVO VX-310 Kuvaustiedostotulkki": fetches one controller's
// configuration through the hub, shows the Modbus registers it yields and saves the three
// description files made from it. It takes no command line and never starts the hub.
//
// The keep-alive runs on a thread of its own every 5 s, so a fetch that blocks the window for
// longer than the hub's time-out keeps the program registered; every request on the hub link is
// made under one lock.

#include "common/HubSession.h"
#include "platform/SerialPorts.h"
#include "schematool/DescriptionRewrite.h"
#include "schematool/LinkLock.h"
#include "schematool/RegisterListing.h"
#include "schematool/SchemaToolSettings.h"
#include "schematool/TForm_ftp.h"
#include "schematool/TXmlCreator.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QTabWidget>
#include <QTableWidget>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

class TConnection;
class TForm_Settings;

struct SchemaToolOptions {
    QString programFolder; // Settings.ini, the templates, Units.ini
    QString dataFolder;    // backups when the program's folder takes none
    std::string hubHost = "localhost";
    int hubPort = HubPort();
    std::chrono::milliseconds aliveInterval{5000};
    // The pause between tries of a command (tests shorten it).
    std::chrono::milliseconds retryPause{10};
    // Answers the save dialog instead of showing it (tests): the chosen name, empty for cancel.
    std::function<QString(DescriptionKind)> saveDialog;
    // Answers the open dialog of a description file instead of showing it (tests).
    std::function<QString()> openDialog;
    // Takes the listing instead of the print preview (tests print it to a file).
    std::function<void(const RegisterListing&)> printPreview;
    // The serial ports the COM dialog offers; the machine's when unset (tests).
    std::function<std::vector<platform::SerialPortInfo>()> listPorts;
    // Runs instead of the COM dialog's modal loop (tests): the dialog's result.
    std::function<int(TForm_Settings&)> settingsDialog;
    // The FTP form's dialogs, and what runs instead of its modal loop (tests).
    TForm_ftp::Hooks ftpHooks;
    std::function<void(TForm_ftp&)> ftpDialog;
    // Runs instead of the About box's modal loop (tests).
    std::function<void(QDialog&)> aboutBox;
    // Answers the VXnet version question instead of the dialog (tests): true for the older one.
    std::function<bool()> olderVXnet;
};

class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    static constexpr const char* Caption = "KELVO VX-310 Kuvaustiedostotulkki";
    static constexpr const char* NoHubMessage =
        "Serveriyhteyden muodostaminen epäonnistui, koska VX-310 Manager ei ollut päällä. "
        "Laiteyhteyttä ei voida muodostaa!";
    static constexpr const char* OpenFailedMessage = "Yhteyden muodostaminen ei onnistunut!";
    static constexpr const char* FetchHint =
        "!\n\rTarkista Laitetunnus, huoltokoodi, com-portti ja laitteen tila.";

    explicit TMainForm(SchemaToolOptions options, QWidget* parent = nullptr);
    ~TMainForm() override;

    // Reads the languages' start message, connects to the hub and starts the keep-alive.
    void Start();

    // The address and owner in the answer to "ACO YLEISTIEDOT".
    static void SplitGeneralInfo(QString reply, QString* address, QString* owner);

    void ClearPointLists();
    void FillRegisterGrid(const std::vector<TModbusGroup>* groups);

    void FromHwBtnClick();
    void ComboBox_LangChange();
    void VXnetkuvaustiedosto1Click();
    void Kelnetmodbuskuvaustiedosto1Click();
    void O1Click();
    void Tulosta1Click();
    void Avaakuvaustiedosto1Click();
    void Tietojaohjelmasta1Click();
    void Yhteysasetukset1Click();
    void Kuvaustiedostonftpsiirto1Click();
    // The printed listing of the grid as it stands (edited names included).
    RegisterListing Listing() const;

    // The results of the last fetch; none before the first.
    std::optional<TPointLists> lists;
    QString lastSavedFile;
    QString clientId;
    SchemaToolOptions& options() { return options_; }
    TClientConnection* hubLink() const { return session.link(); }

    QAction* FromHwBtn = nullptr;
    QAction* HaeLaitteenKonfiguraatio1 = nullptr;
    QAction* Print = nullptr;
    QAction* Tulosta1 = nullptr;
    QComboBox* ComboBox_Lang = nullptr;
    QMenu* Tallenna1 = nullptr;
    QAction* SaveBtn = nullptr;
    QAction* OpenBtn = nullptr;
    QAction* VXnetkuvaustiedosto1 = nullptr;
    QAction* Kelnetmodbuskuvaustiedosto1 = nullptr;
    QAction* O1 = nullptr;
    QAction* Avaakuvaustiedosto1 = nullptr;
    QAction* Yhteysasetukset1 = nullptr;
    QAction* Lopeta1 = nullptr;
    QAction* Kuvaustiedostonftpsiirto1 = nullptr;
    QAction* Tietojaohjelmasta1 = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet_Device = nullptr;
    QWidget* TabSheet_Modbus = nullptr;
    QLineEdit* EditOwner = nullptr;
    QLineEdit* EditAddress = nullptr;
    QLineEdit* Edit_DeviceId = nullptr;
    QLineEdit* Edit_ServiceCode = nullptr;
    QTableWidget* StringGrid_ModbusRegisters = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static constexpr std::array<int, 6> kColumnWidths = {186, 253, 88, 58, 56, 56};
    static constexpr size_t kNameColumn = 1;

    void BuildMenus();
    void FitColumns();
    void BuildPages();
    void ConnectHub();
    void StartKeepAlive();
    void StopKeepAlive();
    void Save(DescriptionKind kind);
    int LanguageNumber() const;
    void SetSavesEnabled(bool enabled);
    void Message(const QString& text);
    std::unique_ptr<TConnection> MakeConnection();

    SchemaToolOptions options_;
    SchemaToolSettings settings;
    common::HubSession session;
    LinkLock linkLock;
    bool languageUsable = false;
    bool started = false;

    std::thread keepAlive;
    std::mutex aliveMutex;
    std::condition_variable aliveWake;
    bool aliveStop = false;
};
