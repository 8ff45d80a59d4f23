#pragma once
// Walking length between two nodes of a room's nav net: a best-first search over the ordinary
// links, using search slot 1 of the node records. Every record it touches is left at rest. Its
// open and closed lists keep their memory from one search to the next: the level loader keeps
// one for the whole load.
#include <vector>

#include "core/NavNode.h"
#include "core/Vertex3.h"

class PathSearch {
public:
    static constexpr int kSlot = 1;
    static constexpr float kNoPath = 1e8f;

    PathSearch() = default;
    PathSearch(const PathSearch&) = delete;
    PathSearch& operator=(const PathSearch&) = delete;
    ~PathSearch();

    // Length of the shortest path by link lengths from start to goal; 1e8 when there is none.
    // Long links are not followed.
    float FindLength(NavNode* start, NavNode* goal);

private:
    static NavNodeScratch& Rec(NavNode* node) { return node->GetScratch(kSlot); }
    void Push(NavNode* node);
    NavNode* PopSmallest();
    // Move the node with the given total from the index until the heap is in order again; each
    // node's index is kept in its record (m_heapIndex).
    void SiftUp(size_t index, NavNode* node, float total);
    void SiftDown(size_t index, NavNode* node, float total);
    void Place(size_t index, NavNode* node, float total) {
        open_[index] = node;
        totals_[index] = total;
        Rec(node).m_heapIndex = static_cast<uint32_t>(index);
    }
    // Resets every record on the heap and in the closed list and empties both.
    void Clear();

    std::vector<NavNode*> closed_;  // every node closed in this search, once (m_listed)
    float result_ = kNoPath;
    NavNode* start_ = nullptr;
    NavNode* goal_ = nullptr;
    Vertex3 goalPosition_;
    std::vector<NavNode*> open_;  // min-heap on the slot-1 total
    std::vector<float> totals_;   // totals_[i] is the total of open_[i]
};
