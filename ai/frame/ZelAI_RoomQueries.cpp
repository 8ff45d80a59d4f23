// Room and portal queries of ZelAI over the game's nav nets.
#include <cmath>

#include "ai/frame/Astar.h"
#include "ai/frame/ControlAI.h"
#include "ai/frame/FrameTrace.h"
#include "ai/frame/NPCMap.h"
#include "ai/frame/NavWalkGuard.h"
#include "ai/frame/RoomPath.h"
#include "ai/frame/SearchClock.h"
#include "ai/frame/ZelAI.h"
#include "core/BBox.h"
#include "core/Truncated.h"

namespace {

// Half holds half extents, so the tested box reaches that far to each side of the centre: a half
// of (1, 1, 2) gives a box 2 wide and 4 high.
bool InHalfBox(const Vertex3& p, const Vertex3& centre, const Vertex3& half) {
    return BBox(centre - half, centre + half).Contains(p);
}

}  // namespace

// Callers that only need to know whether a node has more than one link pass 2 and test for > 1,
// which ends the walk at the second match. A null node counts as 0, so a caller may pass a
// neighbour that does not exist.
int ZelAI::CountLinks(const NavNode* node, int upTo) {
    if (node == nullptr) {
        return 0;
    }
    int count = 0;
    for (NavLink* link = node->GetFirstLink(); link != nullptr && count < upTo;
         link = link->NextAt(node)) {
        if (link->OtherEnd(node) != nullptr) {
            ++count;
        }
    }
    return count;
}

// Searches the room's node range first and turns to the portal range only when that gave nothing,
// so an ordinary node in the box wins even over a nearer portal. The box is centred on the point,
// width across x and y and height along z.
NavNode* ZelAI::GetNodeNear(const Vertex3& point, int32_t room, float width, float height) {
    NavWalkGuard guard(*this);
    const Vertex3 half{width / 2.0f, width / 2.0f, height / 2.0f};
    // Both a fruitless walk and a stopped one return null; the stopped flag tells them apart, so
    // that a stop in the first walk does not lead on to the portal walk.
    auto nearestIn = [&](NavNodeIter it, NavNodeIter end, bool portalsOnly,
                         bool& stopped) -> NavNode* {
        NavNode* best = nullptr;
        int32_t bestDist = Truncated(kNoCoord);
        for (; it != end; ++it) {
            if (IsStopping()) {
                stopped = true;
                return nullptr;
            }
            NavNode* node = *it;
            if (portalsOnly && !node->IsPortal()) {
                continue;
            }
            // An exact hit ends the walk at once and needs no box test, so it is found whatever
            // the width and height.
            if (node->GetPosition() == point) {
                return node;
            }
            if (InHalfBox(node->GetPosition(), point, half)) {
                // Distances are compared as whole numbers with a strict test, so of two nodes with
                // the same whole distance the one met first stays.
                const int32_t d = Truncated(node->GetPosition().Distance(point));
                if (d < bestDist) {
                    bestDist = d;
                    best = node;
                }
            }
        }
        return best;
    };
    bool stopped = false;
    if (NavNode* node = nearestIn(NavNodeBegin(room), NavNodeEnd(room), false, stopped)) {
        return node;
    }
    if (stopped) {
        return nullptr;
    }
    return nearestIn(NavPortalNodeBegin(room), NavPortalNodeEnd(room), true, stopped);
}

// Covers the whole room without a box, and only its node range, not the portal range. A node
// exactly at the point is returned whatever its links; any other must have at least two links that
// lead to a node, so dead ends are passed over.
NavNode* ZelAI::GetNearestNode(const Vertex3& point, int32_t room) {
    NavWalkGuard guard(*this);
    NavNode* best = nullptr;
    int32_t bestDist = Truncated(kNoCoord);
    for (NavNodeIter it = NavNodeBegin(room), end = NavNodeEnd(room); it != end; ++it) {
        if (IsStopping()) {
            return nullptr;
        }
        NavNode* node = *it;
        if (node->GetPosition() == point) {
            return node;
        }
        // The distance first: links are counted only for a node that would be nearer.
        const int32_t d = Truncated(node->GetPosition().Distance(point));
        if (d < bestDist && CountLinks(node, 2) > 1) {
            bestDist = d;
            best = node;
        }
    }
    return best;
}

