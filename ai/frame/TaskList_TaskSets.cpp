// The fixed task set of every goal kind: which tasks a goal offers, with their starting priority,
// tie-break order and arguments. A builder offers its tasks in order; the list keeps the first
// task of each kind, so a later task of a kind already present changes nothing.
//
// Every OBJECTIVES head keeps the goal's place in the same layout: arguments 0-5 the area's
// corners, 8-15 the room list, 16 the linked objective, 17 the priority, 18 the current room and
// 19 the goal id, so that every reader finds the room list at argument 8.
#include <cstdint>
#include <memory>

#include "ai/frame/MissionDataList.h"
#include "ai/frame/NPCKinds.h"
#include "ai/frame/TaskArgs.h"
#include "ai/frame/TaskList.h"

namespace {

// Standard task: kind, used, capacity, priority, order.
struct TaskRow {
    int type;
    // The NPCTask constructor caps this at capacity. A row such as {NPC_TASK_SEARCH, 0, 20, 0, 1}
    // makes twenty zeroed arguments of which none counts as used.
    int32_t used;
    int32_t capacity;
    int32_t priority;
    int32_t order;
};

// A range that runs past the task's capacity does no harm, since GetArg reads 0 there.
bool AnyNonZero(const NPCTask& task, int first, int count) {
    for (int i = first; i < first + count; ++i) {
        if (task.GetArg(i) != 0) {
            return true;
        }
    }
    return false;
}

}  // namespace

NPCTask* TaskList::Make(uint32_t type, int32_t owner, int32_t used, int32_t capacity,
                        int32_t priority, int32_t order) {
    auto task = std::make_unique<NPCTask>(type, owner, used, capacity);
    task->m_iPriority = priority;
    task->m_iOrder = order;
    // Taken before Add moves the unique_ptr into the map. The task object itself stays where it
    // is, so the pointer remains valid for callers that fill in arguments afterwards.
    NPCTask* made = task.get();
    return Add(task) ? made : nullptr;
}

void TaskList::AddObjectivesHead(int32_t owner, const MissionData& record, int32_t order,
                                 bool countTriples) {
    using namespace task_args::objectives;
    auto task = std::make_unique<NPCTask>(NPC_TASK_OBJECTIVES, owner, 0, 20);
    // Corner words sit one higher in the record than in the task: word 1 goes to argument 0. From
    // the room list on, in the next loop, word and argument numbers are equal.
    for (int k = 0; k < kCornerSlots; ++k) {
        task->SetArg(k, record.GetWord(k + 1));
    }
    for (int k = kFirstRoom; k <= kGoal; ++k) {
        task->SetArg(k, record.GetWord(k));
    }
    if (countTriples) {
        int32_t used = 0;
        // Five triples are tested, so the sum is at most 15. With only arguments 0 and 8 non-zero,
        // the triples 0-2 and 6-8 count and used becomes 6.
        for (int first = 0; first <= 12; first += 3) {
            used += AnyNonZero(*task, first, 3) ? 3 : 0;
        }
        task->m_iUsed = used > 0 && used <= task->GetCapacity() ? used : 0;
    } else {
        // Gives 0, 3 or 6, whatever the room list holds. A corner whose three values are all 0
        // counts as absent.
        task->m_iUsed = (AnyNonZero(*task, 0, 3) ? 3 : 0) + (AnyNonZero(*task, 3, 3) ? 3 : 0);
    }
    task->m_iOrder = order;
    // The result is ignored: if the owner already has an objectives task, that one stays and this
    // head is freed on return. Priority is not set here and remains 0.
    Add(task);
}

void TaskList::AddTargetsHead(int32_t owner, const MissionData& record, int32_t capacity,
                              int32_t order, bool countUsed) {
    auto task = std::make_unique<NPCTask>(NPC_TASK_TARGETS, owner, 0, capacity);
    int32_t used = 0;
    for (int k = 0; k < task_args::targets::kCount; ++k) {
        task->SetArg(k, record.GetWord(k + 1));
        // Counts non-zero words wherever they stand, so used is not the index after the last
        // target: words 5, 0, 7 give used 2 although the 7 is in argument 2.
        used += record.GetWord(k + 1) != 0 ? 1 : 0;
    }
    // With countUsed false the arguments are still filled in, but the task reports none in use.
    task->m_iUsed = countUsed ? used : 0;
    task->m_iOrder = order;
    Add(task);
}

