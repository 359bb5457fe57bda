/*
 * Shows report lines in a text box and prints the resulting document. ShowReportLines turns each
 * line into a paragraph of the box's document, and PrintReportAsked takes such a document, gets a
 * printer from the chooser or the dialog, and hands both to PrintReport. Printing works on a copy,
 * so the document on show keeps its layout.
 */
#include "common/ReportDocument.h"

#include "platform/ui/MessageBox.h"

#include <QGuiApplication>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

namespace common {

QFont ReportFont(int size, ReportSizeUnit unit) {
    // A static initialiser runs once, so the substitution is entered only on the first call.
    static const bool mapped = [] {
        QFont::insertSubstitution(QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"));
        return true;
    }();
    (void)mapped;
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    if (unit == ReportSizeUnit::Pixels)
        font.setPixelSize(size);
    else
        font.setPointSize(size);
    return font;
}

QTextEdit* NewReportEdit(QWidget* parent) {
    auto* edit = new QTextEdit(parent);
    edit->setObjectName(QStringLiteral("ReportEdit"));
    edit->setReadOnly(true);
    edit->setLineWrapMode(QTextEdit::NoWrap);
    edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    return edit;
}

void ShowReportLines(QTextEdit& edit, const std::vector<ReportLine>& lines) {
    edit.clear();
    QTextDocument* doc = edit.document();
    QTextOption option = doc->defaultTextOption();
    // Half of the dots per inch is half an inch: 48 pixels at 96 dpi.
    option.setTabStopDistance(edit.logicalDpiX() / 2.0);
    option.setWrapMode(QTextOption::NoWrap);
    doc->setDefaultTextOption(option);
    QTextCursor cursor(doc);
    cursor.beginEditBlock();
    // A cleared document still has one empty paragraph. The first line goes into it, as a new
    // block would leave a blank paragraph at the top.
    bool first = true;
    for (const ReportLine& line : lines) {
        QTextCharFormat format;
        // The format is also given to the block itself, because an empty line has no characters to
        // carry the font and would otherwise not get the height of its size.
        format.setFont(ReportFont(line.pointSize, line.unit));
        if (!first)
            cursor.insertBlock(QTextBlockFormat(), format);
        else
            cursor.setBlockCharFormat(format);
        cursor.setCharFormat(format);
        cursor.insertText(line.text, format);
        first = false;
    }
    cursor.endEditBlock();
    edit.moveCursor(QTextCursor::Start);
}

bool PrintReport(const QTextDocument& document, QPrinter& printer, const QString& title) {
    printer.setDocName(title);
    // Laid out in screen units on pages of the printer's size, then scaled to the printer: a
    // layout made at the printer's own resolution gives wrong font sizes at high resolutions.
    std::unique_ptr<QTextDocument> copy(document.clone());
    QScreen* screen = QGuiApplication::primaryScreen();
    const double dpiX = screen ? screen->logicalDotsPerInchX() : 96.0;
    const double dpiY = screen ? screen->logicalDotsPerInchY() : 96.0;
    QTextOption option = copy->defaultTextOption();
    option.setTabStopDistance(dpiX / 2.0);
    copy->setDefaultTextOption(option);
    const QRectF page = printer.pageRect(QPrinter::Inch);
    // The page in inches times the screen's dpi: 8 by 11 inches at 96 dpi gives 768 by 1056 units.
    // With a page size set, print keeps this layout and scales it to the paper.
    copy->setPageSize(QSizeF(page.width() * dpiX, page.height() * dpiY));
    copy->print(&printer);
    return printer.printerState() != QPrinter::Error;
}

std::unique_ptr<QPrinter> AskPrinter(QWidget* parent) {
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    // The dialog puts the user's choices into the printer object, which is therefore made first
    // and dropped again on cancel.
    QPrintDialog dialog(printer.get(), parent);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    dialog.setMinMax(1, 9999);
    if (dialog.exec() != QDialog::Accepted)
        printer.reset();
    return printer;
}

bool PrintReportAsked(QWidget* parent, const QTextDocument& document, const QString& title,
                      const PrinterChooser& choose) {
    std::unique_ptr<QPrinter> printer = choose ? choose(parent) : AskPrinter(parent);
    // A cancelled choice returns false without a message. A failed print also returns false, but
    // after the error box.
    if (!printer)
        return false;
    if (PrintReport(document, *printer, title))
        return true;
    platform::ui::MessageBox(QStringLiteral("Tulostaminen epäonnistui"), QStringLiteral("Virhe"),
                             platform::ui::Buttons::Ok, platform::ui::Icon::Error, parent);
    return false;
}

} // namespace common
