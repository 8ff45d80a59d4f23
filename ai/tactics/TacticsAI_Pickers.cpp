// Nav-node pickers: an adjacent node, a strafing node, half way, the step into a room, the
// objective's point and the node beyond the portal towards an objective room.
#include <array>
#include <mutex>
#include <vector>

#include "ai/command/CommandAI.h"
#include "ai/frame/Astar.h"
#include "ai/frame/ControlAI.h"
#include "ai/frame/NPCKinds.h"
#include "ai/frame/NPCMap.h"
#include "ai/frame/NavWalkGuard.h"
#include "ai/frame/TaskArgs.h"
#include "ai/frame/ZelAI.h"
#include "ai/tactics/TacticsAI.h"
#include "ai/tactics/TacticsTaskArgs.h"
#include "ai/tactics/TacticsTrace.h"
#include "core/NavNode.h"

namespace {

namespace objectives = task_args::objectives;

// At most this many candidates are collected (each costs a path search).
constexpr size_t kMostAdjacent = 9;

// Both tests are needed: an empty point may already be the destination of another NPC on its way
// there.
bool IsFreePoint(const NPCMap& map, const NPCPlayer& npc, const Vertex3& point) {
    return !map.IsOccupied(point, npc.m_lRoom, 0) && !map.IsDestinationTaken(point, npc);
}

// Runs a full path search and throws the path away, keeping only whether there was one. Callers
// put their cheaper tests in front of it.
bool CanWalk(Astar& astar, NPCPlayer& npc, NavNode* from, NavNode* to) {
    int32_t steps = 0;
    int32_t cost = 0;
    return astar.FindPath(&npc, from, to, steps, cost) != nullptr;
}

// The neighbours of from (not portals, not the NPC's own node) the NPC can walk to from start,
// at most kMostAdjacent: first those free and not where it last stood, else any.
std::vector<Vertex3> AdjacentCandidates(ZelAI& ai, NPCPlayer& npc, NavNode* start, NavNode* from) {
    Astar& astar = ai.GetAstar(ZelAI::kAISlot);
    const NPCMap& map = ai.GetNPCMap();
    const Vertex3 own = start->GetPosition();
    std::vector<Vertex3> candidates;
    // The loose pass runs only when the strict one found nothing. Say three ordinary neighbours
    // can be walked to, two are occupied and the third is where the NPC last stood: the strict
    // pass finds none, and the loose pass returns all three.
    for (const bool strict : {true, false}) {
        for (NavLink* link = from->GetFirstLink();
             link != nullptr && candidates.size() < kMostAdjacent; link = link->NextAt(from)) {
            NavNode* other = link->OtherEnd(from);
            // These tests hold in both passes, so even the loose one never offers a portal or the
            // node the NPC is on.
            if (other == nullptr || other->IsPortal() || other->GetPosition() == own) {
                continue;
            }
            const Vertex3& p = other->GetPosition();
            if (strict && (p == npc.m_vxLastLoc || !IsFreePoint(map, npc, p))) {
                continue;
            }
            if (!CanWalk(astar, npc, start, other)) {
                continue;
            }
            TACTICS_TRACE("GetAdjacentNode", "testing %f,%f,%f \n", TACTICS_XYZ(p));
            candidates.push_back(p);
        }
        TACTICS_TRACE("GetAdjacentNode", "found %d adjacent nodes \n",
                      static_cast<int>(candidates.size()));
        if (!candidates.empty()) {
            break;
        }
        if (strict) {
            TACTICS_TRACE("GetAdjacentNode", "%f,%f,%f had no qualified links, trying again \n",
                          TACTICS_XYZ(from->GetPosition()));
        }
    }
    return candidates;
}

// Writes trace lines only. It runs when both passes came up empty, so the nodes it lists were
// turned down for being the NPC's own or for having no path to them.
void TraceNoLinks(NavNode* from) {
    TACTICS_TRACE("GetAdjacentNode", "%f,%f,%f had no links \n", TACTICS_XYZ(from->GetPosition()));
    for (NavLink* link = from->GetFirstLink(); link != nullptr; link = link->NextAt(from)) {
        NavNode* other = link->OtherEnd(from);
        if (other != nullptr && !other->IsPortal()) {
            TACTICS_TRACE("GetAdjacentNode", "testing for any link - found %f,%f,%f \n",
                          TACTICS_XYZ(other->GetPosition()));
        }
    }
}

// The candidate nearest to the point, other than the point itself (the first without one).
size_t NearestCandidate(const std::vector<Vertex3>& candidates, const Vertex3& point) {
    size_t chosen = 0;
    float best = kNoCoord;
    for (size_t i = 0; i < candidates.size(); ++i) {
        const float d = candidates[i].Distance(point);
        // Candidates on the point itself are skipped, and the first wins a tie. Distances of 0,
        // 300 and 200 choose index 2. If none passes, index 0 stands, so the caller must hand in a
        // list that is not empty.
        if (d != 0.0f && d < best) {
            best = d;
            chosen = i;
        }
    }
    return chosen;
}

}  // namespace

