#pragma once

// The rules of the manual entity editor that need no window: the texts of the point tree's rows,
// what a rename leaves, the lines of the item list, the fragment a chosen point adds, the points
// that may take a node's place, and the texts the editor hands back.

#include "designer/model/ItemListText.h"
#include "designer/model/TkTable.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace designer::manualcreate {

// One row of the point tree: the node and the row of its parent (-1 for a top row).
struct Row {
    int id = 0;
    int parentRow = -1;
};

// The nodes in row order: each node followed by its children in node order, all the way down.
// A node whose parent is missing is shown as a top row, so that no point drops out of the code.
std::vector<Row> RowsOf(const TkTable& model);

// A top row always shows the point after two blanks; a child only for the kinds that have one.
QString RowText(const PISTE& node, bool topRow);
// A renamed row: the name, one blank and the point.
QString RenamedRowText(const QString& name, const PISTE& node);
// The name a row's edit gives its node, or nothing when the row keeps its old text: alarms and
// time programs keep theirs, and so does an edit left empty. A trailing "(...)" is cut off.
std::optional<QString> RenamedName(QChar kind, const QString& typed);

// The line shown for an item: its text and a pattern of its points' code with "x" for digits
// ("Yleisrele <RxF01>"), or its text alone for an item without a code.
QString ItemLine(const ListedItem& item);
// The code a chosen point adds: the point's tag and the item's code (R3 and F29 give R3F29).
QString AddedFragment(const ListedItem& item, const ListedEntry& entry);

// The points that may take the node's place, each "R5 " + name; never the node's own point.
QStringList ExchangeCandidates(const Tables& tables, const PISTE& node);
// The node's code with the number of the chosen candidate and its old function part ("R2F29"
// and "R5 Pumppu" give "R5F29", "D3" and "D5 Valo" give "D5"); empty when the line has no number.
QString ExchangedCode(const PISTE& node, const QString& candidate);

// Characters a long name cannot hold: "=" ends it and "<" ">" mark the selected point.
bool IsRefusedLongNameChar(QChar c);
// A point's name made fit for the long name: refused characters left out, at most 20 long.
QString LongNameFromPointName(const QString& name);
// The long name handed back: trimmed, with every "/" as "_".
QString EntityLongName(const QString& typed);

inline constexpr int ShortNameLength = 5;
inline constexpr int LongNameMaxLength = 20;

} // namespace designer::manualcreate
