// The cover search, panic and berserk moves and the fire moves.
#include <gtest/gtest.h>

#include "ai/frame/ControlAI.h"
#include "ai/frame/GoalList.h"
#include "ai/frame/NPCKinds.h"
#include "tests/ai/TacticsFixture.h"

namespace {

class TacticsFireMovesTest : public ::testing::Test, public TacticsFixture {};

bool Everywhere(const Vertex3&) {
    return true;
}

}  // namespace

TEST_F(TacticsFireMovesTest, CoverSearchKeepsAPlaceThatAlreadySatisfiesTheWish) {
    auto line = Line(1, {10, 0, 0}, 4, 10.0f);
    NPCPlayer& npc = AddNPC(1, 50, 1, {20, 0, 0});
    AddEnemy(2, 1, {40, 0, 0});
    Vertex3 out = kNoPosition;
    EXPECT_TRUE(Tactics().GetCoverNode(npc, out, true));
    EXPECT_EQ(out, npc.m_vxLoc);
    EXPECT_TRUE(Moves().empty());
    // In sight, with a destination out of sight: the destination.
    SeeWhere([](const Vertex3& p) { return p.x < 30.0f; });
    npc.m_vxDest = line[3]->GetPosition();
    EXPECT_TRUE(Tactics().GetCoverNode(npc, out, true));
    EXPECT_EQ(out, line[3]->GetPosition());
    ExpectInvariants("cover");
}

TEST_F(TacticsFireMovesTest, CoverSearchFindsTheFirstReachableUnseenNode) {
    auto line = Line(1, {10, 0, 0}, 5, 10.0f);
    NPCPlayer& npc = AddNPC(1, 50, 1, {20, 0, 0});
    npc.m_dwState |= NPC_DODGED_STATE;  // no dodge this time
    AddEnemy(2, 1, {10, 0, 0});
    SeeWhere([](const Vertex3& p) { return p.x < 35.0f; });
    Vertex3 out = kNoPosition;
    EXPECT_TRUE(Tactics().GetCoverNode(npc, out, true));
    EXPECT_EQ(out, line[3]->GetPosition());
    EXPECT_NE(npc.m_pvxPath3D, nullptr);
    EXPECT_FALSE(npc.HasState(NPC_DODGED_STATE));
    ExpectInvariants("search");
}

TEST_F(TacticsFireMovesTest, CoverSearchPassesNodesTakenByBodiesOrMatesDestinations) {
    const struct {
        const char* name;
        uint8_t team;
        bool body;  // else a destination
        int expected;
    } cases[] = {
        {"a mate's destination", 50, false, 4},
        {"an enemy's destination", 100, false, 3},
        {"a body of either team", 100, true, 4},
    };
    SeeWhere([](const Vertex3& p) { return p.x < 35.0f; });
    int32_t room = 0;
    for (const auto& row : cases) {
        // Each case in a room of its own, apart: destinations are compared in every room.
        ++room;
        const int32_t id = 10 * room;
        const float y = 100.0f * static_cast<float>(room);
        auto line = Line(room, {10, y, 0}, 5, 10.0f);
        NPCPlayer& npc = AddNPC(id, 50, room, {20, y, 0});
        npc.m_dwState |= NPC_DODGED_STATE;
        AddEnemy(id + 1, room, {10, y, 0});
        NPCPlayer& other = AddNPC(id + 2, row.team, room, {20, y + 30, 0});
        if (row.body) {
            Place(other, room, line[3]->GetPosition());
        } else {
            other.m_vxDest = line[3]->GetPosition();
        }
        Vertex3 out = kNoPosition;
        EXPECT_TRUE(Tactics().GetCoverNode(npc, out, true)) << row.name;
        EXPECT_EQ(out, line[static_cast<size_t>(row.expected)]->GetPosition()) << row.name;
        ExpectInvariants(row.name);
    }
}

