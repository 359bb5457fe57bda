#pragma once

// The configuration report as text: what the report window shows and prints, built from what
// the main window shows and the document's point tables, without any widget.

#include "common/ReportLine.h"
#include "designer/main/DesignerServices.h"
#include "designer/model/Tables.h"

#include <QString>

#include <vector>

namespace designer {

using common::ReportHeadingSize;
using common::ReportLine;
using common::ReportText;
using common::ReportTextSize;
using common::ReportTitleSize;

std::vector<ReportLine> BuildReport(const ReportSnapshot& snapshot, const Tables& tables);

} // namespace designer
