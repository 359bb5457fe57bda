// The transfers end to end: VX310Hub on the test's port, the real kvcom, and vx310sim with a
// scenario; what reached the controller is read back from the simulator's state file.

#include "scheduler/ConnectLayer.h"

#include "platform/Profile.h"
#include "tests/support/RunningProgram.h"
#include "tests/support/SimulatorProcess.h"
#include "tests/support/TestFolders.h"

#include <gtest/gtest.h>

#include <thread>

using namespace scheduler;
using namespace std::chrono_literals;

namespace {

// Builds a scenario with two programs whose ids are not consecutive, Q1 and Q3. A week row holds
// the time, the state and the days in hex, so "06:30 100 1F" is read back as "06:30", 100 and
// 0x1F. The extra text goes last and can therefore open sections of its own.
std::string Programs(const std::string& firmware, const std::string& more = "") {
    return "[Device]\r\nAddresses=0 2\r\nFirmware=VX-310 " + firmware +
           "\r\n"
           "[Controller]\r\nDeviceId=VX01\r\nServiceCode=4826\r\n"
           "OwnerName=Kaspar Oy\r\nOwnerAddress=Katu 1, Tampere\r\n"
           "[TimeProgram Q1]\r\nName=Ulkovalot\r\nType=1\r\nState=ON\r\nMode=0\r\nTimer=60\r\n"
           "Week1=06:30 100 1F\r\nWeek2=22:00 0 7F\r\nSpecial1=08:00 100\r\n"
           "Exception1=24.12 06:00 100\r\nException2=25.12 00:00 253\r\n"
           "[TimeProgram Q3]\r\nName=L\xE4mmitys\r\nType=2\r\nState=PUOLI\r\nMode=306\r\n"
           "Timer=90\r\nWeek1=07:00 50 60\r\n" +
           more;
}

using Write = vxtest::SimulatorWrite;

// Holds the simulator, the hub and the link for one test. Members are destroyed in reverse order:
// the link goes before the hub, the hub before the simulator, and the folder copy they use goes
// last.
struct Transfer : ::testing::Test {
    vxtest::SuiteCopy copy{"scheduler-e2e"};
    vxtest::SimulatorProcess controller;
    vxtest::RunningProgram hub;
    std::unique_ptr<common::TPCConnection> link;
    std::vector<std::string> lines;

