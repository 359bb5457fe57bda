/*
 * Loads and stores the bench's ini file and lays the command line over what was read. Each read or
 * write builds its own platform::Profile from m_Path, so a later call sees what an earlier one
 * saved. The window state shares the file with TSettings but travels in its own struct, and the
 * two come together in WriteSettings. ParseCommandLine has to run on a TSettings already read,
 * since a read replaces the whole struct; a hub link set there then keeps WriteSettings away from
 * the stored port and protocol.
 */
#include "textbench/TSettings.h"

#include "common/ProgramSettings.h"
#include "platform/Profile.h"
#include "platform/TextCodec.h"

#include <QFile>

#include <sys/stat.h>

namespace textbench {

namespace {

constexpr char kDevice[] = "Device";
constexpr char kFile[] = "File";
constexpr char kConnection[] = "Connection";
constexpr char kSettings[] = "Settings";
constexpr char kModem[] = "TCP/IP settings";
constexpr char kForm[] = "Form";
constexpr char kServer[] = "SERVER";

// The fallback stands in only when value() yields nothing. An empty text that it does yield is
// passed on, so a caller that wants a default for that case tests for it, as ReadServerPath does.
QString Text(const platform::Profile& p, const char* section, const char* key,
             const QString& fallback) {
    const auto v = p.value(section, key);
    return v ? platform::FromWindows1252(*v) : fallback;
}

int Int(const platform::Profile& p, const char* section, const char* key, int fallback) {
    return static_cast<int>(p.readInt(section, key, fallback));
}

void SetText(platform::Profile& p, const char* section, const char* key, const QString& value) {
    p.setValue(section, key, platform::ToWindows1252String(value));
}

void SetBool(platform::Profile& p, const char* section, const char* key, bool value) {
    p.setInt(section, key, value ? 1 : 0);
}

} // namespace

TextBenchSettings::TextBenchSettings(const QString& programPath)
    : m_ProgramPath(programPath), m_Path(common::ProgramSettings::SettingsPathFor(programPath)) {}

TSettings TextBenchSettings::ReadSettings() const {
    const platform::Profile p(m_Path.toStdString());
    // The struct's own initial values serve as fallbacks, so a missing key leaves its default.
    // host, language and showSplash are not read here; ParseCommandLine sets them.
    TSettings s;
    s.deviceId = Text(p, kDevice, "DeviceID", s.deviceId);
    s.serviceCode = Text(p, kDevice, "ServiceCode", s.serviceCode);
    s.logToFile = p.readBool(kFile, "LogFile?", s.logToFile);
    s.logFileName = Text(p, kFile, "Name", s.logFileName);
    s.comNumber = Int(p, kConnection, "Com", s.comNumber);
    s.startInquiryOff = p.readBool(kSettings, "StartInquiry", s.startInquiryOff);
    const int link = Int(p, kConnection, "Protocol", s.linkType);
    s.linkType = static_cast<std::uint8_t>(link);
    s.modem.gsmNumber = Text(p, kModem, "GSM-Number", s.modem.gsmNumber);
    s.modem.address = Text(p, kModem, "Address", s.modem.address);
    s.modem.port = Int(p, kModem, "Port", s.modem.port);
    s.modem.process = Text(p, kModem, "Process", s.modem.process);
    s.deviceAddress = static_cast<std::uint16_t>(Int(p, kDevice, "DeviceAddress", 0));
    s.master = p.readBool(kDevice, "Master?", s.master);
    return s;
}

BenchWindowState TextBenchSettings::ReadWindowState() const {
    const platform::Profile p(m_Path.toStdString());
    BenchWindowState w;
    w.left = Int(p, kForm, "Left", w.left);
    w.top = Int(p, kForm, "Top", w.top);
    w.height = Int(p, kForm, "Height", w.height);
    w.width = Int(p, kForm, "Width", w.width);
    // Only the exact text "Tree" gives the tree; a missing key or other text gives the memo.
    w.treeView = Text(p, kSettings, "View", QStringLiteral("Memo")) == QStringLiteral("Tree");
    return w;
}

int TextBenchSettings::ReadSlavePollInterval() const {
    const platform::Profile p(m_Path.toStdString());
    return Int(p, kConnection, "SlavePollInterval", ReadPollIntervalDefault);
}

QString TextBenchSettings::ReadServerPath() {
    platform::Profile p(m_Path.toStdString());
    // The empty fallback makes a missing key and an empty one take the same path below.
    QString server = Text(p, kServer, "Directory", QString());
    if (!server.isEmpty())
        return server;
    server = common::ProgramSettings::DefaultServerPath(m_ProgramPath);
    SetText(p, kServer, "Directory", server);
    std::string error;
    // A failed save still returns the derived directory; the caller learns of it only from
    // lastError().
    m_LastError = p.save(&error) ? QString() : QString::fromStdString(error);
    return server;
}

bool TextBenchSettings::WriteSettings(const TSettings& s, const BenchWindowState& window) {
    platform::Profile p(m_Path.toStdString());
    SetText(p, kDevice, "DeviceID", s.deviceId);
    SetText(p, kDevice, "ServiceCode", s.serviceCode);
    p.setInt(kDevice, "DeviceAddress", s.deviceAddress);
    SetBool(p, kDevice, "Master?", s.master);
    SetBool(p, kFile, "LogFile?", s.logToFile);
    SetText(p, kFile, "Name", s.logFileName);
    // With "HOST=..." the link is 100 for this run only. Were it stored, the next start without
    // that argument would read 100 back as its protocol.
    if (s.linkType != HubLink) {
        p.setInt(kConnection, "Com", s.comNumber);
        p.setInt(kConnection, "Protocol", s.linkType);
    }
    // An interval already in the file stays as it is. On a file without one, reads give 15 until
    // the first write and 10 after it.
    if (!p.value(kConnection, "SlavePollInterval"))
        p.setInt(kConnection, "SlavePollInterval", WrittenPollIntervalDefault);
    SetBool(p, kSettings, "StartInquiry", s.startInquiryOff);
    SetText(p, kSettings, "View",
            window.treeView ? QStringLiteral("Tree") : QStringLiteral("Memo"));
    SetText(p, kModem, "GSM-Number", s.modem.gsmNumber);
    p.setInt(kForm, "Left", window.left);
    p.setInt(kForm, "Top", window.top);
    p.setInt(kForm, "Height", window.height);
    p.setInt(kForm, "Width", window.width);
    std::string error;
    if (!p.save(&error)) {
        m_LastError = QString::fromStdString(error);
        return false;
    }
    // A shipped file arrives readable by everyone; once it holds a code it is the owner's.
    if (::chmod(QFile::encodeName(m_Path).constData(), 0600) != 0) {
        // The new values are already on disk here, so false does not mean that the file is
        // unchanged.
        m_LastError = m_Path + QStringLiteral(": oikeuksia ei voitu rajata");
        return false;
    }
    m_LastError.clear();
    return true;
}

void ParseCommandLine(const QStringList& arguments, TSettings& settings) {
    for (const QString& a : arguments) {
        // mid(5) drops the four letters and whatever character follows them: "HOST=localhost"
        // gives "localhost". When an argument is repeated, the last one wins.
        if (a.startsWith(QStringLiteral("HOST"))) {
            settings.linkType = HubLink;
            settings.host = a.mid(5);
        }
        if (a.startsWith(QStringLiteral("LANG")))
            settings.language = a.mid(5);
        if (a.startsWith(QStringLiteral("LAUNCH")))
            settings.showSplash = false;
    }
}

} // namespace textbench
