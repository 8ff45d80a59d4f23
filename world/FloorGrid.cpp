#include "world/FloorGrid.h"

#include <algorithm>
#include <cmath>

#include "core/BBox.h"
#include "world/FloorPolygon.h"

namespace {

// About this many polygons share a cell of an even floor plan; a side has at most kMaxSide cells.
constexpr float kPolygonsPerCell = 2.0f;
constexpr int kMaxSide = 64;

// The plan region a point must lie in for the polygon to contain it: the bounds of its first
// outer outline; null for a polygon of holes only, which may contain any point.
const BBox* OuterBounds(const FloorPolygon& polygon) {
    for (const FloorOutline& outline : polygon.Outlines()) {
        if (!outline.IsHole())
            return &outline.Bounds();
    }
    return nullptr;
}

// The whole number `value` as an int in [low, high]: clamped before the conversion, which is
// undefined beyond the int range; NaN gives low.
int ClampToInt(float value, int low, int high) {
    if (!(value > static_cast<float>(low)))
        return low;
    if (value >= static_cast<float>(high))
        return high;
    return static_cast<int>(value);
}

int Side(float extent, float cellSide) {
    if (!(extent > 0.0f) || !(cellSide > 0.0f) || !std::isfinite(extent))
        return 1;
    return ClampToInt(std::ceil(extent / cellSide), 1, kMaxSide);
}

}  // namespace

void FloorGrid::Build(std::span<const FloorPolygon* const> polygons) {
    cellStart_.clear();
    polygons_.clear();
    BBox all;
    int everywhere = 0;
    for (const FloorPolygon* polygon : polygons) {
        const BBox* box = OuterBounds(*polygon);
        if (box == nullptr)
            ++everywhere;
        else if (!box->IsEmpty())
            all |= *box;
    }
    if (all.IsEmpty() && everywhere == 0) {
        columns_ = rows_ = 0;
        return;
    }
    if (all.IsEmpty())
        all = BBox(Vertex3(0.0f, 0.0f, 0.0f), Vertex3(0.0f, 0.0f, 0.0f));
    minX_ = all.min.x;
    minY_ = all.min.y;
    maxX_ = all.max.x;
    maxY_ = all.max.y;
    const float width = maxX_ - minX_;
    const float depth = maxY_ - minY_;
    // Square cells of about kPolygonsPerCell polygons' share of the plan's area.
    const float cells = std::max(1.0f, static_cast<float>(polygons.size()) / kPolygonsPerCell);
    const float cellSide = std::sqrt(std::max(width, 1e-3f) * std::max(depth, 1e-3f) / cells);
    columns_ = Side(width, cellSide);
    rows_ = Side(depth, cellSide);
    perCellX_ = width > 0.0f ? static_cast<float>(columns_) / width : 0.0f;
    perCellY_ = depth > 0.0f ? static_cast<float>(rows_) / depth : 0.0f;

    // Two passes over the polygons: count per cell, then fill in polygon order.
    const std::size_t cellCount =
        static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_);
    std::vector<int> counts(cellCount + 1, 0);
    const auto forEachCell = [&](const FloorPolygon& polygon, auto&& visit) {
        const BBox* box = OuterBounds(polygon);
        if (box != nullptr && box->IsEmpty())
            return;
        const int x0 = box != nullptr ? CellX(box->min.x) : 0;
        const int x1 = box != nullptr ? CellX(box->max.x) : columns_ - 1;
        const int y0 = box != nullptr ? CellY(box->min.y) : 0;
        const int y1 = box != nullptr ? CellY(box->max.y) : rows_ - 1;
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x)
                visit(static_cast<std::size_t>(y) * static_cast<std::size_t>(columns_) +
                      static_cast<std::size_t>(x));
        }
    };
    for (const FloorPolygon* polygon : polygons)
        forEachCell(*polygon, [&](std::size_t cell) { ++counts[cell]; });
    cellStart_.assign(cellCount + 1, 0);
    for (std::size_t cell = 0; cell < cellCount; ++cell)
        cellStart_[cell + 1] = cellStart_[cell] + counts[cell];
    polygons_.resize(static_cast<std::size_t>(cellStart_[cellCount]));
    std::vector<int> next(cellStart_.begin(), cellStart_.end() - 1);
    for (std::size_t i = 0; i < polygons.size(); ++i) {
        forEachCell(*polygons[i], [&](std::size_t cell) {
            polygons_[static_cast<std::size_t>(next[cell]++)] = static_cast<int>(i);
        });
    }
}

int FloorGrid::CellX(float x) const {
    // Monotonic in x, so a point within a polygon's bounds falls in one of the polygon's cells.
    return ClampToInt(std::floor((x - minX_) * perCellX_), 0, columns_ - 1);
}

int FloorGrid::CellY(float y) const {
    return ClampToInt(std::floor((y - minY_) * perCellY_), 0, rows_ - 1);
}

std::span<const int> FloorGrid::Candidates(const Vertex3& p) const {
    if (columns_ == 0)
        return {};
    // Outside the plan of every outer outline (or at no point at all) only polygons of holes
    // alone could hold p; they are in every cell, so the nearest cell answers for them too.
    const float x = std::isnan(p.x) ? minX_ : std::clamp(p.x, minX_, maxX_);
    const float y = std::isnan(p.y) ? minY_ : std::clamp(p.y, minY_, maxY_);
    const std::size_t cell =
        static_cast<std::size_t>(CellY(y)) * static_cast<std::size_t>(columns_) +
        static_cast<std::size_t>(CellX(x));
    const auto first = static_cast<std::size_t>(cellStart_[cell]);
    const auto last = static_cast<std::size_t>(cellStart_[cell + 1]);
    return std::span<const int>(polygons_).subspan(first, last - first);
}
