/*
 * Exercises lines and rectangles through their public calls: hit-testing, grabbing and dragging a
 * handle, shifting, selection, the saved record and the pen. The tabled tests build a fresh figure
 * per row with make, work on it through the base class and print the row's text on failure, so a
 * new case is one more row. Order matters for dragging: HitHandle has to pick a handle before
 * MoveHandle has a point to move.
 */
#include "designer/diagram/DiagramStream.h"
#include "designer/diagram/Figures.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

namespace {

using designer::FigureKind;
using designer::TGraphicBase;
using designer::TLine;
using designer::TRectObj;

// The ends of the coordinate range show whether distances and shifts survive there: kMax - kMin is
// 4294967295, more than a std::int32_t holds.
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

std::unique_ptr<TGraphicBase> make(FigureKind kind, int x1, int y1, int x2, int y2) {
    if (kind == FigureKind::Line)
        return std::make_unique<TLine>(x1, y1, x2, y2);
    return std::make_unique<TRectObj>(x1, y1, x2, y2);
}

struct HitCase {
    const char* what;
    FigureKind kind;
    int x1, y1, x2, y2;
    int x, y;
    bool hit;
};

// Many limits come in pairs, the last distance that hits and the first that misses. The
// zero-length diagonals show that a line's distance is measured straight, not per axis: 5 and 5
// off is sqrt(50) = 7.07, a hit, while 6 and 6 off is sqrt(72) = 8.49, a miss. A rectangle's box
// has square corners, so 4 out on both axes still hits.
const HitCase kHits[] = {
    // A line is hit within 8 pixels of the segment, whichever way it was drawn.
    {"horizontal, on it", FigureKind::Line, 0, 0, 100, 0, 50, 0, true},
    {"horizontal, 8 below", FigureKind::Line, 0, 0, 100, 0, 50, 8, true},
    {"horizontal, 9 below", FigureKind::Line, 0, 0, 100, 0, 50, 9, false},
    {"horizontal drawn leftward, 8 above", FigureKind::Line, 100, 0, 0, 0, 50, -8, true},
    {"horizontal drawn leftward, 9 above", FigureKind::Line, 100, 0, 0, 0, 50, -9, false},
    {"horizontal, 8 past the end", FigureKind::Line, 0, 0, 100, 0, 108, 0, true},
    {"horizontal, 9 past the end", FigureKind::Line, 0, 0, 100, 0, 109, 0, false},
    {"horizontal, 8 before the start", FigureKind::Line, 0, 0, 100, 0, -8, 0, true},
    {"vertical downward, 8 right", FigureKind::Line, 10, 0, 10, 100, 18, 50, true},
    {"vertical downward, 9 right", FigureKind::Line, 10, 0, 10, 100, 19, 50, false},
    {"vertical upward, 8 left", FigureKind::Line, 10, 100, 10, 0, 2, 50, true},
    {"vertical upward, 9 left", FigureKind::Line, 10, 100, 10, 0, 1, 50, false},
    // An upward diagonal no longer takes its whole bounding box.
    {"upward diagonal, on it", FigureKind::Line, 0, 100, 100, 0, 50, 50, true},
    {"upward diagonal, corner of its box", FigureKind::Line, 0, 100, 100, 0, 2, 2, false},
    {"downward diagonal, corner of its box", FigureKind::Line, 0, 0, 100, 100, 98, 2, false},
    // A shallow line going down 20 pixels is hit where it runs, not stepped along.
    {"shallow descending, on it near the start", FigureKind::Line, 0, 0, 1000, 20, 25, 0, true},
    {"shallow descending, in the middle", FigureKind::Line, 0, 0, 1000, 20, 500, 10, true},
    {"shallow descending, 9 off", FigureKind::Line, 0, 0, 1000, 20, 500, 19, false},
    {"zero length, on its point", FigureKind::Line, 5, 5, 5, 5, 5, 5, true},
    {"zero length, 8 away", FigureKind::Line, 5, 5, 5, 5, 13, 5, true},
    {"zero length, 9 away", FigureKind::Line, 5, 5, 5, 5, 14, 5, false},
    {"zero length, diagonal 7.1 away", FigureKind::Line, 5, 5, 5, 5, 10, 10, true},
    {"zero length, diagonal 8.5 away", FigureKind::Line, 5, 5, 5, 5, 11, 11, false},
    {"across the whole range", FigureKind::Line, kMin, kMin, kMax, kMax, 0, 0, true},
    {"across the whole range, off", FigureKind::Line, kMin, kMin, kMax, kMax, 0, 1000, false},
    // A rectangle is hit anywhere inside its box grown by 4.
    {"rectangle, inside", FigureKind::Rectangle, 10, 10, 50, 30, 30, 20, true},
    {"rectangle, 4 out at a corner", FigureKind::Rectangle, 10, 10, 50, 30, 6, 6, true},
    {"rectangle, 5 out to the left", FigureKind::Rectangle, 10, 10, 50, 30, 5, 20, false},
    {"rectangle, 4 out bottom right", FigureKind::Rectangle, 10, 10, 50, 30, 54, 34, true},
    {"rectangle, 5 out to the right", FigureKind::Rectangle, 10, 10, 50, 30, 55, 34, false},
    {"rectangle, 5 out below", FigureKind::Rectangle, 10, 10, 50, 30, 30, 35, false},
    {"rectangle drawn backward, inside", FigureKind::Rectangle, 50, 30, 10, 10, 30, 20, true},
    {"rectangle drawn backward, 5 out", FigureKind::Rectangle, 50, 30, 10, 10, 5, 20, false},
    {"rectangle over the whole range", FigureKind::Rectangle, kMin, kMin, kMax, kMax, 0, 0, true},
};

TEST(FigureHitTest, HitsByTheTable) {
    for (const HitCase& c : kHits) {
        const auto figure = make(c.kind, c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(figure->HitTest(c.x, c.y), c.hit) << c.what;
    }
}

struct HandleCase {
    const char* what;
    FigureKind kind;
    int x1, y1, x2, y2;
    int x, y;
    int handle; // 0: none
};

// Reach is tested per axis, so 4 off on both axes still grabs although the straight distance is
// 5.66. With two handles in reach the lower number wins: at (3, 0) both ends of the line
// (0,0)-(6,0) are 3 away and handle 1 is taken.
const HandleCase kHandles[] = {
    {"line start, 4 off on both axes", FigureKind::Line, 0, 0, 100, 50, 4, 4, 1},
    {"line start, 5 off", FigureKind::Line, 0, 0, 100, 50, 5, 0, 0},
    {"line start, 5 off vertically", FigureKind::Line, 0, 0, 100, 50, 0, -5, 0},
    {"line end", FigureKind::Line, 0, 0, 100, 50, 96, 54, 2},
    {"line middle", FigureKind::Line, 0, 0, 100, 50, 50, 25, 0},
    {"zero-length line: the start wins", FigureKind::Line, 5, 5, 5, 5, 9, 9, 1},
    {"both ends in reach: the start wins", FigureKind::Line, 0, 0, 6, 0, 3, 0, 1},
    {"rectangle (x1,y1)", FigureKind::Rectangle, 10, 10, 50, 30, 6, 14, 1},
    {"rectangle (x1,y2)", FigureKind::Rectangle, 10, 10, 50, 30, 14, 26, 2},
    {"rectangle (x2,y2)", FigureKind::Rectangle, 10, 10, 50, 30, 54, 34, 3},
    {"rectangle (x2,y1)", FigureKind::Rectangle, 10, 10, 50, 30, 46, 14, 4},
    {"rectangle drawn backward keeps the numbering", FigureKind::Rectangle, 50, 30, 10, 10, 50, 30,
     1},
    {"rectangle of one point: the first wins", FigureKind::Rectangle, 7, 7, 7, 7, 7, 7, 1},
    {"rectangle, inside but no handle", FigureKind::Rectangle, 10, 10, 50, 30, 30, 20, 0},
};

TEST(FigureHitHandle, FindsTheFirstHandleWithinFourPixels) {
    for (const HandleCase& c : kHandles) {
        const auto figure = make(c.kind, c.x1, c.y1, c.x2, c.y2);
        const bool found = figure->HitHandle(c.x, c.y);
        EXPECT_EQ(found, c.handle != 0) << c.what;
        // A fresh figure starts with grabbedHandle 0, which is why 0 can stand for a miss in the
        // table.
        EXPECT_EQ(figure->grabbedHandle, c.handle) << c.what;
        // A grabbed handle shows the handles; a miss changes nothing.
        EXPECT_EQ(figure->IsSelected(), c.handle != 0) << c.what;
    }
}

TEST(FigureHitHandle, MissKeepsTheLastGrabbedHandle) {
    TLine line(0, 0, 100, 0);
    // Handle 2 is grabbed first, since 0 on a fresh figure could not tell a kept value from a
    // cleared one.
    ASSERT_TRUE(line.HitHandle(100, 0));
    line.Deselect();
    // (50, 0) lies on the line itself but 50 from either end, so no handle is in reach.
    EXPECT_FALSE(line.HitHandle(50, 0));
    EXPECT_EQ(line.grabbedHandle, 2);
    EXPECT_FALSE(line.IsSelected());
}

struct MoveHandleCase {
    const char* what;
    FigureKind kind;
    int handle;
    int x, y;
    int x1, y1, x2, y2; // after the move, from (10,10)-(50,30)
};

// A rectangle handle writes one x and one y and leaves the other two coordinates. Handle 2 is the
// corner (x1, y2), so dragging it to (0, 40) gives x1 = 0 and y2 = 40, while y1 = 10 and x2 = 50
// stay.
const MoveHandleCase kMoveHandles[] = {
    {"line start", FigureKind::Line, 1, 0, 5, 0, 5, 50, 30},
    {"line end", FigureKind::Line, 2, 70, 80, 10, 10, 70, 80},
    {"rectangle handle 1", FigureKind::Rectangle, 1, 0, 5, 0, 5, 50, 30},
    {"rectangle handle 2", FigureKind::Rectangle, 2, 0, 40, 0, 10, 50, 40},
    {"rectangle handle 3", FigureKind::Rectangle, 3, 60, 40, 10, 10, 60, 40},
    {"rectangle handle 4", FigureKind::Rectangle, 4, 60, 0, 10, 0, 60, 30},
    // Dragged past the opposite corner: the corners are not swapped back.
    {"rectangle handle 3 past handle 1", FigureKind::Rectangle, 3, 0, 0, 10, 10, 0, 0},
};

TEST(FigureMoveHandle, MovesOnlyTheGrabbedPoint) {
    for (const MoveHandleCase& c : kMoveHandles) {
        const auto figure = make(c.kind, 10, 10, 50, 30);
        // Handles count from 1, the vector from 0. The handle points lie at least 20 apart, so
        // aiming exactly at one leaves no earlier handle in reach.
        const QPoint handle = figure->HandlePoints().at(static_cast<size_t>(c.handle - 1));
        ASSERT_TRUE(figure->HitHandle(handle.x(), handle.y())) << c.what;
        ASSERT_EQ(figure->grabbedHandle, c.handle) << c.what;
        // Grabbing selected the figure; it is deselected here so that the last check proves
        // MoveHandle selects it by itself.
        figure->Deselect();
        figure->MoveHandle(c.x, c.y);
        // The extra parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        EXPECT_EQ((std::array{figure->x1, figure->y1, figure->x2, figure->y2}),
                  (std::array{c.x1, c.y1, c.x2, c.y2}))
            << c.what;
        EXPECT_TRUE(figure->IsSelected()) << c.what;
    }
}

TEST(FigureMoveBy, ShiftsBothPointsAndSelects) {
    for (FigureKind kind : {FigureKind::Line, FigureKind::Rectangle}) {
        // The figure is drawn from lower right to upper left and the shift keeps that order: 50 -
        // 15 = 35 and 10 - 15 = -5, so x1 stays the larger.
        const auto figure = make(kind, 50, 30, 10, 10);
        figure->MoveBy(-15, 7);
        EXPECT_EQ((std::array{figure->x1, figure->y1, figure->x2, figure->y2}),
                  (std::array{35, 37, -5, 17}));
        EXPECT_TRUE(figure->IsSelected());
    }
}

TEST(FigureMoveBy, SaturatesAtTheEdgeOfTheRange) {
    TRectObj rect(kMax - 1, kMin + 1, 0, 0);
    // Each coordinate stops at the limit by itself: x1 gains only 1 before kMax while x2 gains the
    // full 10, so a figure pushed against the edge changes its size.
    rect.MoveBy(10, -10);
    EXPECT_EQ(rect.x1, kMax);
    EXPECT_EQ(rect.y1, kMin);
    EXPECT_EQ(rect.x2, 10);
    EXPECT_EQ(rect.y2, -10);
}

TEST(FigureSelect, SelectAndDeselectAreIdempotent) {
    TLine line(0, 0, 1, 1);
    line.Select();
    // The second call must not undo the first, as a toggle would.
    line.Select();
    EXPECT_TRUE(line.IsSelected());
    line.Deselect();
    line.Deselect();
    EXPECT_FALSE(line.IsSelected());
}

TEST(FigureRecord, SavesSixLittleEndianIntegersAndLoadsThemBack) {
    TRectObj rect(50, 30, -10, 0x01020304);
    rect.SetPen(1, 3);
    rect.Select();
    designer::DiagramWriter out;
    rect.Save(out);
    // Each integer is stored low byte first, so 0x01020304 becomes 04 03 02 01 and -10 becomes f6
    // ff ff ff in two's complement. The length 24 is given because the constructor would otherwise
    // stop at the first zero byte.
    const QByteArray expected("\x32\0\0\0\x1e\0\0\0\xf6\xff\xff\xff\x04\x03\x02\x01"
                              "\x01\0\0\0\x03\0\0\0",
                              24);
    EXPECT_EQ(out.bytes(), expected);

    designer::DiagramReader in(out.bytes());
    TRectObj loaded;
    loaded.Load(in);
    EXPECT_FALSE(in.failed());
    EXPECT_EQ((std::array{loaded.x1, loaded.y1, loaded.x2, loaded.y2, loaded.lineStyle,
                          loaded.lineWidth}),
              (std::array{50, 30, -10, 0x01020304, 1, 3}));
    // The saved rectangle was selected, but neither selection nor the grabbed handle is in the
    // record, so the loaded one keeps its defaults.
    EXPECT_FALSE(loaded.IsSelected());
    EXPECT_EQ(loaded.grabbedHandle, 0);
}

TEST(FigurePen, NewFigureIsSolidAndOnePixelWide) {
    TLine line(1, 2, 3, 4);
    // -1 differs from both defaults, so the checks pass only if GetPen fills in both values.
    std::int32_t style = -1, width = -1;
    line.GetPen(style, width);
    EXPECT_EQ(style, 0);
    EXPECT_EQ(width, 1);
    EXPECT_FALSE(line.IsDashed());
    line.SetPen(7, 0);
    line.GetPen(style, width);
    EXPECT_EQ(style, 7);
    EXPECT_EQ(width, 0); // kept as entered
    EXPECT_TRUE(line.IsDashed());
}

} // namespace
