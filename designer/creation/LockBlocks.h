#pragma once

// The lock part of a relay entity. Each lock kind (OFF, ON; or a power level) has up to two
// switches. One chosen switch stands in the relay's code itself; two are joined by a logical-OR
// calculation block (CF14) into a free program point O1-O14, whose output R(130+i) carries the
// lock code, and the relay's code refers to that point as O i with the same code. The relay's
// code is first built with a placeholder for each kind, which this replaces.

#include "designer/main/DesignerServices.h"

#include <QString>

namespace designer {

inline const QString NoFreeProgramPoint =
    QStringLiteral("Vapaata ohjelmallista pistettä ei ole, toimintoa ei voida tehdä");

inline constexpr int LockBlockPoints = 14; // O15 is never a block's output

struct LockSwitch {
    bool chosen = false;
    QString fragment; // the switch's token with its LEDs
};

struct LockKind {
    QString placeholder; // in the relay's code, such as "lukitus1"
    QString lockCode;    // such as "F43"
    LockSwitch first;
    LockSwitch second;
    QString pointName; // the program point's name when a block is made

    bool Chosen() const { return first.chosen || second.chosen; }
    bool NeedsBlock() const { return first.chosen && second.chosen; }
};

// How a page names its blocks: the function's long name followed by the block's record index,
// counted from indexBase; the whole held to 20 characters.
QString LockBlockLongName(const QString& longName, int index);

// The first program point O1-O14 without usage, 0 when there is none.
int FreeLockPoint(const Tables& tables);
// Whether the tables have a program point for each of that many blocks.
bool LockPointsAvailable(const Tables& tables, int blocks);

// Builds the kind's block into results[count] (taking a program point: usage 1 and the kind's
// name) or puts its single switch in place of the placeholder. False, with failure set and
// nothing changed, when the block finds no free program point.
bool BuildLockKind(const LockKind& kind, const QString& longName, int indexBase, Tables& tables,
                   QString& mainCode, WizardResults& results, int& count, QString& failure);

} // namespace designer
