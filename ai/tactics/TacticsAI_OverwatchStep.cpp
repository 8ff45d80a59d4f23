// The overwatch step in its phases: engage, keep a leg under way, step off an occupied node,
// choose the objective, then the leg in one room or across rooms.
#include <array>
#include <cmath>
#include <mutex>
#include <optional>

#include "ai/command/CommandAI.h"
#include "ai/frame/ControlAI.h"
#include "ai/frame/GoalList.h"
#include "ai/frame/NPCKinds.h"
#include "ai/frame/NPCMap.h"
#include "ai/frame/NPCPlayer.h"
#include "ai/frame/TaskArgs.h"
#include "ai/frame/TaskList.h"
#include "ai/frame/ZelAI.h"
#include "ai/tactics/CharacterSnapshot.h"
#include "ai/tactics/NextPathStep.h"
#include "ai/tactics/SquadMates.h"
#include "ai/tactics/TacticsAI.h"
#include "ai/tactics/TacticsTrace.h"
#include "core/CharacterState.h"
#include "core/NavNode.h"

namespace {

namespace objectives = task_args::objectives;
namespace target_list = task_args::targets;

// A mover whose velocity stays below this on every axis has stalled.
constexpr float kStillVelocity = 0.0001f;

}  // namespace

// What the overwatch step heads for: the objective's point (unset when none is known) and room,
// whether the NPC stands at its objective, the last target looked at and the objective task.
struct OverwatchObjective {
    // Stays unset until a chooser fills it. Later phases read an unset coordinate as having no
    // point to walk to, so it must not be defaulted to a real position.
    Vertex3 destination = kNoPosition;
    int32_t room = 0;
    bool atObjective = false;
    // Set by ChooseOverwatchTarget alone, even for a target in another room, so null for capture
    // and for goals that go through ChooseGoalObjective.
    NPCPlayer* lastTarget = nullptr;
    // Points into the NPC's own task list and is not owned here. It stays null for the target and
    // capture goals, which skips the corner check in SameRoomOverwatchMove.
    NPCTask* objectives = nullptr;
};

// Runs the phases in order, and a phase that has dealt with the step returns early. The order
// matters: a leg under way is continued before a new objective is chosen, so the NPC is not given
// another destination halfway along its path.
void TacticsAI::CreateOverwatchMove(NPCPlayer& npc, NPCGoal& goal, NPCTask& task) {
    ControlAI& control = m_pAI->GetControlAI();
    const bool mover = npc.HasState(NPC_OVERWATCH_MOVER);
    TACTICS_TRACE("CreateOverwatchMove",
                  "NPC %d Squad %d Team %d room %d last room %d%s%s "
                  "path %d current %d steps %d speed %d \n",
                  npc.m_iID, npc.m_ucSquadID, npc.m_ucTeamID, npc.m_lRoom, npc.m_lLastRoom,
                  npc.HasState(NPC_OVERWATCH_STATE) ? " in NPC_OVERWATCH_STATE" : "",
                  mover ? " is NPC_OVERWATCH_MOVER" : "", npc.m_pvxPath3D ? 1 : 0, npc.m_iCurrent,
                  npc.m_iNumSteps, npc.m_spSpeed);
    const bool training = goal.m_ucType == NPC_GOAL_TRAINING;
    // A melee attack can end the step here. Ranged fire never does, so a shooter goes on to the
    // movement phases.
    if (npc.HasState(NPC_VISIBLE_STATE) && !training && OverwatchEngage(npc, goal, mover)) {
        return;
    }
    if (ContinueOverwatchLeg(npc, mover)) {
        return;
    }
    if (npc.m_lRoom != npc.m_lLastRoom && GetEnterRoomNode(npc)) {
        return;
    }
    // If no path comes out of stepping aside, the step carries on and picks an objective as usual.
    if (mover && m_pAI->GetNPCMap().IsOccupied(npc.m_vxLoc, npc.m_lRoom, npc.m_iID) &&
        LeaveOccupiedNode(npc)) {
        return;
    }
    OverwatchObjective objective;
    // Starting from the NPC's own room means that a target search that finds nobody leaves no room
    // to cross to, just an unset destination.
    objective.room = npc.m_lRoom;
    if (!ChooseOverwatchObjective(npc, goal, objective)) {
        return;
    }
    // The objective has already been chosen by now, which may have moved the route on to its next
    // room. Only the move is held back, and the callback brings the NPC round again.
    if (training && task.m_iPriority < kTrainingTrigger) {
        TACTICS_TRACE("CreateOverwatchMove", "training NPC %d is waiting for a trigger \n",
                      npc.m_iID);
        control.SetNPCPingCallBack(npc.m_iID, kRecheckMs);
        return;
    }
    const Vertex3& destination = objective.destination;
    TACTICS_TRACE("CreateOverwatchMove", "NPC %d objective %f,%f,%f in room %d at %d \n", npc.m_iID,
                  destination.x, destination.y, destination.z, objective.room,
                  objective.atObjective ? 1 : 0);
    const bool human = control.IsHPCSquad(npc);
    if (IsHalted(npc, "CreateOverwatchMove")) {
        return;
    }
    if (!control.IsSquadInSameRoom(npc)) {
        MultiRoomOverwatchMove(npc, objective.room, human);
    } else if (!SameRoomOverwatchMove(npc, goal, objective, human)) {
        return;
    }
    // Reached after a multi-room move, or after a same-room move that returned true. A halt or a
    // missing destination has returned before this.
    if (!training) {
        control.DoNPCShoot(npc, nullptr);
    }
}

