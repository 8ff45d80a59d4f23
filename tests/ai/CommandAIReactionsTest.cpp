// Command AI's reactions that move one NPC out of its way: the meeting call, the blocking
// handler and the switch to self-preservation; and the nav-node report.
#include <gtest/gtest.h>

#include "ai/frame/Astar.h"
#include "ai/frame/ControlAI.h"
#include "ai/frame/GoalList.h"
#include "ai/frame/NPCKinds.h"
#include "ai/frame/TaskList.h"
#include "tests/ai/CommandTestSupport.h"

namespace {

// Moves sent to one NPC so far.
std::vector<const CAIMoveCmd*> MovesOf(CommandRun& run, int32_t id) {
    // The result holds the pointers that the host's record gave out, not copies of the commands,
    // in the order in which CommandsOf lists them.
    std::vector<const CAIMoveCmd*> found;
    for (const CAIMoveCmd* move : run.Host().CommandsOf<CAIMoveCmd>(NPC_MOVE_CMD)) {
        if (move->GetNPCID() == id) {
            found.push_back(move);
        }
    }
    return found;
}

int Count(const std::string& text, const std::string& piece) {
    int count = 0;
    // The search goes on one character after each hit, so overlapping hits count: "aa" is in "aaa"
    // twice. An empty piece would be found at every position and give the length plus one.
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) {
        ++count;
    }
    return count;
}

// Counts the requests for whichever NPC; the tests read the trace beside it to tell whose callback
// it was.
int PingRequests(CommandRun& run) {
    return static_cast<int>(run.Host().CommandsOf<CAICallbackRequest>(NPC_REQUEST_CALLBACK).size());
}

// A game object under the NPC, so that snapshots of it can be taken.
void Place(CommandRun& run, const NPCPlayer& npc, int32_t speed = NPC_SPEED_STOPPED) {
    // Room and position are copied once, so an NPC moved after this call no longer agrees with its
    // object. Its place has to be set before.
    FakeGameHost::Object object;
    object.room = npc.m_lRoom;
    object.position = npc.m_vxLoc;
    object.speed = speed;
    run.Host().SetObject(npc.m_iID, object);
}

// --- Meeting call ---------------------------------------------------------------------------

TEST(CommandAIMeeting, TheCalledNPCWaitsAndWalksTheWayToTheMeetingPoint) {
    CommandRun run;
    NPCPlayer* called = &NpcBuilder(5).AddTo(run.Map());
    // An old destination that differs from the meeting point at 40 and from the first node at 10,
    // so that the saved value can be told from the new ones.
    called->m_vxDest = Vertex3(7.0f, 0.0f, 0.0f);
    // Lying down, so the called NPC needs a stance command before it can walk; one that stood
    // already would not show that step.
    called->m_iStance = NPC_STANCE_PRONE;
    Place(run, *called);
    NpcBuilder(6).At({50, 0, 0}).AddTo(run.Map());

    // NPC 5 is called and 6 is the caller. The handler is run directly, without the message queue,
    // so its effects are there when it returns.
    run.Command().DoCallMessage(CAICallCmd(0, 5, 6, Vertex3(40.0f, 0.0f, 0.0f), NPC_CALL_MEETING));

    EXPECT_TRUE(called->HasState(NPC_WAITING_STATE));
    EXPECT_EQ(called->m_vxSavedDest, Vertex3(7.0f, 0.0f, 0.0f)) << "set aside for the meeting";
    EXPECT_EQ(called->m_vxDest, Vertex3(40.0f, 0.0f, 0.0f)) << "the node at the meeting point";
    EXPECT_EQ(called->m_spSpeed, NPC_SPEED_MOVE);
    EXPECT_NE(called->m_pvxPath3D, nullptr);
    EXPECT_EQ(called->m_vxNextNode, Vertex3(10.0f, 0.0f, 0.0f)) << "the first node beyond it";
    const auto stances = run.Host().CommandsOf<CAIStanceCmd>(NPC_STANCE_CMD);
    ASSERT_EQ(stances.size(), 1U) << "stood up before it walks";
    EXPECT_EQ(stances[0]->GetStance(), NPC_STANCE_STAND);
    const auto moves = MovesOf(run, 5);
    ASSERT_EQ(moves.size(), 1U);
    // The order names the first node at x = 10 and not the meeting point at 40, since the way is
    // walked leg by leg. The trace text below names the same node.
    EXPECT_EQ(moves[0]->GetDestination(), Vertex3(10.0f, 0.0f, 0.0f));
    EXPECT_TRUE(run.trace->Contains("CommandAI::DoCallMeeting() NPC 5 going to meeting at 10,0,0"));
}

