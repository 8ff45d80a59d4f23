#pragma once
// The edge builder's height grid over a room's floors: for every cell of a fine square lattice
// the floor heights under it and whether a character can stand at each of them. Made for one
// build and discarded afterwards; its arrays are allocated once, at construction.
#include <cstdint>
#include <vector>

#include "core/BBox.h"

class NavNet;
class ZelRoom;

class NavGrid {
public:
    // Covers `box` with cells of `cellSize`; each cell keeps `levels` floats (a count, then up to
    // levels - 1 heights). A height is standable for a character `standingWidth` wide; heights
    // within `heightTolerance` of each other are one walkable level.
    NavGrid(const ZelRoom& geometry, const NavNet& net, float cellSize, int levels, const BBox& box,
            float standingWidth, float heightTolerance);
    NavGrid(const NavGrid&) = delete;
    NavGrid& operator=(const NavGrid&) = delete;

    int Columns() const { return columns_; }
    int Rows() const { return rows_; }
    float CellX(int i) const { return x0_ + static_cast<float>(i) * cellSize_; }
    float CellY(int j) const { return y0_ + static_cast<float>(j) * cellSize_; }
    // Number of floor heights kept for the cell, and height k (1..count) with its flag.
    int LevelCount(int i, int j) const;
    float Height(int i, int j, int k) const { return heights_[Index(i, j) + k]; }
    bool IsStandable(int i, int j, int k) const { return flags_[Index(i, j) + k] != 0; }

    // Sets the standable flags of the cell's heights: standable by the net's rule, and no other
    // height of the cell less than 6 above it (headroom).
    void ClassifyCell(int i, int j);
    // The first standable level of the cell within the tolerance of `height`; `height` becomes
    // that level. False (height unchanged) when there is none or the cell is off the grid.
    bool FindLevel(int i, int j, float& height) const;
    // Whether the floor around the cell is walkable at about `height` out to `distance` cells and
    // fails somewhere just beyond: the cell lies at that distance from a wall or a drop.
    bool IsAtEdgeDistance(int i, int j, float height, int distance) const;

private:
    std::size_t Index(int i, int j) const {
        return (static_cast<std::size_t>(i) + static_cast<std::size_t>(j) * columns_) * levels_;
    }
    bool OnGrid(int i, int j) const { return i >= 0 && j >= 0 && i < columns_ && j < rows_; }
    void FillCell(int i, int j, const ZelRoom& geometry, float* buffer);
    // One half-column of the edge walk; false on an inner failure.
    bool WalkHalfColumn(int columnOffset, int j, int column, int columnStep, int rowStep,
                        int distance, float centreHeight, float* nextCentre, bool& edge) const;

    int columns_ = 0;
    int rows_ = 0;
    int levels_;
    std::vector<float> heights_;
    std::vector<uint8_t> flags_;
    const NavNet* net_;
    float x0_ = 0.0f;
    float y0_ = 0.0f;
    float cellSize_;
    float heightTolerance_;
    float standingWidth_;
    BBox box_;
};
