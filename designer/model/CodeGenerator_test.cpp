/*
 * Checks how TkTable writes its node tree back as an entity line, and what edits, renames and
 * removals leave in the tree and the point tables. A typical test parses a line, changes nodes and
 * compares the new text, ids, parents and table entries. A regenerated line is parsed again at
 * once, so ids run from 1 in text order and an id used in a later step refers to the newest line.
 * The fixture binds one set of tables to the model, so usages and names can be read there
 * directly.
 */
#include "designer/model/TkTable.h"

#include "designer/model/TestPrinting.h"

#include <gtest/gtest.h>

namespace {

QString u(const char* text) {
    return QString::fromUtf8(text);
}

// Builds a node for AddPiste, which lets a test choose ids that are out of order. The number can
// stay 1 even for M2F41, because writing uses only the code text and the reparse reads the number
// from it.
PISTE node(int id, char kind, int type, int parent, const char* code) {
    PISTE n;
    n.id = id;
    n.kind = QLatin1Char(kind);
    n.type = type;
    n.number = 1;
    n.parentId = parent;
    n.code = QString::fromLatin1(code);
    return n;
}

class CodeGenerator : public ::testing::Test {
protected:
    // Declared before the model, which keeps a pointer to it.
    Tables tables;
    TkTable model{true, false};

