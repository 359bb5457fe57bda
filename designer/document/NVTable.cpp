/*
 * Holds four fixed tables of network variables and answers questions about them by device type.
 * The constructor copies the constant rows into equally sized arrays, where the first entry with
 * neither a send nor a receive index closes the table. The list queries share one filter, so
 * names, numbers and bits line up by position. Looking up the name of an index uses a separate
 * choice of table, which differs from the list choice for some types.
 */
#include "designer/document/NVTable.h"

#include <initializer_list>

namespace designer {

namespace {

// Keeps the name as a pointer to a UTF-16 literal so that the tables can be compile-time
// constants; fill() turns it into a QString.
struct Row {
    int send;
    int receive;
    int bit;
    const char16_t* name;
};

// Table 0: VX-221, VX-222, VX-223.
constexpr Row Table0[] = {
    {45, -1, 0, u"Väylällä olevan laitteen digitaalitulo"},
    {45, -1, 0, u"Dig1 tilatieto"},
    {45, -1, 1, u"Dig2 tilatieto"},
    {45, -1, 2, u"Dig3 tilatieto"},
    {18, 19, 0, u"Ulkolämpötila"},
    {21, 22, 0, u"L1 Sisälämpötila"},
    {-1, 28, 0, u"L2 Sisälämpötila"},
    {-1, 30, 0, u"Tuulimittaus"},
    {-1, 32, 0, u"Aurinkomittaus"},
    {35, 36, 0, u"Energiamittaus"},
    {39, 38, 0, u"Kiinteistön vesimittaus"},
};

// Table 1: VX-115.
constexpr Row Table1[] = {
    {44, -1, 0, u"Väylällä olevan laitteen digitaalitulo"},
    {44, -1, 0, u"Dig1 tilatieto"},
    {44, -1, 1, u"Dig2 tilatieto"},
    {44, -1, 2, u"Dig3 tilatieto"},
    {44, -1, 3, u"Dig4 tilatieto"},
    {44, -1, 4, u"Dig5 tilatieto"},
    {44, -1, 5, u"Dig6 tilatieto"},
    {44, -1, 6, u"Dig7 tilatieto"},
    {18, 19, 0, u"Ulkolämpötila"},
    {21, 22, 0, u"Huonelämpötila"},
    {29, 30, 0, u"CO2-pitoisuus"},
    {41, -1, 0, u"IV teho"},
    {-1, 57, 0, u"Pääpumpun käyntitieto"},
    {-1, 58, 0, u"Lämm.verkoston veden painekytkin"},
    {-1, 59, 0, u"Hätäseiskytkin"},
};

// Table 2: VX-310 (and VX-20 in the lists).
constexpr Row Table2[] = {
    {11, 12, 0, u"Virtausmittaus"},
    {13, 14, 0, u"CO2-mittaus"},
    {15, 41, 0, u"Valoisuusmittaus"},
    {16, -1, 0, u"Energiamittaus"},
    {17, -1, 0, u"Vesimittaus"},
    {18, 19, 0, u"Ulkolämpötila"},
    {21, 20, 0, u"Huonelämpötila 1"},
    {23, 22, 0, u"Huonelämpötila 2"},
    {24, 25, 0, u"Painemittaus"},
    {26, -1, 0, u"0...10V jänniteviesti"},
    {-1, 49, 0, u"0...10V jänniteviesti 1"},
    {-1, 50, 0, u"0...10V jänniteviesti 2"},
    {27, -1, 0, u"Mittauskanava M1 analog."},
    {28, -1, 0, u"Mittauskanava M2 analog."},
    {29, -1, 0, u"Mittauskanava M3 analog."},
    {30, -1, 0, u"Mittauskanava M4 analog."},
    {31, -1, 0, u"Mittauskanava M5 analog."},
    {32, -1, 0, u"Mittauskanava M6 analog."},
    {33, -1, 0, u"Mittauskanava M7 analog."},
    {34, -1, 0, u"Mittauskanava M8 analog."},
    {44, -1, 0, u"Mittauskanava M1 tilatieto"},
    {44, -1, 1, u"Mittauskanava M2 tilatieto"},
    {44, -1, 2, u"Mittauskanava M3 tilatieto"},
    {44, -1, 3, u"Mittauskanava M4 tilatieto"},
    {44, -1, 4, u"Mittauskanava M5 tilatieto"},
    {44, -1, 5, u"Mittauskanava M6 tilatieto"},
    {44, -1, 6, u"Mittauskanava M7 tilatieto"},
    {44, -1, 7, u"Mittauskanava M8 tilatieto"},
    {-1, 56, 0, u"Lukituspiste P1 (B13)"},
    {-1, 57, 1, u"Lukituspiste P2 (B14)"},
    {-1, 58, 2, u"Suuntaissiirto (B15)"},
    {-1, 59, 3, u"Tilatieto 1 (B16)"},
    {-1, 60, 4, u"Tilatieto 2 (B17)"},
    {-1, 61, 5, u"Tilatieto 3 (B18)"},
    {-1, 62, 6, u"Tilatieto 4 (B19)"},
};

// Table 3: the broadcast and every other type in the lists.
constexpr Row Table3[] = {
    {-1, 19, 0, u"Ulkolämpö"},
    {-1, 22, 0, u"L1 sisälämpö"},
    {-1, 57, 0, u"IV pääpumpun käyntitieto"},
    {-1, 58, 0, u"IV vedenpaine alarajahälytys"},
    {-1, 59, 0, u"IV hätä-seis"},
};

// N must stay below the table size, so at least one default entry remains to close the table.
// Table2 has 35 rows, which leaves positions 35 to 49 at their defaults.
template <size_t N> void fill(std::array<NV, NVTable::TableSize>& table, const Row (&rows)[N]) {
    static_assert(N < NVTable::TableSize, "room for the closing entry");
    for (size_t i = 0; i < N; ++i)
        table[i] = NV{rows[i].send, rows[i].receive, rows[i].bit, QString::fromUtf16(rows[i].name)};
    // The closing entry and the free positions after it keep -1, -1, 0 and an empty name.
}

// A row with -1 in both columns would be taken for the end and hide the rows after it, so each
// real row needs at least one index.
bool isClosing(const NV& nv) {
    return nv.SendNV == -1 && nv.ReceiveNV == -1;
}

} // namespace

NVTable::NVTable() {
    fill(tables_[0], Table0);
    fill(tables_[1], Table1);
    fill(tables_[2], Table2);
    fill(tables_[3], Table3);
}

// Types without a case, the broadcast among them, get table 3, whose rows can only be received.
int NVTable::ListTableFor(int deviceType) {
    switch (deviceType) {
    case 2:
    case 3:
    case 4:
        return 0;
    case 5:
        return 1;
    case 6:
    case 7:
        return 2;
    default:
        return 3;
    }
}

// Differs from the list choice for type 7 and for types without a case: those are listed from
// table 2 or 3 but named through table 0.
int NVTable::NamingTableFor(int deviceType) {
    switch (deviceType) {
    case 2:
    case 3:
    case 4:
        return 0;
    case 5:
        return 1;
    case 6:
        return 2;
    default:
        return 0;
    }
}

// The returned pointers refer to entries inside this object's tables, so they are valid only while
// the NVTable lives.
std::vector<const NV*> NVTable::listed(int deviceType, int direction) const {
    std::vector<const NV*> out;
    for (const NV& nv : table(ListTableFor(deviceType))) {
        if (isClosing(nv))
            break;
        const int index = direction == Send ? nv.SendNV : nv.ReceiveNV;
        // A direction other than Send or Receive selects nothing, and the result is then empty.
        if ((direction == Send || direction == Receive) && index >= 0)
            out.push_back(&nv);
    }
    return out;
}

QString NVTable::MeasurementList(int deviceType, int direction, QString& numbers) const {
    QString names;
    // Cleared first because the loop only appends; the caller may pass a string that still holds
    // an earlier result.
    numbers.clear();
    for (const NV* nv : listed(deviceType, direction)) {
        names += nv->Name + QStringLiteral("\r\n");
        numbers += QString::number(direction == Send ? nv->SendNV : nv->ReceiveNV) +
                   QStringLiteral("\r\n");
    }
    return names;
}

std::vector<int> NVTable::BitList(int deviceType, int direction) const {
    std::vector<int> bits;
    for (const NV* nv : listed(deviceType, direction))
        bits.push_back(nv->Bit);
    return bits;
}

QString NVTable::NVText(int value, int deviceType, int offset) const {
    const int t = NamingTableFor(deviceType);
    // Without this check -1 would match the first row that lacks one of the directions, such as
    // position 3 of table 2, and return its name.
    if (value < 0) // -1 marks "cannot" in the tables; it names nothing
        return QStringLiteral("NV-index %1").arg(value);
    const auto& entries = table(t);
    int end = 0; // position of the closing entry
    while (end < TableSize && !isClosing(entries[static_cast<size_t>(end)]))
        ++end;
    // In tables 0 and 1 the general digital input at position 0 has the same index as Dig1 after
    // it. Starting at 1 makes the offset count from Dig1: index 45 on type 2 with offset 1 matches
    // position 1 and gives position 2, "Dig2 tilatieto".
    for (int p = (t == 0 || t == 1) ? 1 : 0; p < end; ++p) {
        const NV& nv = entries[static_cast<size_t>(p)];
        // The index may match in either column, and the first matching row decides; later rows
        // that share the index are reached through the offset.
        if (nv.SendNV != value && nv.ReceiveNV != value)
            continue;
        const int shifted = p + offset;
        // The offset may land on any row before the closing entry, position 0 included. Index 44
        // on type 6 matches position 20, so offset 40 gives 60, past the 35 rows, and the plain
        // index text is returned.
        if (shifted < 0 || shifted >= end)
            break;
        return entries[static_cast<size_t>(shifted)].Name;
    }
    return QStringLiteral("NV-index %1").arg(value);
}

} // namespace designer
