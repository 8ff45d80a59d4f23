// Ranged and melee attacks, patrols and plain moves.
#include <gtest/gtest.h>

#include "ai/frame/ControlAI.h"
#include "ai/frame/GoalList.h"
#include "ai/frame/NPCKinds.h"
#include "core/BBox.h"
#include "tests/ai/TacticsFixture.h"

namespace {

class TacticsAttacksTest : public ::testing::Test, public TacticsFixture {};

}  // namespace

TEST_F(TacticsAttacksTest, MeleeAttacksInPlaceWithinThreeWidthsAndClosesInBeyond) {
    const struct {
        float distance;  // in widths of 2
        bool path;       // closed in along a path
        size_t shots;
    } cases[] = {{3.0f, false, 1}, {3.5f, true, 1}, {4.5f, true, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.distance);
        TacticsFixture f;
        f.Line(1, {10, 0, 0}, 12, 1.0f);
        NPCPlayer& npc = f.AddNPC(1, 50, 1, {10, 0, 0});
        npc.m_rWidth = 2.0f;
        f.GiveWeapon(npc, 12);
        f.AddEnemy(2, 1, {10 + 2.0f * c.distance, 0, 0});
        f.SeeWhere([](const Vertex3&) { return true; });
        EXPECT_TRUE(f.Tactics().DoMeleeAttack(npc, nullptr));
        EXPECT_EQ(npc.m_pvxPath3D != nullptr, c.path);
        EXPECT_EQ(f.Shots().size(), c.shots);
        EXPECT_EQ(f.Moves().size(), 1u);
        f.ExpectInvariants("melee");
    }
}

TEST_F(TacticsAttacksTest, AttacksRefuseWithoutAnEnemyOrOutsideTheBoxOrGoal) {
    Line(1, {10, 0, 0}, 8, 10.0f);
    NPCPlayer& npc = AddNPC(1, 50, 1, {10, 0, 0});
    auto [goal, task] = GiveTask(npc, NPC_GOAL_ATTACK, NPC_TASK_PATROL);
    EXPECT_FALSE(Tactics().DoRangedAttack(npc, *goal)) << "no weapon";
    GiveWeapon(npc, 20);
    EXPECT_FALSE(Tactics().DoRangedAttack(npc, *goal));
    EXPECT_TRUE(Trace().Contains("no opfors"));
    AddEnemy(2, 1, {70, 0, 0});
    // Out of range: an attack goal does not chase.
    EXPECT_FALSE(Tactics().DoRangedAttack(npc, *goal));
    EXPECT_TRUE(Moves().empty());
    const BBox box(Vertex3(0, -5, -5), Vertex3(30, 5, 5));
    EXPECT_FALSE(Tactics().DoMeleeAttack(npc, &box));
    EXPECT_TRUE(Trace().Contains("no targets in area"));
    // Another goal closes in half way.
    goal->m_ucType = NPC_GOAL_DEFEND;
    EXPECT_TRUE(Tactics().DoRangedAttack(npc, *goal));
    EXPECT_EQ(Moves().size(), 1u);
    ExpectInvariants("ranged");
}

TEST_F(TacticsAttacksTest, PatrolPausesAfterALegThenWalksAgain) {
    Line(1, {10, 0, 0}, 6, 10.0f);
    NPCPlayer& npc = AddNPC(1, 50, 1, {30, 0, 0});
    auto [goal, task] = GiveTask(npc, NPC_GOAL_DEFEND, NPC_TASK_PATROL);
    AddTask(npc, NPC_TASK_OBJECTIVES, 3).SetArg(18, 1);
    task->SetArg(18, 1);
    Tactics().CreatePatrolCmds(npc, *goal, *task);
    ASSERT_EQ(Moves().size(), 1u) << "the first step walks";
    EXPECT_EQ(npc.m_dwTime, Host().Now());
    ExpectInvariants("leg");
    ClearRecord();
    npc.m_usSeed = 0;
    Tactics().CreatePatrolCmds(npc, *goal, *task);
    EXPECT_TRUE(Moves().empty());
    EXPECT_EQ(PingCallbacks(), (std::vector<std::pair<int32_t, uint32_t>>{{1, 21152u}}));
    EXPECT_EQ(npc.m_dwTime, 0u);
    ExpectInvariants("pause");
    ClearRecord();
    Tactics().CreatePatrolCmds(npc, *goal, *task);
    EXPECT_EQ(Moves().size(), 1u);
    // The player's characters are never patrolled.
    ClearRecord();
    npc.m_ucControl = 0;
    npc.m_dwTime = 0;
    Tactics().CreatePatrolCmds(npc, *goal, *task);
    EXPECT_EQ(Host().CommandCount(), 0);
}