TEST(CommandAIMeeting, CallsThatMoveNobody) {
    struct Case {
        const char* name;
        uint8_t control;  // of the called NPC
        bool waiting;     // the called NPC already waits
        int32_t caller;   // 6 exists, 9 does not
        uint8_t health;   // of the called NPC
        bool waitsAfter;  // the called NPC waits after the call
    };
    // Rows one and three leave the called NPC as it was, row two keeps the waiting it had, and row
    // four sets the flag but goes no further. No row may leave a path behind, since no move is
    // sent to walk it.
    const Case cases[] = {
        {"the player's character", 0, false, 6, 99, false},
        {"already waiting", 1, true, 6, 99, true},
        {"no such caller", 1, false, 9, 99, false},
        {"incapacitated: waits where it lies", 1, false, 6, 31, true},
    };
    for (const Case& c : cases) {
        CommandRun run;
        NPCPlayer* called = &NpcBuilder(5).AddTo(run.Map());
        called->m_ucControl = c.control;
        called->m_ucHealth = c.health;
        if (c.waiting) {
            called->m_dwState |= NPC_WAITING_STATE;
        }
        NpcBuilder(6).At({50, 0, 0}).AddTo(run.Map());
        run.Command().DoCallMessage(
            CAICallCmd(0, 5, c.caller, Vertex3(40.0f, 0.0f, 0.0f), NPC_CALL_MEETING));
        EXPECT_EQ(called->HasState(NPC_WAITING_STATE), c.waitsAfter) << c.name;
        EXPECT_EQ(called->m_pvxPath3D, nullptr) << c.name;
        EXPECT_TRUE(MovesOf(run, 5).empty()) << c.name;
    }
}

TEST(CommandAIMeeting, WithoutAWayTheCalledNPCWaitsAndTheCallerIsPingedLater) {
    CommandRun run;
    // Room 7 has no nav node at all: no path to the meeting point.
    NPCPlayer* called = &NpcBuilder(5).Room(7).AddTo(run.Map());
    NpcBuilder(6).At({50, 0, 0}).AddTo(run.Map());
    run.Command().DoCallMessage(CAICallCmd(0, 5, 6, Vertex3(40.0f, 0.0f, 0.0f), NPC_CALL_MEETING));
    EXPECT_TRUE(called->HasState(NPC_WAITING_STATE));
    EXPECT_TRUE(MovesOf(run, 5).empty());
    // One request in all, and the trace shows that it is for 6, the caller. NPC 5 has been told to
    // wait, so it is the caller who looks again.
    EXPECT_EQ(PingRequests(run), 1);
    EXPECT_TRUE(run.trace->Contains("ControlAI::SetNPCPingCallBack() for NPC 6 in"));
}

// --- Blocking -------------------------------------------------------------------------------

TEST(CommandAIBlocked, WithoutABlockerTheNPCStepsAsideOnANewPath) {
    CommandRun run;
    NPCPlayer* npc = &NpcBuilder(5).At({10, 0, 0}).AddTo(run.Map());
    // The next node equals the reported place, so the report is about the leg the NPC is walking.
    npc->m_vxNextNode = Vertex3(20.0f, 0.0f, 0.0f);
    Place(run, *npc);
    // The third argument is the blocker; 0 says that none is named, which sends the handler
    // straight to the search for a place beside the way.
    run.Command().DoBlockedMessage(CAIBlockedMsg(0, 5, 0, Vertex3(20.0f, 0.0f, 0.0f)));

    EXPECT_EQ(npc->m_vxBlocked, Vertex3(20.0f, 0.0f, 0.0f));
    // The member is claimed while a report is handled and must be 0 again on each way out, so the
    // tests of this group check it after every outcome.
    EXPECT_EQ(run.AI().GetControlAI().m_iBlockedNPC.load(), 0) << "released at the exit";
    EXPECT_TRUE(run.trace->Contains("GetBlockedID=5 looking for adjacent vertex"));
    // Either a side step on a new path, which is walked at once, or, without one, a move to a
    // node or vertex nearby (on a path it is pinged again later).
    const bool newPath = run.trace->Contains("GetBlockedID=5 continuing with new path");
    const bool nearby = run.trace->Contains("GetBlockedID=5 trying adjacent vertex") ||
                        run.trace->Contains("GetBlockedID=5 moving to adjacent") ||
                        run.trace->Contains("ControlAI::SetNPCPingCallBack() for NPC 5") ||
                        !MovesOf(run, 5).empty();
    EXPECT_TRUE(newPath || nearby);
    if (newPath) {
        EXPECT_FALSE(MovesOf(run, 5).empty());
        // The NPC has not moved yet when the new path starts, so the place noted as its last one
        // is still where it stands.
        EXPECT_EQ(npc->m_vxLastLoc, npc->m_vxLoc);
    }
}

