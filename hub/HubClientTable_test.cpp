/*
 * Drives the client table as clients and the timer would: reads and writes by item number, with
 * sweeps run between them. No clock is involved, since the helper calls Tick until a sweep has
 * run, so the place of a write between two sweeps decides the window it counts for. Each test
 * starts from a fresh table, and the sweep tests pair it with a fresh LivenessSweep, because the
 * previous marks live in the sweep and not in the table.
 */
#include "hub/HubClientTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace hub;
using namespace std::string_literals;

namespace {

// Reading changes state for some items: CLIENT_ID takes a slot and the flag items clear their
// flag, so each call counts.
std::string Read(HubClientTable& table, int item) {
    std::string data;
    ReadHubData(table, item, data);
    return data;
}

// Registers n clients; their ids in order.
std::vector<std::string> RegisterClients(HubClientTable& table, int n) {
    std::vector<std::string> ids;
    for (int i = 0; i < n; ++i) {
        ids.push_back(Read(table, CLIENT_ID));
    }
    return ids;
}

// Runs the timer until the next sweep has run; whether it asked a hidden hub to close.
bool RunToSweep(LivenessSweep& sweep, HubClientTable& table, bool hidden = false) {
    // The loop makes 20 ticks that must answer false; the 21st, after it, runs the sweep and gives
    // the result.
    for (int tick = 1; tick < LivenessSweep::kTicksPerSweep; ++tick) {
        EXPECT_FALSE(sweep.Tick(table, hidden)) << "no sweep before the 21st tick";
    }
    return sweep.Tick(table, hidden);
}

// Counts the slots themselves, so a test can check them apart from ClientCount.
int Registered(const HubClientTable& table) {
    int n = 0;
    for (uint8_t r : table.Registered) {
        n += r;
    }
    return n;
}

} // namespace

TEST(HubClientTable, RegistrationAnswersIdsInSlotOrderThenFull) {
    HubClientTable table;
    std::vector<std::string> ids = RegisterClients(table, kClientSlots);
    EXPECT_EQ(ids[0], "ID01");
    EXPECT_EQ(ids[8], "ID09");
    EXPECT_EQ(ids[9], "ID10");
    EXPECT_EQ(ids[31], "ID32");
    EXPECT_EQ(table.ClientCount, 32);

    // All 32 slots are taken, so the 33rd request gets no id and the count stays.
    std::string full = Read(table, CLIENT_ID);
    EXPECT_EQ(full, "full\0"s);
    EXPECT_EQ(full.size(), 5u);
    EXPECT_EQ(table.ClientCount, 32);
}

TEST(HubClientTable, ClientsItemAnswersTheCountAsBareDigits) {
    HubClientTable table;
    EXPECT_EQ(Read(table, CLIENTS), "0");
    RegisterClients(table, 12);
    EXPECT_EQ(Read(table, CLIENTS), "12");
}

TEST(HubClientTable, LivenessTextsMarkOnlyTheSlotTheyName) {
    struct Case {
        const char* text;
        int markedSlot; // 0: none
    };
    // The number may be one or two digits but must follow "id" directly. "Alive  ID05" fails on
    // its second blank, and 0 and 33 fall just outside the slots 1 to 32.
    const Case cases[] = {
        {"Alive ID05", 5}, {"ALIVE ID05", 5}, {"alive id5", 5},   {"Alive ID32", 32},
        {"alive id 5", 0}, {"alive id00", 0}, {"alive id33", 0},  {"Alive ID", 0},
        {"Alive ID-5", 0}, {"Hello ID05", 0}, {"Alive  ID05", 0},
    };
    for (const Case& c : cases) {
        HubClientTable table;
        LivenessSweep sweep;
        RegisterClients(table, kClientSlots);
        // Registration itself marks each slot, so without this sweep a mark could not be traced to
        // the text.
        RunToSweep(sweep, table); // clears every mark
        EXPECT_TRUE(WriteHubData(table, CLIENTS, c.text));
        for (int slot = 1; slot <= kClientSlots; ++slot) {
            EXPECT_EQ(table.Alive[slot - 1], slot == c.markedSlot ? 1 : 0)
                << c.text << " slot " << slot;
        }
        EXPECT_EQ(table.ClientCount, 32) << c.text;
    }
}

TEST(HubClientTable, TextIsTakenUpToItsFirstZeroByte) {
    HubClientTable table;
    LivenessSweep sweep;
    RegisterClients(table, 3);
    RunToSweep(sweep, table);
    // The literal is split because "\03" would be read as a single octal escape. The s suffix
    // keeps what follows the zero byte; the table should see "Alive ID0", which names no slot.
    WriteHubData(table, CLIENTS,
                 "Alive ID0\0"
                 "3"s);
    EXPECT_EQ(table.Alive[2], 0) << "the digit after the zero byte is not part of the text";
    WriteHubData(table, CLIENTS,
                 "Alive ID03\0"
                 "9"s);
    EXPECT_EQ(table.Alive[2], 1);
}

