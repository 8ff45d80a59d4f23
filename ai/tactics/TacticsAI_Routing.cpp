// Room routing (the next portal point of an NPC's room route, the true cost and link count
// between two points in two rooms) and the room search of searching NPCs.
#include <memory>
#include <mutex>
#include <vector>

#include "ai/frame/ControlAI.h"
#include "ai/frame/NPCMap.h"
#include "ai/frame/NavWalkGuard.h"
#include "ai/frame/RoomPath.h"
#include "ai/frame/SearchClock.h"
#include "ai/frame/ZelAI.h"
#include "ai/tactics/TacticsAI.h"
#include "ai/tactics/TacticsTrace.h"
#include "core/NavNode.h"

namespace {

// Highest room number that InitSearchRooms probes. The loop includes it, so rooms 1 to 99 are
// tried, and 0 stays free to mean that no room was found.
constexpr int32_t kLastRoom = 99;

// Both the no-point value and the exact origin count as unset, so a real destination at 0,0,0 is
// treated as if only the room had been named.
bool IsUnset(const Vertex3& point) {
    return IsNoPoint(point) || (point.x == 0.0f && point.y == 0.0f && point.z == 0.0f);
}

// The near node at a point, else the nearest.
NavNode* NodeAt(ZelAI& ai, const NPCPlayer& npc, const Vertex3& point, int32_t room) {
    // The lookup that allows for the NPC's width and height comes first. The result is null only
    // when both lookups give nothing.
    NavNode* node = ai.GetNodeNear(point, room, npc.m_rWidth, npc.m_rHeight);
    return node ? node : ai.GetNearestNode(point, room);
}

}  // namespace

// Replaces point with the position of the portal to walk to next. The sources are tried from cheap
// to costly: the stored route, the only exit, the reversed search from outside, then the nearest
// portal. If the NPC is halted or no route is found, point keeps the value the caller passed in.
void TacticsAI::SetNextRoomVertex(NPCPlayer& npc, int32_t room, Vertex3& point) {
    ZelAI& ai = AI();
    NavWalkGuard walk(ai);
    TACTICS_TRACE("SetNextRoomVertex",
                  "NPC %d at %f,%f,%f in room %d going to %f,%f,%f in room %d \n", npc.m_iID,
                  TACTICS_XYZ(npc.m_vxLoc), npc.m_lRoom, TACTICS_XYZ(point), room);
    // The halt test comes first, so a dead NPC or a stopping game leaves the stored route and
    // point untouched.
    if (IsHalted(npc, "SetNextRoomVertex") || FollowStoredRoute(npc, room, point)) {
        return;
    }
    const int32_t outside = ai.GetControlAI().m_lOutsideRoom.load();
    PortalNavNode* portal = OnlyExitTowards(npc, room, point);
    bool haveRoute = false;
    // The reversed search is tried only for an NPC that stands outside and wants to go inside, and
    // only when no single exit has settled the matter.
    if (portal == nullptr && npc.m_lRoom == outside && room != outside) {
        portal = PortalFromOutside(npc, room, point);
        haveRoute = portal != nullptr;
    }
    NavNode* destNode = nullptr;
    // The destination node is looked up even if OnlyExitTowards already gave a portal, because
    // StartRoomRoute passes it on to the path search. After PortalFromOutside it stays null.
    if (!haveRoute) {
        destNode =
            IsUnset(point) ? ai.GetFirstNodeToPortals(npc, room) : ai.GetNearestNode(point, room);
        TACTICS_TRACE("SetNextRoomVertex", "getting nearest portal \n");
        if (portal == nullptr) {
            int32_t cost = 0;
            portal = ai.GetNearestPortalNode(npc, npc.m_vxLoc, npc.m_lRoom, room, cost, destNode);
        }
    }
    if (portal == nullptr) {
        TACTICS_TRACE("SetNextRoomVertex", "NULL nearest portal \n");
        // Any route still stored here did not serve this request, so it is dropped rather than
        // left for a later call to follow.
        std::lock_guard lock(ai.GetNPCMap());
        npc.ClearRoomPath();
        return;
    }
    StartRoomRoute(npc, *portal, room, destNode, point);
}

