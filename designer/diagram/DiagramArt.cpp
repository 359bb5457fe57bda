/*
 * Draws the wiring diagram's artwork with QPainter from fixed pixel coordinates. The static sheet
 * is composed once in makeSheet from the title block, controller and either supply or battery
 * helpers, then kept by DiagramSheet for every later request. Name boxes go the other way:
 * PaintNameBox redraws them from the box's current texts and wiring on each call, choosing an
 * input or a relay picture. All text passes through DrawTextAt, which measures the painter's
 * current font, so a font has to be set before any text is placed. Most shape helpers rely on the
 * pen and brush that thinBlackPen set earlier.
 */
#include "designer/diagram/DiagramArt.h"

#include "designer/diagram/Diagram.h"
#include "designer/diagram/TNameBox.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPolygon>

#include <cmath>
#include <initializer_list>

namespace designer {

namespace {

// Liberation Sans's ascent plus descent, in ems.
constexpr double kCellPerEm = 1.149;

// Leaves the path open, so callers that want a closed cell repeat the first point at the end.
void polyline(QPainter& p, std::initializer_list<QPoint> points) {
    QPolygon polygon;
    for (const QPoint& point : points)
        polygon << point;
    p.drawPolyline(polygon);
}

// A pen of width 0 is cosmetic in Qt: it stays one pixel wide under any painter transform.
// Clearing the brush makes the rectangles and ellipses that follow outlines rather than filled
// shapes.
void thinBlackPen(QPainter& p) {
    p.setPen(QPen(Qt::black, 0));
    p.setBrush(Qt::NoBrush);
}

// A row of terminal screws: a strip with a tick where each wire comes in.
void terminalStrip(QPainter& p, const QRect& strip, const std::vector<int>& wires, bool fromTop) {
    p.drawRect(strip);
    for (int x : wires) {
        // QRect::bottom() is top + height - 1, so the strip at 364 with height 18 has its ticks
        // from 376 to 381, inside its lower edge. With fromTop the strip at 300 has them from 300
        // to 305.
        const int y = fromTop ? strip.top() : strip.bottom() - 5;
        p.drawLine(x, y, x, y + 5);
    }
}

// `right` is the x of the sheet's right border, so the last cell stretches with the wider battery
// sheet while the inner dividers stay where they are.
void drawTitleBlock(QPainter& p, int right) {
    const int top = 692;
    const int bottom = kSheetHeight - 5;
    p.drawLine(4, top, right, top);
    p.drawLine(248, top, 248, bottom);
    p.drawLine(522, top, 522, bottom);
    p.drawLine(858, top, 858, bottom);
    p.drawLine(956, top, 956, 724);
    p.drawLine(858, 724, right, 724);
    // Revision strip: three rows over the company cell.
    const QRect strip(4, 644, 244, 48);
    // The strip ends at 644 + 48 = 692, the title block's top line, and its right edge falls on
    // the divider at 248, so the two share those lines.
    p.drawRect(strip);
    for (int y : {660, 676})
        p.drawLine(strip.left(), y, strip.right(), y);
    for (int x : {40, 180})
        p.drawLine(x, strip.top(), x, strip.bottom());
}

void drawController(QPainter& p) {
    // Controller body with its upper and lower terminal strips.
    p.drawRect(QRect(56, 296, 914, 92));
    std::vector<int> upper;
    std::vector<int> lower;
    // Slots of kind 'R' connect to the lower strip and the others to the upper one. Each slot
    // gives two ticks, at offsets 13 and 34, the same x positions at which the name box pictures
    // run their pair of wires to the controller; change them together.
    for (const SlotPlace& slot : kSlotPlaces) {
        std::vector<int>& row = slot.kind == 'R' ? lower : upper;
        row.push_back(slot.x + 13);
        row.push_back(slot.x + 34);
    }
    for (int x : {66, 82, 98, 118, 140})
        upper.push_back(x); // bus and serial terminals
    for (int x : {680, 740, 800, 860, 900, 940})
        upper.push_back(x); // supply and outputs
    terminalStrip(p, QRect(60, 300, 906, 18), upper, true);
    terminalStrip(p, QRect(160, 364, 600, 18), lower, false);
}

// Mains terminals at the right of the controller; the battery unit takes their place.
void drawSupply(QPainter& p) {
    p.drawRect(QRect(996, 456, 52, 26));
    for (int x : {1006, 1022, 1038})
        p.drawEllipse(QPoint(x, 476), 3, 3);
    // The feed leaves the controller's right edge (56 + 914 = 970), runs to x 996 and drops to the
    // top left corner of the terminal box at 456.
    p.drawLine(970, 340, 996, 340);
    p.drawLine(996, 340, 996, 456);
}

// Reaches x 796 + 378 = 1174, which fits only the battery sheet of width 1182; the plain sheet
// ends at 1054.
void drawBatteryUnit(QPainter& p) {
    p.drawRect(QRect(796, 424, 378, 262));
    p.drawRect(QRect(805, 428, 136, 20));   // terminals 21-30
    p.drawRect(QRect(840, 466, 36, 38));    // RE1
    p.drawRect(QRect(904, 466, 28, 38));    // RE2
    p.drawRect(QRect(940, 462, 40, 46));    // 24 V AC out
    p.drawRect(QRect(996, 462, 40, 46));    // 12 V DC out
    p.drawRect(QRect(805, 515, 90, 46));    // mains in
    p.drawRect(QRect(1014, 514, 30, 34));   // battery terminals
    p.drawRect(QRect(1060, 520, 100, 110)); // the battery itself
    // Five plates, at x 1075, 1090, 1105, 1120 and 1135; 1150 is excluded by the comparison.
    for (int x = 1075; x < 1150; x += 15)
        p.drawLine(x, 540, x, 610);
    p.drawRect(QRect(1010, 604, 38, 20)); // AKKU
    p.drawRect(QRect(796, 596, 20, 20));  // S1
    p.drawLine(805, 670, 1170, 670);      // earthing strip
    p.drawLine(940, 658, 940, 670);
}

// Composes one complete sheet. The width is chosen first because both the border and the title
// block are measured from it.
QImage makeSheet(bool batteryBackup) {
    const int width = batteryBackup ? kBatterySheetWidth : kSheetWidth;
    QImage sheet(width, kSheetHeight, QImage::Format_RGB32);
    // A new QImage holds uninitialised pixels, so the fill has to come before any drawing.
    sheet.fill(Qt::white);
    QPainter p(&sheet);
    thinBlackPen(p);
    // drawRect puts the right edge at x + width, here 2 + width - 5 = width - 3, the same value
    // handed to drawTitleBlock so its lines meet the border.
    p.drawRect(QRect(2, 2, width - 5, kSheetHeight - 5));
    drawTitleBlock(p, width - 3);
    drawController(p);
    if (batteryBackup)
        drawBatteryUnit(p);
    else
        drawSupply(p);
    return sheet;
}

// Positions that differ between the two- and four-terminal input pictures, relative to the box's
// top left corner. Only the first terminalCount entries of terminalX are meaningful; the rest are
// zero filler.
struct InputLayout {
    QPoint name;
    QPoint raisedName;
    QPoint position;
    std::array<int, 4> terminalX;
    int terminalCount;
};

void drawCell(QPainter& p, std::initializer_list<QPoint> points) {
    polyline(p, points);
}

// Draws a device above the controller: names on top, terminal block in the middle, wires leaving
// at the bottom. The two-terminal picture sits about 10 pixels further left than the four-terminal
// one.
void paintInputBox(QPainter& p, const TNameBox& box) {
    const bool four = !box.twoWire;
    const InputLayout layout = four ? InputLayout{{10, 32}, {10, 3}, {16, 64}, {14, 25, 36, 46}, 4}
                                    : InputLayout{{0, 32}, {0, 3}, {5, 64}, {5, 26, 0, 0}, 2};
    static const QStringList raised = {"M2", "M5", "M7", "Y2"};
    // For these ids the name starts at y 3 instead of 32, which is 29 pixels higher; the rest of
    // the picture does not move.
    const QPoint name = raised.contains(box.id) ? layout.raisedName : layout.name;
    p.setFont(DiagramPointFont("Arial", 8));
    DrawTextAt(p, name.x(), name.y(), box.nameLine1);
    DrawTextAt(p, name.x(), name.y() + 14, box.nameLine2);
    DrawTextAt(p, layout.position.x(), layout.position.y(), box.posLine1);
    DrawTextAt(p, layout.position.x(), layout.position.y() + 11, box.posLine2);
    thinBlackPen(p);
    if (four)
        drawCell(p, {{23, 103}, {23, 88}, {45, 88}, {45, 103}, {23, 103}});
    // Stopping at terminalCount keeps a two-terminal device from drawing its third and fourth
    // texts at x 0.
    for (int i = 0; i < layout.terminalCount; ++i)
        DrawTextAt(p, layout.terminalX[static_cast<size_t>(i)], 90,
                   box.terminalTexts[static_cast<size_t>(i)]);
    thinBlackPen(p);
    p.drawLine(24, 200, 24, 113);
    if (four) {
        drawCell(p, {{13, 64}, {55, 64}, {55, 103}, {13, 103}, {13, 64}});
        drawCell(p, {{13, 103}, {13, 88}, {34, 88}, {34, 103}, {13, 103}});
        drawCell(p, {{55, 103}, {55, 88}, {34, 88}, {34, 103}, {55, 103}});
        // One path that runs back over itself: a loop joins the stems at 18 and 29, then the stems
        // at 39 and 50 are each drawn down and up again. The moves between them follow the box's
        // bottom edge at y 103 and so do not show.
        polyline(p, {{18, 103},
                     {18, 113},
                     {29, 113},
                     {29, 103},
                     {39, 103},
                     {39, 113},
                     {39, 103},
                     {50, 103},
                     {50, 113},
                     {50, 103}});
        p.setFont(DiagramPointFont("Arial", 9));
        DrawTextAt(p, 35, 113, "~");
        p.setFont(DiagramPointFont("Arial", 5));
        DrawTextAt(p, 45, 115, "_|_");
        p.setFont(DiagramPointFont("Arial", 7));
        DrawTextAt(p, 34, 124, "Power");
    } else {
        drawCell(p, {{2, 64}, {44, 64}, {44, 103}, {2, 103}, {2, 64}});
        drawCell(p, {{2, 103}, {2, 88}, {23, 88}, {23, 103}, {2, 103}});
        drawCell(p, {{44, 103}, {44, 88}, {23, 88}, {23, 103}, {44, 103}});
        polyline(p, {{12, 103}, {12, 113}, {34, 113}, {34, 103}});
    }
    static const QStringList diagonal = {"M3", "M8", "Y2"};
    // The right-hand wire normally goes straight down from (34, 271) to (34, 292). For these ids
    // its last piece slants to x 72 instead.
    const QPoint end = diagonal.contains(box.id) ? QPoint(72, 292) : QPoint(34, 292);
    thinBlackPen(p);
    polyline(p, {{13, 292}, {13, 200}, {34, 200}, {34, 271}, end});
    // Only the cable dot is filled; the brush is cleared again so that later shapes stay outlines.
    p.setBrush(Qt::black);
    p.drawEllipse(QRect(21, 187, 8, 7));
    p.setBrush(Qt::NoBrush);
}

// The input picture turned upside down for a device below the controller: the wires run up to y
// 22, the terminals are on the block's top edge, and position and name follow beneath. The
// coordinates are separate from InputLayout, so a layout change has to be made in both functions.
void paintRelayBox(QPainter& p, const TNameBox& box) {
    const bool four = !box.twoWire;
    const QPoint name = four ? QPoint(10, 264) : QPoint(0, 264);
    const QPoint position = four ? QPoint(16, 232) : QPoint(5, 232);
    p.setFont(DiagramPointFont("Arial", 8));
    DrawTextAt(p, name.x(), name.y(), box.nameLine1);
    DrawTextAt(p, name.x(), name.y() + 14, box.nameLine2);
    DrawTextAt(p, position.x(), position.y(), box.posLine1);
    DrawTextAt(p, position.x(), position.y() + 13, box.posLine2);
    thinBlackPen(p);
    if (four)
        drawCell(p, {{23, 218}, {23, 232}, {45, 232}, {45, 218}, {23, 218}});
    // The zeros fill the array for two terminals and are never used, because the loop then stops
    // at 2.
    const std::array<int, 4> xs =
        four ? std::array<int, 4>{14, 25, 36, 46} : std::array<int, 4>{5, 26, 0, 0};
    for (int i = 0; i < (four ? 4 : 2); ++i)
        DrawTextAt(p, xs[static_cast<size_t>(i)], 219, box.terminalTexts[static_cast<size_t>(i)]);
    thinBlackPen(p);
    p.drawLine(24, 93, 24, 189);
    if (four) {
        drawCell(p, {{13, 218}, {55, 218}, {55, 257}, {13, 257}, {13, 218}});
        drawCell(p, {{13, 218}, {13, 232}, {34, 232}, {34, 218}, {13, 218}});
        drawCell(p, {{55, 218}, {55, 232}, {34, 232}, {34, 218}, {55, 218}});
        // Two open arrowheads, the first pointing down and the second up, since y grows downward.
        // In the two-terminal picture they sit on the wires at x 12 and 34.
        polyline(p, {{27, 200}, {23, 207}, {20, 200}});
        polyline(p, {{41, 207}, {45, 200}, {48, 207}});
        polyline(p, {{18, 218},
                     {18, 207},
                     {29, 207},
                     {29, 218},
                     {39, 218},
                     {39, 207},
                     {39, 218},
                     {50, 218},
                     {50, 207},
                     {50, 218}});
        p.setFont(DiagramPointFont("Arial", 7));
        DrawTextAt(p, 34, 196, "Power");
    } else {
        drawCell(p, {{2, 218}, {44, 218}, {44, 257}, {2, 257}, {2, 218}});
        drawCell(p, {{2, 218}, {2, 232}, {23, 232}, {23, 218}, {2, 218}});
        drawCell(p, {{44, 218}, {44, 232}, {23, 232}, {23, 218}, {44, 218}});
        polyline(p, {{16, 200}, {12, 207}, {9, 200}});
        polyline(p, {{30, 207}, {34, 200}, {37, 207}});
        polyline(p, {{12, 218}, {12, 189}, {34, 189}, {34, 218}});
    }
    thinBlackPen(p);
    polyline(p, {{13, 22}, {13, 93}, {34, 93}, {34, 22}});
    p.setBrush(Qt::black);
    p.drawEllipse(QRect(21, 97, 8, 7));
    p.setBrush(Qt::NoBrush);
}

} // namespace

void MapDiagramFonts() {
    // The initialiser of a function-local static runs once, even with several threads, so repeated
    // calls cost nothing and the substitutions are entered a single time.
    static const bool mapped = [] {
        QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
        QFont::insertSubstitution(QStringLiteral("MS Sans Serif"),
                                  QStringLiteral("Liberation Sans"));
        QFont::insertSubstitution(QStringLiteral("MS Serif"), QStringLiteral("Liberation Serif"));
        QFont::insertSubstitution(QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"));
        return true;
    }();
    (void)mapped;
}

// Common end of the font helpers. The substitutions are registered before the QFont is made, so
// callers need no setup call of their own. Sizes are in pixels, which keeps text in step with the
// pixel artwork whatever the device's resolution.
QFont DiagramFont(const QString& face, int pixels, bool bold) {
    MapDiagramFonts();
    QFont font(face);
    // Qt rejects a pixel size of zero or less, so small results are raised to 1.
    font.setPixelSize(std::max(1, pixels));
    font.setBold(bold);
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

// Converts a cell height to an em height: a cell of 10 gives 10 / 1.149 = 8.70, rounded to 9
// pixels.
QFont DiagramCellFont(const QString& face, int cellPixels) {
    return DiagramFont(face, static_cast<int>(std::lround(cellPixels / kCellPerEm)));
}

// 8 points become 8 * 96 / 72 = 10.67, rounded to 11 pixels; 9 points become exactly 12.
QFont DiagramPointFont(const QString& face, int points) {
    return DiagramFont(face, static_cast<int>(std::lround(points * 96.0 / 72.0)));
}

void DrawTextAt(QPainter& painter, int x, int y, const QString& text) {
    if (text.isEmpty())
        return;
    // QPainter places text by its baseline, so the ascent of the current font is added to turn a
    // top edge into a baseline. Setting the font after this call would not move the text.
    painter.drawText(x, y + QFontMetrics(painter.font()).ascent(), text);
}

void DrawTextUpward(QPainter& painter, int x, int y, const QString& text) {
    painter.save();
    // Translate before rotating: the origin is moved to (x, y) and the axes then turn about that
    // point. In the other order x and y would themselves be turned and the text would land
    // elsewhere.
    painter.translate(x, y);
    painter.rotate(-90);
    DrawTextAt(painter, 0, 0, text);
    painter.restore();
}

void DrawTextDownward(QPainter& painter, int x, int y, const QString& text) {
    painter.save();
    painter.translate(x, y);
    painter.rotate(90);
    DrawTextAt(painter, 0, 0, text);
    painter.restore();
}

// Both sheets are built on the first call, whichever is asked for, and live until the program
// ends, so the reference stays valid. They are shared by all callers; copy the image before
// drawing on it.
const QImage& DiagramSheet(bool batteryBackup) {
    static const QImage plain = makeSheet(false);
    static const QImage battery = makeSheet(true);
    return batteryBackup ? battery : plain;
}

// Bodies have fixed heights and mostly follow `w` in width, while the wires run to h - 1, the last
// pixel row, so they reach the picture's lower edge at different heights. The pen and brush stay
// changed for the caller, because no painter state is saved here.
void PaintAccessory(QPainter& p, AccessoryPicture picture, int w, int h) {
    thinBlackPen(p);
    switch (picture) {
    case AccessoryPicture::GsmModem:
        // The modem's body is wide enough to hold the socket note written on it.
        p.drawRect(QRect(2, 2, w - 4, 108));
        p.drawLine(70, 2, 70, 0);
        p.drawRect(QRect(60, 112, 20, 14)); // plug transformer
        for (int x : {20, 30, 40})
            p.drawLine(x, 110, x, h - 1);
        p.drawLine(70, 126, 70, 140);
        break;
    case AccessoryPicture::FieldBus:
        p.drawRect(QRect(0, 0, w - 1, 46));
        for (int x : {8, 26, 44})
            p.drawLine(x, 46, x, h - 1);
        break;
    case AccessoryPicture::Transformer:
        p.drawRect(QRect(4, 20, w - 9, 90));
        p.drawEllipse(QRect(14, 40, 16, 50));
        p.drawEllipse(QRect(32, 40, 16, 50));
        for (int x : {22, 40})
            p.drawLine(x, 110, x, h - 1);
        p.drawLine(22, 0, 22, 20);
        break;
    case AccessoryPicture::ModbusAdapter:
        p.drawRect(QRect(0, 20, w - 1, 70));
        for (int x : {8, 26, 44})
            p.drawLine(x, 90, x, h - 1);
        p.drawLine(30, 0, 30, 20);
        break;
    }
}

// Saves and restores the painter around the picture, because both box painters change its font,
// pen and brush.
void PaintNameBox(QPainter& painter, const TNameBox& box) {
    if (!box.shown)
        return;
    painter.save();
    // The box painters write the names before they call thinBlackPen, so the pen has to be black
    // already.
    painter.setPen(Qt::black);
    if (box.IsRelay())
        paintRelayBox(painter, box);
    else
        paintInputBox(painter, box);
    painter.restore();
}

void PaintCableText(QPainter& painter, QPoint origin, const QString& text) {
    painter.save();
    painter.setPen(Qt::black);
    painter.setFont(DiagramCellFont("Arial", 10));
    DrawTextUpward(painter, origin.x(), origin.y(), text);
    painter.restore();
}

// Scales with the given size. At 70 x 140 the coil spans x 17 to 52 and y 35 to 105, with leads at
// x 35 running to the top and bottom edges.
void PaintRelayPicture(QPainter& p, int w, int h) {
    thinBlackPen(p);
    p.drawRect(QRect(w / 4, h / 4, w / 2, h / 2)); // coil
    p.drawLine(w / 4, h / 4, w * 3 / 4, h * 3 / 4);
    p.drawLine(w / 2, 0, w / 2, h / 4);
    p.drawLine(w / 2, h * 3 / 4, w / 2, h - 1);
}

void PaintConnector(QPainter& p, int w, int h, int terminals) {
    thinBlackPen(p);
    // Equal cells by integer division; any remainder stays blank at the right. A width of 150
    // gives 146 / 4 = 36 pixels for four terminals and 73 for two. The max only guards the
    // division when there are no terminals.
    const int cell = (w - 4) / std::max(1, terminals);
    p.drawRect(QRect(2, 2, cell * terminals, h / 2));
    for (int i = 0; i < terminals; ++i) {
        const int x = 2 + i * cell;
        p.drawRect(QRect(x, 2 + h / 4, cell, h / 4));
        p.drawLine(x + cell / 2, 2 + h / 2, x + cell / 2, h - 2);
    }
}

QImage ToolGlyphImage(ToolGlyph glyph) {
    QImage image(20, 20, QImage::Format_ARGB32_Premultiplied);
    // Clears the uninitialised pixels and leaves the ground transparent, so the glyph shows on any
    // button colour.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::NoBrush);
    switch (glyph) {
    case ToolGlyph::Printer:
        p.drawRect(QRect(5, 2, 9, 5)); // paper going in
        // One pixel wider than the outline's rectangle, because drawRect puts its right edge at 2
        // + 15 = 17 and the fill has to reach that column.
        p.fillRect(QRect(2, 7, 16, 7), Qt::darkGray);
        p.drawRect(QRect(2, 7, 15, 7)); // body
        // The order of drawing gives the depth: with a white brush each later shape hides what
        // lies beneath it, here the lower part of the body.
        p.setBrush(Qt::white);
        p.drawRect(QRect(5, 12, 9, 6)); // printed sheet
        p.drawLine(7, 15, 12, 15);
        break;
    case ToolGlyph::Copy:
        p.setBrush(Qt::white);
        p.drawRect(QRect(2, 2, 9, 12));
        // The front page, drawn second so that it covers the corner of the one behind.
        p.drawRect(QRect(8, 6, 9, 12));
        for (int y : {9, 12, 15})
            p.drawLine(10, y, 15, y);
        break;
    case ToolGlyph::TerminalPicture:
        p.setBrush(Qt::white);
        p.drawRect(QRect(6, 2, 8, 16)); // the controller
        for (int y : {5, 9, 13}) {
            p.drawLine(1, y, 6, y); // names on the left
            p.drawLine(14, y, 19, y);
        }
        break;
    case ToolGlyph::WiringDiagram:
        p.setBrush(Qt::white);
        p.drawRect(QRect(1, 2, 17, 15)); // sheet
        p.drawRect(QRect(3, 10, 13, 3)); // controller strip
        for (int x : {5, 9, 13})
            p.drawLine(x, 4, x, 10); // wires
        p.drawLine(10, 14, 17, 14);  // title block
        break;
    case ToolGlyph::Select: {
        const QPoint arrow[] = {{5, 2}, {5, 16}, {8, 13}, {11, 18}, {13, 17}, {10, 12}, {14, 12}};
        p.setBrush(Qt::black);
        // Unlike the polyline helper, drawPolygon joins the last point to the first, so the tip is
        // not repeated.
        p.drawPolygon(arrow, 7);
        break;
    }
    }
    return image;
}

} // namespace designer
