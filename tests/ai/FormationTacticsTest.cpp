// Formations and the player's formation orders: leader choice, stations and slot claims, the
// members' moves, the objective points of a leader, and the orders that start and end formations.
#include <gtest/gtest.h>

#include "ai/frame/ControlAI.h"
#include "ai/frame/FormationTable.h"
#include "tests/ai/SquadTacticsFixture.h"

namespace {

class FormationTest : public SquadTacticsTest {
protected:
    // A leader standing still (on station) with its own FORMATION task.
    NPCPlayer* Leader(int32_t id, const Vertex3& loc, std::initializer_list<int32_t> args) {
        NPCPlayer* leader = NPC(id, loc);
        leader->m_ucLeadership = 50;
        leader->m_vxHeading = Vertex3(1, 0, 0);
        leader->m_dwState |= NPC_LEADER_STATE | NPC_ONSTATION_STATE;
        GiveTask(*leader, NPC_TASK_FORMATION, args, 4, 4);
        return leader;
    }
    std::vector<const CAIMoveCmd*> Moves() {
        return bound.host.CommandsOf<CAIMoveCmd>(NPC_MOVE_CMD);
    }
};

}  // namespace

TEST_F(FormationTest, StationsTurnWithTheLeaderAndScaleWithTheMembersWidth) {
    EXPECT_EQ(AI().GetFormations().Size(), 18);
    struct Case {
        int formation;
        std::initializer_list<int32_t> claims;  // slots 1-3 before the member asks
        Vertex3 station;
    };
    const Case cases[] = {
        {6, {7, 8, 0}, {80, 200, 0}},   // slot 3 (0, 2)
        {6, {0, 0, 0}, {110, 210, 0}},  // slot 1 (1, -1)
        {1, {7, 0, 0}, {110, 210, 0}},  // slot 2 (1, -1)
        {5, {7, 8, 0}, {100, 180, 0}},  // slot 3 (-2, 0)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.formation);
        Map().Clear();
        NPCPlayer* leader = NPC(1, {100, 200, 0});
        leader->m_vxHeading = Vertex3(1, 0, 0);
        leader->m_dwState |= NPC_ONSTATION_STATE;
        NPCTask* task = GiveTask(*leader, NPC_TASK_FORMATION, {c.formation}, 4, 4);
        int k = 1;
        for (int32_t claim : c.claims) {
            task->SetArg(k++, claim);
        }
        NPCPlayer* member = NPC(2);
        member->m_rWidth = 2.7f;

        Vertex3 station = kNoPosition;
        EXPECT_FALSE(Tactics().IsOnStation(*member, 1, station));
        EXPECT_EQ(station, c.station);

        // On its station the member is on station and the out point stays unwritten.
        member->m_vxLoc = c.station;
        station = kNoPosition;
        EXPECT_TRUE(Tactics().IsOnStation(*member, 1, station));
        EXPECT_EQ(station, kNoPosition);
    }
}

TEST_F(FormationTest, AMovingLeadersStationsLieAroundWhereItIsGoing) {
    NPCPlayer* leader = Leader(1, {100, 200, 0}, {6, 0, 0, 0});
    leader->m_dwState &= ~NPC_ONSTATION_STATE;
    leader->m_vxNextNode = Vertex3(150, 200, 0);
    NPCPlayer* member = NPC(2);
    Vertex3 station = kNoPosition;
    Tactics().IsOnStation(*member, 1, station);
    EXPECT_EQ(station, Vertex3(155, 205, 0));
}

