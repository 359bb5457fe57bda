// Reading Modbus register descriptions: with the point lists of a fetch (only the registers the
// configuration uses) and without them (every register of a file).

#include "schematool/ReplyText.h"
#include "schematool/TXmlCreator.h"
#include "tests/support/TestFolders.h"

#include <gtest/gtest.h>

#include <QStringList>

using schematool::ReadFailure;

namespace {

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}
QString U(const char* s) {
    return QString::fromUtf8(s);
}

// Builds one register element. A null mask leaves the attribute out, while "" writes an empty one,
// and both cases are tested. extra goes in as children after Calculate; attrs goes into the start
// tag and must bring its own leading blank. Type "T", format "F" and scaling "10" are fixed, so
// they reappear in the expected rows.
std::string Reg(const char* name, const char* index, const char* mask = nullptr,
                const char* extra = "", const char* attrs = "") {
    std::string r = std::string("<R name=\"") + name + "\"" + attrs + "><Address index=\"" + index +
                    "\" type=\"T\" format=\"F\"/><Calculate scaling=\"10\"";
    if (mask)
        r += std::string(" mask=\"") + mask + "\"";
    return r + "/>" + extra + "</R>";
}

std::string Group(const char* name, const std::string& registers) {
    return std::string("<G name=\"") + name + "\">" + registers + "</G>";
}

// Eleven groups in the register layout; groups given by number replace the default ones.
std::string RegisterFile(std::map<int, std::string> groups, const char* root = "VX-20",
                         const char* type = "Modbus") {
    // A group's place decides how it is read, so the gaps are filled with empty groups and a test
    // gives only the numbers it needs.
    std::string text =
        std::string("<?xml version=\"1.0\"?>\n<D name=\"") + root + "\" type=\"" + type + "\">";
    for (int i = 1; i <= 11; ++i)
        text += groups.count(i) ? groups[i] : Group(("g" + std::to_string(i)).c_str(), "");
    return text + "</D>\n";
}

// One line per register, so that a whole group is compared as one text and a wrong order shows
// too.
std::string Rows(const TModbusGroup& g) {
    std::string out;
    for (const TModbusData& r : g.registers)
        out += (r.name + "|" + r.index + "|" + r.type + "|" + r.format + "|" + r.scaling + "\n")
                   .toStdString();
    return out;
}

TIoPoint Point(int number, const char* name, const char* code = "") {
    TIoPoint p;
    p.number = number;
    p.name = U(name);
    p.functionCode = code;
    return p;
}

class ModbusReader : public ::testing::Test {
protected:
    vxtest::TempFolder folder{"modbusreader"};

    // Each call overwrites the same file and uses a new creator, so nothing carries over. A null
    // lists asks for the registers without a selection; strings is the path of the strings file.
    // The result has no value when the root is not one that gives groups.
    std::optional<std::vector<TModbusGroup>> Read(const std::string& text, const TPointLists* lists,
                                                  const QString& strings = {}) {
        const std::string path = folder.file("r.xml");
        vxtest::writeFile(path, text);
        return TXmlCreator(strings).ReadModbusDescription(Q(path), lists);
    }

    // The message of the failure of a read, or "no failure".
    std::string Failure(const std::string& text, const TPointLists* lists) {
        try {
            Read(text, lists);
        } catch (const ReadFailure& e) {
            return e.message().toStdString();
        }
        return "no failure";
    }
};

// Name and type must match exactly, letter case included. Another root is no failure: the result
// just has no value, with lists or without.
TEST_F(ModbusReader, OnlyAVx20ModbusRootGivesGroups) {
    const TPointLists lists;
    const struct {
        const char* name;
        const char* type;
        bool groups;
    } table[] = {{"VX-20", "Modbus", true},        {"VX-310", "Modbus", false},
                 {"VX-310 VX01", "Modbus", false}, {"vx-20", "Modbus", false},
                 {"VX-20", "modbus", false},       {"VX-20", "", false}};
    for (const auto& row : table) {
        for (const TPointLists* l : {&lists, static_cast<const TPointLists*>(nullptr)}) {
            const auto groups = Read(RegisterFile({}, row.name, row.type), l);
            EXPECT_EQ(groups.has_value(), row.groups) << row.name << " " << row.type;
            if (groups) {
                EXPECT_EQ(groups->size(), 11u);
            }
        }
    }
}

