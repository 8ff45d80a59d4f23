// The training rule set: counts completions of the current training task, fires triggers,
// notifies partners by calls and hands the NPC on to the next training task or goal.
#include <mutex>

#include "ai/command/CommandAI.h"
#include "ai/command/CommandTrace.h"
#include "ai/frame/GoalList.h"
#include "ai/frame/NPCKinds.h"
#include "ai/frame/NPCMap.h"
#include "ai/frame/TaskArgs.h"
#include "ai/frame/TaskList.h"
#include "ai/frame/ZelAI.h"
#include "core/BBox.h"
#include "core/CAICommands.h"

namespace {

using namespace task_args::training;

float F(int32_t value) {
    return static_cast<float>(value);
}

}  // namespace

bool CommandAI::IsTeamInArea(const NPCPlayer& npc, const BBox& box) {
    NPCMap& map = m_pAI->GetNPCMap();
    std::lock_guard lock(map);
    for (const auto& [id, mate] : map) {
        if (mate->IsLive() && mate->m_ucTeamID == npc.m_ucTeamID && mate->m_iGoal == npc.m_iGoal &&
            mate->m_iTask == npc.m_iTask && !box.Contains(mate->m_vxLoc)) {
            return false;
        }
    }
    return true;
}

void CommandAI::NotifyTrainingPartners(NPCPlayer& npc, const NPCTask& task) {
    NPCMap& map = m_pAI->GetNPCMap();
    std::lock_guard lock(map);
    for (const auto& [id, mate] : map) {
        if (!mate->IsLive() || mate.get() == &npc || mate->m_ucTeamID != npc.m_ucTeamID ||
            mate->m_iGoal != npc.m_iGoal || mate->m_iTask != npc.m_iTask) {
            continue;
        }
        const NPCTask* own = mate->m_taskList.Find(npc.m_iGoal, static_cast<uint32_t>(npc.m_iTask));
        if (own == nullptr || own->m_iPriority >= 9 || Trigger(*own) != Trigger(task)) {
            continue;
        }
        if (QueueCall(id, npc.m_iID, Vertex3(F(Trigger(task)), 0.0f, 0.0f), NPC_CALL_TRAINING1)) {
            COMMAND_TRACE("NotifyTrainingPartners", "called=%d caller=%d type=%d \n", id, npc.m_iID,
                          NPC_CALL_TRAINING1);
        }
    }
}

void CommandAI::CallTrainingPartners(NPCPlayer& npc, const NPCTask& task) {
    NPCMap& map = m_pAI->GetNPCMap();
    std::lock_guard lock(map);
    for (const auto& [id, mate] : map) {
        if (!mate->IsLive() || mate.get() == &npc || mate->m_ucTeamID != npc.m_ucTeamID ||
            mate->m_iGoal != npc.m_iGoal || mate->m_iTask != npc.m_iTask) {
            continue;
        }
        const Vertex3 point(F(Completion(task)), F(npc.m_iGoal), F(task.m_iOrder));
        if (QueueCall(id, npc.m_iID, point, NPC_CALL_TRAINING2)) {
            COMMAND_TRACE("CallTrainingPartners", "called=%d caller=%d type=%d \n", id, npc.m_iID,
                          NPC_CALL_TRAINING2);
        }
    }
}

