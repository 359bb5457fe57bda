#pragma once

// Readers of the controller's replies to the setpoint dialogue. Replies are Windows-1252 bytes
// with the controller's letters already mapped back; positions follow the controller's 1-based
// rules (common::pos1).

#include "setpoints/Setting.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <vector>

namespace setpoints {

// Adds the settings of one part of an "ASET" reply for the function `page` to rows (at most
// MaxRows). A name equal to one already in rows is dropped.
void ReadSettingsPart(const QByteArray& reply, const QByteArray& page, std::vector<Setting>& rows);

// Adds the adjustable measurements of one part of a "MITT" reply to rows (at most MaxRows); a
// row without a channel of its own takes the channel of the row before it. False: the reply is
// no part of the list (it has no ":"), and the reading stops.
bool ReadMeasurementsPart(const QByteArray& reply, std::vector<Setting>& rows);

// Takes the relays that one part of a "MITT R" reply names; a key that is absent leaves that
// field as it was.
void ReadRelaysPart(const QByteArray& reply, Relays& relays);

// "m_s" is "m/s" and "C" is "°C".
void NormalizeUnits(std::vector<Setting>& rows);

// The owner's or address's text of a "PAR RD" reply: without the leading "PAR" and blanks. A
// failed read, an echo of the command or a reply without "PAR" gives fallback.
QString OwnerText(const QByteArray& reply, const QByteArray& command, const QString& fallback);

} // namespace setpoints
