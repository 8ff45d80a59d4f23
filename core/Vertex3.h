#pragma once
// Three floats: a point, a direction, a velocity or a colour of three channels.
#include <algorithm>
#include <cmath>
#include <iosfwd>
#include <type_traits>

#include "core/ZelError.h"

class Plane;

// Tolerance of every geometric comparison: the single-precision value nearest to 0.00001.
inline constexpr float kGeomEps = 0.00001f;

// Whether value lies between the two ends, the range widened by kGeomEps on both sides.
inline bool InWidenedRange(float value, float end0, float end1) {
    return value >= std::min(end0, end1) - kGeomEps && value <= std::max(end0, end1) + kGeomEps;
}

class Vertex3 {
public:
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr Vertex3() = default;
    constexpr Vertex3(float xValue, float yValue, float zValue) : x(xValue), y(yValue), z(zValue) {}

    Vertex3 Init(float xValue, float yValue, float zValue) { return Set(xValue, yValue, zValue); }
    Vertex3 Set(float xValue, float yValue, float zValue) {
        x = xValue;
        y = yValue;
        z = zValue;
        return *this;
    }
    void SetXYZ(float xValue, float yValue, float zValue) { Set(xValue, yValue, zValue); }
    Vertex3 Copy() const { return *this; }
    Vertex3 CopyFrom(const Vertex3& other) { return *this = other; }
    Vertex3 Clear() { return Set(0.0f, 0.0f, 0.0f); }

    float GetX() const { return x; }
    float GetY() const { return y; }
    float GetZ() const { return z; }
    float X() const { return x; }
    float Y() const { return y; }
    float Z() const { return z; }

    // Component 0, 1 or 2; any other index throws ZelError.
    float& operator[](int index) { return Component(*this, index); }
    float operator[](int index) const { return Component(*this, index); }
    float Get(int index) const { return (*this)[index]; }

    // Exact comparison of all three components.
    bool operator==(const Vertex3& o) const { return x == o.x && y == o.y && z == o.z; }
    bool operator!=(const Vertex3& o) const { return !(*this == o); }
    bool Differs(const Vertex3& o) const { return *this != o; }
    // True when each component lies strictly inside (other - eps, other + eps).
    bool IsEqual(const Vertex3& o) const {
        return x > o.x - kGeomEps && x < o.x + kGeomEps && y > o.y - kGeomEps &&
               y < o.y + kGeomEps && z > o.z - kGeomEps && z < o.z + kGeomEps;
    }

    Vertex3 operator+(const Vertex3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vertex3 operator-(const Vertex3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vertex3 Negated() const { return {-x, -y, -z}; }
    Vertex3 operator*(float s) const { return {x * s, y * s, z * s}; }
    // A divisor of 0 gives the vector unchanged.
    Vertex3 operator/(float d) const { return d == 0.0f ? *this : Vertex3{x / d, y / d, z / d}; }
    Vertex3 operator+=(const Vertex3& o) { return Set(x + o.x, y + o.y, z + o.z); }
    Vertex3 operator-=(const Vertex3& o) { return Set(x - o.x, y - o.y, z - o.z); }
    Vertex3 operator*=(float s) { return Set(x * s, y * s, z * s); }
    Vertex3 operator/=(float d) { return *this = *this / d; }

    float LengthSquared() const { return x * x + y * y + z * z; }
    float Length() const { return std::sqrt(LengthSquared()); }
    float Distance(const Vertex3& o) const { return (*this - o).Length(); }
    float Dot(const Vertex3& o) const { return x * o.x + y * o.y + z * o.z; }
    // this x other.
    Vertex3 Cross(const Vertex3& o) const {
        return {y * o.z - o.y * z, z * o.x - o.z * x, x * o.y - y * o.x};
    }
    static Vertex3 Cross(const Vertex3& a, const Vertex3& b) { return a.Cross(b); }

    // Unit vector of the same direction; a vector of zero or non-finite length gives itself.
    Vertex3 Normalize() const {
        const float length = Length();
        if (length == 0.0f || !std::isfinite(length)) {
            return *this;
        }
        return {x / length, y / length, z / length};
    }
    Vertex3 NormalizeSelf() { return *this = Normalize(); }

    // Where the line from this point towards end meets the plane; this point itself when the
    // line runs parallel to the plane.
    Vertex3 PlaneCrossing(const Plane& plane, const Vertex3& end) const;

    // 12 raw bytes, x, y, z as little-endian IEEE singles.
    void Write(std::ostream& out) const;
    void Read(std::istream& in);

private:
    static float& Component(Vertex3& v, int index) {
        switch (index) {
            case 0:
                return v.x;
            case 1:
                return v.y;
            case 2:
                return v.z;
            default:
                throw ZelError("Vertex3 component index out of range.");
        }
    }
    static float Component(const Vertex3& v, int index) {
        return Component(const_cast<Vertex3&>(v), index);
    }
};

inline Vertex3 operator*(float s, const Vertex3& v) {
    return v * s;
}

// Text form (x,y,z) in the stream's number format, without blanks.
std::ostream& operator<<(std::ostream& out, const Vertex3& v);

// Unit normal (p1 - p2) x (p2 - p3) of a triangle; left unscaled when its length is 0. Inline:
// loading a mesh runs it for every face.
// Written out coordinate by coordinate, in the order of the vector operations, so that the
// compiler keeps each value in a register of its own.
inline void TriangleNormal(Vertex3& out, const Vertex3& p1, const Vertex3& p2, const Vertex3& p3) {
    const float ex = p1.x - p2.x, ey = p1.y - p2.y, ez = p1.z - p2.z;
    const float fx = p2.x - p3.x, fy = p2.y - p3.y, fz = p2.z - p3.z;
    float nx = ey * fz - fy * ez;
    float ny = ez * fx - fz * ex;
    float nz = ex * fy - ey * fx;
    const float length = std::sqrt(nx * nx + ny * ny + nz * nz);
    if (length != 0.0f) {
        nx /= length;
        ny /= length;
        nz /= length;
    }
    out.x = nx;
    out.y = ny;
    out.z = nz;
}

// True when segment a-b meets segment c-d within the tolerance. The closest point on a-b is
// written to out once the segments are known not to be parallel, even when the answer is false.
bool IntersectSegments3D(const Vertex3& a, const Vertex3& b, const Vertex3& c, const Vertex3& d,
                         Vertex3& out);
