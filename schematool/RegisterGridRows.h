#pragma once

// The rows of the register grid below its header, as FillRegisterGrid lays them out: a group row
// with the group's name in column 0, then a row for each register with its five texts in
// columns 1 to 5. Without groups the grid keeps its one empty row; the first group takes that
// row.

#include "schematool/ModbusRegisters.h"

#include <QString>

#include <array>
#include <vector>

using RegisterGridRow = std::array<QString, 6>;

std::vector<RegisterGridRow> RegisterGridRows(const std::vector<TModbusGroup>* groups);
