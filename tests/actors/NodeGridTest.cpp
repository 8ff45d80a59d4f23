// The nav net's node grid answers every nearest-node look-up as the walk of the node list does:
// the nearest node within reach, the first listed among equally near ones.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <memory>
#include <random>
#include <vector>

#include "core/NavNode.h"
#include "nav/NavNet.h"
#include "nav/NodeGrid.h"

namespace {

NavNode* WalkNearest(const std::vector<std::unique_ptr<NavNode>>& nodes, const Vertex3& p,
                     float limitSquared = NavNet::kNearestReachSquared) {
    NavNode* nearest = nullptr;
    float best = limitSquared;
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
    // Short reaches read only the cells around the point: at the nodes themselves, just beside
    // them across cell borders, and on the borders.
    std::vector<Vertex3> near = {{16, 16, 0}, {16.3f, 15.8f, 0}, {23.9f, 0.2f, 0}, {8, 8, 0}};
    for (std::size_t n = 0; n < 100; ++n) {
        const Vertex3& at = nodes[n]->GetPosition();
        near.push_back(at);
        near.emplace_back(at.x + 0.002f, at.y - 0.002f, at.z);
        near.emplace_back(at.x - 0.6f, at.y + 0.6f, at.z);
        near.emplace_back(std::round(at.x / 8.0f) * 8.0f, at.y, at.z);
    }
    for (const float limit : {0.0f, 0.00001f, 0.01f, 1.0f, 30.0f, 100.0f})
        for (const Vertex3& q : near)
            EXPECT_EQ(grid.Nearest(q, limit), WalkNearest(nodes, q, limit)) << q << " " << limit;
    // A node far out of the grid's range sends every look-up through the walk.
    add(Vertex3(3e6f, 0, 0));
    for (const Vertex3& q : {Vertex3(2.99e6f, 0, 0), Vertex3(1, 2, 0)})
        EXPECT_EQ(grid.Nearest(q, NavNet::kNearestReachSquared), WalkNearest(nodes, q)) << q;
}

}  // namespace
