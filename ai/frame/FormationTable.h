#pragma once
// The formation slot table: the station of each of the three slots of the six formations, as side
// and back offsets in the leader's heading frame.
#include <cstdint>
#include <memory>
#include <vector>

struct FormationSlot {
    int32_t m_iFormation = 0;
    int32_t m_iSlot = 0;
    int32_t m_iSide = 0;
    int32_t m_iBack = 0;
};

class FormationTable {
public:
    // Fills the table once with its 18 records.
    void Build();
    void Add(std::unique_ptr<FormationSlot> slot) { m_slots.push_back(std::move(slot)); }
    // The record of the formation's slot, or null.
    const FormationSlot* Find(int32_t formation, int32_t slot) const;
    int Size() const { return static_cast<int>(m_slots.size()); }

private:
    std::vector<std::unique_ptr<FormationSlot>> m_slots;
};
