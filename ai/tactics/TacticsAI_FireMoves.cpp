// Fire and cover moves: move-and-shoot and the move to cover.
#include <mutex>
#include <optional>

#include "ai/command/CommandAI.h"
#include "ai/frame/Astar.h"
#include "ai/frame/ControlAI.h"
#include "ai/frame/GoalList.h"
#include "ai/frame/NPCKinds.h"
#include "ai/frame/NPCMap.h"
#include "ai/frame/ZelAI.h"
#include "ai/tactics/CharacterSnapshot.h"
#include "ai/tactics/NextPathStep.h"
#include "ai/tactics/TacticsAI.h"
#include "ai/tactics/TacticsTrace.h"
#include "core/NavNode.h"

namespace {

// Turns an NPC's fire or cover task into a next leg, a change of task or a ping. CreateMoveShoot
// fires first, then tries cover, a fallback task and a plain move onwards, stopping at the first
// that succeeds; CreateMoveToCover settles on a destination and hands it to SendCoverLeg. Both
// leave an NPC with m_ucControl 0 alone and let PassObjective end the turn early. Their helpers
// share the NPC's path, destination and state flags, and write these under the NPC map's lock,
// while path searches and move orders run outside it.
bool IsZero(const Vertex3& point) {
    return point.x == 0.0f && point.y == 0.0f && point.z == 0.0f;
}

}  // namespace

void TacticsAI::CreateMoveShoot(NPCPlayer& npc, NPCGoal& goal, NPCTask& task) {
    ZelAI& ai = AI();
    ControlAI& control = ai.GetControlAI();
    if (npc.m_ucControl == 0) {
        TACTICS_TRACE("CreateMoveShoot", "NPC %d is HPC, returning \n", npc.m_iID);
        return;
    }
    control.DoNPCShoot(npc, nullptr);
    if (MoveShootGoalDone(npc, goal)) {
        return;
    }
    Vertex3 objective = kNoPosition;
    int32_t room = 0;
    bool at = false;
    if (PassObjective(npc, goal, objective, room, at)) {
        return;
    }
    // UpdateVisibility has to run before the next line, because it sets or clears the flag that
    // HasState reads; the word itself only serves the trace.
    const char* word = UpdateVisibility(npc) ? "VISIBLE" : "";
    const bool visible = npc.HasState(NPC_VISIBLE_STATE);
    const char* goalName = GoalName(goal.m_ucType);
    const char* taskName = TaskName(static_cast<int32_t>(task.m_uType));
    if (goalName != nullptr && taskName != nullptr) {
        TACTICS_TRACE("CreateMoveShoot", "NPC=%d Squad=%d Team=%d Room=%d %s Goal=%s Task=%s \n",
                      npc.m_iID, npc.m_ucSquadID, npc.m_ucTeamID, npc.m_lRoom, word, goalName,
                      taskName);
    }
    TACTICS_TRACE("CreateMoveShoot", "%s \n", visible ? "currently VISIBLE" : "NOT VISIBLE");
    TACTICS_TRACE("CreateMoveShoot", "pNPC->m_dwTime=%u \n", npc.m_dwTime);
    // A delayed NPC has already fired and had its visibility refreshed, but gets no move. With
    // m_dwTime 5000 it stops here at game time 4800 and goes on from 5000.
    if (npc.m_dwTime > ai.GetGameTime()) {
        TACTICS_TRACE("CreateMoveShoot", "still delayed \n");
        return;
    }
    // Without known opponents both the search for cover and the melee attack are skipped, as the
    // latter is tried inside MoveShootToCover.
    if (control.AreOpforsKnown(npc) && MoveShootToCover(npc, visible)) {
        return;
    }
    if (visible) {
        if (npc.m_iStance != kKneel && npc.m_iStance != kProne) {
            SetStance(npc, kKneel);
        }
        control.DoNPCShoot(npc, nullptr);
    }
    TACTICS_TRACE("CreateMoveShoot", "no cover node found \n");
    if (!SwitchToFallbackTask(npc, goal)) {
        MoveShootOnwards(npc, objective, room, at);
    }
}