    // Starts the simulator, then the hub, then opens the link. A failed ASSERT returns only from
    // this function, so the tests wrap the call in ASSERT_NO_FATAL_FAILURE to stop there too.
    void Start(const std::string& scenario) {
        copy.writeFile("scenario.ini", scenario);
        vxtest::SimulatorProcessOptions o =
            vxtest::SimulatorOptionsFor(copy, "scenario.ini", "state.ini");
        std::string error;
        ASSERT_TRUE(controller.start(o, &error)) << error;
        ASSERT_TRUE(hub.start(copy.program("VX310Hub"), {}, {}, &error)) << error;
        common::TPCConnection::Options options;
        options.serverPath = copy.program("VX310Hub");
        link = std::make_unique<common::TPCConnection>(options);
        int opened = 0;
        // The hub may need a moment after its start before it can be reached. Up to 100 tries with
        // 50 ms between them allow about five seconds of pauses, and each try uses a new
        // connection object.
        for (int i = 0; i < 100 && opened != common::OPEN_DONE; ++i) {
            link = std::make_unique<common::TPCConnection>(options);
            opened = link->Open(common::kHubLinkMode);
            if (opened != common::OPEN_DONE)
                std::this_thread::sleep_for(50ms);
        }
        ASSERT_EQ(opened, common::OPEN_DONE) << hub.transcript();
    }
    // Layers made in one test share the link and add their step lines to the same list, so a test
    // clears the list before it looks at a later transfer.
    ConnectLayer Layer(uint16_t address = 0) {
        return ConnectLayer(address, link.get(),
                            [this](const std::string& l) { lines.push_back(l); });
    }
    // Only the service code is chosen here; the device id and the rest come from
    // SetHeaderDefaults.
    FileHeader Header(const char* code = "4826") {
        FileHeader h;
        SetHeaderDefaults(h);
        h.ServiceCode = code;
        return h;
    }
    // Looks at what the simulator has stored, so a match shows that the controller took the value
    // and not just that it was sent.
    std::string State(const std::string& section, const std::string& key) {
        return platform::GetPrivateProfileString(section, key, "", copy.path("state.ini"));
    }
    std::vector<Write> Writes() { return vxtest::SimulatorWrites(copy.path("state.ini")); }
    // The channel commands the controller received, in order.
    std::vector<std::string> Commands() {
        std::vector<std::string> out;
        for (const vxtest::SimulatorCommand& c : vxtest::SimulatorCommands(copy.path("state.ini")))
            out.push_back(c.text);
        return out;
    }
    // Counts the commands that contain the text anywhere, so a short piece such as "CRES" is
    // enough.
    int Count(const std::vector<std::string>& commands, const std::string& what) {
        return static_cast<int>(std::count_if(commands.begin(), commands.end(), [&](auto& c) {
            return c.find(what) != std::string::npos;
        }));
    }
};

TEST_F(Transfer, ReadAllAtTwoThreeZero) {
    ASSERT_NO_FATAL_FAILURE(Start(Programs("2.3.0")));
    TProgramSet set;
    FileHeader header = Header();
    ConnectLayer layer = Layer();
    ASSERT_EQ(layer.ReadAll(set, header), TRANSFER_DONE);
    EXPECT_EQ(header.FirmwareVersion, 230);
    EXPECT_EQ(header.Owner, "Kaspar Oy");
    EXPECT_EQ(header.Address, "Katu 1, Tampere");
    ASSERT_EQ(set.count, 2);
    const TTimeProgram& q1 = set.programs[0];
    EXPECT_EQ(q1.Id, "Q1");
    EXPECT_EQ(q1.Name, "Ulkovalot");
    EXPECT_EQ(q1.Type, 1);
    EXPECT_EQ(q1.TimerMinutes, 60);
    EXPECT_EQ(q1.WeekTimes[0], "06:30");
    EXPECT_EQ(q1.WeekStates[0], 100);
    EXPECT_EQ(q1.WeekDays[0], 0x1F);
    // The scenario gives Q1 two week rows; the third comes back as the bytes 255 and 255, printed
    // with three digits each.
    EXPECT_EQ(q1.WeekTimes[2], "255:255") << "an unused row";
    EXPECT_EQ(q1.WeekStates[2], 255);
    EXPECT_EQ(q1.SpecialTimes[0], "08:00");
    EXPECT_EQ(q1.ExceptionDates[0], "24.12");
    EXPECT_EQ(q1.ExceptionTimes[0], "06:00");
    EXPECT_EQ(q1.ExceptionStates[1], 253);
    EXPECT_EQ(q1.ExceptionDates[2], "255.255");
    // Q3 is at index 1: the set is filled in the order of the controller's list, not by program
    // number.
    const TTimeProgram& q3 = set.programs[1];
    EXPECT_EQ(q3.Name, "L\xE4mmitys");
    EXPECT_EQ(q3.Type, 2);
    EXPECT_EQ(q3.Mode, 306);
    EXPECT_EQ(q3.WeekDays[0], 0x60);
    const std::vector<std::string> expected = {"Haetaan laitteen yleistietoja...",
                                               "Haetaan aikaohjelmien nimi\xE4...",
                                               "Haetaan Q1 viikko-ohjelmaa...",
                                               "Haetaan Q1 erikoisp\xE4iv\xE4ohjelmaa...",
                                               "Haetaan Q1 poikkeuskalenteria...",
                                               "Haetaan Q3 viikko-ohjelmaa...",
                                               "Haetaan Q3 erikoisp\xE4iv\xE4ohjelmaa...",
                                               "Haetaan Q3 poikkeuskalenteria..."};
    EXPECT_EQ(lines, expected);
    // Variable 5 is the selection. Variables 6 to 9, which carry the program contents, must not
    // turn up among the writes of a read.
    for (const Write& w : Writes()) {
        EXPECT_TRUE(w.variable == 5 || w.variable == 55 || w.variable == 96 || w.variable == 98)
            << "a read writes only selections and the channel: " << w.variable;
    }
    EXPECT_FALSE(link->IsDeviceTaken()) << "released";
}

// 2.2.9 reads as 229, one below the limit of 230. Both directions stop right after the version,
// and the version is still stored in the header.
TEST_F(Transfer, FirmwareBelowTwoThreeZeroAndNoPrograms) {
    ASSERT_NO_FATAL_FAILURE(Start(Programs("2.2.9")));
    TProgramSet set;
    FileHeader header = Header();
    EXPECT_EQ(Layer().ReadAll(set, header), TRANSFER_OLD_FIRMWARE);
    EXPECT_EQ(header.FirmwareVersion, 229);
    EXPECT_EQ(Layer().WriteAll(set, header), TRANSFER_OLD_FIRMWARE);
    EXPECT_TRUE(Commands().empty()) << "nothing asked";
}

TEST_F(Transfer, NoTimeProgramsOnTheController) {
    ASSERT_NO_FATAL_FAILURE(Start("[Device]\r\nFirmware=VX-310 2.4.0\r\n[Controller]\r\n"
                                  "DeviceId=VX01\r\nServiceCode=4826\r\n"));
    TProgramSet set;
    // A count set beforehand shows whether the failed read touched the set.
    set.count = 1;
    FileHeader header = Header();
    EXPECT_EQ(Layer().ReadAll(set, header), TRANSFER_NO_PROGRAMS);
    EXPECT_EQ(set.count, 1) << "the set is left as it was";
    const auto commands = Commands();
    EXPECT_EQ(Count(commands, "IARC"), 0) << "no further commands";
}

// The service code goes into the text commands only, so reading the version does not depend on it.
// The first text command then waits for a reply until its polls run out, and the time limit checks
// that this wait ends.
TEST_F(Transfer, AWrongServiceCodeIsNoAnswer) {
    ASSERT_NO_FATAL_FAILURE(Start(Programs("2.4.0")));
    TProgramSet set;
    FileHeader header = Header("1111");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Layer().ReadAll(set, header), TRANSFER_NO_ANSWER);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 20s);
}

