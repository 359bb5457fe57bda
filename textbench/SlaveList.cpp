/*
 * Asks the master which slaves it has and turns its text answers into a table of IDs and bus
 * addresses. FetchSlaveList reads the model first and asks nothing more of another model. It then
 * cuts the IDs out of the list answer and asks for the address of an ID unless the table already
 * holds it at that place. The table is thus also a cache between calls, as long as the caller
 * passes the same one again.
 */
#include "textbench/SlaveList.h"

#include <QRegularExpression>

namespace textbench {

bool NamesVx310(const QByteArray& modelVariable) {
    // A value shorter than 11 bytes gives a shorter or empty piece, which compares unequal, so no
    // length check is needed.
    return modelVariable.mid(8, 3) == "310";
}

int SlaveAddress(const QString& answer) {
    static const QRegularExpression address(QStringLiteral("Addr=\\s*(\\d+)"));
    const QRegularExpressionMatch m = address.match(answer);
    if (!m.hasMatch())
        return 0;
    bool ok = false;
    const int value = m.captured(1).toInt(&ok);
    // A number too long for an int clears ok and gives 0 too. 255 must stay out because it marks
    // an unused entry.
    return ok && value >= 1 && value <= 254 ? value : 0;
}

namespace {

// The IDs of one "LAITTEET" part: after its first colon, "/" between them (with or without a
// blank after it).
QString IdText(const QString& part) {
    static const QRegularExpression more(QStringLiteral("\\.\\.\\.jatkuu\\.\\.\\."),
                                         QRegularExpression::CaseInsensitiveOption);
    QString text = part;
    text.remove(more);
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    return (colon < 0 ? text : text.mid(colon + 1)).trimmed();
}

} // namespace

int FetchSlaveList(SlaveList& list, const QString& prefix, SlaveChannel& channel) {
    QByteArray model;
    if (!channel.ReadModelVariable(&model) || !NamesVx310(model))
        return 0;
    QStringList parts;
    if (channel.SendAndCollect(prefix + QStringLiteral(" LAITTEET"), &parts,
                               QStringLiteral("LAITTEET")) != 1)
        return -1;

    int count = 0;
    for (const QString& part : parts) {
        if (part.contains(QStringLiteral("Ei laitteita")) || count >= MaxSlaves)
            break;
        QString ids = IdText(part);
        while (ids.size() >= 4 && count < MaxSlaves) {
            const QString id = ids.left(4);
            TDeviceInfo& entry = list[static_cast<size_t>(count)];
            // The comparison goes by place: if AB21/EF45 becomes EF45, entry 0 is asked again.
            if (entry.id != id) {
                QStringList info;
                if (channel.SendAndCollect(prefix + QStringLiteral(" *SYS 485 INFO ") + id, &info,
                                           QStringLiteral("*SYS: 485")) != 1)
                    return -1;
                const int address = info.isEmpty() ? 0 : SlaveAddress(info.first());
                if (address == 0)
                    break; // no usable address: the rest of this part is not read
                entry.id = id;
                entry.address = address;
            }
            ++count;
            const qsizetype slash = ids.indexOf(QLatin1Char('/'), 4);
            ids = slash < 0 ? QString() : ids.mid(slash + 1).trimmed();
        }
    }
    // Without this, entries of an earlier, longer list would still be found by a search.
    for (size_t k = static_cast<size_t>(count); k < list.size(); ++k)
        list[k] = TDeviceInfo{};
    return count;
}

} // namespace textbench
