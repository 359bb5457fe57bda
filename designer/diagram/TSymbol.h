#pragma once

// A ground or screw-terminal sign on the wiring diagram: a 20 x 20 box centred where it was
// placed, which the user drags and selects.

#include <QPoint>

#include <array>
#include <cstdint>

namespace designer {

class DiagramReader;
class DiagramWriter;

class TSymbol {
public:
    static constexpr std::int32_t kGround = 1;
    static constexpr std::int32_t kScrewTerminal = 2;
    static constexpr int kSize = 20;
    static constexpr int kRecordSize = 20;

    // Centred on (x, y); types 1 and 2 get the 20 x 20 size, others (from files) keep 0 x 0.
    TSymbol(std::int32_t symbolType, std::int32_t x, std::int32_t y);
    // An empty sign for Load.
    TSymbol() = default;

    // The ground sign's polyline; other types have none.
    void SetupShape();

    void Select() { selected = true; }
    void Deselect() { selected = false; }
    // Strictly inside the box: its border does not count.
    bool HitTest(std::int32_t x, std::int32_t y) const;

    // The 20-byte record: left, top, height, width, symbolType.
    void Save(DiagramWriter& out) const;
    void Load(DiagramReader& in);

    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::array<QPoint, 4> groundPoints{};
    std::int32_t symbolType = 0; // 1 ground, 2 screw terminal; other values draw no sign
    bool selected = false;
};

// Strictly inside the box with this left, top and size (the border does not count); shared by
// signs and text labels.
bool InsideBox(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height,
               std::int32_t x, std::int32_t y);

} // namespace designer