// The search runs on a copy of the records; a record that changed meanwhile keeps the change.
TEST_F(TacticsFireMovesTest, CoverFoundForATaskThatChangedDuringTheSearchIsNotApplied) {
    auto line = Line(1, {10, 0, 0}, 5, 10.0f);
    NPCPlayer& npc = AddNPC(1, 50, 1, {20, 0, 0});
    npc.m_dwState |= NPC_DODGED_STATE;
    npc.m_iTask = NPC_TASK_AVOID;
    AddEnemy(2, 1, {10, 0, 0});
    SeeWhere([&](const Vertex3& p) {
        if (p.x > 35.0f) {
            npc.m_iTask = NPC_TASK_RUNAWAY;
        }
        return p.x < 35.0f;
    });
    Vertex3 out = kNoPosition;
    EXPECT_FALSE(Tactics().GetCoverNode(npc, out, true));
    EXPECT_EQ(out, kNoPosition);
    EXPECT_EQ(npc.m_pvxPath3D, nullptr);
    EXPECT_TRUE(Moves().empty());
    EXPECT_EQ(line.size(), 5u);
}

// Fault: the quick dodge moved to the caller's point when no point beside the NPC was free.
TEST_F(TacticsFireMovesTest, QuickDodgeWithoutAPointSendsNoMove) {
    auto line = Line(1, {10, 0, 0}, 4, 10.0f);
    NPCPlayer& npc = AddNPC(1, 50, 1, {20, 0, 0});
    SeeWhere(Everywhere);  // no cover anywhere, and the game places no node beside the NPC
    AddEnemy(2, 1, {40, 0, 0});
    Vertex3 out = line[3]->GetPosition();
    EXPECT_FALSE(Tactics().GetCoverNode(npc, out, true));
    EXPECT_TRUE(Moves().empty());
    EXPECT_FALSE(npc.HasState(NPC_DODGED_STATE));
    ExpectInvariants("no dodge point");
}

TEST_F(TacticsFireMovesTest, QuickDodgeAlternatesWithTheSearch) {
    Line(1, {10, 0, 0}, 5, 10.0f);
    Net().UseFloorModel({0.0f}, 11.0f);
    NPCPlayer& npc = AddNPC(1, 50, 1, {30, 0, 0});
    AddEnemy(2, 1, {50, 0, 0});
    SeeWhere(Everywhere);
    Vertex3 out = kNoPosition;
    Tactics().GetCoverNode(npc, out, true);
    EXPECT_TRUE(npc.HasState(NPC_DODGED_STATE));
    EXPECT_EQ(Moves().size(), 1u);
    ExpectInvariants("dodge");
    ClearRecord();
    Tactics().GetCoverNode(npc, out, true);
    EXPECT_FALSE(npc.HasState(NPC_DODGED_STATE));
    EXPECT_TRUE(Moves().empty());
    ExpectInvariants("no second dodge");
}

// Fault: the floor heights come back in 51 floats (a count and 50 heights).
TEST_F(TacticsFireMovesTest, FloorHeightBuffersHoldACountAndFiftyHeights) {
    Line(1, {10, 0, 0}, 4, 10.0f);
    int filled = 0;
    Host().SetPlaceNavNode([&](int32_t, NavNodeIter&, const Vertex3&, bool, float* heights) {
        if (heights != nullptr) {
            heights[0] = 50.0f;
            for (int i = 1; i <= 50; ++i) {
                heights[i] = 0.0f;
            }
            ++filled;
        }
        return static_cast<NavNode*>(nullptr);
    });
    NPCPlayer& npc = AddNPC(1, 50, 1, {25, 3, 0});  // away from every node
    npc.m_dwState |= NPC_DODGED_STATE;
    SeeWhere(Everywhere);
    AddEnemy(2, 1, {40, 0, 0});
    Vertex3 out = kNoPosition;
    Tactics().GetCoverNode(npc, out, true);
    Vertex3 r = kNoPosition;
    Tactics().GetRunawayVertex(npc, {10, 0, 0}, {40, 0, 0}, r);
    EXPECT_GE(filled, 2);
    ExpectInvariants("buffers");
}

