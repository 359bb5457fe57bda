/*
 * Starts the simulator with command-line arguments built from the options, and learns from its
 * output where it can be reached. The lines are picked out of what RunningProgram collects: the
 * serving line first, then the modem cable line if one was asked for. A start that fails after
 * launch stops the program again and puts its output in the error text. The second half reads the
 * simulator's state file, an INI file whose Writes and Text sections hold a Count and entries
 * numbered from 1, and turns it into records a test can compare.
 */
#include "tests/support/SimulatorProcess.h"

#include "platform/Profile.h"
#include "tests/support/TestFolders.h"

#include <regex>
#include <sstream>

namespace vxtest {

bool parseServingLine(const std::string& line, std::string* slave, int* com, std::string* link) {
    // The whole line has to match. Built once, since waitForLine() may try it on many lines.
    static const std::regex pattern(R"(^vx310sim: serving (\S+) as COM(\d+) \(link (.*)\)$)");
    std::smatch m;
    if (!std::regex_match(line, m, pattern)) {
        return false;
    }
    // Each result may be null, which lets start() use the same function as a plain test of the
    // line.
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
    // An option left empty is not passed at all, so the program's own default applies.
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
        // The transcript is taken before the stop, so it shows the output as it was when the wait
        // ended.
        if (error) {
            *error = "vx310sim gave no serving line:\n" + program_.transcript();
        }
        program_.stop();
        return false;
    }
    parseServingLine(*line, &slave_, nullptr, &link_);
    if (options.gsmCom != 0) {
        const std::string head = "vx310sim: GSM modem cable on ";
        // The search begins at the first line of output, so it does not matter whether the cable
        // line came before or after the serving line. The wait gets the full startTimeout again.
        auto cable = program_.waitForLine(
            [&](const std::string& l) { return l.rfind(head, 0) == 0; }, options.startTimeout);
        if (!cable) {
            if (error) {
                *error = "vx310sim gave no GSM cable line:\n" + program_.transcript();
            }
            program_.stop();
            return false;
        }
        // Cuts out the text between the head and " as COM". In "vx310sim: GSM modem cable on
        // /dev/pts/6 as COM2" the head has 29 characters and " as COM" is found at 39, which
        // leaves the 10 characters "/dev/pts/6".
        gsm_ = cable->substr(head.size(), cable->find(" as COM") - head.size());
    }
    return true;
}

namespace {

std::string State(const std::string& stateFile, const std::string& section,
                  const std::string& key) {
    return platform::GetPrivateProfileString(section, key, "", stateFile);
}

int Count(const std::string& stateFile, const std::string& section) {
    // atoi() gives 0 for an empty text, so without a count the readers below return an empty list.
    return std::atoi(State(stateFile, section, "Count").c_str());
}

} // namespace

SimulatorProcessOptions SimulatorOptionsFor(const SuiteCopy& copy, const std::string& scenario,
                                            const std::string& state) {
    SimulatorProcessOptions o;
    o.com = 1;
    o.devices = copy.devices();
    // Both names are resolved inside the copy. An empty one stays empty, so start() leaves its
    // argument out.
    if (!scenario.empty())
        o.scenario = copy.path(scenario);
    if (!state.empty())
        o.state = copy.path(state);
    return o;
}

std::string BytesFromHex(const std::string& hex) {
    std::istringstream in(hex);
    std::string bytes;
    // Splits at blanks and reads each part as base 16. std::stoi throws on a part that does not
    // start as a number, so a garbled entry ends the test with an exception.
    for (std::string b; in >> b;)
        bytes += static_cast<char>(std::stoi(b, nullptr, 16));
    return bytes;
}

std::vector<SimulatorWrite> SimulatorWrites(const std::string& stateFile) {
    std::vector<SimulatorWrite> out;
    for (int i = 1, n = Count(stateFile, "Writes"); i <= n; ++i) {
        // "address.variable hex"
        const std::string line = State(stateFile, "Writes", std::to_string(i));
        // For "3.12 01 02" the dot is at 1 and the blank at 4: the address is "3", the variable
        // the 2 characters "12", and the hex text the rest, "01 02". Without a dot the variable
        // stays 0, and without a blank the hex text stays empty.
        const size_t dot = line.find('.');
        const size_t blank = line.find(' ');
        SimulatorWrite w;
        w.address = std::atoi(line.substr(0, dot).c_str());
        if (dot != std::string::npos)
            w.variable = std::atoi(line.substr(dot + 1, blank - dot - 1).c_str());
        if (blank != std::string::npos)
            w.hex = line.substr(blank + 1);
        out.push_back(w);
    }
    return out;
}

std::vector<SimulatorCommand> SimulatorCommands(const std::string& stateFile) {
    std::vector<SimulatorCommand> out;
    for (int i = 1, n = Count(stateFile, "Text"); i <= n; ++i) {
        const std::string key = std::to_string(i);
        // Each command takes two keys, such as "1.Address" and "1.Command"; the command is stored
        // as hex.
        out.push_back({std::atoi(State(stateFile, "Text", key + ".Address").c_str()),
                       BytesFromHex(State(stateFile, "Text", key + ".Command"))});
    }
    return out;
}

} // namespace vxtest
