#pragma once
// Four floats in the lanes of one register, through the compilers' vector extension (on each
// machine the widest registers that hold them, or plain floats), for loops over points that
// treat the three coordinates alike. Each lane computes exactly what the scalar code would.
#include <cmath>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include "core/Vertex3.h"

using FloatLanes = float __attribute__((vector_size(16)));

// A point's coordinates in lanes 0 to 2; lane 3 is 0 and unused.
inline FloatLanes LanesOf(const Vertex3& v) {
    return FloatLanes{v.x, v.y, v.z, 0.0f};
}

inline Vertex3 PointOf(FloatLanes lanes) {
    return {lanes[0], lanes[1], lanes[2]};
}

// Lane by lane, q where it is below (above) p, else p: selections without branches, as
// `q < p ? q : p` (`q > p ? q : p`) of each coordinate.
inline FloatLanes LeastOf(FloatLanes p, FloatLanes q) {
    return q < p ? q : p;
}

inline FloatLanes MostOf(FloatLanes p, FloatLanes q) {
    return q > p ? q : p;
}

// The square root of each lane, correctly rounded as std::sqrt of each.
inline FloatLanes SqrtOf(FloatLanes v) {
#if defined(__SSE__)
    return reinterpret_cast<FloatLanes>(_mm_sqrt_ps(reinterpret_cast<__m128>(v)));
#else
    return FloatLanes{std::sqrt(v[0]), std::sqrt(v[1]), std::sqrt(v[2]), std::sqrt(v[3])};
#endif
}