TEST_F(TacticsAttacksTest, PatrolStanceFollowsHealthAndSight) {
    const struct {
        uint8_t health;
        bool visible;
        int32_t stance;  // 0: none sent (standing already)
        int32_t speed;
    } cases[] = {{80, true, 3, 1}, {81, true, 2, 4}, {98, false, 2, 3}, {99, true, 0, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int{c.health} << " visible " << c.visible);
        TacticsFixture f;
        f.Line(1, {10, 0, 0}, 6, 10.0f);
        NPCPlayer& npc = f.AddNPC(1, 50, 1, {30, 0, 0});
        npc.m_ucHealth = c.health;
        if (c.visible) {
            npc.m_dwState |= NPC_VISIBLE_STATE;
        }
        auto [goal, task] = f.GiveTask(npc, NPC_GOAL_DEFEND, NPC_TASK_PATROL);
        f.AddTask(npc, NPC_TASK_OBJECTIVES, 3).SetArg(18, 1);
        task->SetArg(18, 1);
        f.Tactics().CreatePatrolCmds(npc, *goal, *task);
        ASSERT_EQ(f.Moves().size(), 1u);
        EXPECT_EQ(f.Moves()[0].speed, c.speed);
        if (c.stance == 0) {
            EXPECT_TRUE(f.Stances().empty());
        } else {
            ASSERT_EQ(f.Stances().size(), 1u);
            EXPECT_EQ(f.Stances()[0]->GetStance(), c.stance);
        }
        f.ExpectInvariants("stance");
    }
}

TEST_F(TacticsAttacksTest, AreaGuardGoesToTheNearestCornerThenAlongAnEdge) {
    auto grid = Net().Grid(1, 3, 3, 10.0f);  // corners (0,0) (20,0) (20,20) (0,20)
    NPCPlayer& npc = AddNPC(1, 50, 1, {10, 10, 0});
    Vertex3 out = kNoPosition;
    const Vertex3 a(0, 0, 0);
    const Vertex3 b(20, 20, 0);
    Place(npc, 1, {2, 1, 0});
    Tactics().PatrolBoundaryDest(npc, a, b, out);
    EXPECT_EQ(out, Vertex3(0, 0, 0)) << "first the nearest corner";
    Place(npc, 1, {0, 0, 0});
    Tactics().PatrolBoundaryDest(npc, a, b, out);
    EXPECT_TRUE(out == Vertex3(20, 0, 0) || out == Vertex3(0, 20, 0)) << out;
}

TEST_F(TacticsAttacksTest, RouteOfOnePointLeadsToThatPointEitherWay) {
    auto line = Line(1, {10, 0, 0}, 4, 10.0f);
    NPCPlayer& npc = AddNPC(1, 50, 1, {40, 0, 0});
    auto [goal, task] = GiveTask(npc, NPC_GOAL_DEFEND, NPC_TASK_PATROL, 3);
    task->SetArg(0, 20);
    for (const int seed : {0, 1, 2, 3}) {
        AI().SetRandomState(static_cast<uint16_t>(seed));
        Vertex3 out = kNoPosition;
        Tactics().PatrolRouteDest(npc, *task, out);
        EXPECT_EQ(out, line[1]->GetPosition()) << seed;
    }
}

