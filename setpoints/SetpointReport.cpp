/*
 * Turns the device data and a setpoint model into the lines of the printed report, each with its
 * text size. BuildSetpointReport walks the sections in printing order and adds to one Lines
 * object, which it empties into the result at the end. Indentation is part of the text: one tab
 * for titles, headings and definitions, two for the entries below them.
 */
#include "setpoints/SetpointReport.h"

#include <QRegularExpression>

namespace setpoints {

namespace {

using common::ReportHeadingSize;
using common::ReportLine;
using common::ReportTextSize;
using common::ReportTitleSize;

// Collects the lines in call order. heading() puts an empty line before itself while title() does
// not, so the caller adds that one.
class Lines {
public:
    void text(const QString& t) { lines_.push_back({t, ReportTextSize}); }
    void empty() { text(QString()); }
    void heading(const QString& t) {
        empty();
        lines_.push_back({u'\t' + t, ReportHeadingSize});
    }
    void title(const QString& t) { lines_.push_back({u'\t' + t, ReportTitleSize}); }
    std::vector<ReportLine> take() { return std::move(lines_); }

private:
    std::vector<ReportLine> lines_;
};

// The label goes through UTF-8 because some labels hold letters outside ASCII.
QString Item(const char* label, const QString& value) {
    return QStringLiteral("\t\t") + QString::fromUtf8(label) + value;
}

// A definition line prints on one line.
QString OneLine(const QString& text) {
    // The pair CR LF must be tried first, or it would become two blanks instead of one.
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    return QString(text).replace(lineEnd, QStringLiteral(" "));
}

bool AllEmpty(const Setting& s) {
    return s.Group.isEmpty() && s.Name.isEmpty() && s.Value.isEmpty() && s.Unit.isEmpty();
}

} // namespace

std::vector<common::ReportLine>
BuildSetpointReport(const ReportDevice& device, const SetpointModel& model, const QString& date) {
    Lines w;
    w.empty();
    w.title(QStringLiteral("KELVO VX-310"));
    w.text(QStringLiteral("\tASETUSARVOT                   ") + date);

    w.heading(QStringLiteral("LAITTEEN TIEDOT"));
    w.text(Item("LAITETUNNUS:     ", device.deviceId));
    w.text(Item("VÄYLÄOSOITE:     ", device.master ? QStringLiteral("Master") : device.busAddress));
    w.text(Item("OMISTAJA:        ", model.owner));
    w.text(Item("OSOITE:          ", model.address));
    // Only the length of the code reaches the report: four characters print as "****", and no code
    // leaves the label alone.
    w.text(Item("HUOLTOKOODI:     ", QString(device.serviceCode.size(), u'*')));

    w.heading(QStringLiteral("ASETUSARVOT"));
    for (const FunctionPage& page : model.pages) {
        w.empty();
        w.text(u'\t' + OneLine(page.definition));
        // A row without a name is passed over and the rows after it still print, unlike the
        // measurements below, where a wholly empty row ends the list.
        for (const Setting& s : page.rows)
            if (!s.Name.isEmpty())
                w.text(QStringLiteral("\t\t") + s.Name + QStringLiteral(" = ") + s.Value + u' ' +
                       s.Unit);
    }

    w.heading(QStringLiteral("ASETELTAVAT MITTAUKSET"));
    for (const Setting& s : model.measurements) {
        if (AllEmpty(s))
            break;
        // An empty unit leaves the blank before it at the end of the line.
        w.text(QStringLiteral("\t\t") + s.Group + QStringLiteral(": ") + s.Name +
               QStringLiteral(" = ") + s.Value + u' ' + s.Unit);
    }

    // The relay cells as the window shows them, also those of an opened file.
    w.heading(QStringLiteral("RELEIDEN ASETUKSET"));
    for (int k = 0; k < RelayCount; ++k) {
        const RelaySetting& r = model.relays[static_cast<size_t>(k)];
        if (r.Delay.isEmpty() && r.Invert.isEmpty())
            continue;
        w.text(QStringLiteral("\t\tRele R") + QString::number(k + 1) + u':');
        // An empty cell still takes up its line, so every printed relay has four lines: name,
        // delay, inversion and a closing empty one.
        w.text(r.Delay.isEmpty()
                   ? QString()
                   : QString::fromUtf8("\t\tPäästöhidastus = ") + r.Delay + QStringLiteral(" s"));
        w.text(r.Invert.isEmpty() ? QString() : QStringLiteral("\t\tInvertointi = ") + r.Invert);
        w.empty();
    }
    return w.take();
}

} // namespace setpoints
