/*
 * Expands portal nodes in order of the link lengths added up so far, until one leads into the
 * destination room and, when asked, a nested Astar confirms the walk beyond it. Costs, parents and
 * states live in the nodes' scratch records of this slot, so BuildPath must read them before they
 * are cleared. Once the start is open, each way out of FindPath puts the records at rest for the
 * slot's next search.
 */
#include "ai/frame/RoomPath.h"

#include "ai/frame/AITrace.h"
#include "ai/frame/Astar.h"
#include "ai/frame/NPCMap.h"
#include "ai/frame/NavWalkGuard.h"
#include "ai/frame/SearchClock.h"
#include "ai/frame/ZelAI.h"

RoomPath::RoomPath() : NodeSearch(256) {
    m_sheltered.reserve(256);
}

// Copies each whole record, m_heapIndex included, then resets it in place. OPEN and CLOSED
// themselves are left alone, so they match the records again after RestoreRecords. A node held in
// both lists is saved twice, the second time already reset.
void RoomPath::ShelterRecords() {
    m_sheltered.clear();
    auto keep = [this](NavNode* node) {
        m_sheltered.emplace_back(node, Rec(node));
        Rec(node).Reset();
    };
    for (NavNode* node : OPEN.Nodes()) {
        keep(node);
    }
    for (NavNode* node : m_lClosed) {
        keep(node);
    }
    // The current node has been popped and not yet closed, so the two lists need not hold it.
    keep(m_pCurrent);
}

void RoomPath::RestoreRecords() {
    // Reverse order: a node listed twice gets back the record it had when first set aside.
    for (auto it = m_sheltered.rbegin(); it != m_sheltered.rend(); ++it) {
        Rec(it->first) = it->second;
    }
    m_sheltered.clear();
}

bool RoomPath::AtDestination(PortalNavNode* node) {
    NavNode* beyond = node->GetTwinNeighbour();
    // The room alone is not enough: without a node on the far side there is nowhere to arrive.
    if (node->GetTwinRoomID() != m_lDestRoom || beyond == nullptr) {
        return false;
    }
    const Vertex3& p = node->GetPosition();
    AI_TRACE("RoomPath:: AtDestination() pnode %f,%f,%f in room %d leads to room %d \n", p.x, p.y,
             p.z, node->GetRoomID(), m_lDestRoom);
    // With no node or no NPC to test for, the room settles it and m_rBoth keeps its value.
    if (m_pDestNode == nullptr || m_pNPC == nullptr) {
        return true;
    }
    const Vertex3& b = beyond->GetPosition();
    const Vertex3& d = m_pDestNode->GetPosition();
    AI_TRACE(
        "RoomPath:: AtDestination() testing pNextRoomNode %f,%f,%f in room %d to dest %f,%f,%f \n",
        b.x, b.y, b.z, m_lDestRoom, d.x, d.y, d.z);
    int32_t extra = 0;
    // When the node beyond is the destination's own position no walk is needed and extra stays 0.
    if (b != d) {
        int32_t steps = 0;
        ShelterRecords();
        auto path =
            m_ai->GetAstar(m_iPathObjID).FindPath(m_pNPC, beyond, m_pDestNode, steps, extra);
        RestoreRecords();
        // This rejects only the one portal; FindPath goes on through its links, which needs the
        // restored records.
        if (!path) {
            return false;
        }
    }
    NavNodeScratch& r = Rec(node);
    // Adds the walk beyond the portal, so that BuildPath reports the whole cost: 120 to the portal
    // and 35 beyond give 155. The node is not queued again with this sum; the first portal
    // accepted ends the search.
    r.m_rBoth = r.m_rCost + static_cast<float>(extra);
    AI_TRACE("RoomPath:: AtDestination() cost %d \n", extra);
    return true;
}

std::unique_ptr<PortalNodeList> RoomPath::BuildPath(PortalNavNode* dest, int32_t& steps,
                                                    int32_t& cost) const {
    int32_t count = CountSteps(dest);
    // CountSteps also answers 0 for a cycle; one step is the least reported, so the list holds at
    // least dest.
    if (count == 0) {
        count = 1;
    }
    const NavNodeScratch& rd = Rec(dest);
    cost = static_cast<int32_t>(rd.m_rBoth);
    // FindPath opens the start with kAtRest as its estimate. If that value is still there, the
    // start itself was accepted without a walk being measured, and the cost is given as 1.
    if (count == 1 && rd.m_rBoth == NavNodeScratch::kAtRest) {
        cost = 1;
    }
    steps = count;
    auto list = std::make_unique<PortalNodeList>();
    NavNode* node = dest;
    // Parents lead backwards, so pushing to the front yields walking order. A count of 2 gives
    // dest's parent, then dest; the count also bounds the loop if the parents form a cycle.
    for (int32_t i = 0; i < count && node != nullptr; ++i) {
        list->push_front(static_cast<PortalNavNode*>(node));
        node = Rec(node).m_parent;
    }
    int i = 0;
    for (PortalNavNode* p : *list) {
        const Vertex3& v = p->GetPosition();
        AI_TRACE("RoomPath:: i=%d %f,%f,%f room=%d cost=%d \n", i++, v.x, v.y, v.z, p->GetRoomID(),
                 static_cast<int32_t>(Rec(p).m_rBoth));
    }
    return list;
}

