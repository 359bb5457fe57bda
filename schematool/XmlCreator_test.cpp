// The three description writers on small templates and point records that hold every rule of
// the layouts: whole files against golden copies, the rules one by one, and broken templates.

#include "schematool/ReplyText.h"
#include "schematool/TXmlCreator.h"
#include "schematool/XmlAddressing.h"
#include "tests/support/TestFolders.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <QDir>
#include <QFile>

#include <cstdlib>
#include <functional>

using schematool::ReadFailure;

namespace {

// VX_SOURCE_DIR has to be a string literal, since the compiler joins it with the path that
// follows.
const std::string kFixtures = VX_SOURCE_DIR "/schematool/testing/xml/";
const std::string kTemplates = VX_SOURCE_DIR "/schematool/templates/";

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}
QString U(const char* s) {
    return QString::fromUtf8(s);
}

// Unit and code are empty unless given. The texts are copied into QStrings, so the pointers need
// to live only during the call.
TIoPoint Point(int number, const char* name, const char* unit = "", const char* code = "") {
    TIoPoint p;
    p.number = number;
    p.name = U(name);
    p.unit = U(unit);
    p.functionCode = U(code);
    return p;
}

// The NV index and the bit matter for the two-state measurements 9 to 19; for B1-B8 and B20 the
// position follows from the number alone.
TBusMeasurement Bus(int number, const char* name, const char* unit, int nv = 0, int bit = 0) {
    TBusMeasurement m;
    m.point = Point(number, name, unit);
    m.nvIndex = nv;
    m.bitNumber = bit;
    return m;
}

// The token, such as "M4F61", goes into the point's functionCode, where AlarmPosition reads it.
// The function, such as "F03", is kept apart and selects the alarm text.
TAlarm Alarm(int number, const char* name, const char* token, const char* function) {
    TAlarm a;
    a.point = Point(number, name, "", token);
    a.alarmFunction = function;
    return a;
}

// The settings get number 0 because their place in the list, not their number, decides which slot
// they fill.
TFunctionSettings Function(const char* name, std::vector<const char*> settings) {
    TFunctionSettings f;
    f.name = U(name);
    for (const char* s : settings)
        f.settings.push_back(Point(0, s));
    return f;
}

// Q1 and Q3, no analog inputs, binary bus points on NV 52 bit 0 and NV 56 bit 3, B20, an alarm
// on B20F27, a home/away input F47, and the functions A (a1, a2), B (none) and C (c1).
TPointLists SmallConfiguration() {
    TPointLists l;
    // Number 2 is left out on purpose: the writers differ in what they do with an unused entry
    // between two used ones.
    l.timePrograms = {Point(1, "Lämmitys"), Point(3, "Ilmanvaihto")};
    l.digitalInputs = {Point(2, "Kotona-poissa", "", "F47"), Point(4, "Ovi", "", "F61")};
    l.relays = {Point(1, "Pumppu", "", "F04"), Point(3, "Merkkivalo", "", "indicator")};
    // NV 52 leads to entry 10 (52 - 42) and NV 56 to entry 12 (56 - 44). Bits 0 and 3 become the
    // masks 1 and 8.
    l.busMeasurements = {Bus(1, "Ulkolämpötila", "°C"), Bus(9, "Paine-ero", "", 52, 0),
                         Bus(10, "Huolto", "", 56, 3), Bus(20, "Väyläanturi", "°C")};
    l.analogOutputs = {Point(1, "Venttiili", "%")};
    l.programPoints = {Point(2, "Energia", "kWh"), Point(5, "Ohjaus")};
    // These belong to the ids 46, 4 and 30. They are listed out of id order, so the tests also
    // show that the output keeps the order of the template.
    l.alarms = {Alarm(20, "Väyläanturi", "B20F27", "F01"), Alarm(4, "Ovi", "M4F61", "F03"),
                Alarm(2, "Energia", "O2F05", "F05")};
    l.setpoints = {Function("A", {"a1", "a2"}), Function("B", {}), Function("C", {"c1"})};
    return l;
}

using Writer = TXmlWriteReport (TXmlCreator::*)(const QString&, const QString&, const TPointLists&,
                                                const QString&);

// Ties a writer to the small template it is run on. The name also serves as the name of the output
// file and of the golden copy.
struct Kind {
    const char* name;
    Writer write;
    const char* smallTemplate;
};
// The tests pick a kind by its index (0 VXnet, 1 KelnetModbus, 2 KelnetSms), so a new kind belongs
// at the end.
const Kind kKinds[] = {
    {"VXnet", &TXmlCreator::WriteVXnetDescription, "VXnetSmall.xml"},
    {"KelnetModbus", &TXmlCreator::WriteKelnetModbusDescription, "KelnetModbusSmall.xml"},
    {"KelnetSms", &TXmlCreator::WriteKelnetSmsDescription, "KelnetSmsSmall.xml"},
};

