/*
 * Writes three kinds of device description by editing an XML template in memory and saving the
 * result to the output file. WriteDescription is the common frame: it loads the template, names
 * the root, runs the fill function of the chosen kind and saves last, turning faults into a
 * ReadFailure. The fill functions look up categories in the template and hand each list of points
 * to FillEntries, which matches points to entries and reports the points left without one. Setting
 * slots are handled by FillSettingSlots, because one slot serves all functions at once.
 */
#include "schematool/TXmlCreator.h"

#include "schematool/ReplyText.h"
#include "schematool/XmlAddressing.h"
#include "schematool/XmlTemplate.h"

#include <algorithm>
#include <functional>

using namespace schematool;

namespace {

constexpr const char* kWriteFailed = "xml-tiedoston luonti epäonnistui";
constexpr int kTimeProgramEntries = 9;
constexpr int kSettingSlots = 14;
constexpr int kFirstBinaryEntry = 9; // bus entries 9-18 are the two-state measurements

QString OpenFailedMessage(const QString& templateFile) {
    return "Tiedoston " + templateFile + " avaaminen epäonnistui! Kuvaustiedostoa ei voida luoda.";
}

// The letter and number come first, so a point without a name can still be told apart in the
// report: number 3 with letter 'M' gives "M3", or "M3 Fan" when it is named Fan.
QString Label(char letter, const TIoPoint& point) {
    QString label = QChar::fromLatin1(letter) + QString::number(point.number);
    if (!point.name.isEmpty())
        label += " " + point.name;
    return label;
}

// Used in the report, with the alarm function as the record holds it; the text written to the file
// comes from AlarmText, which takes it from the strings file.
QString AlarmLabel(const TAlarm& alarm) {
    return alarm.point.functionCode + " " + alarm.point.name + " (" + alarm.alarmFunction + ")";
}

// One category of points: where each point goes and what it is called in the report.
template <class Point> struct Points {
    // Held by reference: the list passed to IoPoints, BusPoints or AlarmPoints must outlive the
    // Points made from it.
    const std::vector<Point>& list;
    std::function<int(const Point&)> position; // < 1: none of its kind
    std::function<QString(const Point&)> label;
};

// Reports the points that did not get an entry: their position has none, or an earlier point
// took it (the first point of a position wins).
template <class Point>
void ReportUnplaced(const Points<Point>& points, const std::vector<bool>& placed,
                    TXmlWriteReport& report) {
    for (size_t i = 0; i < points.list.size(); ++i) {
        if (placed[i])
            continue;
        const int k = points.position(points.list[i]);
        QString reason = "ei paikkaa pohjatiedostossa";
        // An earlier point is blamed only if it was placed. Two points at position 12 of a
        // category with 10 entries are both told that there is no place. Positions below 1 skip
        // the search, since points that share a 0 do not compete for an entry.
        for (size_t j = 0; j < i && k >= 1; ++j) {
            if (points.position(points.list[j]) == k && placed[j]) {
                reason = "sama paikka kuin " + points.label(points.list[j]);
                break;
            }
        }
        report.leftOut << points.label(points.list[i]) + ": " + reason;
    }
}

template <class Point>
std::optional<size_t> FirstAt(const Points<Point>& points, long long position) {
    // List order decides between points of the same position, so this must agree with
    // ReportUnplaced, which looks for the winner among the earlier points.
    for (size_t i = 0; i < points.list.size(); ++i) {
        if (points.position(points.list[i]) == position)
            return i;
    }
    return std::nullopt;
}

// The entries of a category from child firstChild on stand for the positions 1, 2, 3, ...; the
// entry of a position that a point takes is kept and written, the others are removed unless
// keepUnmatched keeps them as they are. keyOf gives the position an entry stands for (by default
// its place).
template <class Point>
void FillEntries(pugi::xml_node category, int firstChild, const Points<Point>& points,
                 const std::function<void(pugi::xml_node, const Point&, int)>& write,
                 TXmlWriteReport& report,
                 const std::function<bool(pugi::xml_node, long long)>& keepUnmatched = {},
                 const std::function<long long(pugi::xml_node, int)>& keyOf = {},
                 int maxEntries = -1) {
    // Marks points, not entries. A point whose flag is still false after the walk was never chosen
    // for an entry and goes to the report.
    std::vector<bool> placed(points.list.size(), false);
    VisitEntries(category, firstChild, maxEntries, [&](pugi::xml_node entry, int k) {
        // keyOf runs before write and keepUnmatched for each entry. FillVXnetAlarms relies on this
        // order to know the place of the current entry.
        const long long key = keyOf ? keyOf(entry, k) : k;
        if (const auto i = FirstAt(points, key)) {
            placed[*i] = true;
            // The key equals a position that was returned as an int, so the cast loses nothing.
            write(entry, points.list[*i], static_cast<int>(key));
            return EntryFate::Keep;
        }
        return keepUnmatched && keepUnmatched(entry, key) ? EntryFate::Keep : EntryFate::Remove;
    });
    ReportUnplaced(points, placed, report);
}

bool HasFunctionCode(const std::vector<TIoPoint>& points, const char* code) {
    return std::any_of(points.begin(), points.end(),
                       [&](const TIoPoint& p) { return p.functionCode == QLatin1String(code); });
}

// The position of most kinds of point is simply its number: point 4 takes the fourth entry.
int Number(const TIoPoint& p) {
    return p.number;
}

// Digital entries 1-8 are the inputs M1-M8; 9 and 10 are kept for the functions F47 and F62.
int DigitalPosition(const TIoPoint& p) {
    // An input numbered 9 or 10 gets 0 and is reported as left out, so it cannot overwrite an
    // entry kept for a function.
    return p.number >= 1 && p.number <= 8 ? p.number : 0;
}

std::function<bool(pugi::xml_node, long long)>
KeepDigitalFunctionEntries(const std::vector<TIoPoint>& inputs) {
    // Both codes are looked up once and the results copied into the returned function, which
    // therefore does not depend on the list afterwards. A kept entry retains the texts of the
    // template.
    const bool f47 = HasFunctionCode(inputs, "F47");
    const bool f62 = HasFunctionCode(inputs, "F62");
    return [f47, f62](pugi::xml_node, long long k) { return (k == 9 && f47) || (k == 10 && f62); };
}

// Template entries with these two ids stay in the VXnet and Kelnet Modbus files even when no alarm
// in the lists takes them.
bool IsControllerAlarm(long long id) {
    return id == 44 || id == 45;
}

QString UnitSuffix(const QString& unit) {
    return " (" + unit + ")";
}

// 2 to the power of the bit number, for the mask of a two-state bus measurement.
QString BitMask(const TBusMeasurement& m) {
    // Bit 5 gives "32" and bit 31 gives "2147483648", which a signed 32-bit int could not hold.
    // The shift needs a bit number from 0 to 63; BusEntry lets through 0 to 31.
    return QString::number(1ull << static_cast<unsigned>(m.bitNumber));
}

// A two-state bus measurement whose bit number no mask can hold has no entry.
int BusEntry(const TBusMeasurement& m) {
    // The bit number is checked just for two-state measurements, as the others get no mask.
    // Position 0 sends the measurement to the report instead of to BitMask.
    if (IsBinaryBusMeasurement(m) && (m.bitNumber < 0 || m.bitNumber > 31))
        return 0;
    return BusPosition(m);
}

QString AlarmText(const StringsFile& strings, const TAlarm& alarm) {
    return strings.AlarmFunction(alarm.alarmFunction) + ", " + alarm.point.name;
}

Points<TIoPoint> IoPoints(const std::vector<TIoPoint>& list, char letter,
                          int (*position)(const TIoPoint&) = Number) {
    return {list, position, [letter](const TIoPoint& p) { return Label(letter, p); }};
}

Points<TBusMeasurement> BusPoints(const std::vector<TBusMeasurement>& list) {
    // Several two-state measurements can differ by bit alone, so their label adds both numbers, as
    // in "B12 Pump (NV 3, bitti 5)".
    return {list, BusEntry, [](const TBusMeasurement& m) {
                QString label = Label('B', m.point);
                if (IsBinaryBusMeasurement(m))
                    label += QString(" (NV %1, bitti %2)").arg(m.nvIndex).arg(m.bitNumber);
                return label;
            }};
}

Points<TAlarm> AlarmPoints(const std::vector<TAlarm>& list) {
    return {list, AlarmPosition, AlarmLabel};
}

// --- time programs and setpoints, the same in every kind of file ---------------------------

// Entries Q1-Q9. An unused program before a used one is named "Qn <not used>" when nameUnused.
void FillTimePrograms(pugi::xml_node container, const std::vector<TIoPoint>& programs,
                      bool nameUnused, const StringsFile& strings, TXmlWriteReport& report) {
    const Points<TIoPoint> points = IoPoints(programs, 'Q');
    // With programs 2 and 5 in use and nameUnused set, entries 1, 3 and 4 are kept and renamed as
    // not used, while 6 to 9 are removed. Without nameUnused, all entries but 2 and 5 go.
    const auto laterInUse = [&](pugi::xml_node entry, long long n) {
        const bool later = std::any_of(programs.begin(), programs.end(),
                                       [n](const TIoPoint& p) { return p.number > n; });
        if (!nameUnused || !later)
            return false;
        SetAttribute(entry, "name", "Q" + QString::number(n) + " " + strings.NotUsing());
        return true;
    };
    // The limit keeps the walk to the nine program entries at the start of the container.
    FillEntries<TIoPoint>(
        container, 1, points,
        [](pugi::xml_node entry, const TIoPoint& p, int) { SetAttribute(entry, "name", p.name); },
        report, laterInUse, {}, kTimeProgramEntries);
}

// "n=function" for every function that has settings, n its place in the list.
QString SelectorText(const std::vector<TFunctionSettings>& setpoints) {
    QStringList parts;
    for (size_t i = 0; i < setpoints.size(); ++i) {
        // The number is the place in the whole list, so functions without settings leave a gap: A
        // with two settings, B with none and C with one give "1=A;3=C". SlotText numbers the
        // functions the same way, and the two must agree.
        if (!setpoints[i].settings.empty())
            parts << QString::number(i + 1) + "=" + setpoints[i].name;
    }
    return parts.join(';');
}

// "n=setting;" of the s-th setting (from 1) of every function, "n=-;" where it has none.
QString SlotText(const std::vector<TFunctionSettings>& setpoints, int s) {
    QString text;
    for (size_t i = 0; i < setpoints.size(); ++i) {
        const auto& settings = setpoints[i].settings;
        // s counts from 1 and must not be 0. For s = 2, a function with one setting gives "-" and
        // a function with three gives its second.
        const QString name = settings.size() >= static_cast<size_t>(s)
                                 ? settings[static_cast<size_t>(s - 1)].name
                                 : QStringLiteral("-");
        // The closing semicolon is needed after the last part too, because the callers append the
        // template's own text directly behind it.
        text += QString::number(i + 1) + "=" + name + ";";
    }
    return text;
}

int MostSettings(const std::vector<TFunctionSettings>& setpoints) {
    // Stays 0 for an empty list, and FillSettingSlots then removes all the slots it visits.
    size_t most = 0;
    for (const auto& f : setpoints)
        most = std::max(most, f.settings.size());
    return static_cast<int>(most);
}

void ReportSettingsBeyondSlots(const std::vector<TFunctionSettings>& setpoints,
                               TXmlWriteReport& report) {
    for (const auto& f : setpoints) {
        // s counts from 0 here, so the loop starts at the fifteenth setting. A function with 16
        // settings adds two lines to the report.
        for (size_t s = kSettingSlots; s < f.settings.size(); ++s)
            report.leftOut << f.name + " / " + f.settings[s].name + ": asetusarvopaikkoja on " +
                                  QString::number(kSettingSlots);
    }
}

// Visits the setting slots 1 .. 14 from child firstChild of the category: those that some
// function reaches are filled, the others removed. A slot that is needed and missing is a fault
// of the template.
void FillSettingSlots(pugi::xml_node category, int firstChild,
                      const std::vector<TFunctionSettings>& setpoints, const QString& what,
                      const std::function<void(pugi::xml_node, int)>& fill) {
    // Functions with 3 and 5 settings need slots 1 to 5, and slots 6 to 14 are removed. With 17
    // settings the need is cut to 14, and ReportSettingsBeyondSlots lists the other three.
    const int needed = std::min(MostSettings(setpoints), kSettingSlots);
    const int visited =
        VisitEntries(category, firstChild, kSettingSlots, [&](pugi::xml_node slot, int s) {
            if (s > needed)
                return EntryFate::Remove;
            fill(slot, s);
            return EntryFate::Keep;
        });
    // The message names the first slot that is missing: with 5 needed and 4 visited it is slot 5.
    // Throwing here stops the write before anything is saved.
    if (visited < needed)
        throw LayoutError{QString("%1: asetusarvopaikka %2 puuttuu").arg(what).arg(visited + 1)};
}

// --- the frame of the three writers ---------------------------------------------------------

using Fill = std::function<void(pugi::xml_node root, const StringsFile&, TXmlWriteReport&)>;

TXmlWriteReport WriteDescription(const QString& stringsFile, const QString& templateFile,
                                 const QString& outputFile, const QString& deviceId,
                                 const Fill& fill) {
    pugi::xml_document document;
    pugi::xml_encoding encoding = pugi::encoding_utf8;
    // Loading stands outside the try block, so a template that cannot be opened gets its own
    // message and not the one for a failed write.
    const QString fault = LoadXml(templateFile, document, encoding);
    if (!fault.isEmpty())
        throw ReadFailure(OpenFailedMessage(templateFile) + "\n" + fault);
    try {
        TXmlWriteReport report;
        // Made anew for each write. If the file is not found, the write goes on with default texts
        // and the report gets a note.
        const StringsFile strings(stringsFile);
        if (!strings.Found())
            report.notes << (stringsFile.isEmpty()
                                 ? QString("Merkkijonotiedostoa ei ole asetettu: käytettiin "
                                           "oletustekstejä.")
                                 : "Merkkijonotiedostoa " + stringsFile +
                                       " ei löytynyt: käytettiin oletustekstejä.");
        pugi::xml_node root = document.document_element();
        SetAttribute(root, "name", "VX-310 " + deviceId);
        fill(root, strings, report);
        // Saving comes after all filling, so a fault found in the template on the way leaves the
        // output file as it was.
        SaveXml(document, encoding, outputFile);
        return report;
    } catch (const LayoutError& e) {
        // A LayoutError says what is missing but not where, so the template's name is added to the
        // message.
        throw ReadFailure(QString(kWriteFailed) + "\n" + templateFile + ": " + e.detail);
    } catch (const ReadFailure&) {
        // Already carries the text to show, so it passes on unchanged.
        throw;
    } catch (const std::exception& e) {
        throw ReadFailure(QString(kWriteFailed) + "\n" + QString::fromLocal8Bit(e.what()));
    }
}

// --- VXnet ----------------------------------------------------------------------------------

void HideWhenEmpty(pugi::xml_node category, bool empty) {
    // A used category keeps whatever hide attribute the template gave it. Hiding rather than
    // removing also keeps the child numbers of the root valid for the lookups that follow.
    if (empty)
        SetAttribute(category, "hide", "true");
}

void FillVXnetAlarms(pugi::xml_node root, const std::vector<TAlarm>& alarms,
                     const StringsFile& strings, TXmlWriteReport& report) {
    // Children 10 and 13 run in parallel: the n-th entry of one belongs to the n-th message of the
    // other. Whatever is done to an entry here must be done to its message as well.
    const pugi::xml_node names = RequireChild(root, 10, "juurielementti");
    pugi::xml_node messages = RequireChild(root, 13, "juurielementti");
    std::vector<pugi::xml_node> messageEntries;
    // The messages are collected before any is removed. Looking them up by child number during the
    // walk would go wrong after the first removal, whereas the stored handles of the remaining
    // nodes stay valid.
    for (pugi::xml_node e = ChildElement(messages, 1); e; e = e.next_sibling()) {
        if (e.type() == pugi::node_element)
            messageEntries.push_back(e);
    }
    const auto messageOf = [&](int j) {
        // j counts from 1. An entry without a partner makes the template unusable, so the write is
        // stopped instead of leaving the pair half filled.
        if (j > static_cast<int>(messageEntries.size()))
            throw LayoutError{QString("juurielementin lapsi 13: hälytysviesti %1 puuttuu").arg(j)};
        return messageEntries[static_cast<size_t>(j - 1)];
    };
    std::vector<long long> ids; // one per entry visited: its size is the place of the entry
    // Called first for each entry, so ids.size() is the place of that entry by the time its
    // message is looked up. The id itself is what alarms are matched by; entry 3 may have id 45
    // and still belongs to message 3.
    const auto idOf = [&](pugi::xml_node entry, int j) {
        const auto id = Decimal(Attribute(entry, "id"));
        if (!id)
            throw LayoutError{QString("juurielementin lapsi 10: hälytyksen %1 id \"%2\" ei ole "
                                      "numero")
                                  .arg(j)
                                  .arg(Attribute(entry, "id"))};
        ids.push_back(*id);
        return *id;
    };
    FillEntries<TAlarm>(
        names, 1, AlarmPoints(alarms),
        [&](pugi::xml_node entry, const TAlarm& alarm, int p) {
            // The same text goes to the entry, to the message and into the message's content,
            // where the id follows with at least two digits: id 7 ends in "(#07)" and id 45 in
            // "(#45)".
            const QString text = AlarmText(strings, alarm);
            const pugi::xml_node message = messageOf(static_cast<int>(ids.size()));
            SetAttribute(entry, "name", text);
            SetAttribute(message, "name", text);
            SetText(RequireNamed(message, "Message", "hälytysviesti"),
                    "$event:device$: " + text + QString::asprintf("(#%02d)", p));
        },
        report,
        [&](pugi::xml_node, long long id) {
            // Looked up before the test for controller alarms, so a missing message is a fault for
            // the kept entries too.
            const pugi::xml_node message = messageOf(static_cast<int>(ids.size()));
            if (IsControllerAlarm(id))
                return true;
            // FillEntries removes the entry once this returns false; taking its message away here
            // keeps the two lists in step.
            messages.remove_child(message);
            return false;
        },
        idOf);
}

void FillVXnetSetpoints(pugi::xml_node root, const std::vector<TFunctionSettings>& setpoints,
                        TXmlWriteReport& report) {
    const pugi::xml_node category = RequireChild(root, 11, "juurielementti");
    const pugi::xml_node selector = RequireChild(category, 1, "asetusarvot");
    SetText(RequireNamed(selector, "Enum", "asetusarvojen valitsin"), SelectorText(setpoints));
    // Slots start at child 2 because child 1 is the selector filled above.
    FillSettingSlots(category, 2, setpoints, "asetusarvot", [&](pugi::xml_node slot, int s) {
        const pugi::xml_node reg = RequireNamed(slot, "FunctionReg", "asetusarvopaikka");
        const pugi::xml_node e = RequireNamed(reg, "Enum", "asetusarvopaikka");
        // The functions' texts are put in front of the text already in the template, which is
        // kept.
        SetText(e, SlotText(setpoints, s) + Text(e));
    });
    ReportSettingsBeyondSlots(setpoints, report);
}

void FillVXnet(pugi::xml_node root, const TPointLists& lists, const StringsFile& strings,
               TXmlWriteReport& report) {
    // The numbers below are child positions under the root. The fills remove entries inside
    // categories but never a category, so the calls may follow any order; it decides only the
    // order of the report.
    const QString r = "juurielementti";
    FillTimePrograms(RequireChild(RequireChild(root, 2, r), 1, "aikaohjelmat"), lists.timePrograms,
                     true, strings, report);

    const pugi::xml_node analog = RequireChild(root, 3, r);
    FillEntries<TIoPoint>(
        analog, 1, IoPoints(lists.analogInputs, 'M'),
        [](pugi::xml_node e, const TIoPoint& p, int) {
            SetAttribute(e, "name", p.name + UnitSuffix(p.unit));
        },
        report);
    HideWhenEmpty(analog, lists.analogInputs.empty());

    const pugi::xml_node digital = RequireChild(root, 7, r);
    FillEntries<TIoPoint>(
        digital, 1, IoPoints(lists.digitalInputs, 'M', DigitalPosition),
        [&](pugi::xml_node e, const TIoPoint& p, int) {
            SetAttribute(e, "name", p.name);
            SetText(RequireNamed(e, "Enum", "digitaalitulo"),
                    strings.DigitalInputEnum(p.functionCode));
        },
        report, KeepDigitalFunctionEntries(lists.digitalInputs));
    // The kept function entries cannot end up in a hidden category: they need an input with code
    // F47 or F62, and then the list is not empty.
    HideWhenEmpty(digital, lists.digitalInputs.empty());

    const pugi::xml_node relays = RequireChild(root, 8, r);
    FillEntries<TIoPoint>(
        relays, 1, IoPoints(lists.relays, 'R'),
        [&](pugi::xml_node e, const TIoPoint& p, int) {
            SetAttribute(e, "name", p.name);
            SetText(RequireNamed(e, "Enum", "rele"), strings.RelayEnum(p.functionCode));
        },
        report);
    HideWhenEmpty(relays, lists.relays.empty());

    const pugi::xml_node bus = RequireChild(root, 4, r);
    FillEntries<TBusMeasurement>(
        bus, 1, BusPoints(lists.busMeasurements),
        [](pugi::xml_node e, const TBusMeasurement& m, int k) {
            QString name = m.point.name;
            // The unit depends on the entry and the mask on the measurement. Entries 1 to 8 hold
            // measured values, so "Flow" with unit "l/s" becomes "Flow (l/s)"; from entry 9 on the
            // name stands alone.
            if (k < kFirstBinaryEntry && !m.point.unit.isEmpty())
                name += UnitSuffix(m.point.unit);
            SetAttribute(e, "name", name);
            if (IsBinaryBusMeasurement(m))
                SetAttribute(RequireNamed(e, "Calculate", "väylämittaus"), "Mask", BitMask(m));
        },
        report);
    HideWhenEmpty(bus, lists.busMeasurements.empty());

    const pugi::xml_node outputs = RequireChild(root, 9, r);
    FillEntries<TIoPoint>(
        outputs, 1, IoPoints(lists.analogOutputs, 'Y'),
        [](pugi::xml_node e, const TIoPoint& p, int) { SetAttribute(e, "name", p.name); }, report);
    HideWhenEmpty(outputs, lists.analogOutputs.empty());

    const pugi::xml_node program = RequireChild(root, 6, r);
    FillEntries<TIoPoint>(
        program, 1, IoPoints(lists.programPoints, 'O'),
        [](pugi::xml_node e, const TIoPoint& p, int) {
            // A point without a unit gets its bare name, not one with empty brackets.
            SetAttribute(e, "name", p.unit.isEmpty() ? p.name : p.name + UnitSuffix(p.unit));
        },
        report);
    HideWhenEmpty(program, lists.programPoints.empty());

    FillVXnetAlarms(root, lists.alarms, strings, report);
    FillVXnetSetpoints(root, lists.setpoints, report);
}

// --- Kelnet Modbus --------------------------------------------------------------------------

void FillKelnetModbus(pugi::xml_node root, const TPointLists& lists, const StringsFile& strings,
                      TXmlWriteReport& report) {
    FillTimePrograms(RequireChild(RequireChild(root, 1, "juurielementti"), 3, "yleistiedot"),
                     lists.timePrograms, true, strings, report);
    pugi::xml_node categories = RequireChild(root, 2, "juurielementti");
    const QString c = "pisteet";
    // Here the unit has an attribute of its own and is not part of the name. It is written even
    // when empty, which replaces a unit left from the template.
    const auto nameAndUnit = [](pugi::xml_node e, const TIoPoint& p, int) {
        SetAttribute(e, "name", p.name);
        SetAttribute(e, "unit", p.unit);
    };
    FillEntries<TIoPoint>(RequireChild(categories, 3, c), 1, IoPoints(lists.analogInputs, 'M'),
                          nameAndUnit, report);
    FillEntries<TIoPoint>(
        RequireChild(categories, 6, c), 1, IoPoints(lists.digitalInputs, 'M', DigitalPosition),
        [&](pugi::xml_node e, const TIoPoint& p, int) {
            SetAttribute(e, "name", p.name);
            SetAttribute(e, "enum", strings.DigitalInputEnum(p.functionCode));
        },
        report, KeepDigitalFunctionEntries(lists.digitalInputs));
    FillEntries<TIoPoint>(
        RequireChild(categories, 7, c), 1, IoPoints(lists.relays, 'R'),
        [&](pugi::xml_node e, const TIoPoint& p, int) {
            SetAttribute(e, "name", p.name);
            SetAttribute(e, "enum", strings.RelayEnum(p.functionCode));
        },
        report);
    FillEntries<TBusMeasurement>(
        RequireChild(categories, 4, c), 1, BusPoints(lists.busMeasurements),
        [](pugi::xml_node e, const TBusMeasurement& m, int k) {
            SetAttribute(e, "name", m.point.name);
            if (k < kFirstBinaryEntry)
                SetAttribute(e, "unit", m.point.unit);
            if (IsBinaryBusMeasurement(m))
                SetAttribute(e, "mask", BitMask(m));
        },
        report);
    FillEntries<TIoPoint>(RequireChild(categories, 8, c), 1, IoPoints(lists.analogOutputs, 'Y'),
                          nameAndUnit, report);
    FillEntries<TIoPoint>(RequireChild(categories, 9, c), 1, IoPoints(lists.programPoints, 'O'),
                          nameAndUnit, report);

    FillEntries<TAlarm>(
        RequireChild(categories, 10, c), 1, AlarmPoints(lists.alarms),
        [&](pugi::xml_node e, const TAlarm& alarm, int) {
            // No separate message list exists in this kind of file, so the name is all that is
            // written.
            SetAttribute(e, "name", AlarmText(strings, alarm));
        },
        report, [](pugi::xml_node, long long id) { return IsControllerAlarm(id); },
        [](pugi::xml_node entry, int j) {
            const QString text = Attribute(entry, "alarmid");
            // An alarmid of "#44" is read as 44, and one without the sign works as well. The sign
            // is removed from a copy so that the fault message can quote the original text.
            const auto id = Decimal(QString(text).remove('#'));
            if (!id)
                throw LayoutError{
                    QString("hälytys %1: alarmid \"%2\" ei ole numero").arg(j).arg(text)};
            return *id;
        });

    const pugi::xml_node selector = RequireChild(categories, 11, c);
    SetAttribute(RequireChild(selector, 1, "asetusarvojen valitsin"), "enum",
                 SelectorText(lists.setpoints));
    // The selector has a child for each slot too. These need no text, so the fill does nothing and
    // the call serves to remove the surplus ones and to check that enough exist.
    FillSettingSlots(selector, 2, lists.setpoints, "asetusarvojen valitsin",
                     [](pugi::xml_node, int) {});
    FillSettingSlots(RequireChild(categories, 12, c), 1, lists.setpoints, "asetusarvopaikat",
                     [&](pugi::xml_node slot, int s) {
                         SetAttribute(slot, "enum",
                                      SlotText(lists.setpoints, s) + Attribute(slot, "enum"));
                     });
    // Called once, although the slots are visited in two categories; otherwise each surplus
    // setting would be listed twice.
    ReportSettingsBeyondSlots(lists.setpoints, report);

    // Highest child number first, so that each number still names the template's category.
    const std::pair<int, bool> emptyCategories[] = {
        {9, lists.programPoints.empty()},   {8, lists.analogOutputs.empty()},
        {7, lists.relays.empty()},          {6, lists.digitalInputs.empty()},
        {4, lists.busMeasurements.empty()}, {3, lists.analogInputs.empty()},
    };
    // Runs after all the fills, since they count on the template's full numbering. If child 3 went
    // first, number 4 would then mean the template's fifth category. Categories for alarms and
    // settings are not in the table and stay.
    for (const auto& [child, empty] : emptyCategories) {
        if (empty)
            categories.remove_child(RequireChild(categories, child, c));
    }
}

// --- Kelnet SMS -----------------------------------------------------------------------------

void FillKelnetSms(pugi::xml_node root, const TPointLists& lists, const StringsFile& strings,
                   TXmlWriteReport& report) {
    // Unused programs are not named in this kind of file but removed, even when a later one is in
    // use.
    FillTimePrograms(RequireChild(RequireChild(root, 1, "juurielementti"), 3, "yleistiedot"),
                     lists.timePrograms, false, strings, report);
    pugi::xml_node categories = RequireChild(root, 2, "juurielementti");
    pugi::xml_node alarms;
    // The alarm category is found by its type attribute and not by its place, and the first match
    // is used. Nodes that are not elements, such as comments, are passed over.
    for (pugi::xml_node e = ChildElement(categories, 1); e; e = e.next_sibling()) {
        if (e.type() == pugi::node_element && Attribute(e, "CategoryType") == "4") {
            alarms = e;
            break;
        }
    }
    if (!alarms)
        return;
    // No keyOf is given, so an alarm's position is compared with the place of the entry and not
    // with an id. No entry is kept without an alarm either, not even a controller alarm.
    FillEntries<TAlarm>(
        alarms, 1, AlarmPoints(lists.alarms),
        [&](pugi::xml_node e, const TAlarm& alarm, int) {
            SetAttribute(e, "name", AlarmText(strings, alarm));
        },
        report);
}

} // namespace

