// An NPC's private copy of its goal's task set, and the orders of its current task: the
// behaviour of the task's kind for ordinary goals, the training orders for training goals.
#include <memory>
#include <mutex>

#include "ai/command/CommandAI.h"
#include "ai/command/CommandTrace.h"
#include "ai/frame/ControlAI.h"
#include "ai/frame/GoalList.h"
#include "ai/frame/NPCKinds.h"
#include "ai/frame/NPCMap.h"
#include "ai/frame/NameTable.h"
#include "ai/frame/TaskArgs.h"
#include "ai/frame/TaskList.h"
#include "ai/frame/ZelAI.h"
#include "core/CAICommands.h"

// Gives an NPC private copies of its goal's tasks and turns its current task into orders.
// InitNPCTasks settles the goal and task and fills the NPC's list; InitOrders then sends training
// goals to InitTrainingOrders and other goals to InitTaskOrders. Both look the task up in that
// private list by goal and task, so the list must have been built for the current goal first, or
// no order is given. Dead NPCs are turned away at each of these steps. The training creators
// called from there act only on tasks of priority 9 or more.
void CommandAI::InitNPCTasks(NPCPlayer& npc, bool descend) {
    if (npc.HasState(NPC_DEAD_STATE)) {
        return;
    }
    ZelAI& ai = *m_pAI;
    std::lock_guard lock(ai.GetNPCMap());
    // Cleared before the goal is looked up, so an NPC whose goal is missing ends with an empty
    // list and later order calls find no task.
    npc.m_taskList.Clear();
    const NPCGoal* goal = ai.GetGoals().Find(npc.m_iGoal);
    if (goal == nullptr) {
        COMMAND_BLOCK_TRACE("InitNPCTasks", "NPC %d could not find goal %d \n\n", npc.m_iID,
                            npc.m_iGoal);
        return;
    }
    // The descent is bounded: a sub-goal list may lead back to a goal met before.
    for (int step = 0; descend && !goal->m_subGoals.empty(); ++step) {
        if (step == NPCGoalMgr::kChainSteps) {
            break;
        }
        // The last sub-goal is taken: with sub-goals 20 and 30 the NPC goes to 30. The id is
        // stored before the lookup, so a missing sub-goal leaves the NPC on that id with no tasks.
        npc.m_iGoal = goal->m_subGoals.back();
        goal = ai.GetGoals().Find(npc.m_iGoal);
        if (goal == nullptr) {
            return;
        }
    }
    COMMAND_BLOCK_TRACE("InitNPCTasks", "NPC=%d current task=%d goal=%d default=%d \n", npc.m_iID,
                        npc.m_iTask, goal->m_iID, goal->m_iDefaultTask);
    // Both paths are dropped here, so a caller that plans a move must do so after this call, not
    // before it.
    npc.ClearRoomPath();
    npc.ClearPath();
    // Only 0 is replaced. A caller can set the task beforehand, as DoAlarmMessage does with
    // NPC_TASK_MOVECOVER, and it survives this call.
    if (npc.m_iTask == 0) {
        npc.m_iTask = goal->m_iDefaultTask;
    }
    for (const auto& [key, task] : ai.GetTasks()) {
        if (task->m_iOwner == goal->m_iID) {
            // A copy, because later code writes to the task, such as the priority lowered in
            // CreateTrainingOrder. Those writes then touch this NPC alone and not others with the
            // same goal.
            auto copy = std::make_unique<NPCTask>(*task);
            npc.m_taskList.Add(copy);
        }
    }
}

// Training goals branch off before the default task is filled in, so a training NPC whose task is
// 0 keeps it for the lookup in InitTrainingOrders.
void CommandAI::InitOrders(NPCPlayer& npc) {
    if (npc.HasState(NPC_DEAD_STATE)) {
        return;
    }
    NPCGoal* goal = m_pAI->GetGoals().Find(npc.m_iGoal);
    if (goal == nullptr) {
        return;
    }
    if (goal->m_ucType == NPC_GOAL_TRAINING) {
        InitTrainingOrders(npc, *goal);
        return;
    }
    COMMAND_TRACE("InitOrders", "NPC %d Team %d Class %d ", npc.m_iID, npc.m_ucTeamID,
                  npc.m_ucClassID);
    if (npc.m_iTask == 0) {
        std::lock_guard lock(m_pAI->GetNPCMap());
        npc.m_iTask = goal->m_iDefaultTask;
    }
    InitTaskOrders(npc, *goal);
}

