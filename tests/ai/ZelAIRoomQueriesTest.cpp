// ZelAI's room and portal queries over the fixture nets.
#include <gtest/gtest.h>

#include "ai/frame/ControlAI.h"
#include "core/BBox.h"
#include "tests/ai/AITestSupport.h"
#include "tests/ai/NavFixtures.h"

namespace {

class RoomQueriesTest : public ::testing::Test {
protected:
    ZelAI& AI() { return *bound.ai; }
    NPCPlayer* NPC(int32_t id, uint8_t team, int32_t room, const Vertex3& loc) {
        return &NpcBuilder(id).Team(team).Room(room).At(loc).AddTo(AI().GetNPCMap());
    }

    // Declared before net, which is built from bound.host. Members are made in this order and
    // destroyed in reverse, so the net is gone before the host it uses.
    BoundAI bound;
    ScopedTrace trace;
    NavNet net{bound.host};
};

}  // namespace

TEST(ZelAIRotateOffset, TurnsOffsetsIntoTheHeadingsFrame) {
    // With a heading along x the offset makes a quarter turn: x goes to y and y to minus x, while
    // z stays as it is. A zero heading has no direction and gives the zero vector, not the
    // unchanged offset.
    const struct {
        Vertex3 heading;
        Vertex3 offset;
        Vertex3 expected;
    } cases[] = {
        {{1, 0, 0}, {0, 10, 0}, {-10, 0, 0}},
        {{1, 0, 0}, {10, 0, 0}, {0, 10, 0}},
        {{5, 0, 0}, {0, 0, 3}, {0, 0, 3}},
        {{0, 0, 0}, {4, 5, 6}, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        const Vertex3 r = ZelAI::RotateOffset(c.heading, c.offset);
        EXPECT_TRUE(r.IsEqual(c.expected)) << r << " for " << c.offset;
    }
}

TEST_F(RoomQueriesTest, NodeNearPrefersAnExactNodeThenPlainThenPortalNodes) {
    NavNode* exact = net.AddNode(1, {10, 0, 0});
    NavNode* plain = net.AddNode(1, {10.4f, 0, 0});
    PortalNavNode* portal = net.AddPortal(1, {9.7f, 0, 0});
    EXPECT_EQ(AI().GetNodeNear({10, 0, 0}, 1, 2, 2), exact);
    EXPECT_EQ(AI().GetNodeNear({10.3f, 0, 0}, 1, 2, 2), exact);  // first of equals
    // From 11.1 the exact node is 1.1 away and the plain one 0.7. From 8.9 on the next line the
    // portal is 0.8 away and the exact node again 1.1.
    EXPECT_EQ(AI().GetNodeNear({11.1f, 0, 0}, 1, 2, 2), plain);
    EXPECT_EQ(AI().GetNodeNear({8.9f, 0, 0}, 1, 2, 2), portal);
    EXPECT_EQ(AI().GetNodeNear({50, 0, 0}, 1, 2, 2), nullptr);
    EXPECT_EQ(AI().GetNodeNear({10, 0, 0}, 7, 2, 2), nullptr);
    // After a stop request the very query that found the exact node above gives null, so this step
    // has to come last.
    AI().RequestStop();
    EXPECT_EQ(AI().GetNodeNear({10, 0, 0}, 1, 2, 2), nullptr);
}

TEST_F(RoomQueriesTest, NearestNodeSkipsDeadEndsUnlessExact) {
    auto line = net.Line(1, 3, 10.0f);  // the ends have one link each
    // The end node at 0 is only 1 away and the middle node 9, yet the middle one wins, because the
    // end has a single link.
    EXPECT_EQ(AI().GetNearestNode({1, 0, 0}, 1), line[1]);
    EXPECT_EQ(AI().GetNearestNode({0, 0, 0}, 1), line[0]);
    EXPECT_EQ(ZelAI::CountLinks(line[1]), 2);
    EXPECT_EQ(ZelAI::CountLinks(nullptr), 0);
}

TEST_F(RoomQueriesTest, FreeNodeInBoxFallsBackToTheLastOccupiedNode) {
    net.Line(1, 4, 10.0f);
    // The line's nodes stand at 0, 10, 20 and 30, and the box from 5 to 25 holds the middle two.
    // The first free one is 10; once both are occupied the answer is the last of them, 20.
    const BBox box({5, -1, -1}, {25, 1, 1});
    Vertex3 point = kNoPosition;
    EXPECT_TRUE(AI().GetFreeNodeInBox(box, 1, point));
    EXPECT_EQ(point, Vertex3(10, 0, 0));

    NPC(1, 50, 1, {10, 0, 0});
    NPC(2, 50, 1, {20, 0, 0});
    point = kNoPosition;
    EXPECT_TRUE(AI().GetFreeNodeInBox(box, 1, point));
    EXPECT_EQ(point, Vertex3(20, 0, 0));

    point = kNoPosition;
    EXPECT_FALSE(AI().GetFreeNodeInBox(BBox({100, 0, 0}, {110, 1, 1}), 1, point));
    EXPECT_EQ(point, kNoPosition);
}

TEST_F(RoomQueriesTest, CutNavLinkCutsOnlyALinkBetweenTheTwoNodes) {
    auto line = net.Line(1, 3, 10.0f);
    NavLink* first = line[0]->GetFirstLink();
    NavLink* second = line[2]->GetFirstLink();
    // The nodes at 0 and 20 each have a link to the middle node but none to each other, so both
    // costs stay. A cut link shows as cost 0.
    AI().CutNavLink({0, 0, 0}, {20, 0, 0}, 1, 1, 1);
    EXPECT_NE(first->GetCost(), 0.0f);
    EXPECT_NE(second->GetCost(), 0.0f);
    AI().CutNavLink({0, 0, 0}, {10, 0, 0}, 1, 1, 1);
    EXPECT_EQ(first->GetCost(), 0.0f);
    EXPECT_NE(second->GetCost(), 0.0f);
}

TEST_F(RoomQueriesTest, AdjacentRoomsShareAnOpening) {
    net.RoomChain(1, 3);
    EXPECT_TRUE(AI().IsAdjacentRoom(1, 2));
    EXPECT_TRUE(AI().IsAdjacentRoom(2, 1));
    EXPECT_FALSE(AI().IsAdjacentRoom(1, 3));
}

TEST_F(RoomQueriesTest, PortalChoicesFollowTheWalkableNet) {
    NavNet::Chain chain = net.RoomChain(1, 3);
    // The NPC stands on room 2's last plain node (175), 24 from the exit to room 3 and 74 from
    // the exit to room 1.
    NPCPlayer* npc = NPC(1, 50, 2, chain.nodes[1][2]->GetPosition());

    EXPECT_EQ(AI().GetOnlyPortalNode(*npc, 3), chain.forward[1]);
    EXPECT_EQ(AI().GetNearestExitNode(*npc, 1), chain.back[1]);
    EXPECT_EQ(AI().GetAdjacentPortalRoom(*npc, {1000, 0, 0}), 3);
    // The target now lies on room 1's side, but the answer is still room 3: its exit is 24 away
    // and the other 74, so nearness to the NPC decides, not the direction of the target.
    EXPECT_EQ(AI().GetAdjacentPortalRoom(*npc, {-1000, 0, 0}), 3);
    // Only openings nearer to the NPC than the target count.
    EXPECT_EQ(AI().GetAdjacentPortalRoom(*npc, {160, 0, 0}), 0);

    // A second reachable opening into room 3 makes the portal no longer the only one.
    PortalNavNode* extra = net.AddPortal(2, {150, 20, 0});
    PortalNavNode* extraTwin = net.AddPortal(3, {150, 21, 0});
    net.Link(extra, chain.nodes[1][1]);
    net.Link(extraTwin, chain.nodes[2][0]);
    NavNet::Pair(extra, extraTwin);
    EXPECT_EQ(AI().GetOnlyPortalNode(*npc, 3), nullptr);

    // Starts at -1 so that a positive value proves the call wrote it. The way from room 1 to room
    // 3 leaves by room 1's opening into room 2, the first leg of the route.
    int32_t cost = -1;
    PortalNavNode* exit =
        AI().GetNearestPortalNode(*npc, chain.nodes[0][0]->GetPosition(), 1, 3, cost, nullptr);
    EXPECT_EQ(exit, chain.forward[0]);
    EXPECT_GT(cost, 0);

    npc->m_dwState |= NPC_DEAD_STATE;
    EXPECT_EQ(AI().GetNearestExitNode(*npc, 1), nullptr);
    EXPECT_EQ(AI().GetAdjacentPortalRoom(*npc, {1000, 0, 0}), 0);
    EXPECT_TRUE(net.AllAtRest());
}

TEST_F(RoomQueriesTest, FirstNodeToPortalsNeedsAWayFromEveryPortal) {
    // Room 1: an island node first, then a line that both portals reach.
    NPCPlayer* npc = NPC(1, 50, 1, {0, 0, 0});
    net.AddNode(1, {0, 50, 0});
    auto line = net.Line(1, 3, 10.0f);
    PortalNavNode* a = net.AddPortal(1, {-5, 0, 0});
    PortalNavNode* b = net.AddPortal(1, {25, 0, 0});
    net.Link(a, line[0]);
    net.Link(b, line[2]);
    EXPECT_EQ(AI().GetFirstNodeToPortals(*npc, 1), line[0]);
    // With room 1 marked as the outside room, the query that has just found a node gives null.
    AI().GetControlAI().m_lOutsideRoom.store(1);
    EXPECT_EQ(AI().GetFirstNodeToPortals(*npc, 1), nullptr);
}

TEST_F(RoomQueriesTest, PortalReturnPositionLeadsBackThroughTheTwin) {
    NavNet::Chain chain = net.RoomChain(1, 3);
    // Without a second opening between rooms 2 and 3 the portal's own position is the answer.
    EXPECT_EQ(AI().GetPortalReturnPosition(chain.forward[1], 3), chain.forward[1]->GetPosition());
    // A second opening q3 (room 3) / q2 (room 2), cross-linked with room 3's entry.
    PortalNavNode* q3 = net.AddPortal(3, {210, 20, 0});
    PortalNavNode* q2 = net.AddPortal(2, {190, 20, 0});
    net.Link(q3, chain.nodes[2][0]);
    net.Link(q2, chain.nodes[1][2]);
    NavNet::Pair(q3, q2);
    net.CrossLink(chain.back[2], q3);
    // The way runs from room 3's entry over the cross-link to q3, through its twin q2, to the
    // plain node q2 is linked with, the last one of room 2.
    EXPECT_EQ(AI().GetPortalReturnPosition(chain.forward[1], 3), chain.nodes[1][2]->GetPosition());
    // The second opening does not serve room 4, so the portal's own position comes back again.
    EXPECT_EQ(AI().GetPortalReturnPosition(chain.forward[1], 4), chain.forward[1]->GetPosition());
}
