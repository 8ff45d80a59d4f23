#include "ai/frame/Astar.h"

#include <mutex>

#include "ai/frame/AITrace.h"
#include "ai/frame/NPCMap.h"
#include "ai/frame/NavWalkGuard.h"
#include "ai/frame/SearchClock.h"
#include "ai/frame/ZelAI.h"

Astar::Astar() : NodeSearch(kClosedLimit + 64) {}

bool Astar::IsGoal(const NavNode* node) const {
    return node->GetPosition() == m_vxGoal;
}

std::unique_ptr<Vertex3[]> Astar::BuildPath(NavNode* goal, int32_t count) const {
    auto path = std::make_unique<Vertex3[]>(static_cast<size_t>(count));
    NavNode* node = goal;
    for (int32_t i = count - 1; i >= 0 && node != nullptr; --i) {
        path[static_cast<size_t>(i)] = node->GetPosition();
        node = Rec(node).m_parent;
    }
    return path;
}

void Astar::Close(NavNode* node) {
    NavNodeScratch& record = Rec(node);
    if (!record.m_listed) {
        record.m_listed = true;
        m_lClosed.push_back(node);
    }
    record.m_state = NavNodeScratch::kClosed;
    ++m_closedCount;
}

void Astar::LeaveClosed(NavNode* node) {
    NavNodeScratch& record = Rec(node);
    if (record.m_state == NavNodeScratch::kClosed) {
        record.m_state = NavNodeScratch::kNone;
        --m_closedCount;
    }
}

std::unique_ptr<Vertex3[]> Astar::FindPath(NPCPlayer* npc, NavNode* start, NavNode* goal,
                                           int32_t& steps, int32_t& cost) {
    if (start == nullptr || goal == nullptr) {
        AI_TRACE("Astar:: pFrom=%p pTo=%p \n", static_cast<void*>(start), static_cast<void*>(goal));
        return nullptr;
    }
    NavWalkGuard guard(*m_ai);
    const uint32_t startMs = SearchClock::NowMs();
    steps = 0;
    cost = 0;
    m_vxGoal = goal->GetPosition();
    m_pNPC = npc;
    if (npc != nullptr) {
        AI_TRACE("\nAstar::FindPath() for NPC=%d ", npc->m_iID);
    }
    const Vertex3& from = start->GetPosition();
    AI_TRACE("Astar::FindPath() from %f,%f,%f to %f,%f,%f m_bOccupied=%d m_iPathObjID=%d \n",
             from.x, from.y, from.z, m_vxGoal.x, m_vxGoal.y, m_vxGoal.z, m_bOccupied, m_iPathObjID);
    auto path = Search(start, steps, cost, startMs);
    m_bOccupied = 0;
    return path;
}

std::unique_ptr<Vertex3[]> Astar::Search(NavNode* start, int32_t& steps, int32_t& cost,
                                         uint32_t startMs) {
    const bool detailed = static_cast<int>(m_vxGoal.x) == 999 &&
                          static_cast<int>(m_vxGoal.y) == 999 &&
                          static_cast<int>(m_vxGoal.z) == 999;
    NPCMap& map = m_ai->GetNPCMap();

    m_closedCount = 0;
    OpenStart(start, start->GetPosition().Distance(m_vxGoal));

    while (m_closedCount <= kClosedLimit && !OPEN.Empty()) {
        NavNode* n = OPEN.Pop();
        NavNodeScratch& rn = Rec(n);
        const Vertex3& pn = n->GetPosition();
        if (detailed) {
            AI_TRACE("Astar::OPEN.pop() %f,%f,%f m_rBoth=%f m_rDist=%f m_rCost=%f \n", pn.x, pn.y,
                     pn.z, rn.m_rBoth, rn.m_rDist, rn.m_rCost);
        }
        if (pn.x >= kNoCoord || pn.y >= kNoCoord || pn.z >= kNoCoord) {
            ClearNode(n);
            Reset();
            return nullptr;
        }
        rn.m_state = NavNodeScratch::kNone;
        if (IsGoal(n)) {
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
            if (link->GetCost() == 0.0f) {
                Close(m);
                continue;
            }
            NavNodeScratch& rm = Rec(m);
            float g = rn.m_rCost + link->GetLength();
            if ((rm.m_state == NavNodeScratch::kOpen || rm.m_state == NavNodeScratch::kClosed) &&
                rm.m_rCost <= g) {
                Close(m);
                continue;
            }
            const bool isGoal = IsGoal(m);
            if (m_bOccupied != 0 && m_pNPC != nullptr && !isGoal &&
                map.IsOccupied(m->GetPosition(), m_pNPC->m_lRoom, m_pNPC->m_iID)) {
                Close(m);
                continue;
            }
            if (m_iVisibility == kVisibleCostsDouble && !isGoal &&
                CanBeSeen(m_pNPC, m->GetPosition())) {
                g = 2.0f * g;
            }
            if (m_iVisibility == kRefuseVisible && !isGoal && CanBeSeen(m_pNPC, m->GetPosition())) {
                Close(m);
                continue;
            }
            rm.m_rCost = g;
            rm.m_rDist = m->GetPosition().Distance(m_vxGoal);
            rm.m_rBoth = rm.m_rCost + rm.m_rDist;
            rm.m_parent = n;
            LeaveClosed(m);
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

bool Astar::CanBeSeen(const NPCPlayer* npc, const Vertex3& point) {
    if (npc == nullptr || npc->m_iID == 0 || m_ai == nullptr) {
        return false;
    }
    NPCMap& map = m_ai->GetNPCMap();
    std::lock_guard aiLock(map);
    AI_TRACE("Astar::CanBeSeen() test to see NPC %d of team %d \n", npc->m_iID,
             static_cast<int>(npc->m_ucTeamID));
    for (const auto& [id, record] : map) {
        const NPCPlayer& o = *record;
        if (!o.IsLive() || o.HasState(NPC_CAPTURED_STATE) || o.m_ucTeamID == npc->m_ucTeamID ||
            o.m_ucTeamID == 0 || o.m_ucClassID == 20 || o.m_lRoom != npc->m_lRoom || !o.IsFit()) {
            continue;
        }
        if (m_ai->CheckVisible(o.m_iID, npc->m_iID, point, npc->m_lRoom, 0)) {
            AI_TRACE("Astar::CanBeSeen() Player %d of team %d CAN see %f,%f,%f from %f,%f,%f \n",
                     o.m_iID, static_cast<int>(o.m_ucTeamID), point.x, point.y, point.z,
                     o.m_vxLoc.x, o.m_vxLoc.y, o.m_vxLoc.z);
            return true;
        }
    }
    return false;
}