TEST_F(TacticsFireMovesTest, PanicStanceFollowsHealth) {
    const struct {
        uint8_t health;
        int32_t stance;  // 0: standing already, nothing sent
    } cases[] = {{80, 3}, {81, 2}, {99, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int{c.health});
        TacticsFixture f;
        auto line = f.Line(1, {10, 0, 0}, 3, 10.0f);
        NPCPlayer& npc = f.AddNPC(1, 50, 1, {20, 0, 0});
        npc.m_ucHealth = c.health;
        f.AddEnemy(2, 1, {5, 0, 0});
        f.Tactics().CreatePanicMove(npc);
        ASSERT_EQ(f.Moves().size(), 1u);
        EXPECT_EQ(npc.m_vxDest, line[2]->GetPosition()) << "away from the enemy";
        if (c.stance == 0) {
            EXPECT_TRUE(f.Stances().empty());
        } else {
            ASSERT_EQ(f.Stances().size(), 1u);
            EXPECT_EQ(f.Stances()[0]->GetStance(), c.stance);
        }
        f.ExpectInvariants("panic");
    }
}

TEST_F(TacticsFireMovesTest, BerserkChargesTowardsTheEnemy) {
    auto line = Line(1, {10, 0, 0}, 3, 10.0f);
    NPCPlayer& npc = AddNPC(1, 50, 1, {20, 0, 0});
    AddEnemy(2, 1, {5, 0, 0});
    Tactics().CreateBerserkMove(npc);
    ASSERT_EQ(Moves().size(), 1u);
    EXPECT_EQ(npc.m_vxDest, line[0]->GetPosition());
    ExpectInvariants("berserk");
}

// Fault: with no neighbour to choose and no adjacent node, panic and berserk NPCs were sent to
// the world origin.
TEST_F(TacticsFireMovesTest, PanicAndBerserkWithNowhereToGoSendNoMove) {
    for (const bool berserk : {false, true}) {
        SCOPED_TRACE(berserk ? "berserk" : "panic");
        TacticsFixture f;
        f.Net().AddNode(1, {30, 30, 0});  // a node without links
        NPCPlayer& npc = f.AddNPC(1, 50, 1, {30, 30, 0});
        f.GiveWeapon(npc, 1000);
        f.AddEnemy(2, 1, {40, 30, 0});
        f.SeeWhere(Everywhere);
        if (berserk) {
            f.Tactics().CreateBerserkMove(npc);
            EXPECT_EQ(f.Shots().size(), 2u) << "fires before and after the step";
        } else {
            f.Tactics().CreatePanicMove(npc);
        }
        EXPECT_TRUE(f.Moves().empty());
        EXPECT_EQ(npc.m_vxDest, kNoPosition);
        f.ExpectInvariants("nowhere");
    }
}

TEST_F(TacticsFireMovesTest, MoveShootWaitsOutItsDelay) {
    Line(1, {10, 0, 0}, 4, 10.0f);
    NPCPlayer& npc = AddNPC(1, 50, 1, {20, 0, 0});
    auto [goal, task] = GiveTask(npc, NPC_GOAL_DEFEND, NPC_TASK_SHOOTCOVER);
    npc.m_dwTime = Host().Now() + 1;
    Tactics().CreateMoveShoot(npc, *goal, *task);
    EXPECT_TRUE(Trace().Contains("CommandAI::CreateMoveShoot() still delayed"));
    EXPECT_TRUE(Moves().empty());
    Trace().Clear();
    npc.m_dwTime = Host().Now();
    Tactics().CreateMoveShoot(npc, *goal, *task);
    EXPECT_FALSE(Trace().Contains("still delayed"));
    EXPECT_TRUE(Trace().Contains("no cover node found"));
    ExpectInvariants("move shoot");
}

TEST_F(TacticsFireMovesTest, MoveShootWithoutCoverSwitchesToItsFallbackTask) {
    const struct {
        bool allowOverwatch;
        int expected;
    } cases[] = {{true, NPC_TASK_BOUNDING}, {false, NPC_TASK_MOVERUN}};
    for (const auto& c : cases) {
        TacticsFixture f;
        f.Line(1, {10, 0, 0}, 4, 10.0f);
        NPCPlayer& npc = f.AddNPC(1, 50, 1, {20, 0, 0});
        auto [goal, task] = f.GiveTask(npc, NPC_GOAL_DEFEND, NPC_TASK_SHOOTCOVER);
        f.AddTask(npc, NPC_TASK_BOUNDING);
        f.AddTask(npc, NPC_TASK_MOVERUN);
        f.Control().m_bAllowOverwatch.store(c.allowOverwatch);
        f.Tactics().CreateMoveShoot(npc, *goal, *task);
        EXPECT_EQ(npc.m_iTask, c.expected);
        f.ExpectInvariants("fallback task");
    }
}

