#include "world/FloorPolygon.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <utility>
#include <vector>

#include "world/MeshFace.h"
#include "world/TriMesh.h"

namespace {

// Inner shared edges resolved per merge at most; each resolution removes an edge pair, so
// the bound is never reached by consistent data.
constexpr int kMaxResolutions = 100000;

// A hash of a directed edge's two positions that equal positions share (-0 and +0 alike).
uint64_t EdgeKey(const Vertex3& from, const Vertex3& to) {
    uint64_t h = 0xCBF29CE484222325ULL;
    for (float v : {from.x, from.y, from.z, to.x, to.y, to.z}) {
        h ^= std::bit_cast<uint32_t>(v + 0.0f);
        h *= 0x100000001B3ULL;
        h ^= h >> 29;
    }
    return h;
}

// A hash of one position that equal positions share (-0 and +0 alike).
uint64_t SpotKey(const Vertex3& p) {
    uint64_t h = 0xCBF29CE484222325ULL;
    for (float v : {p.x, p.y, p.z}) {
        h ^= std::bit_cast<uint32_t>(v + 0.0f);
        h *= 0x100000001B3ULL;
        h ^= h >> 29;
    }
    return h;
}

bool InPlan(const BBox& box, const Vertex3& p) {
    return p.x >= box.min.x && p.x <= box.max.x && p.y >= box.min.y && p.y <= box.max.y;
}

int Previous(int index, int count) {
    return index == 0 ? count - 1 : index - 1;
}

int Next(int index, int count) {
    return index + 1 == count ? 0 : index + 1;
}

// The vertices of a cyclic list from `first` up to (not including) `stop`.
std::vector<FloorVertex> CyclicRange(const std::vector<FloorVertex>& v, int first, int stop) {
    std::vector<FloorVertex> out;
    const int count = static_cast<int>(v.size());
    for (int i = first; i != stop; i = Next(i, count)) {
        out.push_back(v[static_cast<std::size_t>(i)]);
    }
    return out;
}

template <class T>
void AddOnce(std::vector<T>& set, T value) {
    if (std::find(set.begin(), set.end(), value) == set.end()) {
        set.push_back(value);
    }
}

}  // namespace

// ---- FloorOutline ----

FloorOutline::FloorOutline(const MeshFace& face) {
    for (int corner = 0; corner < 3; ++corner) {
        vertices_.push_back({face.Corner(corner), &face.Mesh(), face.GetVertexIndex(corner),
                             SpotKey(face.Corner(corner))});
        bounds_ += face.Corner(corner);
    }
}

FloorOutline::FloorOutline(std::vector<FloorVertex> vertices, bool hole)
    : vertices_(std::move(vertices)), hole_(hole) {
    RecomputeBounds();
}

FloorOutline::FloorOutline(std::vector<FloorVertex> vertices, bool hole, const BBox& bounds)
    : vertices_(std::move(vertices)), bounds_(bounds), hole_(hole) {
    for (FloorVertex& v : vertices_) {
        v.spot = SpotKey(v.position);
    }
}

void FloorOutline::RecomputeBounds() {
    bounds_ = BBox();
    for (const FloorVertex& v : vertices_) {
        bounds_ += v.position;
    }
}

void FloorOutline::RemoveSpikes() {
    bool removed = true;
    while (removed && !vertices_.empty()) {
        removed = false;
        const int count = static_cast<int>(vertices_.size());
        if (count <= 2) {
            // Two vertices enclose nothing: the outline goes and back.
            vertices_.clear();
            return;
        }
        for (int i = 0; i < count; ++i) {
            const int before = Previous(i, count);
            const int after = Next(i, count);
            if (vertices_[static_cast<std::size_t>(before)].position ==
                vertices_[static_cast<std::size_t>(after)].position) {
                // Erase the higher index first so that the lower one stays valid.
                const int high = std::max(i, after);
                const int low = std::min(i, after);
                vertices_.erase(vertices_.begin() + high);
                vertices_.erase(vertices_.begin() + low);
                removed = true;
                break;
            }
        }
    }
}

