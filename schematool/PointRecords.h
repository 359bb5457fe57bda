#pragma once

// The controller's configuration as the schema tool reads it: plain records, owned by the lists
// (vectors) that hold them. Fields that a read does not set stay zero or empty.

#include <QString>

#include <cstdint>
#include <vector>

struct TIoPoint {
    int32_t number = 0; // 1-based: M1 is 1
    QString name;
    int16_t type = 0; // an input's value byte, or a bus measurement's unit number
    QString unit;
    QString functionCode; // "F" and digits, "indicator", or an alarm's point token with its code
    bool operator==(const TIoPoint&) const = default;
};

struct TBusMeasurement {
    TIoPoint point;
    int32_t nvIndex = 0;
    int32_t bitNumber = 0;
    bool operator==(const TBusMeasurement&) const = default;
};

struct TAlarm {
    TIoPoint point;
    int16_t alarmNumber = 0;
    QString alarmFunction; // "F" and two digits
    QString functionName;
    QString functionShortName;
    bool operator==(const TAlarm&) const = default;
};

struct TFunctionSettings {
    QString name;                   // the function's long name
    std::vector<TIoPoint> settings; // only their names are set
    bool operator==(const TFunctionSettings&) const = default;
};
