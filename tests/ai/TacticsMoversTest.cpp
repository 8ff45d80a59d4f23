// The dispatcher of move orders, stand-and-shoot, the team change and the common movers.
#include <gtest/gtest.h>

#include "ai/frame/ControlAI.h"
#include "ai/frame/GoalList.h"
#include "ai/frame/NPCKinds.h"
#include "tests/ai/TacticsFixture.h"

namespace {

// Calls the mover methods of Tactics() one at a time on a small hand-built world and reads the
// outcome from what the fixture recorded. A typical test places NPCs, gives one of them a goal and
// a task, makes the call, then looks at the stances, moves, shots and pings sent, at the trace
// lines and at the NPC's own fields. The record and the trace build up within a test, so a second
// call needs them cleared first or has to be counted together with the first.
class TacticsMoversTest : public ::testing::Test, public TacticsFixture {};

}  // namespace

TEST_F(TacticsMoversTest, IncapacitatedAndBrokenNPCsGetNoMove) {
    Net().Line(1, 4, 10.0f);
    NPCPlayer& npc = AddNPC(1, 50, 1, {0, 0, 0});
    auto [goal, task] = GiveTask(npc, NPC_GOAL_DEFEND, NPC_TASK_MOVERUN);
    // A health of 31 is low enough to end the dispatch before anything is sent, so not even a
    // stance goes out; the trace line shows that this branch did it.
    npc.m_ucHealth = 31;
    Tactics().CreateMoveCmds(npc, *goal, *task);
    EXPECT_TRUE(Trace().Contains("CommandAI::CreateMoveCmds() NPC is INCAPCITATED"));
    EXPECT_EQ(Host().CommandCount(), 0);

    // Health is raised again so that the broken flag alone decides the next call. The first call
    // sent nothing, so the single prone stance below belongs to this one.
    npc.m_ucHealth = 99;
    npc.m_dwState |= NPC_BROKEN_STATE;
    Tactics().CreateMoveCmds(npc, *goal, *task);
    ASSERT_EQ(Stances().size(), 1u);
    EXPECT_EQ(Stances()[0]->GetStance(), TacticsAI::kProne);
    EXPECT_TRUE(Moves().empty());
    ExpectInvariants("broken");

    // Under a self-preservation goal the broken NPC still runs its task.
    ClearRecord();
    // Only the goal kind changes; the broken flag and the move task stay as they were, so the
    // plain move can only come from the exception for this goal.
    goal->m_ucType = NPC_GOAL_SELFPRESERVE;
    Trace().Clear();
    Tactics().CreateMoveCmds(npc, *goal, *task);
    EXPECT_TRUE(Trace().Contains("CommandAI::CreatePlainMove()"));
    ExpectInvariants("self-preservation");
}

