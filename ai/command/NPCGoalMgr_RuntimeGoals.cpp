// The goal manager's goals made at run time, for orders and reactions: target and location goals
// with their task sets, and the look-ups of goals and tasks that match a description.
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
#include "ai/frame/TaskArgs.h"
#include "ai/frame/TaskList.h"
#include "ai/frame/ZelAI.h"
#include "core/BBox.h"
#include "core/CAICommands.h"

// ---- Goals made at run time ----

int32_t NPCGoalMgr::CreateTargetGoal(int type, const MissionData& description) {
    // Any other kind gives 0, the same answer MakeRuntimeGoal gives when the goal list does not
    // take the goal, so a caller cannot tell the two cases apart.
    switch (type) {
        case NPC_GOAL_SEEKDESTROY:
            return CreateSeekGoal(description);
        case NPC_GOAL_ESCORT:
            return CreateEscortGoal(description);
        case NPC_GOAL_CAPTURE:
            return CreateCaptureGoal(description);
        case NPC_GOAL_DESTROY:
            return CreateDestroyGoal(description);
        default:
            return 0;
    }
}

int32_t NPCGoalMgr::CreateLocationGoal(int type, const MissionData& description) {
    // The type only chooses the creator. The defend, attack and enter-area creators take the
    // goal's kind from word 0 of the description, so the two have to agree: with NPC_GOAL_DEFEND
    // passed and NPC_GOAL_DEFENDROOMS in word 0, the goal made is of the rooms kind.
    switch (type) {
        case NPC_GOAL_DEFEND:
        case NPC_GOAL_DEFENDROOMS:
            return CreateDefendGoal(description);
        case NPC_GOAL_ATTACK:
        case NPC_GOAL_ATTACKROOMS:
            return CreateAttackGoal(description);
        case NPC_GOAL_ESCAPE:
            return CreateEscapeGoal(description);
        case NPC_GOAL_ENTERAREA:
        case NPC_GOAL_ENTERROOMS:
            return CreateEnterAreaGoal(description);
        default:
            return 0;
    }
}

// Builds a goal with the next free id, the priority from word 17 and the given default task, puts
// it in the goal list and then has the task list add the set for its kind. Returns the new id, or
// 0 when the goal was not added.
int32_t NPCGoalMgr::MakeRuntimeGoal(int type, int32_t defaultTask, const MissionData& description) {
    ZelAI& ai = *m_pAI;
    // Held to the end, so that code taking the same lock cannot claim the free id between
    // NextFreeId and Add, or find the goal before its tasks are there.
    std::lock_guard lock(ai.GetNPCMap());
    auto goal = std::make_unique<NPCGoal>();
    goal->m_ucType = static_cast<uint8_t>(type);
    goal->m_iID = ai.GetGoals().NextFreeId();
    goal->m_iPriority = description.GetWord(17);
    goal->m_iDefaultTask = defaultTask;
    // Copied before the move below, after which the id can no longer be read through goal.
    const int32_t id = goal->m_iID;
    // A true result from Add is the failure case. Leaving here keeps tasks from being made for an
    // id that has no goal.
    if (ai.GetGoals().Add(std::move(goal))) {
        return 0;
    }
    TaskList& tasks = ai.GetTasks();
    // The tasks are tied to the goal by its id. The default branch adds none, yet the id is still
    // returned.
    switch (type) {
        case NPC_GOAL_DEFEND:
        case NPC_GOAL_DEFENDROOMS:
            tasks.AddDefendGoal(id, description);
            break;
        case NPC_GOAL_ATTACK:
        case NPC_GOAL_ATTACKROOMS:
            tasks.AddAttackGoal(id, description);
            break;
        case NPC_GOAL_ENTERAREA:
        case NPC_GOAL_ENTERROOMS:
            tasks.AddEnterAreaGoal(id, description);
            break;
        case NPC_GOAL_ESCAPE:
            tasks.AddEscapeGoal(id, description);
            break;
        case NPC_GOAL_SEEKDESTROY:
            tasks.AddSeekGoal(id, description);
            break;
        case NPC_GOAL_CAPTURE:
            tasks.AddCaptureGoal(id, description);
            break;
        case NPC_GOAL_DESTROY:
            tasks.AddDestroyGoal(id, description);
            break;
        case NPC_GOAL_ESCORT:
            tasks.AddEscortGoal(id, description);
            break;
        default:
            break;
    }
    return id;
}

int32_t NPCGoalMgr::CreateDefendGoal(const MissionData& description) {
    // The kind is read from word 0 because the area and the rooms form share this creator.
    return MakeRuntimeGoal(description.GetWord(0), NPC_TASK_PATROL, description);
}

