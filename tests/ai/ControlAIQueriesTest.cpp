// Control AI's squad and goal queries over small NPC maps.
#include <gtest/gtest.h>

#include "ai/frame/ControlAI.h"
#include "ai/frame/GoalList.h"
#include "ai/frame/NPCKinds.h"
#include "tests/ai/AITestSupport.h"
#include "tests/ai/NavFixtures.h"

namespace {

// Members are built top to bottom, so the nav net gets a host that already exists, and are
// destroyed in reverse, so the net and the trace go before the AI with its NPC map.
class QueriesTest : public ::testing::Test {
protected:
    ControlAI& Control() { return bound.Control(); }
    // Each record starts on goal 300 with a patrol task and is added to the AI's own map. The
    // pointer leads into that map, so a test can change fields between two queries.
    NPCPlayer* NPC(int32_t id, uint8_t team, const Vertex3& loc = {0, 0, 0}, int32_t room = 1) {
        return &NpcBuilder(id)
                    .Team(team)
                    .Room(room)
                    .At(loc)
                    .Goal(300)
                    .Task(NPC_TASK_PATROL)
                    .AddTo(bound.ai->GetNPCMap());
    }
    // Gives the NPC a task of its goal, with arguments from index 0 on.
    static NPCTask* GiveTask(NPCPlayer& npc, int kind, std::initializer_list<int32_t> args,
                             int32_t used = -1) {
        auto task = std::make_unique<NPCTask>(static_cast<uint32_t>(kind), npc.m_iGoal, 0, 20);
        int i = 0;
        for (int32_t a : args) {
            task->SetArg(i++, a);
        }
        // A negative count means the length of the list, so {41, 42} gives 2. An explicit count
        // overrides it.
        task->m_iUsed = used >= 0 ? used : static_cast<int32_t>(args.size());
        // The raw pointer is read before Add, which takes the unique_ptr by reference and may
        // empty it. It is usable only as long as the NPC's list holds the task.
        NPCTask* raw = task.get();
        npc.m_taskList.Add(task);
        return raw;
    }

    BoundAI bound;
    ScopedTrace trace;
    NavNet net{bound.host};
};

}  // namespace

TEST_F(QueriesTest, ExtraEscortIsTheSecondEscortInIdOrder) {
    NPCPlayer* vip = NPC(10, 50);
    auto escort = [&](int32_t id) {
        NPCPlayer* e = NPC(id, 50);
        e->m_iTask = NPC_TASK_ESCORT;
        GiveTask(*e, NPC_TASK_ESCORT, {10});
        return e;
    };
    // Escort 3 alone is no extra. With 1 and 2 added later the order by id is 1, 2, 3, so the
    // answer is 2, although 3 came first and 2 last.
    escort(3);
    EXPECT_EQ(Control().GetExtraEscort(*vip), nullptr);
    escort(1);
    NPCPlayer* second = escort(2);
    EXPECT_EQ(Control().GetExtraEscort(*vip), second);
    EXPECT_FALSE(Control().IsWaitingOnEscort(*vip));
    // With the escorts in the VIP's room nobody is waited for; here all three are put into room 2
    // while the VIP stays in room 1.
    for (int32_t id : {1, 2, 3}) {
        bound.ai->GetNPCMap().Find(id, true)->m_lRoom = 2;
    }
    EXPECT_TRUE(Control().IsWaitingOnEscort(*vip));
}

TEST_F(QueriesTest, SupportNeedsOfTheSquad) {
    NPCPlayer* repairer = NPC(1, 50);
    repairer->m_ucClassID = 2;
    // The squad is the repairer alone, so the need comes from its own health: 98 asks for repair,
    // 99 no longer does.
    repairer->m_ucHealth = 98;
    bool need = false;
    bool checked = false;
    Control().CheckRepairNeed(*repairer, need, checked);
    EXPECT_TRUE(checked);
    EXPECT_TRUE(need);
    repairer->m_ucHealth = 99;
    EXPECT_FALSE(Control().SquadNeedsRepair(*repairer));

    NPCPlayer* medic = NPC(2, 50);
    medic->m_ucClassID = 1;
    // Both flags still hold true from the repair check. They are cleared so that a class that does
    // not rally is seen to leave checked false.
    need = checked = false;
    Control().CheckRallyNeed(*repairer, need, checked);  // not a rallying class
    EXPECT_FALSE(checked);
    Control().CheckRallyNeed(*medic, need, checked);
    EXPECT_TRUE(checked);
    EXPECT_FALSE(need);
    NPCPlayer* panicking = NPC(3, 50);
    panicking->m_dwState |= NPC_PANIC_STATE;
    EXPECT_TRUE(Control().SquadNeedsRally(*medic));
    EXPECT_TRUE(Control().IsMoraleBroken(*panicking));
}

