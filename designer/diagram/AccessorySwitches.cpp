/*
 * Keeps the five switches free of forbidden combinations by working on a copy of the state and
 * returning it. A refresh goes through the same switch function as a single change, so its rules
 * stand in one place, while a state from a file is repaired as a whole.
 */
#include "designer/diagram/AccessorySwitches.h"

namespace designer {

Accessories SetAccessorySwitch(Accessories s, AccessorySwitch which, bool down) {
    switch (which) {
    case AccessorySwitch::BatteryBackup:
        s.batteryBackup = down;
        if (down)
            s.transformer = true;
        break;
    case AccessorySwitch::FieldBus:
        s.fieldBus = down;
        if (down)
            s.modbusAdapter = false;
        break;
    case AccessorySwitch::ModbusAdapter:
        s.modbusAdapter = down;
        if (down) {
            s.gsmModem = false;
            s.fieldBus = false;
        }
        break;
    case AccessorySwitch::GsmModem:
        s.gsmModem = down;
        if (down)
            s.modbusAdapter = false;
        break;
    case AccessorySwitch::Transformer:
        // The battery unit brings its own supply: the transformer stays down with it.
        if (!s.batteryBackup)
            s.transformer = down;
        break;
    }
    return s;
}

Accessories ApplyConnectionRole(Accessories s, bool vxnet, bool master) {
    if (vxnet)
        return SetAccessorySwitch(s, AccessorySwitch::ModbusAdapter, true);
    // Setting the modem up pulls nothing along, so an adapter that was down stays down.
    return SetAccessorySwitch(s, AccessorySwitch::GsmModem, master);
}

Accessories Consistent(Accessories s) {
    if (s.batteryBackup)
        s.transformer = true;
    // A stored state doesn't tell which switch was pressed last, so the adapter wins.
    if (s.modbusAdapter) {
        s.gsmModem = false;
        s.fieldBus = false;
    }
    return s;
}

} // namespace designer