// Q1 is marked as changed and Q3 is not, so one transfer shows both cases: mode, timer, calendar
// text and restart for Q1, and plain rows through the variables for Q3.
TEST_F(Transfer, WriteAllAtTwoThreeZeroSendsTheCalendarAsTextAndRestarts) {
    ASSERT_NO_FATAL_FAILURE(Start(Programs("2.3.0")));
    TProgramSet set;
    FileHeader header = Header();
    ASSERT_EQ(Layer().ReadAll(set, header), TRANSFER_DONE);
    TTimeProgram& q1 = set.programs[0];
    q1.Mode = 356;
    q1.TimerMinutes = 45;
    q1.Changed = 1;
    q1.ExceptionTimes[0] = "07:15";
    for (auto& t : q1.WeekTimes)
        if (t == "255:255")
            t = "00:00";
    // This row changes while the mark stays 0. It must still arrive, because the mark governs only
    // mode, timer and restart.
    set.programs[1].WeekTimes[0] = "08:10";
    set.programs[1].Changed = 0;
    lines.clear();
    // The read above has already written selections; counting them lets the loop below look at the
    // writes of WriteAll alone.
    const size_t before = Writes().size();
    ASSERT_EQ(Layer().WriteAll(set, header), TRANSFER_DONE);

    const auto writes = Writes();
    int selectedProgram = 0;
    int selectedPart = 0;
    int modeWrites = 0;
    // Replays the writes in order. A write to variable 5 sets the current program and part, and
    // the later writes are judged against that selection.
    for (size_t i = before; i < writes.size(); ++i) {
        const Write& w = writes[i];
        if (w.variable == 5) {
            // The bytes are pairs of hex digits with a space between, so the program number starts
            // at 0 and the part at 3.
            selectedProgram = std::stoi(w.hex.substr(0, 2), nullptr, 16);
            selectedPart = std::stoi(w.hex.substr(3, 2), nullptr, 16);
        }
        if (w.variable == 6) {
            ++modeWrites;
            EXPECT_EQ(selectedProgram, 1) << "only the changed program";
            // Mode 356 is 0x0164 and the timer's 45 minutes are 0x002D, each with the high byte
            // first.
            EXPECT_EQ(w.hex, "01 64 00 2D");
        }
        if (w.variable == 7) {
            EXPECT_NE(selectedPart, 1) << "7 is never written for the special days";
            EXPECT_FALSE(selectedProgram == 1 && selectedPart == 2) << "Q1's calendar is text";
        }
    }
    EXPECT_EQ(modeWrites, 1);
    const auto commands = Commands();
    // State 100 keeps its time and becomes ON, while state 253 becomes EP and its time is left
    // out.
    EXPECT_EQ(Count(commands, "VX01 4826 POIK.KALENTERI: (#1) Q1 24.12 07:15 ON/25.12 EP/"), 1);
    // The second half goes out although none of its rows is used.
    EXPECT_EQ(Count(commands, "POIK.KALENTERI: (#2) Q1 "), 1);
    EXPECT_EQ(Count(commands, "POIK.KALENTERI"), 2) << "Q3's calendar is unused";
    EXPECT_EQ(Count(commands, "CRES"), 1);
    EXPECT_EQ(State("TimeProgram Q1", "Mode"), "356") << "taken on the restart";
    EXPECT_EQ(State("TimeProgram Q1", "Timer"), "45");
    EXPECT_EQ(State("TimeProgram Q1", "Exception1"), "24.12 07:15 100");
    EXPECT_EQ(State("TimeProgram Q3", "Week1"), "08:10 50 60");
    EXPECT_EQ(lines.front(), "Tarkistetaan aikaohjelmien yhteensopivuus...");
    EXPECT_EQ(lines.back(), "K\xE4ynnistet\xE4\xE4n laite uudelleen...");
    EXPECT_FALSE(link->IsDeviceTaken());
}