// Reuses the stored route when its last portal leads into the wanted room. A route that ends in
// room 7 but passes through room 5 serves a request for 7, not one for 5. False means that a new
// route must be planned, and point is then unchanged.
bool TacticsAI::FollowStoredRoute(NPCPlayer& npc, int32_t room, Vertex3& point) {
    PortalNavNode* last = npc.GetRoomPathLast();
    if (last == nullptr || last->GetTwinRoomID() != room) {
        return false;
    }
    TACTICS_TRACE("SetNextRoomVertex", "NPC %d using current path for next vertex \n", npc.m_iID);
    std::lock_guard lock(AI().GetNPCMap());
    PortalNavNode* node = npc.GetRoomPathNode();
    if (node == nullptr) {
        return false;
    }
    // This is the room the portal itself stands in, not the one behind it. StartRoomRoute sets the
    // field in the same way.
    npc.m_lNextRoom = node->GetRoomID();
    point = node->GetPosition();
    TACTICS_TRACE("SetNextRoomVertex", "nearest portal %f,%f,%f in room %d \n", TACTICS_XYZ(point),
                  node->GetRoomID());
    return true;
}

// Accepts the only portal at once when no exact point is wanted. Otherwise the point must also be
// reachable on foot from the far side of the portal, and a null result lets SetNextRoomVertex look
// for another one.
PortalNavNode* TacticsAI::OnlyExitTowards(NPCPlayer& npc, int32_t room, const Vertex3& point) {
    ZelAI& ai = AI();
    PortalNavNode* portal = ai.GetOnlyPortalNode(npc, room);
    if (portal == nullptr || IsUnset(point)) {
        return portal;
    }
    // The walk is measured from the node beyond the portal, inside the destination room. A length
    // of 0 means that there is no path.
    NavNode* beyond = portal->GetTwinNeighbour();
    if (beyond == nullptr ||
        ai.GetControlAI().GetTruePathLength(npc, beyond->GetPosition(), point, room, false) == 0) {
        return nullptr;
    }
    return portal;
}

// Searches backwards, from the destination to the NPC, and returns the twin of the portal it
// finds. The point is taken by value, so the changes made to it here never reach the caller. Null
// sends SetNextRoomVertex on to the ordinary nearest portal search.
PortalNavNode* TacticsAI::PortalFromOutside(NPCPlayer& npc, int32_t room, Vertex3 point) {
    ZelAI& ai = AI();
    const int32_t outside = ai.GetControlAI().m_lOutsideRoom.load();
    NavNode* dest =
        IsUnset(point) ? ai.GetFirstNodeToPortals(npc, room) : ai.GetNearestNode(point, room);
    if (dest == nullptr) {
        return nullptr;
    }
    point = dest->GetPosition();
    TACTICS_TRACE("SetNextRoomVertex", "optimization from %f,%f,%f in room %d to room 1 \n",
                  TACTICS_XYZ(point), room);
    int32_t cost = 0;
    // Start and goal are swapped: the search starts at the destination node and heads for the
    // NPC's room, with the node nearest to the NPC as its target.
    PortalNavNode* found = ai.GetNearestPortalNode(npc, point, room, npc.m_lRoom, cost,
                                                   ai.GetNearestNode(npc.m_vxLoc, npc.m_lRoom));
    if (found == nullptr) {
        return nullptr;
    }
    point = found->GetPosition();
    TACTICS_TRACE("SetNextRoomVertex",
                  "GetNearestPortalNode() is %f,%f,%f current room=%d to next room=%d \n",
                  TACTICS_XYZ(point), npc.m_lRoom, room);
    // A portal that does not lie in the outside room is replaced by the only portal towards room
    // 1. If there is none, found becomes null and so does the result.
    if (found->GetRoomID() != outside) {
        found = ai.GetOnlyPortalNode(npc, 1);
        if (found != nullptr) {
            point = found->GetPosition();
            TACTICS_TRACE("SetNextRoomVertex", "GetOnlyPortalNode() is %f,%f,%f \n",
                          TACTICS_XYZ(point));
        }
    }
    PortalNavNode* twin = found ? found->GetTwin() : nullptr;
    if (twin != nullptr) {
        TACTICS_TRACE("SetNextRoomVertex",
                      "GetOtherPortalNode() is %f,%f,%f in room %d to room %d \n",
                      TACTICS_XYZ(twin->GetPosition()), twin->GetRoomID(), twin->GetTwinRoomID());
    }
    return twin;
}

