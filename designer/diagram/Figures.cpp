/*
 * Implements the geometry of lines and rectangles: hit tests, handles, moving and their record in
 * the file. HitHandle stores which handle was grabbed, and MoveHandle later uses that number to
 * choose the coordinates to change. Moving, grabbing a handle and dragging it also select the
 * figure, while loading leaves it unselected with no handle grabbed.
 */
#include "designer/diagram/Figures.h"

#include "designer/diagram/DiagramStream.h"

#include <algorithm>
#include <limits>

namespace designer {

namespace {

// Coordinates come from files too: sums saturate instead of overflowing.
std::int32_t add(std::int32_t a, std::int32_t b) {
    const std::int64_t sum = std::int64_t{a} + b;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        sum, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

std::int64_t distance(std::int32_t a, std::int32_t b) {
    // Widened first, because the difference of two 32-bit values may not fit in 32 bits.
    const std::int64_t d = std::int64_t{a} - b;
    return d < 0 ? -d : d;
}

} // namespace

TGraphicBase::TGraphicBase(std::int32_t x1_, std::int32_t y1_, std::int32_t x2_, std::int32_t y2_)
    : x1(x1_), y1(y1_), x2(x2_), y2(y2_) {}

void TGraphicBase::MoveBy(std::int32_t dx, std::int32_t dy) {
    x1 = add(x1, dx);
    x2 = add(x2, dx);
    y1 = add(y1, dy);
    y2 = add(y2, dy);
    Select();
}

bool TGraphicBase::HitHandle(std::int32_t x, std::int32_t y) {
    const std::vector<QPoint> points = HandlePoints();
    for (size_t i = 0; i < points.size(); ++i) {
        if (distance(x, points[i].x()) <= kHandleReach &&
            distance(y, points[i].y()) <= kHandleReach) {
            // Handles are numbered from 1 in the order of HandlePoints, since 0 means none. If two
            // are within reach, the earlier wins.
            grabbedHandle = static_cast<std::uint8_t>(i + 1);
            Select();
            return true;
        }
    }
    return false;
}

void TGraphicBase::GetPen(std::int32_t& style, std::int32_t& width) const {
    style = lineStyle;
    width = lineWidth;
}

void TGraphicBase::SetPen(std::int32_t style, std::int32_t width) {
    lineStyle = style;
    lineWidth = width;
}

void TGraphicBase::Save(DiagramWriter& out) const {
    // Six integers, 24 bytes, in the order Load reads them.
    for (std::int32_t v : {x1, y1, x2, y2, lineStyle, lineWidth})
        out.i32(v);
}

void TGraphicBase::Load(DiagramReader& in) {
    x1 = in.i32();
    y1 = in.i32();
    x2 = in.i32();
    y2 = in.i32();
    lineStyle = in.i32();
    lineWidth = in.i32();
    grabbedHandle = 0;
    selected = false;
}

bool TLine::HitTest(std::int32_t x, std::int32_t y) const {
    // Distance from the point to the segment, in doubles: coordinates may be anything a file
    // held, and a zero-length line is its point.
    const double px = x, py = y;
    const double ax = x1, ay = y1, bx = x2, by = y2;
    const double dx = bx - ax, dy = by - ay;
    const double lengthSquared = dx * dx + dy * dy;
    // t is the nearest point's place along the segment, 0 at the start and 1 at the end. For
    // (120,100)-(250,100), a point at x 160 gives 40/130; one at x 260 is clamped to 1 and
    // measured from the end.
    double t = 0.0;
    if (lengthSquared > 0.0)
        t = std::clamp(((px - ax) * dx + (py - ay) * dy) / lengthSquared, 0.0, 1.0);
    const double cx = ax + t * dx - px, cy = ay + t * dy - py;
    return cx * cx + cy * cy <= double{kHitReach} * kHitReach;
}

std::vector<QPoint> TLine::HandlePoints() const {
    return {QPoint(x1, y1), QPoint(x2, y2)};
}

void TLine::MoveHandle(std::int32_t x, std::int32_t y) {
    if (grabbedHandle == 1) {
        x1 = x;
        y1 = y;
    } else if (grabbedHandle == 2) {
        x2 = x;
        y2 = y;
    }
    Select();
}

bool TRectObj::HitTest(std::int32_t x, std::int32_t y) const {
    // A point must be near enough to both opposite sides, which covers the inside plus kHitMargin
    // around it, whichever corner comes first.
    const std::int64_t h = distance(y2, y1) + kHitMargin;
    const std::int64_t w = distance(x2, x1) + kHitMargin;
    return distance(y, y1) <= h && distance(y, y2) <= h && distance(x, x1) <= w &&
           distance(x, x2) <= w;
}

std::vector<QPoint> TRectObj::HandlePoints() const {
    // The order must match the cases of MoveHandle: the second point is (x1, y2), so case 2
    // changes x1 and y2.
    return {QPoint(x1, y1), QPoint(x1, y2), QPoint(x2, y2), QPoint(x2, y1)};
}

void TRectObj::MoveHandle(std::int32_t x, std::int32_t y) {
    switch (grabbedHandle) {
    case 1:
        x1 = x;
        y1 = y;
        break;
    case 2:
        x1 = x;
        y2 = y;
        break;
    case 3:
        x2 = x;
        y2 = y;
        break;
    case 4:
        x2 = x;
        y1 = y;
        break;
    default:
        break;
    }
    Select();
}

} // namespace designer
