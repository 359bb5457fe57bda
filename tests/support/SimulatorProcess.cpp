#include "tests/support/SimulatorProcess.h"

#include "platform/Profile.h"
#include "tests/support/TestFolders.h"

#include <regex>
#include <sstream>

namespace vxtest {

bool parseServingLine(const std::string& line, std::string* slave, int* com, std::string* link) {
    static const std::regex pattern(R"(^vx310sim: serving (\S+) as COM(\d+) \(link (.*)\)$)");
    std::smatch m;
    if (!std::regex_match(line, m, pattern)) {
        return false;
    }
    if (slave) {
        *slave = m[1];
    }
    if (com) {
        *com = std::stoi(m[2]);
    }
    if (link) {
        *link = m[3];
    }
    return true;
}

bool SimulatorProcess::start(const SimulatorProcessOptions& options, std::string* error) {
    std::vector<std::string> args{"--com", std::to_string(options.com)};
    if (!options.devices.empty()) {
        args.insert(args.end(), {"--devices", options.devices});
    }
    if (!options.scenario.empty()) {
        args.insert(args.end(), {"--scenario", options.scenario});
    }
    if (!options.state.empty()) {
        args.insert(args.end(), {"--state", options.state});
    }
    if (options.gsmCom != 0) {
        args.insert(args.end(), {"--gsm-com", std::to_string(options.gsmCom)});
    }
    const std::string program =
        options.program.empty() ? binFolder() + "/vx310sim" : options.program;
    platform::ProcessOptions processOptions;
    processOptions.environment = options.environment;
    if (!program_.start(program, args, processOptions, error)) {
        return false;
    }
    auto line = program_.waitForLine(
        [](const std::string& l) { return parseServingLine(l, nullptr, nullptr, nullptr); },
        options.startTimeout);
    if (!line) {
        if (error) {
            *error = "vx310sim gave no serving line:\n" + program_.transcript();
        }
        program_.stop();
        return false;
    }
    parseServingLine(*line, &slave_, nullptr, &link_);
    if (options.gsmCom != 0) {
        const std::string head = "vx310sim: GSM modem cable on ";
        auto cable = program_.waitForLine(
            [&](const std::string& l) { return l.rfind(head, 0) == 0; }, options.startTimeout);
        if (!cable) {
            if (error) {
                *error = "vx310sim gave no GSM cable line:\n" + program_.transcript();
            }
            program_.stop();
            return false;
        }
        gsm_ = cable->substr(head.size(), cable->find(" as COM") - head.size());
    }
    return true;
}

namespace {

std::vector<std::string> StateList(const std::string& stateFile, const std::string& section,
                                   const std::string& suffix) {
    std::vector<std::string> out;
    const int count =
        std::atoi(platform::GetPrivateProfileString(section, "Count", "0", stateFile).c_str());
    for (int i = 1; i <= count; ++i)
        out.push_back(
            platform::GetPrivateProfileString(section, std::to_string(i) + suffix, "", stateFile));
    return out;
}

} // namespace

std::vector<std::string> SimulatorWrites(const std::string& stateFile) {
    return StateList(stateFile, "Writes", "");
}

std::vector<std::string> SimulatorCommands(const std::string& stateFile) {
    std::vector<std::string> out;
    for (const std::string& line : StateList(stateFile, "Text", ".Command")) {
        std::istringstream hex(line);
        std::string text;
        for (std::string b; hex >> b;)
            text += static_cast<char>(std::stoi(b, nullptr, 16));
        out.push_back(text);
    }
    return out;
}

} // namespace vxtest