// Plans the route from the chosen portal to the room and stores it in the NPC. The point is set to
// this first portal, not to the end of the route. On failure the old route is cleared and point is
// left alone.
void TacticsAI::StartRoomRoute(NPCPlayer& npc, PortalNavNode& portal, int32_t room,
                               NavNode* destNode, Vertex3& point) {
    ZelAI& ai = AI();
    TACTICS_TRACE("SetNextRoomVertex", "nearest portal is %f,%f,%f in room %d to room %d \n",
                  TACTICS_XYZ(portal.GetPosition()), portal.GetRoomID(), room);
    int32_t steps = 0;
    int32_t cost = 0;
    // The path search runs before the map lock is taken, so the lock is held only while the result
    // is stored. destNode may be null here.
    auto route =
        ai.GetRoomPath(ZelAI::kAISlot).FindPath(&npc, &portal, room, steps, cost, 0, destNode);
    if (!route) {
        TACTICS_TRACE("SetNextRoomVertex", "NULL r2r path \n");
        std::lock_guard lock(ai.GetNPCMap());
        npc.ClearRoomPath();
        return;
    }
    std::lock_guard lock(ai.GetNPCMap());
    // Ownership of the route passes to the NPC, so it must not be used below this line.
    npc.SetRoomPath(std::move(route), steps);
    npc.m_lNextRoom = portal.GetRoomID();
    point = portal.GetPosition();
    TACTICS_TRACE("SetNextRoomVertex", "nearest portal %f,%f,%f in room %d \n", TACTICS_XYZ(point),
                  portal.GetRoomID());
}

// Adds the walk from the start to the chosen portal to the cost that the portal search reports. A
// result of 0 means no usable route: the NPC is halted, no portal was found, or the portal cannot
// be reached on foot.
int32_t TacticsAI::GetTrueR2RPathCost(NPCPlayer& npc, const Vertex3& from, int32_t fromRoom,
                                      const Vertex3& to, int32_t toRoom) {
    ZelAI& ai = AI();
    NavWalkGuard walk(ai);
    if (IsHalted(npc, "GetTrueR2RPathCost")) {
        return 0;
    }
    const uint32_t started = SearchClock::NowMs();
    TACTICS_TRACE("GetTrueR2RPathCost", "for NPC %d from %f,%f,%f in room %d to room %d \n",
                  npc.m_iID, TACTICS_XYZ(from), fromRoom, toRoom);
    const int32_t outside = ai.GetControlAI().m_lOutsideRoom.load();
    NavNode* fromNode = NodeAt(ai, npc, from, fromRoom);
    int32_t cost = 0;
    PortalNavNode* portal = nullptr;
    // The forward search serves every case except a start outside with a destination inside. That
    // one is searched from the destination back to the start.
    if (fromRoom != outside || toRoom == outside) {
        portal =
            ai.GetNearestPortalNode(npc, from, fromRoom, toRoom, cost, NodeAt(ai, npc, to, toRoom));
    } else {
        portal = ai.GetNearestPortalNode(npc, to, toRoom, fromRoom, cost, fromNode);
        if (portal != nullptr) {
            TACTICS_TRACE("GetTrueR2RPathCost", "exit %f,%f,%f in room %d \n",
                          TACTICS_XYZ(portal->GetPosition()), portal->GetRoomID());
            int32_t steps = 0;
            auto route = ai.GetRoomPath(ZelAI::kAISlot)
                             .FindPath(&npc, portal, fromRoom, steps, cost, 0, fromNode);
            // The reversed route ends at the portal that leads into fromRoom, so the twin of its
            // last portal is the one on the starting side. Without a usable route the forward
            // search is tried, with no target node.
            if (route && !route->empty()) {
                portal = route->back()->GetTwin();
                TACTICS_TRACE("GetTrueR2RPathCost", "last portal twin %p \n",
                              static_cast<void*>(portal));
            } else {
                portal = ai.GetNearestPortalNode(npc, from, fromRoom, toRoom, cost, nullptr);
            }
        }
    }
    // This also ends the reversed case in which no portal was found at all, for which no forward
    // search is made.
    if (portal == nullptr) {
        return 0;
    }
    TACTICS_TRACE("GetTrueR2RPathCost", "using portal at %f,%f,%f in room %d to room %d \n",
                  TACTICS_XYZ(portal->GetPosition()), portal->GetRoomID(), toRoom);
    const int32_t length =
        ai.GetControlAI().GetTruePathLength(npc, from, portal->GetPosition(), npc.m_lRoom, false);
    // A length of 0 means that the portal cannot be reached, and it must cancel the whole cost.
    // With a cost of 300, a walk of 120 gives 420, but a walk of 0 gives 0 and not 300.
    const int32_t result = length == 0 ? 0 : cost + length;
    TACTICS_TRACE("GetTrueR2RPathCost", "cost is %d took %ld ticks \n", result,
                  static_cast<long>(SearchClock::NowMs() - started));
    return result;
}