TEST(HubClientTable, LogoffFreesARegisteredSlotOnce) {
    HubClientTable table;
    RegisterClients(table, 4);
    EXPECT_TRUE(WriteHubData(table, CLIENTS, "Logoff ID03"));
    EXPECT_EQ(table.ClientCount, 3);
    EXPECT_EQ(table.Registered[2], 0);
    EXPECT_EQ(table.Alive[2], 0);

    // Slot 3 is free by now, so this logoff is ignored and the count is not lowered from 3 to 2.
    WriteHubData(table, CLIENTS, "Logoff ID03");
    EXPECT_EQ(table.ClientCount, 3) << "a second logoff of the same slot changes nothing";
    WriteHubData(table, CLIENTS, "logoff id09");
    EXPECT_EQ(table.ClientCount, 3) << "a logoff of a slot never registered changes nothing";
    WriteHubData(table, CLIENTS, "Logoff ID33");
    EXPECT_EQ(table.ClientCount, 3);
}

TEST(HubClientTable, LogoffWithNoClientsLeavesTheCountAtZero) {
    HubClientTable table;
    WriteHubData(table, CLIENTS, "Logoff ID01");
    EXPECT_EQ(table.ClientCount, 0);
}

TEST(HubClientTable, SweepAfterALogoffDoesNotCountTheSlotOutAgain) {
    HubClientTable table;
    LivenessSweep sweep;
    RegisterClients(table, 2);
    RunToSweep(sweep, table); // both were marked in this window
    // Only client 2 speaks in the second window. Slot 1 then has an earlier mark and no new one,
    // which is the pattern a sweep frees, but it is no longer registered.
    WriteHubData(table, CLIENTS, "Alive ID02");
    WriteHubData(table, CLIENTS, "Logoff ID01");
    EXPECT_EQ(table.ClientCount, 1);
    RunToSweep(sweep, table);
    EXPECT_EQ(table.ClientCount, 1) << "client 2 is still registered and alive";
    EXPECT_EQ(table.Registered[1], 1);
}

// The first sweep finds the mark from registration and moves it to the previous marks. The second
// finds no new mark and frees the slot, 42 ticks after registering.
TEST(HubClientTable, SilentClientIsCountedOutAtTheSecondSweepAfterRegistering) {
    HubClientTable table;
    LivenessSweep sweep;
    RegisterClients(table, 1);
    RunToSweep(sweep, table);
    EXPECT_EQ(table.ClientCount, 1) << "the first sweep sees the registration's mark";
    RunToSweep(sweep, table);
    EXPECT_EQ(table.ClientCount, 0);
    EXPECT_EQ(Registered(table), 0);
}

TEST(HubClientTable, ClientSendingLivenessEveryWindowStaysCounted) {
    HubClientTable table;
    LivenessSweep sweep;
    RegisterClients(table, 2);
    for (int window = 0; window < 5; ++window) {
        RunToSweep(sweep, table);
        // Written after the sweep, the text marks the window that the next sweep judges. Client 2
        // never writes and is freed in the second round.
        WriteHubData(table, CLIENTS, "Alive ID01");
    }
    EXPECT_EQ(table.ClientCount, 1) << "client 1 stays, silent client 2 is counted out";
    EXPECT_EQ(table.Registered[0], 1);
    EXPECT_EQ(table.Registered[1], 0);
}

// After a sweep both marks are 0 although the clients are still there. A free slot is therefore
// told by Registered, and the new client gets slot 3.
TEST(HubClientTable, RegistrationAfterASweepNeverTakesALiveClientsSlot) {
    HubClientTable table;
    LivenessSweep sweep;
    RegisterClients(table, 2);
    RunToSweep(sweep, table); // marks cleared, both clients alive and registered
    EXPECT_EQ(Read(table, CLIENT_ID), "ID03");
    EXPECT_EQ(table.ClientCount, 3);
}

TEST(HubClientTable, CountedOutClientThatSpeaksAgainTakesItsSlotBack) {
    HubClientTable table;
    LivenessSweep sweep;
    RegisterClients(table, 1);
    RunToSweep(sweep, table);
    // The second sweep without a sign of life frees slot 1, so the alive text that follows has to
    // register it again.
    RunToSweep(sweep, table);
    ASSERT_EQ(table.ClientCount, 0);
    WriteHubData(table, CLIENTS, "Alive ID01");
    EXPECT_EQ(table.ClientCount, 1);
    EXPECT_EQ(Read(table, CLIENT_ID), "ID02") << "ID01 is in use again";
}

TEST(HubClientTable, HiddenHubClosesAtTheSweepThatCountsTheLastClientOut) {
    HubClientTable table;
    LivenessSweep sweep;
    RegisterClients(table, 1);
    // The first sweep frees nobody, so the hub stays. The second frees the last slot, which meets
    // both conditions: a slot was freed and the count is 0.
    EXPECT_FALSE(RunToSweep(sweep, table, true));
    EXPECT_TRUE(RunToSweep(sweep, table, true));
}