std::unique_ptr<PortalNodeList> RoomPath::FindPath(NPCPlayer* npc, PortalNavNode* start,
                                                   int32_t destRoom, int32_t& steps, int32_t& cost,
                                                   int32_t costLimit, NavNode* destNode) {
    steps = 0;
    cost = 0;
    if (start == nullptr) {
        return nullptr;
    }
    NavWalkGuard guard(*m_ai);
    const uint32_t startMs = SearchClock::NowMs();
    m_pDestNode = destNode;
    m_lDestRoom = destRoom;
    m_pNPC = npc;
    // Only switches on the traces for single nodes and links; the search runs the same either way.
    m_bDetailed = start->GetRoomID() == 999 && destRoom == 999;
    if (npc != nullptr) {
        AI_TRACE("\nRoomPath::FindPath() for NPC=%d \n", npc->m_iID);
    }
    const Vertex3& s = start->GetPosition();
    AI_TRACE("\nRoomPath::FindPath() from portal node %f,%f,%f in room %d to room %d \n", s.x, s.y,
             s.z, start->GetRoomID(), destRoom);

    OpenStart(start, NavNodeScratch::kAtRest);

    for (;;) {
        // Everything reachable was expanded without an accepted portal.
        if (OPEN.Empty()) {
            Reset();
            AI_TRACE("RoomPath:: NULL path took %u ticks \n", SearchClock::NowMs() - startMs);
            return nullptr;
        }
        auto* n = static_cast<PortalNavNode*>(OPEN.Pop());
        // ShelterRecords needs this during AtDestination, so it is set before that call.
        m_pCurrent = n;
        NavNodeScratch& rn = Rec(n);
        rn.m_state = NavNodeScratch::kNone;
        if (m_bDetailed) {
            const Vertex3& p = n->GetPosition();
            AI_TRACE("RoomPath::OPEN.pop() %f,%f,%f m_rBoth=%f \n", p.x, p.y, p.z, rn.m_rBoth);
        }
        if (AtDestination(n)) {
            auto list = BuildPath(n, steps, cost);
            AI_TRACE("RoomPath:: found path of %d steps costing %d \n", steps, cost);
            // Reset covers only OPEN and CLOSED, and n may be in neither now, so its record is
            // cleared separately. Both calls come after BuildPath, which follows the parents and
            // costs they wipe.
            ClearNode(n);
            Reset();
            AI_TRACE("RoomPath:: took %u ticks \n", SearchClock::NowMs() - startMs);
            return list;
        }
        for (NavLink* link = n->GetTwinCrossLinks(); link != nullptr; link = link->NextAt(n)) {
            NavNode* m = link->OtherEnd(n);
            if (m == nullptr || !m->IsPortal()) {
                continue;
            }
            // Both terms are cut to whole units before adding: a cost of 10 and a length of 4.9
            // make 14.
            const auto g = static_cast<float>(static_cast<int32_t>(rn.m_rCost) +
                                              static_cast<int32_t>(link->GetLength()));
            if (m_bDetailed) {
                const Vertex3& p = m->GetPosition();
                AI_TRACE("RoomPath::link to %f,%f,%f cost %d \n", p.x, p.y, p.z,
                         static_cast<int32_t>(g));
            }
            // One step over the limit ends the whole search, even with cheaper nodes still on
            // OPEN. With a limit of 100, a cost of 100 passes and 101 returns null.
            if (costLimit != 0 && g > static_cast<float>(costLimit)) {
                ClearNode(n);
                Reset();
                AI_TRACE("RoomPath:: too costly path took %u ticks \n",
                         SearchClock::NowMs() - startMs);
                return nullptr;
            }
            NavNodeScratch& rm = Rec(m);
            // An arrival that is no cheaper is dropped: against a recorded 20, a new 20 is refused
            // and 19 goes on. Close may mark a node that is still queued; it stays in the heap and
            // is popped in its turn.
            if ((rm.m_state == NavNodeScratch::kOpen || rm.m_state == NavNodeScratch::kClosed) &&
                static_cast<int32_t>(g) >= static_cast<int32_t>(rm.m_rCost)) {
                Close(m);
                continue;
            }
            // No estimate is added, so OPEN orders by cost alone. The key must be written before
            // Enqueue, which sorts by it, and LeaveClosed must come before Enqueue, because it
            // sets the state to none and Enqueue then sets it to open.
            rm.m_rCost = g;
            rm.m_rBoth = g;
            rm.m_parent = n;
            LeaveClosed(m);
            if (m_bDetailed) {
                const Vertex3& p = m->GetPosition();
                AI_TRACE("RoomPath::OPEN.push() %f,%f,%f m_rBoth=%f \n", p.x, p.y, p.z, rm.m_rBoth);
            }
            Enqueue(m);
        }
        Close(n);
    }
}
