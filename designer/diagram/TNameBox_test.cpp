/*
 * Checks the terminal box's defaults, line splitting and stored record, then the placing, hit test
 * and record of TSymbol. Tables of cases drive the loops, whose messages name the failing row. The
 * record tests write through DiagramWriter and read the bytes back through DiagramReader, so field
 * order is tested together with the values.
 */
#include "designer/diagram/DiagramStream.h"
#include "designer/diagram/TNameBox.h"
#include "designer/diagram/TSymbol.h"

#include "designer/model/TestPrinting.h"

#include <gtest/gtest.h>

namespace {

using designer::TNameBox;
using designer::TSymbol;

QString u(const char* text) {
    return QString::fromUtf8(text);
}

struct DefaultsCase {
    const char* id;
    // What the constructor is given; twoWire below is what the box must hold afterwards.
    bool twoWireAsked;
    bool twoWire;
    const char* cable;
};

const DefaultsCase kDefaults[] = {
    {"M1", true, true, "KLM 2 x 0,8"},  {"M4", false, false, "KLM 4 x 0,8"},
    {"Y1", true, false, "KLM 4 x 0,8"}, {"Y2", false, false, "KLM 4 x 0,8"},
    {"R1", true, true, "MMJ 2 x 1,5"},  {"R6", false, false, "MMJ 2 x 1,5"},
};

TEST(NameBoxDefaults, OutputsAreFourTerminalAndRelaysGetTheRelayCable) {
    for (const DefaultsCase& c : kDefaults) {
        const TNameBox box(12, 34, QString::fromLatin1(c.id), c.twoWireAsked);
        EXPECT_EQ(box.twoWire, c.twoWire) << c.id;
        EXPECT_EQ(box.cableType, QString::fromLatin1(c.cable)) << c.id;
        EXPECT_TRUE(box.shown) << c.id;
        EXPECT_EQ(box.left, 12);
        EXPECT_EQ(box.top, 34);
        EXPECT_TRUE(box.nameLine1.isEmpty() && box.nameLine2.isEmpty() && box.posLine1.isEmpty() &&
                    box.posLine2.isEmpty() && box.terminalTexts[0].isEmpty())
            << c.id;
    }
}

struct SetTextCase {
    const char* name;
    const char* position;
    const char* lines[4];
};

const SetTextCase kSetText[] = {
    {"ABCDEFGHIJ", "ABCDEF", {"ABCDEFGHIJ", "", "ABCDEF", ""}},
    {"ABCDEFGHIJK", "ABCDEFG", {"ABCDEFGHIJ", "K", "ABCDEF", "G"}},
    {"", "", {"", "", "", ""}},
    // Characters, not bytes: "ä" is one.
    {"Lämpötila ulkona", "Käytävä 2", {"Lämpötila ", "ulkona", "Käytäv", "ä 2"}},
    {"Lämmitys", "A1", {"Lämmitys", "", "A1", ""}},
};

TEST(NameBoxSetText, SplitsNameAfterTenAndPositionAfterSix) {
    for (const SetTextCase& c : kSetText) {
        TNameBox box(0, 0, QStringLiteral("M1"), true);
        // Fills all four lines first, as "old name 1", "2345", "old po" and "s", so a line that
        // the next call failed to empty would show.
        box.SetText(QStringLiteral("old name 12345"), QStringLiteral("old pos"));
        box.SetText(u(c.name), u(c.position));
        EXPECT_EQ(box.nameLine1, u(c.lines[0])) << c.name;
        EXPECT_EQ(box.nameLine2, u(c.lines[1])) << c.name;
        EXPECT_EQ(box.posLine1, u(c.lines[2])) << c.name;
        EXPECT_EQ(box.posLine2, u(c.lines[3])) << c.name;
    }
}

TEST(NameBoxSetText, NameLinesSpellTheNameJoinedOrWithOneBlank) {
    TNameBox box(0, 0, QStringLiteral("M1"), true);
    box.nameLine1 = QStringLiteral("Lampo");
    box.nameLine2 = QStringLiteral("tila");
    EXPECT_TRUE(box.NameLinesSpell(QStringLiteral("Lampotila")));
    EXPECT_TRUE(box.NameLinesSpell(QStringLiteral("Lampo tila")));
    // Two blanks fail, because only the direct join and a single blank are tried.
    EXPECT_FALSE(box.NameLinesSpell(QStringLiteral("Lampo  tila")));
    EXPECT_FALSE(box.NameLinesSpell(QStringLiteral("Lampotila2")));
}

TEST(NameBoxRecord, IsNinetyTwoBytesAndReadsBack) {
    TNameBox box(0, 0, QStringLiteral("M3"), false);
    // Thirteen characters split into "Ulkolämpöt" and "ila"; the position's six fit on its first
    // line.
    box.SetText(u("Ulkolämpötila"), QStringLiteral("TE01-A"));
    box.terminalTexts = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("31"),
                         QStringLiteral("4")};
    box.shown = false;
    designer::DiagramWriter out;
    box.Save(out);
    ASSERT_EQ(out.bytes().size(), TNameBox::kRecordSize);
    EXPECT_EQ(TNameBox::kRecordSize, 92);
    // The ä and the ö take one byte each here, so ten characters and five zeros fill the 15-byte
    // field. The explicit length keeps the zeros, at which a plain C string would end.
    EXPECT_EQ(out.bytes().mid(0, 15), QByteArray("Ulkol\xe4mp\xf6t\0\0\0\0\0", 15));
    EXPECT_EQ(out.bytes().mid(15, 15), QByteArray("ila\0\0\0\0\0\0\0\0\0\0\0\0", 15));
    // Terminal texts start at 2 x 15 + 2 x 10 = 50 and take 5 bytes each, so the third begins at
    // 60.
    EXPECT_EQ(out.bytes().mid(60, 5), QByteArray("31\0\0\0", 5));
    EXPECT_EQ(out.bytes().mid(70, 20), QByteArray("KLM 4 x 0,8\0\0\0\0\0\0\0\0\0", 20));
    EXPECT_EQ(out.bytes().at(90), 0);
    EXPECT_EQ(out.bytes().at(91), 0);

