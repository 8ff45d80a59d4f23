// Astar on the fixture nets: paths and costs, cut links, occupancy, visibility, the stop flag
// and the CLOSED limit; every search leaves the scratch records at rest.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "ai/frame/Astar.h"
#include "ai/frame/NPCMap.h"
#include "tests/ai/AITestSupport.h"
#include "tests/ai/NavFixtures.h"

namespace {

// Runs path searches over small hand-built nets and compares the path, step count and cost with
// values worked out by hand. BoundAI supplies an AI without its thread, NavNet places nodes and
// links in that AI's fake host, and FindPath searches between two of the nodes. Options such as
// m_bOccupied and m_iVisibility are set on the search object before the call. After a search the
// tests check that the net's scratch records are at rest, because the next search works on the
// same nodes.
class AstarTest : public ::testing::Test {
protected:
    // Returns the same object on each call, so an option set through it applies to the following
    // FindPath.
    Astar& Search() { return bound.ai->GetAstar(ZelAI::kGameSlot); }

    // The record lives in the AI's map, and a test may change it through the returned pointer. The
    // default room is 1, the number the nets are built with.
    NPCPlayer* AddNPC(int32_t id, uint8_t team, const Vertex3& loc, int32_t room = 1) {
        return &NpcBuilder(id).Team(team).Room(room).At(loc).AddTo(bound.ai->GetNPCMap());
    }

    BoundAI bound;
    ScopedTrace trace;
    // Declared after bound, whose host it uses, and so destroyed before it.
    NavNet net{bound.host};
};

// The array carries no length of its own, so steps must be the count FindPath wrote for this very
// path.
std::vector<Vertex3> Positions(const std::unique_ptr<Vertex3[]>& path, int32_t steps) {
    return std::vector<Vertex3>(path.get(), path.get() + steps);
}

}  // namespace

TEST_F(AstarTest, FindsTheShortestPathWithoutTheStart) {
    auto line = net.Line(1, 5, 10.0f);
    int32_t steps = -1;
    int32_t cost = -1;
    auto path = Search().FindPath(nullptr, line[0], line[4], steps, cost);
    ASSERT_NE(path, nullptr);
    // Five nodes in a row make four links of 10. The start is left out of the path and the goal is
    // its last entry.
    EXPECT_EQ(steps, 4);
    EXPECT_EQ(cost, 40);
    EXPECT_EQ(Positions(path, steps),
              (std::vector<Vertex3>{{10, 0, 0}, {20, 0, 0}, {30, 0, 0}, {40, 0, 0}}));
    EXPECT_TRUE(net.AllAtRest());
    EXPECT_TRUE(trace->Contains("Astar:: found path of 4 steps cost is 40"));

    path = Search().FindPath(nullptr, line[2], line[3], steps, cost);
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(cost, 10);
    EXPECT_EQ(path[0], Vertex3(30, 0, 0));

    // Start and goal being the same node counts as no path, with both outputs set to 0.
    path = Search().FindPath(nullptr, line[2], line[2], steps, cost);
    EXPECT_EQ(path, nullptr);
    EXPECT_EQ(steps, 0);
    EXPECT_EQ(cost, 0);

    // A missing start returns before the outputs are written, so the 7s survive, unlike the zeros
    // of a search that fails.
    steps = cost = 7;
    EXPECT_EQ(Search().FindPath(nullptr, nullptr, line[2], steps, cost), nullptr);
    EXPECT_EQ(steps, 7);
    EXPECT_EQ(cost, 7);
    EXPECT_TRUE(net.AllAtRest());
}

