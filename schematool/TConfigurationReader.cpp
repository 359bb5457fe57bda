/*
 * Asks a controller for its points, bus measurements, alarms and setpoints, partly by reading
 * numbered variables and partly by text commands whose replies come in pages. Names and function
 * codes are looked up in two cached lists that are fetched when first needed, so a short read may
 * set off many requests. A lost connection is raised as schematool::ReadFailure instead of
 * returning a partial list. The steps that change the controller share one order: fetch the pages,
 * append them to the backup, then send the write; if the backup fails, the user gets a message and
 * the write is skipped.
 */
#include "schematool/TConfigurationReader.h"

#include "common/TextExchange.h"
#include "platform/Profile.h"
#include "platform/TextCodec.h"
#include "schematool/TConnection.h"

#include <QDir>

#include <array>

using namespace schematool;

namespace {

constexpr int kFirstInputVariable = 27; // M1 .. M8
constexpr int kInputCount = 8;
constexpr int kFirstProgramVariable = 71; // O1 .. O15
constexpr int kProgramPointCount = 15;
constexpr int kRelayCount = 6;
constexpr int kOutputCount = 2;
constexpr int kBusPointCount = 20;
constexpr int kTimeProgramCount = 10;
// Counted from zero, so an answer needs at least five bytes to hold a value.
constexpr int kValueByte = 4;
// Serves both as the value of a two-state input and as the type of a two-state bus measurement.
constexpr int kTwoState = 1;

// Each comma becomes one space, so "Pump,1" turns into "Pump 1". The argument is a copy, and the
// caller's string stays as it was.
QString NoCommas(QString name) {
    return name.replace(',', ' ');
}

TIoPoint Point(int n, const QString& name) {
    TIoPoint p;
    p.number = n;
    p.name = NoCommas(name);
    return p;
}

} // namespace

// The backup is built from the members connection and options, not from the parameters, since
// options_ has been moved from by then. This relies on the header declaring both members before
// backup. Without a connection the backup gets an empty device identifier and service code.
TConfigurationReader::TConfigurationReader(TConnection* connection_, Options options_)
    : connection(connection_), options(std::move(options_)),
      backup(options.programFolder, options.dataFolder,
             connection ? connection->DeviceId() : QString(),
             connection ? connection->ServiceCode() : QString()) {}

QString TConfigurationReader::Code() const {
    return connection ? connection->ServiceCode() : QString();
}

// The callback is optional, and calling an empty std::function would throw.
void TConfigurationReader::Message(const QString& text) const {
    if (options.message)
        options.message(text);
}

// Asks for pages from 0 up to at most 98 and joins the replies. With a space as separator and the
// ending reply kept, the replies "A", "B" and "#NA" give "A B #NA"; with neither they give "AB".
// The ends rule must be set, since it is called for each reply that passes the failure check,
// while failure may stay empty.
QString TConfigurationReader::FetchPages(const QString& request, const PageRules& rules) {
    QString collected;
    for (int page = 0; page < MaxPages; ++page) {
        const QString reply =
            connection ? connection->SendCommand(common::PageCommand(page, request, false))
                       : TConnection::FAILURE_REPLY;
        // A connection lost after some pages fails the read too: the pages are not the list.
        if (reply == TConnection::FAILURE_REPLY)
            throw ReadFailure(kConnectionError);
        // Checked before the end of the list, so a reply that matches both rules fails the read
        // instead of quietly ending it.
        if (rules.failure) {
            const QString failure = rules.failure(reply);
            if (!failure.isEmpty())
                throw ReadFailure(failure);
        }
        const bool ends = rules.ends(reply);
        if (!ends || rules.keepEndingReply)
            collected += reply;
        if (ends)
            break;
        collected += rules.pageSeparator;
    }
    return collected;
}

// Sends a command that changes the controller and throws when the reply counts as a refusal. The
// message starts with what was being attempted, followed by the connection error or the
// controller's own words.
QString TConfigurationReader::SendChecked(const QString& command, const QString& what) {
    const QString reply =
        connection ? connection->SendCommand(command) : TConnection::FAILURE_REPLY;
    if (WriteRefused(reply, TConnection::FAILURE_REPLY))
        throw ReadFailure(
            what + ": " +
            (reply == TConnection::FAILURE_REPLY ? QString(kConnectionError) : reply));
    return reply;
}

