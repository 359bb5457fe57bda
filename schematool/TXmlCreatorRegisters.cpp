// TXmlCreator's reading of Modbus register descriptions.

#include "schematool/TXmlCreator.h"

#include "schematool/ReplyText.h"
#include "schematool/XmlAddressing.h"
#include "schematool/XmlTemplate.h"

#include <QFile>

#include <cstring>

using namespace schematool;

namespace {

// Every failure built by RegisterFailure begins with this text, and ReadModbusDescription
// recognises its own failures by it to add the file name. Both must keep using this constant.
constexpr const char* kRegistersFailed = "Rekistereiden luonti epäonnistui!";
// This and the next text are thrown without the kRegistersFailed prefix, so they reach the caller
// as they are, with no file name added.
constexpr const char* kAlarmPointNotAllowed =
    "Mxxx hälytyspisteiden käyttö VX-netissä ei sallittu.";
constexpr const char* kAlarmNotJoined = "Hälytyspisteen liittäminen VX-nettiin epäonnistui!";

// The values are the places of the groups among the child elements of the root, counted from 1.
// They must follow the order of the description. A place that is not listed here, such as 1 or 5,
// is read whole by the default branch of RowsFromLists.
enum Group {
    kTimePrograms = 2,
    kAnalogInputs = 3,
    kBusMeasurements = 4,
    kProgramPoints = 6,
    kDigitalInputs = 7,
    kRelays = 8,
    kAnalogOutputs = 9,
    kAlarms = 10,
    kSetpoints = 11,
};

// Only builds the exception; the caller throws it. The file name is left out because this helper
// does not know it.
ReadFailure RegisterFailure(const QString& detail) {
    return ReadFailure(QString(kRegistersFailed) + "\n" + detail);
}

// Child k of a group, which the point lists require.
pugi::xml_node RegisterChild(pugi::xml_node group, int groupNumber, int k) {
    // ChildElement reads 0 as 1, so a number below 1 has to be stopped here. Otherwise a bus
    // measurement without a place (BusPosition 0) would silently get the first register.
    const pugi::xml_node child = k >= 1 ? ChildElement(group, k) : pugi::xml_node();
    if (!child)
        throw RegisterFailure(QString("ryhmästä %1 puuttuu rekisteri %2").arg(groupNumber).arg(k));
    return child;
}

// Child elements in document order, without text and comments. Index n here is therefore the same
// element as ChildElement(parent, n + 1).
std::vector<pugi::xml_node> Children(pugi::xml_node parent) {
    std::vector<pugi::xml_node> children;
    for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling()) {
        if (c.type() == pugi::node_element)
            children.push_back(c);
    }
    return children;
}

// "from" is an index from 0, unlike the child numbers elsewhere: 1 skips the first child, which
// TimeProgramRows has already turned into rows of its own.
void AllRows(TModbusGroup& group, pugi::xml_node element, bool withMask, size_t from = 0) {
    const std::vector<pugi::xml_node> children = Children(element);
    for (size_t i = from; i < children.size(); ++i)
        group.registers.push_back(TXmlCreator::MakeRegister(children[i], withMask));
}

// The address comes from the description and the name from the configuration. The mask is left
// out, so a caller that needs a bit or a value appends it to the index itself.
TModbusData NamedRow(pugi::xml_node element, const QString& name) {
    TModbusData row = TXmlCreator::MakeRegister(element, false);
    row.name = name;
    return row;
}

// An id that is not a number fails the whole reading instead of being skipped.
long long AlarmId(pugi::xml_node child) {
    const QString id = Attribute(child, "id");
    const auto value = Decimal(id);
    if (!value)
        throw RegisterFailure(QString("hälytysrekisterin id \"%1\" ei ole numero").arg(id));
    return *value;
}

// "n=text" pieces of an "Enum" child: the text before the first "=" and the text after it.
struct EnumEntry {
    // Empty when the piece has no "=". Keys are compared as text, so "1" and "01" are different
    // keys.
    QString key;
    QString value;
};

// No "Enum" child gives nullopt, while an "Enum" with empty text gives an empty list. The callers
// treat only the former as missing.
std::optional<std::vector<EnumEntry>> ReadEnumEntries(pugi::xml_node element) {
    const pugi::xml_node e = FirstChildNamed(element, "Enum");
    if (!e)
        return std::nullopt;
    QStringList pieces = TXmlCreator::DecodeName(Text(e)).split(';');
    // A closing ";" leaves one empty piece, which is not an entry: "1=A;3=C;" gives two entries.
    // Just one is dropped, so "1=A;;" keeps an empty second entry.
    if (!pieces.isEmpty() && pieces.last().isEmpty())
        pieces.removeLast();
    std::vector<EnumEntry> entries;
    for (const QString& piece : pieces) {
        // Only the first "=" splits, so "2=a=b" has the key "2" and the value "a=b".
        const qsizetype eq = piece.indexOf('=');
        if (eq < 0)
            entries.push_back({QString(), piece});
        else
            entries.push_back({piece.left(eq), piece.mid(eq + 1)});
    }
    return entries;
}

