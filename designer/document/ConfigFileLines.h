#pragma once

// Parsers of the single lines and values of a .310 configuration file.

#include "designer/document/ConfigString.h"

#include <QString>

#include <array>
#include <optional>

namespace designer {

// A "[DEVICES]" value such as "(VX-221) AB12 Pumppaamo".
struct DeviceLine {
    QString typeText;
    QString deviceId;
    QString name;
    friend bool operator==(const DeviceLine&, const DeviceLine&) = default;
};
// None when the type has fewer than one character between its parentheses, or nothing follows
// them, or the identifier is not 4 characters long.
std::optional<DeviceLine> ParseDeviceLine(const QString& value);

// A "[BICT]" line "A.B:C.D(E)": source address, source NV, target address, target NV, switch
// index. None when any of the four numbers is empty or not all digits. A line without "(E)"
// gives the switch index 0.
struct TransferLine {
    int sourceAddress = 0;
    int sourceNV = 0;
    int targetAddress = 0;
    int targetNV = 0;
    int switchIndex = 0;
    friend bool operator==(const TransferLine&, const TransferLine&) = default;
};
std::optional<TransferLine> ParseTransferLine(const QString& line);

// A "[CONFIG]" line "VO-01 Pumppu 1 = X", leading blanks removed by the caller: the short name
// is the first 5 characters, the long name from the 7th character up to the first '=', the code
// text after it. None for a line of fewer than 5 characters or without '='. The mark is '+'.
std::optional<CONFIGSTRING> ParseEntityFileLine(const QString& line);

// A stored alarm-number value "NAME +358..." split into its name and number: the number is
// "+358---" when the text holds it, else the run of digits and '+' at the end. None for an
// empty text.
std::optional<GSM_NBRS> SplitAlarmNumber(const QString& text);

// The kinds of line of a scanned section ("[CONFIG]", "[BICT]").
enum class ScannedLine { Comment, SectionEnd, Content };
// The line with its leading blanks removed. Only a line that begins with '[' ends the section,
// so a value holding brackets ("Pumppu [2]") is content.
ScannedLine ClassifyScannedLine(const QString& trimmedLine);

// The wiring-diagram file beside a configuration: the extension of the file name replaced by
// ".drw" (koulu.310 gives koulu.drw), or ".drw" appended to a name without one.
QString DiagramPath(const QString& configPath);

} // namespace designer
