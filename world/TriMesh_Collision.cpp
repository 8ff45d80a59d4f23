// Swept-box collision of a triangle mesh: a bounds filter, a box-triangle prefilter per
// triangle, then the exact earliest contact of the moving box with one triangle through face,
// leading-edge, axis-gap and edge-against-edge contacts.
#include <cmath>
#include <limits>

#include "core/BBox.h"
#include "core/Plane.h"
#include "core/Vertex3.h"
#include "world/CollisionHit.h"
#include "world/TriMesh.h"

namespace {

// Faces that are not walkable ignore this much of the bottom of a moving box (steps and kerbs).
constexpr float kStepHeight = 2.0f;

const Vertex3 kMargin{kGeomEps, kGeomEps, kGeomEps};

// The box with its bottom raised by the step height.
BBox RaisedBox(const BBox& box) {
    return BBox(Vertex3(box.min.x, box.min.y, box.min.z + kStepHeight), box.max);
}

// The box grown to hold itself moved by `move`, with the tolerance as margin.
BBox SweptBounds(BBox box, const Vertex3& move) {
    const Vertex3 low = box.min + move - kMargin;
    const Vertex3 high = box.max + move + kMargin;
    box += low;
    box += high;
    return box;
}

BBox Moved(const BBox& box, const Vertex3& t) {
    BBox moved = box;
    moved.min += t;
    moved.max += t;
    return moved;
}

// The four edges of the face of `box` that faces along an axis-aligned normal on `axis`
// (the max face for a normal of -1, else the min face), in the fixed order of the test.
void FacingFaceEdges(const BBox& box, int axis, float normalComponent, Vertex3 edges[4][2]) {
    const float level = normalComponent + 1.0f < kGeomEps ? box.max[axis] : box.min[axis];
    const int i = axis == 0 ? 1 : 0;
    const int j = axis == 2 ? 1 : 2;
    const auto corner = [&](float ci, float cj) {
        Vertex3 p;
        p[axis] = level;
        p[i] = ci;
        p[j] = cj;
        return p;
    };
    const float minI = box.min[i], maxI = box.max[i], minJ = box.min[j], maxJ = box.max[j];
    edges[0][0] = corner(maxI, maxJ);
    edges[0][1] = corner(minI, maxJ);
    edges[1][0] = corner(minI, maxJ);
    edges[1][1] = corner(minI, minJ);
    edges[2][0] = corner(minI, minJ);
    edges[2][1] = corner(maxI, minJ);
    edges[3][0] = corner(maxI, minJ);
    edges[3][1] = corner(maxI, maxJ);
}

// The only non-zero axis of a normal of class 3, or the first zero axis of one of class 2.
int FirstAxis(const Vertex3& n, bool zero) {
    for (int axis = 0; axis < 3; ++axis) {
        if ((std::fabs(n[axis]) < kGeomEps) == zero) {
            return axis;
        }
    }
    return 2;
}

// Builds the contact records of one triangle test.
class ContactRecorder {
public:
    ContactRecorder(CollisionHit& rec, const Drawable* mesh, int triangle, const BBox& box)
        : rec_(rec), mesh_(mesh), triangle_(triangle), bottom_(BottomCentre(box)) {}

    void Record(const Vertex3& contact, const Vertex3& normal, const Vertex3& travel) {
        rec_.drawable = mesh_;
        rec_.triangle = triangle_;
        rec_.contact = contact;
        rec_.position = bottom_ + travel;
        rec_.normal = normal;
        rec_.distance = travel.Length();
        found_ = true;
    }
    bool Found() const { return found_; }

private:
    CollisionHit& rec_;
    const Drawable* mesh_;
    int triangle_;
    Vertex3 bottom_;
    bool found_ = false;
};

}  // namespace