// Returns true only when DoMeleeAttack does. The ranged branch fires and returns false, so that
// shooting does not stop the NPC from moving.
bool TacticsAI::OverwatchEngage(NPCPlayer& npc, NPCGoal& goal, bool mover) {
    ControlAI& control = m_pAI->GetControlAI();
    if (control.HasMeleeWeapon(npc)) {
        return DoMeleeAttack(npc, nullptr);
    }
    DoRangedAttack(npc, goal);
    if (mover) {
        control.OverwatchFire(npc);
    }
    return false;
}

// Covers two cases: a mover still travelling, which is left alone or nudged, and an NPC with a
// path whose next step can be sent. False means there is no leg to keep, and the caller goes on to
// find one.
bool TacticsAI::ContinueOverwatchLeg(NPCPlayer& npc, bool mover) {
    if (mover && npc.m_vxDest != npc.m_vxLoc && npc.m_spSpeed != NPC_SPEED_STOPPED &&
        npc.m_pvxPath3D) {
        TACTICS_TRACE("CreateOverwatchMove", "NPC %d and still moving \n", npc.m_iID);
        if (npc.m_vxNextNode != npc.m_vxLoc) {
            NudgeStalledMover(npc);
        }
        // True even after a nudge. The nudge clears NPC_OVERWATCH_MOVER, while the caller still
        // holds the mover value it read at the start, so going on would act on a stale flag.
        return true;
    }
    if (npc.m_ucControl != 1 || !npc.m_pvxPath3D) {
        return false;
    }
    const std::optional<Vertex3> step = NextPathStep(m_pAI->GetNPCMap(), npc);
    if (!step) {
        return false;
    }
    SendOverwatchStep(npc, *step);
    TACTICS_TRACE("CreateOverwatchMove", "NPC %d and continuing to move on path \n", npc.m_iID);
    return true;
}

// Drops the leg of a mover that has a path but is not getting anywhere, then pings it. A stopped
// speed in the snapshot is enough, and so is a velocity near zero on all three axes: (0.00005, 0,
// 0) counts as still, (0.00005, 0.2, 0) does not. Without a snapshot nothing is changed.
void TacticsAI::NudgeStalledMover(NPCPlayer& npc) {
    const CharacterSnapshot snapshot(*m_pAI, npc.m_iID);
    const CharacterState* state = snapshot ? snapshot.State() : nullptr;
    const Vertex3 velocity = snapshot ? snapshot.Velocity() : Vertex3(1.0f, 1.0f, 1.0f);
    const bool still = std::fabs(velocity.x) < kStillVelocity &&
                       std::fabs(velocity.y) < kStillVelocity &&
                       std::fabs(velocity.z) < kStillVelocity;
    if (!snapshot || !((state != nullptr && state->GetSpeed() == NPC_SPEED_STOPPED) || still)) {
        return;
    }
    TACTICS_TRACE("CreateOverwatchMove", "NPC %d nudging damaged NPC \n", npc.m_iID);
    {
        // Speed, cost, path and mover flag change under one lock, so code that takes the map lock
        // cannot see a half-cleared leg. The block ends before the ping, which runs with this lock
        // released.
        std::lock_guard lock(m_pAI->GetNPCMap());
        npc.m_spSpeed = NPC_SPEED_STOPPED;
        npc.m_iPathCost = 0;
        npc.ClearPath();
        npc.m_dwState &= ~NPC_OVERWATCH_MOVER;
    }
    m_pAI->GetControlAI().PingNPC(npc);
}

