// The player's formation orders (take up, break, move) and the squad alert that switches a whole
// squad to the formation task together.
#include <array>
#include <memory>
#include <mutex>

#include "ai/command/CommandAI.h"
#include "ai/frame/ControlAI.h"
#include "ai/frame/GoalList.h"
#include "ai/frame/NPCKinds.h"
#include "ai/frame/NPCMap.h"
#include "ai/frame/NPCPlayer.h"
#include "ai/frame/TaskArgs.h"
#include "ai/frame/TaskList.h"
#include "ai/frame/ZelAI.h"
#include "ai/tactics/SquadMates.h"
#include "ai/tactics/TacticsAI.h"
#include "ai/tactics/TacticsTaskArgs.h"
#include "ai/tactics/TacticsTrace.h"
#include "core/CAICommands.h"

namespace {

// Carries out formation orders by moving NPCs between goals and writing the arguments of their
// tasks. ProcessFormationChange either breaks the formation or has the NPC join the formations
// goal, take the formation number and then bring its leader into line, in that order, since each
// step uses the goal set by the one before. DoHPCvcFormationMove gives a leader its objective, and
// SquadFormationAlert spreads one member's task to mates on the same goal. Goals, tasks and NPC
// fields are written under the NPC map's lock.
constexpr int32_t kFormationsGoalPriority = 10;
constexpr int32_t kFormationTaskPriority = 9;
constexpr int32_t kFormationTaskCapacity = 4;
// Room for two corners of three coordinates each, 2 * 3 = 6; a single point fills the first three
// and leaves the second corner marked as absent.
constexpr int32_t kObjectivesTaskCapacity = 6;
// The used counts of the formations task set: a FORMATION task with the formation number and
// its three slot claims, an OBJECTIVES task with one point. The formation step and the objective
// look-ups refuse tasks whose used count is 0.
constexpr int32_t kFormationTaskUsed = 4;
constexpr int32_t kObjectivesPointUsed = 3;
namespace objectives = task_args::objectives;
namespace formation_args = task_args::formation;

// "No second corner" in an objective's arguments.
constexpr Vertex3 kNoCorner(static_cast<float>(objectives::kNoPoint),
                            static_cast<float>(objectives::kNoPoint),
                            static_cast<float>(objectives::kNoPoint));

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
    // Looked up again rather than returned through copy, so the caller writes to the task that the
    // NPC's list holds.
    return npc.m_taskList.Find(npc.m_iGoal, NPC_TASK_FORMATION);
}

}  // namespace

// An unknown NPC or one with broken morale ignores the order, even an order to break formation.
// Formation number 0 means break.
void TacticsAI::ProcessFormationChange(const CAIFormationCmd& command) {
    ZelAI& ai = *m_pAI;
    NPCMap& map = ai.GetNPCMap();
    NPCPlayer* npc = map.Find(command.GetNPCID(), true);
    if (npc == nullptr || ai.GetControlAI().IsMoraleBroken(*npc)) {
        return;
    }
    const int32_t formation = command.GetFormation();
    if (formation == 0) {
        BreakFormation(*npc);
        return;
    }
    if (!JoinFormationsGoal(*npc)) {
        return;
    }
    const int32_t owner = TakeFormation(*npc, formation);
    if (NPCPlayer* leader = map.Find(GetFormationLeader(*npc), true)) {
        LeadFormation(*leader, *npc, formation, owner);
    }
}

// Undoes JoinFormationsGoal. An NPC on goal 7 that joined goal 12 has m_iOldGoal 7; breaking puts
// 7 back and clears m_iOldGoal. On any other kind of goal only the current task is reset, and with
// no goal found nothing changes.
void TacticsAI::BreakFormation(NPCPlayer& npc) {
    ZelAI& ai = *m_pAI;
    NPCMap& map = ai.GetNPCMap();
    {
        std::lock_guard lock(map);
        const NPCGoal* goal = ai.GetGoals().Find(npc.m_iGoal);
        if (goal == nullptr) {
            return;
        }
        // Side 0 together with this type is how JoinFormationsGoal marks the goals it makes; a
        // formations goal of another side is kept.
        if (goal->m_ucSide == 0 && goal->m_ucType == NPC_GOAL_FORMATIONS) {
            const int32_t goalId = goal->m_iID;
            // Asked while the NPC still holds the goal. A shared goal has to stay for its other
            // members, so only an unshared one is removed along with its tasks.
            if (!map.IsGoalShared(goalId)) {
                for (const auto& [key, task] : npc.m_taskList) {
                    ai.GetTasks().Remove(task->m_iOwner, task->m_uType);
                }
                ai.GetGoals().Remove(goalId);
            }
            npc.m_iGoal = npc.m_iOldGoal;
            npc.m_iOldGoal = 0;
        }
        // Cleared before InitNPCTasks, so the formation task is not carried over into the restored
        // goal.
        npc.m_iTask = 0;
    }
    m_pCmdAI->InitNPCTasks(npc, false);
    TACTICS_TRACE("ProcessFormationChange", "NPC %d Team %d Squad %d breaking formation \n",
                  npc.m_iID, npc.m_ucTeamID, npc.m_ucSquadID);
}

