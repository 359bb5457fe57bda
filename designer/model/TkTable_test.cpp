/*
 * Checks the node list and the commit into the point tables. The list tests add hand-made nodes
 * and need no tables. Most commit tests bind a fresh Tables object first and then parse an entity
 * line, since a successful parse commits by itself; the entries are then compared with the nodes.
 * Point numbers count from 1 and table indexes from 0, so M3 is checked at measure[2].
 */
#include "designer/model/TkTable.h"

#include "designer/model/TestPrinting.h"

#include <gtest/gtest.h>

namespace {

QString u(const char* text) {
    return QString::fromUtf8(text);
}

// Builds a node without the parser: name and selected keep their defaults, and the code text is
// stored as given, so it need not agree with the number or type.
PISTE node(int id, char kind, int type, int number, int parent, const char* code) {
    PISTE n;
    n.id = id;
    n.kind = QLatin1Char(kind);
    n.type = type;
    n.number = number;
    n.parentId = parent;
    n.code = QString::fromLatin1(code);
    return n;
}

TEST(TkTable, NewModelIsEmpty) {
    TkTable model(true, false);
    EXPECT_EQ(model.count(), 0);
    EXPECT_EQ(model.version(), 0);
    EXPECT_TRUE(model.showVirtual());
    EXPECT_FALSE(model.longNameForOutputs());
    EXPECT_EQ(model.tables(), nullptr);
    EXPECT_TRUE(model.shortName().isEmpty() && model.longName().isEmpty());
    EXPECT_TRUE(model.prefixMark().isEmpty());
}

TEST(TkTable, NextFreeIdIsTheSmallestUnusedId) {
    struct Case {
        std::vector<int> ids;
        int expected;
    };
    // The order of the ids does not matter, and an id above the gap is not reached: 3, 2, 1, 5
    // gives 4.
    const Case cases[] = {{{}, 1}, {{1, 2, 3}, 4}, {{1, 3}, 2}, {{2, 1}, 3}, {{3, 2, 1, 5}, 4}};
    for (const Case& c : cases) {
        TkTable model(false, false);
        for (int id : c.ids) {
            model.AddPiste(node(id, 'M', 1, 1, 0, "M1F01"));
        }
        EXPECT_EQ(model.NextFreeId(), c.expected);
    }
}

// Nodes 2 and 4 share parent 1 with a root between them in the list, so the child index has to
// count matching nodes and not list positions.
TEST(TkTable, ChildrenInListOrderAndAbsentResults) {
    TkTable model(false, false);
    model.AddPiste(node(1, 'R', 21, 1, 0, "R1F21"));
    model.AddPiste(node(2, 'M', 1, 1, 1, "M1F01"));
    model.AddPiste(node(3, 'Q', 1, 1, 0, "Q1F01"));
    model.AddPiste(node(4, 'M', 70, 2, 1, "M2F70"));
    EXPECT_EQ(model.count(), 4);
    EXPECT_EQ(model.ChildCount(0), 2);
    EXPECT_EQ(model.ChildCount(1), 2);
    EXPECT_EQ(model.ChildCount(2), 0);
    EXPECT_EQ(model.GetChild(0, 1).id, 3);
    EXPECT_EQ(model.GetChild(1, 0).code, "M1F01");
    EXPECT_EQ(model.GetChild(1, 1).code, "M2F70");
    // Node 1 has two children, at indexes 0 and 1, so index 2 is the first one past the end and
    // gives a default node.
    const PISTE absent = model.GetChild(1, 2);
    EXPECT_EQ(absent.id, -1);
    EXPECT_EQ(absent.kind, QLatin1Char(' '));
    EXPECT_EQ(absent.type, -1);
    EXPECT_TRUE(absent.name.isEmpty() && absent.code.isEmpty());
    EXPECT_EQ(model.GetPiste(4).code, "M2F70");
    EXPECT_EQ(model.GetPiste(9).id, -1);
    EXPECT_EQ(model.GetPiste(9).type, -1);
    EXPECT_EQ(model.GetPisteCode(3), "Q1F01");
    EXPECT_TRUE(model.GetPisteCode(9).isEmpty());
}

TEST(TkTable, SelectPisteSelectsOnlyThatNode) {
    TkTable model(false, false);
    for (int id = 1; id <= 3; ++id) {
        // The three nodes share one code text, so only the id can tell them apart.
        model.AddPiste(node(id, 'M', 1, id, 0, "M1F01"));
    }
    model.SelectPiste(2);
    EXPECT_EQ(model.nodes()[0].selected, 0);
    EXPECT_EQ(model.nodes()[1].selected, 1);
    // An absent id also clears the selection that the call before it made on node 2.
    model.SelectPiste(7);
    for (const PISTE& n : model.nodes()) {
        EXPECT_EQ(n.selected, 0);
    }
}

TEST(TkTable, CommitKeepsTableNamesAndSetsUsage) {
    Tables tables;
    // The name is set before the parse, so the commit finds the entry filled and copies the name
    // to the node instead of the other way.
    tables.measure[2].name = u("Ulkolämpö");
    TkTable model(true, false);
    model.SetTables(&tables);
    ASSERT_TRUE(model.ParseEntityLine(u("VO-01 Lämmitys = CF01M3F01")));
    EXPECT_EQ(tables.measure[2].name, u("Ulkolämpö"));
    EXPECT_EQ(tables.measure[2].usage, 1);
    EXPECT_EQ(model.GetPiste(2).name, u("Ulkolämpö"));
    EXPECT_EQ(tables.c[0].name, "Kompensaattori");
    EXPECT_EQ(tables.c[0].usage, 1);
}

TEST(TkTable, CommitGivesUnnamedOutputsTheLongNameWhenAsked) {
    // R2 and D3 are both outputs with empty entries, so one setting decides both names: the
    // entity's long name, or the name the parser gave the node.
    for (bool longNames : {true, false}) {
        Tables tables;
        TkTable model(true, longNames);
        model.SetTables(&tables);
        ASSERT_TRUE(model.ParseEntityLine(u("VO-01 Valaistus = R2F01D3")));
        const QString expected = longNames ? u("Valaistus") : u("Yleisrele");
        EXPECT_EQ(tables.relay[1].name, expected);
        EXPECT_EQ(model.GetPiste(1).name, expected);
        EXPECT_EQ(tables.relay[1].usage, 1);
        EXPECT_EQ(tables.led[2].name, longNames ? u("Valaistus") : u("LED indikointi"));
        EXPECT_TRUE(tables.relay[0].name.isEmpty());
    }
}

// Unlike a measurement, a block does not keep the name found in its entry: the old text in c[0] is
// replaced although it is not empty.
TEST(TkTable, CommitOfBlocksAlwaysReplacesTheFirstBlockEntry) {
    Tables tables;
    tables.c[0].name = "Vanha";
    TkTable model(true, false);
    model.SetTables(&tables);
    ASSERT_TRUE(model.ParseEntityLine(u("VO-01 X = CF14M1F41M2F41")));
    EXPECT_EQ(tables.c[0].name, "Looginen OR");
    EXPECT_EQ(tables.c[0].usage, 14);
}

TEST(TkTable, IndicationNeverFreesAUsedPoint) {
    Tables tables;
    TkTable model(true, false);
    model.SetTables(&tables);
    ASSERT_TRUE(model.ParseEntityLine(u("VO-01 X = R2F01")));
    // Here R2 only indicates, with type 0, so usage 1 from the first line stays. The unused LED
    // entry takes the type, which is 0 as well.
    ASSERT_TRUE(model.ParseEntityLine(u("VO-02 X = M1F60A1F01R2D1")));
    EXPECT_EQ(tables.relay[1].usage, 1);
    EXPECT_EQ(tables.relay[1].name, "Yleisrele");
    EXPECT_EQ(tables.led[0].usage, 0);
    // A later function still takes the point over.
    ASSERT_TRUE(model.ParseEntityLine(u("VO-03 X = R2F21")));
    EXPECT_EQ(tables.relay[1].usage, 21);
}

TEST(TkTable, CommitOfAlarmsAndOutOfRangeNodesChangesNothing) {
    Tables tables;
    TkTable model(true, false);
    model.SetTables(&tables);
    // These nodes are added directly because the parser refuses numbers outside the point arrays.
    // An alarm has no table entry, and the other three numbers lie below or above their arrays.
    model.AddPiste(node(1, 'A', 1, 3, 0, "A3F01"));
    model.AddPiste(node(2, 'M', 1, 0, 0, "M0F01"));
    model.AddPiste(node(3, 'R', 1, 186, 0, "R186F01"));
    model.AddPiste(node(4, 'D', 0, 9, 0, "D9"));
    model.CommitNodesToTables();
    for (int i = 0; i < Tables::kMeasureCount; ++i) {
        EXPECT_EQ(tables.measure[i].usage, 0);
    }
    for (int i = 0; i < Tables::kRelayCount; ++i) {
        EXPECT_TRUE(tables.relay[i].name.isEmpty());
    }
    for (int i = 0; i < Tables::kLedCount; ++i) {
        EXPECT_TRUE(tables.led[i].name.isEmpty());
    }
}

// The nodes still get their names from the parser when there is no table to commit to.
TEST(TkTable, ParseWithoutTablesCommitsNothingAndDoesNotCrash) {
    TkTable model(true, false);
    EXPECT_TRUE(model.ParseEntityLine(u("VO-01 X = R1F21M1F01")));
    EXPECT_EQ(model.count(), 2);
    EXPECT_EQ(model.GetPiste(1).name, "Releohjaus");
}

} // namespace
