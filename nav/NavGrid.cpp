#include "nav/NavGrid.h"

#include <algorithm>
#include <cmath>

#include "nav/NavNet.h"
#include "world/RoomFloors.h"
#include "world/ZelRoom.h"

namespace {

// A height with another floor less than this above it has no headroom.
constexpr float kHeadroom = 6.0f;

int CellCount(float extent, float cellSize) {
    return std::max(0, static_cast<int>(extent / cellSize + 2.0f));
}

}  // namespace

NavGrid::NavGrid(const ZelRoom& geometry, const NavNet& net, float cellSize, int levels,
                 const BBox& box, float standingWidth, float heightTolerance)
    : levels_(std::max(levels, 1)),
      net_(&net),
      cellSize_(cellSize),
      heightTolerance_(heightTolerance),
      standingWidth_(standingWidth),
      box_(box) {
    if (box.IsEmpty() || box.IsFull() || !(cellSize > 0.0f))
        return;
    columns_ = CellCount(box.max.x - box.min.x, cellSize);
    rows_ = CellCount(box.max.y - box.min.y, cellSize);
    x0_ = cellSize * std::floor(box.min.x / cellSize) - cellSize;
    y0_ = cellSize * std::floor(box.min.y / cellSize) - cellSize;
    const std::size_t size = static_cast<std::size_t>(columns_) * rows_ * levels_;
    heights_.assign(size, 0.0f);
    flags_.assign(size, 0);
    float buffer[RoomFloors::kHeightBufferSize];
    for (int j = 0; j < rows_; ++j) {
        for (int i = 0; i < columns_; ++i) {
            FillCell(i, j, geometry, buffer);
            ClassifyCell(i, j);
        }
    }
}

void NavGrid::FillCell(int i, int j, const ZelRoom& geometry, float* buffer) {
    geometry.GetFloorHeights(Vertex3(CellX(i), CellY(j), 0.0f), buffer);
    // A cell keeps the first levels - 1 floors over it, in polygon order.
    const int count =
        std::clamp(static_cast<int>(buffer[0]), 0, std::min(levels_ - 1, RoomFloors::kMaxHeights));
    float* cell = &heights_[Index(i, j)];
    cell[0] = static_cast<float>(count);
    std::copy(buffer + 1, buffer + 1 + count, cell + 1);
}

int NavGrid::LevelCount(int i, int j) const {
    return static_cast<int>(heights_[Index(i, j)]);
}

void NavGrid::ClassifyCell(int i, int j) {
    const std::size_t base = Index(i, j);
    const int count = LevelCount(i, j);
    flags_[base] = 0;
    for (int k = 1; k <= count; ++k) {
        const float height = heights_[base + k];
        bool headroom = true;
        for (int m = 1; m <= count && headroom; ++m) {
            const float above = heights_[base + m] - height;
            headroom = !(above > 0.0f && above < kHeadroom);
        }
        const bool standable =
            headroom && net_->IsStandable(Vertex3(CellX(i), CellY(j), height), standingWidth_);
        flags_[base + k] = standable ? 1 : 0;
    }
}

bool NavGrid::FindLevel(int i, int j, float& height) const {
    if (!OnGrid(i, j))
        return false;
    const std::size_t base = Index(i, j);
    const int count = LevelCount(i, j);
    for (int k = 1; k <= count; ++k) {
        const float level = heights_[base + k];
        if (flags_[base + k] != 0 && std::fabs(level - height) < heightTolerance_) {
            height = level;
            return true;
        }
    }
    return false;
}

// The walk sweeps the columns i, i + 1, ..., i + d and then i, i - 1, ..., i - d; each column
// is walked from its centre row outwards, up and then down. From every cell it checks the next
// cell of its column and the two cells of the next column outwards, so the checks from the last
// column and the last row reach one cell beyond the square: those may fail (an edge), any other
// may not.
bool NavGrid::IsAtEdgeDistance(int i, int j, float height, int distance) const {
    if (!OnGrid(i, j) || distance < 0)
        return false;
    bool edge = false;
    for (const int columnStep : {1, -1}) {
        float centre = height;
        for (int a = 0; a <= distance; ++a) {
            const int column = i + columnStep * a;
            float nextCentre = centre;
            for (const int rowStep : {1, -1}) {
                if (!WalkHalfColumn(a, j, column, columnStep, rowStep, distance, centre,
                                    &nextCentre, edge))
                    return false;
            }
            centre = nextCentre;
        }
    }
    return edge;
}

bool NavGrid::WalkHalfColumn(int columnOffset, int j, int column, int columnStep, int rowStep,
                             int distance, float centreHeight, float* nextCentre,
                             bool& edge) const {
    float carried = centreHeight;
    const int outward = column + columnStep;
    for (int b = 0; b <= distance; ++b) {
        const int row = j + rowStep * b;
        const bool ring = columnOffset == distance || b == distance;
        const auto check = [&](int ci, int cj, float& h) {
            if (FindLevel(ci, cj, h))
                return true;
            edge = edge || ring;
            return ring;
        };
        float beside = carried;
        if (!check(outward, row, beside))
            return false;
        if (b == 0)
            *nextCentre = beside;  // where the next column's walk starts
        float diagonal = carried;
        if (!check(outward, row + rowStep, diagonal))
            return false;
        float next = carried;
        if (!check(column, row + rowStep, next))
            return false;
        carried = next;
    }
    return true;
}
