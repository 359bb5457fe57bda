/*
 * Checks the scenario reader through real files: each test writes an ini text into its own
 * temporary folder, loads it with Scenario::load and compares the result or the error message.
 * Between them they cover the defaults, a file using each of the simulator's own sections, the
 * refusals with their messages, and a missing file. Fault matching is tested directly, on faults
 * built in code.
 */
#include "sim/vx310sim/Scenario.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using namespace vxsim;
using namespace std::chrono_literals;

namespace {

class ScenarioTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "vxscenario.XXXXXX").string();
        // mkdtemp replaces the X's in the buffer it is given, so the template must be a writable
        // string, and it is copied to dir_ only once the folder exists.
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string write(const std::string& text) {
        // The name is fixed, so a second call in the same test overwrites the first file; load it
        // before writing the next.
        const std::string path = dir_ + "/scenario.ini";
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the path is returned. Binary mode keeps \r\n and bytes such as 0xC4 as given.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    std::string dir_;
};

// A file with nothing but a comment has no sections, so what is compared here are the initial
// values of Scenario's members.
TEST_F(ScenarioTest, MissingKeysGiveDefaults) {
    std::string error;
    auto s = Scenario::load(write("; nothing\r\n"), &error);
    // ASSERT rather than EXPECT, as the lines below dereference the optional.
    ASSERT_TRUE(s) << error;
    EXPECT_EQ(s->busAddresses, std::set<uint8_t>{0});
    EXPECT_EQ(s->firmwareText, "VX-310 2.4.9");
    EXPECT_FALSE(s->messageWaiting);
    EXPECT_EQ(s->baud, 0u);
    EXPECT_TRUE(s->values.empty());
    EXPECT_TRUE(s->faults.empty());
}

// The text mixes upper and lower case in names, separates addresses by both comma and blank, and
// puts the faults among other sections, so those rules are tested along with the values.
TEST_F(ScenarioTest, ReadsEverySection) {
    std::string error;
    auto s = Scenario::load(write("[device]\r\n"
                                  "ADDRESSES=0, 3 17\r\n"
                                  "Firmware=VX-310 2.5.0 test\r\n"
                                  "MessageWaiting=1\r\n"
                                  "[Serial]\r\n"
                                  "Baud=4800\r\n"
                                  "[Values]\r\n"
                                  "0.120=ABC 1\r\n"
                                  "3.12=hex:01 02 FF\r\n"
                                  "[Fault slow reads]\r\n"
                                  "Kind=delay\r\n"
                                  "Command=Read\r\n"
                                  "Milliseconds=250\r\n"
                                  "[FaultB]\r\n"
                                  "Kind=ErrorAnswer\r\n"
                                  "Address=3\r\n"
                                  "Variable=252\r\n"
                                  "Skip=1\r\n"
                                  "Count=2\r\n"
                                  "AnswerCommand=83\r\n"
                                  "[Fault noise]\r\n"
                                  "Kind=Noise\r\n"
                                  "Bytes=AA 02\r\n"
                                  "[Alarms]\r\n"
                                  "1=3 90 H\xC4LYTYS: Ovi auki\r\n"
                                  "2=0 0 Palo\r\n"
                                  "[Gsm]\r\n"
                                  "Number=+358409999999\r\n"
                                  "OverlongLine=1\r\n"
                                  "UnquotedSend=1\r\n"),
                            &error);
    ASSERT_TRUE(s) << error;
    EXPECT_EQ(s->busAddresses, (std::set<uint8_t>{0, 3, 17}));
    EXPECT_EQ(s->firmwareText, "VX-310 2.5.0 test");
    EXPECT_TRUE(s->messageWaiting);
    EXPECT_EQ(s->baud, 4800u);
    ASSERT_EQ(s->values.size(), 2u);
    // Address 0, variable 120 gives index 0 * 256 + 120 = 120; the blank inside the value must
    // survive. The next value, 3.12, has index 780 and is decoded from hex.
    EXPECT_EQ(s->values[0], (std::pair<uint16_t, Bytes>{120, {'A', 'B', 'C', ' ', '1'}}));
    EXPECT_EQ(s->values[1], (std::pair<uint16_t, Bytes>{3 * 256 + 12, {1, 2, 0xFF}}));
    ASSERT_EQ(s->faults.size(), 3u);
    const Fault& delay = s->faults[0];
    EXPECT_EQ(delay.kind, FaultKind::Delay);
    // The name keeps the section's own spelling and blanks, although sections are recognised in
    // upper case.
    EXPECT_EQ(delay.name, "Fault slow reads");
    EXPECT_EQ(delay.command, std::optional<uint8_t>(kReadRequest));
    EXPECT_FALSE(delay.busAddress);
    EXPECT_EQ(delay.duration, 250ms);
    // Without a Count key the count stays 0, which stands for every matching request.
    EXPECT_EQ(delay.count, 0u);
    const Fault& error2 = s->faults[1];
    EXPECT_EQ(error2.kind, FaultKind::ErrorAnswer);
    EXPECT_EQ(error2.busAddress, std::optional<uint8_t>(3));
    EXPECT_EQ(error2.variable, std::optional<uint8_t>(252));
    EXPECT_EQ(error2.skip, 1u);
    EXPECT_EQ(error2.count, 2u);
    EXPECT_EQ(error2.answerCommand, 0x83);
    // The given bytes replace the default noise instead of being added to it.
    EXPECT_EQ(s->faults[2].noise, (Bytes{0xAA, 0x02}));
    // The alarm keys 1 and 2 do not appear in the result. The first text holds blanks and the byte
    // 0xC4, both of which must come through; the second has 0 seconds, the lowest delay allowed.
    EXPECT_EQ(s->alarms,
              (std::vector<ScenarioAlarm>{{3, 90s, "H\xC4LYTYS: Ovi auki"}, {0, 0s, "Palo"}}));
    EXPECT_EQ(s->gsm, (GsmSettings{"+358409999999", true, true}));
}

