/*
 * Does the bookkeeping of a node search: an open queue, a closed list and a scratch record per
 * node. Bind selects the slot before OpenStart seeds the queue, and Reset clears the records of
 * the nodes held in either list.
 */
#include "ai/frame/NodeSearch.h"

#include <algorithm>

NodeSearch::NodeSearch(size_t closedReserve) {
    m_lClosed.reserve(closedReserve);
}

NodeSearch::~NodeSearch() {
    Reset();
}

void NodeSearch::Bind(int slot, ZelAI& ai) {
    // Any slot other than 0 becomes 1.
    m_iPathObjID = slot == 0 ? 0 : 1;
    m_ai = &ai;
    OPEN.SetSlot(m_iPathObjID);
}

void NodeSearch::OpenStart(NavNode* start, float estimate) {
    NavNodeScratch& first = Rec(start);
    first.m_rCost = 0.0f;
    first.m_rDist = estimate;
    first.m_rBoth = first.m_rCost + first.m_rDist;
    first.m_parent = nullptr;
    first.m_state = NavNodeScratch::kOpen;
    OPEN.Push(start);
}

void NodeSearch::Close(NavNode* node) {
    m_lClosed.push_back(node);
    Rec(node).m_state = NavNodeScratch::kClosed;
}

void NodeSearch::LeaveClosed(NavNode* node) {
    NavNodeScratch& record = Rec(node);
    if (record.m_state != NavNodeScratch::kClosed) {
        return;
    }
    auto it = std::find(m_lClosed.begin(), m_lClosed.end(), node);
    if (it != m_lClosed.end()) {
        m_lClosed.erase(it);
    }
    // The node is now in neither list unless it is pushed to OPEN again, and Reset would not reach
    // its record.
    record.m_state = NavNodeScratch::kNone;
}

void NodeSearch::ClearNode(NavNode* node) {
    Rec(node).Reset();
}

void NodeSearch::Reset() {
    for (NavNode* node : OPEN.Nodes()) {
        ClearNode(node);
    }
    OPEN.Clear();
    for (NavNode* node : m_lClosed) {
        ClearNode(node);
    }
    m_lClosed.clear();
}

int32_t NodeSearch::CountSteps(NavNode* last) const {
    // The total, cut to a whole number, caps the count: at 4.7, four steps return 4 and five
    // return 0.
    const auto limit = static_cast<int64_t>(Rec(last).m_rBoth);
    // A parent chain can never be longer than the nodes this search has held.
    const auto hardLimit = static_cast<int64_t>(m_lClosed.size() + OPEN.Size() + 1);
    int64_t count = 0;
    // Counts the ancestors, not the node itself: a chain of three nodes gives 2.
    for (NavNode* node = Rec(last).m_parent; node != nullptr; node = Rec(node).m_parent) {
        if (++count > hardLimit) {
            return 0;
        }
    }
    return count > limit ? 0 : static_cast<int32_t>(count);
}