TEST_F(QueriesTest, BoundingMemberIsTheFarthestBeyondNineteenElseTheNearest) {
    // Distances to the point (100, 0, 0): the asker 5, then 15, then 25.
    NPCPlayer* asker = NPC(1, 50, {95, 0, 0});
    NPC(2, 50, {85, 0, 0});
    // Only 5 and 15 are on offer, neither beyond 19, so the nearest is chosen. The next record at
    // 25 is beyond it and wins.
    EXPECT_EQ(Control().GetBoundingMember(*asker, {100, 0, 0}), 1);
    NPC(3, 50, {75, 0, 0});
    EXPECT_EQ(Control().GetBoundingMember(*asker, {100, 0, 0}), 3);
    // Members at the goal objective do not bound.
    for (int32_t id : {1, 2, 3}) {
        NPCPlayer* r = bound.ai->GetNPCMap().Find(id, true);
        GiveTask(*r, NPC_TASK_OBJECTIVES, {70, -5, 0, 80, 5, 0}, 6)->SetArg(18, 1);
    }
    EXPECT_EQ(Control().GetBoundingMember(*asker, {100, 0, 0}), 1);
}

TEST_F(QueriesTest, GoalObjectiveAreaAndRoom) {
    net.AddNode(1, {5, 5, 0});
    NPCPlayer* npc = NPC(1, 50, {2, 2, 0});
    NPCTask* objectives = GiveTask(*npc, NPC_TASK_OBJECTIVES, {0, 0, 0, 10, 10, 0}, 6);
    objectives->SetArg(18, 1);
    Vertex3 point;
    int32_t room = 0;
    // The NPC at (2, 2) is inside the box from (0, 0) to (10, 10), so there is nowhere to go and
    // the point comes back as kNoPosition.
    EXPECT_TRUE(Control().IsAtGoalObjective(*npc, point, room));
    EXPECT_EQ(point, kNoPosition);
    EXPECT_EQ(room, 1);

    // From outside the box the same query answers false and offers a place to go: the node at (5,
    // 5), which lies in the box.
    npc->m_vxLoc = {20, 0, 0};
    EXPECT_FALSE(Control().IsAtGoalObjective(*npc, point, room));
    EXPECT_EQ(point, Vertex3(5, 5, 0));
    NPC(2, 50, {5, 5, 0});  // the only node is taken: still offered
    EXPECT_FALSE(Control().IsAtGoalObjective(*npc, point, room));
    EXPECT_EQ(point, Vertex3(5, 5, 0));

    // A room list without a point: being in the room is enough.
    objectives->SetArg(3, 0);
    objectives->SetArg(4, 0);
    objectives->SetArg(8, 1);
    EXPECT_TRUE(Control().IsAtGoalObjective(*npc, point, room));
    npc->m_lRoom = 2;
    EXPECT_FALSE(Control().IsAtGoalObjective(*npc, point, room));
}

TEST_F(QueriesTest, ObjectiveIsClearOfEnemiesInItsArea) {
    NPCPlayer* npc = NPC(1, 50);
    NPCTask* objectives = GiveTask(*npc, NPC_TASK_OBJECTIVES, {0, 0, 0, 10, 10, 0}, 6);
    objectives->SetArg(18, 1);
    EXPECT_TRUE(Control().IsObjectiveClear(*npc));
    NPCPlayer* enemy = NPC(2, 100, {5, 5, 0});
    EXPECT_FALSE(Control().IsObjectiveClear(*npc));
    enemy->m_lRoom = 2;
    EXPECT_TRUE(Control().IsObjectiveClear(*npc));
    enemy->m_lRoom = 1;
    objectives->SetArg(8, 4);  // a room list: there is no area
    EXPECT_TRUE(Control().IsObjectiveClear(*npc));
    // Without an objectives task the answer is false, not true: no objective does not count as a
    // clear one.
    npc->m_taskList.Clear();
    EXPECT_FALSE(Control().IsObjectiveClear(*npc));
}