    QByteArray bytes = out.bytes();
    bytes[90] = 7; // any non-zero value is true
    designer::DiagramReader in(bytes);
    // Built with twoWire false and shown true, the opposite of what the bytes now say, so the two
    // flag checks pass only if Load sets them.
    TNameBox loaded(0, 0, QStringLiteral("M3"), false);
    loaded.Load(in);
    EXPECT_FALSE(in.failed());
    EXPECT_EQ(loaded.nameLine1, box.nameLine1);
    EXPECT_EQ(loaded.nameLine2, box.nameLine2);
    EXPECT_EQ(loaded.posLine1, box.posLine1);
    EXPECT_EQ(loaded.terminalTexts, box.terminalTexts);
    EXPECT_EQ(loaded.cableType, box.cableType);
    EXPECT_TRUE(loaded.twoWire);
    EXPECT_FALSE(loaded.shown);
}

TEST(SymbolPlace, IsCentredOnThePressPoint) {
    const TSymbol ground(TSymbol::kGround, 100, 50);
    EXPECT_EQ(ground.left, 90);
    EXPECT_EQ(ground.top, 40);
    EXPECT_EQ(ground.width, 20);
    EXPECT_EQ(ground.height, 20);
    // The points are counted from the symbol's own corner: the box starts at 90, 40, yet their x
    // and y stay below 20.
    EXPECT_EQ(ground.groundPoints[0], QPoint(5, 16));
    EXPECT_EQ(ground.groundPoints[3], QPoint(10, 5));
    EXPECT_FALSE(ground.selected);
}

struct InsideCase {
    int x, y;
    bool hit;
};

TEST(SymbolHitTest, TheBorderDoesNotCount) {
    const TSymbol sign(TSymbol::kScrewTerminal, 100, 50); // box 90..110 x 40..60
    // The hits at 91, 41 and 109, 59 are the outermost corners inside; one step further, to 90 or
    // 110 across or to 40 or 60 down, misses.
    const InsideCase cases[] = {{100, 50, true},  {91, 41, true},   {109, 59, true},
                                {90, 50, false},  {110, 50, false}, {100, 40, false},
                                {100, 60, false}, {89, 50, false}};
    for (const InsideCase& c : cases)
        EXPECT_EQ(sign.HitTest(c.x, c.y), c.hit) << c.x << "," << c.y;
}

TEST(SymbolRecord, KeepsAnUnknownTypeAndItsSize) {
    designer::DiagramWriter out;
    // The order is left, top, height, width, type. Height 30 and width 40 differ so that a swap
    // would show, and -5 checks that the sign survives.
    for (std::int32_t v : {-5, 7, 30, 40, 9})
        out.i32(v);
    designer::DiagramReader in(out.bytes());
    TSymbol sign;
    sign.Load(in);
    EXPECT_EQ((std::array{sign.left, sign.top, sign.height, sign.width, sign.symbolType}),
              (std::array{-5, 7, 30, 40, 9}));
    designer::DiagramWriter again;
    sign.Save(again);
    EXPECT_EQ(again.bytes(), out.bytes());
}

} // namespace
