#include "world/RoomFloors.h"

#include <algorithm>
#include <cmath>

#include "core/Vertex2.h"
#include "stream/BlockObject.h"
#include "world/DrawableList.h"
#include "world/MeshFace.h"
#include "world/TriMesh.h"

namespace {

// A point counts as standing on a floor from this far below it up to kStandBand above it.
constexpr float kStandBand = 2.0f;
// Points this close horizontally and in height need no floor check.
constexpr float kNearDistance = 4.0f;
constexpr float kNearHeight = 2.00001f;
// The walk samples the floor this far before each crossing.
constexpr float kStepLength = 0.05f;
// Crossings nearer than this to the last entry take the entry's height.
constexpr float kNearCrossing = 0.1f;
// A crossing this far below the current floor belongs to a floor underneath.
constexpr float kDropInside = -0.08f;
constexpr float kDropFromGap = -2.0f;
// A rise below this steps onto the crossed polygon.
constexpr float kStepUp = 2.0f;

struct FloorCrossing {
    float key;
    Vertex3 point;
    const FloorPolygon* polygon;
    int order;  // the order in which crossings were found (polygon, then edge)
};

// Orders a heap so that the smallest key comes first, equal keys in their fixed order.
bool LaterCrossing(const FloorCrossing& a, const FloorCrossing& b) {
    return a.key != b.key ? a.key > b.key : a.order > b.order;
}

// The next crossing of the walk: the nearest; among equally near ones, the one that leaves
// the current polygon comes first, so that stepping between floors that share an edge does
// not depend on which of the two edges is met first.
FloorCrossing NextCrossing(std::vector<FloorCrossing>& heap, const FloorPolygon* current) {
    std::pop_heap(heap.begin(), heap.end(), LaterCrossing);
    FloorCrossing next = heap.back();
    heap.pop_back();
    if (next.polygon == current) {
        return next;
    }
    for (auto it = heap.begin(); it != heap.end(); ++it) {
        if (it->key == next.key && it->polygon == current) {
            std::swap(next, *it);
            std::make_heap(heap.begin(), heap.end(), LaterCrossing);
            break;
        }
    }
    return next;
}

}  // namespace

void RoomFloors::Build(const Drawable& objectList, float floorCosine) {
    if (objectList.GetType() != kBlockDrawableList) {
        return;
    }
    const auto& list = static_cast<const DrawableList&>(objectList);
    for (const Drawable* child : list.Children()) {
        if (child->GetType() == kBlockTriMesh) {
            AddFacesOf(static_cast<const TriMesh&>(*child), floorCosine);
        }
    }
    BuildGrid();
}

void RoomFloors::Adopt(std::vector<std::unique_ptr<FloorPolygon>> polygons) {
    polygons_ = std::move(polygons);
    BuildGrid();
}

void RoomFloors::BuildGrid() {
    std::vector<const FloorPolygon*> polygons;
    polygons.reserve(polygons_.size());
    for (const auto& polygon : polygons_)
        polygons.push_back(polygon.get());
    grid_.Build(polygons);
}

bool RoomFloors::ContainsInPlan(const Vertex3& p) const {
    for (const int i : grid_.Candidates(p)) {
        if (polygons_[static_cast<std::size_t>(i)]->Contains(p))
            return true;
    }
    return false;
}

void RoomFloors::AddFacesOf(const TriMesh& mesh, float floorCosine) {
    const std::size_t firstOfMesh = polygons_.size();
    const int triangles = mesh.GetTriangleCount();
    for (int i = 0; i < triangles; ++i) {
        const MeshFace face(mesh, i);
        if (!face.IsWalkable(floorCosine)) {
            continue;
        }
        auto polygon = std::make_unique<FloorPolygon>(face, floorCosine);
        for (const auto& existing : polygons_) {
            if (existing->OverlapsFace(face)) {
                polygon->AddOverlap(existing.get());
            }
        }
        bool merged = false;
        for (std::size_t k = firstOfMesh; k < polygons_.size() && !merged; ++k) {
            merged = polygons_[k]->Merge(*polygon);
        }
        if (!merged) {
            polygons_.push_back(std::move(polygon));
        }
    }
    // Join this mesh's polygons that came to share edges.
    for (std::size_t a = firstOfMesh; a < polygons_.size(); ++a) {
        for (std::size_t b = a + 1; b < polygons_.size();) {
            if (!polygons_[a]->Merge(*polygons_[b])) {
                ++b;
                continue;
            }
            const FloorPolygon* gone = polygons_[b].get();
            for (const auto& polygon : polygons_) {
                polygon->ReplaceOverlap(gone, polygons_[a].get());
            }
            polygons_.erase(polygons_.begin() + static_cast<std::ptrdiff_t>(b));
        }
    }
}

void RoomFloors::GetFloorHeights(const Vertex3& p, float* heights) const {
    int count = 0;
    for (const int i : grid_.Candidates(p)) {
        const auto& polygon = polygons_[static_cast<std::size_t>(i)];
        if (count >= kMaxHeights) {
            break;
        }
        Vertex3 q = p;
        if (polygon->Contains(p) && polygon->GetHeight(q)) {
            ++count;
            heights[count] = q.z;
        }
    }
    heights[0] = static_cast<float>(count);
}

const FloorPolygon* RoomFloors::StandingPolygon(const Vertex3& p) const {
    const FloorPolygon* best = nullptr;
    float bestHeight = -100000000.0f;
    for (const int i : grid_.Candidates(p)) {
        const auto& polygon = polygons_[static_cast<std::size_t>(i)];
        Vertex3 q = p;
        if (!polygon->Contains(p) || !polygon->GetHeight(q)) {
            continue;
        }
        const float above = p.z - q.z;
        if (above >= -kGeomEps && above < kStandBand && q.z > bestHeight) {
            bestHeight = q.z;
            best = polygon.get();
        }
    }
    return best;
}

