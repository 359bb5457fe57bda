#pragma once

// VX310Hub.INI, the hub's settings beside the program: the window's position, the COM number of
// the device link and where the launcher finds the tools. Plain C++ over platform::Profile.

#include "platform/Profile.h"

#include <string>

namespace hub {

inline constexpr const char* kProgramSetups = "PROGRAM SETUPS";
inline constexpr const char* kConnectionSetups = "CONNECTION SETUPS";

// The ini file of the program at programPath: its name with the extension ".INI", beside it.
std::string IniPathFor(const std::string& programPath);

platform::Profile OpenIniFile(const std::string& iniPath);

struct FormPosition {
    int x = -1;
    int y = -1;
    bool centred() const { return x == -1 && y == -1; }
};
FormPosition ReadFormPosition(const platform::Profile& ini);
bool WriteFormPosition(const std::string& iniPath, FormPosition position);

struct ConnectionSetups {
    int comNumber = 0;
    std::string connectionType; // "Direct", "Modem" or empty; read, without effect
};
ConnectionSetups ReadConnectionSetups(const platform::Profile& ini);
// Writes "Com" and, with it, an empty "Connection type".
bool WriteConnectionSetups(const std::string& iniPath, int comNumber);

// The maker's web address ("Web Address" under "PROGRAM SETUPS"), when it is an http or https
// address; empty otherwise.
std::string ReadWebAddress(const platform::Profile& ini);

// The folder below which the launcher finds the tools: the hub's own folder, or the folder that
// "Server" under "PROGRAM SETUPS" names (relative to the hub's folder unless absolute).
std::string ToolsFolder(const platform::Profile& ini, const std::string& hubFolder);

} // namespace hub