TEST_F(TacticsFireMovesTest, CoverMoveStanceAndSpeedFollowPathHealthAndSight) {
    const struct {
        int steps;
        uint8_t health;
        bool visible;
        int32_t stance;  // 0: standing already
        int32_t speed;
    } cases[] = {{5, 60, true, 0, 4},
                 {2, 59, false, 3, 3},
                 {3, 60, true, 0, 3},
                 {3, 59, true, 2, 2},
                 {2, 60, true, 3, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.steps << " steps, health " << int{c.health});
        TacticsFixture f;
        auto line = f.Line(1, {10, 0, 0}, c.steps + 1, 10.0f);
        NPCPlayer& npc = f.AddNPC(1, 50, 1, {10, 0, 0});
        npc.m_ucHealth = c.health;
        if (c.visible) {
            npc.m_dwState |= NPC_VISIBLE_STATE;
        }
        auto [goal, task] = f.GiveTask(npc, NPC_GOAL_DEFEND, NPC_TASK_MOVECOVER, 19);
        NPCTask& objective = f.AddTask(npc, NPC_TASK_OBJECTIVES, 3);
        const Vertex3 end = line.back()->GetPosition();
        objective.SetArg(0, static_cast<int32_t>(end.x));
        objective.SetArg(18, 2);  // elsewhere: the NPC is not at it
        f.Tactics().CreateMoveToCover(npc, *goal, *task);
        ASSERT_EQ(f.Moves().size(), 1u);
        EXPECT_EQ(npc.m_iNumSteps, c.steps);
        EXPECT_EQ(f.Moves()[0].speed, c.speed);
        std::vector<int32_t> stances;
        for (const CAIStanceCmd* s : f.Stances()) {
            stances.push_back(s->GetStance());
        }
        EXPECT_EQ(stances.empty() ? 0 : stances.back(), c.stance);
        f.ExpectInvariants("cover move");
    }
}

TEST_F(TacticsFireMovesTest, AvoidanceWithNeitherObjectiveNorCoverPanics) {
    Line(1, {10, 0, 0}, 3, 10.0f);
    NPCPlayer& npc = AddNPC(1, 50, 1, {20, 0, 0});
    AddEnemy(2, 1, {10, 0, 0});
    SeeWhere(Everywhere);
    auto [goal, task] = GiveTask(npc, NPC_GOAL_DEFEND, NPC_TASK_AVOID);
    npc.m_dwState |= NPC_DODGED_STATE;
    Tactics().CreateMoveToAvoid(npc, *goal, *task);
    EXPECT_TRUE(Trace().Contains("CommandAI::CreatePanicMove()"));
    ExpectInvariants("avoid");
}

TEST_F(TacticsFireMovesTest, AvoidanceTakesOneUnseenStepAndResetsTheSearcher) {
    auto line = Line(1, {10, 0, 0}, 5, 10.0f);
    NPCPlayer& npc = AddNPC(1, 50, 1, {10, 0, 0});
    AddEnemy(2, 1, {100, 100, 0});
    auto [goal, task] = GiveTask(npc, NPC_GOAL_DEFEND, NPC_TASK_AVOID);
    NPCTask& objective = AddTask(npc, NPC_TASK_OBJECTIVES, 2);
    objective.SetArg(0, 50);
    objective.SetArg(18, 1);
    Tactics().CreateMoveToAvoid(npc, *goal, *task);
    ASSERT_EQ(Moves().size(), 1u);
    EXPECT_EQ(Moves()[0].point, line[1]->GetPosition());
    EXPECT_TRUE(Trace().Contains("non-LOS path found flag=2"));
    EXPECT_EQ(npc.m_pvxPath3D, nullptr);
    ExpectInvariants("avoid step");
}

