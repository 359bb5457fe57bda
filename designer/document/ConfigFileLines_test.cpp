/*
 * Checks the line parsers against tables of inputs and expected records, then the kinds of scanned
 * line and the diagram names. For a parser that can refuse its input, the loop first compares
 * whether there is a result and only then its fields. The table texts are UTF-8 literals turned
 * into QString, and the failing input is printed with the mismatch.
 */
#include "designer/document/ConfigFileLines.h"
#include "designer/document/TestPrint.h"

#include <gtest/gtest.h>

using namespace designer;

TEST(ConfigFileLines, DeviceLines) {
    struct Case {
        const char* value;
        bool parses;
        DeviceLine expected;
    };
    // Identifiers of three, four and five characters are all tried, since only four is accepted.
    // "XYZ" shows that the type text is not checked against a list at this stage.
    const Case cases[] = {
        {"(VX-221) AB12 Pumppaamo", true, {"VX-221", "AB12", "Pumppaamo"}},
        {"(VX-221) AB12", true, {"VX-221", "AB12", ""}},
        {"(VX-221) AB12 ", true, {"VX-221", "AB12", ""}},
        {"(XYZ) AB12", true, {"XYZ", "AB12", ""}},
        {"(VX-221)   AB12   Iso pumppu", true, {"VX-221", "AB12", "Iso pumppu"}},
        {"(VX-221) AB1", false, {}},
        {"(VX-221) ABCDE x", false, {}},
        {"(VX-221)", false, {}},
        {"() AB12", false, {}},
        {"VX-221 AB12", false, {}},
        {"", false, {}},
    };
    for (const Case& c : cases) {
        auto line = ParseDeviceLine(QString::fromUtf8(c.value));
        // ASSERT ends the test at the first row whose presence is wrong. Rows that are rightly
        // refused skip the comparison below, because an empty optional must not be dereferenced.
        ASSERT_EQ(line.has_value(), c.parses) << c.value;
        if (line) {
            EXPECT_EQ(*line, c.expected) << c.value;
        }
    }
}

TEST(ConfigFileLines, TransferLines) {
    struct Case {
        const char* line;
        bool parses;
        TransferLine expected;
    };
    // "(0)" and no parentheses at all both give the switch index 0. In "1.21:5:33(7)" a colon
    // stands where the second dot must be, so the line is refused.
    const Case cases[] = {
        {"1.21:5.33(7)", true, {1, 21, 5, 33, 7}},
        {" 1 . 21 : 5 . 33(7)", true, {1, 21, 5, 33, 7}},
        {"255.56:0.19(0)", true, {255, 56, 0, 19, 0}},
        {"1.21:5.33", true, {1, 21, 5, 33, 0}},
        {"1.2x:5.33(7)", false, {}},
        {"1.21:5.x(7)", false, {}},
        {".21:5.33(7)", false, {}},
        {"1.21:5:33(7)", false, {}},
        {"garbage", false, {}},
    };
    for (const Case& c : cases) {
        auto t = ParseTransferLine(QString::fromUtf8(c.line));
        ASSERT_EQ(t.has_value(), c.parses) << c.line;
        if (t) {
            EXPECT_EQ(*t, c.expected) << c.line;
        }
    }
}

TEST(ConfigFileLines, EntityLines) {
    struct Case {
        const char* line;
        bool parses;
        const char* shortName;
        const char* longName;
        const char* code;
    };
    // "VO-0" is one character too short, and the row after it has no '='. The row ending in CR
    // also has a blank before it, so both must go from the code.
    const Case cases[] = {
        {"VO-01 Pumppu 1 = X", true, "VO-01", "Pumppu 1", "X"},
        {"VO-01 Pumppu 1=M1F01R1F29", true, "VO-01", "Pumppu 1", "M1F01R1F29"},
        {"VO-02 L\xc3\xa4mmitys = M1F04Y1F01 \r", true, "VO-02", "L\xc3\xa4mmitys", "M1F04Y1F01"},
        // A long name holding '=' is cut there; the rest joins the code text.
        {"VO-03 a=b = X", true, "VO-03", "a", "b = X"},
        {"VO-04 = X", true, "VO-04", "", "X"},
        {"VO-05 Nimi =", true, "VO-05", "Nimi", ""},
        {"VO-0", false, "", "", ""},
        {"VO-06 Nimi ilman koodia", false, "", "", ""},
    };
    for (const Case& c : cases) {
        auto e = ParseEntityFileLine(QString::fromUtf8(c.line));
        ASSERT_EQ(e.has_value(), c.parses) << c.line;
        if (!e)
            continue;
        EXPECT_EQ(e->mark, '+');
        EXPECT_EQ(e->shortName, QString::fromUtf8(c.shortName)) << c.line;
        EXPECT_EQ(e->longName, QString::fromUtf8(c.longName)) << c.line;
        EXPECT_EQ(e->code, QString::fromUtf8(c.code)) << c.line;
    }
}

TEST(ConfigFileLines, AlarmNumbers) {
    struct Case {
        const char* text;
        const char* name;
        const char* number;
    };
    // The unset number has to be matched as a whole: its '-' characters would stop the backward
    // run of digits and '+' at once and leave the number empty.
    const Case cases[] = {
        {"PALOLAITOS +358---", "PALOLAITOS", "+358---"},
        {"+358---", "", "+358---"},
        {"Huolto 2 +358401234567", "Huolto 2", "+358401234567"},
        {"+358401234567", "", "+358401234567"},
        {"Nimi", "Nimi", ""},
        // A name ending in digits with no number: the digits read as the number.
        {"PALO1", "PALO", "1"},
    };
    for (const Case& c : cases) {
        auto n = SplitAlarmNumber(QString::fromUtf8(c.text));
        ASSERT_TRUE(n.has_value()) << c.text;
        EXPECT_EQ(n->name, QString::fromUtf8(c.name)) << c.text;
        EXPECT_EQ(n->number, QString::fromUtf8(c.number)) << c.text;
    }
    EXPECT_FALSE(SplitAlarmNumber(QString()).has_value());
}

// An empty line is content, and a '[' behind a ';' is still part of the comment.
TEST(ConfigFileLines, OnlyALineStartingWithBracketEndsAScannedSection) {
    EXPECT_EQ(ClassifyScannedLine(QStringLiteral("[NOTE]")), ScannedLine::SectionEnd);
    EXPECT_EQ(ClassifyScannedLine(QStringLiteral("VO-01 Pumppu [2] = X")), ScannedLine::Content);
    EXPECT_EQ(ClassifyScannedLine(QStringLiteral("; [x]")), ScannedLine::Comment);
    EXPECT_EQ(ClassifyScannedLine(QString()), ScannedLine::Content);
}

TEST(ConfigFileLines, DiagramPathReplacesTheExtension) {
    // "a.310.bak" loses only its last extension, and the dot in "/kohteet.x" must be left alone.
    const std::pair<const char*, const char*> cases[] = {
        {"/kohteet/koulu.310", "/kohteet/koulu.drw"}, {"/kohteet/a.310.bak", "/kohteet/a.310.drw"},
        {"/kohteet/kohde", "/kohteet/kohde.drw"},     {"ab", "ab.drw"},
        {"/kohteet.x/kohde", "/kohteet.x/kohde.drw"},
    };
    for (auto [in, out] : cases)
        EXPECT_EQ(DiagramPath(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
}
