#pragma once

// One configuration being designed: the device information, connection type, alarm numbers and
// SMS centre, the 99 function entities, the point tables with the bus devices and transfers,
// and the drawing's title block. The main window binds its widgets to these fields and calls
// the operations; nothing here shows a window.

#include "designer/document/ConfigString.h"
#include "designer/document/EntityList.h"
#include "designer/document/IniFile.h"
#include "designer/model/Tables.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace designer {

// The connect-type radio buttons: master of the bus, slave, remote-access network service.
enum class ConnectType { None = -1, Master = 0, Slave = 1, VXnet = 2 };

// The device-information edits.
struct DeviceInfo {
    QString deviceId;       // LaitetunnusEdit
    QString serviceCode;    // HuoltokoodiEdit
    QString newDeviceId;    // UusiLaitetunnusEdit (not stored in files)
    QString newServiceCode; // UusiHuoltokoodiEdit (not stored in files)
    QString ownerName;      // OmistajaEdit
    QString ownerAddress;   // OsoiteEdit
    QString serialCode;     // NroEdit
    QString versionText;    // VersionEdit
    QString pin;            // PINEdit
    friend bool operator==(const DeviceInfo&, const DeviceInfo&) = default;
};

// Where the alarm clock runs: present when an entity's code holds "Q n F03"; otherwise the
// highest-numbered time program without a name that it would take (0: none is left).
struct AlarmClockPlace {
    bool present = false;
    int program = 0;
};
AlarmClockPlace FindAlarmClockPlace(const QStringList& entityCodes, const Tables& tables);

class ConfigDocument {
public:
    explicit ConfigDocument(DocumentDefaults defaults = {});

    // Resets the document to a new configuration (also before a file is read). Modified and the
    // clipboard entity are left to the caller.
    void NewConfiguration();

    const DocumentDefaults& defaults() const { return defaults_; }

    // --- Device information and connection type ---
    DeviceInfo device;
    ConnectType connectType = ConnectType::Master;
    int address = 0; // AddressEdit: the bus address of a slave
    int SlaveAddress = 0;
    bool SlaveMethodChosen = false;

    // Applies a connect type as the radio buttons do: the address and SlaveAddress for the
    // role, and the bus part of the tables reset (devices gone, transfers emptied, the master
    // entry from the device identifier).
    void ApplyConnectType(ConnectType type);
    // Bus entry 255 stands for this controller while it is the master.
    void UpdateMasterEntry();
    // The firmware version number of the device's type/version text.
    int GetDeviceVersion() const;

    // --- Alarm numbers ---
    // What the alarm-number and SMS-centre edits show; GsmNbrs is what a save stores.
    GsmNumbers alarmFields;
    GsmNumbers GsmNbrs;
    // Copies the edits into GsmNbrs with each number in its stored form.
    void StoreAlarmNumbers();
    // Splits a stored value into the edits of alarm number index+1 (4: the SMS centre), then
    // stores the alarm numbers. An empty text changes nothing.
    void SetAlarmNumberFromLine(int index, const QString& text);

    // --- Function entities ---
    EntityList Entities;
    CONFIGSTRING ClipboardEntity;

    EntityList::AddResult AddEntityRecord(const CONFIGSTRING& entity);
    std::optional<QString> NewEntityShortName() const { return Entities.NewEntityShortName(); }
    // Deletes as the list rules say and rebuilds the point usage.
    bool DeleteEntity(int slot);
    // Stores the edited entity into the slot with the edit mark and rebuilds the point usage.
    bool EditEntity(int slot, const CONFIGSTRING& edited);
    bool MoveEntity(int source, int target);
    // The text for the system clipboard (the entity line); the slot is kept as ClipboardEntity.
    std::optional<QString> CopyEntity(int slot);
    // Whether a paste is offered: the copied entity has a long name.
    bool CanPaste() const { return !ClipboardEntity.longName.isEmpty(); }
    enum class PasteResult { Pasted, ClipboardChanged, NoShortName, ListFull };
    // Adds a copy of ClipboardEntity with a new short name and mark '+', only while the system
    // clipboard still holds its code text and long name.
    PasteResult PasteEntity(const QString& clipboardText);

    // Text of the tree node of a used slot: the mark and the entity line (full view) or the
    // mark, a blank and the long name (short view).
    QString EntityTreeText(int slot, bool fullView) const;
    // Status-bar text over node k of the transfer tree: the (k+1)-th used transfer as
    // "source.sourceNV:target.targetNV"; empty when there is none.
    QString TransferHoverText(int node) const;

    // Re-parses every entity not marked '-' into fresh tables and merges their names and usage
    // into PointTables.
    void RebuildPointUsage();
    // The merge step of RebuildPointUsage, for the relays, inputs, bus inputs, time programs,
    // outputs, LEDs and program points.
    void MergePointUsage(const Tables& fresh);

    enum class AlarmClockResult {
        NoFreeTimeProgram = 0,
        Added = 1,
        AlreadyPresent = 2,
        ListFull = 3
    };
    // Adds the alarm-clock entity "TQ-95" on the highest unnamed time program when none exists.
    AlarmClockResult EnsureAlarmClockDevice();

    // --- Point tables and drawing ---
    // Replaced in place by NewConfiguration, so pointers to it stay valid.
    Tables PointTables;
    IMGLABELS ImgLabels;
    bool BusChangesPending = false;

    // --- File ---
    QString FileName;
    bool Modified = false;
    // Every change of the document ends here.
    void ConfigurationChanged() { Modified = true; }
    // "KELVO VX-310 Konfiguraattori " with "- <file name>" and "*" when modified.
    QString WindowTitle() const;
    // The wiring-diagram file beside the configuration; empty without a file name.
    QString DiagramFileName() const;

private:
    DocumentDefaults defaults_;
};

// Message texts of the entity list, per language (0 Finnish, 1 English, 2 Swedish).
struct DocumentMessage {
    QString text;
    QString caption;
};
DocumentMessage EntityListFullMessage(int language);
DocumentMessage DeleteEntityQuestion(int language);
DocumentMessage SaveFailedMessage(int language);

} // namespace designer