TEST_F(ScenarioTest, FaultsMatchTheirRequests) {
    Fault f = Fault::make(FaultKind::NoAnswer);
    f.busAddress = 3;
    f.variable = 252;
    f.command = kReadRequest;
    // Index 3 * 256 + 252 = 1020 meets all three conditions. Each of the next three requests
    // breaks just one: the command, then the address (252 alone is address 0), then the variable.
    EXPECT_TRUE(f.matches({kReadRequest, 3 * 256 + 252, {}}));
    EXPECT_FALSE(f.matches({kWriteRequest, 3 * 256 + 252, {}}));
    EXPECT_FALSE(f.matches({kReadRequest, 252, {}}));
    EXPECT_FALSE(f.matches({kReadRequest, 3 * 256 + 251, {}}));
    // A fault with no conditions set takes any request, here a write to address 0x12, variable
    // 0x34.
    EXPECT_TRUE(Fault::make(FaultKind::Noise).matches({kWriteRequest, 0x1234, {}}));
    EXPECT_EQ(Fault::make(FaultKind::Delay).duration, 1000ms);
    EXPECT_EQ(Fault::make(FaultKind::Trickle).duration, 20ms);
}

TEST_F(ScenarioTest, NamesWhatIsWrong) {
    struct Case {
        const char* text;
        const char* inError;
    };
    // Each text holds one mistake, next to a piece of the message it must cause. Several sit just
    // past a limit: address 256, variable 300, MessageWaiting 2. "[Faults]" is accepted as a fault
    // section by its prefix, so the complaint must be about its key "Times". "1=0 5" has only one
    // blank, so no seconds and no text are found.
    const Case cases[] = {
        {"[Device]\nAdresses=0\n", "unknown key \"Adresses\""},
        {"[Device]\nAddresses=0 256\n", "\"256\" is not a bus address"},
        {"[Device]\nAddresses=x\n", "\"x\" is not a bus address"},
        {"[Device]\nMessageWaiting=2\n", "MessageWaiting=2"},
        {"[Serial]\nBaud=fast\n", "Baud=fast"},
        {"[Values]\n0=1\n", "\"0\" is not <bus address>.<variable>"},
        {"[Values]\n0.300=1\n", "\"0.300\""},
        {"[Values]\n0.1=hex:0Z\n", "bad hex bytes"},
        {"[Fault 1]\nAddress=3\n", "[Fault 1] no Kind"},
        {"[Fault 1]\nKind=Explode\n", "unknown Kind \"Explode\""},
        {"[Fault 1]\nKind=NoAnswer\nCommand=erase\n", "not read or write"},
        {"[Fault 1]\nKind=ErrorAnswer\nAnswerCommand=80\n", "not one odd hex byte"},
        {"[Fault 1]\nKind=Noise\nBytes=\n", "not hex bytes"},
        {"[Fault 1]\nKind=Delay\nMilliseconds=-5\n", "Milliseconds=-5"},
        {"[Faults]\nKind=Delay\nTimes=3\n", "unknown key \"Times\""},
        {"[Extra]\nKey=1\n", "[Extra] unknown section"},
        {"[Alarms]\n1=0 Palo\n", "1=0 Palo: not <bus address> <seconds"},
        {"[Alarms]\n1=300 5 Palo\n", "1=300 5 Palo"},
        {"[Alarms]\n1=0 5\n", "1=0 5: not"},
        {"[Gsm]\nOverlongLine=yes\n", "OverlongLine=yes"},
        {"[Gsm]\nNumbr=+358\n", "unknown key \"Numbr\""},
    };
    for (const Case& c : cases) {
        // A fresh string for each case, so a message left from the one before cannot satisfy the
        // checks.
        std::string error;
        const std::string path = write(c.text);
        EXPECT_FALSE(Scenario::load(path, &error)) << c.text;
        EXPECT_NE(error.find(c.inError), std::string::npos) << c.text << " gave: " << error;
        // rfind from position 0 finds the path only at the very start of the message.
        EXPECT_EQ(error.rfind(path, 0), 0u) << "the message names the file: " << error;
    }
}

TEST_F(ScenarioTest, MissingFileIsAnError) {
    std::string error;
    // The folder exists but this file was not written, so the load must fail before any parsing.
    EXPECT_FALSE(Scenario::load(dir_ + "/none.ini", &error));
    EXPECT_NE(error.find("none.ini"), std::string::npos);
}

} // namespace
