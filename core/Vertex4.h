#pragma once
// A homogeneous point (x, y, z, w), also a colour (red, green, blue, alpha).
#include <type_traits>

#include "core/Vertex3.h"

class Vertex4 {
public:
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;

    // (0, 0, 0, 1).
    constexpr Vertex4() = default;
    constexpr Vertex4(float xValue, float yValue, float zValue, float wValue)
        : x(xValue), y(yValue), z(zValue), w(wValue) {}

    Vertex4 Set(float xValue, float yValue, float zValue, float wValue) {
        x = xValue;
        y = yValue;
        z = zValue;
        w = wValue;
        return *this;
    }
    Vertex4 Copy(const Vertex4& other) { return *this = other; }
    bool operator==(const Vertex4& o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }

    // Outcode against the clip volume -w <= x <= w, -w <= y <= w, 0 <= z <= w:
    // 1 x < -w, 2 x > w, 4 y > w, 8 y < -w, 16 z < 0, 32 z > w.
    int ClipOutcode() const {
        int code = 0;
        if (x < -w)
            code |= 1;
        if (x > w)
            code |= 2;
        if (y > w)
            code |= 4;
        if (y < -w)
            code |= 8;
        if (z < 0.0f)
            code |= 16;
        if (z > w)
            code |= 32;
        return code;
    }

    // (x / w, y / w, z / w) when w exceeds the tolerance, else (0, 0, 0).
    void Project(Vertex3& out) const {
        if (w > kGeomEps) {
            out.Set(x / w, y / w, z / w);
        } else {
            out.Set(0.0f, 0.0f, 0.0f);
        }
    }
};

static_assert(sizeof(Vertex4) == 16 && std::is_trivially_copyable_v<Vertex4>);
