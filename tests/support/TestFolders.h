#pragma once

// Private folders for tests: a temporary folder under the build folder, and a private copy of
// the installed suite (build/bin) with its own device folder and ini files. Both are removed
// with the object, so tests run in parallel without sharing a file.

#include <optional>
#include <string>
#include <vector>

namespace vxtest {

// The build's folders (fixed when the support library is built).
std::string buildFolder(); // VX_BUILD_DIR
std::string binFolder();   // VX_BUILD_DIR/bin

std::string readFile(const std::string& path);
// Writes the bytes, creating missing folders; fails the current test when it cannot.
void writeFile(const std::string& path, const std::string& bytes);

class TempFolder {
public:
    // A new folder <build>/tmp/<name>-XXXXXX.
    explicit TempFolder(const std::string& name = "test");
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& relative) const { return path_ + "/" + relative; }

private:
    std::string path_;
};

// A TCP port for one test's hub: never 7310 and outside the range the system hands out for
// outgoing connections, held by no other test of this machine while the object lives (a lock file
// per port, taken without waiting, so runs from other build folders stay apart too), and with
// nothing listening on it when it was taken.
class HubPortReservation {
public:
    HubPortReservation();
    ~HubPortReservation();
    HubPortReservation(const HubPortReservation&) = delete;
    HubPortReservation& operator=(const HubPortReservation&) = delete;

    int port() const { return port_; }

private:
    int port_ = 0;
    int lock_ = -1;
};

// A copy of build/bin: every file hard-linked (copied where a link is impossible), except the
// ini files, which are copied so that the copy's settings are its own, and the device folder,
// which starts empty. Programs started from the copy find their libraries, ini files and
// devices in it. While the copy lives, this test's hub and its clients use a port of their own
// (the copy's hubPort(), in the process environment that started programs inherit), never the
// machine's port 7310.
class SuiteCopy {
public:
    explicit SuiteCopy(const std::string& name = "suite");
    ~SuiteCopy();
    SuiteCopy(const SuiteCopy&) = delete;
    SuiteCopy& operator=(const SuiteCopy&) = delete;

    int hubPort() const { return hubPort_.port(); }

    // The copy's top folder (the counterpart of build/bin).
    const std::string& root() const { return folder_.path(); }
    // A path inside the copy: program("vx310sim"), program("Configurator/VX310Designer").
    std::string path(const std::string& relative) const { return root() + "/" + relative; }
    std::string program(const std::string& relative) const { return path(relative); }
    std::string devices() const { return path("devices"); }

    void writeFile(const std::string& relative, const std::string& bytes) const;
    std::string readFile(const std::string& relative) const;
    // Sets one value of an ini file of the copy (created when missing).
    void setIni(const std::string& relative, const std::string& section, const std::string& key,
                const std::string& value) const;

private:
    TempFolder folder_;
    HubPortReservation hubPort_;
    std::optional<std::string> previousPort_;
};

} // namespace vxtest
