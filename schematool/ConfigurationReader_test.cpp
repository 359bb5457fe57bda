// A whole configuration read, the bit-number reset and the clearing, through the real hub core,
// kvcom and the simulated controller; the simulator's state file shows what reached it.

#include "platform/Profile.h"
#include "schematool/TConfigurationReader.h"
#include "schematool/testing/SchemaEndToEnd.h"

#include <QDir>
#include <QFile>

#include <string>

using schematest::SchemaEndToEnd;
using schematool::ReadFailure;

namespace {

// The literals are UTF-8, so a text with "ä", "ö" or "°" has to go through here before it can
// equal what the reader returns.
QString U(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// A controller with every kind of point. The pages are short, so that lists run to many pages
// (the measurement list past page 9).
const char* kScenario = R"([Controller]
DeviceId=VX01
ServiceCode=4826
PageLength=100
SmsCentreName=SANOMAKESKUS
SmsCentreNumber=+358405202999

[Values]
0.27=hex:00 00 00 00 05
0.28=hex:00 00 00 00 01
0.29=hex:00 00 00 00 00
0.30=hex:00 00 00 00 15
0.71=hex:00 00 00 00 14
0.75=hex:00 00 00 00 1C

[Entities]
1=VA-01 Ulkovalot=M1F27R1F29
2=LV-01 Lämmitys, verkosto=M2F60A3F07Q1F01Y1F28
3=HV-01 Virhe-hälytykset=B13F71A12F12B20F27A1F01
4=AO-01 Aikaohjelmat=Q1F01Q10F02R2F01
5=PU-01 Pumppu=B14F60R3F24

[MeasurementNames]
M1=Ulkolämpö
M2=Kosketin
M3=Varalla
M4=Paine, vesi
B2=Paluu
B13=Pumppu, häiriö
B14=Tila
B20=Valoisuus
M9=Mittaus9
M10=Mittaus10
M11=Mittaus11
M12=Mittaus12
M13=Mittaus13
M14=Mittaus14
M15=Mittaus15
M16=Mittaus16
M17=Mittaus17
M18=Mittaus18
M19=Mittaus19
M20=Mittaus20
M21=Mittaus21
M22=Mittaus22
M23=Mittaus23
M24=Mittaus24
M25=Mittaus25
M26=Mittaus26
M27=Mittaus27
M28=Mittaus28
M29=Mittaus29
M30=Mittaus30
M31=Mittaus31
M32=Mittaus32
M33=Mittaus33
M34=Mittaus34
M35=Mittaus35
M36=Mittaus36
M37=Mittaus37
M38=Mittaus38

[StatusPoints]
B13=0 58 3 71
B14=1 102 0 60

[Settings]
LV-01=T1=21.5C T2=-5C TILA=ON
VA-01=VIIVE=10s

[AlarmNumbers]
1=PALOLAITOS +358401111111
2=VARTIOINTILIIKE +358---
3=KIINT.HOITAJA +358---
4=VARANUMERO +358---

[Transfers]
1=3.5:255.56
2=5.7:255.60
)";

// Owns the connection and gathers what the tests look at afterwards: the messages shown to the
// user and the commands and state of the simulated controller.
struct Reader : SchemaEndToEnd {
    std::unique_ptr<TConnection> connection;
    QStringList messages;
    QString programFolder;
    QString dataFolder;

    // Starts the simulator with the scenario and opens the device. The ASSERT leaves just this
    // function when the device does not open; the calling test goes on with its next line.
    void Open(const std::string& scenario = kScenario) {
        Start(scenario);
        programFolder = QString::fromStdString(copy.path("XmlTemplateConfigurator"));
        dataFolder = QString::fromStdString(copy.path("data"));
        connection = Connection("VX01", "4826");
        ASSERT_TRUE(connection->OpenDevice());
    }

    // The reader gets a bare pointer to the fixture's connection, so it has to be gone before Open
    // replaces that connection. Its messages are added to the fixture's list instead of being
    // shown.
    std::unique_ptr<TConfigurationReader> MakeReader() {
        TConfigurationReader::Options options;
        options.programFolder = programFolder;
        options.dataFolder = dataFolder;
        options.message = [this](const QString& text) { messages << text; };
        return std::make_unique<TConfigurationReader>(connection.get(), options);
    }

