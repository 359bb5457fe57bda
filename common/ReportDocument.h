#pragma once

// The report windows' text box and printing of report lines (common/ReportLine.h): the lines are
// built by plain functions that tests read; the text box and the printer only lay them out.

#include "common/ReportLine.h"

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

// "Courier New" at the size; Liberation Mono, or another fixed-pitch face, where it is missing.
QFont ReportFont(int size, ReportSizeUnit unit = ReportSizeUnit::Points);

// The report windows' text box: read-only, no wrapping, both scroll bars always shown.
QTextEdit* NewReportEdit(QWidget* parent);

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
