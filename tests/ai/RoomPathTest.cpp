// RoomPath over rooms joined by portals: chains of exits, the cost limit, and the nested Astar
// at the destination, which must leave the room search's records as they were.
#include <gtest/gtest.h>

#include "ai/frame/NPCMap.h"
#include "ai/frame/RoomPath.h"
#include "tests/ai/AITestSupport.h"
#include "tests/ai/NavFixtures.h"

namespace {

class RoomPathTest : public ::testing::Test {
protected:
    RoomPath& Search() { return bound.ai->GetRoomPath(ZelAI::kGameSlot); }

    NPCPlayer* AddNPC(int32_t room) {
        return &NpcBuilder::Blank(1).Team(50).Room(room).AddTo(bound.ai->GetNPCMap());
    }

    BoundAI bound;
    ScopedTrace trace;
    NavNet net{bound.host};
};

}  // namespace

TEST_F(RoomPathTest, ChainOfExitsToTheDestinationRoom) {
    NavNet::Chain chain = net.RoomChain(1, 4);
    int32_t steps = 0;
    int32_t cost = 0;
    auto path = Search().FindPath(nullptr, chain.forward[0], 4, steps, cost, 0, nullptr);
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(steps, 2);
    EXPECT_EQ(cost, 196);
    EXPECT_EQ(*path, (PortalNodeList{chain.forward[1], chain.forward[2]}));
    EXPECT_TRUE(net.AllAtRest());
    EXPECT_TRUE(trace->Contains("RoomPath:: found path of 2 steps costing 196"));

    // The start already leads into the destination: itself, cost 1.
    path = Search().FindPath(nullptr, chain.forward[0], 2, steps, cost, 0, nullptr);
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(*path, PortalNodeList{chain.forward[0]});
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(cost, 1);

    EXPECT_EQ(Search().FindPath(nullptr, chain.forward[0], 9, steps, cost, 0, nullptr), nullptr);
    EXPECT_EQ(steps, 0);
    EXPECT_EQ(cost, 0);
    EXPECT_TRUE(net.AllAtRest());
}

TEST_F(RoomPathTest, CostLimitGivesUpAtTheFirstDearStep) {
    NavNet::Chain chain = net.RoomChain(1, 4);
    int32_t steps = 0;
    int32_t cost = 0;
    EXPECT_EQ(Search().FindPath(nullptr, chain.forward[0], 4, steps, cost, 150, nullptr), nullptr);
    EXPECT_TRUE(trace->Contains("RoomPath:: too costly path"));
    EXPECT_NE(Search().FindPath(nullptr, chain.forward[0], 4, steps, cost, 196, nullptr), nullptr);
    EXPECT_EQ(Search().FindPath(nullptr, chain.forward[0], 3, steps, cost, 97, nullptr), nullptr);
    EXPECT_TRUE(net.AllAtRest());
}

TEST_F(RoomPathTest, DestinationNodeMustBeReachableBeyondThePortal) {
    NavNet::Chain chain = net.RoomChain(1, 3);
    NPCPlayer* npc = AddNPC(1);
    NavNode* inside = chain.nodes[2].back();
    NavNode* island = net.AddNode(3, {260, 40, 0});
    int32_t steps = 0;
    int32_t cost = 0;
    auto path = Search().FindPath(npc, chain.forward[0], 3, steps, cost, 0, inside);
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(*path, PortalNodeList{chain.forward[1]});
    EXPECT_EQ(cost, 98 + 50);
    EXPECT_EQ(Search().FindPath(npc, chain.forward[0], 3, steps, cost, 0, island), nullptr);
    // Without an NPC the destination node is not tested.
    EXPECT_NE(Search().FindPath(nullptr, chain.forward[0], 3, steps, cost, 0, island), nullptr);
    EXPECT_TRUE(net.AllAtRest());
}

TEST_F(RoomPathTest, NestedSearchLeavesTheRoomSearchRecordsIntact) {
    // Room 1: start s. Room 2: s2 (twin of s), u and v, both leading to room 3. Room 3: the twins
    // u3 and v3, and w towards room 4. From beyond v the destination d is reached only through
    // v3, which the room search already holds on OPEN (queued from u3) when it tests v.
    PortalNavNode* s = net.AddPortal(1, {0, 0, 0});
    net.Link(s, net.AddNode(1, {-10, 0, 0}));
    PortalNavNode* s2 = net.AddPortal(2, {0, 1, 0});
    PortalNavNode* u = net.AddPortal(2, {10, 1, 0});
    PortalNavNode* v = net.AddPortal(2, {20, 1, 0});
    net.Link(s2, net.AddNode(2, {0, 5, 0}));
    net.Link(u, net.AddNode(2, {10, 5, 0}));
    net.Link(v, net.AddNode(2, {20, 5, 0}));
    net.CrossLink(s2, u, 10.0f);
    net.CrossLink(s2, v, 20.0f);
    PortalNavNode* u3 = net.AddPortal(3, {500, 0, 0});
    PortalNavNode* v3 = net.AddPortal(3, {0, 100, 0});
    PortalNavNode* w = net.AddPortal(3, {900, 0, 0});
    NavNode* d = net.AddNode(3, {-5, 100, 0});
    net.Link(v3, d);
    net.Link(v3, net.AddNode(3, {200, 100, 0}));  // last made, so first: the node beyond v
    net.Link(u3, net.AddNode(3, {510, 0, 0}));
    net.Link(w, net.AddNode(3, {910, 0, 0}));
    net.CrossLink(u3, w, 100.0f);
    net.CrossLink(u3, v3, 100.0f);
    PortalNavNode* w4 = net.AddPortal(4, {901, 0, 0});
    net.Link(w4, net.AddNode(4, {950, 0, 0}));
    NavNet::Pair(s, s2);
    NavNet::Pair(u, u3);
    NavNet::Pair(v, v3);
    NavNet::Pair(w, w4);

    NPCPlayer* npc = AddNPC(1);
    int32_t steps = 0;
    int32_t cost = 0;
    auto path = Search().FindPath(npc, s, 3, steps, cost, 0, d);
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(*path, PortalNodeList{v});
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(cost, 20 + 205);
    EXPECT_TRUE(net.AllAtRest());
}
