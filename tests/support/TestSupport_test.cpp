/*
 * Checks the test helpers themselves, so that a failure elsewhere can be attributed to the program
 * under test. The suite-copy tests compare files with build/bin by inode and content, the process
 * tests run small shell scripts, and the controller tests play both ends of a scripted serial
 * exchange. The simulator tests feed fixed text to the parsers. Inner scopes in several tests end
 * an object's life early, so that what its destructor leaves behind can be checked.
 */
#include "tests/support/RunningProgram.h"
#include "tests/support/ScriptedController.h"
#include "tests/support/SerialClient.h"
#include "tests/support/SimulatorProcess.h"
#include "tests/support/TestFolders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <sys/stat.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace vxtest;

namespace {

// Returns 0 when stat fails, so two missing files would compare equal; callers check that the copy
// exists before comparing.
ino_t inode(const std::string& path) {
    struct stat s {};
    return ::stat(path.c_str(), &s) == 0 ? s.st_ino : 0;
}

TEST(SuiteCopyTest, LeavesOutSettingsThatARunWroteIntoTheBuild) {
    // A program started from build/bin writes its own ini file there; a copy starts without it.
    const std::string stray =
        binFolder() + "/Configurator/STRAY-" + std::to_string(getpid()) + ".INI";
    // Must be written before the copy is made, since the constructor takes its picture of
    // build/bin once. The upper-case extension also exercises the case-insensitive ini test, and
    // the process id keeps parallel runs from sharing the file.
    writeFile(stray, "[PROGRAM SETUPS]\r\nServer=/elsewhere/VX310Hub\r\n");
    {
        SuiteCopy suite("suitecopy-stray");
        // These checks are EXPECT, not ASSERT, so a failure still reaches the removal of the stray
        // file from the build folder.
        EXPECT_FALSE(fs::exists(suite.path("Configurator/" + fs::path(stray).filename().string())));
        EXPECT_TRUE(fs::exists(suite.program("Configurator/VX310Designer")));
    }
    fs::remove(stray);
}

TEST(SuiteCopyTest, LinksProgramsCopiesIniFilesAndIsRemoved) {
    std::string root;
    {
        SuiteCopy suite("suitecopy");
        // Copied by value because it is used after the suite, which owns the string, has been
        // destroyed.
        root = suite.root();
        // A program of the suite is the same file.
        ASSERT_TRUE(fs::exists(suite.program("vx310sim")));
        EXPECT_EQ(inode(suite.program("vx310sim")), inode(binFolder() + "/vx310sim"));
        // Every shipped ini file is a file of its own, as shipped.
        std::ifstream manifest(std::string(VX_BUILD_DIR) + "/shipped-files.txt");
        std::string line;
        int shipped = 0;
        while (std::getline(manifest, line)) {
            const size_t bar = line.find('|');
            if (bar == std::string::npos) {
                continue;
            }
            const std::string copy = suite.path(line.substr(0, bar));
            ASSERT_TRUE(fs::exists(copy)) << copy;
            // Different inodes show a real copy rather than a hard link; the next check compares
            // it with the source file, not with the one in build/bin, which a run may have
            // changed.
            EXPECT_NE(inode(copy), inode(binFolder() + "/" + line.substr(0, bar))) << copy;
            EXPECT_EQ(readFile(copy), readFile(line.substr(bar + 1))) << copy;
            ++shipped;
        }
        // Guards against an empty or unreadable list, with which the loop above would pass without
        // checking anything.
        EXPECT_GE(shipped, 1);
        // An empty device folder of its own.
        EXPECT_TRUE(fs::is_directory(suite.devices()));
        EXPECT_TRUE(fs::is_empty(suite.devices()));

        // Writing a file of the copy leaves the original alone.
        const std::string before = readFile(binFolder() + "/vx310sim");
        // vx310sim is a hard link here, so this passes only if the link is removed before the new
        // bytes are written.
        suite.writeFile("vx310sim", "changed");
        EXPECT_EQ(suite.readFile("vx310sim"), "changed");
        EXPECT_EQ(readFile(binFolder() + "/vx310sim"), before);

        suite.setIni("Settings/TEST.INI", "PROGRAM SETUPS", "Port", "7311");
        EXPECT_NE(suite.readFile("Settings/TEST.INI").find("Port=7311"), std::string::npos);
    }
    EXPECT_FALSE(fs::exists(root));
}

TEST(RunningProgramTest, WaitsForLinesAndStops) {
    RunningProgram p;
    std::string error;
    // The exec replaces the shell with sleep in the same process, so stop() signals the sleeping
    // program directly and no child is left holding the output open.
    ASSERT_TRUE(p.start("/bin/sh",
                        {"-c", "echo first; echo oops >&2; echo 'ready now'; exec /bin/sleep 30"},
                        {}, &error))
        << error;
    // The search text may be part of a line, but the whole line is returned: "ready" finds "ready
    // now".
    EXPECT_EQ(p.waitForLineContaining("ready", 10s), std::optional<std::string>("ready now"));
    // Lines that came before still count.
    EXPECT_EQ(p.waitForLineContaining("first", 1s), std::optional<std::string>("first"));
    auto status = p.stop();
    ASSERT_TRUE(status);
    EXPECT_EQ(status->signal, SIGTERM);
    EXPECT_EQ(p.outputLines(), (std::vector<std::string>{"first", "ready now"}));
    EXPECT_EQ(p.errorLines(), (std::vector<std::string>{"oops"}));
    EXPECT_TRUE(p.errorLineContains("oop"));
    EXPECT_FALSE(p.errorLineContains("first")) << "standard output is not standard error";
}

TEST(RunningProgramTest, NoLineWhenTheOutputEnds) {
    RunningProgram p;
    ASSERT_TRUE(p.start("/bin/sh", {"-c", "echo something; exit 4"}));
    // Returns at the end of the output, well before the time-out.
    EXPECT_FALSE(p.waitForLineContaining("never", 60s));
    auto status = p.wait(10s);
    ASSERT_TRUE(status);
    // The exit code is still available from wait() after the output has ended.
    EXPECT_EQ(status->code, 4);
}

TEST(ScriptedControllerTest, ExpectsAndReplies) {
    ScriptedController device;
    TempFolder folder("scripted");
    // In these frames the third byte is the payload length plus two, and the last is the low byte
    // of the sum of everything after the leading 02. For the request, 81 + 02 + 00 + FC = 17F,
    // giving 7F; for the reply with "OK" and a zero, the length is 05 and the sum 21B gives 1B.
    device.expectFrame(vxsim::kReadRequest, 0x00FC)
        .replyFrame(0x80, 0x00FC, {'O', 'K', 0})
        .expect(hex("02 82 05 00 FB 41 42 43 48"))
        .reply(hex("02 80 02 00 FB 7D"), 5ms);
    std::string error;
    ASSERT_TRUE(device.start(&error, 4, folder.file("devices"))) << error;
    EXPECT_EQ(fs::read_symlink(folder.file("devices/COM4")), device.slavePath());

    SerialClient pc;
    ASSERT_TRUE(pc.open(folder.file("devices/COM4")));
    ASSERT_TRUE(pc.send(hex("02 81 02 00 FC 7F")));
    EXPECT_EQ(pc.receive(9, 5s), hex("02 80 05 00 FC 4F 4B 00 1B"));
    ASSERT_TRUE(pc.send(hex("02 82 05 00 FB 41 42 43 48")));
    EXPECT_EQ(pc.receive(6, 5s), hex("02 80 02 00 FB 7D"));
    std::string report;
    EXPECT_TRUE(device.finish(5s, &report)) << report;
    // Only bytes sent by the client are recorded, both requests joined in order without the
    // replies.
    EXPECT_EQ(device.received(), hex("02 81 02 00 FC 7F 02 82 05 00 FB 41 42 43 48"));
}

TEST(ScriptedControllerTest, ReportsWrongAndMissingBytes) {
    {
        ScriptedController device;
        device.expect(hex("02 81 02 00 FC 7F")).reply(hex("02 80 02 00 FC 7E"));
        ASSERT_TRUE(device.start());
        SerialClient pc;
        ASSERT_TRUE(pc.open(device.slavePath()));
        // A well-formed frame with a different address, FB instead of FC, so the mismatch comes
        // from the script's comparison.
        ASSERT_TRUE(pc.send(hex("02 81 02 00 FB 7E")));
        std::string report;
        EXPECT_FALSE(device.finish(5s, &report));
        EXPECT_EQ(report, "step 1: expected 02 81 02 00 FC 7F, got 02 81 02 00 FB 7E");
        EXPECT_TRUE(pc.receiveFor(50ms).empty()) << "no reply after a failed step";
    }
    {
        ScriptedController device;
        // The silence counts as step 1, which is why the report below names step 2. One of the two
        // expected bytes arrives, and the report shows that partial input.
        device.silence(10ms).expect(hex("02 81"), 100ms);
        ASSERT_TRUE(device.start());
        SerialClient pc;
        ASSERT_TRUE(pc.open(device.slavePath()));
        ASSERT_TRUE(pc.send(hex("02")));
        std::string report;
        EXPECT_FALSE(device.finish(5s, &report));
        EXPECT_EQ(report, "step 2: expected 02 81, got 02 (then nothing in time)");
    }
}

TEST(ScriptedControllerTest, LinkGoesWithTheController) {
    // Declared outside the scope so that it outlives the controller; otherwise removing the folder
    // would hide a link left behind.
    TempFolder folder("scriptedlink");
    {
        ScriptedController device;
        ASSERT_TRUE(device.start(nullptr, 2, folder.path()));
        EXPECT_TRUE(fs::is_symlink(folder.file("COM2")));
    }
    // symlink_status looks at the link itself. A plain exists() follows it and would also be false
    // for a leftover link whose terminal is gone.
    EXPECT_FALSE(fs::exists(fs::symlink_status(folder.file("COM2"))));
}

TEST(SimulatorProcessTest, ParsesTheServingLine) {
    std::string slave, link;
    int com = 0;
    // The link path contains a space, so the parser must take everything up to the closing bracket
    // rather than stop at a blank.
    EXPECT_TRUE(parseServingLine("vx310sim: serving /dev/pts/7 as COM3 (link /a b/devices/COM3)",
                                 &slave, &com, &link));
    EXPECT_EQ(slave, "/dev/pts/7");
    EXPECT_EQ(com, 3);
    EXPECT_EQ(link, "/a b/devices/COM3");
    // The outputs may be null, at least for a line that does not match.
    EXPECT_FALSE(parseServingLine("vx310sim: stopped", nullptr, nullptr, nullptr));
}

TEST(SimulatorProcessTest, ReadsWritesAndCommandsFromTheStateFile) {
    TempFolder folder("sim-state");
    const std::string state = folder.file("state.ini");
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is parsed.
    std::ofstream(state) << "[Writes]\r\nCount=2\r\n1=0.55 01 02\r\n2=7.96 FF\r\n"
                            "[Text]\r\nCount=2\r\n1.Command=56 58 30 31\r\n"
                            "2.Address=7\r\n2.Command=C4 20 51\r\n";
    EXPECT_EQ(SimulatorWrites(state),
              (std::vector<SimulatorWrite>{{0, 55, "01 02"}, {7, 96, "FF"}}));
    const std::vector<SimulatorCommand> commands = SimulatorCommands(state);
    ASSERT_EQ(commands.size(), 2u);
    // The first entry has no Address key, which reads as 0.
    EXPECT_EQ(commands[0].address, 0);
    EXPECT_EQ(commands[0].text, "VX01");
    EXPECT_EQ(commands[1].address, 7);
    // The hex bytes become raw characters: C4 stays a single byte, 20 is a space and 51 is Q.
    EXPECT_EQ(commands[1].text, "\xC4 Q");
    EXPECT_TRUE(SimulatorCommands(folder.file("missing.ini")).empty());
}

} // namespace
