/*
 * Checks the start values, array sizes, slot searches, code lookups and point access of the
 * tables. Each test builds its own instance or calls static lookups, so no state passes between
 * tests and their order is free. Expected sizes and codes are written as literals rather than
 * taken from the class constants, so that a changed constant shows up as a failure. Many cases sit
 * on both sides of a limit, where an off-by-one error would appear.
 */
#include "designer/model/Tables.h"

#include "designer/model/TestPrinting.h"

#include <gtest/gtest.h>

namespace {

// Decodes a literal as UTF-8, so that texts with letters such as ä are compared as characters and
// not as bytes.
QString u(const char* text) {
    return QString::fromUtf8(text);
}

TEST(Tables, NewTablesAreEmptyWithSeededBusAndSwitchEntries) {
    Tables t;
    EXPECT_EQ(t.UsedBusDeviceCount(), 0);
    EXPECT_TRUE(t.HasFreeTimeProgram());
    EXPECT_EQ(t.FirstFreeTimeProgram(), 1);
    EXPECT_EQ(t.busdevice[5].name, "???");
    EXPECT_EQ(t.busdevice[255].name, "???");
    EXPECT_TRUE(t.busdevice[0].name.isEmpty());
    EXPECT_EQ(t.busdevice[0].deviceId, "Kaikki laitteet (broadcast)");
    EXPECT_EQ(Tables::DeviceTypeText(0), u("Yhteislähetys (broadcast)"));
    for (const auto& m : t.measure) {
        EXPECT_TRUE(m.name.isEmpty() && m.position.isEmpty() && m.usage == 0);
    }
    for (const auto& x : t.bict) {
        EXPECT_TRUE(x.isFree() && x.switchIndex == 0);
    }
    // Eight values for a block of seven: the last one belongs to address 1 and shows that 71, 73
    // and 65 do not start over there.
    const int expectedCodes[] = {71, 73, 65, 41, 41, 41, 41, 41};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(t.switchbict[i].fCode, expectedCodes[i]) << i;
    }
    EXPECT_EQ(t.switchbict[7].fCode, 41); // first entry of address 1
    EXPECT_EQ(t.switchbict[0].nvIndex, 56);
    EXPECT_EQ(t.switchbict[6].nvIndex, 62);
    EXPECT_EQ(t.switchbict[7].nvIndex, 56);
    // 223 % 7 is 6, so the last entry ends its block with 62, just as entry 6 does.
    EXPECT_EQ(t.switchbict[223].nvIndex, 56 + 223 % 7);
    EXPECT_EQ(t.switchbict[223].invert, 0);
}

// The configuration file walks these arrays in order, so a size is part of its layout and not a
// free choice.
TEST(Tables, ArraysHaveTheirBindingSizes) {
    Tables t;
    EXPECT_EQ(t.measure.size(), 228u);
    EXPECT_EQ(t.ysignal.size(), 160u);
    EXPECT_EQ(t.relay.size(), 185u);
    EXPECT_EQ(t.opoint.size(), 15u);
    EXPECT_EQ(t.b.size(), 247u);
    EXPECT_EQ(t.c.size(), 40u);
    EXPECT_EQ(t.timeprogram.size(), 9u);
    EXPECT_EQ(t.led.size(), 8u);
    EXPECT_EQ(t.busdevice.size(), 256u);
    EXPECT_EQ(t.bict.size(), 20u);
    EXPECT_EQ(t.switchbict.size(), 224u);
}

TEST(Tables, FirstFreeTimeProgram) {
    Tables t;
    // Programs 1 to 3 are taken, so the answer is the 1-based number 4, found at index 3.
    for (int i = 0; i < 3; ++i) {
        t.timeprogram[i].usage = 1;
    }
    EXPECT_EQ(t.FirstFreeTimeProgram(), 4);
    for (auto& q : t.timeprogram) {
        // A usage of 2 counts as taken just as 1 does; only 0 means free.
        q.usage = 2;
    }
    EXPECT_EQ(t.FirstFreeTimeProgram(), 0);
    EXPECT_FALSE(t.HasFreeTimeProgram());
}