// ---- Standard tasks ----

// Offers each row of the list in order.
#define TASK_ROWS(...)                                                     \
    for (const TaskRow& row : std::initializer_list<TaskRow>{__VA_ARGS__}) \
    Make(static_cast<uint32_t>(row.type), owner, row.used, row.capacity, row.priority, row.order)

// The formation task is made outside the rows because its kind argument has to be set on the new
// object. Make answers null when the owner already has a formation task, and that task then keeps
// its kind.
void TaskList::AddDefendTasks(int32_t owner) {
    // TASK_ROWS expands to a loop whose body is a Make call using the name owner, so it works only
    // in a function with a variable of that name.
    TASK_ROWS({NPC_TASK_PATROL, 0, 20, 8, 1}, {NPC_TASK_CIRCLESTRAFE, 1, 1, 5, 1},
              {NPC_TASK_PURSUE, 1, 1, 7, 4}, {NPC_TASK_MOVECOVER, 0, 0, 7, 3},
              {NPC_TASK_SHOOTCOVER, 0, 0, 7, 2});
    if (NPCTask* formation = Make(NPC_TASK_FORMATION, owner, 4, 4, 4, 1)) {
        task_args::formation::Kind::Set(*formation, 5);
    }
    AddSupportTasks(owner);
}

// Offers the same formation task as the defend set, kind 5 at priority 4, but the shared kinds are
// ranked differently: SHOOTCOVER has priority 8 here and 7 there.
void TaskList::AddAttackTasks(int32_t owner) {
    TASK_ROWS({NPC_TASK_SHOOTCOVER, 0, 0, 8, 1}, {NPC_TASK_CIRCLESTRAFE, 1, 1, 6, 1},
              {NPC_TASK_OVERWATCH, 0, 0, 7, 2}, {NPC_TASK_BOUNDING, 0, 0, 6, 1},
              {NPC_TASK_PURSUE, 1, 1, 7, 2}, {NPC_TASK_MOVECROUCH, 20, 20, 5, 1},
              {NPC_TASK_MOVECRAWL, 20, 20, 5, 1}, {NPC_TASK_MOVERUN, 20, 20, 5, 1});
    if (NPCTask* formation = Make(NPC_TASK_FORMATION, owner, 4, 4, 4, 1)) {
        task_args::formation::Kind::Set(*formation, 5);
    }
    AddSupportTasks(owner);
}

// Also the tail of the capture and get-item goals, which offer their own tasks first. A row here
// whose kind they have already added is refused by the list.
void TaskList::AddSeekTasks(int32_t owner) {
    TASK_ROWS({NPC_TASK_OVERWATCH, 0, 0, 8, 2}, {NPC_TASK_BOUNDING, 0, 0, 6, 1},
              {NPC_TASK_MOVECOVER, 0, 0, 7, 1}, {NPC_TASK_PURSUE, 1, 1, 7, 2},
              {NPC_TASK_SHOOTCOVER, 0, 0, 6, 1}, {NPC_TASK_MOVECROUCH, 20, 20, 5, 1},
              {NPC_TASK_MOVECRAWL, 20, 20, 5, 1}, {NPC_TASK_CIRCLESTRAFE, 1, 1, 5, 2});
    AddSupportTasks(owner);
}

void TaskList::AddInfiltrateTasks(int32_t owner) {
    TASK_ROWS({NPC_TASK_MOVESTEALTH, 0, 0, 7, 1}, {NPC_TASK_OVERWATCH, 0, 0, 7, 2},
              {NPC_TASK_BOUNDING, 0, 0, 6, 1}, {NPC_TASK_SHOOTCOVER, 0, 0, 8, 1},
              {NPC_TASK_MOVECOVER, 0, 0, 6, 2}, {NPC_TASK_MOVECROUCH, 20, 20, 5, 1},
              {NPC_TASK_MOVECRAWL, 20, 20, 5, 1}, {NPC_TASK_MOVERUN, 20, 20, 5, 1});
    AddSupportTasks(owner);
}

