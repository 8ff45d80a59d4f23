/*
 * Runs up to three path searches on a shared searcher, from the strictest view of enemy sight to
 * none, and stops at the first that yields a path. The searcher's mode is shared state, so it is
 * changed only through ModeGuard.
 */
#include "ai/tactics/StealthPath.h"

#include "ai/frame/Astar.h"

StealthPath::ModeGuard::ModeGuard(Astar& astar, int mode) : m_astar(astar) {
    Set(mode);
}

// Writes fixed zeros, not the values found at construction, so an inner guard would also end an
// outer guard's mode.
StealthPath::ModeGuard::~ModeGuard() {
    m_astar.m_iVisibility = Astar::kIgnoreVisibility;
    m_astar.m_bOccupied = 0;
}

void StealthPath::ModeGuard::Set(int mode) {
    m_astar.m_iVisibility = mode;
}

StealthPath::Result StealthPath::Find(Astar& astar, NPCPlayer& npc, NavNode* from, NavNode* to,
                                      bool plainToo) {
    Result result;
    {
        ModeGuard guard(astar, Astar::kRefuseVisible);
        result.path = astar.FindPath(&npc, from, to, result.steps, result.cost);
        result.mode = Astar::kRefuseVisible;
        if (!result.path) {
            guard.Set(Astar::kVisibleCostsDouble);
            result.path = astar.FindPath(&npc, from, to, result.steps, result.cost);
            result.mode = Astar::kVisibleCostsDouble;
        }
    }
    // The guard's scope has closed, so this search runs with visibility ignored. Without plainToo,
    // a failure also reports mode 0; test the path, not the mode.
    if (!result.path) {
        result.mode = Astar::kIgnoreVisibility;
        if (plainToo) {
            result.path = astar.FindPath(&npc, from, to, result.steps, result.cost);
        }
    }
    return result;
}
