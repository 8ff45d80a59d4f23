// Nav-node pickers, room routing and the room search.
#include <gtest/gtest.h>

#include "ai/frame/ControlAI.h"
#include "ai/frame/NPCKinds.h"
#include "tests/ai/TacticsFixture.h"

namespace {

// Checks how the tactics code picks a place to go: a neighbouring node, a node for strafing, a
// halfway point, an objective's point or the exit towards another room. Many of these methods take
// a point or room by reference and overwrite it with the answer, so the tests seed it first and
// then check either the new value or that a failed search left it alone. Where the pick is a
// random draw, a test accepts each valid node or repeats the call with several seeds.
class TacticsPickersTest : public ::testing::Test, public TacticsFixture {};

}  // namespace

TEST_F(TacticsPickersTest, AdjacentNodeRelaxesWhenEveryNeighbourIsTaken) {
    auto line = Line(1, {10, 0, 0}, 3, 10.0f);
    // The NPC stands on the middle node at x = 20, so its only neighbours are the nodes at 10 and
    // 30.
    NPCPlayer& npc = AddNPC(1, 50, 1, {20, 0, 0});
    // Another NPC heads for each neighbour: the strict pass finds none.
    AddNPC(2, 50, 1, {50, 50, 0}).m_vxDest = line[0]->GetPosition();
    AddNPC(3, 50, 1, {60, 60, 0}).m_vxDest = line[2]->GetPosition();
    Vertex3 out = kNoPosition;
    Tactics().GetAdjacentNode(npc, npc.m_vxLoc, out, false);
    EXPECT_TRUE(Trace().Contains("had no qualified links, trying again"));
    // Both neighbours are equally taken, so the relaxed pass may draw either one.
    EXPECT_TRUE(out == line[0]->GetPosition() || out == line[2]->GetPosition());
    ExpectInvariants("relaxed");
}

TEST_F(TacticsPickersTest, AdjacentNodeNearestIgnoresACandidateAtTheReference) {
    auto line = Line(1, {10, 0, 0}, 3, 10.0f);
    NPCPlayer& npc = AddNPC(1, 50, 1, {20, 0, 0});
    // In nearest mode the incoming value is the reference to measure from. It equals the node at x
    // = 10, whose distance of 0 rules it out, so the node at x = 30 wins although it is 20 away.
    Vertex3 out = line[0]->GetPosition();
    Tactics().GetAdjacentNode(npc, npc.m_vxLoc, out, true);
    EXPECT_EQ(out, line[2]->GetPosition());
    // One candidate is always the one, whatever the draw.
    NPCPlayer& end = AddNPC(2, 50, 1, {10, 0, 0});
    for (const int seed : {0, 1, 2, 3}) {
        AI().SetRandomState(static_cast<uint16_t>(seed));
        Vertex3 one = kNoPosition;
        Tactics().GetAdjacentNode(end, end.m_vxLoc, one, false);
        EXPECT_EQ(one, line[1]->GetPosition());
    }
}

TEST_F(TacticsPickersTest, AdjacentNodeWithoutANodeChangesNothing) {
    NPCPlayer& npc = AddNPC(1, 50, 1, {20, 0, 0});
    // No node exists in this test, so the search has no starting node and the seeded value must
    // survive.
    Vertex3 out(1, 2, 3);
    Tactics().GetAdjacentNode(npc, npc.m_vxLoc, out, false);
    EXPECT_EQ(out, Vertex3(1, 2, 3));
    EXPECT_TRUE(Trace().Contains("NULL pnodeNPC="));
}

TEST_F(TacticsPickersTest, CircleStrafeNodeBordersBothNodes) {
    auto routes = Net().Square(1, {10, 10, 0}, {20, 10, 0}, {10, 20, 0}, {20, 20, 0});
    // The diagonal makes the target's node a direct neighbour of the NPC's node. The answer must
    // still be one of the corners between them, not the target itself.
    Net().Link(routes.a, routes.d);
    NPCPlayer& npc = AddNPC(1, 50, 1, {10, 10, 0});
    // Only 0.2 from the NPC, so both points resolve to the same node and there is nothing to
    // circle.
    Vertex3 same(10.2f, 10, 0);
    EXPECT_FALSE(Tactics().GetCircleStrafeNode(npc, same));
    // Goes in as the target and comes back as the chosen strafe node.
    Vertex3 target(20, 20, 0);
    ASSERT_TRUE(Tactics().GetCircleStrafeNode(npc, target));
    EXPECT_TRUE(target == routes.b->GetPosition() || target == routes.c->GetPosition());
    ExpectInvariants("strafe");
}

