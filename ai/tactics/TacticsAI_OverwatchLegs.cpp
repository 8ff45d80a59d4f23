// The overwatch legs: across rooms the farthest member moves to the closest one's room; in one
// room the mover goes past its closest mate towards the objective, a step or two at a time.
#include <memory>
#include <mutex>
#include <optional>

#include "ai/command/CommandAI.h"
#include "ai/frame/Astar.h"
#include "ai/frame/ControlAI.h"
#include "ai/frame/GoalList.h"
#include "ai/frame/NPCKinds.h"
#include "ai/frame/NPCMap.h"
#include "ai/frame/NPCPlayer.h"
#include "ai/frame/TaskList.h"
#include "ai/frame/ZelAI.h"
#include "ai/tactics/CharacterSnapshot.h"
#include "ai/tactics/NextPathStep.h"
#include "ai/tactics/PlacedNavNode.h"
#include "ai/tactics/TacticsAI.h"
#include "ai/tactics/TacticsTrace.h"
#include "core/NavNode.h"

namespace {

// A leg goes straight to the point within this many widths, ends there within the second.
constexpr float kStraightWidths = 10.0f;
constexpr float kNearWidths = 3.0f;
// Bounds the search in SideStep, so a crowded place cannot keep it going for ever. When the tries
// run out, the last place is used even if it is taken.
constexpr int kSideStepTries = 64;

}  // namespace

// Decides whose leg it is. If this NPC is the farthest, or none was found, it goes itself;
// otherwise it holds, and the leg may be sent for the farthest member instead.
void TacticsAI::MultiRoomOverwatchMove(NPCPlayer& npc, int32_t room, bool human) {
    ZelAI& ai = *m_pAI;
    TACTICS_TRACE("MultiRoomOverwatchMove", "NPC %d at %f,%f,%f in room %d \n", npc.m_iID,
                  npc.m_vxLoc.x, npc.m_vxLoc.y, npc.m_vxLoc.z, npc.m_lRoom);
    if (const CharacterSnapshot snapshot(ai, npc.m_iID); snapshot) {
        TACTICS_TRACE("MultiRoomOverwatchMove", "game says NPC %d is at %f,%f,%f \n", npc.m_iID,
                      snapshot.Position().x, snapshot.Position().y, snapshot.Position().z);
    }
    // Both start at 0 because GetMovingTeamMember leaves them alone when it finds no closest
    // member.
    int32_t closestRoom = 0;
    int32_t closestId = 0;
    const int32_t far = GetMovingTeamMember(npc, room, closestRoom, closestId);
    NPCPlayer* leg = &npc;
    if (far != 0 && far != npc.m_iID) {
        leg = HoldForFarthestMover(npc, far, closestRoom, human);
        if (leg == nullptr) {
            return;
        }
    }
    SendMultiRoomLeg(*leg, room, closestRoom);
}

// Puts this NPC on hold and answers the farthest member only if that one is already marked as
// mover and stands still, so that the caller can send its leg. Null means nothing more is to be
// sent now: the member is gone, has only just been cued, or is already moving.
NPCPlayer* TacticsAI::HoldForFarthestMover(NPCPlayer& npc, int32_t far, int32_t closestRoom,
                                           bool human) {
    NPCMap& map = m_pAI->GetNPCMap();
    HoldOverwatch(npc);
    TACTICS_TRACE("MultiRoomOverwatchMove",
                  "NPC %d in NPC_OVERWATCH_STATE  closest "
                  "room %d \n",
                  npc.m_iID, closestRoom);
    SetStance(npc, kKneel);
    if (npc.m_iTask == NPC_TASK_CAPTURE) {
        m_pAI->GetControlAI().SetTeamNextRoom(npc, closestRoom);
    }
    NPCPlayer* moving = map.Find(far, true);
    if (moving == nullptr) {
        TACTICS_TRACE("MultiRoomOverwatchMove", "can't find moving NPC %d \n", far);
        return nullptr;
    }
    // A member not yet marked gets its mark and a ping here and no leg. The leg comes with a later
    // pass, when the mark is found set.
    if (!moving->HasState(NPC_OVERWATCH_MOVER)) {
        CueOverwatchMover(*moving, closestRoom, human);
        return nullptr;
    }
    if (moving->m_spSpeed != NPC_SPEED_STOPPED) {
        TACTICS_TRACE("MultiRoomOverwatchMove",
                      "NPC %d is moving member and not "
                      "stopped \n",
                      moving->m_iID);
        return nullptr;
    }
    return moving;
}