bool RoomFloors::FloorPathClear(const Vertex3& from, const Vertex3& to, float climbLimit,
                                float gapLimit) const {
    const Vertex3 d = to - from;
    const float length = d.Length();
    const Vertex3 step = d / length * kStepLength;
    if (length < kNearDistance && std::fabs(from.z - to.z) < kNearHeight) {
        return true;
    }
    const FloorPolygon* start = StandingPolygon(from);
    const FloorPolygon* end = StandingPolygon(to);
    if (start == nullptr || end == nullptr) {
        return false;
    }

    // Every crossing of the walk with an outline edge, nearest first.
    // One scratch heap per thread: the walk test runs for every link the nav net tries.
    thread_local std::vector<FloorCrossing> crossings;
    crossings.clear();
    const Vertex2 from2(from.x, from.y);
    const Vertex2 to2(to.x, to.y);
    // The walk's plan, to pass over outlines apart from it by the test of IntersectSegments2D.
    const float walkMinX = std::min(from.x, to.x);
    const float walkMaxX = std::max(from.x, to.x);
    const float walkMinY = std::min(from.y, to.y);
    const float walkMaxY = std::max(from.y, to.y);
    for (const auto& polygon : polygons_) {
        for (const FloorOutline& outline : polygon->Outlines()) {
            // An outline's bounds hold all its edges: none crosses a walk apart from them.
            const BBox& box = outline.Bounds();
            if (!box.IsEmpty() &&
                (walkMinX - box.max.x > kGeomEps || box.min.x - walkMaxX > kGeomEps ||
                 walkMinY - box.max.y > kGeomEps || box.min.y - walkMaxY > kGeomEps)) {
                continue;
            }
            const auto& vertices = outline.Vertices();
            const std::size_t count = vertices.size();
            for (std::size_t i = 0; i < count; ++i) {
                const Vertex3& a = vertices[i == 0 ? count - 1 : i - 1].position;
                const Vertex3& b = vertices[i].position;
                Vertex2 at;
                if (!IntersectSegments2D(from2, to2, Vertex2(a.x, a.y), Vertex2(b.x, b.y), at)) {
                    continue;
                }
                const float dx = b.x - a.x;
                const float dy = b.y - a.y;
                float t = 0.0f;
                if (std::fabs(dy) >= std::fabs(dx)) {
                    t = dy != 0.0f ? (at.y - a.y) / dy : 0.0f;
                } else {
                    t = (at.x - a.x) / dx;
                }
                const float key = std::fabs(at.y - from.y) + std::fabs(at.x - from.x);
                crossings.push_back({key,
                                     {at.x, at.y, a.z + t * (b.z - a.z)},
                                     polygon.get(),
                                     static_cast<int>(crossings.size())});
            }
        }
    }
    std::make_heap(crossings.begin(), crossings.end(), LaterCrossing);

    const FloorPolygon* current = start;
    Vertex3 entry = from;
    Vertex3 exit;
    while (!crossings.empty()) {
        const FloorCrossing k = NextCrossing(crossings, current);
        if (k.polygon == current) {
            // The walk leaves its polygon here.
            exit = k.point;
            current = nullptr;
            continue;
        }
        float before;
        if (current != nullptr) {
            if (std::fabs(k.point.x - entry.x) + std::fabs(k.point.y - entry.y) >= kNearCrossing) {
                Vertex3 sample = k.point - step;
                if (current->Contains(sample)) {
                    before = current->GetHeight(sample) ? sample.z : k.point.z - step.z;
                } else {
                    before = from.z;
                }
            } else {
                before = entry.z;
            }
        } else {
            if (std::fabs(k.point.x - exit.x) > gapLimit * 0.5f ||
                std::fabs(k.point.y - exit.y) > gapLimit * 0.5f) {
                return false;  // the gap is too wide to step over
            }
            before = exit.z;
        }
        const float rise = k.point.z - before;
        const float lowest = current != nullptr ? kDropInside : kDropFromGap;
        if (rise <= lowest) {
            continue;  // an edge of a floor underneath
        }
        if (rise < kStepUp) {
            current = k.polygon;
            entry = k.point;
        } else if (rise < climbLimit) {
            return false;  // a climb too high to step, too low to pass under
        }
        // A rise of climbLimit or more is an edge of a floor far above.
    }
    return current == end;
}

void RoomFloors::ForEachEdgeMarker(
    const std::function<void(const Vertex3&, const Vertex3&, const Vertex3&)>& visit) const {
    for (const auto& polygon : polygons_) {
        for (const FloorOutline& outline : polygon->Outlines()) {
            const Vertex3 colour = outline.IsHole() ? Vertex3(1, 0, 0) : Vertex3(1, 1, 0);
            const auto& vertices = outline.Vertices();
            const std::size_t count = vertices.size();
            for (std::size_t i = 0; i < count; ++i) {
                const Vertex3& a = vertices[i == 0 ? count - 1 : i - 1].position;
                const Vertex3& b = vertices[i].position;
                const float dx = b.x - a.x;
                const float dy = b.y - a.y;
                const float t = std::sqrt(dx * dx + dy * dy);
                Vertex3 offset;
                if (t > kGeomEps) {
                    offset = Vertex3(-dy, dx, 0.0f) / t * 0.25f;
                }
                visit(a + offset, b + offset, colour);
            }
        }
    }
}
