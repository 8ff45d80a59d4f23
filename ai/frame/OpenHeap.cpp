#include "ai/frame/OpenHeap.h"

OpenHeap::OpenHeap(int slot) : m_slot(slot) {
    m_heap.reserve(1024);
    m_keys.reserve(1024);
}

size_t OpenHeap::SiftUp(size_t i, NavNode* node, float key) {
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

size_t OpenHeap::SiftDown(size_t i, NavNode* node, float key) {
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

void OpenHeap::Push(NavNode* node) {
    if (Contains(node)) {
        Update(node);
        return;
    }
    m_heap.push_back(node);
    m_keys.push_back(0.0f);
    SiftUp(m_heap.size() - 1, node, KeyOf(node, m_slot));
}

NavNode* OpenHeap::Pop() {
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

void OpenHeap::Update(NavNode* node) {
    const uint32_t at = node->GetScratch(m_slot).m_heapIndex;
    if (at == NavNodeScratch::kNotHeld) {
        Push(node);
        return;
    }
    const float key = KeyOf(node, m_slot);
    SiftDown(SiftUp(at, node, key), node, key);
}

void OpenHeap::Clear() {
    for (NavNode* node : m_heap) {
        node->GetScratch(m_slot).m_heapIndex = NavNodeScratch::kNotHeld;
    }
    m_heap.clear();
    m_keys.clear();
}