TEST(CommandAIBlocked, ReportsThatAreOnlyReleased) {
    struct Case {
        const char* name;
        int32_t blocked;
        bool snapshot;  // the game knows the blocked NPC
    };
    // In the first row NPC 5 has a snapshot but the report names 9; in the second 5 is named but
    // the host has no object for it. Either lack ends the handling before the blocked place is
    // noted.
    const Case cases[] = {
        {"no such NPC", 9, true},
        {"no snapshot of it", 5, false},
    };
    for (const Case& c : cases) {
        CommandRun run;
        NPCPlayer* npc = &NpcBuilder(5).At({10, 0, 0}).AddTo(run.Map());
        if (c.snapshot) {
            Place(run, *npc);
        }
        const Vertex3 before = npc->m_vxBlocked;
        run.Command().DoBlockedMessage(CAIBlockedMsg(0, c.blocked, 0, Vertex3(20.0f, 0.0f, 0.0f)));
        EXPECT_EQ(run.AI().GetControlAI().m_iBlockedNPC.load(), 0) << c.name;
        EXPECT_EQ(npc->m_vxBlocked, before) << c.name;
        EXPECT_EQ(run.Host().CommandCount(), 0) << c.name;
    }
}

TEST(CommandAIBlocked, AMateStandingInTheWayIsPingedAndTheBlockedNPCWaits) {
    CommandRun run;
    NPCPlayer* npc = &NpcBuilder(5).At({10, 0, 0}).AddTo(run.Map());
    npc->m_vxNextNode = Vertex3(20.0f, 0.0f, 0.0f);
    NPCPlayer* mate = &NpcBuilder(6).At({20, 0, 0}).AddTo(run.Map());
    Place(run, *npc);
    // Both need an object: the handler works from snapshots, and without one of NPC 5 the report
    // would be dropped, as the table above shows.
    Place(run, *mate);
    run.Command().DoBlockedMessage(CAIBlockedMsg(0, 5, 6, Vertex3(20.0f, 0.0f, 0.0f)));
    EXPECT_TRUE(run.trace->Contains("ControlAI::PingNPC() NPC 6"));
    // The one request is that of NPC 5, which tries again later; the mate is pinged at once and
    // needs no callback.
    EXPECT_EQ(PingRequests(run), 1);
    EXPECT_TRUE(run.trace->Contains("ControlAI::SetNPCPingCallBack() for NPC 5 in"));
    EXPECT_TRUE(MovesOf(run, 5).empty());
    EXPECT_TRUE(run.Host().CommandsOf<CAIMessage>(NPC_SHOOT_CMD).empty()) << "a mate is no foe";
    EXPECT_EQ(run.AI().GetControlAI().m_iBlockedNPC.load(), 0);
}