// Point is both input and output. The first unoccupied node in the box is written to it. If every
// node in the box is occupied, the last one met is used instead, so true does not promise a free
// node. A stop returns false and leaves point as it was.
bool ZelAI::GetFreeNodeInBox(const BBox& box, int32_t room, Vertex3& point) {
    NavWalkGuard guard(*this);
    Vertex3 remembered = point;
    for (NavNodeIter it = NavNodeBegin(room), end = NavNodeEnd(room); it != end; ++it) {
        if (IsStopping()) {
            return false;
        }
        const Vertex3& p = (*it)->GetPosition();
        if (!box.Contains(p)) {
            continue;
        }
        remembered = p;
        if (!GetNPCMap().IsOccupied(p, room, 0)) {
            point = p;
            return true;
        }
    }
    // The fallback counts only if it differs from the point passed in. With A and B both occupied,
    // the result is B and true; had point already been B, the answer would be false.
    if (remembered != point) {
        point = remembered;
        return true;
    }
    return false;
}

void ZelAI::CutNavLink(const Vertex3& a, const Vertex3& b, int32_t room, float width,
                       float height) {
    // Link costs are written under the nav lock, which the other thread's searches hold too.
    NavWalkGuard guard(*this);
    // GetNodeNear sets up its own guard inside this one, so the guard has to nest.
    NavNode* na = GetNodeNear(a, room, width, height);
    NavNode* nb = GetNodeNear(b, room, width, height);
    if (na == nullptr || nb == nullptr) {
        return;
    }
    // The far node is recognised by its position, not by its pointer.
    auto linkTowards = [](NavNode* from, const Vertex3& target) -> NavLink* {
        for (NavLink* link = from->GetFirstLink(); link != nullptr; link = link->NextAt(from)) {
            NavNode* other = link->OtherEnd(from);
            if (other != nullptr && other->GetPosition() == target) {
                return link;
            }
        }
        return nullptr;
    };
    // The search uses the positions of the nodes found, since a and b may only lie near them and
    // would then match no link end.
    NavLink* ab = linkTowards(na, nb->GetPosition());
    NavLink* ba = linkTowards(nb, na->GetPosition());
    // Both directions are changed or neither is. The links stay in the nodes' lists; only their
    // cost becomes 0.
    if (ab != nullptr && ba != nullptr) {
        ab->SetCost(0.0f);
        ba->SetCost(0.0f);
    }
}

// Looks only at the portals listed for roomA, so the answer is about going from roomA to roomB;
// the first portal that qualifies settles it.
bool ZelAI::IsAdjacentRoom(int32_t roomA, int32_t roomB) {
    NavWalkGuard guard(*this);
    const uint32_t startMs = SearchClock::NowMs();
    for (NavNodeIter it = NavPortalNodeBegin(roomA), end = NavPortalNodeEnd(roomA); it != end;
         ++it) {
        if (IsStopping()) {
            ZELAI_TRACE("IsAdjacentRoom", " took %u ticks \n\n", SearchClock::NowMs() - startMs);
            return false;
        }
        if (!(*it)->IsPortal()) {
            continue;
        }
        auto* portal = static_cast<PortalNavNode*>(*it);
        // The node beyond the portal must have at least two links of its own. A portal without
        // such a node counts 0 links and does not make the rooms adjacent.
        if (portal->GetTwinRoomID() == roomB && CountLinks(portal->GetTwinNeighbour(), 2) > 1) {
            return true;
        }
    }
    return false;
}

