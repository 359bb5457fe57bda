// Prints the device folder as this program, wherever it was copied, sees it.
#include "platform/SerialPort.h"

#include <cstdio>

int main() {
    std::printf("%s\n", platform::DeviceFolder().c_str());
    return 0;
}
