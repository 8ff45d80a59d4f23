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

// Calls carry IDs and counts as float coordinates, and JudgeTrainingCall casts them back to int. A
// float holds whole numbers exactly only up to 16777216; larger ones could come back changed and
// match nothing.
float F(int32_t value) {
    return static_cast<float>(value);
}

}  // namespace

// The group is every live NPC with the same team, goal and task, whatever its squad. The NPC
// itself is in it, and a single member outside the box makes the answer false. If nobody matches,
// the answer is true.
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

// Passes a fired trigger on to teammates at the same goal and task. It compares and sends the
// trigger still stored in the task, so callers must run it before they clear that trigger.
void CommandAI::NotifyTrainingPartners(NPCPlayer& npc, const NPCTask& task) {
    using namespace task_args::training;
    NPCMap& map = m_pAI->GetNPCMap();
    std::lock_guard lock(map);
    for (const auto& [id, mate] : map) {
        if (!mate->IsLive() || mate.get() == &npc || mate->m_ucTeamID != npc.m_ucTeamID ||
            mate->m_iGoal != npc.m_iGoal || mate->m_iTask != npc.m_iTask) {
            continue;
        }
        // Each mate has its own copy of the task, and that copy decides. Priority 9 means the mate
        // is no longer waiting, so it is not called again; this keeps partners from passing one
        // trigger round without end.
        const NPCTask* own = mate->m_taskList.Find(npc.m_iGoal, static_cast<uint32_t>(npc.m_iTask));
        if (own == nullptr || own->m_iPriority >= 9 || Trigger::Get(*own) != Trigger::Get(task)) {
            continue;
        }
        if (QueueCall(id, npc.m_iID, Vertex3(F(Trigger::Get(task)), 0.0f, 0.0f),
                      NPC_CALL_TRAINING1)) {
            COMMAND_TRACE("NotifyTrainingPartners", "called=%d caller=%d type=%d \n", id, npc.m_iID,
                          NPC_CALL_TRAINING1);
        }
    }
}

// Tells teammates at the same goal and task that the task is done. Unlike NotifyTrainingPartners
// it does not look at their triggers; the receiver decides in JudgeTrainingCall whether the call
// concerns it.
void CommandAI::CallTrainingPartners(NPCPlayer& npc, const NPCTask& task) {
    using namespace task_args::training;
    NPCMap& map = m_pAI->GetNPCMap();
    std::lock_guard lock(map);
    for (const auto& [id, mate] : map) {
        if (!mate->IsLive() || mate.get() == &npc || mate->m_ucTeamID != npc.m_ucTeamID ||
            mate->m_iGoal != npc.m_iGoal || mate->m_iTask != npc.m_iTask) {
            continue;
        }
        // x is the completion type, y the goal and z the order of the finished task. For
        // completion 7, goal 3 and order 12 the call carries (7, 3, 12), and the receiver may take
        // the 12 as an objective or as its trigger.
        const Vertex3 point(F(Completion::Get(task)), F(npc.m_iGoal), F(task.m_iOrder));
        if (QueueCall(id, npc.m_iID, point, NPC_CALL_TRAINING2)) {
            COMMAND_TRACE("CallTrainingPartners", "called=%d caller=%d type=%d \n", id, npc.m_iID,
                          NPC_CALL_TRAINING2);
        }
    }
}

