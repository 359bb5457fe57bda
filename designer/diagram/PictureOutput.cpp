/*
 * Places a picture and, for the terminal picture, a title block on a page, prints them, and writes
 * a picture as a BMP file. PrintPictureOn drives the printing: it turns the page, starts the
 * painter, reads the paint rectangle, has LayoutPicturePrint work out the places and draws from
 * that result. The layout step needs only sizes and titles, no printer, so its numbers can be
 * computed and checked by themselves.
 */
#include "designer/diagram/PictureOutput.h"

#include "platform/Profile.h"

#include <QBuffer>
#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>

#include <algorithm>
#include <cmath>

namespace designer {

namespace {

// Cuts toward zero, so -0.5 becomes 0 where rounding down would give -1.
int Trunc(double value) {
    return static_cast<int>(std::trunc(value));
}

// The rectangle of size bitmap × scale centred on (x0, y0), each edge truncated.
QRect CentredRect(int x0, int y0, QSize bitmap, double scale) {
    // Cutting each edge separately can cost a pixel: 595 wide about x0 = 297 runs from -0.5 to
    // 594.5, which becomes 0 to 594, a width of 594.
    const double halfW = bitmap.width() * scale / 2;
    const double halfH = bitmap.height() * scale / 2;
    const int left = Trunc(x0 - halfW);
    const int top = Trunc(y0 - halfH);
    const int right = Trunc(x0 + halfW);
    const int bottom = Trunc(y0 + halfH);
    return QRect(left, top, right - left, bottom - top);
}

// Places are multiples of u, with y counted up from the page bottom. The lines at 47u, 32u and 17u
// and the frame at 2u make rows 15u high; right of the divider a label starts 1u below the top of
// its row and its value 6u below.
void AddTitleBlock(PicturePrintLayout& layout, int w, int h, const IMGLABELS& titles) {
    const double u = layout.u;
    auto at = [](double x, double y) { return QPoint(Trunc(x), Trunc(y)); };
    layout.frame = QRect(at(2 * u, 2 * u), at(w - 2 * u, h - 2 * u));
    layout.lines = {
        QLine(at(2 * u, h - 47 * u), at(w - 2 * u, h - 47 * u)),
        QLine(at(50 * u, h - 47 * u), at(50 * u, h - 2 * u)),
        QLine(at(50 * u, h - 32 * u), at(w - 2 * u, h - 32 * u)),
        QLine(at(2 * u, h - 17 * u), at(w - 2 * u, h - 17 * u)),
    };
    layout.texts = {
        {QStringLiteral("KELVO"), at(7 * u, h - 14 * u), 14, true},
        {QStringLiteral("VX-310"), at(4 * u, h - 39 * u), 10, false},
        {QString::fromUtf8("KYTKENTÄKUVA"), at(4 * u, h - 33 * u), 10, false},
        {QStringLiteral("KOHDE"), at(51 * u, h - 46 * u), 7, false},
        {QStringLiteral("SUUNNITTELIJA"), at(51 * u, h - 31 * u), 7, false},
        {QString::fromUtf8("PÄIVÄYS"), at(51 * u, h - 16 * u), 7, false},
        {TargetText(titles[IMGLABELS::TargetRow1], titles[IMGLABELS::TargetRow2]),
         at(51 * u, h - 41 * u), 12, false},
        {titles[IMGLABELS::Designer], at(51 * u, h - 26 * u), 12, false},
        {titles[IMGLABELS::Date], at(51 * u, h - 11 * u), 12, false},
    };
}

} // namespace

QString TargetText(const QString& row1, const QString& row2) {
    if (!row1.isEmpty() && !row2.isEmpty())
        return row1 + QStringLiteral(", ") + row2;
    // At least one row is empty here, so joining gives the other one alone, or an empty string.
    return row1 + row2;
}

PicturePrintLayout LayoutPicturePrint(PrintMode mode, QSize page, QSize bitmap,
                                      const IMGLABELS& titles) {
    PicturePrintLayout layout;
    const int w = page.width();
    const int h = page.height();
    layout.u = w * 23.0 / 6800;
    // Integer division keeps whole multiples only: 6600 / 1100 = 6 and 4700 / 800 = 5 give k = 5.
    // An empty bitmap would divide by zero; it is skipped and the scale stays 0.
    if (bitmap.width() > 0 && bitmap.height() > 0)
        layout.k = std::min(w / bitmap.width(), h / bitmap.height());
    const bool picture = mode == PrintMode::TerminalPicture;
    const int x0 = w / 2;
    const int y0 = picture ? Trunc((h - 47 * layout.u) / 2) : h / 2;
    layout.scale = layout.k;
    if (layout.k == 0 && bitmap.width() > 0 && bitmap.height() > 0) {
        // Smaller than one printer pixel per bitmap pixel: fitted into the area it is centred
        // on, which for the terminal picture ends at the title block.
        const double area = picture ? h - 47 * layout.u : h;
        // On a page lower than 47u the area is negative; the scale then becomes 0 and the
        // rectangle empty.
        layout.scale = std::max(0.0, std::min(double(w) / bitmap.width(), area / bitmap.height()));
    }
    layout.picture = CentredRect(x0, y0, bitmap, layout.scale);
    if (picture)
        AddTitleBlock(layout, w, h, titles);
    return layout;
}

void PrintBitmap(QPainter& painter, const QRect& rectangle, const QImage& bitmap) {
    painter.save();
    // Smoothing is off so that enlarged pixels keep sharp edges; restore gives the caller its own
    // hint back.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(rectangle, bitmap, bitmap.rect());
    painter.restore();
}

namespace {

void DrawTitleBlock(QPainter& painter, const PicturePrintLayout& layout) {
    // Width 0 makes a cosmetic pen, one device pixel wide at any resolution.
    painter.setPen(QPen(Qt::black, 0));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(layout.frame);
    for (const QLine& line : layout.lines)
        painter.drawLine(line);
    for (const TitleBlockText& text : layout.texts) {
        QFont font(QStringLiteral("Arial"));
        font.setPointSize(text.points);
        font.setBold(text.bold);
        painter.setFont(font);
        // drawText takes the baseline but text.at is the top-left corner, so the ascent is added,
        // measured for the painter's device because point sizes depend on its resolution.
        painter.drawText(text.at + QPoint(0, QFontMetrics(font, painter.device()).ascent()),
                         text.text);
    }
}

} // namespace

bool PrintPictureOn(QPrinter& printer, PrintMode mode, const QImage& bitmap,
                    const IMGLABELS& titles) {
    if (bitmap.isNull())
        return false;
    // This has to come before the page rectangle is read, because turning the page swaps its width
    // and height.
    printer.setPageOrientation(mode == PrintMode::TerminalPicture ? QPageLayout::Portrait
                                                                  : QPageLayout::Landscape);
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    // Only the size goes into the layout, whose coordinates start at (0, 0) in the corner of the
    // paint rectangle.
    const QRectF paint = printer.pageRect(QPrinter::DevicePixel);
    const PicturePrintLayout layout = LayoutPicturePrint(
        mode, QSize(Trunc(paint.width()), Trunc(paint.height())), bitmap.size(), titles);
    if (mode == PrintMode::TerminalPicture)
        DrawTitleBlock(painter, layout);
    if (!layout.picture.isEmpty())
        PrintBitmap(painter, layout.picture, bitmap);
    if (printer.printerState() == QPrinter::Error) {
        printer.abort();
        painter.end();
        return false;
    }
    // Ending the painter completes the job, so an error can still appear here and the state is
    // asked once more.
    return painter.end() && printer.printerState() != QPrinter::Error;
}

QString BmpFileName(const QString& chosen) {
    if (chosen.toUpper().contains(QStringLiteral(".BMP")))
        return chosen;
    return chosen + QStringLiteral(".bmp");
}

bool SaveBmp(const QString& path, const QImage& picture, QString* error) {
    if (picture.isNull()) {
        if (error)
            *error = QStringLiteral("no picture");
        return false;
    }
    // The picture is encoded in memory first, so a failed encoding leaves whatever is at path
    // untouched.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Qt writes 24 bits per pixel for an image without alpha.
    if (!picture.convertToFormat(QImage::Format_RGB32).save(&buffer, "BMP")) {
        if (error)
            *error = QStringLiteral("the picture could not be encoded");
        return false;
    }
    std::string reason;
    if (!platform::ReplaceFileAtomically(QFile::encodeName(path).toStdString(), bytes.toStdString(),
                                         &reason)) {
        if (error)
            *error = QString::fromStdString(reason);
        return false;
    }
    return true;
}

} // namespace designer
