#pragma once

// The PC's side of a serial line in a test: opens a device (a simulator's pseudo-terminal or
// COM link) through platform::SerialPort and moves exact bytes with bounded waits.

#include "platform/SerialPort.h"
#include "sim/vx310sim/Frame.h"

#include <chrono>
#include <optional>
#include <string>

namespace vxtest {

class SerialClient {
public:
    // Opens the device; fails the current test when it cannot.
    bool open(const std::string& path, int baud = 4800);

    bool send(const vxsim::Bytes& bytes);
    bool sendFrame(uint8_t command, uint16_t index, const vxsim::Bytes& data = {});
    // Up to `count` bytes: returns early once `count` bytes have come, else what came within
    // `timeout`.
    vxsim::Bytes receive(size_t count, std::chrono::milliseconds timeout);
    // Everything that arrives within `duration` (for checking that nothing does).
    vxsim::Bytes receiveFor(std::chrono::milliseconds duration);
    // One whole frame (skipping bytes before its 0x02), or nothing within `timeout`.
    std::optional<vxsim::Frame> receiveFrame(std::chrono::milliseconds timeout,
                                             vxsim::Bytes* raw = nullptr);

    platform::SerialPort& port() { return port_; }

private:
    platform::SerialPort port_;
};

} // namespace vxtest
