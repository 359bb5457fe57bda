/*
 * Turns a configuration document into Windows-1252 ini text and back. Saving stores the alarm
 * fields, builds the whole text in memory and replaces the file in one step. Opening reads most
 * sections through an ini profile, but takes entities and transfers from the raw lines, and fills
 * a separate document that replaces the caller's only at the end. A value that is refused costs a
 * notice and usually a default, not the whole load, whereas an unreadable or foreign file leaves
 * the caller's document untouched.
 */
#include "designer/document/ConfigFile.h"

#include "designer/document/ConfigFileLines.h"
#include "designer/document/DeviceInfoChecks.h"
#include "platform/Profile.h"
#include "platform/TextCodec.h"

#include <QFile>

#include <algorithm>
#include <climits>

namespace designer {

namespace {

const QString CRLF = QStringLiteral("\r\n");
constexpr int MasterBusAddress = 255;

// The point sections in file order, with the line letters and the array each one stores.
struct PointSection {
    const char* header;
    const char* letters;
};
// Reading and writing share these constants, so the two cannot drift apart. Changing a header or
// its letters also means that this section of existing files is no longer found.
constexpr PointSection InputsSection{"INPUTS", "M"};
constexpr PointSection RelaysSection{"RELAYS", "R"};
constexpr PointSection YSignalsSection{"Y-SIGNALS", "Y"};
constexpr PointSection LedsSection{"LEDS", "LED"};
constexpr PointSection OPointsSection{"O-POINTS", "O"};
constexpr PointSection BusInputsSection{"BUS INPUTS", "B"};

// The order follows the index into ImgLabels: moving a key here would attach stored texts to other
// labels.
const char* const DrawingKeys[IMGLABELS::Count] = {"Target row 1", "Target row 2", "Date",
                                                   "Designer",     "DrawNO",       "Text"};

// Used only to recognise a file; finding one of these names is enough. A section absent from a
// file is no error, since its values fall back on defaults.
const char* const ConfigurationSections[] = {
    "DEVICE INFO", "ALARM NUMBERS", "MODEM SETUPS", "CONFIG",  "INPUTS", "RELAYS",      "Y-SIGNALS",
    "LEDS",        "O-POINTS",      "BUS INPUTS",   "DEVICES", "BICT",   "SWITCH BICT", "DRAWING"};

class Writer {
public:
    void line(const QString& text = QString()) { out_ += text + CRLF; }
    // The blank line goes before every section but the first, because the header comments already
    // end with a blank line.
    void section(const char* name) {
        if (sections_++ > 0)
            line();
        line(u'[' + QString::fromLatin1(name) + u']');
    }
    // Numbers in the file start from 1: relay[0] named "Pumppu" at position "X1" gives "R1 =
    // Pumppu" and "R1 positio = X1". An entry without a name writes neither line.
    template <typename Array> void points(const PointSection& s, const Array& entries) {
        section(s.header);
        const QString letters = QString::fromLatin1(s.letters);
        for (size_t i = 0; i < entries.size(); ++i) {
            const auto& p = entries[i];
            if (p.name.isEmpty())
                continue;
            const QString n = letters + QString::number(i + 1);
            line(n + QStringLiteral(" = ") + p.name);
            // Decided at compile time for each array type, so the same template serves entries
            // that have no position member.
            if constexpr (requires { p.position; })
                if (!p.position.isEmpty())
                    line(n + QStringLiteral(" positio = ") + p.position);
        }
    }
    const QString& text() const { return out_; }

private:
    QString out_;
    int sections_ = 0;
};

// A value as it reads back once written: without blanks around it and without quotes around
// it, however many pairs there are. Values are written without quoting, so a value held with
// quotes or blanks at its ends would read back as something else after every save.
QString asReadBack(QString text) {
    const auto isBlank = [](QChar c) { return c == u' ' || c == u'\t'; };
    // Blanks and quotes may be nested, so one pass is not enough: "'A' " in double quotes becomes
    // 'A' with a trailing blank, then 'A', then A. Each further round removes two characters, so
    // the loop ends.
    for (;;) {
        qsizetype b = 0;
        qsizetype e = text.size();
        while (b < e && isBlank(text[b]))
            ++b;
        while (e > b && isBlank(text[e - 1]))
            --e;
        text = text.mid(b, e - b);
        // A lone quote mark, or two ends that differ, are part of the text and stay.
        if (text.size() < 2 || (text.front() != u'"' && text.front() != u'\'') ||
            text.back() != text.front())
            return text;
        text = text.mid(1, text.size() - 2);
    }
}

QString msg(int language, const QString& finnish, const QString& english) {
    return language == 1 ? english : finnish;
}

// Reads one configuration from the ini part and the scanned sections into a new document.
class Reader {
public:
    // The text is copied into lines, but the profile, document, notices and progress callback are
    // held by reference and must outlive the reader. Dropping one '\r' per line lets files with
    // either kind of line ending be scanned alike.
    Reader(const platform::Profile& ini, const QString& text, ConfigDocument& doc, int language,
           QStringList& notices, const OpenProgress& progress)
        : ini_(ini), doc_(doc), language_(language), notices_(notices), progress_(progress) {
        lines_ = text.split(u'\n');
        for (QString& l : lines_)
            if (l.endsWith(u'\r'))
                l.chop(1);
    }