// Picks the portal of roomA with the lowest total cost to roomB: the path from the point to the
// portal plus the room path from there on. Cost is written only when a portal wins that
// comparison; after a null result or an exact position match it keeps the caller's value, so the
// caller must set it beforehand.
PortalNavNode* ZelAI::GetNearestPortalNode(NPCPlayer& npc, const Vertex3& point, int32_t roomA,
                                           int32_t roomB, int32_t& cost, NavNode* destination) {
    NavWalkGuard guard(*this);
    const uint32_t startMs = SearchClock::NowMs();
    ZELAI_BLOCK_TRACE("GetNearestPortalNode", "for NPC %d from %f,%f,%f in room %d to room %d \n",
                      npc.m_iID, point.x, point.y, point.z, roomA, roomB);
    if (destination != nullptr) {
        const Vertex3& d = destination->GetPosition();
        ZELAI_TRACE("GetNearestPortalNode", "dest node is %f,%f,%f in room %d \n", d.x, d.y, d.z,
                    roomB);
    }
    float best = kNoCoord;
    PortalNavNode* result = nullptr;
    // An x of kNoCoord means there is no starting point; the path to the portal is then left out
    // of the cost.
    const bool hasPoint = point.x != kNoCoord;
    for (NavNodeIter it = NavPortalNodeBegin(roomA), end = NavPortalNodeEnd(roomA); it != end;
         ++it) {
        if (IsStopping() || npc.HasState(NPC_DEAD_STATE)) {
            ZELAI_TRACE("GetNearestPortalNode", "NULL took %u ticks \n\n",
                        SearchClock::NowMs() - startMs);
            return nullptr;
        }
        if (!(*it)->IsPortal()) {
            continue;
        }
        auto* portal = static_cast<PortalNavNode*>(*it);
        const Vertex3 p = portal->GetPosition();
        // A portal exactly at the point is returned at once, without checking that it leads to
        // roomB.
        if (p == point) {
            ZELAI_TRACE("GetNearestPortalNode", "took %u ticks \n\n",
                        SearchClock::NowMs() - startMs);
            return portal;
        }
        int32_t c = 0;
        if (roomA == roomB) {
            c = hasPoint ? GetControlAI().GetTruePathLength(npc, point, p, roomA, false) : 0;
        } else {
            int32_t d = 0;
            if (hasPoint) {
                d = GetControlAI().GetTruePathLength(npc, point, p, roomA, false);
                // A path length of 0 means no path, so the portal is dropped before the room
                // search is run for it.
                if (d == 0) {
                    continue;
                }
            }
            int32_t steps = 0;
            int32_t roomCost = 0;
            auto path =
                GetRoomPath(kAISlot).FindPath(&npc, portal, roomB, steps, roomCost, 0, destination);
            if (!path) {
                continue;
            }
            // With 12 to the portal and 30 through the rooms the total is 42, which beats a portal
            // with 10 and 35, although that one is closer to the point.
            c = roomCost + d;
            ZELAI_TRACE("GetNearestPortalNode", "%f,%f,%f reached room %d with cost %d \n", p.x,
                        p.y, p.z, roomB, c);
        }
        // A total of 0 is never chosen, because in the same-room case it stands for an unreachable
        // portal or a missing point.
        if (c != 0 && static_cast<float>(c) < best) {
            best = static_cast<float>(c);
            result = portal;
        }
    }
    if (best != kNoCoord) {
        cost = static_cast<int32_t>(best);
    }
    ZELAI_TRACE("GetNearestPortalNode", "took %u ticks \n\n", SearchClock::NowMs() - startMs);
    return result;
}

