#pragma once

// A free text label of the wiring diagram: Arial text at a size in points, reading across (0),
// upward (90) or downward (270). Its box is sized to the text.

#include <QPoint>
#include <QString>

#include <cstdint>

namespace designer {

class DiagramReader;
class DiagramWriter;

// The label's box and where its text starts, for the screen's pixels per inch.
struct LabelLayout {
    std::int32_t textWidth = 0;  // length in the reading direction
    std::int32_t textHeight = 0; // font cell height
    std::int32_t width = 0;
    std::int32_t height = 0;
    QPoint origin;
};

class TTextBox {
public:
    static constexpr int kTextField = 256;
    static constexpr int kRecordSize = 4 + 4 + kTextField + 4 + 4;

    // A new label at the press point (x, y): its box's top stands 10 pixels above it.
    TTextBox(std::int32_t x, std::int32_t y);
    // An empty label for Load.
    TTextBox() = default;

    void Select() { selected = true; }
    void Deselect() { selected = false; }
    // Strictly inside the box laid out for the screen: the border does not count.
    bool HitTest(std::int32_t x, std::int32_t y, int pixelsPerInch) const;

    // Height ppi x size / 72; length characters x (size x 0.7) + 4, both truncated; the sides
    // swap at 90 and 270 degrees. Any other angle (only a file can hold one) is laid out as 0.
    LabelLayout Layout(int pixelsPerInch) const;

    // The 272-byte record: left, top, the 256-byte text field, fontSize, angle.
    void Save(DiagramWriter& out) const;
    void Load(DiagramReader& in);

    std::int32_t left = 0;
    std::int32_t top = 0;
    QString text = QStringLiteral("Teksti");
    std::int32_t fontSize = 12; // points
    std::int32_t angle = 0;     // 0, 90 or 270 degrees; another value from a file is kept
    bool selected = false;
};

} // namespace designer