    // The order matters. deviceInfo() applies the connection type, which resets bus devices and
    // transfers, so devices() and transferSection() must come after it. RebuildPointUsage() must
    // come last: it needs both the point names and the entities, and it clears the names of points
    // no entity uses.
    void run() {
        Tables& t = doc_.PointTables;
        points(InputsSection, t.measure);
        points(RelaysSection, t.relay);
        points(YSignalsSection, t.ysignal);
        points(OPointsSection, t.opoint);
        points(LedsSection, t.led);
        points(BusInputsSection, t.b);
        step();
        switchLists();
        step();
        deviceInfo();
        step();
        alarmNumbers();
        step();
        devices();
        drawing();
        step();
        entitySection();
        step();
        transferSection();
        step();
        doc_.RebuildPointUsage();
        // The counted steps need not add up to the full amount, so the end is reported explicitly.
        if (progress_)
            progress_(OpenProgressSteps);
    }

private:
    // Each value passes through asReadBack here, so the document holds what a later save and load
    // would give again. No result means the profile found no value, and only then does the
    // overload below use its default; an empty string it returns is kept.
    std::optional<QString> value(const char* section, const std::string& key) const {
        auto v = ini_.value(section, key);
        return v ? std::optional<QString>(asReadBack(platform::FromWindows1252(*v))) : std::nullopt;
    }
    QString value(const char* section, const std::string& key, const QString& def) const {
        return value(section, key).value_or(def);
    }
    void step() {
        // The count is capped, so adding steps to run() cannot push the progress beyond its
        // maximum.
        if (progress_)
            progress_(std::min(++steps_, OpenProgressSteps));
    }
    void notice(const QString& finnish, const QString& english) {
        notices_.append(msg(language_, finnish, english));
    }
    void refused(const char* section, const char* key) {
        const QString where =
            QStringLiteral("[%1] %2").arg(QLatin1String(section), QLatin1String(key));
        notice(QStringLiteral("%1: arvo ei kelpaa, käytetään oletusarvoa.").arg(where),
               QStringLiteral("%1: the value is not valid; the default is used.").arg(where));
    }
    QString limited(const char* section, const char* key, QString text, int limit) {
        if (text.size() > limit) {
            const QString where =
                QStringLiteral("[%1] %2").arg(QLatin1String(section), QLatin1String(key));
            notice(QStringLiteral("%1: lyhennetty %2 merkkiin.").arg(where).arg(limit),
                   QStringLiteral("%1: cut to %2 characters.").arg(where).arg(limit));
            // Cutting can leave a blank or a quote at the new end: "Koulu Oy" cut to 6 is "Koulu "
            // and must become "Koulu", or the next load would change it again.
            text = asReadBack(text.left(limit));
        }
        return text;
    }