TEST_F(QueriesTest, TargetIsTheNearestVisibleEnemyThatMayBeShot) {
    auto goal = std::make_unique<NPCGoal>();
    goal->m_iID = 300;
    goal->m_ucType = NPC_GOAL_CAPTURE;
    bound.ai->GetGoals().Add(std::move(goal));
    NPCPlayer* npc = NPC(1, 50, {0, 0, 0});
    GiveTask(*npc, NPC_TASK_TARGETS, {77});
    // Records 2 to 6 are nearer than 9, 8 and 7 and each has one thing that rules it out:
    // captured, waiting, class 19, carrying the listed target 77, or team 0.
    NPC(2, 100, {5, 0, 0})->m_dwState |= NPC_CAPTURED_STATE;
    NPC(3, 100, {6, 0, 0})->m_dwState |= NPC_WAITING_STATE;
    NPC(4, 100, {7, 0, 0})->m_ucClassID = 19;
    NPC(5, 100, {8, 0, 0})->m_iTargetID = 77;
    NPC(6, 0, {9, 0, 0});
    NPC(7, 100, {30, 0, 0});
    NPC(8, 100, {20, 0, 0});
    NPC(9, 100, {10, 0, 0});
    // NPC 9 at 10 is nearest of the rest but hidden, so 8 at 20 wins over 7 at 30. The lambda also
    // refuses a query whose flags are not 1.
    bound.host.SetVisibility(
        [](int32_t viewer, int32_t target, const Vertex3&, int32_t, uint32_t flags) {
            return viewer == 1 && target != 9 && flags == 1;
        });
    EXPECT_EQ(Control().GetTarget(*npc), 8);
    EXPECT_TRUE(trace->Contains("cannot see 9"));
}

TEST_F(QueriesTest, KnownOpforsNeedASpottedEnemy) {
    NPCPlayer* npc = NPC(1, 50);
    npc->m_dwState |= NPC_ENGAGED_STATE;
    NPCPlayer* enemy = NPC(2, 100);
    EXPECT_FALSE(Control().AreOpforsKnown(*npc));
    // The query also writes: finding no spotted enemy, it takes the engaged state off the asker.
    EXPECT_FALSE(npc->HasState(NPC_ENGAGED_STATE));
    enemy->m_dwState |= NPC_SEEN_STATE;
    EXPECT_TRUE(Control().AreOpforsKnown(*npc));
}

TEST_F(QueriesTest, SquadMembershipQueries) {
    NPCPlayer* npc = NPC(1, 50);
    EXPECT_FALSE(Control().HasSquadPartner(*npc));
    // The asker itself is not judged: alone it passes, yet a mate built with the same class makes
    // the answer false below.
    EXPECT_TRUE(Control().IsSquadAllSupport(*npc));
    EXPECT_TRUE(Control().IsSquadInSameRoom(*npc));
    EXPECT_FALSE(Control().IsHPCSquad(*npc));

    NPCPlayer* mate = NPC(2, 50, {0, 0, 0}, 2);
    EXPECT_TRUE(Control().HasSquadPartner(*npc));
    EXPECT_FALSE(Control().IsSquadAllSupport(*npc));
    EXPECT_FALSE(Control().IsSquadInSameRoom(*npc));
    mate->m_ucControl = 0;
    EXPECT_TRUE(Control().IsHPCSquad(*npc));
    mate->m_ucClassID = 11;
    EXPECT_TRUE(Control().IsSquadAllSupport(*npc));
    mate->m_dwState |= NPC_BOUNDING_STATE;
    EXPECT_EQ(Control().FindBoundingSquadMember(*npc), 2);
    mate->m_iTask = NPC_TASK_OVERWATCH;
    mate->m_dwState |= NPC_VISIBLE_STATE;
    EXPECT_TRUE(Control().IsSquadOverwatching(*npc));
    EXPECT_FALSE(Control().HasSquadPartner(*npc));
    EXPECT_TRUE(Control().IsClosestInSquad(*npc, {0, 0, 0}));
}

TEST_F(QueriesTest, TargetsStayActiveWhileALiveRecordCarriesThem) {
    NPCPlayer* npc = NPC(1, 50);
    GiveTask(*npc, NPC_TASK_TARGETS, {41, 42});
    EXPECT_FALSE(Control().AreTargetsActive(*npc));
    EXPECT_FALSE(Control().IsInTargetRoom(*npc));
    // One match is enough: the record carries 42 and nobody carries 41. Its room matters only to
    // the second query.
    NPCPlayer* target = NPC(5, 0, {0, 0, 0}, 3);
    target->m_iTargetID = 42;
    EXPECT_TRUE(Control().AreTargetsActive(*npc));
    EXPECT_FALSE(Control().IsInTargetRoom(*npc));
    target->m_lRoom = 1;
    EXPECT_TRUE(Control().IsInTargetRoom(*npc));
    target->m_dwState |= NPC_DEAD_STATE;
    EXPECT_FALSE(Control().AreTargetsActive(*npc));
}

