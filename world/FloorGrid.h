#pragma once
// A uniform grid in plan over a room's floor polygons: each cell lists, in polygon order, the
// polygons that can hold a point of that cell. Built once with the floors; a point query then
// walks the few polygons of one cell instead of every polygon, and allocates nothing.
#include <span>
#include <vector>

#include "core/Vertex3.h"

class FloorPolygon;

class FloorGrid {
public:
    // Indexes the polygons by the bounds of their outer outline.
    void Build(std::span<const FloorPolygon* const> polygons);
    // The indices, ascending, of the polygons that may hold p in plan; every polygon whose
    // Contains(p) holds is among them.
    std::span<const int> Candidates(const Vertex3& p) const;

private:
    int CellX(float x) const;
    int CellY(float y) const;

    float minX_ = 0.0f;
    float minY_ = 0.0f;
    float maxX_ = -1.0f;
    float maxY_ = -1.0f;
    float perCellX_ = 0.0f;  // cells per unit
    float perCellY_ = 0.0f;
    int columns_ = 0;
    int rows_ = 0;
    std::vector<int> cellStart_;  // rows x columns + 1 offsets into polygons_
    std::vector<int> polygons_;
};