TEST_F(FormationTest, LeaderChoice) {
    // The player's character leads whatever its goal and task; it is not set on station.
    NPCPlayer* asker = NPC(5);
    NPCPlayer* player = NPC(9);
    player->m_ucControl = 0;
    player->m_iGoal = 77;
    player->m_rWidth = 3;
    player->m_rHeight = 4;
    EXPECT_EQ(Tactics().GetFormationLeader(*asker), 9);
    EXPECT_TRUE(player->HasState(NPC_LEADER_STATE));
    EXPECT_FALSE(player->HasState(NPC_ONSTATION_STATE));
    EXPECT_EQ(player->m_vxHeading, Vertex3(3, 4, 0));
    Map().Delete(9);

    // Two mates of equal, highest leadership above the asker: the lower id leads.
    asker->m_ucLeadership = 2;
    NPC(4)->m_ucLeadership = 7;
    NPC(3)->m_ucLeadership = 7;
    NPCPlayer* other = NPC(6);
    other->m_iTask = NPC_TASK_OVERWATCH;  // another task does not count
    other->m_ucLeadership = 90;
    EXPECT_EQ(Tactics().GetFormationLeader(*asker), 3);
    NPCPlayer* chosen = Map().Find(3, true);
    EXPECT_TRUE(chosen->HasState(NPC_LEADER_STATE | NPC_ONSTATION_STATE));
    EXPECT_EQ(chosen->m_vxHeading, Vertex3(1, 2, 0));

    // A marked leader of the same goal and task keeps the lead from then on.
    Map().Find(4, true)->m_ucLeadership = 99;
    EXPECT_EQ(Tactics().GetFormationLeader(*asker), 3);
}

TEST_F(FormationTest, AMateOfEqualLeadershipDoesNotDisplaceTheAsker) {
    NPCPlayer* asker = NPC(5);
    asker->m_ucLeadership = 7;
    NPC(2)->m_ucLeadership = 7;
    EXPECT_EQ(Tactics().GetFormationLeader(*asker), 5);
}

TEST_F(FormationTest, AFourthMateClaimsNoSlotAndTheFormationNeverAssembles) {
    NPCPlayer* leader = Leader(1, {100, 100, 0}, {6, 0, 0, 0});
    for (int32_t id : {2, 3, 4, 5}) {
        NPC(id);
    }
    EXPECT_FALSE(Tactics().IsFormationAssembled(*leader));
    // The first mate stops the walk; ask each one.
    for (int32_t id : {3, 4}) {
        Vertex3 ignored = kNoPosition;
        Tactics().IsOnStation(*Map().Find(id, true), 1, ignored);
    }
    const NPCTask* task = leader->m_taskList.Find(300, NPC_TASK_FORMATION);
    EXPECT_EQ(task->GetArg(1), 2);
    EXPECT_EQ(task->GetArg(2), 3);
    EXPECT_EQ(task->GetArg(3), 4);
    Vertex3 station = kNoPosition;
    EXPECT_FALSE(Tactics().IsOnStation(*Map().Find(5, true), 1, station));
    EXPECT_EQ(station, kNoPosition);

    // Even with the three slotted mates on station the fourth keeps the leader waiting.
    for (int32_t id : {2, 3, 4}) {
        NPCPlayer* mate = Map().Find(id, true);
        Vertex3 at = kNoPosition;
        Tactics().IsOnStation(*mate, 1, at);
        mate->m_vxLoc = at;
        mate->m_dwState |= NPC_ONSTATION_STATE;
        Known(*mate);
    }
    EXPECT_FALSE(Tactics().IsFormationAssembled(*leader));
    Map().Delete(5);
    EXPECT_TRUE(Tactics().IsFormationAssembled(*leader));
}

