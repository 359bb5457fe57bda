#pragma once

// The rows that the setpoint dialogue fills and the window shows: a setting of a function page
// (Name, Value, Unit), an adjustable measurement (with its Group, the channel), and a relay's
// release delay and inversion.

#include <QString>

#include <array>

namespace setpoints {

struct Setting {
    QString Name;
    QString Value;
    QString Unit;
    QString Group;
    bool operator==(const Setting&) const = default;
};

struct RelaySetting {
    QString Delay;
    QString Invert;
    bool operator==(const RelaySetting&) const = default;
};

inline constexpr int RelayCount = 6;
using Relays = std::array<RelaySetting, RelayCount>;

// The most rows one fetch of settings or measurements fills.
inline constexpr int MaxRows = 99;

} // namespace setpoints
