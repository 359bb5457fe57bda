/*
 * Checks the data rules of a time program apart from any window or connection: how times and dates
 * are packed into codes, which states and modes a program type offers, what a new set holds and
 * when a program counts as changed. The codec cases run in both directions, so a code must survive
 * the trip to text and back. The last test follows a set through KeepAsOnDevice, the step that
 * gives later comparisons something to compare with.
 */
#include "scheduler/TimeProgram.h"

#include <gtest/gtest.h>

using namespace scheduler;

namespace {

// The high byte is the number before the separator and the low byte the one after it: 0x173B is
// 0x17 = 23 and 0x3B = 59, so "23:59" as a time and "23.59" as a date. The codecs check no range,
// which is why "31:12" passes as a time.
TEST(TimeProgram, CodecsBothWays) {
    struct Case {
        int32_t code;
        const char* time;
        const char* date;
    };
    const Case cases[] = {
        {0x173B, "23:59", "23.59"}, {0x1F0C, "31:12", "31.12"}, {0x0630, "06:48", "06.48"},
        {0x061E, "06:30", "06.30"}, {0x0000, "00:00", "00.00"}, {0x0C18, "12:24", "12.24"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TimeCodeToText(c.code), c.time);
        EXPECT_EQ(DateCodeToText(c.code), c.date);
        EXPECT_EQ(TimeTextToCode(c.time), c.code) << c.time;
        EXPECT_EQ(DateTextToCode(c.date), c.code) << c.date;
    }
    EXPECT_EQ(TimeCodeToText(0xFFFF), "55:55") << "only the last two digits of 255";
    EXPECT_EQ(DateCodeToText(0xFFFF), "55.55");
    EXPECT_EQ(TimeTextToCode("23:59"), 0x173B);
    EXPECT_EQ(DateTextToCode("31.12"), 0x1F0C);
    EXPECT_EQ(DateTextToCode("24.12"), 0x180C);
    EXPECT_EQ(TimeTextToCode(""), 0) << "a new record's empty time";
}

// The position in the table is the order in which states are offered, so moving an entry changes
// the lists below. Codes 51 and 101 stand for Nro 2 and Nro 3 because 50 and 100 are already PUOLI
// and ON.
TEST(TimeProgram, StatesInTheirOrderAndWhereTheyAreOffered) {
    ASSERT_EQ(StateTable.size(), 20u);
    EXPECT_STREQ(StateTable[0].Text, "--");
    EXPECT_EQ(StateTable[14].Code, 51) << "Nro 2";
    EXPECT_EQ(StateTable[15].Code, 101) << "Nro 3";
    auto texts = [](const std::vector<StateEntry>& states) {
        std::string out;
        for (const StateEntry& s : states)
            out += std::string(out.empty() ? "" : " ") + s.Text;
        return out;
    };
    EXPECT_EQ(texts(StatesOffered(kThreeStateProgram, kWeekList)), "-- OFF PUOLI ON");
    EXPECT_EQ(texts(StatesOffered(kTwoStateProgram, kSpecialList)), "-- OFF ON");
    EXPECT_EQ(texts(StatesOffered(7, kWeekList)), "-- OFF PUOLI ON") << "as type 2";
    EXPECT_EQ(texts(StatesOffered(kTwoStateProgram, kExceptionList)),
              "-- OFF ON MA TI KE TO PE LA SU EP AUTO");
    EXPECT_EQ(texts(StatesOffered(kAlarmProgram, kWeekList)),
              "-- Nro 1 Nro 2 Nro 3 Nro 1 ja 2 Nro 1 ja 3 Nro 2 ja 3 Nro 1,2 ja 3");
    // The count is the eight entries of the alarm program's weekly list plus the seven weekdays,
    // EP and AUTO: 8 + 9 = 17.
    EXPECT_EQ(StatesOffered(kAlarmProgram, kExceptionList).size(), 17u);
}

// Code 3 reads "Auto" here, while the report's function of the same name gives an empty text for
// it. A code without a text gives a result that tests as false, not an empty string.
TEST(TimeProgram, ModesAndTheirTexts) {
    EXPECT_EQ(ModesOffered(kThreeStateProgram).size(), 7u);
    EXPECT_EQ(ModesOffered(kTwoStateProgram).size(), 5u);
    EXPECT_TRUE(ModesOffered(kAlarmProgram).empty());
    EXPECT_EQ(ModeText(3), "Auto");
    EXPECT_EQ(ModeText(306), "Ajastin PUOLI");
    EXPECT_EQ(ModeText(612), "Jatkuva ON");
    EXPECT_FALSE(ModeText(300));
    EXPECT_EQ(StateText(175), "Nro 1,2 ja 3");
    EXPECT_FALSE(StateText(7));
}

// The set goes back to a freshly constructed one, count included. In the header the firmware
// version survives, while the owner, the address and the master flag are overwritten.
TEST(TimeProgram, DefaultsOfANewSet) {
    TProgramSet set;
    set.count = 2;
    set.programs[1].Name = "x";
    FileHeader header;
    header.FirmwareVersion = 231;
    header.Master = 0;
    header.BusAddress = 4;
    header.Owner = "old";
    SetDefaults(set, header);
    EXPECT_EQ(set, TProgramSet{});
    EXPECT_EQ(header.DeviceId, "VX01");
    EXPECT_EQ(header.ServiceCode, "4826");
    EXPECT_EQ(header.Master, 1);
    EXPECT_EQ(header.BusAddress, 0);
    EXPECT_TRUE(header.Owner.empty());
    EXPECT_EQ(header.FirmwareVersion, 231) << "kept";
}

// The identifier must be exactly a capital Q and one digit from 1 to 9; "Q10" is refused as a
// whole, not read as 1.
TEST(TimeProgram, OnlyQ1ToQ9HaveANumber) {
    for (const char* id : {"Q0", "Qx", "Q10", "q1", "", "Q"}) {
        TTimeProgram p;
        p.Id = id;
        EXPECT_FALSE(p.Number()) << id;
    }
    TTimeProgram p;
    p.Id = "Q9";
    EXPECT_EQ(p.Number(), 9);
}

// An empty OnDevice means that the controller's values are unknown, and such a program counts as
// changed. KeepAsOnDevice stores the mode and the timer as the new reference and clears Changed,
// but just for the programs within count; after that a difference in either value is enough.
TEST(TimeProgram, ModeAndTimerChangedAgainstWhatTheControllerHolds) {
    TProgramSet set;
    set.count = 2;
    for (TTimeProgram& p : set.programs) {
        p.Mode = 356;
        p.TimerMinutes = 90;
        p.Changed = 1;
    }
    EXPECT_TRUE(set.programs[0].ModeOrTimerChanged()) << "not known: a new set or a file";
    KeepAsOnDevice(set);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(set.programs[i].OnDevice, (ModeAndTimer{356, 90}));
        EXPECT_EQ(set.programs[i].Changed, 0);
        EXPECT_FALSE(set.programs[i].ModeOrTimerChanged());
    }
    EXPECT_FALSE(set.programs[2].OnDevice) << "past count";
    set.programs[0].TimerMinutes = 91;
    EXPECT_TRUE(set.programs[0].ModeOrTimerChanged());
    set.programs[1].Mode = 612;
    EXPECT_TRUE(set.programs[1].ModeOrTimerChanged());
}

} // namespace
