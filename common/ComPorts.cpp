/*
 * Turns port names into numbers, sorts ports by them and formats them for a list. MachineComPorts
 * feeds the platform's ports through the conversion into "COM<N>" names and then the common sort.
 */
#include "common/ComPorts.h"

#include <QRegularExpression>

#include <algorithm>

int ComNameToNumber(const QString& name) {
    // Cutting at the bracket first keeps digits of the path out: "COM 7 (/dev/ttyS6)" becomes 7
    // and not 76.
    QString rest = name.section(u'(', 0, 0);
    rest.remove(QStringLiteral("COM"), Qt::CaseSensitive);
    rest.remove(u' ');
    bool ok = false;
    const int number = rest.toInt(&ok, 10);
    // Overflow fails the conversion as well, so a number too large for int gives 0.
    return ok ? number : 0;
}

int ComNumberIn(const QString& text) {
    static const QRegularExpression digits(QStringLiteral("\\d+"));
    const QRegularExpressionMatch m = digits.match(text);
    if (!m.hasMatch())
        return 0;
    bool ok = false;
    const int number = m.captured().toInt(&ok, 10);
    return ok ? number : 0;
}

QList<ComPort> SortedComPorts(QList<ComPort> ports) {
    // Names without a number count as 0 and so come before COM1, in their given order.
    std::stable_sort(ports.begin(), ports.end(), [](const ComPort& a, const ComPort& b) {
        return ComNameToNumber(a.name) < ComNameToNumber(b.name);
    });
    return ports;
}

QList<ComPort> SortedComPorts(const std::vector<platform::SerialPortInfo>& ports) {
    QList<ComPort> list;
    for (const platform::SerialPortInfo& p : ports)
        list.append({QStringLiteral("COM") + QString::number(p.comNumber),
                     QString::fromStdString(p.device)});
    return SortedComPorts(std::move(list));
}

QList<ComPort> MachineComPorts() {
    return SortedComPorts(platform::ListSerialPorts());
}

QString ComPortText(const ComPort& port) {
    return port.path.isEmpty() ? port.name : port.name + QStringLiteral("  (") + port.path + u')';
}