// Turns a member into the mover: its hold and both its old paths go, the closest member's room
// becomes its next room, and a ping wakes it.
void TacticsAI::CueOverwatchMover(NPCPlayer& moving, int32_t closestRoom, bool human) {
    TACTICS_TRACE("MultiRoomOverwatchMove",
                  "NPC %d in room %d is moving to room "
                  "%d \n",
                  moving.m_iID, moving.m_lRoom, closestRoom);
    bool cue = false;
    {
        std::lock_guard lock(m_pAI->GetNPCMap());
        if (moving.HasState(NPC_OVERWATCH_STATE)) {
            moving.m_dwState &= ~NPC_OVERWATCH_STATE;
            // The response is due only when the member was really holding, the call is for a human
            // and its m_ucControl is 0. The decision is made under the lock, the speaking is done
            // after it.
            cue = human && moving.m_ucControl == 0;
        }
        moving.ClearPath();
        moving.ClearRoomPath();
        moving.m_dwState |= NPC_OVERWATCH_MOVER;
        moving.m_lNextRoom = closestRoom;
    }
    if (cue) {
        Command().SayClassResponse(moving);
    }
    // The ping comes last, so the mover finds its new state already in place when it acts on it.
    m_pAI->GetControlAI().PingNPC(moving);
    TACTICS_TRACE("MultiRoomOverwatchMove", "NPC_ARRIVED added for NPC %d \n", moving.m_iID);
}

// Works out the way to the next room and sends the first step. It handles two failures apart: a
// destination where the member already stands, and no destination at all.
void TacticsAI::SendMultiRoomLeg(NPCPlayer& x, int32_t room, int32_t closestRoom) {
    NPCMap& map = m_pAI->GetNPCMap();
    ControlAI& control = m_pAI->GetControlAI();
    TACTICS_TRACE("MultiRoomOverwatchMove", "NPC %d is moving member \n", x.m_iID);
    Vertex3 destination = kNoPosition;
    // The closest member's room is the first stop and the objective's room the second. With the
    // closest in room 4 and the objective in 9, a member in room 2 heads for 4 and a member in 4
    // heads for 9.
    SetNextRoomVertex(x, x.m_lRoom == closestRoom ? room : closestRoom, destination);
    // A move to where the member already stands would leave it there, so it is sent to an adjacent
    // node to get it off the spot.
    if (destination == x.m_vxLoc) {
        TACTICS_TRACE("MultiRoomOverwatchMove", "NPC %d is stuck \n", x.m_iID);
        SetSpeed(x, NPC_SPEED_MOVE);
        GetAdjacentNode(x, destination, destination, false);
        MoveToDest(x, destination, kStand);
        return;
    }
    // The z still holds the mark it was given above, so no way was found. The mates on the same
    // task are pinged to take another turn, and the member's state is left as it was.
    if (IsNoCoord(destination.z)) {
        TACTICS_TRACE("MultiRoomOverwatchMove", "NPC %d could not get to room %d \n", x.m_iID,
                      closestRoom);
        PingTaskMates(x);
        return;
    }
    {
        std::lock_guard lock(map);
        x.m_vxDest = destination;
        x.m_lNextRoom = closestRoom;
        x.m_dwState &= ~NPC_OVERWATCH_STATE;
        x.m_spSpeed = NPC_SPEED_MOVE;
        // The member is about to leave the place its cost was measured from, so the cost is set
        // back to not known.
        x.m_iPathCost = 0;
    }
    TACTICS_TRACE("MultiRoomOverwatchMove", "NPC %d leg to %f,%f,%f room %d \n", x.m_iID,
                  destination.x, destination.y, destination.z, closestRoom);
    // For a member whose m_ucControl is not 1, the fields set above are all it gets: no path is
    // planned and no command is sent.
    if (x.m_ucControl != 1) {
        return;
    }
    control.GetNPCPath(x, false);
    // Without a path the member is still sent, straight to the destination, rather than left
    // standing as a mover.
    if (!x.m_pvxPath3D) {
        TACTICS_TRACE("MultiRoomOverwatchMove", "NPC %d forcing movement to %f,%f,%f \n", x.m_iID,
                      destination.x, destination.y, destination.z);
        SetStance(x, kStand);
        control.SendMoveCommand(x, destination);
        return;
    }
    // If the path has no further step to give, the step is the destination itself.
    SendOverwatchStep(x, NextPathStep(map, x).value_or(destination));
}

