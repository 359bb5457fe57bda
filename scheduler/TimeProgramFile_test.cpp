/*
 * Checks the .TPV format against a file laid out by hand, then the round trip through disk, the
 * limits, the error texts and the file name rule. GoldenSet and GoldenFile describe the same two
 * programs, one as a model and one as bytes, so a change to either or to the format must be made
 * in both. The damaged cases are cut or altered copies of the golden bytes.
 */
#include "scheduler/TimeProgramFile.h"

#include "tests/support/TestFolders.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace scheduler;

namespace {

// A program with a value in nearly each kind of field. Week and exception rows use only row 0; the
// other rows carry the unused state 255.
TTimeProgram Lighting() {
    TTimeProgram p;
    p.Id = "Q1";
    p.Name = "Ulkovalot";
    p.Type = 1;
    p.Mode = 0x0164; // Ajastin ON
    p.TimerMinutes = 90;
    p.Changed = 1;
    // The texts are set to "00:00", not left empty, because decoding a zero code gives that text
    // and the sets are compared whole.
    for (auto& t : p.WeekTimes)
        t = "00:00";
    for (auto& t : p.SpecialTimes)
        t = "00:00";
    for (auto& t : p.ExceptionTimes)
        t = "00:00";
    for (auto& d : p.ExceptionDates)
        d = "00.00";
    p.WeekStates.fill(255);
    p.SpecialStates.fill(255);
    p.ExceptionStates.fill(255);
    p.WeekTimes[0] = "06:30";
    p.WeekStates[0] = 100;
    // Bits 0 to 4, which the report prints as Monday to Friday.
    p.WeekDays[0] = 0x1F;
    p.ExceptionDates[0] = "24.12";
    p.ExceptionTimes[0] = "23:59";
    p.ExceptionStates[0] = 0;
    return p;
}

// The file of a new set's header with two programs, laid out byte by byte.
std::vector<uint8_t> GoldenFile() {
    // 1104 is 532 + 2 * 286, the header and two records.
    std::vector<uint8_t> f(1104, 0);
    auto text = [&](size_t at, const std::string& s) {
        std::copy(s.begin(), s.end(), f.begin() + at);
    };
    text(0, "VX01");
    text(5, "4826");
    f[522] = 1; // master
    for (size_t r = 0; r < 2; ++r) {
        const size_t at = 532 + 286 * r;
        text(at, r == 0 ? "Q1" : "Q2");
        text(at + 5, r == 0 ? "Ulkovalot" : "Ilmanvaihto");
        if (r == 0) {
            // 30 and 6, minute first: 6 * 256 + 30 stored low byte first for "06:30".
            const uint8_t time[] = {0x1E, 0x06, 0, 0};
            std::copy(time, time + 4, f.begin() + at + 56);
            // 12 and 24 for "24.12": the month is the low byte, the day the high one.
            const uint8_t date[] = {0x0C, 0x18, 0, 0};
            std::copy(date, date + 4, f.begin() + at + 152);
            // 59 and 23 for "23:59".
            const uint8_t late[] = {0x3B, 0x17, 0, 0};
            std::copy(late, late + 4, f.begin() + at + 192);
            f[at + 232] = 1;
            f[at + 233] = 0x64; // Mode, low byte first, unaligned
            f[at + 234] = 0x01;
            f[at + 235] = 90;
            f[at + 237] = 1;
            // The 14 week states become unused, then row 0 is set to 100; the end position 252 is
            // where the week days begin.
            std::fill(f.begin() + at + 238, f.begin() + at + 252, 255);
            f[at + 238] = 100;
            f[at + 252] = 0x1F;
            // Special and exception states lie side by side, so one fill over 266 to 285 covers
            // both lists.
            std::fill(f.begin() + at + 266, f.begin() + at + 286, 255);
            f[at + 276] = 0;
        } else {
            // Only the type is set, so the states of the second program are 0 (OFF), not 255, as
            // in GoldenSet.
            f[at + 232] = 2;
        }
    }
    return f;
}

TProgramSet GoldenSet() {
    TProgramSet set;
    set.count = 2;
    set.programs[0] = Lighting();
    TTimeProgram& second = set.programs[1];
    second.Id = "Q2";
    second.Name = "Ilmanvaihto";
    second.Type = 2;
    for (auto& t : second.WeekTimes)
        t = "00:00";
    for (auto& t : second.SpecialTimes)
        t = "00:00";
    for (auto& t : second.ExceptionTimes)
        t = "00:00";
    for (auto& d : second.ExceptionDates)
        d = "00.00";
    return set;
}

FileHeader NewHeader() {
    FileHeader h;
    SetHeaderDefaults(h);
    return h;
}

TEST(TimeProgramFile, WritesTheLayoutFieldByField) {
    const std::vector<uint8_t> bytes = EncodeTimeProgramFile(NewHeader(), GoldenSet());
    ASSERT_EQ(bytes.size(), 1104u);
    const std::vector<uint8_t> golden = GoldenFile();
    // Comparing byte by byte stops at the first difference and names its offset, which can be
    // looked up in the layout.
    for (size_t i = 0; i < bytes.size(); ++i)
        ASSERT_EQ(int(bytes[i]), int(golden[i])) << "byte " << i;
}

TEST(TimeProgramFile, ReadsBackWhatItWrote) {
    vxtest::TempFolder folder("tpv");
    FileHeader header = NewHeader();
    header.Owner = "As Oy Koivu";
    // The values from here on are chosen to show loss: an overlong text, a negative bus address
    // and non-zero unused bytes.
    header.Address = std::string(300, 'k'); // cut to 255
    header.Master = 0;
    header.BusAddress = -2;
    header.FirmwareVersion = 230;
    header.Unused523 = 7;
    header.Unused526 = {8, 9};
    // Six characters in a field for four, so "VX01" is expected back.
    header.DeviceId = "VX0123";
    const std::string path = folder.file("set.tpv");
    std::string error;
    ASSERT_TRUE(WriteTimeProgramFile(path, header, GoldenSet(), &error)) << error;
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The mask leaves the nine permission bits; 0600 is read and write for the owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "the service code is inside";

    const TimeProgramFileContents c = ReadTimeProgramFile(path);
    ASSERT_TRUE(c.ok) << c.error;
    // The comparison includes OnDevice, which is empty on both sides.
    EXPECT_EQ(c.set, GoldenSet());
    EXPECT_EQ(c.header.Owner, "As Oy Koivu");
    EXPECT_EQ(c.header.Address, std::string(255, 'k'));
    EXPECT_EQ(c.header.DeviceId, "VX01");
    EXPECT_EQ(c.header.BusAddress, -2);
    EXPECT_EQ(c.header.FirmwareVersion, 230);
    EXPECT_EQ(c.header.Unused523, 7);
    EXPECT_EQ(c.header.Unused526, (std::array<uint8_t, 2>{8, 9}));
    EXPECT_EQ(c.header.Master, 0);
}

// 532 bytes leave no remainder and zero records, which is a valid file.
TEST(TimeProgramFile, AHeaderAloneIsAnEmptySet) {
    const TimeProgramFileContents c = DecodeTimeProgramFile(EncodeHeader(NewHeader()));
    ASSERT_TRUE(c.ok) << c.error;
    EXPECT_EQ(c.set.count, 0);
    EXPECT_EQ(c.header, NewHeader());
}

TEST(TimeProgramFile, NineProgramsAndTextsThatFillTheirFields) {
    TProgramSet set;
    set.count = 9;
    for (int i = 0; i < 9; ++i) {
        set.programs[static_cast<size_t>(i)] = Lighting();
        set.programs[static_cast<size_t>(i)].Id = "Q" + std::to_string(i + 1);
        // Fifty characters and the zero fill the 51-byte field, so one character more or less kept
        // would show in the comparison.
        set.programs[static_cast<size_t>(i)].Name = std::string(50, char('a' + i));
    }
    const TimeProgramFileContents c =
        DecodeTimeProgramFile(EncodeTimeProgramFile(NewHeader(), set));
    ASSERT_TRUE(c.ok) << c.error;
    EXPECT_EQ(c.set, set);
}

TEST(TimeProgramFile, DamagedFilesSayWhatIsWrong) {
    const std::vector<uint8_t> good = GoldenFile();
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* reason;
    };
    std::vector<uint8_t> badId = good;
    // The second character of the second record's Id, which makes it "Qx" and the message say
    // program 2.
    badId[532 + 286 + 1] = 'x';
    std::vector<uint8_t> emptyId = good;
    // A zero as first byte ends the text at once, so the Id reads as empty.
    emptyId[532] = 0;
    std::vector<uint8_t> ten = EncodeHeader(NewHeader());
    // The same valid record ten times, so that only the number of programs can be refused.
    for (int i = 0; i < 10; ++i)
        ten.insert(ten.end(), good.begin() + 532, good.begin() + 532 + 286);
    const Case cases[] = {
        {"empty", {}, "vähemmän kuin 532 tavun otsikko"},
        {"cut in the header", std::vector<uint8_t>(good.begin(), good.begin() + 531),
         "vähemmän kuin 532 tavun otsikko"},
        {"a record cut short", std::vector<uint8_t>(good.begin(), good.end() - 1),
         "ohjelma on vajaa (285/286 tavua)"},
        {"a byte too many",
         [&] {
             auto b = good;
             // One byte after two full records counts as the start of a third: 573 % 286 = 1.
             b.push_back(0);
             return b;
         }(),
         "ohjelma on vajaa (1/286 tavua)"},
        {"ten programs", ten, "tiedostossa on 10 ohjelmaa, enemmän kuin 9"},
        {"an identifier Qx", badId, "ohjelman 2 tunnus on \"Qx\""},
        {"an empty identifier", emptyId, "ohjelman 1 tunnus on \"\""},
    };
    for (const Case& c : cases) {
        const TimeProgramFileContents r = DecodeTimeProgramFile(c.bytes);
        EXPECT_FALSE(r.ok) << c.name;
        EXPECT_NE(r.error.find(c.reason), std::string::npos) << c.name << ": " << r.error;
    }
}

