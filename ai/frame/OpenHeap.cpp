/*
 * Reserves the heap's two parallel arrays together and empties them together, keeping their
 * storage.
 */
#include "ai/frame/OpenHeap.h"

OpenHeap::OpenHeap(int slot) : m_slot(slot) {
    m_heap.reserve(1024);
    m_keys.reserve(1024);
}

void OpenHeap::Clear() {
    // The nodes outlive the search, so each must be marked as not held, or Contains would still
    // answer true.
    for (NavNode* node : m_heap) {
        node->GetScratch(m_slot).m_heapIndex = NavNodeScratch::kNotHeld;
    }
    m_heap.clear();
    m_keys.clear();
}
