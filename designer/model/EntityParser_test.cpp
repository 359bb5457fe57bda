/*
 * Checks how TkTable turns one line of entity text into names, a tree of nodes and usage entries
 * in a Tables object. The corpus test feeds table rows through ParseEntityLine, then flattens the
 * model and the tables into strings with the two printing helpers and compares them with the row.
 * The remaining tests parse without tables and look at the split names, the node texts, the state
 * left by a refused line and the number reader. Parsing has to come first, since the getters
 * report what the last call left in the model.
 */
#include "designer/model/TkTable.h"

#include "designer/model/TestPrinting.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QStringList>

namespace {

// The literals hold UTF-8, where a letter such as ä takes two bytes; decoding them makes it one
// QChar, so comparisons and lengths match the parsed text.
QString u(const char* text) {
    return QString::fromUtf8(text);
}

// Each node as code:kind,type,number,parent, in list order.
QString describe(const TkTable& model) {
    QStringList parts;
    for (const PISTE& n : model.nodes()) {
        // The parent is a one-based position in the list and 0 marks a root, so "M1F01:M,1,1,1"
        // hangs under the first node. Tokens without a function code, such as D1, print type 0.
        parts << QStringLiteral("%1:%2,%3,%4,%5")
                     .arg(n.code, QString(n.kind))
                     .arg(n.type)
                     .arg(n.number)
                     .arg(n.parentId);
    }
    return parts.join(QStringLiteral(" | "));
}

// Usage of points written as kind and number, e.g. "R1=21 M1=1".
QString usages(Tables& tables, const QString& points) {
    QStringList parts;
    for (const QString& p : points.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // The first character picks the kind and the rest is the number: "M228" looks up M, 228.
        const Tables::PointRef ref = tables.point(p[0], p.mid(1).toInt());
        // A point that the tables do not have prints as "?", so a wrong row shows up as a text
        // mismatch and the empty reference is not dereferenced.
        parts << p + QLatin1Char('=') + (ref ? QString::number(*ref.usage) : QStringLiteral("?"));
    }
    return parts.join(QLatin1Char(' '));
}

struct Case {
    const char* line;
    // The expected return value of ParseEntityLine.
    bool ok;
    // Filled for refused lines too: the nodes added before the failing token stay in the model.
    const char* nodes;
    const char* usage; // points and the usage committed
};

// The parent depends on the function code as well as the order: M1F01 goes under R1F21 in VO-01
// but becomes a root after R1F01 in VO-14. Usage is written when the whole line is accepted, so
// VO-09 keeps two nodes yet leaves R1 and M1 at 0. Function codes may go up to 2147483647, the
// largest int (VO-35), while a longer number is refused (VO-34).
const Case kCorpus[] = {
    {"VO-01 Lämmitys = R1F21M1F01", true, "R1F21:R,21,1,0 | M1F01:M,1,1,1", "R1=21 M1=1"},
    {"(#)VO-03 Hälytyskello = Q1F03", true, "Q1F03:Q,3,1,0", "Q1=3"},
    {"VO-04 Kastepiste = CF70M1F20M2F21Y1F28", true,
     "CF70:C,70,1,0 | M1F20:M,20,1,1 | M2F21:M,21,2,1 | Y1F28:Y,28,1,1", "C1=70 M1=20 M2=21 Y1=28"},
    {"VO-13 X = R1F01M1F41", true, "R1F01:R,1,1,0 | M1F41:M,41,1,1", "R1=1 M1=41"},
    {"VO-14 X = R1F01M1F01", true, "R1F01:R,1,1,0 | M1F01:M,1,1,0", "R1=1 M1=1"},
    {"VO-20 X = M1F60A1F01M2F61D1", true,
     "M1F60:M,60,1,0 | A1F01:A,1,1,1 | M2F61:M,61,2,2 | D1:D,0,1,3", "M1=60 M2=61 D1=0"},
    {"VO-05 X = R1", false, "", "R1=0"},
    {"VO-06 X = R1F29Z", true, "R1F29:R,29,1,0", "R1=29"},
    {"VO-07 R1F29", true, "R1F29:R,29,1,0", "R1=29"},
    {"VO-08 X = R1F21 M1F01", true, "R1F21:R,21,1,0 | M1F01:M,1,1,1", "R1=21 M1=1"},
    {"VO-09 X = R1F21M1F01 M2F01", false, "R1F21:R,21,1,0 | M1F01:M,1,1,1", "R1=0 M1=0"},
    {"VO-10 X = CF01R2M1F01", true, "CF01:C,1,1,0 | R2M1F01:M,1,1,0", "R2=0 M1=1"},
    {"VO-11 X = CF14M1234F01", false, "CF14:C,14,1,0", "M1=0"},
    {"VO-12 X = CF14M228F01B247F04", true, "CF14:C,14,1,0 | M228F01:M,1,228,1 | B247F04:B,4,247,1",
     "M228=1 B247=4"},
    // Trailing zero character of a device answer, lower-case letters, blanks around '='.
    {"VO-15 X=r1f21m1f01\x01", true, "R1F21:R,21,1,0 | M1F01:M,1,1,1", "R1=21 M1=1"},
    {"VO-16 X = R1F01D1R2", true, "R1F01:R,1,1,0 | D1:D,0,1,1 | R2:R,0,2,1", "R1=1 D1=0 R2=0"},
    // The indication of the relay itself does not free it.
    {"VO-17 X = R1F01R1", true, "R1F01:R,1,1,0 | R1:R,0,1,1", "R1=1"},
    {"VO-18 X = R1F21Q1F01M1F01", true, "R1F21:R,21,1,0 | Q1F01:Q,1,1,1 | M1F01:M,1,1,1",
     "R1=21 Q1=1 M1=1"},
    // Two lock inputs hang under the relay control, a third becomes a root.
    {"VO-19 X = R1F21M1F70M2F71M3F72", true,
     "R1F21:R,21,1,0 | M1F70:M,70,1,1 | M2F71:M,71,2,1 | M3F72:M,72,3,0", "M3=72"},
    {"VO-21 X = CF01Y1F28M1F04", true, "CF01:C,1,1,0 | Y1F28:Y,28,1,1 | M1F04:M,4,1,1",
     "Y1=28 M1=4"},
    {"VO-22 X = CF01M1F04Y1F28", false, "CF01:C,1,1,0 | M1F04:M,4,1,1", "M1=0"},
    {"VO-23 X = R1F21O1F01", true, "R1F21:R,21,1,0 | O1F01:O,1,1,1", "O1=1"},
    {"VO-24 X = CF06M1F80A1F05Q1F01", true,
     "CF06:C,6,1,0 | M1F80:M,80,1,1 | A1F05:A,5,1,1 | Q1F01:Q,1,1,1", "M1=80 Q1=1"},
    {"VO-25 X = CF40M1F28R1F01", true, "CF40:C,40,1,0 | M1F28:M,28,1,1 | R1F01:R,1,1,1",
     "R1=1 M1=28"},
    {"VO-26 X = R1F24M1F41M2F43R2F25", true,
     "R1F24:R,24,1,0 | M1F41:M,41,1,1 | M2F43:M,43,2,1 | R2F25:R,25,2,0", "R1=24 R2=25"},
    {"VO-27 X = M1F60A1F01Q1F03", true, "M1F60:M,60,1,0 | A1F01:A,1,1,1 | Q1F03:Q,3,1,0", "Q1=3"},
    {"VO-28 X = X1F01", false, "", ""},
    {"VO-29 X = R1F21B1F04", true, "R1F21:R,21,1,0 | B1F04:B,4,1,1", "B1=4"},
    // Point numbers outside their arrays are refused.
    {"VO-30 X = R1F21M0F01", false, "R1F21:R,21,1,0", "R1=0"},
    {"VO-31 X = R186F01", false, "", ""},
    {"VO-32 X = R1F01D9", false, "R1F01:R,1,1,0", "R1=0"},
    {"VO-33 X = Q10F01", false, "", ""},
    {"VO-34 X = R1F21M1F99999999999", false, "R1F21:R,21,1,0", "R1=0"},
    // An acknowledgement-like input with no alarm before it is an ordinary measurement.
    {"VO-36 X = R1F22Q1F02M1F61B1F04", true,
     "R1F22:R,22,1,0 | Q1F02:Q,2,1,1 | M1F61:M,61,1,1 | B1F04:B,4,1,1", "M1=61 B1=4"},
    // After a block's relay and its indications the next measurement returns to the block.
    {"VO-37 X = CF42R1F01D1M1F28", true,
     "CF42:C,42,1,0 | R1F01:R,1,1,1 | D1:D,0,1,2 | M1F28:M,28,1,1", "R1=1 M1=28"},
    {"VO-40 X = CF42R1F01R2M1F28", true,
     "CF42:C,42,1,0 | R1F01:R,1,1,1 | R2:R,0,2,2 | M1F28:M,28,1,1", "R2=0 M1=28"},
    // Indications and alarms of block inputs and of program points under a relay.
    {"VO-38 X = CF01M1F41R2", true, "CF01:C,1,1,0 | M1F41:M,41,1,1 | R2:R,0,2,2", "M1=41 R2=0"},
    {"VO-39 X = R1F01O1F41A0F01", true, "R1F01:R,1,1,0 | O1F41:O,41,1,1 | A0F01:A,1,0,2", "O1=41"},
    // The limit alarm of a counter block after an indication, an output after an alarm.
    {"VO-41 X = CF06M1F80R1A0F05", true,
     "CF06:C,6,1,0 | M1F80:M,80,1,1 | R1:R,0,1,2 | A0F05:A,5,0,1", "M1=80 R1=0"},
    {"VO-42 X = CF40M1F28A0F04Y1F29", true,
     "CF40:C,40,1,0 | M1F28:M,28,1,1 | A0F04:A,4,0,2 | Y1F29:Y,29,1,1", "Y1=29"},
    {"VO-35 X = R1F21M1F2147483647", true, "R1F21:R,21,1,0 | M1F2147483647:M,2147483647,1,1",
     "M1=2147483647"},
};

TEST(EntityParser, Corpus) {
    for (const Case& c : kCorpus) {
        // New tables for each row keep usage from leaking into the next one. They are declared
        // before the model so that they outlive it, as it is given their address.
        Tables tables;
        TkTable model(true, false);
        model.SetTables(&tables);
        QString line = u(c.line);
        // A real zero character would end the C string literal early, so rows write \x01 and it is
        // swapped here.
        line.replace(QChar(1), QChar(0));
        EXPECT_EQ(model.ParseEntityLine(line), c.ok) << c.line;
        EXPECT_EQ(describe(model), u(c.nodes)) << c.line;
        // Stripping the values leaves the points to look up: "R1=21 M1=1" becomes "R1 M1", and
        // usages() puts the actual values back for the comparison.
        const QString points = QString::fromLatin1(c.usage).remove(QRegularExpression("=\\d+"));
        EXPECT_EQ(usages(tables, points), u(c.usage)) << c.line;
    }
}

TEST(EntityParser, SplitsNamesAndMark) {
    TkTable model(true, false);
    ASSERT_TRUE(model.ParseEntityLine(u("VO-01 Lämmitys = R1F21M1F01")));
    EXPECT_EQ(model.shortName(), "VO-01");
    EXPECT_EQ(model.longName(), u("Lämmitys"));
    EXPECT_TRUE(model.prefixMark().isEmpty());
    // Node ids start at 1 in token order, so 1 is R1F21 and 2 is M1F01.
    EXPECT_EQ(model.GetPiste(1).name, "Releohjaus");
    EXPECT_EQ(model.GetPiste(2).name, u("Lämpötilan NTC-mittaus"));

    ASSERT_TRUE(model.ParseEntityLine(u("(#)VO-03 Hälytyskello = Q1F03")));
    EXPECT_EQ(model.prefixMark(), "(#)");
    EXPECT_EQ(model.shortName(), "VO-03");
    EXPECT_EQ(model.longName(), u("Hälytyskello"));
    EXPECT_EQ(model.GetPiste(1).name, u("Hälytysaika"));

    // Without '=' the text after the short name is read as code and the long name is empty. The
    // same model just parsed a marked line, so this also shows that the old mark and long name are
    // cleared.
    ASSERT_TRUE(model.ParseEntityLine(u("VO-07 R1F29")));
    EXPECT_TRUE(model.longName().isEmpty());
    EXPECT_TRUE(model.prefixMark().isEmpty());

    ASSERT_TRUE(model.ParseEntityLine(u("VO-08 =R1F29")));
    EXPECT_TRUE(model.longName().isEmpty());
}

// Counting bytes in place of characters would cut these names in the wrong place. The code part is
// raised to upper case while the names keep theirs.
TEST(EntityParser, NamesWithFinnishLettersKeepTheirLength) {
    TkTable model(true, false);
    ASSERT_TRUE(model.ParseEntityLine(u("ÄÖ-01 Ääniö = r1f01")));
    EXPECT_EQ(model.shortName(), u("ÄÖ-01"));
    EXPECT_EQ(model.longName(), u("Ääniö"));
    EXPECT_EQ(model.GetPiste(1).code, "R1F01");
}

TEST(EntityParser, EarlyFailureClearsTheNamesButKeepsTheNodes) {
    TkTable model(true, false);
    ASSERT_TRUE(model.ParseEntityLine(u("(#)VO-01 Lämmitys = R1F21M1F01")));
    // These lines fail before a node is built, so the two nodes of the good line survive all three
    // rounds. The names are compared only with the old values; what replaces them is left open.
    for (const char* bad : {"VO-1", "(#)", "VO-02 X = R"}) {
        EXPECT_FALSE(model.ParseEntityLine(u(bad))) << bad;
        EXPECT_EQ(model.count(), 2) << bad;
        EXPECT_NE(model.shortName(), "VO-01") << bad;
        EXPECT_NE(model.longName(), u("Lämmitys")) << bad;
        EXPECT_TRUE(model.prefixMark().isEmpty()) << bad;
    }
}

// Y1F28 and O2F05 are nodes 2 and 3 under the block. The O point's text is a measurement text with
// "Ohj.piste" in front.
TEST(EntityParser, OutputPointsUnderARootTakeOutputTexts) {
    TkTable model(true, false);
    ASSERT_TRUE(model.ParseEntityLine(u("VO-21 X = CF01Y1F28O2F05")));
    EXPECT_EQ(model.GetPiste(2).name, u("Jännitelähtö 0-10V"));
    EXPECT_EQ(model.GetPiste(3).name, u("Ohj.piste Huonelämpötilan NTC-mittaus"));
}

// The number after the first occurrence of the token is returned, and consumed is the index just
// past its digits: in M1F01R2F29, "R" sits at 5 and its digit at 6, giving 2 and 7. For "C" the F
// is skipped, so CF14 gives 14. A missing token or missing digits give -1 and 1; an overflowing
// number gives -1 but still consumes its digits, 12 characters in the last case.
TEST(EntityParser, ReadTokenNumber) {
    struct NumberCase {
        const char* code;
        const char* token;
        int value;
        int consumed;
    };
    const NumberCase cases[] = {
        {"M1F01R2F29", "F", 1, 5}, {"M1F01R2F29", "R", 2, 7}, {"CF14", "C", 14, 4},
        {"R1", "R", 1, 2},         {"R1", "F", -1, 1},        {"M1F", "F", -1, 1},
        {"MXY", "M", -1, 1},       {"D12A", "D", 12, 3},      {"M99999999999", "M", -1, 12},
    };
    for (const NumberCase& c : cases) {
        // No case expects -5, so a call that leaves the output untouched fails the check.
        int consumed = -5;
        EXPECT_EQ(TkTable::ReadTokenNumber(c.code, c.token, consumed), c.value) << c.code;
        EXPECT_EQ(consumed, c.consumed) << c.code << " " << c.token;
    }
}

} // namespace