// Uses both ends of the address range, so a count that skipped address 0 or stopped before 255
// would fail.
TEST(Tables, UsedBusDeviceCountCountsEveryTypedEntry) {
    Tables t;
    t.busdevice[0].deviceType = 6;
    t.busdevice[1].deviceType = 2;
    t.busdevice[255].deviceType = 6;
    EXPECT_EQ(t.UsedBusDeviceCount(), 3);
}

TEST(Tables, AddBictFillsSlotsInOrderAndReusesFreedOnes) {
    Tables t;
    // Source addresses begin at 1, so no transfer stored here could be mistaken for a free slot.
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(t.AddBict({i + 1, 2, 3, 4, i}));
        EXPECT_EQ(t.bict[i].sourceAddress, i + 1);
    }
    // All 20 slots are full; the loop below confirms that the refused transfer did not overwrite
    // one of them.
    EXPECT_FALSE(t.AddBict({99, 1, 1, 1, 0}));
    for (const auto& x : t.bict) {
        EXPECT_NE(x.sourceAddress, 99);
    }
    // A freed slot counts as free even with a switch index left in it.
    t.bict[5] = {0, 0, 0, 0, 7};
    // Slots 5 and 9 are now both free. The lower index must win, and slot 9 must stay untouched.
    t.bict[9] = {0, 0, 0, 0, 0};
    ASSERT_TRUE(t.AddBict({50, 51, 52, 53, 54}));
    EXPECT_EQ(t.bict[5], (Tables::BICT{50, 51, 52, 53, 54}));
    EXPECT_TRUE(t.bict[9].isFree());
}

TEST(Tables, DeviceTypes) {
    struct Case {
        int type;
        const char* text;
    };
    const Case cases[] = {{2, "VX-221"}, {3, "VX-222"}, {4, "VX-223"},
                          {5, "VX-115"}, {6, "VX-310"}, {7, "VX-20"}};
    for (const Case& c : cases) {
        EXPECT_EQ(Tables::DeviceTypeText(c.type), c.text);
        EXPECT_EQ(Tables::DeviceTypeFromText(c.text), c.type);
    }
    EXPECT_EQ(Tables::DeviceTypeFromText("vx-310"), 6);
    EXPECT_EQ(Tables::DeviceTypeFromText("Vx-310"), 6);
    EXPECT_EQ(Tables::DeviceTypeFromText("VX-310 "), 0);
    EXPECT_EQ(Tables::DeviceTypeFromText(u("Yhteislähetys (broadcast)")), 0);
    // Types 1 and 8 lie just outside the known range 2 to 7, so they fall back to the broadcast
    // text.
    EXPECT_EQ(Tables::DeviceTypeText(1), u("Yhteislähetys (broadcast)"));
    EXPECT_EQ(Tables::DeviceTypeText(8), u("Yhteislähetys (broadcast)"));
}

TEST(Tables, CapabilityMaskOfInputs) {
    // Indexed by input number; 0 and 10 are the neighbours of the valid range 1 to 9 and expect 0.
    const int expected[] = {0, 7, 7, 7, 7, 21, 13, 13, 13, 32, 0};
    for (int input = 0; input <= 10; ++input) {
        EXPECT_EQ(Tables::MapTypeCode(input), expected[input]) << input;
    }
    EXPECT_EQ(Tables::MapTypeCode(-1), 0);
}

TEST(Tables, InputFunctionRule) {
    struct Case {
        int code;
        int input;
        bool allowed;
    };
    // Code 25 is in no rule: input 10 passes as non-physical, input 3 does not. Codes 48 and 84
    // come just after listed ranges. Codes 28 and 23 pass on 0 and -3 because their rule has no
    // lower bound.
    const Case cases[] = {
        {4, 5, true},   {4, 6, false},  {66, 9, true},  {66, 8, false}, {1, 9, false},
        {1, 5, true},   {1, 8, true},   {1, 4, false},  {25, 10, true}, {25, 3, false},
        {2, 1, true},   {10, 8, true},  {19, 9, false}, {5, 6, true},   {5, 5, false},
        {20, 4, true},  {28, 5, false}, {28, 0, true},  {23, -3, true}, {29, 8, true},
        {29, 9, false}, {41, 1, true},  {47, 8, true},  {48, 1, false}, {83, 8, true},
        {84, 8, false}, {3, 0, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Tables::IsInputFunctionAllowed(c.code, c.input), c.allowed)
            << c.code << " on " << c.input;
    }
}

