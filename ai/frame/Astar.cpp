/*
 * Searches the linked nav nodes for a route by best estimated total length, and tells whether
 * enemies can see a point. A search first copies what it needs of the NPC records under the AI
 * lock, then runs on that copy under the nav lock. The options m_bOccupied and m_iVisibility are
 * read when copying and again when searching, so they must not change in between. Every way out of
 * the search resets the scratch records, which the next one expects at rest.
 */
#include "ai/frame/Astar.h"

#include <mutex>

#include "ai/frame/AITrace.h"
#include "ai/frame/NPCMap.h"
#include "ai/frame/RecordsReleased.h"
#include "ai/frame/SearchClock.h"
#include "ai/frame/ZelAI.h"

Astar::Astar() : NodeSearch(kClosedLimit + 64) {}

// Compares places rather than node pointers, so another node at the goal's coordinates ends the
// search too.
bool Astar::IsGoal(const NavNode* node) const {
    return node->GetPosition() == m_vxGoal;
}

// Follows m_parent back from the goal and fills the array from its end: with count 3 the goal goes
// to index 2, its parent to 1, the next to 0. The links live in the scratch records, so this has
// to run before they are reset.
std::unique_ptr<Vertex3[]> Astar::BuildPath(NavNode* goal, int32_t count) const {
    auto path = std::make_unique<Vertex3[]>(static_cast<size_t>(count));
    NavNode* node = goal;
    for (int32_t i = count - 1; i >= 0 && node != nullptr; --i) {
        path[static_cast<size_t>(i)] = node->GetPosition();
        node = Rec(node).m_parent;
    }
    return path;
}

std::unique_ptr<Vertex3[]> Astar::FindPath(NPCPlayer* npc, NavNode* start, NavNode* goal,
                                           int32_t& steps, int32_t& cost) {
    if (start == nullptr || goal == nullptr) {
        AI_TRACE("Astar:: pFrom=%p pTo=%p \n", static_cast<void*>(start), static_cast<void*>(goal));
        return nullptr;
    }
    TakeRecords(npc, m_bOccupied != 0, m_iVisibility != kIgnoreVisibility);
    // The search reads only the copy: on the AI thread's searcher the handler lets go of the
    // records meanwhile.
    RecordsReleased released(*m_ai, m_iPathObjID);
    return FindPathOnRecordsTaken(start, goal, steps, cost);
}

// A list that is not asked for is not refilled, so bodies and viewers must match the m_bOccupied
// and m_iVisibility of the searches that follow; otherwise those read what an earlier call left in
// m_around.
void Astar::TakeRecords(const NPCPlayer* npc, bool bodies, bool viewers) {
    // What the searches read of the records, copied in one step under the AI lock.
    NPCMap& map = m_ai->GetNPCMap();
    std::lock_guard aiLock(map);
    m_hasNpc = npc != nullptr;
    m_npcId = npc != nullptr ? npc->m_iID : 0;
    m_npcRoom = npc != nullptr ? npc->m_lRoom : 0;
    m_npcTeam = npc != nullptr ? npc->m_ucTeamID : 0;
    if (npc == nullptr) {
        return;
    }
    if (bodies) {
        m_around.TakeBodies(map, m_npcRoom, m_npcId);
    }
    if (viewers && m_npcId != 0) {
        m_around.TakeViewers(map, *npc);
    }
}

std::unique_ptr<Vertex3[]> Astar::FindPathOnRecordsTaken(NavNode* start, NavNode* goal,
                                                         int32_t& steps, int32_t& cost) {
    if (start == nullptr || goal == nullptr) {
        AI_TRACE("Astar:: pFrom=%p pTo=%p \n", static_cast<void*>(start), static_cast<void*>(goal));
        return nullptr;
    }
    const bool occupancy = m_bOccupied != 0 && m_hasNpc;
    const bool visibility = m_iVisibility != kIgnoreVisibility && m_hasNpc;
    ZelAI::NavGuard navLock(*m_ai);
    const uint32_t startMs = SearchClock::NowMs();
    steps = 0;
    cost = 0;
    m_vxGoal = goal->GetPosition();
    if (m_hasNpc) {
        AI_TRACE("\nAstar::FindPath() for NPC=%d ", m_npcId);
    }
    const Vertex3& from = start->GetPosition();
    AI_TRACE("Astar::FindPath() from %f,%f,%f to %f,%f,%f m_bOccupied=%d m_iPathObjID=%d \n",
             from.x, from.y, from.z, m_vxGoal.x, m_vxGoal.y, m_vxGoal.z, m_bOccupied, m_iPathObjID);
    auto path = Search(start, steps, cost, startMs, occupancy, visibility);
    // m_iVisibility is left as it is and so applies to the next search as well.
    m_bOccupied = 0;
    return path;
}