class XmlWriters : public ::testing::Test {
protected:
    // Every test gets a fixture object of its own, and with it a new folder and creator, so no
    // output file carries over from one test to another.
    vxtest::TempFolder folder{"xmlcreator"};
    TXmlCreator creator{Q(kFixtures + "StringsSmall.ini")};

    // Runs one writer on its small template with the device name "VX01" and returns the path of
    // the output, not its content. The report is handed out only when asked for.
    std::string Write(const Kind& kind, const TPointLists& lists,
                      TXmlWriteReport* report = nullptr) {
        const std::string out = folder.file(std::string(kind.name) + ".xml");
        const TXmlWriteReport r =
            (creator.*kind.write)(Q(kFixtures + kind.smallTemplate), Q(out), lists, "VX01");
        if (report)
            *report = r;
        return out;
    }

    // A file that does not parse is recorded as a failure but does not stop the test. ASSERT_TRUE
    // cannot be used here, because it needs a function that returns void.
    static pugi::xml_document Parse(const std::string& path) {
        pugi::xml_document d;
        EXPECT_TRUE(d.load_file(path.c_str())) << path;
        return d;
    }
};

std::string Value(const pugi::xml_document& d, const char* xpath) {
    const pugi::xpath_node_set nodes = d.select_nodes(xpath);
    if (nodes.empty())
        return "<none>";
    if (nodes.first().attribute())
        return nodes.first().attribute().value();
    return nodes.first().node().child_value();
}

size_t Count(const pugi::xml_document& d, const char* xpath) {
    return d.select_nodes(xpath).size();
}

// --- whole files ------------------------------------------------------------------------------

TEST_F(XmlWriters, EachKindMatchesItsGoldenFile) {
    // Compares bytes, so a change of indentation, attribute order or encoding also fails, which
    // the XPath checks below would not notice.
    for (const Kind& kind : kKinds) {
        const std::string out = Write(kind, SmallConfiguration());
        const std::string golden = kFixtures + "golden/" + kind.name + ".xml";
        // With this variable set the golden copy is overwritten by the new output before the
        // comparison, which then passes. Such a run renews the copies and proves nothing, so the
        // changed files have to be read through afterwards.
        if (std::getenv("VX_WRITE_GOLDEN"))
            vxtest::writeFile(golden, vxtest::readFile(out));
        EXPECT_EQ(vxtest::readFile(out), vxtest::readFile(golden)) << kind.name << ": " << out;
    }
}

// --- the rules one by one -----------------------------------------------------------------------

