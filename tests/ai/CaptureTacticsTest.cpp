// Capture, pursuit and help against the fake game host: the nearest-target rule, the capture
// and its approach, and the supporter's move with its meeting node.
#include <gtest/gtest.h>

#include "ai/frame/GoalList.h"
#include "ai/frame/NPCKinds.h"
#include "tests/ai/TacticsFixture.h"

namespace {

// Puts a captor on a fake nav net with a goal, a task and a list of targets, so that a test calls
// one tactics function directly and then reads the moves, callbacks and queued messages it left in
// the fixture. Captor has to run before a test dereferences task, because it is what fills that
// member. The help tests place their NPCs themselves and keep their own goal and task.
class CaptureTest : public ::testing::Test {
protected:
    // Captor 1 of team 50 with a TARGETS task naming the targets.
    NPCPlayer& Captor(int goalType, int taskKind, std::initializer_list<int32_t> targets,
                      const Vertex3& at = {10, 0, 0}) {
        NPCPlayer& npc = f.AddNPC(1, 50, 1, at);
        npc.m_ucObservation = 50;
        task = f.GiveTask(npc, goalType, taskKind, 2);
        // The argument count follows the list, so an empty list gives a TARGETS task with nothing
        // written; TheNearestTargetRule starts that way and fills the slots itself.
        NPCTask& list = f.AddTask(npc, NPC_TASK_TARGETS, static_cast<int32_t>(targets.size()));
        int i = 0;
        for (int32_t id : targets) {
            list.SetArg(i++, id);
        }
        return npc;
    }
    // NPC id and target id are the same number here, so a slot of the list, a remembered target
    // and m_iID can be compared directly. Team 100 sets the target apart from the captor's team
    // 50.
    NPCPlayer& Target(int32_t id, int32_t room, const Vertex3& at) {
        NPCPlayer& t = f.AddNPC(id, 100, room, at, 2);
        t.m_iTargetID = id;
        return t;
    }

    TacticsFixture f;
    TacticsFixture::GoalTask task{};
};

}  // namespace