TEST_F(FormationTest, FollowingTheLeaderSendsOnlyMembersAwayFromTheirStations) {
    NPCPlayer* leader = Leader(1, {100, 100, 0}, {6, 0, 0, 0});
    leader->m_dwState &= ~NPC_ONSTATION_STATE;
    leader->m_vxNextNode = Vertex3(200, 100, 0);
    NPCPlayer* away = NPC(2, {0, 0, 0});
    NPCPlayer* heading = NPC(3, {0, 0, 0});
    heading->m_vxNextNode = Vertex3(195, 105, 0);  // already going to its slot-2 station
    Tactics().UpdateFormationDest(*leader);

    const auto moves = Moves();
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0]->GetNPCID(), 2);
    EXPECT_EQ(moves[0]->GetDestination(), Vertex3(205, 105, 0));
    EXPECT_EQ(away->m_vxNextNode, Vertex3(205, 105, 0));
    EXPECT_EQ(away->m_spSpeed, NPC_SPEED_MOVE);
    EXPECT_EQ(away->m_iNumSteps, 1);
}

TEST_F(FormationTest, PingingTheFormationStopsAtTheFirstMateWithoutASlot) {
    NPCPlayer* leader = Leader(1, {100, 100, 0}, {6, 9, 9, 9});
    NPC(2);
    NPC(3);
    Tactics().PingFormation(*leader);
    EXPECT_TRUE(Moves().empty());
    EXPECT_TRUE(TakeQueue().pings.empty());

    // With their slots claimed a mate on its station is pinged, one away is sent to it.
    leader->m_taskList.Find(300, NPC_TASK_FORMATION)->SetArg(1, 2);
    leader->m_taskList.Find(300, NPC_TASK_FORMATION)->SetArg(2, 3);
    Map().Find(3, true)->m_vxLoc = Vertex3(95, 105, 0);
    Known(*Map().Find(3, true));
    Tactics().PingFormation(*leader);
    const auto moves = Moves();
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0]->GetNPCID(), 2);
    EXPECT_EQ(moves[0]->GetDestination(), Vertex3(105, 105, 0));
    EXPECT_EQ(TakeQueue().pings, std::vector<int32_t>{3});
}

TEST_F(FormationTest, TheLeadersObjectivePointsAreVisitedInTurnAndThenAgain) {
    Goal(300, NPC_GOAL_FORMATIONS);
    auto global = std::make_unique<NPCTask>(NPC_TASK_OBJECTIVES, 300, 6, 20);
    for (int i = 0; i < 6; ++i) {
        global->SetArg(i, (i / 3 + 1) * 10);
    }
    AI().GetTasks().Add(global);
    NPCPlayer* leader = NPC(1, {10, 10, 10});
    GiveTask(*leader, NPC_TASK_OBJECTIVES, {10, 10, 10, 20, 20, 20}, 6);

    Vertex3 destination = kNoPosition;
    Tactics().GetFormationLdrDest(*leader, destination);
    EXPECT_EQ(destination, Vertex3(20, 20, 20));

    leader->m_vxLoc = Vertex3(20.5f, 20, 20);
    Tactics().GetFormationLdrDest(*leader, destination);
    EXPECT_EQ(destination, Vertex3(10, 10, 10));  // every point reached: copied back

    // Without a task in use the point is left alone.
    leader->m_taskList.Find(300, NPC_TASK_OBJECTIVES)->m_iUsed = 0;
    destination = kNoPosition;
    Tactics().GetFormationLdrDest(*leader, destination);
    EXPECT_EQ(destination, kNoPosition);
}

TEST_F(FormationTest, ReachingTheObjectiveHandsTheWholeSquadOn) {
    Goal(300, NPC_GOAL_ATTACK, 301);
    Goal(301, NPC_GOAL_DEFEND);
    NPCPlayer* npc = NPC(1);
    NPCPlayer* otherTask = NPC(2);
    otherTask->m_iTask = NPC_TASK_PATROL;
    NPCPlayer* otherSquad = NPC(3);
    otherSquad->m_ucSquadID = 2;
    Tactics().ReAssignFormation(*npc);
    std::vector<int32_t> callers;
    for (const auto& call : TakeQueue().calls) {
        ASSERT_EQ(call->GetType(), NPC_CALL_CMD);
        callers.push_back(static_cast<const CAICallCmd&>(*call).GetCallerID());
    }
    EXPECT_EQ(callers, (std::vector<int32_t>{npc->m_iID, otherTask->m_iID}));
}