// --- caches ----------------------------------------------------------------------------------

void TConfigurationReader::LoadFunctions() {
    functionsLoaded = true;
    functionTexts.clear();
    QStringList names;
    for (int page = 0; page < MaxPages; ++page) {
        const QString reply =
            connection->SendCommand(common::PageCommand(page, "TOIMINNOT", false));
        if (reply == TConnection::FAILURE_REPLY)
            throw ReadFailure(kConnectionError);
        // An error answer is no end of the list: the functions after it would go missing.
        if (reply.contains("Virhe"))
            throw ReadFailure(reply);
        if (reply.contains("#NA") || IsEmptyFunctionList(reply))
            break;
        names += FunctionShortNames(reply);
    }
    // The second round asks for one programming text per function, so the cache keeps the order in
    // which the controller listed them; ReadSetpoints returns its results in that order.
    for (const QString& name : names) {
        const QString reply = connection->SendCommand("ACO " + Code() + " OHJELMOINTI " + name);
        if (reply == TConnection::FAILURE_REPLY)
            throw ReadFailure(kConnectionError);
        const ProgrammingReply read = ReadProgrammingReply(reply, Code());
        if (read.kind == ProgrammingReply::Kind::Refused)
            throw ReadFailure(read.text);
        if (read.kind == ProgrammingReply::Kind::End)
            break;
        functionTexts.append(read.text);
    }
}

void TConfigurationReader::LoadMeasurements() {
    measurementsLoaded = true;
    measurementPages.clear();
    for (int page = 0; page < MaxPages; ++page) {
        const QString reply =
            connection->SendCommand(common::PageCommand(page, "MITTAUKSET", false));
        // An error answer is reported as a connection error here, whereas LoadFunctions passes on
        // the controller's own text.
        if (reply == TConnection::FAILURE_REPLY || reply.contains("Virhe!"))
            throw ReadFailure(kConnectionError);
        if (reply.contains("OHJELMAT: Ei mittauksia") || reply.contains("#NA"))
            break;
        measurementPages.append(MeasurementPageText(reply, page));
    }
}

// M and B names come from the measurement pages, and Q, Y and R names from the function texts. The
// first call for either group may fetch its cache and so may throw ReadFailure. Callers take an
// empty name for R, Y, Q or B to mean that the point is not in use.
QString TConfigurationReader::GetPointName(char letter, int n) {
    switch (letter) {
    case 'M':
    case 'B':
        if (!measurementsLoaded)
            LoadMeasurements();
        return MeasurementName(measurementPages, letter, n);
    case 'Q':
    case 'Y':
    case 'R':
        if (!functionsLoaded)
            LoadFunctions();
        return FunctionPointName(functionTexts, letter, n);
    // Program points have no name to look up; the letter and number are the name, so no request is
    // sent.
    case 'O':
        return "O" + QString::number(n);
    default:
        return QString();
    }
}

// The token is a point letter and number written together, such as "M3" or "R1".
QString TConfigurationReader::FindFunctionCode(const QString& token) {
    if (!functionsLoaded)
        LoadFunctions();
    return FindFunctionCodeIn(functionTexts, token);
}

// --- units -----------------------------------------------------------------------------------

QString TConfigurationReader::UnitOf(int type) const {
    // The type number is the key: type 5 reads the entry "5" of [Units]. A type without an entry
    // gives an empty unit.
    const platform::Profile units(
        QDir(options.programFolder).filePath(UnitsFileName).toStdString());
    return platform::FromWindows1252(
        units.readString("Units", std::to_string(static_cast<unsigned>(type)), ""));
}

// Maps a function code to a type number that UnitOf can then turn into a unit. Zero stands for
// both an empty code and one without an entry.
int TConfigurationReader::FunctionUnit(const QString& functionCode) const {
    if (functionCode.isEmpty())
        return 0;
    const platform::Profile units(
        QDir(options.programFolder).filePath(UnitsFileName).toStdString());
    return static_cast<int>(
        units.readInt("FunktionUnits", platform::ToWindows1252String(functionCode), 0));
}