// With nearest set, out is read as well as written: it holds the point the chosen node should be
// close to. Otherwise the pick is random. base is taken by value, so a caller may pass the same
// variable for base and out, as CloseInOn does. When nothing is found, out keeps what it held.
void TacticsAI::GetAdjacentNode(NPCPlayer& npc, Vertex3 base, Vertex3& out, bool nearest) {
    ZelAI& ai = AI();
    NavWalkGuard walk(ai);
    TACTICS_TRACE("GetAdjacentNode", "for NPC %d from %f,%f,%f \n", npc.m_iID, TACTICS_XYZ(base));
    // Two nodes are needed: neighbours are taken from the node at base, but the walk to them is
    // tested from the node where the NPC is. Both are looked up in the NPC's own room.
    NavNode* start = ai.GetNearestNode(npc.m_vxLoc, npc.m_lRoom);
    NavNode* from = ai.GetNearestNode(base, npc.m_lRoom);
    if (start == nullptr || from == nullptr) {
        TACTICS_TRACE("GetAdjacentNode", "NULL pnodeNPC=%ld pnodeFrom=%ld \n",
                      static_cast<long>(start != nullptr), static_cast<long>(from != nullptr));
        return;
    }
    const std::vector<Vertex3> candidates = AdjacentCandidates(ai, npc, start, from);
    if (candidates.empty()) {
        TraceNoLinks(from);
        return;
    }
    size_t chosen = 0;
    if (candidates.size() > 1) {
        chosen = nearest ? NearestCandidate(candidates, out)
                         : static_cast<size_t>(PickIndex(static_cast<int>(candidates.size())));
    }
    TACTICS_TRACE("GetAdjacentNode", "picked node at offset %d \n", static_cast<int>(chosen));
    out = candidates[chosen];
}

// point comes in as the target's position and goes out as the node to strafe to. On false it is
// unchanged. A node qualifies if it is linked both to the target's node and to the NPC's, so the
// NPC moves round the target instead of onto it.
bool TacticsAI::GetCircleStrafeNode(NPCPlayer& npc, Vertex3& point) {
    ZelAI& ai = AI();
    NavWalkGuard walk(ai);
    NavNode* npcNode = ai.GetNearestNode(npc.m_vxLoc, npc.m_lRoom);
    NavNode* targetNode = ai.GetNearestNode(point, npc.m_lRoom);
    // Sharing a node with the target leaves no circle to walk.
    if (npcNode == nullptr || targetNode == nullptr ||
        npcNode->GetPosition() == targetNode->GetPosition()) {
        return false;
    }
    Astar& astar = ai.GetAstar(ZelAI::kAISlot);
    int32_t steps = 0;
    int32_t cost = 0;
    // FindPath fills steps, so it has to stand left of the comparison. A path of 2 steps is near
    // enough to strafe, one of 3 is too far.
    if (astar.FindPath(&npc, npcNode, targetNode, steps, cost) == nullptr || steps >= 3) {
        return false;
    }
    const NPCMap& map = ai.GetNPCMap();
    std::vector<Vertex3> candidates;
    for (NavLink* link = targetNode->GetFirstLink(); link != nullptr;
         link = link->NextAt(targetNode)) {
        NavNode* other = link->OtherEnd(targetNode);
        if (other == nullptr || other->IsPortal() ||
            other->GetPosition() == npcNode->GetPosition()) {
            continue;
        }
        const Vertex3& p = other->GetPosition();
        // The link test keeps the move to a single hop from the NPC's node; the path search then
        // confirms that this NPC can make it.
        if (IsFreePoint(map, npc, p) && ControlAI::IsLinkedTo(npcNode, p) &&
            CanWalk(astar, npc, npcNode, other)) {
            candidates.push_back(p);
        }
    }
    if (candidates.empty()) {
        return false;
    }
    point = candidates[static_cast<size_t>(PickIndex(static_cast<int>(candidates.size())))];
    return true;
}

