/*
 * Builds the private surroundings a test runs in: a scratch folder, a locked port and a copy of
 * the built programs. SuiteCopy ties them together: its members create the folder and reserve the
 * port first, then its constructor fills the folder through linkTree and publishes the port in the
 * process environment. Destruction runs the other way, so the environment is restored before the
 * port lock is released and the folder is deleted last. File helpers report write errors as test
 * failures, while a folder or port that cannot be obtained throws.
 */
#include "tests/support/TestFolders.h"

#include "common/HubProtocol.h"
#include "platform/Profile.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace vxtest {

std::string buildFolder() {
    return VX_BUILD_DIR;
}
std::string binFolder() {
    return VX_BIN_DIR;
}

// A file that cannot be opened yields an empty string, so a caller cannot tell a missing file from
// an empty one.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeFile(const std::string& path, const std::string& bytes) {
    // The error is dropped here because a folder that is still missing makes the open below fail,
    // which is reported. A bare file name has an empty parent path and needs no folder.
    std::error_code ec;
    fs::create_directories(fs::path(path).parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    // Closing before the check flushes the buffered bytes, so a write that fails only at that
    // point, such as on a full disk, is noticed too.
    out.close();
    if (!out) {
        ADD_FAILURE() << "cannot write " << path;
    }
}

TempFolder::TempFolder(const std::string& name) {
    const fs::path base = fs::path(VX_BUILD_DIR) / "tmp";
    fs::create_directories(base);
    // mkdtemp replaces the six X characters in place, so it needs a writable string, and
    // afterwards templ holds the real folder name.
    std::string templ = (base / (name + "-XXXXXX")).string();
    if (::mkdtemp(templ.data()) == nullptr) {
        throw std::runtime_error("cannot create a temporary folder under " + base.string());
    }
    path_ = templ;
}

TempFolder::~TempFolder() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

