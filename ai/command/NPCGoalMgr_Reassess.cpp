// The goal manager's reassessment of goals that lost their NPCs: a free squad, or the squad of the
// lost NPC, takes over the goal of the highest chain priority.
#include "ai/command/NPCGoalMgr.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <set>

#include "ai/command/CommandTrace.h"
#include "ai/frame/Astar.h"
#include "ai/frame/ControlAI.h"
#include "ai/frame/GoalList.h"
#include "ai/frame/MissionDataList.h"
#include "ai/frame/NPCKinds.h"
#include "ai/frame/NPCMap.h"
#include "ai/frame/NPCPlayer.h"
#include "ai/frame/NameTable.h"
#include "ai/frame/TaskArgs.h"
#include "ai/frame/TaskList.h"
#include "ai/frame/ZelAI.h"
#include "core/BBox.h"
#include "core/CAICommands.h"

// ---- Reassessing goals that lost their NPCs ----

bool NPCGoalMgr::IsGoalAssigned(const NPCGoal& goal, int team) const {
    // A goal counts as held only by a living NPC of the team whose morale isn't broken. NPCs
    // working on a sub-goal don't count here; HasAssignedSubGoals covers those.
    ZelAI& ai = *m_pAI;
    std::lock_guard lock(ai.GetNPCMap());
    for (const auto& [id, npc] : ai.GetNPCMap()) {
        if (npc->IsLive() && npc->m_ucTeamID == team && npc->m_iGoal == goal.m_iID &&
            !ai.GetControlAI().IsMoraleBroken(*npc)) {
            return true;
        }
    }
    return false;
}

bool NPCGoalMgr::HasAssignedSubGoals(int32_t goalId, int team) const {
    return HasAssignedSubGoals(goalId, team, 0);
}

bool NPCGoalMgr::HasAssignedSubGoals(int32_t goalId, int team, int depth) const {
    // The nested look is bounded like the walk, so that goals linked into a loop end.
    if (depth > kChainSteps || m_pAI->GetGoals().Find(goalId) == nullptr) {
        return false;
    }
    // Follows the first sub-goal at each level and answers as soon as one is held by the team. The
    // walk ends where no sub-goal is left or where it returns to its start.
    int32_t current = goalId;
    for (int step = 0; step < kChainSteps; ++step) {
        int count = 0;
        const int32_t first = GetSubGoal(current, count);
        if (first == 0 || first == goalId) {
            return false;
        }
        if (const NPCGoal* sub = m_pAI->GetGoals().Find(first); sub && IsGoalAssigned(*sub, team)) {
            return true;
        }
        for (int j = 0; count > 1 && j < count; ++j) {
            int index = j;
            const int32_t other = GetSubGoal(first, index);
            if (other == goalId) {
                break;
            }
            if (other != 0 && HasAssignedSubGoals(other, team, depth + 1)) {
                return true;
            }
        }
        current = first;
    }
    return false;
}

// Climbs from a goal through the goals it links to and answers the highest priority met. For a
// chain of three goals with priorities 0, 300 and 200 that is 300. The set of visited ids ends the
// climb if the links form a loop, and a goalId of 0 gives 0.
int32_t NPCGoalMgr::GetChainPriority(int32_t goalId) const {
    std::set<int32_t> visited;
    int32_t best = 0;
    int32_t current = goalId;
    while (current != 0 && visited.insert(current).second) {
        const NPCGoal* goal = m_pAI->GetGoals().Find(current);
        if (goal == nullptr) {
            break;
        }
        best = std::max(best, goal->m_iPriority);
        current = goal->m_iLinkedGoal;
    }
    return best;
}

// Looks for a goal of the team that can give up its squad to the one passed in, and returns that
// squad through the reference. The search stops at the first goal in registry order that
// qualifies, not at the least important one.
bool NPCGoalMgr::ReassignAvailable(const NPCGoal& goal, int team, int& squad) const {
    GOAL_MGR_TRACE("ReassignAvailable", "goal %d ", goal.m_iID);
    // A goal without a priority of its own borrows the highest one from the goals after it. If
    // those have none either, it isn't worth taking a squad from another goal.
    const int32_t wanted =
        goal.m_iPriority != 0 ? goal.m_iPriority : GetChainPriority(goal.m_iLinkedGoal);
    GOAL_MGR_TRACE("ReassignAvailable", "iReassignPriority=%d ", wanted);
    if (wanted == 0) {
        return false;
    }
    for (const auto& [id, donor] : m_pAI->GetGoals()) {
        if (donor->m_ucSide != team || donor->m_ucType == MISSION_STARTAREA) {
            continue;
        }
        const int32_t own =
            donor->m_iPriority != 0 ? donor->m_iPriority : GetChainPriority(donor->m_iLinkedGoal);
        // Goals without any priority are never stripped, nor are goals that matter more. With 500
        // wanted, a goal at 600 keeps its squad, while one at 500 or 300 may lose it.
        if (own == 0 || own > wanted) {
            continue;
        }
        // Goals with nobody on them or below them have no squad to give. This also rules out the
        // goal being refilled, since ReassessGoals calls only after finding it and its sub-goals
        // empty.
        if (IsGoalAssigned(*donor, team) || HasAssignedSubGoals(id, team)) {
            squad = FindAvailableSquad(id, team);
            GOAL_MGR_TRACE("ReassignAvailable", "goal=%d team=%d squad=%d ", id, team, squad);
            return true;
        }
    }
    GOAL_MGR_TRACE("ReassignAvailable", "no squad found ");
    return false;
}

