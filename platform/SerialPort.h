#pragma once

// A serial device on termios, in plain C++. The port is always in raw mode (no echo, no line
// editing, no CR/LF mapping, no flow control) and opened for this process alone: a second open of
// the same device, by this or another process, fails. The descriptor is non-blocking, so no call
// waits longer than its time-out.
//
// A COM number N names a device through the device folder (DeviceFolder()): the entry COM<N>
// there (normally a symbolic link to /dev/ttyUSB0, a pseudo-terminal, ...); without one, the
// device of ComDevicePath() below.

#include <chrono>
#include <cstddef>
#include <string>

#include <termios.h>

namespace platform {

enum class Parity { None, Odd, Even, Mark, Space };

struct SerialSettings {
    int baudRate = 9600;
    Parity parity = Parity::None;
    int dataBits = 8; // 5 to 8
    int stopBits = 1; // 1 or 2
};

// How an open or a configure ended; the stages of a port open, so callers can report which
// step failed.
enum class SerialStatus {
    Ok,
    OpenFailed,         // the device could not be opened (missing, busy, no permission)
    ReadSettingsFailed, // tcgetattr failed
    SettingsRejected,   // a value that the port cannot take (e.g. a baud rate with no B constant)
    ApplyFailed,        // tcsetattr failed
};

// Where the entries COM<N> live: the folder named by VX310_DEVICE_DIR when set; otherwise the
// folder "devices" in the folder of the module holding this code (the program, or the link
// library that carries it), or in that folder's parent when only the parent has one, so that a
// tool in a subfolder of the suite and the libraries at the top find the same folder. Without
// any, the (missing) folder beside the module.
std::string DeviceFolder();

// The path to open for COM number `comNumber` (1 = COM1): the entry COM<N> of the device folder
// when present; otherwise /dev/ttyS<N-1> for N up to 100, /dev/ttyUSB<N-101> for 101 to 200 and
// /dev/ttyACM<N-201> from 201 (the numbering of SerialPorts). Empty for N < 1.
std::string ComDevicePath(int comNumber);
// The same with explicit folders (tests).
std::string ComDevicePath(int comNumber, const std::string& deviceFolder,
                          const std::string& devFolder);

// True for the rates that termios names (50 to 4000000 baud, the standard ones).
bool IsSupportedBaudRate(int baudRate);

// Sets `tio` (the port's current settings) to raw mode with the settings; false, with the
// reason in `why`, when a value can't be taken. A pseudo-terminal keeps only some of it: Linux
// forces CS8 and no parity on ptys.
bool MakeTermios(const SerialSettings& settings, termios& tio, std::string* why);

class SerialPort {
public:
    SerialPort() = default;
    ~SerialPort();
    SerialPort(SerialPort&& other) noexcept;
    SerialPort& operator=(SerialPort&& other) noexcept;
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    // Opens the device (closing one already open), exclusively, in raw mode, and applies the
    // settings. On failure the port is closed and error() says why.
    SerialStatus open(const std::string& path, const SerialSettings& settings = {});
    SerialStatus openCom(int comNumber, const SerialSettings& settings = {});
    // Applies other settings to the open port.
    SerialStatus configure(const SerialSettings& settings);
    // False when the system reported a failure of the close (the descriptor is released anyway).
    bool close();

    bool isOpen() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    const std::string& path() const { return path_; }
    const SerialSettings& settings() const { return settings_; }
    // The reason of the last failed call, with the system's error text.
    const std::string& error() const { return error_; }

    // Bytes waiting in the input queue; -1 on failure.
    long inputCount();
    // Discards both queues: unread input and unsent output.
    bool purge();
    // Waits until every byte written has left the port (a pseudo-terminal returns at once).
    bool drain();
    // Raises or drops a modem-control line. Fails (without harm) on a device that has none,
    // such as a pseudo-terminal.
    bool setRts(bool on);
    bool setDtr(bool on);

    // Writes every byte; fails when the device takes none for `stall` (flow stopped, nobody
    // reading) or reports an error.
    bool writeAll(const void* data, size_t count,
                  std::chrono::milliseconds stall = std::chrono::seconds(5));
    // Reads what is waiting, at most `count` bytes, after waiting up to `timeout` for the first
    // one: the number of bytes read, 0 when none came in time, -1 on failure (also when the
    // other end of a pseudo-terminal has gone).
    long read(void* buffer, size_t count,
              std::chrono::milliseconds timeout = std::chrono::milliseconds(0));
    // Waits up to `timeout` for input; true when some is waiting.
    bool waitForInput(std::chrono::milliseconds timeout);

private:
    bool fail(const std::string& what);
    bool setModemLine(int line, bool on, const char* name);

    int fd_ = -1;
    std::string path_;
    SerialSettings settings_;
    std::string error_;
};

const char* ToString(SerialStatus status);

} // namespace platform
