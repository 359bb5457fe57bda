/*
 * Sends setpoint commands to answerControllerCommand and compares the complete answers byte for
 * byte in Windows-1252. The fixture fills a ControllerState by hand, so the reads have fixed
 * expected texts. The write tests look at the state as well as the answer, because a refused
 * command has to leave it as it was. The last test takes the other way in: a scenario file goes
 * through load() and comes back out as controllerStateText().
 */
#include "sim/vx310sim/ControllerLanguage.h"
#include "sim/vx310sim/ControllerState.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace vxsim;

namespace {

// 0xC4 is Ä and 0xD6 is Ö in Windows-1252. A hex escape takes in every hex digit that follows, so
// a letter from A to F straight after one would have to go in a separate literal.
const std::string kRelease = "P\xC4\xC4ST\xD6HID=";

std::string ask(ControllerState& state, const std::string& command) {
    auto answer = answerControllerCommand(state, command);
    return answer ? answer->text : std::string("<none>");
}

class SetpointLanguageTest : public ::testing::Test {
protected:
    void SetUp() override {
        state.serviceCode = "4826";
        // T1 is the beginning of T10, so the tests also show that names are compared whole. T10
        // and TILA have no unit and read back as the bare value.
        state.settings = {{"TK-01", {{"T1", "21.5", "C"}, {"T10", "3", ""}, {"TILA", "ON", ""}}}};
        state.measurements = {{"M1", {{"ALARAJA", "-20", "C"}, {"YLARAJA", "50", "C"}}},
                              {"M2", {{"VIIVE", "5", "s"}}}};
        // The array counts from 0 and the relays from 1: relays[0] is R1.
        state.relays[0] = {12, 1};
    }
    ControllerState state;
};

struct Exchange {
    const char* command;
    std::string answer;
};

TEST_F(SetpointLanguageTest, AnswersTheSetpointReads) {
    const Exchange table[] = {
        // Part 0 has two blanks where the part number would stand; without a code it reads too.
        {"ACO  4826 ASET TK-01", "ASET TK-01: T1=21.5C T10=3 TILA=ON / "},
        {"ACO  ASET TK-01", "ASET TK-01: T1=21.5C T10=3 TILA=ON / "},
        {"ACO 1 4826 ASET TK-01", "ASET TK-01: #NA"},
        {"ACO  4826 ASET XX-09", "ASET XX-09: Ei asetuksia"},
        {"ACO  1111 ASET TK-01", "ASET: Virhe! Huoltokoodi: v\xE4\xE4r\xE4"},
        {"ACO 0 4826 MITT", "MITT: M1: ALARAJA=-20C YLARAJA=50C/ M2: VIIVE=5s/ / "},
        {"ACO 1 4826 MITT", "MITT: #NA"},
        {"ACO 0 1111 MITT", "MITT: Virhe! Huoltokoodi: v\xE4\xE4r\xE4"},
        {"ACO 1 4826 MITT R", "MITT R: #NA"},
    };
    for (const auto& row : table) {
        EXPECT_EQ(ask(state, row.command), row.answer) << row.command;
    }
    std::string relays = ask(state, "ACO 4826 MITT R");
    // 46 bytes are 13 for "MITT R: R1 : ", 10 for the label and 23 for the rest; Ä and Ö take one
    // byte each.
    EXPECT_EQ(relays.substr(0, 46), "MITT R: R1 : " + kRelease + "12 INVERTOINTI=1/ R2 : ");
    // The first slash closes the last relay, the second closes the part.
    EXPECT_NE(relays.find("R6 : " + kRelease + "0 INVERTOINTI=0/ / "), std::string::npos);
}

TEST_F(SetpointLanguageTest, WritesChangeOnlyWhatFits) {
    EXPECT_EQ(ask(state, "ACO 4826 ASET: TK-01: T1=19 TILA=OFF "), "ASET TK-01: Muutettu");
    // The command gives no unit; the one already stored stays.
    EXPECT_EQ(state.settings[0].settings[0], (SimSetting{"T1", "19", "C"}));
    EXPECT_EQ(state.settings[0].settings[2].value, "OFF");
    // A word for a number, or a name the function lacks: refused whole.
    EXPECT_EQ(ask(state, "ACO 4826 ASET: TK-01: T10=4 T1=abc "), "Virhe! ASET: TK-01: T1=abc");
    // T10=4 is valid and stands before the bad T1=abc, so the old 3 proves that nothing is stored
    // until every pair has passed.
    EXPECT_EQ(state.settings[0].settings[1].value, "3");
    EXPECT_EQ(ask(state, "ACO 4826 ASET: TK-01: T2=4 "), "Virhe! ASET: TK-01: T2=4");
    EXPECT_EQ(ask(state, "ACO 1111 ASET: TK-01: T1=4 "),
              "ASET: Virhe! Huoltokoodi: v\xE4\xE4r\xE4");

    EXPECT_EQ(ask(state, "ACO 4826 MITTA: M1: ALARAJA=-25 YLARAJA=55 "),
              "MITTA: M1: ALARAJA=-25C YLARAJA=55C");
    EXPECT_EQ(ask(state, "ACO 4826 MITTA: M9: X=1 "), "Virhe! MITTA: M9");
    EXPECT_EQ(ask(state, "ACO 4826 MITTA: R2 : " + kRelease + "30 INVERTOINTI=1"),
              "MITTA: R2 : " + kRelease + "30 INVERTOINTI=1");
    EXPECT_EQ(state.relays[1], (SimRelay{30, 1}));
    // Each command has one fault: R7 gets a valid 1, and the existing R1 gets 1.5.
    for (const char* bad : {"R7 : ", "R1 : "}) {
        std::string command = std::string("ACO 4826 MITTA: ") + bad + kRelease +
                              (bad[1] == '7' ? "1" : "1.5") + " INVERTOINTI=0";
        EXPECT_EQ(ask(state, command).substr(0, 6), "Virhe!") << command;
    }
    EXPECT_EQ(state.relays[0], (SimRelay{12, 1}));
}

TEST_F(SetpointLanguageTest, TheDesignersMeasurementNamesKeepTheirShape) {
    // A measurement's name: a blank before the last '=', and no code.
    EXPECT_EQ(ask(state, "ACO MITTAUKSET: M1: Ulkol\xE4mp\xF6 =0"),
              "MITTAUKSET: M1: Ulkol\xE4mp\xF6 =0");
    // The names are keyed by the measurement's own number, while the measurements list counts from
    // 0.
    EXPECT_EQ(state.measurementNames.at(1), "Ulkol\xE4mp\xF6");
    EXPECT_EQ(state.measurements[0].settings[0].value, "-20");
}

TEST_F(SetpointLanguageTest, LongListsGoInParts) {
    // All twelve settings need 92 bytes: 12 of head, 9 times 6, 3 times 8 and 2 for the end. With
    // 60 they must be split.
    state.pageLength = 60;
    state.settings[0].settings.clear();
    for (int i = 1; i <= 12; ++i) {
        state.settings[0].settings.push_back({"S" + std::to_string(i), std::to_string(i), "C"});
    }
    std::string all;
    // Ten is only a bound; the loop normally ends at "#NA".
    for (int part = 0; part < 10; ++part) {
        std::string command =
            part == 0 ? "ACO  4826 ASET TK-01" : "ACO " + std::to_string(part) + " 4826 ASET TK-01";
        std::string answer = ask(state, command);
        ASSERT_LE(answer.size(), 60u);
        if (answer.find("#NA") != std::string::npos) {
            break;
        }
        all += answer;
    }
    for (int i = 1; i <= 12; ++i) {
        // The leading blank and the unit pin down a whole entry, so S1 is not found inside S11,
        // and an entry cut between two parts would not be found.
        EXPECT_NE(all.find(" S" + std::to_string(i) + "=" + std::to_string(i) + "C "),
                  std::string::npos)
            << i;
    }
}

TEST(SetpointScenarioTest, SectionsGiveTheStartingValuesAndTheStateShowsThem) {
    auto dir = std::filesystem::temp_directory_path() /
               ("setpoint_scenario_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    auto path = (dir / "scenario.ini").string();
    // The temporary stream closes at the end of the statement, so the text is in the file before
    // load() reads it.
    std::ofstream(path) << "[Settings]\r\nTK-01=T1=21.5C TILA=ON\r\n"
                           "[AdjustableMeasurements]\r\nM1=ALARAJA=-20C\r\n"
                           "[Relays]\r\nR3=15 1\r\n";
    ControllerState state;
    std::string error;
    ASSERT_TRUE(state.load(path, &error)) << error;
    ASSERT_EQ(state.settings.size(), 1u);
    // 21.5C is split into number and unit, but a word such as ON stays whole with an empty unit.
    EXPECT_EQ(state.settings[0].settings[1], (SimSetting{"TILA", "ON", ""}));
    EXPECT_EQ(state.measurements.at(0).settings.at(0), (SimSetting{"ALARAJA", "-20", "C"}));
    EXPECT_EQ(state.relays[2], (SimRelay{15, 1}));
    const std::string text = controllerStateText(state);
    EXPECT_NE(text.find("[Settings]\r\nTK-01=T1=21.5C TILA=ON\r\n"), std::string::npos);
    EXPECT_NE(text.find("R3=15 1\r\n"), std::string::npos);

    // In turn: a relay number past R6, a second relay value other than 0 or 1, and a setting
    // without a value.
    for (const char* bad :
         {"[Relays]\r\nR7=1 0\r\n", "[Relays]\r\nR1=1 2\r\n", "[Settings]\r\nTK-01=T1\r\n"}) {
        std::ofstream(path) << bad;
        ControllerState other;
        EXPECT_FALSE(other.load(path, &error)) << bad;
    }
    std::filesystem::remove_all(dir);
}

} // namespace