void CommandAI::UpdateTrainingTasks(NPCPlayer& npc, const CAIMessage* message) {
    if (npc.HasState(NPC_DEAD_STATE)) {
        return;
    }
    ZelAI& ai = *m_pAI;
    NPCMap& map = ai.GetNPCMap();
    std::lock_guard lock(map);
    if (const std::string* name = ai.TaskNames().GetName(npc.m_iTask)) {
        COMMAND_TRACE("UpdateTrainingTasks", "NPC %d has goal %d task %s \n", npc.m_iID,
                      npc.m_iGoal, name->c_str());
    } else {
        COMMAND_TRACE("UpdateTrainingTasks", "NPC %d has no current task for goal %d \n", npc.m_iID,
                      npc.m_iGoal);
    }
    NPCTask* current = nullptr;
    if (npc.m_iTask != 0) {
        current = npc.m_taskList.Find(npc.m_iGoal, static_cast<uint32_t>(npc.m_iTask));
    } else {
        NPCTask* smallest = nullptr;
        int32_t smallestOrder = 32767;
        for (const auto& [key, task] : npc.m_taskList) {
            if (task->m_iOwner != npc.m_iGoal) {
                continue;
            }
            if (task->m_iPriority != 0) {
                current = task.get();
                break;
            }
            if (task->m_iOrder != 0 && task->m_iOrder < smallestOrder) {
                smallestOrder = task->m_iOrder;
                smallest = task.get();
            }
        }
        if (current == nullptr) {
            current = smallest;
        }
    }
    if (current == nullptr) {
        return;
    }
    NPCTask& t = *current;
    if (t.m_iPriority == 0) {
        t.m_iPriority = Trigger(t) != 0 ? 8 : 9;
    }
    if (const std::string* name = ai.TaskNames().GetName(static_cast<int32_t>(t.m_uType))) {
        COMMAND_TRACE("UpdateTrainingTasks", "current task %s objective id=%d priority %d \n",
                      name->c_str(), t.m_iOrder, t.m_iPriority);
    }
    bool completed = false;
    bool notify = false;
    if (message != nullptr) {
        COMMAND_TRACE("UpdateTrainingTasks", "msg=%d completion=%d \n", message->GetType(),
                      Completion(t));
    }
    auto countOne = [&] {
        SetCompleted(t, Completed(t) + 1);
        completed = Completed(t) >= Count(t);
        notify = completed && Notify(t) != 0;
    };
    if (message != nullptr && message->GetType() == Completion(t)) {
        if (message->GetType() == NPC_ARRIVED) {
            const int h = static_cast<int>(npc.m_rHeight);
            const Vertex3 a(F(AreaSlot(t, 0, 0)), F(AreaSlot(t, 0, 1)), F(AreaSlot(t, 0, 2) - h));
            const Vertex3 b(F(AreaSlot(t, 1, 0)), F(AreaSlot(t, 1, 1)), F(AreaSlot(t, 1, 2) + h));
            const BBox box(a, b);
            const uint32_t type = t.m_uType;
            if (type == NPC_TASK_OVERWATCH || type == NPC_TASK_MOVERUN ||
                type == NPC_TASK_MOVECRAWL || type == NPC_TASK_MOVECROUCH) {
                completed = IsTeamInArea(npc, box);
                if (completed) {
                    COMMAND_TRACE("UpdateTrainingTasks", "AllSquadMembersArrived() \n");
                    COMMAND_TRACE("UpdateTrainingTasks", "from %f,%f,%f to %f,%f,%f \n",
                                  static_cast<double>(a.x), static_cast<double>(a.y),
                                  static_cast<double>(a.z), static_cast<double>(b.x),
                                  static_cast<double>(b.y), static_cast<double>(b.z));
                }
            } else {
                completed = box.Contains(npc.m_vxLoc);
            }
            notify = completed && Notify(t) != 0;
        } else {
            countOne();
        }
    } else if (message != nullptr && message->GetType() == NPC_CALL_CMD) {
        const auto& call = static_cast<const CAICallCmd&>(*message);
        COMMAND_TRACE("UpdateTrainingTasks", "NPC_CALL_CMD type=%d \n", call.GetCallType());
        const int x = static_cast<int>(call.GetVertex().x);
        const int y = static_cast<int>(call.GetVertex().y);
        const int z = static_cast<int>(call.GetVertex().z);
        auto fire = [&](int trigger) {
            COMMAND_TRACE("UpdateTrainingTasks", "NPC_CALL_CMD trigger=%d \n", trigger);
            t.m_iPriority = 9;
            SetTrigger(t, 0);
        };
        switch (call.GetCallType()) {
            case NPC_CALL_TRAINING1:
                if (x == Trigger(t)) {
                    COMMAND_TRACE("UpdateTrainingTasks", "NPC_CALL_CMD trigger=%d \n", x);
                    NotifyTrainingPartners(npc, t);
                    t.m_iPriority = 9;
                    SetTrigger(t, 0);
                    return;
                }
                break;
            case NPC_CALL_TRAINING2:
                if (x == Completion(t) && (y == 0 || y == npc.m_iGoal)) {
                    completed = Trigger(t) == 0 && npc.m_spSpeed == NPC_SPEED_STOPPED;
                    if (completed && t.m_uType == NPC_TASK_ORDER && Count(t) != 0 && z != 0) {
                        if (Count(t) == z) {
                            SetCount(t, 0);
                        } else {
                            completed = false;
                        }
                    }
                    COMMAND_TRACE("UpdateTrainingTasks", "NPC_CALL_CMD completed task type=%d \n",
                                  x);
                    COMMAND_TRACE("UpdateTrainingTasks", "NPC_CALL_CMD training objective ID=%d \n",
                                  z);
                    COMMAND_TRACE("UpdateTrainingTasks", "current task MISSION_TRIGGER=%d \n",
                                  Trigger(t));
                    COMMAND_TRACE("UpdateTrainingTasks", "current task MISSION_COMPCOUNT=%d \n",
                                  Count(t));
                }
                if (!completed && z != 0 && Trigger(t) == z) {
                    fire(z);
                    return;
                }
                break;
            case NPC_CALL_KILLED:
                if (x == Completion(t)) {
                    countOne();
                }
                break;
            default:
                break;
        }
    }
    if (notify && t.m_uType != NPC_TASK_ORDER) {
        COMMAND_TRACE("UpdateTrainingTasks", "MISSION PC=%d \n", Notify(t));
        NPCPlayer* partner = map.FindByTargetID(Notify(t));
        if (partner == nullptr) {
            COMMAND_TRACE("UpdateTrainingTasks", "pNotifyNPC==NULL \n");
        } else {
            const Vertex3 point(F(Completion(t)), 0.0f, F(t.m_iOrder));
            if (QueueCall(partner->m_iID, npc.m_iID, point, NPC_CALL_TRAINING2)) {
                COMMAND_TRACE("UpdateTrainingTasks", "called=%d caller=%d type=%d \n",
                              partner->m_iID, npc.m_iID, NPC_CALL_TRAINING2);
            }
            CallTrainingPartners(*partner, t);
        }
    }
    if (!completed) {
        return;
    }
    t.m_iPriority = 0;
    const int32_t next = Linked(t);
    CallTrainingPartners(npc, t);
    if (const std::string* name = ai.TaskNames().GetName(static_cast<int32_t>(t.m_uType))) {
        COMMAND_TRACE("UpdateTrainingTasks", "task %s completed, next id=%d \n", name->c_str(),
                      next);
    }
    if (next != 0) {
        for (const auto& [key, task] : npc.m_taskList) {
            if (task->m_iOwner == npc.m_iGoal && task->m_iOrder == next &&
                task->m_iOrder != t.m_iOrder) {
                task->m_iPriority = Trigger(*task) != 0 ? 8 : 9;
                break;
            }
        }
        return;
    }
    const NPCGoal* goal = ai.GetGoals().Find(npc.m_iGoal);
    if (goal != nullptr && goal->m_iLinkedGoal != 0) {
        ReAssignGoal(npc);
    }
}