TEST_F(QueriesTest, OverwatcherShootsOncePerCoveredMate) {
    NPCPlayer* watcher = NPC(1, 50);
    watcher->m_weaponList.Add(std::make_unique<NPCWeapon>(NPCWeapon{1, 0x7fff, 100}));
    watcher->m_iWeapon = 1;
    // With no enemy on the map each attempt to shoot ends in one "found no target" trace, so
    // counting that text counts the attempts. The trace is cleared first to count a single call.
    auto shots = [&] {
        trace->Clear();
        Control().OverwatchFire(*watcher);
        const std::string text = trace->Text();
        int count = 0;
        for (size_t at = text.find("found no target"); at != std::string::npos;
             at = text.find("found no target", at + 1)) {
            ++count;
        }
        return count;
    };
    watcher->m_dwState |= NPC_VISIBLE_STATE | NPC_OVERWATCH_STATE;
    EXPECT_EQ(shots(), 0);
    for (int32_t id : {2, 3, 4}) {
        NPC(id, 50);
    }
    // The mate with health 20 is not covered, so four mates give three attempts.
    NPC(5, 50)->m_ucHealth = 20;
    EXPECT_EQ(shots(), 3);
    watcher->m_dwState &= ~static_cast<uint32_t>(NPC_VISIBLE_STATE);
    EXPECT_EQ(shots(), 0);
}

TEST_F(QueriesTest, StandingEscortsArePingedWhenTheGameAgreesWhereTheyAre) {
    NPCPlayer* vip = NPC(1, 50);
    NPCPlayer* escort = NPC(2, 50, {10, 0, 0});
    escort->m_iTask = NPC_TASK_ESCORT;
    NPCPlayer* moved = NPC(3, 50, {20, 0, 0});
    moved->m_iTask = NPC_TASK_ESCORT;
    FakeGameHost::Object there;
    there.room = 1;
    // The game places escort 2 only 0.5 from its record at 10, close enough to ping. Escort 3 is
    // at 40 in the game but at 20 in its record, so it is left alone.
    there.position = {10.5f, 0, 0};
    bound.host.SetObject(2, there);
    there.position = {40, 0, 0};
    bound.host.SetObject(3, there);
    Control().PingEscorts(*vip);
    EXPECT_TRUE(trace->Contains("Escort 2 was pinged"));
    EXPECT_TRUE(trace->Contains("Escort 3 NOT pinged"));
    EXPECT_EQ(bound.host.SnapshotsMade(), bound.host.SnapshotsDeleted());
}

TEST_F(QueriesTest, TeamNextRoomIsSharedByTheCapturingSquad) {
    NPCPlayer* npc = NPC(1, 50, {0, 0, 0}, 2);
    npc->m_iTask = NPC_TASK_CAPTURE;
    NPCTask* own = GiveTask(*npc, NPC_TASK_CAPTURE, {0});
    NPCPlayer* mate = NPC(2, 50, {0, 0, 0}, 2);
    mate->m_iTask = NPC_TASK_CAPTURE;
    NPCTask* mates = GiveTask(*mate, NPC_TASK_CAPTURE, {5});
    int32_t room = 0;
    // Argument 0 holds the next room. An empty own value is filled from the mate's 5; an own value
    // of 7 is instead copied to the mate.
    EXPECT_TRUE(Control().GetTeamNextRoom(*npc, *own, room));
    EXPECT_EQ(room, 5);
    EXPECT_EQ(own->GetArg(0), 5);

    own->SetArg(0, 7);
    EXPECT_TRUE(Control().GetTeamNextRoom(*npc, *own, room));
    EXPECT_EQ(room, 7);
    EXPECT_EQ(mates->GetArg(0), 7);

    // Reaching the team's next room clears it; with no other room known there is none.
    own->SetArg(0, 2);
    mates->SetArg(0, 2);
    EXPECT_FALSE(Control().GetTeamNextRoom(*npc, *own, room));
    EXPECT_EQ(own->GetArg(0), 0);
}
