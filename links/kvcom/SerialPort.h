#pragma once

// kvcom's serial port: opened from a short specification text, moving bytes for the link's
// frames and, in modem mode, for the modem commands. It sits on the platform's termios port.

#include "platform/SerialPort.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace kvcom {

struct PortSpecification {
    int port = 1;
    int baudRate = 9600;
    char parity = 'n'; // n, o, e, m or s
    int dataBits = 8;
    int stopBits = 1;
};

// "port,baud,parity,data,stop"; absent fields keep their defaults. Numbers are read as decimal
// digits; the parity is the field's first non-blank letter (E, O, M, S; anything else none).
PortSpecification ParsePortSpecification(const std::string& text);

class SerialPort {
public:
    // Results of Open.
    enum OpenResult {
        OPENED = 0,
        OPEN_FAILED = 1,         // the device could not be opened
        SETTINGS_UNREADABLE = 2, // its settings could not be read
        SETTINGS_REJECTED = 3,   // the settings text was not accepted
        SETTINGS_NOT_APPLIED = 4,
    };

    int Open(const std::string& text);
    void Close();
    bool IsOpen() const { return port_.isOpen(); }

    // One read of up to count bytes of what is waiting; the number read.
    long ReadBytes(uint8_t* buffer, size_t count);
    // Purges both queues, then writes all the bytes; false when they could not be written.
    bool WriteBytes(const uint8_t* bytes, size_t count);
    // The number of bytes in the input queue (0 when it cannot be told).
    long InputCount();
    // Waits up to the milliseconds for input to arrive, returning as soon as some does: true
    // then, false when the time passed without any (or the port is closed or its other end
    // gone, which waits out the time all the same).
    bool WaitForInput(int milliseconds);
    void Purge();
    // 0 on success, 1 on failure (a pseudo-terminal has no modem-control lines).
    int SetDtr(bool on);
    int SetRts(bool on);

    const std::string& portText() const { return portText_; }
    const PortSpecification& settings() const { return settings_; }
    const platform::SerialPort& device() const { return port_; }

    uint8_t connected = 0; // the modem line is up
    int commandDelay = 1;  // milliseconds between modem commands

private:
    platform::SerialPort port_;
    std::string portText_;
    PortSpecification settings_;
};

} // namespace kvcom
