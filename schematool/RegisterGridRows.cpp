/*
 * Flattens the groups in list order, relying on the vector starting with one row so that
 * rows.back() is valid before the first group is placed.
 */
#include "schematool/RegisterGridRows.h"

std::vector<RegisterGridRow> RegisterGridRows(const std::vector<TModbusGroup>* groups) {
    std::vector<RegisterGridRow> rows(1);
    if (!groups)
        return rows;
    bool first = true;
    for (const TModbusGroup& group : *groups) {
        if (!first)
            rows.emplace_back();
        rows.back()[0] = group.name;
        first = false;
        for (const TModbusData& r : group.registers)
            rows.push_back({QString(), r.name, r.index, r.type, r.format, r.scaling});
    }
    return rows;
}
