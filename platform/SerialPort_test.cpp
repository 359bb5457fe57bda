/*
 * Exercises the port against real pseudo-terminals, and the settings and path functions on their
 * own. The fixture makes a fresh pair for each of its tests: the port under test opens the slave
 * while the test plays the device on the master. Because bytes cross the pair asynchronously, the
 * helpers poll with a bound of about five seconds instead of expecting data at once. A port must
 * be open, and so in raw mode, before the test sends bytes, or the terminal would echo and
 * translate them.
 */
#include "platform/SerialPort.h"

#include "tests/support/TestFolders.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace platform;
using namespace std::chrono_literals;

namespace {

// A real pseudo-terminal pair: the test holds the master (the "device"), the port opens the
// slave.
class Pty {
public:
    Pty() {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
        // The slave has to be granted and unlocked before it can be opened. If a step fails,
        // slave_ stays empty and keepOpen_ stays -1, which ok() reports.
        if (master_ >= 0 && ::grantpt(master_) == 0 && ::unlockpt(master_) == 0) {
            slave_ = ::ptsname(master_);
        }
        // Keep the pair alive while no port has the slave open, so the master never reads EIO.
        if (!slave_.empty()) {
            keepOpen_ = ::open(slave_.c_str(), O_RDWR | O_NOCTTY);
        }
    }
    ~Pty() {
        if (keepOpen_ >= 0) {
            ::close(keepOpen_);
        }
        closeMaster();
    }
    // Also called by a test to play an unplugged device. Setting -1 keeps the destructor from
    // closing the same number twice.
    void closeMaster() {
        if (master_ >= 0) {
            ::close(master_);
            master_ = -1;
        }
    }
    bool ok() const { return master_ >= 0 && keepOpen_ >= 0; }
    int master() const { return master_; }
    const std::string& slave() const { return slave_; }

    // ASSERT_EQ returns from this helper alone, so after a failed send the calling test is marked
    // as failed but runs on.
    void send(const std::vector<unsigned char>& bytes) {
        ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    // Reads exactly `count` bytes from the master, waiting up to 5 s in all.
    std::vector<unsigned char> receive(size_t count) {
        std::vector<unsigned char> got;
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while (got.size() < count && std::chrono::steady_clock::now() < deadline) {
            pollfd pfd{master_, POLLIN, 0};
            // Short waits of 100 ms let the loop look at the deadline again. A timed-out or
            // interrupted poll simply tries once more.
            if (::poll(&pfd, 1, 100) <= 0) {
                continue;
            }
            unsigned char buffer[512];
            // The request is capped at what is still missing, so surplus bytes stay in the master
            // for a later call. On a time-out or a failed read the result is short, and the
            // caller's comparison shows it.
            const ssize_t n = ::read(master_, buffer, std::min(sizeof buffer, count - got.size()));
            if (n <= 0) {
                break;
            }
            got.insert(got.end(), buffer, buffer + n);
        }
        return got;
    }

private:
    int master_ = -1;
    int keepOpen_ = -1;
    std::string slave_;
};

std::vector<unsigned char> everyByte() {
    std::vector<unsigned char> bytes;
    // The counter is an int because an unsigned char would wrap from 255 to 0 and never end the
    // loop.
    for (int i = 0; i < 256; ++i) {
        bytes.push_back(static_cast<unsigned char>(i));
    }
    return bytes;
}

// Reads from the port until `count` bytes came or 5 s passed.
std::vector<unsigned char> readFromPort(SerialPort& port, size_t count) {
    std::vector<unsigned char> got;
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (got.size() < count && std::chrono::steady_clock::now() < deadline) {
        unsigned char buffer[512];
        // The buffer may take in more than count asks for; surplus bytes are returned too, so a
        // comparison with the expected bytes also catches extra ones. A time-out gives 0 and adds
        // nothing.
        const long n = port.read(buffer, sizeof buffer, 100ms);
        if (n < 0) {
            // ADD_FAILURE is used because the ASSERT macros need a function that returns void.
            ADD_FAILURE() << port.error();
            break;
        }
        got.insert(got.end(), buffer, buffer + n);
    }
    return got;
}

// Waits (bounded) until the port's input count reaches `count`.
long waitForCount(SerialPort& port, long count) {
    long n = -1;
    // At most 500 rounds of roughly 11 ms each, about 5.5 s. Once some bytes are waiting,
    // waitForInput() returns at once, and the short sleep keeps the loop from spinning until the
    // rest arrive.
    for (int i = 0; i < 500; ++i) {
        n = port.inputCount();
        if (n >= count || n < 0) {
            break;
        }
        port.waitForInput(10ms);
        ::usleep(1000);
    }
    return n;
}

// The port in a test body is destroyed before pty_, so it closes while the pair still exists.
class SerialPortTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(pty_.ok()) << "no pseudo-terminal: " << errno; }
    Pty pty_;
};

} // namespace

