#pragma once

// The built-in catalogue of the network variables (NV indexes) that each kind of bus device
// sends and receives, with their display names.

#include <QString>

#include <array>
#include <vector>

namespace designer {

struct NV {
    int SendNV = -1;    // -1: the device cannot send it
    int ReceiveNV = -1; // -1: the device cannot receive it
    int Bit = 0;
    QString Name;
};

class NVTable {
public:
    static constexpr int TableCount = 4;
    static constexpr int TableSize = 50;
    enum Direction { Send = 1, Receive = 2 };

    NVTable();

    // Names of the entries that a device of the type can send (direction 1) or receive (2),
    // each followed by CR LF; numbers gets their NV indexes in the same form.
    QString MeasurementList(int deviceType, int direction, QString& numbers) const;
    // The Bit values of the same entries, in the same order.
    std::vector<int> BitList(int deviceType, int direction) const;
    // The name of the measurement that carries the NV index on a device of the type, shifted by
    // offset entries; "NV-index <value>" when the table does not carry it or the offset points
    // outside the table's entries.
    QString NVText(int value, int deviceType, int offset) const;

    // Table chosen for the lists and for naming a transfer's measurement.
    static int ListTableFor(int deviceType);
    static int NamingTableFor(int deviceType);

    const std::array<NV, TableSize>& table(int index) const {
        return tables_.at(static_cast<size_t>(index));
    }

private:
    // Entries that the direction selects, in table order.
    std::vector<const NV*> listed(int deviceType, int direction) const;

    std::array<std::array<NV, TableSize>, TableCount> tables_;
};

} // namespace designer