TEST_F(TacticsAttacksTest, PlainMovesTakeTheirTasksStance) {
    const struct {
        int kind;
        int32_t stance;
    } cases[] = {{NPC_TASK_MOVECRAWL, 3}, {NPC_TASK_MOVECROUCH, 2}, {NPC_TASK_MOVERUN, 0}};
    for (const auto& c : cases) {
        TacticsFixture f;
        auto line = f.Line(1, {10, 0, 0}, 6, 10.0f);
        NPCPlayer& npc = f.AddNPC(1, 50, 1, {10, 0, 0});
        auto [goal, task] = f.GiveTask(npc, NPC_GOAL_DEFEND, c.kind);
        NPCTask& objective = f.AddTask(npc, NPC_TASK_OBJECTIVES, 2);
        objective.SetArg(0, 60);
        objective.SetArg(18, 1);
        f.Tactics().CreatePlainMove(npc, *goal, *task);
        ASSERT_EQ(f.Moves().size(), 1u);
        EXPECT_EQ(npc.m_vxDest, line[5]->GetPosition());
        if (c.stance != 0) {
            ASSERT_EQ(f.Stances().size(), 1u);
            EXPECT_EQ(f.Stances()[0]->GetStance(), c.stance);
        } else {
            EXPECT_TRUE(f.Stances().empty());
        }
        f.ExpectInvariants("plain");
    }
}

TEST_F(TacticsAttacksTest, TrainingPlainMoveWaitsForItsTrigger) {
    Line(1, {10, 0, 0}, 6, 10.0f);
    NPCPlayer& npc = AddNPC(1, 50, 1, {10, 0, 0});
    auto [goal, task] = GiveTask(npc, NPC_GOAL_TRAINING, NPC_TASK_MOVERUN);
    NPCTask& objective = AddTask(npc, NPC_TASK_OBJECTIVES, 2);
    objective.SetArg(0, 60);
    objective.SetArg(18, 1);
    task->m_iPriority = 8;
    Tactics().CreatePlainMove(npc, *goal, *task);
    EXPECT_TRUE(Moves().empty());
    EXPECT_EQ(PingCallbacks(), (std::vector<std::pair<int32_t, uint32_t>>{{1, 1000u}}));
    ClearRecord();
    task->m_iPriority = 9;
    Tactics().CreatePlainMove(npc, *goal, *task);
    EXPECT_EQ(Moves().size(), 1u);
    ExpectInvariants("training");
}

// At its objective room without a follow-on goal, pinged at once it would come straight back.
TEST_F(TacticsAttacksTest, PlainMoveAtItsObjectiveLooksAgainLater) {
    Line(1, {10, 0, 0}, 4, 10.0f);
    NPCPlayer& npc = AddNPC(1, 50, 1, {20, 0, 0});
    auto [goal, task] = GiveTask(npc, NPC_GOAL_ATTACKROOMS, NPC_TASK_MOVERUN);
    NPCTask& objective = AddTask(npc, NPC_TASK_OBJECTIVES, 0);
    objective.SetArg(8, 1);
    objective.SetArg(18, 1);
    Tactics().CreatePlainMove(npc, *goal, *task);
    EXPECT_TRUE(Moves().empty());
    EXPECT_TRUE(TakePings().empty());
    EXPECT_EQ(PingCallbacks(), (std::vector<std::pair<int32_t, uint32_t>>{{1, 2000u}}));
    ExpectInvariants("at objective");
}

// A plain move whose objective names only a room it cannot route to has no point to go to: the
// NPC is pinged for a new decision instead of being sent to the world origin.
TEST_F(TacticsAttacksTest, PlainMoveWithoutAnObjectivePointPings) {
    Line(1, {10, 0, 0}, 4, 10.0f);
    NPCPlayer& npc = AddNPC(1, 50, 1, {20, 0, 0});
    auto [goal, task] = GiveTask(npc, NPC_GOAL_DEFEND, NPC_TASK_MOVERUN);
    AddTask(npc, NPC_TASK_OBJECTIVES, 0).SetArg(18, 2);
    Tactics().CreatePlainMove(npc, *goal, *task);
    EXPECT_TRUE(Moves().empty());
    EXPECT_EQ(TakePings(), std::vector<int32_t>{1});
    ExpectInvariants("no objective point");
}
