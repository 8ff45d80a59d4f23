// Overwatch, bounding, escort and help: the squad queries, goal switches and pickers.
#include <gtest/gtest.h>

#include <mutex>
#include <tuple>
#include <vector>

#include "ai/frame/ControlAI.h"
#include "tests/ai/SquadTacticsFixture.h"
#include "tests/ai/TacticsFixture.h"

namespace {

class SquadTest : public SquadTacticsTest {
protected:
    NPCPlayer* Member(int32_t id, int task, const Vertex3& loc = {0, 0, 0}, int32_t room = 1) {
        NPCPlayer* npc = NPC(id, loc, room);
        npc->m_iTask = task;
        return npc;
    }
};

}  // namespace

// ---- Overwatch ----

TEST_F(SquadTest, TheOverwatchResetClearsTheSquadsMarksOnlyWhenAnotherMemberHolds) {
    NPCPlayer* npc = Member(1, NPC_TASK_OVERWATCH);
    NPCPlayer* holder = Member(2, NPC_TASK_CAPTURE);
    NPCPlayer* mover = Member(3, NPC_TASK_PATROL);
    NPCPlayer* otherGoal = Member(4, NPC_TASK_OVERWATCH);
    otherGoal->m_iGoal = 301;
    mover->m_dwState |= NPC_OVERWATCH_MOVER;
    otherGoal->m_dwState |= NPC_OVERWATCH_STATE;
    npc->m_dwState |= NPC_OVERWATCH_STATE;
    holder->m_iPathCost = 40;
    holder->m_lCostRoom = 2;
    holder->m_iRoomCost = 3;
    mover->m_iPathCost = 40;

    // Only the NPC itself holds: nothing happens.
    Tactics().CheckOverwatchStates(*npc);
    EXPECT_TRUE(npc->HasState(NPC_OVERWATCH_STATE));
    EXPECT_TRUE(mover->HasState(NPC_OVERWATCH_MOVER));

    holder->m_dwState |= NPC_OVERWATCH_STATE;
    Tactics().CheckOverwatchStates(*npc);
    for (const NPCPlayer* r : {npc, holder, mover}) {
        EXPECT_FALSE(r->HasState(NPC_OVERWATCH_STATE | NPC_OVERWATCH_MOVER)) << r->m_iID;
    }
    EXPECT_TRUE(otherGoal->HasState(NPC_OVERWATCH_STATE));
    EXPECT_EQ(holder->m_iPathCost + holder->m_lCostRoom + holder->m_iRoomCost, 0);
    EXPECT_EQ(mover->m_iPathCost, 40);  // not on OVERWATCH or CAPTURE
    EXPECT_EQ(TakeQueue().pings, (std::vector<int32_t>{1, 2}));
}

TEST_F(SquadTest, TheOverwatchCallIsQueuedOnceAndSwitchesTheSquadsAIMembers) {
    Goal(300, NPC_GOAL_ATTACK, 301);
    Goal(301, NPC_GOAL_DEFEND);
    AI().GetTasks().AddDefendTasks(301);
    NPCPlayer* npc = Member(1, NPC_TASK_OVERWATCH, {5, 5, 0});
    NPCPlayer* player = Member(2, NPC_TASK_OVERWATCH);
    player->m_ucControl = 0;
    NPCPlayer* mate = Member(3, NPC_TASK_BOUNDING, {7, 7, 0});
    mate->m_dwState |= NPC_BOUNDING_STATE | NPC_DODGED_STATE | NPC_OVERWATCH_MOVER;
    mate->m_vxDest = Vertex3(50, 50, 0);

    Tactics().ReAssignOverwatch(1);
    Tactics().ReAssignOverwatch(1);
    Queued queued = TakeQueue();
    ASSERT_EQ(queued.calls.size(), 1u);
    const auto& call = static_cast<const CAICallCmd&>(*queued.calls[0]);
    EXPECT_EQ(call.GetCallType(), NPC_CALL_OVERWATCH);
    EXPECT_EQ(call.GetVertex(), Vertex3(301, 0, 0));

    Tactics().DoOverwatchGoal(call);
    EXPECT_EQ(npc->m_iGoal, 301);
    EXPECT_EQ(mate->m_iGoal, 301);
    EXPECT_EQ(player->m_iGoal, 300);  // the player's character keeps its goal
    EXPECT_EQ(mate->m_iTask, GoalList::DefaultTaskOf(NPC_GOAL_DEFEND));
    EXPECT_EQ(mate->m_dwState, 0u);
    EXPECT_EQ(mate->m_vxDest, mate->m_vxLoc);
    EXPECT_NE(mate->m_taskList.Size(), 0u);

    // The switch is done: a repeated call changes nothing.
    mate->m_iGoal = 300;
    Tactics().DoOverwatchGoal(call);
    EXPECT_EQ(mate->m_iGoal, 300);
}

