// Stand-and-shoot, the team change and the common movers every behaviour sends its orders
// through.
#include <cmath>
#include <mutex>

#include "ai/command/CommandAI.h"
#include "ai/frame/ControlAI.h"
#include "ai/frame/GoalList.h"
#include "ai/frame/NPCKinds.h"
#include "ai/frame/NPCMap.h"
#include "ai/frame/ZelAI.h"
#include "ai/tactics/SquadMates.h"
#include "ai/tactics/TacticsAI.h"
#include "ai/tactics/TacticsTaskArgs.h"
#include "ai/tactics/TacticsTrace.h"
#include "core/NavNode.h"

namespace {

namespace change_team = task_args::change_team;
namespace stand_shoot = task_args::stand_shoot;

// The stand-and-shoot NPC is pinged again this long after a shot: base plus a draw up to range.
constexpr uint32_t kShootPingBase = 200;
constexpr int kShootPingRange = 800;

}  // namespace

// Each goal type takes its own route. A training goal leaves everything to TrainingShot, and false
// from it ends the pass here. A destroy goal tries three things in turn: shoot a listed target,
// walk towards one, or step to an adjacent node. Any other goal type goes straight to the stop and
// the ping at the end without a shot.
void TacticsAI::CreateShootCmd(NPCPlayer& npc, NPCGoal& goal, NPCTask& task) {
    ControlAI& control = AI().GetControlAI();
    if (goal.m_ucType == NPC_GOAL_TRAINING) {
        if (!TrainingShot(npc, goal, task)) {
            return;
        }
    } else if (goal.m_ucType == NPC_GOAL_DESTROY) {
        // m_lLastRoom differing from m_lRoom means the NPC has just changed rooms. If
        // GetEnterRoomNode then answers true, this pass ends before the kneel, the shot and the
        // closing ping.
        if (npc.m_lRoom != npc.m_lLastRoom && GetEnterRoomNode(npc)) {
            return;
        }
        // The NPC kneels for the shot. Both ways out that walk instead, the approach and the
        // adjacent node, set it back to standing.
        SetStance(npc, kKneel);
        const NPCTask* targets = npc.m_taskList.Find(npc.m_iGoal, NPC_TASK_TARGETS);
        if (targets == nullptr || !ShootListedTarget(npc, *targets)) {
            // True here means a path was found, so the walk must not be cut off by the stop at the
            // end. Without a target list neither call is made and the adjacent step below is
            // taken.
            if (targets != nullptr && ApproachListedTarget(npc, *targets)) {
                return;
            }
            TACTICS_TRACE("CreateShootCmd",
                          "NPC %d NPC_TASK_STANDSHOOT could not shoot or approach target in room "
                          "%d \n",
                          npc.m_iID, npc.m_lRoom);
            SetStance(npc, kStand);
            SetSpeed(npc, NPC_SPEED_MOVE);
            // The point is both input and output of GetAdjacentNode, so it starts as the NPC's own
            // place.
            Vertex3 point = npc.m_vxLoc;
            GetAdjacentNode(npc, point, point, false);
            MoveToDest(npc, point, kStand);
            return;
        }
    }
    // The common end: stand still and come back 200 to 1000 ms later.
    SetSpeed(npc, NPC_SPEED_STOPPED);
    control.SetNPCPingCallBack(
        npc.m_iID, kShootPingBase + static_cast<uint32_t>(AI().Random(kShootPingRange, npc)));
}

