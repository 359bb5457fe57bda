/*
 * Turns a device's settings into sectioned, INI-like text and reads that text back. The reader
 * goes over the file in two ways: a Profile looks up the single values of [DEVICE INFO] and
 * [RELAYS], while [CONFIG], [SETTINGS] and [MEASUREMENTS] are walked line by line, because their
 * lines can repeat a key and their order is kept. The [CONFIG] lines must be turned into pages
 * first, since each page's caption then selects its rows in [SETTINGS]. The text on disk is
 * Windows-1252 in both directions.
 */
#include "setpoints/SetpointFile.h"

#include "platform/Profile.h"
#include "platform/TextCodec.h"

#include <QFile>
#include <QFileInfo>

namespace setpoints {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// The locale's long time without the time zone, which Windows' long time does not show.
QString LongTime(const QTime& time, const QLocale& locale) {
    QString format = locale.timeFormat(QLocale::LongFormat);
    format.remove(u't');
    return locale.toString(time, format.trimmed());
}

QString RowLine(const QString& key, const Setting& row) {
    return key + QStringLiteral(" = ") + row.Name + u'\\' + row.Value + u'\\' + row.Unit;
}

bool IsSectionLine(const QString& line) {
    return line.contains(u'[') && line.contains(u']');
}

QString WithoutLeadingBlanks(const QString& line) {
    qsizetype i = 0;
    while (i < line.size() && (line[i] == u' ' || line[i] == u'\t'))
        ++i;
    return line.mid(i);
}

// "name\value\unit": each part trimmed, a missing part empty.
Setting SplitRow(const QString& rest) {
    Setting row;
    const qsizetype first = rest.indexOf(u'\\');
    if (first < 0) {
        row.Name = rest.trimmed();
        return row;
    }
    row.Name = rest.left(first).trimmed();
    const qsizetype second = rest.indexOf(u'\\', first + 1);
    if (second < 0) {
        row.Value = rest.mid(first + 1).trimmed();
        return row;
    }
    row.Value = rest.mid(first + 1, second - first - 1).trimmed();
    // Everything after the second backslash is the unit, further backslashes included: "A\1\b\c"
    // gives the unit "b\c".
    row.Unit = rest.mid(second + 1).trimmed();
    return row;
}

// Index of the first line that contains `header`, or -1.
qsizetype FindSection(const QStringList& lines, const QString& header) {
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (lines[i].contains(header))
            return i;
    return -1;
}

QString IniText(const platform::Profile& ini, const char* section, const char* key) {
    return platform::FromWindows1252(ini.readString(section, key, ""));
}

} // namespace

QString SetpointFileText(const SetpointFile& file, const QDateTime& when, const QLocale& locale) {
    QString text;
    auto line = [&text](const QString& l) { text += l + kCrLf; };
    line(QStringLiteral("; KELVO VX-310 - SETTINGS"));
    line(QStringLiteral("; File updated ") + locale.toString(when.date(), QLocale::ShortFormat) +
         u' ' + LongTime(when.time(), locale));
    line(QString());
    line(QStringLiteral("[DEVICE INFO]"));
    line(QStringLiteral("Device ID = ") + file.deviceId);
    line(QStringLiteral("Service Code = ") + file.serviceCode);
    line(QStringLiteral("Address = ") + QString::number(file.busAddress));
    line(QStringLiteral("Owner = ") + file.model.owner);
    line(QStringLiteral("Owner Address = ") + file.model.address);
    line(QString());
    line(QStringLiteral("[CONFIG]"));
    for (const FunctionPage& page : file.model.pages)
        line(page.definition);
    line(QString());
    line(QStringLiteral("[SETTINGS]"));
    // Rows of one page share the same key, the caption, so their order in the file is what keeps
    // them apart. A row with no name, value or unit is still written, as the key with two
    // backslashes, and is read back as an empty row.
    for (const FunctionPage& page : file.model.pages)
        for (const Setting& row : page.rows)
            line(RowLine(page.caption, row));
    line(QString());
    line(QStringLiteral("[MEASUREMENTS]"));
    for (const Setting& row : file.model.measurements) {
        // Entirely blank measurement rows are left out; a row with only a group or only a unit is
        // kept.
        if (row.Group.isEmpty() && row.Name.isEmpty() && row.Value.isEmpty() && row.Unit.isEmpty())
            continue;
        line(RowLine(row.Group, row));
    }
    line(QString());
    line(QStringLiteral("[RELAYS]"));
    for (int k = 0; k < RelayCount; ++k) {
        const RelaySetting& relay = file.model.relays[static_cast<size_t>(k)];
        // Relay keys count from one: index 0 is written as R1_DELAY and R1_INV, and
        // ReadSetpointFile builds the same names.
        const QString name = QStringLiteral("R%1").arg(k + 1);
        line(name + QStringLiteral("_DELAY = ") + relay.Delay);
        line(name + QStringLiteral("_INV = ") + relay.Invert);
    }
    return text;
}

bool SaveSetpointFile(const QString& path, const SetpointFile& file, const QDateTime& when,
                      const QLocale& locale, QString* error) {
    // The whole text is composed and encoded before the target is touched. It contains the service
    // code and the owner's address, which is why owner-only access is requested for a new file.
    const QByteArray bytes = platform::ToWindows1252(SetpointFileText(file, when, locale));
    std::string reason;
    if (platform::ReplaceFileAtomically(QFile::encodeName(path).toStdString(), bytes.toStdString(),
                                        &reason, true, platform::NewFileAccess::OwnerOnly))
        return true;
    if (error)
        *error = path + QStringLiteral(": ") + QString::fromStdString(reason);
    return false;
}

