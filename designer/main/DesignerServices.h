#pragma once

// What the main window uses of the windows that other parts of the designer build: the
// guided-creation wizard, the manual entity editor, the picture window with the wiring diagram,
// and the configuration report. Each part installs its factory; while a factory is missing, the
// main window's entries for it say that the function is not available yet.

#include "designer/document/ConfigString.h"
#include "designer/model/Tables.h"

#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>

class QWidget;

namespace designer {

inline constexpr int WizardResultCount = 10;
using WizardResults = std::array<CONFIGSTRING, WizardResultCount>;

// What the wizard and its pages read of the main window, and nothing else of it.
class DesignerContext {
public:
    virtual ~DesignerContext() = default;
    // The configured device's firmware version number (2.4.1 is 241); 0 when not given.
    virtual int DeviceVersion() const = 0;
    // The device is reached through the remote-access network service (CBVXnetDev).
    virtual bool ReachedThroughVXnet() const = 0;
    // The name of alarm number 1, 2 or 3 (HNNameEdit1-3).
    virtual QString AlarmNumberName(int number) const = 0;
    virtual QString DeviceIdentifier() const = 0; // LaitetunnusEdit
    virtual QString ServiceCode() const = 0;      // HuoltokoodiEdit
    // The code texts of the entities in the configuration.
    virtual QStringList EntityCodes() const = 0;
    // How many more entities the configuration takes.
    virtual int FreeEntitySlots() const = 0;
    // 0 Finnish, 1 English, 2 Swedish: the language of the wizard's list-full message.
    virtual int MessageLanguage() const = 0;
};

// The guided-creation wizard (TWizardConfigForm).
class EntityWizard {
public:
    virtual ~EntityWizard() = default;
    // The short name offered for the first result and the document's tables. The pages build
    // into a copy of them (StagedTables), which the caller takes over when it adds the results.
    virtual void Init(const QString& shortName, Tables* tables) = 0;
    // Modal; 1 when the user finished the wizard.
    virtual int exec() = 0;
    // Sets count (at most 10) and copies that many results; true when they are valid.
    virtual bool GetResults(WizardResults& results, int& count) = 0;
    // The tables with the names that the successful build wrote.
    virtual const Tables& StagedTables() const = 0;
    // The results route an alarm to the alarm clock, which the caller adds before them.
    virtual bool AlarmClockRequested() const = 0;
};

// The manual entity editor (TManualCreateForm).
class EntityEditor {
public:
    virtual ~EntityEditor() = default;
    virtual void SetFirmwareVersion(int version) = 0;
    // index -1: a new entity; otherwise the slot being edited.
    virtual void LoadEntity(Tables* tables, int index) = 0;
    virtual void ParseEntityText(const QString& line) = 0;
    // Modal; 1 when the user accepted the entity.
    virtual int exec() = 0;
    // The edited entity; the editor's point tables are copied back into the loaded tables.
    virtual void GetEntity(CONFIGSTRING& entity) = 0;
};

// What the picture window reads of the main window and tells it, and nothing else of it.
class PictureWindowOwner {
public:
    virtual ~PictureWindowOwner() = default;
    // The window beside which the picture window opens, and which owns its messages while it
    // is hidden.
    virtual QWidget* MainWindow() = 0;
    virtual bool ReachedThroughVXnet() const = 0; // CBVXnetDev
    virtual bool IsBusMaster() const = 0;         // CBMasterDev
    virtual QString DeviceIdentifier() const = 0; // LaitetunnusEdit
    virtual QString OwnerName() const = 0;        // OmistajaEdit
    virtual QString OwnerAddress() const = 0;     // OsoiteEdit
    virtual void ConfigurationChanged() = 0;
    // The window's "Sulje" and close box: the main window hides it and raises its button.
    virtual void ShowImageBtnClick() = 0;
};

// The picture window (TImgForm) with the wiring diagram.
class PictureWindow {
public:
    virtual ~PictureWindow() = default;
    virtual void show() = 0;
    virtual void hide() = 0;
    // Null arguments keep what was given before.
    virtual void RefreshFromConfiguration(Tables* tables, IMGLABELS* labels) = 0;
    virtual void NewDiagram() = 0;
    virtual bool SaveDiagramFile(const QString& path) = 0;
    virtual bool LoadDiagramFile(const QString& path) = 0;
    // Target rows 1 and 2 of the title block (Kohde1Edit, Kohde2Edit).
    virtual void SetTargetRows(const QString& row1, const QString& row2) = 0;
};

// What the configuration report shows of the main window, taken as the controls stand.
struct ReportSnapshot {
    bool master = false; // CBMasterDev
    bool vxnet = false;  // CBVXnetDev
    QString deviceId, address, owner, ownerAddress, serial, version;
    QString serviceCode, pin; // never shown: the report masks them
    QString smsCentre, smsCentreNumber;
    std::array<QString, 4> alarmNames, alarmNumbers;
    std::array<CONFIGSTRING, 99> entities;
    QString filePath;          // empty until saved or opened
    QStringList transferItems; // the texts of BictTreeView's items, in the tree's order
    QString date;              // today in the short date format
};

// What the report window reads of the main window and tells it.
class ReportSource {
public:
    virtual ~ReportSource() = default;
    virtual ReportSnapshot ReportContents() const = 0;
    // The window's "Sulje" or close box: the main window hides it and raises its button.
    virtual void ReportClosed() = 0;
};

// The configuration report (TRaportForm).
class ReportWindow {
public:
    virtual ~ReportWindow() = default;
    virtual void show() = 0;
    virtual void hide() = 0;
    virtual void ShowReport(Tables* tables) = 0;
    // The print dialog, then the report to the chosen printer.
    virtual void Print() = 0;
};

struct DesignerServices {
    std::function<std::unique_ptr<EntityWizard>(QWidget* owner, DesignerContext& context)>
        createWizard;
    std::function<std::unique_ptr<EntityEditor>(QWidget* owner)> createEditor;
    std::function<std::unique_ptr<PictureWindow>(PictureWindowOwner& owner)> createPictureWindow;
    std::function<std::unique_ptr<ReportWindow>(QWidget* owner, ReportSource& source)>
        createReportWindow;
};

// The factories of this program; empty until the parts that build the windows install them.
DesignerServices& Services();

} // namespace designer
