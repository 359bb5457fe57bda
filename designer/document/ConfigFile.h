#pragma once

// The .310 configuration file: Windows-1252 text with CR LF line ends, two comment lines, then
// the sections in a fixed order. Most of it is read as an ini file; "[CONFIG]" and "[BICT]" are
// scanned line by line.

#include "designer/document/ConfigDocument.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace designer {

// What follows "; File updated ": the local date and time of saving as d.M.yyyy H:mm:ss
// (16.12.2026 20:02:26), whatever the locale, with no time zone.
QString FileUpdatedText(const QDateTime& when);

// The file's bytes for the document as it stands (call StoreAlarmNumbers first). lossless is
// set to false when a character had no Windows-1252 byte and was written as '?'.
QByteArray WriteConfigText(const ConfigDocument& doc, const QString& updated,
                           bool* lossless = nullptr);

struct SaveResult {
    bool ok = false;
    QString error;        // names the file and what went wrong
    bool lossless = true; // false: some character was written as '?'
};
// Stores the alarm numbers and writes the document to path through a temporary file renamed over
// the old one. On success FileName becomes path and Modified false; on failure the document
// keeps its FileName and Modified and the old file is left as it was.
SaveResult SaveConfigFile(ConfigDocument& doc, const QString& path, int language = 0,
                          const QDateTime& when = QDateTime::currentDateTime());

struct LoadResult {
    bool ok = false;
    QString error;       // why the file was not opened
    QStringList notices; // values refused by the checks, entities that did not fit
};
// The name a save dialog's choice is saved under: with the first filter entry ("*.310")
// selected, ".310" is appended to a name that holds no ".310" in any letter case.
QString ConfigFileNameForSave(const QString& chosen, bool configFilterSelected);

// Steps of OpenConfigFile's progress: the reading steps and one per bus address.
inline constexpr int OpenProgressSteps = 270;
using OpenProgress = std::function<void(int step)>;

// Reads the file into a new configuration and, only when it is a readable configuration,
// replaces doc with it (FileName = path, Modified false). Otherwise doc is left as it was.
// Messages are in English for language 1, Finnish otherwise.
LoadResult OpenConfigFile(ConfigDocument& doc, const QString& path, int language = 0,
                          const OpenProgress& progress = {});

// Every '/'-separated number field of a switch list at once, as GetNumberField reads them.
std::vector<int> NumberFields(const QString& text, QChar separator);

} // namespace designer
