#pragma once

// The designer's text-command dialogue with the controller through the hub: each command is
// written to variable 251 of the device's bus address and its answer read from variable 252,
// with the controller's GSM letters, the retry and unlock rules, the protection check when the
// dialogue opens, page-by-page lists and the connection log Kv_DCon.log.
//
// Commands are QStrings; on the wire they are Windows-1252 bytes. Answers are byte strings in
// Windows-1252 that keep the answer's terminating zero byte, which the parsers of the answers
// count on. Positions in answers are 1-based, 0 meaning "not found" (pos1).

#include "common/TextExchange.h"
#include "designer/connection/DeviceFields.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>

class TClientConnection;

class TextDialogue {
public:
    static constexpr int MaxCommandLength = 250; // characters; the zero byte makes 251
    static constexpr int AnswerBufferSize = 255;
    static constexpr const char* ConnectionError = "Yhteysvirhe";
    static constexpr const char* LogFileName = "Kv_DCon.log";

    struct Callbacks {
        std::function<void(const QString&)> progress; // a progress line for the window
        std::function<void(bool)> busy;               // hourglass on or off
        std::function<void()> show;                   // the window comes up before each command
    };

    TextDialogue(TClientConnection* link, DeviceFields& fields, QString serviceCode,
                 Callbacks callbacks = {});
    ~TextDialogue();
    TextDialogue(const TextDialogue&) = delete;
    TextDialogue& operator=(const TextDialogue&) = delete;

    int BusAddress() const { return m_BusAddress; }
    void SetBusAddress(int address) { m_BusAddress = address; }
    int ComNumber() const { return m_ComNumber; }
    const QString& ServiceCode() const { return m_ServiceCode; }
    bool Opened() const { return m_Opened; }
    void SetOpened(bool opened) { m_Opened = opened; }

    // Reads the hub's COM number (data item 5); false when the hub did not give a number.
    bool ReadComNumber();

    // Creates the log file empty in the folder, readable by its owner only; false when it could
    // not be created (entries are then skipped).
    bool CreateLog(const QString& folder);
    void CloseLog();
    bool LogOpen() const { return m_LogFile != nullptr; }
    QString LogPath() const { return m_LogPath; }

    // Marks the device as taken, connects it and runs the protection check.
    bool OpenKvproto();
    // Reads data item 6, which clears the hub's device-taken flag.
    void ReadDeviceTaken();
    // Releases the device; DEVICE_DISCONNECT goes only after a DEVICE_CONNECT that succeeded.
    bool CloseKvproto();

    // Sends one command and returns the device's answer, or "Yhteysvirhe" when no answer came.
    // A command over 250 characters is refused with a progress line and an empty answer,
    // without traffic; so is every command after Interrupt.
    QByteArray SendString(const QString& text);
    // No further command goes to the device; releasing it (CloseKvproto) still does.
    void Interrupt() { m_Interrupted = true; }
    bool Interrupted() const { return m_Interrupted; }
    bool WriteCommand(uint16_t indexBase, const QByteArray& bytes);
    // buffer holds AnswerBufferSize bytes.
    bool ReadReply(uint16_t indexBase, uint8_t* buffer, int& length);
    bool UnlockDevice(uint16_t indexBase);

    void WriteLog(const QByteArray& text);
    void WriteLog(const QString& text) { WriteLog(Encode(text)); }
    // The entry as it goes to the log: secrets masked and keywords replaced by tokens.
    QByteArray LogText(const QByteArray& text);

    // A list read page by page. Page 0 is "ACO " and the request; page n is "ACO ", n, a blank
    // and the request (or always numbered, for lists that ask for page 0 by number).
    enum class PageEnd { NoContinuation, NotAvailable };
    struct Pages {
        QList<QByteArray> pages; // " ...jatkuu..." and "(#)" removed
        bool connectionError = false;
        bool refused = false;  // a request could not be sent
        bool complete = false; // the list ended by its own marker
    };
    Pages FetchPages(const QString& request, int maxPages, PageEnd end, bool numberFirstPage);
    static QString PageCommand(int page, const QString& request, bool numberFirstPage) {
        return common::PageCommand(page, request, numberFirstPage);
    }

    // Letter conversion of the controller (GSM 03.38 for the Finnish letters and '_').
    static QByteArray ToDevice(const QByteArray& windows1252);
    static QByteArray FromDevice(const QByteArray& device);
    static QByteArray Encode(const QString& text);
    static QString Decode(const QByteArray& bytes);

    static bool IsConnectionError(const QByteArray& answer);
    // 1-based position of needle in text at or after position from; 0 when not found.
    static int pos1(const QByteArray& text, const QByteArray& needle, int from = 1) {
        return common::pos1(text, needle, from);
    }

    // The six keyword tokens of the log.
    struct LogToken {
        const char* keyword;
        const char* token;
    };
    static const LogToken LogTokens[6];

private:
    void Progress(const QString& line);
    void Busy(bool on);
    void FailureLines();
    void LearnSecrets(const QByteArray& command, const QByteArray& answer);
    void AddSecret(QByteArray secret);

    TClientConnection* m_Link;
    DeviceFields& m_Fields;
    QString m_ServiceCode;
    Callbacks m_Callbacks;
    int m_BusAddress = 0;
    int m_ComNumber = 0;
    bool m_Opened = false;
    bool m_DeviceConnected = false;
    bool m_Interrupted = false;
    QByteArray m_LastCommand;
    QList<QByteArray> m_Secrets; // codes and PINs seen in this conversation

    struct FileCloser {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    std::unique_ptr<std::FILE, FileCloser> m_LogFile;
    QString m_LogPath;
};
