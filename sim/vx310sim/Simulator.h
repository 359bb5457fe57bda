#pragma once

// The simulator's serial side: serves a Device on the master side of a pseudo-terminal from a
// thread of its own, optionally linked as COM<N> in a device folder. It decodes requests,
// asks the device for the answer, injects the scenario's faults and paces the answer bytes.
// Usable in-process by tests (start, talk to slavePath(), inspect device() and stats(), stop)
// and by the vx310sim program.

#include "sim/vx310sim/Device.h"
#include "sim/vx310sim/Pty.h"
#include "sim/vx310sim/Scenario.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vxsim {

// A frame that falls silent for longer than this in the middle is dropped; the next 0x02
// starts afresh.
inline constexpr std::chrono::milliseconds kFrameGap{300};

struct SimulatorOptions {
    int comNumber = 0;        // 0: no COM link
    std::string deviceFolder; // where COM<N> is linked
    std::string statePath;    // non-empty: the state (stateText) is written there after each
                              // frame, replacing the file atomically
};

struct SimulatorStats {
    uint64_t requests = 0;   // well-formed requests received
    uint64_t answered = 0;   // answers sent (faulty ones included)
    uint64_t silent = 0;     // requests to a bus address that does not answer
    uint64_t badSum = 0;     // frames dropped for their sum
    uint64_t badLength = 0;  // frames dropped for a length byte below 2
    uint64_t brokenOff = 0;  // frames dropped after a pause in the middle
    uint64_t noiseBytes = 0; // bytes skipped before a 0x02
    uint64_t faults = 0;     // fault actions taken

    // Every frame the simulator has finished with, good or not.
    uint64_t frames() const { return requests + badSum + badLength + brokenOff; }
};

class Simulator {
public:
    explicit Simulator(const Scenario& scenario = {});
    ~Simulator();
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    bool start(const SimulatorOptions& options = {}, std::string* error = nullptr);
    // Ends the thread and removes the COM link; also done by the destructor.
    void stop();
    bool running() const { return thread_.joinable(); }

    const std::string& slavePath() const { return pty_.slavePath(); }
    // Empty without a COM link.
    const std::string& linkPath() const { return link_.path(); }
    // The target of an older COM link that start() replaced, if any.
    const std::string& replacedLink() const { return replacedLink_; }

    Device& device() { return device_; }
    const Device& device() const { return device_; }

    void addFault(Fault fault);
    void clearFaults();
    void setBaud(unsigned baud);

    SimulatorStats stats() const;
    // Waits until `count` frames have been handled (and the state file written); false on
    // time-out.
    bool waitForFrames(uint64_t count, std::chrono::milliseconds timeout) const;

    // The state as an ini text: counters, the data points per bus address (hex bytes) and the
    // text dialogue so far.
    std::string stateText() const;

private:
    struct ActiveFault {
        Fault fault;
        uint64_t seen = 0;
    };
    struct Actions {
        bool noAnswer = false;
        bool wrongSum = false;
        std::optional<uint8_t> errorCommand;
        Bytes noise;
        std::chrono::milliseconds delay{0};
        std::chrono::milliseconds trickle{0};
    };

    void serve();
    void handle(const FrameDecoder::Result& result);
    void answer(const Frame& request);
    Actions faultActions(const Frame& request);
    void send(const Bytes& bytes, std::chrono::milliseconds gap);
    bool writeAll(const uint8_t* bytes, size_t count);
    // Sleeps unless stop() comes first; false when stopping.
    bool pause(std::chrono::steady_clock::duration duration);
    void countFrame(uint64_t SimulatorStats::*counter);
    void writeState() const;

    Device device_;
    PseudoTerminal pty_;
    ComLink link_;
    std::string replacedLink_;
    SimulatorOptions options_;
    int wake_ = -1; // eventfd that stop() signals
    std::atomic<bool> stopping_{false};
    std::thread thread_;

    mutable std::mutex mutex_; // faults, baud and stats
    mutable std::condition_variable statsChanged_;
    std::vector<ActiveFault> faults_;
    unsigned baud_ = 0;
    SimulatorStats stats_;
    uint64_t finishedFrames_ = 0; // frames whose state has been written
};

} // namespace vxsim