    // Commands that write to the controller (everything else only asks).
    std::vector<QString> Writes() const {
        // A command that writes has its new value after a colon, as in "MITTAUKSET: B13 ...:
        // BIT-NRO=0", while a query such as "1 TOIMINNOT" has none. UNLOCK is left out by name, so
        // that opening the device is not counted as a change.
        std::vector<QString> out;
        for (const QString& c : Commands()) {
            const int colon = c.indexOf(':');
            if (colon > 0 && !c.startsWith("UNLOCK"))
                out.push_back(c);
        }
        return out;
    }

    std::string StateValue(const std::string& section, const std::string& key) {
        const std::string text = State();
        vxtest::writeFile(statePath + ".copy", text);
        return platform::Profile(statePath + ".copy").readString(section, key, "<none>");
    }

    // The backup is stored as Windows-1252; decoding it here lets the tests search it with
    // ordinary QString texts.
    QString BackupText(const QString& path) {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        return platform::FromWindows1252(f.readAll());
    }
};

// Turns the points into tuples, so that a whole list is compared in one step with its order, and a
// mismatch in any of the five fields fails.
std::vector<std::tuple<int, QString, int, QString, QString>>
Points(const std::vector<TIoPoint>& v) {
    std::vector<std::tuple<int, QString, int, QString, QString>> out;
    for (const TIoPoint& p : v)
        out.emplace_back(p.number, p.name, p.type, p.unit, p.functionCode);
    return out;
}

using PointRows = std::vector<std::tuple<int, QString, int, QString, QString>>;

// Reads every kind of list from one controller and then checks that a single value changed. A
// point's type is the last byte of its value: 0.30 ends in 0x15 = 21, the type of M4, and 0.27 in
// 5, the type of M1. A comma in a name becomes a space, so "Paine, vesi" comes out with two
// blanks.
TEST_F(Reader, AWholeReadFillsEveryListAndResetsOnlyTheBitsAboveZero) {
    Open();
    auto reader = MakeReader();

    EXPECT_EQ(Points(reader->ReadAnalogInputs()),
              (PointRows{{1, U("M1 Ulkolämpö"), 5, U("°C"), "F27"},
                         {4, U("M4 Paine  vesi"), 21, "bar", ""}}));
    // M2 lands here because its type is 1, from key 0.28. M3, whose value is 0, is in neither of
    // the two input lists.
    EXPECT_EQ(Points(reader->ReadDigitalInputs()), (PointRows{{2, "M2 Kosketin", 1, "", "F60"}}));
    // A relay takes its name from the function that uses it and its code from what follows it in
    // that function's string: "M1F27R1F29" under Ulkovalot gives "R1 Ulkovalot" with F29.
    EXPECT_EQ(Points(reader->ReadRelays()), (PointRows{{1, "R1 Ulkovalot", 0, "", "F29"},
                                                       {2, "R2 Aikaohjelmat", 0, "", "F01"},
                                                       {3, "R3 Pumppu", 0, "", "F24"}}));
    EXPECT_EQ(Points(reader->ReadAnalogOutputs()),
              (PointRows{{1, U("Y1 Lämmitys  verkosto"), 0, "%", ""}}));

    // The list joins the named B points with their status values, where the second number is the
    // index and the third the bit number. B2 has no status line and stays at index 0. B14 already
    // has bit number 0 and so needs no write.
    const std::vector<TBusMeasurement> bus = reader->ReadBusMeasurements();
    ASSERT_EQ(bus.size(), 4u);
    EXPECT_EQ(Points({bus[0].point, bus[1].point, bus[2].point, bus[3].point}),
              (PointRows{{2, "B2 Paluu", 0, "", ""},
                         {13, U("B13 Pumppu  häiriö"), 1, "", "F71"},
                         {14, "B14 Tila", 1, "", "F60"},
                         {20, "B20 Valoisuus", 27, "lx", "F27"}}));
    EXPECT_EQ(bus[1].nvIndex, 58);
    EXPECT_EQ(bus[1].bitNumber, 0); // was 3, reset in the controller
    EXPECT_EQ(bus[2].nvIndex, 102);
    EXPECT_EQ(bus[2].bitNumber, 0);
    EXPECT_EQ(bus[0].nvIndex, 0);

    // The program points have no names of their own, and their types come from the value keys:
    // 0.71 holds 0x14 = 20 for O1 and 0.75 holds 0x1C = 28 for O5.
    EXPECT_EQ(Points(reader->ReadProgramPoints()),
              (PointRows{{1, "O1", 20, U("°C"), ""}, {5, "O5", 28, "V", ""}}));
    const auto programs = reader->ReadTimePrograms();
    ASSERT_EQ(programs.size(), 2u);
    EXPECT_EQ(programs[0].name, U("Q1 Lämmitys  verkosto"));
    EXPECT_EQ(programs[1].name, "Q10 Aikaohjelmat");

    // An alarm is the A part together with the point before it: "M2F60A3F07" gives the point M2F60
    // and the alarm function F07. One function can hold several, and HV-01 gives two, for B13 and
    // B20.
    const std::vector<TAlarm> alarms = reader->ReadAlarms();
    ASSERT_EQ(alarms.size(), 3u);
    EXPECT_EQ(alarms[0].point.functionCode, "M2F60");
    EXPECT_EQ(alarms[0].point.name, "M2 Kosketin");
    EXPECT_EQ(alarms[0].alarmFunction, "F07");
    EXPECT_EQ(alarms[0].functionName, U("Lämmitys, verkosto"));
    EXPECT_EQ(alarms[1].point.functionCode, "B13F71");
    EXPECT_EQ(alarms[1].point.name, U("B13 Pumppu, häiriö")); // alarm names keep their commas
    EXPECT_EQ(alarms[1].alarmNumber, 12);
    EXPECT_EQ(alarms[1].alarmFunction, "F12");
    EXPECT_EQ(alarms[2].point.functionCode, "B20F27");
    EXPECT_EQ(alarms[2].functionShortName, "HV-01");

    // All five functions are listed, those without settings too, so that the list keeps one entry
    // for each function. The unit moves from the value to the name: "VIIVE=10s" becomes "Viive
    // (s)", while "TILA=ON" has no unit and becomes "Tila".
    const std::vector<TFunctionSettings> setpoints = reader->ReadSetpoints();
    ASSERT_EQ(setpoints.size(), 5u);
    EXPECT_EQ(setpoints[0].name, "Ulkovalot");
    ASSERT_EQ(setpoints[0].settings.size(), 1u);
    EXPECT_EQ(setpoints[0].settings[0].name, "Viive (s)");
    ASSERT_EQ(setpoints[1].settings.size(), 3u);
    EXPECT_EQ(setpoints[1].settings[0].name, "T1 (C)");
    EXPECT_EQ(setpoints[1].settings[1].name, "T2 (C)"); // a negative value keeps its unit
    EXPECT_EQ(setpoints[1].settings[2].name, "Tila");
    EXPECT_TRUE(setpoints[2].settings.empty());
    // The function whose name holds "Virhe" is read with the others.
    EXPECT_EQ(setpoints[2].name, U("Virhe-hälytykset"));

    // The measurement list ran past page 9 and lost every head.
    EXPECT_GE(reader->MeasurementPages().size(), 11);
    for (const QString& page : reader->MeasurementPages())
        EXPECT_FALSE(page.contains("MITTAUKSET")) << page.toStdString();

    // Exactly one write reached the controller: the bit number of B13.
    EXPECT_EQ(Writes(),
              (std::vector<QString>{U("ACO 4826 MITTAUKSET: B13 Pumppu  häiriö: BIT-NRO=0")}));
    // Just the third number went from 3 to 0; the inversion, the index 58 and the last number are
    // as before.
    EXPECT_EQ(StateValue("StatusPoints", "B13"), "0 58 0 71");
    EXPECT_EQ(StateValue("StatusPoints", "B14"), "1 102 0 60");

    // The binding pages as they were before the write, in the backup, without the code.
    const QString backup = reader->Backup().Path();
    EXPECT_TRUE(backup.startsWith(programFolder + "/backups/VX01-")) << backup.toStdString();
    const QString text = BackupText(backup);
    // The old bit number 3 in the backup proves that it was written before the reset reached the
    // controller.
    EXPECT_TRUE(text.contains("B13: INVERTOINTI=0 NV-INDEKSI=58 BIT-NRO=3")) << text.toStdString();
    // The pages are stored with the commands that fetched them, and those carry the service code,
    // so the code is masked before the file is written.
    EXPECT_TRUE(text.contains("ACO **** MITTAUKSET B"));
    EXPECT_FALSE(text.contains("4826"));
    // A reset with a good backup behind it happens without a word to the user; the clearing
    // functions do show a message.
    EXPECT_TRUE(messages.isEmpty());
}

// Clearing keeps the names of the alarm numbers and swaps the digits for the placeholder
// "+358---". The list has to be written back whole, in two commands because it continues past the
// third entry.
TEST_F(Reader, ClearingReplacesRealNumbersAndEmptiesTheTransfers) {
    Open();
    auto reader = MakeReader();
    reader->ClearAlarmNumbers();
    reader->ClearBusTransfers();

    const std::vector<QString> writes = Writes();
    ASSERT_EQ(writes.size(), 3u);
    EXPECT_EQ(writes[0], U("ACO 4826 HÄL.NUMEROT:  nro1: PALOLAITOS +358---/ nro2: "
                           "VARTIOINTILIIKE +358---/ nro3: KIINT.HOITAJA +358---"));
    // The centre number that the controller held goes back.
    EXPECT_EQ(writes[1], U("ACO 4826 HÄL.NUMEROT:  ...jatkuu...  nro4: VARANUMERO +358---/ "
                           "nro5: SANOMAKESKUS +358405202999"));
    // Nothing follows the colon: an empty list replaces the transfers that were there.
    EXPECT_EQ(writes[2], "ACO 4826 *SYS 485 BICT:");

    EXPECT_EQ(StateValue("AlarmNumbers", "1"), "PALOLAITOS +358---");
    EXPECT_EQ(StateValue("AlarmNumbers", "4"), "VARANUMERO +358---");
    EXPECT_EQ(StateValue("Controller", "SmsCentreNumber"), "+358405202999");
    EXPECT_EQ(StateValue("Transfers", "1"), "<none>");

    // One message for each clearing, and the first one names the backup file, so that the user can
    // find the old numbers.
    ASSERT_EQ(messages.size(), 2);
    const QString backup = reader->Backup().Path();
    EXPECT_TRUE(messages[0].startsWith(
        U("Hälytysnumerot poistetaan laitteelta. Aseta hälytysnumerot VX-netissä!")));
    EXPECT_TRUE(messages[0].contains(backup));
    EXPECT_TRUE(messages[1].startsWith(
        U("Kelvo VX-470 väyläbindaukset poistetaan. Tee vastaavat bindaukset VX-netissä!")));
    const QString text = BackupText(backup);
    // Both clearings add to the same backup file: the old alarm number and the old transfers are
    // found in one text.
    EXPECT_TRUE(text.contains("PALOLAITOS +358401111111")) << text.toStdString();
    EXPECT_TRUE(text.contains("3.5:255.56 5.7:255.60"));
    EXPECT_FALSE(text.contains("4826"));
}

// With nothing to replace, the clearing functions stop before the message, the backup and the
// write, so running them a second time is harmless. A real SMS centre number alone does not count
// as something to clear.
TEST_F(Reader, PlaceholdersAndNoTransfersWriteNothing) {
    std::string scenario = kScenario;
    // The lengths given to replace are those of the searched texts, 24 characters here and 26 for
    // the two transfer lines below, and must change with them.
    scenario.replace(scenario.find("PALOLAITOS +358401111111"), 24, "PALOLAITOS +358---");
    scenario.replace(scenario.find("1=3.5:255.56\n2=5.7:255.60\n"), 26, "");
    Open(scenario);
    auto reader = MakeReader();
    reader->ClearAlarmNumbers();
    reader->ClearBusTransfers();
    EXPECT_TRUE(Writes().empty());
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_TRUE(reader->Backup().Path().isEmpty());
}

// Each row makes the controller refuse one kind of write. The three steps run in the same order
// every time, so for "HÄL.NUMEROT" the bit reset has already gone through, and for "*SYS" the
// alarm numbers too, before the failure comes.
TEST_F(Reader, RefusedWritesAreErrorsNamingThePointOrList) {
    const struct {
        const char* refused;
        const char* message;
    } table[] = {
        {"MITTAUKSET", "Väyläpisteen B13 Pumppu  häiriö BIT-NRO:n nollaus epäonnistui: Virhe!"},
        {"HÄL.NUMEROT", "Hälytysnumeroiden poisto epäonnistui: Virhe!"},
        {"*SYS", "Väyläsiirtojen poisto epäonnistui: Virhe!"},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.refused);
        // Ends the controller of the previous row, since Open starts a new one with another
        // scenario.
        TearDown();
        std::string scenario = kScenario;
        // The line goes in ahead of the [Values] heading, which makes it part of the [Controller]
        // section.
        scenario.insert(scenario.find("\n[Values]"), std::string("\nRefusedWrites=") + row.refused);
        Open(scenario);
        auto reader = MakeReader();
        try {
            reader->ReadBusMeasurements();
            reader->ClearAlarmNumbers();
            reader->ClearBusTransfers();
            // ADD_FAILURE records the missing exception without leaving the test, so the remaining
            // rows still run.
            ADD_FAILURE() << "no failure";
        } catch (const ReadFailure& e) {
            EXPECT_TRUE(e.message().startsWith(U(row.message))) << e.what();
        }
    }
    // The refused bit number stayed in the controller.
    EXPECT_EQ(StateValue("StatusPoints", "B13"), "0 58 0 71");
}