// Prefers the next step of the current path, but only if the NPC stands on the path's current
// vertex. The index is range-checked first: with 5 steps, 4 is usable and 5 is not. Otherwise it
// looks for an adjacent vertex, with the NPC's width plus height as the distance argument.
bool TacticsAI::LeaveOccupiedNode(NPCPlayer& npc) {
    ControlAI& control = m_pAI->GetControlAI();
    TACTICS_TRACE("CreateOverwatchMove", "NPC %d and moving out of occupied node \n", npc.m_iID);
    SetSpeed(npc, NPC_SPEED_MOVE);
    std::optional<Vertex3> step;
    if (npc.m_pvxPath3D && npc.m_iCurrent >= 0 && npc.m_iCurrent < npc.m_iNumSteps &&
        control.IsAtVertex(npc, npc.m_pvxPath3D[static_cast<size_t>(npc.m_iCurrent)])) {
        step = NextPathStep(m_pAI->GetNPCMap(), npc);
    }
    if (step) {
        TACTICS_TRACE("CreateOverwatchMove", "NPC %d along current path \n", npc.m_iID);
    } else {
        step = npc.m_vxLoc;
        control.GetAdjacentVertex(npc, npc.m_vxLoc, *step, npc.m_rWidth + npc.m_rHeight, false);
    }
    MoveToDest(npc, *step, kStand);
    // The path left after MoveToDest is the measure of success, not whether a step was found.
    return npc.m_pvxPath3D != nullptr;
}

void TacticsAI::FinishOverwatchRoute(NPCPlayer& npc, const NPCGoal& goal) {
    if (goal.m_iLinkedGoal != 0) {
        ReAssignOverwatch(npc.m_iID);
        return;
    }
    // Only the task mates still short of the objective are woken: one that stands there comes to
    // this end too and would wake this NPC back, and the two would ping each other without end.
    ControlAI& control = m_pAI->GetControlAI();
    MateFilter filter;
    filter.sameTask = true;
    ForEachMate(m_pAI->GetNPCMap(), npc, filter, [&](NPCPlayer& mate) {
        // Both are scratch outputs that the query needs; only its yes or no answer is used.
        Vertex3 point = kNoPosition;
        int32_t objectiveRoom = 0;
        if (!control.IsAtGoalObjective(mate, point, objectiveRoom)) {
            control.PingNPC(mate);
        }
        return false;
    });
}

// False means the route is finished and FinishOverwatchRoute has already run, so the caller must
// not plan a move.
bool TacticsAI::ChooseOverwatchObjective(NPCPlayer& npc, const NPCGoal& goal,
                                         OverwatchObjective& objective) {
    switch (goal.m_ucType) {
        case NPC_GOAL_SEEKDESTROY:
        case NPC_GOAL_DESTROY:
            if (!m_pAI->GetControlAI().AreTargetsActive(npc)) {
                FinishOverwatchRoute(npc, goal);
                return false;
            }
            ChooseOverwatchTarget(npc, objective);
            return true;
        case NPC_GOAL_CAPTURE:
            // Capture reuses the destination and next room the NPC already holds.
            // SameRoomOverwatchMove accordingly leaves them alone when the room differs.
            objective.destination = npc.m_vxDest;
            objective.room = npc.m_lNextRoom;
            return true;
        default:
            return ChooseGoalObjective(npc, goal, objective);
    }
}

