// Best-first path search over the nav nodes of the game, in the scratch record of one searcher
// slot. Slot 0 belongs to the AI thread, slot 1 to the game thread; a searcher is only ever used
// by the thread of its slot.
#pragma once
#include <cstdint>
#include <memory>

#include "ai/frame/NodeSearch.h"
#include "ai/frame/SearchSurroundings.h"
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
    // Takes the AI lock only to copy what the search reads of the NPC records (the NPC's room and
    // id, the bodies in its room, the enemies who could see); the search itself holds the game's
    // nav lock alone.
    std::unique_ptr<Vertex3[]> FindPath(NPCPlayer* npc, NavNode* start, NavNode* goal,
                                        int32_t& steps, int32_t& cost);

    // Whether an enemy of the NPC in the NPC's room can see the point. The AI lock is held while
    // the enemies are picked, not while the game is asked.
    bool CanBeSeen(const NPCPlayer* npc, const Vertex3& point);

    // For a series of searches and sight tests made without the AI lock: TakeRecords copies, under
    // the AI lock, what they read of the records for the NPC (null: none), the bodies in its room
    // and the enemies who could see; the two after read only that copy, as FindPath and
    // CanBeSeen would read the records, and take no AI lock (the caller may hold the nav lock).
    void TakeRecords(const NPCPlayer* npc, bool bodies, bool viewers);
    std::unique_ptr<Vertex3[]> FindPathOnRecordsTaken(NavNode* start, NavNode* goal, int32_t& steps,
                                                      int32_t& cost);
    bool SeenOnRecordsTaken(const Vertex3& point);

    // Set by the caller before a search; m_bOccupied is reset by every search.
    int m_iVisibility = kIgnoreVisibility;
    int m_bOccupied = 0;

private:
    std::unique_ptr<Vertex3[]> Search(NavNode* start, int32_t& steps, int32_t& cost,
                                      uint32_t startMs, bool occupancy, bool visibility);
    bool IsGoal(const NavNode* node) const;
    // Whether a viewer of m_around sees the point (the game is asked for each in turn).
    bool AnyViewerSees(int32_t npcId, uint8_t team, int32_t room, const Vertex3& point);
    std::unique_ptr<Vertex3[]> BuildPath(NavNode* goal, int32_t count) const;
    // CLOSED as a count and a mark: every close counts (a node closed twice counts twice, and the
    // limit applies to that count), and m_lClosed lists each closed node once, for the reset.
    void Close(NavNode* node) {
        NavNodeScratch& record = Rec(node);
        if (!record.m_listed) {
            record.m_listed = true;
            m_lClosed.push_back(node);
        }
        record.m_state = NavNodeScratch::kClosed;
        ++m_closedCount;
    }
    // A closed node that improved leaves CLOSED: one of its closes is taken back, its state is
    // none; it stays listed.
    void LeaveClosed(NavNode* node) {
        NavNodeScratch& record = Rec(node);
        if (record.m_state == NavNodeScratch::kClosed) {
            record.m_state = NavNodeScratch::kNone;
            --m_closedCount;
        }
    }

    size_t m_closedCount = 0;
    Vertex3 m_vxGoal;
    // The searching NPC as copied under the AI lock; id 0 when there is none.
    bool m_hasNpc = false;
    int32_t m_npcId = 0;
    int32_t m_npcRoom = 0;
    uint8_t m_npcTeam = 0;
    SearchSurroundings m_around;
};