bool FloorOutline::Contains2D(const Vertex3& p) const {
    if (bounds_.IsEmpty() || !InPlan(bounds_, p)) {
        return hole_;
    }
    bool inside = hole_;
    const int count = Count();
    for (int i = 0; i < count; ++i) {
        const Vertex3& a = vertices_[static_cast<std::size_t>(Previous(i, count))].position;
        const Vertex3& b = vertices_[static_cast<std::size_t>(i)].position;
        if ((p.y >= a.y) == (p.y >= b.y)) {
            continue;
        }
        if ((a.x > p.x) != (b.x > p.x)) {
            const float x = a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y);
            if (x >= p.x - kGeomEps) {
                if (x >= p.x + kGeomEps) {
                    inside = !inside;
                } else {
                    return true;  // on the edge
                }
            }
        } else if (a.x > p.x && b.x > p.x) {
            inside = !inside;
        }
    }
    return inside;
}

bool FloorOutline::OverlapsFace(const MeshFace& face) const {
    const Vertex3 corners[3] = {face.Corner(0), face.Corner(1), face.Corner(2)};
    if (bounds_.IsEmpty() || (!InPlan(bounds_, corners[0]) && !InPlan(bounds_, corners[1]) &&
                              !InPlan(bounds_, corners[2]))) {
        return hole_;
    }
    const Vertex3 m = (corners[0] + corners[1] + corners[2]) * 0.33333334f;
    // An edge crosses the face (MeshFace::SegmentCrosses2D) only when no edge test of the face
    // has both its ends off the inner side: each vertex's sides are worked out once, as a mask
    // of the face edges it is not strictly inside of, and shared by the two edges that meet
    // there.
    const MeshFace::EdgePairs& edges = face.InsideEdges();
    const auto notInside = [&](const Vertex3& p) {
        unsigned mask = 0;
        for (unsigned k = 0; k < 3; ++k) {
            if (EdgeSide2D(corners[edges[k][0]], p, corners[edges[k][1]]) != -1)
                mask |= 1u << k;
        }
        return mask;
    };
    // The other half of the crossing: the line through the edge separates the corners.
    const auto separates = [&](const Vertex3& p, const Vertex3& q) {
        int firstSide = 0;
        for (const Vertex3& corner : corners) {
            const int side = EdgeSide2D(p, q, corner);
            if (side == 0) {
                continue;
            }
            if (firstSide == 0) {
                firstSide = side;
            } else if (side != firstSide) {
                return true;
            }
        }
        return false;
    };
    bool inside = hole_;
    const int count = Count();
    if (count == 0) {
        return inside;
    }
    unsigned before = notInside(vertices_[static_cast<std::size_t>(count - 1)].position);
    for (int i = 0; i < count; ++i) {
        const Vertex3& a = vertices_[static_cast<std::size_t>(Previous(i, count))].position;
        const Vertex3& b = vertices_[static_cast<std::size_t>(i)].position;
        const unsigned here = notInside(b);
        if ((before & here) == 0 && separates(a, b)) {
            return true;
        }
        before = here;
        if ((m.y >= a.y) == (m.y >= b.y)) {
            continue;
        }
        if ((b.x > m.x) == (a.x > m.x)) {
            if (a.x > m.x) {
                inside = !inside;
            }
        } else if ((b.x - a.x) / (b.y - a.y) * (m.y - a.y) + (a.x - m.x) > 0.0f) {
            inside = !inside;
        }
    }
    return inside;
}

// ---- FloorPolygon ----

FloorPolygon::FloorPolygon(const MeshFace& face, float floorCosine) : floorCosine_(floorCosine) {
    outlines_.emplace_back(face);
    meshes_.push_back(&face.Mesh());
    bounds_ = outlines_.front().Bounds();
}

FloorPolygon::FloorPolygon(std::vector<FloorOutline> outlines, std::vector<const TriMesh*> meshes,
                           const BBox& bounds, float floorCosine)
    : outlines_(std::move(outlines)),
      meshes_(std::move(meshes)),
      bounds_(bounds),
      floorCosine_(floorCosine) {}

bool FloorPolygon::Contains(const Vertex3& p) const {
    if (outlines_.empty()) {
        return false;
    }
    for (const FloorOutline& outline : outlines_) {
        if (!outline.Contains2D(p)) {
            return false;
        }
    }
    return true;
}