// Answers true only once a shot has been ordered, and the caller then stops the NPC and sets the
// next ping. Of the exits with false, only the wait for the trigger sets a ping of its own.
bool TacticsAI::TrainingShot(NPCPlayer& npc, const NPCGoal& goal, NPCTask& task) {
    ControlAI& control = AI().GetControlAI();
    NPCMap& map = AI().GetNPCMap();
    // The task's priority doubles as the trigger: below kTrainingTrigger nothing is fired and the
    // NPC looks again after kRecheckMs.
    if (task.m_iPriority < kTrainingTrigger) {
        TACTICS_TRACE("CreateShootCmd", "training NPC %d is waiting for a trigger \n", npc.m_iID);
        control.SetNPCPingCallBack(npc.m_iID, kRecheckMs);
        return false;
    }
    if (stand_shoot::Target::Get(task) == 0) {
        return false;
    }
    // The count is tested before a shot. With 3 shots left, three passes fire and bring it to 0,
    // and the fourth ends here and moves on to the linked goal if there is one.
    if (stand_shoot::ShotsLeft::Get(task) == 0) {
        if (goal.m_iLinkedGoal != 0) {
            Command().ReAssignGoal(npc);
        }
        return false;
    }
    NPCPlayer* target = map.FindByTargetID(stand_shoot::Target::Get(task));
    if (target == nullptr || !target->IsLive()) {
        std::lock_guard lock(map);
        // A target that is gone or dead uses up the remaining shots at once, so the next pass
        // takes the branch above instead of looking for it again.
        stand_shoot::ShotsLeft::Set(task, 0);
        return false;
    }
    control.DoNPCShootTarget(npc, *target);
    // The lock covers only the write to the task; the shot is ordered before it is taken.
    std::lock_guard lock(map);
    stand_shoot::ShotsLeft::Set(task, stand_shoot::ShotsLeft::Get(task) - 1);
    return true;
}

// List order decides, not distance: the first target that is live, in the NPC's room and accepted
// by DoNPCShootTarget ends the search. With ids 0, 7 and 9, where 7 is in another room, 0 and 7
// are passed over and 9 is tried.
bool TacticsAI::ShootListedTarget(NPCPlayer& npc, const NPCTask& targets) {
    ControlAI& control = AI().GetControlAI();
    NPCMap& map = AI().GetNPCMap();
    for (int i = 0; i < targets.m_iUsed; ++i) {
        const int32_t id = task_args::targets::Target(targets, i);
        if (id == 0) {
            continue;
        }
        NPCPlayer* target = map.FindByTargetID(id);
        if (target != nullptr && target->IsLive() && target->m_lRoom == npc.m_lRoom &&
            control.DoNPCShootTarget(npc, *target)) {
            TACTICS_TRACE("CreateShootCmd", "NPC %d NPC_TASK_STANDSHOOT at %d in room %d \n",
                          npc.m_iID, id, npc.m_lRoom);
            return true;
        }
    }
    TACTICS_TRACE("CreateShootCmd", "NPC %d NPC_TASK_STANDSHOOT did not shoot \n", npc.m_iID);
    return false;
}

// Answers a node near the target that the NPC can reach, or null. The result may be a node on
// another level when the NPC already stands on the nearest one.
NavNode* TacticsAI::ReachableTargetNode(NPCPlayer& npc, const NPCPlayer& target) {
    ControlAI& control = AI().GetControlAI();
    NavNode* node = AI().GetNearestNode(target.m_vxLoc, target.m_lRoom);
    // One return serves two cases: null when there is no node at all, and the node itself when it
    // can be reached.
    if (node == nullptr || control.CanReach(npc, node, false)) {
        return node;
    }
    // Positions are compared exactly, so another level is tried only when the NPC is right on the
    // node. From anywhere else an unreachable node is final.
    if (node->GetPosition() != npc.m_vxLoc) {
        return nullptr;
    }
    // Standing on the target's node: try the node above or below it.
    Vertex3 other = target.m_vxLoc;
    // The probe goes one NPC height away from the NPC's side of the target. With height 6 and the
    // target at z 4, an NPC at z 10 gives a probe at z -2, and an NPC at z 4 gives one at z 10.
    other.z += npc.m_vxLoc.z > target.m_vxLoc.z ? -npc.m_rHeight : npc.m_rHeight;
    node = AI().GetNearestNode(other, target.m_lRoom);
    // The probe can lead back to the node the NPC stands on, which would be no move, so that
    // counts as a failure too.
    if (node == nullptr || node->GetPosition() == npc.m_vxLoc ||
        !control.CanReach(npc, node, false)) {
        return nullptr;
    }
    return node;
}