// Finds the room behind the portal that the NPC reaches by the shortest path, among portals closer
// to it than the target. 0 means no such portal, a stop or a dead NPC.
int32_t ZelAI::GetAdjacentPortalRoom(NPCPlayer& npc, const Vertex3& target) {
    NavWalkGuard guard(*this);
    const Vertex3 loc = npc.m_vxLoc;
    const int32_t room = npc.m_lRoom;
    ZELAI_TRACE("GetAdjacentPortalRoom", "for NPC %d from %f,%f,%f in room %d \n", npc.m_iID, loc.x,
                loc.y, loc.z, room);
    const float targetDist = loc.Distance(target);
    PortalNavNode* best = nullptr;
    int32_t bestLength = Truncated(kNoCoord);
    for (NavNodeIter it = NavPortalNodeBegin(room), end = NavPortalNodeEnd(room); it != end; ++it) {
        if (IsStopping() || npc.HasState(NPC_DEAD_STATE)) {
            return 0;
        }
        if (!(*it)->IsPortal()) {
            continue;
        }
        auto* portal = static_cast<PortalNavNode*>(*it);
        // This compares straight distances, and equal ones are dropped too. For a target 20 away
        // and portals 8, 15 and 25 away, the third is out; if the paths to the others measure 30
        // and 18, the one 15 away wins. The test also spares a path search for portals that are
        // too far.
        if (!(loc.Distance(portal->GetPosition()) < targetDist)) {
            continue;
        }
        const int32_t length =
            GetControlAI().GetTruePathLength(npc, loc, portal->GetPosition(), room, false);
        if (length != 0 && length < bestLength) {
            bestLength = length;
            best = portal;
        }
    }
    const int32_t adjacent = best != nullptr ? best->GetTwinRoomID() : 0;
    ZELAI_TRACE("GetAdjacentPortalRoom", "adjacent room %d \n", adjacent);
    return adjacent;
}

// Answers a portal only when exactly one in the NPC's own room leads to the given room and can be
// reached. Null therefore covers none, several, a stop and a dead NPC alike.
PortalNavNode* ZelAI::GetOnlyPortalNode(NPCPlayer& npc, int32_t room) {
    NavWalkGuard guard(*this);
    const Vertex3 loc = npc.m_vxLoc;
    const int32_t ownRoom = npc.m_lRoom;
    PortalNavNode* only = nullptr;
    for (NavNodeIter it = NavPortalNodeBegin(ownRoom), end = NavPortalNodeEnd(ownRoom); it != end;
         ++it) {
        if (IsStopping() || npc.HasState(NPC_DEAD_STATE)) {
            return nullptr;
        }
        if (!(*it)->IsPortal()) {
            continue;
        }
        auto* portal = static_cast<PortalNavNode*>(*it);
        if (portal->GetTwinRoomID() != room ||
            GetControlAI().GetTruePathLength(npc, loc, portal->GetPosition(), ownRoom, false) ==
                0) {
            continue;
        }
        // A second reachable portal makes the choice ambiguous, so the rest need not be looked at.
        if (only != nullptr) {
            return nullptr;
        }
        only = portal;
    }
    if (only != nullptr) {
        const Vertex3& p = only->GetPosition();
        ZELAI_TRACE("GetOnlyPortalNode", "for NPC %d is %f,%f,%f in room %d to room %d \n",
                    npc.m_iID, p.x, p.y, p.z, ownRoom, room);
    }
    return only;
}

// Returns the first non-portal node, in walk order, that has a path from every portal of the room;
// it is not necessarily the nearest to the NPC. The outside room is refused before any walk. The
// cost can reach one path search per node and portal pair, so 10 nodes and 4 portals may take 40.
NavNode* ZelAI::GetFirstNodeToPortals(NPCPlayer& npc, int32_t room) {
    if (room == GetControlAI().m_lOutsideRoom.load()) {
        return nullptr;
    }
    NavWalkGuard guard(*this);
    const uint32_t startMs = SearchClock::NowMs();
    for (NavNodeIter it = NavNodeBegin(room), end = NavNodeEnd(room); it != end; ++it) {
        NavNode* node = *it;
        if (node->IsPortal()) {
            continue;
        }
        // Stays true in a room without portals, so the first non-portal node is then the answer.
        bool reachesAll = true;
        for (NavNodeIter p = NavPortalNodeBegin(room), pend = NavPortalNodeEnd(room);
             p != pend && reachesAll; ++p) {
            if (IsStopping() || npc.HasState(NPC_DEAD_STATE)) {
                return nullptr;
            }
            if (!(*p)->IsPortal()) {
                continue;
            }
            // The path is measured from the portal to the node. The first portal without one ends
            // the inner loop and rules the node out.
            reachesAll = GetControlAI().GetTruePathLength(npc, (*p)->GetPosition(),
                                                          node->GetPosition(), room, false) != 0;
        }
        // The check inside the inner loop runs only before a search, and not at all without
        // portals; this one catches a stop or death that came during the last search.
        if (IsStopping() || npc.HasState(NPC_DEAD_STATE)) {
            return nullptr;
        }
        if (reachesAll) {
            const Vertex3& v = node->GetPosition();
            ZELAI_TRACE("GetFirstNodeToPortals", "at %f,%f,%f took %u ticks \n\n", v.x, v.y, v.z,
                        SearchClock::NowMs() - startMs);
            return node;
        }
    }
    ZELAI_TRACE("GetFirstNodeToPortals", "NULL took %u ticks \n\n", SearchClock::NowMs() - startMs);
    return nullptr;
}