TEST(CommandAIBlocked, AFoeOutOfTheWayIsShotAtAndWalkedAround) {
    CommandRun run;
    NPCPlayer* npc = &NpcBuilder(5).At({10, 0, 0}).AddTo(run.Map());
    npc->m_vxNextNode = Vertex3(20.0f, 0.0f, 0.0f);
    npc->m_vxDest = Vertex3(50.0f, 0.0f, 0.0f);
    npc->m_iWeapon = 1;
    // The entry carries the same id 1 as m_iWeapon, so the NPC has the weapon it holds in its list
    // and can shoot.
    npc->m_weaponList.Add(std::make_unique<NPCWeapon>(NPCWeapon{1, 0x7fff, 100}));
    // Team 100 makes it a foe. At x = 30 it stands beyond the blocked place at 20, so it is a
    // target to shoot at but not the mate's case of someone standing on the next node.
    NPCPlayer* foe = &NpcBuilder(6).Team(100).At({30, 0, 0}).AddTo(run.Map());
    // Everyone sees everyone, so a missing shot could not be put down to sight.
    run.Host().SetVisibility(
        [](int32_t, int32_t, const Vertex3&, int32_t, uint32_t) { return true; });
    Place(run, *npc);
    Place(run, *foe);
    run.Command().DoBlockedMessage(CAIBlockedMsg(0, 5, 6, Vertex3(20.0f, 0.0f, 0.0f)));
    const auto shots = run.Host().CommandsOf<CAIShootCmd>(NPC_SHOOT_CMD);
    ASSERT_EQ(shots.size(), 1U) << "the foe in the way is shot at";
    EXPECT_EQ(shots[0]->GetNPCID(), 5);
    EXPECT_EQ(shots[0]->GetTargetID(), 6);
    EXPECT_FALSE(run.trace->Contains("ControlAI::PingNPC() NPC 6")) << "a foe is not pinged";
    // Two trace texts are accepted, because the walk can be reported by the blocking handler or by
    // the plain move to the destination.
    EXPECT_TRUE(run.trace->Contains("GetBlockerID=6 moving to") ||
                run.trace->Contains("CommandAI::MoveToDest() NPC 5"));
    EXPECT_EQ(run.AI().GetControlAI().m_iBlockedNPC.load(), 0);
    // The search object of this slot is used again, so a mode left on would change the cost of
    // later paths.
    EXPECT_EQ(run.AI().GetAstar(ZelAI::kAISlot).m_iVisibility, Astar::kIgnoreVisibility)
        << "the way around is searched in sight-costing mode, later searches are not";
}

// --- Self-preservation ----------------------------------------------------------------------

TEST(CommandAISelfPreservation, OnlyTheBadlyHurtAndSteadyChangeGoal) {
    struct Case {
        const char* name;
        uint8_t health;
        uint32_t state;
        bool switches;
    };
    // 80 is the highest health that switches. The last two rows lie far below it at 40, so there
    // it is the state alone that holds the NPC to its goal.
    const Case cases[] = {
        {"health 81", 81, 0, false},
        {"health 80", 80, 0, true},
        {"broken", 40, NPC_BROKEN_STATE, false},
        {"panicking", 40, NPC_PANIC_STATE, false},
    };
    for (const Case& c : cases) {
        CommandRun run;
        run.AI().GetGoals().CreateGoal(50, NPC_GOAL_DEFEND, 10, 0);
        NPCPlayer* npc = &NpcBuilder(5).At({10, 0, 0}).AddTo(run.Map());
        npc->m_iGoal = 10;
        npc->m_iTask = NPC_TASK_PATROL;
        npc->m_ucHealth = c.health;
        npc->m_dwState |= c.state;
        run.Command().ConsiderSelfPreservation(*npc);
        // The id of a new goal is not known beforehand, so the goal is looked up through the NPC
        // and judged by its type.
        const NPCGoal* goal = run.AI().GetGoals().Find(npc->m_iGoal);
        ASSERT_NE(goal, nullptr) << c.name;
        EXPECT_EQ(goal->m_ucType == NPC_GOAL_SELFPRESERVE, c.switches) << c.name;
        EXPECT_EQ(npc->m_iOldGoal, c.switches ? 10 : 0) << c.name;
    }
}

