// Run boxes of a triangle mesh and the conservative tests that let segment and swept-box walks
// pass over whole runs.
#include "world/TriangleClusters.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/BBox.h"
#include "world/Triangle.h"

namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();

// A projected triangle thinner than this (twice its area against the squares of its sides)
// makes the inside test's rounding too coarse for a box to speak for it.
constexpr float kThinRatio = 0.01f;

// Margin of a prism: far beyond the inside test's tolerance and rounding.
float PrismMargin(float extent, float magnitude) {
    return 0.01f + 0.002f * extent + 0.00001f * magnitude;
}

// Planes equal in value (a zero's sign aside, which moves no point of the plane test off the
// boxes).
bool SamePlane(const Triangle& a, const Triangle& b) {
    return a.normal.x == b.normal.x && a.normal.y == b.normal.y && a.normal.z == b.normal.z &&
           a.offset == b.offset && a.axis[0] == b.axis[0] && a.axis[1] == b.axis[1];
}

bool Finite(const Vertex3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Whether the ray start + t d, t >= 0, has a point with its coordinates on the given axes
// within [low, high].
bool RayMeetsSlabs(const Vertex3& start, const Vertex3& d, const int axes[2], const float low[2],
                   const float high[2]) {
    float enter = 0.0f;
    float leave = kInfinity;
    for (int k = 0; k < 2; ++k) {
        const int axis = axes[k];
        const float s = start[axis];
        const float step = d[axis];
        if (step == 0.0f) {
            if (s < low[k] || s > high[k])
                return false;
            continue;
        }
        float near = (low[k] - s) / step;
        float far = (high[k] - s) / step;
        if (near > far)
            std::swap(near, far);
        enter = std::max(enter, near);
        leave = std::min(leave, far);
        if (enter > leave)
            return false;
    }
    return true;
}

}  // namespace

void TriangleClusters::Build(const std::vector<Triangle>& triangles,
                             const std::vector<Vertex3>& vertices) {
    runs_.clear();
    runs_.reserve((triangles.size() + kRun - 1) / kRun);
    for (std::size_t first = 0; first < triangles.size(); first += kRun) {
        Run run;
        run.low = Vertex3(kInfinity, kInfinity, kInfinity);
        run.high = Vertex3(-kInfinity, -kInfinity, -kInfinity);
        float magnitude = 0.0f;
        const std::size_t last = std::min(triangles.size(), first + kRun);
        run.coplanar = true;
        for (std::size_t i = first; i < last; ++i) {
            const Triangle& triangle = triangles[i];
            run.coplanar = run.coplanar && SamePlane(triangle, triangles[first]);
            // The corners as rows of coordinates, indexed by axis below.
            float corner[3][3];
            for (int k = 0; k < 3; ++k) {
                const Vertex3& at = vertices[static_cast<std::size_t>(triangle.vertex[k])];
                corner[k][0] = at.x;
                corner[k][1] = at.y;
                corner[k][2] = at.z;
                if (!Finite(at)) {
                    run.alwaysBox = true;
                    run.alwaysRay = true;
                    continue;
                }
                run.low.x = std::min(run.low.x, at.x);
                run.high.x = std::max(run.high.x, at.x);
                run.low.y = std::min(run.low.y, at.y);
                run.high.y = std::max(run.high.y, at.y);
                run.low.z = std::min(run.low.z, at.z);
                run.high.z = std::max(run.high.z, at.z);
                magnitude = std::max(magnitude, std::fabs(at.x));
                magnitude = std::max(magnitude, std::fabs(at.y));
                magnitude = std::max(magnitude, std::fabs(at.z));
            }
            if (run.alwaysRay)
                continue;
            const int u = triangle.axis[0];
            const int v = triangle.axis[1];
            const float bu = corner[1][u] - corner[0][u];
            const float bv = corner[1][v] - corner[0][v];
            const float cu = corner[2][u] - corner[0][u];
            const float cv = corner[2][v] - corner[0][v];
            const float sides = bu * bu + bv * bv + cu * cu + cv * cv;
            if (!(std::fabs(bu * cv - bv * cu) >= kThinRatio * sides)) {
                run.alwaysRay = true;
                continue;
            }
            Prism& prism = run.prisms[3 - u - v];
            const int axes[2] = {u, v};
            for (int k = 0; k < 2; ++k) {
                const float a = corner[0][axes[k]];
                const float b = corner[1][axes[k]];
                const float c = corner[2][axes[k]];
                const float low = std::min({a, b, c});
                const float high = std::max({a, b, c});
                prism.low[k] = prism.used ? std::min(prism.low[k], low) : low;
                prism.high[k] = prism.used ? std::max(prism.high[k], high) : high;
            }
            prism.used = true;
        }
        for (int w = 0; w < 3; ++w) {
            Prism& prism = run.prisms[w];
            if (!prism.used)
                continue;
            for (int k = 0; k < 2; ++k) {
                const float margin = PrismMargin(prism.high[k] - prism.low[k], magnitude);
                prism.low[k] -= margin;
                prism.high[k] += margin;
            }
        }
        runs_.push_back(run);
    }
}

bool TriangleClusters::RayMayHit(std::size_t run, const std::vector<Triangle>& triangles,
                                 const Vertex3& start, const Vertex3& end) const {
    const Run& r = runs_[run];
    if (r.alwaysRay)
        return true;
    if (r.coplanar) {
        const Triangle& first = triangles[run * kRun];
        Vertex3 p;
        if (!first.PlanePointOnRay(start, end, p))
            return false;  // no triangle of the run is met
        const int u = first.axis[0];
        const int v = first.axis[1];
        const Prism& prism = r.prisms[3 - u - v];
        return p[u] >= prism.low[0] && p[u] <= prism.high[0] && p[v] >= prism.low[1] &&
               p[v] <= prism.high[1];
    }
    const Vertex3 d = end - start;
    if (!Finite(start) || !Finite(d))
        return true;
    const float reach =
        0.00001f * std::max({std::fabs(start.x), std::fabs(start.y), std::fabs(start.z)});
    for (int w = 0; w < 3; ++w) {
        const Prism& prism = r.prisms[w];
        if (!prism.used)
            continue;
        const int axes[2] = {w == 0 ? 1 : 0, w == 2 ? 1 : 2};
        const float low[2] = {prism.low[0] - reach, prism.low[1] - reach};
        const float high[2] = {prism.high[0] + reach, prism.high[1] + reach};
        if (RayMeetsSlabs(start, d, axes, low, high))
            return true;
    }
    return false;
}

bool TriangleClusters::BoxMayTouch(std::size_t run, const BBox& box) const {
    const Run& r = runs_[run];
    if (r.alwaysBox || box.IsFull())
        return true;
    for (int axis = 0; axis < 3; ++axis) {
        if (r.high[axis] < box.min[axis] || r.low[axis] > box.max[axis])
            return false;
    }
    return true;
}