// Unlike GetOnlyPortalNode, this accepts several portals to the given room and takes the one with
// the shortest path from the NPC. The walk covers the NPC's own room; the room argument is the one
// on the far side.
PortalNavNode* ZelAI::GetNearestExitNode(NPCPlayer& npc, int32_t room) {
    NavWalkGuard guard(*this);
    const Vertex3 loc = npc.m_vxLoc;
    const int32_t ownRoom = npc.m_lRoom;
    PortalNavNode* best = nullptr;
    float bestLength = kNoCoord;
    for (NavNodeIter it = NavPortalNodeBegin(ownRoom), end = NavPortalNodeEnd(ownRoom); it != end;
         ++it) {
        if (IsStopping() || npc.HasState(NPC_DEAD_STATE)) {
            return nullptr;
        }
        if (!(*it)->IsPortal()) {
            continue;
        }
        auto* portal = static_cast<PortalNavNode*>(*it);
        if (portal->GetTwinRoomID() != room) {
            continue;
        }
        const int32_t length =
            GetControlAI().GetTruePathLength(npc, loc, portal->GetPosition(), ownRoom, false);
        if (length != 0 && static_cast<float>(length) < bestLength) {
            bestLength = static_cast<float>(length);
            best = portal;
        }
    }
    return best;
}

// Crosses to the portal's twin and looks among its cross links for a portal in the given room that
// leads back to the first portal's room. For a portal in room 3 and room 5 as the argument, that
// is one in room 5 whose twin is in room 3; the result is the position of the node beyond it. If
// none is found, the portal's own position is returned; only a null portal gives kNoPosition.
Vertex3 ZelAI::GetPortalReturnPosition(PortalNavNode* portal, int32_t room) {
    if (portal == nullptr) {
        return kNoPosition;
    }
    NavWalkGuard guard(*this);
    PortalNavNode* twin = portal->GetTwin();
    if (twin != nullptr) {
        for (NavLink* link = twin->GetCrossLinks(); link != nullptr; link = link->NextAt(twin)) {
            NavNode* other = link->OtherEnd(twin);
            if (other == nullptr || !other->IsPortal()) {
                continue;
            }
            auto* q = static_cast<PortalNavNode*>(other);
            if (q->GetRoomID() == room && q->GetTwinRoomID() == portal->GetRoomID()) {
                if (NavNode* beyond = q->GetTwinNeighbour()) {
                    return beyond->GetPosition();
                }
                // The first portal that matches decides; if it has no node beyond it, later links
                // are not tried.
                break;
            }
        }
    }
    return portal->GetPosition();
}

// The heading need not be of unit length. The axes are built from the backward direction and world
// z, so a positive offset y lies behind. With heading (0, 1, 0), back is (0, -1, 0), right is (-1,
// 0, 0) and up is (0, 0, 1), and offset (2, 3, 1) becomes (-2, -3, 1).
Vertex3 ZelAI::RotateOffset(const Vertex3& heading, const Vertex3& offset) {
    const Vertex3 back = heading.Normalize().Negated();
    const Vertex3 right = back.Cross(Vertex3(0.0f, 0.0f, 1.0f));
    // The order of the operands matters: swapped, the up axis would point down.
    const Vertex3 up = right.Cross(back);
    return right * offset.x + back * offset.y + up * offset.z;
}