// True means the goal was reassigned and the caller must stop. A goal that is finished but has no
// linked goal returns false, so the NPC carries on with it.
bool TacticsAI::MoveShootGoalDone(NPCPlayer& npc, const NPCGoal& goal) {
    ControlAI& control = AI().GetControlAI();
    if (goal.m_ucType == NPC_GOAL_SEEKDESTROY || goal.m_ucType == NPC_GOAL_DESTROY) {
        if (!control.AreTargetsActive(npc)) {
            TACTICS_TRACE("CreateMoveShoot", "NPC_GOAL_SEEKDESTROY targets inactive \n");
            if (goal.m_iLinkedGoal != 0) {
                Command().ReAssignGoal(npc);
                return true;
            }
        }
        return false;
    }
    if (control.IsObjectiveClear(npc) && goal.m_iLinkedGoal != 0) {
        Command().ReAssignGoal(npc);
        return true;
    }
    return false;
}

// The flag is changed in a short locked scope of its own, so the lock is released again before the
// shot.
bool TacticsAI::UpdateVisibility(NPCPlayer& npc) {
    ZelAI& ai = AI();
    NPCMap& map = ai.GetNPCMap();
    if (!ai.GetAstar(ZelAI::kAISlot).CanBeSeen(&npc, npc.m_vxLoc)) {
        std::lock_guard lock(map);
        npc.m_dwState &= ~static_cast<uint32_t>(NPC_VISIBLE_STATE);
        return false;
    }
    {
        std::lock_guard lock(map);
        npc.m_dwState |= NPC_VISIBLE_STATE;
    }
    ai.GetControlAI().DoNPCShoot(npc, nullptr);
    return true;
}

// True means the NPC has a melee attack or a leg under way. False lets the caller try other moves,
// though speed, path and destination may have been changed by then.
bool TacticsAI::MoveShootToCover(NPCPlayer& npc, bool visible) {
    ZelAI& ai = AI();
    ControlAI& control = ai.GetControlAI();
    NPCMap& map = ai.GetNPCMap();
    if (control.HasMeleeWeapon(npc) && DoMeleeAttack(npc, nullptr)) {
        return true;
    }
    Vertex3 cover = kNoPosition;
    const bool found = GetCoverNode(npc, cover, visible);
    SetSpeed(npc, NPC_SPEED_MOVE);
    // The same cover as last time with a path still in hand: the NPC takes the next step of that
    // path instead of searching again. If no step is left, it falls through to a new search.
    if (found && cover == npc.m_vxDest && npc.m_pvxPath3D != nullptr) {
        if (const std::optional<Vertex3> leg = NextPathStep(map, npc)) {
            CommitLeg(npc, *leg, kLegLastLoc, 0);
            return true;
        }
    }
    if (!found) {
        return false;
    }
    {
        // The old path leads to another destination, so it is dropped together with the change of
        // m_vxDest and before GetNPCPath fills in a new one.
        std::lock_guard lock(map);
        npc.ClearPath();
        npc.m_vxDest = cover;
    }
    control.GetNPCPath(npc, false);
    if (npc.m_pvxPath3D == nullptr) {
        return false;
    }
    if (ai.GetNodeNear(npc.m_vxLoc, npc.m_lRoom, npc.m_rWidth, npc.m_rHeight)) {
        GetCoverVertex(npc, cover, visible);
        Command().ReportPath(npc.m_vxLoc, npc.m_pvxPath3D.get(), npc.m_iNumSteps);
    }
    const std::optional<Vertex3> leg = NextPathStep(map, npc);
    if (!leg) {
        return false;
    }
    // A long way is walked upright and a short one kneeling, but an unfit NPC in view goes prone
    // whatever the length: 4 steps give kStand, 2 give kKneel, and either gives kProne when
    // visible with health below kFitHealth.
    int32_t stance = npc.m_iNumSteps >= 3 ? kStand : kKneel;
    if (visible && npc.m_ucHealth < kFitHealth) {
        stance = kProne;
    }
    {
        std::lock_guard lock(map);
        npc.m_vxNextNode = *leg;
        npc.m_vxLastLoc = npc.m_vxLoc;
        npc.m_vxHeading = *leg - npc.m_vxLoc;
        npc.m_iPathCost = 0;
    }
    SetStance(npc, stance);
    CreateMoveOrder(npc, *leg, NPC_SPEED_MOVE);
    return true;
}

