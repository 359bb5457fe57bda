/*
 * Cuts a name and a position into two lines each and moves the box's fields to and from a
 * fixed-width record. The constructor settles the wiring before it picks the cable, because the
 * cable depends on it. Save and Load must go through the same fields in the same order and widths,
 * since the record carries no field marks.
 */
#include "designer/diagram/TNameBox.h"

#include "designer/diagram/DiagramStream.h"

namespace designer {

namespace {

void split(const QString& text, int firstLineLength, QString& line1, QString& line2) {
    line1 = text.left(firstLineLength);
    line2 = text.mid(firstLineLength);
}

} // namespace

TNameBox::TNameBox(std::int32_t left_, std::int32_t top_, const QString& id_, bool twoWire_)
    : left(left_), top(top_), id(id_) {
    // Asking for two wires with id Y1 gives false, so the box ends with KLM 4 x 0,8; R1 keeps the
    // request but takes the relay cable.
    twoWire = twoWire_ && !id.startsWith(QLatin1Char('Y'));
    if (IsRelay())
        cableType = QStringLiteral("MMJ 2 x 1,5");
    else if (twoWire)
        cableType = QStringLiteral("KLM 2 x 0,8");
    else
        cableType = QStringLiteral("KLM 4 x 0,8");
}

void TNameBox::SetText(const QString& name, const QString& position) {
    SetNameLines(name);
    split(position, kPositionLineLength, posLine1, posLine2);
}

void TNameBox::SetNameLines(const QString& name) {
    split(name, kNameLineLength, nameLine1, nameLine2);
}

// With an empty second line, a name with one trailing blank also matches.
bool TNameBox::NameLinesSpell(const QString& name) const {
    return name == nameLine1 + nameLine2 || name == nameLine1 + QLatin1Char(' ') + nameLine2;
}

void TNameBox::Save(DiagramWriter& out) const {
    out.text(nameLine1, kNameField);
    out.text(nameLine2, kNameField);
    out.text(posLine1, kPositionField);
    out.text(posLine2, kPositionField);
    for (const QString& terminal : terminalTexts)
        out.text(terminal, kTerminalField);
    out.text(cableType, kCableField);
    out.u8(twoWire ? 1 : 0);
    out.u8(shown ? 1 : 0);
}

void TNameBox::Load(DiagramReader& in) {
    nameLine1 = in.text(kNameField);
    nameLine2 = in.text(kNameField);
    posLine1 = in.text(kPositionField);
    posLine2 = in.text(kPositionField);
    for (QString& terminal : terminalTexts)
        terminal = in.text(kTerminalField);
    cableType = in.text(kCableField);
    twoWire = in.u8() != 0;
    shown = in.u8() != 0;
}

} // namespace designer
