/*
 * Finds a shortest length by A*: the node with the smallest sum of cost so far and straight-line
 * distance to the goal is expanded next. Costs, states and heap positions live in the nodes' own
 * scratch records, so two searches must not run at once over the same nodes. Clear puts the
 * records back to rest before each search returns its result.
 */
#include "nav/PathSearch.h"

PathSearch::~PathSearch() {
    Clear();
}

float PathSearch::FindLength(NavNode* start, NavNode* goal) {
    start_ = start;
    goal_ = goal;
    result_ = kNoPath;
    if (start == nullptr || goal == nullptr)
        return kNoPath;
    goalPosition_ = goal->GetPosition();

    NavNodeScratch& first = Rec(start);
    first.m_rCost = 0.0f;
    first.m_rDist = start->GetPosition().Distance(goalPosition_);
    first.m_rBoth = first.m_rCost + first.m_rDist;
    first.m_parent = nullptr;
    Push(start);

    while (!open_.empty()) {
        NavNode* node = PopSmallest();
        NavNodeScratch& here = Rec(node);
        here.m_state = NavNodeScratch::kNone;
        // Positions are compared, not pointers, so another node at the goal's place also ends the
        // search. The estimate is zero here, which makes the total the plain path length; with
        // start equal to goal it is 0.
        if (node->GetPosition() == goalPosition_) {
            result_ = here.m_rBoth;
            Clear();
            // This node has left the heap and may not be in closed_, so Clear can miss it.
            here.Reset();
            return result_;
        }
        for (const NavNeighbour& step : node->GetNeighbours()) {
            NavNode* next = step.node;
            NavNodeScratch& there = Rec(next);
            const float cost = here.m_rCost + step.length;
            const bool seen = there.m_state != NavNodeScratch::kNone;
            // An equal cost keeps the earlier parent. A closed node reached at 3 + 2 = 5 after an
            // earlier 6 passes this test and is opened again.
            if (seen && cost >= there.m_rCost)
                continue;
            const NavNodeScratch::State was = static_cast<NavNodeScratch::State>(there.m_state);
            there.m_rCost = cost;
            // The estimate depends on the node alone: kept from its first reach.
            if (!seen) {
                there.m_rDist = next->GetPosition().Distance(goalPosition_);
                // Its links are read when it is expanded: ask for them now.
                __builtin_prefetch(next->GetNeighbours().data());
            }
            there.m_rBoth = there.m_rCost + there.m_rDist;
            there.m_parent = node;
            there.m_state = NavNodeScratch::kOpen;
            if (was == NavNodeScratch::kOpen) {
                // A smaller total only moves a node up the heap.
                SiftUp(there.m_heapIndex, next, there.m_rBoth);
                continue;
            }
            // A closed node that improved goes back on the heap and stays listed as closed.
            Push(next);
        }
        // A node opened again comes through here more than once; the flag keeps it from being
        // listed twice.
        if (!here.m_listed) {
            here.m_listed = true;
            closed_.push_back(node);
        }
        here.m_state = NavNodeScratch::kClosed;
    }
    Clear();
    return kNoPath;
}

// The record's total must be set before this call, since it decides the place in the heap. The
// zero appended to totals_ only makes room and is overwritten by SiftUp.
void PathSearch::Push(NavNode* node) {
    Rec(node).m_state = NavNodeScratch::kOpen;
    open_.push_back(node);
    totals_.push_back(0.0f);
    SiftUp(open_.size() - 1, node, Rec(node).m_rBoth);
}

// The heap must not be empty. The last entry is taken off the end and sifted down from the root to
// fill the gap.
NavNode* PathSearch::PopSmallest() {
    NavNode* top = open_.front();
    Rec(top).m_heapIndex = NavNodeScratch::kNotHeld;
    NavNode* last = open_.back();
    const float lastTotal = totals_.back();
    open_.pop_back();
    totals_.pop_back();
    if (!open_.empty())
        SiftDown(0, last, lastTotal);
    return top;
}

// Larger parents move down into the gap and the node is written once, at the end: from index 5 the
// gap goes to 2, then 0.
void PathSearch::SiftUp(size_t index, NavNode* node, float total) {
    while (index > 0) {
        const size_t parent = (index - 1) / 2;
        if (totals_[parent] <= total)
            break;
        Place(index, open_[parent], totals_[parent]);
        index = parent;
    }
    Place(index, node, total);
}

void PathSearch::SiftDown(size_t index, NavNode* node, float total) {
    const size_t count = open_.size();
    for (;;) {
        size_t child = 2 * index + 1;
        if (child >= count)
            break;
        if (child + 1 < count && totals_[child + 1] < totals_[child])
            ++child;
        if (totals_[child] >= total)
            break;
        Place(index, open_[child], totals_[child]);
        index = child;
    }
    Place(index, node, total);
}

// result_ is left alone because FindLength returns it after this call.
void PathSearch::Clear() {
    for (NavNode* node : open_)
        Rec(node).Reset();
    for (NavNode* node : closed_)
        Rec(node).Reset();
    open_.clear();
    totals_.clear();
    closed_.clear();
    start_ = nullptr;
    goal_ = nullptr;
}