// Plain midpoint without a look at the nav nodes, so the result may lie where nobody can stand.
// From (0,0,0) to (100,40,0) it gives (50,20,0). GetHalfwayNode is the variant that ends on a
// node.
void TacticsAI::GetHalfwayVertex(NPCPlayer& npc, Vertex3 destination, Vertex3& out) {
    out = npc.m_vxLoc + (destination - npc.m_vxLoc) / 2.0f;
    TACTICS_TRACE("GetHalfwayVertex", "for NPC %d to %f,%f,%f in room %d \n", npc.m_iID,
                  TACTICS_XYZ(out), npc.m_lRoom);
}

// Moves the midpoint onto its nearest node. The NPC's own position as the result means there is no
// useful halfway node, so callers can compare out with m_vxLoc to tell.
void TacticsAI::GetHalfwayNode(NPCPlayer& npc, Vertex3 destination, Vertex3& out) {
    out = npc.m_vxLoc + (destination - npc.m_vxLoc) / 2.0f;
    NavNode* node = AI().GetNearestNode(out, npc.m_lRoom);
    if (node == nullptr) {
        out = npc.m_vxLoc;
        return;
    }
    out = node->GetPosition();
    // A node at either end of the way brings no progress or skips the halfway stop, so it is
    // refused just like one that cannot be reached.
    if (out == destination || out == npc.m_vxLoc ||
        !AI().GetControlAI().CanReach(npc, node, false)) {
        out = npc.m_vxLoc;
    }
    TACTICS_TRACE("GetHalfwayNode", "for NPC %d to %f,%f,%f in room %d \n", npc.m_iID,
                  TACTICS_XYZ(out), npc.m_lRoom);
}

// Gets an NPC that has just changed rooms moving to the node GetFlockingNode names. True means it
// has a path afterwards and the caller should give no other move. False can also come after the
// speed was set and a shot tried.
bool TacticsAI::GetEnterRoomNode(NPCPlayer& npc) {
    ZelAI& ai = AI();
    TACTICS_TRACE("GetEnterRoomNode", "for NPC %d current=%d last=%d \n", npc.m_iID, npc.m_lRoom,
                  npc.m_lLastRoom);
    NavNode* node = ai.GetNodeNear(npc.m_vxLoc, npc.m_lRoom, npc.m_rWidth, npc.m_rHeight);
    if (node == nullptr) {
        TACTICS_TRACE("GetEnterRoomNode", "could not get node for %f,%f,%f \n",
                      TACTICS_XYZ(npc.m_vxLoc));
        // Falls back to the nearest node when none fits the NPC's width and height close by.
        node = ai.GetNearestNode(npc.m_vxLoc, npc.m_lRoom);
        if (node == nullptr) {
            return false;
        }
    }
    if (npc.m_ucControl == 0) {
        TACTICS_TRACE("GetEnterRoomNode", "for NPC %d is HUMAN \n", npc.m_iID);
        return false;
    }
    const Vertex3 from = node->GetPosition();
    Vertex3 to = from;
    GetFlockingNode(npc, from, to);
    // to starts out equal to from, so an unchanged value shows that no other node was named.
    if (to == from) {
        return false;
    }
    TACTICS_TRACE("GetEnterRoomNode", "for NPC %d at %f,%f,%f to %f,%f,%f \n", npc.m_iID,
                  TACTICS_XYZ(from), TACTICS_XYZ(to));
    SetSpeed(npc, NPC_SPEED_MOVE);
    ai.GetControlAI().DoNPCShoot(npc, nullptr);
    MoveToDest(npc, to, npc.m_iStance);
    return npc.m_pvxPath3D != nullptr;
}

