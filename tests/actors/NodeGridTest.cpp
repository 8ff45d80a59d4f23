// The nav net's node grid answers every nearest-node look-up as the walk of the node list does:
// the nearest node within reach, the first listed among equally near ones.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "core/NavNode.h"
#include "nav/NavNet.h"
#include "nav/NodeGrid.h"

namespace {

NavNode* WalkNearest(const std::vector<std::unique_ptr<NavNode>>& nodes, const Vertex3& p) {
    NavNode* nearest = nullptr;
    float best = NavNet::kNearestReachSquared;
    for (const auto& node : nodes) {
        const float d2 = (node->GetPosition() - p).LengthSquared();
        if (d2 < best) {
            best = d2;
            nearest = node.get();
        }
    }
    return nearest;
}

TEST(NodeGrid, AnswersAsTheWalkOfTheNodesInOrder) {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> plan(-300.0f, 300.0f);
    std::uniform_real_distribution<float> height(-10.0f, 10.0f);
    std::vector<std::unique_ptr<NavNode>> nodes;
    NodeGrid grid(8.0f);
    const auto add = [&](const Vertex3& at) {
        nodes.push_back(std::make_unique<NavNode>(at, 4.0f, 7.0f));
        grid.Add(nodes.back().get());
    };
    // Empty: nothing is near.
    EXPECT_EQ(grid.Nearest(Vertex3(0, 0, 0), NavNet::kNearestReachSquared), nullptr);
    for (int n = 0; n < 400; ++n)
        add(Vertex3(plan(random), plan(random), height(random)));
    // Ties: the same spot twice, points on cell borders, equal distances on both sides.
    add(Vertex3(16, 16, 0));
    add(Vertex3(16, 16, 0));
    add(Vertex3(40, 0, 0));
    add(Vertex3(24, 0, 0));
    std::vector<Vertex3> queries = {{16, 16, 0},   {32, 0, 0},      {8, 8, 0},
                                    {0, 0, 0},     {5000, 5000, 0}, {9000, 0, 0},
                                    {20000, 0, 0}, {-1e6f, 3, 0},   {300, -300, 50}};
    for (int n = 0; n < 2000; ++n)
        queries.emplace_back(plan(random) * 1.5f, plan(random) * 1.5f, height(random));
    for (const Vertex3& q : queries)
        EXPECT_EQ(grid.Nearest(q, NavNet::kNearestReachSquared), WalkNearest(nodes, q)) << q;
    // A node far out of the grid's range sends every look-up through the walk.
    add(Vertex3(3e6f, 0, 0));
    for (const Vertex3& q : {Vertex3(2.99e6f, 0, 0), Vertex3(1, 2, 0)})
        EXPECT_EQ(grid.Nearest(q, NavNet::kNearestReachSquared), WalkNearest(nodes, q)) << q;
}

}  // namespace
