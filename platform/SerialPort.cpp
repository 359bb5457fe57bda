/*
 * Opens a serial device by path or COM number, puts it in raw mode and moves bytes over a
 * non-blocking descriptor. A COM number becomes a path in ComDevicePath(); open() then locks the
 * device, stores the descriptor in fd_ and calls configure(), where MakeTermios() turns the
 * settings into termios flags for tcsetattr. fd_ is the state the methods share: -1 means closed,
 * and the I/O methods test it before any system call. Failures go through fail(), which leaves a
 * text in error_ and returns false.
 */
#include "platform/SerialPort.h"

#include "platform/ModuleFolder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace platform {

namespace {

struct BaudRate {
    int rate;
    speed_t constant;
};

constexpr BaudRate kBaudRates[] = {
    {50, B50},           {75, B75},           {110, B110},         {134, B134},
    {150, B150},         {200, B200},         {300, B300},         {600, B600},
    {1200, B1200},       {1800, B1800},       {2400, B2400},       {4800, B4800},
    {9600, B9600},       {19200, B19200},     {38400, B38400},     {57600, B57600},
    {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
    {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000},
    {1500000, B1500000}, {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000},
    {3500000, B3500000}, {4000000, B4000000},
};

// Looks for an exact match: 9600 gives B9600, 9601 gives false. On a miss *constant is left
// untouched, so a caller must test the result before using it.
bool baudConstant(int rate, speed_t* constant) {
    for (const BaudRate& b : kBaudRates) {
        if (b.rate == rate) {
            *constant = b.constant;
            return true;
        }
    }
    return false;
}

std::string errnoText(int error) {
    char buffer[256];
    return strerror_r(error, buffer, sizeof buffer);
}

bool isDirectory(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// lstat looks at the entry itself, so a symbolic link whose target is absent still counts as
// present. isDirectory() follows links instead.
bool entryExists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// Cuts off the last component: "/opt/suite/bin" gives "/opt/suite". When the last slash is the
// leading one, as in "/bin", or there is none, the result is "/".
std::string parentOf(const std::string& folder) {
    const auto slash = folder.rfind('/');
    if (slash == std::string::npos || slash == 0) {
        return "/";
    }
    return folder.substr(0, slash);
}

} // namespace

// All values are checked before tio is touched, so a false result leaves the caller's structure as
// it was.
bool MakeTermios(const SerialSettings& s, termios& tio, std::string* why) {
    speed_t speed = B0;
    if (!baudConstant(s.baudRate, &speed)) {
        *why = "baud rate " + std::to_string(s.baudRate) + " is not supported";
        return false;
    }
    tcflag_t size = 0;
    switch (s.dataBits) {
    case 5:
        size = CS5;
        break;
    case 6:
        size = CS6;
        break;
    case 7:
        size = CS7;
        break;
    case 8:
        size = CS8;
        break;
    default:
        *why = std::to_string(s.dataBits) + " data bits are not supported (5 to 8)";
        return false;
    }
    if (s.stopBits != 1 && s.stopBits != 2) {
        *why = std::to_string(s.stopBits) + " stop bits are not supported (1 or 2)";
        return false;
    }

    ::cfmakeraw(&tio);
    tio.c_iflag &= ~(IXON | IXOFF | IXANY | INPCK);
    // CSIZE is a field of several bits and must be cleared before a size is OR-ed in: cfmakeraw
    // leaves CS8 there, and CS8 | CS7 would still read as CS8. The other flags are cleared so that
    // parity, a second stop bit or RTS/CTS flow control from an earlier use of the port does not
    // survive.
    tio.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
    // CLOCAL makes the driver ignore the carrier line; CREAD enables the receiver.
    tio.c_cflag |= size | CLOCAL | CREAD;
    if (s.stopBits == 2) {
        tio.c_cflag |= CSTOPB;
    }
    switch (s.parity) {
    case Parity::None:
        break;
    case Parity::Odd:
        tio.c_cflag |= PARENB | PARODD;
        break;
    case Parity::Even:
        tio.c_cflag |= PARENB;
        break;
    // CMSPAR makes the parity bit constant, and PARODD then picks its value: 1 for mark, 0 for
    // space.
    case Parity::Mark:
        tio.c_cflag |= PARENB | CMSPAR | PARODD;
        break;
    case Parity::Space:
        tio.c_cflag |= PARENB | CMSPAR;
        break;
    }
    // With a minimum of one byte, a non-blocking read of an empty queue fails with EAGAIN. A
    // minimum of 0 would let it return 0, which read() takes for a device that has gone.
    tio.c_cc[VMIN] = 1;
    tio.c_cc[VTIME] = 0;
    ::cfsetispeed(&tio, speed);
    ::cfsetospeed(&tio, speed);
    return true;
}

namespace {

using Clock = std::chrono::steady_clock;

// Milliseconds left for poll(), cut to whole ones: 0.4 ms left gives 0. A deadline already passed
// also gives 0, because a negative time-out would make poll() wait forever.
int remainingMs(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

} // namespace

std::string DeviceFolder() {
    const char* env = std::getenv("VX310_DEVICE_DIR");
    // An empty variable counts as unset. Any other value is returned as it stands, without a check
    // that the folder exists.
    if (env != nullptr && env[0] != '\0') {
        return env;
    }
    const std::string here = ModuleFolder(reinterpret_cast<const void*>(&DeviceFolder));
    const std::string beside = here + "/devices";
    if (isDirectory(beside)) {
        return beside;
    }
    const std::string above = (here == "/" ? std::string() : parentOf(here)) + "/devices";
    if (isDirectory(above)) {
        return above;
    }
    return beside;
}

std::string ComDevicePath(int comNumber, const std::string& deviceFolder,
                          const std::string& devFolder) {
    if (comNumber < 1) {
        return {};
    }
    const std::string link = deviceFolder + "/COM" + std::to_string(comNumber);
    // A link whose device is unplugged still wins here, so the open fails on that link instead of
    // quietly falling back to another device.
    if (!deviceFolder.empty() && entryExists(link)) {
        return link;
    }
    // The three ranges each restart at 0: COM100 is ttyS99, COM101 is ttyUSB0, COM200 is ttyUSB99
    // and COM201 is ttyACM0.
    if (comNumber <= 100) {
        return devFolder + "/ttyS" + std::to_string(comNumber - 1);
    }
    if (comNumber <= 200) {
        return devFolder + "/ttyUSB" + std::to_string(comNumber - 101);
    }
    return devFolder + "/ttyACM" + std::to_string(comNumber - 201);
}

std::string ComDevicePath(int comNumber) {
    return ComDevicePath(comNumber, DeviceFolder(), "/dev");
}

bool IsSupportedBaudRate(int baudRate) {
    speed_t ignored;
    return baudConstant(baudRate, &ignored);
}

const char* ToString(SerialStatus status) {
    switch (status) {
    case SerialStatus::Ok:
        return "ok";
    case SerialStatus::OpenFailed:
        return "the device could not be opened";
    case SerialStatus::ReadSettingsFailed:
        return "the port settings could not be read";
    case SerialStatus::SettingsRejected:
        return "the port settings were not accepted";
    case SerialStatus::ApplyFailed:
        return "the port settings could not be applied";
    }
    return "unknown";
}

SerialPort::~SerialPort() {
    close();
}

// The source is left with -1, so its destructor does not close the descriptor that now belongs to
// this object.
SerialPort::SerialPort(SerialPort&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)), settings_(other.settings_),
      error_(std::move(other.error_)) {}

SerialPort& SerialPort::operator=(SerialPort&& other) noexcept {
    // Without this test a self-move would close the object's own descriptor.
    if (this != &other) {
        close();
        fd_ = std::exchange(other.fd_, -1);
        path_ = std::move(other.path_);
        settings_ = other.settings_;
        error_ = std::move(other.error_);
    }
    return *this;
}

bool SerialPort::fail(const std::string& what) {
    error_ = path_ + ": " + what;
    return false;
}

// The new descriptor stays local until the device is locked and marked exclusive, so the early
// failures close it here and leave fd_ at -1. The flock belongs to this one open of the device,
// which is why a second open conflicts even within the same process.
SerialStatus SerialPort::open(const std::string& path, const SerialSettings& settings) {
    close();
    path_ = path;
    error_.clear();
    // Non-blocking: the open must not wait for a carrier, and no read or write may hang.
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        fail("cannot open: " + errnoText(errno));
        return SerialStatus::OpenFailed;
    }
    if (!::isatty(fd)) {
        ::close(fd);
        fail("not a serial device");
        return SerialStatus::OpenFailed;
    }
    // flock keeps out other opens even for root, which TIOCEXCL does not stop.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved first, because the close that follows may change errno.
        const int e = errno;
        ::close(fd);
        fail(e == EWOULDBLOCK ? std::string("in use by another program")
                              : "cannot lock: " + errnoText(e));
        return SerialStatus::OpenFailed;
    }
    if (::ioctl(fd, TIOCEXCL) != 0) {
        const int e = errno;
        ::close(fd);
        fail("cannot open exclusively: " + errnoText(e));
        return SerialStatus::OpenFailed;
    }
    // configure() works on fd_, so the descriptor has to be stored before the call.
    fd_ = fd;
    const SerialStatus status = configure(settings);
    if (status != SerialStatus::Ok) {
        // close() can itself fail and overwrite error_; the copy keeps the reason the caller
        // needs.
        const std::string why = error_;
        close();
        error_ = why;
    }
    return status;
}

