/*
 * Fills a setpoint model from the device and prepares and sends one back, with all device traffic
 * going through the picker. Fetching has to get the function definitions first, because they
 * create the pages whose settings are then asked for. For sending, RelayNumbers turns the relay
 * cells into plain numbers beforehand, and SendAll takes that result beside the model and groups
 * the measurements through MeasurementWrites.
 */
#include "setpoints/SetpointModel.h"

#include "setpoints/SettingsPicker.h"

#include <QRegularExpression>

#include <limits>

namespace setpoints {

// Pages are appended to those already there. A short line before any longer one gets an empty
// caption.
void SetpointModel::BuildFunctionPages(const QStringList& definitions) {
    QString caption;
    for (const QString& line : definitions) {
        if (line.size() > 5)
            caption = line.left(5);
        pages.push_back({caption, line, {}});
    }
}

void FetchAll(SettingsPicker& picker, SetpointModel& into) {
    picker.FetchOwner(&into.owner, &into.address);
    QStringList definitions;
    if (picker.FetchFunctions(definitions) > 0)
        into.BuildFunctionPages(definitions);
    // Counts down with an unsigned index: the test runs before the decrement, so two pages give 1,
    // then 0, and no pages give no pass.
    for (size_t i = into.pages.size(); i-- > 0;) {
        std::vector<Setting> rows;
        // A page whose fetch brings nothing keeps no rows, and SendAll then skips it.
        if (picker.FetchSettings(into.pages[i].definition.left(5), rows) > 0)
            into.pages[i].rows = std::move(rows);
    }
    std::vector<Setting> measurements;
    if (picker.FetchMeasurements(measurements) > 0)
        into.measurements = std::move(measurements);
    picker.FetchRelays(into.relays);
}

// Works on a local copy and assigns it at the end, so a refusal leaves *numbers as it was.
std::optional<QString> RelayNumbers(const Relays& cells, Relays* numbers) {
    // Digits may be followed by letters only: "12 s" captures 12, while "1.5" and "-2" do not
    // match.
    static const QRegularExpression wholeNumber(QStringLiteral("^\\s*(\\d+)\\s*[A-Za-z]*\\s*$"));
    const char* const columns[] = {"Päästöhidastus", "Invertointi"};
    Relays result{};
    for (int k = 0; k < RelayCount; ++k) {
        const RelaySetting& cell = cells[static_cast<size_t>(k)];
        if (cell.Delay.trimmed().isEmpty() && cell.Invert.trimmed().isEmpty())
            continue;
        // The two arrays and the column names share one order, so c = 0 is the delay and c = 1 the
        // inversion throughout.
        QString* out[] = {&result[static_cast<size_t>(k)].Delay,
                          &result[static_cast<size_t>(k)].Invert};
        const QString* in[] = {&cell.Delay, &cell.Invert};
        for (int c = 0; c < 2; ++c) {
            if (in[c]->trimmed().isEmpty()) {
                *out[c] = QStringLiteral("0");
                continue;
            }
            const auto match = wholeNumber.match(*in[c]);
            bool fits = false;
            // Without a match fits stays false, which refuses the cell. 99999999999 fits a
            // qlonglong but exceeds the int limit of 2147483647 and is refused too.
            const qlonglong n = match.hasMatch() ? match.captured(1).toLongLong(&fits) : 0;
            if (!fits || n > std::numeric_limits<int>::max())
                return QString::fromUtf8("Rele R%1: %2 \"%3\" ei ole kokonaisluku. "
                                         "Mitään ei viety laitteelle.")
                    .arg(k + 1)
                    .arg(QString::fromUtf8(columns[c]), *in[c]);
            *out[c] = QString::number(n);
        }
    }
    *numbers = result;
    return std::nullopt;
}

std::vector<std::pair<QString, QStringList>> MeasurementWrites(const std::vector<Setting>& rows) {
    std::vector<std::pair<QString, QStringList>> writes;
    bool started = false;
    for (const Setting& row : rows) {
        if (!started && row.Group.isEmpty())
            continue;
        // The started test must come first, as back() on an empty vector is undefined.
        if (!started || writes.back().first != row.Group)
            writes.push_back({row.Group, {}});
        started = true;
        writes.back().second.append(row.Name + u'=' + row.Value);
    }
    return writes;
}

bool SendAll(SettingsPicker& picker, const SetpointModel& model, const Relays& relayNumbers) {
    bool ok = true;
    for (const FunctionPage& page : model.pages) {
        if (page.rows.empty())
            continue;
        QStringList items;
        for (const Setting& row : page.rows)
            items.append(row.Name + u'=' + row.Value);
        // The call stands left of "&& ok" so that it runs even after an earlier failure; the other
        // way round the rest would be skipped.
        ok = picker.WriteSettings(page.caption, items) && ok;
    }
    for (const auto& [group, items] : MeasurementWrites(model.measurements))
        ok = picker.WriteMeasurements(group, items) && ok;
    ok = picker.WriteRelays(relayNumbers) && ok;
    return ok;
}

} // namespace setpoints