// The rows follow the order of the list, but the point's own number picks the register. A number
// without a register throws.
void IoRows(TModbusGroup& group, pugi::xml_node element, int groupNumber,
            const std::vector<TIoPoint>& points) {
    for (const TIoPoint& p : points)
        group.registers.push_back(NamedRow(RegisterChild(element, groupNumber, p.number), p.name));
}

// After the configured inputs come up to two extra registers that depend on function codes. They
// keep the names of the description.
void DigitalRows(TModbusGroup& group, pugi::xml_node element, const std::vector<TIoPoint>& inputs) {
    IoRows(group, element, kDigitalInputs, inputs);
    const auto has = [&](const char* code) {
        for (const TIoPoint& p : inputs) {
            if (p.functionCode == QLatin1String(code))
                return true;
        }
        return false;
    };
    // Child 9 belongs to F47 and child 10 to F62, once however many inputs have the code. A
    // description without that child is accepted, unlike a missing register of a configured point.
    if (has("F47")) {
        if (const pugi::xml_node c = ChildElement(element, 9))
            group.registers.push_back(TXmlCreator::MakeRegister(c, false));
    }
    if (has("F62")) {
        if (const pugi::xml_node c = ChildElement(element, 10))
            group.registers.push_back(TXmlCreator::MakeRegister(c, false));
    }
}

void BusRows(TModbusGroup& group, pugi::xml_node element,
             const std::vector<TBusMeasurement>& measurements) {
    for (const TBusMeasurement& m : measurements) {
        TModbusData row =
            NamedRow(RegisterChild(element, kBusMeasurements, BusPosition(m)), m.point.name);
        // Several two-state measurements can share one register, so the bit tells them apart. It
        // comes from the measurement and not from the description's mask: bit 3 adds " bit3".
        if (IsBinaryBusMeasurement(m))
            row.index += " bit" + QString::number(m.bitNumber);
        group.registers.push_back(row);
    }
}

void TimeProgramRows(TModbusGroup& group, pugi::xml_node element,
                     const std::vector<TIoPoint>& programs) {
    // All programs share the first register, and the value after "=" tells them apart. It is the
    // place in the list from 1, so the second program's row ends in "=2".
    for (size_t n = 0; n < programs.size(); ++n) {
        TModbusData row = NamedRow(RegisterChild(element, kTimePrograms, 1), programs[n].name);
        row.index += "=" + QString::number(n + 1);
        group.registers.push_back(row);
    }
    // The remaining registers follow once, under their own names. With an empty list the first
    // register gets no row and need not exist.
    AllRows(group, element, false, 1);
}

void AlarmRows(TModbusGroup& group, pugi::xml_node element, const std::vector<TAlarm>& alarms,
               const StringsFile& strings) {
    const std::vector<pugi::xml_node> children = Children(element);
    // The registers with ids 44 and 45 come first and do not depend on the configured alarms. This
    // pass also reads the id of every child, so a bad id fails here even when the alarm list is
    // empty.
    for (const pugi::xml_node c : children) {
        const long long id = AlarmId(c);
        if (id == 44 || id == 45)
            group.registers.push_back(TXmlCreator::MakeRegister(c, false));
    }
    for (const TAlarm& alarm : alarms) {
        // Must come before the search: AlarmPosition gives 0 for such a number, and the failure
        // would then carry the more general message below.
        if (alarm.point.number >= 100)
            throw ReadFailure(kAlarmPointNotAllowed);
        const int p = AlarmPosition(alarm);
        pugi::xml_node match;
        // Alarms are found by their id attribute, not by their place among the children. With
        // duplicate ids the first one counts.
        for (const pugi::xml_node c : children) {
            if (AlarmId(c) == p) {
                match = c;
                break;
            }
        }
        // Position 0 means that the alarm has no entry, so a register whose id happens to be 0
        // must not be accepted as its match.
        if (!match || p < 1)
            throw ReadFailure(kAlarmNotJoined);
        group.registers.push_back(
            NamedRow(match, strings.AlarmFunction(alarm.alarmFunction) + ", " + alarm.point.name));
    }
}