bool Astar::SeenOnRecordsTaken(const Vertex3& point) {
    return m_hasNpc && AnyViewerSees(m_npcId, m_npcTeam, m_npcRoom, point);
}

std::unique_ptr<Vertex3[]> Astar::Search(NavNode* start, int32_t& steps, int32_t& cost,
                                         uint32_t startMs, bool occupancy, bool visibility) {
    const bool detailed = static_cast<int>(m_vxGoal.x) == 999 &&
                          static_cast<int>(m_vxGoal.y) == 999 &&
                          static_cast<int>(m_vxGoal.z) == 999;
    // The tests on candidates that need more than the net; neither applies to the goal.
    const bool screened = occupancy || visibility;
    const bool doubleSeen = visibility && m_iVisibility == kVisibleCostsDouble;
    const bool refuseSeen = visibility && m_iVisibility == kRefuseVisible;

    m_closedCount = 0;
    OpenStart(start, start->GetPosition().Distance(m_vxGoal));

    // The limit is looked at once per popped node, so closes among one node's neighbours can carry
    // the count past it before the loop ends.
    while (m_closedCount <= kClosedLimit && !OPEN.Empty()) {
        NavNode* n = OPEN.Pop();
        NavNodeScratch& rn = Rec(n);
        const Vertex3& pn = n->GetPosition();
        if (detailed) {
            AI_TRACE("Astar::OPEN.pop() %f,%f,%f m_rBoth=%f m_rDist=%f m_rCost=%f \n", pn.x, pn.y,
                     pn.z, rn.m_rBoth, rn.m_rDist, rn.m_rCost);
        }
        // A popped node with a coordinate at or above kNoCoord gives up the whole search, not just
        // that node.
        if (pn.x >= kNoCoord || pn.y >= kNoCoord || pn.z >= kNoCoord) {
            ClearNode(n);
            Reset();
            return nullptr;
        }
        rn.m_state = NavNodeScratch::kNone;
        if (IsGoal(n)) {
            // A count of 0 leaves path null and steps and cost at 0, the same answer as no route.
            const int32_t count = CountSteps(n);
            std::unique_ptr<Vertex3[]> path;
            if (count > 0) {
                path = BuildPath(n, count);
                steps = count;
                cost = static_cast<int32_t>(rn.m_rCost);
            }
            AI_TRACE("Astar:: found path of %d steps cost is %d m_lClosed.size()=%d \n", steps,
                     cost, static_cast<int>(m_closedCount));
            ClearNode(n);
            Reset();
            AI_TRACE("Astar:: took %u ticks \n", SearchClock::NowMs() - startMs);
            return path;
        }
        for (NavLink* link = n->GetFirstLink(); link != nullptr; link = link->NextAtEnd(n)) {
            if (m_ai->IsStopping()) {
                ClearNode(n);
                Reset();
                AI_TRACE("Astar:: Game Over, spent %u ticks \n", SearchClock::NowMs() - startMs);
                return nullptr;
            }
            NavNode* m = link->OtherEndOf(n);
            // GetCost serves here just as a bar: 0 shuts the link and any other value lets it
            // through, while GetLength gives what is added to g.
            if (link->GetCost() == 0.0f) {
                Close(m);
                continue;
            }
            NavNodeScratch& rm = Rec(m);
            float g = rn.m_rCost + link->GetLength();
            // Equal cost counts as no improvement, so the parent found first stays. g is still
            // undoubled at this test.
            if ((rm.m_state == NavNodeScratch::kOpen || rm.m_state == NavNodeScratch::kClosed) &&
                rm.m_rCost <= g) {
                Close(m);
                continue;
            }
            if (screened && !IsGoal(m)) {
                const Vertex3& pm = m->GetPosition();
                if (occupancy && m_around.IsOccupied(pm)) {
                    Close(m);
                    continue;
                }
                if (doubleSeen && AnyViewerSees(m_npcId, m_npcTeam, m_npcRoom, pm)) {
                    // Doubles the whole cost from the start, not just this link: 10 so far plus a
                    // link of 5 gives 30, where doubling the link alone would give 20.
                    g = 2.0f * g;
                }
                if (refuseSeen && AnyViewerSees(m_npcId, m_npcTeam, m_npcRoom, pm)) {
                    Close(m);
                    continue;
                }
            }
            // The estimate depends on the node alone: worked out the first time the search
            // reaches the node, kept when it improves.
            if (rm.m_rCost == NavNodeScratch::kAtRest) {
                rm.m_rDist = m->GetPosition().Distance(m_vxGoal);
            }
            rm.m_rCost = g;
            rm.m_rBoth = rm.m_rCost + rm.m_rDist;
            rm.m_parent = n;
            LeaveClosed(m);
            // Traced before Enqueue, so that Contains still tells a node already in OPEN from a
            // new one.
            if (detailed) {
                const Vertex3& pm = m->GetPosition();
                AI_TRACE("%s %f,%f,%f m_rBoth=%f m_rDist=%f m_rCost=%f \n",
                         OPEN.Contains(m) ? "Astar::OPEN.push() and SORT" : "Astar::OPEN.push()",
                         pm.x, pm.y, pm.z, rm.m_rBoth, rm.m_rDist, rm.m_rCost);
            }
            Enqueue(m);
        }
        Close(n);
    }
    AI_TRACE("Astar::m_lClosed.size()=%d \n", static_cast<int>(m_closedCount));
    Reset();
    AI_TRACE("Astar:: NULL path took %u ticks  \n\n", SearchClock::NowMs() - startMs);
    return nullptr;
}