// --- raw reads -------------------------------------------------------------------------------

std::vector<int> TConfigurationReader::ReadValueBytes(int firstVariable, int count) {
    std::vector<int> values;
    // Values keep the order of the variables: with a first variable of 27, input M3 is variable 29
    // and lands in values[2].
    for (int k = 0; k < count; ++k) {
        std::array<uint8_t, TConnection::BufferSize> buffer{};
        buffer[0] = '0';
        int length = 0;
        // A short answer has no value byte: it would leave the previous point's in the buffer.
        if (!connection || !connection->ReadVariable(firstVariable + k, buffer.data(), length) ||
            length <= kValueByte)
            throw ReadFailure(kConnectionError);
        // The byte is taken as signed: FF becomes -1 and C8 becomes -56, so the callers' lower
        // limits drop such points.
        values.push_back(static_cast<int8_t>(buffer[kValueByte]));
    }
    return values;
}

// Reads the same eight variables as ReadDigitalInputs and takes the other share of them: a value
// of 1 belongs there, 2 and above belongs here, and zero or less appears in neither. A value of 5
// for variable 27 gives M1 with type 5 and the unit of entry "5".
std::vector<TIoPoint> TConfigurationReader::ReadAnalogInputs() {
    const std::vector<int> values = ReadValueBytes(kFirstInputVariable, kInputCount);
    std::vector<TIoPoint> points;
    for (int n = 1; n <= kInputCount; ++n) {
        const int value = values[static_cast<size_t>(n - 1)];
        if (value <= 1)
            continue;
        // Names are looked up only for inputs that pass the limit, so an unused input costs no
        // name lookup.
        TIoPoint p = Point(n, GetPointName('M', n));
        p.type = static_cast<int16_t>(value);
        p.unit = UnitOf(value);
        p.functionCode = FindFunctionCode("M" + QString::number(n));
        points.push_back(p);
    }
    return points;
}

// Reads the values again instead of sharing those of ReadAnalogInputs, so either method can be
// called alone and in any order. No unit is set for a two-state input.
std::vector<TIoPoint> TConfigurationReader::ReadDigitalInputs() {
    const std::vector<int> values = ReadValueBytes(kFirstInputVariable, kInputCount);
    std::vector<TIoPoint> points;
    for (int n = 1; n <= kInputCount; ++n) {
        if (values[static_cast<size_t>(n - 1)] != kTwoState)
            continue;
        TIoPoint p = Point(n, GetPointName('M', n));
        p.type = kTwoState;
        p.functionCode = FindFunctionCode("M" + QString::number(n));
        points.push_back(p);
    }
    return points;
}

std::vector<TIoPoint> TConfigurationReader::ReadProgramPoints() {
    const std::vector<int> values = ReadValueBytes(kFirstProgramVariable, kProgramPointCount);
    std::vector<TIoPoint> points;
    for (int n = 1; n <= kProgramPointCount; ++n) {
        const int value = values[static_cast<size_t>(n - 1)];
        // The limit is 0 here, not 1 as for analog inputs, so a two-state program point stays in
        // this list with type 1.
        if (value <= 0)
            continue;
        TIoPoint p = Point(n, GetPointName('O', n));
        p.type = static_cast<int16_t>(value);
        p.unit = UnitOf(value);
        points.push_back(p);
    }
    return points;
}

// --- points named by the function texts ------------------------------------------------------

std::vector<TIoPoint> TConfigurationReader::ReadRelays() {
    // No variable is read for relays: one exists for this list when a function text gives it a
    // name. The same rule selects analog outputs and time programs.
    std::vector<TIoPoint> points;
    for (int n = 1; n <= kRelayCount; ++n) {
        const QString name = GetPointName('R', n);
        if (name.isEmpty())
            continue;
        TIoPoint p = Point(n, name);
        p.functionCode = FindFunctionCode("R" + QString::number(n));
        // A relay that has a name but no function code still needs a value in this field.
        if (p.functionCode.isEmpty())
            p.functionCode = "indicator";
        points.push_back(p);
    }
    return points;
}