QString TXmlWriteReport::Message() const {
    QStringList lines;
    // The heading appears only with something under it. Points come first and notes last, one to a
    // line, and two empty lists give an empty string.
    if (!leftOut.isEmpty())
        lines << "Kuvaustiedostosta jäivät pois:" << leftOut;
    lines << notes;
    return lines.join('\n');
}

// Inside the parentheses the name means the parameter, which hides the member of the same name.
TXmlCreator::TXmlCreator(QString stringsFile) : stringsFile(std::move(stringsFile)) {}

TXmlWriteReport TXmlCreator::WriteVXnetDescription(const QString& templateFile,
                                                   const QString& outputFile,
                                                   const TPointLists& lists,
                                                   const QString& deviceId) {
    // Capturing by reference is enough because WriteDescription calls the function before it
    // returns. The strings type needs its namespace here, since the class has a method with the
    // same name that hides it.
    return WriteDescription(stringsFile, templateFile, outputFile, deviceId,
                            [&](pugi::xml_node root, const schematool::StringsFile& s,
                                TXmlWriteReport& r) { FillVXnet(root, lists, s, r); });
}

TXmlWriteReport TXmlCreator::WriteKelnetModbusDescription(const QString& templateFile,
                                                          const QString& outputFile,
                                                          const TPointLists& lists,
                                                          const QString& deviceId) {
    // Differs from the VXnet write in the fill function alone; loading, notes, error texts and
    // saving are shared.
    return WriteDescription(stringsFile, templateFile, outputFile, deviceId,
                            [&](pugi::xml_node root, const schematool::StringsFile& s,
                                TXmlWriteReport& r) { FillKelnetModbus(root, lists, s, r); });
}

TXmlWriteReport TXmlCreator::WriteKelnetSmsDescription(const QString& templateFile,
                                                       const QString& outputFile,
                                                       const TPointLists& lists,
                                                       const QString& deviceId) {
    // Only the time programs and alarms are taken from the lists. The other lists are ignored and
    // do not appear in the report.
    return WriteDescription(stringsFile, templateFile, outputFile, deviceId,
                            [&](pugi::xml_node root, const schematool::StringsFile& s,
                                TXmlWriteReport& r) { FillKelnetSms(root, lists, s, r); });
}
