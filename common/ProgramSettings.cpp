/*
 * Reads and writes a program's ini file, whose path is derived from the program's own path. The
 * typed readers and writers all end in read, readInt and write, which go through one Profile
 * object. Text is Windows-1252 in the profile and QString outside it. Each write saves the file at
 * once and leaves its outcome in lastError_.
 */
#include "common/ProgramSettings.h"

#include "common/HubProtocol.h"
#include "platform/TextCodec.h"

#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace common {

// The members are initialised in the order of their declaration, so path_ is ready when profile_
// is made from it.
ProgramSettings::ProgramSettings(const QString& programPath)
    : programPath_(programPath), path_(SettingsPathFor(programPath)),
      profile_(path_.toStdString()) {}

// Only the file name is searched for a dot, so a dot in a folder's name does no harm:
// "/a/b.c/Prog" gives "/a/b.c/Prog.INI". A dot in first place is part of the name and not an
// extension.
QString ProgramSettings::SettingsPathFor(const QString& programPath) {
    const QFileInfo info(programPath);
    const QString name = info.fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString stem = dot > 0 ? name.left(dot) : name;
    return programPath.left(programPath.size() - name.size()) + stem + QStringLiteral(".INI");
}

QString ProgramSettings::read(const char* section, const char* key,
                              const QString& defaultValue) const {
    auto v = profile_.value(section, key);
    return v ? platform::FromWindows1252(*v) : defaultValue;
}

// Gives the default for a key that is missing, empty, not a number or outside the range of int.
// "0x1F" gives 31 and "12 px" gives 12.
int ProgramSettings::readInt(const char* section, const char* key, int defaultValue) const {
    auto v = profile_.value(section, key);
    if (!v || v->empty())
        return defaultValue;
    const char* s = v->c_str();
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it, so an old ERANGE would make a good
    // number look bad.
    errno = 0;
    // Decimal, or hexadecimal with "0x"; trailing text after the number is ignored.
    const bool hex = (s[0] == '0' && (s[1] == 'x' || s[1] == 'X'));
    long n = hex ? std::strtol(s + 2, &end, 16) : std::strtol(s, &end, 10);
    // When no digit was read, end still points to where the parse began, which is after the prefix
    // for hexadecimal.
    if (end == (hex ? s + 2 : s) || errno == ERANGE || n < INT_MIN || n > INT_MAX)
        return defaultValue;
    return static_cast<int>(n);
}

void ProgramSettings::write(const char* section, const char* key, const QString& value) {
    profile_.setValue(section, key, platform::ToWindows1252String(value));
    std::string error;
    // A successful save clears the error of an earlier one.
    lastError_ = profile_.save(&error) ? QString() : QString::fromStdString(error);
}

void ProgramSettings::writeInt(const char* section, const char* key, int value) {
    write(section, key, QString::number(value));
}

WindowPlace ProgramSettings::readPlace(const char* section, const char* prefix,
                                       int defaultValue) const {
    const std::string p(prefix);
    WindowPlace place;
    place.left = readInt(section, (p + "Position X").c_str(), defaultValue);
    place.top = readInt(section, (p + "position Y").c_str(), defaultValue);
    return place;
}

WindowPlace ProgramSettings::readFormPlace(const char* section, int defaultPosition,
                                           int defaultWidth, int defaultHeight) const {
    WindowPlace place = readPlace(section, "Form ", defaultPosition);
    place.width = readInt(section, "Form width", defaultWidth);
    place.height = readInt(section, "Form height", defaultHeight);
    return place;
}

void ProgramSettings::writeFormPlace(const char* section, const WindowPlace& place) {
    writeInt(section, "Form Position X", place.left);
    writeInt(section, "Form Position Y", place.top);
    writeInt(section, "Form width", place.width);
    writeInt(section, "Form height", place.height);
}

WindowPlace ProgramSettings::ReadMainFormPosition() const {
    return readFormPlace(ProgramSetups, -1, 340, 612);
}

void ProgramSettings::WriteMainFormPosition(const WindowPlace& place) {
    writeFormPlace(ProgramSetups, place);
}

WindowPlace ProgramSettings::ReadRaportPosition() const {
    return readPlace(ProgramSetups, "Raport form ", -1);
}

void ProgramSettings::WriteRaportPosition(int left, int top) {
    writeInt(ProgramSetups, "Raport form Position X", left);
    writeInt(ProgramSetups, "Raport form Position Y", top);
}

// An empty "Server" key counts as a missing one. The default is returned even when writing it back
// fails, and only lastError tells of the failure.
QString ProgramSettings::ReadServerPath() {
    QString server = read(ProgramSetups, "Server", QString());
    if (!server.isEmpty())
        return server;
    server = DefaultServerPath(programPath_);
    write(ProgramSetups, "Server", server);
    return server;
}

QString ProgramSettings::DefaultServerPath(const QString& programPath) {
    // The hub sits at the top of the suite, each program one folder below it.
    QString path = programPath;
    // The first cut removes the program's name and the second its folder:
    // "/suite/Settings/VX310Tuner" becomes "/suite/Settings", then "/suite", and the result is
    // "/suite/VX310Hub".
    for (int cut = 0; cut < 2; ++cut) {
        const qsizetype slash = path.lastIndexOf(u'/');
        if (slash < 0)
            break;
        path.truncate(slash);
    }
    return path + QStringLiteral("/VX310Hub");
}

// Either pointer may be null when the caller wants only the other value. It is enough that the
// variable is set: the file's port is then not read.
void ProgramSettings::ReadHostPort(int* port, QString* host) const {
    // The tests' port of their own wins over the file, so no test client reaches a user's hub.
    if (port)
        *port = std::getenv(kHubPortVariable) ? HubPort()
                                              : readInt(ProgramSetups, "Port", DefaultHubPort);
    if (host)
        *host = read(ProgramSetups, "Host", QStringLiteral("localhost"));
}

} // namespace common
