#include "platform/ModuleFolder.h"

#include "platform/Process.h"

#include "tests/support/TestFolders.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include <gnu/libc-version.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace platform;

namespace {

int functionInTheProgram() {
    return 1;
}

// Runs the probe from `where` (a copy of it) and returns what it printed.
std::string probeOutput(const fs::path& where, const std::vector<std::string>& environment = {}) {
    fs::create_directories(where.parent_path());
    fs::copy_file(DEVICEFOLDER_PROBE, where, fs::copy_options::overwrite_existing);
    Process p;
    ProcessOptions options;
    options.captureStdout = true;
    options.environment = {"VX310_DEVICE_DIR="};
    options.environment.insert(options.environment.end(), environment.begin(), environment.end());
    std::string error;
    EXPECT_TRUE(p.start(where.string(), {}, options, &error)) << error;
    std::string out;
    char buffer[512];
    ssize_t n;
    while ((n = ::read(p.stdoutFd(), buffer, sizeof buffer)) > 0) {
        out.append(buffer, static_cast<size_t>(n));
    }
    const auto status = p.wait(std::chrono::seconds(20));
    EXPECT_TRUE(status && status->success());
    if (!out.empty() && out.back() == '\n') {
        out.pop_back();
    }
    return out;
}

} // namespace

TEST(ModuleFolderTest, ProgramFolderIsTheFolderOfTheRunningExecutable) {
    EXPECT_EQ(fs::path(ProgramFolder()), fs::canonical(fs::path(VX_BUILD_DIR) / "tests"));
    EXPECT_EQ(fs::path(ProgramPath()).parent_path(), fs::path(ProgramFolder()));
}

TEST(ModuleFolderTest, FindsTheModuleHoldingAnAddress) {
    // Code of the program itself, and of a shared library it loaded (gnu_get_libc_version: a
    // function that the address sanitizer does not replace with one of its own, as it does strlen).
    EXPECT_EQ(ModulePath(reinterpret_cast<const void*>(&functionInTheProgram)), ProgramPath());
    const std::string libc = ModulePath(reinterpret_cast<const void*>(&::gnu_get_libc_version));
    EXPECT_NE(libc.find("libc.so"), std::string::npos) << libc;
    EXPECT_EQ(fs::path(ModuleFolder(reinterpret_cast<const void*>(&::gnu_get_libc_version))),
              fs::path(libc).parent_path());
    int onTheStack = 0;
    EXPECT_EQ(ModulePath(&onTheStack), "");
}

TEST(ModuleFolderTest, DeviceFolderIsBesideTheModuleOrInItsParent) {
    vxtest::TempFolder t("vxmodule");
    const fs::path suite = fs::canonical(t.path()) / "suite";
    const fs::path tool = suite / "Settings" / "probe";
    const fs::path top = suite / "probe";

    // Neither folder has one: the (missing) folder beside the module.
    EXPECT_EQ(probeOutput(tool), (suite / "Settings" / "devices").string());

    // Only the top has one: the tool in its subfolder and a module at the top agree.
    fs::create_directories(suite / "devices");
    EXPECT_EQ(probeOutput(tool), (suite / "devices").string());
    EXPECT_EQ(probeOutput(top), (suite / "devices").string());

    // A folder beside the module wins.
    fs::create_directories(suite / "Settings" / "devices");
    EXPECT_EQ(probeOutput(tool), (suite / "Settings" / "devices").string());

    // VX310_DEVICE_DIR wins over both.
    EXPECT_EQ(probeOutput(tool, {"VX310_DEVICE_DIR=/elsewhere/devs"}), "/elsewhere/devs");
}
