#pragma once
// Walking length between two nodes of a room's nav net: a best-first search over the ordinary
// links, using search slot 1 of the node records. Every record it touches is left at rest.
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

    // The process-wide instance used by the level loader.
    static PathSearch& Instance();

    // Length of the shortest path by link lengths from start to goal; 1e8 when there is none.
    // Long links are not followed.
    float FindLength(NavNode* start, NavNode* goal);

private:
    static NavNodeScratch& Rec(NavNode* node) { return node->GetScratch(kSlot); }
    void Push(NavNode* node);
    NavNode* PopSmallest();
    void SiftUp(size_t index);
    void SiftDown(size_t index);
    void RemoveFromClosed(NavNode* node);
    // Resets every record on the heap and in the closed list and empties both.
    void Clear();

    std::vector<NavNode*> closed_;
    float result_ = kNoPath;
    NavNode* start_ = nullptr;
    NavNode* goal_ = nullptr;
    Vertex3 goalPosition_;
    std::vector<NavNode*> open_;  // min-heap on the slot-1 total
};
