/*
 * Turns the bus tables into the rows the bus page shows, and judges what the add-device dialog is
 * given. DeviceNodes and TransferLines walk their tables in slot order and leave out unused rows,
 * so a row's place in the result is not its slot number. TransferLines joins, for each end of a
 * transfer, the device text of TransferDeviceText and an NVTable text chosen by that device's
 * type. The checks return no value for accepted input and otherwise the message to show. The
 * tables are only read here.
 */
#include "designer/main/BusLists.h"

#include "designer/document/NVTable.h"

namespace designer {

namespace {
QString Quoted(const QString& text) {
    return u'"' + text + u'"';
}
} // namespace

const std::vector<int>& DeviceTypeOrder() {
    static const std::vector<int> order = {5, 2, 3, 4, 7, 6};
    return order;
}

std::vector<DeviceNode> DeviceNodes(const Tables& tables, const QString& masterId) {
    std::vector<DeviceNode> nodes;
    nodes.push_back(
        {MasterAddress,
         Quoted(masterId) + QStringLiteral("  Master"),
         {QString::fromUtf8("Väyläosoite: 0"), QStringLiteral("Laitetunnus: ") + masterId,
          QStringLiteral("Laitteen tyyppi: VX-310")}});
    // The address doubles as the table index. The loop ends at 254 because 255 stands for the
    // master, which is already in the list.
    for (int address = 0; address < MasterAddress; ++address) {
        const Tables::BUSDEVICE& d = tables.busdevice[static_cast<size_t>(address)];
        if (d.deviceType == 0)
            continue;
        nodes.push_back(
            {address,
             Quoted(d.deviceId) + QStringLiteral("  ") + d.name,
             {QString::fromUtf8("Väyläosoite: ") + QString::number(address),
              QStringLiteral("Laitetunnus: ") + d.deviceId,
              QStringLiteral("Laitteen tyyppi: ") + Tables::DeviceTypeText(d.deviceType)}});
    }
    return nodes;
}

QString TransferDeviceText(const Tables& tables, int address) {
    if (address < 0 || address >= Tables::kBusDeviceCount)
        return QStringLiteral("Laiteosoite ") + QString::number(address);
    const Tables::BUSDEVICE& d = tables.busdevice[static_cast<size_t>(address)];
    if (d.name.isEmpty())
        return Quoted(d.deviceId);
    // DeleteDevBtnClick leaves this name, with an empty identifier, on a deleted device, so the
    // address is shown instead, as in "Laiteosoite 7".
    if (d.name == u"???")
        return QStringLiteral("Laiteosoite ") + QString::number(address);
    return Quoted(d.deviceId) + u' ' + d.name;
}

QStringList TransferLines(const Tables& tables) {
    const NVTable nv;
    auto typeOf = [&](int address) {
        if (address < 0 || address >= Tables::kBusDeviceCount)
            return 0;
        return static_cast<int>(tables.busdevice[static_cast<size_t>(address)].deviceType);
    };
    QStringList lines;
    for (const Tables::BICT& t : tables.bict) {
        if (t.isFree())
            continue;
        int offset = 0;
        // For a target NV of 56 to 62 the source text depends on a bit of a switch row. With
        // switchIndex 3, switchbict[3].bitNumber becomes the offset, unless both addresses of that
        // row are 0.
        if (t.targetNV >= 56 && t.targetNV <= 62 && t.switchIndex >= 0 &&
            t.switchIndex < Tables::kSwitchBictCount) {
            const Tables::SWITCHBICT& s = tables.switchbict[static_cast<size_t>(t.switchIndex)];
            if (s.inBict.sourceAddress != 0 || s.inBict.targetAddress != 0)
                offset = s.bitNumber;
        }
        lines << TransferDeviceText(tables, t.sourceAddress) + QStringLiteral(" - ") +
                     nv.NVText(t.sourceNV, typeOf(t.sourceAddress), offset) +
                     QStringLiteral(" --> ") + TransferDeviceText(tables, t.targetAddress) +
                     QStringLiteral(" - ") + nv.NVText(t.targetNV, typeOf(t.targetAddress), 0);
    }
    return lines;
}

std::optional<QString> CheckBusAddress(const QString& text) {
    // At most three digits keep toInt far from overflow. "007" passes as 7, while "32", "-1" and
    // an empty text fail.
    bool digits = !text.isEmpty() && text.size() <= 3;
    for (QChar c : text)
        digits = digits && c >= u'0' && c <= u'9';
    const int value = digits ? text.toInt() : 0;
    if (!digits || value < 1 || value > 31)
        return QStringLiteral("Osoitteen täytyy olla numero väliltä 1...31");
    return std::nullopt;
}

std::optional<QString> CheckBusDeviceName(const QString& name) {
    if (name.contains(u'/'))
        return QStringLiteral("Nimi ei voi sisältää merkkiä '/' ");
    return std::nullopt;
}

std::optional<QString> CheckBusDeviceId(const QString& id) {
    if (id.contains(u'/') || id.contains(u' ') || id.size() != 4)
        return QString::fromUtf8("Laitetunnus ei voi sisältää välilyöntiä eikä merkkiä '/', ja "
                                 "sen laitetunnuksen pituuden on oltava 4 merkkiä! ");
    return std::nullopt;
}

} // namespace designer