TEST_F(TacticsMoversTest, DispatcherRefreshesTheRecordAndRoutesEveryKind) {
    Line(1, {10, 0, 0}, 4, 10.0f);
    NPCPlayer& npc = AddNPC(1, 50, 1, {20, 0, 0});
    // The host's object is moved to x = 10 while the NPC was added at x = 20, which leaves the
    // NPC's record stale when the first case is dispatched.
    Host().GetObject(1).position = Vertex3(10, 0, 0);
    const struct {
        int kind;
        // The name as it stands in the trace between "CommandAI::" and "()". Kinds may share a
        // routine: MOVECOVER and RUNAWAY both expect CreateMoveToCover.
        const char* routine;
    } cases[] = {
        {NPC_TASK_FORMATION, "CreateFormationMove"}, {NPC_TASK_OVERWATCH, "CreateOverwatchMove"},
        {NPC_TASK_ESCORT, "CreateEscortMove"},       {NPC_TASK_SHOOTCOVER, "CreateMoveShoot"},
        {NPC_TASK_SHOOTMOVE, "CreateMoveShoot"},     {NPC_TASK_CIRCLESTRAFE, "CreateCircleStrafe"},
        {NPC_TASK_PATROL, "CreatePatrolCmds"},       {NPC_TASK_PURSUE, "CreatePursueMove"},
        {NPC_TASK_CAPTURE, "CreateCaptureMove"},     {NPC_TASK_AVOID, "CreateMoveToAvoid"},
        {NPC_TASK_MOVESTEALTH, "CreateMoveToAvoid"}, {NPC_TASK_HITRUN, "CreateHitRunMove"},
        {NPC_TASK_AMBUSH, "CreateHitRunMove"},       {NPC_TASK_MOVECOVER, "CreateMoveToCover"},
        {NPC_TASK_RUNAWAY, "CreateMoveToCover"},     {NPC_TASK_FLOCKING, "CreateFlockingMove"},
        {NPC_TASK_RALLY, "CreateMoveToHelp"},        {NPC_TASK_RELOAD, "CreateMoveToHelp"},
        {NPC_TASK_MOVECROUCH, "CreatePlainMove"},    {NPC_TASK_BOUNDING, "CreateBoundingMove"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.routine);
        auto [goal, task] = GiveTask(npc, NPC_GOAL_DEFEND, c.kind);
        task->SetArg(0, 1);  // hit-and-run in its hit phase
        AddTask(npc, NPC_TASK_OBJECTIVES, 3).SetArg(18, 1);
        // Reset in each round, so that no time written during the previous case reaches this one.
        npc.m_dwTime = 0;
        // Needed because neighbouring cases share routines: without it SHOOTMOVE would pass on the
        // CreateMoveShoot line that SHOOTCOVER left behind.
        Trace().Clear();
        Tactics().CreateMoveCmds(npc, *goal, *task);
        EXPECT_TRUE(Trace().Contains(std::string("CommandAI::") + c.routine + "()"));
        ExpectInvariants(c.routine);
        ClearRecord();
        // The dispatched case may have moved the NPC, so the next one starts from the same node
        // again.
        Place(npc, 1, {10, 0, 0});
    }
    // Panic wins over berserk, and both over the task.
    auto [goal, task] = GiveTask(npc, NPC_GOAL_DEFEND, NPC_TASK_PATROL);
    // Both flags are set at once with a patrol task waiting, so three routines compete and the
    // trace must name only the panic move.
    npc.m_dwState |= NPC_PANIC_STATE | NPC_BERSERK_STATE;
    Trace().Clear();
    Tactics().CreateMoveCmds(npc, *goal, *task);
    EXPECT_TRUE(Trace().Contains("CommandAI::CreatePanicMove()"));
    EXPECT_FALSE(Trace().Contains("CommandAI::CreateBerserkMove()"));
    EXPECT_FALSE(Trace().Contains("CommandAI::CreatePatrolCmds()"));
    ExpectInvariants("panic");
}

TEST_F(TacticsMoversTest, AnObjectTheGameDoesNotKnowGetsNoOrder) {
    Net().Line(1, 4, 10.0f);
    NPCPlayer& npc = AddNPC(1, 50, 1, {0, 0, 0});
    // The NPC stays in the AI's map while the host loses its object, so the order has to be
    // dropped when the lookup in the host fails.
    Host().RemoveObject(1);
    auto [goal, task] = GiveTask(npc, NPC_GOAL_DEFEND, NPC_TASK_MOVERUN);
    Tactics().CreateMoveCmds(npc, *goal, *task);
    EXPECT_EQ(Host().CommandCount(), 0);
    ExpectInvariants("no snapshot");
}

