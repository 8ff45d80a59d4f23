#pragma once
// A region of walkable floor seen from above (x and y): the union of edge-adjacent walkable
// triangles of one mesh that do not lie above one another, bounded by an outer outline and
// any number of holes, with heights from the triangles under it.
#include <cstdint>
#include <vector>

#include "core/BBox.h"
#include "core/Vertex3.h"

class MeshFace;
class TriMesh;

// One corner of an outline: its position and the mesh vertex it came from.
struct FloorVertex {
    Vertex3 position;
    const TriMesh* mesh = nullptr;
    int vertexIndex = -1;
    uint64_t spot = 0;  // a hash of the position that equal positions share
};

// One closed boundary of a floor polygon; the last vertex connects back to the first.
class FloorOutline {
public:
    // The face's three corners in corner order; not a hole.
    explicit FloorOutline(const MeshFace& face);
    FloorOutline(std::vector<FloorVertex> vertices, bool hole);
    // An outline as it was built and kept: its vertices (their spots are worked out here), its
    // hole flag and its bounds, which may be wider than its vertices.
    FloorOutline(std::vector<FloorVertex> vertices, bool hole, const BBox& bounds);

    const std::vector<FloorVertex>& Vertices() const { return vertices_; }
    int Count() const { return static_cast<int>(vertices_.size()); }
    const BBox& Bounds() const { return bounds_; }
    bool IsHole() const { return hole_; }

    // Seen from above: true inside an outer outline and outside a hole; a point on an edge
    // (within the tolerance in x) is always inside.
    bool Contains2D(const Vertex3& p) const;
    // Whether the face overlaps the region of the outline seen from above (for a hole: lies
    // outside it); sharing an edge or a corner is no overlap.
    bool OverlapsFace(const MeshFace& face) const;

private:
    friend class FloorPolygon;

    void RecomputeBounds();
    // Drops zero-width spikes (a vertex whose neighbours coincide, with the neighbour after it).
    void RemoveSpikes();

    std::vector<FloorVertex> vertices_;
    BBox bounds_;
    bool hole_ = false;
};

class FloorPolygon {
public:
    // One outline made from the face, the face's mesh as the only mesh, no overlaps; the
    // faces of its meshes whose normal z exceeds `floorCosine` are its floor.
    FloorPolygon(const MeshFace& face, float floorCosine);
    // A polygon as it was built and kept; its overlaps are added after.
    FloorPolygon(std::vector<FloorOutline> outlines, std::vector<const TriMesh*> meshes,
                 const BBox& bounds, float floorCosine);
    FloorPolygon(const FloorPolygon&) = delete;
    FloorPolygon& operator=(const FloorPolygon&) = delete;

    // The outer outline first, then the holes.
    const std::vector<FloorOutline>& Outlines() const { return outlines_; }
    const std::vector<const TriMesh*>& Meshes() const { return meshes_; }
    const std::vector<const FloorPolygon*>& Overlaps() const { return overlaps_; }
    const BBox& Bounds() const { return bounds_; }

    // Whether the point lies over the polygon seen from above.
    bool Contains(const Vertex3& p) const;
    // Sets p.z to the height of the polygon's floor under p's x and y; false when no walkable
    // triangle of its meshes lies there.
    bool GetHeight(Vertex3& p) const;
    bool OverlapsFace(const MeshFace& face) const;
    // Whether either polygon lists the other as lying above or below it.
    bool IsStackedWith(const FloorPolygon& other) const;
    // Records a polygon that overlaps this one seen from above (once).
    void AddOverlap(const FloorPolygon* other);
    // In the overlap set: `old` is replaced by `replacement` (added unless present).
    void ReplaceOverlap(const FloorPolygon* old, const FloorPolygon* replacement);
    // Joins `other` into this polygon along a shared edge; `other` is left empty. False (both
    // unchanged) when they share no edge or are stacked.
    bool Merge(FloorPolygon& other);

private:
    static bool FindSharedEdge(const FloorOutline& a, const FloorOutline& b, int& aFrom,
                               int& bFrom);
    // Splices b into a at a's edge aFrom -> aFrom + 1, which b runs backwards from bFrom.
    static void Splice(FloorOutline& a, int aFrom, const FloorOutline& b, int bFrom);
    // Whether some edge of the outlines may have its reverse among them (never false when one
    // does).
    bool HasReversedEdgePair() const;
    bool ResolveInnerSharedEdge();
    void CutOutline(int outline, int first, int second);

    std::vector<FloorOutline> outlines_;
    std::vector<const TriMesh*> meshes_;
    std::vector<const FloorPolygon*> overlaps_;
    BBox bounds_;
    float floorCosine_;
};