bool FloorPolygon::GetHeight(Vertex3& p) const {
    for (const TriMesh* mesh : meshes_) {
        if (!InPlan(*mesh->GetBounds(), p)) {
            continue;
        }
        const int triangles = mesh->GetTriangleCount();
        constexpr int kRun = static_cast<int>(TriangleClusters::kRun);
        for (int i = 0; i < triangles; ++i) {
            // A run of faces wholly beyond one side of the floor's box holds none with all its
            // corners in the box.
            if (i % kRun == 0 && !mesh->RunMayTouch(static_cast<std::size_t>(i / kRun), bounds_)) {
                i += kRun - 1;
                continue;
            }
            const MeshFace face(*mesh, i);
            if (!bounds_.Contains(face.Corner(0)) || !bounds_.Contains(face.Corner(1)) ||
                !bounds_.Contains(face.Corner(2))) {
                continue;
            }
            if (face.IsWalkable(floorCosine_) && face.ContainsPoint2D(p) && face.HeightAt(p)) {
                return true;
            }
        }
    }
    return false;
}

bool FloorPolygon::OverlapsFace(const MeshFace& face) const {
    if (outlines_.empty()) {
        return false;
    }
    for (const FloorOutline& outline : outlines_) {
        if (!outline.OverlapsFace(face)) {
            return false;
        }
    }
    return true;
}

bool FloorPolygon::IsStackedWith(const FloorPolygon& other) const {
    const auto holds = [](const FloorPolygon& set, const FloorPolygon* member) {
        return std::find(set.overlaps_.begin(), set.overlaps_.end(), member) != set.overlaps_.end();
    };
    return holds(*this, &other) || holds(other, this);
}

void FloorPolygon::AddOverlap(const FloorPolygon* other) {
    AddOnce(overlaps_, other);
}

void FloorPolygon::ReplaceOverlap(const FloorPolygon* old, const FloorPolygon* replacement) {
    const auto found = std::find(overlaps_.begin(), overlaps_.end(), old);
    if (found == overlaps_.end()) {
        return;
    }
    overlaps_.erase(found);
    AddOnce(overlaps_, replacement);
}

bool FloorPolygon::FindSharedEdge(const FloorOutline& a, const FloorOutline& b, int& aFrom,
                                  int& bFrom) {
    const int aCount = a.Count();
    const int bCount = b.Count();
    for (int i = 0; i < aCount; ++i) {
        const int ai = Previous(i, aCount);
        const Vertex3& x = a.vertices_[static_cast<std::size_t>(ai)].position;
        const Vertex3& y = a.vertices_[static_cast<std::size_t>(i)].position;
        for (int j = 0; j < bCount; ++j) {
            const int bj = Previous(j, bCount);
            if (b.vertices_[static_cast<std::size_t>(bj)].position == y &&
                b.vertices_[static_cast<std::size_t>(j)].position == x) {
                aFrom = ai;
                bFrom = bj;
                return true;
            }
        }
    }
    return false;
}

void FloorPolygon::Splice(FloorOutline& a, int aFrom, const FloorOutline& b, int bFrom) {
    // b runs Y (bFrom), X (bFrom + 1), then the rest back to Y: insert that rest after X.
    const int bCount = b.Count();
    const int first = Next(Next(bFrom, bCount), bCount);
    std::vector<FloorVertex> rest = CyclicRange(b.vertices_, first, bFrom);
    a.vertices_.insert(a.vertices_.begin() + aFrom + 1, rest.begin(), rest.end());
}

