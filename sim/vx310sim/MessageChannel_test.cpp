// The simulator's message channel and time-program variables, in process (Device) and through
// its serial side for the faults that must leave a queued message in place.

#include "sim/vx310sim/Device.h"
#include "sim/vx310sim/MessageChannel.h"
#include "sim/vx310sim/Simulator.h"

#include "tests/support/SerialClient.h"
#include "tests/support/TestFolders.h"

#include <gtest/gtest.h>

using namespace vxsim;
using namespace std::chrono_literals;

namespace {

// There is no Q2, so tests can ask for a missing program. Special2 fills the second special row,
// and the exception is written day first. \xE4 is ä in Windows-1252, which the answers carry as
// '{'.
const char* const kScenario = "[Device]\r\nAddresses=0 2\r\nFirmware=VX-310 2.3.0\r\n"
                              "[Controller]\r\nDeviceId=VX01\r\nServiceCode=4826\r\n"
                              "OwnerName=Kaspar Oy\r\nOwnerAddress=Katu 1\r\n"
                              "[TimeProgram Q1]\r\nName=Valaistus\r\nType=1\r\nState=ON\r\n"
                              "Mode=256\r\nTimer=90\r\nWeek1=06:30 100 1F\r\n"
                              "Special2=08:00 0\r\nException1=24.12 06:00 100\r\n"
                              "[TimeProgram Q3]\r\nName=L\xE4mmitys\r\nType=2\r\n";

// A scenario that does not load marks the test as failed but still returns a default one, so later
// checks may fail too; the first failure carries the loader's error.
Scenario Loaded(const std::string& text) {
    vxtest::TempFolder folder("sim-channel");
    vxtest::writeFile(folder.file("s.ini"), text);
    std::string error;
    auto s = Scenario::load(folder.file("s.ini"), &error);
    EXPECT_TRUE(s) << error;
    return s ? *s : Scenario{};
}

// The 21 sender bytes stay zero, as the channel does not look at them. The copy has no limit of
// its own, so the text must fit in 161 bytes; a shorter one is ended by the zeros behind it.
Bytes FrameWith(const std::string& text) {
    Bytes f(kMessageFrameSize, 0);
    std::copy(text.begin(), text.end(), f.begin() + kMessageSenderSize);
    return f;
}

// GoogleTest builds a fresh fixture for each test, so selections, queues and clock changes last
// from step to step within a test but not into the next one.
struct Channel : ::testing::Test {
    Device device{Loaded(kScenario)};