// Walks towards the nearest listed target that has a reachable node. False means that there was no
// such target or that no path came of it, and CreateShootCmd then falls back to an adjacent node.
bool TacticsAI::ApproachListedTarget(NPCPlayer& npc, const NPCTask& targets) {
    ControlAI& control = AI().GetControlAI();
    NPCMap& map = AI().GetNPCMap();
    // This start value is also the mark for nothing found, tested after the loop.
    float best = kNoCoord;
    Vertex3 approach = kNoPosition;
    int32_t bestTarget = 0;
    for (int i = 0; i < targets.m_iUsed; ++i) {
        const int32_t id = task_args::targets::Target(targets, i);
        NPCPlayer* target = id == 0 ? nullptr : map.FindByTargetID(id);
        if (target == nullptr || !target->IsLive() || target->m_lRoom != npc.m_lRoom) {
            continue;
        }
        const NavNode* node = ReachableTargetNode(npc, *target);
        const float d = npc.m_vxLoc.Distance(target->m_vxLoc);
        // The distance is to the target, not to its node. Targets at 50, 200 and 300, with the one
        // at 50 unreachable, give the one at 200.
        if (node != nullptr && d < best) {
            best = d;
            approach = node->GetPosition();
            bestTarget = id;
        }
    }
    if (best == kNoCoord) {
        return false;
    }
    TACTICS_TRACE("CreateShootCmd",
                  "NPC %d approaching target %d at %f,%f,%f from %f,%f,%f in room %d \n", npc.m_iID,
                  bestTarget, TACTICS_XYZ(approach), TACTICS_XYZ(npc.m_vxLoc), npc.m_lRoom);
    SetStance(npc, kStand);
    SetSpeed(npc, NPC_SPEED_MOVE);
    // Outside, or when the levels differ by a width or more, the NPC goes one adjacent node at a
    // time; on one level indoors it goes halfway. With width 16, heights 40 and 10 take the first
    // way and 12 and 10 the second.
    if (npc.m_lRoom == control.m_lOutsideRoom.load() ||
        std::fabs(std::fabs(approach.z) - std::fabs(npc.m_vxLoc.z)) >= npc.m_rWidth) {
        GetAdjacentNode(npc, approach, approach, false);
    } else {
        // GetHalfwayNode writes over the approach point. If the answer is where the NPC already
        // stands, the full distance is restored so that the order still moves it.
        const Vertex3 kept = approach;
        GetHalfwayNode(npc, approach, approach);
        if (approach == npc.m_vxLoc) {
            approach = kept;
        }
    }
    MoveToDest(npc, approach, kStand);
    // MoveToDest returns nothing; the path it leaves on the NPC is the sign of success.
    return npc.m_pvxPath3D != nullptr;
}

void TacticsAI::ChangeTeamTask(NPCPlayer& npc, NPCGoal& goal, NPCTask& task) {
    TACTICS_TRACE("ChangeTeamTask", "NPC %d is changing to Team=%d Squad=%d \n", npc.m_iID,
                  change_team::Team::Get(task), change_team::Squad::Get(task));
    {
        std::lock_guard lock(AI().GetNPCMap());
        npc.m_ucSquadID = static_cast<uint8_t>(change_team::Squad::Get(task));
        npc.m_ucTeamID = static_cast<uint8_t>(change_team::Team::Get(task));
        // Class ids 1 to 5 and 11 to 15 are swapped by 10: 3 becomes 13 and 14 becomes 4, while
        // ids outside both bands stay. The else is needed, since 3 raised to 13 would otherwise be
        // lowered again at once.
        if (npc.m_ucClassID >= 1 && npc.m_ucClassID <= 5) {
            npc.m_ucClassID = static_cast<uint8_t>(npc.m_ucClassID + 10);
        } else if (npc.m_ucClassID >= 11 && npc.m_ucClassID <= 15) {
            npc.m_ucClassID = static_cast<uint8_t>(npc.m_ucClassID - 10);
        }
    }
    if (goal.m_iLinkedGoal != 0) {
        Command().ReAssignGoal(npc);
    }
}

