/*
 * Checks how port names become numbers and how lists are ordered by them. The last test runs the
 * platform's port listing on a temporary folder tree, so its result does not depend on the ports
 * of the machine.
 */
#include "common/ComPorts.h"

#include "tests/support/TestFolders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

TEST(ComPorts, NumbersOfPortNames) {
    const struct {
        const char* name;
        int number;
    } cases[] = {
        {"COM1", 1}, {"COM10", 10}, {"COM 3", 3},   {"COM 7 (/dev/ttyS6)", 7},
        {"com3", 0}, {"LPT1", 0},   {"ttyUSB0", 0}, {"COM", 0},
        {"", 0},     {"PORT", 0},   {"COM3x", 0},   {"COM99999999999", 0},
    };
    // "COM3x" leaves "3x", which is no number as a whole, and "COM99999999999" overflows int; both
    // give 0.
    for (const auto& c : cases)
        EXPECT_EQ(ComNameToNumber(QString::fromUtf8(c.name)), c.number) << c.name;
}

TEST(ComPorts, TheFirstRunOfDigitsNamesTheChosenPort) {
    const struct {
        const char* text;
        int number;
    } cases[] = {
        {"COM3  (/dev/ttyUSB0)", 3}, {"COM12", 12}, {"x7y8", 7}, {"COM", 0}, {"", 0},
    };
    // Only the first run counts, so digits in a device path after the port number do not matter.
    for (const auto& c : cases)
        EXPECT_EQ(ComNumberIn(QString::fromUtf8(c.text)), c.number) << c.text;
}

TEST(ComPorts, SortedByNumberKeepingTheOrderOfEqualNumbers) {
    // PORT and LPT both count as 0, so they lead and keep their order. COM2 before COM10 shows
    // that numbers are compared, not text.
    const QList<ComPort> sorted = SortedComPorts(QList<ComPort>{
        {"COM10", "/dev/ttyUSB0"}, {"COM2", ""}, {"PORT", "a"}, {"COM1", ""}, {"LPT", "b"}});
    QStringList names;
    for (const ComPort& p : sorted)
        names << p.name;
    EXPECT_EQ(names, (QStringList{"PORT", "LPT", "COM1", "COM2", "COM10"}));
    EXPECT_EQ(ComPortText(sorted[4]), u"COM10  (/dev/ttyUSB0)");
    EXPECT_EQ(ComPortText(sorted[3]), u"COM2");
}

TEST(ComPorts, TheLinksOfADeviceFolderInTheOrderOfTheirNumbers) {
    vxtest::TempFolder folder("comports");
    // The expected paths are built from this root; resolving links in the temporary path itself
    // lets them equal the resolved link targets.
    const fs::path root = fs::canonical(folder.path());
    fs::create_directories(root / "dev");
    fs::create_directories(root / "devices");
    for (const char* target : {"a", "b", "c"})
        std::ofstream(root / target) << "";
    // The links are created out of order, and sorting by text would put COM10 before COM3.
    fs::create_symlink(root / "a", root / "devices" / "COM10");
    fs::create_symlink(root / "b", root / "devices" / "COM3");
    fs::create_symlink(root / "c", root / "devices" / "COM1");

    platform::SerialPortsFolders folders;
    folders.deviceFolder = (root / "devices").string();
    folders.devFolder = (root / "dev").string();
    folders.sysTtyFolder = (root / "sys").string();
    const QList<ComPort> ports = SortedComPorts(platform::ListSerialPorts(folders));
    ASSERT_EQ(ports.size(), 3);
    EXPECT_EQ(ports[0], (ComPort{"COM1", QString::fromStdString((root / "c").string())}));
    EXPECT_EQ(ports[1], (ComPort{"COM3", QString::fromStdString((root / "b").string())}));
    EXPECT_EQ(ports[2], (ComPort{"COM10", QString::fromStdString((root / "a").string())}));
}
