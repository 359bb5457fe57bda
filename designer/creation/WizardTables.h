#pragma once

// The wizard's fixed data: the function tree, the firmware version that each function needs,
// and which page each leaf opens with which set-up arguments.

#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace designer {

// The page classes of the wizard.
enum class PageKind {
    Yksireleohjaus,
    Kaksireleohjaus,
    Kosketinhalytys,
    Kosteusvalvonta,
    Murtohalytys,
    Pulssimittaus,
    TermToiminto,
    Yleisrele,
    Mittaukset,
    Kompensaattori,
    PID_Saato,
    PKompensaattori,
    Erillispoisto,
    Binaarikytkin,
    Ristiriita,
    SykaysRele,
};

// One row of the dispatch: the node id, the page and its set-up arguments. Where the page
// depends on the firmware, oldFirmwarePage is opened for versions 1-243.
struct DispatchRow {
    int id;
    PageKind page;
    std::optional<PageKind> oldFirmwarePage;
    const char* title;           // UTF-8
    const char* defaultLongName; // UTF-8
};
const std::vector<DispatchRow>& DispatchTable();
const DispatchRow* FindDispatchRow(int id);
// The page that the id opens on a device of that version; none for an id without a row.
std::optional<PageKind> DispatchedPage(int id, int version);

// The function tree: groups with their leaves.
struct TreeLeaf {
    const char* text; // UTF-8
    int id;
};
struct TreeGroup {
    const char* text; // UTF-8
    std::vector<TreeLeaf> leaves;
};
const std::vector<TreeGroup>& FunctionTree();

// The lowest firmware version of each function, searched from slot 0; empty slots hold id 0.
struct VersionSlot {
    int id = 0;
    int version = 0;
};
inline constexpr int FunctionVersionSlots = 50;
const std::array<VersionSlot, FunctionVersionSlots>& FunctionVersionTable();

// Version 0 allows everything; otherwise the first slot of the id decides, and an id without a
// slot is allowed. On refusal neededVersion is the slot's version.
bool IsFunctionSupported(int id, int deviceVersion, int& neededVersion);
// "Laite, jota konfiguroit ei tue ... laiteversiosta 2.4.1 eteenpäin".
QString UnsupportedFunctionMessage(int neededVersion);

} // namespace designer