// Prefers circle strafing. Otherwise m_bAllowOverwatch picks one single alternative: when it is
// set and the goal has no bounding task, MOVERUN is not tried and the result is false.
bool TacticsAI::SwitchToFallbackTask(NPCPlayer& npc, NPCGoal& goal) {
    ControlAI& control = AI().GetControlAI();
    NPCTask* fallback = npc.m_taskList.Find(npc.m_iGoal, NPC_TASK_CIRCLESTRAFE);
    if (fallback == nullptr) {
        fallback = npc.m_taskList.Find(
            npc.m_iGoal, control.m_bAllowOverwatch.load() ? NPC_TASK_BOUNDING : NPC_TASK_MOVERUN);
    }
    if (fallback == nullptr) {
        return false;
    }
    {
        std::lock_guard lock(AI().GetNPCMap());
        npc.m_iTask = static_cast<int32_t>(fallback->m_uType);
    }
    Command().InitTaskOrders(npc, goal);
    return true;
}

// Takes the objective by value and reuses it as the point to move to. Each way out without a path
// ends in a ping, so the NPC is not left without a follow-up.
void TacticsAI::MoveShootOnwards(NPCPlayer& npc, Vertex3 objective, int32_t room, bool at) {
    ControlAI& control = AI().GetControlAI();
    if (at && IsZero(objective)) {
        control.PingNPC(npc);
        return;
    }
    if (room != 0 && room != npc.m_lRoom) {
        SetNextRoomVertex(npc, room, objective);
    } else {
        // Already in the objective's room, or no room given: the passed objective is discarded and
        // the NPC shifts to a neighbour of its own position.
        objective = npc.m_vxLoc;
        GetAdjacentNode(npc, objective, objective, false);
    }
    if (IsZero(objective)) {
        control.PingNPC(npc);
        return;
    }
    MoveToDest(npc, objective, kStand);
    if (npc.m_pvxPath3D == nullptr) {
        control.PingNPC(npc);
    }
}

// Works from the visibility flag as it stands and does not refresh it. The destination comes from
// the task, then from a cover search, and a known threat can still replace it.
void TacticsAI::CreateMoveToCover(NPCPlayer& npc, NPCGoal& goal, NPCTask& task) {
    ControlAI& control = AI().GetControlAI();
    if (npc.m_ucControl == 0) {
        TACTICS_TRACE("CreateMoveToCover", "NPC %d is HPC, returning \n", npc.m_iID);
        return;
    }
    const bool visible = npc.HasState(NPC_VISIBLE_STATE);
    const char* goalName = GoalName(goal.m_ucType);
    const char* taskName = TaskName(static_cast<int32_t>(task.m_uType));
    if (goalName != nullptr && taskName != nullptr) {
        TACTICS_TRACE("CreateMoveToCover", "NPC=%d Squad=%d Team=%d Goal=%s Task=%s \n", npc.m_iID,
                      npc.m_ucSquadID, npc.m_ucTeamID, goalName, taskName);
    }
    TACTICS_TRACE("CreateMoveToCover", "%s \n", visible ? "currently VISIBLE" : "NOT VISIBLE");
    Vertex3 dest = kNoPosition;
    GetObjDestNode(npc, task, dest);
    if (IsNoPoint(dest)) {
        GetCoverNode(npc, dest, true);
    }
    Vertex3 objective = kNoPosition;
    int32_t room = 0;
    bool at = false;
    if (PassObjective(npc, goal, objective, room, at)) {
        return;
    }
    TACTICS_TRACE("CreateMoveToCover", "NPC %d Team %d vxObj=%f,%f,%f vxDest=%f,%f,%f \n",
                  npc.m_iID, npc.m_ucTeamID, TACTICS_XYZ(dest), TACTICS_XYZ(objective));
    CoverFromNearestThreat(npc, task, dest);
    if (IsNoPoint(dest)) {
        TACTICS_TRACE("CreateMoveToCover", "unable to move to cover \n");
        // Nowhere to go: overwatch is taken only when it is both allowed and among the goal's
        // tasks, otherwise the NPC heads for the objective.
        if (control.m_bAllowOverwatch.load() &&
            npc.m_taskList.Find(npc.m_iGoal, NPC_TASK_OVERWATCH) != nullptr) {
            {
                std::lock_guard lock(AI().GetNPCMap());
                npc.m_iTask = NPC_TASK_OVERWATCH;
            }
            Command().InitTaskOrders(npc, goal);
            return;
        }
        GoToObjective(npc, objective, room);
        return;
    }
    TACTICS_TRACE("CreateMoveToCover", "NPC %d Team %d cover found at %f,%f,%f \n", npc.m_iID,
                  npc.m_ucTeamID, TACTICS_XYZ(dest));
    if (npc.HasState(NPC_ESCORTED_STATE)) {
        control.PingEscorts(npc);
    }
    SendCoverLeg(npc, dest, visible);
}