// The rows fit the smallest n for which 2 to the power n is at least the mask: 6 and 8 both give
// bit3, 9 gives bit4, and 1 and 0 give bit0. An empty or absent mask leaves the index without a
// bit. Empty lists give the same rows for group 5 as no lists.
TEST_F(ModbusReader, MasksGiveTheBitOfTheirHighestValue) {
    const std::string file = RegisterFile(
        {{5, Group("Tila", Reg("a", "500", "1") + Reg("b", "500", "6") + Reg("c", "500", "") +
                               Reg("d", "500") + Reg("e", "500", "8") + Reg("f", "500", "9") +
                               Reg("g", "500", "0"))}});
    const TPointLists lists;
    for (const TPointLists* l : {&lists, static_cast<const TPointLists*>(nullptr)}) {
        const auto groups = Read(file, l);
        ASSERT_TRUE(groups);
        EXPECT_EQ((*groups)[4].name, "Tila");
        EXPECT_EQ(Rows((*groups)[4]), "a|500 bit0|T|F|10\n"
                                      "b|500 bit3|T|F|10\n"
                                      "c|500|T|F|10\n"
                                      "d|500|T|F|10\n"
                                      "e|500 bit3|T|F|10\n"
                                      "f|500 bit4|T|F|10\n"
                                      "g|500 bit0|T|F|10\n");
    }
    // A mask that is not a number fails the whole read instead of losing one row.
    EXPECT_NE(Failure(RegisterFile({{5, Group("x", Reg("a", "1", "x1"))}}), nullptr)
                  .find("Rekistereiden luonti epäonnistui!"),
              std::string::npos);
}

TEST_F(ModbusReader, AnElementWithoutAddressGivesARowWithoutName) {
    const std::string file =
        RegisterFile({{1, Group("x", "<R name=\"n\"><Calculate scaling=\"2\"/></R>")}});
    // Name, index, type and format are blank together, though the element has the name "n"; only
    // the scaling still comes through.
    EXPECT_EQ(Rows((*Read(file, nullptr))[0]), "||||2\n");
}

// The "%" that "%25" yields is not read again, so "%2525" ends as "%25" and not "%". Codes in
// lower case and incomplete ones stay as they are.
TEST_F(ModbusReader, DecodeNameUndoesEachCodeOnce) {
    const struct {
        const char* coded;
        const char* decoded;
    } table[] = {
        {"L%E4mp%F6tila", "Lämpötila"},
        {"%C4%D6%C5%E5", "ÄÖÅå"},
        {"100%25", "100%"},
        {"%25E4", "%E4"}, // a coded "%" before E4 stays a "%"
        {"%2525", "%25"},
        {"50%", "50%"},
        {"%e4", "%e4"},
        {"%F", "%F"},
        {"", ""},
    };
    for (const auto& row : table)
        EXPECT_EQ(TXmlCreator::DecodeName(U(row.coded)), U(row.decoded)) << row.coded;
}

