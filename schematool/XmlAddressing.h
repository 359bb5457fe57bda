#pragma once

// How the description templates are addressed: child k of an element is its k-th child element
// (text and comments do not count; 0 means the same as 1), and an entry of a category stands for
// the point at its position. Removing an entry shifts the later ones down by one, so a walk over
// a category keeps a running child number apart from the position.

#include "schematool/PointRecords.h"

#include <pugixml.hpp>

#include <functional>

namespace schematool {

// Child element k of parent (from 1; 0 as 1); an empty node when there is none.
pugi::xml_node ChildElement(pugi::xml_node parent, int k);
// The first child element with that name; an empty node when there is none.
pugi::xml_node FirstChildNamed(pugi::xml_node parent, const char* name);

enum class EntryFate { Keep, Remove };

// Visits the entries of a category from child firstChild on, at positions 1, 2, 3, ... while they
// exist (at most maxEntries of them; -1: all), and removes those the visitor gives up. Returns
// the number of positions visited.
int VisitEntries(pugi::xml_node category, int firstChild, int maxEntries,
                 const std::function<EntryFate(pugi::xml_node entry, int position)>& visit);

// The entry of a bus measurement within the bus category (1 to 19): B1-B8 as they are, B20 at 19,
// the two-state measurements B9-B19 by their NV index (entries 9-18). 0 for a measurement that
// has no entry of its kind.
int BusPosition(const TBusMeasurement& measurement);
// The alarm entry of an alarm, by the point of its token: M1-M9 at 1-9, B1-B19 at 10-28, O1-O15
// at 29-43, and the bus fault "B20F27" at 46 (44 and 45 are the controller's own). 0 when the
// token names no such point.
int AlarmPosition(const TAlarm& alarm);
// Two-state bus measurements are B9 to B19.
bool IsBinaryBusMeasurement(const TBusMeasurement& measurement);

} // namespace schematool
