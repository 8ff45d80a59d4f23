// The formation step: a member walks to its station, the leader waits for the formation to
// assemble and then takes its next leg (re-planned while it is under way).
#include <memory>
#include <mutex>
#include <optional>

#include "ai/frame/Astar.h"
#include "ai/frame/ControlAI.h"
#include "ai/frame/GoalList.h"
#include "ai/frame/NPCKinds.h"
#include "ai/frame/NPCMap.h"
#include "ai/frame/NPCPlayer.h"
#include "ai/frame/TaskList.h"
#include "ai/frame/ZelAI.h"
#include "ai/tactics/FormationPoints.h"
#include "ai/tactics/NextPathStep.h"
#include "ai/tactics/PlacedNavNode.h"
#include "ai/tactics/TacticsAI.h"
#include "ai/tactics/TacticsTaskArgs.h"
#include "ai/tactics/TacticsTrace.h"

namespace {

using formation_points::GamePosition;
using formation_points::IsZeroLocation;
using formation_points::OnePointPath;

// The start and end nodes of a leader's leg in its room, each a placed node held for the search.
struct LegNodes {
    // Both positions go to Find as local copies, so the leader's location and the caller's
    // destination stay untouched whatever Find does to its argument. Either node may be null
    // afterwards.
    LegNodes(ZelAI& ai, NPCPlayer& leader, const Vertex3& destination)
        : startPlaced(ai, leader.m_lRoom), endPlaced(ai, leader.m_lRoom) {
        Vertex3 from = leader.m_vxLoc;
        start = startPlaced.Find(from, leader.m_rWidth, leader.m_rHeight);
        Vertex3 to = destination;
        end =
            endPlaced.Find(to, leader.m_rWidth, leader.m_rHeight, PlacedNavNode::Floor::kNoBuffer);
    }
    // Lets both nodes go before the scope ends. Anything needed from start or end has to be read
    // before this call.
    void Release() {
        startPlaced.Release();
        endPlaced.Release();
    }
    // The leader's path between the two nodes (count: its steps); none without both.
    std::unique_ptr<Vertex3[]> FindPath(ZelAI& ai, NPCPlayer& leader, int32_t& count) const {
        if (start == nullptr || end == nullptr) {
            return nullptr;
        }
        int32_t cost = 0;
        return ai.GetAstar(ZelAI::kAISlot).FindPath(&leader, start, end, count, cost);
    }
    PlacedNavNode startPlaced;
    PlacedNavNode endPlaced;
    NavNode* start = nullptr;
    NavNode* end = nullptr;
};

void TraceUnreachable(const NPCPlayer& leader, const Vertex3& destination) {
    TACTICS_TRACE("CreateFormationMove", "NPC %d Team %d can't reach %d,%d,%d \n", leader.m_iID,
                  leader.m_ucTeamID, Trunc(destination.x), Trunc(destination.y),
                  Trunc(destination.z));
}

}  // namespace