// The file is built so that the index tells which register was taken: analog point 5 is at 205,
// relay 2 at 802. Several lists are out of numeric order, which shows that the rows follow the
// list and not the file.
TEST_F(ModbusReader, TheGroupsOfTheListsTakeOnlyTheUsedRegisters) {
    std::string analog, bus, digital, relays, outputs, program, alarms, setpoints;
    for (int k = 1; k <= 8; ++k)
        analog += Reg(("M" + std::to_string(k)).c_str(), std::to_string(200 + k).c_str(), "1");
    for (int k = 1; k <= 19; ++k)
        bus += Reg(("B" + std::to_string(k)).c_str(), std::to_string(300 + k).c_str());
    for (int k = 1; k <= 10; ++k)
        digital += Reg(("D" + std::to_string(k)).c_str(), std::to_string(700 + k).c_str());
    relays = Reg("R1", "801") + Reg("R2", "802");
    outputs = Reg("Y1", "901") + Reg("Y2", "902");
    program = Reg("O1", "601") + Reg("O2", "602") + Reg("O3", "603");
    // The ids are out of order, so an alarm found by its position would get a wrong index: id 30
    // is the seventh element, at 1030.
    for (int id : {1, 44, 10, 45, 46, 29, 30})
        alarms += Reg(("A" + std::to_string(id)).c_str(), std::to_string(1000 + id).c_str(),
                      nullptr, "", (" id=\"" + std::to_string(id) + "\"").c_str());
    setpoints = Reg("sel", "1100") + Reg("s1", "1101") + Reg("s2", "1102");
    const std::string file = RegisterFile({
        {2, Group("Aika", Reg("valinta", "100") + Reg("tila", "110") + Reg("tapa", "111"))},
        {3, Group("Analog", analog)},
        {4, Group("Bus", bus)},
        {6, Group("Program", program)},
        {7, Group("Digital", digital)},
        {8, Group("Relays", relays)},
        {9, Group("Outputs", outputs)},
        {10, Group("H%E4lytykset", alarms)},
        {11, Group("Setpoints", setpoints)},
    });
    // The strings file holds "ä" as the single byte E4, and the alarm row must still read
    // "Yläraja".
    vxtest::writeFile(folder.file("s.ini"), "[AlarmFunctions]\r\nF05=Yl\xe4raja\r\n");

    TPointLists l;
    // The selector value is the place in the list, not the point number: points 3 and 1 give 100=1
    // and 100=2. The other two registers of the group follow unchanged.
    l.timePrograms = {Point(3, "Lämmitys"), Point(1, "Valot")};
    l.analogInputs = {Point(5, "Ulko"), Point(2, "Meno")};
    // Point 2 takes the second register, 302, and point 20 the nineteenth, 319. The entry with
    // nvIndex 56 does not take the register of its point 9 but the twelfth, 312, with its
    // bitNumber as the bit.
    l.busMeasurements.resize(3);
    l.busMeasurements[0].point = Point(20, "B20");
    l.busMeasurements[1].point = Point(9, "Paine");
    l.busMeasurements[1].nvIndex = 56;
    l.busMeasurements[1].bitNumber = 3;
    l.busMeasurements[2].point = Point(2, "Meno B");
    // With F47 and F62 in use, registers 9 and 10 follow the listed inputs under their own names.
    l.digitalInputs = {Point(2, "Kotona", "F47"), Point(1, "Ovi", "F62")};
    l.relays = {Point(2, "Pumppu")};
    l.analogOutputs = {Point(1, "Venttiili")};
    l.programPoints = {Point(3, "Laskuri")};
    // The alarm's point leads to a register id: O2F05 to 30, B20F27 to 46. The text before the
    // comma comes from alarmFunction, so F09 leaves it empty. Registers 44 and 45 come first
    // although no alarm here names them.
    TAlarm a;
    a.point = Point(2, "Energia", "O2F05");
    a.alarmFunction = "F05";
    TAlarm b;
    b.point = Point(20, "Väylä", "B20F27");
    b.alarmFunction = "F09"; // no text in the strings file
    l.alarms = {a, b};
    // Each function gives a heading row in capitals with its place as the selector value, then its
    // settings, numbered from 1 and taking the registers after the selector. One without settings
    // gives the heading alone.
    TFunctionSettings f;
    f.name = "Lämmitys";
    f.settings = {Point(0, "Päivä"), Point(0, "Yö")};
    TFunctionSettings g;
    g.name = "Tyhjä";
    l.setpoints = {f, g};

    const auto groups = Read(file, &l, Q(folder.file("s.ini")));
    ASSERT_TRUE(groups);
    ASSERT_EQ(groups->size(), 11u);
    const std::string expected[] = {
        "",
        "Lämmitys|100=1|T|F|10\nValot|100=2|T|F|10\ntila|110|T|F|10\ntapa|111|T|F|10\n",
        "Ulko|205|T|F|10\nMeno|202|T|F|10\n", // without their masks
        "B20|319|T|F|10\nPaine|312 bit3|T|F|10\nMeno B|302|T|F|10\n",
        "",
        "Laskuri|603|T|F|10\n",
        "Kotona|702|T|F|10\nOvi|701|T|F|10\nD9|709|T|F|10\nD10|710|T|F|10\n",
        "Pumppu|802|T|F|10\n",
        "Venttiili|901|T|F|10\n",
        "A44|1044|T|F|10\nA45|1045|T|F|10\nYläraja, Energia|1030|T|F|10\n, Väylä|1046|T|F|10\n",
        "LÄMMITYS|1100=1|T|F|10\n1. Päivä|1101|T|F|10\n2. Yö|1102|T|F|10\nTYHJÄ|1100=2|T|F|10\n",
    };
    for (size_t i = 0; i < 11; ++i)
        EXPECT_EQ(Rows((*groups)[i]), expected[i]) << "group " << i + 1;
    EXPECT_EQ((*groups)[9].name, "Hälytykset");

    // Without F47 and F62 the switch registers are left out; without a child 9 no error.
    TPointLists switches;
    switches.digitalInputs = {Point(2, "Kotona", "F47")};
    const std::string twoInputs = Reg("D1", "701") + Reg("D2", "702");
    const auto fewer = Read(RegisterFile({{7, Group("Digital", twoInputs)}}), &switches);
    ASSERT_TRUE(fewer);
    EXPECT_EQ(Rows((*fewer)[6]), "Kotona|702|T|F|10\n");
}