    // Mirrors Writer::points with the same 1-based keys. A missing key sets an empty name, which
    // marks the point as unnamed.
    template <typename Array> void points(const PointSection& s, Array& entries) {
        const std::string letters(s.letters);
        for (size_t i = 0; i < entries.size(); ++i) {
            const std::string n = letters + std::to_string(i + 1);
            entries[i].name = value(s.header, n, QString());
            if constexpr (requires { entries[i].position; })
                entries[i].position = value(s.header, n + " positio", QString());
        }
    }

    // The switches are stored as columns: each list holds one value per switch, except InBict,
    // which holds four. Switch index 2 therefore takes its transfer from positions 8 to 11, in the
    // order source address, source NV, target address, target NV.
    void switchLists() {
        const char* sec = "SWITCH BICT";
        const std::vector<int> fCode = NumberFields(value(sec, "F-Code", QString()), u'/');
        const std::vector<int> bit = NumberFields(value(sec, "Bit Nbr", QString()), u'/');
        const std::vector<int> invert = NumberFields(value(sec, "Invert", QString()), u'/');
        const std::vector<int> in = NumberFields(value(sec, "InBict", QString()), u'/');
        // A list that is short or absent supplies zeros for the remaining switches, so no index
        // can run past its end.
        auto at = [](const std::vector<int>& v, size_t k) { return k < v.size() ? v[k] : 0; };
        for (size_t i = 0; i < doc_.PointTables.switchbict.size(); ++i) {
            Tables::SWITCHBICT& s = doc_.PointTables.switchbict[i];
            s.fCode = at(fCode, i);
            s.bitNumber = at(bit, i);
            s.invert = at(invert, i) != 0 ? 1 : 0;
            s.inBict.sourceAddress = at(in, 4 * i);
            s.inBict.sourceNV = at(in, 4 * i + 1);
            s.inBict.targetAddress = at(in, 4 * i + 2);
            s.inBict.targetNV = at(in, 4 * i + 3);
        }
    }

    std::optional<long> integer(const char* section, const char* key) const {
        // The default doubles as the sign for a missing key, so that a stored 0 can be told from
        // no value at all.
        constexpr long missing = LONG_MIN;
        const long v = ini_.readInt(section, key, missing);
        return v == missing ? std::nullopt : std::optional<long>(v);
    }

    void deviceInfo() {
        const char* sec = "DEVICE INFO";
        DeviceInfo& d = doc_.device;
        const DocumentDefaults& defaults = doc_.defaults();

        d.deviceId = value(sec, "Device id", QStringLiteral("VX01"));
        // The device id and service code are replaced when invalid, while the owner texts below
        // are only shortened.
        if (!IsValidDeviceId(d.deviceId)) {
            refused(sec, "Device id");
            d.deviceId = QStringLiteral("VX01");
        }
        d.serviceCode = value(sec, "Service code", defaults.fileServiceCode);
        if (!IsValidServiceCode(d.serviceCode)) {
            refused(sec, "Service code");
            d.serviceCode = defaults.fileServiceCode;
        }
        d.ownerName =
            limited(sec, "Owner name", value(sec, "Owner name", QStringLiteral("Omistaja")),
                    FieldLimit::OwnerName);
        d.ownerAddress =
            limited(sec, "Owner address", value(sec, "Owner address", QStringLiteral("Osoite")),
                    FieldLimit::OwnerAddress);

        long a = integer(sec, "Address").value_or(0);
        if (a < 0 || a > 31) {
            refused(sec, "Address");
            a = 0;
        }
        const auto type = integer(sec, "Connect type");
        // Without a type, or with 99, the address decides: 0 means master, 1 to 31 a slave. Any
        // other number outside 0 to 2 leaves the type the new document started with.
        if (!type || *type == 99)
            doc_.ApplyConnectType(a == 0 ? ConnectType::Master : ConnectType::Slave);
        else if (*type >= 0 && *type <= 2)
            doc_.ApplyConnectType(static_cast<ConnectType>(*type));
        // Must follow ApplyConnectType, which sets both addresses itself. A slave stored at
        // address 7 would otherwise end up at 1.
        doc_.address = static_cast<int>(a);
        const QString slave = value(sec, "Slave connection", QStringLiteral("Direct Slave"));
        // "Via Master" is stored as the device's own address and a direct slave as 0, so a nonzero
        // SlaveAddress is what makes the writer choose "Via Master" again for a slave.
        doc_.SlaveAddress =
            slave.contains(QStringLiteral("via master"), Qt::CaseInsensitive) ? doc_.address : 0;
    }