// ---- Formation orders ----

TEST_F(FormationTest, AnOrderedFormationLedByThePlayerForms) {
    Goal(300, NPC_GOAL_ATTACK);
    AI().GetTasks().AddAttackTasks(300);
    NPCPlayer* player = NPC(1, {100, 100, 0});
    player->m_ucControl = 0;
    player->m_iTask = NPC_TASK_PATROL;
    NPCPlayer* member = NPC(2);
    member->m_iTask = NPC_TASK_PATROL;

    Tactics().ProcessFormationChange(CAIFormationCmd(0, 2, 6));
    const int32_t formations = Command().GoalMgr().FindGoalByType(NPC_GOAL_FORMATIONS);
    ASSERT_NE(formations, 0);
    EXPECT_EQ(member->m_iGoal, formations);
    EXPECT_EQ(member->m_iOldGoal, 300);
    EXPECT_EQ(member->m_iTask, NPC_TASK_FORMATION);
    EXPECT_EQ(player->m_iGoal, formations);
    EXPECT_EQ(player->m_iTask, NPC_TASK_FORMATION);

    // The leader's copy is made here: it counts as in use, so its slots give stations.
    const NPCTask* led = player->m_taskList.Find(formations, NPC_TASK_FORMATION);
    ASSERT_NE(led, nullptr);
    EXPECT_EQ(led->m_iUsed, 4);
    EXPECT_EQ(led->GetArg(0), 6);
    EXPECT_EQ(led->GetArg(1), 2);
    Vertex3 station = kNoPosition;
    EXPECT_FALSE(Tactics().IsOnStation(*member, 1, station));
    EXPECT_NE(station, kNoPosition);

    // A second order keeps the goal from before the first and changes the formation number.
    Tactics().ProcessFormationChange(CAIFormationCmd(0, 2, 3));
    EXPECT_EQ(member->m_iOldGoal, 300);
    EXPECT_EQ(led->GetArg(0), 3);
    EXPECT_EQ(member->m_taskList.Find(formations, NPC_TASK_FORMATION)->GetArg(0), 3);
}

TEST_F(FormationTest, AFourthMemberOfAPlayerLedFormationClaimsNothing) {
    Goal(300, NPC_GOAL_FORMATIONS);
    NPCPlayer* player = NPC(1);
    player->m_ucControl = 0;
    NPCTask* led = GiveTask(*player, NPC_TASK_FORMATION, {6, 7, 8, 9}, 4, 4);
    NPCPlayer* member = NPC(10);
    GiveTask(*member, NPC_TASK_FORMATION, {6}, 4, 4);
    Tactics().ProcessFormationChange(CAIFormationCmd(0, 10, 2));
    EXPECT_EQ(led->GetArg(0), 2);
    EXPECT_EQ(led->GetArg(1), 7);
    EXPECT_EQ(led->GetArg(2), 8);
    EXPECT_EQ(led->GetArg(3), 9);
}

