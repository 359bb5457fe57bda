#pragma once

// The picture window's output without the window: where a page picture and the terminal
// picture's title block go on a printed page, the printing itself, and the BMP file.

#include "designer/document/ConfigString.h"

#include <QImage>
#include <QLine>
#include <QRect>
#include <QSize>
#include <QString>

#include <vector>

class QPainter;
class QPrinter;

namespace designer {

// 1: the terminal picture, portrait, with a title block; 2: the wiring diagram, landscape.
enum class PrintMode { TerminalPicture = 1, WiringDiagram = 2 };

struct TitleBlockText {
    QString text;
    QPoint at; // top-left corner of the text
    int points = 0;
    bool bold = false;
    friend bool operator==(const TitleBlockText&, const TitleBlockText&) = default;
};

struct PicturePrintLayout {
    double u = 0; // the page unit: W × 23 / 6800
    // The whole-number scale: every bitmap pixel becomes k × k printer pixels. 0 when the page is
    // smaller than the bitmap; the bitmap is then fitted with the fractional scale.
    int k = 0;
    double scale = 0;
    QRect picture; // where the bitmap is stretched to, in the page's paint coordinates
    // Terminal picture only: the frame, the lines in the order drawn, then the texts.
    QRect frame;
    std::vector<QLine> lines;
    std::vector<TitleBlockText> texts;
};

// Target row 1, ", " when both rows are given, and target row 2.
QString TargetText(const QString& row1, const QString& row2);

// page: the paint rectangle's size in printer pixels; bitmap: the picture's size.
PicturePrintLayout LayoutPicturePrint(PrintMode mode, QSize page, QSize bitmap,
                                      const IMGLABELS& titles);

// Draws the whole bitmap stretched into the rectangle, pixels as they are.
void PrintBitmap(QPainter& painter, const QRect& rectangle, const QImage& bitmap);

// Prints one page on a printer that is set up already (its orientation is set here). False when
// there is no picture, the printer does not start or reports an error; a job that fails once
// begun is aborted.
bool PrintPictureOn(QPrinter& printer, PrintMode mode, const QImage& bitmap,
                    const IMGLABELS& titles);

// The chosen name, with ".bmp" added unless it holds ".BMP" anywhere, in any case.
QString BmpFileName(const QString& chosen);

// Writes the picture as a 24-bit BMP file through an atomic replace; false with the reason.
bool SaveBmp(const QString& path, const QImage& picture, QString* error = nullptr);

} // namespace designer