    void alarmNumbers() {
        // The blanks passed along match the writer: an alarm line with an empty number ends in
        // two, the SMS centre line in one. The defaults take the same path as stored values, so
        // "Name +358---" is split into name and number.
        for (int n = 1; n <= AlarmNumberCount; ++n)
            alarmNumber(n - 1, "ALARM NUMBERS", "Nbr" + std::to_string(n), 2,
                        QStringLiteral("Name +358---"));
        alarmNumber(SmsCentreIndex, "MODEM SETUPS", "SMS center", 1,
                    QStringLiteral("Sanomakeskus ") + doc_.defaults().smsCentreNumber);
        for (GSM_NBRS& f : doc_.alarmFields) {
            f.name = limited("ALARM NUMBERS", "Nbr", f.name, FieldLimit::AlarmName);
            f.number = limited("ALARM NUMBERS", "Nbr", f.number, FieldLimit::AlarmNumber);
        }
        // The limits were applied to the edit fields only; this carries the shortened texts into
        // GsmNbrs, from which the file is written.
        doc_.StoreAlarmNumbers();
        doc_.device.pin = value("MODEM SETUPS", "PIN", doc_.defaults().filePin);
        if (CheckPin(doc_.device.pin) != PinFault::None) {
            refused("MODEM SETUPS", "PIN");
            doc_.device.pin = doc_.defaults().filePin;
        }
    }

    // An empty number is written as nothing between the blank after the name and the line's
    // last blank (an alarm-number line ends in one more): such a value keeps the name whole, so
    // that a name ending in digits does not read back as a number.
    void alarmNumber(int index, const char* section, const std::string& key,
                     int blanksAfterEmptyNumber, const QString& defaultValue) {
        // The raw value is needed because value() trims the closing blanks that carry the meaning.
        // "Vartio 24" followed by two blanks keeps its whole name and an empty number; trimmed
        // first, it would split into "Vartio" and "24". A text that contains the unset phone
        // number goes the usual way even with those blanks.
        if (const auto raw = ini_.rawValue(section, key)) {
            const QString text = platform::FromWindows1252(*raw);
            if (text.size() > blanksAfterEmptyNumber &&
                text.endsWith(QString(blanksAfterEmptyNumber, u' ')) &&
                !text.contains(UnsetPhoneNumber())) {
                doc_.alarmFields[static_cast<size_t>(index)] = {asReadBack(text), QString()};
                doc_.StoreAlarmNumbers();
                return;
            }
        }
        doc_.SetAlarmNumberFromLine(index, value(section, key, defaultValue));
    }

