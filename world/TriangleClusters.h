#pragma once
// Boxes over runs of a mesh's triangles in index order, so that segment and swept-box tests
// pass over whole runs that cannot be touched. A box only ever lets through more than the exact
// per-triangle test accepts: runs are visited in index order and their triangles tested as
// before, so every result is the one of a walk over all triangles.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/Vertex3.h"

class BBox;
class Triangle;

class TriangleClusters {
public:
    // Triangles per run.
    static constexpr std::size_t kRun = 16;

    // Boxes for the triangles over the vertices; the planes of the triangles are computed.
    void Build(const std::vector<Triangle>& triangles, const std::vector<Vertex3>& vertices);
    // Room for the runs of `triangles` triangles, for boxes added run by run.
    void Reserve(std::size_t triangles) { runs_.reserve((triangles + kRun - 1) / kRun); }
    // The box of the next run: `count` (1..kRun) triangles from `first`, whose planes are
    // computed; every run before it holds kRun triangles. `finite` tells that every coordinate
    // of the vertices is a finite number, which spares the test of each corner.
    void AddRun(const Triangle* first, std::size_t count, const Vertex3* vertices, bool finite);
    // Whether every coordinate of the vertices is a finite number.
    static bool AllFinite(const Vertex3* vertices, std::size_t count);
    void Clear() { runs_.clear(); }
    bool Empty() const { return runs_.empty(); }
    std::size_t RunCount() const { return runs_.size(); }

    // Whether run `run` may hold a triangle that the ray from `start` through `end` (from the
    // start on, past the end) meets within the tolerance of the triangle test.
    // `triangles` are those the boxes were built for.
    bool RayMayHit(std::size_t run, const std::vector<Triangle>& triangles, const Vertex3& start,
                   const Vertex3& end) const;
    // Whether run `run` may hold a triangle with a corner inside, or crossing, the box; a run
    // that lies wholly beyond one side of the box is out.
    bool BoxMayTouch(std::size_t run, const BBox& box) const;

private:
    // The segment test projects each triangle along the largest axis of its normal and decides
    // in the other two: a run keeps, for each such axis, the box of its triangles in the other
    // two, grown by that test's tolerance (a prism, open along the axis).
    struct Prism {
        float low[2] = {0.0f, 0.0f};
        float high[2] = {0.0f, 0.0f};
        bool used = false;
    };
    struct Run {
        Vertex3 low;  // corners of the triangles, exact
        Vertex3 high;
        Prism prisms[3];  // by the axis projected away
        // All triangles share the first one's plane and projection: the ray meets that plane at
        // the one point each of them would test.
        bool coplanar = false;
        bool alwaysRay = false;  // a thin or broken triangle: tested whatever the ray
        bool alwaysBox = false;  // a corner that is not a number
    };
    std::vector<Run> runs_;
};
