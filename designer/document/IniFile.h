#pragma once

// The designer's settings file: the program's path with its extension replaced by ".INI".
// Each operation reads from or writes to the file at once, so users create one for a task and
// drop it afterwards. The keys that every program keeps come from ProgramSettings.

#include "common/ProgramSettings.h"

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

using common::WindowPlace;

class IniFile : public common::ProgramSettings {
public:
    // The settings of the running program.
    IniFile();
    // The settings of the program at programPath (tests, tools).
    explicit IniFile(const QString& programPath);

    WindowPlace ReadManualCreatePosition() const; // width and height unused
    void WriteManualCreatePosition(int left, int top);

    // 0 Finnish, 1 English ("ENG"), 2 Swedish ("SWE"); the comparison is case-sensitive.
    int ReadLanguage() const;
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
};

} // namespace designer