TEST_F(AstarTest, CutLinksAreNeverWalked) {
    // A square a-b-d and a-c-d; the short side a-b is cut.
    const auto [a, b, c, d, ab] = net.Square(1, {0, 0, 0}, {10, 0, 0}, {0, 20, 0}, {10, 20, 0});
    // A cost of 0 marks the link as cut; it does not make it free to walk.
    ab->SetCost(0.0f);
    int32_t steps = 0;
    int32_t cost = 0;
    auto path = Search().FindPath(nullptr, a, b, steps, cost);
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(Positions(path, steps), (std::vector<Vertex3>{{0, 20, 0}, {10, 20, 0}, {10, 0, 0}}));
    // The way round by c and d costs 20 + 10 + 20, against 10 for the cut side.
    EXPECT_EQ(cost, 50);
    EXPECT_TRUE(net.AllAtRest());
}

TEST_F(AstarTest, OccupiedNodesAreAvoidedOnlyWhenAsked) {
    // Two routes from a to d: through b (short) or c (long); another NPC stands on b.
    const auto [a, b, c, d, ab] = net.Square(1, {0, 0, 0}, {10, 0, 0}, {10, 30, 0}, {20, 0, 0});
    NPCPlayer* walker = AddNPC(1, 50, {0, 0, 0});
    AddNPC(2, 50, {10, 0, 0});
    int32_t steps = 0;
    int32_t cost = 0;

    // The option holds for one search: FindPath sets it back to 0, and the next call goes through
    // b again.
    Search().m_bOccupied = 1;
    auto path = Search().FindPath(walker, a, d, steps, cost);
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(path[0], Vertex3(10, 30, 0));
    EXPECT_EQ(Search().m_bOccupied, 0);

    path = Search().FindPath(walker, a, d, steps, cost);
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(path[0], Vertex3(10, 0, 0));

    // The goal itself may be occupied.
    Search().m_bOccupied = 1;
    path = Search().FindPath(walker, a, b, steps, cost);
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(steps, 1);
    EXPECT_TRUE(net.AllAtRest());
}

TEST_F(AstarTest, VisibleNodesCostDoubleOrAreRefused) {
    const auto [a, b, c, d, ab] = net.Square(1, {0, 0, 0}, {10, 0, 0}, {10, 5, 0}, {20, 0, 0});
    NPCPlayer* walker = AddNPC(1, 50, {0, 0, 0});
    AddNPC(2, 100, {50, 0, 0});
    int navDepthSeen = 0;
    // The enemy, NPC 2, sees the walker only at b's exact position. The callback also notes the
    // nav lock depth, to show that the search asks while holding that lock.
    bound.host.SetVisibility(
        [&](int32_t viewer, int32_t target, const Vertex3& p, int32_t, uint32_t flags) {
            navDepthSeen = std::max(navDepthSeen, bound.host.NavLockDepth());
            return viewer == 2 && target == 1 && flags == 0 && p == Vertex3(10, 0, 0);
        });
    int32_t steps = 0;
    int32_t cost = 0;
    // Through b the path costs 10 + 10 = 20, through c about 11.2 twice, reported as 22. Doubling
    // only the step to b already makes 30, so c wins.
    const struct {
        int mode;
        Vertex3 first;
        int32_t cost;
    } cases[] = {
        {Astar::kIgnoreVisibility, {10, 0, 0}, 20},
        {Astar::kVisibleCostsDouble, {10, 5, 0}, 22},
        {Astar::kRefuseVisible, {10, 5, 0}, 22},
    };
    for (const auto& row : cases) {
        Search().m_iVisibility = row.mode;
        auto path = Search().FindPath(walker, a, d, steps, cost);
        ASSERT_NE(path, nullptr) << row.mode;
        EXPECT_EQ(path[0], row.first) << row.mode;
        EXPECT_EQ(cost, row.cost) << row.mode;
    }
    EXPECT_GT(navDepthSeen, 0);
    // The goal is never refused for being visible.
    Search().m_iVisibility = Astar::kRefuseVisible;
    EXPECT_NE(Search().FindPath(walker, a, b, steps, cost), nullptr);
    Search().m_iVisibility = Astar::kIgnoreVisibility;
    EXPECT_TRUE(net.AllAtRest());
}

