#pragma once

// The token that a relay page writes for an input list item.

#include "designer/model/Tables.h"

#include <QString>

namespace designer {

// The bus point code of a bus item (a fixed bus measurement names its bus input; bus is set), or
// "M" + the input + "F" + the two-digit code for a physical input that takes the code, which
// gets the name. Empty, with failure set, when the item gives neither.
QString InputToken(const QString& item, int code, const QString& name, Tables& tables, bool& bus,
                   QString& failure);

} // namespace designer