// Visible, the hit phase fights through move-and-shoot and counts a hit; not visible, it hands
// the NPC to Control AI's hit-and-run step, which counts the hit and sets the NPC's wait.
TEST_F(TacticsFireMovesTest, HitPhaseFightsWhenVisibleAndElseHandsOverToControlAI) {
    const struct {
        bool visible;
        int32_t after;
    } cases[] = {{true, 1}, {false, 1}};
    for (const auto& c : cases) {
        TacticsFixture f;
        f.Line(1, {10, 0, 0}, 4, 10.0f);
        NPCPlayer& npc = f.AddNPC(1, 50, 1, {20, 0, 0});
        if (c.visible) {
            npc.m_dwState |= NPC_VISIBLE_STATE;
        }
        auto [goal, task] = f.GiveTask(npc, NPC_GOAL_DEFEND, NPC_TASK_HITRUN);
        task->SetArg(0, 2);
        f.Tactics().CreateHitRunMove(npc, *goal, *task);
        EXPECT_EQ(task->GetArg(0), c.after);
        EXPECT_EQ(f.Trace().Contains("CommandAI::CreateMoveShoot()"), c.visible);
        EXPECT_EQ(npc.m_dwTime != 0, !c.visible);
        f.ExpectInvariants("hit phase");
    }
}

TEST_F(TacticsFireMovesTest, CircleStrafeSideStepsAroundItsTarget) {
    auto routes = Net().Square(1, {10, 10, 0}, {20, 10, 0}, {10, 20, 0}, {20, 20, 0});
    Net().Link(routes.a, routes.d);
    NPCPlayer& npc = AddNPC(1, 50, 1, {10, 10, 0});
    GiveWeapon(npc, 1000);
    AddEnemy(2, 1, {20, 20, 0});
    SeeWhere(Everywhere);
    auto [goal, task] = GiveTask(npc, NPC_GOAL_DEFEND, NPC_TASK_CIRCLESTRAFE);
    task->SetArg(0, 2);
    Tactics().CreateCircleStrafe(npc, *goal, *task);
    ASSERT_FALSE(Moves().empty());
    EXPECT_TRUE(npc.m_vxDest == routes.b->GetPosition() || npc.m_vxDest == routes.c->GetPosition());
    EXPECT_GE(Shots().size(), 2u);
    ExpectInvariants("strafe");
}

// Fault: an NPC seen by an enemy it could not fire at (another character in its line of fire,
// such as a mate on the same spot in a doorway) pinged itself at once without moving, and the
// arrival brought it straight back here: a busy loop of the AI thread, and a fight that never
// came while the line stayed blocked. It now steps aside to a free node beside it, or, with none,
// looks again after a delay.
TEST_F(TacticsFireMovesTest, CircleStrafeWithItsLineOfFireBlockedStepsAsideOrLooksAgainLater) {
    for (const int nodes : {3, 1}) {
        SCOPED_TRACE(testing::Message() << nodes << " nodes");
        TacticsFixture f;
        auto line = f.Line(1, {10, 10, 0}, nodes, 10.0f);
        NPCPlayer& npc = f.AddNPC(1, 50, 1, {10, 10, 0});
        f.GiveWeapon(npc, 1000);
        f.AddEnemy(2, 1, {30, 10, 0});
        // The enemy sees the NPC; with characters blocking (flags 1) nobody sees anybody.
        f.Host().SetVisibility(
            [](int32_t, int32_t, const Vertex3&, int32_t, uint32_t flags) { return flags == 0; });
        auto [goal, task] = f.GiveTask(npc, NPC_GOAL_DEFEND, NPC_TASK_CIRCLESTRAFE);
        f.Tactics().CreateCircleStrafe(npc, *goal, *task);
        EXPECT_TRUE(f.Trace().Contains("NPC 1 no target found"));
        EXPECT_EQ(task->GetArg(0), 0);
        EXPECT_TRUE(f.TakePings().empty());
        const auto moves = f.Moves();
        const auto later = f.PingCallbacks();
        if (nodes > 1) {
            ASSERT_EQ(moves.size(), 1u);
            EXPECT_EQ(moves[0].point, line[1]->GetPosition());
            EXPECT_TRUE(later.empty());
        } else {
            EXPECT_TRUE(moves.empty());
            ASSERT_EQ(later.size(), 1u);
            EXPECT_EQ(later[0].first, 1);
            EXPECT_GE(later[0].second, ControlAI::kMoveDelay);
            EXPECT_LE(later[0].second, ControlAI::kMoveDelay + 1000u);
        }
        f.ExpectInvariants("blocked strafe");
    }
}