// Takes the first target in the NPC's room that DoNPCShootTarget accepts and derives a destination
// from it. Room and last target are recorded before that test, so they survive a failed search:
// for an NPC in room 3 with targets in rooms 4 and 7, in that order, the result is room 7 with no
// destination.
void TacticsAI::ChooseOverwatchTarget(NPCPlayer& npc, OverwatchObjective& objective) {
    ZelAI& ai = *m_pAI;
    ControlAI& control = ai.GetControlAI();
    const NPCTask* targets = npc.m_taskList.Find(npc.m_iGoal, NPC_TASK_TARGETS);
    for (int i = 0; targets != nullptr && i < target_list::kWalkedSlots; ++i) {
        if (target_list::Target(*targets, i) == 0) {
            continue;
        }
        NPCPlayer* target = ai.GetNPCMap().FindByTargetID(target_list::Target(*targets, i));
        if (target == nullptr) {
            continue;
        }
        objective.room = target->m_lRoom;
        objective.lastTarget = target;
        // The room test comes first, so no shot is tried at a target in another room.
        if (target->m_lRoom != npc.m_lRoom || !control.DoNPCShootTarget(npc, *target)) {
            continue;
        }
        Vertex3& destination = objective.destination;
        NavNode* node = ai.GetNearestNode(target->m_vxLoc, target->m_lRoom);
        if (node != nullptr && control.CanReach(npc, node, false)) {
            destination = node->GetPosition();
        } else {
            destination = target->m_vxLoc;
            TACTICS_TRACE("CreateOverwatchMove", "NPC %d can't reach target %d \n", npc.m_iID,
                          target->m_iID);
        }
        if (target->m_lRoom == control.m_lOutsideRoom.load()) {
            GetAdjacentNode(npc, destination, destination, false);
        } else {
            GetHalfwayNode(npc, destination, destination);
        }
        // Closing in is pointless if the point found is the target's own or the one the NPC
        // already stands on. The search then restarts from the NPC's location, with the target's
        // point as the starting value of the destination.
        if (destination == target->m_vxLoc || destination == npc.m_vxLoc) {
            destination = target->m_vxLoc;
            GetAdjacentNode(npc, npc.m_vxLoc, destination, true);
        }
        return;
    }
}

bool TacticsAI::ChooseGoalObjective(NPCPlayer& npc, const NPCGoal& goal,
                                    OverwatchObjective& objective) {
    ControlAI& control = m_pAI->GetControlAI();
    if (goal.m_ucType == NPC_GOAL_TRAINING) {
        // Training asks about the whole squad. While the squad is not there, the lookup below
        // serves for its point and room alone; its result is dropped, so atObjective stays false
        // even if this NPC has arrived.
        objective.atObjective = control.IsSquadAtGoalObjective(npc);
        if (!objective.atObjective) {
            control.IsAtGoalObjective(npc, objective.destination, objective.room);
        }
        TACTICS_TRACE("CreateOverwatchMove", "NPC %d training objective status %d \n", npc.m_iID,
                      objective.atObjective ? 1 : 0);
    } else {
        objective.atObjective =
            control.IsAtGoalObjective(npc, objective.destination, objective.room);
    }
    NPCTask* objectives = npc.m_taskList.Find(npc.m_iGoal, NPC_TASK_OBJECTIVES);
    objective.objectives = objectives;
    if (objectives == nullptr) {
        TACTICS_TRACE("CreateOverwatchMove", "NPC %d pTaskObj == NULL \n", npc.m_iID);
    } else {
        const std::array<int32_t, 3> a = objectives::CornerSlots(*objectives, 0);
        const std::array<int32_t, 3> b = objectives::CornerSlots(*objectives, 1);
        TACTICS_TRACE("CreateOverwatchMove",
                      "NPC %d objective %d,%d,%d to %d,%d,%d "
                      "room %d used %d \n",
                      npc.m_iID, a[0], a[1], a[2], b[0], b[1], b[2],
                      objectives::CurrentRoom(*objectives), objectives->m_iUsed);
    }
    // Being there without a point means the objective is a room. A training squad that has arrived
    // also lands here, because its point was never looked up. The route then moves on or, with no
    // room left, finishes.
    if (objective.atObjective && IsNoCoord(objective.destination.x)) {
        TACTICS_TRACE("CreateOverwatchMove", "NPC %d at objective room \n", npc.m_iID);
        if (!AdvanceObjectiveRoute(npc, goal, objectives)) {
            FinishOverwatchRoute(npc, goal);
            return false;
        }
    }
    return true;
}