TEST_F(AstarTest, CanBeSeenAsksOnlyFitEnemiesInTheRoom) {
    NPCPlayer* walker = AddNPC(1, 50, {0, 0, 0});
    NPCPlayer* mate = AddNPC(2, 50, {1, 0, 0});
    NPCPlayer* hurt = AddNPC(3, 100, {2, 0, 0});
    // A health of 31 is already too low for this enemy to be asked.
    hurt->m_ucHealth = 31;
    NPCPlayer* captive = AddNPC(4, 100, {3, 0, 0});
    captive->m_dwState |= NPC_CAPTURED_STATE;
    NPCPlayer* object = AddNPC(5, 100, {4, 0, 0});
    object->m_ucClassID = 20;
    AddNPC(6, 100, {5, 0, 0}, 2);
    std::vector<int32_t> asked;
    bound.host.SetVisibility([&](int32_t viewer, int32_t, const Vertex3&, int32_t, uint32_t) {
        asked.push_back(viewer);
        return true;
    });
    // The callback would answer yes to anyone, so false here means that nobody was asked: one is a
    // teammate, the others are hurt, captured, of class 20 or in another room.
    EXPECT_FALSE(Search().CanBeSeen(walker, {0, 0, 0}));
    EXPECT_TRUE(asked.empty());
    AddNPC(7, 100, {6, 0, 0});
    EXPECT_TRUE(Search().CanBeSeen(walker, {0, 0, 0}));
    EXPECT_EQ(asked, std::vector<int32_t>{7});
    EXPECT_FALSE(Search().CanBeSeen(nullptr, {0, 0, 0}));
    (void)mate;
}

TEST_F(AstarTest, StopFlagEndsTheSearch) {
    auto line = net.Line(1, 20, 1.0f);
    // The stop is requested before the search starts, which makes the outcome independent of
    // timing.
    bound.ai->RequestStop();
    int32_t steps = 0;
    int32_t cost = 0;
    EXPECT_EQ(Search().FindPath(nullptr, line[0], line[19], steps, cost), nullptr);
    EXPECT_TRUE(trace->Contains("Astar:: Game Over"));
    EXPECT_TRUE(net.AllAtRest());
}

TEST_F(AstarTest, ClosedLimitGivesUpOnLongSearches) {
    // Each node of a line closes itself and once more its predecessor: about 2 entries a node.
    auto line = net.Line(1, 1000, 1.0f);
    int32_t steps = 0;
    int32_t cost = 0;
    // At about two entries a node, 600 nodes need some 1200, below the limit. The 999 of the next
    // search would need about 2000, and it gives up at 1501.
    EXPECT_NE(Search().FindPath(nullptr, line[0], line[600], steps, cost), nullptr);
    EXPECT_EQ(steps, 600);
    EXPECT_EQ(Search().FindPath(nullptr, line[0], line[999], steps, cost), nullptr);
    EXPECT_EQ(steps, 0);
    EXPECT_TRUE(trace->Contains("Astar::m_lClosed.size()=1501"));
    EXPECT_TRUE(net.AllAtRest());
}

TEST_F(AstarTest, NodesAtTheNoPositionValueEndTheSearch) {
    NavNode* a = net.AddNode(1, {0, 0, 0});
    // This node is the only way from a to b, so a path would have to pass through it.
    NavNode* far = net.AddNode(1, {kNoCoord, 0, 0});
    NavNode* b = net.AddNode(1, {0, 50, 0});
    net.Link(a, far);
    net.Link(far, b);
    int32_t steps = 0;
    int32_t cost = 0;
    EXPECT_EQ(Search().FindPath(nullptr, a, b, steps, cost), nullptr);
    EXPECT_TRUE(net.AllAtRest());
}