TEST(HubClientTable, HiddenHubClosesAtTheFirstSweepAfterTheLastLogoff) {
    HubClientTable table;
    LivenessSweep sweep;
    RegisterClients(table, 2);
    WriteHubData(table, CLIENTS, "Logoff ID01");
    WriteHubData(table, CLIENTS, "Logoff ID02");
    // The sweep itself frees nothing here, as both slots are already free; the answer rests on the
    // flag that the logoffs left.
    EXPECT_TRUE(RunToSweep(sweep, table, true)) << "registered and logged off in one window";
}

TEST(HubClientTable, HiddenHubStaysWhileAnotherClientIsRegistered) {
    HubClientTable table;
    LivenessSweep sweep;
    RegisterClients(table, 2);
    WriteHubData(table, CLIENTS, "Logoff ID01");
    // A slot was freed in this window, but the count is 1. In the next window the count is still 1
    // and nothing is freed.
    EXPECT_FALSE(RunToSweep(sweep, table, true));
    WriteHubData(table, CLIENTS, "Alive ID02");
    EXPECT_FALSE(RunToSweep(sweep, table, true));
    EXPECT_EQ(table.ClientCount, 1);
}

TEST(HubClientTable, OnlyAHiddenHubThatHadClientsIsAskedToClose) {
    HubClientTable table;
    LivenessSweep sweep;
    // The count is 0 from the start, so a count of 0 alone must not close the hub: a program that
    // has just started would close before its first client came.
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(RunToSweep(sweep, table, true)) << "no client ever registered";
    }
    RegisterClients(table, 1);
    WriteHubData(table, CLIENTS, "Logoff ID01");
    EXPECT_FALSE(RunToSweep(sweep, table, false)) << "a shown hub is never asked to close";
}

TEST(HubClientTable, FlagsAreReportedOnce) {
    HubClientTable table;
    EXPECT_EQ(Read(table, DEVICE_TAKEN), "false\0"s);
    EXPECT_TRUE(WriteHubData(table, DEVICE_TAKEN, "anything"));
    EXPECT_EQ(Read(table, DEVICE_TAKEN), "true\0"s);
    EXPECT_EQ(Read(table, DEVICE_TAKEN), "false\0"s);

    // The flag is set directly because clients can read this item but not write it, as the refused
    // write below shows.
    table.MessageWaiting = 1;
    EXPECT_EQ(Read(table, MESSAGE_WAITING), "true\0"s);
    EXPECT_EQ(Read(table, MESSAGE_WAITING), "false\0"s);
    EXPECT_FALSE(WriteHubData(table, MESSAGE_WAITING, "true"));
    EXPECT_EQ(table.MessageWaiting, 0);
}

TEST(HubClientTable, ComNumberWritesBelowOneAreIgnoredAndNotSaved) {
    struct Case {
        const char* text;
        int expected;
        bool saved;
    };
    const Case cases[] = {
        {"3", 3, true},   {"12", 12, true}, {"COM3", 7, false}, {"0", 7, false},
        {"-1", 7, false}, {"", 7, false},   {" 3", 7, false},   {"99999999999", 7, false},
    };
    for (const Case& c : cases) {
        HubClientTable table;
        // Starting from 7 shows that a refused text leaves the old number in place. The write is
        // still answered with true, since the item itself is known.
        table.ComNumber = 7;
        std::vector<int> saved;
        table.SaveComNumber = [&saved](int n) { saved.push_back(n); };
        EXPECT_TRUE(WriteHubData(table, COM_PORT, c.text));
        EXPECT_EQ(table.ComNumber, c.expected) << c.text;
        EXPECT_EQ(Read(table, COM_PORT), std::to_string(c.expected)) << c.text;
        EXPECT_EQ(saved, c.saved ? std::vector<int>{c.expected} : std::vector<int>{}) << c.text;
    }
}

TEST(HubClientTable, ItemsOutsideTheTableAnswerNothing) {
    HubClientTable table;
    for (int item : {0, 3, 4, 8, 255, 0xFFFF}) {
        // The text put in beforehand shows that a refused read empties the data and does not just
        // leave it alone.
        std::string data = "x";
        EXPECT_FALSE(ReadHubData(table, item, data)) << item;
        EXPECT_TRUE(data.empty()) << item;
        EXPECT_FALSE(WriteHubData(table, item, "Alive ID01")) << item;
    }
    EXPECT_FALSE(WriteHubData(table, CLIENT_ID, "x"));
    EXPECT_EQ(table.ClientCount, 0) << "writing item 2 registers nobody";
}

TEST(HubClientTable, ParseDecimalTakesOnlyPlainDigits) {
    struct Case {
        const char* text;
        int value;
    };
    // 2147483647 is the largest int and passes; one more gives -1 instead of wrapping. Leading
    // zeros are accepted, signs and blanks are not.
    const Case cases[] = {
        {"0", 0},           {"7", 7},   {"007", 7}, {"2147483647", 2147483647},
        {"2147483648", -1}, {"", -1},   {"+1", -1}, {"-1", -1},
        {" 1", -1},         {"1 ", -1}, {"1a", -1}, {"x", -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParseDecimal(c.text), c.value) << '"' << c.text << '"';
    }
}
