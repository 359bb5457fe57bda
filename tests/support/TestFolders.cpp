#include "tests/support/TestFolders.h"

#include "platform/Profile.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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

void linkTree(const fs::path& from, const fs::path& to) {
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
            linkTree(entry.path(), target);
        } else if (entry.is_regular_file(ec)) {
            if (!isIniFile(entry.path())) {
                fs::create_hard_link(entry.path(), target, ec);
            }
            if (isIniFile(entry.path()) || ec) {
                fs::copy_file(entry.path(), target, fs::copy_options::overwrite_existing);
            }
        }
    }
}

} // namespace

SuiteCopy::SuiteCopy(const std::string& name) : folder_(name) {
    linkTree(VX_BIN_DIR, root());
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
