#pragma once

// The serial ports as the COM dialogs offer them: named "COM<N>", in the order of their numbers,
// each with the device behind it. Shared by the hub's, the designer's, the Tuner's and the
// scheduler's port dialogs.

#include "platform/SerialPorts.h"

#include <QList>
#include <QString>

#include <vector>

struct ComPort {
    QString name; // "COM3"
    QString path; // the device behind it, may be empty
    friend bool operator==(const ComPort&, const ComPort&) = default;
};

// The number of a port name such as "COM12": the name up to a path in brackets, with every "COM"
// (upper case) and blank removed, read as a decimal number; 0 when that is not a number.
int ComNameToNumber(const QString& name);

// The first run of digits in a text (what a port list entry names), 0 when there is none.
int ComNumberIn(const QString& text);

// Sorted by ComNameToNumber; ports of one number keep their order.
QList<ComPort> SortedComPorts(QList<ComPort> ports);
QList<ComPort> SortedComPorts(const std::vector<platform::SerialPortInfo>& ports);

// The serial ports of this machine (platform::ListSerialPorts), sorted.
QList<ComPort> MachineComPorts();

// How a list shows a port: "COM3  (/dev/pts/4)", or the name alone without a path.
QString ComPortText(const ComPort& port);