// False means the NPC could not be put on a formations goal: its current goal is unknown, or no
// goal id is free.
bool TacticsAI::JoinFormationsGoal(NPCPlayer& npc) {
    ZelAI& ai = *m_pAI;
    NPCMap& map = ai.GetNPCMap();
    const NPCGoal* goal = ai.GetGoals().Find(npc.m_iGoal);
    if (goal == nullptr) {
        return false;
    }
    // Returning here also protects m_iOldGoal: joining a second time would overwrite it with the
    // formations goal, and breaking would then lead back into the formation.
    if (goal->m_ucType == NPC_GOAL_FORMATIONS) {
        return true;
    }
    // An existing formations goal is reused, so several NPCs can come to share one; BreakFormation
    // allows for that.
    int32_t goalId = m_pCmdAI->GoalMgr().FindGoalByType(NPC_GOAL_FORMATIONS);
    if (goalId == 0) {
        // The id is picked and the goal added under one lock, so no other holder of the lock can
        // take the same id in between.
        std::lock_guard lock(map);
        goalId = ai.GetGoals().NextFreeId();
        if (goalId == 0) {
            return false;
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
        // The old goal must be saved before the new one overwrites it.
        npc.m_iOldGoal = npc.m_iGoal;
        npc.m_iGoal = goalId;
    }
    TACTICS_TRACE("ProcessFormationChange", "NPC %d Team %d Squad %d NEW GOAL %d \n", npc.m_iID,
                  npc.m_ucTeamID, npc.m_ucSquadID, goalId);
    m_pCmdAI->InitNPCTasks(npc, false);
    return true;
}

// Returns the id of the goal that owns the task, which LeadFormation uses to bring the leader onto
// the same goal.
int32_t TacticsAI::TakeFormation(NPCPlayer& npc, int32_t formation) {
    NPCMap& map = m_pAI->GetNPCMap();
    NPCTask* own = OwnFormationTask(map, npc);
    int32_t owner = 0;
    {
        std::lock_guard lock(map);
        formation_args::Formation::Set(*own, formation);
        owner = own->m_iOwner;
        npc.m_iTask = NPC_TASK_FORMATION;
    }
    m_pAI->GetControlAI().PingNPC(npc);
    TACTICS_TRACE("ProcessFormationChange", "NPC %d Team %d Squad %d \n", npc.m_iID, npc.m_ucTeamID,
                  npc.m_ucSquadID);
    return owner;
}

void TacticsAI::LeadFormation(NPCPlayer& leader, const NPCPlayer& npc, int32_t formation,
                              int32_t owner) {
    NPCMap& map = m_pAI->GetNPCMap();
    ControlAI& control = m_pAI->GetControlAI();
    // Only a leader with m_ucControl 0 is moved to the member's goal. This comes before
    // OwnFormationTask, which searches and creates under the leader's current goal.
    if (leader.m_ucControl == 0 && leader.m_iGoal != owner) {
        std::lock_guard lock(map);
        leader.m_iGoal = owner;
        leader.m_iTask = NPC_TASK_FORMATION;
    }
    NPCTask* led = OwnFormationTask(map, leader);
    {
        std::lock_guard lock(map);
        formation_args::Formation::Set(*led, formation);
        // The leader's destination becomes its own position, so an earlier one no longer counts.
        leader.m_vxDest = leader.m_vxLoc;
    }
    if (leader.m_ucControl == 1) {
        control.PingNPC(leader);
    } else if (leader.m_ucControl == 0) {
        {
            std::lock_guard lock(map);
            // The member's claim is entered in the leader's task only when StationFor gives a
            // station; 0 means there is none to claim.
            if (const int station = formation_args::StationFor(*led, npc.m_iID); station != 0) {
                formation_args::SetHolder(*led, station, npc.m_iID);
            }
        }
        control.FormationFollowCallBack(leader.m_iID, npc.m_iID);
    }
    TACTICS_TRACE("ProcessFormationChange", "Leader NPC %d Team %d Squad %d updated \n",
                  leader.m_iID, leader.m_ucTeamID, leader.m_ucSquadID);
}

// Only an NPC that leads its own formation gets the destination as objective; for any other the
// order comes down to a ping.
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
        objectives::SetCorner(*task, 0, destination);
        objectives::SetCorner(*task, 1, kNoCorner);
        // A point written counts as in use, so that the objective look-ups take it.
        if (task->m_iUsed < kObjectivesPointUsed) {
            task->m_iUsed = kObjectivesPointUsed;
        }
        const std::array<int32_t, 3> point = objectives::CornerSlots(*task, 0);
        TACTICS_TRACE("DoHPCvcFormationMove",
                      "Leader NPC %d Team %d Squad %d objective %d,%d,%d "
                      "\n",
                      npc.m_iID, npc.m_ucTeamID, npc.m_ucSquadID, point[0], point[1], point[2]);
    }
    ai.GetControlAI().PingNPC(npc);
}

// One lock spans the whole pass, so other holders of the lock do not see the squad half switched.
// Mates on another goal are left alone, and those already on the task are not pinged again.
void TacticsAI::SquadFormationAlert(NPCPlayer& npc) {
    ZelAI& ai = *m_pAI;
    NPCMap& map = ai.GetNPCMap();
    TACTICS_TRACE("SquadFormationAlert", "for team %d squad %d  \n\n", npc.m_ucTeamID,
                  npc.m_ucSquadID);
    std::lock_guard lock(map);
    ForEachMate(map, npc, MateFilter(), [&](NPCPlayer& mate) {
        if (mate.m_iGoal == npc.m_iGoal && mate.m_iTask != npc.m_iTask) {
            mate.m_iTask = npc.m_iTask;
            ai.GetControlAI().PingNPC(mate);
        }
        return false;
    });
}
