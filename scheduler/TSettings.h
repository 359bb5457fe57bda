#pragma once

// The scheduler's run-time settings: the hub's COM number and what the command line gave.

#include <QString>

#include <cstdint>

namespace scheduler {

struct TSettings {
    int ComPort = 0;
    QString Language;
    QString Host;
    uint8_t ShowSplash = 1;
};

} // namespace scheduler
