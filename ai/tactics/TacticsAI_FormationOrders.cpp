// The player's formation orders (take up, break, move) and the squad alert that switches a whole
// squad to the formation task together.
#include <memory>
#include <mutex>

#include "ai/command/CommandAI.h"
#include "ai/frame/ControlAI.h"
#include "ai/frame/GoalList.h"
#include "ai/frame/NPCKinds.h"
#include "ai/frame/NPCMap.h"
#include "ai/frame/NPCPlayer.h"
#include "ai/frame/TaskList.h"
#include "ai/frame/ZelAI.h"
#include "ai/tactics/TacticsAI.h"
#include "ai/tactics/TacticsTrace.h"
#include "core/CAICommands.h"

namespace {

constexpr int32_t kFormationsGoalPriority = 10;
constexpr int32_t kFormationTaskPriority = 9;
constexpr int32_t kFormationTaskCapacity = 4;
constexpr int32_t kObjectivesTaskCapacity = 6;
// The used counts of the formations task set: a FORMATION task with the formation number and
// its three slot claims, an OBJECTIVES task with one point. The formation step and the objective
// look-ups refuse tasks whose used count is 0.
constexpr int32_t kFormationTaskUsed = 4;
constexpr int32_t kObjectivesPointUsed = 3;
// "No second corner" in an objective's arguments.
constexpr int32_t kNoCorner = 32767;

// The NPC's own FORMATION task of its goal, made (under the AI lock) when it has none.
NPCTask* OwnFormationTask(NPCMap& map, NPCPlayer& npc) {
    std::lock_guard lock(map);
    if (NPCTask* task = npc.m_taskList.Find(npc.m_iGoal, NPC_TASK_FORMATION)) {
        return task;
    }
    auto copy = std::make_unique<NPCTask>(NPC_TASK_FORMATION, npc.m_iGoal, kFormationTaskUsed,
                                          kFormationTaskCapacity);
    copy->m_iPriority = kFormationTaskPriority;
    copy->m_iOrder = 1;
    npc.m_taskList.Add(copy);
    return npc.m_taskList.Find(npc.m_iGoal, NPC_TASK_FORMATION);
}

}  // namespace

void TacticsAI::ProcessFormationChange(const CAIFormationCmd& command) {
    ZelAI& ai = *m_pAI;
    NPCMap& map = ai.GetNPCMap();
    ControlAI& control = ai.GetControlAI();
    NPCPlayer* npc = map.Find(command.GetNPCID(), true);
    if (npc == nullptr || control.IsMoraleBroken(*npc)) {
        return;
    }
    const int32_t formation = command.GetFormation();

    if (formation == 0) {
        {
            std::lock_guard lock(map);
            const NPCGoal* goal = ai.GetGoals().Find(npc->m_iGoal);
            if (goal == nullptr) {
                return;
            }
            if (goal->m_ucSide == 0 && goal->m_ucType == NPC_GOAL_FORMATIONS) {
                const int32_t goalId = goal->m_iID;
                if (!map.IsGoalShared(goalId)) {
                    for (const auto& [key, task] : npc->m_taskList) {
                        ai.GetTasks().Remove(task->m_iOwner, task->m_uType);
                    }
                    ai.GetGoals().Remove(goalId);
                }
                npc->m_iGoal = npc->m_iOldGoal;
                npc->m_iOldGoal = 0;
            }
            npc->m_iTask = 0;
        }
        m_pCmdAI->InitNPCTasks(*npc, false);
        TACTICS_TRACE("ProcessFormationChange", "NPC %d Team %d Squad %d breaking formation \n",
                      npc->m_iID, npc->m_ucTeamID, npc->m_ucSquadID);
        return;
    }

    const NPCGoal* goal = ai.GetGoals().Find(npc->m_iGoal);
    if (goal == nullptr) {
        return;
    }
    if (goal->m_ucType != NPC_GOAL_FORMATIONS) {
        int32_t goalId = m_pCmdAI->GoalMgr().FindGoalByType(NPC_GOAL_FORMATIONS);
        if (goalId == 0) {
            std::lock_guard lock(map);
            goalId = ai.GetGoals().NextFreeId();
            if (goalId == 0) {
                return;
            }
            auto made = std::make_unique<NPCGoal>();
            made->m_ucSide = 0;
            made->m_ucType = NPC_GOAL_FORMATIONS;
            made->m_iID = goalId;
            made->m_iPriority = kFormationsGoalPriority;
            made->m_iLinkedGoal = 0;
            made->m_iDefaultTask = NPC_TASK_FORMATION;
            ai.GetGoals().Add(std::move(made));
            ai.GetTasks().AddFormationTasks(goalId);
        }
        {
            std::lock_guard lock(map);
            npc->m_iOldGoal = npc->m_iGoal;
            npc->m_iGoal = goalId;
        }
        TACTICS_TRACE("ProcessFormationChange", "NPC %d Team %d Squad %d NEW GOAL %d \n",
                      npc->m_iID, npc->m_ucTeamID, npc->m_ucSquadID, goalId);
        m_pCmdAI->InitNPCTasks(*npc, false);
    }

    NPCTask* own = OwnFormationTask(map, *npc);
    int32_t owner = 0;
    {
        std::lock_guard lock(map);
        own->SetArg(0, formation);
        owner = own->m_iOwner;
        npc->m_iTask = NPC_TASK_FORMATION;
    }
    control.PingNPC(*npc);
    TACTICS_TRACE("ProcessFormationChange", "NPC %d Team %d Squad %d \n", npc->m_iID,
                  npc->m_ucTeamID, npc->m_ucSquadID);

    NPCPlayer* leader = map.Find(GetFormationLeader(*npc), true);
    if (leader == nullptr) {
        return;
    }
    if (leader->m_ucControl == 0 && leader->m_iGoal != owner) {
        std::lock_guard lock(map);
        leader->m_iGoal = owner;
        leader->m_iTask = NPC_TASK_FORMATION;
    }
    NPCTask* led = OwnFormationTask(map, *leader);
    {
        std::lock_guard lock(map);
        led->SetArg(0, formation);
        leader->m_vxDest = leader->m_vxLoc;
    }
    if (leader->m_ucControl == 1) {
        control.PingNPC(*leader);
    } else if (leader->m_ucControl == 0) {
        {
            std::lock_guard lock(map);
            for (int slot = 1; slot <= 3; ++slot) {
                const int32_t holder = led->GetArg(slot);
                if (holder == npc->m_iID || holder == 0) {
                    led->SetArg(slot, npc->m_iID);
                    break;
                }
            }
        }
        control.FormationFollowCallBack(leader->m_iID, npc->m_iID);
    }
    TACTICS_TRACE("ProcessFormationChange", "Leader NPC %d Team %d Squad %d updated \n",
                  leader->m_iID, leader->m_ucTeamID, leader->m_ucSquadID);
}

