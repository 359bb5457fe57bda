#pragma once

// A test peer run as a program of its own (the simulator, the scripted modem): started from
// build/bin, ready once it has printed its "serving" line, ended with the object.

#include "platform/Process.h"

#include <chrono>
#include <string>
#include <vector>

namespace linktest {

class PeerProgram {
public:
    // Starts build/bin/<name> and waits up to 10 s for a line with "serving"; the test fails
    // when none comes.
    PeerProgram(const std::string& name, const std::vector<std::string>& arguments);
    ~PeerProgram();

    bool ready() const { return ready_; }
    const std::string& output() const { return output_; }
    // Ends the program (SIGTERM) and waits for it.
    void stop();

private:
    platform::Process process_;
    std::string output_;
    bool ready_ = false;
};

} // namespace linktest