// Chooses the behaviour by the kind of the task found, not by its priority. A task absent from the
// NPC's list only leaves a trace.
void CommandAI::InitTaskOrders(NPCPlayer& npc, NPCGoal& goal) {
    if (npc.HasState(NPC_DEAD_STATE)) {
        return;
    }
    COMMAND_TRACE("InitTaskOrders", "NPC %d with task %d ", npc.m_iID, npc.m_iTask);
    NPCTask* task = npc.m_taskList.Find(goal.m_iID, static_cast<uint32_t>(npc.m_iTask));
    if (task == nullptr) {
        COMMAND_TRACE("InitTaskOrders", "task not found ");
        return;
    }
    COMMAND_TRACE("InitTaskOrders", "Goal %d type=%d Task %d ", goal.m_iID, goal.m_ucType,
                  npc.m_iTask);
    switch (task->m_uType) {
        case NPC_TASK_MOVECOVER:
        case NPC_TASK_SHOOTCOVER:
        case NPC_TASK_SHOOTMOVE:
        case NPC_TASK_CIRCLESTRAFE:
        case NPC_TASK_MOVESTEALTH:
        case NPC_TASK_HITRUN:
        case NPC_TASK_RUNAWAY:
        case NPC_TASK_FLOCKING:
        case NPC_TASK_OVERWATCH:
        case NPC_TASK_PURSUE:
        case NPC_TASK_AVOID:
        case NPC_TASK_PATROL:
        case NPC_TASK_ESCORT:
        case NPC_TASK_FORMATION:
        case NPC_TASK_RALLY:
        case NPC_TASK_REPAIR:
        case NPC_TASK_SUPPORT:
        case NPC_TASK_CAPTURE:
        case NPC_TASK_RECHARGE:
        case NPC_TASK_RELOAD:
        case NPC_TASK_MOVERUN:
        case NPC_TASK_MOVECRAWL:
        case NPC_TASK_MOVECROUCH:
        case NPC_TASK_BOUNDING:
            m_tactics->CreateMoveCmds(npc, goal, *task);
            break;
        case NPC_TASK_STANDSHOOT:
            m_tactics->CreateShootCmd(npc, goal, *task);
            break;
        case NPC_TASK_WAITESCORT:
            // Waiting is a state and not a command, so nothing is sent here. The test keeps
            // repeated passes from tracing and setting it again; DoRescuedMessage clears it.
            if (!npc.HasState(NPC_WAITING_STATE)) {
                COMMAND_TRACE("InitTaskOrders", "NPC now in NPC_WAITING_STATE ");
                std::lock_guard lock(m_pAI->GetNPCMap());
                npc.m_dwState |= NPC_WAITING_STATE;
            }
            break;
        case NPC_TASK_CHANGETEAM:
            m_tactics->ChangeTeamTask(npc, goal, *task);
            break;
        default:
            COMMAND_TRACE("InitTaskOrders", "task not processed ");
            break;
    }
}

// Handles fewer kinds than InitTaskOrders and treats some differently: NPC_TASK_SHOOTCOVER fires
// at listed targets here, but becomes move commands for an ordinary goal. Kinds not listed are
// ignored without a trace.
void CommandAI::InitTrainingOrders(NPCPlayer& npc, NPCGoal& goal) {
    if (npc.HasState(NPC_DEAD_STATE)) {
        return;
    }
    NPCTask* task = npc.m_taskList.Find(goal.m_iID, static_cast<uint32_t>(npc.m_iTask));
    if (task == nullptr) {
        return;
    }
    COMMAND_TRACE("InitTrainingOrders", "Goal %d Task %d ", goal.m_iID, npc.m_iTask);
    switch (task->m_uType) {
        case NPC_TASK_SHOOTCOVER:
            CreateTrainingShoot(npc, *task);
            break;
        case NPC_TASK_STANDSHOOT:
            m_tactics->CreateShootCmd(npc, goal, *task);
            break;
        case NPC_TASK_MOVESTEALTH:
        case NPC_TASK_OVERWATCH:
        case NPC_TASK_CAPTURE:
        case NPC_TASK_RECHARGE:
        case NPC_TASK_RELOAD:
        case NPC_TASK_MOVERUN:
        case NPC_TASK_MOVECRAWL:
        case NPC_TASK_MOVECROUCH:
            m_tactics->CreateMoveCmds(npc, goal, *task);
            break;
        case NPC_TASK_ORDER:
            CreateTrainingOrder(npc, *task);
            break;
        case NPC_TASK_UNLOAD:
            CreateWeaponCmd(npc, *task);
            break;
        case NPC_TASK_SALUTE:
            CreateSaluteCmd(npc, *task);
            break;
        default:
            break;
    }
}

