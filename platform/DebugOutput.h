#pragma once

// The debugger output of the suite: developer traces go to standard error. Each text is written
// with one write() so traces of several threads never interleave inside a line; a text that does
// not end in a line end gets one, so consecutive traces (which carry none) stay on lines of their
// own on a terminal.

#include <string_view>

namespace platform {

void DebugOutput(std::string_view text);

} // namespace platform