    std::optional<Frame> Read(uint8_t address, uint8_t variable) {
        return device.answer(Frame{kReadRequest, dataIndex(address, variable), {}});
    }
    bool Write(uint8_t address, uint8_t variable, Bytes data) {
        auto a = device.answer(Frame{kWriteRequest, dataIndex(address, variable), data});
        return a && !isErrorAnswer(a->command);
    }
    // Sends a command and collects every queued answer part, acknowledging each.
    std::vector<std::string> Ask(const std::string& command, uint8_t address = 0) {
        EXPECT_EQ(Read(address, kMessageOutStatusVariable)->data, Bytes{0xFF});
        EXPECT_TRUE(Write(address, kMessageInVariable, FrameWith(command)));
        std::vector<std::string> parts;
        // Each round must remove the front message with variable 96, or the loop would keep
        // meeting the same part and not end.
        while (Read(address, kMessageStatusVariable)->data == Bytes{0x10}) {
            const auto f = Read(address, kMessageOutVariable);
            EXPECT_TRUE(holdsMessage(f->command)) << "answers carry the message bit";
            const auto text = f->data.begin() + kMessageSenderSize;
            parts.emplace_back(text, std::find(text, f->data.end(), uint8_t{0}));
            EXPECT_TRUE(Write(address, kMessageAckVariable, {254}));
            EXPECT_TRUE(Write(address, kMessageClearVariable, {255}));
        }
        return parts;
    }
};

TEST_F(Channel, CommandsAndTheirAnswers) {
    struct Case {
        std::string command;
        std::vector<std::string> answer;
    };
    // The rows run in order on one device, so the clock set to 31.12.2027 23:40 is still running
    // when it is read after the loop. An empty list means no answer at all: a foreign identifier
    // is ignored, while a wrong or absent service code gets an error text.
    const Case cases[] = {
        {"VX01 4826 AIKAOHJAUKSET", {"AIKAOHJAUKSET: Q1 Valaistus=ON Q3 L{mmitys=OFF"}},
        {"VX01 4826 *SYS IARC QV Q1", {"IARC QV Q1: 1"}},
        {"VX01 4826 *SYS IARC QV Q3", {"IARC QV Q3: 2"}},
        {"VX01 4826 *SYS IARC QV Q5", {"IARC QV Q5: Virhe!"}},
        {"VX01 4826 *SYS PAR RD 10", {"PAR 10: Kaspar Oy"}},
        {"VX01 4826 *SYS PAR RD 8", {"PAR 8: Katu 1"}},
        {"VX01 1111 AIKAOHJAUKSET", {"Virhe! Huoltokoodi"}},
        {"XX99 4826 AIKAOHJAUKSET", {}},
        {"VX01 4826 CRES", {"CRES: OK"}},
        {"VX01 KELLONAIKA: 31.12.2027 23:40", {"KELLONAIKA: Muutettu"}},
        {"VX01 KELLONAIKA: 32.12.2027 23:40", {"KELLONAIKA: Virhe! 32.12.2027 23:40"}},
        {"VX01 AIKAOHJAUKSET", {"AIKAOHJAUKSET: Q1 Valaistus=ON Q3 L{mmitys=OFF"}},
        {"VX01 LAITTEET", {"LAITTEET: Ei laitteita"}},
        {"VX01 4826 LAITTEET", {"LAITTEET: Ei laitteita"}},
        {"VX01 4826 *SYS 485 INFO ZZ99", {"Virhe! *SYS: 485 INFO ZZ99: Ei k{yt|ss{"}},
        {"VX01 CRES", {"Virhe! Huoltokoodi"}},
        {"VX01 *SYS PAR RD 10", {"Virhe! Huoltokoodi"}},
        {"VX01 POIK.KALENTERI: (#1) Q1 24.12 EP/", {"Virhe! Huoltokoodi"}},
        {"VX01 4826 TUNTEMATON", {"Virhe! Tuntematon komento"}},
        {"VX01 4826 LAITTEETX", {"Virhe! Tuntematon komento"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Ask(c.command), c.answer) << c.command;
    const auto clock = Ask("VX01 KELLONAIKA");
    ASSERT_EQ(clock.size(), 1u);
    // Compared only up to the hour, as the clock may have moved on since it was set: 12 characters
    // of heading, 11 of date and space and 3 of "23:" make 26.
    EXPECT_EQ(clock[0].substr(0, 26), "KELLONAIKA: 31.12.2027 23:");
}

TEST_F(Channel, TheVersionAndTheThreePartsOfAProgram) {
    EXPECT_EQ(Read(0, kVersionVariable)->data.at(8), 230);
    ASSERT_TRUE(Write(0, kProgramSelectVariable, {1, 0}));
    // Mode 256 is 01 00 and timer 90 is 00 5A, high bytes first.
    EXPECT_EQ(Read(0, kProgramModeVariable)->data, (Bytes{0x01, 0x00, 0x00, 90}));
    const Bytes days = Read(0, kProgramDaysVariable)->data;
    ASSERT_EQ(days.size(), 29u);
    EXPECT_EQ(days[1], 0);
    // The first row's pair is bytes 1 and 2, after the leading byte: a zero, then the day mask of
    // Week1.
    EXPECT_EQ(days[2], 0x1F);
    const Bytes times = Read(0, kProgramTimesVariable)->data;
    EXPECT_EQ(times[1], 6);
    EXPECT_EQ(times[2], 30);
    EXPECT_EQ(times[3], 0xFF) << "an unused row";
    EXPECT_EQ(Read(0, kProgramStatesVariable)->data[2], 100);

    ASSERT_TRUE(Write(0, kProgramSelectVariable, {1, 1}));
    EXPECT_TRUE(isErrorAnswer(Read(0, kProgramDaysVariable)->command)) << "7 unused for part 1";
    EXPECT_TRUE(isErrorAnswer(Read(0, kProgramModeVariable)->command));
    EXPECT_EQ(Read(0, kProgramTimesVariable)->data.size(), 21u);
    // Special2 is row index 1, so its hour sits at byte 1 + 2 * 1 = 3.
    EXPECT_EQ(Read(0, kProgramTimesVariable)->data[3], 8);

    ASSERT_TRUE(Write(0, kProgramSelectVariable, {1, 2}));
    const Bytes dates = Read(0, kProgramDaysVariable)->data;
    EXPECT_EQ(dates[1], 12) << "month first";
    EXPECT_EQ(dates[2], 24);

    EXPECT_FALSE(Write(0, kProgramSelectVariable, {2, 0})) << "no Q2";
    EXPECT_FALSE(Write(0, kProgramSelectVariable, {1, 3}));
}

TEST_F(Channel, OnTwoThreeZeroAModeWaitsForTheRestart) {
    ASSERT_TRUE(Write(0, kProgramSelectVariable, {3, 0}));
    ASSERT_TRUE(Write(0, kProgramModeVariable, {0x02, 0x64, 0x00, 0x1E}));
    // Q3 has no mode in the scenario, so zeros here show that the accepted write is still pending.
    EXPECT_EQ(Read(0, kProgramModeVariable)->data, (Bytes{0, 0, 0, 0}));
    // The weekly rows need 29 bytes, so 20 are refused before any row changes.
    EXPECT_FALSE(Write(0, kProgramTimesVariable, Bytes(20, 1))) << "a short value";
    // CRES restarts the controller, which brings the pending mode into force.
    Ask("VX01 4826 CRES");
    EXPECT_EQ(Read(0, kProgramModeVariable)->data, (Bytes{0x02, 0x64, 0x00, 0x1E}));
    device.withState([](DeviceState& d) { EXPECT_EQ(d.controller.restarts, 1); });
}

TEST_F(Channel, TheCalendarAsText) {
    // Here (#1) fills the exception rows from index 0 and (#2) those from index 5, so the second
    // command leaves the first one's entries alone.
    EXPECT_EQ(Ask("VX01 4826 POIK.KALENTERI: (#1) Q3 24.12 06:00 ON/25.12 EP/"),
              std::vector<std::string>{"POIK.KALENTERI: OK"});
    EXPECT_EQ(Ask("VX01 4826 POIK.KALENTERI: (#2) Q3 01.05 07:15 AUTO/"),
              std::vector<std::string>{"POIK.KALENTERI: OK"});
    device.withState([](DeviceState& d) {
        const SimTimeProgram& p = *d.controller.findTimeProgram(3);
        // The fields are hour, minute, state, days, day, month. ON is stored as 100, AUTO as 254,
        // and EP, which has no time, as 253 with FF in hour and minute.
        EXPECT_EQ(p.exceptions[0], (SimTimeRow{6, 0, 100, 0, 24, 12}));
        EXPECT_EQ(p.exceptions[1], (SimTimeRow{0xFF, 0xFF, 253, 0, 25, 12}));
        EXPECT_EQ(p.exceptions[2].state, 0xFF);
        EXPECT_EQ(p.exceptions[5], (SimTimeRow{7, 15, 254, 0, 1, 5}));
    });
    // In turn: a time without a state, ON without a time, a block number above 2, and a program
    // the scenario does not have.
    for (const char* bad :
         {"(#1) Q3 24.12 06:00 /", "(#1) Q3 24.12 ON/", "(#3) Q3 ", "(#1) Q8 24.12 06:00 ON/"}) {
        const auto answer = Ask(std::string("VX01 4826 POIK.KALENTERI: ") + bad);
        ASSERT_EQ(answer.size(), 1u);
        EXPECT_NE(answer[0].find("Virhe!"), std::string::npos) << bad;
    }
}

TEST(ChannelSlaves, TheBusDevicesAndTheSlaveAtItsAddress) {
    std::string scenario = "[Device]\r\nAddresses=0 7\r\n[Controller]\r\nDeviceId=VX01\r\n"
                           "ServiceCode=4826\r\n[BusDevices]\r\nCD34=7 VX-221 Pumppu\r\n";
    // Thirty more devices, E010 to E039: at six characters an entry the list cannot fit into one
    // part of 160.
    for (int n = 10; n < 40; ++n)
        scenario += "E0" + std::to_string(n) + "=" + std::to_string(n) + " VX-222 Puhallin\r\n";
    Device device(Loaded(scenario));
    auto ask = [&](uint8_t address, const std::string& command) {
        device.answer(
            Frame{kWriteRequest, dataIndex(address, kMessageInVariable), FrameWith(command)});
        std::vector<std::string> parts;
        // Takes the parts straight from the queue and empties it, without the status, read and
        // clear round that the fixture's Ask goes through.
        device.withState([&](DeviceState& d) {
            for (const Bytes& f : d.channels[address].waiting) {
                const auto text = f.begin() + kMessageSenderSize;
                parts.emplace_back(text, std::find(text, f.end(), uint8_t{0}));
            }
            d.channels[address].waiting.clear();
        });
        return parts;
    };
    const auto list = ask(0, "VX01 4826 LAITTEET");
    ASSERT_GE(list.size(), 2u);
    std::string all;
    for (size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(list[i].rfind("LAITTEET: ", 0), 0u) << list[i];
        EXPECT_LE(list[i].size(), 160u);
        if (i + 1 < list.size()) {
            // Each part but the last announces its successor, and not before character 100.
            EXPECT_GE(list[i].find("jatkuu"), 100u) << list[i];
        }
        all += list[i];
    }
    EXPECT_EQ(all.rfind("LAITTEET: CD34/ E010/ E011/", 0), 0u) << all;
    EXPECT_EQ(all.substr(all.size() - 10), "E038/ E039") << "the last one without its '/'";
    EXPECT_EQ(ask(0, "VX01 4826 *SYS 485 INFO CD34"),
              std::vector<std::string>{"*SYS: 485 INFO CD34: Addr=07 Name=<Pumppu> VX-221"});
    // The identifier is matched in lower case too and answered in capitals.
    EXPECT_EQ(ask(0, "VX01 4826 *SYS 485 INFO e039"),
              std::vector<std::string>{"*SYS: 485 INFO E039: Addr=39 Name=<Puhallin> VX-222"});
    // The slave answers under its own identifier, the master's is not its own.
    EXPECT_EQ(ask(7, "CD34 AIKAOHJAUKSET"),
              std::vector<std::string>{"AIKAOHJAUKSET: Ei aikaohjauksia"});
    EXPECT_TRUE(ask(7, "VX01 AIKAOHJAUKSET").empty());
}

TEST(ChannelParts, LongAnswersGoInPartsThatAnnounceTheirSuccessor) {
    std::string scenario = "[Controller]\r\nDeviceId=VX01\r\nServiceCode=4826\r\n";
    // Nine entries of 35 characters, leading space included, and the 14-character heading make
    // 329, more than two parts of 160 can hold.
    for (int n = 1; n <= 9; ++n)
        scenario += "[TimeProgram Q" + std::to_string(n) + "]\r\nName=Ohjelma numero " +
                    std::to_string(n) + " pitk\xE4 nimi\r\n";
    Device device(Loaded(scenario));
    device.answer(Frame{kWriteRequest, dataIndex(0, kMessageInVariable),
                        FrameWith("VX01 4826 AIKAOHJAUKSET")});
    std::vector<std::string> parts;
    device.withState([&](DeviceState& d) {
        for (const Bytes& f : d.channels[0].waiting) {
            const auto text = f.begin() + kMessageSenderSize;
            parts.emplace_back(text, std::find(text, f.end(), uint8_t{0}));
        }
    });
    ASSERT_GE(parts.size(), 3u);
    std::string all;
    for (size_t i = 0; i < parts.size(); ++i) {
        EXPECT_LE(parts[i].size(), 160u);
        EXPECT_EQ(parts[i].rfind("AIKAOHJAUKSET: ", 0), 0u);
        const size_t at = parts[i].find("jatkuu");
        if (i + 1 < parts.size())
            EXPECT_GE(at, 100u) << "after character 100: " << parts[i];
        else
            EXPECT_EQ(at, std::string::npos);
        all += parts[i];
    }
    // The joined text still has headings and announcements between the parts, so finding an entry
    // whole shows that no part boundary cut through it.
    for (int n = 1; n <= 9; ++n)
        EXPECT_NE(all.find("Q" + std::to_string(n) + " Ohjelma numero " + std::to_string(n) +
                           " pitk{ nimi=OFF"),
                  std::string::npos)
            << n;
}

TEST(ChannelSettingsTest, BusySilentUnterminatedAndTheOtherLetters) {
    Device device(Loaded("[Controller]\r\nDeviceId=VX01\r\nServiceCode=4826\r\nOwnerName=\xC5"
                         "\xE5\xE4\xF6\r\n[Channel]\r\nBusy=1\r\nUnterminated=1\r\n"
                         "OtherLetters=1\r\n"));
    // Busy only changes what variable 97 reads; the command written next is still run and
    // answered.
    EXPECT_EQ(device.answer(Frame{kReadRequest, dataIndex(0, kMessageOutStatusVariable), {}})->data,
              Bytes{0x00});
    device.answer(Frame{kWriteRequest, dataIndex(0, kMessageInVariable),
                        FrameWith("VX01 4826 *SYS PAR RD 10")});
    const Bytes f = device.answer(Frame{kReadRequest, dataIndex(0, kMessageOutVariable), {}})->data;
    ASSERT_EQ(f.size(), kMessageFrameSize);
    EXPECT_EQ(std::count(f.begin() + kMessageSenderSize, f.end(), 0), 0) << "no zero byte";
    // "PAR 10: " is 8 characters, and the four letters of OwnerName, Å å ä ö in that order, make
    // it 12.
    EXPECT_EQ(std::string(f.begin() + kMessageSenderSize, f.begin() + kMessageSenderSize + 12),
              "PAR 10: \x8E\x8F\xE1\xEF");

    Device silent(Loaded("[Controller]\r\nDeviceId=VX01\r\nServiceCode=4826\r\n"
                         "[Channel]\r\nSilent=1\r\n"));
    silent.answer(Frame{kWriteRequest, dataIndex(0, kMessageInVariable),
                        FrameWith("VX01 4826 AIKAOHJAUKSET")});
    // No part waits although the command was run; the log below tells this apart from a command
    // that was not taken.
    EXPECT_EQ(silent.answer(Frame{kReadRequest, dataIndex(0, kMessageStatusVariable), {}})->data,
              Bytes{0x00});
    EXPECT_EQ(silent.textLog().size(), 1u) << "the command was taken";
}

TEST(ChannelScenario, BadValuesAreNamed) {
    vxtest::TempFolder folder("sim-channel-bad");
    // One mistake each: an hour of 25, an unknown key, a switch that is neither 0 nor 1, and a
    // part length below 100.
    for (const char* bad :
         {"[TimeProgram Q1]\r\nWeek1=25:00 100 1F\r\n", "[TimeProgram Q1]\r\nColour=red\r\n",
          "[Channel]\r\nBusy=2\r\n", "[Channel]\r\nPartLength=99\r\n"}) {
        vxtest::writeFile(folder.file("s.ini"), bad);
        std::string error;
        EXPECT_FALSE(Scenario::load(folder.file("s.ini"), &error)) << bad;
        EXPECT_FALSE(error.empty());
    }
}

// A lost clearing keeps the message: the PC acknowledges again and reads the next one only then.
TEST(ChannelFaults, ALostClearingLeavesTheMessageQueued) {
    // The fault strikes one write of variable 96 and is then used up, so the repeat further down
    // gets its answer.
    Scenario scenario = Loaded("[Controller]\r\nDeviceId=VX01\r\nServiceCode=4826\r\n"
                               "[Fault lost]\r\nKind=NoAnswer\r\nVariable=96\r\nCount=1\r\n");
    Simulator sim(scenario);
    ASSERT_TRUE(sim.start());
    vxtest::SerialClient pc;
    ASSERT_TRUE(pc.open(sim.slavePath()));
    auto ask = [&](uint8_t command, uint8_t variable, const Bytes& data = {}) {
        pc.sendFrame(command, dataIndex(0, variable), data);
        // Empty after a second without a frame, which is how the lost answer shows.
        return pc.receiveFrame(1s);
    };
    ASSERT_TRUE(ask(kWriteRequest, kMessageInVariable, FrameWith("VX01 4826 CRES")));
    EXPECT_FALSE(ask(kWriteRequest, kMessageClearVariable, {255})) << "lost";
    // The unanswered clearing must not have removed the frame, or a repeat by the PC would take
    // away the next message unread.
    EXPECT_EQ(ask(kReadRequest, kMessageStatusVariable)->data, Bytes{0x10});
    ASSERT_TRUE(ask(kWriteRequest, kMessageClearVariable, {255}));
    const auto status = ask(kReadRequest, kMessageStatusVariable);
    EXPECT_EQ(status->data, Bytes{0x00});
    // With the queue empty, the message bit is off in the answer's command as well.
    EXPECT_FALSE(holdsMessage(status->command));
}

} // namespace