TEST(CommandAISelfPreservation, ANewGoalTakesTheObjectiveAreaAndIsMadeOnce) {
    CommandRun run;
    run.AI().GetGoals().CreateGoal(50, NPC_GOAL_ATTACK, 10, 0);
    NPCPlayer* npc = &NpcBuilder(5).At({10, 0, 0}).AddTo(run.Map());
    npc->m_iGoal = 10;
    npc->m_ucHealth = 50;
    // The objective task hangs under goal 10, with 100 to 105 in its first six arguments and
    // argument 18 set. The check below asks for a task of this kind under the new goal and does
    // not compare its values.
    auto place = std::make_unique<NPCTask>(static_cast<uint32_t>(NPC_TASK_OBJECTIVES), 10, 0, 0);
    for (int i = 0; i < 6; ++i) {
        place->SetArg(i, 100 + i);
    }
    place->SetArg(18, 3);
    npc->m_taskList.Add(place);

    run.Command().ConsiderSelfPreservation(*npc);
    const int32_t refuge = npc->m_iGoal;
    const NPCGoal* goal = run.AI().GetGoals().Find(refuge);
    ASSERT_NE(goal, nullptr);
    EXPECT_EQ(goal->m_ucType, NPC_GOAL_SELFPRESERVE);
    EXPECT_EQ(goal->m_iPriority, 10000);
    EXPECT_EQ(npc->m_iOldGoal, 10);
    EXPECT_NE(run.AI().GetTasks().Find(refuge, NPC_TASK_OBJECTIVES), nullptr)
        << "the refuge keeps the old objective's area";
    EXPECT_TRUE(run.trace->Contains("NPC 5 going into self-preservation mode"));

    // Already in self-preservation: nothing more is made.
    const int goals = run.AI().GetGoals().Size();
    run.Command().ConsiderSelfPreservation(*npc);
    EXPECT_EQ(npc->m_iGoal, refuge);
    EXPECT_EQ(run.AI().GetGoals().Size(), goals);
}

TEST(CommandAISelfPreservation, ALinkedSelfPreservationGoalIsReused) {
    CommandRun run;
    GoalList& goals = run.AI().GetGoals();
    goals.CreateGoal(50, NPC_GOAL_DEFEND, 10, 0);
    goals.CreateGoal(50, NPC_GOAL_SELFPRESERVE, 30, 10000);
    // The link from 30 back to 10 is what ties this refuge to goal 10; the NPC's own record does
    // not mention it.
    goals.Find(30)->m_iLinkedGoal = 10;
    NPCPlayer* npc = &NpcBuilder(5).At({10, 0, 0}).AddTo(run.Map());
    npc->m_iGoal = 10;
    // A task of the old goal, so that taking up the tasks of goal 30 can be seen as a change.
    npc->m_iTask = NPC_TASK_PATROL;
    npc->m_ucHealth = 20;
    const int before = goals.Size();
    run.Command().ConsiderSelfPreservation(*npc);
    EXPECT_EQ(npc->m_iGoal, 30);
    EXPECT_EQ(npc->m_iOldGoal, 0) << "only a goal made for it keeps the old one";
    EXPECT_NE(npc->m_iTask, NPC_TASK_PATROL) << "its tasks are those of the new goal";
    EXPECT_EQ(goals.Size(), before);
}

// --- Node report ----------------------------------------------------------------------------

TEST(CommandAIReport, NodesOfRoomTwoWithTheirLinksAndThePortalReport) {
    CommandRun run;
    // Three rooms with two nodes each, so room 2 has a neighbour and a portal on both sides.
    run.net.RoomChain(1, 3, 2);
    // Drops what was traced before, so each hit below comes from the report.
    run.trace->Clear();
    run.Command().ReportNodes();
    // Room 2 of the chain spans x 100 to 200.
    EXPECT_TRUE(run.trace->Contains("CommandAI::ReportNodes() NavNode "));
    EXPECT_TRUE(run.trace->Contains("CommandAI::ReportNodes() NavLink cost=1 connected to "));
    EXPECT_TRUE(run.trace->Contains("is portal node of room 2 connecting to room 1"));
    EXPECT_TRUE(run.trace->Contains("is portal node of room 2 connecting to room 3"));
    EXPECT_TRUE(run.trace->Contains("Portal Node Report"));
    // A portal node of room 1 is not among the nodes of room 2, so this text shows that the portal
    // report covers other rooms too.
    EXPECT_TRUE(run.trace->Contains("is portal node of room 1 connecting to room 2"));
}

TEST(CommandAIReport, ARoomWithoutPortalsGetsNoPortalReport) {
    CommandRun run;
    // Joined to no other room, so room 2 has nodes and links to list but no portal.
    run.net.Line(2, 3, 10.0f);
    run.trace->Clear();
    run.Command().ReportNodes();
    EXPECT_TRUE(run.trace->Contains("CommandAI::ReportNodes() number of nodes is 3"));
    // Three nodes in a line make two neighbouring pairs, and each link is listed from both of its
    // ends: 2 x 2 = 4.
    EXPECT_EQ(Count(run.trace->Text(), "CommandAI::ReportNodes() NavLink cost=1"), 4);
    EXPECT_FALSE(run.trace->Contains("Portal Node Report"));
}

}  // namespace
