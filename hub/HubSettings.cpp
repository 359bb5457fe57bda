/*
 * Reads and writes the hub's ini file as typed values. The readers take an opened Profile and give
 * a default for a missing key; the writers take the path, load the file, change their own keys and
 * save, so the other keys stay. The web address and the tools folder are checked or tidied on the
 * way in.
 */
#include "hub/HubSettings.h"

#include <algorithm>
#include <cctype>

namespace hub {

std::string IniPathFor(const std::string& programPath) {
    // A dot before the last slash belongs to a folder: in "/opt/v.x/VX310Hub" the dot at 6 lies
    // before the slash at 8, so the whole path is the stem.
    size_t slash = programPath.rfind('/');
    size_t dot = programPath.rfind('.');
    std::string stem = dot != std::string::npos && (slash == std::string::npos || dot > slash)
                           ? programPath.substr(0, dot)
                           : programPath;
    return stem + ".INI";
}

platform::Profile OpenIniFile(const std::string& iniPath) {
    return platform::Profile(iniPath);
}

FormPosition ReadFormPosition(const platform::Profile& ini) {
    return {static_cast<int>(ini.readInt(kProgramSetups, "Form Position X", -1)),
            static_cast<int>(ini.readInt(kProgramSetups, "Form Position Y", -1))};
}

bool WriteFormPosition(const std::string& iniPath, FormPosition position) {
    platform::Profile ini(iniPath);
    ini.setInt(kProgramSetups, "Form Position X", position.x);
    ini.setInt(kProgramSetups, "Form Position Y", position.y);
    return ini.save();
}

ConnectionSetups ReadConnectionSetups(const platform::Profile& ini) {
    ConnectionSetups setups;
    setups.comNumber = static_cast<int>(ini.readInt(kConnectionSetups, "Com", 0));
    setups.connectionType = ini.readString(kConnectionSetups, "Connection type", "");
    return setups;
}

bool WriteConnectionSetups(const std::string& iniPath, int comNumber) {
    platform::Profile ini(iniPath);
    ini.setInt(kConnectionSetups, "Com", comNumber);
    ini.setValue(kConnectionSetups, "Connection type", "");
    return ini.save();
}

std::string ReadWebAddress(const platform::Profile& ini) {
    std::string address = ini.readString(kProgramSetups, "Web Address", "");
    std::string lower(address);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    bool web = (lower.starts_with("http://") && lower.size() > 7) ||
               (lower.starts_with("https://") && lower.size() > 8);
    bool plain = std::none_of(address.begin(), address.end(), [](unsigned char c) {
        return c <= ' ' || c == '"' || c == '<' || c == '>' || c == '\\' || c >= 0x7F;
    });
    return web && plain ? address : std::string();
}

std::string ToolsFolder(const platform::Profile& ini, const std::string& hubFolder) {
    std::string server = ini.readString(kProgramSetups, "Server", "");
    // Stops at one character, so that "/" stays the root and does not become empty, which would
    // mean the hub's folder.
    while (server.size() > 1 && server.back() == '/') {
        server.pop_back();
    }
    if (server.empty()) {
        return hubFolder;
    }
    return server.front() == '/' ? server : hubFolder + "/" + server;
}

} // namespace hub