    void SetUp() override { model.SetTables(&tables); }
    // A failed ASSERT leaves only this helper, so the test body goes on after a line that did not
    // parse.
    void parse(const char* line) { ASSERT_TRUE(model.ParseEntityLine(u(line))) << line; }
    // Parent 0 makes the fragment a root. An empty result means that the edit was refused.
    QString add(int parent, const char* fragment) {
        return model.GenerateEntityCode(parent, u(fragment), u("x"));
    }
};

TEST_F(CodeGenerator, RelayControlWritesLockInputsAfterTheOtherMeasurements) {
    parse("VO-01 X = R1F21");
    EXPECT_EQ(add(1, "M1F04"), "VO-01 X = R1F21M1F04");
    EXPECT_EQ(add(1, "M2F70"), "VO-01 X = R1F21M1F04M2F70");
    // F04 lies outside the lock range 70-73, so B3 goes into the group before M2F70 although it
    // was added later.
    EXPECT_EQ(add(1, "B3F04"), "VO-01 X = R1F21M1F04B3F04M2F70");
    ASSERT_EQ(model.count(), 4);
    for (int i = 0; i < 4; ++i) {
        // The reparse renumbers: M2F70 had id 3 after the previous step and has 4 now that B3
        // stands before it.
        EXPECT_EQ(model.nodes()[i].id, i + 1);
        EXPECT_EQ(model.nodes()[i].parentId, i == 0 ? 0 : 1);
        EXPECT_EQ(model.nodes()[i].selected, 0);
    }
    EXPECT_EQ(tables.b[2].usage, 4);
    EXPECT_EQ(tables.measure[1].usage, 70);
}

TEST_F(CodeGenerator, BlocksWriteTheirChildrenInIdOrder) {
    parse("VO-01 X = CF14");
    // Stored as 3, 2, 4 but written by id, so M1 comes before M2. The alarm is dropped, since
    // among the id-order blocks only block 6 writes alarms of its own.
    model.AddPiste(node(3, 'M', 41, 1, "M2F41"));
    model.AddPiste(node(2, 'M', 41, 1, "M1F41"));
    model.AddPiste(node(4, 'A', 1, 1, "A1F01"));
    EXPECT_EQ(model.GenerateEntityCode(-1, QString(), QString()), "VO-01 X = CF14M1F41M2F41");
    EXPECT_EQ(model.count(), 3);

    parse("VO-02 X = CF06");
    model.AddPiste(node(4, 'M', 80, 1, "M2F80"));
    model.AddPiste(node(3, 'A', 5, 1, "A1F05"));
    model.AddPiste(node(2, 'M', 80, 1, "M1F80"));
    // Here the alarm keeps its place between the inputs, and the reparse hangs it on the block,
    // not on M1.
    EXPECT_EQ(model.GenerateEntityCode(-1, QString(), QString()), "VO-02 X = CF06M1F80A1F05M2F80");
    EXPECT_EQ(model.count(), 4);
    EXPECT_EQ(model.GetPiste(3).kind, QLatin1Char('A'));
    EXPECT_EQ(model.GetPiste(3).parentId, 1);
}

TEST_F(CodeGenerator, AlarmGoesAfterIndicationsOfItsMeasurement) {
    parse("VO-01 X = M1F01D1");
    EXPECT_EQ(add(1, "A11F04"), "VO-01 X = M1F01D1A11F04");
    EXPECT_EQ(model.GetPiste(3).code, "A11F04");
    EXPECT_EQ(model.GetPiste(3).parentId, 1);
    EXPECT_EQ(model.GetPiste(3).type, 4);
}

TEST_F(CodeGenerator, KindsTheParentDoesNotNameAreDropped) {
    parse("VO-01 X = Y1F01");
    // The rule for a root Y has no alarm group, so A11 is never written. The shorter line still
    // parses, so the call succeeds and the new node is simply gone.
    EXPECT_EQ(add(1, "A11F04"), "VO-01 X = Y1F01");
    EXPECT_EQ(model.count(), 1);
}

TEST_F(CodeGenerator, NewRootGoesAfterTheExistingRoots) {
    parse("VO-01 X = R1F01D1");
    // As a child of R1 the Q would have been written before D1; as a root it follows the whole
    // relay.
    EXPECT_EQ(add(0, "Q1F03"), "VO-01 X = R1F01D1Q1F03");
    EXPECT_EQ(model.GetPiste(3).parentId, 0);
}

TEST_F(CodeGenerator, SecondRelayFunctionIsWrittenAfterItsRelaysPoints) {
    parse("VO-01 X = R1F22M1F04M2F44");
    // The F in R2F23 puts it in the last relay group, while R3 below has none and goes in front of
    // the measurements.
    EXPECT_EQ(add(1, "R2F23"), "VO-01 X = R1F22M1F04M2F44R2F23");
    EXPECT_EQ(model.GetPiste(2).parentId, 1);
    EXPECT_EQ(model.GetPiste(3).parentId, 1);
    EXPECT_EQ(model.GetPiste(4).parentId, 0);                    // a root of its own
    EXPECT_EQ(add(1, "R3"), "VO-01 X = R1F22R3M1F04M2F44R2F23"); // an indication stays in front
    EXPECT_EQ(model.GetPiste(2).parentId, 1);
}

TEST_F(CodeGenerator, BlockPointsKeepTheirIndicationsAndAlarms) {
    parse("VO-01 X = CF04");
    EXPECT_EQ(add(1, "R1F01"), "VO-01 X = CF04R1F01"); // the limiter takes a relay
    parse("VO-02 X = CF10O1F24");
    EXPECT_EQ(add(2, "A0F04"), "VO-02 X = CF10O1F24A0F04");
    EXPECT_EQ(model.GetPiste(3).parentId, 2);
    // D1 is added after the alarm but written before it, because a program point inside a block
    // still writes its R, D and A groups in that order. The reparse then gives D1 id 3.
    EXPECT_EQ(add(2, "D1"), "VO-02 X = CF10O1F24D1A0F04");
    EXPECT_EQ(model.GetPiste(3).kind, QLatin1Char('D'));
    EXPECT_EQ(model.GetPiste(3).parentId, 2);
}

TEST_F(CodeGenerator, ShortFragmentChangesNothing) {
    parse("VO-01 X = R1F01");
    // The mark shows that nothing was regenerated: writing the code clears and reuses it, but a
    // fragment under two characters returns before that.
    model.SelectPiste(1);
    EXPECT_TRUE(add(1, "R").isEmpty());
    ASSERT_EQ(model.count(), 1);
    EXPECT_EQ(model.nodes()[0].selected, 1);
}

TEST_F(CodeGenerator, FailedReparseRestoresTheEntity) {
    parse("VO-01 Lämpö = R1F21M1F01M2F70");
    const std::vector<PISTE> before = model.nodes();
    const Tables tablesBefore = tables;
    for (const char* fragment : {"M0F01", "M229F01", "Z1"}) {
        // Z1 has to be a root: under R1 no group names its kind, so it would be dropped and the
        // line would parse.
        EXPECT_TRUE(add(fragment[0] == 'Z' ? 0 : 1, fragment).isEmpty()) << fragment;
        EXPECT_EQ(model.nodes(), before) << fragment;
        EXPECT_EQ(model.shortName(), "VO-01");
        EXPECT_EQ(model.longName(), u("Lämpö"));
    }
    // The snapshot holds the nodes and the entity's names but not the tables, so a failed parse
    // must itself leave the usages alone.
    for (int i = 0; i < Tables::kMeasureCount; ++i) {
        EXPECT_EQ(tables.measure[i].usage, tablesBefore.measure[i].usage);
    }
    // Still usable afterwards.
    EXPECT_EQ(add(1, "D2"), u("VO-01 Lämpö = R1F21D2M1F01M2F70"));
}

TEST_F(CodeGenerator, RegeneratingAGeneratedLineGivesItBack) {
    // Each line already stands in writing order. Block 1 in VO-05 writes by groups, Y before M,
    // while block 40 in VO-10 goes by id and keeps M1 before Y1.
    const char* lines[] = {
        "VO-01 X = R1F21M1F04B3F04M2F70",
        "VO-02 Lämmitys = R1F21Q1F01D2M1F01",
        "VO-03 X = R1F22R2F23Q2F02D1M1F04M2F44M3F45",
        "VO-04 X = CF70M1F20M2F21Y1F28",
        "VO-05 X = CF01Y1F28M1F04M2F05",
        "VO-06 X = M1F60A1F01M2F61D1",
        "VO-07 X = R1F24M1F41M2F43R2F25",
        "VO-08 X = CF06M1F80A1F05M2F80Q1F01M3F64",
        "VO-09 X = R1F01D1Q1F03",
        "VO-10 X = CF40M1F28Y1F28Y2F29M2F65R1F01",
        "VO-11 X = R1F30M1F41M2F70R2F31M3F71",
        "VO-12 X = M1F41D1A2F01",
    };
    for (const char* line : lines) {
        TkTable m(true, false);
        ASSERT_TRUE(m.ParseEntityLine(u(line))) << line;
        const int count = m.count();
        // Parent -1 adds no node and only regenerates; no tables are bound to this model.
        EXPECT_EQ(m.GenerateEntityCode(-1, QString(), QString()), u(line));
        EXPECT_EQ(m.count(), count) << line;
    }
}

TEST_F(CodeGenerator, UpdatePisteReplacesTheNodeAndRegenerates) {
    parse("VO-01 X = R1F21M1F01");
    PISTE changed = model.GetPiste(2);
    // Only the code and type are changed; number 4 comes from the reparse of M4F05.
    changed.code = "M4F05";
    changed.type = 5;
    EXPECT_TRUE(model.UpdatePiste(changed));
    EXPECT_EQ(model.GetPiste(2).code, "M4F05");
    EXPECT_EQ(model.GetPiste(2).number, 4);
    EXPECT_EQ(tables.measure[3].usage, 5);

    PISTE absent = changed;
    absent.id = 9;
    EXPECT_FALSE(model.UpdatePiste(absent));
    EXPECT_EQ(model.count(), 2);

    PISTE broken = model.GetPiste(2);
    broken.code = "M0F05";
    // The node is overwritten before the reparse fails, so the old code is back only because the
    // snapshot was taken first.
    EXPECT_FALSE(model.UpdatePiste(broken));
    EXPECT_EQ(model.GetPiste(2).code, "M4F05");
}

TEST_F(CodeGenerator, SetPisteNameRenamesNodeAndPoint) {
    parse("VO-01 X = R1F21Q1F01M2F01D3");
    model.SetPisteName(3, u("Menovesi"));
    EXPECT_EQ(model.GetPiste(3).name, u("Menovesi"));
    EXPECT_EQ(tables.measure[1].name, u("Menovesi"));
    model.SetPisteName(4, u("Häly"));
    EXPECT_EQ(tables.led[2].name, u("Häly"));
    // Time programs and alarms refuse a new name, so both the node and its table entry keep the
    // old one.
    model.SetPisteName(2, u("Aika"));
    EXPECT_EQ(model.GetPiste(2).name, "Aikaohjaus, 1-teho");
    EXPECT_EQ(tables.timeprogram[0].name, "Aikaohjaus, 1-teho");
    model.SetPisteName(9, u("Ei"));

    // The copy shares id 3 but has number 500. If the lookup picked it, the entry of M2 would keep
    // its earlier name.
    PISTE far = model.GetPiste(3);
    far.number = 500;
    model.AddPiste(far);
    model.SetPisteName(3, u("Kaukana")); // the first node with id 3 is the real one
    EXPECT_EQ(tables.measure[1].name, u("Kaukana"));
}

TEST_F(CodeGenerator, CopyTablesRemovesLaterBlockInputsAndDescendants) {
    parse("VO-01 X = CF14M1F41D1M2F41D2M3F41");
    ASSERT_EQ(model.count(), 6);
    ASSERT_EQ(model.GetPiste(2).parentId, 1);
    ASSERT_EQ(model.GetPiste(3).parentId, 2);
    Tables source;
    // Ids are block 1, M1 2, D1 3, M2 4, D2 5, M3 6. Removing 4 takes the later sibling 6, then 5
    // through its parent. The empty source wipes the tables first, and only the remaining nodes
    // fill their entries again.
    model.CopyTables(4, &source); // the second input: it, its LED and the third input go
    ASSERT_EQ(model.count(), 3);
    EXPECT_EQ(model.nodes()[0].id, 1);
    EXPECT_EQ(model.nodes()[1].id, 2);
    EXPECT_EQ(model.nodes()[2].id, 3);
    EXPECT_EQ(tables.measure[0].usage, 41);
    EXPECT_EQ(tables.measure[1].usage, 0);
    EXPECT_EQ(tables.measure[2].usage, 0);
    EXPECT_TRUE(tables.led[1].name.isEmpty());

    // The block has no parent, so no siblings go with it; its descendants are removed level by
    // level until none is left.
    model.CopyTables(1, &source);
    EXPECT_EQ(model.count(), 0);
}

TEST_F(CodeGenerator, CopyTablesWithIdZeroRefreshesOnlyUnnamedEntries) {
    parse("VO-01 X = R1F21Q1F01M2F01");
    Tables source;
    source.measure[1].name = "Oma";
    source.measure[1].usage = 7;
    source.relay[3].name = "Muu";
    // No node has id 0, so nothing is removed. M2 is already named in the source and keeps usage 7
    // instead of getting 1 from F01, while the unnamed R1 takes its name and usage from the node.
    model.CopyTables(0, &source);
    EXPECT_EQ(model.count(), 3);
    EXPECT_EQ(tables.measure[1].name, "Oma");
    EXPECT_EQ(tables.measure[1].usage, 7);
    EXPECT_EQ(tables.relay[0].name, "Releohjaus");
    EXPECT_EQ(tables.relay[0].usage, 21);
    EXPECT_EQ(tables.relay[3].name, "Muu");
    EXPECT_EQ(tables.timeprogram[0].name, "Aikaohjaus, 1-teho");
    EXPECT_EQ(tables.timeprogram[0].usage, 0); // time programs get their name only

    model.CopyTables(0, &tables); // copying the bound tables onto themselves keeps them
    EXPECT_EQ(tables.measure[1].name, "Oma");
    EXPECT_EQ(tables.relay[3].name, "Muu");
}

TEST(EntityLine, LongNameMayNotHoldTheSeparator) {
    EXPECT_TRUE(IsValidEntityLongName(u("Lämmitys")));
    EXPECT_FALSE(IsValidEntityLongName(u("A=B")));
    EXPECT_EQ(ComposeEntityLine("VO-01", u("Lämmitys"), "R1F21"), u("VO-01 Lämmitys = R1F21"));
    // The empty line is what makes regeneration give up and restore the entity.
    EXPECT_TRUE(ComposeEntityLine("VO-01", "A=B", "R1F21").isEmpty());
}

} // namespace