void TacticsAI::DoHPCvcFormationMove(NPCPlayer& npc, const Vertex3& destination) {
    ZelAI& ai = *m_pAI;
    NPCMap& map = ai.GetNPCMap();
    if (GetFormationLeader(npc) == npc.m_iID) {
        std::lock_guard lock(map);
        NPCTask* task = npc.m_taskList.Find(npc.m_iGoal, NPC_TASK_OBJECTIVES);
        if (task == nullptr) {
            auto copy = std::make_unique<NPCTask>(NPC_TASK_OBJECTIVES, npc.m_iGoal, 0,
                                                  kObjectivesTaskCapacity);
            copy->m_iPriority = 0;
            copy->m_iOrder = 1;
            npc.m_taskList.Add(copy);
            task = npc.m_taskList.Find(npc.m_iGoal, NPC_TASK_OBJECTIVES);
        }
        task->SetArg(0, Trunc(destination.x));
        task->SetArg(1, Trunc(destination.y));
        task->SetArg(2, Trunc(destination.z));
        for (int i = 3; i <= 5; ++i) {
            task->SetArg(i, kNoCorner);
        }
        // A point written counts as in use, so that the objective look-ups take it.
        if (task->m_iUsed < kObjectivesPointUsed) {
            task->m_iUsed = kObjectivesPointUsed;
        }
        TACTICS_TRACE("DoHPCvcFormationMove",
                      "Leader NPC %d Team %d Squad %d objective %d,%d,%d "
                      "\n",
                      npc.m_iID, npc.m_ucTeamID, npc.m_ucSquadID, task->GetArg(0), task->GetArg(1),
                      task->GetArg(2));
    }
    ai.GetControlAI().PingNPC(npc);
}

void TacticsAI::SquadFormationAlert(NPCPlayer& npc) {
    ZelAI& ai = *m_pAI;
    NPCMap& map = ai.GetNPCMap();
    TACTICS_TRACE("SquadFormationAlert", "for team %d squad %d  \n\n", npc.m_ucTeamID,
                  npc.m_ucSquadID);
    std::lock_guard lock(map);
    for (const auto& [id, record] : map) {
        NPCPlayer& mate = *record;
        if (&mate == &npc || !mate.IsLive() || mate.m_ucTeamID != npc.m_ucTeamID ||
            mate.m_ucSquadID != npc.m_ucSquadID || mate.m_iGoal != npc.m_iGoal ||
            mate.m_iTask == npc.m_iTask) {
            continue;
        }
        mate.m_iTask = npc.m_iTask;
        ai.GetControlAI().PingNPC(mate);
    }
}
