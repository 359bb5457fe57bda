/*
 * Checks the page layout as plain numbers, the BMP file by reading it back, and the printing by
 * making a PDF, turning it into an image and looking at its pixels and text. The printing tests
 * share one path: PdfPrinter sets up the printer, PrintPictureOn prints a Pattern, ReadBack
 * renders the page at the printer's own resolution, and a second LayoutPicturePrint call with the
 * same sizes tells where to look. Dark, Blank and Close then judge the pixels with some tolerance.
 * ReadBack needs pdftoppm and pdftotext to be installed.
 */
#include "designer/diagram/PictureOutput.h"

#include "designer/diagram/DiagramArt.h"
#include "tests/support/QtTestApplication.h"

#include <QFile>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace designer {
namespace {

// Only the target rows vary between tests; the date and designer are fixed so that the layout test
// can expect them word for word.
IMGLABELS Titles(const QString& row1, const QString& row2) {
    IMGLABELS titles;
    titles[IMGLABELS::TargetRow1] = row1;
    titles[IMGLABELS::TargetRow2] = row2;
    titles[IMGLABELS::Date] = QStringLiteral("19.12.2026");
    titles[IMGLABELS::Designer] = QStringLiteral("Matti Meikäläinen");
    return titles;
}

// The rows cover a whole-number scale, a scale of exactly one, a page too small in either mode,
// and an empty bitmap, which gives an empty rectangle at the page centre. In the first row the
// picture is 5500 × 4000 on 6600 × 4700, leaving 550 at each side and 350 above and below.
TEST(PicturePrintLayout, ScaleAndPictureRectangle) {
    struct Case {
        const char* name;
        PrintMode mode;
        QSize page, bitmap;
        int k;
        double scale;
        QRect picture;
    } cases[] = {
        // 6600 div 1100 = 6, 4700 div 800 = 5: the smaller, centred.
        {"diagram k 5",
         PrintMode::WiringDiagram,
         {6600, 4700},
         {1100, 800},
         5,
         5,
         QRect(550, 350, 5500, 4000)},
        {"diagram exactly one",
         PrintMode::WiringDiagram,
         {1100, 800},
         {1100, 800},
         1,
         1,
         QRect(0, 0, 1100, 800)},
        // Smaller than the bitmap: fitted, 700 / 800 the smaller ratio.
        {"diagram k 0 fits",
         PrintMode::WiringDiagram,
         {1000, 700},
         {1100, 800},
         0,
         0.875,
         QRect(18, 0, 963, 700)},
        // A4 portrait at 600 dpi; centred on the area above the title block:
        // Y0 = trunc((7016 - 47 × 4960 × 23 / 6800) / 2) = 3113.
        {"picture k 6",
         PrintMode::TerminalPicture,
         {4960, 7016},
         {770, 494},
         6,
         6,
         QRect(170, 1631, 4620, 2964)},
        // A4 at 72 dpi: 595 < 770, fitted into the width, above the title block.
        {"picture k 0 fits",
         PrintMode::TerminalPicture,
         {595, 842},
         {770, 494},
         0,
         595.0 / 770,
         QRect(0, 182, 594, 381)},
        {"no bitmap", PrintMode::WiringDiagram, {1000, 700}, {0, 0}, 0, 0, QRect(500, 350, 0, 0)},
    };
    for (const Case& c : cases) {
        // Empty titles will do, since the scale and the picture rectangle come from the mode and
        // the sizes alone.
        const PicturePrintLayout layout = LayoutPicturePrint(c.mode, c.page, c.bitmap, IMGLABELS{});
        EXPECT_EQ(layout.k, c.k) << c.name;
        EXPECT_DOUBLE_EQ(layout.scale, c.scale) << c.name;
        EXPECT_EQ(layout.picture, c.picture) << c.name;
        if (c.mode == PrintMode::TerminalPicture) {
            // The picture never reaches into the title block.
            const int titleTop = int(c.page.height() - 47 * layout.u);
            // bottom() is the last row inside the rectangle, top + height - 1. In the 600 dpi row
            // that is 1631 + 2964 - 1 = 4594, well above the title block at 6227.
            EXPECT_LE(layout.picture.bottom(), titleTop) << c.name;
        }
    }
}

TEST(PicturePrintLayout, TitleBlockPlacesAreMultiplesOfTheUnit) {
    // W = 6800 makes u = 23 exactly.
    const PicturePrintLayout layout = LayoutPicturePrint(PrintMode::TerminalPicture, {6800, 9600},
                                                         {770, 494}, Titles("Talo", "Katu 1"));
    EXPECT_DOUBLE_EQ(layout.u, 23);
    // The frame stands 2u = 46 in from each page edge, so its far corner is 6800 - 46 = 6754 and
    // 9600 - 46 = 9554.
    EXPECT_EQ(layout.frame.topLeft(), QPoint(46, 46));
    EXPECT_EQ(layout.frame.bottomRight(), QPoint(6754, 9554));
    // The heights follow from 9600 - 47 × 23 = 8519, 9600 - 32 × 23 = 8864 and 9600 - 17 × 23 =
    // 9209. The vectors compare in order, so moving a line within the layout fails here too.
    const std::vector<QLine> lines = {
        {46, 8519, 6754, 8519},   // across, 47u from the bottom
        {1150, 8519, 1150, 9554}, // the divider at 50u
        {1150, 8864, 6754, 8864}, // right of the divider, 32u
        {46, 9209, 6754, 9209},   // across, 17u
    };
    EXPECT_EQ(layout.lines, lines);
    // The whole entry is compared: words, place, point size and weight. The right column starts at
    // 51 × 23 = 1173, and each value stands 5u = 115 below its label, as 8542 + 115 = 8657 shows
    // for the target.
    const std::vector<TitleBlockText> texts = {
        {"KELVO", {161, 9278}, 14, true},
        {"VX-310", {92, 8703}, 10, false},
        {QString::fromUtf8("KYTKENTÄKUVA"), {92, 8841}, 10, false},
        {"KOHDE", {1173, 8542}, 7, false},
        {"SUUNNITTELIJA", {1173, 8887}, 7, false},
        {QString::fromUtf8("PÄIVÄYS"), {1173, 9232}, 7, false},
        {"Talo, Katu 1", {1173, 8657}, 12, false},
        {QString::fromUtf8("Matti Meikäläinen"), {1173, 9002}, 12, false},
        {"19.12.2026", {1173, 9347}, 12, false},
    };
    EXPECT_EQ(layout.texts, texts);
    // The diagram has no title block of its own on the page.
    const PicturePrintLayout diagram = LayoutPicturePrint(PrintMode::WiringDiagram, {6800, 9600},
                                                          {770, 494}, Titles("Talo", "Katu 1"));
    EXPECT_TRUE(diagram.lines.empty());
    EXPECT_TRUE(diagram.texts.empty());
}

// A single row must come out without a stray comma, whichever of the two is missing, and two empty
// rows give an empty text.
TEST(PicturePrintLayout, TargetTextJoinsTheRowsWithACommaOnlyWhenBothAreGiven) {
    const struct {
        const char *row1, *row2, *text;
    } cases[] = {{"Talo", "", "Talo"},
                 {"", "Katu 1", "Katu 1"},
                 {"Talo", "Katu 1", "Talo, Katu 1"},
                 {"", "", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(TargetText(c.row1, c.row2), c.text) << c.row1 << "|" << c.row2;
}

TEST(BmpExport, NameGetsTheExtensionUnlessItHoldsItAnywhere) {
    // "kuvabmp" lacks the dot and so gets the extension, while another extension is kept and added
    // to: "kuva.png" becomes "kuva.png.bmp". A name that already holds it comes back in its own
    // case.
    const struct {
        const char *chosen, *saved;
    } cases[] = {
        {"kuva", "kuva.bmp"},
        {"kuva.BMP", "kuva.BMP"},
        {"kuva.bmp.old", "kuva.bmp.old"},
        {"/tmp/kuvat/Kuva.Bmp", "/tmp/kuvat/Kuva.Bmp"},
        {"kuvabmp", "kuvabmp.bmp"},
        {"kuva.png", "kuva.png.bmp"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BmpFileName(c.chosen), c.saved) << c.chosen;
}

// Draws a picture whose orientation and place can be recognised on paper: the upper left quarter
// red, the lower right blue, the rest white, with a black border. A flipped or shifted print would
// put the wrong colour at the sampled points.
QImage Pattern(QSize size) {
    QImage image(size, QImage::Format_RGB888);
    image.fill(Qt::white);
    QPainter p(&image);
    p.fillRect(QRect(QPoint(0, 0), size / 2), QColor(200, 30, 40));
    p.fillRect(QRect(QPoint(size.width() / 2, size.height() / 2), size / 2), QColor(20, 90, 210));
    p.setPen(Qt::black);
    // A one-pixel outline reaches one pixel past the rectangle's size, so the rectangle is shrunk
    // by one to keep the right and bottom edges inside the image.
    p.drawRect(image.rect().adjusted(0, 0, -1, -1));
    return image;
}

// At 24 bits a row of 301 pixels takes 903 bytes and is padded to 904, so a writer or reader that
// ignored the padding would skew the rows.
TEST(BmpExport, WritesA24BitFileWithThePixelsOfThePicture) {
    QTemporaryDir folder;
    const QImage picture = Pattern({301, 97}); // odd width: rows are padded
    const QString path = folder.path() + "/kuva.bmp";
    QString error;
    ASSERT_TRUE(SaveBmp(path, picture, &error)) << error.toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // 54 bytes are the file header of 14 and the info header of 40, so anything beyond them is
    // pixel data.
    ASSERT_GT(bytes.size(), 54);
    EXPECT_EQ(bytes.left(2), "BM");
    // The field is two bytes, low byte first. The casts to quint8 keep a byte above 127 from
    // turning negative before the two are joined.
    EXPECT_EQ(quint8(bytes[28]) | quint8(bytes[29]) << 8, 24); // bits per pixel
    const QImage back(path, "BMP");
    ASSERT_EQ(back.size(), picture.size());
    // The image read back may use another pixel format, so it is converted to the pattern's before
    // the two are compared.
    EXPECT_EQ(back.convertToFormat(QImage::Format_RGB888), picture);
}

TEST(BmpExport, FailedSaveSaysWhyAndLeavesTheOldFile) {
    QTemporaryDir folder;
    QString error;
    // The picture encodes well, so the failure comes from writing into a folder that does not
    // exist and the reason from the file replacement.
    EXPECT_FALSE(SaveBmp(folder.path() + "/no/such/folder/kuva.bmp", Pattern({10, 10}), &error));
    EXPECT_FALSE(error.isEmpty());
    // A null picture is refused before the file is reached, so no file may appear at the path.
    EXPECT_FALSE(SaveBmp(folder.path() + "/kuva.bmp", QImage(), &error));
    EXPECT_FALSE(QFile::exists(folder.path() + "/kuva.bmp"));
}

// --- printed to PDF and read back ---

struct PrintedPage {
    QImage png;
    QString text;
    QRect paint; // the paint rectangle on the page, in printer pixels
};

// Renders the page at the printer's resolution, so one image pixel stands for one printer pixel
// and layout coordinates need only the paint rectangle's offset. A tool that does not start, times
// out or fails leaves its field empty, and the callers stop on a null image.
PrintedPage ReadBack(const QString& pdf, int dpi, QRect paint) {
    PrintedPage page;
    page.paint = paint;
    const QString prefix = pdf + QStringLiteral(".page");
    QProcess ppm;
    // With -singlefile the output is named prefix.png, without a page number, which is the name
    // loaded below.
    ppm.start(QStringLiteral("pdftoppm"),
              {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-png"),
               QStringLiteral("-singlefile"), pdf, prefix});
    if (ppm.waitForFinished(60000) && ppm.exitCode() == 0)
        page.png = QImage(prefix + QStringLiteral(".png"));
    QProcess text;
    // The "-" sends the text to standard output instead of a file.
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    if (text.waitForFinished(30000) && text.exitCode() == 0)
        page.text = QString::fromUtf8(text.readAllStandardOutput());
    return page;
}

// The resolution is fixed by the caller because it decides the page size in pixels and with it the
// scale k. The orientation is left to PrintPictureOn.
std::unique_ptr<QPrinter> PdfPrinter(const QString& path, int dpi) {
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(path);
    printer->setResolution(dpi);
    printer->setPageSize(QPageSize(QPageSize::A4));
    return printer;
}

// True when at least one pixel of the 3 × 3 block around the point is darker than mid-grey. The
// point must lie at least one pixel inside the image.
bool Dark(const QImage& image, QPoint at) {
    // A hairline may fall across two pixel rows or columns.
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (qGray(image.pixel(at + QPoint(dx, dy))) < 128)
                return true;
    return false;
}

// True only when each pixel of the area is almost white; 250 rather than 255 allows for faint
// traces of rendering. An empty area counts as blank, and the area must lie within the image.
bool Blank(const QImage& image, QRect area) {
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qGray(image.pixel(x, y)) < 250)
                return false;
    return true;
}

// Reads exactly the pixel at the point; the tolerance lies in Close, which compares the colour.
QColor Near(const QImage& image, QPoint at) {
    return image.pixelColor(at);
}

// Each channel may differ by at most 15, enough for small colour shifts in the PDF and its
// rendering but far too little to confuse the red and blue quarters.
bool Close(QColor a, QColor b) {
    return std::abs(a.red() - b.red()) < 16 && std::abs(a.green() - b.green()) < 16 &&
           std::abs(a.blue() - b.blue()) < 16;
}

TEST(PicturePrinting, TerminalPicturePrintsPortraitWithItsTitleBlock) {
    MapDiagramFonts();
    QTemporaryDir folder;
    const QString pdf = folder.path() + "/kuva.pdf";
    constexpr int dpi = 150;
    auto printer = PdfPrinter(pdf, dpi);
    const QImage bitmap = Pattern({770, 494});
    const IMGLABELS titles = Titles("Talo", "Katu 1");
    ASSERT_TRUE(PrintPictureOn(*printer, PrintMode::TerminalPicture, bitmap, titles));
    // Read after printing, because PrintPictureOn sets the orientation that this rectangle depends
    // on.
    const QRect paint = printer->pageLayout().paintRectPixels(dpi);
    const PrintedPage page = ReadBack(pdf, dpi, paint);
    ASSERT_FALSE(page.png.isNull());
    EXPECT_LT(page.png.width(), page.png.height());
    const PicturePrintLayout layout =
        LayoutPicturePrint(PrintMode::TerminalPicture, paint.size(), bitmap.size(), titles);
    ASSERT_EQ(layout.k, 1); // 1240 - margins at 150 dpi: one printer pixel per bitmap pixel
    // Layout coordinates start at the paint rectangle while the image shows the whole sheet with
    // its margins, so this offset is added to each place looked up.
    const QPoint origin = paint.topLeft();
    // Each line is drawn where the layout puts it, and only there.
    for (const QLine& line : layout.lines) {
        const QPoint middle = origin + (line.p1() + line.p2()) / 2;
        EXPECT_TRUE(Dark(page.png, middle)) << middle.x() << "," << middle.y();
        // The neighbour is taken across the line, 6 pixels below a horizontal one or left of the
        // divider, which is beyond the one-pixel tolerance of Dark.
        const QPoint beside = middle + (line.dy() == 0 ? QPoint(0, 6) : QPoint(-6, 0));
        EXPECT_FALSE(Dark(page.png, beside)) << beside.x() << "," << beside.y();
    }
    // The frame is not among layout.lines, so its left and right sides are probed here at half
    // height.
    EXPECT_TRUE(Dark(page.png, origin + QPoint(layout.frame.left(), layout.frame.center().y())));
    EXPECT_TRUE(Dark(page.png, origin + QPoint(layout.frame.right(), layout.frame.center().y())));
    // The picture stands in its rectangle: its quarters in their colours.
    const QRect r = layout.picture.translated(origin);
    // A quarter of the width and height in from a corner is the middle of that coloured quarter,
    // far from the border and the colour edges.
    EXPECT_TRUE(Close(Near(page.png, r.topLeft() + QPoint(r.width() / 4, r.height() / 4)),
                      QColor(200, 30, 40)));
    EXPECT_TRUE(Close(Near(page.png, r.bottomRight() - QPoint(r.width() / 4, r.height() / 4)),
                      QColor(20, 90, 210)));
    // The strip covers the rows from 20 to 11 above the picture, close enough to catch one printed
    // too high.
    EXPECT_TRUE(Blank(page.png, QRect(r.left(), r.top() - 20, r.width(), 10)));
    for (const TitleBlockText& t : layout.texts)
        EXPECT_TRUE(page.text.contains(t.text)) << t.text.toStdString();
    // The texts stand where the layout says: ink just below the top-left corner of "KELVO".
    const TitleBlockText& kelvo = layout.texts[0];
    EXPECT_FALSE(Blank(page.png, QRect(origin + kelvo.at, QSize(60, 25))));
    // This strip ends just above the text's top edge. Without the ascent added in the drawing, the
    // letters would stand on that edge and leave ink here.
    EXPECT_TRUE(Blank(page.png, QRect(origin + kelvo.at - QPoint(0, 8), QSize(60, 6))));
    // When VX_SCREENSHOT_DIR names a folder, the rendered page is also stored there to be looked
    // at; the test result does not depend on it.
    const QByteArray keep = qgetenv("VX_SCREENSHOT_DIR");
    if (!keep.isEmpty())
        page.png.save(QString::fromLocal8Bit(keep) + "/kytkentakuva-tuloste.png");
}

TEST(PicturePrinting, DiagramPrintsLandscapeCentredWithoutATitleBlock) {
    QTemporaryDir folder;
    const QString pdf = folder.path() + "/kaavio.pdf";
    constexpr int dpi = 300;
    auto printer = PdfPrinter(pdf, dpi);
    const QImage bitmap = Pattern({1084, 787});
    ASSERT_TRUE(PrintPictureOn(*printer, PrintMode::WiringDiagram, bitmap, Titles("Talo", "")));
    const QRect paint = printer->pageLayout().paintRectPixels(dpi);
    const PrintedPage page = ReadBack(pdf, dpi, paint);
    ASSERT_FALSE(page.png.isNull());
    EXPECT_GT(page.png.width(), page.png.height());
    const PicturePrintLayout layout =
        LayoutPicturePrint(PrintMode::WiringDiagram, paint.size(), bitmap.size(), {});
    // A whole A4 sheet on its side is about 3508 × 2480 pixels at 300 dpi, room for three times
    // 1084 × 787; the check asks for two because the margins take some of that.
    EXPECT_GE(layout.k, 2);
    const QRect r = layout.picture.translated(paint.topLeft());
    EXPECT_TRUE(Close(Near(page.png, r.topLeft() + QPoint(r.width() / 4, r.height() / 4)),
                      QColor(200, 30, 40)));
    EXPECT_TRUE(Close(Near(page.png, r.bottomRight() - QPoint(r.width() / 4, r.height() / 4)),
                      QColor(20, 90, 210)));
    // Outside the picture the page is empty.
    EXPECT_TRUE(Blank(
        page.png, QRect(paint.left(), paint.top(), r.left() - paint.left() - 2, paint.height())));
    // Titles were passed in, yet the diagram page must carry no title block text.
    EXPECT_FALSE(page.text.contains("KELVO"));
    const QByteArray keep = qgetenv("VX_SCREENSHOT_DIR");
    if (!keep.isEmpty())
        page.png.save(QString::fromLocal8Bit(keep) + "/kytkentakaavio-tuloste.png");
}

TEST(PicturePrinting, PageSmallerThanThePictureFitsIt) {
    QTemporaryDir folder;
    const QString pdf = folder.path() + "/pieni.pdf";
    // At 72 dpi an A4 sheet on its side is about 842 × 595 pixels, smaller than 1084 × 787 both
    // ways, so k is 0 and the fractional scale is used.
    constexpr int dpi = 72;
    auto printer = PdfPrinter(pdf, dpi);
    const QImage bitmap = Pattern({1084, 787});
    ASSERT_TRUE(PrintPictureOn(*printer, PrintMode::WiringDiagram, bitmap, {}));
    const QRect paint = printer->pageLayout().paintRectPixels(dpi);
    const PicturePrintLayout layout =
        LayoutPicturePrint(PrintMode::WiringDiagram, paint.size(), bitmap.size(), {});
    ASSERT_EQ(layout.k, 0);
    // The fitted picture has to stay wholly within the printable area, not merely on the sheet.
    EXPECT_TRUE(paint.contains(layout.picture.translated(paint.topLeft())));
    const PrintedPage page = ReadBack(pdf, dpi, paint);
    ASSERT_FALSE(page.png.isNull());
    const QRect r = layout.picture.translated(paint.topLeft());
    EXPECT_TRUE(Close(Near(page.png, r.topLeft() + QPoint(r.width() / 4, r.height() / 4)),
                      QColor(200, 30, 40)));
}

TEST(PicturePrinting, NoPictureOrAPrinterThatDoesNotStartFails) {
    QTemporaryDir folder;
    auto printer = PdfPrinter(folder.path() + "/a.pdf", 300);
    // The null picture is refused before the painter starts, so the printer never creates its
    // file.
    EXPECT_FALSE(PrintPictureOn(*printer, PrintMode::TerminalPicture, QImage(), {}));
    EXPECT_FALSE(QFile::exists(folder.path() + "/a.pdf"));
    // The output folder does not exist, so the printer cannot open its file and the painter does
    // not begin.
    auto nowhere = PdfPrinter(folder.path() + "/no/such/folder/b.pdf", 300);
    EXPECT_FALSE(PrintPictureOn(*nowhere, PrintMode::WiringDiagram, Pattern({100, 100}), {}));
}

} // namespace
} // namespace designer
