#pragma once

// A printed report as lines of text, each with its point size: what the report windows show and
// print (common/ReportDocument.h), built without any widget.

#include <QString>
#include <QStringList>

#include <vector>

namespace common {

// Sizes are points, or pixels where a report's text heights are given in pixels.
enum class ReportSizeUnit { Points, Pixels };

struct ReportLine {
    QString text; // tabs stand between the columns
    int pointSize = 11;
    ReportSizeUnit unit = ReportSizeUnit::Points;
    friend bool operator==(const ReportLine&, const ReportLine&) = default;
};

inline constexpr int ReportTitleSize = 19;
inline constexpr int ReportHeadingSize = 14;
inline constexpr int ReportTextSize = 11;

// The lines joined by newlines, for tests and plain-text use.
inline QString ReportText(const std::vector<ReportLine>& lines) {
    QStringList texts;
    for (const ReportLine& line : lines)
        texts << line.text;
    return texts.join(u'\n');
}

} // namespace common
