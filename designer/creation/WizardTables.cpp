/*
 * Answers three questions about a function id from constant tables: where it stands in the tree,
 * which firmware it needs and which page it opens. The id is the one link between the tables, so a
 * new function needs its number to match in each of them. IsFunctionSupported gives the version
 * verdict and DispatchedPage picks the page. Neither calls the other, so the caller has to ask
 * both. The tables are built on first use and never change, which lets callers keep references and
 * pointers into them.
 */
#include "designer/creation/WizardTables.h"

namespace designer {

const std::vector<DispatchRow>& DispatchTable() {
    using P = PageKind;
    // Only 107 and 114 carry a second page. An empty title or name is an empty string, not null,
    // so it can be read without a check.
    static const std::vector<DispatchRow> rows = {
        {101, P::Yleisrele, {}, "VALOJEN OHJAUS", "Valojen ohjaus"},
        {102, P::Yksireleohjaus, {}, "VALOJEN OHJAUS", "Valojen ohjaus"},
        {103, P::Yleisrele, {}, "SAUNAN OHJAUS", "Saunan ohjaus"},
        {104, P::Yleisrele, {}, "AUTOLÄMMITYS", "Autonlämmitys"},
        {105, P::Yksireleohjaus, {}, "AUTOLÄMMITYS", "Autolämmitys"},
        {106, P::Yleisrele, {}, "OVILUKITUKSEN OHJAUS", "Ovilukkojen avaus"},
        {107, P::Yksireleohjaus, P::Yleisrele, "YLEISOHJAUS", "Yleisohjaus"},
        {108, P::Yksireleohjaus, {}, "PUHALLINOHJAUS 1-TEHO", "Puhallinohjaus"},
        {109, P::Kaksireleohjaus, {}, "PUHALLINOHJAUS 2-TEHO", "Kaksiteho-ohjaus"},
        {110, P::Binaarikytkin, {}, "", ""},
        {111, P::Erillispoisto, {}, "", ""},
        {112, P::Erillispoisto, {}, "", "ERILLISPOISTO 1-TEHO"},
        {113, P::SykaysRele, {}, "", ""},
        {114, P::Yksireleohjaus, P::Yleisrele, "SAUNAN OHJAUS", "Saunan ohjaus"},
        {200, P::TermToiminto, {}, "", ""},
        {201, P::Yleisrele, {}, "LÄMMÖNPUDOTUKSEN OHJAUS", "Lämmönpudotus"},
        {202, P::TermToiminto, {}, "", ""},
        {300, P::Kosteusvalvonta, {}, "", ""},
        {301, P::Murtohalytys, {}, "", ""},
        {302, P::Kosketinhalytys, {}, "KOSKETINHÄLYTYS", ""},
        {303, P::Kosketinhalytys, {}, "PALOVALVONTA", "Palovalvonta"},
        {305, P::Mittaukset, {}, "ALA-YLÄRAJAHÄLYTYS", ""},
        {306, P::Kosketinhalytys, {}, "SÄHKÖKATKOVALVONTA", "Tehonsyöttö"},
        {307, P::Ristiriita, {}, "", ""},
        {400, P::Mittaukset, {}, "YLEISMITTAUS", ""},
        {402, P::Mittaukset, {}, "TILATIETO", ""},
        {501, P::Pulssimittaus, {}, "ENERGIALASKURI", "Energian kulutus"},
        {502, P::Pulssimittaus, {}, "VESIMÄÄRÄLASKURI", "Veden kulutus"},
        {503, P::Pulssimittaus, {}, "SÄHKÖN KÄYTTÖLASKURI", "Sähkön kulutus"},
        {601, P::Kompensaattori, {}, "KOMPENSAATTORI", ""},
        {602, P::PID_Saato, {}, "PID-SÄÄDIN, LÄMMITYS", ""},
        {603, P::PKompensaattori, {}, "P-SÄÄDIN, LÄMMITYS", ""},
        {604, P::PKompensaattori, {}, "P-SÄÄDIN, JÄÄHDYTYS", ""},
        {605, P::PID_Saato, {}, "PID-SÄÄDIN, JÄÄHDYTYS", ""},
    };
    return rows;
}

// Scans from the top, so the first row with the id would win over a later duplicate. The pointer
// leads into the static table: the caller doesn't own it, and it is null for an id such as 304,
// which has no row.
const DispatchRow* FindDispatchRow(int id) {
    for (const DispatchRow& row : DispatchTable())
        if (row.id == id)
            return &row;
    return nullptr;
}

std::optional<PageKind> DispatchedPage(int id, int version) {
    const DispatchRow* row = FindDispatchRow(id);
    if (!row)
        return std::nullopt;
    // Version 0 lies outside the range and gets the newer page. For 107, versions 1 and 243 give
    // Yleisrele, while 0 and 244 give Yksireleohjaus.
    if (row->oldFirmwarePage && version >= 1 && version <= 243)
        return row->oldFirmwarePage;
    return row->page;
}

// The order here is the order of display, not of the ids: 113 stands before 111, and 605 before
// 603.
const std::vector<TreeGroup>& FunctionTree() {
    static const std::vector<TreeGroup> tree = {
        {"Releohjaukset",
         {{"Valojen ohjaus", 102},
          {"Autolämmitys", 105},
          {"Saunan ohjaus", 114},
          {"Ovilukituksen ohjaus", 106},
          {"Yleisohjaus", 107},
          {"Puhallinohjaus 1-teho", 108},
          {"Puhallinohjaus 2-teho", 109},
          {"Binäärikytkin", 110},
          {"Sysäysrele", 113},
          {"Erillispoisto 2-teho", 111},
          {"Erillispoisto 1-teho", 112}}},
        {"Termostaattitoiminnat",
         {{"Lämmitys", 200}, {"Jäähdytys", 202}, {"Lämmönpudotuksen ohjaus", 201}}},
        {"Hälytystoiminnot",
         {{"Vesivuotovalvonta", 300},
          {"Murtovalvonta", 301},
          {"Kosketinhälytys", 302},
          {"Palovalvonta", 303},
          {"Ala-ylärajahälytys", 305},
          {"Sähkökatkovalvonta", 306},
          {"Rinnankäyttöhälytys", 307}}},
        {"Mittaukset", {{"Yleismittaus", 400}, {"Tilatieto", 402}}},
        {"Pulssilaskurit",
         {{"Energialaskuri", 501}, {"Vesimäärälaskuri", 502}, {"Sähkön käyttölaskuri", 503}}},
        {"Säätömodulit",
         {{"Kompensaattori", 601},
          {"PID-säädin, lämmitys", 602},
          {"PID-säädin, jäähdytys", 605},
          {"P-Säädin lämmitys", 603},
          {"P-Säädin jäähdytys", 604}}},
    };
    return tree;
}

const std::array<VersionSlot, FunctionVersionSlots>& FunctionVersionTable() {
    static const std::array<VersionSlot, FunctionVersionSlots> table = [] {
        // The braces zero all 50 slots, so those that the copy below doesn't reach keep id 0.
        std::array<VersionSlot, FunctionVersionSlots> t{};
        const VersionSlot used[] = {
            {100, 219}, {101, 219}, {102, 220}, {103, 219}, {104, 219}, {105, 220}, {106, 219},
            {107, 219}, {108, 220}, {109, 220}, {110, 241}, {111, 241}, {112, 241}, {113, 242},
            {200, 219}, {201, 219}, {300, 219}, {301, 219}, {302, 219}, {303, 219}, {304, 219},
            {305, 219}, {306, 219}, {307, 241}, {400, 219}, {401, 219}, {402, 219}, {500, 219},
            {501, 219}, {502, 219}, {503, 219}, {600, 230}, {601, 230}, {602, 230}, {603, 240},
            {604, 244}, {605, 244}, {700, 219}, {701, 219},
        };
        // The 39 entries fill slots 0 to 38. The list may grow to FunctionVersionSlots entries and
        // no further, because the loop is bounded by the list and not by the array.
        for (size_t i = 0; i < std::size(used); ++i)
            t[i] = used[i];
        return t;
    }();
    return table;
}

bool IsFunctionSupported(int id, int deviceVersion, int& neededVersion) {
    if (deviceVersion == 0)
        return true;
    for (const VersionSlot& slot : FunctionVersionTable()) {
        if (slot.id != id)
            continue;
        // The needed version itself is enough: 604 passes on 244 and is refused on 243. On every
        // path that returns true, neededVersion keeps what the caller put there.
        if (slot.version <= deviceVersion)
            return true;
        neededVersion = slot.version;
        return false;
    }
    return true;
}

QString UnsupportedFunctionMessage(int neededVersion) {
    return QStringLiteral("Laite, jota konfiguroit ei tue kyseistä toimintoa. Toiminto on "
                          "tuettu laiteversiosta %1.%2.%3 eteenpäin")
        .arg(neededVersion / 100)
        .arg(neededVersion / 10 % 10)
        .arg(neededVersion % 10);
}

} // namespace designer