std::vector<TIoPoint> TConfigurationReader::ReadAnalogOutputs() {
    std::vector<TIoPoint> points;
    for (int n = 1; n <= kOutputCount; ++n) {
        const QString name = GetPointName('Y', n);
        if (name.isEmpty())
            continue;
        TIoPoint p = Point(n, name);
        // The unit is fixed, so Units.ini is not consulted for outputs.
        p.unit = "%";
        points.push_back(p);
    }
    return points;
}

std::vector<TIoPoint> TConfigurationReader::ReadTimePrograms() {
    std::vector<TIoPoint> points;
    for (int n = 1; n <= kTimeProgramCount; ++n) {
        const QString name = GetPointName('Q', n);
        if (name.isEmpty())
            continue;
        TIoPoint p = Point(n, name);
        p.functionCode = FindFunctionCode("Q" + QString::number(n));
        points.push_back(p);
    }
    return points;
}

// --- bus measurements ------------------------------------------------------------------------

std::vector<TBusMeasurement> TConfigurationReader::ReadBusMeasurements() {
    // The type is found in steps: the point's token gives a function code, [FunktionUnits] maps
    // that code to a type, and the type selects the unit. Without a code the type is 0.
    std::vector<TBusMeasurement> measurements;
    for (int n = 1; n <= kBusPointCount; ++n) {
        const QString name = GetPointName('B', n);
        if (name.isEmpty())
            continue;
        TBusMeasurement m;
        m.point = Point(n, name);
        m.point.functionCode = FindFunctionCode("B" + QString::number(n));
        m.point.type = static_cast<int16_t>(FunctionUnit(m.point.functionCode));
        m.point.unit = UnitOf(m.point.type);
        // Only two-state points have their binding read, and this call may also write to the
        // controller. The point's number and type must be filled in before it.
        if (m.point.type == kTwoState)
            ReadBusBinding(m, m.point.name);
        measurements.push_back(m);
    }
    return measurements;
}

bool TConfigurationReader::BackedUp(const QString& title, const QString& command,
                                    const QString& pages) {
    return backup.Append(title, command, pages);
}

// Finds the binding of one bus point and resets its bit number on the controller when it is above
// zero. The request covers the whole B list, not just this point, and is repeated for each
// two-state point.
void TConfigurationReader::ReadBusBinding(TBusMeasurement& measurement, const QString& name) {
    const QString request = Code() + " MITTAUKSET B";
    PageRules rules;
    rules.ends = [](const QString& r) { return r.contains("#NA"); };
    rules.keepEndingReply = true;
    rules.failure = [](const QString& r) {
        return r.contains("Virhe!") ? QString(kPageError) : "";
    };
    const QString pages = FetchPages(request, rules);
    const BusBinding binding = ReadBinding(pages, measurement.point.number);
    measurement.nvIndex = binding.nvIndex;
    measurement.bitNumber = binding.bitNumber;
    // After one failed backup later points still get their binding read, but nothing is written,
    // the backup is not tried again and the user is not told twice. Their records keep the bit
    // number that was read.
    if (measurement.bitNumber <= 0 || bindingBackupFailed)
        return;
    // One backup is enough for all points, because the pages hold the complete list and this first
    // copy is taken before the reader resets any bit number.
    if (!bindingsBackedUp) {
        if (!BackedUp("Väyläpisteiden bindaukset", "ACO " + request, pages)) {
            bindingBackupFailed = true;
            Message("Väyläpisteiden BIT-NRO-arvoja ei nollattu, koska luettuja tietoja ei voitu "
                    "tallentaa tiedostoon " +
                    backup.Error() + ".");
            return;
        }
        bindingsBackedUp = true;
    }
    SendChecked("ACO " + Code() + " MITTAUKSET: " + name + ": BIT-NRO=0",
                "Väyläpisteen " + name + " BIT-NRO:n nollaus epäonnistui");
    // Reached only when the write was accepted, since SendChecked throws otherwise; the record
    // then matches the controller.
    measurement.bitNumber = 0;
}

// --- alarms and setpoints --------------------------------------------------------------------