namespace {

// What one event did to the current training task.
struct TrainingOutcome {
    // False until an event proves otherwise, so a message that does not concern the task changes
    // nothing.
    bool completed = false;
    // The partner named by the task is to hear of the completion.
    bool notify = false;
    // Counts one completion: complete once the count is reached.
    void CountOne(NPCTask& t);
};

// If m_iTask is set but the list has no such task, the result is null; the search below is only
// for an NPC with no task.
NPCTask* CurrentTrainingTask(NPCPlayer& npc) {
    if (npc.m_iTask != 0) {
        return npc.m_taskList.Find(npc.m_iGoal, static_cast<uint32_t>(npc.m_iTask));
    }
    // No task yet: the goal's task that has a priority, else the one of the smallest order.
    NPCTask* smallest = nullptr;
    // Starts above the orders expected: a task of order 32767 or more is never picked, nor is one
    // of order 0. With orders 0, 3 and 2, all without priority, the task of order 2 is chosen; if
    // the one of order 3 has priority 8, it is returned at once.
    int32_t smallestOrder = 32767;
    for (const auto& [key, task] : npc.m_taskList) {
        if (task->m_iOwner != npc.m_iGoal) {
            continue;
        }
        if (task->m_iPriority != 0) {
            return task.get();
        }
        if (task->m_iOrder != 0 && task->m_iOrder < smallestOrder) {
            smallestOrder = task->m_iOrder;
            smallest = task.get();
        }
    }
    return smallest;
}

// A count of 3 completes on the third event. A count of 0 acts like 1, since the first event
// already gives 1 >= 0.
void TrainingOutcome::CountOne(NPCTask& t) {
    using namespace task_args::training;
    Completed::Set(t, Completed::Get(t) + 1);
    completed = Completed::Get(t) >= Count::Get(t);
    notify = completed && Notify::Get(t) != 0;
}

// Reached when the message type is the one the task waits for. Arrivals are judged by place and
// ignore the count; all other events go through CountOne.
TrainingOutcome JudgeCompletionMessage(CommandAI& command, NPCPlayer& npc, NPCTask& t,
                                       const CAIMessage& message) {
    using namespace task_args::training;
    TrainingOutcome outcome;
    if (message.GetType() != NPC_ARRIVED) {
        outcome.CountOne(t);
        return outcome;
    }
    // An arrival completes the task inside its area; a move of the squad, with the whole squad.
    const int h = static_cast<int>(npc.m_rHeight);
    const Vertex3 a(F(AreaSlot(t, 0, 0)), F(AreaSlot(t, 0, 1)), F(AreaSlot(t, 0, 2) - h));
    const Vertex3 b(F(AreaSlot(t, 1, 0)), F(AreaSlot(t, 1, 1)), F(AreaSlot(t, 1, 2) + h));
    const BBox box(a, b);
    const uint32_t type = t.m_uType;
    if (type == NPC_TASK_OVERWATCH || type == NPC_TASK_MOVERUN || type == NPC_TASK_MOVECRAWL ||
        type == NPC_TASK_MOVECROUCH) {
        outcome.completed = command.IsTeamInArea(npc, box);
        if (outcome.completed) {
            COMMAND_TRACE("UpdateTrainingTasks", "AllSquadMembersArrived() \n");
            COMMAND_TRACE("UpdateTrainingTasks", "from %f,%f,%f to %f,%f,%f \n",
                          static_cast<double>(a.x), static_cast<double>(a.y),
                          static_cast<double>(a.z), static_cast<double>(b.x),
                          static_cast<double>(b.y), static_cast<double>(b.z));
        }
    } else {
        // For other task types only this NPC's own position counts; partners may still be on their
        // way.
        outcome.completed = box.Contains(npc.m_vxLoc);
    }
    outcome.notify = outcome.completed && Notify::Get(t) != 0;
    return outcome;
}

// A partner completed the task: done once the NPC stands with no trigger pending; an order that
// waits on one objective (its count) takes that objective's call alone, and then waits on none.
bool IsPartnerCompletion(const NPCPlayer& npc, NPCTask& t, int objective) {
    using namespace task_args::training;
    bool completed = Trigger::Get(t) == 0 && npc.m_spSpeed == NPC_SPEED_STOPPED;
    // An objective of 0 skips the test of the count. With a count of 5, objective 5 completes the
    // order and sets the count to 0, while objective 3 leaves the order open.
    if (completed && t.m_uType == NPC_TASK_ORDER && Count::Get(t) != 0 && objective != 0) {
        if (Count::Get(t) == objective) {
            Count::Set(t, 0);
        } else {
            completed = false;
        }
    }
    return completed;
}

// Returns false when the call only released a trigger: the task has just become active and the
// caller must stop there. True lets the caller act on the outcome, which may still be "not
// completed".
bool JudgeTrainingCall(CommandAI& command, NPCPlayer& npc, NPCTask& t, const CAICallCmd& call,
                       TrainingOutcome& outcome) {
    using namespace task_args::training;
    COMMAND_TRACE("UpdateTrainingTasks", "NPC_CALL_CMD type=%d \n", call.GetCallType());
    const int x = static_cast<int>(call.GetVertex().x);
    const int y = static_cast<int>(call.GetVertex().y);
    const int z = static_cast<int>(call.GetVertex().z);
    switch (call.GetCallType()) {
        case NPC_CALL_TRAINING1:
            // A partner fired the trigger this task waits on: on with the partners' turn.
            if (x == Trigger::Get(t)) {
                COMMAND_TRACE("UpdateTrainingTasks", "NPC_CALL_CMD trigger=%d \n", x);
                // Must come before the trigger is cleared below, because the partners are chosen
                // by comparing their trigger with this one.
                command.NotifyTrainingPartners(npc, t);
                t.m_iPriority = 9;
                Trigger::Set(t, 0);
                return false;
            }
            break;
        case NPC_CALL_TRAINING2:
            // A y of 0 fits any goal; NotifyTrainingPartner sends it that way because the partner
            // it names may be working on a different goal.
            if (x == Completion::Get(t) && (y == 0 || y == npc.m_iGoal)) {
                outcome.completed = IsPartnerCompletion(npc, t, z);
                COMMAND_TRACE("UpdateTrainingTasks", "NPC_CALL_CMD completed task type=%d \n", x);
                COMMAND_TRACE("UpdateTrainingTasks", "NPC_CALL_CMD training objective ID=%d \n", z);
                COMMAND_TRACE("UpdateTrainingTasks", "current task MISSION_TRIGGER=%d \n",
                              Trigger::Get(t));
                COMMAND_TRACE("UpdateTrainingTasks", "current task MISSION_COMPCOUNT=%d \n",
                              Count::Get(t));
            }
            // The same call can also release a task: if it did not complete this one, the finished
            // task's order in z is tried as the trigger. Partners are not notified from here.
            if (!outcome.completed && z != 0 && Trigger::Get(t) == z) {
                COMMAND_TRACE("UpdateTrainingTasks", "NPC_CALL_CMD trigger=%d \n", z);
                t.m_iPriority = 9;
                Trigger::Set(t, 0);
                return false;
            }
            break;
        case NPC_CALL_KILLED:
            // A matching kill adds one to the count, so a task may need several such calls.
            if (x == Completion::Get(t)) {
                outcome.CountOne(t);
            }
            break;
        default:
            break;
    }
    return true;
}

// Notify holds a target ID, not an NPC ID, hence the lookup. After the named partner is called,
// its own group is called as well, matched by the partner's team, goal and task and not by those
// of the sender.
void NotifyTrainingPartner(CommandAI& command, NPCPlayer& npc, const NPCTask& t) {
    using namespace task_args::training;
    COMMAND_TRACE("UpdateTrainingTasks", "MISSION PC=%d \n", Notify::Get(t));
    NPCPlayer* partner = command.Owner().GetNPCMap().FindByTargetID(Notify::Get(t));
    if (partner == nullptr) {
        COMMAND_TRACE("UpdateTrainingTasks", "pNotifyNPC==NULL \n");
        return;
    }
    const Vertex3 point(F(Completion::Get(t)), 0.0f, F(t.m_iOrder));
    if (command.QueueCall(partner->m_iID, npc.m_iID, point, NPC_CALL_TRAINING2)) {
        COMMAND_TRACE("UpdateTrainingTasks", "called=%d caller=%d type=%d \n", partner->m_iID,
                      npc.m_iID, NPC_CALL_TRAINING2);
    }
    command.CallTrainingPartners(*partner, t);
}

// The task done: its linked training task takes over, else a linked goal.
void FinishTrainingTask(CommandAI& command, NPCPlayer& npc, NPCTask& t) {
    using namespace task_args::training;
    ZelAI& ai = command.Owner();
    // A finished task must lose its priority, since CurrentTrainingTask takes the first task of
    // the goal that has one.
    t.m_iPriority = 0;
    const int32_t next = Linked::Get(t);
    command.CallTrainingPartners(npc, t);
    if (const std::string* name = ai.TaskNames().GetName(static_cast<int32_t>(t.m_uType))) {
        COMMAND_TRACE("UpdateTrainingTasks", "task %s completed, next id=%d \n", name->c_str(),
                      next);
    }
    if (next != 0) {
        for (const auto& [key, task] : npc.m_taskList) {
            // The link names a task by its order within the same goal. A task linked to itself is
            // not started again.
            if (task->m_iOwner == npc.m_iGoal && task->m_iOrder == next &&
                task->m_iOrder != t.m_iOrder) {
                // Priority 8 marks a task that still waits for its trigger, 9 one that is active.
                task->m_iPriority = Trigger::Get(*task) != 0 ? 8 : 9;
                break;
            }
        }
        // A linked task rules out the linked goal, even if no task with that order was found.
        return;
    }
    const NPCGoal* goal = ai.GetGoals().Find(npc.m_iGoal);
    if (goal != nullptr && goal->m_iLinkedGoal != 0) {
        command.ReAssignGoal(npc);
    }
}

}  // namespace

