#pragma once

// A printed report as lines of text, each with its point size: what the report windows show in a
// read-only text box and print. The lines are built by plain functions that tests read; the text
// box and the printer only lay them out.

#include <QFont>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QPrinter;
class QTextDocument;
class QTextEdit;
class QWidget;

namespace common {

struct ReportLine {
    QString text; // tabs stand between the columns
    int pointSize = 11;
    friend bool operator==(const ReportLine&, const ReportLine&) = default;
};

inline constexpr int ReportTitleSize = 19;
inline constexpr int ReportHeadingSize = 14;
inline constexpr int ReportTextSize = 11;

// The lines joined by newlines, for tests and plain-text use.
QString ReportText(const std::vector<ReportLine>& lines);

// "Courier New" at the size; Liberation Mono, or another fixed-pitch face, where it is missing.
QFont ReportFont(int pointSize);

// The lines into the text box, one paragraph each in the report font, a tab stop every half
// inch, no wrapping; the view at the top.
void ShowReportLines(QTextEdit& edit, const std::vector<ReportLine>& lines);

// The document to a printer that is set up already, with title as the job's name; false when it
// could not print.
bool PrintReport(const QTextDocument& document, QPrinter& printer, const QString& title);

// Chooses the printer; null when the user cancelled.
using PrinterChooser = std::function<std::unique_ptr<QPrinter>(QWidget* parent)>;

// The print dialog without options, pages 1 to the end.
std::unique_ptr<QPrinter> AskPrinter(QWidget* parent);

// The document printed on the printer that choose gives (the print dialog when choose is
// empty); "Tulostaminen epäonnistui" when it could not print. False when nothing was printed.
bool PrintReportAsked(QWidget* parent, const QTextDocument& document, const QString& title,
                      const PrinterChooser& choose);

} // namespace common