// The messages are compared as prefixes, so the reader may add detail behind them.
TEST_F(ModbusReader, FailuresOfTheListsGiveTheirMessages) {
    const std::string alarms = Group("A", Reg("A1", "1001", nullptr, "", " id=\"1\"") +
                                              Reg("A2", "1002", nullptr, "", " id=\"x\""));
    const auto alarm = [](int number, const char* token) {
        TPointLists l;
        TAlarm a;
        a.point = Point(number, "p", token);
        l.alarms = {a};
        return l;
    };
    TPointLists missingAnalog;
    missingAnalog.analogInputs = {Point(3, "M3")};
    TPointLists missingBus;
    missingBus.busMeasurements.resize(1);
    missingBus.busMeasurements[0].point = Point(9, "x");
    missingBus.busMeasurements[0].nvIndex = 63; // no two-state entry
    const TPointLists hundred = alarm(100, "M100F05");
    const TPointLists noId = alarm(5, "M5F05");
    const TPointLists badId = alarm(2, "M2F05");
    const struct {
        const char* name;
        std::string file;
        const TPointLists* lists;
        const char* message;
    } table[] = {
        {"alarm point 100",
         RegisterFile({{10, Group("A", Reg("A1", "1", nullptr, "", " id=\"1\""))}}), &hundred,
         "Mxxx hälytyspisteiden käyttö VX-netissä ei sallittu."},
        {"no alarm id", RegisterFile({{10, Group("A", Reg("A1", "1", nullptr, "", " id=\"1\""))}}),
         &noId, "Hälytyspisteen liittäminen VX-nettiin epäonnistui!"},
        {"id not a number", RegisterFile({{10, alarms}}), &badId,
         "Rekistereiden luonti epäonnistui!\nhälytysrekisterin id \"x\" ei ole numero"},
        {"missing group child", RegisterFile({{3, Group("M", Reg("M1", "1") + Reg("M2", "2"))}}),
         &missingAnalog, "Rekistereiden luonti epäonnistui!\nryhmästä 3 puuttuu rekisteri 3"},
        {"bus point out of range", RegisterFile({{4, Group("B", Reg("B1", "1"))}}), &missingBus,
         "Rekistereiden luonti epäonnistui!\nryhmästä 4 puuttuu rekisteri 0"},
    };
    for (const auto& row : table) {
        const std::string message = Failure(row.file, row.lists);
        EXPECT_EQ(message.substr(0, std::string(row.message).size()), row.message)
            << row.name << ": " << message;
    }
}