TEST_F(TacticsPickersTest, HalfwayNodeFallsBackToTheNPCsOwnPlace) {
    auto line = Line(1, {10, 0, 0}, 5, 10.0f);
    NPCPlayer& npc = AddNPC(1, 50, 1, {10, 0, 0});
    Vertex3 out;
    // Halfway between x = 10 and x = 50 is 30, which is the third node.
    Tactics().GetHalfwayNode(npc, {50, 0, 0}, out);
    EXPECT_EQ(out, line[2]->GetPosition());
    NPCPlayer& other = AddNPC(2, 50, 1, {20, 0, 0});
    // Halfway between 20 and 12 is 16, which is 4 from the node at 20 and 6 from the one at 10.
    Tactics().GetHalfwayNode(other, {12, 0, 0}, out);  // the nearest node is its own
    EXPECT_EQ(out, other.m_vxLoc);
    // This variant does not look for a node: (10 + 30) / 2 = 20 and (0 + 4) / 2 = 2 are returned
    // as they are.
    Tactics().GetHalfwayVertex(npc, {30, 0, 4}, out);
    EXPECT_EQ(out, Vertex3(20, 0, 2));
}

TEST_F(TacticsPickersTest, ObjectivePointIsThePointOrTheBoxCentre) {
    NPCPlayer& npc = AddNPC(1, 50, 1, {0, 0, 0});
    auto [goal, task] = GiveTask(npc, NPC_GOAL_DEFEND, NPC_TASK_MOVECOVER, 19);
    NPCTask& objective = AddTask(npc, NPC_TASK_OBJECTIVES, 6);
    const struct {
        const char* name;
        int32_t args[6];
        // Decides how the args are read: 3 means a single point, 6 means two opposite corners of a
        // box, whose centre is the answer. The corners (0, 0, 0) and (10, 20, 0) give (5, 10, 0).
        // An x of 32767 in both corners marks them as not given.
        int32_t used;
        Vertex3 expected;
    } cases[] = {
        {"box", {0, 0, 0, 10, 20, 0}, 6, {5, 10, 0}},
        {"point", {3, 4, 5, 0, 0, 0}, 3, {3, 4, 5}},
        {"nothing given", {32767, 0, 0, 32767, 0, 0}, 6, kNoPosition},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (int i = 0; i < 6; ++i) {
            objective.SetArg(i, c.args[i]);
        }
        objective.m_iUsed = c.used;
        objective.SetArg(18, 4);
        Vertex3 out = kNoPosition;
        Tactics().GetObjDestNode(npc, *task, out);
        EXPECT_EQ(out, c.expected);
        // Arg 18 of the objective is carried over into the moving task, and it holds 4 even when
        // no position was given.
        EXPECT_EQ(task->GetArg(18), 4);
    }
}

TEST_F(TacticsPickersTest, RoomRoutingFollowsThePortalsAndReusesAStoredRoute) {
    NavNet::Chain chain = Net().RoomChain(1, 3);
    NPCPlayer& npc = AddNPC(1, 50, 1, chain.nodes[0][0]->GetPosition());
    Vertex3 point = kNoPosition;
    Tactics().SetNextRoomVertex(npc, 3, point);
    EXPECT_EQ(point, chain.forward[0]->GetPosition());
    EXPECT_NE(npc.m_plRoomPath, nullptr);
    // The next room is still the NPC's own room 1, not room 2.
    EXPECT_EQ(npc.m_lNextRoom, 1);
    Trace().Clear();
    // A fresh variable shows that the reused route fills in the exit again and does not depend on
    // the value left by the first call.
    Vertex3 again = kNoPosition;
    Tactics().SetNextRoomVertex(npc, 3, again);
    EXPECT_TRUE(Trace().Contains("using current path for next vertex"));
    EXPECT_EQ(again, chain.forward[0]->GetPosition());

    // Rooms 1 and 2 are neighbours in the chain, so the route between them is a single link.
    EXPECT_EQ(Tactics().GetTrueR2RPathLinks(npc, npc.m_vxLoc, 1, kNoPosition, 2), 1);
    EXPECT_GT(Tactics().GetTrueR2RPathCost(npc, npc.m_vxLoc, 1, kNoPosition, 3), 0);
    // A dead NPC or a stopping AI routes nowhere.
    npc.m_dwState |= NPC_DEAD_STATE;
    EXPECT_EQ(Tactics().GetTrueR2RPathCost(npc, npc.m_vxLoc, 1, kNoPosition, 3), 0);
    Vertex3 unchanged(1, 1, 1);
    Tactics().SetNextRoomVertex(npc, 3, unchanged);
    EXPECT_EQ(unchanged, Vertex3(1, 1, 1));
    ExpectInvariants("routing");
}

