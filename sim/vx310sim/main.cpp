// vx310sim: a VX-310 controller on a pseudo-terminal, linked as COM<N> in a device folder.

#include "sim/vx310sim/GsmCable.h"
#include "sim/vx310sim/Simulator.h"

#include "platform/SerialPort.h"

#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Runs the simulated controller as a foreground process: options first, then the scenario, then
// the simulator and, if asked for, the modem cable, and at last a wait for a stop signal. The
// cable works on the simulator's device, so it starts after the simulator and goes before it. A
// bad command line ends with exit code 2, a scenario or start that fails with 1, and help or a
// stop signal with 0.
const char* const kUsage =
    "usage: vx310sim [--com N] [--gsm-com N] [--devices DIR] [--scenario FILE] [--state FILE]\n"
    "  --com N          link the simulated controller as COM<N> (default 1)\n"
    "  --gsm-com N      also link the controller's GSM modem cable as COM<N>\n"
    "  --devices DIR    the device folder (default: $VX310_DEVICE_DIR, else 'devices'\n"
    "                   beside this program)\n"
    "  --scenario FILE  the scenario (bus addresses, firmware text, faults); see Scenario.h\n"
    "  --state FILE     write the simulator's state there after every frame (an ini file)\n";

int usageError(const std::string& message) {
    std::cerr << "vx310sim: " << message << "\n" << kUsage;
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    int com = 1;
    int gsmCom = 0;
    std::string devices;
    std::string scenarioPath;
    std::string statePath;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            return 0;
        }
        // Checked before the option's name, since everything but help takes a value: a lone --baud
        // is reported as a missing value, --baud 9600 as an unknown option.
        if (i + 1 >= argc) {
            return usageError("missing value after " + arg);
        }
        const std::string value = argv[++i];
        if (arg == "--com" || arg == "--gsm-com") {
            char* end = nullptr;
            const long n = std::strtol(value.c_str(), &end, 10);
            // strtol stops at the first character it can't use, so 7x leaves end at the x and is
            // refused. A number too big for a long comes back as LONG_MAX or LONG_MIN and falls
            // out of the range.
            if (value.empty() || *end != '\0' || n < 1 || n > 255) {
                return usageError(arg + " wants a COM number from 1 to 255, not \"" + value + "\"");
            }
            (arg == "--com" ? com : gsmCom) = static_cast<int>(n);
        } else if (arg == "--devices") {
            devices = value;
        } else if (arg == "--scenario") {
            scenarioPath = value;
        } else if (arg == "--state") {
            statePath = value;
        } else {
            return usageError("unknown option " + arg);
        }
    }
    if (devices.empty()) {
        // The folder the suite's serial ports look in, so that the link is found.
        devices = platform::DeviceFolder();
    }
    // Made absolute so that links and messages name the same place whatever the working directory:
    // ./devs given in /tmp becomes /tmp/devs.
    devices = fs::absolute(devices).lexically_normal().string();

    vxsim::Scenario scenario;
    if (!scenarioPath.empty()) {
        std::string error;
        auto loaded = vxsim::Scenario::load(scenarioPath, &error);
        if (!loaded) {
            std::cerr << "vx310sim: " << error << "\n";
            return 1;
        }
        scenario = std::move(*loaded);
    }

    // Signals are taken by sigwait below; blocked before any thread starts so that none of
    // them gets one.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // Without this, a write to a pipe whose reader has gone would end the process before it
    // reaches the orderly stop below.
    std::signal(SIGPIPE, SIG_IGN);

    vxsim::Simulator simulator(scenario);
    vxsim::SimulatorOptions options;
    options.comNumber = com;
    options.deviceFolder = devices;
    options.statePath = statePath.empty() ? std::string() : fs::absolute(statePath).string();
    std::string error;
    if (!simulator.start(options, &error)) {
        std::cerr << "vx310sim: " << error << "\n";
        return 1;
    }
    if (!simulator.replacedLink().empty()) {
        std::cerr << "vx310sim: replaced the old link COM" << com << " -> "
                  << simulator.replacedLink() << "\n";
    }
    // Flushed with endl because the process then sleeps until a signal: a program reading this
    // line through a pipe would otherwise wait for it in vain.
    std::cout << "vx310sim: serving " << simulator.slavePath() << " as COM" << com << " (link "
              << simulator.linkPath() << ")" << std::endl;

    // Declared after the simulator, so that an early return also destroys the cable first.
    std::unique_ptr<vxsim::GsmCable> gsm;
    if (gsmCom != 0) {
        if (gsmCom == com) {
            return usageError("--gsm-com must differ from --com");
        }
        gsm = std::make_unique<vxsim::GsmCable>(simulator.device(), scenario.gsm);
        if (!gsm->start(devices, gsmCom, &error)) {
            std::cerr << "vx310sim: " << error << "\n";
            return 1;
        }
        std::cout << "vx310sim: GSM modem cable on " << gsm->slavePath() << " as COM" << gsmCom
                  << std::endl;
        // The master's alarms go by SMS as well.
        for (const vxsim::ScenarioAlarm& alarm : scenario.alarms) {
            if (alarm.busAddress == 0) {
                gsm->postMessage(alarm.text, alarm.after);
            }
        }
    }

    int signal = 0;
    sigwait(&stopSignals, &signal);
    gsm.reset();
    simulator.stop();
    std::cout << "vx310sim: stopped" << std::endl;
    return 0;
}
