#pragma once

// The bench's settings: what its ini file (the program's name with ".INI", beside it) holds and
// what the command line adds.

#include <QString>
#include <QStringList>

#include <cstdint>

namespace textbench {

// The links, by their "Protocol" value.
enum LinkType : std::uint8_t {
    DirectLink = 1, // kvproto on a COM port
    ModemLink = 2,  // the PC stands in for the controller's GSM modem
    SharedModemLink = 3,
    HubLink = 100,
};

struct TTCP_IP_MODEM_Settings {
    QString gsmNumber;
    QString address = QStringLiteral("localhost");
    int port = 700;
    QString process = QStringLiteral("SMSModemProcess");
    friend bool operator==(const TTCP_IP_MODEM_Settings&, const TTCP_IP_MODEM_Settings&) = default;
};

struct TSettings {
    QString deviceId = QStringLiteral("VX01");
    QString serviceCode; // the shipped ini holds the demonstration code
    bool logToFile = true;
    QString logFileName = QStringLiteral("LogFile.txt");
    int comNumber = 1;
    bool startInquiryOff = false;
    std::uint8_t linkType = DirectLink;
    TTCP_IP_MODEM_Settings modem;
    QString host;
    QString language;
    std::uint16_t deviceAddress = 0;
    bool master = true;
    bool showSplash = true;
    friend bool operator==(const TSettings&, const TSettings&) = default;
};

// What the window keeps in the same file.
struct BenchWindowState {
    int left = 140;
    int top = 126;
    int height = 457;
    int width = 858;
    bool treeView = false; // [Settings] "View": "Tree", else the text list
};

class TextBenchSettings {
public:
    static constexpr int ReadPollIntervalDefault = 15;
    static constexpr int WrittenPollIntervalDefault = 10;

    explicit TextBenchSettings(const QString& programPath);
    const QString& path() const { return m_Path; }

    TSettings ReadSettings() const;
    BenchWindowState ReadWindowState() const;
    // Seconds between the receive thread's rounds over the slaves.
    int ReadSlavePollInterval() const;
    // [SERVER] "Directory"; when empty, the hub beside the suite, written back.
    QString ReadServerPath();

    // Every key but the shared modem's server, port and process; "Com" and "Protocol" only off
    // the hub link; "SlavePollInterval" added when missing. The file is left readable by its
    // owner only (it holds the service code). False with lastError() on failure.
    bool WriteSettings(const TSettings& settings, const BenchWindowState& window);
    const QString& lastError() const { return m_LastError; }

private:
    QString m_ProgramPath;
    QString m_Path;
    QString m_LastError;
};

// Case-sensitive: "HOST..." chooses the hub link and keeps the text from the sixth character,
// "LANG..." keeps the language likewise, "LAUNCH..." turns the splash off. Every argument is
// looked at, the program's own path included.
void ParseCommandLine(const QStringList& arguments, TSettings& settings);

} // namespace textbench
