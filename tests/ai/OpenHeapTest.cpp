// The searchers' OPEN heap against a plain reference under random pushes, re-keys and pops.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <set>
#include <vector>

#include "ai/frame/OpenHeap.h"

TEST(OpenHeap, MatchesAReferenceUnderRandomOperations) {
    std::vector<std::unique_ptr<NavNode>> nodes;
    for (int i = 0; i < 3000; ++i) {
        nodes.push_back(std::make_unique<NavNode>(Vertex3(static_cast<float>(i), 0, 0), 4, 7));
    }
    OpenHeap heap(1);
    std::set<NavNode*> held;
    std::mt19937 random(7);
    auto key = [](NavNode* n) -> float& { return n->GetScratch(1).m_rBoth; };
    for (int step = 0; step < 40000; ++step) {
        NavNode* node = nodes[random() % nodes.size()].get();
        const int op = static_cast<int>(random() % 3);
        if (op < 2) {
            key(node) = static_cast<float>(random() % 1000);
            heap.Update(node);
            held.insert(node);
        } else if (!held.empty()) {
            NavNode* top = heap.Pop();
            const float lowest = key(*std::min_element(
                held.begin(), held.end(), [&](NavNode* x, NavNode* y) { return key(x) < key(y); }));
            ASSERT_EQ(key(top), lowest) << "step " << step;
            ASSERT_EQ(held.erase(top), 1u);
            ASSERT_FALSE(heap.Contains(top));
        }
        ASSERT_EQ(heap.Size(), held.size());
    }
    for (NavNode* n : held) {
        EXPECT_TRUE(heap.Contains(n));
    }
    heap.Clear();
    EXPECT_TRUE(heap.Empty());
    for (NavNode* n : held) {
        EXPECT_FALSE(heap.Contains(n));
    }
}
