#pragma once
// A flat grid in plan over the nodes of a net, for nearest-node look-ups: each cell chains its
// nodes through the list of all nodes, and a look-up walks rings of cells outwards from the
// point's cell until no node beyond can be nearer; a reach shorter than a cell reads only the
// cells it spans. It answers exactly as a walk of the nodes in that order does: the nearest node,
// the first added among equally near ones.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/Vertex3.h"

class NavNode;

class NodeGrid {
public:
    explicit NodeGrid(float cellSize) : cellSize_(cellSize) {}
    NodeGrid(const NodeGrid&) = delete;
    NodeGrid& operator=(const NodeGrid&) = delete;

    // Room for `count` nodes in all, so that adding them allocates nothing more.
    void Reserve(std::size_t count);
    // Adds the node after every node added so far; it stays where it is while in the grid.
    void Add(NavNode* node);
    // The node nearest to p whose squared distance is below `limitSquared`; null when none is.
    NavNode* Nearest(const Vertex3& p, float limitSquared) const;

private:
    // The node's position is kept beside it, so that a look-up reads the cell's entries alone.
    // The answer does not depend on the order a cell's entries are visited in: equally near
    // nodes are told apart by their order.
    struct Entry {
        Vertex3 at;
        NavNode* node;
        uint32_t order;  // its index in all_
        uint32_t next;   // the entry added before it to the same cell, or kEndOfCell
    };
    static constexpr uint32_t kEndOfCell = UINT32_MAX;
    struct Cell {
        int64_t x;
        int64_t y;
    };
    Cell CellOf(const Vertex3& p) const;
    static uint64_t Key(int64_t x, int64_t y);
    // Whether the grid's distance bound holds at p (far out, the walk of every node is used).
    static bool Near(const Vertex3& p);

    // The occupied cells in an open-addressed table of a power-of-two size, at most half full:
    // each slot the cell's key and the last entry added to it, or kEndOfCell when free.
    struct Slot {
        uint64_t key;
        uint32_t head;
    };
    // The last entry added to the cell, or kEndOfCell.
    uint32_t HeadOf(uint64_t key) const;
    // The slot of the cell, taken for it when free.
    Slot& SlotOf(uint64_t key);
    void Rehash(std::size_t size);

    float cellSize_;
    std::vector<Slot> cells_;
    std::size_t usedCells_ = 0;
    std::vector<Entry> all_;  // every node in order, for points the grid cannot bound
    bool allNear_ = true;     // whether every node lies where the grid's bound holds
    int64_t minX_ = 0, maxX_ = -1, minY_ = 0, maxY_ = -1;  // the occupied cells
};
