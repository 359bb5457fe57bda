#pragma once

// The settings that the suite's programs keep alike in their ini file (the program's path with
// its extension replaced by ".INI"): the main window's place, the hub program, the hub's host and
// port, the report window's place. Each operation reads from or writes to the file at once.
// A program's own settings class adds its keys on top of these.

#include "platform/Profile.h"

#include <QString>

namespace common {

struct WindowPlace {
    int left = -1;
    int top = -1;
    int width = 0;
    int height = 0;
    friend bool operator==(const WindowPlace&, const WindowPlace&) = default;
};

class ProgramSettings {
public:
    static constexpr int DefaultHubPort = 7310;

    // The settings of the program at programPath.
    explicit ProgramSettings(const QString& programPath);

    static QString SettingsPathFor(const QString& programPath);
    const QString& path() const { return path_; }

    WindowPlace ReadMainFormPosition() const;
    void WriteMainFormPosition(const WindowPlace& place);
    WindowPlace ReadRaportPosition() const; // width and height unused
    void WriteRaportPosition(int left, int top);

    // The hub program; when the key is empty, VX310Hub in the parent of the program's folder,
    // which is then written to the file.
    QString ReadServerPath();
    // VX310Hub in the parent of the program's folder.
    static QString DefaultServerPath(const QString& programPath);
    // "Host" (default "localhost") and "Port" (default 7310); the port of VX310_HUB_PORT when
    // that is set.
    void ReadHostPort(int* port, QString* host) const;

    // The last write error, empty when the last write succeeded.
    const QString& lastError() const { return lastError_; }

protected:
    QString read(const char* section, const char* key, const QString& defaultValue) const;
    int readInt(const char* section, const char* key, int defaultValue) const;
    void write(const char* section, const char* key, const QString& value);
    void writeInt(const char* section, const char* key, int value);
    WindowPlace readPlace(const char* section, const char* prefix, int defaultValue) const;
    // A form's place and size under the keys "Form Position X" ... "Form height".
    WindowPlace readFormPlace(const char* section, int defaultPosition, int defaultWidth,
                              int defaultHeight) const;
    void writeFormPlace(const char* section, const WindowPlace& place);

    static constexpr const char* ProgramSetups = "PROGRAM SETUPS";

private:
    QString programPath_;
    QString path_;
    platform::Profile profile_;
    QString lastError_;
};

} // namespace common