SerialStatus SerialPort::openCom(int comNumber, const SerialSettings& settings) {
    const std::string path = ComDevicePath(comNumber);
    if (path.empty()) {
        close();
        path_ = "COM" + std::to_string(comNumber);
        fail("no such port");
        return SerialStatus::OpenFailed;
    }
    return open(path, settings);
}

// A failure here leaves the port open and settings_ at the last accepted values; it is open() that
// closes the port when its first configure fails.
SerialStatus SerialPort::configure(const SerialSettings& settings) {
    if (fd_ < 0) {
        fail("not open");
        return SerialStatus::ReadSettingsFailed;
    }
    termios tio{};
    if (::tcgetattr(fd_, &tio) != 0) {
        fail("cannot read the port settings: " + errnoText(errno));
        return SerialStatus::ReadSettingsFailed;
    }
    std::string why;
    if (!MakeTermios(settings, tio, &why)) {
        fail(why);
        return SerialStatus::SettingsRejected;
    }
    if (::tcsetattr(fd_, TCSANOW, &tio) != 0) {
        fail("cannot apply the port settings: " + errnoText(errno));
        return SerialStatus::ApplyFailed;
    }
    settings_ = settings;
    return SerialStatus::Ok;
}

// Closing a closed port succeeds. The exclusive mark is taken off explicitly because it belongs to
// the terminal, not the descriptor, and would outlast this close if another descriptor kept the
// terminal open.
bool SerialPort::close() {
    if (fd_ < 0) {
        return true;
    }
    ::ioctl(fd_, TIOCNXCL);
    const int fd = fd_;
    // Forgotten before the close, so that a reported failure cannot lead to a second close of a
    // number the system may have reused.
    fd_ = -1;
    if (::close(fd) != 0) { // also releases the flock
        return fail("cannot close: " + errnoText(errno));
    }
    return true;
}