TEST_F(Reader, ARefusedBitNumberStaysInTheController) {
    std::string scenario = kScenario;
    scenario.insert(scenario.find("\n[Values]"), "\nRefusedWrites=MITTAUKSET");
    Open(scenario);
    auto reader = MakeReader();
    // A refusal throws instead of returning the list with its bit number unreset, so a caller
    // cannot take the reset for done.
    EXPECT_THROW(reader->ReadBusMeasurements(), ReadFailure);
    EXPECT_EQ(StateValue("StatusPoints", "B13"), "0 58 3 71");
}

// A list cut short would look like a complete one to the caller, so a connection lost between two
// pages has to end in an exception. The pages already received are not handed out.
TEST_F(Reader, ALostConnectionMidReadFailsInsteadOfGivingPartOfTheList) {
    Open();
    auto reader = MakeReader();
    // The controller stops answering after the fourth measurement page.
    sim->addFault(Fault(vxsim::FaultKind::ErrorAnswer, 252, 0, 6, vxsim::kReadRequest));
    try {
        reader->ReadAnalogInputs();
        FAIL() << "the read went through";
    } catch (const ReadFailure& e) {
        EXPECT_EQ(e.message(), "Yhteysvirhe");
    }
    EXPECT_TRUE(Writes().empty());
}

