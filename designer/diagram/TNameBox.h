#pragma once

// The name box of one controller terminal (M1-M8, R1-R6, Y1-Y2): the field device's name,
// position, terminal numbers and cable type, and whether its drawing is shown. A box stands at
// its terminal's slot and is never moved by the user.

#include <QString>

#include <array>
#include <cstdint>

namespace designer {

class DiagramReader;
class DiagramWriter;

class TNameBox {
public:
    // Size of the terminal picture, and where the cable text stands inside the slot.
    static constexpr int kWidth = 67;
    static constexpr int kHeight = 297;
    static constexpr int kCableBoxLeft = 10;
    static constexpr int kCableBoxTop = 100;
    static constexpr int kCableBoxWidth = 14;
    static constexpr int kCableBoxHeight = 79;

    // Widths of the stored text fields (at most width - 1 characters each).
    static constexpr int kNameField = 15;
    static constexpr int kPositionField = 10;
    static constexpr int kTerminalField = 5;
    static constexpr int kCableField = 20;
    static constexpr int kRecordSize =
        2 * kNameField + 2 * kPositionField + 4 * kTerminalField + kCableField + 2;

    // Where SetText splits a name and a position onto their second line.
    static constexpr int kNameLineLength = 10;
    static constexpr int kPositionLineLength = 6;

    // An output box ("Y...") is always four-terminal; a relay box ("R...") starts with the relay
    // cable.
    TNameBox(std::int32_t left, std::int32_t top, const QString& id, bool twoWire);

    // Name: up to 10 characters on the first line, the rest on the second; position likewise
    // after 6 characters. An empty text empties both of its lines.
    void SetText(const QString& name, const QString& position);
    // Only the name lines, as SetText splits them.
    void SetNameLines(const QString& name);
    // Whether the two name lines spell the name, joined directly or with one blank.
    bool NameLinesSpell(const QString& name) const;
    bool IsRelay() const { return id.startsWith(QLatin1Char('R')); }

    // The 92-byte record; the id and the place are not stored.
    void Save(DiagramWriter& out) const;
    void Load(DiagramReader& in);

    std::int32_t left = 0;
    std::int32_t top = 0;
    QString id;
    bool twoWire = true;
    bool shown = true;
    QString nameLine1;
    QString nameLine2;
    QString posLine1;
    QString posLine2;
    std::array<QString, 4> terminalTexts;
    QString cableType;
};

} // namespace designer