TEST_F(FormationTest, BreakingFormationReturnsToTheGoalBefore) {
    Goal(300, NPC_GOAL_ATTACK);
    AI().GetTasks().AddAttackTasks(300);
    NPCPlayer* first = NPC(1);
    NPCPlayer* second = NPC(2);
    first->m_iTask = second->m_iTask = NPC_TASK_PATROL;
    Tactics().ProcessFormationChange(CAIFormationCmd(0, 1, 6));
    Tactics().ProcessFormationChange(CAIFormationCmd(0, 2, 6));
    const int32_t formations = first->m_iGoal;
    ASSERT_EQ(second->m_iGoal, formations);

    // Shared: the goal stays.
    Tactics().ProcessFormationChange(CAIFormationCmd(0, 1, 0));
    EXPECT_EQ(first->m_iGoal, 300);
    EXPECT_EQ(first->m_iOldGoal, 0);
    EXPECT_EQ(first->m_iTask, GoalList::DefaultTaskOf(NPC_GOAL_ATTACK));
    EXPECT_NE(AI().GetGoals().Find(formations), nullptr);

    // The last holder removes the goal and its task set.
    Tactics().ProcessFormationChange(CAIFormationCmd(0, 2, 0));
    EXPECT_EQ(second->m_iGoal, 300);
    EXPECT_EQ(AI().GetGoals().Find(formations), nullptr);
    EXPECT_EQ(AI().GetTasks().Find(formations, NPC_TASK_FORMATION), nullptr);

    // Outside a formations goal only the task is rebuilt.
    Tactics().ProcessFormationChange(CAIFormationCmd(0, 2, 0));
    EXPECT_EQ(second->m_iGoal, 300);
}

TEST_F(FormationTest, AMoveOrderGivesTheLeaderAnObjectivePointItFollows) {
    Goal(300, NPC_GOAL_FORMATIONS);
    NPCPlayer* leader = Leader(1, {0, 0, 0}, {6, 0, 0, 0});
    NPCPlayer* member = NPC(2);
    Tactics().DoHPCvcFormationMove(*leader, Vertex3(40.7f, 30.2f, 0));
    // The copy made here counts its point as in use.
    const NPCTask* objectives = leader->m_taskList.Find(300, NPC_TASK_OBJECTIVES);
    ASSERT_NE(objectives, nullptr);
    EXPECT_EQ(objectives->m_iUsed, 3);
    EXPECT_EQ(objectives->GetArg(3), 32767);
    Vertex3 destination = kNoPosition;
    Tactics().GetFormationLdrDest(*leader, destination);
    EXPECT_EQ(destination, Vertex3(40, 30, 0));
    EXPECT_EQ(TakeQueue().pings, std::vector<int32_t>{1});

    // A member that does not lead is only pinged.
    Tactics().DoHPCvcFormationMove(*member, Vertex3(1, 1, 0));
    EXPECT_EQ(member->m_taskList.Find(300, NPC_TASK_OBJECTIVES), nullptr);
    EXPECT_EQ(TakeQueue().pings, std::vector<int32_t>{2});
}

TEST_F(FormationTest, TheSquadAlertSwitchesMatesOfTheSameGoalOnly) {
    NPCPlayer* npc = NPC(1);
    NPCPlayer* mate = NPC(2);
    mate->m_iTask = NPC_TASK_PATROL;
    NPCPlayer* already = NPC(3);
    NPCPlayer* elsewhere = NPC(4);
    elsewhere->m_iGoal = 301;
    elsewhere->m_iTask = NPC_TASK_PATROL;
    Tactics().SquadFormationAlert(*npc);
    EXPECT_EQ(mate->m_iTask, NPC_TASK_FORMATION);
    EXPECT_EQ(already->m_iTask, NPC_TASK_FORMATION);
    EXPECT_EQ(elsewhere->m_iTask, NPC_TASK_PATROL);
    EXPECT_EQ(TakeQueue().pings, std::vector<int32_t>{2});
}

TEST_F(FormationTest, TheReachableStationPointComesInFromFiveWidths) {
    net.Line(1, 4, 2.0f);  // nodes at x = 0, 2, 4, 6
    NPCPlayer* member = NPC(2);
    member->m_rWidth = 2.5f;  // truncated: steps of 2
    Vertex3 station = kNoPosition;
    Tactics().FindOnStationVertex(*member, Vertex3(0, 0, 0), Vertex3(1, 0, 0), station);
    EXPECT_EQ(station, Vertex3(6, 0, 0));

    // A node the game places for a station is used and removed again; the station at 10 links
    // to no node, the one at 8 does.
    net.UseFloorModel({0.0f}, 2.5f);
    station = kNoPosition;
    Tactics().FindOnStationVertex(*member, Vertex3(0, 0, 0), Vertex3(1, 0, 0), station);
    EXPECT_EQ(station, Vertex3(8, 0, 0));
    EXPECT_EQ(net.Outstanding(), 0);
    EXPECT_GT(net.PlacedCount(), 0);
}

