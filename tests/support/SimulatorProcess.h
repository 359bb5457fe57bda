#pragma once

// The vx310sim program started for a test: it waits for the simulator's "serving" line and
// knows the pseudo-terminal and the COM link it serves. Stopped (SIGTERM) with the object.

#include "tests/support/RunningProgram.h"

#include <chrono>
#include <string>
#include <vector>

namespace vxtest {

struct SimulatorProcessOptions {
    std::string program; // empty: vx310sim of build/bin
    int com = 1;
    int gsmCom = 0;      // the controller's GSM modem cable on COM<gsmCom> too; 0: none
    std::string devices; // the device folder; empty: the program's default
    std::vector<std::string> environment; // "NAME=value" for the program
    std::string scenario;                 // empty: none
    std::string state;                    // empty: no state file
    std::chrono::milliseconds startTimeout{10000};
};

class SuiteCopy;

// The simulator on COM1 of a suite copy's device folder; `scenario` and `state` name files in the
// copy (empty: none).
SimulatorProcessOptions SimulatorOptionsFor(const SuiteCopy& copy, const std::string& scenario = {},
                                            const std::string& state = {});

class SimulatorProcess {
public:
    SimulatorProcess() = default;
    // Starts it and waits for its serving line; false with the reason (and the program's
    // output) in `error`.
    bool start(const SimulatorProcessOptions& options, std::string* error = nullptr);
    std::optional<platform::ExitStatus> stop() { return program_.stop(); }

    const std::string& slavePath() const { return slave_; }
    const std::string& linkPath() const { return link_; }
    // The modem cable's pseudo-terminal (with gsmCom).
    const std::string& gsmPath() const { return gsm_; }
    RunningProgram& program() { return program_; }

private:
    RunningProgram program_;
    std::string slave_;
    std::string link_;
    std::string gsm_;
};

// Parses "vx310sim: serving <pty> as COM<N> (link <path>)"; false for any other line.
bool parseServingLine(const std::string& line, std::string* slave, int* com, std::string* link);

// What the simulator's state file records it was sent, in order: the variable writes and the
// message-channel commands (decoded to their bytes) with the address each went to.
struct SimulatorWrite {
    int address = 0;
    int variable = 0;
    std::string hex; // the bytes as written in the file, "01 02"
    bool operator==(const SimulatorWrite&) const = default;
};
struct SimulatorCommand {
    int address = 0;
    std::string text;
};
std::vector<SimulatorWrite> SimulatorWrites(const std::string& stateFile);
std::vector<SimulatorCommand> SimulatorCommands(const std::string& stateFile);
// "56 58" as the bytes "VX".
std::string BytesFromHex(const std::string& hex);

} // namespace vxtest
