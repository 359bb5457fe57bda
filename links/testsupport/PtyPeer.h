#pragma once

// The far end of a serial link for tests: a pseudo-terminal whose slave the code under test
// opens as COM<N> (a link in the test's device folder) and whose master the test reads and
// writes byte by byte.

#include "sim/vx310sim/Frame.h"
#include "sim/vx310sim/Pty.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include <termios.h>

namespace linktest {

using vxsim::Bytes;

class PtyPeer {
public:
    PtyPeer(const std::string& deviceFolder, int comNumber);
    ~PtyPeer();
    PtyPeer(const PtyPeer&) = delete;
    PtyPeer& operator=(const PtyPeer&) = delete;

    const std::string& slavePath() const { return pty_.slavePath(); }
    int masterFd() const { return pty_.masterFd(); }

    // Reads until `count` bytes came or `timeout` passed; what came.
    Bytes read(size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(3));
    // Reads what arrives until the line has been quiet for `quiet`.
    Bytes readUntilQuiet(std::chrono::milliseconds quiet = std::chrono::milliseconds(200));
    void write(const Bytes& bytes);
    void write(const std::string& text);
    // Writes what the line takes within `wait`; the number of bytes written. Never blocks
    // longer, so a writer that nobody reads any more can still stop.
    size_t writeSome(const Bytes& bytes,
                     std::chrono::milliseconds wait = std::chrono::milliseconds(10));

    // The line settings of the slave as its user set them.
    termios settings() const;
    // True once no one holds the slave open any more.
    bool slaveClosed() const;

private:
    vxsim::PseudoTerminal pty_;
    vxsim::ComLink link_;
};

// The frame 0x02, command, n + 2, index, data, sum.
Bytes Frame(uint8_t command, uint16_t index, const Bytes& data);

} // namespace linktest