int32_t NPCGoalMgr::CreateAttackGoal(const MissionData& description) {
    return MakeRuntimeGoal(description.GetWord(0), NPC_TASK_OVERWATCH, description);
}

int32_t NPCGoalMgr::CreateEnterAreaGoal(const MissionData& description) {
    return MakeRuntimeGoal(description.GetWord(0), NPC_TASK_OVERWATCH, description);
}

int32_t NPCGoalMgr::CreateEscapeGoal(const MissionData& description) {
    return MakeRuntimeGoal(NPC_GOAL_ESCAPE, NPC_TASK_WAITESCORT, description);
}

int32_t NPCGoalMgr::CreateSeekGoal(const MissionData& description) {
    return MakeRuntimeGoal(NPC_GOAL_SEEKDESTROY, NPC_TASK_OVERWATCH, description);
}

int32_t NPCGoalMgr::CreateCaptureGoal(const MissionData& description) {
    return MakeRuntimeGoal(NPC_GOAL_CAPTURE, NPC_TASK_CAPTURE, description);
}

int32_t NPCGoalMgr::CreateDestroyGoal(const MissionData& description) {
    return MakeRuntimeGoal(NPC_GOAL_DESTROY, NPC_TASK_OVERWATCH, description);
}

int32_t NPCGoalMgr::CreateEscortGoal(const MissionData& description) {
    return MakeRuntimeGoal(NPC_GOAL_ESCORT, NPC_TASK_ESCORT, description);
}

// Returns the first goal of the kind in the list's own order; 0 means there is none.
int32_t NPCGoalMgr::FindGoalByType(int type) const {
    std::lock_guard lock(m_pAI->GetNPCMap());
    for (const auto& [id, goal] : m_pAI->GetGoals()) {
        if (goal->m_ucType == type) {
            return id;
        }
    }
    return 0;
}

NPCTask* NPCGoalMgr::FindMatchingTask(int goalType, int taskType,
                                      const MissionData& description) const {
    ZelAI& ai = *m_pAI;
    std::lock_guard lock(ai.GetNPCMap());
    for (const auto& [id, goal] : ai.GetGoals()) {
        if (goal->m_ucType != goalType) {
            continue;
        }
        NPCTask* task = ai.GetTasks().Find(id, static_cast<uint32_t>(taskType));
        if (task == nullptr) {
            continue;
        }
        // The task matches when it holds the description's place or targets as the heads
        // store them: targets in arguments 0-14 (words 1-15); a place in arguments 0-5 (the
        // area, words 1-6), 8-15 (the rooms) and 18 (the current room).
        bool match = true;
        if (taskType == NPC_TASK_TARGETS) {
            for (int k = 0; k < task_args::targets::kCount; ++k) {
                // Word 0 is the goal's kind, which shifts the targets by one: target 0 is compared
                // with word 1, target 14 with word 15. Once match is false the remaining
                // comparisons are skipped.
                match = match && task_args::targets::Target(*task, k) == description.GetWord(k + 1);
            }
        } else {
            using namespace task_args::objectives;
            for (int k = 0; k < kCornerSlots; ++k) {
                match = match && CornerSlot(*task, k) == description.GetWord(k + 1);
            }
            for (int k = 0; k < kRoomCount; ++k) {
                match = match && Room(*task, k) == description.GetWord(kFirstRoom + k);
            }
            match = match && CurrentRoom(*task) == description.GetWord(kCurrentRoom);
        }
        if (match) {
            return task;
        }
    }
    return nullptr;
}

// Finds the escape goal of the NPC's side or makes it. Search and creation share one lock, so two
// callers cannot both miss it and make two. A goal found here is returned as it stands, with its
// default task and tasks untouched.
int32_t NPCGoalMgr::GetEscapeGoal(const NPCPlayer& npc) {
    ZelAI& ai = *m_pAI;
    std::lock_guard lock(ai.GetNPCMap());
    for (const auto& [id, goal] : ai.GetGoals()) {
        if (goal->m_ucType == NPC_GOAL_ESCAPE && goal->m_ucSide == npc.m_ucTeamID) {
            return id;
        }
    }
    const int32_t id = ai.GetGoals().CreateGoal(npc.m_ucTeamID, NPC_GOAL_ESCAPE, 0, 10000);
    NPCGoal* goal = ai.GetGoals().Find(id);
    if (goal == nullptr) {
        return 0;
    }
    // Flocking is the default here, where CreateEscapeGoal uses NPC_TASK_WAITESCORT, and the tasks
    // are made from the id alone since there is no description.
    goal->m_iDefaultTask = NPC_TASK_FLOCKING;
    ai.GetTasks().AddEscapeTasks(id);
    return id;
}