TEST_F(XmlWriters, VXnetRules) {
    TXmlWriteReport report;
    // The report is taken along so that the end of the test can check that no point was left out.
    const pugi::xml_document d = Parse(Write(kKinds[0], SmallConfiguration(), &report));
    // The indexes in the paths count what remains in the output, not the places in the template.
    // Bus entry 10 is P[2], for example, because the entries between 1 and 10 were removed.
    const struct {
        const char* xpath;
        const char* expected;
    } table[] = {
        {"/Device/@name", "VX-310 VX01"},
        // Q1 and Q3 named, Q2 "Q2" and the default not-used text, Q4-Q9 removed
        {"/Device/Category[1]/Functions/P[1]/@name", "Lämmitys"},
        {"/Device/Category[1]/Functions/P[2]/@name", "Q2 -"},
        {"/Device/Category[1]/Functions/P[3]/@name", "Ilmanvaihto"},
        {"count(/Device/Category[1]/Functions/P)", "3"},
        // no analog inputs: every entry removed, the category hidden
        {"/Device/Category[2]/@hide", "true"},
        {"count(/Device/Category[2]/*)", "0"},
        // bus: B1 with its unit, NV 52 bit 0 at entry 10 with mask 1, NV 56 bit 3 at 12, B20 at 19
        {"/Device/Category[3]/P[1]/@name", "Ulkolämpötila (°C)"},
        {"/Device/Category[3]/P[2]/@name", "Paine-ero"},
        {"/Device/Category[3]/P[2]/Calculate/@Mask", "1"},
        {"/Device/Category[3]/P[3]/@name", "Huolto"},
        {"/Device/Category[3]/P[3]/Calculate/@Mask", "8"},
        {"/Device/Category[3]/P[4]/@name", "Väyläanturi"}, // entry 19: no unit above 8
        {"count(/Device/Category[3]/P)", "4"},
        {"count(/Device/Category[3]/@hide)", "0"},
        // digital: entry 2 and 4 named with their enumerations, entry 9 kept as it was for F47
        {"/Device/Category[6]/P[1]/@name", "Kotona-poissa"},
        {"/Device/Category[6]/P[1]/Enum", "0=Off;1=On"},
        {"/Device/Category[6]/P[2]/Enum", "0=Lepo;1=Kuittaus"},
        {"/Device/Category[6]/P[3]/@name", "M9"},
        {"/Device/Category[6]/P[3]/Enum", "old"},
        {"count(/Device/Category[6]/P)", "3"},
        {"/Device/Category[7]/P[1]/Enum", "0=Seis;1=Käy"},
        {"/Device/Category[7]/P[2]/@name", "Merkkivalo"},
        {"/Device/Category[8]/P[1]/@name", "Venttiili"},
        {"/Device/Category[5]/P[1]/@name", "Energia (kWh)"},
        {"/Device/Category[5]/P[2]/@name", "Ohjaus"},
        // alarms: ids 4, 30, 44, 45, 46 stay; 1 and 9 go with their messages
        {"count(/Device/Category[9]/A)", "5"},
        {"/Device/Category[9]/A[1]/@id", "4"},
        {"/Device/Category[9]/A[1]/@name", "Murtohälytys, Ovi"},
        {"/Device/Category[9]/A[2]/@name", "Ylärajahälytys, Energia"},
        {"/Device/Category[9]/A[3]/@name", "a44"},
        {"/Device/Category[9]/A[5]/@name", "Kosketinhälytys, Väyläanturi"},
        {"count(/Device/Category[12]/E)", "5"},
        {"/Device/Category[12]/E[1]/@name", "Murtohälytys, Ovi"},
        {"/Device/Category[12]/E[1]/Message", "$event:device$: Murtohälytys, Ovi(#04)"},
        {"/Device/Category[12]/E[3]/Message", "old"},
        {"/Device/Category[12]/E[5]/Message", "$event:device$: Kosketinhälytys, Väyläanturi(#46)"},
        // setpoints: the selector lists A and C, two slots filled, the other twelve removed
        {"/Device/Category[10]/P[1]/Enum", "1=A;3=C"},
        {"/Device/Category[10]/P[2]/FunctionReg/Enum", "1=a1;2=-;3=c1;old1"},
        {"/Device/Category[10]/P[3]/FunctionReg/Enum", "1=a2;2=-;3=-;old2"},
        {"count(/Device/Category[10]/P)", "3"},
    };
    for (const auto& row : table) {
        const std::string xpath = row.xpath;
        std::string got;
        // A count() expression yields a number and not a node set, so it cannot go through Value.
        // The cast to int makes the text "3" instead of "3.000000".
        if (xpath.rfind("count(", 0) == 0)
            got = std::to_string(static_cast<int>(pugi::xpath_query(row.xpath).evaluate_number(d)));
        else
            got = Value(d, row.xpath);
        EXPECT_EQ(got, row.expected) << row.xpath;
    }
    // An empty report means that every point of the configuration found an entry, which the table
    // alone would not show.
    EXPECT_TRUE(report.empty()) << report.Message().toStdString();
}

TEST_F(XmlWriters, KelnetModbusRules) {
    TXmlWriteReport report;
    const pugi::xml_document d = Parse(Write(kKinds[1], SmallConfiguration(), &report));
    // Unlike the VXnet file, where a category without points stays but is hidden, this one drops
    // it. Units, masks and enumerations are attributes here, and the setting slots form a category
    // of their own after the selector.
    const struct {
        const char* xpath;
        const char* expected;
    } table[] = {
        {"/Device/@name", "VX-310 VX01"},
        {"/Device/General/TimePrograms/P[2]/@name", "Q2 -"},
        {"count(/Device/General/TimePrograms/P)", "3"},
        // the analog category is gone, so every later category moved up by one
        {"count(/Device/Points/Category)", "11"},
        {"count(/Device/Points/Category[@name='Analog'])", "0"},
        {"/Device/Points/Category[3]/@name", "Bus"},
        {"/Device/Points/Category[3]/P[1]/@unit", "°C"},
        {"/Device/Points/Category[3]/P[2]/@mask", "1"},
        {"count(/Device/Points/Category[3]/P[2]/@unit)", "0"},
        {"/Device/Points/Category[3]/P[3]/@mask", "8"},
        {"/Device/Points/Category[3]/P[4]/@name", "Väyläanturi"},
        {"count(/Device/Points/Category[3]/P[4]/@unit)", "0"}, // entry 19
        {"/Device/Points/Category[5]/P[1]/@enum", "0=Off;1=On"},
        {"/Device/Points/Category[5]/P[3]/@name", "M9"},
        {"/Device/Points/Category[6]/P[1]/@enum", "0=Seis;1=Käy"},
        {"/Device/Points/Category[7]/P[1]/@unit", "%"},
        {"/Device/Points/Category[8]/P[1]/@unit", "kWh"},
        {"count(/Device/Points/Category[9]/A)", "5"},
        {"/Device/Points/Category[9]/A[1]/@name", "Murtohälytys, Ovi"},
        {"/Device/Points/Category[9]/A[3]/@name", "a44"},
        {"/Device/Points/Category[9]/A[5]/@name", "Kosketinhälytys, Väyläanturi"},
        {"/Device/Points/Category[10]/P[1]/@enum", "1=A;3=C"},
        {"count(/Device/Points/Category[10]/P)", "3"},
        {"/Device/Points/Category[10]/P[3]/@name", "v2"},
        {"/Device/Points/Category[11]/S[1]/@enum", "1=a1;2=-;3=c1;old1"},
        {"/Device/Points/Category[11]/S[2]/@enum", "1=a2;2=-;3=-;old2"},
        {"count(/Device/Points/Category[11]/S)", "2"},
    };
    // The same reading of the table as in VXnetRules: numbers for count(), first matches for the
    // rest.
    for (const auto& row : table) {
        const std::string xpath = row.xpath;
        const std::string got =
            xpath.rfind("count(", 0) == 0
                ? std::to_string(static_cast<int>(pugi::xpath_query(row.xpath).evaluate_number(d)))
                : Value(d, row.xpath);
        EXPECT_EQ(got, row.expected) << row.xpath;
    }
    EXPECT_TRUE(report.empty()) << report.Message().toStdString();
}

