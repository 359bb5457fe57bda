#pragma once

// The rules between the picture window's five accessory switches, on their state alone: which
// switches a change pulls along, and what the connection role asks for on a refresh. The window
// changes the state through these, then shows it on both pages in one place.

#include "designer/diagram/Diagram.h"

namespace designer {

enum class AccessorySwitch { BatteryBackup, FieldBus, ModbusAdapter, GsmModem, Transformer };

// The state after one switch is set down or up. Battery backup holds the transformer down; the
// field bus and the Modbus adapter exclude each other, as do the adapter and the GSM modem.
Accessories SetAccessorySwitch(Accessories state, AccessorySwitch which, bool down);

// A refresh: through VXnet the Modbus adapter is down; otherwise the GSM modem is down exactly
// for a bus master.
Accessories ApplyConnectionRole(Accessories state, bool vxnet, bool master);

// A state read from a file made consistent: battery backup presses the transformer, an adapter
// that is down raises the modem and the field bus.
Accessories Consistent(Accessories state);

} // namespace designer
