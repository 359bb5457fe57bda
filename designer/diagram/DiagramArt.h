#pragma once

// The wiring diagram's artwork, drawn in code: the two drawing sheets, the accessory pictures,
// the name boxes' terminal pictures and cable texts, and the dialogs' relay and connector
// pictures. Everything is black on white, laid out in the sheet's pixels.

#include <QFont>
#include <QImage>
#include <QPoint>
#include <QString>

class QPainter;

namespace designer {

class TNameBox;

inline constexpr int kSheetWidth = 1054;
inline constexpr int kBatterySheetWidth = 1182;
inline constexpr int kSheetHeight = 757;

// Maps the faces the diagram names to fonts with the same metrics; once per program.
void MapDiagramFonts();

// A font whose character (em) height is `pixels`.
QFont DiagramFont(const QString& face, int pixels, bool bold = false);
// A font whose cell height (ascent + descent) is about `cellPixels`.
QFont DiagramCellFont(const QString& face, int cellPixels);
// A font of `points` on the 96 pixels-per-inch grid the diagram is laid out on.
QFont DiagramPointFont(const QString& face, int points);

// Text whose cell's top-left corner is at (x, y).
void DrawTextAt(QPainter& painter, int x, int y, const QString& text);
// Text reading upward from (x, y), the cell's top edge on the left.
void DrawTextUpward(QPainter& painter, int x, int y, const QString& text);
// Text reading downward from (x, y), the cell's top edge on the right.
void DrawTextDownward(QPainter& painter, int x, int y, const QString& text);

// The drawing sheet, without or with the battery-backup unit at the lower right.
const QImage& DiagramSheet(bool batteryBackup);

enum class AccessoryPicture { GsmModem, FieldBus, Transformer, ModbusAdapter };
void PaintAccessory(QPainter& painter, AccessoryPicture picture, int width, int height);

// The terminal picture of a name box in its 67 x 297 box; nothing while it is hidden.
void PaintNameBox(QPainter& painter, const TNameBox& box);
// A cable text reading upward from `origin`, in 10-pixel Arial cells.
void PaintCableText(QPainter& painter, QPoint origin, const QString& text);

// The name-box dialog's relay picture and its two- and four-terminal connectors.
void PaintRelayPicture(QPainter& painter, int width, int height);
void PaintConnector(QPainter& painter, int width, int height, int terminals);

// The picture window's toolbar glyphs, 20 x 20, black on a clear ground.
enum class ToolGlyph { Printer, Copy, TerminalPicture, WiringDiagram, Select };
QImage ToolGlyphImage(ToolGlyph glyph);

} // namespace designer
