#pragma once

// The serial ports that the COM dialogs offer. Numbering, so that each number opens the port it
// is listed with (ComDevicePath) and numbers never clash:
//   - every entry COM<N> of the device folder is COM N (it wins over a device of that number);
//   - /dev/ttyS<k> is COM k+1 (k < 100), listed only when the kernel knows a UART behind it;
//   - /dev/ttyUSB<k> is COM 101+k (k < 100);
//   - /dev/ttyACM<k> is COM 201+k.
// A device that a COM<N> entry already points at is not listed a second time. The list is
// sorted by COM number.

#include <string>
#include <vector>

namespace platform {

struct SerialPortInfo {
    int comNumber = 0;
    std::string path;   // what SerialPort opens: the device folder's entry or the device itself
    std::string device; // the device it reaches (the link's target, resolved), or path
};

struct SerialPortsFolders {
    std::string deviceFolder; // the folder of the COM<N> entries
    std::string devFolder = "/dev";
    std::string sysTtyFolder = "/sys/class/tty";
};

std::vector<SerialPortInfo> ListSerialPorts();
std::vector<SerialPortInfo> ListSerialPorts(const SerialPortsFolders& folders);

// "COM3 (/dev/ttyUSB0)": how a dialog shows a port.
std::string Describe(const SerialPortInfo& port);

} // namespace platform