bool FloorPolygon::Merge(FloorPolygon& other) {
    if (outlines_.empty() || IsStackedWith(other) || !bounds_.Overlaps(other.bounds_)) {
        return false;
    }
    int aIndex = -1, bIndex = -1, aFrom = 0, bFrom = 0;
    for (int i = 0; i < static_cast<int>(outlines_.size()) && aIndex < 0; ++i) {
        const FloorOutline& a = outlines_[static_cast<std::size_t>(i)];
        for (int j = 0; j < static_cast<int>(other.outlines_.size()); ++j) {
            const FloorOutline& b = other.outlines_[static_cast<std::size_t>(j)];
            if (a.bounds_.IsEmpty() || b.bounds_.IsEmpty() || !a.bounds_.Overlaps(b.bounds_)) {
                continue;
            }
            if (FindSharedEdge(a, b, aFrom, bFrom)) {
                aIndex = i;
                bIndex = j;
                break;
            }
        }
    }
    if (aIndex < 0) {
        return false;
    }

    FloorOutline& joined = outlines_[static_cast<std::size_t>(aIndex)];
    const FloorOutline& b = other.outlines_[static_cast<std::size_t>(bIndex)];
    Splice(joined, aFrom, b, bFrom);
    joined.bounds_ |= b.bounds_;
    joined.RemoveSpikes();
    const bool bWasHole = b.hole_;
    if (bWasHole) {
        joined.hole_ = true;
    }
    std::vector<FloorOutline> rest;
    for (int j = 0; j < static_cast<int>(other.outlines_.size()); ++j) {
        if (j != bIndex) {
            rest.push_back(std::move(other.outlines_[static_cast<std::size_t>(j)]));
        }
    }
    other.outlines_.clear();
    if (joined.vertices_.empty()) {
        outlines_.erase(outlines_.begin() + aIndex);
    }
    if (bWasHole) {
        outlines_.insert(outlines_.begin(), std::make_move_iterator(rest.begin()),
                         std::make_move_iterator(rest.end()));
    } else {
        outlines_.insert(outlines_.end(), std::make_move_iterator(rest.begin()),
                         std::make_move_iterator(rest.end()));
    }
    bounds_ |= other.bounds_;
    other.bounds_ = BBox();

    for (int guard = 0; guard < kMaxResolutions && ResolveInnerSharedEdge(); ++guard) {
    }

    for (const FloorPolygon* overlap : other.overlaps_) {
        AddOnce(overlaps_, overlap);
    }
    for (const TriMesh* mesh : other.meshes_) {
        AddOnce(meshes_, mesh);
    }
    other.overlaps_.clear();
    other.meshes_.clear();
    return true;
}

bool FloorPolygon::HasReversedEdgePair() const {
    // Every edge's key goes into an open-addressed table; then each edge looks for the key of
    // its reverse. Equal positions give equal keys, so a pair is never missed; a key met by
    // chance only sends the caller to its exact search.
    thread_local std::vector<uint64_t> table;
    std::size_t edgeCount = 0;
    for (const FloorOutline& outline : outlines_) {
        edgeCount += outline.vertices_.size();
    }
    std::size_t size = 16;
    while (size < 2 * edgeCount) {
        size *= 2;
    }
    table.assign(size, 0);
    const std::size_t mask = size - 1;
    const auto slot = [&](uint64_t key) { return static_cast<std::size_t>(key >> 7) & mask; };
    const auto edgeKey = [](uint64_t from, uint64_t to) {
        const uint64_t key = from * 0x9E3779B97F4A7C15ULL + std::rotl(to, 29);
        return key != 0 ? key : 1;  // 0 marks a free slot
    };
    const auto forEachEdge = [&](auto&& visit) {
        for (const FloorOutline& outline : outlines_) {
            const std::vector<FloorVertex>& v = outline.vertices_;
            const std::size_t count = v.size();
            for (std::size_t i = 0; i < count; ++i) {
                if (visit(v[i == 0 ? count - 1 : i - 1].spot, v[i].spot)) {
                    return true;
                }
            }
        }
        return false;
    };
    forEachEdge([&](uint64_t from, uint64_t to) {
        const uint64_t key = edgeKey(from, to);
        std::size_t at = slot(key);
        while (table[at] != 0 && table[at] != key) {
            at = (at + 1) & mask;
        }
        table[at] = key;
        return false;
    });
    return forEachEdge([&](uint64_t from, uint64_t to) {
        const uint64_t reverse = edgeKey(to, from);
        for (std::size_t at = slot(reverse); table[at] != 0; at = (at + 1) & mask) {
            if (table[at] == reverse) {
                return true;
            }
        }
        return false;
    });
}

