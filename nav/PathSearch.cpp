#include "nav/PathSearch.h"

#include <algorithm>

PathSearch::~PathSearch() {
    Clear();
}

PathSearch& PathSearch::Instance() {
    static PathSearch instance;
    return instance;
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
        if (node->GetPosition() == goalPosition_) {
            result_ = here.m_rBoth;
            Clear();
            here.Reset();
            return result_;
        }
        for (NavLink* link = node->GetFirstLink(); link != nullptr; link = link->NextAt(node)) {
            NavNode* next = link->OtherEnd(node);
            if (next == nullptr)
                continue;
            NavNodeScratch& there = Rec(next);
            const float cost = here.m_rCost + link->GetLength();
            const bool seen = there.m_state != NavNodeScratch::kNone;
            if (seen && cost >= there.m_rCost)
                continue;
            const NavNodeScratch::State was = static_cast<NavNodeScratch::State>(there.m_state);
            there.m_rCost = cost;
            there.m_rDist = next->GetPosition().Distance(goalPosition_);
            there.m_rBoth = there.m_rCost + there.m_rDist;
            there.m_parent = node;
            there.m_state = NavNodeScratch::kOpen;
            if (was == NavNodeScratch::kOpen) {
                // A smaller total only moves a node up the heap.
                const auto at = std::find(open_.begin(), open_.end(), next);
                SiftUp(static_cast<size_t>(at - open_.begin()));
                continue;
            }
            if (was == NavNodeScratch::kClosed)
                RemoveFromClosed(next);
            Push(next);
        }
        closed_.push_back(node);
        here.m_state = NavNodeScratch::kClosed;
    }
    Clear();
    return kNoPath;
}

void PathSearch::Push(NavNode* node) {
    Rec(node).m_state = NavNodeScratch::kOpen;
    open_.push_back(node);
    SiftUp(open_.size() - 1);
}

NavNode* PathSearch::PopSmallest() {
    NavNode* top = open_.front();
    open_.front() = open_.back();
    open_.pop_back();
    if (!open_.empty())
        SiftDown(0);
    return top;
}

void PathSearch::SiftUp(size_t index) {
    NavNode* node = open_[index];
    const float total = Rec(node).m_rBoth;
    while (index > 0) {
        const size_t parent = (index - 1) / 2;
        if (Rec(open_[parent]).m_rBoth <= total)
            break;
        open_[index] = open_[parent];
        index = parent;
    }
    open_[index] = node;
}

void PathSearch::SiftDown(size_t index) {
    NavNode* node = open_[index];
    const float total = Rec(node).m_rBoth;
    const size_t count = open_.size();
    for (;;) {
        size_t child = 2 * index + 1;
        if (child >= count)
            break;
        if (child + 1 < count && Rec(open_[child + 1]).m_rBoth < Rec(open_[child]).m_rBoth)
            ++child;
        if (Rec(open_[child]).m_rBoth >= total)
            break;
        open_[index] = open_[child];
        index = child;
    }
    open_[index] = node;
}

void PathSearch::RemoveFromClosed(NavNode* node) {
    closed_.erase(std::remove(closed_.begin(), closed_.end(), node), closed_.end());
}

void PathSearch::Clear() {
    for (NavNode* node : open_)
        Rec(node).Reset();
    for (NavNode* node : closed_)
        Rec(node).Reset();
    open_.clear();
    closed_.clear();
    start_ = nullptr;
    goal_ = nullptr;
}
