/*
 * Places, hit-tests and streams one sign. The constructor turns a centre point into a corner,
 * while Load takes corner and size straight from the record; both end in SetupShape, because the
 * polyline follows from symbolType and is not stored.
 */
#include "designer/diagram/TSymbol.h"

#include "designer/diagram/DiagramStream.h"

namespace designer {

bool InsideBox(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height,
               std::int32_t x, std::int32_t y) {
    // In 64 bits: a box read from a file may reach past the 32-bit range.
    return left < x && std::int64_t{x} < std::int64_t{left} + width && top < y &&
           std::int64_t{y} < std::int64_t{top} + height;
}

TSymbol::TSymbol(std::int32_t symbolType_, std::int32_t x, std::int32_t y)
    : left(x - kSize / 2), top(y - kSize / 2), symbolType(symbolType_) {
    // Other types keep a 0 x 0 box, which HitTest can never hit: no x lies strictly between left
    // and left + 0.
    if (symbolType == kGround || symbolType == kScrewTerminal) {
        width = kSize;
        height = kSize;
    }
    SetupShape();
}

void TSymbol::SetupShape() {
    if (symbolType == kGround)
        groundPoints = {QPoint(5, 16), QPoint(14, 16), QPoint(10, 16), QPoint(10, 5)};
}

bool TSymbol::HitTest(std::int32_t x, std::int32_t y) const {
    return InsideBox(left, top, width, height, x, y);
}

void TSymbol::Save(DiagramWriter& out) const {
    // Height goes before width, and Load must read in the same order.
    for (std::int32_t v : {left, top, height, width, symbolType})
        out.i32(v);
}

void TSymbol::Load(DiagramReader& in) {
    left = in.i32();
    top = in.i32();
    height = in.i32();
    width = in.i32();
    symbolType = in.i32();
    selected = false;
    SetupShape();
}

} // namespace designer