// Either the NPC is the mover and gets a leg, or it holds and a better mover is looked for. The
// objective's node is placed before the costs are worked out and released only after the leg is
// chosen, since both rely on finding a node at the point.
void TacticsAI::SingleRoomOverwatchMove(NPCPlayer& npc, Vertex3& point, int32_t room, bool human) {
    ZelAI& ai = *m_pAI;
    ControlAI& control = ai.GetControlAI();
    TACTICS_TRACE("SingleRoomOverwatchMove", "NPC %d vxUltimateDest %f,%f,%f room %d \n", npc.m_iID,
                  point.x, point.y, point.z, room);
    PlacedNavNode placed(ai, npc.m_lRoom);
    placed.Find(point, npc.m_rWidth, npc.m_rHeight, PlacedNavNode::Floor::kSnap,
                PlacedNavNode::Fallback::kNone);
    if (placed.IsTemporary()) {
        TACTICS_TRACE("SingleRoomOverwatchMove", "NPC %d for temp node %f,%f,%f \n", npc.m_iID,
                      point.x, point.y, point.z);
    }
    if (!IsMovingTeamMember(npc, point, room)) {
        HoldOverwatch(npc);
        // IsMovingTeamMember also answers false while a mover is under way, so that has to be
        // asked again. Without this test a second mover would be marked beside the first.
        if (!control.IsSquadMoverMoving(npc)) {
            FindMovingTeamMember(npc, point, room);
        }
        TACTICS_TRACE("SingleRoomOverwatchMove", "NPC %d now in NPC_OVERWATCH_STATE \n", npc.m_iID);
        placed.Release();
        // A prone NPC is already lower than kneeling, so it is not raised for the hold.
        if (npc.m_iStance != kProne) {
            SetStance(npc, kKneel);
        }
        return;
    }
    TACTICS_TRACE("SingleRoomOverwatchMove", "NPC %d is moving member \n", npc.m_iID);
    // FindClosestTeamMember leaves this untouched when no member has a known cost, and the x
    // tested below then still carries the mark.
    Vertex3 closest = kNoPosition;
    FindClosestTeamMember(npc, point, room, closest);
    if (IsNoCoord(closest.x)) {
        OverwatchToObjective(npc, point, room);
    } else {
        OverwatchPastMate(npc, point, closest);
    }
    placed.Release();
    if (human && npc.m_ucControl == 1) {
        Command().SayClassResponse(npc);
    }
}

// Tries the objective first, then a room next to this one, then an adjacent node, and stops at the
// first that yields a path. The point is overwritten along the way, so the caller does not get its
// objective back.
void TacticsAI::OverwatchToObjective(NPCPlayer& npc, Vertex3& point, int32_t room) {
    // Already on the objective, the NPC would get a move without length, so it is sent to an
    // adjacent node instead.
    if (point == npc.m_vxLoc && npc.m_ucControl == 1) {
        point = npc.m_vxLoc;
        GetAdjacentNode(npc, point, point, false);
        TACTICS_TRACE("SingleRoomOverwatchMove", "NPC %d go to adjacent node \n", npc.m_iID);
        SetSpeed(npc, NPC_SPEED_MOVE);
        MoveToDest(npc, point, kStand);
        return;
    }
    TACTICS_TRACE("SingleRoomOverwatchMove", "NPC %d go to objective \n", npc.m_iID);
    if (npc.m_ucControl != 1) {
        return;
    }
    GoToObjective(npc, point, room);
    // GoToObjective returns nothing, so the path on the NPC is what tells whether the fallbacks
    // are needed.
    if (npc.m_pvxPath3D) {
        return;
    }
    SetSpeed(npc, NPC_SPEED_MOVE);
    // A neighbouring room is looked for only when the NPC is already in the objective's room. In
    // any other room GoToObjective has already tried the way through the rooms, and 0 skips
    // straight to the adjacent node.
    const int32_t adjacent = npc.m_lRoom == room ? m_pAI->GetAdjacentPortalRoom(npc, point) : 0;
    if (adjacent != 0) {
        // The failed objective is wiped so that it cannot pass for an answer if SetNextRoomVertex
        // writes nothing.
        point = kNoPosition;
        SetNextRoomVertex(npc, adjacent, point);
        MoveToDest(npc, point, kStand);
        TACTICS_TRACE("SingleRoomOverwatchMove",
                      "NPC %d could not reach "
                      "objective, go to adjacent room \n",
                      npc.m_iID);
    }
    // Reached both when there was no neighbouring room and when the way to it gave no path either.
    if (!npc.m_pvxPath3D) {
        point = npc.m_vxLoc;
        GetAdjacentNode(npc, point, point, false);
        TACTICS_TRACE("SingleRoomOverwatchMove",
                      "NPC %d could not reach "
                      "objective, go to adjacent node \n",
                      npc.m_iID);
        MoveToDest(npc, point, kStand);
    }
}

