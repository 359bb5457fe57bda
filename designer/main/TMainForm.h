#pragma once

// VX310Designer's main window: the configuration document (ConfigDocument) shown on three pages
// (device information, function entities, bus devices and transfers), the menus, the link to
// VX310Hub, and the transfers to and from the controller through the connection window.
//
// Components carry the object names of the form so that the language files apply. Handlers that
// the form ties to the user's actions are connected to signals that only user actions emit
// (textEdited, activated, clicked); code that fills the widgets blocks their signals.

#include "common/HubSession.h"
#include "designer/connection/DeviceFields.h"
#include "designer/document/ConfigDocument.h"
#include "designer/main/DesignerServices.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>
#include <QRadioButton>
#include <QSpinBox>
#include <QSplitter>
#include <QStatusBar>
#include <QStringList>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

#include <memory>

class TConnectForm;
class DeviceCommands;

namespace designer {

// The designer-wide language: 0 Finnish, 1 English, 2 Swedish.
int GetLanguage();
void SetLanguage(int language);

// How the window starts; the defaults are those of the program.
struct MainFormOptions {
    QStringList arguments; // the command line, program path first
    QString programPath;   // the running program (settings, language files, HWVersions.txt)
    int hubPort = HubPort();
    bool connectToHub = true;
    bool splashWaits = true; // the splash's 4 s and 1 s
    bool openComSetupsWhenNoCom = true;
};

class TMainForm : public QMainWindow,
                  public DeviceFields,
                  public DesignerContext,
                  public PictureWindowOwner,
                  public ReportSource {
    Q_OBJECT
public:
    explicit TMainForm(MainFormOptions options, QWidget* parent = nullptr);
    ~TMainForm() override;

    // --- components ---
    QTabWidget* PageControl1;
    QWidget* IdentTabSheet;
    QWidget* ConfTabSheet;
    QWidget* TabSheet2;
    QTreeWidget* ConfigTreeView;
    QTreeWidget* DeviceTree;
    QTreeWidget* BictTreeView;
    QSplitter* Panel1;
    QLabel* Label16;
    QLabel* Label17;
    QStatusBar* StatusBar1;

    QGroupBox* SuojausGroup;
    QLineEdit* LaitetunnusEdit;
    QLineEdit* HuoltokoodiEdit;
    QLineEdit* UusiLaitetunnusEdit;
    QLineEdit* UusiHuoltokoodiEdit;
    QLineEdit* OmistajaEdit;
    QLineEdit* OsoiteEdit;
    QLineEdit* NroEdit;
    QLineEdit* VersionEdit;
    QComboBox* VersioCB;
    QGroupBox* ConnectTypeGroup;
    QRadioButton* CBMasterDev;
    QRadioButton* CBSlaveDev;
    QRadioButton* CBVXnetDev;
    QLabel* Label14;
    QLineEdit* AddressEdit;
    QSpinBox* UpDown1;
    QTabWidget* InfoPages;
    QWidget* NroTabSheet;
    QWidget* TabSheet1;
    std::array<QLineEdit*, 4> HNNameEdit{};
    std::array<QLineEdit*, 4> HNNroEdit{};
    QLineEdit* SmsKeskusEdit;
    QLineEdit* SmsKeskusNroEdit;
    QComboBox* GSMOperatorCB;
    QLineEdit* PINEdit;
    QTimer* Timer1;

    QToolBar* MainToolBar;
    QToolButton* ToHwBtn;
    QToolButton* FromHwBtn;
    QToolButton* RaportBtn;
    QToolButton* ShowImageBtn;
    QToolButton* HelpBtn;
    QToolButton* SpeedButton1;
    QToolButton* DevToHwBtn;
    QToolButton* DevFromHwBtn;

    QToolButton* WizardConfBtn;
    QToolButton* CreateConfBtn;
    QToolButton* EditConfBtn;
    QToolButton* DeleteConfBtn;
    QToolButton* ShowVoBtn;
    QToolButton* ConfToHwBtn;
    QToolButton* ConfFromHwBtn;
    QMenu* PopupMenu1;
    QAction* LisaaUusi1;
    QAction* Poista1;
    QAction* Muokkaa1;
    QAction* Leikkaa1;
    QAction* Kopioi1;
    QAction* Liit1;

    QToolBar* ToolBar3;
    QAction* ToolButton12;
    QToolButton* NewBBtn;
    QToolButton* DeleteBBtn;
    QAction* ToolButton9;
    QToolButton* UpdateDevBtn;
    QToolButton* AddNewDevBtn;
    QToolButton* EditDevBtn;
    QToolButton* DeleteDevBtn;
    QAction* ToolButton10;
    QToolButton* BFromHwBtn;
    QToolButton* BToHwBtn;
    QAction* ToolButton10Action = nullptr;
    QAction* DeleteBBtnAction = nullptr;
    QAction* UpdateDevBtnAction = nullptr;
    QAction* AddNewDevBtnAction = nullptr;
    QAction* EditDevBtnAction = nullptr;
    QAction* DeleteDevBtnAction = nullptr;

    // menu items
    QMenu* Tiedosto1;
    QMenu* Tyokalut1;
    QMenu* Ohje1;
    QAction* UusiLaite1;
    QAction* OpenMenu;
    QAction* SaveMenu;
    QAction* Tallennanimell1;
    QAction* ComSetupsMenu;
    QAction* PrintMenu;
    QAction* LopetaMenu;
    QAction* MenuShowImg;
    QAction* ShowReportMenu;
    QAction* FromHwMenu;
    QAction* ToHwMenu;
    QMenu* LaitteenTiedot1;
    QAction* DevToHwMenu;
    QAction* DevFromHwMenu;
    QMenu* Toimintakokonaisuudet1;
    QAction* WizardConfigMenu;
    QAction* CreateConfMenu;
    QAction* ShowVoMenu;
    QAction* ConfToHwMenu;
    QAction* ConfFromHwMenu;
    QMenu* Vaylamittaukset1;
    QAction* UpdateDevMenu;
    QAction* Lislaite1;
    QAction* Lismittauksensiirto1;
    QAction* BToHwMenu;
    QAction* BFromHwMenu;
    QAction* Ohje2;
    QAction* AboutMenu;

    // --- document and state ---
    ConfigDocument Doc;
    QString ClientId() const { return QString::fromStdString(Hub.clientId()); }
    bool TreeRefreshEnabled = false;
    bool PictureShown = false;
    bool ReportShown = false;
    int ComNumber = 0;
    bool SplitterDragging = false;
    QString Host = QStringLiteral("localhost");
    int LanguageSetting = 0; // the form's Language
    common::HubSession Hub;
    TClientConnection* HubLink() const { return Hub.link(); }
    std::unique_ptr<PictureWindow> ImgForm;
    std::unique_ptr<ReportWindow> RaportForm;

    // --- operations used by the other parts ---
    int GetDeviceVersion() const { return Doc.GetDeviceVersion(); }
    void ConfigurationChanged() override;
    void UpdateTitle();
    int EnsureAlarmClockDevice();
    bool ParseCommandLine();
    bool ConnectOrStartHub();
    void NewConfiguration();
    // Stores the entity; a full list is reported. True when stored.
    bool AddEntityRecord(const CONFIGSTRING& entity);
    QString NewEntityShortName() const;
    void RefreshEntityTree();
    void RebuildPointUsage();
    void FillDeviceTree();
    void FillTransferTree();
    // Shows the document in the widgets (after a new configuration, an open or a read).
    void ShowDocument();
    // Save as "Tallenna" (saveAs false) or "Tallenna nimellä..."; true when saved.
    bool SaveConfigFile(bool saveAs);
    bool OpenConfigFile(const QString& path);
    // Asks to save unsaved changes: true when the caller may go on (saved or not wanted).
    bool ConfirmDiscardChanges();
    void RefreshPicture();
    // The slot of the selected entity node; -1 without one.
    int SelectedEntitySlot() const;

    // The transfer drivers, given an open connection window.
    // The reads return false when the device did not give what was asked.
    void WriteEntitiesToDevice(TConnectForm& window, DeviceCommands& commands);
    bool ReadEntitiesFromDevice(TConnectForm& window, DeviceCommands& commands);
    bool ReadBusData(TConnectForm& window, DeviceCommands& commands);
    void WriteBusData(TConnectForm& window, DeviceCommands& commands);
    bool ReadDeviceInfo(TConnectForm& window, DeviceCommands& commands);
    void WriteDeviceInfo(TConnectForm& window, DeviceCommands& commands);

    // Chooses the file of an open or save; tests replace it. Empty: cancelled.
    std::function<QString(QWidget* parent, bool save)> ChooseFile;

    // --- DeviceFields ---
    int SlaveAddress() const override { return Doc.SlaveAddress; }
    void SetSlaveAddress(int address) override { Doc.SlaveAddress = address; }
    bool SlaveMethodChosen() const override { return Doc.SlaveMethodChosen; }
    void SetSlaveMethodChosen(bool chosen) override { Doc.SlaveMethodChosen = chosen; }
    bool VXnetDevice() const override { return CBVXnetDev->isChecked(); }
    bool MasterDevice() const override { return CBMasterDev->isChecked(); }
    int AddressEditNumber() const override { return AddressEdit->text().toInt(); }
    int UpDownPosition() const override { return UpDown1->value(); }
    QString DeviceId() const override { return LaitetunnusEdit->text(); }
    QString NewServiceCode() const override { return UusiHuoltokoodiEdit->text(); }
    QString Pin() const override { return PINEdit->text(); }
    QString SerialText() const override { return NroEdit->text(); }
    int Language() const override { return LanguageSetting; }
    QString ProgramFolder() const override;
    bool ReadAutoLogClose() const override;
    void WriteAutoLogClose(bool close) override;
    void WriteConnectionSetups(int com, int connectionType) override;
    void LoadLanguage(QWidget* form, const QString& path) override;
    void SaveLanguage(QWidget* form, const QString& path) override;

    // --- DesignerContext ---
    int DeviceVersion() const override { return GetDeviceVersion(); }
    bool ReachedThroughVXnet() const override { return CBVXnetDev->isChecked(); }
    QString AlarmNumberName(int number) const override;
    QString DeviceIdentifier() const override { return LaitetunnusEdit->text(); }
    QString ServiceCode() const override { return HuoltokoodiEdit->text(); }
    QStringList EntityCodes() const override;
    int FreeEntitySlots() const override { return EntityList::Size - Doc.Entities.count(); }
    int MessageLanguage() const override { return LanguageSetting; }

    // --- PictureWindowOwner (ReachedThroughVXnet, DeviceIdentifier above) ---
    QWidget* MainWindow() override { return this; }
    bool IsBusMaster() const override { return CBMasterDev->isChecked(); }
    QString OwnerName() const override { return OmistajaEdit->text(); }
    QString OwnerAddress() const override { return OsoiteEdit->text(); }

    // --- ReportSource ---
    ReportSnapshot ReportContents() const override;
    void ReportClosed() override { RaportBtnClick(); }

    // The operators of GSMOperatorCB and their SMS centres.
    static const QStringList& OperatorNames();
    static const QStringList& OperatorCentreNumbers();
    static const QStringList& BuiltInVersions();
    // The version lines of a HWVersions.txt text (digits and dots only).
    static QStringList VersionLines(const QByteArray& text);

public slots:
    void FormCloseQuery(bool& canClose);
    void ConfigChange();
    void UpDown1Click();
    void VersioCBChange();
    void Timer1Timer();
    void RaportBtnClick();
    // "Tulosta": the report, shown first when hidden, to the printer.
    void PrintReportClick();
    void ShowImageBtnClick() override;
    void MenuShowImgClick();
    void UusiLaite1Click();
    void LopetaMenuClick();
    void AboutMenuClick();
    void Ohje2Click();
    void HelpBtnClick();
    void SpeedButton1Click() {}
    void Toimintakokonaisuudet1Click() {}
    void PageControl1Change();
    void OpenBtnClick();
    void SaveBtnClick();
    void Tallennanimell1Click();

    // entities
    void WizardConfBtnClick();
    void WizardConfigMenuClick() { WizardConfBtnClick(); }
    void CreateConfBtnClick();
    void EditConfBtnClick();
    void DeleteConfBtnClick();
    void ShowVoBtnClick();
    void ShowVoMenuClick();
    void Kopioi1Click();
    void Liit1Click();
    void Leikkaa1Click();
    void BictTreeViewMouseMove(int node);

    // bus page and device information
    void GSMOperatorCBChange();
    void EditDevBtnClick();
    void CBMasterDevClick();
    void AddNewDevBtnClick();
    void DeleteDevBtnClick();
    void NewBBtnClick();
    void DeleteBBtnClick();

    // transfers
    void ComSetupsMenuClick();
    void ConfToHwBtnClick();
    void ConfFromHwBtnClick();
    void UpdateDevBtnClick();
    void BFromHwBtnClick();
    void BToHwBtnClick();
    void DevFromHwBtnClick();
    void DevToHwBtnClick();
    void ToHwBtnClick();
    void FromHwBtnClick();

signals:
    void documentShown();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateComponents();
    QWidget* CreateIdentPage();
    QWidget* CreateConfPage();
    QWidget* CreateBusPage();
    void CreateMenus();
    void ConnectHandlers();
    void ReadVersionList();
    void ShowSplashAndConnect(bool splash);
    void PlaceWindow();
    void StoreWindowPlace();
    void ShowNotYetAvailable();
    void ReadEditsIntoDocument();
    void SetEditText(QLineEdit* edit, const QString& text);
    void SelectOperatorFromNumber();
    void SetConnectTypeChecked(ConnectType type);
    void ShowEntityPopup(const QPoint& pos);
    bool EntityTreeEvent(QObject* watched, QEvent* event);
    void DropEntity(int source, int target);
    void ApplyBusLayout(bool master);
    bool CheckLeavingEdit(QLineEdit* edit);
    // Runs a transfer on a new connection window; false when the window did not open (or
    // another conversation runs). The window's commands are off until the window has closed.
    bool WithConnectWindow(const std::function<void(TConnectForm&, DeviceCommands&)>& work);
    bool ConversationRunning() const { return conversationRunning_; }
    // Closing while a conversation runs: asks, then ends the conversation and closes after it.
    void AskToEndConversation();
    void SetCommandsEnabled(bool enabled);
    // As WithConnectWindow for reads: when work reports a failure, the document is restored to
    // what it was before the transfer.
    bool ReadWithConnectWindow(const std::function<bool(TConnectForm&, DeviceCommands&)>& work);
    void RestoreDocument(const ConfigDocument& saved);

    MainFormOptions options_;
    bool cbMasterDevClickRunning_ = false;
    bool closing_ = false;
    bool conversationRunning_ = false;
    bool closeAfterConversation_ = false;
    QPointer<TConnectForm> conversation_;
    int dragSource_ = -1;
    QPoint dragStart_;
};

} // namespace designer
