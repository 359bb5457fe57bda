// The register grid's rows from register groups.

#include "schematool/RegisterGridRows.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

// Joins cells with '|' and rows with a newline, so one comparison checks texts, columns and row
// count; a blank row of six cells reads as five bars.
QString Text(const std::vector<RegisterGridRow>& rows) {
    QStringList lines;
    for (const auto& r : rows)
        lines << QStringList(r.begin(), r.end()).join('|');
    return lines.join('\n');
}

TEST(RegisterGridRows, GroupsAndTheirRegistersInOrder) {
    const TModbusData a{"a", "1", "T", "F", "10"};
    const TModbusData b{"b", "2 bit3", "T", "F", "1"};
    const std::vector<TModbusGroup> none;
    const std::vector<TModbusGroup> two = {{"G1", {a, b}}, {"G2", {a}}};
    // Groups without registers at both ends: each still gets its own row, and the first one fills
    // the initial blank row instead of leaving it above.
    const std::vector<TModbusGroup> emptyFirst = {{"G1", {}}, {"G2", {b}}, {"G3", {}}};
    const struct {
        const char* name;
        const std::vector<TModbusGroup>* groups;
        const char* rows;
    } table[] = {
        {"no list", nullptr, "|||||"},
        {"empty list", &none, "|||||"},
        {"two groups", &two, "G1|||||\n|a|1|T|F|10\n|b|2 bit3|T|F|1\nG2|||||\n|a|1|T|F|10"},
        {"empty groups", &emptyFirst, "G1|||||\nG2|||||\n|b|2 bit3|T|F|1\nG3|||||"},
    };
    // The case name is printed on a mismatch.
    for (const auto& row : table)
        EXPECT_EQ(Text(RegisterGridRows(row.groups)), row.rows) << row.name;
}

} // namespace