TEST_F(XmlWriters, KelnetModbusRemovesEveryEmptyCategoryByItsTemplateNumber) {
    TPointLists lists = SmallConfiguration();
    // With the analog inputs, which are empty already, four categories have to go. Removing one
    // shifts the later ones, so a writer that used the template numbers on the shrunken list would
    // drop the wrong ones. A single empty category could not show that.
    lists.busMeasurements.clear();
    lists.programPoints.clear();
    lists.relays.clear();
    const pugi::xml_document d = Parse(Write(kKinds[1], lists));
    std::string names;
    // The names are joined in document order, each followed by a space, so one comparison covers
    // both which categories remain and their order.
    for (const pugi::xml_node c : d.child("Device").child("Points").children())
        names += std::string(c.attribute("name").value()) + " ";
    EXPECT_EQ(names, "c1 c2 c5 Digital Outputs Alarms Selector Slots ");
}

TEST_F(XmlWriters, KelnetSmsRules) {
    const pugi::xml_document d = Parse(Write(kKinds[2], SmallConfiguration()));
    // Only Q1 and Q3 remain, so the second entry checked below is Q3's.
    EXPECT_EQ(Value(d, "/Device/@name"), "VX-310 VX01");
    // no "not used" naming here: Q2 is removed
    EXPECT_EQ(Count(d, "/Device/General/TimePrograms/P"), 2u);
    EXPECT_EQ(Value(d, "/Device/General/TimePrograms/P[2]/@name"), "Ilmanvaihto");
    // alarm entries by place: 4, 30 and 46 stay, in that order
    EXPECT_EQ(Count(d, "/Device/Categories/Category[2]/A"), 3u);
    EXPECT_EQ(Value(d, "/Device/Categories/Category[2]/A[1]/@name"), "Murtohälytys, Ovi");
    EXPECT_EQ(Value(d, "/Device/Categories/Category[2]/A[3]/@name"),
              "Kosketinhälytys, Väyläanturi");
    EXPECT_EQ(Value(d, "/Device/Categories/Category[1]/P/@name"), "M1");
}