// Refills the viewers in the same m_around that TakeRecords fills, so a call in the middle of a
// series on taken records would change what the rest of that series sees.
bool Astar::CanBeSeen(const NPCPlayer* npc, const Vertex3& point) {
    if (npc == nullptr || m_ai == nullptr) {
        return false;
    }
    int32_t id = 0;
    int32_t room = 0;
    uint8_t team = 0;
    Vertex3 at;
    {
        // The point too: callers pass a record's own place.
        NPCMap& map = m_ai->GetNPCMap();
        std::lock_guard aiLock(map);
        id = npc->m_iID;
        if (id == 0) {
            return false;
        }
        room = npc->m_lRoom;
        team = npc->m_ucTeamID;
        at = point;
        m_around.TakeViewers(map, *npc);
    }
    RecordsReleased released(*m_ai, m_iPathObjID);
    return AnyViewerSees(id, team, room, at);
}

// Asks the game viewer by viewer and stops at the first who sees the point, so a hidden point
// costs the most calls. The room passed is the NPC's own, and a viewer's stored place serves the
// trace alone.
bool Astar::AnyViewerSees(int32_t npcId, uint8_t team, int32_t room, const Vertex3& point) {
    if (npcId == 0) {
        return false;
    }
    AI_TRACE("Astar::CanBeSeen() test to see NPC %d of team %d \n", npcId, static_cast<int>(team));
    for (const SearchSurroundings::Viewer& o : m_around.Viewers()) {
        if (m_ai->CheckVisible(o.id, npcId, point, room, 0)) {
            AI_TRACE("Astar::CanBeSeen() Player %d of team %d CAN see %f,%f,%f from %f,%f,%f \n",
                     o.id, static_cast<int>(o.team), point.x, point.y, point.z, o.at.x, o.at.y,
                     o.at.z);
            return true;
        }
    }
    return false;
}
