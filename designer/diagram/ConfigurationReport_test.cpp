/*
 * Tests the report by building it from hand-made data and comparing the text or the line sizes.
 * Snapshot and FilledTables give most tests a common starting point, and each test changes its own
 * copy. Their entries sit on purpose at gaps, table ends and just outside the listed ranges, so a
 * wrong bound or a wrong stop shows up in the text. One test fixes the whole master report; the
 * others look at single rules.
 */
#include "designer/diagram/ConfigurationReport.h"

#include <gtest/gtest.h>

namespace designer {
namespace {

// The texts are read as UTF-8 because names such as Lämmitys hold letters outside ASCII.
CONFIGSTRING Entity(char mark, const char* shortName, const char* longName, const char* code) {
    CONFIGSTRING e;
    e.mark = mark;
    e.shortName = QString::fromUtf8(shortName);
    e.longName = QString::fromUtf8(longName);
    e.code = QString::fromUtf8(code);
    return e;
}

// Leaves master, vxnet, serial and version at their defaults. The tests rely on that: without
// further changes the report is that of a slave with alarm numbers and without serial or version
// rows.
ReportSnapshot Snapshot() {
    ReportSnapshot s;
    s.deviceId = QStringLiteral("K1");
    s.address = QStringLiteral("7");
    s.owner = QStringLiteral("As Oy Esimerkki");
    s.ownerAddress = QStringLiteral("Tie 1");
    s.serviceCode = QStringLiteral("1234");
    s.pin = QStringLiteral("9876");
    s.smsCentre = QStringLiteral("Elisa");
    s.smsCentreNumber = QStringLiteral("+358405202000");
    s.alarmNames = {QStringLiteral("Huolto"), QString(), QString(), QString()};
    s.alarmNumbers = {QStringLiteral("0401"), QString(), QString(), QString()};
    // The codes work together with the switch settings: F1 uses B13, the deleted F2 is the only
    // one to use B14, and the B130 of F3 must not be taken for B13. Entry 3 stays empty and ends
    // the list.
    s.entities[0] = Entity(' ', "F1", "Lämmitys", "M1R1B13");
    s.entities[1] = Entity('-', "F2", "Poistettu", "B14");
    s.entities[2] = Entity(' ', "F3", "Valot", "B130R2");
    // After the end of the list: neither listed nor counted.
    s.entities[4] = Entity(' ', "F5", "Piilossa", "B15");
    s.filePath = QStringLiteral("/home/user/kohteet/talo.310");
    s.date = QStringLiteral("19.12.2026");
    return s;
}

Tables FilledTables() {
    Tables t;
    t.measure[0] = {QStringLiteral("Ulkolämpö"), QStringLiteral("X1:1"), 1};
    // A high index after a long gap shows that numbering follows the table: 227 prints as M228.
    // Without a position, the brackets are left out as well.
    t.measure[227] = {QStringLiteral("Viimeinen"), QString(), 1};
    t.relay[1] = {QStringLiteral("Pumppu"), QString(), 1};
    t.ysignal[0] = {QStringLiteral("Venttiili"), QStringLiteral("Y"), 1};
    t.b[12] = {QStringLiteral("Kytkin"), 1};
    t.opoint[14] = {QStringLiteral("Ohjelma"), 1};
    t.led[7] = {QStringLiteral("Vika"), 1};
    // Addresses 0 and 255 are filled to prove that the device list leaves them out. Address 254
    // has no name, so its line ends after the device id.
    t.busdevice[0].deviceId = QStringLiteral("Kaikki laitteet (broadcast)");
    t.busdevice[1] = {QStringLiteral("Piha"), QStringLiteral("K2"), 1};
    t.busdevice[254] = {QString(), QStringLiteral("K3"), 1};
    t.busdevice[255] = {QStringLiteral("Ei"), QStringLiteral("K4"), 1};
    // The order here is source address, target address, source NV, target NV, so this row prints
    // as (1.10:2.20).
    t.bict[3] = {1, 2, 10, 20, 0}; // the first used transfer
    t.bict[9] = {3, 4, 30, 40, 0};
    // Function code 64 gives the F64 of the expected line. The 2 is the bit number, which the
    // slave report prints as 3.
    t.switchbict[0] = {{1, 0, 5, 0, 0}, 64, 0, 2, 0}; // B13
    t.switchbict[1] = {{0, 0, 0, 0, 0}, 65, 0, 3, 0}; // B14: its entity is deleted
    return t;
}

// Puts line breaks between the lines but none after the last, so a caller that adds a line has to
// put the break in front of it.
QString Expected(std::initializer_list<const char*> lines) {
    QStringList out;
    for (const char* l : lines)
        out << QString::fromUtf8(l);
    return out.join(u'\n');
}

TEST(ConfigurationReport, MasterReportInFull) {
    ReportSnapshot s = Snapshot();
    s.master = true;
    // One item for each used transfer: Siirto A goes with row 3 of the table and Siirto B with row
    // 9, although the rows between them are free.
    s.transferItems = {QStringLiteral("Siirto A"), QStringLiteral("Siirto B")};
    // The function text is fetched from Tables, so this test depends on where it appears and not
    // on its wording.
    const QString b13 = QStringLiteral("\t\tB13F64(") + Tables::InputFunctionText(64) + u')';
    // The rows NRO2 to NRO4 end in 13 spaces: 12 from the padding to 17 characters and one that
    // separates the empty name from the empty number.
    const QString expected = Expected({"",
                                       "\tKELVO VX-310",
                                       "\tKONFIGURAATIO                 19.12.2026",
                                       "\ttalo.310",
                                       "",
                                       "\tLAITTEEN TIEDOT",
                                       "\t\tLAITETUNNUS:     K1",
                                       "\t\tVÄYLÄOSOITE:     0 (Master)",
                                       "\t\tOMISTAJA:        As Oy Esimerkki",
                                       "\t\tOSOITE:          Tie 1",
                                       "\t\tHUOLTOKOODI:     ****",
                                       "",
                                       "\tHÄLYTYSNUMEROASETUKSET",
                                       "\t\tSANOMAKESKUS:    Elisa +358405202000",
                                       "\t\tPIN-KOODI:       ****",
                                       "\t\tNRO1:            Huolto 0401",
                                       "\t\tNRO2:             ",
                                       "\t\tNRO3:             ",
                                       "\t\tNRO4:             ",
                                       "",
                                       "\tTOIMINTAKOKONAISUUDET",
                                       "\t\tF1 Lämmitys=M1R1B13",
                                       "\t\tF3 Valot=B130R2",
                                       "",
                                       "\tMITTAUSKANAVAT",
                                       "\t\tM1: (X1:1) Ulkolämpö",
                                       "\t\tM228: Viimeinen",
                                       "",
                                       "\tRELELÄHDÖT",
                                       "\t\tR2: Pumppu",
                                       "",
                                       "\tJÄNNITELÄHDÖT",
                                       "\t\tY1: (Y) Venttiili",
                                       "",
                                       "\tTULEVAT VÄYLÄMITTAUKSET",
                                       "\t\tB13: Kytkin",
                                       "",
                                       "\tOHJELMALLISET PISTEET",
                                       "\t\tO15: Ohjelma",
                                       "",
                                       "\tLEDIT",
                                       "\t\tD8: Vika",
                                       "",
                                       "\tVÄYLÄN LAITTEET",
                                       "\t\tOsoite 1\tLaitetunnus: K2\t Nimi: Piha",
                                       "\t\tOsoite 254\tLaitetunnus: K3",
                                       "",
                                       "\tVÄYLÄLLÄ SIIRRETTÄVÄT MITTAUKSET (BINDAUKSET)",
                                       "\t\tSiirto A (1.10:2.20)",
                                       "\t\tSiirto B (3.30:4.40)",
                                       "",
                                       "\tVÄYLÄLLÄ SIIRRETTÄVIEN KYTKINTIETOJEN ASETUKSET"}) +
                             u'\n' + b13;
    EXPECT_EQ(ReportText(BuildReport(s, FilledTables())), expected);
}

TEST(ConfigurationReport, SlaveShowsAddressSerialVersionAndInputNumbers) {
    ReportSnapshot s = Snapshot();
    s.serial = QStringLiteral("12345");
    s.version = QStringLiteral("2.4.1");
    // With both codes cleared, the rows must remain but show no asterisks, so that an unset code
    // can be told from a masked one.
    s.serviceCode.clear();
    s.pin.clear();
    Tables t = FilledTables();
    t.switchbict[0].inBict = {}; // no source: still listed for a slave
    const QString text = ReportText(BuildReport(s, t));
    // The line break at the end of the searched text makes sure that nothing follows the value.
    EXPECT_TRUE(text.contains(QString::fromUtf8("\t\tVÄYLÄOSOITE:     7\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\t\tSARJANUMERO:     12345\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\t\tOHJELMAVERSIO:   2.4.1\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\t\tHUOLTOKOODI:     \n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\t\tPIN-KOODI:       \n")));
    EXPECT_FALSE(text.contains(QString::fromUtf8("VÄYLÄN LAITTEET")));
    EXPECT_FALSE(text.contains(QStringLiteral("BINDAUKSET")));
    // Comparing the end of the report also proves that no setting follows B13: neither B14 of the
    // deleted entity nor B15 from behind the end of the list.
    EXPECT_TRUE(text.endsWith(QStringLiteral("\t\tB13F64(") + Tables::InputFunctionText(64) +
                              QStringLiteral(")\n\t\t\tDigitaalitulon nro = 3")));
}

TEST(ConfigurationReport, SecretsNeverAppear) {
    // Both roles are tried because they print different sections.
    for (bool master : {false, true}) {
        ReportSnapshot s = Snapshot();
        s.master = master;
        const QString text = ReportText(BuildReport(s, FilledTables()));
        // The search covers the whole report, so no other fixture text may contain these digits. A
        // serial number such as 12345 would make this fail without any leak.
        EXPECT_FALSE(text.contains(QStringLiteral("1234")));
        EXPECT_FALSE(text.contains(QStringLiteral("9876")));
    }
}

TEST(ConfigurationReport, VXnetDeviceHasNoAlarmNumbers) {
    ReportSnapshot s = Snapshot();
    s.vxnet = true;
    const QString text = ReportText(BuildReport(s, FilledTables()));
    EXPECT_FALSE(text.contains(QString::fromUtf8("HÄLYTYSNUMEROASETUKSET")));
    EXPECT_FALSE(text.contains(QStringLiteral("PIN-KOODI")));
    // The next heading must follow the service code after a single blank line, so the skipped
    // section leaves no extra gap.
    EXPECT_TRUE(
        text.contains(QString::fromUtf8("\t\tHUOLTOKOODI:     ****\n\n\tTOIMINTAKOKONAISUUDET")));
}

TEST(ConfigurationReport, FileNameLine) {
    struct Case {
        const char* path;
        const char* line;
    } cases[] = {{"", "\t"}, {"talo.310", "\ttalo.310"}, {"/a/b/c.310", "\tc.310"}};
    // Covers no path, a bare file name and a full path, of which only the last part is shown.
    for (const Case& c : cases) {
        ReportSnapshot s = Snapshot();
        s.filePath = QString::fromUtf8(c.path);
        // Index 3 is the file name line, after the leading blank, the title and the date. A new
        // line above it would move it.
        EXPECT_EQ(BuildReport(s, Tables())[3].text, QString::fromUtf8(c.line)) << c.path;
    }
}

TEST(ConfigurationReport, SizesOfTitleHeadingsAndEmptyLines) {
    const std::vector<ReportLine> lines = BuildReport(Snapshot(), FilledTables());
    // Stops the test here if the report is too short, since the checks below index into it.
    ASSERT_GT(lines.size(), 6u);
    EXPECT_EQ(lines[0].pointSize, 11);
    EXPECT_EQ(lines[1].pointSize, 19);
    EXPECT_EQ(lines[2].pointSize, 11);
    for (size_t i = 3; i < lines.size(); ++i) {
        const QString& t = lines[i].text;
        // One leading tab means a heading, except at index 3, where the file name has one tab but
        // text size.
        const bool heading = t.startsWith(u'\t') && !t.startsWith(QStringLiteral("\t\t")) && i > 3;
        // A blank line is compared with the line before it, as it has no size of its own.
        const int expected = heading ? 14 : t.isEmpty() ? lines[i - 1].pointSize : 11;
        EXPECT_EQ(lines[i].pointSize, expected) << i << " " << t.toStdString();
    }
}

TEST(ConfigurationReport, TransfersFollowTheTreeAndStopAtTwenty) {
    ReportSnapshot s = Snapshot();
    s.master = true;
    Tables t;
    // Fills every transfer and gives each its own numbers, so the last printed line tells which
    // row it came from: row 19 has 20 and 119.
    for (int i = 0; i < Tables::kBictCount; ++i)
        t.bict[size_t(i)] = {1, 2, i + 1, 100 + i, 0};
    // Refills the shared snapshot with the given number of tree items and returns how many
    // transfers were printed and the last of them. The list is cleared first so that calls do not
    // add up.
    auto transferLines = [&](int items) {
        s.transferItems.clear();
        for (int i = 0; i < items; ++i)
            s.transferItems << QStringLiteral("T%1").arg(i + 1);
        int count = 0;
        QString last;
        for (const ReportLine& l : BuildReport(s, t))
            if (l.text.startsWith(QStringLiteral("\t\tT"))) {
                ++count;
                last = l.text;
            }
        return std::pair{count, last};
    };
    // One item more than the table has rows: the table is the limit. In the next two checks the
    // tree is.
    EXPECT_EQ(transferLines(21), std::pair(20, QStringLiteral("\t\tT20 (1.20:2.119)")));
    EXPECT_EQ(transferLines(3), std::pair(3, QStringLiteral("\t\tT3 (1.3:2.102)")));
    EXPECT_EQ(transferLines(0).first, 0);
}

// Each case has one entity and one code, so the setting appears only if that code counts as a use
// of B13.
TEST(ConfigurationReport, SwitchSettingTakesTheWholeTokenOfListedEntities) {
    struct Case {
        const char* code;
        char mark;
        bool listed;
    } cases[] = {{"M1B13", ' ', true},
                 {"B13R1", ' ', true},
                 {"B130", ' ', false},
                 {"XB13", ' ', false},
                 {"B13", '-', false}};
    for (const Case& c : cases) {
        ReportSnapshot s;
        s.entities[0] = Entity(c.mark, "F1", "X", c.code);
        Tables t;
        // The addresses stay unset, which does not matter here because the snapshot is not a
        // master.
        t.switchbict[0].fCode = 64;
        const QString text = ReportText(BuildReport(s, t));
        EXPECT_EQ(text.contains(QStringLiteral("\t\tB13F64(")), c.listed) << c.code;
    }
}

} // namespace
} // namespace designer