TEST_F(SquadTest, TheClassTeamMemberFollowsTheTeamsClassOrderOutsideTheRoom) {
    struct Case {
        uint8_t team;
        int32_t expected;
    };
    for (const Case c : {Case{50, 3}, Case{100, 5}, Case{7, 0}}) {
        Map().Clear();
        const auto add = [&](int32_t id, uint8_t classId, int32_t room) {
            NPCPlayer* npc = Member(id, NPC_TASK_OVERWATCH, {0, 0, 0}, room);
            npc->m_ucTeamID = c.team;
            npc->m_ucClassID = classId;
            return npc;
        };
        NPCPlayer* asker = add(1, 14, 2);  // in the room: not a candidate
        add(2, 11, 1);
        add(3, 13, 1);
        add(4, 13, 1);
        add(5, 4, 1);
        add(6, 14, 1)->m_ucHealth = 31;  // not sane
        EXPECT_EQ(Tactics().FindClassTeamMember(*asker, 2), c.expected) << int(c.team);
    }
}

TEST_F(SquadTest, TheMemberFarthestBackMovesAndEqualCostsBothMove) {
    net.Line(1, 8, 10);  // x = 0 .. 70
    const Vertex3 point(70, 0, 0);
    NPCPlayer* a = Member(1, NPC_TASK_OVERWATCH, {0, 0, 0});
    NPCPlayer* b = Member(2, NPC_TASK_OVERWATCH, {40, 0, 0});
    NPCPlayer* c = Member(3, NPC_TASK_OVERWATCH, {20, 0, 0});

    EXPECT_TRUE(Tactics().IsMovingTeamMember(*a, point, 1));
    EXPECT_EQ(a->m_iPathCost, 70);
    EXPECT_EQ(b->m_iPathCost, 30);  // measured and stored on the way
    EXPECT_FALSE(Tactics().IsMovingTeamMember(*b, point, 1));

    // Equal costs do not disqualify: both count as movers.
    c->m_vxLoc = a->m_vxLoc;
    c->m_iPathCost = 0;
    a->m_iPathCost = 0;
    EXPECT_TRUE(Tactics().IsMovingTeamMember(*a, point, 1));
    EXPECT_TRUE(Tactics().IsMovingTeamMember(*c, point, 1));

    // The closest member by cost gives its position; all three are counted.
    Vertex3 closest = kNoPosition;
    EXPECT_EQ(Tactics().FindClosestTeamMember(*a, point, 1, closest), 3);
    EXPECT_EQ(closest, b->m_vxLoc);

    // The mover is marked, sent nowhere yet, and pinged as it stands; the first of equals wins.
    a->m_dwState |= NPC_OVERWATCH_STATE;
    Tactics().FindMovingTeamMember(*b, point, 1);
    EXPECT_TRUE(a->HasState(NPC_OVERWATCH_MOVER));
    EXPECT_FALSE(a->HasState(NPC_OVERWATCH_STATE));
    EXPECT_FALSE(c->HasState(NPC_OVERWATCH_MOVER));
    EXPECT_EQ(a->m_vxDest, kNoPosition);
    EXPECT_EQ(TakeQueue().pings, std::vector<int32_t>{1});

    // While a marked mover moves nobody else is the moving member.
    bound.host.GetObject(1).speed = NPC_SPEED_MOVE;
    bound.host.GetObject(1).velocity = Vertex3(-1, 0, 0);
    EXPECT_FALSE(Tactics().IsMovingTeamMember(*c, point, 1));
}

TEST_F(SquadTest, APairOfOneAlwaysMovesFromItsOwnPlace) {
    net.Line(1, 3, 10);
    NPCPlayer* npc = Member(1, NPC_TASK_OVERWATCH, {0, 0, 0});
    Member(2, NPC_TASK_OVERWATCH, {10, 0, 0})->m_ucHealth = 31;  // not sane: not in the pair
    const Vertex3 point(20, 0, 0);
    EXPECT_TRUE(Tactics().IsMovingTeamMember(*npc, point, 1));
    Vertex3 closest = kNoPosition;
    EXPECT_EQ(Tactics().FindClosestTeamMember(*npc, point, 1, closest), 1);
    EXPECT_EQ(closest, npc->m_vxLoc);
    int32_t closestRoom = 0;
    int32_t closestId = 0;
    EXPECT_EQ(Tactics().GetMovingTeamMember(*npc, 1, closestRoom, closestId), 0);
    EXPECT_EQ(closestId, 1);
    EXPECT_EQ(closestRoom, 1);
}

// ---- Bounding ----

