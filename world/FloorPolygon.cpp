#include "world/FloorPolygon.h"

#include <algorithm>
#include <utility>

#include "world/MeshFace.h"
#include "world/TriMesh.h"

namespace {

// Inner shared edges resolved per merge at most; each resolution removes an edge pair, so
// the bound is never reached by consistent data.
constexpr int kMaxResolutions = 100000;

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
        vertices_.push_back({face.Corner(corner), &face.Mesh(), face.GetVertexIndex(corner)});
        bounds_ += face.Corner(corner);
    }
}

FloorOutline::FloorOutline(std::vector<FloorVertex> vertices, bool hole)
    : vertices_(std::move(vertices)), hole_(hole) {
    RecomputeBounds();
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
    const Vertex3& c0 = face.Corner(0);
    const Vertex3& c1 = face.Corner(1);
    const Vertex3& c2 = face.Corner(2);
    if (bounds_.IsEmpty() ||
        (!InPlan(bounds_, c0) && !InPlan(bounds_, c1) && !InPlan(bounds_, c2))) {
        return hole_;
    }
    const Vertex3 m = (c0 + c1 + c2) * 0.33333334f;
    bool inside = hole_;
    const int count = Count();
    for (int i = 0; i < count; ++i) {
        const Vertex3& a = vertices_[static_cast<std::size_t>(Previous(i, count))].position;
        const Vertex3& b = vertices_[static_cast<std::size_t>(i)].position;
        if (face.SegmentCrosses2D(a, b)) {
            return true;
        }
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
        for (int i = 0; i < triangles; ++i) {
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

bool FloorPolygon::ResolveInnerSharedEdge() {
    const int outlineCount = static_cast<int>(outlines_.size());
    // First an edge and its reverse within one outline.
    for (int o = 0; o < outlineCount; ++o) {
        const FloorOutline& outline = outlines_[static_cast<std::size_t>(o)];
        const int count = outline.Count();
        for (int i = 0; i < count; ++i) {
            const int xi = Previous(i, count);
            const Vertex3& x = outline.vertices_[static_cast<std::size_t>(xi)].position;
            const Vertex3& y = outline.vertices_[static_cast<std::size_t>(i)].position;
            for (int j = 0; j < count; ++j) {
                const int yj = Previous(j, count);
                if (yj != xi && outline.vertices_[static_cast<std::size_t>(yj)].position == y &&
                    outline.vertices_[static_cast<std::size_t>(j)].position == x) {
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
