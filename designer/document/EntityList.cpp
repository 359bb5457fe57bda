/*
 * Keeps the entities as a run from slot 0 whose length is not stored but counted up to the first
 * empty code text. A gap would therefore hide the entities behind it, so adding and replacing
 * refuse an empty code, and removal closes the gap. Deleting, replacing and moving check their
 * source slot against that count first. The writable at() bypasses these checks, so a caller must
 * not empty a code in mid-run through it.
 */
#include "designer/document/EntityList.h"

#include <algorithm>

namespace designer {

// Works on its own copy, so the caller's long name keeps its slashes. The mark is stored as given.
EntityList::AddResult EntityList::AddEntityRecord(CONFIGSTRING entity) {
    if (entity.code.isEmpty())
        return AddResult::EmptyCode;
    for (CONFIGSTRING& slot : slots_) {
        if (slot.inUse())
            continue;
        entity.longName.replace(u'/', u'_');
        slot = std::move(entity);
        return AddResult::Added;
    }
    return AddResult::ListFull;
}

std::optional<QString> EntityList::NewEntityShortName() const {
    std::array<bool, 100> taken{};
    for (const CONFIGSTRING& slot : slots_) {
        const QString& s = slot.shortName;
        if (s.size() < 2)
            continue;
        QChar tens = s.at(s.size() - 2);
        QChar ones = s.at(s.size() - 1);
        // isDigit also accepts digits of other scripts; without the ASCII limit the computed index
        // could leave the array. "VO-00" sets entry 0, which the search below does not look at.
        if (tens.isDigit() && ones.isDigit() && tens.unicode() < 128 && ones.unicode() < 128)
            taken[static_cast<size_t>((tens.unicode() - '0') * 10 + (ones.unicode() - '0'))] = true;
    }
    for (int n = 1; n <= 99; ++n)
        if (!taken[static_cast<size_t>(n)])
            return QStringLiteral("VO-%1").arg(n, 2, 10, QChar(u'0'));
    return std::nullopt;
}

int EntityList::count() const {
    int n = 0;
    while (n < Size && slots_[static_cast<size_t>(n)].inUse())
        ++n;
    return n;
}

bool EntityList::RemoveSlot(int slot) {
    if (slot < 0 || slot >= count())
        return false;
    std::move(slots_.begin() + slot + 1, slots_.end(), slots_.begin() + slot);
    // The shift leaves the last slot as it was or moved from, so it is reset; a full list would
    // otherwise not reliably shrink.
    slots_.back() = CONFIGSTRING{};
    return true;
}

bool EntityList::DeleteEntity(int slot) {
    if (slot < 0 || slot >= count())
        return false;
    if (at(slot).mark == Mark::New)
        return RemoveSlot(slot);
    // The slot stays in use, so the count and the order do not change.
    at(slot).mark = Mark::Deleted;
    return true;
}

char EntityList::MarkAfterEdit(char oldMark) {
    switch (oldMark) {
    case Mark::OnDevice:
    case Mark::Changed:
    case Mark::Deleted:
    case Mark::Refused:
        return Mark::Changed;
    default:
        return Mark::New;
    }
}

bool EntityList::ReplaceEntity(int slot, const CONFIGSTRING& edited) {
    if (slot < 0 || slot >= count() || edited.code.isEmpty())
        return false;
    CONFIGSTRING& s = at(slot);
    // Read before the assignment below overwrites the old mark.
    char mark = MarkAfterEdit(s.mark);
    s = edited;
    s.longName.replace(u'/', u'_');
    s.mark = mark;
    return true;
}

bool EntityList::MoveEntity(int source, int target) {
    const int used = count();
    if (source < 0 || source >= used)
        return false;
    if (target < 0 || target > used)
        target = used;
    if (target == source)
        return false;
    auto first = slots_.begin();
    if (target < source) {
        // Moving 5 to 2 rotates slots 2..5: the entity of slot 5 comes first and the three others
        // move down by one.
        std::rotate(first + target, first + source, first + source + 1);
        return true;
    }
    // Lands just above the target node, or last when dropped below the list.
    if (target - 1 == source)
        return false;
    // Moving 2 to 5 rotates slots 2..4, so the entity ends in slot 4, directly above the one in
    // slot 5.
    std::rotate(first + source, first + source + 1, first + target);
    return true;
}

void EntityList::clearTexts() {
    // With the codes gone count() is 0, and a later add overwrites the whole slot, its mark
    // included.
    for (CONFIGSTRING& slot : slots_)
        slot.clearTexts();
}

} // namespace designer