bool ReadSettingsSection(const QStringList& lines, const QString& page,
                         std::vector<Setting>* rows) {
    // Cleared before the search, so a missing section leaves no old rows behind. False means there
    // is no [SETTINGS]; a section without rows for the page gives true and an empty list.
    rows->clear();
    const qsizetype start = FindSection(lines, QStringLiteral("[SETTINGS]"));
    if (start < 0)
        return false;
    for (qsizetype i = start + 1; i < lines.size(); ++i) {
        const QString line = WithoutLeadingBlanks(lines[i]);
        if (line.startsWith(u';'))
            continue;
        if (IsSectionLine(line))
            break;
        if (!line.startsWith(page) || !line.contains(u'='))
            continue;
        // Only the first equals sign separates, so later ones stay in the row's parts.
        const QString rest = line.mid(line.indexOf(u'=') + 1).trimmed();
        if (rest.isEmpty())
            continue;
        rows->push_back(SplitRow(rest));
        if (rows->size() >= static_cast<size_t>(MaxFileRows))
            break;
    }
    return true;
}

std::optional<SetpointFile> ReadSetpointFile(const QString& path, QString* error) {
    const platform::TextFile whole = platform::ReadWindows1252File(path);
    if (!whole.ok) {
        if (error)
            *error = whole.error;
        return std::nullopt;
    }
    // The split at line feeds leaves a carriage return at the end of CRLF lines. It must go, since
    // the [CONFIG] lines are passed on without trimming their ends and their length is tested.
    QStringList lines = whole.text.split(u'\n');
    for (QString& line : lines)
        if (line.endsWith(u'\r'))
            line.chop(1);

    const QString headers[] = {QStringLiteral("[DEVICE INFO]"), QStringLiteral("[CONFIG]"),
                               QStringLiteral("[SETTINGS]"), QStringLiteral("[MEASUREMENTS]"),
                               QStringLiteral("[RELAYS]")};
    bool anySection = false;
    for (const QString& h : headers)
        anySection = anySection || FindSection(lines, h) >= 0;
    if (!anySection) {
        if (error)
            *error = path + QString::fromUtf8(": ei asetusarvotiedosto (yhtään osaa "
                                              "[DEVICE INFO], [CONFIG], [SETTINGS], "
                                              "[MEASUREMENTS] tai [RELAYS] ei löytynyt)");
        return std::nullopt;
    }

    SetpointFile file;
    const platform::Profile ini(QFile::encodeName(path).toStdString());
    file.deviceId = IniText(ini, "DEVICE INFO", "Device ID");
    file.serviceCode = IniText(ini, "DEVICE INFO", "Service Code");
    const QString address = IniText(ini, "DEVICE INFO", "Address");
    file.busAddress = address.isEmpty() || address == u"0"
                          ? 0
                          : static_cast<int>(ini.readInt("DEVICE INFO", "Address", 0));
    file.model.owner = IniText(ini, "DEVICE INFO", "Owner");
    file.model.address = IniText(ini, "DEVICE INFO", "Owner Address");
    for (int k = 0; k < RelayCount; ++k) {
        RelaySetting& relay = file.model.relays[static_cast<size_t>(k)];
        const std::string name = "R" + std::to_string(k + 1);
        // An empty cell stays empty: read as 0 it would be sent to the relay.
        for (auto [key, cell] :
             {std::pair{name + "_DELAY", &relay.Delay}, std::pair{name + "_INV", &relay.Invert}}) {
            if (ini.readString("RELAYS", key, "").empty())
                continue;
            *cell = QString::number(ini.readInt("RELAYS", key, 0));
        }
    }

    // Without [CONFIG] there are no page definitions, so the result holds just the device data and
    // the relays.
    const qsizetype config = FindSection(lines, QStringLiteral("[CONFIG]"));
    if (config < 0)
        return file;
    QStringList definitions;
    for (qsizetype i = config + 1; i < lines.size(); ++i) {
        const QString line = WithoutLeadingBlanks(lines[i]);
        if (line.startsWith(u';'))
            continue;
        if (IsSectionLine(line))
            break;
        // The length is counted after the leading blanks are gone: a line of five characters is
        // dropped, one of six is kept.
        if (line.size() < 6)
            continue;
        definitions.append(line);
    }
    // Must come before the loop over the pages at the end, which needs their captions.
    file.model.BuildFunctionPages(definitions);

    const qsizetype measurements = FindSection(lines, QStringLiteral("[MEASUREMENTS]"));
    if (measurements < 0)
        return file;
    for (qsizetype i = measurements + 1; i < lines.size(); ++i) {
        const QString line = WithoutLeadingBlanks(lines[i]);
        if (line.startsWith(u';'))
            continue;
        if (IsSectionLine(line))
            break;
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0)
            continue;
        // For "G = T\4.2\C" the group is "G", the name "T", the value "4.2" and the unit "C".
        Setting row = SplitRow(line.mid(eq + 1).trimmed());
        row.Group = line.left(eq).trimmed();
        file.model.measurements.push_back(row);
        if (file.model.measurements.size() >= static_cast<size_t>(MaxFileRows))
            break;
    }

    // Each page goes through the [SETTINGS] section from its start and takes the lines that begin
    // with its caption. The return value is not needed, since without the section the rows are
    // simply empty.
    for (FunctionPage& page : file.model.pages)
        ReadSettingsSection(lines, page.caption, &page.rows);
    return file;
}

QString WithSevExtension(const QString& path) {
    // The extension is appended, not swapped: "a.txt" becomes "a.txt.SEV", while "a.sev" stays as
    // it is.
    if (QFileInfo(path).fileName().endsWith(QStringLiteral(".sev"), Qt::CaseInsensitive))
        return path;
    return path + QStringLiteral(".SEV");
}

} // namespace setpoints
