// Held around every walk and search of the game's nav nets: the AI lock first, then the game's
// nav lock (the project's lock order), so that occupancy and visibility tests made during the
// walk never take the AI lock inside the nav lock.
#pragma once
#include <mutex>

#include "ai/frame/NPCMap.h"
#include "ai/frame/ZelAI.h"

class NavWalkGuard {
public:
    explicit NavWalkGuard(ZelAI& ai) : m_aiLock(ai.GetNPCMap()), m_navLock(ai) {}

private:
    std::lock_guard<NPCMap> m_aiLock;
    ZelAI::NavGuard m_navLock;
};
