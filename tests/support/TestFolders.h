#pragma once

// Private folders for tests: a temporary folder under the build folder, and a private copy of
// the installed suite (build/bin) with its own device folder and ini files. Both are removed
// with the object, so tests run in parallel without sharing a file.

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

// A copy of build/bin: every file hard-linked (copied where a link is impossible), except the
// ini files, which are copied so that the copy's settings are its own, and the device folder,
// which starts empty. Programs started from the copy find their libraries, ini files and
// devices in it.
class SuiteCopy {
public:
    explicit SuiteCopy(const std::string& name = "suite");
    ~SuiteCopy() = default;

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
};

} // namespace vxtest
