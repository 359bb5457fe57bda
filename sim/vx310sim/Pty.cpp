/*
 * Opens pseudo-terminals in raw mode and publishes a slave's path as a COM<N> link in a device
 * folder. PseudoTerminal owns the master descriptor, with -1 meaning closed, and ComLink remembers
 * the link it made and its target. A terminal has to be opened before its link is created, since
 * the slave path is what the link points to. Opening or creating again first undoes the earlier
 * one, and a failure returns false with a text in error if the caller gave a place for it.
 */
#include "sim/vx310sim/Pty.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace vxsim {

namespace {
std::string errnoText(int error) {
    char buffer[256];
    // This is the GNU strerror_r, whose returned pointer need not be the buffer, so the text is
    // taken from the result.
    return strerror_r(error, buffer, sizeof buffer);
}
} // namespace

// The source is left with -1, so closing it cannot close the descriptor that has moved here.
PseudoTerminal::PseudoTerminal(PseudoTerminal&& other) noexcept
    : master_(std::exchange(other.master_, -1)), slavePath_(std::move(other.slavePath_)) {}

PseudoTerminal& PseudoTerminal::operator=(PseudoTerminal&& other) noexcept {
    if (this != &other) {
        // The descriptor held so far would leak if it were just overwritten; the test above keeps
        // a self-move from closing it.
        close();
        master_ = std::exchange(other.master_, -1);
        slavePath_ = std::move(other.slavePath_);
    }
    return *this;
}

bool PseudoTerminal::open(std::string* error) {
    close();
    auto fail = [&](const std::string& what) {
        // errno is read before close(), which may change it.
        if (error) {
            *error = what + ": " + errnoText(errno);
        }
        close();
        return false;
    };
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (master_ < 0) {
        return fail("cannot open a pseudo-terminal");
    }
    if (::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
        return fail("cannot unlock the pseudo-terminal");
    }
    char name[128];
    if (::ptsname_r(master_, name, sizeof name) != 0) {
        return fail("cannot name the pseudo-terminal");
    }
    slavePath_ = name;
    // Raw mode turns off echo, line editing and CR/LF translation, so binary frames pass
    // unchanged.
    termios mode{};
    if (::tcgetattr(master_, &mode) != 0) {
        return fail("cannot read the pseudo-terminal's mode");
    }
    ::cfmakeraw(&mode);
    if (::tcsetattr(master_, TCSANOW, &mode) != 0) {
        return fail("cannot set the pseudo-terminal's mode");
    }
    return true;
}

void PseudoTerminal::close() {
    if (master_ >= 0) {
        ::close(master_);
        master_ = -1;
    }
    slavePath_.clear();
}

std::string comLinkPath(const std::string& deviceFolder, int comNumber) {
    return (fs::path(deviceFolder) / ("COM" + std::to_string(comNumber))).string();
}

bool ComLink::create(const std::string& deviceFolder, int comNumber, const std::string& target,
                     std::string* error, std::string* replaced) {
    remove();
    auto fail = [&](const std::string& what) {
        if (error) {
            *error = what;
        }
        return false;
    };
    if (comNumber < 1) {
        return fail("COM" + std::to_string(comNumber) + " is not a COM number (1 or more)");
    }
    std::error_code ec;
    fs::create_directories(deviceFolder, ec);
    if (ec) {
        return fail("cannot create the device folder " + deviceFolder + ": " + ec.message());
    }
    const std::string path = comLinkPath(deviceFolder, comNumber);
    // Looks at the link itself and not at its target, so a dangling link left behind still counts
    // as a link and can be replaced.
    const auto status = fs::symlink_status(path, ec);
    if (fs::exists(status) && !fs::is_symlink(status)) {
        return fail(path + " exists and is not a link; not replacing it");
    }
    if (fs::is_symlink(status)) {
        if (replaced) {
            *replaced = fs::read_symlink(path, ec).string();
        }
    }
    // Made beside the old link and renamed over it, so COM<N> never goes missing.
    const std::string temporary = path + ".new." + std::to_string(::getpid());
    fs::remove(temporary, ec);
    if (::symlink(target.c_str(), temporary.c_str()) != 0) {
        return fail("cannot create the link " + path + ": " + errnoText(errno));
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        // Saved first because unlink may overwrite errno.
        const int e = errno;
        ::unlink(temporary.c_str());
        return fail("cannot create the link " + path + ": " + errnoText(e));
    }
    path_ = path;
    target_ = target;
    return true;
}

void ComLink::remove() {
    if (path_.empty()) {
        return;
    }
    std::error_code ec;
    // Deleted only while it still points to the target set by create: another link may have been
    // put in its place since.
    if (fs::is_symlink(fs::symlink_status(path_, ec)) && fs::read_symlink(path_, ec) == target_) {
        fs::remove(path_, ec);
    }
    path_.clear();
    target_.clear();
}

} // namespace vxsim
