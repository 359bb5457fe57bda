#pragma once

// The designer's conversations with the controller on an open text dialogue: function entities
// (write one, fetch all), bus devices, measurement transfers and the receiving status points,
// general information, alarm numbers, SMS centre and protection, measurement names and the DIP
// switch. Each operation adds its progress lines, sends through TextDialogue::SendString and
// parses the controller's answers; a failed read leaves the caller's values as they were.
//
// Texts spliced into commands (names, numbers, identifiers, codes) are checked before anything
// is sent: a separator of the command language is refused with a line. Names go as they are,
// whatever their length (the edits hold what the user types to their limits; names the designer
// makes up, such as a measurement named after its input function, are often longer); only a
// command that would not fit the device's 250 characters is refused.

#include "designer/connection/TextDialogue.h"
#include "designer/model/Tables.h"

#include <QString>
#include <QStringList>

#include <array>
#include <functional>

// What the commands need of the connection window besides its dialogue.
struct DeviceConversation {
    TextDialogue& dialogue;
    std::function<void(const QString&)> addLine;  // a progress line
    std::function<void()> keepWindowOpen = {};    // the window waits for "Sulje" (AutoClose off)
    std::function<void()> entityListFetched = {}; // the replace question offers replacing
    std::function<void()> processEvents = {};     // let the window repaint
};

class DeviceCommands {
public:
    explicit DeviceCommands(DeviceConversation conversation);

    // --- function entities ---

    enum EntityResult {
        EntityUnexpected = 0,
        EntityAccepted = 1,
        EntityNameTaken = 2, // or no answer, and not found on the program list
        EntityCodeRefused = 4,
        EntityInvalid = 5,
        EntityNotOpen = 6,
        EntityNameInvalid = 7
    };
    // Writes one entity text: mark ('+' new, '#' changed, '-' deleted), short name, blank,
    // long name, '=' and code text. A delete counts only when the controller confirms it.
    int ProgramEntity(const QString& entityText);
    // The classification of a write's answer (rules in order; the first that holds decides).
    // EntityNameTaken asks for the program-list search.
    static int ClassifyEntityAnswer(const QByteArray& answer);
    // Appends one line per fetched entity (short name, blank, long name, '=', code text and the
    // answer's zero character) and returns the number of short names on the controller's list
    // (a fetch that ends early appends fewer lines). `complete` is cleared when the connection
    // was lost; a list cut short by it fetches no entity.
    int FetchEntities(QStringList& lines, bool* complete = nullptr);

    // --- bus devices and transfers (false: the read failed and the table was left as it was) ---

    using BusDeviceTable = std::array<Tables::BUSDEVICE, Tables::kBusDeviceCount>;
    using BictTable = std::array<Tables::BICT, Tables::kBictCount>;
    using SwitchBictTable = std::array<Tables::SWITCHBICT, Tables::kSwitchBictCount>;

    // masterId is the device identifier of this controller (entry 255).
    bool FetchBusDevices(BusDeviceTable& devices, const QString& masterId);
    // Reads only from the device on the PC's cable (bus address 0); true without traffic otherwise.
    bool FetchBusTransfers(BictTable& transfers);
    // receivingAddress is the main window's SlaveAddress (0: this controller, matched as 255).
    bool FetchStatusBindings(SwitchBictTable& switches, BictTable& transfers, int receivingAddress);
    bool NameBusDevice(const QString& deviceId, const QString& name);
    bool WriteBusTransfers(const BictTable& transfers);
    bool WriteStatusBindings(const SwitchBictTable& switches);

    // --- device information, alarm numbers and protection ---

    // The main window's protection edits: LaitetunnusEdit, HuoltokoodiEdit, UusiLaitetunnusEdit
    // and UusiHuoltokoodiEdit. WriteGeneralInfo moves a new code or identifier into place only
    // when the controller accepted it.
    struct ProtectionEdits {
        QString deviceId;
        QString serviceCode;
        QString newDeviceId;
        QString newServiceCode;
    };

    // The type/version text, "/" and the serial number as "nro <serial>"; empty on failure.
    QString FetchDeviceInfo(QString& deviceId, QString& ownerName, QString& ownerAddress);
    bool FetchAlarmNumber(int n, QString& number, QString& name);
    bool FetchSmsSettings(QString& centreName, QString& centreNumber, QString& pin);
    bool WriteGeneralInfo(ProtectionEdits& edits, const QString& ownerName,
                          const QString& ownerAddress);
    bool WriteAlarmNumber(int n, const QString& number, const QString& name);
    bool WriteSmsCentre(const QString& centreName, const QString& centreNumber, const QString& pin,
                        const QString& deviceId, const QString& serviceCode);

    // --- measurement names and DIP switch ---

    bool WriteMeasurementName(int n, const QString& name);
    // The name of M<n> on the controller; empty when it has none. ok (when given) tells a read
    // that failed from a point without a name.
    QString FetchMeasurementNames(int n, bool* ok = nullptr);
    enum class DipSwitch { Failed, Slave, Master };
    DipSwitch ReadDipSwitch();

    // --- checks of texts spliced into commands ---

    // An empty text when the text may stand in a command; otherwise the line that says why not.
    // '/', ':', '=' and zero bytes separate the command language; '[', '\', '{' and '|' would
    // arrive as letters; characters outside Windows-1252 cannot be sent.
    static QString CheckCommandText(const QString& what, const QString& text,
                                    bool allowEquals = false);
    // Empty when command, which holds text, fits the device; otherwise the line that says how
    // long text may be.
    static QString CheckFits(const QString& what, const QString& text, const QString& command);
    static QString CheckPhoneNumber(const QString& what, const QString& number);
    static QString CheckFourCharacters(const QString& what, const QString& text);

    // The value of a "PAR RD" answer: the leading "PAR " (any case) removed, trimmed.
    static QByteArray ParameterValue(const QByteArray& answer);

    static constexpr int MaxPhoneNumberLength = 20;
    static constexpr int MaxPinLength = 8;

private:
    void AddLine(const QString& line);
    bool Refuse(const QString& reason); // shows the reason, keeps the window open, false
    QByteArray Send(const QString& command) { return m_Dialogue.SendString(command); }
    bool SearchProgramList(const QByteArray& entity, bool* connectionError);
    // Sends "PAR RD" and gives the value of its answer; false on failure.
    bool ReadParameter(int number, QByteArray& value, const QString& suffix = QString());

    DeviceConversation m_Conversation;
    TextDialogue& m_Dialogue;
};