TEST_F(SquadTest, ABoundEndsHalfwayToAFarFirstVertex) {
    struct Case {
        int32_t room;
        float spacing;
        Vertex3 end;
    };
    for (const Case c : {Case{3, 31, {15.5f, 0, 0}}, Case{4, 30, {30, 0, 0}}}) {
        SCOPED_TRACE(c.spacing);
        net.Line(c.room, 3, c.spacing);
        NPCPlayer* npc = Member(1, NPC_TASK_BOUNDING, {0, 0, 0}, c.room);
        Vertex3 destination(2 * c.spacing, 0, 0);
        ASSERT_TRUE(Tactics().GetBoundingDest(*npc, destination));
        EXPECT_EQ(destination, c.end);
        EXPECT_EQ(npc->m_vxDest, Vertex3(2 * c.spacing, 0, 0));
        EXPECT_NE(npc->m_pvxPath3D, nullptr);  // kept until the bound is ordered
        Map().Clear();
    }
}

TEST_F(SquadTest, ASquadOfOneBoundsAndHandsTheBoundToItself) {
    net.Line(1, 7, 10);  // x = 0 .. 60
    NPCGoal* goal = Goal(300, NPC_GOAL_ATTACK);
    NPCPlayer* npc = Member(1, NPC_TASK_BOUNDING, {0, 0, 0});
    NPCTask* objectives = GiveTask(*npc, NPC_TASK_OBJECTIVES, {60, 0, 0}, 2);
    objectives->SetArg(18, 1);
    NPCTask* task = GiveTask(*npc, NPC_TASK_BOUNDING, {});

    Tactics().CreateBoundingMove(*npc, *goal, *task);
    EXPECT_TRUE(npc->HasState(NPC_BOUNDING_STATE));
    auto moves = bound.host.CommandsOf<CAIMoveCmd>(NPC_MOVE_CMD);
    ASSERT_EQ(moves.size(), 1u);
    const Vertex3 first = npc->m_vxNextNode;
    EXPECT_EQ(moves[0]->GetDestination(), first);
    EXPECT_GT(first.x, 0.0f);

    // Arrived and at rest: the bound is over and handed on, to itself.
    npc->m_vxLoc = npc->m_vxDest;
    npc->m_spSpeed = NPC_SPEED_STOPPED;
    npc->m_vxNextNode = npc->m_vxLoc;
    Known(*npc);
    Tactics().CreateBoundingMove(*npc, *goal, *task);
    EXPECT_TRUE(npc->HasState(NPC_BOUNDING_STATE));
    moves = bound.host.CommandsOf<CAIMoveCmd>(NPC_MOVE_CMD);
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_GT(moves[1]->GetDestination().x, npc->m_vxLoc.x);

    // At the objective, the squad done and no linked goal: task 0, a ping a second later.
    npc->m_vxLoc = Vertex3(60, 0, 0);
    npc->m_vxNextNode = npc->m_vxLoc;
    Known(*npc);
    const int pending = bound.host.PendingCallbacks();
    Tactics().CreateBoundingMove(*npc, *goal, *task);
    EXPECT_FALSE(npc->HasState(NPC_BOUNDING_STATE));
    EXPECT_EQ(npc->m_iTask, 0);
    EXPECT_EQ(bound.host.PendingCallbacks(), pending + 1);
}

TEST_F(SquadTest, ASquadDoneAtItsObjectiveDoesNotPingItselfForEver) {
    NPCGoal* goal = Goal(300, NPC_GOAL_ATTACK);
    NPCTask* task = nullptr;
    for (int32_t id : {1, 2}) {
        NPCPlayer* npc = Member(id, NPC_TASK_BOUNDING, {20.0f * static_cast<float>(id), 0, 0});
        NPCTask* objectives = GiveTask(*npc, NPC_TASK_OBJECTIVES, {0, 0, 0, 100, 100, 0}, 6);
        objectives->SetArg(18, 1);
        task = GiveTask(*npc, NPC_TASK_BOUNDING, {});
    }
    Tactics().CreateBoundingMove(*Map().Find(1, true), *goal, *task);
    EXPECT_TRUE(TakeQueue().pings.empty());
    EXPECT_EQ(bound.host.PendingCallbacks(), 1);
    EXPECT_EQ(Map().Find(1, true)->m_iTask, 0);
}

// Fault: with every target destroyed and no goal to go on to, each member pinged its mates at
// once and each mate pinged back: a busy loop with no game time passing. Each member now runs
// once and looks again on its own call back.
TEST_F(SquadTest, ASquadWhoseTargetsAreGoneDoesNotPingItselfForEver) {
    net.Line(1, 4, 10);
    NPCGoal* goal = Goal(300, NPC_GOAL_DESTROY);
    std::vector<NPCTask*> tasks;
    for (int32_t id : {1, 2, 3}) {
        NPCPlayer* npc = Member(id, NPC_TASK_BOUNDING, {10.0f * static_cast<float>(id), 0, 0});
        GiveTask(*npc, NPC_TASK_TARGETS, {7});  // nobody bears target id 7 any more
        tasks.push_back(GiveTask(*npc, NPC_TASK_BOUNDING, {}));
    }
    // Run the squad's steps as Command AI would: the first member's, then one per arrival, all
    // at the same game time.
    std::vector<int32_t> due{1};
    int steps = 0;
    while (!due.empty() && steps < 100) {
        const int32_t id = due.back();
        due.pop_back();
        NPCPlayer* npc = Map().Find(id, true);
        ASSERT_NE(npc, nullptr);
        npc->m_iTask = NPC_TASK_BOUNDING;
        Tactics().CreateBoundingMove(*npc, *goal, *tasks[static_cast<size_t>(id - 1)]);
        ++steps;
        for (int32_t pinged : TakeQueue().pings) {
            due.push_back(pinged);
        }
    }
    EXPECT_LE(steps, 3);
    EXPECT_EQ(bound.host.PendingCallbacks(), steps);
    EXPECT_EQ(Map().Find(1, true)->m_iTask, 0);
}