TEST_F(SerialPortTest, CarriesEveryByteValueBothWaysUnchanged) {
    SerialPort port;
    ASSERT_EQ(port.open(pty_.slave()), SerialStatus::Ok) << port.error();
    const std::vector<unsigned char> bytes = everyByte(); // CR, LF, ^C, XON/XOFF, 0xFF...

    // The slave's output side is checked first, then its input side, since different termios flags
    // govern the two directions.
    ASSERT_TRUE(port.writeAll(bytes.data(), bytes.size())) << port.error();
    EXPECT_EQ(pty_.receive(bytes.size()), bytes);

    pty_.send(bytes);
    EXPECT_EQ(readFromPort(port, bytes.size()), bytes);
}

TEST_F(SerialPortTest, CountsWaitingInputAndPurgeDropsIt) {
    SerialPort port;
    ASSERT_EQ(port.open(pty_.slave()), SerialStatus::Ok) << port.error();
    EXPECT_EQ(port.inputCount(), 0);
    unsigned char buffer[16];
    EXPECT_EQ(port.read(buffer, sizeof buffer), 0); // nothing waiting: no wait, no error
    EXPECT_FALSE(port.waitForInput(20ms));

    pty_.send({0x02, 0x80, 0x02, 0x00, 0xFC});
    // The count is awaited because the five bytes may not have crossed the pair yet; purging too
    // early would let late ones through and break the zero checks below.
    EXPECT_EQ(waitForCount(port, 5), 5);
    EXPECT_TRUE(port.waitForInput(0ms));

    ASSERT_TRUE(port.purge()) << port.error();
    EXPECT_EQ(port.inputCount(), 0);
    EXPECT_EQ(port.read(buffer, sizeof buffer, 50ms), 0);

    // Input after the purge arrives as usual.
    pty_.send({0x41, 0x42});
    EXPECT_EQ(readFromPort(port, 2), (std::vector<unsigned char>{0x41, 0x42}));
}

// One set of settings with the termios bits expected from it. The expected values are written out
// by hand, so they do not depend on the code under test.
struct SettingsCase {
    SerialSettings settings;
    speed_t speed;
    tcflag_t size;
    tcflag_t parityBits; // of PARENB | PARODD | CMSPAR
    bool twoStopBits;
};

// The rows cover each parity kind, each data size from 5 to 8 and both stop bit counts. Their baud
// rates all differ, so the rate alone identifies a row in a failure trace.
const SettingsCase kSettingsCases[] = {
    {{4800, Parity::None, 8, 1}, B4800, CS8, 0, false},
    {{300, Parity::Even, 7, 1}, B300, CS7, PARENB, false},
    {{19200, Parity::Odd, 8, 2}, B19200, CS8, PARENB | PARODD, true},
    {{9600, Parity::Mark, 6, 1}, B9600, CS6, PARENB | PARODD | CMSPAR, false},
    {{115200, Parity::Space, 5, 2}, B115200, CS5, PARENB | CMSPAR, true},
};

