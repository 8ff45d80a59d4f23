// OPEN set of the path searchers: a binary min-heap of nav nodes ordered by the search slot's
// m_rBoth. Each held node's position in the heap lives in its scratch record of that slot
// (m_heapIndex), so membership and a decrease-key cost no lookup; the heap keeps that field
// alone (a node's search state byte may say "closed" while the node is still queued). The keys
// are kept beside the nodes so that sifting reads one flat array. Storage grows to the largest
// search and is then reused, so a search allocates nothing per step.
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
    bool Contains(const NavNode* node) const {
        return node->GetScratch(m_slot).m_heapIndex != NavNodeScratch::kNotHeld;
    }

    void Push(NavNode* node) {
        if (Contains(node)) {
            Update(node);
            return;
        }
        PushNew(node);
    }
    // The node with the lowest key; the heap must not be empty.
    NavNode* Pop() {
        NavNode* top = m_heap.front();
        top->GetScratch(m_slot).m_heapIndex = NavNodeScratch::kNotHeld;
        NavNode* last = m_heap.back();
        const float lastKey = m_keys.back();
        m_heap.pop_back();
        m_keys.pop_back();
        if (!m_heap.empty()) {
            SiftDown(0, last, lastKey);
        }
        return top;
    }
    // Restores the order after the node's key changed; pushes it when it is not held.
    void Update(NavNode* node) {
        const uint32_t at = node->GetScratch(m_slot).m_heapIndex;
        if (at == NavNodeScratch::kNotHeld) {
            PushNew(node);
            return;
        }
        const float key = KeyOf(node, m_slot);
        SiftDown(SiftUp(at, node, key), node, key);
    }
    void Clear();

    // Every node held, in heap order.
    const std::vector<NavNode*>& Nodes() const { return m_heap; }

private:
    static float KeyOf(const NavNode* node, int slot) { return node->GetScratch(slot).m_rBoth; }
    void PushNew(NavNode* node) {
        m_heap.push_back(node);
        m_keys.push_back(0.0f);
        SiftUp(m_heap.size() - 1, node, KeyOf(node, m_slot));
    }
    // Both return the index where the node came to rest.
    size_t SiftUp(size_t i, NavNode* node, float key) {
        while (i > 0) {
            const size_t parent = (i - 1) / 2;
            if (!(key < m_keys[parent])) {
                break;
            }
            Place(i, m_heap[parent], m_keys[parent]);
            i = parent;
        }
        Place(i, node, key);
        return i;
    }
    size_t SiftDown(size_t i, NavNode* node, float key) {
        const size_t n = m_heap.size();
        for (;;) {
            size_t child = 2 * i + 1;
            if (child >= n) {
                break;
            }
            if (child + 1 < n && m_keys[child + 1] < m_keys[child]) {
                ++child;
            }
            if (!(m_keys[child] < key)) {
                break;
            }
            Place(i, m_heap[child], m_keys[child]);
            i = child;
        }
        Place(i, node, key);
        return i;
    }
    void Place(size_t i, NavNode* node, float key) {
        m_heap[i] = node;
        m_keys[i] = key;
        node->GetScratch(m_slot).m_heapIndex = static_cast<uint32_t>(i);
    }

    int m_slot;
    std::vector<NavNode*> m_heap;
    std::vector<float> m_keys;  // m_keys[i] is m_heap[i]'s m_rBoth when it was placed
};
