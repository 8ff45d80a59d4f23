/*
 * Drops the AI lock on construction and takes it back on destruction; a depth of 0 records that
 * nothing was dropped.
 */
#include "ai/frame/RecordsReleased.h"

#include "ai/frame/NPCMap.h"
#include "ai/frame/ZelAI.h"

RecordsReleased::RecordsReleased(ZelAI& ai, int slot) : m_ai(ai), m_map(ai.GetNPCMap()) {
    if (slot == ZelAI::kAISlot && m_map.Mutex().HeldHere()) {
        m_depth = m_map.LetGo();
    }
}

RecordsReleased::~RecordsReleased() {
    if (m_depth > 0) {
        // Waiting for the AI lock with the nav lock held could deadlock against a thread that
        // takes them in the usual order.
        const int navDepth = m_ai.ReleaseNav();
        m_map.TakeBack(m_depth);
        m_ai.RetakeNav(navDepth);
    }
}
