#pragma once

// The launcher's tools: the suite's five GUI programs in their folders below the hub's, which
// buttons they get and how they are started. Plain C++.

#include <array>
#include <string>
#include <vector>

namespace hub {

struct LauncherTool {
    int number;              // 1 to 5
    const char* program;     // the program's name
    const char* path;        // below the tools' folder
    const char* pictures[3]; // mouse over the button, otherwise, while the hub starts
};

inline constexpr int kToolCount = 5;
extern const std::array<LauncherTool, kToolCount> kLauncherTools;

// The tool of a number, or nullptr outside 1 to 5.
const LauncherTool* FindTool(int number);

// The absolute path of a tool; the folder alone for a number outside 1 to 5.
std::string GetApplicationPath(const std::string& toolsFolder, int tool);

// The tool's program is there for the hub to start: a readable, executable file.
bool ToolExists(const std::string& path);

// The tools that get Btn1 to Btn5, in the order 3, 4, 1, 2, 5, skipping tools that do not exist;
// 0 for a blank button.
std::array<int, kToolCount> ArrangeButtons(const std::string& toolsFolder);

// The argument list a tool is started with.
std::vector<std::string> LaunchArguments(const std::string& host, const std::string& language);

// The hub's command line: "hidden", "host=" and "lang=" anywhere in an argument, without regard
// to case; the value after the argument's first "=" arrives lower-cased.
struct HubCommandLine {
    bool hidden = false;
    std::string host = "localhost";
    std::string language = "FIN";
};
HubCommandLine ParseCommandLine(const std::vector<std::string>& arguments);

} // namespace hub