TEST(Tables, FunctionTextsAndDefaults) {
    EXPECT_EQ(Tables::InputFunctionText(1), u("Lämpötilan NTC-mittaus"));
    EXPECT_EQ(Tables::InputFunctionText(83), "Pulssilaskuri");
    // Code 6 falls in a gap between listed codes, so the default text is expected.
    EXPECT_EQ(Tables::InputFunctionText(6), "Point M");
    EXPECT_EQ(Tables::BusInputFunctionText(61), u("Hälytyksen kuittauspainike"));
    EXPECT_EQ(Tables::ProgramPointFunctionText(1), u("Ohj.piste Lämpötilan NTC-mittaus"));
    EXPECT_EQ(Tables::ProgramPointFunctionText(99), "Ohj.piste Point M");
    EXPECT_EQ(Tables::RelayFunctionText(30), "Erillispoisto-ohjaus");
    EXPECT_EQ(Tables::RelayFunctionText(31), "Erillispoisto-ohjaus");
    EXPECT_EQ(Tables::RelayFunctionText(29), "Releohjaus, asetusarvon alapuolella");
    EXPECT_EQ(Tables::RelayFunctionText(2), "Point R");
    EXPECT_EQ(Tables::OutputFunctionText(29), u("PWM-lähtö"));
    EXPECT_EQ(Tables::OutputFunctionText(2), "Point Y");
    EXPECT_EQ(Tables::TimeProgramFunctionText(3), u("Hälytysaika"));
    EXPECT_EQ(Tables::TimeProgramFunctionText(4), "Point Q");
    EXPECT_EQ(Tables::AlarmFunctionText(9), "Poikkeamahälytys");
    EXPECT_EQ(Tables::AlarmFunctionText(0), "Point A");
    EXPECT_EQ(Tables::CalcBlockFunctionText(75), u("Sysäysrele"));
    EXPECT_EQ(Tables::CalcBlockFunctionText(7), "Point C");
    EXPECT_TRUE(Tables::IsCalcBlockCode(40));
    EXPECT_FALSE(Tables::IsCalcBlockCode(7));
}

TEST(Tables, PointLookupChecksTheBounds) {
    Tables t;
    struct Case {
        char kind;
        int size;
        bool hasPosition;
    };
    const Case cases[] = {{'M', 228, true},  {'Y', 160, true}, {'R', 185, true}, {'O', 15, false},
                          {'B', 247, false}, {'C', 40, false}, {'Q', 9, false},  {'D', 8, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(Tables::pointCount(QChar(c.kind)), c.size);
        EXPECT_FALSE(t.point(QChar(c.kind), 0)) << c.kind;
        EXPECT_FALSE(t.point(QChar(c.kind), c.size + 1)) << c.kind;
        Tables::PointRef last = t.point(QChar(c.kind), c.size);
        // Stops the test on an empty reference, since the lines below write through its pointers.
        ASSERT_TRUE(last) << c.kind;
        EXPECT_EQ(last.position != nullptr, c.hasPosition);
        *last.name = "x";
        *last.usage = 5;
    }
    // Reads the arrays directly to show that the writes reached the tables themselves: M228 is
    // index 227, D8 is index 7 and C40 is index 39.
    EXPECT_EQ(t.measure[227].name, "x");
    EXPECT_EQ(t.led[7].usage, 5);
    EXPECT_EQ(t.c[39].usage, 5);
    // Kind 'A' has function texts but no array, so even number 1 gives an empty reference.
    EXPECT_FALSE(t.point(QChar('A'), 1));
    EXPECT_EQ(Tables::pointCount(QChar('A')), 0);
}

} // namespace