TEST_F(CaptureTest, TheNearestTargetRule) {
    f.Net().RoomChain(1, 2, 9);  // room 1: x = 10 .. 90, room 2: x = 110 .. 190
    // Nodes linked to nothing: one in room 1, one in room 3, which no portal reaches.
    f.Net().AddNode(1, {50, 60, 0});
    f.Net().AddNode(3, {250, 0, 0});
    struct Case {
        const char* what;
        std::vector<std::pair<int32_t, Vertex3>> targets;  // room, place
        int32_t chosen;                                    // target id (index + 11)
    };
    // The captor stands at x = 10, so a target at x = 40 is 30 away. List order counts as well as
    // distance: in the second row 13 wins at 60 although 11 is 20 away, because 12 in the other
    // room comes between them. The last row shows the middle step, where 12 stays chosen over the
    // nearer 11 since 13 has no path.
    const Case cases[] = {
        {"in the room at 30 and 20", {{1, {40, 0, 0}}, {1, {30, 0, 0}}}, 12},
        {"in at 20, elsewhere, in at 60", {{1, {30, 0, 0}}, {2, {150, 0, 0}}, {1, {70, 0, 0}}}, 13},
        {"elsewhere, then in at 40", {{2, {150, 0, 0}}, {1, {50, 0, 0}}}, 12},
        // A target without a path to it measures 0: it is passed over, not taken as nearest.
        {"in at 20, then in without a path", {{1, {30, 0, 0}}, {1, {50, 60, 0}}}, 11},
        {"elsewhere, then elsewhere without a path", {{2, {150, 0, 0}}, {3, {250, 0, 0}}}, 11},
        {"in at 20, elsewhere, in without a path",
         {{1, {30, 0, 0}}, {2, {150, 0, 0}}, {1, {50, 60, 0}}},
         12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each round adds NPC 1 and targets from 11 up again, so the ones of the round before must
        // be gone first.
        f.AI().GetNPCMap().Clear();
        std::initializer_list<int32_t> none{};
        NPCPlayer& npc = Captor(NPC_GOAL_SEEKDESTROY, NPC_TASK_PURSUE, none);
        NPCTask* list = npc.m_taskList.Find(npc.m_iGoal, NPC_TASK_TARGETS);
        int32_t id = 11;
        for (const auto& [room, at] : c.targets) {
            Target(id, room, at);
            // Target 11 goes to slot 0 and 12 to slot 1, so the list keeps the order of the row,
            // on which the expected choice depends.
            list->SetArg(id - 11, id);
            ++id;
        }
        const NPCPlayer* chosen = f.Tactics().GetPursueTarget(npc);
        ASSERT_NE(chosen, nullptr);
        EXPECT_EQ(chosen->m_iID, c.chosen);
        f.ExpectInvariants(c.what);
    }
}

TEST_F(CaptureTest, ACaptorOneStepAwayCapturesOnceAndPauses) {
    // Nodes at x = 10, 20, 30 and 40: the target at 20 is one node from the captor at 10, near
    // enough to capture without a move.
    f.Line(1, {10, 10, 0}, 4, 10);
    NPCPlayer& npc = Captor(NPC_GOAL_CAPTURE, NPC_TASK_CAPTURE, {7}, {10, 10, 0});
    Target(7, 1, {20, 10, 0});
    f.Tactics().CreateCaptureMove(npc, *task.goal, *task.task);
    EXPECT_EQ(npc.m_spSpeed, NPC_SPEED_STOPPED);
    EXPECT_TRUE(f.Moves().empty());
    // A pause of 500 + 0..500 ms from the captor's own seed (0).
    EXPECT_EQ(f.PingCallbacks(), (std::vector<std::pair<int32_t, uint32_t>>{{1, 755}}));
    // Argument 1 is 0 after the capture, where the approach in the next test leaves the target's
    // id in it.
    EXPECT_EQ(task.task->GetArg(1), 0);
    EXPECT_EQ(f.QueuedMessages(), 1);
    f.Tactics().CreateCaptureMove(npc, *task.goal, *task.task);
    EXPECT_EQ(f.QueuedMessages(), 1);  // the equal call waiting is not queued twice
    f.ExpectInvariants("capture");
}

TEST_F(CaptureTest, ACaptorTwoStepsAwayWalksOneLegStanding) {
    f.Line(1, {10, 10, 0}, 4, 10);
    NPCPlayer& npc = Captor(NPC_GOAL_CAPTURE, NPC_TASK_CAPTURE, {7}, {10, 10, 0});
    // A stance other than 1, so that the 1 expected below shows that the walk changed it.
    npc.m_iStance = 2;
    // Two nodes away, so the leg ends at x = 20, one node short of the target, which is the
    // distance the capture test above starts from.
    Target(7, 1, {30, 10, 0});
    f.Tactics().CreateCaptureMove(npc, *task.goal, *task.task);
    const auto moves = f.Moves();
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].speed, 2);
    EXPECT_EQ(moves[0].point, Vertex3(20, 10, 0));
    EXPECT_EQ(npc.m_iStance, 1);
    EXPECT_EQ(task.task->GetArg(1), 7);  // remembered until captured
    f.ExpectInvariants("approach");
}

TEST_F(CaptureTest, ACaptiveWithoutAPathDoesNotBlockAReachableOne) {
    f.Line(1, {10, 10, 0}, 4, 10);
    f.Net().AddNode(1, {25, 60, 0});  // linked to nothing
    NPCPlayer& npc = Captor(NPC_GOAL_CAPTURE, NPC_TASK_CAPTURE, {7, 8}, {10, 10, 0});
    Target(7, 1, {30, 10, 0});
    Target(8, 1, {25, 60, 0});
    // The first call chooses with nothing remembered, the second with 7 already in argument 1.
    // Nobody moves the captor between them, so both must send the same leg to x = 20.
    for (int call = 0; call < 2; ++call) {
        SCOPED_TRACE(call);
        // Without this the second round would count the first round's move too.
        f.ClearRecord();
        f.Tactics().CreateCaptureMove(npc, *task.goal, *task.task);
        EXPECT_EQ(task.task->GetArg(1), 7);
        const auto moves = f.Moves();
        ASSERT_EQ(moves.size(), 1u);
        EXPECT_EQ(moves[0].point, Vertex3(20, 10, 0));
    }
    f.ExpectInvariants("unreachable captive");
}