// Sorts the caller into one of four paths: objective reached, member, leader on its way, leader
// waiting. A formation number of 0 means there is nothing to do.
void TacticsAI::CreateFormationMove(NPCPlayer& npc, NPCGoal& goal, NPCTask& task) {
    ZelAI& ai = *m_pAI;
    NPCMap& map = ai.GetNPCMap();
    if (task_args::formation::Formation::Get(task) == 0) {
        return;
    }
    Vertex3 objective = kNoPosition;
    int32_t objectiveRoom = 0;
    if (ai.GetControlAI().IsAtGoalObjective(npc, objective, objectiveRoom)) {
        TACTICS_TRACE("CreateFormationMove",
                      "for NPC=%d Squad=%d Team=%d REACHED OBJECTIVE  "
                      "time %ld \n",
                      npc.m_iID, npc.m_ucSquadID, npc.m_ucTeamID,
                      static_cast<long>(ai.GetGameTime()));
        // Reaching the objective ends the formation's goal only when another is linked to it;
        // otherwise the step goes on as usual.
        if (goal.m_iLinkedGoal != 0) {
            ReAssignFormation(npc);
            return;
        }
    }
    const int32_t leaderId = GetFormationLeader(npc);
    TACTICS_TRACE("CreateFormationMove",
                  "for NPC=%d Squad=%d Team=%d Formation Ldr %d  time "
                  "%ld \n",
                  npc.m_iID, npc.m_ucSquadID, npc.m_ucTeamID, leaderId,
                  static_cast<long>(ai.GetGameTime()));
    if (leaderId != npc.m_iID) {
        FormationMemberStep(npc, leaderId, task);
        return;
    }
    // A leader between nodes re-plans, unless NPC_ONSTATION_STATE says it is holding.
    // HoldForNewHeading leaves m_vxNextNode at a point not yet reached, so without the flag a
    // holding leader would set off here without waiting for its formation.
    if (npc.m_vxLoc != npc.m_vxNextNode && !npc.HasState(NPC_ONSTATION_STATE)) {
        FormationReplan(npc, task);
        return;
    }
    if (!IsFormationAssembled(npc)) {
        TACTICS_TRACE("CreateFormationMove",
                      "NPC %d Team %d waiting for formation to "
                      "assemble time %ld \n\n",
                      npc.m_iID, npc.m_ucTeamID, static_cast<long>(ai.GetGameTime()));
        std::lock_guard lock(map);
        // Marks the leader as waiting, so the next call comes back to the assembly check instead
        // of re-planning. FormationLeaderLeg clears the flag once it moves.
        npc.m_dwState |= NPC_ONSTATION_STATE;
        return;
    }
    FormationLeaderLeg(npc, task);
}

// Sends the leader on its next leg, or holds it when that leg turns the formation. It is reached
// from the leader's own step and also from WaitOnStation, where the task passed in is the
// member's.
void TacticsAI::FormationLeaderLeg(NPCPlayer& leader, NPCTask& task) {
    ZelAI& ai = *m_pAI;
    NPCMap& map = ai.GetNPCMap();
    ControlAI& control = ai.GetControlAI();
    TACTICS_TRACE("CreateFormationMove",
                  "NPC %d at %f,%f,%f IsFormationAssembled()=TRUE "
                  "going to %f,%f,%f heading %f,%f,%f \n",
                  leader.m_iID, leader.m_vxLoc.x, leader.m_vxLoc.y, leader.m_vxLoc.z,
                  leader.m_vxNextNode.x, leader.m_vxNextNode.y, leader.m_vxNextNode.z,
                  leader.m_vxHeading.x, leader.m_vxHeading.y, leader.m_vxHeading.z);
    const std::optional<Vertex3> found = FormationLeaderDest(leader, task);
    if (!found) {
        return;
    }
    const Vertex3 destination = *found;
    if (destination == leader.m_vxLoc) {
        TACTICS_TRACE("CreateFormationMove", "NPC leader %d Team %d already at objective \n",
                      leader.m_iID, leader.m_ucTeamID);
        return;
    }
    TACTICS_TRACE("CreateFormationMove", "NPC leader %d Team %d now going to %d,%d,%d \n",
                  leader.m_iID, leader.m_ucTeamID, Trunc(destination.x), Trunc(destination.y),
                  Trunc(destination.z));

    Vertex3 leg;
    Vertex3 oldHeading;
    if (!SetLeaderLegPath(leader, destination, leg, oldHeading)) {
        return;
    }
    // The first call with a new heading only stores it and holds; the next one finds it unchanged
    // and moves. Going from (4,0,0) to (0,5,0) holds once, then (0,5,0) against (0,5,0) goes.
    // Headings are raw offsets, not unit vectors, so (2,0,0) followed by (4,0,0) counts as a
    // change too.
    if (leader.m_vxHeading != oldHeading) {
        HoldForNewHeading(leader);
        return;
    }
    {
        // The hold is over: clearing the flag lets later calls re-plan while the leader is between
        // nodes.
        std::lock_guard lock(map);
        leader.m_dwState &= ~NPC_ONSTATION_STATE;
        leader.m_spSpeed = NPC_SPEED_MOVE;
        leader.m_iPathCost = 0;
    }
    UpdateFormationDest(leader);
    SetStance(leader, kStand);
    control.SendMoveCommand(leader, leg);
    TACTICS_TRACE("CreateFormationMove", "NPC %d heading %f,%f,%f \n", leader.m_iID,
                  leader.m_vxHeading.x, leader.m_vxHeading.y, leader.m_vxHeading.z);
    TACTICS_TRACE("CreateFormationMove", "SendMoveCommand to %f,%f,%f  \n\n", leg.x, leg.y, leg.z);
}