TEST_F(AstarTest, GridPathAroundAWall) {
    // 20 x 20 grid, wall at x = 10 except the top row.
    auto grid = net.Grid(1, 20, 20, 1.0f, false, [](int x, int y) { return x == 10 && y < 19; });
    int32_t steps = 0;
    int32_t cost = 0;
    auto path = Search().FindPath(nullptr, grid[0], grid[19], steps, cost);
    ASSERT_NE(path, nullptr);
    // The only gap is in row 19: 19 up, 19 across and 19 down make 57 steps of cost 1.
    EXPECT_EQ(cost, 19 + 2 * 19);
    EXPECT_EQ(steps, cost);
    EXPECT_EQ(path[steps - 1], Vertex3(19, 0, 0));
    EXPECT_TRUE(net.AllAtRest());
}

TEST_F(AstarTest, BothSlotsSearchWhileLinksAreCut) {
    auto grid = net.Grid(1, 12, 12, 1.0f);
    std::atomic<int> found{0};
    auto searcher = [&](int slot) {
        Astar& astar = bound.ai->GetAstar(slot);
        for (int i = 0; i < 40; ++i) {
            int32_t steps = 0;
            int32_t cost = 0;
            if (astar.FindPath(nullptr, grid[0], grid[143], steps, cost)) {
                ++found;
            }
        }
    };
    // Each slot has its own Astar and is used by one thread only; the nodes are shared.
    std::thread other(searcher, ZelAI::kAISlot);
    std::thread cutter([&] {
        for (int i = 0; i < 40; ++i) {
            // Rows 0 to 10 are cut between x 5 and 6, but never row 11. A way to the far corner
            // remains, so all 2 * 40 searches must succeed.
            const float y = static_cast<float>(i % 11);
            bound.ai->CutNavLink({5, y, 0}, {6, y, 0}, 1, 0.5f, 0.5f);
        }
    });
    searcher(ZelAI::kGameSlot);
    other.join();
    cutter.join();
    EXPECT_EQ(found.load(), 80);
    EXPECT_TRUE(net.AllAtRest());
}

TEST_F(AstarTest, ParentCycleFromDoubledCostsGivesNoPath) {
    // With visibility mode 1 a node's cost can rise when it is reached again; here N's parent
    // becomes M while M's parent is N. The walk of the goal's parent chain must end all the same.
    NavNode* a = net.AddNode(1, {0, 0, 0});
    // Set slightly off a, so that the visibility test, which compares positions exactly, matches n
    // alone.
    NavNode* n = net.AddNode(1, {0, 0, 0.001f});
    // Cheap to reach but 150 away from g, while n is 100 away, so n is expanded first and becomes
    // m's parent.
    NavNode* k = net.AddNode(1, {-50, 0, 0});
    NavNode* m = net.AddNode(1, {-60, 0, 0});
    NavNode* g = net.AddNode(1, {100, 0, 0});
    net.Link(a, n, 1.0f);
    net.Link(a, k, 0.2f);
    net.Link(n, m, 0.1f);
    // From a, n costs 1, doubled to 2, and m gets 2.1. Then k offers n at 0.2 + 1 = 1.2, which
    // beats 2 but is stored doubled as 2.4. Now m's offer of 2.1 + 0.1 = 2.2 wins, and n and m are
    // each other's parent.
    net.Link(k, n, 1.0f);
    net.Link(m, g, 1000.0f);
    NPCPlayer* walker = AddNPC(1, 50, {0, 0, 0});
    // Someone of another team must be in the room to be asked; where it stands does not matter to
    // this callback.
    AddNPC(2, 100, {500, 500, 0});
    const Vertex3 visible = n->GetPosition();
    bound.host.SetVisibility(
        [&](int32_t, int32_t, const Vertex3& p, int32_t, uint32_t) { return p == visible; });
    Search().m_iVisibility = Astar::kVisibleCostsDouble;
    int32_t steps = -1;
    int32_t cost = -1;
    EXPECT_EQ(Search().FindPath(walker, a, g, steps, cost), nullptr);
    // The outputs started at -1, so the zeros show that the failed search wrote them.
    EXPECT_EQ(steps, 0);
    EXPECT_EQ(cost, 0);
    Search().m_iVisibility = Astar::kIgnoreVisibility;
    EXPECT_TRUE(net.AllAtRest());
}