// EXPECT is used throughout so that one run shows each flag that is wrong, not just the first.
void expectRaw(const termios& tio) {
    EXPECT_NE(tio.c_cflag & CLOCAL, 0u);
    EXPECT_NE(tio.c_cflag & CREAD, 0u);
    EXPECT_EQ(tio.c_cflag & CRTSCTS, 0u);
    EXPECT_EQ(tio.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
    EXPECT_EQ(tio.c_iflag & (ICRNL | INLCR | IGNCR | IXON | IXOFF | ISTRIP | INPCK), 0u);
    EXPECT_EQ(tio.c_oflag & OPOST, 0u);
    EXPECT_EQ(tio.c_cc[VMIN], 1);
    EXPECT_EQ(tio.c_cc[VTIME], 0);
}

TEST(MakeTermiosTest, SetsEveryFieldOfTheSettingsInRawMode) {
    for (const SettingsCase& c : kSettingsCases) {
        SCOPED_TRACE(c.settings.baudRate);
        termios tio{};
        // Start from a cooked terminal with the opposite bits set.
        tio.c_iflag = ICRNL | IXON | ISTRIP | INPCK;
        tio.c_oflag = OPOST | ONLCR;
        tio.c_lflag = ICANON | ECHO | ISIG | IEXTEN;
        // With these bits set beforehand, a flag that MakeTermios() forgot to clear shows up. The
        // first row, for example, wants no parity and one stop bit, so PARENB, PARODD, CMSPAR and
        // CSTOPB must all disappear.
        tio.c_cflag = CS8 | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS;
        std::string why;
        ASSERT_TRUE(MakeTermios(c.settings, tio, &why)) << why;
        EXPECT_EQ(::cfgetospeed(&tio), c.speed);
        EXPECT_EQ(::cfgetispeed(&tio), c.speed);
        EXPECT_EQ(tio.c_cflag & CSIZE, c.size);
        EXPECT_EQ(tio.c_cflag & (PARENB | PARODD | CMSPAR), c.parityBits);
        EXPECT_EQ((tio.c_cflag & CSTOPB) != 0, c.twoStopBits);
        expectRaw(tio);
    }
}

TEST_F(SerialPortTest, AppliesSettingsToTheDevice) {
    // Read back what a pty keeps: speed, stop bits, the parity kind and raw mode (Linux forces
    // CS8 and clears PARENB on ptys).
    for (const SettingsCase& c : kSettingsCases) {
        SCOPED_TRACE(c.settings.baudRate);
        // Declared inside the loop so that its destructor releases the lock before the next row
        // opens the same slave.
        SerialPort port;
        ASSERT_EQ(port.open(pty_.slave(), c.settings), SerialStatus::Ok) << port.error();
        termios tio{};
        ASSERT_EQ(::tcgetattr(port.fd(), &tio), 0);
        EXPECT_EQ(::cfgetospeed(&tio), c.speed);
        EXPECT_EQ(::cfgetispeed(&tio), c.speed);
        // PARENB is masked out of both sides: for odd parity the table holds PARENB | PARODD, and
        // just PARODD is compared.
        EXPECT_EQ(tio.c_cflag & (PARODD | CMSPAR), c.parityBits & (PARODD | CMSPAR));
        EXPECT_EQ((tio.c_cflag & CSTOPB) != 0, c.twoStopBits);
        expectRaw(tio);
        EXPECT_EQ(port.settings().baudRate, c.settings.baudRate);

        // A later configure changes the open port.
        ASSERT_EQ(port.configure({2400, Parity::None, 8, 1}), SerialStatus::Ok) << port.error();
        // Read again from the device, since port.settings() would merely repeat what was asked
        // for. After the last row this proves that space parity and the second stop bit were taken
        // back.
        ASSERT_EQ(::tcgetattr(port.fd(), &tio), 0);
        EXPECT_EQ(::cfgetospeed(&tio), B2400);
        EXPECT_EQ(tio.c_cflag & (PARODD | CMSPAR | CSTOPB), 0u);
    }
}

TEST_F(SerialPortTest, RefusesSettingsThePortCannotTake) {
    struct Case {
        SerialSettings settings;
        const char* mentioned;
    };
    // The values 9 and 4 lie just outside the accepted 5 to 8 data bits. Each row has a single bad
    // value, so the expected words can come from one check alone.
    const Case cases[] = {
        {{12345, Parity::None, 8, 1}, "12345"},
        {{9600, Parity::None, 9, 1}, "data bits"},
        {{9600, Parity::None, 4, 1}, "data bits"},
        {{9600, Parity::None, 8, 3}, "stop bits"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mentioned);
        SerialPort port;
        // The device itself opens and the settings fail afterwards, so this also covers the path
        // where open() closes the port again and must still keep the reason.
        EXPECT_EQ(port.open(pty_.slave(), c.settings), SerialStatus::SettingsRejected);
        EXPECT_FALSE(port.isOpen());
        EXPECT_NE(port.error().find(c.mentioned), std::string::npos) << port.error();
        EXPECT_NE(port.error().find(pty_.slave()), std::string::npos) << port.error();
    }
    EXPECT_TRUE(IsSupportedBaudRate(300));
    EXPECT_TRUE(IsSupportedBaudRate(115200));
    EXPECT_FALSE(IsSupportedBaudRate(14400));
}

TEST_F(SerialPortTest, ASecondOpenOfTheSameDeviceFails) {
    SerialPort first;
    ASSERT_EQ(first.open(pty_.slave()), SerialStatus::Ok) << first.error();

    SerialPort second;
    EXPECT_EQ(second.open(pty_.slave()), SerialStatus::OpenFailed);
    EXPECT_FALSE(second.isOpen());
    EXPECT_NE(second.error().find("in use"), std::string::npos) << second.error();

    // Another process is refused too.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child reports through its exit code and leaves with _exit, so no destructors run there.
    // The inherited copy of first would otherwise clear the exclusive mark on the terminal it
    // shares with the parent.
    if (child == 0) {
        SerialPort other;
        ::_exit(other.open(pty_.slave()) == SerialStatus::OpenFailed ? 0 : 1);
    }
    int status = 0;
    // The child must be gone before first closes: it inherited the locked descriptor, and the
    // flock lasts until each copy of it is closed.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    first.close();
    EXPECT_EQ(second.open(pty_.slave()), SerialStatus::Ok) << second.error();
}

TEST_F(SerialPortTest, ReportsAMissingDeviceWithTheSystemsReason) {
    SerialPort port;
    EXPECT_EQ(port.open("/nonexistent/ttyNONE"), SerialStatus::OpenFailed);
    EXPECT_NE(port.error().find("/nonexistent/ttyNONE"), std::string::npos);
    EXPECT_NE(port.error().find("No such file or directory"), std::string::npos) << port.error();
    // After the failed open the descriptor is -1, so these calls have to return their failure
    // values without reaching the system.
    EXPECT_EQ(port.inputCount(), -1);
    EXPECT_FALSE(port.purge());
    EXPECT_FALSE(port.drain());
    EXPECT_FALSE(port.writeAll("x", 1));
}

TEST_F(SerialPortTest, RtsAndDtrOnAPseudoTerminalFailWithoutHarm) {
    SerialPort port;
    ASSERT_EQ(port.open(pty_.slave()), SerialStatus::Ok) << port.error();
    EXPECT_FALSE(port.setRts(true));
    EXPECT_NE(port.error().find("RTS"), std::string::npos) << port.error();
    EXPECT_FALSE(port.setDtr(false));
    EXPECT_NE(port.error().find("DTR"), std::string::npos) << port.error();

    EXPECT_TRUE(port.isOpen());
    // Shows that the refused line changes left the port usable. The CR must arrive unchanged,
    // which raw mode ensures.
    ASSERT_TRUE(port.writeAll("AT\r", 3)) << port.error();
    EXPECT_EQ(pty_.receive(3), (std::vector<unsigned char>{'A', 'T', '\r'}));
}

TEST_F(SerialPortTest, ReadFailsOnceTheOtherEndHasGone) {
    SerialPort port;
    ASSERT_EQ(port.open(pty_.slave()), SerialStatus::Ok) << port.error();
    pty_.closeMaster();
    unsigned char buffer[4];
    // The hang-up should end the read early, not after the full second. Whether the system reports
    // it as an error or as a read of 0 bytes, read() returns -1.
    EXPECT_EQ(port.read(buffer, sizeof buffer, 1s), -1);
    EXPECT_FALSE(port.error().empty());
}

TEST_F(SerialPortTest, OpensAComNumberThroughTheDeviceFolder) {
    vxtest::TempFolder devices("vxserial");
    fs::create_symlink(pty_.slave(), devices.file("COM7"));
    // DeviceFolder() reads the variable on each call, so setting it here is enough for openCom()
    // to find the link. Without the link, COM7 would mean /dev/ttyS6.
    ASSERT_EQ(::setenv("VX310_DEVICE_DIR", devices.path().c_str(), 1), 0);

    EXPECT_EQ(DeviceFolder(), devices.path());
    EXPECT_EQ(ComDevicePath(7), devices.file("COM7"));
    SerialPort port;
    ASSERT_EQ(port.openCom(7, {19200, Parity::None, 8, 1}), SerialStatus::Ok) << port.error();
    pty_.send({0x02, 0x80});
    EXPECT_EQ(readFromPort(port, 2), (std::vector<unsigned char>{0x02, 0x80}));
    ::unsetenv("VX310_DEVICE_DIR");
}

TEST(ComDevicePathTest, WithoutALinkNamesTheDeviceOfTheNumber) {
    vxtest::TempFolder devices("vxserial");
    // The target need not exist, because the link itself is what ComDevicePath() looks for.
    fs::create_symlink("/dev/pts/0", devices.file("COM2"));
    const std::string folder = devices.path();
    struct Case {
        int com;
        std::string path;
    };
    // The numbers sit at the edges of the ranges: 100 and 101 part ttyS from ttyUSB, and 201 is
    // the first ttyACM. COM2 shows the link winning over /dev/ttyS1, and 0 and -3 give the empty
    // path.
    const Case cases[] = {
        {1, "/dev/ttyS0"},
        {2, folder + "/COM2"},
        {100, "/dev/ttyS99"},
        {101, "/dev/ttyUSB0"},
        {150, "/dev/ttyUSB49"},
        {201, "/dev/ttyACM0"},
        {256, "/dev/ttyACM55"},
        {0, ""},
        {-3, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ComDevicePath(c.com, folder, "/dev"), c.path) << c.com;
    }
    SerialPort port;
    // There is no path to report for COM0, so openCom() puts the COM name in its place and the
    // error text still says which port was meant.
    EXPECT_EQ(port.openCom(0), SerialStatus::OpenFailed);
    EXPECT_NE(port.error().find("COM0"), std::string::npos) << port.error();
}
