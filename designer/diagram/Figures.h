#pragma once

// The user's lines and rectangles of the wiring diagram: plain objects in diagram coordinates
// that the diagram page paints from, hit-tests and moves. Neither a line's direction nor a
// rectangle's corner order is ever normalised; the file keeps them as drawn.

#include <QPoint>

#include <cstdint>
#include <vector>

namespace designer {

class DiagramReader;
class DiagramWriter;

enum class FigureKind { Line, Rectangle };

class TGraphicBase {
public:
    // Reach of a handle: a point within 4 pixels on both axes grabs it.
    static constexpr int kHandleReach = 4;
    // Size of the handle square drawn for a handle point (px, py): from (px - 2, py - 2), 6 wide,
    // so it is not centred on the point.
    static constexpr int kHandleOffset = 2;
    static constexpr int kHandleSize = 6;

    TGraphicBase(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);
    // An empty figure for Load.
    TGraphicBase() = default;
    virtual ~TGraphicBase() = default;
    TGraphicBase(const TGraphicBase&) = delete;
    TGraphicBase& operator=(const TGraphicBase&) = delete;

    virtual FigureKind Kind() const = 0;

    // Selection shows the handles. Both are idempotent.
    void Select() { selected = true; }
    void Deselect() { selected = false; }
    bool IsSelected() const { return selected; }

    virtual bool HitTest(std::int32_t x, std::int32_t y) const = 0;
    // The handle points in the order they are tested: a line's start and end; a rectangle's
    // (x1,y1), (x1,y2), (x2,y2), (x2,y1).
    virtual std::vector<QPoint> HandlePoints() const = 0;

    // Shifts the whole figure; the figure is selected afterwards.
    void MoveBy(std::int32_t dx, std::int32_t dy);
    // The first handle within reach becomes grabbedHandle (1-based, in HandlePoints order) and
    // the figure is selected; false, with nothing changed, when no handle is within reach.
    bool HitHandle(std::int32_t x, std::int32_t y);
    // Moves the grabbed handle to (x, y); the figure is selected afterwards.
    virtual void MoveHandle(std::int32_t x, std::int32_t y) = 0;

    void GetPen(std::int32_t& style, std::int32_t& width) const;
    void SetPen(std::int32_t style, std::int32_t width);
    bool IsDashed() const { return lineStyle != 0; }

    // The 24-byte figure record: x1, y1, x2, y2, lineStyle, lineWidth.
    void Save(DiagramWriter& out) const;
    void Load(DiagramReader& in);

    std::int32_t x1 = 0;
    std::int32_t y1 = 0;
    std::int32_t x2 = 0;
    std::int32_t y2 = 0;
    std::int32_t lineStyle = 0; // 0 solid, any other value dashed
    std::int32_t lineWidth = 1; // pixels, kept as entered even below 1
    std::uint8_t grabbedHandle = 0;
    bool selected = false;
};

class TLine : public TGraphicBase {
public:
    // A line is hit within this many pixels of the segment, whichever way it was drawn.
    static constexpr int kHitReach = 8;

    using TGraphicBase::TGraphicBase;
    FigureKind Kind() const override { return FigureKind::Line; }
    bool HitTest(std::int32_t x, std::int32_t y) const override;
    std::vector<QPoint> HandlePoints() const override;
    void MoveHandle(std::int32_t x, std::int32_t y) override;
};

class TRectObj : public TGraphicBase {
public:
    // A rectangle is hit anywhere inside its box grown by this many pixels.
    static constexpr int kHitMargin = 4;

    using TGraphicBase::TGraphicBase;
    FigureKind Kind() const override { return FigureKind::Rectangle; }
    bool HitTest(std::int32_t x, std::int32_t y) const override;
    std::vector<QPoint> HandlePoints() const override;
    // The other corner coordinates stay, so the rectangle stays axis-parallel and keeps its
    // corner order.
    void MoveHandle(std::int32_t x, std::int32_t y) override;
};

} // namespace designer
