/*
 * Stores 2D points as raw floats and finds where two segments cross. The crossing test first
 * rejects segments whose bounding ranges are apart, then solves x and y in turn, checking each
 * against both segments. The y step reuses the ratio e / l from the x step when there is one.
 */
#include "core/Vertex2.h"

#include <algorithm>
#include <cmath>

#include "core/RawFloats.h"
#include "core/Vertex3.h"

void Vertex2::Write(std::ostream& out) const {
    const float values[2] = {x, y};
    rawfloats::Write(out, values, 2);
}

void Vertex2::Read(std::istream& in) {
    // Read into a local first, so a short read throws with the vertex unchanged.
    float values[2];
    rawfloats::Read(in, values, "a Vertex2");
    Set(values[0], values[1]);
}

namespace {

// False when the ranges of the two segments on one axis are apart by more than the tolerance.
bool AxisRangesMeet(float a1, float a2, float b1, float b2) {
    return !(std::min(a1, a2) - std::max(b1, b2) > kGeomEps ||
             std::min(b1, b2) - std::max(a1, a2) > kGeomEps);
}

}  // namespace

bool IntersectSegments2D(const Vertex2& a1, const Vertex2& a2, const Vertex2& b1, const Vertex2& b2,
                         Vertex2& out) {
    if (!AxisRangesMeet(a1.x, a2.x, b1.x, b2.x) || !AxisRangesMeet(a1.y, a2.y, b1.y, b2.y)) {
        return false;
    }
    // Segments (0,0)-(4,4) and (0,4)-(4,0) give l = -32 and e = -16, so the crossing lies at e / l
    // = 0.5 along the first, at (2,2).
    const Vertex2 dP = a2 - a1;
    const Vertex2 dQ = b2 - b1;
    float l = dQ.y * dP.x - dP.y * dQ.x;
    float e = 0.0f;

    float x = a1.x;
    // A first segment with almost no x extent keeps a1.x, and the parallel test is left to the y
    // step.
    if (std::fabs(dP.x) >= kGeomEps) {
        if (std::fabs(l) < kGeomEps) {
            return false;  // parallel
        }
        e = dQ.x * (a1.y - b2.y) - dQ.y * (a1.x - b2.x);
        x = dP.x * e / l + a1.x;
        if (!InWidenedRange(x, a1.x, a2.x) || !InWidenedRange(x, b1.x, b2.x)) {
            return false;
        }
    }

    float y = a1.y;
    if (std::fabs(dP.y) >= kGeomEps) {
        // Zero means the x step was skipped or met at a1. Both l and e are formed here with the
        // opposite sign, so their ratio is the same.
        if (e == 0.0f) {
            l = dP.y * dQ.x - dQ.y * dP.x;
            if (std::fabs(l) < kGeomEps) {
                return false;
            }
            e = dQ.y * (a1.x - b2.x) - dQ.x * (a1.y - b2.y);
        }
        y = dP.y * e / l + a1.y;
        if (!InWidenedRange(y, a1.y, a2.y) || !InWidenedRange(y, b1.y, b2.y)) {
            return false;
        }
    }
    out.Set(x, y);
    return true;
}