TEST_F(CaptureTest, NoTargetLeftWithoutAFollowOnGoalShootsFromCover) {
    // The list names 7, but no NPC with that target id is added, so the search finds nobody to
    // capture.
    NPCPlayer& npc = Captor(NPC_GOAL_CAPTURE, NPC_TASK_CAPTURE, {7});
    f.Tactics().CreateCaptureMove(npc, *task.goal, *task.task);
    EXPECT_EQ(npc.m_iTask, NPC_TASK_SHOOTCOVER);
    ASSERT_EQ(f.PingCallbacks().size(), 1u);
    EXPECT_EQ(f.PingCallbacks()[0].second, 1000u);
}

TEST_F(CaptureTest, AVisibleSupportersStanceFollowsItsHealth) {
    f.Line(1, {10, 10, 0}, 8, 10);
    struct Case {
        uint8_t health;
        int32_t stance;
    };
    // The rows pin three points, not the limits: stance 1 turns to 2 somewhere between health 99
    // and 85, and 2 to 3 between 85 and 80.
    for (const Case c : {Case{99, 1}, Case{85, 2}, Case{80, 3}}) {
        f.AI().GetNPCMap().Clear();
        f.ClearRecord();
        NPCPlayer& npc = f.AddNPC(1, 50, 1, {10, 10, 0});
        npc.m_ucHealth = c.health;
        npc.m_dwState |= NPC_VISIBLE_STATE;
        auto help = f.GiveTask(npc, NPC_GOAL_DEFEND, NPC_TASK_RECHARGE, 6);
        help.task->SetArg(0, 2);
        f.AddNPC(2, 50, 1, {80, 10, 0});
        f.Tactics().CreateMoveToHelp(npc, *help.goal, *help.task);
        EXPECT_EQ(npc.m_iStance, c.stance) << int(c.health);
        ASSERT_EQ(f.Moves().size(), 1u);
        EXPECT_EQ(f.Moves()[0].speed, 2);
        // The way is long (cost above 5 x 2 widths): the NPC helped is called to the meeting.
        EXPECT_EQ(f.QueuedMessages(), 1);
        // The task keeps the meeting point in whole numbers; argument 3 is the x of the helper's
        // destination, cut as the cast here cuts it.
        EXPECT_EQ(help.task->GetArg(3), static_cast<int32_t>(npc.m_vxDest.x));
        f.ExpectInvariants("help");
    }
}

TEST_F(CaptureTest, HelpInAnotherRoomPlacesItsMeetingNodeInTheHelpersRoom) {
    f.Net().RoomChain(1, 2, 3);
    std::vector<int32_t> placedRooms;
    // Stands in for the game's node placement: it records the room asked for and returns no node,
    // so the room is checked without a change to the nav net.
    f.Host().SetPlaceNavNode([&](int32_t room, NavNodeIter&, const Vertex3&, bool, float*) {
        placedRooms.push_back(room);
        return static_cast<NavNode*>(nullptr);
    });
    NPCPlayer& npc = f.AddNPC(1, 50, 1, {25, 0, 0});
    auto help = f.GiveTask(npc, NPC_GOAL_DEFEND, NPC_TASK_RELOAD, 6);
    help.task->SetArg(0, 2);
    // The NPC helped stands in a room with no way to it: the point stays where it stands.
    f.Net().AddNode(3, {500, 0, 0});
    f.AddNPC(2, 50, 3, {500, 0, 0});
    f.Tactics().CreateMoveToHelp(npc, *help.goal, *help.task);
    // An empty list would let the loop below pass without a check.
    ASSERT_FALSE(placedRooms.empty());
    for (int32_t room : placedRooms) {
        EXPECT_EQ(room, 1);
    }
    f.ExpectInvariants("help in another room");
}

TEST_F(CaptureTest, AHelpedNPCFoundDeadIsDropped) {
    NPCPlayer& npc = f.AddNPC(1, 50, 1, {10, 0, 0});
    auto help = f.GiveTask(npc, NPC_GOAL_DEFEND, NPC_TASK_RECHARGE, 6);
    help.task->SetArg(0, 2);
    // The NPC helped is still in the map and merely flagged dead, so it is the flag and not a
    // failed lookup that makes the helper give it up.
    f.AddNPC(2, 50, 1, {30, 0, 0}).m_dwState |= NPC_DEAD_STATE;
    f.Tactics().CreateMoveToHelp(npc, *help.goal, *help.task);
    EXPECT_EQ(help.task->GetArg(0), 0);
    EXPECT_EQ(f.TakePings(), std::vector<int32_t>{1});
}

// ---- Escort ----