// At 231, one above the limit, the calendar goes through the variables, and a changed mode is
// stored without a restart.
TEST_F(Transfer, WriteAllAtTwoThreeOneUsesTheVariablesAndNeverRestarts) {
    ASSERT_NO_FATAL_FAILURE(Start(Programs("2.3.1")));
    TProgramSet set;
    FileHeader header = Header();
    ASSERT_EQ(Layer().ReadAll(set, header), TRANSFER_DONE);
    set.programs[0].Mode = 612;
    set.programs[0].Changed = 1;
    set.programs[0].ExceptionDates[1] = "26.12";
    ASSERT_EQ(Layer().WriteAll(set, header), TRANSFER_DONE);
    const auto commands = Commands();
    EXPECT_EQ(Count(commands, "POIK.KALENTERI"), 0);
    EXPECT_EQ(Count(commands, "CRES"), 0);
    EXPECT_EQ(State("TimeProgram Q1", "Mode"), "612");
    // Index 1 is the second row in the state file. Only the date is new; time and state are
    // written back as they were read.
    EXPECT_EQ(State("TimeProgram Q1", "Exception2"), "26.12 00:00 253");
}

// The two refusals come from different checks. The state without a word is found only once the
// version is known, the bad time already before the device is reserved. In neither case may a
// write or a text command be added.
TEST_F(Transfer, WritesAreRefusedBeforeAnythingIsSent) {
    ASSERT_NO_FATAL_FAILURE(Start(Programs("2.3.0")));
    TProgramSet set;
    FileHeader header = Header();
    ASSERT_EQ(Layer().ReadAll(set, header), TRANSFER_DONE);
    const size_t before = Writes().size();
    const size_t commandsBefore = Commands().size();

    TProgramSet nro = set;
    nro.programs[1].Type = 3;
    nro.programs[1].ExceptionStates[0] = 25; // "Nro 1": no word in the calendar text
    nro.programs[1].ExceptionDates[0] = "01.01";
    nro.programs[1].ExceptionTimes[0] = "08:00";
    lines.clear();
    EXPECT_EQ(Layer().WriteAll(nro, header), TRANSFER_VALUES_REFUSED);
    ASSERT_FALSE(lines.empty());
    // The reported line must name the program and the state's text, so that the user can find the
    // row.
    EXPECT_NE(lines.back().find("Q3"), std::string::npos) << lines.back();
    EXPECT_NE(lines.back().find("Nro 1"), std::string::npos) << lines.back();

    TProgramSet bad = set;
    bad.programs[0].WeekTimes[3] = "ab:cd";
    lines.clear();
    EXPECT_EQ(Layer().WriteAll(bad, header), TRANSFER_VALUES_REFUSED);
    EXPECT_NE(lines.back().find("Q1"), std::string::npos);

    EXPECT_EQ(Writes().size(), before) << "nothing written";
    EXPECT_EQ(Commands().size(), commandsBefore);
    EXPECT_FALSE(link->IsDeviceTaken());
}

