#include "tests/support/TestFolders.h"

#include "platform/Profile.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

#include <unistd.h>

namespace fs = std::filesystem;

namespace vxtest {

std::string buildFolder() {
    return VX_BUILD_DIR;
}
std::string binFolder() {
    return VX_BIN_DIR;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::error_code ec;
    fs::create_directories(fs::path(path).parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    out.close();
    if (!out) {
        ADD_FAILURE() << "cannot write " << path;
    }
}

TempFolder::TempFolder(const std::string& name) {
    const fs::path base = fs::path(VX_BUILD_DIR) / "tmp";
    fs::create_directories(base);
    std::string templ = (base / (name + "-XXXXXX")).string();
    if (::mkdtemp(templ.data()) == nullptr) {
        throw std::runtime_error("cannot create a temporary folder under " + base.string());
    }
    path_ = templ;
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

namespace {

bool isIniFile(const fs::path& path) {
    std::string ext = path.extension().string();
    for (char& c : ext) {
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
        const size_t bar = line.find('|');
        if (bar != std::string::npos) {
            files[line.substr(0, bar)] = line.substr(bar + 1);
        }
    }
    return files;
}

// Programs are hard-linked; settings files are copied as shipped, from their sources, so a copy
// never sees what a run of the programs in build/bin wrote into them (a run writes its own ini
// files there), and ini files that the build does not ship are left out.
void linkTree(const fs::path& from, const fs::path& to, const fs::path& top,
              const std::map<std::string, fs::path>& shipped) {
    fs::create_directories(to);
    for (const fs::directory_entry& entry : fs::directory_iterator(from)) {
        const fs::path target = to / entry.path().filename();
        std::error_code ec;
        if (entry.is_symlink(ec)) {
            continue; // device links and the like belong to the original
        }
        if (entry.is_directory(ec)) {
            if (entry.path().filename() == "devices") {
                continue;
            }
            linkTree(entry.path(), target, top, shipped);
        } else if (entry.is_regular_file(ec)) {
            if (isIniFile(entry.path())) {
                auto source = shipped.find(entry.path().lexically_relative(top).generic_string());
                if (source != shipped.end()) {
                    fs::copy_file(source->second, target, fs::copy_options::overwrite_existing);
                }
                continue;
            }
            fs::create_hard_link(entry.path(), target, ec);
            if (ec) {
                fs::copy_file(entry.path(), target, fs::copy_options::overwrite_existing);
            }
        }
    }
}

} // namespace

SuiteCopy::SuiteCopy(const std::string& name) : folder_(name) {
    linkTree(VX_BIN_DIR, root(), VX_BIN_DIR, shippedFiles());
    fs::create_directories(devices());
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
