#pragma once

// The Modbus register list as the schema tool shows and prints it: groups of rows, every field
// text as the description file gives it.

#include <QString>

#include <vector>

struct TModbusData {
    QString name;
    QString index; // the register number, possibly followed by " bit" + k or "=" + n
    QString type;
    QString format;
    QString scaling; // the divider
    bool operator==(const TModbusData&) const = default;
};

struct TModbusGroup {
    QString name;
    std::vector<TModbusData> registers;
    bool operator==(const TModbusGroup&) const = default;
};
