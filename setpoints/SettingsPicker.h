#pragma once

// VX310Tuner's text dialogue with the controller through the hub: one object per user action.
// Creating it reserves and opens the device and runs the protection check; destroying it releases
// the device (one DEVICE_DISCONNECT for the one DEVICE_CONNECT that succeeded, since the hub
// counts the opens of all its clients together).
//
// A command goes to variable 251 of the bus address as its text and two zero bytes, the answer
// comes from variable 252; texts are Windows-1252 with the controller's letters. Progress goes to
// the caller's log lines. Writes go only on a dialogue whose identifier and service code were
// accepted; every failed exchange ("Yhteysvirhe") counts as a failure and is remembered, so a
// fetch can tell that something was lost.

#include "setpoints/LogLines.h"
#include "setpoints/Setting.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

class TClientConnection;

namespace setpoints {

class SettingsPicker {
public:
    static constexpr int MaxCommandLength = 249; // characters; the two zero bytes make 251
    static constexpr const char* ConnectionError = "Yhteysvirhe";

    // Runs while the dialogue waits (the window keeps painting); and the pause itself, so that
    // tests and benchmarks see the waits the dialogue asks for.
    struct Waits {
        std::function<void()> whileWaiting;
        std::function<void(int ms)> pause;
    };

    SettingsPicker(TClientConnection* connection, int busAddress, QString deviceId,
                   QString serviceCode, LogLines& log, Waits waits = {});
    ~SettingsPicker();
    SettingsPicker(const SettingsPicker&) = delete;
    SettingsPicker& operator=(const SettingsPicker&) = delete;

    bool m_CodeOk = true;
    bool m_IdOk = true;
    bool m_Open = false;

    // Open, with the identifier and the service code accepted: writes may go.
    bool Accepted() const { return m_Open && m_IdOk && m_CodeOk; }
    // An exchange of this dialogue ended without an answer.
    bool Lost() const { return m_Lost; }
    int BusAddress() const { return m_BusAddress; }

    bool OpenDevice();
    bool CloseDevice();
    // One exchange: the answer (letters mapped back, cut at its zero) or "Yhteysvirhe". A command
    // over MaxCommandLength characters is not written at all.
    QByteArray SendString(const QString& command);
    bool WriteCommand(uint16_t index, const QByteArray& bytes);
    bool ReadReply(uint16_t index, uint8_t* buffer, int* length);
    bool UnlockDevice(uint16_t index);

    int FetchFunctions(QStringList& out);
    int FetchSettings(const QString& page, std::vector<Setting>& rows);
    // items: "name=value" each; "=" stands for an empty row. Items that do not fit one command
    // go in several, whole items each; an item that alone is too long is refused.
    bool WriteSettings(const QString& page, const QStringList& items);
    int FetchMeasurements(std::vector<Setting>& rows);
    // The "name=value" items of one channel, in one command or several.
    bool WriteMeasurements(const QString& group, const QStringList& items);
    bool FetchOwner(QString* owner, QString* address);
    bool FetchRelays(Relays& relays);
    // Relays whose delay and inversion are both empty are not written.
    bool WriteRelays(const Relays& relays);
    void ReportErrors();

    // The commands that carry the items, each at most MaxCommandLength characters: head, then the
    // items each followed by a blank. Empty when an item alone cannot fit (its index in *tooLong).
    static QStringList SplitCommands(const QString& head, const QStringList& items,
                                     int* tooLong = nullptr);

private:
    void Log(const QString& line) { m_Log.Add(line); }
    void Dot() { m_Log.AppendToLast(QStringLiteral(".")); }
    void Pause(int ms);
    void FailureLines();
    bool IsFailed(const QByteArray& reply) const;
    bool WriteAll(const QStringList& commands, int maxSends);
    QByteArray Masked(const QByteArray& text) const;

    LogLines& m_Log;
    TClientConnection* m_Connection;
    int m_BusAddress;
    QString m_ServiceCode;
    QString m_DeviceId;
    QString m_LastCode;
    QString m_LastId;
    Waits m_Waits;
    bool m_DeviceConnected = false;
    bool m_Lost = false;
};

} // namespace setpoints