    void devices() {
        for (int a = 0; a < Tables::kBusDeviceCount; ++a) {
            step();
            // An address for which no line can be parsed keeps the entry it already has, including
            // the master entry at 255.
            auto line = ParseDeviceLine(value("DEVICES", std::to_string(a), QString()));
            if (!line)
                continue;
            // A slash in the device id drops the whole entry, while an invalid name only loses the
            // name and keeps the type and id.
            if (line->deviceId.contains(u'/')) {
                refused("DEVICES", std::to_string(a).c_str());
                continue;
            }
            if (!IsValidBusDeviceName(line->name)) {
                refused("DEVICES", std::to_string(a).c_str());
                line->name.clear();
            }
            const int type = Tables::DeviceTypeFromText(line->typeText);
            // An entry without a type is not written back: at the master's address it would
            // only wipe the master entry.
            if (a == MasterBusAddress && type == 0) {
                refused("DEVICES", "255");
                continue;
            }
            // Written only after all the checks, so a refused line leaves the table entry as it
            // was.
            Tables::BUSDEVICE& d = doc_.PointTables.busdevice[static_cast<size_t>(a)];
            d.deviceType = type;
            d.deviceId = line->deviceId;
            d.name = line->name;
        }
    }

    void drawing() {
        for (int i = 0; i < IMGLABELS::Count; ++i)
            doc_.ImgLabels[i] = value("DRAWING", DrawingKeys[i], QString());
    }

    // The lines of a scanned section, each with its leading blanks removed.
    QStringList scanned(const char* name) const {
        QStringList out;
        const QString header = u'[' + QString::fromLatin1(name) + u']';
        // The header may be indented, in any letter case and followed by other text. If it is not
        // found, the index ends past the last line, the loop below does not run and the list is
        // empty.
        qsizetype i = 0;
        while (i < lines_.size() && !lines_[i].trimmed().startsWith(header, Qt::CaseInsensitive))
            ++i;
        // Starts after the header and stops at the next section. Raw lines are used because a
        // transfer such as 1.21:5.33(7) has no key and equals sign to look up.
        for (++i; i < lines_.size(); ++i) {
            QString l = lines_[i];
            qsizetype b = 0;
            while (b < l.size() && l[b] == u' ')
                ++b;
            l.remove(0, b);
            const ScannedLine kind = ClassifyScannedLine(l);
            if (kind == ScannedLine::SectionEnd)
                break;
            if (kind == ScannedLine::Content)
                out.append(l);
        }
        return out;
    }

    void entitySection() {
        for (const QString& l : scanned("CONFIG")) {
            auto e = ParseEntityFileLine(l);
            if (!e)
                continue;
            // On its line the short name is followed by a blank, the long name and an equals sign,
            // so a short name with one of these in it would not be split as it was meant.
            if (e->shortName.contains(u' ') || e->shortName.contains(u'=') ||
                e->shortName.contains(u'/')) {
                notice(QStringLiteral("[CONFIG] %1: lyhyt nimi ei kelpaa.").arg(l),
                       QStringLiteral("[CONFIG] %1: the short name is not valid.").arg(l));
                continue;
            }
            // A record that cannot be added gives a notice and reading goes on; once the list is
            // full, each further record with a code reports its own line.
            switch (doc_.AddEntityRecord(*e)) {
            case EntityList::AddResult::Added:
                break;
            case EntityList::AddResult::EmptyCode:
                notice(QStringLiteral("[CONFIG] %1: toimintakokonaisuudella ei ole koodia.").arg(l),
                       QStringLiteral("[CONFIG] %1: the entity has no code.").arg(l));
                break;
            case EntityList::AddResult::ListFull:
                // Both texts go into a single arg() call, so a percent sign and digit within the
                // line are not taken for a placeholder.
                notice(
                    QStringLiteral("[CONFIG] %1: %2").arg(l, EntityListFullMessage(language_).text),
                    QStringLiteral("[CONFIG] %1: the entity list is full.").arg(l));
                break;
            }
        }
    }