// Does not call AddSupportTasks. It lists RELOAD and RECHARGE itself, with the same values as
// there, so an escort goal gets no rally, repair or support task. The delay and escape sets do the
// same.
void TaskList::AddEscortTasks(int32_t owner) {
    TASK_ROWS({NPC_TASK_ESCORT, 1, 1, 9, 1}, {NPC_TASK_SHOOTMOVE, 0, 0, 8, 1},
              {NPC_TASK_SHOOTCOVER, 0, 0, 8, 1}, {NPC_TASK_SEARCH, 0, 20, 0, 1},
              {NPC_TASK_RELOAD, 6, 6, 6, 3}, {NPC_TASK_RECHARGE, 6, 6, 6, 4});
}

void TaskList::AddDelayTasks(int32_t owner) {
    TASK_ROWS({NPC_TASK_SHOOTCOVER, 0, 0, 8, 2}, {NPC_TASK_AMBUSH, 0, 0, 7, 1},
              {NPC_TASK_HITRUN, 1, 1, 8, 1}, {NPC_TASK_RELOAD, 6, 6, 6, 3},
              {NPC_TASK_RECHARGE, 6, 6, 6, 4});
}

// SEARCH enters with priority 0, the lowest in this set, and with room for twenty arguments that
// start at 0.
void TaskList::AddDestroyTasks(int32_t owner) {
    TASK_ROWS({NPC_TASK_OVERWATCH, 0, 0, 8, 2}, {NPC_TASK_BOUNDING, 0, 0, 6, 1},
              {NPC_TASK_MOVECOVER, 0, 0, 6, 2}, {NPC_TASK_STANDSHOOT, 2, 2, 5, 4},
              {NPC_TASK_SHOOTCOVER, 0, 0, 7, 1}, {NPC_TASK_USE, 0, 0, 4, 1},
              {NPC_TASK_PICKUP, 0, 0, 4, 2}, {NPC_TASK_SEARCH, 0, 20, 0, 1});
    AddSupportTasks(owner);
}

void TaskList::AddEscapeTasks(int32_t owner) {
    TASK_ROWS({NPC_TASK_WAITESCORT, 0, 0, 8, 1}, {NPC_TASK_AVOID, 0, 0, 7, 1},
              {NPC_TASK_RUNAWAY, 0, 0, 7, 1}, {NPC_TASK_MOVECROUCH, 20, 20, 5, 1},
              {NPC_TASK_MOVECRAWL, 20, 20, 5, 1}, {NPC_TASK_MOVERUN, 20, 20, 5, 1},
              {NPC_TASK_FLOCKING, 1, 1, 4, 2}, {NPC_TASK_RELOAD, 6, 6, 6, 3},
              {NPC_TASK_RECHARGE, 6, 6, 6, 4});
}

void TaskList::AddSelfPreserveTasks(int32_t owner) {
    TASK_ROWS({NPC_TASK_RUNAWAY, 0, 0, 7, 2}, {NPC_TASK_AVOID, 0, 0, 7, 1},
              {NPC_TASK_MOVECROUCH, 20, 20, 5, 1}, {NPC_TASK_MOVECRAWL, 20, 20, 5, 1},
              {NPC_TASK_MOVERUN, 20, 20, 5, 1}, {NPC_TASK_MOVECOVER, 0, 0, 7, 1},
              {NPC_TASK_SHOOTCOVER, 0, 0, 6, 3});
    AddSupportTasks(owner);
}

// The formation kind is 6 here, where the defend and attack sets use 5.
void TaskList::AddEnterAreaTasks(int32_t owner) {
    TASK_ROWS({NPC_TASK_OVERWATCH, 0, 0, 8, 2}, {NPC_TASK_BOUNDING, 0, 0, 6, 1},
              {NPC_TASK_CIRCLESTRAFE, 1, 1, 5, 2}, {NPC_TASK_MOVECOVER, 0, 0, 6, 1},
              {NPC_TASK_SHOOTCOVER, 0, 0, 8, 1}, {NPC_TASK_MOVECROUCH, 20, 20, 5, 1},
              {NPC_TASK_MOVECRAWL, 20, 20, 5, 1}, {NPC_TASK_MOVERUN, 20, 20, 5, 1});
    if (NPCTask* formation = Make(NPC_TASK_FORMATION, owner, 4, 4, 4, 1)) {
        task_args::formation::Kind::Set(*formation, 6);
    }
    AddSupportTasks(owner);
}

