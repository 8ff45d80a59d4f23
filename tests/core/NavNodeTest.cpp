// Nav-node and link records: chains, the twin rule and clean removal.
#include <gtest/gtest.h>

#include <vector>

#include "core/NavNode.h"
#include "tests/support/NavNeighbourChecks.h"

namespace {

TEST(NavNodeTest, LinksJoinBothChains) {
    NavNode a(Vertex3(0, 0, 0), 4, 7), b(Vertex3(3, 4, 0), 4, 7), c(Vertex3(0, 5, 0), 4, 7);
    auto* ab = new NavLink(&a, &b, 4, 7, false, 0);
    auto* ac = new NavLink(&a, &c, 4, 7, false, 2.5f);
    EXPECT_FLOAT_EQ(ab->GetLength(), 5.0f);  // 0 stands for the distance
    EXPECT_FLOAT_EQ(ac->GetLength(), 2.5f);

    // The newest link heads the chain.
    EXPECT_EQ(a.GetFirstLink(), ac);
    EXPECT_EQ(ac->NextAt(&a), ab);
    EXPECT_EQ(ab->NextAt(&a), nullptr);
    EXPECT_EQ(b.GetFirstLink(), ab);
    EXPECT_EQ(a.CountLinks(), 2);
    EXPECT_EQ(c.CountLinks(), 1);
    EXPECT_EQ(ac->PrevAt(&a), nullptr);
    EXPECT_EQ(ab->PrevAt(&a), ac);

    EXPECT_EQ(ab->OtherEnd(&a), &b);
    EXPECT_EQ(ab->OtherEnd(&b), &a);
    EXPECT_EQ(ab->OtherEnd(nullptr), &a);
    EXPECT_EQ(ab->OtherEnd(&c), nullptr);
    EXPECT_EQ(ab->NextAt(&c), nullptr);

    ab->SetCost(0);
    EXPECT_EQ(ab->GetCost(), 0.0f);
}

TEST(NavNodeTest, DeletingANodeRemovesItsLinksFromItsNeighbours) {
    NavNode a(Vertex3(0, 0, 0), 4, 7), c(Vertex3(0, 5, 0), 4, 7);
    auto* b = new NavNode(Vertex3(3, 4, 0), 4, 7);
    new NavLink(&a, b, 4, 7, false, 0);
    auto* ac = new NavLink(&a, &c, 4, 7, false, 0);
    new NavLink(b, &c, 4, 7, false, 0);
    new NavLink(&a, b, 4, 7, false, 0);  // a second link to the same node
    delete b;
    EXPECT_EQ(a.CountLinks(), 1);
    EXPECT_EQ(a.GetFirstLink(), ac);
    EXPECT_EQ(c.GetFirstLink(), ac);
    EXPECT_EQ(ac->NextAt(&c), nullptr);

    ac->Unlink();
    ac->Unlink();  // a second unlink changes nothing
    EXPECT_EQ(a.GetFirstLink(), nullptr);
    delete ac;
}

TEST(NavNodeTest, PortalNodesAndTheTwinRule) {
    // Room 1: node n1 linked to portal p1. Room 2: portal p2 (twin of p1) with a long link to
    // portal q2, and node n2 linked to p2.
    NavNode n1(Vertex3(0, 0, 0), 4, 7), n2(Vertex3(10, 0, 0), 4, 7);
    PortalNavNode p1(Vertex3(5, 0, 0), 4, 7, nullptr, 1);
    PortalNavNode p2(Vertex3(5, 0, 0), 4, 7, nullptr, 2);
    PortalNavNode q2(Vertex3(10, 8, 0), 4, 7, nullptr, 2);
    EXPECT_TRUE(p1.IsPortal());
    EXPECT_FALSE(n1.IsPortal());
    EXPECT_EQ(p1.GetTwinRoomID(), 0);
    EXPECT_EQ(p1.GetTwinCrossLinks(), nullptr);
    EXPECT_EQ(p1.GetTwinNeighbour(), nullptr);

    p1.SetTwin(&p2);
    p2.SetTwin(&p1);
    new NavLink(&n1, &p1, 4, 7, false, 0);
    new NavLink(&p2, &n2, 4, 7, false, 0);
    auto* cross = new NavLink(&p2, &q2, 8, 7, true, 12);
    EXPECT_TRUE(cross->IsLong());
    EXPECT_EQ(p2.GetCrossLinks(), cross);
    EXPECT_EQ(p2.GetFirstLink()->OtherEnd(&p2), &n2);  // the long link stays off that chain

    EXPECT_EQ(p1.GetRoomID(), 1);
    EXPECT_EQ(p1.GetTwinRoomID(), 2);
    EXPECT_EQ(p1.GetTwinCrossLinks(), cross);
    EXPECT_EQ(p1.GetTwinNeighbour(), &n2);
    // p1 stands for its twin p2 at the far side.
    EXPECT_EQ(cross->OtherEnd(&p1), &q2);
    EXPECT_EQ(cross->NextAt(&p1), nullptr);
    EXPECT_EQ(cross->OtherEnd(&q2), &p2);

    // A long link asked for between plain nodes is made ordinary.
    NavNode x(Vertex3(0, 0, 0), 4, 7), y(Vertex3(1, 0, 0), 4, 7);
    NavLink* plain = new NavLink(&x, &y, 8, 7, true, 0);
    EXPECT_FALSE(plain->IsLong());
    EXPECT_EQ(x.GetFirstLink(), plain);
}

TEST(NavNodeTest, DeletingAPortalNodeUnpairsItsTwinAndDropsItsCrossLinks) {
    auto* p1 = new PortalNavNode(Vertex3(5, 0, 0), 4, 7, nullptr, 1);
    PortalNavNode p2(Vertex3(5, 0, 0), 4, 7, nullptr, 2);
    PortalNavNode q1(Vertex3(0, 8, 0), 4, 7, nullptr, 1);
    NavNode n1(Vertex3(0, 0, 0), 4, 7);
    p1->SetTwin(&p2);
    p2.SetTwin(p1);
    new NavLink(&q1, p1, 8, 7, true, 3);
    new NavLink(&n1, p1, 4, 7, false, 0);
    delete p1;
    EXPECT_EQ(p2.GetTwin(), nullptr);
    EXPECT_EQ(q1.GetCrossLinks(), nullptr);
    EXPECT_EQ(n1.GetFirstLink(), nullptr);
}

// Every way a link joins or leaves a chain keeps the node's neighbour array in step with it:
// new links at the front, removals from the head, the middle and the tail, a second link to the
// same node, a link to the node itself, deleted neighbours, and long links, which stay off it.
TEST(NavNodeTest, NeighbourArraysFollowTheChainsThroughEveryEdit) {
    NavNode a(Vertex3(0, 0, 0), 4, 7), c(Vertex3(0, 5, 0), 4, 7), d(Vertex3(6, 8, 0), 4, 7);
    auto* b = new NavNode(Vertex3(3, 4, 0), 4, 7);
    PortalNavNode p(Vertex3(-5, 0, 0), 4, 7, nullptr, 1), q(Vertex3(-5, 9, 0), 4, 7, nullptr, 1);
    std::vector<const NavNode*> nodes = {&a, b, &c, &d, &p, &q};
    auto check = [&](const char* step) {
        for (const NavNode* node : nodes)
            EXPECT_EQ(navcheck::NeighboursAgainstChain(*node), "") << step;
    };
    auto* ab = new NavLink(&a, b, 4, 7, false, 0);
    auto* ac = new NavLink(&a, &c, 4, 7, false, 2.5f);
    auto* da = new NavLink(&d, &a, 4, 7, false, 0);
    new NavLink(b, &a, 4, 7, false, 7.0f);  // a second link between a and b
    new NavLink(&a, &a, 4, 7, false, 1.0f);
    auto* pa = new NavLink(&p, &a, 4, 7, false, 0);
    new NavLink(&p, &q, 8, 7, true, 9.0f);
    new NavLink(b, &c, 4, 7, false, 0);
    check("built");
    ASSERT_EQ(a.GetNeighbours().size(), 6u);
    EXPECT_EQ(a.GetNeighbours().front().node, &p);
    EXPECT_EQ(a.GetNeighbours()[1].node, &a);
    EXPECT_FLOAT_EQ(a.GetNeighbours().back().length, 5.0f);
    EXPECT_TRUE(p.GetNeighbours().size() == 1 && q.GetNeighbours().empty()) << "long links";

    for (NavLink* link : {ac, ab, pa}) {  // from the middle, the tail, the head
        link->Unlink();
        delete link;
        check("unlinked");
    }
    da->Unlink();
    da->Unlink();
    check("unlinked twice");
    delete da;
    new NavLink(&c, &a, 4, 7, false, 0);
    check("relinked");
    delete b;
    nodes.erase(nodes.begin() + 1);
    check("neighbour deleted");
    EXPECT_EQ(a.GetNeighbours().size(), 2u);
    EXPECT_TRUE(c.GetNeighbours().size() == 1 && c.GetNeighbours()[0].node == &a);
}

TEST(NavNodeTest, ScratchRecordsStartAtRestPerSlot) {
    NavNode node(Vertex3(), 4, 7);
    EXPECT_TRUE(node.GetScratch(0).IsAtRest());
    EXPECT_TRUE(node.GetScratch(1).IsAtRest());
    node.GetScratch(0).m_rCost = 3;
    node.GetScratch(0).m_state = NavNodeScratch::kOpen;
    node.GetScratch(0).m_parent = &node;
    EXPECT_TRUE(node.GetScratch(1).IsAtRest());
    EXPECT_EQ(&node.GetScratch(5), &node.GetScratch(1));
    node.GetScratch(0).Reset();
    EXPECT_TRUE(node.GetScratch(0).IsAtRest());
}

}  // namespace
