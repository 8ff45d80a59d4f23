#include "ai/frame/OpenHeap.h"

#include <utility>

OpenHeap::OpenHeap(int slot) : m_slot(slot) {
    m_heap.reserve(1024);
    m_index.resize(4096);
}

size_t OpenHeap::Hash(const NavNode* node) {
    auto v = reinterpret_cast<uintptr_t>(node);
    v ^= v >> 17;
    v *= 0x9E3779B97F4A7C15ull;
    return static_cast<size_t>(v >> 20);
}

int64_t OpenHeap::FindSlot(const NavNode* node) const {
    const size_t mask = m_index.size() - 1;
    for (size_t i = Hash(node) & mask;; i = (i + 1) & mask) {
        if (m_index[i].node == node) {
            return static_cast<int64_t>(i);
        }
        if (m_index[i].node == nullptr) {
            return -1;
        }
    }
}

void OpenHeap::IndexInsert(NavNode* node, size_t heapIndex) {
    if ((m_indexUsed + 1) * 2 > m_index.size()) {
        IndexGrow();
    }
    const size_t mask = m_index.size() - 1;
    size_t i = Hash(node) & mask;
    while (m_index[i].node != nullptr && m_index[i].node != node) {
        i = (i + 1) & mask;
    }
    if (m_index[i].node == nullptr) {
        ++m_indexUsed;
    }
    m_index[i] = {node, static_cast<uint32_t>(heapIndex)};
}

void OpenHeap::IndexErase(const NavNode* node) {
    int64_t found = FindSlot(node);
    if (found < 0) {
        return;
    }
    const size_t mask = m_index.size() - 1;
    auto hole = static_cast<size_t>(found);
    m_index[hole] = {};
    --m_indexUsed;
    // Backward-shift the following run so that every entry stays reachable from its home slot.
    for (size_t i = (hole + 1) & mask; m_index[i].node != nullptr; i = (i + 1) & mask) {
        const size_t home = Hash(m_index[i].node) & mask;
        const bool movable = hole <= i ? (home <= hole || home > i) : (home <= hole && home > i);
        if (movable) {
            m_index[hole] = m_index[i];
            m_index[i] = {};
            hole = i;
        }
    }
}

void OpenHeap::IndexGrow() {
    std::vector<IndexEntry> old(m_index.size() * 2);
    old.swap(m_index);
    m_indexUsed = 0;
    for (const IndexEntry& e : old) {
        if (e.node != nullptr) {
            IndexInsert(e.node, e.heapIndex);
        }
    }
}

void OpenHeap::Place(size_t i, NavNode* node) {
    m_heap[i] = node;
    IndexInsert(node, i);
}

size_t OpenHeap::SiftUp(size_t i) {
    NavNode* node = m_heap[i];
    const float key = node->GetScratch(m_slot).m_rBoth;
    while (i > 0) {
        const size_t parent = (i - 1) / 2;
        if (!(key < Key(parent))) {
            break;
        }
        Place(i, m_heap[parent]);
        i = parent;
    }
    Place(i, node);
    return i;
}

void OpenHeap::SiftDown(size_t i) {
    NavNode* node = m_heap[i];
    const float key = node->GetScratch(m_slot).m_rBoth;
    const size_t n = m_heap.size();
    for (;;) {
        size_t child = 2 * i + 1;
        if (child >= n) {
            break;
        }
        if (child + 1 < n && Key(child + 1) < Key(child)) {
            ++child;
        }
        if (!(Key(child) < key)) {
            break;
        }
        Place(i, m_heap[child]);
        i = child;
    }
    Place(i, node);
}

void OpenHeap::Push(NavNode* node) {
    if (Contains(node)) {
        Update(node);
        return;
    }
    m_heap.push_back(node);
    SiftUp(m_heap.size() - 1);
}

NavNode* OpenHeap::Pop() {
    NavNode* top = m_heap.front();
    IndexErase(top);
    NavNode* last = m_heap.back();
    m_heap.pop_back();
    if (!m_heap.empty()) {
        m_heap[0] = last;
        SiftDown(0);
    }
    return top;
}

void OpenHeap::Update(NavNode* node) {
    const int64_t found = FindSlot(node);
    if (found < 0) {
        Push(node);
        return;
    }
    SiftDown(SiftUp(m_index[static_cast<size_t>(found)].heapIndex));
}

void OpenHeap::Clear() {
    for (NavNode* node : m_heap) {
        IndexErase(node);
    }
    m_heap.clear();
}