// Gives the place an objective describes: its single point, or the middle between its two corners.
// An objective without corners yields kNoPosition, whereas with no objective at all out and the
// task stay untouched.
void TacticsAI::GetObjDestNode(NPCPlayer& npc, NPCTask& task, Vertex3& out) {
    const NPCTask* objective = npc.m_taskList.Find(task.m_iOwner, NPC_TASK_OBJECTIVES);
    if (objective == nullptr) {
        return;
    }
    // The room is written only if the move task is long enough to have that slot in use.
    if (task.m_iUsed >= task_args::move::Room::kSlot) {
        std::lock_guard lock(AI().GetNPCMap());
        task_args::move::Room::Set(task, objectives::CurrentRoom(*objective));
    }
    const std::array<int32_t, 3> first = objectives::CornerSlots(*objective, 0);
    Vertex3 p = kNoPosition;
    if (objective->m_iUsed >= 2 && first[0] != objectives::kNoPoint) {
        p = objectives::Corner(*objective, 0);
        TACTICS_TRACE("GetObjDestNode", "NPC %d objective is location %d,%d,%d from pObjTask \n",
                      npc.m_iID, first[0], first[1], first[2]);
    }
    if (objective->m_iUsed >= 6 &&
        objectives::CornerSlots(*objective, 1)[0] < objectives::kNoPoint) {
        Vertex3 q = objectives::Corner(*objective, 1);
        // Heights whose whole parts add up to 0, such as two corners on level 0, are flattened to
        // exactly 0, so stray fractions do not lift the midpoint. Corners (0,0,0) and (100,40,0)
        // then give (50,20,0).
        if (static_cast<int>(p.z) + static_cast<int>(q.z) == 0) {
            p = Vertex3(static_cast<float>(first[0]), static_cast<float>(first[1]), 0.0f);
            q.z = 0.0f;
        }
        p = p + (q - p) / 2.0f;
        TACTICS_TRACE("GetObjDestNode", "NPC %d objective is midpoint %f,%f,%f from pObjTask \n",
                      npc.m_iID, TACTICS_XYZ(p));
    }
    out = p;
}

// Follows the portal nearest to the NPC on the way to the objective room through its twin to the
// node beyond, and offers a free neighbour of that node. A gap anywhere in this chain answers
// false and leaves out alone.
bool TacticsAI::GetObjectiveVertex(NPCPlayer& npc, int32_t objectiveRoom, Vertex3& out) {
    ZelAI& ai = AI();
    NavWalkGuard walk(ai);
    TACTICS_TRACE("GetObjectiveVertex", "NPC %d at %f,%f,%f in room %d for objective room %d \n",
                  npc.m_iID, TACTICS_XYZ(npc.m_vxLoc), npc.m_lRoom, objectiveRoom);
    int32_t cost = 0;
    PortalNavNode* portal =
        ai.GetNearestPortalNode(npc, npc.m_vxLoc, npc.m_lRoom, objectiveRoom, cost, nullptr);
    PortalNavNode* twin = portal ? portal->GetTwin() : nullptr;
    NavNode* beyond = twin ? twin->GetTwinNeighbour() : nullptr;
    if (beyond == nullptr) {
        return false;
    }
    const NPCMap& map = ai.GetNPCMap();
    for (NavLink* link = beyond->GetFirstLink(); link != nullptr; link = link->NextAt(beyond)) {
        NavNode* other = link->OtherEnd(beyond);
        // Takes the first match in link order, not the nearest one.
        if (other != nullptr && !other->IsPortal() && IsFreePoint(map, npc, other->GetPosition())) {
            out = other->GetPosition();
            return true;
        }
    }
    return false;
}
