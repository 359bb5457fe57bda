// The printed register listing: its pages as laid out, and the PDF read back with pdftotext.

#include "schematool/RegisterListing.h"
#include "tests/support/QtTestApplication.h"
#include "tests/support/TestFolders.h"

#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>

namespace {

// Every tenth row carries a group name. The register number is always n + 200, so a test can tell
// whether a name was printed beside its own number.
RegisterListing::Row R(int n) {
    return {n % 10 == 0 ? "Ryhmä " + QString::number(n) : QString(),
            "Nimi " + QString::number(n),
            QString::number(200 + n),
            "T",
            "F",
            "10"};
}

// Numbering starts at 1, so Rows(40) has group names on rows 10, 20, 30 and 40, and Rows(0) is
// empty.
std::vector<RegisterListing::Row> Rows(int count) {
    std::vector<RegisterListing::Row> rows;
    for (int n = 1; n <= count; ++n)
        rows.push_back(R(n));
    return rows;
}

QString PdfText(const QString& pdf) {
    QProcess p;
    // "-layout" keeps the columns side by side as printed, and the last "-" sends the text to
    // standard output.
    p.start("pdftotext", {"-layout", pdf, "-"});
    // A missing program, a run over 60 seconds or a non-zero exit code returns this text, which
    // then shows up in the failing assertion.
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return "pdftotext failed";
    return QString::fromUtf8(p.readAllStandardOutput());
}

TEST(RegisterListing, RowsFillThePagesAfterTheTitleBand) {
    // Worked out from the public band heights, so the expected counts follow a change to them: now
    // 32 rows on the first page and 36 on a later one.
    const int first = static_cast<int>((RegisterListing::PrintableHeight -
                                        RegisterListing::TitleBand - RegisterListing::HeaderBand) /
                                       RegisterListing::DetailBand);
    const int later =
        static_cast<int>((RegisterListing::PrintableHeight - RegisterListing::HeaderBand) /
                         RegisterListing::DetailBand);
    const struct {
        int rows;
        std::vector<int> perPage;
    } table[] = {
        {0, {1}}, // the grid's empty row
        {1, {1}}, {first, {first}}, {first + 1, {first, 1}}, {first + later + 1, {first, later, 1}},
    };
    // The table covers the page limits: 33 rows spill one onto a second page, and 69 fill 32 and
    // 36 and leave one for a third.
    for (const auto& row : table) {
        const auto pages = RegisterListing({}, Rows(row.rows)).Pages();
        std::vector<int> counts;
        int next = 0;
        for (const auto& p : pages) {
            counts.push_back(p.rowCount);
            // Each page must begin where the one before ended, so no row is skipped or printed
            // twice.
            EXPECT_EQ(p.firstRow, next);
            // Comparing addresses picks out the first page, which works because p is a reference
            // into the vector.
            EXPECT_EQ(p.title, &p == &pages.front());
            next += p.rowCount;
        }
        EXPECT_EQ(counts, row.perPage) << row.rows;
    }
}

TEST(RegisterListing, ThePdfHoldsTheTitleTheHeadersOnEveryPageAndEveryRow) {
    vxtest::TempFolder folder("listing");
    const QString pdf = QString::fromStdString(folder.file("listing.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    RegisterListing::SetUpPrinter(printer);
    // Title is filled in declaration order, address before owner, although the page prints the
    // owner first. Forty rows need two pages, 32 and 8.
    const RegisterListing listing({"Osoite 1", "Omistaja Oy", "VX01", "19.12.2026"}, Rows(40));
    // The painter inside Paint is destroyed on return, which finishes the PDF, so the file can be
    // read afterwards.
    listing.Paint(printer);
    ASSERT_TRUE(printer.printerState() != QPrinter::Error);
    const QString text = PdfText(pdf);
    // pdftotext ends each page with a form feed; skipping empty parts drops the piece after the
    // last one, so the size is the page count.
    const QStringList pages = text.split('\f', Qt::SkipEmptyParts);
    ASSERT_EQ(pages.size(), 2) << text.toStdString();
    EXPECT_TRUE(pages[0].contains("MODUS REKISTERIT"));
    EXPECT_FALSE(pages[1].contains("MODUS REKISTERIT"));
    for (const char* label : {"Osoite 1", "Omistaja Oy", "VX01", "19.12.2026"})
        EXPECT_TRUE(pages[0].contains(label)) << label;
    for (const QString& page : pages)
        for (const QString& header : RegisterListing::Headers())
            EXPECT_TRUE(page.contains(header)) << header.toStdString();
    // The whitespace required after the number keeps "Nimi 4" from being satisfied by the row of
    // "Nimi 40".
    for (int n = 1; n <= 40; ++n)
        EXPECT_TRUE(text.contains(
            QRegularExpression("Nimi " + QString::number(n) + "\\s+" + QString::number(200 + n))))
            << n;
    EXPECT_TRUE(text.contains("Ryhmä 40"));
}

TEST(RegisterListing, AnUnfilledGridPrintsOnePageWithTitleAndHeaders) {
    vxtest::TempFolder folder("listing");
    const QString pdf = QString::fromStdString(folder.file("empty.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    RegisterListing::SetUpPrinter(printer);
    // The constructor replaces the empty list with one blank row, so the page comes out through
    // the ordinary path.
    RegisterListing({}, {}).Paint(printer);
    const QString text = PdfText(pdf);
    EXPECT_EQ(text.split('\f', Qt::SkipEmptyParts).size(), 1) << text.toStdString();
    EXPECT_TRUE(text.contains("MODUS REKISTERIT"));
    EXPECT_TRUE(text.contains("Rekisterin nimi"));
}

} // namespace

TEST(RegisterListing, TheHeadersAndTheRegisterKindsFitTheirPrintedColumns) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    RegisterListing::SetUpPrinter(printer);
    QFont font("Arial");
    font.setPointSizeF(10);
    // Measured with the font Paint uses for cells and on a printer set up the same way, because
    // text widths depend on the device's resolution.
    const QFontMetricsF metrics(font, &printer);
    const double perMm = printer.logicalDpiX() / 25.4;
    // Each text is paired with its column index: 2 is the register, 3 the type and 4 the format.
    const std::vector<std::pair<int, QString>> texts = {
        {3, "HoldingRegister"}, {3, "InputRegister"}, {3, "DiscreteInput"}, {3, "Coil"},
        {4, "UInt16"},          {4, "Int16"},         {4, "Bit"},           {2, "1100=14"},
        {2, "500 bit15"},
    };
    // Dividing by perMm turns device units into millimetres, the unit of ColumnWidth; a type text
    // may take up to 36.3 mm, a register text up to 34.
    for (const auto& [column, text] : texts)
        EXPECT_LE(metrics.horizontalAdvance(text) / perMm, RegisterListing::ColumnWidth(column))
            << text.toStdString();
    // Headers are checked at the same regular 10 points, since Paint draws them with the cell font
    // and not the bold heading font.
    for (int c = 0; c < 6; ++c)
        EXPECT_LE(metrics.horizontalAdvance(RegisterListing::Headers()[static_cast<size_t>(c)]) /
                      perMm,
                  RegisterListing::ColumnWidth(c))
            << c;
}
