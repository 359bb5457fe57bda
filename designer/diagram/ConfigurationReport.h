#pragma once

// The configuration report as text: what the report window shows and prints, built from what
// the main window shows and the document's point tables, without any widget.

#include "designer/main/DesignerServices.h"
#include "designer/model/Tables.h"

#include <QString>

#include <vector>

namespace designer {

struct ReportLine {
    QString text; // tabs stand between the columns
    int pointSize = 11;
    friend bool operator==(const ReportLine&, const ReportLine&) = default;
};

inline constexpr int ReportTitleSize = 19;
inline constexpr int ReportHeadingSize = 14;
inline constexpr int ReportTextSize = 11;

std::vector<ReportLine> BuildReport(const ReportSnapshot& snapshot, const Tables& tables);

// The lines joined by newlines, for tests and plain-text use.
QString ReportText(const std::vector<ReportLine>& lines);

} // namespace designer