long SerialPort::inputCount() {
    if (fd_ < 0) {
        fail("not open");
        return -1;
    }
    int count = 0;
    if (::ioctl(fd_, FIONREAD, &count) != 0) {
        fail("cannot read the input count: " + errnoText(errno));
        return -1;
    }
    return count;
}

bool SerialPort::drain() {
    if (fd_ < 0) {
        return fail("not open");
    }
    // A signal can interrupt the wait before the output is out, so it is started again.
    while (::tcdrain(fd_) != 0) {
        if (errno != EINTR) {
            return fail("cannot drain: " + errnoText(errno));
        }
    }
    return true;
}

bool SerialPort::purge() {
    if (fd_ < 0) {
        return fail("not open");
    }
    if (::tcflush(fd_, TCIOFLUSH) != 0) {
        return fail("cannot purge: " + errnoText(errno));
    }
    return true;
}

// TIOCMBIS and TIOCMBIC change just the bits given in line, so setting RTS leaves DTR alone and
// the reverse. The name serves the error text.
bool SerialPort::setModemLine(int line, bool on, const char* name) {
    if (fd_ < 0) {
        return fail("not open");
    }
    if (::ioctl(fd_, on ? TIOCMBIS : TIOCMBIC, &line) != 0) {
        return fail(std::string("cannot ") + (on ? "raise " : "drop ") + name + ": " +
                    errnoText(errno));
    }
    return true;
}