TEST_F(TacticsMoversTest, StandAndShootPingsAgainAfterTheSeededWait) {
    Net().Line(1, 6, 10.0f);
    NPCPlayer& npc = AddNPC(1, 50, 1, {0, 0, 0});
    GiveWeapon(npc, 1000);
    NPCPlayer& first = AddEnemy(2, 1, {20, 0, 0});
    NPCPlayer& second = AddEnemy(3, 1, {30, 0, 0});
    // The target ids are separate from the NPC ids: 71 leads to NPC 2 and 72 to NPC 3. The shot
    // below carries the NPC id 3, while the trace line names 72.
    first.m_iTargetID = 71;
    second.m_iTargetID = 72;
    // The first target refuses the shot: it is not seen.
    SeeWhere([](const Vertex3& point) { return point.x == 30.0f; });
    auto [goal, task] = GiveTask(npc, NPC_GOAL_DESTROY, NPC_TASK_STANDSHOOT);
    NPCTask& targets = AddTask(npc, NPC_TASK_TARGETS, 2);
    // The order of the list matters: 71 stands at x = 20, where nothing is seen, so the shooter
    // has to pass on to 72 at x = 30 instead of giving up.
    targets.SetArg(0, 71);
    targets.SetArg(1, 72);
    Tactics().CreateShootCmd(npc, *goal, *task);
    ASSERT_FALSE(Shots().empty());
    EXPECT_EQ(Shots().back()->GetTargetID(), 3);
    EXPECT_TRUE(Trace().Contains("NPC 1 NPC_TASK_STANDSHOOT at 72 in room 1"));
    const auto pings = PingCallbacks();
    ASSERT_EQ(pings.size(), 1u);
    EXPECT_EQ(pings[0], std::make_pair(1, 613u));  // 200 + 413 from seed 0
    EXPECT_EQ(npc.m_spSpeed, NPC_SPEED_STOPPED);
    ExpectInvariants("stand and shoot");
}

TEST_F(TacticsMoversTest, TrainingShooterEndsWhenItsTargetIsGone) {
    NPCPlayer& npc = AddNPC(1, 50, 1, {0, 0, 0});
    auto [goal, task] = GiveTask(npc, NPC_GOAL_TRAINING, NPC_TASK_STANDSHOOT);
    task->m_iPriority = 8;
    // With priority 8 and no target set, the shooter only asks to be called again after 1000.
    Tactics().CreateShootCmd(npc, *goal, *task);
    EXPECT_EQ(PingCallbacks(), (std::vector<std::pair<int32_t, uint32_t>>{{1, 1000u}}));
    task->m_iPriority = 9;
    // No NPC carries the target id 55, so the lookup fails and the call brings arg 1 down from 3
    // to 0.
    task->SetArg(0, 55);
    task->SetArg(1, 3);
    Tactics().CreateShootCmd(npc, *goal, *task);
    EXPECT_EQ(task->GetArg(1), 0);
    ExpectInvariants("training");
}

TEST_F(TacticsMoversTest, TeamChangeFlipsTheClassBetweenItsTwoForms) {
    const struct {
        uint8_t from;
        uint8_t to;
    } cases[] = {{3, 13}, {13, 3}, {9, 9}, {15, 5}};
    for (const auto& c : cases) {
        // The class number doubles as the NPC's id, which gives each case an NPC of its own. The
        // two forms lie 10 apart (3 and 13, 15 and 5), while 9 comes back as 9.
        NPCPlayer& npc = AddNPC(c.from, 50, 1, {0, 0, 0});
        npc.m_ucClassID = c.from;
        auto [goal, task] = GiveTask(npc, NPC_GOAL_DEFEND, NPC_TASK_CHANGETEAM);
        // Arg 0 carries the new team and arg 1 the new squad.
        task->SetArg(0, 100);
        task->SetArg(1, 4);
        Tactics().ChangeTeamTask(npc, *goal, *task);
        EXPECT_EQ(npc.m_ucClassID, c.to);
        EXPECT_EQ(npc.m_ucTeamID, 100);
        EXPECT_EQ(npc.m_ucSquadID, 4);
    }
}

