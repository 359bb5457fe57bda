#pragma once

// The printed Modbus register listing: A4 landscape within 10 mm margins, a title band on the
// first page ("MODUS REKISTERIT" and the device's owner, address, identifier and date), the
// column headers on every page, and one detail row for each row of the register grid, printed
// also when the grid holds only its empty first row. Pages are laid out first, so tests and the
// preview see the same pages.

#include <QString>

#include <array>
#include <vector>

class QPagedPaintDevice;
class QPrinter;

class RegisterListing {
public:
    using Row = std::array<QString, 6>; // group, name, register, type, format, divider

    struct Title {
        QString ownerAddress;
        QString deviceOwner;
        QString deviceId;
        QString date;
    };

    struct Page {
        bool title = false;
        int firstRow = 0; // index into the rows
        int rowCount = 0;
    };

    static constexpr const char* Heading = "MODUS REKISTERIT";
    static const std::array<QString, 6>& Headers();

    // Band heights and the page's printable height, in millimetres.
    static constexpr double PrintableHeight = 210.0 - 2 * 10.0;
    static constexpr double PrintableWidth = 297.0 - 2 * 10.0;
    static constexpr double TitleBand = 22.0;
    static constexpr double HeaderBand = 7.0;
    static constexpr double DetailBand = 5.0;

    // The width a column's text is printed in, in millimetres.
    static double ColumnWidth(int column);

    RegisterListing(Title title, std::vector<Row> rows);

    std::vector<Page> Pages() const;
    // A4 landscape, 10 mm margins.
    static void SetUpPrinter(QPrinter& printer);
    // Paints every page on the device (which SetUpPrinter has set up).
    void Paint(QPagedPaintDevice& device) const;

private:
    Title title;
    std::vector<Row> rows;
};