// Plans a path to the destination and commits its first leg. Afterwards m_pvxPath3D tells the
// caller whether there was a path, and m_vxDest holds the new destination even when there was
// none. The speed is not set in this method itself, so callers that need one set it first.
void TacticsAI::MoveToDest(NPCPlayer& npc, const Vertex3& destination, int32_t stance) {
    ControlAI& control = AI().GetControlAI();
    TACTICS_TRACE("MoveToDest", "NPC %d to %f,%f,%f stance %d \n", npc.m_iID,
                  TACTICS_XYZ(destination), stance);
    {
        std::lock_guard lock(AI().GetNPCMap());
        // The old path goes first, so that the null test after GetNPCPath speaks of this
        // destination and not of the last one.
        npc.ClearPath();
        npc.m_vxDest = destination;
        npc.m_vxOldLoc = npc.m_vxLoc;
    }
    control.GetNPCPath(npc, false);
    if (npc.m_pvxPath3D == nullptr) {
        TACTICS_TRACE("MoveToDest", "NPC %d no path to %f,%f,%f \n", npc.m_iID,
                      TACTICS_XYZ(destination));
        return;
    }
    Vertex3 leg;
    {
        std::lock_guard lock(AI().GetNPCMap());
        const Vertex3* next = npc.GetNextPathVertex();
        if (next == nullptr) {
            return;
        }
        // The vertex is copied while the lock is held, because the leg is committed after it is
        // released.
        leg = *next;
    }
    CommitLeg(npc, leg, kLegLastLoc, stance);
}

// Sends the NPC straight to the point without planning a path, unlike MoveToDest. The speed is set
// before the command goes out.
void TacticsAI::CreateMoveOrder(NPCPlayer& npc, const Vertex3& point, int32_t speed) {
    TACTICS_TRACE("CreateMoveOrder", "NPC %d speed %d \n", npc.m_iID, speed);
    SetSpeed(npc, speed);
    TACTICS_TRACE("CreateMoveOrder",
                  "for NPC=%d Squad=%d Team=%d Stance %d going to %f,%f,%f  time %u \n", npc.m_iID,
                  npc.m_ucSquadID, npc.m_ucTeamID, npc.m_iStance, TACTICS_XYZ(point),
                  AI().GetGameTime());
    AI().GetControlAI().SendMoveCommand(npc, point);
}

void TacticsAI::GoToObjective(NPCPlayer& npc, Vertex3& point, int32_t room) {
    // For another room the objective itself is no use yet, so the point is overwritten with the
    // way to the next room. The caller sees the changed point.
    if (room != npc.m_lRoom) {
        SetNextRoomVertex(npc, room, point);
    }
    // A point with all three coordinates 0 stands for no destination, and the NPC is only pinged.
    // One coordinate other than 0 is enough for a move.
    if (point.x != 0.0f || point.y != 0.0f || point.z != 0.0f) {
        MoveToDest(npc, point, kStand);
    } else {
        AI().GetControlAI().PingNPC(npc);
    }
}

// Searches back from the point towards the NPC for a place that nobody stands on or is heading
// for, so the free place farthest along wins. The point is changed only when the answer is true.
bool TacticsAI::AvoidCollision(NPCPlayer& npc, Vertex3& point) {
    const NPCMap& map = AI().GetNPCMap();
    const Vertex3 direction = (point - npc.m_vxLoc).Normalize();
    const float step = 3.0f * npc.m_rWidth;
    // Written as a negation so that a width that is not a number is turned away along with zero,
    // before the division below.
    if (!(step > 0.0f)) {
        return false;
    }
    // With width 10 and distance 100 the step is 30 and n is 3, so the places at 60 and then 30
    // are tried. Under two steps, here less than 60, there is nothing to try and the answer is
    // false.
    const int n = static_cast<int>(npc.m_vxLoc.Distance(point) / step);
    for (int k = n - 1; k >= 1; --k) {
        const Vertex3 candidate = npc.m_vxLoc + direction * (static_cast<float>(k) * step);
        if (map.IsNextNodeTaken(candidate, npc) || map.IsDestinationTaken(candidate, npc) ||
            map.IsOccupied(candidate, npc.m_lRoom, 0)) {
            continue;
        }
        TACTICS_TRACE("AvoidCollision", "vertex %f,%f,%f \n", TACTICS_XYZ(candidate));
        point = candidate;
        return true;
    }
    return false;
}

void TacticsAI::PingTaskMates(NPCPlayer& npc) {
    ControlAI& control = AI().GetControlAI();
    MateFilter filter;
    filter.sameTask = true;
    ForEachMate(AI().GetNPCMap(), npc, filter, [&](NPCPlayer& mate) {
        control.PingNPC(mate);
        return false;
    });
}