TEST_F(TacticsFireMovesTest, VisibleMoveShootStanceFollowsPathLengthAndHealth) {
    const struct {
        int nodes;  // the unseen node is the last of a line this long
        uint8_t health;
        int32_t stance;
    } cases[] = {{5, 59, 3}, {5, 99, 1}, {3, 99, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.nodes << " nodes, health " << int{c.health});
        TacticsFixture f;
        auto line = f.Line(1, {10, 0, 0}, c.nodes, 10.0f);
        NPCPlayer& npc = f.AddNPC(1, 50, 1, {10, 0, 0});
        npc.m_ucHealth = c.health;
        npc.m_iStance = 2;  // so that a stand is sent too
        npc.m_dwState |= NPC_DODGED_STATE;
        f.AddEnemy(2, 1, {0, 50, 0});
        const float last = line.back()->GetPosition().x;
        f.SeeWhere([last](const Vertex3& p) { return p.x < last - 1.0f; });
        auto [goal, task] = f.GiveTask(npc, NPC_GOAL_DEFEND, NPC_TASK_SHOOTCOVER);
        f.Tactics().CreateMoveShoot(npc, *goal, *task);
        ASSERT_FALSE(f.Moves().empty());
        EXPECT_EQ(f.Moves().back().speed, NPC_SPEED_MOVE);
        const auto stances = f.Stances();
        ASSERT_FALSE(stances.empty());
        EXPECT_EQ(stances.back()->GetStance(), c.stance);
        f.ExpectInvariants("visible move shoot");
    }
}

TEST_F(TacticsFireMovesTest, RunAwayGoesToTheCoverNeighbourFarthestFromTheObjective) {
    auto line = Line(1, {10, 0, 0}, 6, 10.0f);
    NPCPlayer& npc = AddNPC(1, 50, 1, {30, 0, 0});
    npc.m_dwState |= NPC_DODGED_STATE;
    AddEnemy(2, 1, {10, 0, 0});
    SeeWhere([](const Vertex3& p) { return p.x < 35.0f; });
    // Cover begins at x = 40; the objective lies at x = 10, so its far neighbour is x = 50.
    Vertex3 r = line[3]->GetPosition();
    Tactics().GetRunawayVertex(npc, line[0]->GetPosition(), {10, 0, 0}, r);
    EXPECT_EQ(r, line[4]->GetPosition());
    // Without a cover node: the NPC's own node's neighbour farthest from the threat, without a
    // sight test.
    Vertex3 none = kNoPosition;
    Tactics().GetRunawayVertex(npc, line[0]->GetPosition(), {10, 0, 0}, none);
    EXPECT_EQ(none, line[3]->GetPosition());
    const int looks = Host().CheckVisibleCalls();
    Vertex3 again = kNoPosition;
    Tactics().GetRunawayVertex(npc, line[0]->GetPosition(), {10, 0, 0}, again);
    EXPECT_EQ(Host().CheckVisibleCalls(), looks);
    // No objective point: nothing.
    Vertex3 kept(1, 2, 3);
    Tactics().GetRunawayVertex(npc, kNoPosition, {10, 0, 0}, kept);
    EXPECT_EQ(kept, Vertex3(1, 2, 3));
    ExpectInvariants("run away");
}

TEST_F(TacticsFireMovesTest, HitAndRunRunWithoutAPartnerFallsBackToShootCover) {
    Line(1, {10, 0, 0}, 4, 10.0f);
    NPCPlayer& npc = AddNPC(1, 50, 1, {20, 0, 0});
    auto [goal, task] = GiveTask(npc, NPC_GOAL_DEFEND, NPC_TASK_HITRUN);
    NPCTask& objective = AddTask(npc, NPC_TASK_OBJECTIVES, 2);
    // No way to the objective: no member of the pair (the NPC alone) has a cost to it.
    Net().AddNode(1, {90, 0, 0});
    objective.SetArg(0, 90);
    objective.SetArg(18, 1);
    Tactics().CreateHitRunMove(npc, *goal, *task);
    EXPECT_EQ(npc.m_iTask, NPC_TASK_SHOOTCOVER);
    EXPECT_EQ(TakePings(), std::vector<int32_t>{1});
    ExpectInvariants("run phase");
}
