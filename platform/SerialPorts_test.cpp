/*
 * Runs ListSerialPorts on a made-up folder tree, so the result doesn't depend on the machine's
 * ports, and then once with the default folders. Pseudo-terminals stand for real devices behind
 * the COM links, while plain empty files are enough for the tty nodes because the listing never
 * opens them.
 */
#include "platform/SerialPorts.h"

#include "tests/support/TestFolders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace platform;

namespace {

void touch(const fs::path& p) {
    std::ofstream(p) << "";
}

void writeType(const fs::path& sys, const std::string& name, int type) {
    fs::create_directories(sys / name);
    std::ofstream(sys / name / "type") << type << "\n";
}

} // namespace

TEST(SerialPortsTest, ListsLinksAndDevicesWithNumbersThatOpenThem) {
    vxtest::TempFolder folder("vxports");
    // The listing resolves devices with realpath, so the expected paths must be free of links too,
    // even if the temporary folder is reached through one.
    const fs::path t = fs::canonical(folder.path());
    const fs::path dev = t / "dev";
    const fs::path sys = t / "sys";
    const fs::path devices = t / "devices";
    fs::create_directories(dev);
    fs::create_directories(sys);
    fs::create_directories(devices);
    // The last four names lack a known prefix followed by digits and must not be listed.
    for (const char* name : {"ttyS0", "ttyS1", "ttyS40", "ttyUSB0", "ttyUSB3", "ttyACM1", "ttyS",
                             "ttySx", "console", "tty1"}) {
        touch(dev / name);
    }
    writeType(sys, "ttyS0", 4);
    writeType(sys, "ttyS1", 0); // no UART behind it
    // ttyS40 has no sysfs entry: kept.

    const int pty = ::posix_openpt(O_RDWR | O_NOCTTY);
    // The master side stays open until the end of the test, as the slave device that COM1 points
    // at exists only that long.
    ASSERT_GE(pty, 0);
    ASSERT_EQ(::grantpt(pty), 0);
    ASSERT_EQ(::unlockpt(pty), 0);
    const std::string slave = ::ptsname(pty);
    fs::create_symlink(slave, devices / "COM1");           // wins over ttyS0
    fs::create_symlink(dev / "ttyUSB0", devices / "COM3"); // ttyUSB0 not listed again
    fs::create_symlink(t / "gone", devices / "COM9");      // dangling: left out
    touch(devices / "COMx");
    touch(devices / "README");

    SerialPortsFolders folders;
    folders.deviceFolder = devices.string();
    folders.devFolder = dev.string();
    folders.sysTtyFolder = sys.string();
    const std::vector<SerialPortInfo> ports = ListSerialPorts(folders);

    struct Expected {
        int com;
        std::string path;
        std::string device;
    };
    // Numbers come from the family's first number plus the node's: ttyS40 is 1 + 40 = 41, ttyUSB3
    // is 101 + 3 = 104, ttyACM1 is 201 + 1 = 202.
    const std::vector<Expected> expected = {
        {1, (devices / "COM1").string(), slave},
        {3, (devices / "COM3").string(), (dev / "ttyUSB0").string()},
        {41, (dev / "ttyS40").string(), (dev / "ttyS40").string()},
        {104, (dev / "ttyUSB3").string(), (dev / "ttyUSB3").string()},
        {202, (dev / "ttyACM1").string(), (dev / "ttyACM1").string()},
    };
    // Stops the test on a wrong count, since the loop indexes both vectors by the same i.
    ASSERT_EQ(ports.size(), expected.size());
    for (size_t i = 0; i < ports.size(); ++i) {
        EXPECT_EQ(ports[i].comNumber, expected[i].com) << i;
        EXPECT_EQ(ports[i].path, expected[i].path) << i;
        EXPECT_EQ(ports[i].device, expected[i].device) << i;
    }
    EXPECT_EQ(Describe(ports[0]), "COM1 (" + slave + ")");
    ::close(pty);
}

TEST(SerialPortsTest, DefaultListUsesTheDeviceFolderOfTheEnvironment) {
    vxtest::TempFolder folder("vxports");
    const fs::path t = fs::canonical(folder.path());
    const int pty = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(pty, 0);
    ASSERT_EQ(::grantpt(pty), 0);
    ASSERT_EQ(::unlockpt(pty), 0);
    fs::create_symlink(::ptsname(pty), t / "COM250");
    ASSERT_EQ(::setenv("VX310_DEVICE_DIR", t.c_str(), 1), 0);

    bool found = false;
    // This list also covers the machine's own /dev, so only the test's entry is looked for. Its
    // path is compared because a ttyACM49 would be COM 250 as well.
    for (const SerialPortInfo& p : ListSerialPorts()) {
        if (p.comNumber == 250) {
            found = p.path == (t / "COM250").string();
        }
    }
    EXPECT_TRUE(found);
    ::unsetenv("VX310_DEVICE_DIR");
    ::close(pty);
}
