// Walking lengths over nav nodes, and the scratch records the search leaves behind.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "nav/PathSearch.h"

namespace {

// Owns a set of nodes (their links go with them).
struct Graph {
    // A slot may be null: a test deletes a node by resetting its slot, which keeps the other
    // indices as they were.
    std::vector<std::unique_ptr<NavNode>> nodes;

    NavNode* Node(const Vertex3& at) {
        nodes.push_back(std::make_unique<NavNode>(at, 4.0f, 7.0f));
        return nodes.back().get();
    }
    PortalNavNode* Portal(const Vertex3& at) {
        auto* node = new PortalNavNode(at, 4.0f, 7.0f, nullptr, 1);
        nodes.emplace_back(node);
        return node;
    }
    // A length of 0 makes the link count as the straight distance between its nodes, as the sums
    // below show: two links of 10 units give 20. Any other length counts as given, even one
    // shorter than that distance. Links made here can be walked both ways.
    static void Link(NavNode* a, NavNode* b, float length = 0.0f) {
        new NavLink(a, b, 4.0f, 7.0f, false, length);
    }
    bool AllAtRest() const {
        for (const auto& node : nodes) {
            if (node && !node->GetScratch(PathSearch::kSlot).IsAtRest())
                return false;
        }
        return true;
    }
};

}  // namespace

TEST(PathSearch, FromANodeToItselfIsZero) {
    PathSearch search;
    Graph g;
    NavNode* a = g.Node({0, 0, 0});
    Graph::Link(a, g.Node({10, 0, 0}));
    EXPECT_EQ(search.FindLength(a, a), 0.0f);
    EXPECT_TRUE(g.AllAtRest());
}

TEST(PathSearch, TheShorterOfTwoRoutesWinsWhateverTheLinkOrder) {
    PathSearch search;
    for (bool longFirst : {true, false}) {
        Graph g;
        // The middle nodes mirror each other, so their positions favour neither route and only the
        // link lengths decide: 5 + 5 = 10 against 6 + 6 = 12. By position both routes would be
        // about 11.66 long.
        NavNode* start = g.Node({0, 0, 0});
        NavNode* shortWay = g.Node({5, 3, 0});
        NavNode* longWay = g.Node({5, -3, 0});
        NavNode* goal = g.Node({10, 0, 0});
        auto linkLong = [&] {
            Graph::Link(start, longWay, 6.0f);
            Graph::Link(longWay, goal, 6.0f);
        };
        auto linkShort = [&] {
            Graph::Link(start, shortWay, 5.0f);
            Graph::Link(shortWay, goal, 5.0f);
        };
        if (longFirst) {
            linkLong();
            linkShort();
        } else {
            linkShort();
            linkLong();
        }
        EXPECT_FLOAT_EQ(search.FindLength(start, goal), 10.0f) << longFirst;
        EXPECT_FLOAT_EQ(search.FindLength(goal, start), 10.0f) << longFirst;
        EXPECT_TRUE(g.AllAtRest());
    }
}

TEST(PathSearch, ANodeReachedCheaplyLaterIsReopened) {
    PathSearch search;
    // m is expanded first through its costly direct link; the detour through d, whose position
    // promises little, reaches m cheaper afterwards and takes it out of the closed list.
    Graph g;
    NavNode* s = g.Node({0, 0, 0});
    NavNode* m = g.Node({10, 0, 0});
    NavNode* d = g.Node({0, -25, 0});
    NavNode* goal = g.Node({30, 0, 0});
    // With the straight distance to the goal as estimate, m stands at 20 + 20 = 40 and d at 1 +
    // 39.05 = 40.05, so m goes first and offers the goal at 41. Then d brings m down to 1 + 10.1 =
    // 11.1, and the goal to 11.1 + 21 = 32.1. A search that left m closed would answer 41.
    Graph::Link(s, m, 20.0f);
    Graph::Link(s, d, 1.0f);
    Graph::Link(d, m, 10.1f);
    Graph::Link(m, goal, 21.0f);
    EXPECT_FLOAT_EQ(search.FindLength(s, goal), 32.1f);
    EXPECT_TRUE(g.AllAtRest());
}

TEST(PathSearch, UnreachableGoalsGiveNoPathAndLeaveRecordsAtRest) {
    PathSearch search;
    Graph g;
    NavNode* a = g.Node({0, 0, 0});
    NavNode* b = g.Node({10, 0, 0});
    Graph::Link(a, b);
    Graph::Link(b, g.Node({20, 0, 0}));
    NavNode* island = g.Node({50, 0, 0});
    Graph::Link(island, g.Node({60, 0, 0}));
    EXPECT_EQ(search.FindLength(a, island), PathSearch::kNoPath);
    EXPECT_TRUE(g.AllAtRest());

    // Long links are not followed.
    PortalNavNode* p = g.Portal({0, 10, 0});
    PortalNavNode* q = g.Portal({0, 20, 0});
    // p is within reach through this ordinary link, so only the long link from p to q can be the
    // reason that q has no path.
    Graph::Link(a, p);
    new NavLink(p, q, 8.0f, 7.0f, true, 10.0f);
    EXPECT_EQ(search.FindLength(a, q), PathSearch::kNoPath);
    EXPECT_TRUE(g.AllAtRest());
}

// One search object is used throughout while the graph changes under it, so an answer kept from an
// earlier call would fail the next check.
TEST(PathSearch, LinksCutAddedOrDeletedWithTheirNodesBetweenSearchesCount) {
    PathSearch search;
    Graph g;
    NavNode* a = g.Node({0, 0, 0});
    NavNode* b = g.Node({10, 0, 0});
    NavNode* c = g.Node({20, 0, 0});
    NavNode* d = g.Node({10, 10, 0});
    Graph::Link(a, b);
    auto* bc = new NavLink(b, c, 4.0f, 7.0f, false, 0.0f);
    Graph::Link(a, d);
    Graph::Link(d, c);
    EXPECT_FLOAT_EQ(search.FindLength(a, c), 20.0f);
    // Taken out of both nodes before it is deleted, so neither is left with a pointer to it.
    bc->Unlink();
    delete bc;
    const float roundD = 20.0f * std::sqrt(2.0f);
    EXPECT_FLOAT_EQ(search.FindLength(a, c), roundD);
    // The new link counts as 1 in place of the 10 units between b and c: 10 + 1 = 11.
    Graph::Link(b, c, 1.0f);
    EXPECT_FLOAT_EQ(search.FindLength(a, c), 11.0f);
    // Slot 1 is b, the second node made. The pointer b dangles from here on, and the way round d
    // is the only one left.
    g.nodes[1].reset();  // b and its links
    EXPECT_FLOAT_EQ(search.FindLength(a, c), roundD);
    EXPECT_FLOAT_EQ(search.FindLength(c, a), roundD);
    // Made from c to a but searched from a to c; 15 beats the 28.28 of the way round d.
    Graph::Link(c, a, 15.0f);
    EXPECT_FLOAT_EQ(search.FindLength(a, c), 15.0f);
    EXPECT_TRUE(g.AllAtRest());
}
