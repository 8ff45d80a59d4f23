// Best-first path search over the nav nodes of the game, in the scratch record of one searcher
// slot. Slot 0 belongs to the AI thread, slot 1 to the game thread; a searcher is only ever used
// by the thread of its slot.
#pragma once
#include <cstdint>
#include <memory>

#include "ai/frame/NodeSearch.h"
#include "core/NavNode.h"
#include "core/Vertex3.h"

class NPCPlayer;

class Astar : public NodeSearch {
public:
    // Searches give up after this many CLOSED entries.
    static constexpr size_t kClosedLimit = 1500;

    enum Visibility : int {
        kIgnoreVisibility = 0,
        kVisibleCostsDouble = 1,
        kRefuseVisible = 2,
    };

    Astar();

    // Path of node positions from the node after start to goal, owned by the caller; null when
    // there is none (steps and cost 0, except for a null node, which leaves them untouched).
    // Holds the AI lock and the game's nav lock for the whole search.
    std::unique_ptr<Vertex3[]> FindPath(NPCPlayer* npc, NavNode* start, NavNode* goal,
                                        int32_t& steps, int32_t& cost);

    // Whether an enemy of the NPC in the NPC's room can see the point.
    bool CanBeSeen(const NPCPlayer* npc, const Vertex3& point);

    // Set by the caller before a search; m_bOccupied is reset by every search.
    int m_iVisibility = kIgnoreVisibility;
    int m_bOccupied = 0;

private:
    std::unique_ptr<Vertex3[]> Search(NavNode* start, int32_t& steps, int32_t& cost,
                                      uint32_t startMs);
    bool IsGoal(const NavNode* node) const;
    std::unique_ptr<Vertex3[]> BuildPath(NavNode* goal, int32_t count) const;
    // CLOSED as a count and a mark: every close counts (a node closed twice counts twice, and the
    // limit applies to that count), and m_lClosed lists each closed node once, for the reset.
    void Close(NavNode* node);
    // A closed node that improved leaves CLOSED: one of its closes is taken back, its state is
    // none; it stays listed.
    void LeaveClosed(NavNode* node);

    size_t m_closedCount = 0;
    Vertex3 m_vxGoal;
    NPCPlayer* m_pNPC = nullptr;
};
