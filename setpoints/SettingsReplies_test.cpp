/*
 * Feeds sample replies to the reader functions and compares the whole result. The list tests run
 * NormalizeUnits after the reader, so the expected units are "m/s" and "°C" where the replies
 * carry "m_s" and "C". The table entries bring a name or the reply itself, which a failed
 * comparison prints.
 */
#include "setpoints/SettingsReplies.h"

#include <gtest/gtest.h>

using namespace setpoints;

namespace setpoints {
// GoogleTest finds PrintTo through the namespace of the argument's type, so both overloads stand
// in setpoints; elsewhere they would not be picked.
void PrintTo(const Setting& s, std::ostream* os) {
    *os << "{" << s.Name.toStdString() << "|" << s.Value.toStdString() << "|"
        << s.Unit.toStdString() << "|" << s.Group.toStdString() << "}";
}
void PrintTo(const RelaySetting& r, std::ostream* os) {
    *os << "{" << r.Delay.toStdString() << "|" << r.Invert.toStdString() << "}";
}
} // namespace setpoints

namespace {

const QString degrees = QString::fromUtf8("°C");

Setting Row(const char* name, const char* value, const QString& unit, const char* group = "") {
    return {QString::fromUtf8(name), QString::fromUtf8(value), unit, QString::fromUtf8(group)};
}

struct SettingsCase {
    const char* name;
    QByteArray reply;
    std::vector<Setting> rows;
};

TEST(SettingsReplies, SettingsPartsAsTheControllerWritesThem) {
    // In "TILA=ON / " the last byte, a blank, is dropped, and the blank before the slash still
    // ends the word. In "TILA=ONx" the x is dropped and no blank is left to end it.
    const SettingsCase table[] = {
        {"numbers with units and a word",
         "ASET TK-01: T1=21.5C T10=3 TILA=ON / ",
         {Row("T1", "21.5", degrees), Row("T10", "3", ""), Row("TILA", "ON", "")}},
        {"minus twelve and a half degrees",
         "ASET TK-01: ALA=-12.5C /",
         {Row("ALA", "-12.5", degrees)}},
        {"metres per second", "ASET TK-01: V=2.5m_s /", {Row("V", "2.5", "m/s")}},
        // Equal names only: T1 after T10 stays; a second T1 goes.
        {"T1 after T10 stays",
         "ASET TK-01: T10=3 T1=4 T1=5 /",
         {Row("T10", "3", ""), Row("T1", "4", "")}},
        {"a word last without a blank is not taken",
         "ASET TK-01: T1=2 TILA=ONx",
         {Row("T1", "2", "")}},
        {"a continued part",
         "ASET TK-01: A=1 B=2 ...jatkuu...",
         {Row("A", "1", ""), Row("B", "2", "")}},
        {"another function's reply", "ASET TK-02: A=1 /", {}},
        {"nothing after the equals sign", "ASET TK-01: A= /", {}},
    };
    for (const auto& row : table) {
        std::vector<Setting> rows;
        ReadSettingsPart(row.reply, "TK-01", rows);
        NormalizeUnits(rows);
        EXPECT_EQ(rows, row.rows) << row.name;
    }
}

TEST(SettingsReplies, SettingsStopAtNinetyNineRows) {
    std::vector<Setting> rows;
    for (int part = 0; part < 3; ++part) {
        QByteArray reply = "ASET TK-01: ";
        // The numbers run from 0 to 119 across the parts, as a repeated name would be dropped. The
        // first two parts give 40 rows each, and the third adds 19.
        for (int i = 0; i < 40; ++i)
            reply += "S" + QByteArray::number(part * 40 + i) + "=1 ";
        ReadSettingsPart(reply + "/", "TK-01", rows);
    }
    EXPECT_EQ(rows.size(), 99u);
}

struct MeasurementCase {
    const char* name;
    QByteArray reply;
    // The expected return value: false for the reply without a colon.
    bool goOn;
    std::vector<Setting> rows;
};

TEST(SettingsReplies, MeasurementPartsByChannel) {
    // In the first reply the slash after "50C" ends M1, so YLARAJA still takes M1 and VIIVE takes
    // M2. In "A=1/x" the x is dropped, and the slash right after the number gives an empty unit.
    const MeasurementCase table[] = {
        {"two channels",
         "MITT: M1: ALARAJA=-20C YLARAJA=50C/ M2: VIIVE=5s/ /",
         true,
         {Row("ALARAJA", "-20", degrees, "M1"), Row("YLARAJA", "50", degrees, "M1"),
          Row("VIIVE", "5", "s", "M2")}},
        {"a continued part",
         "MITT: ...jatkuu... M3: RAJA=7C/ /",
         true,
         {Row("RAJA", "7", degrees, "M3")}},
        {"a value without a unit ends the reply",
         "MITT: M1: A=1/x",
         true,
         {Row("A", "1", "", "M1")}},
        {"no colon stops the reading", "Ei mittauksia", false, {}},
    };
    for (const auto& row : table) {
        std::vector<Setting> rows;
        EXPECT_EQ(ReadMeasurementsPart(row.reply, rows), row.goOn) << row.name;
        NormalizeUnits(rows);
        EXPECT_EQ(rows, row.rows) << row.name;
    }
}

TEST(SettingsReplies, RelaysTakeTheirDigitsAndKeepWhatIsMissing) {
    Relays relays{};
    // R2's part of the reply has no INVERTOINTI=, so this preset must survive. It would become 0
    // if the reader ran on into R3.
    relays[1].Invert = "1";
    ReadRelaysPart("MITT R: R1 : P\xC4\xC4ST\xD6HID=12 INVERTOINTI=1/ R2 : P\xC4\xC4ST\xD6HID=30/ "
                   "R3 : INVERTOINTI=0/ R4 : P\xC4\xC4ST\xD6HID=0 INVERTOINTI=x/ / ",
                   relays);
    EXPECT_EQ(relays[0], (RelaySetting{"12", "1"}));
    EXPECT_EQ(relays[1], (RelaySetting{"30", "1"})) << "no INVERTOINTI= keeps the old one";
    EXPECT_EQ(relays[2], (RelaySetting{"", "0"}));
    EXPECT_EQ(relays[3], (RelaySetting{"0", "0"})) << "no digits read as 0";
    // The reply does not name R5, so its fields stay empty.
    EXPECT_EQ(relays[4], RelaySetting{});
}

TEST(SettingsReplies, OwnerTextOrItsDefault) {
    // Three ways lead to the default: no "PAR" at the start, the bare "PAR" of three bytes, and a
    // reply equal to the command.
    const struct {
        QByteArray reply;
        QString text;
    } table[] = {
        {"PAR As Oy Koivu", "As Oy Koivu"},
        {"PAR   Katu 3", "Katu 3"},
        {"Yhteysvirhe", "Omistaja"},
        {"PAR RD 10", "Omistaja"}, // the command echoed
        {"PAR", "Omistaja"},
        {"Virhe!", "Omistaja"},
    };
    for (const auto& row : table)
        EXPECT_EQ(OwnerText(row.reply, "PAR RD 10", "Omistaja"), row.text) << row.reply.constData();
}

} // namespace
