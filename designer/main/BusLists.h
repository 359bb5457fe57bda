#pragma once

// The texts of the bus page: the device list (four lines per device, the master first), the
// transfer lines, and the checks of the add-device dialog.

#include "designer/model/Tables.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace designer {

inline constexpr int MasterAddress = 255;

struct DeviceNode {
    int address = 0; // MasterAddress for this controller as the master
    QString text;
    QStringList children;
};
// The master node (with this controller's identifier) and one node for every address 0..254
// whose device type is not 0.
std::vector<DeviceNode> DeviceNodes(const Tables& tables, const QString& masterId);

// The device of an address as the transfer lines show it.
QString TransferDeviceText(const Tables& tables, int address);
// One line per used transfer: "<device> - <measurement> --> <device> - <measurement>".
QStringList TransferLines(const Tables& tables);

// The checks of the add-device dialog; each gives the message of a failed check.
std::optional<QString> CheckBusAddress(const QString& text);
std::optional<QString> CheckBusDeviceName(const QString& name);
std::optional<QString> CheckBusDeviceId(const QString& id);

// Device types in the order of the add-device type list.
const std::vector<int>& DeviceTypeOrder();

} // namespace designer
