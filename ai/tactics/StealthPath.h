#pragma once
// The path an NPC walks unseen: the AI thread's searcher first refuses nodes an enemy sees
// (visibility mode 2), then lets them cost double (mode 1), and last ignores sight. A guard puts
// the searcher's visibility mode and occupancy flag back to 0 on every way out, so no later
// search inherits them.
#include <cstdint>
#include <memory>

#include "core/NavNode.h"
#include "core/Vertex3.h"

class Astar;
class NPCPlayer;

class StealthPath {
public:
    // Sets the searcher's visibility mode for its lifetime.
    class ModeGuard {
    public:
        ModeGuard(Astar& astar, int mode);
        ~ModeGuard();
        ModeGuard(const ModeGuard&) = delete;
        ModeGuard& operator=(const ModeGuard&) = delete;
        void Set(int mode);

    private:
        Astar& m_astar;
    };

    // The mode of the search that found the path (2 or 1), 0 for a search that ignored sight.
    struct Result {
        std::unique_ptr<Vertex3[]> path;
        int32_t steps = 0;
        int32_t cost = 0;
        int mode = 0;
    };

    // Searches mode 2, then mode 1; with plainToo, a last search ignoring sight.
    static Result Find(Astar& astar, NPCPlayer& npc, NavNode* from, NavNode* to,
                       bool plainToo = true);
};
