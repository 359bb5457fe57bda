#pragma once

// The printed setpoint report as lines of text: the device data, every function page with its
// settings, the adjustable measurements and the relays, built from what the window shows.

#include "common/ReportLine.h"
#include "setpoints/SetpointModel.h"

#include <QString>

#include <vector>

namespace setpoints {

struct ReportDevice {
    QString deviceId;
    QString serviceCode; // printed as one "*" per character
    bool master = true;
    QString busAddress; // the address edit's text, printed unless the device is the master
};

// date: the day of the report as the system writes a short date.
std::vector<common::ReportLine>
BuildSetpointReport(const ReportDevice& device, const SetpointModel& model, const QString& date);

} // namespace setpoints