// Makes at most two tries at a leg past the mate, the first of which may step aside when outside.
// If neither gives a path, the NPC is sent straight to the last leg.
void TacticsAI::OverwatchPastMate(NPCPlayer& npc, const Vertex3& point, const Vertex3& closest) {
    ZelAI& ai = *m_pAI;
    ControlAI& control = ai.GetControlAI();
    TACTICS_TRACE("SingleRoomOverwatchMove", "NPC %d moving past %f,%f,%f \n", npc.m_iID, closest.x,
                  closest.y, closest.z);
    bool first = true;
    // Outside, a coin toss skips the sidestepping try about half the time, which leaves just one
    // try. Indoors the toss is not made, since the room is tested first.
    if (npc.m_lRoom == control.m_lOutsideRoom.load() &&
        ai.Random(TacticsAI::kCoinRange, npc) % 2 == 1) {
        first = false;
    }
    Vertex3 leg = closest;
    for (;;) {
        SetOverwatchLeg(npc, point, leg, first);
        // An NPC with m_ucControl 0 has its leg recorded in its fields by now and gets neither a
        // path nor a command.
        if (npc.m_ucControl == 0) {
            return;
        }
        control.GetNPCPath(npc, false);
        if (npc.m_pvxPath3D) {
            SendOverwatchPathStep(npc, leg);
            return;
        }
        TACTICS_TRACE("SingleRoomOverwatchMove", "could not get path to %f,%f,%f \n", leg.x, leg.y,
                      leg.z);
        if (!first) {
            break;
        }
        first = false;
        // SetOverwatchLeg has overwritten the leg with the destination that failed, so the second
        // try must start from the mate's place again.
        leg = closest;
    }
    TACTICS_TRACE("SingleRoomOverwatchMove", "NPC %d forcing movement to %f,%f,%f \n", npc.m_iID,
                  leg.x, leg.y, leg.z);
    SetStance(npc, kStand);
    control.SendMoveCommand(npc, leg);
}

// The leg comes in as the place of the closest mate and goes out as the destination, which is also
// stored on the NPC together with the moving state.
void TacticsAI::SetOverwatchLeg(NPCPlayer& npc, const Vertex3& point, Vertex3& leg, bool first) {
    NPCMap& map = m_pAI->GetNPCMap();
    bool found = true;
    // With width 16, a mate within 160 of the objective lets the NPC go straight there, provided
    // nobody stands on it. Otherwise GetOverWatchDest picks a step on the way.
    if (leg.Distance(point) <= kStraightWidths * npc.m_rWidth &&
        !map.IsOccupied(point, npc.m_lRoom, 0)) {
        leg = point;
    } else {
        found = GetOverWatchDest(npc, point, leg, first);
    }
    if (!found) {
        TACTICS_TRACE("SingleRoomOverwatchMove",
                      "could not get overwatch "
                      "destination for NPC %d \n",
                      npc.m_iID);
        // With no step to be found the objective itself is the leg, and the response below is not
        // given.
        leg = point;
    } else if (npc.m_ucControl == 0 && npc.HasState(NPC_OVERWATCH_MOVER) &&
               !npc.HasState(NPC_MOVER_CUED_STATE)) {
        Command().SayClassResponse(npc);
        std::lock_guard lock(map);
        // The mark keeps the response to one for each spell as mover; HoldOverwatch takes it off
        // again.
        npc.m_dwState |= NPC_MOVER_CUED_STATE;
    }
    {
        std::lock_guard lock(map);
        npc.m_vxDest = leg;
        npc.m_lNextRoom = npc.m_lRoom;
        npc.m_dwState &= ~NPC_OVERWATCH_STATE;
        npc.m_spSpeed = NPC_SPEED_MOVE;
        npc.m_iPathCost = 0;
    }
    TACTICS_TRACE("SingleRoomOverwatchMove", "NPC %d leg to %f,%f,%f speed=%d \n", npc.m_iID, leg.x,
                  leg.y, leg.z, npc.m_spSpeed);
}