    void transferSection() {
        for (const QString& l : scanned("BICT")) {
            auto t = ParseTransferLine(l);
            if (!t)
                continue;
            // Both addresses index bus devices, whose last entry is 255, and the switch index must
            // fall within the switch table. A transfer outside these bounds is left out whole
            // rather than clamped.
            if (t->sourceAddress > 255 || t->targetAddress > 255 ||
                t->switchIndex >= Tables::kSwitchBictCount) {
                notice(QStringLiteral("[BICT] %1: osoite tai kytkinindeksi ei kelpaa.").arg(l),
                       QStringLiteral("[BICT] %1: an address or switch index is out of range.")
                           .arg(l));
                continue;
            }
            // The file keeps each address beside its NV, but the record lists both addresses
            // first: 1.21:5.33(7) becomes {1, 5, 21, 33, 7}.
            doc_.PointTables.AddBict(
                {t->sourceAddress, t->targetAddress, t->sourceNV, t->targetNV, t->switchIndex});
        }
    }

    const platform::Profile& ini_;
    ConfigDocument& doc_;
    int language_;
    QStringList& notices_;
    const OpenProgress& progress_;
    int steps_ = 0;
    QStringList lines_;
};

bool looksLikeConfiguration(const platform::Profile& ini, const QByteArray& bytes) {
    // A NUL byte does not occur in this text format, so its presence rules the file out before any
    // section is looked up.
    if (bytes.contains('\0'))
        return false;
    for (const char* s : ConfigurationSections)
        if (ini.hasSection(s))
            return true;
    return false;
}

} // namespace

std::vector<int> NumberFields(const QString& text, QChar separator) {
    std::vector<int> out;
    int value = 0;
    int digits = 0;
    // The last character ends the last field and is not read, as in GetNumberField.
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        const QChar c = text[i];
        if (c == separator) {
            out.push_back(value);
            value = 0;
            digits = 0;
        } else if (c >= u'0' && c <= u'9' && digits < 9) {
            // At most nine digits are taken, which keeps the value within an int. Further digits
            // and other characters are skipped without ending the field.
            value = value * 10 + (c.unicode() - '0');
            ++digits;
        }
    }
    // An empty text has no fields at all, whereas a lone separator gives a single 0.
    if (!text.isEmpty())
        out.push_back(value);
    return out;
}

// Shows local time with only minutes and seconds padded, as in 7:04:09.
QString FileUpdatedText(const QDateTime& when) {
    const QDateTime local = when.toLocalTime();
    const QDate d = local.date();
    const QTime t = local.time();
    const auto twoDigits = [](int n) { return QStringLiteral("%1").arg(n, 2, 10, QChar(u'0')); };
    return QStringLiteral("%1.%2.%3 %4:%5:%6")
        .arg(d.day())
        .arg(d.month())
        .arg(d.year())
        .arg(t.hour())
        .arg(twoDigits(t.minute()), twoDigits(t.second()));
}

