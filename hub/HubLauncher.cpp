/*
 * Works out which tool programs can be offered and started, and reads the hub's own options. One
 * fixed table ties a tool number to its path; ArrangeButtons goes through those paths and returns
 * the numbers of the tools it finds, which FindTool turns back into table entries. No state is
 * kept and the disk is checked at each call, so a changed folder shows the next time the buttons
 * are arranged.
 */
#include "hub/HubLauncher.h"

#include <algorithm>
#include <cctype>

#include <sys/stat.h>
#include <unistd.h>

namespace hub {

// Entry n - 1 must hold tool n: FindTool goes by position and does not look at the number field.
const std::array<LauncherTool, kToolCount> kLauncherTools = {{
    {1, "VX310Designer", "Configurator/VX310Designer", {"ConfBtn", "ConfBtn2", "ConfBtn3"}},
    {2, "VX310TextBench", "VX310TextBench/VX310TextBench", {"SMSBtn", "SMSBtn2", "SMSBtn3"}},
    {3,
     "VX310Scheduler",
     "TimePrograms/VX310Scheduler",
     {"TimeprogsBtn", "TimeprogsBtn2", "TimeprogsBtn3"}},
    {4, "VX310Tuner", "Settings/VX310Tuner", {"SettingsBtn", "SettingsBtn2", "SettingsBtn3"}},
    {5,
     "VX310SchemaTool",
     "XmlTemplateConfigurator/VX310SchemaTool",
     {"DatabInterprImg", "DatabInterprImg2", "DatabInterprImg3"}},
}};

const LauncherTool* FindTool(int number) {
    return number >= 1 && number <= kToolCount ? &kLauncherTools[number - 1] : nullptr;
}

std::string GetApplicationPath(const std::string& toolsFolder, int tool) {
    const LauncherTool* found = FindTool(tool);
    return found ? toolsFolder + "/" + found->path : toolsFolder;
}

bool ToolExists(const std::string& path) {
    struct stat info {};
    // A directory can pass the access check too, so the file type is tested as well.
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           access(path.c_str(), R_OK | X_OK) == 0;
}

std::array<int, kToolCount> ArrangeButtons(const std::string& toolsFolder) {
    std::array<int, kToolCount> buttons{};
    // Moves on only when a tool is found, so gaps close up: with just tools 1 and 3 present the
    // result is 3, 1, 0, 0, 0.
    size_t next = 0;
    for (int tool : {3, 4, 1, 2, 5}) {
        if (ToolExists(GetApplicationPath(toolsFolder, tool))) {
            buttons[next++] = tool;
        }
    }
    return buttons;
}

std::vector<std::string> LaunchArguments(const std::string& host, const std::string& language) {
    return {"HOST=" + host, "LANG=" + language, "LAUNCH=Manager"};
}

// When an option is repeated, the last non-empty value wins. "LANG=SWE" gives "swe", while the
// untouched default stays "FIN".
HubCommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
    HubCommandLine line;
    for (const std::string& argument : arguments) {
        std::string lower(argument);
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        std::string value;
        if (size_t equals = lower.find('='); equals != std::string::npos) {
            value = lower.substr(equals + 1);
        }
        if (lower.find("hidden") != std::string::npos) {
            line.hidden = true;
        }
        // An empty value keeps the default rather than naming no host or no language.
        if (lower.find("host=") != std::string::npos && !value.empty()) {
            line.host = value;
        }
        if (lower.find("lang=") != std::string::npos && !value.empty()) {
            line.language = value;
        }
    }
    return line;
}

} // namespace hub