TEST_F(XmlWriters, PointsWithoutAnEntryOfTheirOwnAreReportedAndTheFirstKeepsTheEntry) {
    TPointLists lists = SmallConfiguration();
    // Two inputs claim entry 2, and number 7 has no entry in the small template. The first
    // claimant must win, and both other points must turn up in the report.
    lists.analogInputs = {Point(2, "Meno"), Point(2, "Paluu"), Point(7, "Ulko")};
    // NV 54 gives 54 - 44 = 10 and NV 52 gives 52 - 42 = 10. The bits differ, but the entry is the
    // same, so the later measurement is left out.
    lists.busMeasurements.push_back(Bus(11, "Toinen", "", 54, 1)); // entry 10, as NV 52
    // 63 - 44 = 19 lies outside the two-state range 9-18, so BusPosition answers 0.
    lists.busMeasurements.push_back(Bus(12, "Kolmas", "", 63, 0)); // would be B20's entry
    lists.timePrograms.push_back(Point(10, "Q kymmenen"));
    lists.alarms.push_back(Alarm(20, "Väyläanturi", "B20F12", "F01")); // not the bus fault
    lists.alarms.push_back(Alarm(1, "Meno", "M1F05", "F05"));          // takes the entry of id 1
    TXmlWriteReport report;
    const pugi::xml_document d = Parse(Write(kKinds[0], lists, &report));
    // The brackets of the unit are written for an analog input even when the unit is empty.
    EXPECT_EQ(Value(d, "/Device/Category[2]/P[1]/@name"), "Meno ()");
    EXPECT_EQ(Count(d, "/Device/Category[2]/P"), 1u);
    // The earlier B9 still holds the entry that B11 also asked for.
    EXPECT_EQ(Value(d, "/Device/Category[3]/P[2]/@name"), "Paine-ero");
    // Id 1 comes before id 4 in the template, so the added alarm is now the first one left.
    EXPECT_EQ(Value(d, "/Device/Category[9]/A[1]/@name"), "Ylärajahälytys, Meno");
    // The order is that of the categories as they are written, not that in which the test added
    // the points: the time program was added after the bus measurements but is reported first. The
    // text of a shared entry names both points, with NV index and bit for bus measurements.
    const QStringList expected = {
        "Q10 Q kymmenen: ei paikkaa pohjatiedostossa",
        "M2 Paluu: sama paikka kuin M2 Meno",
        "M7 Ulko: ei paikkaa pohjatiedostossa",
        "B11 Toinen (NV 54, bitti 1): sama paikka kuin B9 Paine-ero (NV 52, bitti 0)",
        "B12 Kolmas (NV 63, bitti 0): ei paikkaa pohjatiedostossa",
        U("B20F12 Väyläanturi (F01): ei paikkaa pohjatiedostossa"),
    };
    EXPECT_EQ(report.leftOut, expected);
    EXPECT_TRUE(report.Message().startsWith(U("Kuvaustiedostosta jäivät pois:\n")));
}

TEST_F(XmlWriters, SettingsBeyondTheFourteenSlotsAreReported) {
    TPointLists lists = SmallConfiguration();
    std::vector<const char*> many;
    // One name more than the fourteen slots, so exactly one setting has nowhere to go.
    static const char* names[] = {"s1", "s2",  "s3",  "s4",  "s5",  "s6",  "s7", "s8",
                                  "s9", "s10", "s11", "s12", "s13", "s14", "s15"};
    for (const char* n : names)
        many.push_back(n);
    lists.setpoints = {Function("Iso", many)};
    TXmlWriteReport report;
    const pugi::xml_document d = Parse(Write(kKinds[0], lists, &report));
    // The selector and fourteen slots make fifteen entries, none of them removed.
    EXPECT_EQ(Count(d, "/Device/Category[10]/P"), 15u);
    // P[1] is the selector, so P[15] is slot 14 and holds s14. The key is 1 because "Iso" is the
    // first function. The template's own last piece, "old14", is kept at the end.
    EXPECT_EQ(Value(d, "/Device/Category[10]/P[15]/FunctionReg/Enum"), "1=s14;old14");
    EXPECT_EQ(report.leftOut, QStringList{"Iso / s15: asetusarvopaikkoja on 14"});
}

TEST_F(XmlWriters, AMissingStringsFileGivesTheDefaultsAndSaysSo) {
    // Only the name is formed; the file is never written.
    const QString missing = Q(folder.file("Strings_xx.ini"));
    // Hides the fixture's creator, which reads StringsSmall.ini.
    TXmlCreator creator(missing);
    const std::string out = folder.file("out.xml");
    const TXmlWriteReport report = creator.WriteVXnetDescription(
        Q(kFixtures + "VXnetSmall.xml"), Q(out), SmallConfiguration(), "VX01");
    // A missing strings file is a note and not a failure: the description is still written, and
    // the note names the path.
    EXPECT_EQ(report.notes, QStringList{"Merkkijonotiedostoa " + missing +
                                        U(" ei löytynyt: käytettiin oletustekstejä.")});
    const pugi::xml_document d = Parse(out);
    // With StringsSmall.ini the same input has "0=Lepo;1=Kuittaus", so this text can only be the
    // built-in default.
    EXPECT_EQ(Value(d, "/Device/Category[6]/P[2]/Enum"), "0=Off;1=On");
    EXPECT_EQ(Value(d, "/Device/Category[9]/A[1]/@name"), ", Ovi"); // empty function text
}