TEST_F(Reader, ALostConnectionBeforeTheClearingWritesNothing) {
    Open();
    auto reader = MakeReader();
    // The message callback is used to cut the connection at an exact moment: after the user has
    // been told and before the first write is sent. The flag keeps a later message from stopping
    // the server again.
    bool stopped = false;
    TConfigurationReader::Options options;
    options.programFolder = programFolder;
    options.message = [&](const QString&) {
        if (!stopped)
            server->HubStopServer();
        stopped = true;
    };
    TConfigurationReader cutOff(connection.get(), options);
    try {
        cutOff.ClearAlarmNumbers();
        FAIL() << "the clearing went through";
    } catch (const ReadFailure& e) {
        // The connection error is wrapped in the text of the step that failed, so the user sees
        // which clearing did not happen.
        EXPECT_EQ(e.message(), U("Hälytysnumeroiden poisto epäonnistui: Yhteysvirhe"));
    }
    EXPECT_TRUE(Writes().empty());
    // The old number is still in the controller's state, so the failed clearing left nothing half
    // done.
    EXPECT_EQ(StateValue("AlarmNumbers", "1"), "PALOLAITOS +358401111111");
}

// A write that cannot be backed up is skipped, not treated as a failure: the reads return their
// data and the user gets a message in place of the change.
TEST_F(Reader, WithoutABackupNothingIsWritten) {
    Open();
    // Neither folder can take a backups/ folder: a file stands in its place in both.
    vxtest::writeFile(copy.path("XmlTemplateConfigurator/backups"), "x");
    // The data folder has to exist before the blocking file can be put in it.
    QDir().mkpath(dataFolder);
    vxtest::writeFile(copy.path("data/backups"), "x");
    auto reader = MakeReader();
    const std::vector<TBusMeasurement> bus = reader->ReadBusMeasurements();
    ASSERT_EQ(bus.size(), 4u);
    // The returned point shows what the controller still holds; 0 here would claim a reset that
    // was not made.
    EXPECT_EQ(bus[1].bitNumber, 3); // read, not reset
    reader->ClearAlarmNumbers();
    reader->ClearBusTransfers();
    EXPECT_TRUE(Writes().empty());
    // Three steps wanted to write, the bit reset and the two clearings, and each reports its own
    // skipped change. The path they name is in the data folder, the place tried last.
    ASSERT_EQ(messages.size(), 3);
    for (const QString& m : messages)
        EXPECT_TRUE(m.contains(dataFolder + "/backups/VX01-")) << m.toStdString();
}

