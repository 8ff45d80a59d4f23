// The searchers' OPEN heap against a plain reference under random pushes, re-keys and pops.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <set>
#include <vector>

#include "ai/frame/OpenHeap.h"

namespace {

// Every held node's record names its own place in the heap.
::testing::AssertionResult PositionsKept(const OpenHeap& heap, int slot) {
    const std::vector<NavNode*>& nodes = heap.Nodes();
    for (size_t i = 0; i < nodes.size(); ++i) {
        const uint32_t at = nodes[i]->GetScratch(slot).m_heapIndex;
        if (at != i) {
            return ::testing::AssertionFailure() << "node at " << i << " says " << at;
        }
    }
    return ::testing::AssertionSuccess();
}

}  // namespace

// A decrease-key moves the node up and every node it passes; a pop frees the top's position and
// re-seats the rest; the other slot's record is never touched.
TEST(OpenHeap, KeepsEachNodesPositionInItsRecord) {
    std::vector<std::unique_ptr<NavNode>> nodes;
    OpenHeap heap(0);
    for (float key : {50.0f, 10.0f, 40.0f, 30.0f, 20.0f, 60.0f, 70.0f}) {
        nodes.push_back(std::make_unique<NavNode>(Vertex3(key, 0, 0), 4, 7));
        // The key has to be in the record before Push, since the heap orders nodes by it.
        nodes.back()->GetScratch(0).m_rBoth = key;
        heap.Push(nodes.back().get());
        ASSERT_TRUE(PositionsKept(heap, 0));
    }
    NavNode* deepest = heap.Nodes().back();
    // The lowest key pushed was 10, so 5 must carry the node from the last place to the front.
    deepest->GetScratch(0).m_rBoth = 5.0f;  // decrease-key to a new minimum
    heap.Update(deepest);
    EXPECT_EQ(heap.Nodes().front(), deepest);
    EXPECT_EQ(deepest->GetScratch(0).m_heapIndex, 0u);
    EXPECT_TRUE(PositionsKept(heap, 0));

    NavNode* middle = heap.Nodes()[2];
    middle->GetScratch(0).m_rBoth = 65.0f;  // a raised key sinks
    heap.Update(middle);
    EXPECT_TRUE(PositionsKept(heap, 0));

    // Every key left is above 0, so the first pop passes; from then on each key must be no lower
    // than the one before.
    float last = 0.0f;
    while (!heap.Empty()) {
        NavNode* top = heap.Pop();
        EXPECT_GE(top->GetScratch(0).m_rBoth, last);
        last = top->GetScratch(0).m_rBoth;
        EXPECT_EQ(top->GetScratch(0).m_heapIndex, NavNodeScratch::kNotHeld);
        EXPECT_FALSE(heap.Contains(top));
        EXPECT_TRUE(PositionsKept(heap, 0));
    }
    for (const auto& node : nodes) {
        EXPECT_TRUE(node->GetScratch(1).IsAtRest());
    }
}

// Keeps a plain set of the held nodes beside the heap and finds the expected minimum by scanning
// it. After each step the sizes must agree and each record must name its node's place.
TEST(OpenHeap, MatchesAReferenceUnderRandomOperations) {
    std::vector<std::unique_ptr<NavNode>> nodes;
    for (int i = 0; i < 3000; ++i) {
        nodes.push_back(std::make_unique<NavNode>(Vertex3(static_cast<float>(i), 0, 0), 4, 7));
    }
    OpenHeap heap(1);
    std::set<NavNode*> held;
    // The fixed seed repeats the same sequence on each run, so a reported step can be reached
    // again.
    std::mt19937 random(7);
    auto key = [](NavNode* n) -> float& { return n->GetScratch(1).m_rBoth; };
    for (int step = 0; step < 40000; ++step) {
        NavNode* node = nodes[random() % nodes.size()].get();
        const int op = static_cast<int>(random() % 3);
        if (op < 2) {
            // Keys run from 0 to 999 for 3000 nodes, so ties are common. The node may already be
            // held, and its key may then go up or down. The set is ordered by pointer, so changing
            // a key does not disturb it.
            key(node) = static_cast<float>(random() % 1000);
            // Update also takes in a node that is not held, so this one call covers both push and
            // re-key.
            heap.Update(node);
            held.insert(node);
        } else if (!held.empty()) {
            NavNode* top = heap.Pop();
            // The popped node is still in the set at this point, so its key takes part in the
            // minimum and must have survived Pop.
            const float lowest = key(*std::min_element(
                held.begin(), held.end(), [&](NavNode* x, NavNode* y) { return key(x) < key(y); }));
            // Compares keys, not nodes, because either of two nodes with equal keys may come out
            // first.
            ASSERT_EQ(key(top), lowest) << "step " << step;
            // Erasing exactly one element shows that the heap returned a node it was really
            // holding.
            ASSERT_EQ(held.erase(top), 1u);
            ASSERT_FALSE(heap.Contains(top));
        }
        ASSERT_EQ(heap.Size(), held.size());
        ASSERT_TRUE(PositionsKept(heap, 1)) << "step " << step;
    }
    for (NavNode* n : held) {
        EXPECT_TRUE(heap.Contains(n));
    }
    // Clear must release each node as well as empty the heap, so the nodes still held are asked
    // one by one.
    heap.Clear();
    EXPECT_TRUE(heap.Empty());
    for (NavNode* n : held) {
        EXPECT_FALSE(heap.Contains(n));
    }
}