namespace {

// Sets escort and escortee one node apart, at x = 10 and 20, with the escortee ready to be
// claimed. A test changes what it needs to differ from that and then calls CreateEscortMove.
class EscortTest : public ::testing::Test {
protected:
    // Escort 1 and escortee 2 (target id 7, on WAITESCORT) of team 50 in room 1.
    EscortTest() {
        f.Line(1, {10, 10, 0}, 6, 10);
        NPCPlayer& escort = f.AddNPC(1, 50, 1, {10, 10, 0});
        task = f.GiveTask(escort, NPC_GOAL_ESCORT, NPC_TASK_ESCORT, 1);
        // The list holds target id 7, not NPC id 2. CreateEscortMove has to find the NPC behind
        // it, and the id it finds is what argument 0 of the escort task then shows.
        f.AddTask(escort, NPC_TASK_TARGETS, 1).SetArg(0, 7);
        NPCPlayer& escortee = f.AddNPC(2, 50, 1, {20, 10, 0});
        escortee.m_iTargetID = 7;
        escortee.m_iTask = NPC_TASK_WAITESCORT;
    }
    NPCPlayer& Escort() { return *f.AI().GetNPCMap().Find(1, true); }
    NPCPlayer& Escortee() { return *f.AI().GetNPCMap().Find(2, false); }

    TacticsFixture f;
    TacticsFixture::GoalTask task{};
};

}  // namespace

TEST_F(EscortTest, AnEscortWithinRangeOfAStoppedEscorteeWaitsAndLooksAgain) {
    f.Tactics().CreateEscortMove(Escort(), *task.goal, *task.task);
    EXPECT_EQ(task.task->GetArg(0), 2);
    EXPECT_TRUE(Escortee().HasState(NPC_ESCORTED_STATE));
    EXPECT_TRUE(f.Moves().empty());
    EXPECT_EQ(f.PingCallbacks(), (std::vector<std::pair<int32_t, uint32_t>>{{1, 200}}));
    f.ExpectInvariants("escort in range");

    // A waiting escortee in range is released instead.
    f.ClearRecord();
    // The second call starts from the claimed escortee the first one left; the waiting flag is the
    // one thing changed.
    Escortee().m_dwState |= NPC_WAITING_STATE;
    f.Tactics().CreateEscortMove(Escort(), *task.goal, *task.task);
    EXPECT_FALSE(Escortee().HasState(NPC_WAITING_STATE));
    EXPECT_EQ(f.TakePings(), std::vector<int32_t>{2});
}

TEST_F(EscortTest, AnEscortFollowsAMovingEscorteeToAFreePointBesideIt) {
    // Four nodes ahead of the escort, so the move sent covers the first leg to x = 20 while
    // m_vxDest holds the end of the way.
    f.Place(Escortee(), 1, {50, 10, 0});
    Escortee().m_spSpeed = NPC_SPEED_MOVE;
    f.Tactics().CreateEscortMove(Escort(), *task.goal, *task.task);
    const auto moves = f.Moves();
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].point, Vertex3(20, 10, 0));
    EXPECT_NE(Escort().m_vxDest, Escortee().m_vxLoc);  // beside it, not on it
    EXPECT_EQ(Escort().m_spSpeed, NPC_SPEED_MOVE);     // the escortee's own speed code
    f.ExpectInvariants("escort follows");
}

TEST_F(EscortTest, ALostEscorteeSendsTheEscortBackToItsGoalBefore) {
    // As if an earlier call had claimed NPC 2, so this call meets a loss and not a first choice.
    task.task->SetArg(0, 2);
    Escortee().m_dwState |= NPC_DEAD_STATE;
    Escort().m_iOldGoal = 77;
    f.Tactics().CreateEscortMove(Escort(), *task.goal, *task.task);
    EXPECT_EQ(task.task->GetArg(0), 0);
    // The old goal moves from the NPC to the link of its present goal, and the change itself is a
    // message, which the test leaves in the queue.
    EXPECT_EQ(task.goal->m_iLinkedGoal, 77);
    EXPECT_EQ(Escort().m_iOldGoal, 0);
    EXPECT_EQ(f.QueuedMessages(), 1);  // the goal change
    // The trace prints the NPC id, 2, after TARGETID and not the target id 7.
    EXPECT_TRUE(f.Trace().Contains("LOST escorting TARGETID=2"));
}