// Picks the current task, judges the message against it, then notifies and hands on. A null
// message only selects the task and gives it a priority. The map's lock is held throughout while
// methods called from here take it again, so it has to stay a recursive lock.
void CommandAI::UpdateTrainingTasks(NPCPlayer& npc, const CAIMessage* message) {
    using namespace task_args::training;
    if (npc.HasState(NPC_DEAD_STATE)) {
        return;
    }
    ZelAI& ai = *m_pAI;
    std::lock_guard lock(ai.GetNPCMap());
    if (const std::string* name = ai.TaskNames().GetName(npc.m_iTask)) {
        COMMAND_TRACE("UpdateTrainingTasks", "NPC %d has goal %d task %s \n", npc.m_iID,
                      npc.m_iGoal, name->c_str());
    } else {
        COMMAND_TRACE("UpdateTrainingTasks", "NPC %d has no current task for goal %d \n", npc.m_iID,
                      npc.m_iGoal);
    }
    NPCTask* current = CurrentTrainingTask(npc);
    if (current == nullptr) {
        return;
    }
    NPCTask& t = *current;
    if (t.m_iPriority == 0) {
        t.m_iPriority = Trigger::Get(t) != 0 ? 8 : 9;
    }
    if (const std::string* name = ai.TaskNames().GetName(static_cast<int32_t>(t.m_uType))) {
        COMMAND_TRACE("UpdateTrainingTasks", "current task %s objective id=%d priority %d \n",
                      name->c_str(), t.m_iOrder, t.m_iPriority);
    }
    TrainingOutcome outcome;
    if (message != nullptr) {
        COMMAND_TRACE("UpdateTrainingTasks", "msg=%d completion=%d \n", message->GetType(),
                      Completion::Get(t));
        // The completion type is tested first, so a task completed by NPC_CALL_CMD itself counts
        // every call and never gets to JudgeTrainingCall.
        if (message->GetType() == Completion::Get(t)) {
            outcome = JudgeCompletionMessage(*this, npc, t, *message);
        } else if (message->GetType() == NPC_CALL_CMD &&
                   !JudgeTrainingCall(*this, npc, t, static_cast<const CAICallCmd&>(*message),
                                      outcome)) {
            return;
        }
    }
    // Comes before FinishTrainingTask, which may move the NPC to another goal. Order tasks do not
    // call the named partner.
    if (outcome.notify && t.m_uType != NPC_TASK_ORDER) {
        NotifyTrainingPartner(*this, npc, t);
    }
    if (outcome.completed) {
        FinishTrainingTask(*this, npc, t);
    }
}
