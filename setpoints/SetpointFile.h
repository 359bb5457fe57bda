#pragma once

// The setpoint file (.SEV): everything the window holds about one controller as ini-like
// Windows-1252 text with CR LF line ends. The device data and the relays are read as ini keys,
// the function definitions, settings and measurements by scanning the section's lines.

#include "setpoints/SetpointModel.h"

#include <QDateTime>
#include <QLocale>
#include <QString>

#include <optional>

namespace setpoints {

struct SetpointFile {
    QString deviceId;
    QString serviceCode;
    // The bus address as saved: 0 for Master (a slave's address otherwise).
    int busAddress = 0;
    SetpointModel model; // model.relays are the relay grid's cells
};

// The file's text; the update line carries `when` in the locale's short date and long time.
QString SetpointFileText(const SetpointFile& file, const QDateTime& when, const QLocale& locale);

// Writes the whole text through a temporary file renamed over the old one; a file that is
// created is readable by its owner only (it holds the service code). False with `error` naming
// the file and the reason; the old file is then unchanged.
bool SaveSetpointFile(const QString& path, const SetpointFile& file, const QDateTime& when,
                      const QLocale& locale, QString* error);

// Reads a file. A file that cannot be read, or that holds none of the sections, gives nothing
// and `error` naming it. A missing [CONFIG], [MEASUREMENTS] or [SETTINGS] loads what precedes
// it; malformed lines are skipped.
std::optional<SetpointFile> ReadSetpointFile(const QString& path, QString* error);

// The settings rows of one page in the text's [SETTINGS] section (its lines without line ends);
// false when there is no such section.
bool ReadSettingsSection(const QStringList& lines, const QString& page, std::vector<Setting>* rows);

// The name a save uses: ".SEV" appended unless the file's own name ends in ".sev" in any case.
QString WithSevExtension(const QString& path);

inline constexpr int MaxFileRows = 255;

} // namespace setpoints