// Alarm numbers come from GsmNbrs and not from the edit fields, so the caller must run
// StoreAlarmNumbers() first. The lossless flag tells whether every character fitted into
// Windows-1252.
QByteArray WriteConfigText(const ConfigDocument& doc, const QString& updated, bool* lossless) {
    Writer w;
    w.line(QStringLiteral("; KELVO VX-310"));
    w.line(QStringLiteral("; File updated ") + updated);
    w.line();

    const DeviceInfo& d = doc.device;
    const bool master = doc.connectType == ConnectType::Master;
    w.section("DEVICE INFO");
    w.line(QStringLiteral("Device id = ") + d.deviceId);
    w.line(QStringLiteral("Service code = ") + d.serviceCode);
    // A master is written with address 0 whatever the field holds, which also lets the reader
    // derive the type from the address.
    w.line(QStringLiteral("Address = ") + QString::number(master ? 0 : doc.address));
    // With no type the line is left out, and the reader then decides between master and slave by
    // the address.
    if (doc.connectType != ConnectType::None)
        w.line(QStringLiteral("Connect type = ") +
               QString::number(static_cast<int>(doc.connectType)));
    w.line(QStringLiteral("Owner name = ") + d.ownerName);
    w.line(QStringLiteral("Owner address = ") + d.ownerAddress);
    w.line(QStringLiteral("Serial code = ") + d.serialCode);
    w.line(QStringLiteral("Device type/version = ") + d.versionText);
    w.line(QStringLiteral("Slave connection = ") + (master || doc.SlaveAddress != 0
                                                        ? QStringLiteral("Via Master")
                                                        : QStringLiteral("Direct Slave")));

    w.section("ALARM NUMBERS");
    for (int n = 1; n <= AlarmNumberCount; ++n) {
        const GSM_NBRS& g = doc.GsmNbrs[static_cast<size_t>(n - 1)];
        // The closing blank is part of the format: alarmNumber() tells an empty number by the two
        // blanks it then finds.
        w.line(QStringLiteral("Nbr%1 = ").arg(n) + g.name + u' ' + g.number + u' ');
    }

    w.section("MODEM SETUPS");
    const GSM_NBRS& sms = doc.GsmNbrs[SmsCentreIndex];
    w.line(QStringLiteral("SMS center = ") + sms.name + u' ' + sms.number);
    w.line(QStringLiteral("PIN = ") + d.pin);

    w.section("CONFIG");
    // A slot without a short name is free. The records keep their slot order, and the mark is not
    // written.
    for (const CONFIGSTRING& e : doc.Entities.allSlots())
        if (!e.shortName.isEmpty())
            w.line(e.shortName + u' ' + e.longName + QStringLiteral(" = ") + e.code);

    const Tables& t = doc.PointTables;
    w.points(InputsSection, t.measure);
    w.points(RelaysSection, t.relay);
    w.points(YSignalsSection, t.ysignal);
    w.points(LedsSection, t.led);
    w.points(OPointsSection, t.opoint);
    w.points(BusInputsSection, t.b);

    w.section("DEVICES");
    for (int a = 0; a < Tables::kBusDeviceCount; ++a) {
        const Tables::BUSDEVICE& dev = t.busdevice[static_cast<size_t>(a)];
        // Type 0 means there is no device, so its id and name are not written either.
        if (dev.deviceType == 0)
            continue;
        w.line(QString::number(a) + QStringLiteral(" = (") +
               Tables::DeviceTypeText(dev.deviceType) + QStringLiteral(") ") + dev.deviceId + u' ' +
               dev.name);
    }

    w.section("BICT");
    for (const Tables::BICT& b : t.bict)
        if (!b.isFree())
            w.line(QStringLiteral("%1.%2:%3.%4(%5)")
                       .arg(b.sourceAddress)
                       .arg(b.sourceNV)
                       .arg(b.targetAddress)
                       .arg(b.targetNV)
                       .arg(b.switchIndex));

    w.section("SWITCH BICT");
    QString fCode, nvIndex, bit, invert, inBict;
    for (const Tables::SWITCHBICT& s : t.switchbict) {
        // Each number ends with '/', the last one too, because NumberFields() leaves the final
        // character unread. Free switches are written as well, since the position in the list is
        // what identifies a switch.
        fCode += QString::number(s.fCode) + u'/';
        nvIndex += QString::number(s.nvIndex) + u'/';
        bit += QString::number(s.bitNumber) + u'/';
        invert += QString::number(s.invert) + u'/';
        inBict += QStringLiteral("%1/%2/%3/%4/")
                      .arg(s.inBict.sourceAddress)
                      .arg(s.inBict.sourceNV)
                      .arg(s.inBict.targetAddress)
                      .arg(s.inBict.targetNV);
    }
    w.line(QStringLiteral("F-Code = ") + fCode);
    w.line(QStringLiteral("NV-Index = ") + nvIndex);
    w.line(QStringLiteral("Bit Nbr = ") + bit);
    w.line(QStringLiteral("Invert = ") + invert);
    w.line(QStringLiteral("InBict = ") + inBict);

    w.section("DRAWING");
    for (int i = 0; i < IMGLABELS::Count; ++i)
        if (!doc.ImgLabels[i].isEmpty())
            w.line(QString::fromLatin1(DrawingKeys[i]) + u'=' + doc.ImgLabels[i]);

    return platform::ToWindows1252(w.text(), lossless);
}