TEST_F(ModbusReader, FilesThatCannotBeReadNameTheFile) {
    const std::string path = folder.file("r.xml");
    // 60 characters end inside the start tag of the first group: the first line and the root's tag
    // take 52.
    const std::string cut = RegisterFile({}).substr(0, 60);
    const std::string broken[] = {cut, "<D name=\"VX-20\" type=\"Modbus\"><G></D>", ""};
    for (const std::string& text : broken) {
        const std::string message = Failure(text, nullptr);
        EXPECT_EQ(message.rfind(path + ": ", 0), 0u) << message;
    }
    try {
        TXmlCreator({}).ReadModbusDescription(Q(folder.file("none.xml")), nullptr);
        ADD_FAILURE() << "no failure";
    } catch (const ReadFailure& e) {
        EXPECT_TRUE(e.message().startsWith(Q(folder.file("none.xml")))) << e.what();
    }
}

// The keys in the Enum texts are function numbers, and a setpoint belongs to the function whose
// key it carries: in s4 the key 3 comes second, yet "x" goes to C. "-" means no setpoint, so C
// gets no row from s2. The number in front of a name is the register's place after the selector,
// so s4 stays 4 although s3 is skipped.
TEST_F(ModbusReader, WithoutListsSetpointsPairByTheFunctionNumber) {
    // What the writer makes of A (a1, a2), B (none) and C (c1).
    const std::string setpoints = Group(
        "Asetusarvot",
        Reg("valinta", "1100", "1", "<Enum>1=A;3=C</Enum>") +
            Reg("s1", "1101", nullptr, "<FunctionReg><Enum>1=a1;2=-;3=c1;</Enum></FunctionReg>") +
            Reg("s2", "1102", nullptr, "<FunctionReg><Enum>1=a2;2=-;3=-;</Enum></FunctionReg>") +
            Reg("s3", "1103") + // no FunctionReg: skipped
            Reg("s4", "1104", nullptr, "<FunctionReg><Enum>1=a%E4;3=x</Enum></FunctionReg>"));
    const auto groups = Read(RegisterFile({{11, setpoints}}), nullptr);
    ASSERT_TRUE(groups);
    EXPECT_EQ(Rows((*groups)[10]), "A|1100 bit0=1|T|F|10\n"
                                   "1.a1|1101|T|F|10\n"
                                   "2.a2|1102|T|F|10\n"
                                   "4.aä|1104|T|F|10\n"
                                   "C|1100 bit0=3|T|F|10\n"
                                   "1.c1|1101|T|F|10\n"
                                   "4.x|1104|T|F|10\n");
    // A selector without an Enum gives no rows.
    const auto none = Read(RegisterFile({{11, Group("S", Reg("valinta", "1"))}}), nullptr);
    EXPECT_TRUE((*none)[10].registers.empty());
}

