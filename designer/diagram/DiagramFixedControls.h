#pragma once

// The diagram page's fixed labels, pictures and cable-text boxes, declared once as data.

#include "designer/diagram/DiagramArt.h"

#include <QRect>

#include <vector>

namespace designer {

enum class FixedKind { Label, Picture, CableText };
// Forwarded: press, move and release go to the drawing surface; None and Ignored: the control
// takes the mouse and nothing happens.
enum class MouseRouting { Forwarded, None, Ignored };

struct FixedControlSpec {
    const char* name;
    FixedKind kind;
    QRect place;
    const char* text; // UTF-8; empty for pictures and cable texts
    const char* face;
    int pixels; // character height
    bool bold;
    bool wraps;
    bool whiteBackground;
    bool shown;
    MouseRouting mouse;
    AccessoryPicture picture;
};

const std::vector<FixedControlSpec>& FixedControlSpecs();

// Title-block labels and texts.
struct TitleEditSpec {
    const char* name;
    QRect place;
    const char* face;
    int pixels;
    bool bold;
    int limit;
};
const std::vector<TitleEditSpec>& TitleEditSpecs();

} // namespace designer