// The first child is the function selector and child s + 1 holds setting s. The functions share
// these registers: two functions with two settings each give six rows from three registers.
void SetpointRows(TModbusGroup& group, pugi::xml_node element,
                  const std::vector<TFunctionSettings>& setpoints) {
    for (size_t n = 0; n < setpoints.size(); ++n) {
        const TFunctionSettings& f = setpoints[n];
        TModbusData row = NamedRow(RegisterChild(element, kSetpoints, 1), f.name.toUpper());
        row.index += "=" + QString::number(n + 1);
        group.registers.push_back(row);
        // Counts from 1 because the number is shown in the name, as in "1. a1". A function with
        // more settings than the group has registers throws.
        for (size_t s = 1; s <= f.settings.size(); ++s)
            group.registers.push_back(
                NamedRow(RegisterChild(element, kSetpoints, static_cast<int>(s) + 1),
                         QString::number(s) + ". " + f.settings[s - 1].name));
    }
}

// Chooses the reader by the group's place i, never by its name. The default branch ignores the
// lists and reads the group whole, with masks.
void RowsFromLists(TModbusGroup& group, pugi::xml_node element, int i, const TPointLists& lists,
                   const StringsFile& strings) {
    switch (i) {
    case kTimePrograms:
        return TimeProgramRows(group, element, lists.timePrograms);
    case kAnalogInputs:
        return IoRows(group, element, i, lists.analogInputs);
    case kRelays:
        return IoRows(group, element, i, lists.relays);
    case kAnalogOutputs:
        return IoRows(group, element, i, lists.analogOutputs);
    case kProgramPoints:
        return IoRows(group, element, i, lists.programPoints);
    case kDigitalInputs:
        return DigitalRows(group, element, lists.digitalInputs);
    case kBusMeasurements:
        return BusRows(group, element, lists.busMeasurements);
    case kAlarms:
        return AlarmRows(group, element, lists.alarms, strings);
    case kSetpoints:
        return SetpointRows(group, element, lists.setpoints);
    default:
        return AllRows(group, element, true);
    }
}

} // namespace

// With lists the rows are those of the configured points; with a null pointer they come from the
// description alone. A well-formed file of another device or type gives nullopt, while a file that
// cannot be read or used throws ReadFailure.
std::optional<std::vector<TModbusGroup>>
TXmlCreator::ReadModbusDescription(const QString& file, const TPointLists* lists) {
    pugi::xml_document document;
    const pugi::xml_parse_result result = document.load_file(QFile::encodeName(file).constData());
    if (!result) {
        QString message = file + ": " + FromUtf8(result.description());
        // The offset tells something only when there was text to parse, so it is left out for a
        // missing or unreadable file.
        if (result.status != pugi::status_file_not_found && result.status != pugi::status_io_error)
            message += QString(" (kohta %1)").arg(result.offset);
        throw ReadFailure(message);
    }
    const pugi::xml_node root = document.document_element();
    if (Attribute(root, "name") != "VX-20" || Attribute(root, "type") != "Modbus")
        return std::nullopt;
    try {
        const schematool::StringsFile strings(stringsFile);
        std::vector<TModbusGroup> groups;
        int i = 0;
        for (const pugi::xml_node element : Children(root)) {
            // Counts every child element, whatever its name, because the Group values are places.
            // Skipping an element here would shift all later groups.
            ++i;
            TModbusGroup group;
            group.name = DecodeName(Attribute(element, "name"));
            if (lists)
                RowsFromLists(group, element, i, *lists, strings);
            else if (i == kTimePrograms)
                ReadTimeProgramGroup(group, element);
            else if (i == kSetpoints)
                ReadSetpointGroup(group, element);
            else
                AllRows(group, element, true);
            groups.push_back(std::move(group));
        }
        return groups;
    } catch (const ReadFailure& e) {
        // The one place that adds the file name to register failures, so the helpers need not
        // carry it. Other ReadFailures go on unchanged.
        if (e.message().startsWith(kRegistersFailed))
            throw ReadFailure(e.message() + " (" + file + ")");
        throw;
    } catch (const std::exception& e) {
        throw RegisterFailure(file + ": " + QString::fromLocal8Bit(e.what()));
    }
}

// The name and address are set only when there is an "Address" child; without one they stay as
// TModbusData starts. The bit is appended to the index, so "Address" has to come before
// "Calculate".
TModbusData TXmlCreator::MakeRegister(pugi::xml_node element, bool withMask) {
    TModbusData row;
    for (const pugi::xml_node child : Children(element)) {
        if (std::strcmp(child.name(), "Address") == 0) {
            row.name = DecodeName(Attribute(element, "name"));
            row.index = Attribute(child, "index");
            row.type = Attribute(child, "type");
            row.format = Attribute(child, "format");
        } else if (std::strcmp(child.name(), "Calculate") == 0) {
            row.scaling = Attribute(child, "scaling");
            const QString mask = Attribute(child, "mask");
            if (!withMask || mask.isEmpty())
                continue;
            const auto m = Decimal(mask);
            if (!m)
                throw RegisterFailure(QString("maski \"%1\" ei ole numero").arg(mask));
            int k = 0;
            // Finds the smallest k for which 2^k reaches the mask: 1 gives bit 0 and 8 gives bit
            // 3. The limit is tested before the shift, so 1ll is shifted by 62 at most and cannot
            // overflow.
            while (k < 63 && (1ll << k) < *m)
                ++k;
            row.index += " bit" + QString::number(k);
        }
    }
    return row;
}