// Leaves dest as it was when there is no nearest opponent or no snapshot of it can be had, so the
// caller's earlier choice stands.
void TacticsAI::CoverFromNearestThreat(NPCPlayer& npc, const NPCTask& task, Vertex3& dest) {
    ZelAI& ai = AI();
    int distance = 0;
    const int32_t threat =
        ai.GetControlAI().GetNearestOpfor(npc.m_ucTeamID, npc.m_vxLoc, npc.m_lRoom, distance);
    if (threat == kNoNPC) {
        return;
    }
    const CharacterSnapshot snapshot(ai, threat);
    if (!snapshot) {
        return;
    }
    Vertex3 cover = kNoPosition;
    GetCoverNode(npc, cover, true);
    if (task.m_uType == NPC_TASK_RUNAWAY) {
        GetRunawayVertex(npc, dest, snapshot.Position(), cover);
    }
    // Cover wins over both the caller's destination and the point GetRunawayVertex worked out;
    // those count only when cover is still no point.
    if (!IsNoPoint(cover)) {
        dest = cover;
    }
}

void TacticsAI::SendCoverLeg(NPCPlayer& npc, Vertex3 dest, bool visible) {
    ControlAI& control = AI().GetControlAI();
    NPCMap& map = AI().GetNPCMap();
    SetStance(npc, kStand);
    // An unchanged destination keeps its path, so repeated calls walk along it step by step rather
    // than starting a new search each time.
    if (npc.m_vxDest != dest) {
        {
            std::lock_guard lock(map);
            npc.ClearPath();
            npc.m_vxDest = dest;
        }
        control.GetNPCPath(npc, false);
    }
    const std::optional<Vertex3> next = NextPathStep(map, npc);
    if (!next) {
        TACTICS_TRACE("CreateMoveToCover", "NPC %d Team %d unable to get path to %f,%f,%f \n",
                      npc.m_iID, npc.m_ucTeamID, TACTICS_XYZ(dest));
        // No step towards cover: the NPC tries a neighbour of its own position instead, so that it
        // does not stay stuck on the spot.
        SetSpeed(npc, NPC_SPEED_MOVE);
        SetStance(npc, kKneel);
        dest = npc.m_vxLoc;
        GetAdjacentNode(npc, dest, dest, false);
        TACTICS_TRACE("CreateMoveToCover", "stuck NPC %d at %f,%f,%f moving to %f,%f,%f \n\n",
                      npc.m_iID, TACTICS_XYZ(npc.m_vxLoc), TACTICS_XYZ(dest));
        MoveToDest(npc, dest, kStand);
        return;
    }
    const Vertex3 leg = *next;
    TACTICS_TRACE("CreateMoveToCover", "NPC %d Team %d now moving to %f,%f,%f to reach cover \n",
                  npc.m_iID, npc.m_ucTeamID, TACTICS_XYZ(leg));
    const int32_t n = npc.m_iNumSteps;
    const bool fit = npc.m_ucHealth >= kFitHealth;
    // These defaults hold for a fit NPC with fewer than 3 steps to go. In view, a fit NPC with 5
    // steps stands at speed 4 and with 4 steps at speed 3; an unfit one with 5 steps kneels at
    // speed 2, but with 2 steps goes prone at speed 4.
    int32_t stance = kProne;
    int32_t speed = 2;
    if (n >= 3) {
        stance = fit ? kStand : kKneel;
        if (fit && visible) {
            speed = n >= 5 ? 4 : 3;
        }
    } else if (!fit) {
        speed = visible ? 4 : 3;
    }
    {
        std::lock_guard lock(map);
        npc.m_vxNextNode = leg;
        npc.m_vxHeading = leg - npc.m_vxLoc;
        npc.m_vxLastLoc = npc.m_vxLoc;
        npc.m_iPathCost = 0;
    }
    SetStance(npc, stance);
    CreateMoveOrder(npc, leg, speed);
}
