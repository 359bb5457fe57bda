/*
 * Tests the switch rules exhaustively, since five switches give just 32 states, and then with
 * chosen examples for a refresh and for a state read from a file. The exhaustive test derives its
 * expectations from the state before the change and uses Consistent to tell which states keep the
 * rules. The examples spell out the full state expected, so they also pin down what Consistent
 * itself does.
 */
#include "designer/diagram/AccessorySwitches.h"

#include <gtest/gtest.h>

#include <string>

using namespace designer;

namespace {

// Bits 0 to 4 follow the member order: battery backup, field bus, GSM modem, transformer, Modbus
// adapter. 18 is 2 + 16, so the field bus and the adapter are both down, which the rules forbid.
// Such states are tested too.
Accessories StateOf(int bits) {
    return {(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0, (bits & 8) != 0, (bits & 16) != 0};
}

std::string Text(const Accessories& a) {
    return std::string("battery=") + (a.batteryBackup ? "1" : "0") +
           " bus=" + (a.fieldBus ? "1" : "0") + " gsm=" + (a.gsmModem ? "1" : "0") +
           " transformer=" + (a.transformer ? "1" : "0") +
           " modbus=" + (a.modbusAdapter ? "1" : "0");
}

// Returns a reference, so the same function serves to read a switch and to set one in an expected
// state. The transformer is handled after the switch statement, which gives every path a return
// value.
bool& Field(Accessories& a, AccessorySwitch which) {
    switch (which) {
    case AccessorySwitch::BatteryBackup:
        return a.batteryBackup;
    case AccessorySwitch::FieldBus:
        return a.fieldBus;
    case AccessorySwitch::ModbusAdapter:
        return a.modbusAdapter;
    case AccessorySwitch::GsmModem:
        return a.gsmModem;
    case AccessorySwitch::Transformer:
        break;
    }
    return a.transformer;
}

} // namespace

// Every switch set down and up from every one of the 32 states: the switch takes the value
// asked for (the transformer only without battery backup), only its partners change with it, and
// the interlocks hold afterwards whenever they held before.
TEST(AccessorySwitches, EverySwitchFromEveryState) {
    const AccessorySwitch switches[] = {AccessorySwitch::BatteryBackup, AccessorySwitch::FieldBus,
                                        AccessorySwitch::ModbusAdapter, AccessorySwitch::GsmModem,
                                        AccessorySwitch::Transformer};
    for (int bits = 0; bits < 32; ++bits) {
        for (AccessorySwitch which : switches) {
            for (bool down : {false, true}) {
                const Accessories before = StateOf(bits);
                Accessories after = SetAccessorySwitch(before, which, down);
                // Names the starting state and the change in a failure message, which the loop
                // counters alone wouldn't make readable.
                const std::string where = Text(before) + " switch " +
                                          std::to_string(static_cast<int>(which)) +
                                          (down ? " down" : " up");
                // The one change that is ignored: with battery backup the state must come back
                // untouched, whichever way the transformer is set.
                if (which == AccessorySwitch::Transformer && before.batteryBackup) {
                    EXPECT_EQ(after, before) << where;
                } else {
                    EXPECT_EQ(Field(after, which), down) << where;
                }
                if (down && which == AccessorySwitch::BatteryBackup) {
                    EXPECT_TRUE(after.transformer) << where;
                }
                if (down && which == AccessorySwitch::ModbusAdapter) {
                    EXPECT_FALSE(after.gsmModem || after.fieldBus) << where;
                }
                if (down &&
                    (which == AccessorySwitch::GsmModem || which == AccessorySwitch::FieldBus)) {
                    EXPECT_FALSE(after.modbusAdapter) << where;
                }
                // Raising a switch pulls nothing along.
                if (!down) {
                    Accessories expected = before;
                    if (!(which == AccessorySwitch::Transformer && before.batteryBackup))
                        Field(expected, which) = false;
                    // Compares the whole state, so a partner that moved by mistake would show up
                    // as well.
                    EXPECT_EQ(after, expected) << where;
                }
                // A consistent state stays consistent.
                if (Consistent(before) == before) {
                    EXPECT_EQ(Consistent(after), after) << where;
                }
            }
        }
    }
}

TEST(AccessorySwitches, TheConnectionRoleOnARefresh) {
    struct Case {
        const char* name;
        Accessories before;
        bool vxnet, master;
        Accessories after;
    };
    // The default state has the field bus and the transformer down, as the result of the fifth
    // case shows.
    const Accessories design{};
    const Case cases[] = {
        {"VXnet: adapter down, bus and modem up",
         design,
         true,
         false,
         {false, false, false, true, true}},
        {"VXnet wins over master", design, true, true, {false, false, false, true, true}},
        {"master: modem down, adapter raised",
         {false, false, false, true, true},
         false,
         true,
         {false, false, true, true, false}},
        {"neither: modem up, an adapter pressed before stays",
         {false, false, false, true, true},
         false,
         false,
         {false, false, false, true, true}},
        {"neither from the design state", design, false, false, {false, true, false, true, false}},
        {"battery and transformer are not touched",
         {true, true, true, true, false},
         true,
         false,
         {true, false, false, true, true}},
    };
    // The last case starts with all but the adapter down. VXnet presses the adapter, which raises
    // the bus and the modem, and leaves battery backup and transformer as they were.
    for (const Case& c : cases)
        EXPECT_EQ(ApplyConnectionRole(c.before, c.vxnet, c.master), c.after)
            << c.name << ": " << Text(ApplyConnectionRole(c.before, c.vxnet, c.master));
}

TEST(AccessorySwitches, AFilesStateIsMadeConsistent) {
    // Battery backup with the transformer up, and an adapter with the modem and bus down.
    EXPECT_EQ(Consistent({true, true, false, false, false}),
              Accessories({true, true, false, true, false}));
    // The adapter is down together with the bus and the modem, and it is the adapter that stays.
    EXPECT_EQ(Consistent({false, true, true, true, true}),
              Accessories({false, false, false, true, true}));
    // The default state must pass unchanged, or a new diagram would differ from the same one read
    // back.
    EXPECT_EQ(Consistent(Accessories{}), Accessories{});
}
