#pragma once

// The debugger output of the suite: developer traces go to standard error, but only when asked
// for, as a debugger's output window shows them only to a developer who looks. Setting the
// environment variable VX310_DEBUG (to anything but "" or "0") turns them on.
//
// Each text is written with one write() so traces of several threads never interleave inside a
// line; a text that does not end in a line end gets one, so consecutive traces (which carry none)
// stay on lines of their own on a terminal.

#include <string_view>

namespace platform {

// True when VX310_DEBUG asks for the traces.
bool DebugOutputEnabled();

// A developer trace: written only when DebugOutputEnabled().
void DebugOutput(std::string_view text);

// Written whatever VX310_DEBUG says: for what a user asked to see (a trace switched on in a
// library's own settings) and for failures that have no window to be shown in.
void StandardErrorOutput(std::string_view text);

} // namespace platform
