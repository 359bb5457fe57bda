#include "designer/document/IniFile.h"

#include "designer/document/DeviceInfoChecks.h"
#include "platform/TextCodec.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace designer {

namespace {

constexpr const char* ProgramSetups = "PROGRAM SETUPS";
constexpr const char* ConnectionSetups = "CONNECTION SETUPS";
constexpr const char* DrawingForm = "DRAWING FORM";
constexpr const char* NewConfiguration = "NEW CONFIGURATION";
constexpr const char* FileDefaults = "FILE DEFAULTS";

} // namespace

IniFile::IniFile() : IniFile(QCoreApplication::applicationFilePath()) {}

IniFile::IniFile(const QString& programPath)
    : programPath_(programPath), path_(SettingsPathFor(programPath)),
      profile_(path_.toStdString()) {}

QString IniFile::SettingsPathFor(const QString& programPath) {
    const QFileInfo info(programPath);
    const QString name = info.fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString stem = dot > 0 ? name.left(dot) : name;
    return programPath.left(programPath.size() - name.size()) + stem + QStringLiteral(".INI");
}

QString IniFile::read(const char* section, const char* key, const QString& defaultValue) const {
    auto v = profile_.value(section, key);
    return v ? platform::FromWindows1252(*v) : defaultValue;
}

int IniFile::readInt(const char* section, const char* key, int defaultValue) const {
    auto v = profile_.value(section, key);
    if (!v || v->empty())
        return defaultValue;
    const char* s = v->c_str();
    char* end = nullptr;
    errno = 0;
    // Decimal, or hexadecimal with "0x"; trailing text after the number is ignored.
    const bool hex = (s[0] == '0' && (s[1] == 'x' || s[1] == 'X'));
    long n = hex ? std::strtol(s + 2, &end, 16) : std::strtol(s, &end, 10);
    if (end == (hex ? s + 2 : s) || errno == ERANGE || n < INT_MIN || n > INT_MAX)
        return defaultValue;
    return static_cast<int>(n);
}

void IniFile::write(const char* section, const char* key, const QString& value) {
    profile_.setValue(section, key, platform::ToWindows1252String(value));
    std::string error;
    lastError_ = profile_.save(&error) ? QString() : QString::fromStdString(error);
}

void IniFile::writeInt(const char* section, const char* key, int value) {
    write(section, key, QString::number(value));
}

WindowPlace IniFile::readPlace(const char* section, const char* prefix, int defaultValue) const {
    const std::string p(prefix);
    WindowPlace place;
    place.left = readInt(section, (p + "Position X").c_str(), defaultValue);
    place.top = readInt(section, (p + "position Y").c_str(), defaultValue);
    return place;
}

WindowPlace IniFile::readFormPlace(const char* section, int defaultPosition, int defaultWidth,
                                   int defaultHeight) const {
    WindowPlace place = readPlace(section, "Form ", defaultPosition);
    place.width = readInt(section, "Form width", defaultWidth);
    place.height = readInt(section, "Form height", defaultHeight);
    return place;
}

void IniFile::writeFormPlace(const char* section, const WindowPlace& place) {
    writeInt(section, "Form Position X", place.left);
    writeInt(section, "Form Position Y", place.top);
    writeInt(section, "Form width", place.width);
    writeInt(section, "Form height", place.height);
}

WindowPlace IniFile::ReadMainFormPosition() const {
    return readFormPlace(ProgramSetups, -1, 340, 612);
}

void IniFile::WriteMainFormPosition(const WindowPlace& place) {
    writeFormPlace(ProgramSetups, place);
}

WindowPlace IniFile::ReadManualCreatePosition() const {
    return readPlace(ProgramSetups, "ManualCreate form ", -1);
}

void IniFile::WriteManualCreatePosition(int left, int top) {
    writeInt(ProgramSetups, "ManualCreate form Position X", left);
    writeInt(ProgramSetups, "ManualCreate form Position Y", top);
}

WindowPlace IniFile::ReadRaportPosition() const {
    return readPlace(ProgramSetups, "Raport form ", -1);
}

void IniFile::WriteRaportPosition(int left, int top) {
    writeInt(ProgramSetups, "Raport form Position X", left);
    writeInt(ProgramSetups, "Raport form Position Y", top);
}

int IniFile::ReadLanguage() const {
    const QString language = read(ProgramSetups, "Language", QStringLiteral("FIN"));
    if (language == u"ENG")
        return 1;
    if (language == u"SWE")
        return 2;
    return 0;
}

QString IniFile::ReadServerPath() {
    QString server = read(ProgramSetups, "Server", QString());
    if (!server.isEmpty())
        return server;
    // The hub sits at the top of the suite, the designer one folder below it.
    QString path = programPath_;
    for (int cut = 0; cut < 2; ++cut) {
        const qsizetype slash = path.lastIndexOf(u'/');
        if (slash < 0)
            break;
        path.truncate(slash);
    }
    server = path + QStringLiteral("/VX310Hub");
    write(ProgramSetups, "Server", server);
    return server;
}

QString IniFile::ReadHelpFile() const {
    return read(ProgramSetups, "Help File", QString());
}

void IniFile::WriteConnectionSetups(int com, int connectionType) {
    writeInt(ConnectionSetups, "Com", com);
    QString type;
    if (connectionType == 1)
        type = QStringLiteral("Direct");
    else if (connectionType == 2)
        type = QStringLiteral("Modem");
    write(ConnectionSetups, "Connection type", type);
}

bool IniFile::ReadAutoLogClose() const {
    return readInt(ConnectionSetups, "Automatic logform close", 0) == 1;
}

void IniFile::WriteAutoLogClose(bool closeAutomatically) {
    writeInt(ConnectionSetups, "Automatic logform close", closeAutomatically ? 1 : 0);
}

WindowPlace IniFile::ReadDrawingFormPosition() const {
    return readFormPlace(DrawingForm, 0, 0, 0);
}

void IniFile::WriteDrawingFormPosition(const WindowPlace& place) {
    writeFormPlace(DrawingForm, place);
}

bool IniFile::ReadDrawingActivePage() const {
    return readInt(DrawingForm, "Active Page kytkentakaavio", 0) != 0;
}

void IniFile::WriteDrawingActivePage(bool value) {
    writeInt(DrawingForm, "Active Page kytkentakaavio", value ? 1 : 0);
}

DocumentDefaults IniFile::ReadDocumentDefaults() const {
    const DocumentDefaults builtIn;
    DocumentDefaults d;
    auto code = [&](const char* section, const QString& fallback) {
        const QString v = read(section, "Service code", fallback);
        return IsValidServiceCode(v) ? v : fallback;
    };
    auto pin = [&](const char* section, const QString& fallback) {
        const QString v = read(section, "PIN", fallback);
        return CheckPin(v) == PinFault::None ? v : fallback;
    };
    d.newServiceCode = code(NewConfiguration, builtIn.newServiceCode);
    d.newPin = pin(NewConfiguration, builtIn.newPin);
    d.fileServiceCode = code(FileDefaults, builtIn.fileServiceCode);
    d.filePin = pin(FileDefaults, builtIn.filePin);
    const QString sms = read(NewConfiguration, "SMS center number", builtIn.smsCentreNumber);
    d.smsCentreNumber =
        NormalisePhoneNumber(sms).isEmpty() ? builtIn.smsCentreNumber : NormalisePhoneNumber(sms);
    return d;
}

} // namespace designer