bool TriMesh::SweptBoxHit(int /*time*/, const BBox& box, const Vertex3& move, float floorCosine,
                          CollisionHit& hit) const {
    const BBox swept = SweptBounds(box, move);
    const BBox raisedSwept = SweptBounds(RaisedBox(box), move);
    hit.distance = CollisionHit::kNoContact;
    if (!bounds_.Overlaps(swept)) {
        return false;
    }
    const bool still = move.LengthSquared() == 0.0f;
    const TriangleClusters& runs = Runs();
    CollisionHit local;
    for (std::size_t i = 0; i < triangles_.size(); ++i) {
        // A run wholly beyond one side of both boxes holds no triangle that meets either.
        if (i % TriangleClusters::kRun == 0 && !runs.Empty()) {
            const std::size_t run = i / TriangleClusters::kRun;
            if (!runs.BoxMayTouch(run, swept) && !runs.BoxMayTouch(run, raisedSwept)) {
                i += TriangleClusters::kRun - 1;
                continue;
            }
        }
        const Triangle& tri = triangles_[i];
        const BBox& test = tri.normal.z > floorCosine ? swept : raisedSwept;
        const Vertex3& a = vertices_[static_cast<std::size_t>(tri.vertex[0])];
        const Vertex3& b = vertices_[static_cast<std::size_t>(tri.vertex[1])];
        const Vertex3& c = vertices_[static_cast<std::size_t>(tri.vertex[2])];
        if (!test.IntersectsTriangle(a, b, c)) {
            continue;
        }
        if (still) {
            // The box already touches the triangle.
            hit.drawable = this;
            hit.triangle = static_cast<int>(i);
            hit.distance = 0.0f;
            hit.position = BottomCentre(box);
            hit.contact = hit.position;
            hit.normal = tri.normal;
            return true;
        }
        if (SweptBoxTriangle(box, move, floorCosine, static_cast<int>(i), local) &&
            local.distance < hit.distance) {
            hit = local;
        }
    }
    return hit.distance < CollisionHit::kNoContact;
}

