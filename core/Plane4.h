#pragma once
// A clip plane in homogeneous space: a general plane (code 0) or one face of the clip volume
// -w <= x <= w, -w <= y <= w, 0 <= z <= w (codes 1 left, 2 right, 3 top, 4 bottom, 5 near,
// 6 far), each face with the inside as its front.
#include "core/Plane.h"
#include "core/Vertex4.h"

class Plane4 {
public:
    enum Code : int {
        kGeneral = 0,
        kLeft = 1,
        kRight = 2,
        kTop = 3,
        kBottom = 4,
        kNear = 5,
        kFar = 6
    };

    // a x + b y + c z + d w; for the faces the equivalent coefficients (the tests go by code).
    Vertex4 coefficients{0.0f, 0.0f, 0.0f, 0.0f};
    int code = kGeneral;

    // A general plane with zero coefficients: every point lies on it.
    constexpr Plane4() = default;
    // The face of the clip volume with the code 1..6; any other code throws ZelError
    // "Illegal plane value.".
    explicit Plane4(int faceCode);
    // General plane (n.x, n.y, n.z, -(n . point)).
    explicit Plane4(const Plane& plane);

    // Signed value of the point against the plane.
    float SignedValue(const Vertex4& p) const;
    // 1 in front, -1 behind, 0 within the tolerance.
    int Classify(const Vertex4& p) const;
    // Cuts the edge a-b at the plane; returns the parameter t of out = a (1 - t) + b t, with t
    // held to 0..1 (out = a or b at the ends).
    float ClipEdge(const Vertex4& a, const Vertex4& b, Vertex4& out) const;
};