TEST(TimeProgramFile, ErrorsNameTheFileAndAFailedSaveKeepsTheOldOne) {
    vxtest::TempFolder folder("tpv-bad");
    const std::string path = folder.file("cut.tpv");
    // 600 bytes hold the header and 68 bytes of a record, so reading fails on the length.
    vxtest::writeFile(path, std::string(600, '\0'));
    TimeProgramFileContents c = ReadTimeProgramFile(path);
    EXPECT_FALSE(c.ok);
    // rfind with position 0 matches only at the start, so the path has to lead the message.
    EXPECT_EQ(c.error.rfind(path + ": ", 0), 0u) << c.error;
    c = ReadTimeProgramFile(folder.file("missing.tpv"));
    EXPECT_FALSE(c.ok);
    EXPECT_NE(c.error.find("missing.tpv"), std::string::npos);

    std::string error;
    // The folder does not exist, so the save has to fail there.
    EXPECT_FALSE(WriteTimeProgramFile(folder.file("no/such/folder/x.tpv"), NewHeader(), GoldenSet(),
                                      &error));
    EXPECT_NE(error.find("x.tpv"), std::string::npos) << error;
    EXPECT_EQ(vxtest::readFile(path), std::string(600, '\0'));
}

// The cases cover an extension in other letter cases, one in a folder's name, a name ending in
// "tpv" without the dot, and ".tpv" in the middle of a name.
TEST(TimeProgramFile, WithTpvExtensionLooksAtTheFileNameOnly) {
    struct Case {
        const char* chosen;
        const char* saved;
    } cases[] = {
        {"prog", "prog.tpv"},
        {"prog.tpv", "prog.tpv"},
        {"prog.TPV", "prog.TPV"},
        {"prog.Tpv", "prog.Tpv"},
        {"/home/u/TPV/prog", "/home/u/TPV/prog.tpv"},
        {"/home/u/x.tpv/prog", "/home/u/x.tpv/prog.tpv"},
        {"progtpv", "progtpv.tpv"},
        {"prog.tpv.bak", "prog.tpv.bak.tpv"},
        {"/tmp/a.b", "/tmp/a.b.tpv"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WithTpvExtension(c.chosen), c.saved) << c.chosen;
}

} // namespace
