/*
 * Checks planes, the crossing of a line with a plane, and the clipping of a convex polygon in
 * place. Most tests use the floor plane z = 0, so a vertex's z tells its side directly and the
 * expected crossings can be worked out by hand. Clip reports through its return value what
 * happened and leaves the kept vertices in the polygon, so both are compared. The last tests cover
 * the fixed capacity, which a cut can exceed because it may add more vertices than it removes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/Plane.h"
#include "core/Polygon.h"
#include "core/ZelError.h"

namespace {

// The plane z = 0 with its front up.
const Plane kFloor(Vertex3(0, 0, 0), Vertex3(0, 0, 1));

// Copies the vertices out in polygon order, so that their number and sequence can be compared with
// a plain list.
std::vector<Vertex3> Vertices(const Polygon& polygon) {
    return std::vector<Vertex3>(polygon.begin(), polygon.end());
}

TEST(PlaneTest, NormalIsUnitAndSideHasTolerance) {
    // The direction has length 10 and must be scaled to 1, otherwise the distance below would be
    // 30 instead of 5 - 2 = 3.
    const Plane plane(Vertex3(0, 0, 2), Vertex3(0, 0, 10));
    EXPECT_EQ(plane.normal, Vertex3(0, 0, 1));
    EXPECT_EQ(plane.kind, 0);
    EXPECT_FLOAT_EQ(plane.SignedDistance(Vertex3(5, 5, 5)), 3.0f);
    EXPECT_EQ(plane.Side(Vertex3(0, 0, 2.000005f)), 0);
    EXPECT_EQ(plane.Side(Vertex3(0, 0, 2.001f)), 1);
    EXPECT_EQ(plane.Side(Vertex3(0, 0, 1.999f)), -1);
    EXPECT_EQ(Plane(Vertex3(1, 1, 1), Vertex3()).normal, Vertex3());
}

TEST(PlaneTest, PlaneCrossing) {
    // z runs from -1 to 3, so the plane is reached a quarter of the way along. In the next case z
    // runs from 1 to 2 and the crossing lies one full length before the start, at y = -2.
    EXPECT_EQ(Vertex3(1, 1, -1).PlaneCrossing(kFloor, Vertex3(1, 1, 3)), Vertex3(1, 1, 0));
    // The line is not limited to the segment.
    EXPECT_EQ(Vertex3(0, 0, 1).PlaneCrossing(kFloor, Vertex3(0, 2, 2)), Vertex3(0, -2, 0));
    // Parallel to the plane: the start point itself.
    EXPECT_EQ(Vertex3(0, 0, 1).PlaneCrossing(kFloor, Vertex3(5, 0, 1)), Vertex3(0, 0, 1));
}

TEST(PolygonTest, ClipCases) {
    struct Case {
        const char* name;
        std::vector<Vertex3> triangle;
        // 1 means kept whole, -1 nothing kept, 0 cut. Vertices on the plane do not decide the
        // side: the others do.
        int result;
        // The order matters: output starts with the edge that ends in vertex 0. With only vertex 0
        // behind, the crossing (0, 1, 0) of the closing edge therefore comes first, then (1, 0,
        // 0), then the two untouched vertices.
        std::vector<Vertex3> kept;
    };
    const Case cases[] = {
        {"wholly in front",
         {{0, 0, 1}, {1, 0, 1}, {0, 1, 2}},
         1,
         {{0, 0, 1}, {1, 0, 1}, {0, 1, 2}}},
        {"wholly behind", {{0, 0, -1}, {1, 0, -1}, {0, 1, -2}}, -1, {}},
        {"one vertex on the plane, others behind", {{0, 0, 0}, {1, 0, -1}, {0, 1, -1}}, -1, {}},
        {"one vertex on the plane, others in front",
         {{0, 0, 0}, {1, 0, 1}, {0, 1, 1}},
         1,
         {{0, 0, 0}, {1, 0, 1}, {0, 1, 1}}},
        {"one vertex behind",
         {{0, 0, -1}, {2, 0, 1}, {0, 2, 1}},
         0,
         {{0, 1, 0}, {1, 0, 0}, {2, 0, 1}, {0, 2, 1}}},
        {"two vertices behind",
         {{0, 0, 1}, {2, 0, -1}, {0, 2, -1}},
         0,
         {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}},
        {"on, front and behind",
         {{0, 0, 0}, {2, 0, 2}, {0, 2, -2}},
         0,
         {{0, 0, 0}, {2, 0, 2}, {1, 1, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Polygon polygon(c.triangle.data(), static_cast<int>(c.triangle.size()));
        EXPECT_EQ(polygon.Clip(kFloor), c.result);
        const std::vector<Vertex3> kept = Vertices(polygon);
        // Must stop the test on a mismatch, since the loop indexes both lists by the same i.
        ASSERT_EQ(kept.size(), c.kept.size());
        for (size_t i = 0; i < kept.size(); ++i) {
            EXPECT_TRUE(kept[i].IsEqual(c.kept[i])) << i << ": " << kept[i];
        }
    }
}

TEST(PolygonTest, EmptyPolygonIsUntouchedByClipping) {
    Polygon polygon;
    // The result is the same as for a polygon wholly in front, so 1 does not promise that there
    // are vertices.
    EXPECT_EQ(polygon.Clip(kFloor), 1);
    EXPECT_TRUE(polygon.IsEmpty());
}

TEST(PolygonTest, CapacityIsChecked) {
    Polygon polygon;
    for (int i = 0; i < Polygon::kMaxVertices; ++i) {
        polygon.AddVertex(Vertex3(static_cast<float>(i), 0, 0));
    }
    EXPECT_THROW(polygon.AddVertex(Vertex3()), ZelError);
    // In a full polygon the last valid index is kMaxVertices - 1.
    EXPECT_THROW(polygon.Vertex(Polygon::kMaxVertices), ZelError);
    EXPECT_THROW(polygon.Vertex(-1), ZelError);
    const std::vector<Vertex3> many(21);
    EXPECT_THROW(Polygon(many.data(), 21), ZelError);
}

TEST(PolygonTest, ClipThatWouldOverflowThrowsAndKeepsThePolygon) {
    // A full polygon whose cut adds a vertex: a fan of 20 points on a circle-like outline.
    Polygon polygon;
    for (int i = 0; i < Polygon::kMaxVertices; ++i) {
        const float angle = 2.0f * 3.14159265f * static_cast<float>(i) / Polygon::kMaxVertices;
        polygon.AddVertex(Vertex3(std::cos(angle), std::sin(angle), std::cos(angle) + 0.05f));
    }
    // Cutting by z = 0 removes about half the outline: fewer vertices, fine.
    Polygon copy = polygon;
    // With 20 points, 11 have z above 0, and two crossings join them, giving 13. The cut is made
    // on a copy because the second half needs the full outline again.
    EXPECT_EQ(copy.Clip(kFloor), 0);
    EXPECT_LE(copy.Count(), Polygon::kMaxVertices);
    // A cut that removes exactly one vertex and adds two crossings would give 21.
    const Plane nearOne(Vertex3(0.99f, 0, 0), Vertex3(-1, 0, 0));
    Polygon full = polygon;
    // Only the point at angle 0 has x above 0.99, the next being at cos 18° = 0.951. So 19
    // vertices stay, and two crossings make 21.
    EXPECT_THROW(full.Clip(nearOne), ZelError);
    EXPECT_EQ(full.Count(), Polygon::kMaxVertices);
}

}  // namespace