// FileName and Modified change only once the file has been replaced, so after a failed save the
// document still counts as unsaved under its old name. Characters that do not fit the encoding are
// no failure: ok is true and lossless reports them.
SaveResult SaveConfigFile(ConfigDocument& doc, const QString& path, int language,
                          const QDateTime& when) {
    doc.StoreAlarmNumbers();
    SaveResult result;
    const QByteArray bytes = WriteConfigText(doc, FileUpdatedText(when), &result.lossless);
    // The file holds the service code and the PIN: a new one is for its owner's eyes only.
    std::string why;
    if (!platform::ReplaceFileAtomically(QFile::encodeName(path).toStdString(), bytes.toStdString(),
                                         &why, true, platform::NewFileAccess::OwnerOnly)) {
        result.error =
            QStringLiteral("%1\n%2: %3")
                .arg(SaveFailedMessage(language).text, path, QString::fromLocal8Bit(why));
        return result;
    }
    doc.FileName = path;
    doc.Modified = false;
    result.ok = true;
    return result;
}

// The ending is added only when the configuration filter is chosen and the text has no ".310" yet:
// "koulu" becomes "koulu.310", while "koulu.310" stays as it is.
QString ConfigFileNameForSave(const QString& chosen, bool configFilterSelected) {
    if (configFilterSelected && !chosen.contains(QStringLiteral(".310"), Qt::CaseInsensitive))
        return chosen + QStringLiteral(".310");
    return chosen;
}

LoadResult OpenConfigFile(ConfigDocument& doc, const QString& path, int language,
                          const OpenProgress& progress) {
    LoadResult result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = msg(language, QStringLiteral("Tiedostoa %1 ei voi lukea: %2"),
                           QStringLiteral("The file %1 cannot be read: %2"))
                           .arg(path, file.errorString());
        return result;
    }
    const QByteArray bytes = file.readAll();
    // readAll() returns whatever it got before an error, so the error state must be checked or a
    // partly read file would load as a complete one.
    if (file.error() != QFileDevice::NoError) {
        result.error = msg(language, QStringLiteral("Tiedostoa %1 ei voi lukea: %2"),
                           QStringLiteral("The file %1 cannot be read: %2"))
                           .arg(path, file.errorString());
        return result;
    }
    file.close();
    // The profile reads the file by path for the keyed sections, while the bytes read above serve
    // the scanned ones.
    const platform::Profile ini(QFile::encodeName(path).toStdString());
    if (!looksLikeConfiguration(ini, bytes)) {
        result.error = msg(language, QStringLiteral("Tiedosto %1 ei ole konfiguraatiotiedosto."),
                           QStringLiteral("The file %1 is not a configuration file."))
                           .arg(path);
        return result;
    }

    // The new document needs the caller's defaults for missing values, and takes over the copied
    // entity so that opening a file does not empty the clipboard.
    ConfigDocument fresh(doc.defaults());
    fresh.ClipboardEntity = doc.ClipboardEntity;
    Reader(ini, platform::FromWindows1252(QByteArrayView(bytes)), fresh, language, result.notices,
           progress)
        .run();
    fresh.FileName = path;
    // Cleared after reading, so that nothing the reader called leaves a freshly opened document
    // marked as changed.
    fresh.Modified = false;
    // Assigning into doc keeps the caller's object in place, so pointers to the document stay
    // valid.
    doc = std::move(fresh);
    result.ok = true;
    return result;
}

} // namespace designer
