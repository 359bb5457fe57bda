/*
 * Finds template elements by counting child elements, and turns bus measurements and alarms into
 * entry numbers. VisitEntries walks a category through ChildElement and lets its visitor decide
 * which entries are removed. BusPosition and AlarmPosition return 0 for a point without an entry,
 * but ChildElement reads 0 as 1, so a caller must test for 0 before using a position as a child
 * number. Nothing is kept between calls.
 */
#include "schematool/XmlAddressing.h"

#include <cstring>

namespace schematool {

pugi::xml_node ChildElement(pugi::xml_node parent, int k) {
    if (k < 1)
        k = 1;
    int n = 0;
    for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling()) {
        // The type is tested first, so that text and comments do not advance the count.
        if (child.type() == pugi::node_element && ++n == k)
            return child;
    }
    return {};
}

pugi::xml_node FirstChildNamed(pugi::xml_node parent, const char* name) {
    for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_element && std::strcmp(child.name(), name) == 0)
            return child;
    }
    return {};
}

int VisitEntries(pugi::xml_node category, int firstChild, int maxEntries,
                 const std::function<EntryFate(pugi::xml_node entry, int position)>& visit) {
    int child = firstChild < 1 ? 1 : firstChild;
    int position = 0;
    while (maxEntries < 0 || position < maxEntries) {
        pugi::xml_node entry = ChildElement(category, child);
        if (!entry)
            break;
        // Counts removed entries too, so a position keeps its meaning after a removal while the
        // child number stands still.
        ++position;
        if (visit(entry, position) == EntryFate::Remove)
            category.remove_child(entry); // the next entry takes this child number
        else
            ++child;
    }
    return position;
}

bool IsBinaryBusMeasurement(const TBusMeasurement& measurement) {
    return measurement.point.number >= 9 && measurement.point.number <= 19;
}

int BusPosition(const TBusMeasurement& measurement) {
    const int number = measurement.point.number;
    if (number >= 1 && number <= 8)
        return number;
    if (number == 20)
        return 19;
    if (IsBinaryBusMeasurement(measurement)) {
        const int nv = measurement.nvIndex;
        // NV 51-53 give 9-11 and higher ones subtract 44: 52 gives 10, 56 gives 12 and 62 gives
        // 18. NV 63 would give 19 and becomes 0.
        const int position = nv >= 51 && nv <= 53 ? nv - 42 : nv - 44;
        // Outside 9-18 it would land on another kind's entry (B20's, or an analog one).
        return position >= 9 && position <= 18 ? position : 0;
    }
    return 0;
}

int AlarmPosition(const TAlarm& alarm) {
    const QString& token = alarm.point.functionCode;
    if (token.isEmpty())
        return 0;
    // Each kind keeps to its own range of ids, so that a point out of range is left out instead
    // of taking another point's entry.
    const int number = alarm.point.number;
    switch (token[0].unicode()) {
    case 'M':
        return number >= 1 && number <= 9 ? number : 0;
    case 'B':
        // Tested before the range, which ends at B19; any other B20 token gives 0.
        if (token == QLatin1String("B20F27"))
            return 46;
        return number >= 1 && number <= 19 ? number + 9 : 0;
    case 'O':
        return number >= 1 && number <= 15 ? number + 28 : 0;
    default:
        return 0;
    }
}

} // namespace schematool