TEST_F(XmlWriters, NotUsingTextComesFromTheStringsFile) {
    // The bytes e4 and f6 are "ä" and "ö" in Latin-1, so the test also covers the conversion of
    // the strings file. A \x escape takes in all hex digits after it: a letter from a to f
    // directly behind one would change the byte.
    vxtest::writeFile(folder.file("s.ini"), "[General]\r\nNotUsing=ei k\xe4yt\xf6ss\xe4\r\n");
    TXmlCreator creator(Q(folder.file("s.ini")));
    const std::string out = folder.file("out.xml");
    creator.WriteKelnetModbusDescription(Q(kFixtures + "KelnetModbusSmall.xml"), Q(out),
                                         SmallConfiguration(), "VX01");
    // pugixml hands out UTF-8 whatever the encoding of the file, so the expected text can be an
    // ordinary literal.
    EXPECT_EQ(Value(Parse(out), "/Device/General/TimePrograms/P[2]/@name"), "Q2 ei käytössä");
}

// --- failures -----------------------------------------------------------------------------------

TEST_F(XmlWriters, BrokenTemplatesGiveTheirMessageAndWriteNothing) {
    // Several cases below are this working template with one thing spoiled, so a failure can be
    // traced to that one change.
    const std::string good = vxtest::readFile(kFixtures + "VXnetSmall.xml");
    const auto cut = [&](size_t n) { return good.substr(0, n); };
    // The n-th occurrence (from 1) of what replaced by with.
    const auto replaced = [&](const std::string& what, int n, const std::string& with) {
        // The text must occur at least n times. The search goes on from one character after the
        // last match.
        size_t at = good.find(what);
        while (--n > 0)
            at = good.find(what, at + 1);
        return std::string(good).replace(at, what.size(), with);
    };
    // "avaaminen" stands for a template that cannot be read or parsed, and "luonti" for one that
    // parses but lacks something the writer needs. The word only chooses which full message is
    // expected below; it is not itself searched for.
    const struct {
        const char* name;
        std::string text; // empty: no file at all
        const char* message;
    } table[] = {
        {"missing", "", "avaaminen"},
        {"empty", " ", "avaaminen"},
        {"cut short", cut(good.size() / 2), "avaaminen"},
        {"wrong nesting", "<Device><Category></Device></Category>", "avaaminen"},
        {"no document", "<?xml version=\"1.0\"?>", "avaaminen"},
        {"encoding", "<?xml version=\"1.0\" encoding=\"windows-1252\"?><Device/>", "avaaminen"},
        {"no categories", "<Device name=\"x\"/>", "luonti"},
        {"five categories", "<D><a/><b><c/></b><d/><e/><f/></D>", "luonti"},
        {"alarm id", replaced("id=\"30\"", 1, "id=\"3x\""), "luonti"},
        // the entries of M2 and of the alarm with id 4, which the configuration uses
        {"no Enum", replaced("<Enum>old</Enum>", 2, ""), "luonti"},
        {"no Message", replaced("<Message>old</Message>", 2, "<M/>"), "luonti"},
    };
    for (const auto& row : table) {
        const std::string path = folder.file(std::string("t-") + row.name + ".xml");
        // An empty text means that no file is created. The case of a file without content
        // therefore has to write a single space.
        if (!row.text.empty())
            vxtest::writeFile(path, row.text);
        // Each case has its own output path, so a file left by one case cannot disturb the
        // existence check of another.
        const std::string out = folder.file(std::string("o-") + row.name + ".xml");
        try {
            creator.WriteVXnetDescription(Q(path), Q(out), SmallConfiguration(), "VX01");
            // Reached only when the writer did not throw. ADD_FAILURE records this and lets the
            // remaining cases run.
            ADD_FAILURE() << row.name << ": no failure";
        } catch (const ReadFailure& e) {
            const QString& m = e.message();
            if (std::string(row.message) == "avaaminen")
                EXPECT_TRUE(m.startsWith("Tiedoston " + Q(path) +
                                         U(" avaaminen epäonnistui! Kuvaustiedostoa ei voida "
                                           "luoda.\n")))
                    << row.name << ": " << m.toStdString();
            else
                EXPECT_TRUE(m.startsWith(U("xml-tiedoston luonti epäonnistui\n") + Q(path)))
                    << row.name << ": " << m.toStdString();
        }
        // A failure must come before anything appears under the output name, so that nobody takes
        // half a description for a finished one.
        EXPECT_FALSE(QFile::exists(Q(out))) << row.name;
    }
}