TEST_F(Transfer, OtherProgramsOnTheControllerAreIncompatible) {
    ASSERT_NO_FATAL_FAILURE(Start(Programs("2.4.0")));
    TProgramSet set;
    FileHeader header = Header();
    ASSERT_EQ(Layer().ReadAll(set, header), TRANSFER_DONE);
    TProgramSet other = set;
    // A different type stops the write, and so does a different count below. Each case starts from
    // the set as read, so only one difference is tested at a time.
    other.programs[1].Type = 1;
    EXPECT_EQ(Layer().WriteAll(other, header), TRANSFER_INCOMPATIBLE);
    other = set;
    other.count = 1;
    EXPECT_EQ(Layer().WriteAll(other, header), TRANSFER_INCOMPATIBLE);
    other = set;
    // The name is no part of the comparison, so the write goes through.
    other.programs[1].Name = "another name is fine";
    EXPECT_EQ(Layer().WriteAll(other, header), TRANSFER_DONE);
}

// Nine programs and one extra entry meet an array of nine slots. Parsing stops when the slots are
// full, so the extra Q1 neither overwrites the first program nor has its type asked for.
TEST_F(Transfer, TenNamesInPartsGiveNinePrograms) {
    std::string scenario = "[Device]\r\nFirmware=VX-310 2.4.0\r\n[Controller]\r\n"
                           "DeviceId=VX01\r\nServiceCode=4826\r\nOwnerName=PAR Kaspar Oy\r\n"
                           "[Channel]\r\nExtraNames=Q1 Kymmenes ohjelma=ON\r\n";
    for (int n = 1; n <= 9; ++n)
        scenario += "[TimeProgram Q" + std::to_string(n) + "]\r\nName=Ohjelma " +
                    std::to_string(n) + " jolla on pitk\xE4 nimi\r\nType=2\r\n";
    ASSERT_NO_FATAL_FAILURE(Start(scenario));
    ConnectLayer layer = Layer();
    // ReadAll and WriteAll build the prefix from the header; a step that is called by itself needs
    // it set first.
    layer.setCommandPrefix("VX01 4826");
    std::array<TTimeProgram, kMaxPrograms> programs{};
    EXPECT_EQ(layer.ReadProgramNames(programs), 9);
    EXPECT_EQ(programs[8].Id, "Q9");
    EXPECT_EQ(programs[8].Name, "Ohjelma 9 jolla on pitk\xE4 nimi");
    EXPECT_EQ(programs[4].Type, 2);
    EXPECT_EQ(Count(Commands(), "IARC QV"), 9) << "the tenth entry is not asked for";
    FileHeader header;
    EXPECT_EQ(layer.ReadOwnerAndAddress(header), TRANSFER_DONE);
    // The owner in the scenario is "PAR Kaspar Oy". Only the leading word is removed, and the
    // "par" inside "Kaspar" stays.
    EXPECT_EQ(header.Owner, "Kaspar Oy") << "a leading PAR goes";
}