TEST_F(TacticsMoversTest, MoveToDestSendsTheFirstLegAndAStanceOnlyWhenItDiffers) {
    auto line = Net().Line(1, 4, 10.0f);
    NPCPlayer& npc = AddNPC(1, 50, 1, {0, 0, 0});
    // Passing the NPC's current stance is what keeps the stance list empty.
    Tactics().MoveToDest(npc, line[3]->GetPosition(), npc.m_iStance);
    EXPECT_NE(npc.m_pvxPath3D, nullptr);
    EXPECT_TRUE(Stances().empty());
    ASSERT_EQ(Moves().size(), 1u);
    EXPECT_EQ(npc.m_vxOldLoc, Vertex3(0, 0, 0));
    // The destination is the last node of the line although only one move was sent: the remaining
    // legs wait in the stored path.
    EXPECT_EQ(npc.m_vxDest, line[3]->GetPosition());
    // Nowhere to go: nothing is sent and the path stays null.
    ClearRecord();
    // The net has no nodes in room 2, so no path can be found. The prone stance asked for is held
    // back too, since the command count stays 0.
    Place(npc, 2, {0, 0, 0});
    Tactics().MoveToDest(npc, {500, 500, 0}, TacticsAI::kProne);
    EXPECT_EQ(npc.m_pvxPath3D, nullptr);
    EXPECT_EQ(Host().CommandCount(), 0);
    ExpectInvariants("move to dest");
}

TEST_F(TacticsMoversTest, GoToObjectivePingsForTheZeroPoint) {
    auto line = Net().Line(1, 4, 10.0f);
    NPCPlayer& npc = AddNPC(1, 50, 1, {10, 0, 0});
    Vertex3 zero(0, 0, 0);
    // The zero point counts as no destination: the NPC gets a ping instead of a move.
    Tactics().GoToObjective(npc, zero, 1);
    EXPECT_TRUE(Moves().empty());
    EXPECT_EQ(TakePings(), std::vector<int32_t>{1});
    Vertex3 point = line[3]->GetPosition();
    Tactics().GoToObjective(npc, point, 1);
    EXPECT_EQ(Moves().size(), 1u);
    ExpectInvariants("go to objective");
}

TEST_F(TacticsMoversTest, AvoidCollisionPullsThePointBackToAFreePlace) {
    NPCPlayer& npc = AddNPC(1, 50, 1, {0, 0, 0});
    Vertex3 near(5, 0, 0);  // closer than 6 widths: no candidate
    EXPECT_FALSE(Tactics().AvoidCollision(npc, near));
    EXPECT_EQ(near, Vertex3(5, 0, 0));
    AddNPC(2, 50, 1, {12, 0, 0});  // stands on the k = 4 candidate
    Vertex3 far(15, 0, 0);         // n = 5: candidates at 12, 9, 6, 3
    // The step is 15 / 5 = 3 and the candidates are tried from the far end inwards: 12 is taken by
    // NPC 2, so the point becomes 9.
    EXPECT_TRUE(Tactics().AvoidCollision(npc, far));
    EXPECT_EQ(far, Vertex3(9, 0, 0));
}

TEST_F(TacticsMoversTest, PingTaskMatesReachesLiveSquadMatesOfTheSameTask) {
    NPCPlayer& npc = AddNPC(1, 50, 1, {0, 0, 0});
    npc.m_iTask = NPC_TASK_HITRUN;
    AddNPC(2, 50, 1, {10, 0, 0}).m_iTask = NPC_TASK_HITRUN;
    AddNPC(3, 50, 1, {20, 0, 0}).m_iTask = NPC_TASK_PATROL;
    NPCPlayer& dead = AddNPC(4, 50, 1, {30, 0, 0});
    dead.m_iTask = NPC_TASK_HITRUN;
    dead.m_dwState |= NPC_DEAD_STATE;
    // The last argument is the squad, here 2. NPC 3 drops out by its task, NPC 4 by its dead flag
    // and this one by its squad; the caller is not pinged either, though it matches itself.
    AddNPC(5, 50, 1, {40, 0, 0}, 2).m_iTask = NPC_TASK_HITRUN;
    Tactics().PingTaskMates(npc);
    EXPECT_EQ(TakePings(), std::vector<int32_t>{2});
}
