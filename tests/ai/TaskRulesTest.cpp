// The priority rules per message kind: for goal kinds whose rows turn on the message, each named
// kind (and one that no rule names) against the priorities the rows give, with and without a
// known enemy standing in the NPC's room.
#include <gtest/gtest.h>

#include "ai/frame/GoalList.h"
#include "ai/frame/MissionDataList.h"
#include "ai/frame/NPCKinds.h"
#include "ai/frame/TaskList.h"
#include "tests/ai/CommandTestSupport.h"

namespace {

// A message of any kind; the rules read only the kind.
class KindMessage : public CAIMessage {
public:
    // The base class gets 0; the kind is kept here and handed out by GetType, so a number without
    // a message class of its own can be tried as well.
    explicit KindMessage(int32_t kind) : CAIMessage(0), m_kind(kind) {}
    int32_t GetType() const override { return m_kind; }

private:
    int32_t m_kind;
};

using TaskSetBuilder = void (TaskList::*)(int32_t, const MissionData&);
using RuleSet = void (CommandAI::*)(NPCPlayer&, const CAIMessage*);

// Ties a goal type to the method that builds its tasks and to the rules that set their priorities.
// The three have to belong together: with a foreign builder the task that a case asks for may be
// missing from the list.
struct GoalKind {
    int type;
    // Called on the task list with the goal's id, before the NPC takes over its tasks.
    TaskSetBuilder build;
    // Called on the command AI once per case. The message pointer may be null, which stands for an
    // update without a message.
    RuleSet rules;
};

// The types of the two member pointers are the same for all goal kinds, so the compiler does not
// notice a builder paired with the rules of another goal.
constexpr GoalKind kDefend{NPC_GOAL_DEFEND, &TaskList::AddDefendGoal,
                           &CommandAI::UpdateDefendTasks};
constexpr GoalKind kEscape{NPC_GOAL_ESCAPE, &TaskList::AddEscapeGoal,
                           &CommandAI::UpdateEscapeTasks};
constexpr GoalKind kGetItem{NPC_GOAL_GETITEM, &TaskList::AddGetItemGoal,
                            &CommandAI::UpdateGetItemTasks};
constexpr GoalKind kInfiltrate{NPC_GOAL_INFILTRATE, &TaskList::AddInfiltrateGoal,
                               &CommandAI::UpdateInfiltrateTasks};

// A marker, not a priority: RunRules also returns the value from before the call, and that is what
// the result is compared with.
constexpr int32_t kKeeps = -1;  // the task keeps the priority it had
// Makes RunRules pass a null pointer instead of a message of kind 0.
constexpr int kNoMessage = 0;
constexpr int kEscorted = 10;  // a kind without a game message of its own

// One row of the table: the situation the NPC is in, the message that arrives, and the priority
// that one task must have afterwards. Other tasks of the goal may change too but are not looked
// at, so each of them needs a row of its own.
struct RuleCase {
    const char* name;
    GoalKind goal;
    int message;
    // State bits added to those the NPC already has after its tasks are set up.
    uint32_t state;
    bool enemy;  // a seen enemy 20 units away in the NPC's room (so the room is not clear)
    // The task the NPC is busy with when the message arrives; 0 where the row does not turn on it.
    // It may differ from the task whose priority is checked.
    int32_t currentTask;
    int task;
    int32_t expected;
};

// Runs the goal's rule set once for NPC 5 on goal 10 and returns the task's priority before and
// after.
std::pair<int32_t, int32_t> RunRules(const RuleCase& c) {
    // Built anew for each case, so no priority, goal or enemy is carried from one row to the next.
    CommandRun run;
    ZelAI& ai = run.AI();
    MissionData record;
    record.SetWord(0, c.goal.type);
    // The goal gets the id 10, which the task builder, the NPC and the lookup below all have to
    // use as well.
    ai.GetGoals().CreateGoal(50, c.goal.type, 10, 0);
    (ai.GetTasks().*c.goal.build)(10, record);
    NPCPlayer& npc = NpcBuilder(5).At({10, 0, 0}).Goal(10).AddTo(run.Map());
    // Gives the NPC its own task list from the goal's tasks, so it has to run after the builder
    // and before the lookup in that list.
    run.Command().InitNPCTasks(npc, false);
    // Set after the setup call, so that nothing done there can replace the values the row asks
    // for.
    npc.m_iTask = c.currentTask;
    npc.m_dwState |= c.state;
    if (c.enemy) {
        // At x = 30 against the NPC's 10, this gives the distance of 20. The seen flag is what
        // makes the enemy count as known.
        NpcBuilder(6).Team(100).At({30, 0, 0}).AddTo(run.Map()).m_dwState |= NPC_SEEN_STATE;
    }
    NPCTask* task = npc.m_taskList.Find(10, static_cast<uint32_t>(c.task));
    if (task == nullptr) {
        // A row that names a task the goal does not build is a mistake in the table. The exception
        // reports it by name, where reading the priority through a null pointer would crash the
        // run.
        throw std::logic_error(std::string(c.name) + ": the goal has no such task");
    }
    // Read after the setup and just before the rules, so it is the value that a task which keeps
    // its priority must still have.
    const int32_t before = task->m_iPriority;
    // Declared outside the condition so that the message lives until the rules have run; without a
    // message it stays null.
    std::unique_ptr<CAIMessage> message;
    if (c.message != kNoMessage) {
        message = std::make_unique<KindMessage>(c.message);
    }
    (run.Command().*c.goal.rules)(npc, message.get());
    // Reads through the same pointer as before the call, which relies on the rules changing the
    // task in place and leaving it in the list.
    return {before, task->m_iPriority};
}

// Rows that differ in one input show which condition decides. For the cover move under Defend, a
// spotted message with a visible enemy gives 9, without visibility 7 and without an enemy 6.
TEST(TaskRules, EachMessageKindAgainstTheRows) {
    constexpr uint32_t kVis = NPC_VISIBLE_STATE;
    constexpr uint32_t kWait = NPC_WAITING_STATE;
    constexpr uint32_t kEng = NPC_ENGAGED_STATE;
    // Combined states show which condition is weighed first. On arrival under Get an item,
    // shoot-and-cover has 9 when visible and 8 when engaged, and both together give 9; pursuit has
    // 7, 9 and again 7. Visibility therefore wins in both, whether its own value is the higher or
    // the lower one.
    const RuleCase cases[] = {
        // Escape, while waiting for an escort: run, avoid, keep waiting.
        {"escape none runaway", kEscape, kNoMessage, kWait, false, 0, NPC_TASK_RUNAWAY, 7},
        {"escape none avoid", kEscape, kNoMessage, kWait, false, 0, NPC_TASK_AVOID, 7},
        {"escape none wait", kEscape, kNoMessage, kWait, false, 0, NPC_TASK_WAITESCORT, 8},
        {"escape visible runaway", kEscape, NPC_PLAYER_VISIBLE, kWait, false, 0, NPC_TASK_RUNAWAY,
         8},
        {"escape visible avoid", kEscape, NPC_PLAYER_VISIBLE, kWait, false, 0, NPC_TASK_AVOID, 9},
        {"escape visible wait", kEscape, NPC_PLAYER_VISIBLE, kWait, false, 0, NPC_TASK_WAITESCORT,
         8},
        {"escape room runaway", kEscape, NPC_ROOM_CHANGED, kWait, false, 0, NPC_TASK_RUNAWAY, 7},
        {"escape room avoid", kEscape, NPC_ROOM_CHANGED, kWait, false, 0, NPC_TASK_AVOID, 7},
        {"escape room wait", kEscape, NPC_ROOM_CHANGED, kWait, false, 0, NPC_TASK_WAITESCORT, 8},
        {"escape shot runaway", kEscape, NPC_SHOT_AT, kWait, false, 0, NPC_TASK_RUNAWAY, 9},
        {"escape shot avoid", kEscape, NPC_SHOT_AT, kWait, false, 0, NPC_TASK_AVOID, 8},
        {"escape shot wait", kEscape, NPC_SHOT_AT, kWait, false, 0, NPC_TASK_WAITESCORT, 6},
        {"escape spotted runaway", kEscape, NPC_SPOTTED, kWait, false, 0, NPC_TASK_RUNAWAY, 8},
        {"escape spotted avoid", kEscape, NPC_SPOTTED, kWait, false, 0, NPC_TASK_AVOID, 9},
        {"escape spotted wait", kEscape, NPC_SPOTTED, kWait, false, 0, NPC_TASK_WAITESCORT, 6},
        {"escape arrived runaway", kEscape, NPC_ARRIVED, kWait, false, 0, NPC_TASK_RUNAWAY, 7},
        {"escape arrived wait", kEscape, NPC_ARRIVED, kWait, false, 0, NPC_TASK_WAITESCORT, 8},
        {"escape damaged runaway", kEscape, NPC_DAMAGED, kWait, false, 0, NPC_TASK_RUNAWAY, 9},
        {"escape damaged avoid", kEscape, NPC_DAMAGED, kWait, false, 0, NPC_TASK_AVOID, 8},
        {"escape damaged wait", kEscape, NPC_DAMAGED, kWait, false, 0, NPC_TASK_WAITESCORT, 6},
        {"escape escorted runaway", kEscape, kEscorted, kWait, false, 0, NPC_TASK_RUNAWAY, 7},
        {"escape escorted avoid", kEscape, kEscorted, kWait, false, 0, NPC_TASK_AVOID, 9},
        {"escape escorted wait", kEscape, kEscorted, kWait, false, 0, NPC_TASK_WAITESCORT, 6},
        {"escape flocking uncaptured", kEscape, kNoMessage, 0, false, 0, NPC_TASK_FLOCKING, 4},

        // Defend with an enemy known in a room that is not clear.
        {"defend none cover", kDefend, kNoMessage, 0, true, 0, NPC_TASK_MOVECOVER, 7},
        {"defend spotted visible cover", kDefend, NPC_SPOTTED, kVis, true, 0, NPC_TASK_MOVECOVER,
         9},
        {"defend shown visible cover", kDefend, NPC_PLAYER_VISIBLE, kVis, true, 0,
         NPC_TASK_MOVECOVER, 9},
        {"defend spotted hidden cover", kDefend, NPC_SPOTTED, 0, true, 0, NPC_TASK_MOVECOVER, 7},
        {"defend arrived visible cover", kDefend, NPC_ARRIVED, kVis, true, 0, NPC_TASK_MOVECOVER,
         8},
        {"defend shot visible cover", kDefend, NPC_SHOT_AT, kVis, true, 0, NPC_TASK_MOVECOVER, 7},
        {"defend no enemy cover", kDefend, NPC_SPOTTED, kVis, false, 0, NPC_TASK_MOVECOVER, 6},
        {"defend room shootcover", kDefend, NPC_ROOM_CHANGED, kVis, true, 0, NPC_TASK_SHOOTCOVER,
         kKeeps},
        {"defend spotted shootcover", kDefend, NPC_SPOTTED, 0, true, 0, NPC_TASK_SHOOTCOVER, 8},
        {"defend arrived hidden shootcover", kDefend, NPC_ARRIVED, 0, true, 0, NPC_TASK_SHOOTCOVER,
         7},
        {"defend arrived visible shootcover", kDefend, NPC_ARRIVED, kVis, true, 0,
         NPC_TASK_SHOOTCOVER, 9},
        {"defend no enemy shootcover", kDefend, NPC_ROOM_CHANGED, 0, false, 0, NPC_TASK_SHOOTCOVER,
         6},
        {"defend room patrol", kDefend, NPC_ROOM_CHANGED, 0, true, 0, NPC_TASK_PATROL, kKeeps},
        {"defend spotted patrol", kDefend, NPC_SPOTTED, 0, true, 0, NPC_TASK_PATROL, 6},
        {"defend arrived hidden patrol", kDefend, NPC_ARRIVED, 0, true, 0, NPC_TASK_PATROL, 8},
        {"defend arrived visible patrol", kDefend, NPC_ARRIVED, kVis, true, 0, NPC_TASK_PATROL, 6},
        {"defend hidden strafe", kDefend, kNoMessage, 0, true, 0, NPC_TASK_CIRCLESTRAFE, 5},
        {"defend no enemy strafe", kDefend, kNoMessage, 0, false, 0, NPC_TASK_CIRCLESTRAFE, 4},
        {"defend no target pursue", kDefend, kNoMessage, 0, true, 0, NPC_TASK_PURSUE, 7},
        {"defend no enemy pursue", kDefend, kNoMessage, 0, false, 0, NPC_TASK_PURSUE, 5},

        // Get an item with an enemy known: arrival weighs visibility, then engagement.
        {"item arrived visible shootcover", kGetItem, NPC_ARRIVED, kVis, true, 0,
         NPC_TASK_SHOOTCOVER, 9},
        {"item arrived engaged shootcover", kGetItem, NPC_ARRIVED, kEng, true, 0,
         NPC_TASK_SHOOTCOVER, 8},
        {"item arrived visible engaged shootcover", kGetItem, NPC_ARRIVED, kVis | kEng, true, 0,
         NPC_TASK_SHOOTCOVER, 9},
        {"item arrived calm shootcover", kGetItem, NPC_ARRIVED, 0, true, 0, NPC_TASK_SHOOTCOVER, 6},
        {"item spotted shootcover", kGetItem, NPC_SPOTTED, 0, true, 0, NPC_TASK_SHOOTCOVER, 9},
        {"item shot shootcover", kGetItem, NPC_SHOT_AT, 0, true, 0, NPC_TASK_SHOOTCOVER, kKeeps},
        {"item arrived visible pursue", kGetItem, NPC_ARRIVED, kVis, true, 0, NPC_TASK_PURSUE, 7},
        {"item arrived engaged pursue", kGetItem, NPC_ARRIVED, kEng, true, 0, NPC_TASK_PURSUE, 9},
        {"item arrived visible engaged pursue", kGetItem, NPC_ARRIVED, kVis | kEng, true, 0,
         NPC_TASK_PURSUE, 7},
        {"item arrived calm pursue", kGetItem, NPC_ARRIVED, 0, true, 0, NPC_TASK_PURSUE, 8},
        {"item arrived hidden cover", kGetItem, NPC_ARRIVED, 0, true, 0, NPC_TASK_MOVECOVER, 7},
        {"item arrived visible cover", kGetItem, NPC_ARRIVED, kVis, true, 0, NPC_TASK_MOVECOVER, 8},

        // Infiltrate: an arrival while already stealthing lowers the stealth move.
        {"infiltrate arrived stealthing", kInfiltrate, NPC_ARRIVED, 0, false, NPC_TASK_MOVESTEALTH,
         NPC_TASK_MOVESTEALTH, 6},
        {"infiltrate arrived elsewhere", kInfiltrate, NPC_ARRIVED, 0, false, NPC_TASK_BOUNDING,
         NPC_TASK_MOVESTEALTH, 8},
        {"infiltrate spotted stealthing", kInfiltrate, NPC_SPOTTED, 0, false, NPC_TASK_MOVESTEALTH,
         NPC_TASK_MOVESTEALTH, 8},
        {"infiltrate seen stealthing", kInfiltrate, NPC_SPOTTED, NPC_SEEN_STATE, false,
         NPC_TASK_MOVESTEALTH, NPC_TASK_MOVESTEALTH, 6},
    };
    // A priority that differs is reported and the loop goes on, so one run lists all the wrong
    // rows. An exception from RunRules ends the test at that row.
    for (const RuleCase& c : cases) {
        const auto [before, after] = RunRules(c);
        // For a row marked kKeeps the wanted value is the one from before the call; otherwise it
        // is the number in the row. The name is added because the line is the same for all rows.
        EXPECT_EQ(after, c.expected == kKeeps ? before : c.expected) << c.name;
    }
}

}  // namespace
