// The task set of every goal kind, the goal registry's makers, goal chains and the goal manager.
#include <gtest/gtest.h>

#include <sstream>
#include <tuple>

#include "ai/frame/GoalList.h"
#include "ai/frame/MissionDataList.h"
#include "ai/frame/NPCKinds.h"
#include "ai/frame/TaskList.h"
#include "tests/ai/CommandTestSupport.h"

namespace {

// (type, used, capacity, priority, order) of every task of goal 10, in key order.
using Row = std::tuple<uint32_t, int32_t, int32_t, int32_t, int32_t>;

// Picks the tasks of one owner and keeps the list's own order. The save and load test compares
// these rows as they are, so a reordered list fails there, while the builder test passes them
// through Sorted.
std::vector<Row> RowsOf(const TaskList& list, int32_t owner) {
    std::vector<Row> rows;
    for (const auto& [key, task] : list) {
        if (task->m_iOwner == owner) {
            rows.emplace_back(task->m_uType, task->m_iUsed, task->GetCapacity(), task->m_iPriority,
                              task->m_iOrder);
        }
    }
    return rows;
}

// Sorting both sides makes a comparison ignore order but not number: a task that is missing, extra
// or doubled still fails.
std::vector<Row> Sorted(std::vector<Row> rows) {
    std::sort(rows.begin(), rows.end());
    return rows;
}

TEST(TaskSets, BuildersMatchTheirTables) {
    // One record serves all cases: words 1 and 2 hold 7 and 9. The used column of the head task
    // shows what the builders make of them: 3 for defend and delay, 2 for capture and escort, 0
    // for get item.
    MissionData record;
    record.SetWord(1, 7);
    record.SetWord(2, 9);
    struct Case {
        const char* name;
        void (TaskList::*build)(int32_t, const MissionData&);
        std::vector<Row> rows;
    };
    const Case cases[] = {
        {"defend",
         &TaskList::AddDefendGoal,
         {{NPC_TASK_OBJECTIVES, 3, 20, 0, 0},
          {NPC_TASK_PATROL, 0, 20, 8, 1},
          {NPC_TASK_CIRCLESTRAFE, 1, 1, 5, 1},
          {NPC_TASK_PURSUE, 1, 1, 7, 4},
          {NPC_TASK_MOVECOVER, 0, 0, 7, 3},
          {NPC_TASK_SHOOTCOVER, 0, 0, 7, 2},
          {NPC_TASK_FORMATION, 4, 4, 4, 1},
          {NPC_TASK_RALLY, 6, 6, 7, 2},
          {NPC_TASK_REPAIR, 6, 6, 7, 3},
          {NPC_TASK_SUPPORT, 6, 6, 6, 5},
          {NPC_TASK_RELOAD, 6, 6, 6, 3},
          {NPC_TASK_RECHARGE, 6, 6, 6, 4}}},
        {"capture",
         &TaskList::AddCaptureGoal,
         {{NPC_TASK_TARGETS, 2, 20, 0, 1},
          {NPC_TASK_CAPTURE, 2, 2, 8, 1},
          {NPC_TASK_SHOOTCOVER, 0, 0, 6, 1},
          {NPC_TASK_OVERWATCH, 0, 0, 8, 2},
          {NPC_TASK_BOUNDING, 0, 0, 6, 1},
          {NPC_TASK_MOVECOVER, 0, 0, 7, 1},
          {NPC_TASK_PURSUE, 1, 1, 7, 2},
          {NPC_TASK_MOVECROUCH, 20, 20, 5, 1},
          {NPC_TASK_MOVECRAWL, 20, 20, 5, 1},
          {NPC_TASK_CIRCLESTRAFE, 1, 1, 5, 2},
          {NPC_TASK_RALLY, 6, 6, 7, 2},
          {NPC_TASK_REPAIR, 6, 6, 7, 3},
          {NPC_TASK_SUPPORT, 6, 6, 6, 5},
          {NPC_TASK_RELOAD, 6, 6, 6, 3},
          {NPC_TASK_RECHARGE, 6, 6, 6, 4}}},
        {"get item",
         &TaskList::AddGetItemGoal,
         {{NPC_TASK_TARGETS, 0, 20, 0, 1},
          {NPC_TASK_PICKUP, 3, 3, 8, 1},
          {NPC_TASK_OVERWATCH, 0, 0, 8, 2},
          {NPC_TASK_BOUNDING, 0, 0, 6, 1},
          {NPC_TASK_MOVECOVER, 0, 0, 7, 1},
          {NPC_TASK_PURSUE, 1, 1, 7, 2},
          {NPC_TASK_SHOOTCOVER, 0, 0, 6, 1},
          {NPC_TASK_MOVECROUCH, 20, 20, 5, 1},
          {NPC_TASK_MOVECRAWL, 20, 20, 5, 1},
          {NPC_TASK_CIRCLESTRAFE, 1, 1, 5, 2},
          {NPC_TASK_RALLY, 6, 6, 7, 2},
          {NPC_TASK_REPAIR, 6, 6, 7, 3},
          {NPC_TASK_SUPPORT, 6, 6, 6, 5},
          {NPC_TASK_RELOAD, 6, 6, 6, 3},
          {NPC_TASK_RECHARGE, 6, 6, 6, 4}}},
        {"escort",
         &TaskList::AddEscortGoal,
         {{NPC_TASK_TARGETS, 2, 19, 0, 0},
          {NPC_TASK_ESCORT, 1, 1, 9, 1},
          {NPC_TASK_SHOOTMOVE, 0, 0, 8, 1},
          {NPC_TASK_SHOOTCOVER, 0, 0, 8, 1},
          {NPC_TASK_SEARCH, 0, 20, 0, 1},
          {NPC_TASK_RELOAD, 6, 6, 6, 3},
          {NPC_TASK_RECHARGE, 6, 6, 6, 4}}},
        {"delay",
         &TaskList::AddDelayGoal,
         {{NPC_TASK_OBJECTIVES, 3, 20, 0, 1},
          {NPC_TASK_SHOOTCOVER, 0, 0, 8, 2},
          {NPC_TASK_AMBUSH, 0, 0, 7, 1},
          {NPC_TASK_HITRUN, 1, 1, 8, 1},
          {NPC_TASK_RELOAD, 6, 6, 6, 3},
          {NPC_TASK_RECHARGE, 6, 6, 6, 4}}},
        {"betrayal", &TaskList::AddBetrayalTasks, {{NPC_TASK_CHANGETEAM, 2, 2, 4, 1}}},
    };
    for (const Case& c : cases) {
        TaskList list;
        (list.*c.build)(10, record);
        EXPECT_EQ(Sorted(RowsOf(list, 10)), Sorted(c.rows)) << c.name;
    }
}

TEST(TaskSets, HeadsCarryThePlaceAndTheTargets) {
    MissionData rooms;
    rooms.SetWord(8, 3);
    rooms.SetWord(9, 4);
    // Words 8 and 9 list rooms 3 and 4, and word 18 holds the one to make for now. ReAssignGoal
    // moves that argument from 3 to 4 in the ObjectiveReached test below.
    rooms.SetWord(18, 3);
    TaskList list;
    list.AddDefendGoal(10, rooms);
    const NPCTask* head = list.Find(10, NPC_TASK_OBJECTIVES);
    ASSERT_NE(head, nullptr);
    // With words 1 and 2 unset the count is 0 although arguments 8, 9 and 18 are filled, so
    // m_iUsed says nothing about the rooms.
    EXPECT_EQ(head->m_iUsed, 0) << "rooms only";
    EXPECT_EQ(head->GetArg(8), 3) << "every head keeps its room list from argument 8";
    EXPECT_EQ(head->GetArg(9), 4);
    EXPECT_EQ(head->GetArg(18), 3);

    MissionData targets;
    targets.SetWord(1, 7);
    targets.SetWord(2, 9);
    TaskList items;
    items.AddGetItemGoal(11, targets);
    EXPECT_EQ(items.Find(11, NPC_TASK_TARGETS)->m_iUsed, 0);
    // Targets move down by one: word 2, which is 9, lands in argument 1. The count stays 0 even
    // with targets present, unlike the 2 of a capture goal.
    EXPECT_EQ(items.Find(11, NPC_TASK_TARGETS)->GetArg(1), 9);
    TaskList formation;
    formation.AddFormationTasks(12);
    const NPCTask* place = formation.Find(12, NPC_TASK_OBJECTIVES);
    EXPECT_EQ(place->GetArg(0), 32767);
    EXPECT_EQ(place->GetArg(18), 1);
    EXPECT_EQ(formation.Find(12, NPC_TASK_FORMATION)->GetArg(0), 6);
}

TEST(TaskSets, TrainingTasksAndTheirTargets) {
    MissionData capture;
    capture.m_ucObjectiveID = 4;
    // Word 0 picks the task type, words 1 and 2 are its targets, word 19 is the owning goal, and
    // m_ucObjectiveID becomes the task's order, here 4.
    capture.SetWord(0, NPC_TASK_CAPTURE);
    capture.SetWord(1, 21);
    capture.SetWord(2, 22);
    capture.SetWord(19, 30);
    TaskList list;
    list.AddTrainingTask(capture);
    const NPCTask* task = list.Find(30, NPC_TASK_CAPTURE);
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(task->m_iOrder, 4);
    EXPECT_EQ(task->m_iPriority, 0);
    const NPCTask* targets = list.Find(30, NPC_TASK_TARGETS);
    ASSERT_NE(targets, nullptr);
    EXPECT_EQ(targets->m_iUsed, 2);
    // Same owner 30, now an escort with target 99. The goal already has a targets task, so that
    // one stays and its argument 0 is still 21.
    capture.SetWord(0, NPC_TASK_ESCORT);
    capture.SetWord(1, 99);
    list.AddTrainingTask(capture);
    EXPECT_EQ(list.Find(30, NPC_TASK_TARGETS)->GetArg(0), 21) << "no second targets task";
}

TEST(TaskSets, TaskListSavesAndLoadsAsBytes) {
    TaskList empty;
    std::ostringstream none;
    empty.Save(none);
    EXPECT_EQ(none.str(), std::string(4, '\0'));
    TaskList list;
    MissionData record;
    list.AddEscortGoal(10, record);
    std::ostringstream out;
    list.Save(out);
    TaskList loaded;
    std::istringstream in(out.str());
    loaded.Load(in);
    // Compared without Sorted, so the order must survive as well. Saving the loaded list again and
    // comparing bytes then covers whatever is written beyond the five columns of a row.
    EXPECT_EQ(RowsOf(loaded, 10), RowsOf(list, 10));
    std::ostringstream again;
    loaded.Save(again);
    EXPECT_EQ(again.str(), out.str());
}

TEST(GoalList, CreateGoalTakesTheNextFreeIdAndTheDefaultTaskOfItsType) {
    GoalList goals;
    EXPECT_EQ(goals.NextFreeId(), 1);
    goals.CreateDefaultGoal();
    // An id of 0 asks for a new one. The default goal has id 99, so the answer is 100: the free
    // ids below the default goal are not handed out.
    EXPECT_EQ(goals.CreateGoal(50, NPC_GOAL_SEEKDESTROY, 0, 0), 100);
    EXPECT_EQ(goals.Find(100)->m_iDefaultTask, NPC_TASK_PURSUE);
    EXPECT_EQ(goals.CreateGoal(50, NPC_GOAL_ATTACK, 100, 0), 100) << "a taken id keeps its goal";
    EXPECT_EQ(goals.Find(100)->m_ucType, NPC_GOAL_SEEKDESTROY);
}

// A goal manager over the registries of a bound library.
struct GoalMgr : testing::Test {
    CommandRun run;
    GoalList& List() { return run.AI().GetGoals(); }
    NPCGoalMgr& Mgr() { return run.Command().GoalMgr(); }
    // Only the id of the linked goal is stored, so a link may name a goal that is made later, as
    // the loop test does; 0 means no link. For an id already taken, the link changes but the type
    // does not.
    void Link(int32_t id, int32_t to, int type = NPC_GOAL_ATTACK) {
        List().CreateGoal(50, type, id, 0);
        List().Find(id)->m_iLinkedGoal = to;
    }
};

TEST_F(GoalMgr, SubGoalsAreNumberedInIdOrder) {
    Link(10, 0);
    Link(11, 10);
    Link(12, 10);
    Link(13, 10);
    // index goes in as a position counted from 0 and comes out as the number of sub-goals: 0 gives
    // goal 11 and writes back 3.
    int index = 0;
    EXPECT_EQ(Mgr().GetSubGoal(10, index), 11);
    EXPECT_EQ(index, 3);
    index = 2;
    EXPECT_EQ(Mgr().GetSubGoal(10, index), 13);
    // Position 3 is one past the last of the three sub-goals, so the result is 0 and index is set
    // back to 0.
    index = 3;
    EXPECT_EQ(Mgr().GetSubGoal(10, index), 0);
    EXPECT_EQ(index, 0);
}

TEST_F(GoalMgr, LinkGoalsStartsAnNPCAtTheLeafOfItsChain) {
    Link(10, 0);
    Link(11, 10, NPC_GOAL_DEFEND);
    Link(12, 11, NPC_GOAL_SEEKDESTROY);
    NPCPlayer* npc = &NpcBuilder(5).At({10, 0, 0}).AddTo(run.Map());
    // The NPC is put at the root. Goal 12 links to 11 and 11 to 10, so 12 is the leaf two steps
    // down. Its type SEEKDESTROY has PURSUE as default task, which is the task the NPC must end up
    // with.
    npc->m_iGoal = 10;
    Mgr().LinkGoals();
    EXPECT_EQ(npc->m_iGoal, 12);
    EXPECT_EQ(npc->m_iTask, NPC_TASK_PURSUE);
}

TEST_F(GoalMgr, ChainWalksEndOnLoops) {
    // 10 -> 11 -> 12 -> 11: a loop below the start.
    Link(10, 11);
    Link(11, 12);
    Link(12, 11);
    // No priority is set on goal 10 here, so the 300 read below has to come from the walk through
    // its link to 11.
    List().Find(11)->m_iPriority = 300;
    EXPECT_EQ(Mgr().GetChainPriority(10), 300);
    EXPECT_FALSE(Mgr().HasAssignedSubGoals(11, 50));
    EXPECT_NE(Mgr().GetLeafGoal(11), 0);
}

TEST_F(GoalMgr, DefaultPrioritiesCountDownFromTheLowestGiven) {
    Link(10, 0);
    Link(11, 0);
    Link(12, 10);
    Mgr().AssignDefaultPriorities(50);
    // Goals without a link are served in id order in steps of 100, so 10 gets 9900 and 11 gets
    // 9800.
    EXPECT_EQ(List().Find(10)->m_iPriority, 9900);
    EXPECT_EQ(List().Find(11)->m_iPriority, 9800);
    EXPECT_EQ(List().Find(12)->m_iPriority, 0) << "a linked goal keeps none";
}

TEST_F(GoalMgr, EscapeGoalIsMadeOncePerTeam) {
    // Neither NPC is given a team, so both have the builder's default one and must share a goal.
    NPCPlayer* a = &NpcBuilder(5).At({10, 0, 0}).AddTo(run.Map());
    NPCPlayer* b = &NpcBuilder(6).At({20, 0, 0}).AddTo(run.Map());
    const int32_t first = Mgr().GetEscapeGoal(*a);
    ASSERT_NE(first, 0);
    EXPECT_EQ(Mgr().GetEscapeGoal(*b), first);
    EXPECT_EQ(List().Find(first)->m_iDefaultTask, NPC_TASK_FLOCKING);
    EXPECT_EQ(List().Find(first)->m_iPriority, 10000);
    EXPECT_NE(run.AI().GetTasks().Find(first, NPC_TASK_WAITESCORT), nullptr);
}

TEST_F(GoalMgr, RuntimeGoalsStartWithOverwatch) {
    MissionData description;
    description.SetWord(0, NPC_GOAL_SEEKDESTROY);
    description.SetWord(1, 7);
    const int32_t seek = Mgr().CreateTargetGoal(NPC_GOAL_SEEKDESTROY, description);
    ASSERT_NE(seek, 0);
    // CreateGoal gives this same type PURSUE as its default task; a goal made through
    // CreateTargetGoal starts with OVERWATCH instead.
    EXPECT_EQ(List().Find(seek)->m_iDefaultTask, NPC_TASK_OVERWATCH);
    EXPECT_EQ(List().Find(seek)->m_ucSide, 0);
    EXPECT_EQ(Mgr().FindMatchingTask(NPC_GOAL_SEEKDESTROY, NPC_TASK_TARGETS, description)->m_iOwner,
              seek);
    EXPECT_EQ(Mgr().CreateTargetGoal(NPC_GOAL_DEFEND, description), 0);
}

TEST_F(GoalMgr, ObjectiveReachedMovesAnAttackOnToItsNextRoom) {
    Link(20, 0);
    Link(10, 20, NPC_GOAL_ATTACKROOMS);
    MissionData record;
    record.SetWord(8, 3);
    record.SetWord(9, 4);
    record.SetWord(10, 5);
    record.SetWord(18, 3);
    run.AI().GetTasks().AddAttackGoal(10, record);
    NPCPlayer* npc = &NpcBuilder(5).Room(3).At({10, 0, 0}).AddTo(run.Map());
    npc->m_iGoal = 10;
    // Gives the NPC the goal's tasks in its own m_taskList. ReAssignGoal then steps argument 18 in
    // that list from 3, the room the NPC stands in, to 4, without posting a message.
    run.Command().InitNPCTasks(*npc, false);
    run.Command().ReAssignGoal(*npc);
    EXPECT_EQ(npc->m_taskList.Find(10, NPC_TASK_OBJECTIVES)->GetArg(18), 4);
    EXPECT_TRUE(run.AI().GetMsgQueue().IsEmpty());
    // Past the last room the NPC moves on to the follow-on goal, with one call only.
    npc->m_taskList.Find(10, NPC_TASK_OBJECTIVES)->SetArg(18, 9);
    run.Command().ReAssignGoal(*npc);
    // The message of the first call is still queued, so this one adds none and leaves a trace
    // instead. The NPC's goal is checked after Drain, because the change is carried by that
    // message.
    run.Command().ReAssignGoal(*npc);
    EXPECT_EQ(run.AI().GetMsgQueue().Size(), 1);
    EXPECT_TRUE(run.trace->Contains("CommandAI::ReAssignGoal() NPC 5 already has a call waiting"));
    run.Drain();
    EXPECT_EQ(npc->m_iGoal, 20);
}

}  // namespace