// Prefers the next step of the path in hand and asks the task's objective only when there is none.
// The x coordinate alone tells whether a point was found.
std::optional<Vertex3> TacticsAI::FormationLeaderDest(NPCPlayer& leader, NPCTask& task) {
    Vertex3 destination = NextPathStep(m_pAI->GetNPCMap(), leader).value_or(kNoPosition);
    if (IsNoCoord(destination.x)) {
        GetObjDestNode(leader, task, destination);
    }
    if (IsNoCoord(destination.x)) {
        TACTICS_TRACE("CreateFormationMove",
                      "NPC leader %d Team %d UNABLE to obtain "
                      "objective \n",
                      leader.m_iID, leader.m_ucTeamID);
        return std::nullopt;
    }
    return destination;
}

// Plans the path and stores it with the leader's new destination, next node and heading. leg and
// oldHeading are filled in only when the result is true. False can also come after the path has
// been stored, when its next point is missing or is where the leader already stands.
bool TacticsAI::SetLeaderLegPath(NPCPlayer& leader, const Vertex3& destination, Vertex3& leg,
                                 Vertex3& oldHeading) {
    ZelAI& ai = *m_pAI;
    NPCMap& map = ai.GetNPCMap();
    ControlAI& control = ai.GetControlAI();
    {
        LegNodes nodes(ai, leader, destination);
        int32_t count = 0;
        std::unique_ptr<Vertex3[]> path = nodes.FindPath(ai, leader, count);
        // Both ends on one node: the leader steps straight to the destination.
        if (!path && nodes.start != nullptr && nodes.end != nullptr) {
            const Vertex3 same = nodes.start->GetPosition();
            // One shared node gives no path to search, yet the leader may still be off the
            // destination. With the leader at (1,0,0), the node at (2,0,0) and the destination at
            // (3,0,0) it gets a path of that single point; if all three coincide there is nothing
            // to walk and it counts as unreachable.
            if (same == nodes.end->GetPosition() &&
                (same != leader.m_vxLoc || same != destination)) {
                path = OnePointPath(destination);
                count = 1;
            }
        }
        if (!path) {
            TraceUnreachable(leader, destination);
            return false;
        }
        // Straightening is done before the lock is taken. The count is passed along with the path,
        // and both must be stored together afterwards.
        path = control.StraightenPath(leader, std::move(path), count);
        std::lock_guard lock(map);
        leader.SetPath(std::move(path), count);
        leader.m_vxLastLoc = kNoPosition;
        // Kept so that HoldForNewHeading can put the former destination back if this leg is not
        // walked yet.
        leader.m_vxSavedDest = leader.m_vxDest;
        // The destination becomes the end node's position, which can differ from the point asked
        // for, and is read before Release lets the node go.
        leader.m_vxDest = nodes.end->GetPosition();
        leader.m_lNextRoom = leader.m_lRoom;
        nodes.Release();
        const Vertex3* next = leader.GetNextPathVertex();
        if (next == nullptr || *next == leader.m_vxLoc) {
            TACTICS_TRACE("CreateFormationMove", "NPC %d leader already at destination \n",
                          leader.m_iID);
            return false;
        }
        leg = *next;
        TACTICS_TRACE("CreateFormationMove", "NPC %d going to %f,%f,%f \n", leader.m_iID, leg.x,
                      leg.y, leg.z);
        leader.m_vxNextNode = leg;
        leader.m_vxOldLoc = leader.m_vxLoc;
        // Has to be read before the heading is replaced, as the caller compares the two to spot a
        // turn.
        oldHeading = leader.m_vxHeading;
        const Vertex3 heading = leg - leader.m_vxLoc;
        // A leg straight up or down, such as (0,0,3), has no direction on the ground. The old
        // heading then stays, and the formation is not held for a turn.
        if (heading.x != 0.0f || heading.y != 0.0f) {
            leader.m_vxHeading = heading;
        }
    }
    return true;
}