// Counts the links between two rooms: 1 for rooms that adjoin, the steps of the route plus one for
// others, and 0 for no route. A route of 3 steps gives 4.
int32_t TacticsAI::GetTrueR2RPathLinks(NPCPlayer& npc, const Vertex3& from, int32_t fromRoom,
                                       const Vertex3& to, int32_t toRoom) {
    ZelAI& ai = AI();
    NavWalkGuard walk(ai);
    if (IsHalted(npc, "GetTrueR2RPathLinks")) {
        return 0;
    }
    const uint32_t started = SearchClock::NowMs();
    TACTICS_TRACE("GetTrueR2RPathLinks", "for NPC %d from %f,%f,%f in room %d to room %d \n",
                  npc.m_iID, TACTICS_XYZ(from), fromRoom, toRoom);
    // Both directions must adjoin for the short answer. A connection that works one way only goes
    // through the full search.
    if (ai.IsAdjacentRoom(fromRoom, toRoom) && ai.IsAdjacentRoom(toRoom, fromRoom)) {
        TACTICS_TRACE("GetTrueR2RPathLinks", "1 link took %ld ticks \n",
                      static_cast<long>(SearchClock::NowMs() - started));
        return 1;
    }
    const int32_t outside = ai.GetControlAI().m_lOutsideRoom.load();
    NavNode* fromNode = NodeAt(ai, npc, from, fromRoom);
    RoomPath& pather = ai.GetRoomPath(ZelAI::kAISlot);
    int32_t cost = 0;
    int32_t steps = 0;
    std::unique_ptr<PortalNodeList> route;
    if (fromRoom == outside && toRoom != outside) {
        if (PortalNavNode* portal =
                ai.GetNearestPortalNode(npc, to, toRoom, fromRoom, cost, fromNode)) {
            TACTICS_TRACE("GetTrueR2RPathLinks", "exit %f,%f,%f in room %d \n",
                          TACTICS_XYZ(portal->GetPosition()), portal->GetRoomID());
            route = pather.FindPath(&npc, portal, fromRoom, steps, cost, 0, fromNode);
        }
    }
    // Reached for the ordinary cases and also when the reversed search gave no portal or no route,
    // so a start outside gets a second try forwards.
    if (!route) {
        NavNode* toNode = NodeAt(ai, npc, to, toRoom);
        if (PortalNavNode* portal =
                ai.GetNearestPortalNode(npc, from, fromRoom, toRoom, cost, toNode)) {
            route = pather.FindPath(&npc, portal, toRoom, steps, cost, 0, toNode);
        }
    }
    if (!route) {
        return 0;
    }
    TACTICS_TRACE("GetTrueR2RPathLinks", "%d links took %ld ticks \n", steps,
                  static_cast<long>(SearchClock::NowMs() - started));
    return steps + 1;
}

// Marks each room that has navigation nodes as known, which makes it a candidate for
// NearestUnvisitedRoom. Rooms without nodes are passed over. The lock is taken anew for each room,
// so other threads can get at the map in between.
void TacticsAI::InitSearchRooms(NPCPlayer& npc) {
    ZelAI& ai = AI();
    for (int32_t room = 1; room <= kLastRoom; ++room) {
        if (ai.NavNodeBegin(room) != ai.NavNodeEnd(room)) {
            std::lock_guard lock(ai.GetNPCMap());
            npc.m_roomKnown.MarkKnown(room);
        }
    }
}

