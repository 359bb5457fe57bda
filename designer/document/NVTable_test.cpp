/*
 * Checks the built-in tables through the public queries, with expected names and counts written
 * out by hand. Adding, removing or reordering rows will therefore break these tests, and the
 * numbers here have to be updated along with the tables. Type numbers are passed as they are, so
 * the cases also fix which table each of the types used here is given.
 */
#include "designer/document/NVTable.h"
#include "designer/document/TestPrint.h"

#include <QStringList>

#include <gtest/gtest.h>

using namespace designer;

TEST(NVTable, NVText) {
    struct Case {
        int value;
        int type;
        int offset;
        const char* expected;
    };
    // The cases cover matches in either column, offsets within a run of rows sharing one index,
    // and the fallback text. Index 41 is a receive index for type 6 but a send index for type 5,
    // and so gives two different names.
    const Case cases[] = {
        {45, 2, 1, "Dig2 tilatieto"},
        {45, 2, 0, "Dig1 tilatieto"},
        {44, 5, 6, "Dig7 tilatieto"},
        {19, 6, 0, "Ulkolämpötila"},
        {20, 6, 0, "Huonelämpötila 1"},
        {44, 6, 3, "Mittauskanava M4 tilatieto"},
        {41, 6, 0, "Valoisuusmittaus"},
        {41, 5, 0, "IV teho"},
        {57, 0, 0, "NV-index 57"}, // type 0 is named through table 0
        {99, 5, 0, "NV-index 99"},
        {11, 7, 0, "NV-index 11"}, // VX-20: listed from table 2, named through table 0
        {18, 2, 0, "Ulkolämpötila"},
        // Offsets that leave the table's entries name nothing.
        {44, 6, 40, "NV-index 44"},
        {45, 2, -5, "NV-index 45"},
        {-1, 6, 0, "NV-index -1"},
    };
    NVTable nv;
    for (const Case& c : cases)
        EXPECT_EQ(nv.NVText(c.value, c.type, c.offset), QString::fromUtf8(c.expected))
            << c.value << "/" << c.type << "/" << c.offset;
}

TEST(NVTable, MeasurementLists) {
    struct Case {
        int type;
        int direction;
        int count;
        const char* first;
        const char* last;
        const char* lastNumber;
    };
    // The counts follow from the rows: of the 35 in table 2, nine can only be received, which
    // leaves 26 for sending, and 16 have a receive index.
    const Case cases[] = {
        {6, 1, 26, "Virtausmittaus", "Mittauskanava M8 tilatieto", "44"},
        {6, 2, 16, "Virtausmittaus", "Tilatieto 4 (B19)", "62"},
        {7, 2, 16, "Virtausmittaus", "Tilatieto 4 (B19)", "62"},
        {1, 2, 5, "Ulkolämpö", "IV hätä-seis", "59"},
        {2, 1, 8, "Väylällä olevan laitteen digitaalitulo", "Kiinteistön vesimittaus", "39"},
        {5, 2, 6, "Ulkolämpötila", "Hätäseiskytkin", "59"},
    };
    NVTable nv;
    for (const Case& c : cases) {
        QString numbers;
        const QStringList names =
            nv.MeasurementList(c.type, c.direction, numbers).split(QStringLiteral("\r\n"));
        const QStringList indexes = numbers.split(QStringLiteral("\r\n"));
        // Every entry ends with CR LF, so the last split part is empty.
        ASSERT_EQ(names.size(), c.count + 1) << c.type << "/" << c.direction;
        // Both size checks have to stop the test on failure, since the lookups at count - 1 below
        // would otherwise run past the end.
        ASSERT_EQ(indexes.size(), c.count + 1);
        EXPECT_TRUE(names.last().isEmpty());
        EXPECT_EQ(names.first(), QString::fromUtf8(c.first));
        EXPECT_EQ(names[c.count - 1], QString::fromUtf8(c.last));
        EXPECT_EQ(indexes[c.count - 1], QString::fromUtf8(c.lastNumber));
        // The bits come from a separate call, so their count is compared to show that both go
        // through the same selection.
        EXPECT_EQ(static_cast<int>(nv.BitList(c.type, c.direction).size()), c.count);
    }
}

TEST(NVTable, BroadcastOffersFiveTargetsAndNoSources) {
    NVTable nv;
    QString numbers;
    EXPECT_EQ(nv.MeasurementList(1, 2, numbers),
              QStringLiteral("Ulkolämpö\r\nL1 sisälämpö\r\nIV pääpumpun käyntitieto\r\n"
                             "IV vedenpaine alarajahälytys\r\nIV hätä-seis\r\n"));
    EXPECT_EQ(numbers, QStringLiteral("19\r\n22\r\n57\r\n58\r\n59\r\n"));
    EXPECT_EQ(nv.BitList(1, 2), (std::vector<int>{0, 0, 0, 0, 0}));
    // The string still holds the five numbers from the call above, so finding it empty afterwards
    // shows that it is cleared even when nothing is listed.
    EXPECT_TRUE(nv.MeasurementList(1, 1, numbers).isEmpty());
    EXPECT_TRUE(numbers.isEmpty());
}

TEST(NVTable, ReceivingPointsCarryTheirBits) {
    NVTable nv;
    std::vector<int> bits = nv.BitList(6, 2);
    ASSERT_EQ(bits.size(), 16u);
    // The last seven receivable rows of table 2, indexes 56 to 62, carry the bits 0 to 6 in order.
    EXPECT_EQ(std::vector<int>(bits.end() - 7, bits.end()),
              (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
}

TEST(NVTable, TablesAreClosedAndPadded) {
    NVTable nv;
    // The position of the closing entry in each table, which equals its number of rows.
    const int closing[] = {11, 15, 35, 5};
    for (int t = 0; t < NVTable::TableCount; ++t) {
        const auto& table = nv.table(t);
        const NV& end = table[static_cast<size_t>(closing[t])];
        EXPECT_EQ(end.SendNV, -1);
        EXPECT_EQ(end.ReceiveNV, -1);
        EXPECT_TRUE(table.back().Name.isEmpty());
        // The row just before must have a name; together with the closing entry after it this pins
        // the exact length of the table.
        EXPECT_FALSE(table[static_cast<size_t>(closing[t] - 1)].Name.isEmpty());
    }
}