bool TriMesh::SweptBoxTriangle(const BBox& box, const Vertex3& move, float floorCosine,
                               int triangle, CollisionHit& rec) const {
    const Triangle& tri = triangles_[static_cast<std::size_t>(triangle)];
    const Vertex3 corner[3] = {vertices_[static_cast<std::size_t>(tri.vertex[0])],
                               vertices_[static_cast<std::size_t>(tri.vertex[1])],
                               vertices_[static_cast<std::size_t>(tri.vertex[2])]};
    const Vertex3& n = tri.normal;
    const Plane plane(corner[0], n);

    rec.distance = CollisionHit::kNoContact;
    ContactRecorder recorder(rec, this, triangle, box);
    const BBox sweptBox = n.z > floorCosine ? box : RaisedBox(box);

    Vertex3 farCorner;
    ClassifySweep(n, sweptBox, rec, farCorner);
    const int classCode = rec.classCode;
    const Vertex3 nearCorner = rec.position;

    // The box never reaches the plane, or starts wholly behind it (faces are one-sided).
    if (plane.Side(nearCorner + move) > 0 || plane.Side(farCorner) < 0) {
        return false;
    }
    // A box that lies on the plane and moves along it or away never meets the face: a box
    // standing on one floor cell slides over the seams of the cells beside it.
    if (plane.Side(nearCorner) == 0 && n.Dot(move) >= 0.0f) {
        return false;
    }

    // Face and leading-edge contacts.
    if (plane.Side(nearCorner) >= 0) {
        constexpr float kUnset = std::numeric_limits<float>::quiet_NaN();
        Vertex3 q(kUnset, kUnset, kUnset);
        if (tri.IntersectSegment(vertices_.data(), nearCorner, nearCorner + move, &q)) {
            recorder.Record(q, n, q - nearCorner);
            return true;
        }
        if (!std::isnan(q.x)) {
            const Vertex3 travel = q - nearCorner;
            const float travelLength = travel.Length();
            Vertex3 c;
            if (classCode == 2) {
                // The leading edge of the box runs along the normal's zero axis.
                const int axis = FirstAxis(n, true);
                Vertex3 edgeEnd = q;
                edgeEnd[axis] = (farCorner + travel)[axis];
                for (int j = 0; j < 3; ++j) {
                    if (IntersectSegments3D(q, edgeEnd, corner[j], corner[(j + 1) % 3], c) &&
                        rec.distance > travelLength) {
                        recorder.Record(c, n, travel);
                        return true;
                    }
                }
            } else if (classCode == 3) {
                // The face of the box that faces the triangle.
                const int axis = FirstAxis(n, false);
                Vertex3 edges[4][2];
                FacingFaceEdges(sweptBox, axis, n[axis], edges);
                bool stop = false;
                for (int e = 0; e < 4 && !stop; ++e) {
                    for (int j = 0; j < 3 && !stop; ++j) {
                        if (IntersectSegments3D(edges[e][0] + travel, edges[e][1] + travel,
                                                corner[j], corner[(j + 1) % 3], c) &&
                            rec.distance > travelLength) {
                            recorder.Record(c, n, travel);
                            stop = true;
                        }
                    }
                }
            }
            if (recorder.Found()) {
                return true;
            }
        }
    }

    // Axis-gap contacts: the box reaches the triangle's bounds along one axis first.
    BBox triBounds;
    for (const Vertex3& v : corner) {
        triBounds += v;
    }
    if (!box.Overlaps(triBounds)) {
        for (int axis = 0; axis < 3; ++axis) {
            const float along = move[axis];
            float gap;
            Vertex3 axisNormal;
            if (along < 0.0f) {
                gap = box.min[axis] - triBounds.max[axis];
                axisNormal[axis] = 1.0f;
            } else {
                gap = triBounds.min[axis] - box.max[axis];
                axisNormal[axis] = -1.0f;
            }
            if (gap <= 0.0f || along == 0.0f) {
                continue;
            }
            Vertex3 travel = move * (gap / std::fabs(along));
            travel[axis] = along < 0.0f ? -gap : gap;
            const float travelLength = travel.Length();
            const BBox moved = Moved(sweptBox, travel);
            Vertex3 edges[4][2];
            FacingFaceEdges(moved, axis, axisNormal[axis], edges);
            for (int j = 0; j < 3; ++j) {
                Vertex3 candidate;
                bool touches = moved.Contains(corner[j]);
                if (touches) {
                    candidate = corner[j];
                } else {
                    for (int e = 0; e < 4 && !touches; ++e) {
                        touches = IntersectSegments3D(edges[e][0], edges[e][1], corner[j],
                                                      corner[(j + 1) % 3], candidate);
                    }
                }
                if (touches && rec.distance > travelLength) {
                    recorder.Record(candidate, axisNormal, travel);
                }
            }
        }
    }
    if (recorder.Found()) {
        return true;
    }

    // Edge-against-edge contacts, the costly stage, only when nothing else touched.
    CollisionHit scratch;
    for (int j = 0; j < 3; ++j) {
        const Vertex3& w = corner[j];
        const Vertex3 z = corner[(j + 1) % 3] - w;
        const Vertex3 side = z.Cross(n);
        Vertex3 sideFar;
        ClassifySweep(side, sweptBox, scratch, sideFar);
        if (scratch.classCode == 3) {
            continue;
        }
        const Vertex3 sideNear = scratch.position;
        const int first = side.Dot(move) < 0.0f ? 0 : 3;
        const int end = n.Dot(move) < 0.0f ? 6 : 3;
        for (int e = first; e < end; ++e) {
            const int axis = e % 3;
            const Vertex3& from = e < 3 ? sideNear : nearCorner;
            const Vertex3& to = e < 3 ? sideFar : farCorner;
            const Vertex3 a = from;
            Vertex3 b = from;
            b[axis] = to[axis];
            Vertex3 u = (b - a).Cross(z);
            if (u.Dot(move) > 0.0f) {
                u = u.Negated();
            }
            if (u.LengthSquared() <= kGeomEps) {
                continue;
            }
            u.NormalizeSelf();
            const float d = (a - w).Dot(u);
            const float closing = -move.Dot(u);
            if (d == 0.0f || closing <= 0.0f) {
                continue;
            }
            const float f = std::fabs(d) / closing;
            if (f > 1.00001f) {
                continue;
            }
            const Vertex3 travel = move * f;
            Vertex3 p;
            if (IntersectSegments3D(a + travel, b + travel, w, w + z, p) &&
                travel.Length() < rec.distance) {
                recorder.Record(p, u, travel);
                rec.classCode = 2;
            }
        }
    }
    return recorder.Found();
}
