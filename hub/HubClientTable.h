#pragma once

// The hub's shared state for its clients: the registered client slots and their liveness marks,
// the COM number of the device link and two one-shot flags. Clients reach it through DATA_READ
// and DATA_WRITE, whose index is a DataItem number. Plain C++; the caller holds the hub lock.
//
// A slot is registered or free. ClientCount is always the number of registered slots: a
// registration takes a free slot, and a logoff or the liveness sweep frees a registered slot once.

#include "common/HubProtocol.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace hub {

inline constexpr int kClientSlots = 32;

struct HubClientTable {
    uint8_t DeviceTaken = 0;
    int ComNumber = 0; // 1 = COM1; 0 = none chosen yet
    int ClientCount = 0;
    std::array<uint8_t, kClientSlots> Alive{};      // marks of the current sweep window
    std::array<uint8_t, kClientSlots> Registered{}; // the slot holds a client id
    uint8_t MessageWaiting = 0;
    // Set since the previous sweep when a slot was freed by a logoff.
    bool LoggedOffSinceSweep = false;

    // Saves a COM number written by a client (the hub's ini file). Called under the hub lock.
    std::function<void(int comNumber)> SaveComNumber;
};

// "ID01" to "ID09", "ID10" to "ID32" for slots 1 to 32.
std::string ClientIdText(int slot);

// The value of a non-empty text of decimal digits only; -1 for anything else.
int ParseDecimal(std::string_view text);

// The answer of DATA_READ for the item; false, with no data, for an item not in the table.
bool ReadHubData(HubClientTable& table, int item, std::string& data);
// DATA_WRITE: the text is the request's data up to their first zero byte. True for items 1, 5
// and 6.
bool WriteHubData(HubClientTable& table, int item, std::string_view text);

// The liveness sweep that the window's timer runs once a second: every 21st tick, a registered
// client whose slot was marked in the previous window and not in this one is counted out.
class LivenessSweep {
public:
    static constexpr int kTicksPerSweep = 21;

    // One timer tick. True when a hidden hub should close now: the sweep ran, the count is 0 and
    // a slot was freed since the previous sweep (by this sweep or by a logoff).
    bool Tick(HubClientTable& table, bool hidden);

    int TickCount() const { return ticks_; }
    const std::array<uint8_t, kClientSlots>& PreviousMarks() const { return previous_; }

private:
    std::array<uint8_t, kClientSlots> previous_{};
    int ticks_ = 0;
};

} // namespace hub
