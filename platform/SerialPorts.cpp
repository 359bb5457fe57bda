/*
 * Builds the port list in two passes over directory entries: first the COM<N> entries of the
 * device folder, then the tty nodes of the dev folder. The first pass records the numbers and
 * resolved devices it has used, and the second skips a node that clashes with either, so the order
 * of the passes is what lets the entries win. The result is sorted at the end because readdir
 * promises no order.
 */
#include "platform/SerialPorts.h"

#include "platform/SerialPort.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <set>

#include <dirent.h>
#include <sys/stat.h>

namespace platform {

namespace {

// The number after `prefix` when `name` is the prefix followed by decimal digits only.
bool numberAfter(const std::string& name, const std::string& prefix, int* number) {
    // At most six digits are accepted, so the value stays below 1000000 and can't overflow an int.
    // A bare prefix such as "ttyS" fails the size test.
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
        name.size() - prefix.size() > 6) {
        return false;
    }
    int value = 0;
    for (size_t i = prefix.size(); i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9') {
            return false;
        }
        value = value * 10 + (name[i] - '0');
    }
    *number = value;
    return true;
}

std::vector<std::string> entries(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) {
        return names;
    }
    while (const dirent* e = ::readdir(dir)) {
        names.emplace_back(e->d_name);
    }
    ::closedir(dir);
    return names;
}

// Follows links to the real device; a path that can't be resolved comes back unchanged.
std::string resolved(const std::string& path) {
    char buffer[PATH_MAX];
    if (::realpath(path.c_str(), buffer) == nullptr) {
        return path;
    }
    return buffer;
}

// The kernel creates ttyS0..ttyS31 whether or not a UART is there; its sysfs "type" is 0
// (unknown) for the empty ones. Without sysfs the device is kept.
bool hasUart(const std::string& sysTtyFolder, const std::string& name) {
    std::ifstream in(sysTtyFolder + "/" + name + "/type");
    int type = -1;
    if (!(in >> type)) {
        return true;
    }
    return type != 0;
}

struct DeviceFamily {
    const char* prefix;
    int firstCom;
    int count;
};

// A node's number is firstCom + k for k below count: ttyS0 to ttyS99 fill 1 to 100, ttyUSB0 to
// ttyUSB99 fill 101 to 200, and ttyACM0 starts at 201. A changed count must not run into the next
// family's firstCom.
constexpr DeviceFamily kFamilies[] = {
    {"ttyS", 1, 100},
    {"ttyUSB", 101, 100},
    {"ttyACM", 201, INT_MAX - 201},
};

} // namespace

std::vector<SerialPortInfo> ListSerialPorts(const SerialPortsFolders& folders) {
    std::vector<SerialPortInfo> ports;
    std::set<int> taken;
    std::set<std::string> linked;

    if (!folders.deviceFolder.empty()) {
        for (const std::string& name : entries(folders.deviceFolder)) {
            int n = 0;
            if (!numberAfter(name, "COM", &n) || n < 1) {
                continue;
            }
            SerialPortInfo info;
            info.comNumber = n;
            info.path = folders.deviceFolder + "/" + name;
            info.device = resolved(info.path);
            struct stat st {};
            // stat follows the link, so a dangling one is dropped before its number is taken, and
            // a device node with that number can still be listed.
            if (::stat(info.path.c_str(), &st) != 0) {
                continue; // a link whose device has gone (a simulator that ended)
            }
            taken.insert(n);
            linked.insert(info.device);
            ports.push_back(std::move(info));
        }
    }

    for (const std::string& name : entries(folders.devFolder)) {
        for (const DeviceFamily& family : kFamilies) {
            int k = 0;
            if (!numberAfter(name, family.prefix, &k) || k >= family.count) {
                continue;
            }
            // Only the ttyS family starts at 1; the other nodes are listed without asking sysfs.
            if (family.firstCom == 1 && !hasUart(folders.sysTtyFolder, name)) {
                continue;
            }
            SerialPortInfo info;
            info.comNumber = family.firstCom + k;
            info.path = folders.devFolder + "/" + name;
            info.device = resolved(info.path);
            // With COM3 linked to /dev/ttyUSB0, that node is skipped here by its resolved path
            // instead of appearing again as COM 101.
            if (taken.count(info.comNumber) != 0 || linked.count(info.device) != 0) {
                continue;
            }
            taken.insert(info.comNumber);
            ports.push_back(std::move(info));
        }
    }

    std::sort(ports.begin(), ports.end(), [](const SerialPortInfo& a, const SerialPortInfo& b) {
        return a.comNumber < b.comNumber;
    });
    return ports;
}

std::vector<SerialPortInfo> ListSerialPorts() {
    SerialPortsFolders folders;
    folders.deviceFolder = DeviceFolder();
    return ListSerialPorts(folders);
}

std::string Describe(const SerialPortInfo& port) {
    return "COM" + std::to_string(port.comNumber) + " (" + port.device + ")";
}

} // namespace platform