bool FloorPolygon::ResolveInnerSharedEdge() {
    // Most merges leave no edge whose reverse is also an edge: one pass over the edges shows it.
    if (!HasReversedEdgePair()) {
        return false;
    }
    const int outlineCount = static_cast<int>(outlines_.size());
    // First an edge and its reverse within one outline: for each edge X -> Y in order, the
    // first edge Y -> X after the outline's start. The edges are sorted by key once, so that
    // each look-up is a search instead of a walk of the outline.
    thread_local std::vector<std::pair<uint64_t, int>> edges;
    for (int o = 0; o < outlineCount; ++o) {
        const FloorOutline& outline = outlines_[static_cast<std::size_t>(o)];
        const int count = outline.Count();
        const auto at = [&](int k) -> const Vertex3& {
            return outline.vertices_[static_cast<std::size_t>(k)].position;
        };
        edges.clear();
        for (int j = 0; j < count; ++j)
            edges.emplace_back(EdgeKey(at(Previous(j, count)), at(j)), j);
        std::sort(edges.begin(), edges.end());
        for (int i = 0; i < count; ++i) {
            const int xi = Previous(i, count);
            const Vertex3& x = at(xi);
            const Vertex3& y = at(i);
            const uint64_t reverse = EdgeKey(y, x);
            auto j = std::lower_bound(edges.begin(), edges.end(), std::make_pair(reverse, 0));
            for (; j != edges.end() && j->first == reverse; ++j) {
                const int yj = Previous(j->second, count);
                if (yj != xi && at(yj) == y && at(j->second) == x) {
                    CutOutline(o, xi, yj);
                    return true;
                }
            }
        }
    }
    // Else an edge of one outline run backwards by another.
    for (int o1 = 0; o1 < outlineCount; ++o1) {
        for (int o2 = 0; o2 < outlineCount; ++o2) {
            if (o1 == o2) {
                continue;
            }
            int from1 = 0, from2 = 0;
            FloorOutline& first = outlines_[static_cast<std::size_t>(o1)];
            const FloorOutline& second = outlines_[static_cast<std::size_t>(o2)];
            if (!FindSharedEdge(first, second, from1, from2)) {
                continue;
            }
            Splice(first, from1, second, from2);
            first.bounds_ |= second.bounds_;
            const bool secondWasHole = second.hole_;
            first.hole_ = secondWasHole;
            first.RemoveSpikes();
            FloorOutline joined = std::move(first);
            // Remove both and put the joined outline back in its place or at the front.
            outlines_.erase(outlines_.begin() + std::max(o1, o2));
            outlines_.erase(outlines_.begin() + std::min(o1, o2));
            if (!joined.vertices_.empty()) {
                const int keptAt = o2 < o1 ? o1 - 1 : o1;
                const int at = secondWasHole ? keptAt : 0;
                outlines_.insert(outlines_.begin() + at, std::move(joined));
            }
            return true;
        }
    }
    return false;
}

void FloorPolygon::CutOutline(int index, int xFirst, int ySecond) {
    FloorOutline& outline = outlines_[static_cast<std::size_t>(index)];
    const int count = outline.Count();
    const Vertex3 x = outline.vertices_[static_cast<std::size_t>(xFirst)].position;
    const Vertex3 y = outline.vertices_[static_cast<std::size_t>(Next(xFirst, count))].position;
    // Edge X -> Y at xFirst and edge Y -> X at ySecond: the piece from the first Y up to the
    // second Y, and the piece from the second X up to the first X.
    std::vector<FloorVertex> piece = CyclicRange(outline.vertices_, Next(xFirst, count), ySecond);
    std::vector<FloorVertex> kept = CyclicRange(outline.vertices_, Next(ySecond, count), xFirst);
    outline.vertices_ = std::move(kept);
    outline.RemoveSpikes();
    outline.RecomputeBounds();
    FloorOutline cut(std::move(piece), false);
    cut.RemoveSpikes();
    cut.RecomputeBounds();

    const Vertex3 middle = (x + y) * 0.5f;
    const bool pieceIsHole = outline.hole_ || outline.Contains2D(middle);
    if (pieceIsHole) {
        cut.hole_ = true;
    } else {
        outline.hole_ = true;
    }
    const bool keptEmpty = outline.vertices_.empty();
    if (keptEmpty) {
        outlines_.erase(outlines_.begin() + index);
    }
    if (!cut.vertices_.empty()) {
        if (pieceIsHole) {
            outlines_.push_back(std::move(cut));
        } else {
            outlines_.insert(outlines_.begin(), std::move(cut));
        }
    }
}