QString TXmlCreator::DecodeName(const QString& text) {
    // One pass from left to right: a "%" that the decoding produced is never read again.
    static const struct {
        const char* code;
        char16_t letter;
    } kCodes[] = {{"25", u'%'},      {"E4", u'\u00E4'}, {"C4", u'\u00C4'}, {"F6", u'\u00F6'},
                  {"D6", u'\u00D6'}, {"E5", u'\u00E5'}, {"C5", u'\u00C5'}};
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == '%') {
            // Near the end of the text mid gives fewer than two characters, which match no code,
            // so a lone "%" is copied as it is. The comparison is case-sensitive: "%e4" stays
            // undecoded.
            const QStringView code = QStringView(text).mid(i + 1, 2);
            bool decoded = false;
            for (const auto& c : kCodes) {
                if (code == QLatin1String(c.code)) {
                    out += QChar(c.letter);
                    // Skips the two code characters; the loop steps over the "%". So "%25E4"
                    // becomes "%E4" and is not decoded further.
                    i += 2;
                    decoded = true;
                    break;
                }
            }
            if (decoded)
                continue;
        }
        out += text[i];
    }
    return out;
}

// Drops the keys: "0=Off;1=On" gives "Off" and "On". A piece without "=" is kept whole.
std::optional<QStringList> TXmlCreator::ReadEnumList(pugi::xml_node element) {
    const auto entries = ReadEnumEntries(element);
    if (!entries)
        return std::nullopt;
    QStringList values;
    for (const EnumEntry& e : *entries)
        values << e.value;
    return values;
}

void TXmlCreator::ReadTimeProgramGroup(TModbusGroup& group, pugi::xml_node groupElement) {
    // Set before the check below, so the fixed name replaces the description's even when there is
    // no "Functions" child.
    group.name = "Aikaohjelmat";
    const pugi::xml_node functions = FirstChildNamed(groupElement, "Functions");
    if (!functions)
        return;
    for (const pugi::xml_node c : Children(functions)) {
        TModbusData row;
        row.name = DecodeName(Attribute(c, "name"));
        group.registers.push_back(row);
    }
}

// Child 0 is the selector that lists the functions, and child j from 1 on is setting slot j. With
// the selector "1=A;3=C" and the first slot "1=a1;2=-;3=c1", the rows are "A" (index ending in
// "=1"), "1.a1", "C" ("=3") and "1.c1".
void TXmlCreator::ReadSetpointGroup(TModbusGroup& group, pugi::xml_node groupElement) {
    const std::vector<pugi::xml_node> children = Children(groupElement);
    if (children.empty())
        return;
    const auto functions = ReadEnumEntries(children[0]);
    if (!functions)
        return;
    // A slot lists every function by its number, the selector only those with settings: the
    // number before "=" pairs them.
    std::vector<std::optional<std::vector<EnumEntry>>> slotLists;
    for (size_t j = 1; j < children.size(); ++j) {
        const pugi::xml_node reg = FirstChildNamed(children[j], "FunctionReg");
        // A slot without a list still gets an empty place here, which keeps slotLists[j - 1]
        // paired with children[j].
        slotLists.push_back(reg ? ReadEnumEntries(reg) : std::nullopt);
    }
    for (size_t k = 0; k < functions->size(); ++k) {
        const EnumEntry& function = (*functions)[k];
        // A selector written without numbers falls back on the place: "A;B" gives the keys 1 and
        // 2. The key is thus never empty, and a slot entry without "=" can match no function.
        const QString key = function.key.isEmpty() ? QString::number(k + 1) : function.key;
        TModbusData row = MakeRegister(children[0], true);
        row.name = function.value.toUpper();
        row.index += "=" + key;
        group.registers.push_back(row);
        for (size_t j = 1; j < children.size(); ++j) {
            const auto& slot = slotLists[j - 1];
            if (!slot)
                continue;
            for (const EnumEntry& e : *slot) {
                if (e.key != key)
                    continue;
                // "-" marks a slot that this function does not use, so it gives no row. The search
                // ends at the first entry with the key in either case.
                if (e.value != "-") {
                    TModbusData setting = MakeRegister(children[j], true);
                    setting.name = QString::number(j) + "." + e.value;
                    group.registers.push_back(setting);
                }
                break;
            }
        }
    }
}
