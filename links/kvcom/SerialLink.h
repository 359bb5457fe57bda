#pragma once

// kvcom's link object: the serial port, the poll time-out and the settings of the last open;
// the serial frames of one request and its answer.

#include "links/kvcom/SerialPort.h"

#include <cstdint>
#include <memory>
#include <string>

namespace kvcom {

constexpr size_t kMaxCommandText = 127;

struct LinkSettings {
    int mode = 0;       // 0 direct line, 1 modem
    int portNumber = 0; // the COM number, channel + 1
    int baudRate = 0;
    std::string initCommands;
    std::string dialCommand;
    std::string hangUpCommands;
    int connTimeOut = 0;  // seconds
    int pollTimeOut = 0;  // milliseconds
    int commandDelay = 0; // milliseconds
    uint8_t preConnected = 0;
};

// The settings of KVCOM.INI for the mode (0 direct, 1 modem) into the settings: baud rate,
// time-outs and delay, each default and minimum applied.
void ReadKvcomIni(const std::string& iniPath, LinkSettings& settings);

// What ReadFrame received.
struct Answer {
    uint8_t command = 0;
    uint8_t indexHigh = 0;
    uint8_t indexLow = 0;
    uint16_t length = 0; // n, at most 253
};

class SerialLink {
public:
    static constexpr int kInitialPollTimeOut = 1000;

    SerialLink() : port_(std::make_unique<SerialPort>()) {}

    // 0 open; 3 the port could not be opened; 4 the modem could not dial; 9 unknown mode.
    int Open(const LinkSettings& settings);
    // 0 closed; 1 the modem could not hang up (the port is closed all the same) or unknown mode.
    int Close();

    // 0, 2 (port not open) or 0xFFFF (no port). n is at most kMaxFrameData.
    uint16_t WriteFrame(uint8_t command, uint16_t index, const uint8_t* data, size_t n);
    // 0, 2, 3 (no complete answer in time), 4 (wrong sum or impossible length), 5 (error
    // answer) or 0xFFFF. data receives the n data bytes and a NUL (at most 254 bytes).
    uint16_t ReadFrame(Answer& answer, uint8_t* data);

    SerialPort* port() { return port_.get(); }
    int pollTimeOut() const { return pollTimeOut_; }
    const LinkSettings& settings() const { return settings_; }

private:
    std::unique_ptr<SerialPort> port_;
    int pollTimeOut_ = kInitialPollTimeOut;
    LinkSettings settings_;
};

} // namespace kvcom