// The program's folder is tried first and the data folder second. A backup in the second place is
// as good as one in the first, so the write goes ahead.
TEST_F(Reader, TheBackupGoesToTheDataFolderWhenTheProgramsFolderTakesNone) {
    Open();
    vxtest::writeFile(copy.path("XmlTemplateConfigurator/backups"), "x");
    auto reader = MakeReader();
    reader->ClearBusTransfers();
    EXPECT_EQ(Writes(), (std::vector<QString>{"ACO 4826 *SYS 485 BICT:"}));
    EXPECT_TRUE(reader->Backup().Path().startsWith(dataFolder + "/backups/"));
    EXPECT_TRUE(QFile::exists(reader->Backup().Path()));
}

// An empty controller is a valid one: the reads give empty lists without an exception, and the
// clearings find nothing to do.
TEST_F(Reader, AControllerWithoutFunctionsOrMeasurements) {
    Open("[Controller]\nDeviceId=VX01\nServiceCode=4826\n");
    auto reader = MakeReader();
    EXPECT_TRUE(reader->ReadAnalogInputs().empty());
    EXPECT_TRUE(reader->ReadRelays().empty());
    EXPECT_TRUE(reader->ReadBusMeasurements().empty());
    EXPECT_TRUE(reader->ReadAlarms().empty());
    EXPECT_TRUE(reader->ReadSetpoints().empty());
    EXPECT_TRUE(reader->MeasurementPages().isEmpty());
    EXPECT_TRUE(reader->FunctionTexts().isEmpty());
    reader->ClearAlarmNumbers();
    reader->ClearBusTransfers();
    EXPECT_TRUE(Writes().empty());
}