// Shared tail of several sets. It runs last, so a set that wants other values for one of these
// kinds must offer its own row before the call.
void TaskList::AddSupportTasks(int32_t owner) {
    TASK_ROWS({NPC_TASK_RALLY, 6, 6, 7, 2}, {NPC_TASK_REPAIR, 6, 6, 7, 3},
              {NPC_TASK_SUPPORT, 6, 6, 6, 5}, {NPC_TASK_RELOAD, 6, 6, 6, 3},
              {NPC_TASK_RECHARGE, 6, 6, 6, 4});
}

// Here the formation task starts at priority 7, against 4 in the goal sets that include one. If
// the owner already has a formation task, that one keeps its priority and kind.
void TaskList::AddFormationTasks(int32_t owner) {
    if (NPCTask* formation = Make(NPC_TASK_FORMATION, owner, 4, 4, 7, 1)) {
        task_args::formation::Kind::Set(*formation, 6);
    }
    TASK_ROWS({NPC_TASK_OVERWATCH, 0, 0, 7, 2}, {NPC_TASK_SHOOTCOVER, 0, 0, 7, 3});
    // Only a newly made objectives task has its point cleared and its current room set to 1. One
    // that the owner already had is left as it is, so adding a formation does not wipe a goal's
    // place.
    if (NPCTask* objectives = Make(NPC_TASK_OBJECTIVES, owner, 3, 20, 0, 1)) {
        task_args::objectives::ClearPoint(*objectives);
        task_args::objectives::SetCurrentRoom(*objectives, 1);
    }
}

#undef TASK_ROWS

// ---- Builders with a head ----

void TaskList::AddDefendGoal(int32_t owner, const MissionData& record) {
    // The head goes in before the standard tasks. With countTriples false, used reflects the two
    // corners only and not the rooms.
    AddObjectivesHead(owner, record, 0, false);
    AddDefendTasks(owner);
}

void TaskList::AddAttackGoal(int32_t owner, const MissionData& record) {
    AddObjectivesHead(owner, record, 0, false);
    AddAttackTasks(owner);
}

void TaskList::AddEnterAreaGoal(int32_t owner, const MissionData& record) {
    AddObjectivesHead(owner, record, 1, false);
    AddEnterAreaTasks(owner);
}

void TaskList::AddInfiltrateGoal(int32_t owner, const MissionData& record) {
    // Here the triples are counted, so a goal given by rooms alone can still have a used count
    // above 0.
    AddObjectivesHead(owner, record, 1, true);
    AddInfiltrateTasks(owner);
}

void TaskList::AddDelayGoal(int32_t owner, const MissionData& record) {
    AddObjectivesHead(owner, record, 1, true);
    AddDelayTasks(owner);
}

void TaskList::AddEscapeGoal(int32_t owner, const MissionData& record) {
    AddObjectivesHead(owner, record, 1, true);
    AddEscapeTasks(owner);
}

void TaskList::AddSelfPreserveGoal(int32_t owner, const MissionData& record) {
    AddObjectivesHead(owner, record, 1, true);
    AddSelfPreserveTasks(owner);
}

void TaskList::AddSeekGoal(int32_t owner, const MissionData& record) {
    // The seek head counts the non-zero arguments among 0-15; argument 15 is never written.
    AddTargetsHead(owner, record, 20, 1, true);
    AddSeekTasks(owner);
}

void TaskList::AddCaptureGoal(int32_t owner, const MissionData& record) {
    AddTargetsHead(owner, record, 20, 1, true);
    Make(NPC_TASK_CAPTURE, owner, 2, 2, 8, 1);
    // Offered before the seek set, which has a SHOOTCOVER row of its own. That later row is
    // refused, so a change to the capture goal's value belongs here.
    Make(NPC_TASK_SHOOTCOVER, owner, 0, 0, 6, 1);
    AddSeekTasks(owner);
}