void CommandAI::CreateSaluteCmd(NPCPlayer& npc, NPCTask& task) {
    if (task.m_iPriority < 9) {
        return;
    }
    COMMAND_TRACE("CreateSaluteCmd", "NPC %d task %s ", npc.m_iID,
                  NameOr(m_pAI->TaskNames().GetName(static_cast<int32_t>(task.m_uType))));
}

// Queues a repair command that names the NPC in both of its id arguments.
void CommandAI::CreateWeaponCmd(NPCPlayer& npc, NPCTask& task) {
    if (task.m_iPriority < 9) {
        return;
    }
    COMMAND_TRACE("CreateWeaponCmd", "NPC %d task %s ", npc.m_iID,
                  NameOr(m_pAI->TaskNames().GetName(static_cast<int32_t>(task.m_uType))));
    auto repair = std::make_unique<CAIRepairCmd>(0, npc.m_iID, npc.m_iID);
    MessageQueue& queue = m_pAI->GetMsgQueue();
    // Orders may be issued again before the queue is emptied, so an equal command already waiting
    // is not added twice.
    if (!queue.IsQueued(*repair)) {
        queue.Push(std::move(repair));
    }
}

void CommandAI::CreateTrainingShoot(NPCPlayer& npc, NPCTask& task) {
    if (task.m_iPriority < 9) {
        return;
    }
    COMMAND_TRACE("CreateTrainingShoot", "NPC %d task %s ", npc.m_iID,
                  NameOr(m_pAI->TaskNames().GetName(static_cast<int32_t>(task.m_uType))));
    NPCMap& map = m_pAI->GetNPCMap();
    NPCPlayer* target = nullptr;
    using namespace task_args::training;
    // Stops at the first target found or the first id of 0, which ends the list. With ids 7, 9, 0
    // and no NPC for 7, it tries 9 and never reads past the 0.
    for (int i = 0; i < kShootTargets && ShootTarget(task, i) != 0 && target == nullptr; ++i) {
        target = map.FindByTargetID(ShootTarget(task, i));
    }
    if (target != nullptr) {
        m_pAI->GetControlAI().DoNPCShootTarget(npc, *target);
    } else {
        std::lock_guard lock(map);
        // With no target to fire at, the full count is entered as completed: a count of 5 gives 5
        // completed.
        Completed::Set(task, Count::Get(task));
    }
}

void CommandAI::CreateTrainingOrder(NPCPlayer& npc, NPCTask& task) {
    ZelAI& ai = *m_pAI;
    NPCMap& map = ai.GetNPCMap();
    COMMAND_TRACE("CreateTrainingOrder", "NPC %d task %s priority=%d ", npc.m_iID,
                  NameOr(ai.TaskNames().GetName(static_cast<int32_t>(task.m_uType))),
                  task.m_iPriority);
    if (npc.m_ucControl == 0 || task.m_iPriority < 9) {
        return;
    }
    {
        std::lock_guard lock(map);
        // Dropping to 8 puts the task under the threshold of 9 tested above, so a later pass
        // returns early and the order goes out once unless the priority is raised again.
        task.m_iPriority = 8;
    }
    for (const int32_t targetId :
         {task_args::training::Notify::Get(task), task_args::training::Ordered::Get(task)}) {
        NPCPlayer* ordered = map.FindByTargetID(targetId);
        if (ordered == nullptr) {
            continue;
        }
        {
            std::lock_guard lock(map);
            for (const auto& [id, mate] : map) {
                // The call goes to each live NPC sharing team, goal and task with the target, the
                // target included if live. The order number travels as the x coordinate: order 3
                // is sent as (3, 0, 0).
                if (mate->IsLive() && mate->m_ucTeamID == ordered->m_ucTeamID &&
                    mate->m_iGoal == ordered->m_iGoal && mate->m_iTask == ordered->m_iTask &&
                    QueueCall(id, npc.m_iID, Vertex3(static_cast<float>(task.m_iOrder), 0.0f, 0.0f),
                              NPC_CALL_TRAINING1)) {
                    COMMAND_TRACE("CreateTrainingOrder", "called=%d caller=%d type=%d ", id,
                                  npc.m_iID, NPC_CALL_TRAINING1);
                }
            }
        }
        const int32_t response = task_args::training::Response::Get(task);
        const std::string* text = ai.DisplayResponses().GetName(response);
        if (text == nullptr) {
            return;
        }
        SaySomething(&npc, ordered, *text, response);
    }
}