TEST_F(Transfer, ALateAnswerWaitingBeforeACommandIsDropped) {
    ASSERT_NO_FATAL_FAILURE(Start(Programs("2.4.0")));
    // The address's answer, also marked "PAR", waits when the owner is asked.
    common::MessageFrame late = common::MessageFrame::Make("123456", "VX01 4826 *SYS PAR RD 8");
    // Sent past the layer, so nothing collects its answer. Left in the queue, it could be taken
    // for the owner, since both answers carry the same marker.
    ASSERT_TRUE(link->SendMessage(late, 0));
    ConnectLayer layer = Layer();
    layer.setCommandPrefix("VX01 4826");
    FileHeader header;
    ASSERT_EQ(layer.ReadOwnerAndAddress(header), TRANSFER_DONE);
    EXPECT_EQ(header.Owner, "Kaspar Oy");
    EXPECT_EQ(header.Address, "Katu 1, Tampere");
}

TEST_F(Transfer, AVersionValueShorterThanNineBytesIsNoAnswer) {
    // Variable 1 of address 0 gets four bytes, while ReadVersion needs nine and takes the last of
    // them.
    ASSERT_NO_FATAL_FAILURE(Start(Programs("2.4.0", "[Values]\r\n0.1=hex:00 01 02 03\r\n")));
    TProgramSet set;
    FileHeader header = Header();
    EXPECT_EQ(Layer().ReadAll(set, header), TRANSFER_NO_ANSWER);
    EXPECT_EQ(header.FirmwareVersion, 0) << "nothing made up from stale bytes";
    EXPECT_TRUE(Commands().empty());
}

// The version comes through a variable and not as text, so the silence is met at the first text
// command. The last check shows that the device is released after a failure too.
TEST_F(Transfer, ASilentChannelEndsWithinItsLimit) {
    ASSERT_NO_FATAL_FAILURE(Start(Programs("2.4.0", "[Channel]\r\nSilent=1\r\n")));
    TProgramSet set;
    FileHeader header = Header();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Layer().ReadAll(set, header), TRANSFER_NO_ANSWER);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 20s);
    EXPECT_FALSE(link->IsDeviceTaken());
}

TEST_F(Transfer, ASlaveBehindTheMaster) {
    ASSERT_NO_FATAL_FAILURE(Start("[Device]\r\nAddresses=0 2\r\nFirmware=VX-310 2.4.0\r\n"
                                  "[Values]\r\n2.120=SL02\r\n2.7=5555\r\n"
                                  "[Controller]\r\nDeviceId=VX01\r\nServiceCode=4826\r\n"
                                  "[TimeProgram Q2]\r\nName=Piha\r\nType=1\r\n"
                                  "Week1=05:00 100 7F\r\n"));
    TProgramSet set;
    FileHeader header = Header("5555");
    // The scenario gives address 2 an id and a code of its own, SL02 and 5555. The text commands
    // must carry these and not the ones under [Controller].
    header.DeviceId = "SL02";
    // Address 2 moves the base index to 512, so selections and reads go to the slave's variables.
    // The loop at the end checks that no write went to the master at address 0.
    ConnectLayer layer = Layer(2);
    ASSERT_EQ(layer.ReadAll(set, header), TRANSFER_DONE);
    ASSERT_EQ(set.count, 1);
    EXPECT_EQ(set.programs[0].WeekTimes[0], "05:00");
    for (const Write& w : Writes()) {
        EXPECT_EQ(w.address, 2);
    }
}

} // namespace
