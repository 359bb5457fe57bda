#pragma once

// Small helpers shared by the link libraries.

#include <string>

namespace links {

// The folder (ending with '/') of the library or program that contains the address.
std::string ModuleFolderOf(const void* address);

// One line of developer output.
void DebugText(const std::string& text);

} // namespace links