// Fault: on an arrival out of sight with a foe known, the rules of a destroy goal rank
// shoot-from-cover over bounding; the member left bounding and woke its mates at once, found
// no cover and went back to bounding, and each woken mate did the same and woke the others
// back: hundreds of arrivals a minute with no game time passing. Leaving bounding wakes the
// mates only when the bounder leaves: only then does the bound pass on.
TEST_F(SquadTest, OnlyTheBounderLeavingTheBoundWakesItsMates) {
    struct Case {
        const char* name;
        int32_t bounder;  // member 3 is on its bound, member 1 has ended its own
        int steps;        // arrivals handled, the first one included
        std::vector<int32_t> woken;
    };
    const Case cases[] = {
        {"a waiting member leaves", 3, 1, {}},
        {"the bounder leaves", 1, 3, {2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Map().Clear();
        net.Line(1, 4, 10);
        Goal(300, NPC_GOAL_DESTROY);
        NPCPlayer* foe = Member(9, 0, {30, 0, 0});
        foe->m_ucTeamID = 100;
        foe->m_iTargetID = 7;
        foe->m_dwState |= NPC_SEEN_STATE;
        for (int32_t id : {1, 2, 3}) {
            NPCPlayer* npc =
                Member(id, NPC_TASK_BOUNDING, {10.0f * static_cast<float>(id - 1), 0, 0});
            GiveTask(*npc, NPC_TASK_TARGETS, {7});
            GiveTask(*npc, NPC_TASK_SHOOTCOVER, {})->m_iPriority = 5;
            GiveTask(*npc, NPC_TASK_BOUNDING, {})->m_iPriority = 5;
        }
        NPCPlayer* bounder = Map().Find(c.bounder, true);
        bounder->m_dwState |= NPC_BOUNDING_STATE;
        if (c.bounder == 3) {
            bounder->m_spSpeed = NPC_SPEED_MOVE;
            FakeGameHost::Object moving;
            moving.room = 1;
            moving.position = bounder->m_vxLoc;
            moving.speed = NPC_SPEED_MOVE;
            bound.host.SetObject(3, moving);
        }
        // Member 1's arrival, then every arrival the AI makes itself, at the same game time.
        std::vector<int32_t> due{1};
        std::vector<int32_t> woken;
        int steps = 0;
        while (!due.empty() && steps < 100) {
            const int32_t id = due.front();
            due.erase(due.begin());
            NPCPlayer* npc = Map().Find(id, true);
            ASSERT_NE(npc, nullptr);
            const CAIArrivedMsg arrival(kNow, id, npc->m_vxLoc);
            Command().DoBasicMessage(id, &arrival);
            ++steps;
            for (int32_t pinged : TakeQueue().pings) {
                if (steps == 1) {
                    woken.push_back(pinged);
                }
                due.push_back(pinged);
            }
        }
        EXPECT_EQ(steps, c.steps);
        EXPECT_EQ(woken, c.woken);
    }
}

// Fault: the game reports an arrival within 2 units of the goal, so a bound to a path node the
// member stood next to ended where it began, and the path planned from there began with that
// node again: the member farthest back bounded to it for ever without moving.
TEST_F(SquadTest, ABoundPassesOverTheNodeTheMemberStandsNextTo) {
    // The path starts at the nearest node behind the member and leads past the node beside it.
    NavNode* behind = net.AddNode(1, Vertex3(-1.5f, 0, 0));
    NavNode* beside = net.AddNode(1, Vertex3(1.6f, 0.7f, 0));
    NavNode* ahead = net.AddNode(1, Vertex3(10, 0, 0));
    NavNode* end = net.AddNode(1, Vertex3(20, 0, 0));
    net.Link(net.AddNode(1, Vertex3(-10, 0, 0)), behind);
    net.Link(behind, beside);
    net.Link(beside, ahead);
    net.Link(ahead, end);
    NPCGoal* goal = Goal(300, NPC_GOAL_ATTACK);
    const Vertex3 start(0, 0, 0);
    NPCPlayer* npc = Member(1, NPC_TASK_BOUNDING, start);
    NPCTask* objectives = GiveTask(*npc, NPC_TASK_OBJECTIVES, {20, 0, 0}, 2);
    objectives->SetArg(18, 1);
    NPCTask* task = GiveTask(*npc, NPC_TASK_BOUNDING, {});

    Vertex3 destination(20, 0, 0);
    ASSERT_TRUE(Tactics().GetBoundingDest(*npc, destination));
    EXPECT_EQ(destination, Vertex3(10, 0, 0));

    // The bounder at rest hands the bound on to itself: the bound leaves the spot.
    {
        std::lock_guard lock(Map());
        npc->ClearPath();
        npc->m_dwState |= NPC_BOUNDING_STATE;
        npc->m_spSpeed = NPC_SPEED_STOPPED;
        npc->m_vxNextNode = start;
    }
    Tactics().CreateBoundingMove(*npc, *goal, *task);
    EXPECT_EQ(bound.host.CommandsOf<CAIMoveCmd>(NPC_MOVE_CMD).size(), 1u);
    EXPECT_EQ(npc->m_vxDest, Vertex3(10, 0, 0));
}

// Fault: a member arrived (within 2 units) at the node before a doorway stood nearer another
// node, not linked to the doorway, so its path to the doorway went round by a node beside and
// back: it shuttled between the two for ever. The bound now goes from the last path node it
// stands at.
TEST_F(SquadTest, ABoundThroughADoorwayGoesOnFromThePathNodeTheMemberStandsAt) {
    NavNode* near = net.AddNode(1, Vertex3(0, 28, 0));
    NavNode* aside = net.AddNode(1, Vertex3(-7, 28, 0));
    NavNode* before = net.AddNode(1, Vertex3(0, 28.5f, 0));
    NavNode* doorway = net.AddNode(1, Vertex3(0, 31.5f, 0));
    net.Link(net.AddNode(1, Vertex3(0, 20, 0)), near);
    net.Link(near, aside);
    net.Link(aside, before);
    net.Link(before, doorway);
    NPCPlayer* npc = Member(1, NPC_TASK_BOUNDING, {0.57f, 27.89f, 0});
    Vertex3 destination(0, 31.5f, 0);
    ASSERT_TRUE(Tactics().GetBoundingDest(*npc, destination));
    EXPECT_EQ(destination, Vertex3(0, 31.5f, 0));
}

TEST_F(SquadTest, ATargetIdThatNamesNoObjectOfTheMissionIsPassedOver) {
    // Destroy the crate of target id 7 in room 2. The TARGETS words also hold a 3, and the
    // game's object 3 is a soldier beside the NPC that the mission names by no target id: it
    // is not the objective, and the bound heads for the crate's room.
    net.Line(1, 4, 10);
    net.Line(2, 4, 10);
    NPCGoal* goal = Goal(300, NPC_GOAL_DESTROY);
    NPCPlayer* npc = Member(1, NPC_TASK_BOUNDING, {0, 0, 0});
    NPCPlayer* crate = Member(2, 0, {20, 0, 0}, 2);
    crate->m_iTargetID = 7;
    crate->m_ucTeamID = 100;
    Member(3, NPC_TASK_FORMATION, {10, 0, 0})->m_ucTeamID = 70;
    GiveTask(*npc, NPC_TASK_TARGETS, {3, 7});
    NPCTask* task = GiveTask(*npc, NPC_TASK_BOUNDING, {});
    Known(*npc);

    Tactics().CreateBoundingMove(*npc, *goal, *task);
    EXPECT_TRUE(trace->Contains("target could be an object 3"));
    EXPECT_FALSE(trace->Contains("bounding objective is 10.000000,0.000000,0.000000 in room 1"));
    EXPECT_TRUE(trace->Contains("bounding objective is 20.000000,0.000000,0.000000 in room 2"));
}

TEST_F(SquadTest, AMemberStillMovingIsLookedAtAgainLater) {
    NPCGoal* goal = Goal(300, NPC_GOAL_ATTACK);
    NPCPlayer* npc = Member(1, NPC_TASK_BOUNDING, {0, 0, 0});
    NPCTask* task = GiveTask(*npc, NPC_TASK_BOUNDING, {});
    npc->m_spSpeed = NPC_SPEED_MOVE;
    npc->m_vxNextNode = Vertex3(30, 0, 0);
    Tactics().CreateBoundingMove(*npc, *goal, *task);
    EXPECT_EQ(bound.host.PendingCallbacks(), 1);
    EXPECT_EQ(npc->m_iStance, 2);  // waiting members kneel inside
    EXPECT_FALSE(npc->HasState(NPC_BOUNDING_STATE));
}

TEST_F(SquadTest, ABoundWithoutAPathFails) {
    net.Line(3, 2, 10);
    net.AddNode(3, Vertex3(100, 0, 0));  // not linked
    NPCPlayer* npc = Member(1, NPC_TASK_BOUNDING, {0, 0, 0}, 3);
    Vertex3 destination(100, 0, 0);
    EXPECT_FALSE(Tactics().GetBoundingDest(*npc, destination));
    EXPECT_EQ(destination, Vertex3(100, 0, 0));
}

// ---- Help finders ----

TEST_F(SquadTest, RepairTakesFitDamagedMatesFirst) {
    NPCPlayer* npc = Member(1, NPC_TASK_REPAIR);
    NPCTask* task = GiveTask(*npc, NPC_TASK_REPAIR, {0});
    Member(2, NPC_TASK_PATROL)->m_ucHealth = 20;
    Member(3, NPC_TASK_PATROL)->m_ucHealth = 60;
    Member(4, NPC_TASK_PATROL)->m_ucHealth = 100;
    Tactics().FindRepairTarget(*npc, *task);
    EXPECT_EQ(task->GetArg(0), 3);
    Map().Find(3, true)->m_ucHealth = 100;
    Tactics().FindRepairTarget(*npc, *task);
    EXPECT_EQ(task->GetArg(0), 2);
}

TEST_F(SquadTest, RallySkipsOnlyMatesLastHeardOfLongAgo) {
    NPCPlayer* npc = Member(1, NPC_TASK_RALLY);
    NPCTask* task = GiveTask(*npc, NPC_TASK_RALLY, {0});
    NPCPlayer* panicking = Member(2, NPC_TASK_PATROL);
    panicking->m_dwState |= NPC_PANIC_STATE;
    NPCPlayer* broken = Member(3, NPC_TASK_PATROL);
    broken->m_dwState |= NPC_BROKEN_STATE;
    struct Case {
        uint32_t time;
        int32_t expected;
    };
    const Case cases[] = {
        {0, 3},             // no time
        {kNow - 30000, 3},  // just within the age
        {kNow - 30001, 2},  // too old: the panicking mate is the one left
        {kNow + 1, 3},      // a wait still running is not old
        {kNow + 40000, 3},
    };
    for (const Case& c : cases) {
        broken->m_dwTime = c.time;
        task->SetArg(0, 0);
        Tactics().FindRallyTarget(*npc, *task);
        EXPECT_EQ(task->GetArg(0), c.expected) << c.time;
    }
}

TEST_F(SquadTest, SupportWithoutKnownEnemiesGoesToTheNearestReachableMemberFarEnough) {
    net.Line(1, 6, 10);
    NPCPlayer* npc = Member(1, NPC_TASK_SUPPORT, {0, 0, 0});
    NPCTask* task = GiveTask(*npc, NPC_TASK_SUPPORT, {77});
    Member(2, NPC_TASK_PATROL, {50, 0, 0});
    Member(3, NPC_TASK_PATROL, {30, 0, 0})->m_ucSquadID = 2;  // the whole team counts
    Tactics().FindSupportTarget(*npc, *task);
    EXPECT_EQ(task->GetArg(0), 3);

    // Closer than 5 x trunc(2 x width) it is not supported, and the old choice is gone.
    Map().Find(3, true)->m_vxLoc = Vertex3(10, 0, 0);
    Map().Find(2, true)->m_vxLoc = Vertex3(10, 0, 0);
    Tactics().FindSupportTarget(*npc, *task);
    EXPECT_EQ(task->GetArg(0), 0);
}

// ---- Escort ----

TEST_F(SquadTest, AnEscortReleasesItsOwnEscorteeAndSharesTheRestOut) {
    NPCPlayer* escort = Member(1, NPC_TASK_ESCORT);
    escort->m_ucObservation = 10;
    NPCTask* task = GiveTask(*escort, NPC_TASK_ESCORT, {5});
    NPCPlayer* second = Member(2, NPC_TASK_ESCORT);
    GiveTask(*second, NPC_TASK_ESCORT, {5});
    NPCPlayer* busy = Member(3, NPC_TASK_ESCORT);
    GiveTask(*busy, NPC_TASK_ESCORT, {6});
    NPCPlayer* own = Member(5, NPC_TASK_WAITESCORT, {60, 0, 0});
    own->m_dwState |= NPC_WAITING_STATE | NPC_CAPTURED_STATE;
    NPCPlayer* other = Member(6, NPC_TASK_WAITESCORT, {-60, 60, 0});
    other->m_dwState |= NPC_WAITING_STATE;
    NPCPlayer* outside = Member(7, NPC_TASK_WAITESCORT, {61, 0, 0});
    outside->m_dwState |= NPC_WAITING_STATE;

    // Every escort has an escortee: every waiting escortee in the box is released.
    Tactics().UnWaitEscortees(*escort, *task);
    EXPECT_FALSE(own->HasState(NPC_WAITING_STATE | NPC_CAPTURED_STATE));
    EXPECT_FALSE(other->HasState(NPC_WAITING_STATE));
    EXPECT_TRUE(outside->HasState(NPC_WAITING_STATE));
    EXPECT_TRUE(outside->HasState(NPC_SEEN_STATE));
    EXPECT_EQ(TakeQueue().pings, (std::vector<int32_t>{5, 6}));
}

TEST_F(SquadTest, ASurplusEscortIsGivenToTheEscorteeWithout) {
    NPCPlayer* escort = Member(1, NPC_TASK_ESCORT);
    NPCTask* task = GiveTask(*escort, NPC_TASK_ESCORT, {5});
    NPCPlayer* second = Member(2, NPC_TASK_ESCORT);
    NPCTask* secondTask = GiveTask(*second, NPC_TASK_ESCORT, {5});
    NPCPlayer* free = Member(3, NPC_TASK_ESCORT);
    GiveTask(*free, NPC_TASK_ESCORT, {0});
    NPCPlayer* own = Member(5, NPC_TASK_WAITESCORT, {10, 0, 0});
    own->m_dwState |= NPC_WAITING_STATE;
    NPCPlayer* unescorted = Member(6, NPC_TASK_WAITESCORT, {20, 0, 0});  // released before

    Tactics().UnWaitEscortees(*escort, *task);
    EXPECT_FALSE(own->HasState(NPC_WAITING_STATE));
    EXPECT_EQ(secondTask->GetArg(0), unescorted->m_iID);
    EXPECT_EQ(task->GetArg(0), 5);
}

TEST_F(SquadTest, TheEscortSiteIsAFreeNeighbourNearTheStoppedEscortee) {
    // Escortee at node a (0,0); neighbours b (40,0) and c (0,20).
    net.Square(1, {0, 0, 0}, {40, 0, 0}, {0, 20, 0}, {40, 20, 0});
    NPCPlayer* escort = Member(1, NPC_TASK_ESCORT, {40, 20, 0});
    escort->m_rWidth = 2;
    NPCPlayer* escortee = Member(2, NPC_TASK_WAITESCORT, {0, 0, 0});
    escortee->m_vxDest = kNoPosition;
    Vertex3 out = kNoPosition;
    Tactics().GetEscortNode(*escort, *escortee, out);
    // The nearer neighbour c, walked back in steps of 4 widths: 16 from a.
    EXPECT_EQ(out, Vertex3(0, 16, 0));
    EXPECT_EQ(TakeQueue().pings, std::vector<int32_t>{2});  // stopped without a destination

    // With c taken the site lies towards b.
    Member(3, NPC_TASK_PATROL, {0, 20, 0});
    Member(4, NPC_TASK_PATROL, {0, 16, 0});
    out = kNoPosition;
    Tactics().GetEscortNode(*escort, *escortee, out);
    EXPECT_EQ(out, Vertex3(40, 0, 0));
}

// ---- Overwatch behaviour ----

namespace {

class OverwatchTest : public ::testing::Test {
protected:
    // NPC 1 of team 50 on OVERWATCH under a goal of the type, with an objective point.
    NPCPlayer& Overwatcher(int goalType, const Vertex3& at, const Vertex3& objective) {
        NPCPlayer& npc = f.AddNPC(1, 50, 1, at);
        task = f.GiveTask(npc, goalType, NPC_TASK_OVERWATCH, 1);
        NPCTask& place = f.AddTask(npc, NPC_TASK_OBJECTIVES, 2);
        place.SetArg(0, static_cast<int32_t>(objective.x));
        place.SetArg(1, static_cast<int32_t>(objective.y));
        place.SetArg(2, static_cast<int32_t>(objective.z));
        place.SetArg(18, 1);
        return npc;
    }

    TacticsFixture f;
    TacticsFixture::GoalTask task{};
};

}  // namespace

TEST_F(OverwatchTest, APairOfOneGoesStraightToANearFreeObjective) {
    f.Line(1, {10, 10, 0}, 4, 3);  // x = 10 .. 19
    NPCPlayer& npc = Overwatcher(NPC_GOAL_ATTACK, {10, 10, 0}, {19, 10, 0});
    f.Tactics().CreateOverwatchMove(npc, *task.goal, *task.task);
    EXPECT_EQ(npc.m_vxDest, Vertex3(19, 10, 0));
    EXPECT_FALSE(npc.HasState(NPC_OVERWATCH_STATE));
    ASSERT_FALSE(f.Moves().empty());
    EXPECT_EQ(f.Moves()[0].npc, 1);
    f.ExpectInvariants("pair of one");
}

TEST_F(OverwatchTest, AMemberAheadHoldsKneelingAndStartsTheOneBehind) {
    f.Line(1, {10, 10, 0}, 8, 10);  // x = 10 .. 80
    NPCPlayer& ahead = Overwatcher(NPC_GOAL_ATTACK, {60, 10, 0}, {80, 10, 0});
    NPCPlayer& behind = f.AddNPC(2, 50, 1, {10, 10, 0});
    behind.m_iGoal = ahead.m_iGoal;
    behind.m_iTask = NPC_TASK_OVERWATCH;
    f.Tactics().CreateOverwatchMove(ahead, *task.goal, *task.task);
    EXPECT_TRUE(ahead.HasState(NPC_OVERWATCH_STATE));
    EXPECT_EQ(ahead.m_iStance, 2);
    EXPECT_EQ(ahead.m_spSpeed, NPC_SPEED_STOPPED);
    EXPECT_TRUE(behind.HasState(NPC_OVERWATCH_MOVER));
    EXPECT_EQ(f.TakePings(), std::vector<int32_t>{2});
    EXPECT_TRUE(f.Moves().empty());
    f.ExpectInvariants("holder");
}

TEST_F(OverwatchTest, ATrainingOverwatchWaitsForItsTrigger) {
    f.Line(1, {10, 10, 0}, 4, 10);
    NPCPlayer& npc = Overwatcher(NPC_GOAL_TRAINING, {10, 10, 0}, {40, 10, 0});
    task.task->m_iPriority = 8;
    f.Tactics().CreateOverwatchMove(npc, *task.goal, *task.task);
    EXPECT_TRUE(f.Moves().empty());
    EXPECT_TRUE(f.Shots().empty());
    EXPECT_EQ(f.PingCallbacks(), (std::vector<std::pair<int32_t, uint32_t>>{{1, 1000}}));
}

TEST_F(OverwatchTest, ACompletedRoomRouteSwitchesTheSquadOnce) {
    f.Line(1, {10, 10, 0}, 4, 10);
    NPCPlayer& npc = Overwatcher(NPC_GOAL_ENTERROOMS, {10, 10, 0}, {0, 0, 0});
    NPCTask* place = npc.m_taskList.Find(npc.m_iGoal, NPC_TASK_OBJECTIVES);
    place->SetArg(8, 3);
    place->SetArg(9, 2);
    place->SetArg(10, 1);
    place->SetArg(18, 1);  // the last room of the route, where the NPC stands
    task.goal->m_iLinkedGoal = task.goal->m_iID;
    f.Tactics().CreateOverwatchMove(npc, *task.goal, *task.task);
    EXPECT_EQ(f.QueuedMessages(), 1);  // one NPC_CALL_OVERWATCH
    EXPECT_TRUE(f.Moves().empty());
}

TEST_F(OverwatchTest, ACompletedRouteWithoutAFollowOnGoalWakesOnlyMatesShortOfIt) {
    // Two members that both stand in the last room would wake each other without end.
    f.Line(1, {10, 10, 0}, 4, 10);
    f.Line(2, {110, 10, 0}, 2, 10);
    NPCPlayer& npc = Overwatcher(NPC_GOAL_ENTERROOMS, {10, 10, 0}, {0, 0, 0});
    const auto route = [&](NPCPlayer& member) {
        NPCTask* place = member.m_taskList.Find(member.m_iGoal, NPC_TASK_OBJECTIVES);
        if (place == nullptr) {
            place = &f.AddTask(member, NPC_TASK_OBJECTIVES, 2);
        }
        place->SetArg(8, 2);
        place->SetArg(9, 1);
        place->SetArg(18, 1);  // the last room of the route
    };
    route(npc);
    for (const auto& [id, room, at] :
         {std::tuple{2, 1, Vertex3(30, 10, 0)}, std::tuple{3, 2, Vertex3(110, 10, 0)}}) {
        NPCPlayer& mate = f.AddNPC(id, 50, room, at);
        mate.m_iGoal = npc.m_iGoal;
        mate.m_iTask = NPC_TASK_OVERWATCH;
        route(mate);
    }
    f.Tactics().CreateOverwatchMove(npc, *task.goal, *task.task);
    EXPECT_EQ(f.TakePings(), std::vector<int32_t>{3});
    EXPECT_TRUE(f.Moves().empty());
}

TEST_F(OverwatchTest, TheLegEndsAtThePointWhenTheClosestMemberIsNear) {
    f.Line(1, {10, 10, 0}, 8, 10);
    NPCPlayer& npc = f.AddNPC(1, 50, 1, {10, 10, 0});
    Vertex3 leg(68, 10, 0);  // within 3 widths of the point
    EXPECT_TRUE(f.Tactics().GetOverWatchDest(npc, Vertex3(70, 10, 0), leg, false));
    EXPECT_EQ(leg, Vertex3(70, 10, 0));
    // Farther, the leg takes the first free step of the path from the closest member.
    leg = Vertex3(30, 10, 0);
    EXPECT_TRUE(f.Tactics().GetOverWatchDest(npc, Vertex3(70, 10, 0), leg, false));
    EXPECT_EQ(leg, Vertex3(40, 10, 0));
    f.ExpectInvariants("leg ends");
}
