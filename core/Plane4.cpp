/*
 * Measures homogeneous points against a clip plane and cuts edges where they cross it. Classify
 * and ClipEdge both take their values from SignedValue, so they agree on where the plane lies.
 * ClipEdge does not check sides: it expects ends on opposite sides, and otherwise yields one of
 * the two ends.
 */
#include "core/Plane4.h"

#include "core/ZelError.h"

Plane4::Plane4(int faceCode) : code(faceCode) {
    switch (faceCode) {
        case kLeft:
            coefficients.Set(1, 0, 0, 1);
            break;
        case kRight:
            coefficients.Set(-1, 0, 0, 1);
            break;
        case kTop:
            coefficients.Set(0, -1, 0, 1);
            break;
        case kBottom:
            coefficients.Set(0, 1, 0, 1);
            break;
        case kNear:
            coefficients.Set(0, 0, 1, 0);
            break;
        case kFar:
            coefficients.Set(0, 0, -1, 1);
            break;
        default:
            throw ZelError("Illegal plane value.");
    }
}

Plane4::Plane4(const Plane& plane)
    : coefficients(plane.normal.x, plane.normal.y, plane.normal.z, -plane.normal.Dot(plane.point)),
      code(kGeneral) {}

// A face is computed from its code alone, so changing the coefficients of such a plane does not
// move it.
float Plane4::SignedValue(const Vertex4& p) const {
    switch (code) {
        case kLeft:
            return p.x + p.w;
        case kRight:
            return p.w - p.x;
        case kTop:
            return p.w - p.y;
        case kBottom:
            return p.w + p.y;
        case kNear:
            return p.z;
        case kFar:
            return p.w - p.z;
        default:
            return coefficients.x * p.x + coefficients.y * p.y + coefficients.z * p.z +
                   coefficients.w * p.w;
    }
}

int Plane4::Classify(const Vertex4& p) const {
    const float s = SignedValue(p);
    if (s > kGeomEps)
        return 1;
    if (s < -kGeomEps)
        return -1;
    return 0;
}

// For the left face, a.x = -3 and b.x = 1 with both w = 1 give values -2 and 2, so t = -2 / -4 =
// 0.5 and out.x = -1.
float Plane4::ClipEdge(const Vertex4& a, const Vertex4& b, Vertex4& out) const {
    const float sa = SignedValue(a);
    const float denominator = sa - SignedValue(b);
    // Both ends at the same value (the edge does not cross): the edge is not cut.
    const float t = denominator != 0.0f ? sa / denominator : 0.0f;
    // The negated test also sends a NaN parameter to a.
    if (!(t >= 0.0f)) {
        out = a;
        return 0.0f;
    }
    if (t > 1.0f) {
        out = b;
        return 1.0f;
    }
    const float u = 1.0f - t;
    out.Set(a.x * u + b.x * t, a.y * u + b.y * t, a.z * u + b.z * t, a.w * u + b.w * t);
    return t;
}