// Goes down the chain of first sub-goals and answers the squad of the first living NPC of the team
// found there, civilians excepted. At each step it looks at the sub-goal, and at the goal itself
// only when there is none. The result is 0 when nobody is found.
int NPCGoalMgr::FindAvailableSquad(int32_t goalId, int team) const {
    ZelAI& ai = *m_pAI;
    std::lock_guard lock(ai.GetNPCMap());
    int32_t current = goalId;
    for (int step = 0; step < kChainSteps; ++step) {
        int count = 0;
        const int32_t next = GetSubGoal(current, count);
        const int32_t look = next != 0 ? next : current;
        for (const auto& [id, npc] : ai.GetNPCMap()) {
            if (npc->IsLive() && !IsCivilian(*npc) && npc->m_ucTeamID == team &&
                npc->m_iGoal == look) {
                return npc->m_ucSquadID;
            }
        }
        if (next == 0 || next == goalId) {
            break;
        }
        current = next;
    }
    return 0;
}

// Moves the whole squad, including members whose goal was not the one giving it up. Dead NPCs and
// civilians keep what they have.
void NPCGoalMgr::ReassignSquad(const NPCGoal& goal, int team, int squad) {
    ZelAI& ai = *m_pAI;
    std::lock_guard lock(ai.GetNPCMap());
    for (const auto& [id, npc] : ai.GetNPCMap()) {
        if (!npc->IsLive() || IsCivilian(*npc) || npc->m_ucTeamID != team ||
            npc->m_ucSquadID != squad) {
            continue;
        }
        npc->m_iGoal = goal.m_iID;
        npc->m_iTask = goal.m_iDefaultTask;
        // The stored path belongs to the old task, so it is dropped along with it.
        npc->ClearPath();
        GOAL_MGR_TRACE("ReassignSquad", "NPC %d Team %d reassigned goal %d task %d  ", id, team,
                       goal.m_iID, goal.m_iDefaultTask);
        // Each moved NPC is sent a restart call, with its own id in both id arguments, so that it
        // takes up the new task. The queue is asked first, which avoids stacking up equal calls
        // when the squad is reassigned again before the first is handled.
        auto call =
            std::make_unique<CAICallCmd>(0, id, id, Vertex3(0.0f, 0.0f, 0.0f), NPC_CALL_RESTART);
        if (!ai.GetMsgQueue().IsQueued(*call)) {
            ai.GetMsgQueue().Push(std::move(call));
        }
    }
}

// Called for an NPC that may have been the last one on its goal. That NPC must already be dead or
// have broken morale, because otherwise IsGoalAssigned still finds it in the map and nothing
// happens. A squad is moved only if neither the goal nor its sub-goals are held by the team.
void NPCGoalMgr::ReassessGoals(const NPCPlayer& npc) {
    ZelAI& ai = *m_pAI;
    std::lock_guard lock(ai.GetNPCMap());
    const NPCGoal* goal = ai.GetGoals().Find(npc.m_iGoal);
    // Self-preservation concerns the NPC alone, so it isn't handed to another squad.
    if (goal == nullptr || goal->m_ucType == NPC_GOAL_SELFPRESERVE) {
        return;
    }
    if (IsGoalAssigned(*goal, npc.m_ucTeamID)) {
        return;
    }
    GOAL_MGR_TRACE("ReassessGoals", "goal %d %s priority=%d links to=%d and is unassigned ",
                   goal->m_iID, NameOr(ai.GoalNames().GetName(goal->m_ucType)), goal->m_iPriority,
                   goal->m_iLinkedGoal);
    if (HasAssignedSubGoals(goal->m_iID, npc.m_ucTeamID)) {
        return;
    }
    GOAL_MGR_TRACE("ReassessGoals", "goal %d has no sub-goals assigned ", goal->m_iID);
    int squad = 0;
    if (ReassignAvailable(*goal, npc.m_ucTeamID, squad)) {
        ReassignSquad(*goal, npc.m_ucTeamID, squad);
    }
}

// Only traces the state of the side's goals; unlike the overload that takes an NPC, it reassigns
// nothing.
void NPCGoalMgr::ReassessGoals(int side) {
    ZelAI& ai = *m_pAI;
    std::lock_guard lock(ai.GetNPCMap());
    for (const auto& [id, goal] : ai.GetGoals()) {
        if (goal->m_ucSide == side && goal->m_ucType != MISSION_STARTAREA) {
            GOAL_MGR_TRACE("ReassessGoals", "goal %d %s priority=%d links to=%d and is %s ", id,
                           NameOr(ai.GoalNames().GetName(goal->m_ucType)), goal->m_iPriority,
                           goal->m_iLinkedGoal,
                           IsGoalAssigned(*goal, side) ? "assigned" : "unassigned");
        }
    }
}

// Finds a goal that another member of the NPC's squad is working on and that differs from both the
// NPC's own goal and goalId. The fallback is goalId itself, so getting that value back means no
// such squad mate exists.
int32_t NPCGoalMgr::FindSquadMateGoal(const NPCPlayer& npc, int32_t goalId) const {
    std::lock_guard lock(m_pAI->GetNPCMap());
    for (const auto& [id, mate] : m_pAI->GetNPCMap()) {
        if (mate.get() != &npc && mate->m_ucTeamID == npc.m_ucTeamID &&
            mate->m_ucSquadID == npc.m_ucSquadID && mate->m_iGoal != 0 &&
            mate->m_iGoal != npc.m_iGoal && mate->m_iGoal != goalId) {
            return mate->m_iGoal;
        }
    }
    return goalId;
}
