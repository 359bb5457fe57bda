/*
 * Checks the ini reader and writer and the atomic file replacement on real files in temporary
 * folders. The ProfileTest cases write exact bytes, load or change them through Profile or the
 * one-shot functions, and compare the bytes on disk, so a lost CR or a moved line shows. The
 * ReplaceFileTest cases look at file modes, symbolic links and leftover files. Failed saves are
 * provoked with a file-size limit or a very small file system; the code run there answers with a
 * number, zero for the expected outcome, and the old file must still be whole.
 */
#include "platform/Profile.h"

#include "tests/support/CutShortWrites.h"
#include "tests/support/TestFolders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using platform::Profile;

namespace {

// GoogleTest builds a new fixture for each test, so each one starts with its own folder and no
// TEST.INI until it writes one.
class ProfileTest : public ::testing::Test {
protected:
    void SetUp() override { path_ = folder_.file("TEST.INI"); }

    // The temporary stream closes at the end of the statement, so the bytes are in the file before
    // a Profile opens it. Binary mode keeps CR and LF as given.
    void write(const std::string& bytes) { std::ofstream(path_, std::ios::binary) << bytes; }
    std::string read() const {
        std::ifstream in(path_, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

    vxtest::TempFolder folder_{"vxprofile"};
    std::string path_;
};

TEST_F(ProfileTest, MatchesSectionsAndKeysWithoutRegardToCaseFirstMatchWins) {
    // The first section holds the key twice in different case, and the blanks around 19200 must
    // not reach the value.
    write("[Direct]\r\nBaudRate = 19200 \r\nbaudrate=1\r\n[DIRECT]\r\nPollTimeOut=900\r\n");
    Profile p(path_);
    EXPECT_EQ(p.readInt("direct", "BAUDRATE", 4800), 19200);
    // The key lives only in the second section of that name: the first section wins, so it is
    // missing.
    EXPECT_EQ(p.readInt("Direct", "PollTimeOut", 500), 500);
    EXPECT_EQ(p.readString("Direct", "BaudRate", ""), "19200");
}

TEST_F(ProfileTest, MissingFileOrKeyGivesDefault) {
    Profile missing(path_ + ".none");
    EXPECT_FALSE(missing.existed());
    EXPECT_EQ(missing.readString("A", "B", "def"), "def");
    EXPECT_EQ(platform::GetPrivateProfileInt("A", "B", 42, path_ + ".none"), 42);

    write("[A]\nB=text\nC=\n");
    Profile p(path_);
    EXPECT_EQ(p.readInt("A", "B", 7), 7) << "not a number";
    EXPECT_EQ(p.readInt("A", "C", 8), 8) << "empty value";
    // The same empty value that made readInt() fall back is returned here, because the key exists.
    EXPECT_EQ(p.readString("A", "C", "x"), "");
    EXPECT_EQ(p.readString("A", "D", "x"), "x");
    EXPECT_EQ(p.readString("Z", "B", "y"), "y");
}

TEST_F(ProfileTest, KeysWithBlanksAndQuotedValuesAndLongValues) {
    // Long enough to show up any fixed-size line or value buffer in the reader.
    std::string longValue(5000, 'x');
    write("[PROGRAM SETUPS]\r\nForm Position X=120\r\nName=\"  padded  \"\r\nLong=" + longValue +
          "\r\n");
    Profile p(path_);
    EXPECT_EQ(p.readInt("program setups", "form position x", 0), 120);
    EXPECT_EQ(p.readString("PROGRAM SETUPS", "Name", ""), "  padded  ");
    EXPECT_EQ(p.readString("PROGRAM SETUPS", "Long", "").size(), 5000u);
}

TEST_F(ProfileTest, WriteChangesOneValueAndKeepsEveryOtherLine) {
    const std::string before = "; settings\r\n[Direct]\r\nBaudRate=4800\r\n\r\n"
                               "[Modem]\r\n  odd line without equals\r\nBaudRate=9600\r\n";
    write(before);
    Profile p(path_);
    // Neither name is spelt as in the file. The result must keep the file's spelling and leave the
    // BaudRate in [Direct] alone.
    p.setValue("MODEM", "baudrate", "2400");
    ASSERT_TRUE(p.save());
    EXPECT_EQ(read(), "; settings\r\n[Direct]\r\nBaudRate=4800\r\n\r\n"
                      "[Modem]\r\n  odd line without equals\r\nBaudRate=2400\r\n");

    // The same object goes on after a save, so the second save holds all three changes.
    // PollTimeOut must land above the blank line that parts the two sections, and the new section
    // gets a blank line of its own.
    p.setValue("Direct", "PollTimeOut", "600");
    p.setValue("New Section", "Key", "v");
    ASSERT_TRUE(p.save());
    EXPECT_EQ(read(), "; settings\r\n[Direct]\r\nBaudRate=4800\r\nPollTimeOut=600\r\n\r\n"
                      "[Modem]\r\n  odd line without equals\r\nBaudRate=2400\r\n\r\n"
                      "[New Section]\r\nKey=v\r\n");
    // A fresh object reads from the disk, not from p's lines, so this shows that the saved text
    // parses again.
    Profile again(path_);
    EXPECT_EQ(again.readInt("direct", "polltimeout", 0), 600);
}

TEST_F(ProfileTest, Windows1252BytesRoundTripUnchanged) {
    // These bytes are above 0x7F and not valid UTF-8, so any decoding on the way would change
    // them. The file doesn't exist yet, so the call creates both file and section.
    const std::string name = "L\xe4mmitys \xc4\xd6\x80\x9f"; // ä Ä Ö € Ÿ in Windows-1252
    ASSERT_TRUE(platform::WritePrivateProfileString("S", "Name", name, path_));
    EXPECT_EQ(platform::GetPrivateProfileString("s", "name", "", path_), name);
    EXPECT_NE(read().find(name), std::string::npos);
}

TEST_F(ProfileTest, InterruptedWriteLeavesTheOldFile) {
    write("[A]\r\nB=1\r\n");
    // A child process whose file-size limit cuts the write short: the save must fail and the
    // old file must stay whole.
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // By default SIGXFSZ kills the process. Ignored, it lets write fail with EFBIG, so that
        // save() returns and its result can be checked.
        signal(SIGXFSZ, SIG_IGN);
        // The new text has 1009 bytes: 5 for the section line, 2 for "B=", 1000 for the value and
        // 2 for the line end. At most 4 of them fit.
        struct rlimit limit {
            4, 4
        };
        setrlimit(RLIMIT_FSIZE, &limit);
        Profile p(path_);
        p.setValue("A", "B", std::string(1000, 'z'));
        std::string error;
        bool saved = p.save(&error);
        // _exit leaves at once: returning would let the child run the remaining tests, and the
        // fixture's destructor must not run twice.
        _exit(!saved && !error.empty() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the save reported success";
    EXPECT_EQ(read(), "[A]\r\nB=1\r\n");
    for (const auto& e : fs::directory_iterator(folder_.path()))
        EXPECT_EQ(e.path().filename(), "TEST.INI") << "no temporary file is left behind";
}

TEST_F(ProfileTest, SaveReplacesTheFileRatherThanRewritingIt) {
    write("[A]\r\nB=1\r\n");
    struct stat before {};
    ASSERT_EQ(stat(path_.c_str(), &before), 0);
    // A reader holding the old file keeps seeing the whole old text.
    std::ifstream holder(path_, std::ios::binary);
    ASSERT_TRUE(platform::WritePrivateProfileString("A", "B", "2", path_));
    struct stat after {};
    ASSERT_EQ(stat(path_.c_str(), &after), 0);
    // Another inode number means a new file took over the name; writing into the old file would
    // have kept the number.
    EXPECT_NE(before.st_ino, after.st_ino);
    std::ostringstream old;
    // This is the first read through holder, so the old text comes from the replaced file and not
    // from an earlier buffer.
    old << holder.rdbuf();
    EXPECT_EQ(old.str(), "[A]\r\nB=1\r\n");
    EXPECT_EQ(read(), "[A]\r\nB=2\r\n");
}

TEST_F(ProfileTest, ListsSectionsAndKeysAndRemovesThem) {
    write("[One]\nA=1\nB=2\n[Two]\nC=3\n[one]\nD=4\n");
    Profile p(path_);
    // [one] repeats [One] in another case, so it isn't listed again, and its D is missing from the
    // keys of "ONE".
    EXPECT_EQ(p.sections(), (std::vector<std::string>{"One", "Two"}));
    EXPECT_EQ(p.keys("ONE"), (std::vector<std::string>{"A", "B"}));
    // Both removals act on the first match, so the second section [one] stays in the text below.
    p.removeKey("one", "a");
    p.removeSection("two");
    EXPECT_EQ(p.text(), "[One]\nB=2\n[one]\nD=4\n") << "keeps the file's own line ends";
}

// Each row: the file as found, one value changed, what the value reads and the file saved.
TEST_F(ProfileTest, KeepsTheFilesLineEndsAndACarriageReturnThatBelongsToAValue) {
    struct Case {
        const char* what;
        std::string before;
        std::string key;   // the key of section S that is read
        std::string value; // what it reads
        std::string after; // the file after B is set to 2
    };
    // The majority of line ends decides each row. The first has three bare LF and one CR LF, so it
    // is an LF file and A reads "x\r". The fourth has three CR LF and one bare LF, so its LF line
    // is just an exception and keeps its end. Where B itself ended in CR, the new value replaces
    // that CR too.
    const Case cases[] = {
        {"LF file: a CR before the line end is part of the value", "[S]\nA=x\r\nB=1\nC=z\n", "A",
         "x\r", "[S]\nA=x\r\nB=2\nC=z\n"},
        {"CR LF file", "[S]\r\nA=x\r\nB=1\r\n", "A", "x", "[S]\r\nA=x\r\nB=2\r\n"},
        {"CR LF file: a second CR is part of the value", "[S]\r\nA=x\r\r\nB=1\r\n", "A", "x\r",
         "[S]\r\nA=x\r\r\nB=2\r\n"},
        {"CR LF file with one bare LF line", "[S]\r\nA=x\nB=1\r\nC=z\r\n", "A", "x",
         "[S]\r\nA=x\nB=2\r\nC=z\r\n"},
        {"LF file: the CR goes with the value it belonged to", "[S]\nA=x\nB=1\r\n", "B", "1\r",
         "[S]\nA=x\nB=2\n"},
        {"no line end after the last line", "[S]\nA=x\nB=1\nC=z", "C", "z", "[S]\nA=x\nB=2\nC=z"},
        {"a key added to an LF file", "[S]\nA=x\n", "A", "x", "[S]\nA=x\nB=2\n"},
        {"a key added after a last line without end", "[S]\r\nA=x", "A", "x", "[S]\r\nA=x\r\nB=2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write(c.before);
        Profile p(path_);
        // value() gives an optional, so a missing key fails here as well as a wrong value.
        EXPECT_EQ(p.value("S", c.key), c.value);
        EXPECT_EQ(p.text(), c.before) << "an unchanged profile writes the file as it was";
        p.setValue("S", "B", "2");
        ASSERT_TRUE(p.save());
        EXPECT_EQ(read(), c.after);
    }
    // A value ending in CR written to either kind of file reads back whole.
    for (const std::string before : {"[S]\nA=x\n", "[S]\r\nA=x\r\n"}) {
        write(before);
        // In the LF file the new line ends in CR LF, but two bare LF outvote it and the CR stays
        // with the value. In the CR LF file the line ends in CR CR LF and only one CR is taken
        // off.
        ASSERT_TRUE(platform::WritePrivateProfileString("S", "B", "v\r", path_));
        EXPECT_EQ(platform::GetPrivateProfileString("S", "B", "", path_), "v\r");
        EXPECT_EQ(platform::GetPrivateProfileString("S", "A", "", path_), "x");
    }
}

// --- ReplaceFileAtomically ---

class ReplaceFileTest : public ::testing::Test {
protected:
    static mode_t modeOf(const std::string& path) {
        struct stat st {};
        // A file that can't be examined gives 0, which no test expects as a mode.
        return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
    }
    std::vector<std::string> filesIn(const std::string& folder) const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(folder))
            names.push_back(e.path().filename().string());
        // A folder is listed in no fixed order, so the names are sorted before they are compared.
        std::sort(names.begin(), names.end());
        return names;
    }
    vxtest::TempFolder folder_{"vxreplace"};
};

TEST_F(ReplaceFileTest, NewFilesTakeTheirAccessAndReplacedFilesKeepTheirMode) {
    using platform::NewFileAccess;
    struct Case {
        const char* what;
        int existingMode; // -1: no file yet
        NewFileAccess access;
        mode_t expected;
    };
    // In the replaced rows the requested access would give another mode than expected, except that
    // 0600, 0664 and 0444 also test modes neither default yields for that row. The read-only file
    // can be replaced because rename needs write access to the folder, not to the file.
    const Case cases[] = {
        {"new shared file", -1, NewFileAccess::Everyone, 0644},
        {"new file with a code", -1, NewFileAccess::OwnerOnly, 0600},
        {"replaced group-readable file", 0640, NewFileAccess::OwnerOnly, 0640},
        {"replaced private file", 0600, NewFileAccess::Everyone, 0600},
        {"replaced group-writable file", 0664, NewFileAccess::Everyone, 0664},
        {"replaced read-only file", 0444, NewFileAccess::OwnerOnly, 0444},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row has its own name, so that no row inherits the mode of the file before it.
        const std::string path = folder_.file("F" + std::to_string(n++) + ".310");
        if (c.existingMode >= 0) {
            vxtest::writeFile(path, "old");
            // chmod sets the mode exactly, whatever the umask, and comes after the write because
            // 0444 would forbid writing.
            ASSERT_EQ(::chmod(path.c_str(), static_cast<mode_t>(c.existingMode)), 0);
        }
        std::string error;
        ASSERT_TRUE(platform::ReplaceFileAtomically(path, "new", &error, true, c.access)) << error;
        EXPECT_EQ(vxtest::readFile(path), "new");
        EXPECT_EQ(modeOf(path), c.expected) << std::oct << modeOf(path);
    }
}

TEST_F(ReplaceFileTest, ASaveKilledHalfWayLeavesTheOldFileAndOnlyAnOwnerOnlyCopy) {
    const std::string path = folder_.file("KOULU.310");
    vxtest::writeFile(path, "old");
    ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
    // The file-size limit raises SIGXFSZ in the middle of the write and the child dies there.
    const int code = vxtest::RunWithFileSizeLimit(
        100,
        [&] {
            platform::ReplaceFileAtomically(path, std::string(5000, 'x'), nullptr, true,
                                            platform::NewFileAccess::Everyone);
            return 0;
        },
        true);
    // 128 plus the signal number stands for a death by that signal. The save never returned, so it
    // had no chance to remove its temporary file.
    ASSERT_EQ(code, 128 + SIGXFSZ);
    EXPECT_EQ(vxtest::readFile(path), "old");
    const std::vector<std::string> names = filesIn(folder_.path());
    // The old file and the unfinished copy. The copy's name is partly random, so it is found as
    // the one that isn't KOULU.310.
    ASSERT_EQ(names.size(), 2u);
    const std::string left = folder_.file(names[0] == "KOULU.310" ? names[1] : names[0]);
    // The target has 0644, and a finished save would pass that on; the copy still has 0600 because
    // the mode is set after the last byte.
    EXPECT_EQ(modeOf(left), 0600u) << "the unfinished copy is readable by others";
}

TEST_F(ReplaceFileTest, ASaveCutShortBySizeFailsWhereverItIsCut) {
    const std::string path = folder_.file("A.INI");
    // 12305 bytes, a little over three blocks of 4096. The limits cut before the first byte, after
    // it, at a block edge and just before the last byte, at 12304.
    const std::string bytes(3 * 4096 + 17, 'y');
    for (rlim_t limit : {rlim_t{0}, rlim_t{1}, rlim_t{4096}, rlim_t{bytes.size() - 1}}) {
        SCOPED_TRACE(limit);
        vxtest::writeFile(path, "old");
        const int code = vxtest::RunWithFileSizeLimit(limit, [&] {
            std::string error;
            const bool saved = platform::ReplaceFileAtomically(path, bytes, &error);
            // The system's text for EFBIG must be in the message, which shows that errno outlived
            // the close and the unlink done while cleaning up.
            return !saved && error.find("File too large") != std::string::npos ? 0 : 1;
        });
        EXPECT_EQ(code, 0) << "the cut-short save reported success";
        EXPECT_EQ(vxtest::readFile(path), "old");
        EXPECT_EQ(filesIn(folder_.path()), std::vector<std::string>{"A.INI"});
    }
    // Exactly at the limit the save goes through.
    const int code = vxtest::RunWithFileSizeLimit(
        bytes.size(), [&] { return platform::ReplaceFileAtomically(path, bytes) ? 0 : 1; });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(vxtest::readFile(path), bytes);
}

TEST_F(ReplaceFileTest, AFullFileSystemFailsTheSaveAndKeepsTheOldFile) {
    const std::string small = folder_.file("small");
    fs::create_directory(small);
    // 64 KiB holds the small first save but not the 1 MiB one. Each check returns its own number,
    // so a failure tells which step went wrong.
    const int code = vxtest::RunOnSmallFileSystem(small, 64 * 1024, [&] {
        const std::string path = small + "/KOULU.310";
        if (!platform::ReplaceFileAtomically(path, "old"))
            return 10;
        std::string error;
        if (platform::ReplaceFileAtomically(path, std::string(1 << 20, 'x'), &error))
            return 11; // reported success
        if (error.find("No space left") == std::string::npos)
            return 12;
        if (vxtest::readFile(path) != "old")
            return 13;
        if (filesIn(small) != std::vector<std::string>{"KOULU.310"})
            return 14; // the temporary file was left behind
        return 0;
    });
    // Must come before the check for zero, or a machine without the needed rights would fail the
    // test and not skip it.
    if (code == vxtest::ChildSkipped)
        GTEST_SKIP() << "this machine does not let the test mount a small file system";
    EXPECT_EQ(code, 0);
}

TEST_F(ReplaceFileTest, ASymbolicLinkStaysALink) {
    const std::string target = folder_.file("real.310");
    const std::string link = folder_.file("link.310");
    vxtest::writeFile(target, "old");
    // The link's target is relative and counts from the link's own folder, not from the working
    // folder, so the save has to resolve it the same way.
    ASSERT_EQ(::symlink("real.310", link.c_str()), 0);
    ASSERT_TRUE(platform::ReplaceFileAtomically(link, "new"));
    // Renaming over the link's own name would leave a plain file here and "old" in the target.
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(vxtest::readFile(target), "new");
    // Just the two names remain, so no temporary file is left beside them.
    EXPECT_EQ(filesIn(folder_.path()), (std::vector<std::string>{"link.310", "real.310"}));
}

} // namespace
