// Swept boxes against small fixture meshes, and the face tests shared with the floor code.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/BBox.h"
#include "render/NavParameters.h"
#include "tests/support/MeshFixtures.h"
#include "world/CollisionHit.h"
#include "world/MeshFace.h"
#include "world/TriMesh.h"

namespace {

// The walkable threshold of a preferences file never read: FloorAngle 30.
constexpr float kFloorCosine = NavParameters{}.floorCos;

using fixtures::MakeFloor;
using fixtures::MakeMesh;

constexpr float kTol = 1e-3f;

// A vertical quad in the plane x = 10 facing -x, from z0 to z1 (y from -50 to 50).
std::unique_ptr<TriMesh> MakeWall(float z0, float z1) {
    return MakeMesh({{10, 50, z0}, {10, -50, z0}, {10, -50, z1}, {10, 50, z1}},
                    {{0, 1, 2}, {0, 2, 3}});
}

// A ramp rising along +x from (10, y, 0) at the given angle in degrees, 20 units long.
std::unique_ptr<TriMesh> MakeRamp(float degrees) {
    const float h = 20.0f * std::tan(degrees * 3.14159265f / 180.0f);
    return MakeMesh({{10, -50, 0}, {30, -50, h}, {30, 50, h}, {10, 50, 0}}, {{0, 1, 2}, {0, 2, 3}});
}

// The floor and the wall in one mesh: a corner.
std::unique_ptr<TriMesh> MakeCorner() {
    return MakeMesh({{-50, -50, 0},
                     {50, -50, 0},
                     {50, 50, 0},
                     {-50, 50, 0},
                     {10, 50, 0},
                     {10, -50, 0},
                     {10, -50, 50},
                     {10, 50, 50}},
                    {{0, 1, 2}, {0, 2, 3}, {4, 5, 6}, {4, 6, 7}});
}

// A box of half width 1 in x and y around (x, y), from z to z + height.
BBox BoxAt(float x, float y, float z, float height = 6.0f) {
    return BBox(Vertex3(x - 1, y - 1, z), Vertex3(x + 1, y + 1, z + height));
}

struct SweepCase {
    std::string name;
    std::unique_ptr<TriMesh> (*mesh)();
    BBox box;
    Vertex3 move;
    bool hit;
    float distance;
    Vertex3 normal;
};

std::unique_ptr<TriMesh> Floor() {
    return MakeFloor(-100, -100, 100, 100, 0);
}
std::unique_ptr<TriMesh> Wall() {
    return MakeWall(0, 50);
}
std::unique_ptr<TriMesh> LowWall() {
    return MakeWall(0, 1.5f);
}
std::unique_ptr<TriMesh> ShallowRamp() {
    return MakeRamp(20);
}
std::unique_ptr<TriMesh> SteepRamp() {
    return MakeRamp(60);
}
std::unique_ptr<TriMesh> SmallStep() {
    // A thin horizontal face at z = 0 with an edge along x = 10: the box runs into its side.
    return MakeMesh({{10, -5, 0}, {12, -5, 0}, {10, 5, 0}}, {{0, 1, 2}});
}
std::unique_ptr<TriMesh> SmallWallPiece() {
    // A small triangle of the plane x = 10 that the box's leading face reaches with an edge
    // although the box's leading corner passes beside it. The wall ignores the bottom 2 units
    // of the box, so the face's lower edge (z = 2) meets the triangle's corner (10, 3, 2).
    return MakeMesh({{10, 5, 1}, {10, 3, 2}, {10, 5, 3}}, {{0, 1, 2}});
}

TEST(SweptBoxHit, ContactsAgainstFixtureMeshes) {
    const float steepTravel = 2.0f / std::tan(60.0f * 3.14159265f / 180.0f) + 2.0f;
    std::vector<SweepCase> cases;
    cases.push_back(
        {"drop onto floor", Floor, BoxAt(0, 0, 0.5f), {0, 0, -1}, true, 0.5f, {0, 0, 1}});
    cases.push_back({"slide on floor", Floor, BoxAt(0, 0, 0), {5, 0, 0}, false, 0, {}});
    cases.push_back({"rise into back of floor", Floor, BoxAt(0, 0, -7), {0, 0, 3}, false, 0, {}});
    cases.push_back({"into wall", Wall, BoxAt(1, 0, 0), {20, 0, 0}, true, 8, {-1, 0, 0}});
    cases.push_back({"wall out of reach", Wall, BoxAt(1, 0, 0), {5, 0, 0}, false, 0, {}});
    cases.push_back({"away from wall", Wall, BoxAt(1, 0, 0), {-5, 0, 0}, false, 0, {}});
    cases.push_back({"low wall stepped over", LowWall, BoxAt(1, 0, 0), {20, 0, 0}, false, 0, {}});
    cases.push_back({"shallow ramp at its foot",
                     ShallowRamp,
                     BoxAt(7, 0, 0),
                     {10, 0, 0},
                     true,
                     2,
                     {-0.34202f, 0, 0.93969f}});
    cases.push_back({"steep ramp above the step height",
                     SteepRamp,
                     BoxAt(7, 0, 0),
                     {10, 0, 0},
                     true,
                     steepTravel,
                     {-0.86603f, 0, 0.5f}});
    cases.push_back({"corner: wall beyond the floor",
                     MakeCorner,
                     BoxAt(1, 0, 0),
                     {20, 0, 0},
                     true,
                     8,
                     {-1, 0, 0}});
    cases.push_back(
        {"side of a thin step", SmallStep, BoxAt(7, 0, -0.5f, 2), {10, 0, 0}, true, 2, {-1, 0, 0}});
    cases.push_back({"leading face edge",
                     SmallWallPiece,
                     BBox(Vertex3(0, -1, 0), Vertex3(2, 4, 6)),
                     {20, 0, 0},
                     true,
                     8,
                     {-1, 0, 0}});

    for (const SweepCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto mesh = c.mesh();
        CollisionHit hit;
        const bool found = mesh->SweptBoxHit(0, c.box, c.move, kFloorCosine, hit);
        ASSERT_EQ(found, c.hit);
        if (!c.hit) {
            EXPECT_EQ(hit.distance, CollisionHit::kNoContact);
            continue;
        }
        EXPECT_EQ(hit.drawable, mesh.get());
        EXPECT_NEAR(hit.distance, c.distance, kTol);
        EXPECT_NEAR(hit.normal.x, c.normal.x, kTol);
        EXPECT_NEAR(hit.normal.y, c.normal.y, kTol);
        EXPECT_NEAR(hit.normal.z, c.normal.z, kTol);
        // The box's reference point moved by the travel to the contact.
        const Vertex3 travel = c.move.Normalize() * c.distance;
        const Vertex3 expected = BottomCentre(c.box) + travel;
        EXPECT_NEAR(hit.position.x, expected.x, kTol);
        EXPECT_NEAR(hit.position.y, expected.y, kTol);
        EXPECT_NEAR(hit.position.z, expected.z, kTol);
    }
}

TEST(SweptBoxHit, DropOntoFloorReportsPointAndClass) {
    const auto floor = Floor();
    CollisionHit hit;
    ASSERT_TRUE(floor->SweptBoxHit(0, BoxAt(3, 4, 0.5f), {0, 0, -1}, kFloorCosine, hit));
    EXPECT_EQ(hit.classCode, 3);
    EXPECT_NEAR(hit.position.z, 0.0f, kTol);
    EXPECT_NEAR(hit.contact.z, 0.0f, kTol);
}

TEST(SweptBoxHit, LeadingFaceEdgeTouchesTriangleEdge) {
    const auto piece = SmallWallPiece();
    CollisionHit hit;
    ASSERT_TRUE(piece->SweptBoxHit(0, BBox(Vertex3(0, -1, 0), Vertex3(2, 4, 6)), {20, 0, 0},
                                   kFloorCosine, hit));
    EXPECT_NEAR(hit.contact.x, 10.0f, kTol);
    EXPECT_NEAR(hit.contact.y, 3.0f, kTol);
    EXPECT_NEAR(hit.contact.z, 2.0f, kTol);
}

TEST(SweptBoxHit, BoxEdgeAgainstTriangleEdge) {
    // A box standing through the plane of a floor triangle, inside the triangle's bounds but
    // beyond its long edge (x + y = 20), slides diagonally into that edge: neither its face nor
    // an axis gap meets the triangle first, its vertical edge at (14, 14) does.
    const auto floor = MakeMesh({{0, 0, 0}, {20, 0, 0}, {0, 20, 0}}, {{0, 1, 2}});
    CollisionHit hit;
    ASSERT_TRUE(floor->SweptBoxHit(0, BBox(Vertex3(14, 14, -1), Vertex3(16, 16, 3)), {-6, -6, 0},
                                   kFloorCosine, hit));
    EXPECT_EQ(hit.classCode, 2);
    EXPECT_NEAR(hit.distance, std::sqrt(32.0f), kTol);
    EXPECT_NEAR(hit.contact.x, 10.0f, kTol);
    EXPECT_NEAR(hit.contact.y, 10.0f, kTol);
    EXPECT_NEAR(hit.contact.z, 0.0f, kTol);
    EXPECT_NEAR(hit.normal.x, 0.70711f, kTol);
    EXPECT_NEAR(hit.normal.y, 0.70711f, kTol);
    EXPECT_NEAR(hit.normal.z, 0.0f, kTol);
}

TEST(SweptBoxHit, ZeroMoveAgainstTouchingTriangleIsImmediate) {
    const auto floor = Floor();
    CollisionHit hit;
    ASSERT_TRUE(floor->SweptBoxHit(0, BoxAt(0, 0, 0), {0, 0, 0}, kFloorCosine, hit));
    EXPECT_EQ(hit.distance, 0.0f);
    EXPECT_EQ(hit.triangle, 0);
    EXPECT_EQ(hit.normal, Vertex3(0, 0, 1));
    EXPECT_EQ(hit.position, Vertex3(0, 0, 0));
}

TEST(SweptBoxHit, EqualDistancesKeepTheFirstTriangle) {
    // Two copies of one floor quad: the triangles of the first copy win.
    const auto mesh = MakeMesh({{-9, -9, 0}, {9, -9, 0}, {9, 9, 0}, {-9, 9, 0}},
                               {{0, 1, 2}, {0, 2, 3}, {0, 1, 2}, {0, 2, 3}});
    CollisionHit hit;
    ASSERT_TRUE(mesh->SweptBoxHit(0, BoxAt(2, -2, 1), {0, 0, -3}, kFloorCosine, hit));
    EXPECT_EQ(hit.triangle, 0);
    EXPECT_NEAR(hit.distance, 1.0f, kTol);
}

TEST(SweptBoxHit, MeshWithoutTrianglesNeverHits) {
    TriMesh empty(0, 0, 0);
    CollisionHit hit;
    EXPECT_FALSE(empty.SweptBoxHit(0, BoxAt(0, 0, 0), {1, 1, 1}, kFloorCosine, hit));
    EXPECT_EQ(hit.distance, CollisionHit::kNoContact);
}

TEST(ClassifySweep, ClassNearAndFarCorners) {
    const BBox box(Vertex3(0, 0, 0), Vertex3(1, 2, 3));
    struct Case {
        Vertex3 direction;
        int classCode;
        Vertex3 nearCorner;
        Vertex3 farCorner;
    };
    const Case cases[] = {
        {{0, 0, 1}, 3, {1, 2, 0}, {0, 0, 3}},
        {{-1, 1, 0}, 2, {1, 0, 3}, {0, 2, 0}},
        {{1, -1, 1}, 1, {0, 2, 0}, {1, 0, 3}},
        {{0, 0, 0}, 1, {1, 2, 3}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        CollisionHit rec;
        rec.normal = {7, 7, 7};
        Vertex3 far;
        ClassifySweep(c.direction, box, rec, far);
        EXPECT_EQ(rec.classCode, c.classCode);
        EXPECT_EQ(rec.position, c.nearCorner);
        EXPECT_EQ(far, c.farCorner);
        const Vertex3 expectedNormal =
            c.direction == Vertex3(0, 0, 0) ? Vertex3(7, 7, 7) : c.direction;
        EXPECT_EQ(rec.normal, expectedNormal);
    }
}

TEST(MeshFace, WalkableThreshold) {
    auto mesh = MakeFloor(0, 0, 1, 1, 0);
    const MeshFace face(*mesh, 0);
    mesh->Triangles()[0].normal = {0, 0.5f, 0.866f};
    EXPECT_FALSE(face.IsWalkable(0.8660254f));
    mesh->Triangles()[0].normal = {0, 0.5f, 0.867f};
    EXPECT_TRUE(face.IsWalkable(0.8660254f));
    EXPECT_TRUE(face.IsWalkable(kFloorCosine));
}

TEST(MeshFace, EdgeSide2D) {
    const Vertex3 a(0, 0, 0), b(10, 0, 0);
    EXPECT_EQ(EdgeSide2D(a, a, Vertex3(3, 7, 0)), 0);          // p equal to a
    EXPECT_EQ(EdgeSide2D(a, Vertex3(1, 1, 0), a), 0);          // a equal to b
    EXPECT_EQ(EdgeSide2D(a, Vertex3(5, 1, 0), b), 1);          // left of a -> b
    EXPECT_EQ(EdgeSide2D(a, Vertex3(5, -1, 0), b), -1);        // right of a -> b
    EXPECT_EQ(EdgeSide2D(a, Vertex3(5, 0.000005f, 0), b), 0);  // inside the dead band
}

TEST(MeshFace, PlanViewInsideAndCrossing) {
    // Corners in counter-clockwise order seen from above, and the same face turned down.
    const auto up = MakeMesh({{0, 0, 0}, {4, 0, 0}, {0, 4, 0}}, {{0, 1, 2}});
    const auto down = MakeMesh({{0, 0, 0}, {0, 4, 0}, {4, 0, 0}}, {{0, 1, 2}});
    ASSERT_GT(up->Triangles()[0].normal.z, 0.0f);
    ASSERT_LT(down->Triangles()[0].normal.z, 0.0f);
    for (const TriMesh* mesh : {up.get(), down.get()}) {
        const MeshFace face(*mesh, 0);
        EXPECT_TRUE(face.ContainsPoint2D({1, 1, 9}));
        EXPECT_TRUE(face.ContainsPoint2D({2, 0, 0}));  // on an edge
        EXPECT_FALSE(face.ContainsPoint2D({3, 3, 0}));
        EXPECT_FALSE(face.ContainsPoint2D({-1, 1, 0}));
        EXPECT_TRUE(face.SegmentCrosses2D({-1, 1, 0}, {5, 1, 0}));
        EXPECT_FALSE(face.SegmentCrosses2D({-1, 5, 0}, {5, 5, 0}));    // passes above it
        EXPECT_FALSE(face.SegmentCrosses2D({4, 0, 0}, {0, 4, 0}));     // its own edge
        EXPECT_FALSE(face.SegmentCrosses2D({-2, -1, 0}, {-1, 6, 0}));  // beside it
    }
}

TEST(MeshFace, HeightUnderAPoint) {
    const auto ramp = MakeMesh({{0, 0, 0}, {10, 0, 5}, {10, 10, 5}}, {{0, 1, 2}});
    Vertex3 p(4, 1, 100);
    ASSERT_TRUE(MeshFace(*ramp, 0).HeightAt(p));
    EXPECT_NEAR(p.z, 2.0f, kTol);

    const auto wall = MakeWall(0, 10);
    Vertex3 q(3, 4, 5);
    EXPECT_FALSE(MeshFace(*wall, 0).HeightAt(q));
    EXPECT_EQ(q, Vertex3(3, 4, 5));
}

}  // namespace