// Without lists the program names come from the Functions element, decoded, and fill only the name
// column; the selector register gives no row. The group's title is then the fixed "Aikaohjelmat"
// and not the file's "Ohjelmat", while group 3 keeps its own.
TEST_F(ModbusReader, WithoutListsTimeProgramsComeFromFunctions) {
    const std::string programs =
        Group("Ohjelmat", Reg("valinta", "100") +
                              "<Functions><F name=\"Q1 L%E4mmitys\"/><F name=\"Q2\"/></Functions>");
    const auto groups = Read(RegisterFile({{2, programs}, {3, Group("Empty", "")}}), nullptr);
    ASSERT_TRUE(groups);
    EXPECT_EQ((*groups)[1].name, "Aikaohjelmat");
    EXPECT_EQ(Rows((*groups)[1]), "Q1 Lämmitys||||\nQ2||||\n");
    EXPECT_EQ((*groups)[2].name, "Empty");
    EXPECT_TRUE((*groups)[2].registers.empty());
    const auto without = Read(RegisterFile({{2, Group("O", Reg("v", "1"))}}), nullptr);
    EXPECT_TRUE((*without)[1].registers.empty());
}

// Pieces are split at ";" and lose the part up to their first "=", so "2=B=b" gives "B=b" and "C"
// stays whole. An element without Enum gives no value, which differs from the empty list of an
// empty Enum.
TEST_F(ModbusReader, ReadEnumListDropsTheKeysAndAnEmptyLastPiece) {
    pugi::xml_document d;
    ASSERT_TRUE(d.load_string("<r><a><Enum>1=A;2=B=b;C;</Enum></a><b/><c><Enum/></c></r>"));
    EXPECT_EQ(*TXmlCreator::ReadEnumList(d.child("r").child("a")), (QStringList{"A", "B=b", "C"}));
    EXPECT_FALSE(TXmlCreator::ReadEnumList(d.child("r").child("b")));
    EXPECT_TRUE(TXmlCreator::ReadEnumList(d.child("r").child("c"))->isEmpty());
}

// Reads the templates in the source tree, so a change to their groups can break this test without
// a change to the reader. One creator serves both reads.
TEST(ShippedRegisterTemplates, ReadWithAndWithoutLists) {
    for (const char* lang : {"fi", "en"}) {
        const QString file =
            Q(std::string(VX_SOURCE_DIR "/schematool/templates/ModbusRegisters_") + lang + ".xml");
        TXmlCreator creator(
            Q(std::string(VX_SOURCE_DIR "/schematool/templates/Strings_") + lang + ".ini"));
        const auto all = creator.ReadModbusDescription(file, nullptr);
        ASSERT_TRUE(all) << lang;
        ASSERT_EQ(all->size(), 11u);
        EXPECT_EQ((*all)[3].registers.size(), 19u);
        EXPECT_EQ((*all)[4].registers[1].index, "500 bit1");
        EXPECT_EQ((*all)[9].registers.size(), 46u);

        TPointLists l;
        for (int n = 1; n <= 8; ++n)
            l.analogInputs.push_back(Point(n, "M"));
        l.busMeasurements.resize(2);
        l.busMeasurements[0].point = Point(20, "B20");
        l.busMeasurements[1].point = Point(9, "B9");
        l.busMeasurements[1].nvIndex = 62;
        TAlarm a;
        a.point = Point(20, "Väylä", "B20F27");
        a.alarmFunction = "F01";
        l.alarms = {a};
        const auto used = creator.ReadModbusDescription(file, &l);
        ASSERT_TRUE(used) << lang;
        EXPECT_EQ((*used)[2].registers.size(), 8u);
        EXPECT_EQ((*used)[3].registers[1].index, "324 bit0");
        // One alarm gives three rows: two that come first without an alarm of their own, then the
        // alarm, whose text is in the language of the strings file.
        ASSERT_EQ((*used)[9].registers.size(), 3u);
        EXPECT_EQ((*used)[9].registers[2].name, std::string(lang) == "fi"
                                                    ? U("Kosketinhälytys, Väylä")
                                                    : U("Contact alarm, Väylä"));
    }
}

} // namespace
