#include "ai/frame/RecordsReleased.h"

#include "ai/frame/NPCMap.h"
#include "ai/frame/ZelAI.h"

RecordsReleased::RecordsReleased(ZelAI& ai, int slot) : m_map(ai.GetNPCMap()) {
    if (slot == ZelAI::kAISlot && m_map.Mutex().HeldHere() && !ai.HoldsNavLock()) {
        m_depth = m_map.LetGo();
    }
}

RecordsReleased::~RecordsReleased() {
    if (m_depth > 0) {
        m_map.TakeBack(m_depth);
    }
}
