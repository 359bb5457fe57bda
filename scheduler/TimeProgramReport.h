#pragma once

// The printed time-program report as lines of text with their heights in pixels: the device
// data and, for each program of the set, its control mode and its weekly, special-day and
// exception lists, the used rows of a list joined into lines of about 80 characters.

#include "common/ReportLine.h"
#include "scheduler/TimeProgram.h"

#include <QString>
#include <QStringList>

#include <array>
#include <vector>

namespace scheduler::report {

// The report's text heights, in pixels.
inline constexpr int kTitleHeight = 19;
inline constexpr int kHeadingHeight = 14;
inline constexpr int kListHeadingHeight = 12;
inline constexpr int kDateHeight = 11;
inline constexpr int kRowHeight = 10;

// The printed word of each state code; empty for the unused code 255 and every code that has no
// word.
const std::array<QString, 256>& StateNames();

// The printed text of a control mode; empty for any code but the seven modes.
QString ModeText(uint16_t code);

// The used rows of a program's lists as report lines ("\t\t" in front, entries joined by " / ").
QStringList WeeklyLines(const TTimeProgram& program);
QStringList SpecialLines(const TTimeProgram& program);
QStringList ExceptionLines(const TTimeProgram& program);

// The whole report of the first `count` programs; date: today as the system writes a short date.
std::vector<common::ReportLine> BuildReport(const std::array<TTimeProgram, kMaxPrograms>& programs,
                                            int count, const FileHeader& header,
                                            const QString& date);

} // namespace scheduler::report