TEST_F(XmlWriters, AFailedSaveKeepsTheFormerFileAndLeavesNoTemporaryFile) {
    const std::string out = folder.file("kept.xml");
    vxtest::writeFile(out, "former");
    // A folder in the place of the output file cannot be replaced by a file.
    const std::string blocked = folder.file("blocked.xml");
    // The inner folder makes the blocked one non-empty, so it cannot simply be removed to make
    // room for the file.
    ASSERT_TRUE(QDir().mkpath(Q(blocked + "/inside")));
    try {
        creator.WriteKelnetSmsDescription(Q(kFixtures + "KelnetSmsSmall.xml"), Q(blocked),
                                          SmallConfiguration(), "VX01");
        ADD_FAILURE() << "no failure";
    } catch (const ReadFailure& e) {
        EXPECT_TRUE(e.message().startsWith(U("xml-tiedoston luonti epäonnistui\n")))
            << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(Q(blocked))) << e.message().toStdString();
    }
    // The second way to fail: the folder of the output file does not exist, and the writer is not
    // expected to create it.
    try {
        creator.WriteKelnetSmsDescription(Q(kFixtures + "KelnetSmsSmall.xml"),
                                          Q(folder.file("no/such/folder/x.xml")),
                                          SmallConfiguration(), "VX01");
        ADD_FAILURE() << "no failure";
    } catch (const ReadFailure& e) {
        EXPECT_TRUE(e.message().startsWith(U("xml-tiedoston luonti epäonnistui\n")));
    }
    EXPECT_EQ(vxtest::readFile(out), "former");
    // kept.xml must be the only file. Folders are not counted, so "blocked.xml" does not disturb
    // the number, and QDir::Hidden also brings in temporary files whose names begin with a dot.
    EXPECT_EQ(QDir(Q(folder.path())).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST_F(XmlWriters, TheTemplateEncodingIsKept) {
    std::string latin = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<D>";
    // The elements have one-letter names because the writer goes by place. Only the second, with
    // the time programs, and the eleventh, with the selector, need content here. The places must
    // be kept if the text is changed.
    latin += "<a/><b><Functions><P name=\"Q1\"/></Functions></b><c/><d/><e/><f/><g/><h/><i/>"
             "<j/><k><P><Enum/></P></k><l/><m/></D>";
    vxtest::writeFile(folder.file("latin.xml"), latin);
    const std::string out = folder.file("latin-out.xml");
    TPointLists lists;
    lists.timePrograms = {Point(1, "Lämmitys")};
    creator.WriteVXnetDescription(Q(folder.file("latin.xml")), Q(out), lists, "VX01");
    // Read as raw bytes, because a parser would convert the text and hide the encoding.
    const std::string bytes = vxtest::readFile(out);
    EXPECT_NE(bytes.find("encoding=\"ISO-8859-1\""), std::string::npos) << bytes;
    // In ISO-8859-1 "ä" is the single byte e4, in UTF-8 the two bytes c3 a4. Finding e4 shows that
    // the text was really converted and that not just the declaration was kept.
    EXPECT_NE(bytes.find("L\xe4mmitys"), std::string::npos) << bytes;
}

// --- the shipped templates ------------------------------------------------------------------

TPointLists FullConfiguration() {
    // Fills the lists so that each position the test means to cover is used once. A point that
    // shared an entry with another would be reported and fail the test.
    TPointLists l;
    for (int n = 1; n <= 8; ++n) {
        l.analogInputs.push_back(Point(n, "Anturi", "°C"));
        // Inputs 1 and 2 carry F47 and F62, the codes that have an extra register in the digital
        // group of the register reading.
        l.digitalInputs.push_back(Point(n, "Tulo", "", n == 1 ? "F47" : n == 2 ? "F62" : "F61"));
    }
    for (int n = 1; n <= 6; ++n)
        l.relays.push_back(Point(n, "Rele", "", "F04"));
    for (int n = 1; n <= 8; ++n)
        l.busMeasurements.push_back(Bus(n, "Väylä", "°C"));
    // B9-B11 get NV 51-53, and B12-B18 get NV 56-62, which fill entries 9 to 18 once each. NV 54
    // and 55 are jumped over, because they would lead to entries 10 and 11 again.
    for (int n = 9; n <= 18; ++n)
        l.busMeasurements.push_back(Bus(n, "Kytkin", "", n - 9 + (n <= 11 ? 51 : 53), 0));
    // B20 takes entry 19, the last one of the bus category.
    l.busMeasurements.push_back(Bus(20, "Väylä 20", "°C"));
    for (int n = 1; n <= 2; ++n)
        l.analogOutputs.push_back(Point(n, "Lähtö", "%"));
    for (int n = 1; n <= 9; ++n)
        l.timePrograms.push_back(Point(n, "Ohjelma"));
    for (int n = 1; n <= 15; ++n)
        l.programPoints.push_back(Point(n, "Piste", "kWh"));
    // The pointer from qPrintable is valid until the end of the full expression. That is long
    // enough, since Alarm copies the text into a QString.
    for (int n = 1; n <= 8; ++n)
        l.alarms.push_back(Alarm(n, "Anturi", qPrintable(QString("M%1F05").arg(n)), "F05"));
    l.alarms.push_back(Alarm(20, "Väylä 20", "B20F27", "F01"));
    for (int f = 0; f < 3; ++f)
        l.setpoints.push_back(Function("Toiminto", {"a", "b", "c"}));
    return l;
}

TEST(ShippedTemplates, EveryPositionOfAFullConfigurationHasItsEntry) {
    vxtest::TempFolder folder("shipped");
    // Two languages and three kinds make six templates, each with the strings file of its own
    // language.
    for (const char* lang : {"fi", "en"}) {
        TXmlCreator creator(Q(kTemplates + "Strings_" + lang + ".ini"));
        const struct {
            Writer write;
            const char* file;
        } kinds[] = {{&TXmlCreator::WriteVXnetDescription, "VXnet_"},
                     {&TXmlCreator::WriteKelnetModbusDescription, "KelnetModbus_"},
                     {&TXmlCreator::WriteKelnetSmsDescription, "KelnetSms_"}};
        for (const auto& kind : kinds) {
            const std::string name = std::string(kind.file) + lang + ".xml";
            const std::string out = folder.file(name);
            const TXmlWriteReport report =
                (creator.*kind.write)(Q(kTemplates + name), Q(out), FullConfiguration(), "VX01");
            // A template that lacks an entry for one of the positions shows up here, and the
            // message names the point.
            EXPECT_TRUE(report.empty()) << name << ": " << report.Message().toStdString();
            pugi::xml_document d;
            // ASSERT_TRUE ends the test, because the check after it needs a parsed document.
            ASSERT_TRUE(d.load_file(out.c_str())) << name;
            EXPECT_STREQ(d.document_element().attribute("name").value(), "VX-310 VX01");
        }
    }
}

TEST(XmlAddressing, ChildNumbersAndPositions) {
    pugi::xml_document d;
    // pugixml drops comments by default. The flag keeps this one in the tree, so that the test
    // really has a comment to pass over, along with the two pieces of text.
    ASSERT_TRUE(d.load_string("<r>text<!-- c --><a/>more<b/><c/></r>",
                              pugi::parse_default | pugi::parse_comments));
    const pugi::xml_node r = d.child("r");
    EXPECT_STREQ(schematool::ChildElement(r, 0).name(), "a");
    EXPECT_STREQ(schematool::ChildElement(r, 1).name(), "a");
    EXPECT_STREQ(schematool::ChildElement(r, 3).name(), "c");
    EXPECT_FALSE(schematool::ChildElement(r, 4));

    std::string seen;
    // Removing "a" at position 1 makes "b" the first child, yet "b" must still be visited as
    // position 2. A walk that advanced the child number as well would miss "b" and see "a1c2".
    const int visited = schematool::VisitEntries(r, 1, -1, [&](pugi::xml_node e, int k) {
        seen += std::string(e.name()) + std::to_string(k);
        return k == 1 ? schematool::EntryFate::Remove : schematool::EntryFate::Keep;
    });
    EXPECT_EQ(seen, "a1b2c3");
    // The removed entry counts as visited.
    EXPECT_EQ(visited, 3);
    EXPECT_STREQ(schematool::ChildElement(r, 1).name(), "b");

    // The two-state rows all use number 9, because their position depends on the NV index alone.
    // NV 52 and 54 both give 10, and NV 0 and 63 fall outside 9-18 and give 0.
    const struct {
        int number, nv, position;
    } bus[] = {{1, 0, 1},   {8, 0, 8},   {20, 0, 19}, {9, 51, 9}, {9, 52, 10}, {9, 53, 11},
               {9, 56, 12}, {9, 62, 18}, {9, 54, 10}, {9, 63, 0}, {9, 0, 0},   {21, 0, 0}};
    for (const auto& row : bus)
        EXPECT_EQ(schematool::BusPosition(Bus(row.number, "", "", row.nv)), row.position)
            << row.number << " " << row.nv;
    // The rows test the edges of each range. M10 must give 0 and not 10, which is B1's id, and of
    // the B20 tokens only the whole "B20F27" gives 46. An empty token gives 0 as well.
    const struct {
        int number;
        const char* token;
        int position;
    } alarms[] = {{1, "M1F05", 1},    {8, "M8F05", 8},   {1, "B1F20", 10}, {19, "B19F01", 28},
                  {20, "B20F27", 46}, {20, "B20F01", 0}, {1, "O1F01", 29}, {15, "O15F1", 43},
                  {16, "O16F01", 0},  {10, "M10F1", 0},  {1, "", 0}};
    for (const auto& row : alarms)
        EXPECT_EQ(schematool::AlarmPosition(Alarm(row.number, "", row.token, "F01")), row.position)
            << row.token;
}

} // namespace