TEST_F(Reader, AnErrorAnswerToTheFunctionListFailsWithItsText) {
    Open("[Controller]\nDeviceId=VX01\nServiceCode=4826\n");
    // Answers the request for page 1 with an error and other ACO commands with a page that ends in
    // the continuation mark. The reader therefore gets a good first page, asks for the next and
    // meets the error in the middle of the list.
    sim->device().addTextCommand("ACO", [](const vxsim::TextCommandContext& t) {
        return std::string(t.arguments) == "1 TOIMINNOT"
                   ? std::string("Virhe! TOIMINNOT: muisti")
                   : std::string("TOIMINNOT: VA-01/VA-02 ...jatkuu...");
    });
    auto reader = MakeReader();
    try {
        reader->ReadRelays();
        FAIL() << "the list was taken as whole";
    } catch (const ReadFailure& e) {
        // The controller's own text is passed on unchanged, and the functions of the first page
        // are not returned as if they were the whole list.
        EXPECT_EQ(e.message(), "Virhe! TOIMINNOT: muisti");
    }
}

} // namespace

namespace {

// The controller that ./run starts: every list has something, and the clearing has work to do.
TEST_F(Reader, TheDemonstrationControllerReadsWhole) {
    // The file is in Windows-1252 while Open takes UTF-8, as kScenario is, so it is converted
    // first; without that the names with "ä" would not match.
    Open(platform::FromWindows1252(vxtest::readFile(copy.path("DemoController.ini")))
             .toUtf8()
             .toStdString());
    auto reader = MakeReader();
    EXPECT_FALSE(reader->ReadAnalogInputs().empty());
    EXPECT_FALSE(reader->ReadDigitalInputs().empty());
    EXPECT_FALSE(reader->ReadRelays().empty());
    EXPECT_FALSE(reader->ReadAnalogOutputs().empty());
    // This read is also the first write, since the demonstration controller has one bit number
    // above zero; it is counted in the total at the end.
    const auto bus = reader->ReadBusMeasurements();
    ASSERT_FALSE(bus.empty());
    EXPECT_EQ(bus[0].point.name, U("B13 Pumpun häiriö"));
    EXPECT_EQ(bus[0].nvIndex, 58);
    EXPECT_FALSE(reader->ReadProgramPoints().empty());
    EXPECT_FALSE(reader->ReadTimePrograms().empty());
    EXPECT_GE(reader->ReadAlarms().size(), 4u);
    const auto setpoints = reader->ReadSetpoints();
    EXPECT_FALSE(setpoints.empty());
    EXPECT_FALSE(setpoints[0].settings.empty());
    reader->ClearAlarmNumbers();
    reader->ClearBusTransfers();
    EXPECT_EQ(Writes().size(), 4u); // the bit number, two alarm-number writes, the transfers
    // The two clearings show a message each; the bit reset adds none because its backup succeeded.
    EXPECT_EQ(messages.size(), 2);
}

} // namespace
