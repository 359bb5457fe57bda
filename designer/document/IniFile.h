#pragma once

// The designer's settings file: the program's path with its extension replaced by ".INI".
// Each operation reads from or writes to the file at once, so users create one for a task and
// drop it afterwards.

#include "platform/Profile.h"

#include <QString>

namespace designer {

// Values that a new configuration starts with and that a file without them gets. They are
// settings so that an installation can choose its own codes.
struct DocumentDefaults {
    QString newServiceCode = QStringLiteral("4826");
    QString newPin = QStringLiteral("4826");
    QString fileServiceCode = QStringLiteral("4826");
    QString filePin = QStringLiteral("7395");
    QString smsCentreNumber = QStringLiteral("+358405202000");
};

struct WindowPlace {
    int left = -1;
    int top = -1;
    int width = 0;
    int height = 0;
    friend bool operator==(const WindowPlace&, const WindowPlace&) = default;
};

class IniFile {
public:
    // The settings of the running program.
    IniFile();
    // The settings of the program at programPath (tests, tools).
    explicit IniFile(const QString& programPath);

    static QString SettingsPathFor(const QString& programPath);
    const QString& path() const { return path_; }

    WindowPlace ReadMainFormPosition() const;
    void WriteMainFormPosition(const WindowPlace& place);
    WindowPlace ReadManualCreatePosition() const; // width and height unused
    void WriteManualCreatePosition(int left, int top);
    WindowPlace ReadRaportPosition() const; // width and height unused
    void WriteRaportPosition(int left, int top);

    // 0 Finnish, 1 English ("ENG"), 2 Swedish ("SWE"); the comparison is case-sensitive.
    int ReadLanguage() const;
    // The hub program; when the key is empty, VX310Hub in the parent of the program's folder,
    // which is then written to the file.
    QString ReadServerPath();
    QString ReadHelpFile() const;

    // "Com" and "Connection type" ("Direct" for 1, "Modem" for 2, empty otherwise).
    void WriteConnectionSetups(int com, int connectionType);
    bool ReadAutoLogClose() const;
    void WriteAutoLogClose(bool closeAutomatically);

    WindowPlace ReadDrawingFormPosition() const;
    void WriteDrawingFormPosition(const WindowPlace& place);
    bool ReadDrawingActivePage() const;
    void WriteDrawingActivePage(bool value);

    // Codes and numbers of new configurations and of files that lack them; a code that breaks
    // its rule falls back to the built-in value.
    DocumentDefaults ReadDocumentDefaults() const;

    // The last write error, empty when the last write succeeded.
    const QString& lastError() const { return lastError_; }

private:
    QString read(const char* section, const char* key, const QString& defaultValue) const;
    int readInt(const char* section, const char* key, int defaultValue) const;
    void write(const char* section, const char* key, const QString& value);
    void writeInt(const char* section, const char* key, int value);
    WindowPlace readPlace(const char* section, const char* prefix, int defaultValue) const;
    // A form's place and size under the keys "Form Position X" ... "Form height".
    WindowPlace readFormPlace(const char* section, int defaultPosition, int defaultWidth,
                              int defaultHeight) const;
    void writeFormPlace(const char* section, const WindowPlace& place);

    QString programPath_;
    QString path_;
    platform::Profile profile_;
    QString lastError_;
};

} // namespace designer
