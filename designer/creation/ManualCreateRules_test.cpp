/*
 * Checks the manual editor's rules without a window, mostly through tables of inputs and expected
 * texts. Node builds single points by hand, while the round-trip test parses whole entity lines
 * and joins the row codes again. The exchange tests share a fixture whose few named or used points
 * are chosen so that each kind of offer rule both takes and refuses something where it can.
 * Expected counts are written as a total less the refused points, so a change in a rule's range or
 * condition shows up there.
 */
#include "designer/creation/ManualCreateRules.h"

#include "designer/model/TestPrinting.h"

#include <gtest/gtest.h>

using namespace designer::manualcreate;

namespace {

QString u(const char* text) {
    return QString::fromUtf8(text);
}

// The id is always 1 and the parent is left at its default, which is enough for rules that look at
// one node; a test with several nodes must set both itself.
PISTE Node(char kind, int number, int type, const char* code, const char* name = "") {
    PISTE n;
    n.id = 1;
    n.kind = QLatin1Char(kind);
    n.number = number;
    n.type = type;
    n.code = QString::fromLatin1(code);
    n.name = u(name);
    return n;
}

// The rows give back the code text they were read from: the line composed from the rows is the
// entity, with no point lost or moved.
TEST(ManualCreateRules, RowsInOrderGiveTheCodeBack) {
    const char* const codes[] = {
        "R1F21M1F01",          "M1F60A1F01M2F61D1",   "R1F21Q1F01M1F01", "R1F21M1F70M2F71M3F72",
        "CF70M1F20M2F21Y1F28", "CF01Y1F28M1F04",      "CF40M1F28R1F01",  "R1F01D1R2",
        "R1F01M1F01",          "CF06M1F80A1F05Q1F01", "M3F01R3F29",      "M1F64A5F01D2R1M4F61",
    };
    // Tables and model are made anew for each code, so points from one line cannot leak into the
    // next.
    for (const char* code : codes) {
        Tables tables;
        TkTable model(false, false);
        model.SetTables(&tables);
        ASSERT_TRUE(model.ParseEntityLine(QStringLiteral("VO-01 X = ") + code)) << code;
        QString composed;
        // Joining in row order tests both halves of the promise: a dropped row shortens the text
        // and a misplaced one reorders it.
        for (const Row& r : RowsOf(model))
            composed += model.GetPisteCode(r.id);
        EXPECT_EQ(composed, QString::fromLatin1(code));
    }
}

TEST(ManualCreateRules, RowsPutChildrenBelowTheirParentAndKeepOrphans) {
    TkTable model(false, false);
    const auto add = [&](int id, int parent) {
        PISTE n = Node('R', id, 1, "R1F01");
        n.id = id;
        n.parentId = parent;
        model.AddPiste(n);
    };
    // Node 1 has the children 3 and 5, and 3 has the child 4. Node 2 is added before them, so
    // plain insertion order would give a different result.
    add(1, 0);
    add(2, 0);
    add(3, 1);
    add(4, 3);
    add(5, 1);
    add(6, 99); // its parent is gone
    std::vector<int> ids, parents;
    for (const Row& r : RowsOf(model)) {
        ids.push_back(r.id);
        parents.push_back(r.parentRow);
    }
    // The walk goes 1, down to 3 and its child 4, back to 5, then to the next top node 2, and last
    // to 6, whose parent 99 was never added.
    EXPECT_EQ(ids, (std::vector<int>{1, 3, 4, 5, 2, 6}));
    // These are row positions, not ids: node 4 stands in row 2 and its parent, node 3, in row 1.
    // Nodes 1, 2 and 6 are top rows with -1.
    EXPECT_EQ(parents, (std::vector<int>{-1, 0, 1, 0, -1, -1}));
}

TEST(ManualCreateRules, RowTexts) {
    struct Case {
        char kind;
        bool top;
        const char* expected;
    };
    // Kinds A and C appear both as top row and as child, since the point is shown for them just in
    // the first place.
    const Case cases[] = {
        {'R', true, "Pumppu  (R3)"},  {'C', true, "Pumppu  (C3)"},  {'A', true, "Pumppu  (A3)"},
        {'R', false, "Pumppu  (R3)"}, {'D', false, "Pumppu  (D3)"}, {'M', false, "Pumppu  (M3)"},
        {'B', false, "Pumppu  (B3)"}, {'Q', false, "Pumppu  (Q3)"}, {'Y', false, "Pumppu  (Y3)"},
        {'O', false, "Pumppu  (O3)"}, {'A', false, "Pumppu"},       {'C', false, "Pumppu"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RowText(Node(c.kind, 3, 1, "", "Pumppu"), c.top), u(c.expected))
            << c.kind << c.top;
    // One blank before the point here, against two in the rows above.
    EXPECT_EQ(RenamedRowText(u("Lämpö"), Node('M', 2, 1, "M2F01")), u("Lämpö (M2)"));
}

TEST(ManualCreateRules, RenameKeepsOrCutsAsTheRowAllows) {
    struct Case {
        char kind;
        const char* typed;
        const char* name; // nullptr: the row keeps its old text
    };
    // The refused cuts sit next to cases that just pass: "ab(c)" loses its group, while "(a)" and
    // "ab()" keep theirs. An empty edit, a blank one and a name that is nothing but a point all
    // leave the row alone, as do kinds A and Q whatever is typed.
    const Case cases[] = {
        {'R', "Pumppu", "Pumppu"},
        {'R', "  Pumppu  ", "Pumppu"},
        {'R', "Pumppu  (R1)", "Pumppu"},
        {'R', "Pumppu (vanha) ", "Pumppu"},
        {'M', "Ulko(M1)", "Ulko"},
        {'R', "ab(c)", "ab"},
        {'R', "(a)", "(a)"},         // ")" before position 4
        {'R', "ab()", "ab()"},       // nothing between the parentheses
        {'R', "a (b) c", "a (b) c"}, // not at the end
        {'R', "(R1)", nullptr},      // nothing left
        {'R', "", nullptr},
        {'R', "   ", nullptr},
        {'A', "Hälytys", nullptr},
        {'Q', "Viikko", nullptr},
        {'D', "Valo", "Valo"},
        {'C', "Lohko (C1)", "Lohko"},
    };
    for (const Case& c : cases) {
        const std::optional<QString> name = RenamedName(QLatin1Char(c.kind), u(c.typed));
        // An absent name and a null expectation are both turned into the same marker text, so one
        // string comparison covers them; no case may therefore expect that text as a real name.
        const QString expected = c.name == nullptr ? QStringLiteral("(kept)") : u(c.name);
        EXPECT_EQ(name.value_or(QStringLiteral("(kept)")), expected) << c.kind << " " << c.typed;
    }
}

TEST(ManualCreateRules, ItemLinesShowTheCodeWithDigitsAsX) {
    std::vector<ListedItem> items;
    ASSERT_TRUE(ReadItemList(u("[Yleisrele<F04>Rele R1<R1>Rele R2<R2>]"
                               "[Mittaus<F61>Mittaustulo M12<M12>]"
                               "[Indikointi<>Led D1<D1>]"
                               "[---------------------------------<>]"
                               "[Lohko<CF14>]"),
                             items));
    ASSERT_EQ(items.size(), 5u);
    EXPECT_EQ(ItemLine(items[0]), u("Yleisrele <RxF04>"));
    EXPECT_EQ(ItemLine(items[1]), u("Mittaus <MxxF61>"));
    EXPECT_EQ(ItemLine(items[2]), u("Indikointi "));
    EXPECT_EQ(ItemLine(items[3]), u("--------------------------------- "));
    EXPECT_EQ(ItemLine(items[4]), u("Lohko <CF14>"));
    // Entries count from 0, so entry 1 is R2 and the item's F04 follows it.
    EXPECT_EQ(AddedFragment(items[0], items[0].entries[1]), u("R2F04"));
    // An item with an empty code adds the bare point.
    EXPECT_EQ(AddedFragment(items[2], items[2].entries[0]), u("D1"));
}

// Names and usage: R1 ours (29), R2 used by another relay control (29), R3 named and free, R4
// used otherwise (21), R5 free; LEDs D1 named; M1 ours (1), M2 free, M3 used otherwise (4), M4
// named and free; Q1 used (1), Q2 used otherwise (3); B1 ours (4), B2 free; O1 named, O2 free.
struct ExchangeFixture : ::testing::Test {
    Tables tables;
    // Array index 0 is point 1, so relay[2] is R3. Points not set here stay unnamed and unused,
    // which is what makes the long runs of candidates.
    void SetUp() override {
        tables.relay[0] = {u("Pumppu"), {}, 29};
        tables.relay[1] = {u("Toinen"), {}, 29};
        tables.relay[2] = {u("Vapaa"), {}, 0};
        tables.relay[3] = {u("Muu"), {}, 21};
        tables.led[0] = {u("Hälytys"), 0};
        tables.measure[0] = {u("Ulko"), {}, 1};
        tables.measure[2] = {u("Paine"), {}, 4};
        tables.measure[3] = {u("Nimetty"), {}, 0};
        tables.timeprogram[0] = {u("Viikko"), 1};
        tables.timeprogram[1] = {u("Kello"), 3};
        tables.b[0] = {u("Väylä"), 4};
        tables.opoint[0] = {u("Ohjelma"), 0};
    }
};

TEST_F(ExchangeFixture, CandidatesByKind) {
    struct Case {
        PISTE node;
        const char* first; // the first candidates, joined by "|"
        int count;
    };
    // R1 with code 29 starts from 184 other relays and loses R3 and R4, both named with another
    // usage, which leaves 182. R5 without a code loses itself and the four named relays, so 180
    // remain. For M2, its own point, M3 and M4 drop out of 228. Q1 gets nothing because an unnamed
    // time program is no candidate unless its usage matches, whereas Q3 finds Q2 with usage 3.
    const Case cases[] = {
        {Node('R', 1, 29, "R1F29"), "R2 Toinen|R5 |R6 ", 184 - 2},
        {Node('R', 5, 0, "R5"), "R6 |R7 |R8 ", 185 - 5},
        {Node('D', 3, 0, "D3"), "D1 Hälytys|D2 |D4 |D5 |D6 |D7 |D8 ", 7},
        {Node('M', 2, 1, "M2F01"), "M1 Ulko|M5 |M6 ", 228 - 3},
        {Node('Q', 1, 1, "Q1F01"), "", 0},
        {Node('Q', 3, 3, "Q3F03"), "Q2 Kello", 1},
        {Node('B', 2, 4, "B2F04"), "B1 Väylä|B3 |B4 ", 19},
        {Node('O', 2, 0, "O2"), "O3 |O4 |O5 ", 13},
        {Node('O', 2, 5, "O2F05"), "O3 |O4 |O5 ", 13},
        {Node('Y', 1, 28, "Y1F28"), "Y2 |Y3 |Y4 ", 159},
        {Node('A', 1, 1, "A1F01"), "", 0},
        {Node('C', 1, 14, "CF14"), "", 0},
    };
    for (const Case& c : cases) {
        const QStringList all = ExchangeCandidates(tables, c.node);
        // Long lists are compared by their first three lines; the count further down covers the
        // rest. An empty expectation splits into one empty text and joins back to an empty one, so
        // it matches an empty list.
        EXPECT_EQ(all.mid(0, 3).join(u'|'), u(c.first).split(u'|').mid(0, 3).join(u'|'))
            << c.node.code.toStdString();
        // The LED list is short enough to be compared whole.
        if (c.node.kind == u'D') {
            EXPECT_EQ(all.join(u'|'), u(c.first));
        }
        EXPECT_EQ(all.size(), c.count) << c.node.code.toStdString();
        // The trailing blank matters: without it the check for R1 would also hit R10.
        const QString own = QString(c.node.kind) + QString::number(c.node.number) + u' ';
        for (const QString& line : all)
            EXPECT_FALSE(line.startsWith(own)) << line.toStdString();
    }
}

TEST(ManualCreateRules, ExchangedCodeKeepsTheFunctionPart) {
    struct Case {
        PISTE node;
        const char* candidate;
        const char* code;
    };
    // The M12 case has a second number in its name, which must not reach the code. The last line
    // has no digits, so the result is empty rather than a code without a point.
    const Case cases[] = {
        {Node('R', 2, 29, "R2F29"), "R5 Pumppu", "R5F29"},
        {Node('D', 3, 0, "D3"), "D5 ", "D5"},
        {Node('M', 2, 61, "M2F61"), "M12 Kuittaus 2", "M12F61"},
        {Node('B', 13, 41, "B13F41"), "B4 ", "B4F41"},
        {Node('R', 2, 29, "R2F29"), "Valitse uusi piste", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExchangedCode(c.node, u(c.candidate)), u(c.code)) << c.candidate;
}

TEST(ManualCreateRules, LongNames) {
    EXPECT_EQ(EntityLongName(u(" A/B/ ")), u("A_B_"));
    EXPECT_EQ(EntityLongName(u("Lämmitys")), u("Lämmitys"));
    EXPECT_EQ(LongNameFromPointName(u("a=b<c>d")), u("abcd"));
    // The cut falls after 20 characters, in the middle of "sen".
    EXPECT_EQ(LongNameFromPointName(u("Mittaustulo M5 ja sen nimi")), u("Mittaustulo M5 ja se"));
    for (const char* c : {"=", "<", ">"})
        EXPECT_TRUE(IsRefusedLongNameChar(u(c)[0]));
    // A slash may be typed, because EntityLongName turns it into an underscore when the name is
    // handed back.
    EXPECT_FALSE(IsRefusedLongNameChar(u'/'));
}

} // namespace
