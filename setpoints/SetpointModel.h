#pragma once

// The setpoints of one controller as the Tuner holds them: the device data, one page per function
// (its definition line and its settings), the adjustable measurements and the six relays. The
// fetch fills a scratch model that replaces the shown one only when it is whole; the send, the
// file and the report read it. The window shows it and writes edited values back.

#include "setpoints/Setting.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace setpoints {

class SettingsPicker;

enum class BusRole { Master, Slave, ModbusVxNet };

struct FunctionPage {
    QString caption;    // the function's short name
    QString definition; // the whole definition line
    std::vector<Setting> rows;
};

struct SetpointModel {
    QString owner;
    QString address;
    std::vector<FunctionPage> pages;
    std::vector<Setting> measurements;
    Relays relays{};

    // Pages of the definition lines: the caption is a line's first five characters (a line of
    // five or fewer keeps the caption of the page before it).
    void BuildFunctionPages(const QStringList& definitions);
};

// Everything from the device into `into` (which starts empty): owner and address, the function
// pages (their settings from the last function to the first), the measurements and the relays.
void FetchAll(SettingsPicker& picker, SetpointModel& into);

// The relay cells as the numbers that are sent: a whole number with an optional unit ("12 s" is
// 12), an empty cell 0; a relay with both cells empty stays empty (it is not written). Nothing
// when every cell reads; otherwise the message naming the relay and the cell.
std::optional<QString> RelayNumbers(const Relays& cells, Relays* numbers);

// The measurement rows as the channels' runs, in grid order: each run of rows with one channel is
// one write. Rows at the start without a channel are not sent.
std::vector<std::pair<QString, QStringList>> MeasurementWrites(const std::vector<Setting>& rows);

// Sends every page with rows, the measurements and the relays (already numbers); every part is
// tried. False when any part failed.
bool SendAll(SettingsPicker& picker, const SetpointModel& model, const Relays& relayNumbers);

} // namespace setpoints