std::vector<TAlarm> TConfigurationReader::ReadAlarms() {
    // The function texts are handed over directly, so they must be loaded first or the scan would
    // see an empty list. Loading the measurements as well keeps the name lookups from sending
    // requests in the middle of the scan.
    if (!functionsLoaded)
        LoadFunctions();
    if (!measurementsLoaded)
        LoadMeasurements();
    return ScanAlarms(functionTexts,
                      [this](char letter, int n) { return GetPointName(letter, n); });
}

std::vector<TFunctionSettings> TConfigurationReader::ReadSetpoints() {
    if (!functionsLoaded)
        LoadFunctions();
    std::vector<TFunctionSettings> result;
    PageRules rules;
    rules.ends = [](const QString& r) { return r.contains("#NA"); };
    rules.keepEndingReply = true;
    // Keeps the last word of one page from running into the first word of the next before the text
    // is scanned.
    rules.pageSeparator = " ";
    rules.failure = [](const QString& r) {
        return r.contains("Virhe!") ? QString(kPageError) : "";
    };
    // Every function gets an entry, even when the scan finds no settings for it.
    for (const QString& text : functionTexts) {
        TFunctionSettings function;
        function.name = LongName(text);
        const QString pages = FetchPages(Code() + " ASETUSARVOT " + ShortName(text), rules);
        function.settings = ScanSettings(pages);
        result.push_back(function);
    }
    return result;
}

// --- clearing --------------------------------------------------------------------------------

void TConfigurationReader::ClearAlarmNumbers() {
    const QString request = Code() + " HÄL.NUMEROT";
    PageRules rules;
    // An error reply ends this list like "#NA" and is left out of the text, so unlike in
    // ReadSetpoints it does not throw.
    rules.ends = [](const QString& r) { return r.contains("#NA") || r.contains("Virhe"); };
    const QString pages = FetchPages(request, rules);
    if (!HasRealAlarmNumbers(pages))
        return;
    // Entry 5 is needed to build the clearing commands, so a missing or empty number stops the
    // work before anything is backed up or sent.
    const auto centre = AlarmEntryNumber(pages, 5);
    if (!centre || centre->isEmpty()) {
        Message("Hälytysnumeroita ei poistettu, koska laitteen hälytysnumeroista puuttuu "
                "sanomakeskuksen numero (nro5).");
        return;
    }
    // The backup must come before the first clearing command, because afterwards the numbers can
    // no longer be read from the controller.
    if (!BackedUp("Hälytysnumerot", "ACO " + request, pages)) {
        Message("Hälytysnumeroita ei poistettu, koska luettuja tietoja ei voitu tallentaa "
                "tiedostoon " +
                backup.Error() + ".");
        return;
    }
    Message("Hälytysnumerot poistetaan laitteelta. Aseta hälytysnumerot VX-netissä!\n\n"
            "Laitteen hälytysnumerot on tallennettu tiedostoon " +
            backup.Path() + ".");
    // The commands go out in the order given, and the first refusal throws, so the ones after it
    // are not sent.
    for (const QString& command : AlarmClearingCommands(Code(), *centre))
        SendChecked(command, "Hälytysnumeroiden poisto epäonnistui");
}

// Follows the order of ClearAlarmNumbers: fetch, back up, tell the user, then write. It needs no
// entry from the old list, so one command is enough.
void TConfigurationReader::ClearBusTransfers() {
    const QString request = Code() + " *SYS 485 BICT";
    PageRules rules;
    rules.ends = [](const QString& r) { return r.contains("#NA") || r.contains("Virhe"); };
    const QString pages = FetchPages(request, rules);
    if (!HasBusTransfers(pages))
        return;
    if (!BackedUp("Kelvo 485 -väyläsiirrot", "ACO " + request, pages)) {
        Message("Väyläsiirtoja ei poistettu, koska luettuja tietoja ei voitu tallentaa "
                "tiedostoon " +
                backup.Error() + ".");
        return;
    }
    Message("Kelvo VX-470 väyläbindaukset poistetaan. Tee vastaavat bindaukset VX-netissä!\n\n"
            "Laitteen väyläsiirrot on tallennettu tiedostoon " +
            backup.Path() + ".");
    // The command is the read request with a colon and nothing after it, which sends an empty list
    // in place of the old one.
    SendChecked("ACO " + Code() + " *SYS 485 BICT:", "Väyläsiirtojen poisto epäonnistui");
}
