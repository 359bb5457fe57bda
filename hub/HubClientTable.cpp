/*
 * Answers the clients' reads and writes on the shared table and frees the slots of clients that
 * fall silent. A client registers by reading its id, then writes alive texts that mark its slot,
 * and a logoff text frees the slot. Each sweep compares the marks of two windows, so one silent
 * window after a marked one ends a registration. Code that changes a registration recounts
 * ClientCount from the slots, which keeps the two in step.
 */
#include "hub/HubClientTable.h"

#include <algorithm>
#include <cctype>
#include <climits>

namespace hub {

namespace {

void Recount(HubClientTable& table) {
    table.ClientCount =
        static_cast<int>(std::count(table.Registered.begin(), table.Registered.end(), 1));
}

// The slot number written after "alive id" or "logoff id", when it names a slot.
int SlotFrom(std::string_view text, size_t from) {
    if (text.size() <= from) {
        return 0;
    }
    // "alive id05" and "alive id5" both give slot 5, while "alive id 5" leaves " 5", which is not
    // plain digits and gives 0.
    int slot = ParseDecimal(text.substr(from));
    return slot >= 1 && slot <= kClientSlots ? slot : 0;
}

std::string Register(HubClientTable& table) {
    for (int slot = 1; slot <= kClientSlots; ++slot) {
        if (!table.Registered[slot - 1]) {
            table.Registered[slot - 1] = 1;
            // The first mark lets a later sweep notice silence: a slot that was never marked would
            // never be counted out.
            table.Alive[slot - 1] = 1;
            Recount(table);
            return ClientIdText(slot);
        }
    }
    // The length is given so that the closing zero byte becomes part of the answer; without it the
    // string would end before that byte.
    return std::string("full\0", 5);
}

// Reading a flag clears it, so a second read answers false until the flag is set again.
std::string Flag(uint8_t& flag) {
    bool set = flag != 0;
    flag = 0;
    return set ? std::string("true\0", 5) : std::string("false\0", 6);
}

void WriteLiveness(HubClientTable& table, std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // The words may be found anywhere, but the number is read from a fixed offset, so in practice
    // the text must begin with them.
    if (lower.find("alive id") != std::string::npos) {
        if (int slot = SlotFrom(lower, 8)) {
            // A client that was counted out while it was silent takes its slot back, so no
            // other program is given the id it still uses.
            table.Registered[slot - 1] = 1;
            table.Alive[slot - 1] = 1;
            Recount(table);
        }
    } else if (lower.find("logoff id") != std::string::npos) {
        if (int slot = SlotFrom(lower, 9); slot && table.Registered[slot - 1]) {
            table.Registered[slot - 1] = 0;
            table.Alive[slot - 1] = 0;
            // The sweep finds this slot already free, so the flag is what tells it that a client
            // left.
            table.LoggedOffSinceSweep = true;
            Recount(table);
        }
    }
}

void WriteComNumber(HubClientTable& table, std::string_view text) {
    int number = ParseDecimal(text);
    if (number < 1) {
        return;
    }
    table.ComNumber = number;
    if (table.SaveComNumber) {
        table.SaveComNumber(number);
    }
}

} // namespace

std::string ClientIdText(int slot) {
    return slot < 10 ? "ID0" + std::to_string(slot) : "ID" + std::to_string(slot);
}

int ParseDecimal(std::string_view text) {
    if (text.empty()) {
        return -1;
    }
    long long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return -1;
        }
        value = value * 10 + (c - '0');
        // Checking after each digit keeps value small enough for long long, however long the text
        // is.
        if (value > INT_MAX) {
            return -1;
        }
    }
    return static_cast<int>(value);
}

bool ReadHubData(HubClientTable& table, int item, std::string& data) {
    data.clear();
    switch (item) {
    case CLIENTS:
        data = std::to_string(table.ClientCount);
        return true;
    case CLIENT_ID:
        data = Register(table);
        return true;
    case COM_PORT:
        data = std::to_string(table.ComNumber);
        return true;
    case DEVICE_TAKEN:
        data = Flag(table.DeviceTaken);
        return true;
    case MESSAGE_WAITING:
        data = Flag(table.MessageWaiting);
        return true;
    default:
        return false;
    }
}

bool WriteHubData(HubClientTable& table, int item, std::string_view text) {
    text = text.substr(0, text.find('\0'));
    switch (item) {
    case CLIENTS:
        WriteLiveness(table, text);
        return true;
    case COM_PORT:
        WriteComNumber(table, text);
        return true;
    case DEVICE_TAKEN:
        table.DeviceTaken = 1;
        return true;
    default:
        return false;
    }
}

bool LivenessSweep::Tick(HubClientTable& table, bool hidden) {
    if (++ticks_ < kTicksPerSweep) {
        return false;
    }
    ticks_ = 0;
    bool freed = table.LoggedOffSinceSweep;
    table.LoggedOffSinceSweep = false;
    for (int i = 0; i < kClientSlots; ++i) {
        // The previous mark gives a client that registered or spoke in the last window one more
        // window to speak.
        if (table.Registered[i] && !table.Alive[i] && previous_[i]) {
            table.Registered[i] = 0;
            freed = true;
        }
    }
    Recount(table);
    // The marks must be saved before they are cleared, or the next sweep would see no earlier
    // marks and free nobody.
    previous_ = table.Alive;
    table.Alive.fill(0);
    return hidden && freed && table.ClientCount == 0;
}

} // namespace hub
