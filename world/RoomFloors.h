#pragma once
// The floor polygons of one room file and the floor queries of the nav net and the AI
// library: the heights of all floors under a point and whether a straight walk stays on
// walkable floor. Built once after the room file is read; queries only read it, from any
// thread.
#include <functional>
#include <memory>
#include <vector>

#include "core/Vertex3.h"
#include "world/FloorGrid.h"
#include "world/FloorPolygon.h"

class Drawable;

class RoomFloors {
public:
    // A heights buffer: element 0 the count n as a float, elements 1..n the heights.
    static constexpr int kHeightBufferSize = 51;
    static constexpr int kMaxHeights = kHeightBufferSize - 1;

    RoomFloors() = default;
    RoomFloors(const RoomFloors&) = delete;
    RoomFloors& operator=(const RoomFloors&) = delete;

    // Builds the polygons from the walkable faces (normal z above `floorCosine`) of the meshes
    // (block type 3) of an object list that is a DrawableList; any other object list gives
    // none.
    void Build(const Drawable& objectList, float floorCosine);
    // Takes polygons made elsewhere (read back from a floor file) in place of any it holds.
    void Adopt(std::vector<std::unique_ptr<FloorPolygon>> polygons);
    bool IsEmpty() const { return polygons_.empty(); }
    int Count() const { return static_cast<int>(polygons_.size()); }
    const FloorPolygon& Polygon(int i) const { return *polygons_[static_cast<std::size_t>(i)]; }

    // Whether some polygon holds p in plan.
    bool ContainsInPlan(const Vertex3& p) const;
    // Fills `heights` (kHeightBufferSize floats) with the heights of the polygons over p, in
    // polygon order, at most kMaxHeights of them.
    void GetFloorHeights(const Vertex3& p, float* heights) const;
    // Whether a straight walk from `from` to `to` stays on floor: no climb of 2 to climbLimit,
    // no gap wider than gapLimit / 2, and it ends on the floor under `to`.
    bool FloorPathClear(const Vertex3& from, const Vertex3& to, float climbLimit,
                        float gapLimit) const;

    // Every outline edge as a marker line a quarter unit to the left of the edge: yellow
    // (1, 1, 0) for outer outlines, red (1, 0, 0) for holes.
    void ForEachEdgeMarker(const std::function<void(const Vertex3& from, const Vertex3& to,
                                                    const Vertex3& colour)>& visit) const;

private:
    void AddFacesOf(const class TriMesh& mesh, float floorCosine);
    void BuildGrid();
    // The polygon with the highest floor under p within the standing band, or null.
    const FloorPolygon* StandingPolygon(const Vertex3& p) const;

    std::vector<std::unique_ptr<FloorPolygon>> polygons_;
    FloorGrid grid_;  // over polygons_, rebuilt by Build
};