TEST_F(TacticsPickersTest, RoomSearchKeepsTheCurrentSearchRoomAndKnowsEveryRoom) {
    NavNet::Chain chain = Net().RoomChain(1, 3);
    NPCPlayer& npc = AddNPC(1, 50, 2, chain.nodes[1][1]->GetPosition());
    Tactics().InitSearchRooms(npc);
    // The list covers all the rooms of the chain, the NPC's own room 2 included.
    EXPECT_EQ(npc.m_roomKnown.Size(), 3u);
    // Room 1's portal is nearer, but the NPC is already searching towards room 3.
    Place(npc, 2, chain.nodes[1][0]->GetPosition());
    // The room passed in is the search under way: 3 is kept although room 1 is nearer, while 0
    // means no search yet and lets the nearest one win.
    int32_t room = 3;
    Tactics().FindNearestSearchRoom(npc, room);
    EXPECT_EQ(room, 3);
    room = 0;
    Tactics().FindNearestSearchRoom(npc, room);
    EXPECT_EQ(room, 1);
    // A room without portal nodes leaves the room as it was.
    NPCPlayer& shut = AddNPC(2, 50, 9, {5, 5, 0});
    room = 42;
    Tactics().FindNearestSearchRoom(shut, room);
    EXPECT_EQ(room, 42);
}

TEST_F(TacticsPickersTest, ObjectiveVertexIsAFreeNodeBeyondThePortal) {
    NavNet::Chain chain = Net().RoomChain(1, 2);
    NPCPlayer& npc = AddNPC(1, 50, 1, chain.nodes[0][0]->GetPosition());
    // The twin's neighbour is the node beside the portal; its first free ordinary neighbour is
    // the answer.
    Vertex3 out = kNoPosition;
    ASSERT_TRUE(Tactics().GetObjectiveVertex(npc, 2, out));
    EXPECT_EQ(out, chain.nodes[0][1]->GetPosition());
    // Taken by an NPC: no other qualifies.
    AddNPC(2, 50, 1, chain.nodes[0][1]->GetPosition());
    Vertex3 taken = kNoPosition;
    EXPECT_FALSE(Tactics().GetObjectiveVertex(npc, 2, taken));
    // No portal towards the room: nothing found, out unchanged.
    Vertex3 kept(1, 2, 3);
    EXPECT_FALSE(Tactics().GetObjectiveVertex(npc, 7, kept));
    EXPECT_EQ(kept, Vertex3(1, 2, 3));
}

TEST_F(TacticsPickersTest, TheZeroPointTakesTheOnlyExitWithoutAPathTest) {
    NavNet::Chain chain = Net().RoomChain(1, 2);
    NPCPlayer& npc = AddNPC(1, 50, 1, chain.nodes[0][0]->GetPosition());
    // Room 1 is an end of the chain and has one exit, so the exit can be given without a
    // destination to measure a path to.
    Vertex3 zero(0, 0, 0);
    Tactics().SetNextRoomVertex(npc, 2, zero);
    EXPECT_EQ(zero, chain.forward[0]->GetPosition());
    EXPECT_EQ(npc.m_lNextRoom, 1);
    ExpectInvariants("only exit");
}

// From the outside the router first looks for the exit into room 1; the outside here is room 1
// itself, which has no exit into room 1, so the nearest exit towards the room is taken.
TEST_F(TacticsPickersTest, FromTheOutsideWithoutAnExitIntoRoomOneTheNearestExitIsTaken) {
    NavNet::Chain chain = Net().RoomChain(1, 3);
    Control().m_lOutsideRoom.store(1);
    NPCPlayer& npc = AddNPC(1, 50, 1, chain.nodes[0][0]->GetPosition());
    // A real node in room 3 goes in as the destination and is replaced by the exit to walk to
    // first.
    Vertex3 point = chain.nodes[2][1]->GetPosition();
    Tactics().SetNextRoomVertex(npc, 3, point);
    EXPECT_TRUE(Trace().Contains("optimization from"));
    EXPECT_EQ(point, chain.forward[0]->GetPosition());
    EXPECT_EQ(npc.m_lNextRoom, 1);
    ExpectInvariants("outside");
}