// Takes back the path and destination that SetLeaderLegPath stored but keeps the new heading. That
// is what lets the next attempt at the same leg find no change and start.
void TacticsAI::HoldForNewHeading(NPCPlayer& leader) {
    NPCMap& map = m_pAI->GetNPCMap();
    {
        std::lock_guard lock(map);
        leader.ClearPath();
        leader.m_vxDest = leader.m_vxSavedDest;
        leader.m_lNextRoom = leader.m_lRoom;
    }
    TACTICS_TRACE("CreateFormationMove", "NPC %d leader is pinging formation \n", leader.m_iID);
    // Pinged with the new heading already stored and the lock released, so members can take up
    // stations that suit the turn.
    PingFormation(leader);
    TACTICS_TRACE("CreateFormationMove",
                  "NPC %d Team %d waiting for formation to "
                  "assemble NEW Heading time %ld \n\n",
                  leader.m_iID, leader.m_ucTeamID, static_cast<long>(m_pAI->GetGameTime()));
    std::lock_guard lock(map);
    leader.m_dwState |= NPC_ONSTATION_STATE;
}

// Renews the leg of a leader already on its way. Unlike SetLeaderLegPath it neither straightens
// the path nor handles a shared node, and it does not hold for a new heading: the formation is
// moving, so the leader just goes on.
void TacticsAI::FormationReplan(NPCPlayer& leader, NPCTask& task) {
    ZelAI& ai = *m_pAI;
    NPCMap& map = ai.GetNPCMap();
    TACTICS_TRACE("CreateFormationMove", "NPC %d not at objective destination \n", leader.m_iID);
    const std::optional<Vertex3> found = FormationLeaderDest(leader, task);
    if (!found) {
        return;
    }
    const Vertex3 destination = *found;
    Vertex3 leg;
    {
        LegNodes nodes(ai, leader, destination);
        int32_t count = 0;
        std::unique_ptr<Vertex3[]> path = nodes.FindPath(ai, leader, count);
        if (!path) {
            TraceUnreachable(leader, destination);
            return;
        }
        // Declared after the nodes, so the lock is released first at the end of the block and the
        // nodes after it.
        std::lock_guard lock(map);
        leader.SetPath(std::move(path), count);
        leader.m_vxDest = nodes.end->GetPosition();
        leader.m_lNextRoom = leader.m_lRoom;
        leader.m_vxLastLoc = kNoPosition;
        const Vertex3* next = leader.GetNextPathVertex();
        // The new path is already stored here, but without a next point no move is sent.
        if (next == nullptr) {
            return;
        }
        leg = *next;
        TACTICS_TRACE("CreateFormationMove", "NPC %d going to %f,%f,%f \n", leader.m_iID, leg.x,
                      leg.y, leg.z);
        leader.m_vxNextNode = leg;
        leader.m_vxOldLoc = leader.m_vxLoc;
        // The heading is replaced without the test for vertical legs, as nothing here compares it
        // with the old one.
        leader.m_vxHeading = leg - leader.m_vxLoc;
        leader.m_spSpeed = NPC_SPEED_MOVE;
        leader.m_iPathCost = 0;
        leader.m_dwState &= ~NPC_ONSTATION_STATE;
    }
    SetStance(leader, kStand);
    ai.GetControlAI().SendMoveCommand(leader, leg);
    TACTICS_TRACE("CreateFormationMove", "NPC %d heading %f,%f,%f \n", leader.m_iID,
                  leader.m_vxHeading.x, leader.m_vxHeading.y, leader.m_vxHeading.z);
}