namespace {

bool isIniFile(const fs::path& path) {
    std::string ext = path.extension().string();
    for (char& c : ext) {
        // tolower is undefined for negative values, which a plain char may hold, hence the cast
        // through unsigned char.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return ext == ".ini";
}

// The settings files the build ships, by their path below build/bin, with their sources.
std::map<std::string, fs::path> shippedFiles() {
    std::map<std::string, fs::path> files;
    std::ifstream in(std::string(VX_BUILD_DIR) + "/shipped-files.txt");
    std::string line;
    while (std::getline(in, line)) {
        // Splits at the first bar: "Settings/A.INI|/src/A.INI" maps the key "Settings/A.INI" to
        // the source "/src/A.INI". Lines without a bar are skipped, and a missing list gives an
        // empty map.
        const size_t bar = line.find('|');
        if (bar != std::string::npos) {
            files[line.substr(0, bar)] = line.substr(bar + 1);
        }
    }
    return files;
}

// Programs are hard-linked; shipped files (settings, keyword lists) are copied as shipped, from
// their sources, so a copy never sees what a run of the programs in build/bin wrote into them (a
// run writes its own ini files there), and ini files that the build does not ship are left out.
void linkTree(const fs::path& from, const fs::path& to, const fs::path& top,
              const std::map<std::string, fs::path>& shipped) {
    fs::create_directories(to);
    for (const fs::directory_entry& entry : fs::directory_iterator(from)) {
        const fs::path target = to / entry.path().filename();
        std::error_code ec;
        // Must come before the directory test, which follows links and would descend into a linked
        // folder.
        if (entry.is_symlink(ec)) {
            continue; // device links and the like belong to the original
        }
        if (entry.is_directory(ec)) {
            if (entry.path().filename() == "devices") {
                continue;
            }
            linkTree(entry.path(), target, top, shipped);
        } else if (entry.is_regular_file(ec)) {
            // top stays the same through the recursion, so the key is relative to the whole tree,
            // for example "Configurator/A.INI", as in the shipped list. This lookup precedes the
            // ini test, otherwise shipped ini files would be left out as well.
            auto source = shipped.find(entry.path().lexically_relative(top).generic_string());
            if (source != shipped.end()) {
                fs::copy_file(source->second, target, fs::copy_options::overwrite_existing);
                continue;
            }
            if (isIniFile(entry.path())) {
                continue;
            }
            // Linking fails, for instance, when the two folders are on different file systems; the
            // file is then copied.
            fs::create_hard_link(entry.path(), target, ec);
            if (ec) {
                fs::copy_file(entry.path(), target, fs::copy_options::overwrite_existing);
            }
        }
    }
}

} // namespace

namespace {

constexpr int kFirstTestPort = 21000;
constexpr int kTestPorts = 1000;

// Nothing listens on the port (bound as the hub binds it).
bool portIsFree(int port) {
    const int probe = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (probe == -1) {
        return false;
    }
    int on = 1;
    ::setsockopt(probe, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(static_cast<uint16_t>(port));
    const bool free = ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(probe);
    return free;
}

} // namespace

HubPortReservation::HubPortReservation() {
    // Parallel tests start at different places in the range, so they seldom try the same lock.
    const int start = static_cast<int>(::getpid()) % kTestPorts;
    for (int i = 0; i < kTestPorts; ++i) {
        // Wraps round the range so that each port is tried once: process 4321 starts at 21321,
        // reaches 21999 and goes on from 21000 to 21320.
        const int port = kFirstTestPort + (start + i) % kTestPorts;
        const std::string lockPath = "/tmp/vx310-test-port-" + std::to_string(port) + ".lock";
        // Close-on-exec keeps programs started by the test from inheriting the descriptor and
        // holding the lock after this object is gone.
        const int lock = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (lock == -1) {
            continue;
        }
        // The lock is taken before the port is probed, so two tests using this class cannot both
        // find the same port free and keep it.
        if (::flock(lock, LOCK_EX | LOCK_NB) == 0 && portIsFree(port)) {
            port_ = port;
            lock_ = lock;
            return;
        }
        ::close(lock);
    }
    throw std::runtime_error("no free port for a test hub in " + std::to_string(kFirstTestPort) +
                             ".." + std::to_string(kFirstTestPort + kTestPorts - 1));
}

// Closing the descriptor releases the lock; the lock file itself stays in place for later runs.
HubPortReservation::~HubPortReservation() {
    if (lock_ != -1) {
        ::close(lock_);
    }
}

SuiteCopy::SuiteCopy(const std::string& name) : folder_(name) {
    linkTree(VX_BIN_DIR, root(), VX_BIN_DIR, shippedFiles());
    fs::create_directories(devices());
    // The earlier value is kept so that nested copies restore each other's port, provided they are
    // destroyed in reverse order of creation.
    if (const char* previous = std::getenv(kHubPortVariable)) {
        previousPort_ = previous;
    }
    ::setenv(kHubPortVariable, std::to_string(hubPort()).c_str(), 1);
}

SuiteCopy::~SuiteCopy() {
    if (previousPort_) {
        ::setenv(kHubPortVariable, previousPort_->c_str(), 1);
    } else {
        ::unsetenv(kHubPortVariable);
    }
}

void SuiteCopy::writeFile(const std::string& relative, const std::string& bytes) const {
    // Replaced, not written through: a hard-linked file must not change the original.
    const std::string target = path(relative);
    std::error_code ec;
    fs::remove(target, ec);
    vxtest::writeFile(target, bytes);
}

std::string SuiteCopy::readFile(const std::string& relative) const {
    return vxtest::readFile(path(relative));
}

void SuiteCopy::setIni(const std::string& relative, const std::string& section,
                       const std::string& key, const std::string& value) const {
    std::error_code ec;
    fs::create_directories(fs::path(path(relative)).parent_path(), ec);
    if (!platform::WritePrivateProfileString(section, key, value, path(relative))) {
        ADD_FAILURE() << "cannot write " << path(relative);
    }
}

} // namespace vxtest
