/*
 * Splits the grid rows into pages and paints them, measuring in millimetres and converting to
 * device pixels only when drawing. Pages() works out from the band heights how many rows a page
 * takes, and Paint() stacks the same bands downwards, so a change to a band must reach both.
 * SetUpPrinter() has to run before Paint(), which sets no page size or margins itself.
 */
#include "schematool/RegisterListing.h"

#include <QFont>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>

namespace {

// Column widths in millimetres: near the register grid's proportions, with the type column wide
// enough for "HoldingRegister" at 10 points, its room taken from the group names.
constexpr std::array<double, 6> kColumnWidths = {59.6, 100.5, 35.0, 37.3, 22.3, 22.3};
// The widths add up to 277 mm, the whole printable width, so widening one column means narrowing
// another. The 0.01 absorbs floating-point rounding in the sum.
static_assert(kColumnWidths[0] + kColumnWidths[1] + kColumnWidths[2] + kColumnWidths[3] +
                  kColumnWidths[4] + kColumnWidths[5] <=
              RegisterListing::PrintableWidth + 0.01);

std::array<double, 6> ColumnLefts() {
    std::array<double, 6> lefts{};
    double x = 0;
    for (size_t i = 0; i < lefts.size(); ++i) {
        lefts[i] = x;
        x += kColumnWidths[i];
    }
    return lefts;
}

// The cast drops the fraction: 161 mm / 5 mm = 32.2 gives 32 rows, and a row that would fit only
// partly goes to the next page.
int RowsThatFit(double height) {
    return static_cast<int>(height / RegisterListing::DetailBand);
}

} // namespace

const std::array<QString, 6>& RegisterListing::Headers() {
    static const std::array<QString, 6> headers = {"Ryhmä",  "Rekisterin nimi", "Rekisteri",
                                                   "Tyyppi", "Formaatti",       "Jakaja"};
    return headers;
}

RegisterListing::RegisterListing(Title title, std::vector<Row> rows)
    : title(std::move(title)), rows(std::move(rows)) {
    // The parameter hides the member of the same name and has already been moved from, so the
    // check needs this-> to see the stored rows.
    if (this->rows.empty())
        this->rows.push_back({}); // the grid's empty first row
}

std::vector<RegisterListing::Page> RegisterListing::Pages() const {
    std::vector<Page> pages;
    const int total = static_cast<int>(rows.size());
    int next = 0;
    // The first page has 190 - 7 - 22 = 161 mm for 32 rows, later ones 183 mm for 36; 33 rows
    // therefore give pages of 32 and 1. The bands must leave room for at least one row, or next
    // would stop advancing and the loop would not end.
    while (next < total || pages.empty()) {
        Page page;
        page.title = pages.empty();
        const double room = PrintableHeight - HeaderBand - (page.title ? TitleBand : 0.0);
        page.firstRow = next;
        page.rowCount = std::min(RowsThatFit(room), total - next);
        next += page.rowCount;
        pages.push_back(page);
    }
    return pages;
}

void RegisterListing::SetUpPrinter(QPrinter& printer) {
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                                      QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter));
}

void RegisterListing::Paint(QPagedPaintDevice& device) const {
    QPainter painter(&device);
    // Pixels per millimetre, taken from the horizontal resolution and used for both axes. At 1200
    // dpi it is about 47.24, so a 5 mm band becomes 236 pixels.
    const double perMm = device.logicalDpiX() / 25.4;
    const auto px = [perMm](double mm) { return static_cast<int>(mm * perMm + 0.5); };
    const std::array<double, 6> lefts = ColumnLefts();
    QFont text("Arial");
    text.setPointSizeF(10);
    QFont heading("Arial");
    heading.setPointSizeF(12);
    heading.setBold(true);

    const auto line = [&](double top, double height, const std::array<QString, 6>& cells) {
        for (size_t c = 0; c < cells.size(); ++c) {
            painter.drawText(
                QRect(px(lefts[c]), px(top), px(ColumnWidth(static_cast<int>(c))), px(height)),
                Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, cells[c]);
        }
    };

    const std::vector<Page> pages = Pages();
    for (size_t p = 0; p < pages.size(); ++p) {
        // The painter already starts on a page, so a new one is requested only between pages;
        // otherwise the listing would open with a blank sheet.
        if (p > 0)
            device.newPage();
        double y = 0;
        if (pages[p].title) {
            painter.setFont(heading);
            painter.drawText(QRect(0, 0, px(PrintableWidth), px(9)), Qt::AlignLeft | Qt::AlignTop,
                             Heading);
            painter.setFont(text);
            const QString labels[] = {title.deviceOwner, title.ownerAddress, title.deviceId,
                                      title.date};
            // Four equal fields of 69.25 mm, each drawn 1 mm narrower to keep neighbouring labels
            // apart.
            for (int i = 0; i < 4; ++i)
                painter.drawText(
                    QRect(px(i * PrintableWidth / 4), px(11), px(PrintableWidth / 4 - 1), px(6)),
                    Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, labels[i]);
            y = TitleBand;
        }
        painter.setFont(text);
        line(y, HeaderBand, Headers());
        painter.drawLine(0, px(y + HeaderBand), px(PrintableWidth), px(y + HeaderBand));
        y += HeaderBand;
        for (int r = 0; r < pages[p].rowCount; ++r) {
            line(y, DetailBand, rows[static_cast<size_t>(pages[p].firstRow + r)]);
            y += DetailBand;
        }
    }
}

double RegisterListing::ColumnWidth(int column) {
    // The 1 mm taken off keeps a gap to the next column: the type column's 37.3 mm leaves 36.3 for
    // text. at() throws for a column outside 0 to 5.
    return kColumnWidths.at(static_cast<size_t>(column)) - 1;
}
