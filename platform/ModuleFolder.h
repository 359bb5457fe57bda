#pragma once

// Where the running program and the loaded modules live. Settings files and the device folder sit
// beside the code that reads them: a link library finds its ini file beside its own .so, whatever
// program loaded it.

#include <string>

namespace platform {

// The running program's file (/proc/self/exe), with symbolic links resolved; empty when unknown.
std::string ProgramPath();
// The folder of ProgramPath(), without a trailing '/'.
std::string ProgramFolder();

// The file of the loaded module (the program or a shared library) that holds `address`, with
// symbolic links resolved; empty when no module holds it.
std::string ModulePath(const void* address);
// The folder of ModulePath(address), without a trailing '/'.
std::string ModuleFolder(const void* address);

// The module that holds the caller's own code: pass the address of any function or object of
// that module, e.g. ModuleFolder(reinterpret_cast<const void*>(&KVC_Open)).

} // namespace platform
