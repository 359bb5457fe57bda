#pragma once

// Developer traces and assertion reports, carried by the hub and the GUI programs.
//
// The module is split so that Qt-free code can trace: DEBUG_Trace, DEBUG_Assert and DEBUG_Report
// live in the plain C++ library vx_debug and write to the debug output (standard error). The
// report's message box comes from vx_debug_ui, an object library that installs it when it is
// linked into a program: link vx_debug_ui to the program target itself (an object library's code
// only reaches the target that names it). Without it a report is written to the debug output and
// answered No.
//
//     if (Ini == nullptr)
//         return DEBUG_Assert(__FILE__, __LINE__, "Ini != NULL");

#include <functional>
#include <string>

// One trace line: "<file name without folders> @ <line> -> " and the printf-style text.
void DEBUG_Trace(const char* file, int line, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// Traces the failed assertion, reports it (DEBUG_Report) and returns false.
bool DEBUG_Assert(const char* file, int line, const char* expression);

// Shows the report box "DEBUG window" with the last error (errno) and asks whether to end the
// program. Yes ends it at once with exit code 0 through the normal exit (atexit handlers run);
// No returns IDNO (7).
int DEBUG_Report(const char* title, const char* file, int line, const char* expression);

namespace debug {

// Asks the user; returns IDYES (6) or IDNO (7). An empty function removes the box.
using ReportBox = std::function<int(const std::string& caption, const std::string& message)>;
void SetReportBox(ReportBox box);

// When on, DEBUG_Assert stops in the debugger between its trace and its report, if a debugger
// is attached (without one, SIGTRAP would end the program).
void SetBreakOnAssert(bool on);

} // namespace debug
