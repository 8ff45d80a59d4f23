// The procedures the movement behaviours share: the node for a point with its placement scope,
// fitting to the floor, the stealth path's guard, snapshots, walks over mates, committing a leg,
// the fallback move, the objective gate, the stop check and queued calls.
#include <gtest/gtest.h>

#include "ai/frame/Astar.h"
#include "ai/frame/ControlAI.h"
#include "ai/frame/GoalList.h"
#include "ai/frame/MessageQueue.h"
#include "ai/frame/NPCKinds.h"
#include "ai/tactics/CharacterSnapshot.h"
#include "ai/tactics/PlacedNavNode.h"
#include "ai/tactics/SquadMates.h"
#include "ai/tactics/StealthPath.h"
#include "tests/ai/TacticsFixture.h"

namespace {

// Exercises the helpers that the movement behaviours build on, each apart from a full dispatch.
// Several of them hold something only for a while: a node placed in the net, the searcher's
// settings, a snapshot from the host. For these the tests check the result and then that
// everything was given back, on failing paths too. The others write to the NPC, send commands or
// queue a message, and are checked through the NPC's fields and the fixture's record.
class TacticsSharedTest : public ::testing::Test, public TacticsFixture {};

}  // namespace

TEST_F(TacticsSharedTest, NodeForAPointTriesNearPlacedSnappedThenNearest) {
    auto line = Net().Line(1, 3, 10.0f);
    // The floors lie at 0 and 8, so a height of 3 is off both and closer to the lower one (3
    // against 5).
    Net().UseFloorModel({0.0f, 8.0f}, 12.0f);
    struct Case {
        const char* name;
        Vertex3 point;
        PlacedNavNode::Floor floor;
        PlacedNavNode::Fallback fallback;
        // True when Find had to put a new node into the net for the point; a nearby existing node
        // or the nearest-node fallback leaves it false.
        bool temporary;
        bool found;
        float z;  // of the point afterwards
    } cases[] = {
        {"near",
         {10.2f, 0, 0},
         PlacedNavNode::Floor::kSnap,
         PlacedNavNode::Fallback::kNearest,
         false,
         true,
         0.0f},
        {"placed on a floor",
         {5, 0, 8},
         PlacedNavNode::Floor::kSnap,
         PlacedNavNode::Fallback::kNearest,
         true,
         true,
         8.0f},
        {"lowered to the nearest floor",
         {5, 0, 3},
         PlacedNavNode::Floor::kSnap,
         PlacedNavNode::Fallback::kNearest,
         true,
         true,
         0.0f},
        {"no buffer: never lowered",
         {5, 0, 3},
         PlacedNavNode::Floor::kNoBuffer,
         PlacedNavNode::Fallback::kNearest,
         false,
         true,
         3.0f},
        {"no buffer, no fallback",
         {5, 0, 3},
         PlacedNavNode::Floor::kNoBuffer,
         PlacedNavNode::Fallback::kNone,
         false,
         false,
         3.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Find may rewrite the height of the point it is given, so it works on a copy and the case
        // keeps its input.
        Vertex3 point = c.point;
        {
            // The inner scope ends the life of the object before the count below, because a placed
            // node is taken out again by the destructor.
            PlacedNavNode node(AI(), 1);
            // The first case is 0.2 from the node at x = 10 and uses it. The others are 5 from the
            // nearest nodes and need a placed one. Without the buffer a height of 3 cannot be
            // lowered, so placing fails and the fallback decides between the nearest node and
            // null.
            NavNode* found = node.Find(point, 1.0f, 2.0f, c.floor, c.fallback);
            EXPECT_EQ(found != nullptr, c.found);
            EXPECT_EQ(node.IsTemporary(), c.temporary);
            EXPECT_FLOAT_EQ(point.z, c.z);
        }
        EXPECT_EQ(Net().Outstanding(), 0) << "a placed node outlived its scope";
    }
    static_assert(PlacedNavNode::kHeightBufferSize == 51);
}

TEST_F(TacticsSharedTest, FittingToTheFloorRemovesItsProbeAndLowersOffFloorPoints) {
    Net().Line(1, 2, 10.0f);
    Net().UseFloorModel({0.0f}, 12.0f);
    Vertex3 onFloor(5, 0, 0);
    EXPECT_TRUE(PlacedNavNode::FitToFloor(AI(), 1, onFloor));
    EXPECT_EQ(onFloor, Vertex3(5, 0, 0));
    // Off the only floor by 4: the call still succeeds and changes the height to 0.
    Vertex3 above(5, 0, 4);
    EXPECT_TRUE(PlacedNavNode::FitToFloor(AI(), 1, above));
    EXPECT_EQ(above, Vertex3(5, 0, 0));
    EXPECT_EQ(Net().Outstanding(), 0);
}

TEST_F(TacticsSharedTest, StealthPathTriesUnseenThenCheapThenPlainAndAlwaysResetsTheSearcher) {
    auto routes = Net().Square(1, {0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {10, 10, 0});
    NPCPlayer& npc = AddNPC(1, 50, 1, {0, 0, 0});
    NPCPlayer& enemy = AddNPC(2, 100, 1, {50, 50, 0});
    enemy.m_dwState |= NPC_SEEN_STATE;
    // One searcher serves all the searches here, so a setting left behind by one of them would
    // change the next.
    Astar& astar = AI().GetAstar(ZelAI::kAISlot);
    struct Case {
        const char* name;
        std::function<bool(const Vertex3&)> seen;
        // The search that is expected to succeed. With nothing seen, the first one, which refuses
        // visible nodes, already finds a way; with every node seen it finds none, and the search
        // that charges visible nodes double takes over.
        int mode;
    } cases[] = {
        {"nothing seen", [](const Vertex3&) { return false; }, Astar::kRefuseVisible},
        {"every node seen", [](const Vertex3&) { return true; }, Astar::kVisibleCostsDouble},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SeeWhere(c.seen);
        StealthPath::Result r = StealthPath::Find(astar, npc, routes.a, routes.d);
        EXPECT_NE(r.path, nullptr);
        EXPECT_EQ(r.mode, c.mode);
        EXPECT_EQ(astar.m_iVisibility, 0);
        EXPECT_EQ(astar.m_bOccupied, 0);
    }
    // No way at all: every search fails and the searcher is still reset.
    NavNode* island = Net().AddNode(1, {90, 90, 0});
    StealthPath::Result none = StealthPath::Find(astar, npc, routes.a, island);
    EXPECT_EQ(none.path, nullptr);
    EXPECT_EQ(astar.m_iVisibility, 0);
    EXPECT_EQ(astar.m_bOccupied, 0);
}

TEST_F(TacticsSharedTest, SnapshotsAreDeletedOnEveryWayOut) {
    AddNPC(1, 50, 3, {4, 5, 6});
    {
        const CharacterSnapshot snapshot(AI(), 1);
        ASSERT_TRUE(snapshot);
        EXPECT_NE(snapshot.State(), nullptr);
        EXPECT_EQ(snapshot.Room(), 3);
        EXPECT_EQ(snapshot.Position(), Vertex3(4, 5, 6));
    }
    {
        // No object has the id 77. The snapshot then tests as false and its state is null, which
        // callers have to check before using it.
        const CharacterSnapshot missing(AI(), 77);
        EXPECT_FALSE(missing);
        EXPECT_EQ(missing.State(), nullptr);
    }
    // Counted after both scopes have closed, so the destructors have run for the valid and for the
    // missing snapshot.
    EXPECT_EQ(Host().SnapshotsMade(), Host().SnapshotsDeleted());
}

TEST_F(TacticsSharedTest, MateWalksFilterUnderTheLock) {
    NPCPlayer& npc = AddNPC(1, 50, 1, {0, 0, 0}, 1);
    AddNPC(2, 50, 1, {1, 0, 0}, 1).m_iTask = 7;
    AddNPC(3, 50, 1, {2, 0, 0}, 2);                              // other squad
    AddNPC(4, 100, 1, {3, 0, 0}, 1);                             // other team
    AddNPC(5, 50, 1, {4, 0, 0}, 1).m_dwState |= NPC_DEAD_STATE;  // dead
    AddNPC(6, 50, 2, {5, 0, 0}, 1);                              // other room
    auto visit = [&](const MateFilter& filter) {
        std::vector<int32_t> ids;
        // The callback's result steers the walk: false means go on, so each mate that passes the
        // filter is collected.
        ForEachMate(AI().GetNPCMap(), npc, filter, [&](NPCPlayer& mate) {
            ids.push_back(mate.m_iID);
            return false;
        });
        return ids;
    };
    // The default filter asks for the same team and squad and a living mate, in whatever room and
    // with whatever task. The NPC itself is left out.
    EXPECT_EQ(visit(MateFilter{}), (std::vector<int32_t>{2, 6}));
    MateFilter sameTask;
    sameTask.sameTask = true;
    // NPC 2 was given task 7, while NPC 6 still has the same task as the caller.
    EXPECT_EQ(visit(sameTask), (std::vector<int32_t>{6}));
    MateFilter sameRoom;
    sameRoom.sameRoom = true;
    EXPECT_EQ(visit(sameRoom), (std::vector<int32_t>{2}));
    MateFilter team;
    // The squad test is on by default. Switching it off adds NPC 3, but NPC 4 of the other team
    // and the dead NPC 5 stay out.
    team.sameSquad = false;
    EXPECT_EQ(visit(team), (std::vector<int32_t>{2, 3, 6}));
}

TEST_F(TacticsSharedTest, CommittingALegWritesTheRecordThenTheStanceOnlyWhenItDiffers) {
    NPCPlayer& npc = AddNPC(1, 50, 1, {0, 0, 0});
    const Vertex3 leg(10, 0, 0);
    // The flags choose the optional fields to write, here the last location and the destination.
    // The next node and the heading carry no flag of their own in this call, yet both are set to
    // the leg.
    Tactics().CommitLeg(npc, leg, TacticsAI::kLegLastLoc | TacticsAI::kLegDest, TacticsAI::kStand);
    EXPECT_TRUE(Stances().empty());
    EXPECT_EQ(npc.m_vxNextNode, leg);
    EXPECT_EQ(npc.m_vxDest, leg);
    EXPECT_EQ(npc.m_vxLastLoc, npc.m_vxLoc);
    EXPECT_EQ(npc.m_vxHeading, leg);
    Tactics().CommitLeg(npc, leg, 0, TacticsAI::kKneel);
    ASSERT_EQ(Stances().size(), 1u);
    EXPECT_EQ(Stances()[0]->GetStance(), TacticsAI::kKneel);
    // The record was not cleared in between, so the moves of both calls are counted and the second
    // one is at index 1.
    ASSERT_EQ(Moves().size(), 2u);
    EXPECT_EQ(Moves()[1].point, leg);
    ExpectInvariants("commit");
}

TEST_F(TacticsSharedTest, FallbackMoveStepsToAnAdjacentNodeAndPings) {
    auto line = Net().Line(1, 3, 10.0f);
    NPCPlayer& npc = AddNPC(1, 50, 1, {0, 0, 0});
    // The wanted point is far from every node of the line, so the NPC steps to the neighbour of
    // its own node and is pinged to decide again.
    EXPECT_TRUE(Tactics().FallbackMove(npc, {500, 500, 0}, TacticsAI::kStand, true));
    ASSERT_EQ(Moves().size(), 1u);
    EXPECT_EQ(Moves()[0].point, line[1]->GetPosition());
    EXPECT_EQ(TakePings(), std::vector<int32_t>{1});
    ExpectInvariants("fallback");
}

TEST_F(TacticsSharedTest, ObjectiveGateMovesOnOnlyWithALinkedGoal) {
    NPCPlayer& npc = AddNPC(1, 50, 1, {0, 0, 0});
    auto [goal, task] = GiveTask(npc, NPC_GOAL_ATTACK, NPC_TASK_SHOOTCOVER);
    NPCTask& objective = AddTask(npc, NPC_TASK_OBJECTIVES, 3);
    objective.SetArg(18, 1);
    Vertex3 point = kNoPosition;
    int32_t room = 0;
    bool at = false;
    // The NPC has reached the objective, but this goal has no other linked to it. The gate
    // therefore stays closed and the NPC keeps the goal it had.
    EXPECT_FALSE(Tactics().PassObjective(npc, *goal, point, room, at));
    EXPECT_TRUE(at);
    EXPECT_EQ(npc.m_iGoal, goal->m_iID);
}

TEST_F(TacticsSharedTest, StopCheckTracesDeadNPCsAndShutdown) {
    NPCPlayer& npc = AddNPC(1, 50, 1, {0, 0, 0});
    EXPECT_FALSE(Tactics().IsHalted(npc, "Test"));
    npc.m_dwState |= NPC_DEAD_STATE;
    EXPECT_TRUE(Tactics().IsHalted(npc, "Test"));
    EXPECT_TRUE(Trace().Contains("CommandAI::Test() NPC 1 killed or GAME OVER"));
    // The dead flag is cleared so that the stop request is the only reason left for the last
    // check.
    npc.m_dwState = 0;
    AI().RequestStop();
    EXPECT_TRUE(Tactics().IsHalted(npc, "Test"));
}

TEST_F(TacticsSharedTest, MeetingCallsAreQueuedOnce) {
    NPCPlayer& caller = AddNPC(1, 50, 1, {0, 0, 0});
    Tactics().QueueMeetingCall(caller, 2, {5, 5, 0});
    // An identical second call must not add to the queue.
    Tactics().QueueMeetingCall(caller, 2, {5, 5, 0});
    EXPECT_EQ(QueuedMessages(), 1);
    auto message = AI().GetMsgQueue().Pop();
    // An assertion that ends the test here, since the cast below is valid only for this message
    // type.
    ASSERT_EQ(message->GetType(), NPC_CALL_CMD);
    const auto& call = static_cast<const CAICallCmd&>(*message);
    EXPECT_EQ(call.GetCallType(), NPC_CALL_MEETING);
    EXPECT_EQ(call.GetNPCID(), 2);
    EXPECT_EQ(call.GetCallerID(), 1);
}

TEST_F(TacticsSharedTest, AnEqualChanceAmongKDrawsFromZelAIsState) {
    AI().SetRandomState(0);
    uint16_t state = 0;
    // The local state starts at 0 like the AI's own and is advanced by the same draw, so the index
    // and the state must both agree. For 4 candidates the draw is given 3, the highest index.
    EXPECT_EQ(Tactics().PickIndex(4), ZelAI::Random(3, state));
    EXPECT_EQ(AI().GetRandomState(), state);
    EXPECT_EQ(Tactics().PickIndex(1), 0);
    EXPECT_EQ(AI().GetRandomState(), state) << "one candidate draws nothing";
}
