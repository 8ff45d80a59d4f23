/*
 * Fills the formation table from a constant list and answers look-ups by a linear scan over
 * formation and slot. Records are held by pointer, so a result of Find stays valid while the
 * vector grows.
 */
#include "ai/frame/FormationTable.h"

void FormationTable::Build() {
    struct Entry {
        int32_t formation, slot, side, back;
    };
    static constexpr Entry kSlots[] = {
        {5, 1, -1, -1}, {5, 2, -1, 1}, {5, 3, -2, 0}, {6, 1, 1, -1}, {6, 2, 1, 1},   {6, 3, 0, 2},
        {1, 1, 0, -2},  {1, 2, 1, -1}, {1, 3, 1, 1},  {2, 1, 0, -2}, {2, 2, -1, -1}, {2, 3, -1, 1},
        {3, 1, -1, -1}, {3, 2, 1, -1}, {3, 3, 2, 0},  {4, 1, 1, -1}, {4, 2, -1, -1}, {4, 3, -2, 0},
    };
    for (const Entry& e : kSlots) {
        Add(std::make_unique<FormationSlot>(FormationSlot{e.formation, e.slot, e.side, e.back}));
    }
}

// A pair outside the table gives null. Formation 5, slot 3 gives side -2 and back 0.
const FormationSlot* FormationTable::Find(int32_t formation, int32_t slot) const {
    for (const auto& record : m_slots) {
        if (record->m_iFormation == formation && record->m_iSlot == slot) {
            return record.get();
        }
    }
    return nullptr;
}