bool SerialPort::setRts(bool on) {
    return setModemLine(TIOCM_RTS, on, "RTS");
}

bool SerialPort::setDtr(bool on) {
    return setModemLine(TIOCM_DTR, on, "DTR");
}

bool SerialPort::writeAll(const void* data, size_t count, std::chrono::milliseconds stall) {
    if (fd_ < 0) {
        return fail("not open");
    }
    const auto* p = static_cast<const unsigned char*>(data);
    // A write may take part of the data: if 100 of 256 bytes go, p moves on by 100 and 156 remain.
    // A count of 0 succeeds without a write.
    while (count > 0) {
        const ssize_t n = ::write(fd_, p, count);
        if (n > 0) {
            p += n;
            count -= static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && errno != EAGAIN) {
            return fail("cannot write: " + errnoText(errno));
        }
        pollfd pfd{fd_, POLLOUT, 0};
        // The stall time starts afresh on each wait, so it limits a pause in the flow and not the
        // whole transfer. A long write may take far longer in total.
        const int ready = ::poll(&pfd, 1, static_cast<int>(stall.count()));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready < 0) {
            return fail("cannot write: " + errnoText(errno));
        }
        if (ready == 0) {
            return fail("write stalled: the device takes no more output");
        }
        if ((pfd.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0 && (pfd.revents & POLLOUT) == 0) {
            return fail("cannot write: the device has gone");
        }
    }
    return true;
}

bool SerialPort::waitForInput(std::chrono::milliseconds timeout) {
    if (fd_ < 0) {
        return fail("not open");
    }
    // A fixed deadline keeps repeated signals from stretching the wait, as each retry gets just
    // the time that is left.
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        pollfd pfd{fd_, POLLIN, 0};
        const int ready = ::poll(&pfd, 1, remainingMs(deadline));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready < 0) {
            return fail("cannot wait for input: " + errnoText(errno));
        }
        // A time-out returns false without changing error_.
        return ready > 0 && (pfd.revents & POLLIN) != 0;
    }
}

long SerialPort::read(void* buffer, size_t count, std::chrono::milliseconds timeout) {
    if (fd_ < 0) {
        fail("not open");
        return -1;
    }
    // A zero-length read would return 0 and be mistaken below for a device that has gone.
    if (count == 0) {
        return 0;
    }
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        // Reading comes before any waiting, so a time-out of 0 still fetches bytes that are
        // already there.
        const ssize_t n = ::read(fd_, buffer, count);
        if (n > 0) {
            return static_cast<long>(n);
        }
        if (n == 0) {
            fail("the device has gone");
            return -1;
        }
        if (errno == EINTR) {
            continue;
        }
        if (errno != EAGAIN) {
            fail("cannot read: " + errnoText(errno));
            return -1;
        }
        pollfd pfd{fd_, POLLIN, 0};
        const int left = remainingMs(deadline);
        if (left == 0) {
            return 0;
        }
        const int ready = ::poll(&pfd, 1, left);
        if (ready < 0 && errno != EINTR) {
            fail("cannot read: " + errnoText(errno));
            return -1;
        }
        if (ready == 0) {
            return 0;
        }
        // A hang-up is not tested here: the loop goes back to read(), which delivers bytes still
        // queued or reports the end itself. After an interrupted poll revents is 0, so that case
        // loops as well.
        if ((pfd.revents & (POLLERR | POLLNVAL)) != 0) {
            fail("cannot read: the device reports an error");
            return -1;
        }
    }
}

} // namespace platform
