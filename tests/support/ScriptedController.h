#pragma once

// A controller that follows a script, for tests that must see exact bytes on the serial line:
// it serves a pseudo-terminal (optionally linked as COM<N> in a device folder) and, step by
// step, expects exact bytes from the PC, replies with given bytes (at once or byte by byte),
// or stays silent for a while. The first step that fails ends the script and is reported.
//
//   vxtest::ScriptedController device;
//   device.expect(hex("02 81 02 00 FC 7F")).reply(hex("02 80 04 00 FC 4F 4B 1D"));
//   ASSERT_TRUE(device.start(&error, 1, devices));
//   ... the code under test opens COM1 ...
//   EXPECT_TRUE(device.finish(5s, &report)) << report;

#include "sim/vx310sim/Frame.h"
#include "sim/vx310sim/Pty.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vxtest {

using vxsim::Bytes;

// Hex bytes ("02 81 02 00 FC 7F"); fails the current test on a bad text.
Bytes hex(const std::string& text);

class ScriptedController {
public:
    static constexpr std::chrono::milliseconds kDefaultExpectTimeout{5000};

    ScriptedController() = default;
    ~ScriptedController();
    ScriptedController(const ScriptedController&) = delete;
    ScriptedController& operator=(const ScriptedController&) = delete;

    // The next bytes from the PC must be exactly these, all within `timeout`.
    ScriptedController& expect(Bytes bytes,
                               std::chrono::milliseconds timeout = kDefaultExpectTimeout);
    // The same for a frame built from its parts.
    ScriptedController& expectFrame(uint8_t command, uint16_t index, Bytes data = {});
    // Sends the bytes, all at once or with `gap` between bytes.
    ScriptedController& reply(Bytes bytes,
                              std::chrono::milliseconds gap = std::chrono::milliseconds(0));
    ScriptedController& replyFrame(uint8_t command, uint16_t index, Bytes data = {});
    // Sends nothing for a while; bytes the PC sends meanwhile are kept for the next expect.
    ScriptedController& silence(std::chrono::milliseconds duration);

    // Opens the pseudo-terminal (and links it as COM<com> in `deviceFolder` when com > 0),
    // then runs the script on a thread.
    bool start(std::string* error = nullptr, int com = 0, const std::string& deviceFolder = {});

    const std::string& slavePath() const { return pty_.slavePath(); }
    const std::string& linkPath() const { return link_.path(); }

    // Waits for the script's end; true when every step passed, else the failure in `report`.
    // A script still running after `timeout` is stopped and fails.
    bool finish(std::chrono::milliseconds timeout, std::string* report = nullptr);
    // Everything the PC sent so far.
    Bytes received() const;

private:
    enum class StepKind { Expect, Reply, Silence };
    struct Step {
        StepKind kind;
        Bytes bytes;
        std::chrono::milliseconds time{0}; // expect: time-out; reply: gap; silence: duration
    };

    void run();
    bool expectStep(size_t number, const Step& step);
    bool replyStep(size_t number, const Step& step);
    // Reads whatever arrives until `deadline` or until `enough` bytes are pending.
    void readUntil(std::chrono::steady_clock::time_point deadline, size_t enough);
    bool pause(std::chrono::steady_clock::duration duration);
    void fail(const std::string& why);

    std::vector<Step> steps_;
    vxsim::PseudoTerminal pty_;
    vxsim::ComLink link_;
    int wake_ = -1;
    std::atomic<bool> stopping_{false};
    std::thread thread_;

    mutable std::mutex mutex_;
    std::condition_variable done_;
    bool finished_ = false;
    std::string failure_;
    Bytes received_;
    size_t consumed_ = 0; // received_ bytes matched by expect steps
};

} // namespace vxtest