// Sends the next step of the path, or a free place short of it if somebody is in the way. The leg
// is updated to the step that is really sent.
void TacticsAI::SendOverwatchPathStep(NPCPlayer& npc, Vertex3& leg) {
    NPCMap& map = m_pAI->GetNPCMap();
    bool moved = false;
    const std::optional<Vertex3> next = NextPathStep(map, npc);
    if (next) {
        leg = *next;
    }
    // Without a next step the leg is still the destination. It gets the same treatment as an
    // occupied step: a free place nearer to the NPC is looked for.
    if (!next || map.IsOccupied(leg, npc.m_lRoom, 0)) {
        moved = AvoidCollision(npc, leg);
    }
    {
        std::lock_guard lock(map);
        npc.m_vxNextNode = leg;
        npc.m_vxOldLoc = npc.m_vxLoc;
        npc.m_vxHeading = leg - npc.m_vxLoc;
    }
    // Checked separately from the occupied test, because a step can be empty now and still be the
    // next node of another NPC.
    if (map.IsNextNodeTaken(leg, npc)) {
        moved = AvoidCollision(npc, leg);
    }
    // A place found by AvoidCollision does not come from the path, so the path no longer fits and
    // is dropped.
    if (moved) {
        std::lock_guard lock(map);
        npc.ClearPath();
    }
    SetStance(npc, kStand);
    m_pAI->GetControlAI().SendMoveCommand(npc, leg);
}

// The path from the member's node towards the objective, step by step.
struct OverwatchPath {
    // Borrowed, not owned: it points into the array that GetOverWatchDest holds, and is valid only
    // during that call.
    const Vertex3* steps;
    int32_t count;

    // There is no range check; callers keep the index from 0 to count - 1.
    const Vertex3& At(int32_t i) const { return steps[static_cast<size_t>(i)]; }
};

