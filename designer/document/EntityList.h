#pragma once

// The 99 function-entity slots of a configuration and the rules that keep them: used slots form
// an unbroken run from slot 0, new entities go into the first free slot, deletion and reordering
// keep the run unbroken.

#include "designer/document/ConfigString.h"

#include <array>
#include <optional>

namespace designer {

class EntityList {
public:
    static constexpr int Size = 99;

    enum class AddResult { Added, ListFull, EmptyCode };

    // Stores the entity in the first free slot; every '/' of its long name becomes '_'. An
    // entity without code text would make an invisible slot and is refused.
    AddResult AddEntityRecord(CONFIGSTRING entity);

    // "VO-" and the first two digits 01..99 that no short name in use ends with; none when all
    // 99 are taken.
    std::optional<QString> NewEntityShortName() const;

    // Number of used slots (the run from slot 0).
    int count() const;
    bool isFull() const { return count() >= Size; }

    // Slot access; an index outside 0..98 throws std::out_of_range.
    const CONFIGSTRING& at(int slot) const { return slots_.at(static_cast<size_t>(slot)); }
    CONFIGSTRING& at(int slot) { return slots_.at(static_cast<size_t>(slot)); }
    const std::array<CONFIGSTRING, Size>& allSlots() const { return slots_; }

    // A '+' entity leaves the list and later slots move up; any other becomes '-'. False for a
    // slot that is not in use.
    bool DeleteEntity(int slot);

    // Takes the slot out of the list whatever its mark (entities removed from the controller).
    bool RemoveSlot(int slot);

    // Stores an edited entity into a used slot: its four texts from the edit, its mark by
    // MarkAfterEdit of the old mark. Refuses an empty code text.
    bool ReplaceEntity(int slot, const CONFIGSTRING& edited);

    // The mark of an entity after an edit: entities known to the controller (' ', '#', '-', '!')
    // become '#', the others '+'.
    static char MarkAfterEdit(char oldMark);

    // Drag and drop: moves the entity of slot source to just above the entity of slot target,
    // or last when target is -1 (dropped below the list). False when nothing moved.
    bool MoveEntity(int source, int target);

    // Empties the texts of every slot; marks stay as they are.
    void clearTexts();

private:
    std::array<CONFIGSTRING, Size> slots_{};
};

} // namespace designer