// On entry room is the room wished for, on return the one to search. Adjoining rooms are tried
// first, then the other known rooms by route cost. It stays unchanged when the NPC's room has no
// portals or the NPC is halted, and becomes the NPC's own room when nothing is left to search.
void TacticsAI::FindNearestSearchRoom(NPCPlayer& npc, int32_t& room) {
    ZelAI& ai = AI();
    NavWalkGuard walk(ai);
    const uint32_t started = SearchClock::NowMs();
    TACTICS_TRACE("FindNearestSearchRoom", "NPC %d in room %d searching \n", npc.m_iID, room);
    if (ai.NavPortalNodeBegin(npc.m_lRoom) == ai.NavPortalNodeEnd(npc.m_lRoom)) {
        return;
    }
    int32_t best = kFarthest;
    int32_t found = 0;
    // An NPC outside skips the adjoining rooms and goes straight to the comparison by route cost.
    if (npc.m_lRoom != ai.GetControlAI().m_lOutsideRoom.load()) {
        // False means that the NPC was halted, not that no room was found. An empty search returns
        // true with found still 0.
        if (!NearestAdjoiningRoom(npc, room, best, found)) {
            return;
        }
        if (found != 0) {
            TACTICS_TRACE("FindNearestSearchRoom", "NPC %d found nearest discovered room %d \n",
                          npc.m_iID, found);
            room = found;
            TACTICS_TRACE("FindNearestSearchRoom", "took %ld ticks \n",
                          static_cast<long>(SearchClock::NowMs() - started));
            return;
        }
    }
    TACTICS_TRACE("FindNearestSearchRoom", "checking non-connected unvisited rooms \n");
    if (!NearestUnvisitedRoom(npc, best, found)) {
        return;
    }
    if (found != 0) {
        TACTICS_TRACE("FindNearestSearchRoom", "NPC %d found nearest unvisited room %d \n",
                      npc.m_iID, found);
        room = found;
    } else {
        room = npc.m_lRoom;
        TACTICS_TRACE("FindNearestSearchRoom", "NPC %d found nearest room %d \n", npc.m_iID, room);
    }
    TACTICS_TRACE("FindNearestSearchRoom", "took %ld ticks \n",
                  static_cast<long>(SearchClock::NowMs() - started));
}

// Compares adjoining rooms by the straight distance to their portals, which needs no path search,
// and adds neighbours not yet known to the NPC's list on the way.
bool TacticsAI::NearestAdjoiningRoom(NPCPlayer& npc, int32_t room, int32_t& best, int32_t& found) {
    const NavNodeIter end = AI().NavPortalNodeEnd(npc.m_lRoom);
    for (NavNodeIter it = AI().NavPortalNodeBegin(npc.m_lRoom); it != end; ++it) {
        if (IsHalted(npc, "FindNearestSearchRoom")) {
            return false;
        }
        auto* portal = static_cast<PortalNavNode*>(*it);
        const int32_t next = portal->GetTwinRoomID();
        RoomKnown* known = npc.m_roomKnown.Find(next);
        if (known == nullptr || (known->m_iFlags & RoomKnown::kKnown) == 0) {
            std::lock_guard lock(AI().GetNPCMap());
            npc.m_roomKnown.MarkKnown(next);
            // Looked up again because the first result may have been null before the room was
            // marked.
            known = npc.m_roomKnown.Find(next);
        }
        // The wished room wins at once, even if it has been searched already or another portal is
        // nearer.
        if (next == room) {
            found = next;
            return true;
        }
        if (known != nullptr && (known->m_iFlags & RoomKnown::kSearched) == 0) {
            // The fraction is cut off, so 12.9 and 12.2 both count as 12, and the strict
            // comparison below then keeps the portal met first.
            const auto d = static_cast<int32_t>(npc.m_vxLoc.Distance(portal->GetPosition()));
            TACTICS_TRACE("FindNearestSearchRoom", "room %d distance to room %d is %d \n",
                          npc.m_lRoom, next, d);
            if (d < best) {
                best = d;
                found = next;
            }
        }
    }
    return true;
}

bool TacticsAI::NearestUnvisitedRoom(NPCPlayer& npc, int32_t& best, int32_t& found) {
    // The candidates are copied out first, so the list of known rooms is not being walked while
    // the slow route costs are worked out.
    std::vector<int32_t> unvisited;
    for (const auto& [id, known] : npc.m_roomKnown) {
        if (id != npc.m_lRoom && (known->m_iFlags & RoomKnown::kSearched) == 0) {
            unvisited.push_back(id);
        }
    }
    for (const int32_t candidate : unvisited) {
        if (IsHalted(npc, "FindNearestSearchRoom")) {
            return false;
        }
        TACTICS_TRACE("FindNearestSearchRoom", "checking unvisited room %d \n", candidate);
        const int32_t c = GetTrueR2RPathCost(npc, npc.m_vxLoc, npc.m_lRoom, kNoPosition, candidate);
        // A cost of 0 means no route. Without this test an unreachable room would win as the
        // cheapest: of the costs 0, 500 and 320, the room with 320 is chosen.
        if (c != 0 && c < best) {
            best = c;
            found = candidate;
        }
    }
    return true;
}