namespace {

// A step past the one the NPC stands on that is free and not where it stands or stood.
bool PartwayStep(ZelAI& ai, const NPCPlayer& npc, const OverwatchPath& path, Vertex3& destination) {
    // The path starts at the mate, not at the NPC, so the NPC must first be found on it. If it is
    // on none of the steps, the answer is false and SetOverwatchStride chooses instead.
    const NPCMap& map = ai.GetNPCMap();
    ControlAI& control = ai.GetControlAI();
    int32_t standing = -1;
    for (int32_t i = 0; i < path.count && standing < 0; ++i) {
        if (control.IsAtVertex(npc, path.At(i))) {
            standing = i;
        }
    }
    if (standing < 0) {
        return false;
    }
    // On step 1 of a path of 5, steps 2, 3 and 4 are looked at in that order. Leaving out
    // m_vxOldLoc keeps the NPC from being sent back to where it came from.
    for (int32_t i = standing + 1; i < path.count; ++i) {
        const Vertex3& step = path.At(i);
        if (!map.IsOccupied(step, npc.m_lRoom, npc.m_iID) && step != npc.m_vxLoc &&
            step != npc.m_vxOldLoc) {
            TACTICS_TRACE("GetOverWatchDest", "selected partway step %d of %d \n", i, path.count);
            destination = step;
            return true;
        }
    }
    return false;
}

// The first step that is free and not the NPC's (next), with the step before it (behind); the
// steps passed over are written to destination in turn. Without one, both are the last step.
struct StepPair {
    Vertex3 behind;
    Vertex3 next;
};
// If the first step is taken and the second is free, behind and destination are the first and next
// is the second. If the first is free, behind is the start and destination keeps the value it came
// with. The path must have at least one step.
StepPair FirstFreeStep(ZelAI& ai, const NPCPlayer& npc, const OverwatchPath& path,
                       const Vertex3& start, Vertex3& destination) {
    const NPCMap& map = ai.GetNPCMap();
    ControlAI& control = ai.GetControlAI();
    Vertex3 behind = start;
    for (int32_t i = 0; i < path.count; ++i) {
        const Vertex3& step = path.At(i);
        if (map.IsDestinationTaken(step, npc) || map.IsOccupied(step, npc.m_lRoom, npc.m_iID) ||
            step == npc.m_vxLoc || step == npc.m_vxOldLoc || control.IsAtVertex(npc, step)) {
            behind = step;
            destination = step;
            continue;
        }
        TACTICS_TRACE("GetOverWatchDest", "selected first dest step %d of %d \n", i, path.count);
        return {behind, step};
    }
    const Vertex3& last = path.At(path.count - 1);
    return {last, last};
}

// The stride of the leg from behind to next: half the nav link between them, with a random side
// offset; without that link a few widths and a side of 1. Answers the node at behind.
NavNode* LegStride(ZelAI& ai, const NPCPlayer& npc, const StepPair& pair, int& length, int& side) {
    // With width 10 the fallback stride is 30. A link of length 200 between the two places gives a
    // stride of 100 instead, and a side offset drawn from 30.
    const int near = Trunc(kNearWidths * npc.m_rWidth);
    length = near;
    side = 1;
    NavNode* behindNode = ai.GetNearestNode(pair.behind, npc.m_lRoom);
    if (behindNode == nullptr) {
        return nullptr;
    }
    // The guard is held while the links of the node are walked.
    ZelAI::NavGuard nav(ai);
    for (NavLink* link = behindNode->GetFirstLink(); link != nullptr;
         link = link->NextAt(behindNode)) {
        const NavNode* other = link->OtherEnd(behindNode);
        // The link is recognised by the exact position of its far end, so a next place that is not
        // a node position keeps the fallback values.
        if (other != nullptr && other->GetPosition() == pair.next) {
            length = Trunc(link->GetLength() / 2.0f);
            side = ai.Random(near);
            break;
        }
    }
    return behindNode;
}

// Outside, the first leg steps aside of the way: the stride on from the destination, then across
// it to a random side until a free place is found.
Vertex3 SideStep(ZelAI& ai, const NPCPlayer& npc, const Vertex3& destination,
                 const Vertex3& direction, int side) {
    const NPCMap& map = ai.GetNPCMap();
    const Vertex3 next = destination + direction;
    TACTICS_TRACE("GetOverWatchDest", "vcPath %f,%f,%f \n", direction.x, direction.y, direction.z);
    Vertex3 across = ai.Random(TacticsAI::kCoinRange) % 2 == 1 ? direction.Negated() : direction;
    // The cross product with the upright axis gives a level vector at right angles to the way. A
    // direction of 50 along x and a side of 12 give 12 along minus y, or along plus y when the
    // toss has turned the direction round.
    across = across.Cross(Vertex3(0.0f, 0.0f, 1.0f)).Normalize() * static_cast<float>(side);
    Vertex3 result = next + across;
    for (int tries = 0;
         result != next && tries < kSideStepTries &&
         (map.IsDestinationTaken(result, npc) || map.IsOccupied(result, npc.m_lRoom, npc.m_iID));
         ++tries) {
        result += across;
    }
    return result;
}

}  // namespace