// Brings the member's position up to date from the game, then has it wait on its station or walk
// there. Without a position from the game the step is dropped and the stored one is left alone.
void TacticsAI::FormationMemberStep(NPCPlayer& member, int32_t leaderId, NPCTask& task) {
    ZelAI& ai = *m_pAI;
    NPCMap& map = ai.GetNPCMap();
    bool has = false;
    const Vertex3 game = GamePosition(ai, member.m_iID, has);
    if (!has) {
        return;
    }
    // Only traced; a zero location is still stored and used below.
    if (IsZeroLocation(game)) {
        TACTICS_TRACE("CreateFormationMove", "NPC %d has ZERO LOCATION \n\n", member.m_iID);
    }
    {
        // Must come before IsOnStation, so the check works on where the member really is and not
        // on where it was at its last step.
        std::lock_guard lock(map);
        member.m_vxLoc = game;
    }
    Vertex3 station = kNoPosition;
    if (IsOnStation(member, leaderId, station)) {
        WaitOnStation(member, leaderId, task);
        return;
    }
    TACTICS_TRACE("CreateFormationMove",
                  "NPC %d Team %d is NOT on station  "
                  "vxDest=%d,%d,%d  time %ld \n",
                  member.m_iID, member.m_ucTeamID, Trunc(member.m_vxDest.x),
                  Trunc(member.m_vxDest.y), Trunc(member.m_vxDest.z),
                  static_cast<long>(ai.GetGameTime()));
    {
        // A member off its station loses the flag, even if no station is found and it does not
        // move.
        std::lock_guard lock(map);
        member.m_dwState &= ~NPC_ONSTATION_STATE;
    }
    // station keeps its no-position value unless IsOnStation fills it in, and then there is
    // nowhere to walk to.
    if (station.x != kNoCoord) {
        WalkToStation(member, station);
    }
}

// The member that completes the formation sets the leader going itself, so the leader need not
// wait for its own next step.
void TacticsAI::WaitOnStation(NPCPlayer& member, int32_t leaderId, NPCTask& task) {
    ZelAI& ai = *m_pAI;
    NPCMap& map = ai.GetNPCMap();
    TACTICS_TRACE("CreateFormationMove", "NPC %d is on station and waiting \n", member.m_iID);
    {
        // Set before the assembly check, so that this member already shows as in place when the
        // leader's formation is examined.
        std::lock_guard lock(map);
        member.m_dwState |= NPC_ONSTATION_STATE;
    }
    NPCPlayer* leader = map.Find(leaderId, true);
    if (leader != nullptr && IsFormationAssembled(*leader)) {
        TACTICS_TRACE("CreateFormationMove",
                      "NPC %d Team %d formation is assembled, "
                      "ping leader time %ld \n\n",
                      member.m_iID, member.m_ucTeamID, static_cast<long>(ai.GetGameTime()));
        // The leader moves, but the task is the member's; it matters only if the leader has no
        // path step left and the objective must be looked up.
        FormationLeaderLeg(*leader, task);
    } else {
        TACTICS_TRACE("CreateFormationMove",
                      "NPC %d Team %d formation is NOT assembled "
                      "time %ld \n\n",
                      member.m_iID, member.m_ucTeamID, static_cast<long>(ai.GetGameTime()));
    }
}

// Goes straight to the station on a path of one point, without a search for a route, and stays
// within the member's own room. The fields are written together under one lock, which is released
// before the stance and the move command.
void TacticsAI::WalkToStation(NPCPlayer& member, const Vertex3& station) {
    {
        std::lock_guard lock(m_pAI->GetNPCMap());
        member.SetPath(OnePointPath(station), 1);
        member.m_vxDest = station;
        member.m_lNextRoom = member.m_lRoom;
        // No last location applies at the start of a new path, just as for the leader's legs.
        member.m_vxLastLoc = kNoPosition;
        member.m_spSpeed = NPC_SPEED_MOVE;
        member.m_vxNextNode = station;
        member.m_vxOldLoc = member.m_vxLoc;
        member.m_vxHeading = station - member.m_vxLoc;
        member.m_iPathCost = 0;
    }
    TACTICS_TRACE("CreateFormationMove", "NPC %d Team %d going to %d,%d,%d \n", member.m_iID,
                  member.m_ucTeamID, Trunc(station.x), Trunc(station.y), Trunc(station.z));
    SetStance(member, kStand);
    m_pAI->GetControlAI().SendMoveCommand(member, station);
    TACTICS_TRACE("CreateFormationMove", "NPC %d heading %f,%f,%f \n", member.m_iID,
                  member.m_vxHeading.x, member.m_vxHeading.y, member.m_vxHeading.z);
}
