/*
 * Lays out, hit-tests and streams one text label. The box is never stored: HitTest asks Layout for
 * it on each call, so a change of text, size or angle counts at once, and the record holds only
 * those inputs and the position.
 */
#include "designer/diagram/TTextBox.h"

#include "designer/diagram/DiagramStream.h"
#include "designer/diagram/TSymbol.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace designer {

namespace {

// A size read from a file can be anything: the layout saturates instead of overflowing.
std::int32_t truncated(double value) {
    constexpr double lo = std::numeric_limits<std::int32_t>::min();
    constexpr double hi = std::numeric_limits<std::int32_t>::max();
    // The clamp must come before the cast, since casting a double outside the 32-bit range is
    // undefined.
    return static_cast<std::int32_t>(std::clamp(std::trunc(value), lo, hi));
}

} // namespace

TTextBox::TTextBox(std::int32_t x, std::int32_t y) : left(x), top(y - 10) {}

LabelLayout TTextBox::Layout(int pixelsPerInch) const {
    LabelLayout layout;
    layout.textHeight = truncated(double(pixelsPerInch) * fontSize / 72);
    // Computed in doubles as the product stands, so 5 characters at 12 points give 45.
    layout.textWidth = truncated(double(text.size()) * (fontSize * 0.7) + 4);
    if (angle == 90 || angle == 270) {
        layout.width = layout.textHeight;
        layout.height = layout.textWidth;
        // The origin is where reading starts: the bottom left at 90, the top right at 270. A 37 x
        // 10 text gives a 10 x 37 box with origin (0, 37) or (10, 0).
        layout.origin = angle == 90 ? QPoint(0, layout.height) : QPoint(layout.width, 0);
    } else {
        layout.width = layout.textWidth;
        layout.height = layout.textHeight;
    }
    return layout;
}

bool TTextBox::HitTest(std::int32_t x, std::int32_t y, int pixelsPerInch) const {
    const LabelLayout layout = Layout(pixelsPerInch);
    return InsideBox(left, top, layout.width, layout.height, x, y);
}

void TTextBox::Save(DiagramWriter& out) const {
    out.i32(left);
    out.i32(top);
    out.text(text, kTextField);
    out.i32(fontSize);
    out.i32(angle);
}

void TTextBox::Load(DiagramReader& in) {
    left = in.i32();
    top = in.i32();
    text = in.text(kTextField);
    fontSize = in.i32();
    angle = in.i32();
    selected = false;
}

} // namespace designer