// Returns true once a single-room move has been requested. False means a halt or no destination,
// and the caller then skips its closing shot.
bool TacticsAI::SameRoomOverwatchMove(NPCPlayer& npc, const NPCGoal& goal,
                                      OverwatchObjective& objective, bool human) {
    Vertex3& destination = objective.destination;
    int32_t& room = objective.room;
    if (room != npc.m_lRoom) {
        const NPCPlayer* lastTarget = objective.lastTarget;
        // For an unseen target the search may settle on a room other than the target's. With the
        // target in room 7, a search result of 7 keeps its location as the destination, while 5
        // unsets it before SetNextRoomVertex is called.
        if (goal.m_ucType == NPC_GOAL_SEEKDESTROY && lastTarget != nullptr &&
            !lastTarget->HasState(NPC_SEEN_STATE)) {
            FindNearestSearchRoom(npc, room);
            destination = room == lastTarget->m_lRoom ? lastTarget->m_vxLoc : kNoPosition;
            SetNextRoomVertex(npc, room, destination);
        } else if (goal.m_ucType != NPC_GOAL_CAPTURE) {
            SetNextRoomVertex(npc, room, destination);
        }
        if (IsHalted(npc, "CreateOverwatchMove")) {
            return false;
        }
    }
    if (IsNoCoord(destination.z)) {
        TACTICS_TRACE("CreateOverwatchMove", "NPC %d can't determine a destination \n", npc.m_iID);
        OverwatchWithoutDestination(npc, objective, human);
        return false;
    }
    const NPCTask* objectives = objective.objectives;
    // A point such as (0.4, 0.2, 0.9) truncates to zero on all axes. If the task has no first
    // corner, that is taken as no real point and a vertex is requested for the room. With a corner
    // set, the same point is used as it stands.
    if (Trunc(destination.x) == 0 && Trunc(destination.y) == 0 && Trunc(destination.z) == 0 &&
        objectives != nullptr && !objectives::HasCorner(*objectives, 0)) {
        GetObjectiveVertex(npc, room, destination);
    }
    SingleRoomOverwatchMove(npc, destination, room, human);
    return true;
}

// Ends in one of three ways: kneel and wait in a human's squad, kneel at the objective, or step to
// an adjacent node. The task mates are pinged in the first two, and in the third when no path
// results.
void TacticsAI::OverwatchWithoutDestination(NPCPlayer& npc, OverwatchObjective& objective,
                                            bool human) {
    NPCMap& map = m_pAI->GetNPCMap();
    if (human && npc.m_ucControl == 1) {
        // With no such player found, just the spoken response is skipped; the NPC still kneels and
        // pings its mates.
        if (const NPCPlayer* player = map.FindSquadHPC(npc.m_ucTeamID, npc.m_ucSquadID)) {
            Command().SayClassResponse(*player);
        }
        SetStance(npc, kKneel);
        {
            std::lock_guard lock(map);
            npc.m_iPathCost = 0;
        }
        PingTaskMates(npc);
        return;
    }
    Vertex3& destination = objective.destination;
    if (m_pAI->GetControlAI().IsAtGoalObjective(npc, destination, objective.room)) {
        SetStance(npc, kKneel);
        PingTaskMates(npc);
        return;
    }
    SetSpeed(npc, NPC_SPEED_MOVE);
    destination = npc.m_vxLoc;
    GetAdjacentNode(npc, destination, destination, false);
    MoveToDest(npc, destination, kStand);
    if (!npc.m_pvxPath3D) {
        PingTaskMates(npc);
    }
}

// Replays the route from its first room and leaves the room to head for as the current one. With
// rooms 4, 7, 9 and 7 current, it passes 4, matches 7, sets 9 and returns true; with 9 current, it
// returns false. Attack goals stop earlier, at the first room that is not clear, so an attacker
// can be sent back to 4.
bool TacticsAI::AdvanceObjectiveRoute(NPCPlayer& npc, const NPCGoal& goal, NPCTask* objectives) {
    if (objectives == nullptr || objectives::Room(*objectives, 0) == 0) {
        return false;
    }
    ControlAI& control = m_pAI->GetControlAI();
    const bool mustBeClear =
        goal.m_ucType == NPC_GOAL_ATTACK || goal.m_ucType == NPC_GOAL_ATTACKROOMS;
    // Must be read before the loop, which overwrites the current room on each pass. Read inside,
    // it would match at the first room every time.
    const int32_t current = objectives::CurrentRoom(*objectives);
    const int last = objectives::kRoomCount - 1;
    for (int i = 0; i <= last && objectives::Room(*objectives, i) != 0; ++i) {
        {
            // Held for the write only, so the clear check below runs with this lock released and
            // after the room under test has been made current.
            std::lock_guard lock(m_pAI->GetNPCMap());
            objectives::SetCurrentRoom(*objectives, objectives::Room(*objectives, i));
        }
        if (mustBeClear && !control.IsObjectiveClear(npc)) {
            return true;
        }
        // The bound on i keeps the look at the next slot inside the list, and a zero there marks
        // the end of the route.
        if (objectives::Room(*objectives, i) == current && i < last &&
            objectives::Room(*objectives, i + 1) != 0) {
            std::lock_guard lock(m_pAI->GetNPCMap());
            objectives::SetCurrentRoom(*objectives, objectives::Room(*objectives, i + 1));
            return true;
        }
    }
    return false;
}
