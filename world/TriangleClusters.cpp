// Run boxes of a triangle mesh and the conservative tests that let segment and swept-box walks
// pass over whole runs.
#include "world/TriangleClusters.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/BBox.h"
#include "core/FloatLanes.h"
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
    Reserve(triangles.size());
    const bool finite = AllFinite(vertices.data(), vertices.size());
    for (std::size_t first = 0; first < triangles.size(); first += kRun) {
        AddRun(triangles.data() + first, std::min(kRun, triangles.size() - first), vertices.data(),
               finite);
    }
}

bool TriangleClusters::AllFinite(const Vertex3* vertices, std::size_t count) {
    // Each coordinate times zero, summed lane by lane: not a number once any coordinate is
    // infinite or not a number, else zero.
    FloatLanes sum = {0.0f, 0.0f, 0.0f, 0.0f};
    for (std::size_t i = 0; i < count; ++i) {
        sum += LanesOf(vertices[i]) * 0.0f;
    }
    return sum[0] == 0.0f && sum[1] == 0.0f && sum[2] == 0.0f;
}

void TriangleClusters::AddRun(const Triangle* triangles, std::size_t count, const Vertex3* vertices,
                              bool finite) {
    Run& run = runs_.emplace_back();
    // Each corner's coordinates side by side in the lanes of one register: the boxes grow on
    // all three axes in one step, each lane as the scalar selection would.
    FloatLanes low = {kInfinity, kInfinity, kInfinity, kInfinity};
    FloatLanes high = -low;
    // Each coordinate times zero, summed: not a number once any coordinate is infinite or not a
    // number. Boxes of such a run speak for nothing, so their values may then be anything.
    float nonFinite = 0.0f;
    bool coplanar = true;
    bool thin = false;
    // The box of each prism's triangles on all three axes (that of the axis projected away is
    // never used).
    FloatLanes prismLow[3] = {low, low, low};
    FloatLanes prismHigh[3] = {high, high, high};
    for (std::size_t i = 0; !finite && i < count; ++i) {
        const Vertex3& a = vertices[triangles[i].vertex[0]];
        const Vertex3& b = vertices[triangles[i].vertex[1]];
        const Vertex3& c = vertices[triangles[i].vertex[2]];
        nonFinite += (a.x * 0.0f + a.y * 0.0f + a.z * 0.0f) + (b.x * 0.0f + b.y * 0.0f) +
                     (b.z * 0.0f + c.x * 0.0f + c.y * 0.0f + c.z * 0.0f);
    }
    for (std::size_t i = 0; i < count; ++i) {
        const Triangle& triangle = triangles[i];
        coplanar = coplanar && SamePlane(triangle, triangles[0]);
        const FloatLanes a = LanesOf(vertices[triangle.vertex[0]]);
        const FloatLanes b = LanesOf(vertices[triangle.vertex[1]]);
        const FloatLanes c = LanesOf(vertices[triangle.vertex[2]]);
        const FloatLanes least = LeastOf(LeastOf(a, b), c);
        const FloatLanes most = MostOf(MostOf(a, b), c);
        low = LeastOf(low, least);
        high = MostOf(high, most);
        // The sides from corner a on the two axes the segment test decides in (ComputePlane's
        // 0..2): those other than the axis w projected away, x or y first, y or z second.
        const int w = 3 - triangle.axis[0] - triangle.axis[1];
        const FloatLanes ab = b - a;
        const FloatLanes ac = c - a;
        const float bu = w == 0 ? ab[1] : ab[0];
        const float bv = w == 2 ? ab[1] : ab[2];
        const float cu = w == 0 ? ac[1] : ac[0];
        const float cv = w == 2 ? ac[1] : ac[2];
        const float sides = bu * bu + bv * bv + cu * cu + cv * cv;
        thin = thin || !(std::fabs(bu * cv - bv * cu) >= kThinRatio * sides);
        prismLow[w] = LeastOf(prismLow[w], least);
        prismHigh[w] = MostOf(prismHigh[w], most);
    }
    const Vertex3 low3 = PointOf(low);
    const Vertex3 high3 = PointOf(high);
    if (nonFinite != 0.0f) {
        run.alwaysBox = true;
        run.alwaysRay = true;
        return;
    }
    run.low = low3;
    run.high = high3;
    run.coplanar = coplanar;
    if (thin) {
        run.alwaysRay = true;
        return;
    }
    const float magnitude = std::max({std::fabs(low3.x), std::fabs(low3.y), std::fabs(low3.z),
                                      std::fabs(high3.x), std::fabs(high3.y), std::fabs(high3.z)});
    for (int w = 0; w < 3; ++w) {
        Prism& prism = run.prisms[w];
        const int axes[2] = {w == 0 ? 1 : 0, w == 2 ? 1 : 2};
        prism.used = prismLow[w][axes[0]] <= prismHigh[w][axes[0]];
        if (!prism.used)
            continue;
        for (int k = 0; k < 2; ++k) {
            const float least = prismLow[w][axes[k]];
            const float most = prismHigh[w][axes[k]];
            const float margin = PrismMargin(most - least, magnitude);
            prism.low[k] = least - margin;
            prism.high[k] = most + margin;
        }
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
