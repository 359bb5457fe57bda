/*
 * Settles one lock kind in the relay's code: a single chosen switch replaces the placeholder
 * directly, while two claim a free point and add a block record. The usage fields are shared
 * state: BuildLockKind sets one to 1, so FreeLockPoint passes it over for the next kind. The
 * caller carries count between calls, as it picks both the results slot and the name's index.
 */
#include "designer/creation/LockBlocks.h"

#include <algorithm>

namespace designer {

namespace {
constexpr int kLongNameLength = 20;
constexpr int kBlockOutputBase = 130;
} // namespace

QString LockBlockLongName(const QString& longName, int index) {
    const QString suffix = QString::number(index);
    // The name gives way to the index: a 20-character name with index 12 keeps 18 characters
    // before "12".
    return longName.left(std::max<qsizetype>(0, kLongNameLength - suffix.size())) + suffix;
}

int FreeLockPoint(const Tables& tables) {
    for (int i = 1; i <= LockBlockPoints; ++i)
        if (tables.opoint[static_cast<size_t>(i - 1)].usage == 0)
            return i;
    return 0;
}

bool LockPointsAvailable(const Tables& tables, int blocks) {
    int free = 0;
    for (int i = 1; i <= LockBlockPoints; ++i)
        if (tables.opoint[static_cast<size_t>(i - 1)].usage == 0)
            ++free;
    return free >= blocks;
}

bool BuildLockKind(const LockKind& kind, const QString& longName, int indexBase, Tables& tables,
                   QString& mainCode, WizardResults& results, int& count, QString& failure) {
    if (!kind.Chosen())
        return true;
    if (!kind.NeedsBlock()) {
        mainCode.replace(kind.placeholder,
                         kind.first.chosen ? kind.first.fragment : kind.second.fragment);
        return true;
    }
    // The point is sought before any table, code or record is written, so a failed search leaves
    // those as they were.
    const int point = FreeLockPoint(tables);
    if (point == 0) {
        failure = NoFreeProgramPoint;
        return false;
    }
    auto& entry = tables.opoint[static_cast<size_t>(point - 1)];
    entry.usage = 1;
    entry.name = kind.pointName;
    CONFIGSTRING& block = results[static_cast<size_t>(count)];
    block.longName = LockBlockLongName(longName, count + indexBase);
    // Point 3 gives CF14R133 here and O3 in the relay's code.
    block.code = QStringLiteral("CF14R%1").arg(kBlockOutputBase + point) + kind.lockCode +
                 kind.first.fragment + kind.second.fragment;
    mainCode.replace(kind.placeholder, QStringLiteral("O%1").arg(point) + kind.lockCode);
    ++count;
    return true;
}

} // namespace designer