// The destination comes in as the place of the closest mate and goes out as the next stop on the
// way from there to the objective. False means that a node or a path was missing, and the caller
// then aims at the objective itself.
bool TacticsAI::GetOverWatchDest(NPCPlayer& npc, const Vertex3& point, Vertex3& destination,
                                 bool first) {
    ZelAI& ai = *m_pAI;
    const float width = npc.m_rWidth;
    // With width 10, a mate within 30 of the objective leaves no room for a step in between, so
    // the NPC goes to the objective.
    if (point.Distance(destination) <= kNearWidths * width) {
        destination = point;
        return true;
    }
    PlacedNavNode objectivePlaced(ai, npc.m_lRoom);
    // Find gets copies of both places, so whatever it writes to them does not reach the caller's
    // objective or destination.
    Vertex3 objectivePoint = point;
    NavNode* objectiveNode =
        objectivePlaced.Find(objectivePoint, width, npc.m_rHeight, PlacedNavNode::Floor::kNoBuffer);
    PlacedNavNode memberPlaced(ai, npc.m_lRoom);
    Vertex3 memberPoint = destination;
    NavNode* memberNode = memberPlaced.Find(memberPoint, width, npc.m_rHeight);
    TACTICS_TRACE("GetOverWatchDest",
                  "NPC %d at %f,%f,%f enroute to destination of "
                  "%f,%f,%f from %f,%f,%f \n",
                  npc.m_iID, npc.m_vxLoc.x, npc.m_vxLoc.y, npc.m_vxLoc.z, point.x, point.y, point.z,
                  destination.x, destination.y, destination.z);
    if (objectiveNode == nullptr || memberNode == nullptr) {
        return false;
    }
    Astar& astar = ai.GetAstar(ZelAI::kAISlot);
    // The mark is set only around this search and taken off before the result is tested, so a
    // failed search cannot leave it on.
    astar.m_bOccupied = 1;
    int32_t steps = 0;
    int32_t cost = 0;
    const std::unique_ptr<Vertex3[]> found =
        astar.FindPath(&npc, memberNode, objectiveNode, steps, cost);
    astar.m_bOccupied = 0;
    if (!found) {
        return false;
    }
    // A path of a single step has nothing to stop at on the way. The exact point is used rather
    // than the position of its node.
    if (steps == 1) {
        destination = point;
        TACTICS_TRACE("GetOverWatchDest", "NPC %d moving to destination of %f,%f,%f \n", npc.m_iID,
                      point.x, point.y, point.z);
        return true;
    }
    const OverwatchPath path{found.get(), steps};
    // An NPC already on the path just moves further along it. Only when that yields nothing is a
    // new stride past the mate worked out.
    if (!PartwayStep(ai, npc, path, destination)) {
        SetOverwatchStride(npc, point, path, memberNode->GetPosition(), destination, first);
    }
    return true;
}

// Picks the first free step past the mate, and outside on the first try replaces it with a place
// to the side of the way.
void TacticsAI::SetOverwatchStride(NPCPlayer& npc, const Vertex3& point, const OverwatchPath& path,
                                   const Vertex3& start, Vertex3& destination, bool first) {
    ZelAI& ai = *m_pAI;
    StepPair pair = FirstFreeStep(ai, npc, path, start, destination);
    // When the first free step is the objective itself there is nothing to stride past, and it is
    // taken as it is.
    if (pair.next == point) {
        destination = pair.next;
        TACTICS_TRACE("GetOverWatchDest", "moving 1 step in overwatch to %f,%f,%f \n", pair.next.x,
                      pair.next.y, pair.next.z);
        return;
    }
    int length = 0;
    int side = 0;
    const NavNode* behindNode = LegStride(ai, npc, pair, length, side);
    // Equal places give no direction. This happens when no step was free, or when the first step
    // is the start itself; the direction then runs from the node at behind to the first step of
    // the path.
    if (pair.next == pair.behind) {
        if (behindNode != nullptr) {
            pair.behind = behindNode->GetPosition();
        }
        pair.next = path.At(0);
        destination = pair.next;
    }
    // The length is one to about two strides: with a stride of 100, it is 100 plus a draw from
    // 100. It matters only for the side step below.
    const Vertex3 direction =
        (pair.next - pair.behind).Normalize() * static_cast<float>(ai.Random(length) + length);
    if (first && npc.m_lRoom == ai.GetControlAI().m_lOutsideRoom.load()) {
        // The side step sets out from the destination as FirstFreeStep left it: the last step
        // passed over, or the mate's place if the first step was free.
        destination = SideStep(ai, npc, destination, direction, side);
    } else {
        destination = pair.next;
    }
    TACTICS_TRACE("GetOverWatchDest", "NPC %d moving to %f,%f,%f \n", npc.m_iID, destination.x,
                  destination.y, destination.z);
}