TEST_F(FormationTest, TheLeaderWaitsOnANewHeadingAndSendsTheSameLegOnTheNextStep) {
    net.Line(1, 6, 10.0f);  // x = 0 .. 50
    NPCGoal* goal = Goal(300, NPC_GOAL_FORMATIONS);
    NPCPlayer* leader = Leader(1, {0, 0, 0}, {6, 0, 0, 0});
    NPCTask* task = leader->m_taskList.Find(300, NPC_TASK_FORMATION);
    GiveTask(*leader, NPC_TASK_OBJECTIVES, {50, 0, 0, 32767, 32767, 32767}, 3);
    NPCPlayer* member = NPC(2, {5, 5, 0});
    member->m_dwState |= NPC_ONSTATION_STATE;

    // Assembled, but the leg turns the heading: no move, the formation is pinged.
    Tactics().CreateFormationMove(*leader, *goal, *task);
    EXPECT_TRUE(Moves().empty());
    EXPECT_TRUE(leader->HasState(NPC_ONSTATION_STATE));
    EXPECT_EQ(leader->m_pvxPath3D, nullptr);
    EXPECT_EQ(TakeQueue().pings, std::vector<int32_t>{2});
    const Vertex3 heading = leader->m_vxHeading;
    EXPECT_EQ(heading.y, 0.0f);
    EXPECT_GT(heading.x, 0.0f);

    // Same heading now: the leader goes, the member is sent to its station around the leg's end.
    Tactics().CreateFormationMove(*leader, *goal, *task);
    const auto moves = Moves();
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_EQ(moves[0]->GetNPCID(), 2);
    EXPECT_EQ(moves[1]->GetNPCID(), 1);
    const Vertex3 leg = moves[1]->GetDestination();
    EXPECT_EQ(leg, leader->m_vxNextNode);
    EXPECT_EQ(moves[0]->GetDestination(), leg + Vertex3(5, 5, 0));
    EXPECT_FALSE(leader->HasState(NPC_ONSTATION_STATE));
    EXPECT_EQ(leader->m_spSpeed, NPC_SPEED_MOVE);
    EXPECT_EQ(net.Outstanding(), 0);
}

TEST_F(FormationTest, AMemberWalksStraightToItsStationOrStaysWithoutOne) {
    NPCGoal* goal = Goal(300, NPC_GOAL_FORMATIONS);
    Leader(1, {100, 100, 0}, {6, 7, 8, 0});
    NPCPlayer* member = NPC(2, {0, 0, 0});
    NPCTask* task = GiveTask(*member, NPC_TASK_FORMATION, {6}, 4, 4);
    Tactics().CreateFormationMove(*member, *goal, *task);
    auto moves = Moves();
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0]->GetDestination(), Vertex3(90, 100, 0));  // slot 3 (0, 2)
    EXPECT_EQ(member->m_vxDest, Vertex3(90, 100, 0));
    EXPECT_EQ(member->m_iNumSteps, 1);

    // The fourth mate finds no slot and stays where it is.
    NPCPlayer* fourth = NPC(3, {0, 0, 0});
    Tactics().CreateFormationMove(*fourth, *goal, *task);
    EXPECT_EQ(Moves().size(), 1u);
    EXPECT_EQ(fourth->m_pvxPath3D, nullptr);

    // A task without a formation number does nothing.
    task->SetArg(0, 0);
    member->m_vxLoc = Vertex3(1, 1, 0);
    Tactics().CreateFormationMove(*member, *goal, *task);
    EXPECT_EQ(Moves().size(), 1u);
}