void TaskList::AddGetItemGoal(int32_t owner, const MissionData& record) {
    // The record's words are copied, but used stays 0, unlike in the other goals with a targets
    // head.
    AddTargetsHead(owner, record, 20, 1, false);
    Make(NPC_TASK_PICKUP, owner, 3, 3, 8, 1);
    AddSeekTasks(owner);
}

void TaskList::AddDestroyGoal(int32_t owner, const MissionData& record) {
    AddTargetsHead(owner, record, 20, 1, true);
    AddDestroyTasks(owner);
}

void TaskList::AddEscortGoal(int32_t owner, const MissionData& record) {
    // Capacity is 19 here instead of 20, so argument 19 does not exist and reads as 0.
    AddTargetsHead(owner, record, 19, 0, true);
    AddEscortTasks(owner);
}

void TaskList::AddBetrayalTasks(int32_t owner, const MissionData& record) {
    // Null when the owner already has a change-team task. The words of this record are then
    // ignored.
    if (NPCTask* change = Make(NPC_TASK_CHANGETEAM, owner, 2, 2, 4, 1)) {
        task_args::change_team::Set(*change, record.GetWord(1), record.GetWord(2));
    }
}

void TaskList::AddStartAreaTask(int32_t owner, const MissionData& record) {
    AddObjectivesHead(owner, record, 0, true);
}

void TaskList::AddTrainingTask(const MissionData& record) {
    const int type = record.GetWord(0);
    // The owner comes from the record itself, not from the caller. The copy below also stores it
    // as argument 19.
    const int32_t owner = record.GetWord(19);
    auto task = std::make_unique<NPCTask>(static_cast<uint32_t>(type), owner, 20, 20);
    for (int k = 0; k < 20; ++k) {
        // Copied without the shift that the goal heads use: argument 0 holds the task kind from
        // word 0.
        task->SetArg(k, record.GetWord(k));
    }
    // These five are the kinds of AddSupportTasks, which start there with six zero arguments. The
    // first six are zeroed here too, while arguments 6-19 keep the record's words.
    if (type == NPC_TASK_RELOAD || type == NPC_TASK_RECHARGE || type == NPC_TASK_REPAIR ||
        type == NPC_TASK_RALLY || type == NPC_TASK_SUPPORT) {
        for (int k = 0; k < 6; ++k) {
            task->SetArg(k, 0);
        }
    }
    task->m_iOrder = record.m_ucObjectiveID;
    NPCTask* made = task.get();
    if (Add(task)) {
        if (type == NPC_TASK_STANDSHOOT) {
            task_args::stand_shoot::Set(*made, record.GetWord(1), record.GetWord(14));
        }
    }
    // A capture or escort task gets a targets task as well when its owner has none. This runs even
    // if the task above was refused as a duplicate.
    if ((type == NPC_TASK_CAPTURE || type == NPC_TASK_ESCORT) &&
        Find(owner, NPC_TASK_TARGETS) == nullptr) {
        auto targets = std::make_unique<NPCTask>(NPC_TASK_TARGETS, owner, 20, 20);
        int32_t used = 0;
        // Stops at the first zero word, unlike AddTargetsHead: words 1-4 of 7, 8, 0, 9 give
        // arguments 7 and 8 and used 2, and the 9 is not copied.
        for (int k = 0; k <= 18 && record.GetWord(k + 1) != 0; ++k) {
            targets->SetArg(k, record.GetWord(k + 1));
            ++used;
        }
        targets->m_iUsed = used;
        Add(targets);
    }
}

void TaskList::AddActivateTask(int32_t owner, const MissionData& record) {
    if (NPCTask* task = Make(NPC_TASK_ACTIVATE, owner, 0, 20, 7, 1)) {
        for (int k = 0; k <= 18; ++k) {
            // Words 1-19 go to arguments 0-18. Argument 19 stays 0, and so does the used count
            // given to Make.
            task->SetArg(k, record.GetWord(k + 1));
        }
    }
}

void TaskList::AddDefaultTask() {
    // Owner 99 gives this task a key of its own beside those of other owners. A repeated call
    // changes nothing while it is present.
    Make(NPC_TASK_DUMMY, 99, 0, 0, 9, 1);
}
