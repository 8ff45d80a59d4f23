// OPEN set of the path searchers: a binary min-heap of nav nodes ordered by the search slot's
// m_rBoth, with its own record of which nodes it holds (a node's search state byte may say
// "closed" while the node is still queued). Storage grows to the largest search and is then
// reused, so a search allocates nothing per step.
#pragma once
#include <cstdint>
#include <vector>

#include "core/NavNode.h"

class OpenHeap {
public:
    explicit OpenHeap(int slot = 0);

    void SetSlot(int slot) { m_slot = slot; }
    bool Empty() const { return m_heap.empty(); }
    size_t Size() const { return m_heap.size(); }
    bool Contains(const NavNode* node) const { return FindSlot(node) >= 0; }

    void Push(NavNode* node);
    // The node with the lowest key; the heap must not be empty.
    NavNode* Pop();
    // Restores the order after the node's key changed; pushes it when it is not held.
    void Update(NavNode* node);
    void Clear();

    // Every node held, in heap order.
    const std::vector<NavNode*>& Nodes() const { return m_heap; }

private:
    float Key(size_t i) const { return m_heap[i]->GetScratch(m_slot).m_rBoth; }
    // Returns the index where the node came to rest.
    size_t SiftUp(size_t i);
    void SiftDown(size_t i);
    void Place(size_t i, NavNode* node);

    // Open-addressing table node -> heap index (linear probing, no tombstones).
    static size_t Hash(const NavNode* node);
    int64_t FindSlot(const NavNode* node) const;
    void IndexInsert(NavNode* node, size_t heapIndex);
    void IndexErase(const NavNode* node);
    void IndexGrow();

    struct IndexEntry {
        NavNode* node = nullptr;
        uint32_t heapIndex = 0;
    };

    int m_slot;
    std::vector<NavNode*> m_heap;
    std::vector<IndexEntry> m_index;
    size_t m_indexUsed = 0;
};
