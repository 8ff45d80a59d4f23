// Floor polygons of room files: building, merging, heights and walk tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <vector>

#include "core/Matrix.h"
#include "render/NavParameters.h"
#include "stream/BlockReader.h"
#include "tests/support/MeshFixtures.h"
#include "world/DrawableList.h"
#include "world/FloorGrid.h"
#include "world/FloorPolygon.h"
#include "world/LightList.h"
#include "world/LightmapList.h"
#include "world/MeshFace.h"
#include "world/RoomFloors.h"
#include "world/TextureList.h"
#include "world/ZelCamera.h"
#include "world/ZelRoom.h"

namespace {

using fixtures::MakeFloor;
using fixtures::MakeMesh;

std::unique_ptr<DrawableList> ListOf(std::vector<std::unique_ptr<TriMesh>> meshes) {
    auto list = std::make_unique<DrawableList>();
    for (auto& mesh : meshes) {
        list->Append(std::move(mesh));
    }
    return list;
}

std::unique_ptr<DrawableList> ListOf(std::unique_ptr<TriMesh> mesh) {
    std::vector<std::unique_ptr<TriMesh>> meshes;
    meshes.push_back(std::move(mesh));
    return ListOf(std::move(meshes));
}

// Floors of an object list; the list must outlive the floors (they point into its meshes).
struct BuiltFloors {
    std::unique_ptr<DrawableList> objects;
    RoomFloors floors;
    explicit BuiltFloors(std::unique_ptr<DrawableList> list) : objects(std::move(list)) {
        floors.Build(*objects, NavParameters{}.floorCos);
    }
};

std::vector<float> HeightsAt(const RoomFloors& floors, const Vertex3& p) {
    float buffer[RoomFloors::kHeightBufferSize];
    floors.GetFloorHeights(p, buffer);
    const int n = static_cast<int>(buffer[0]);
    return std::vector<float>(buffer + 1, buffer + 1 + n);
}

TEST(FloorPolygon, SharedEdgeMergesOnlyWhenExact) {
    BuiltFloors exact(ListOf(MakeFloor(0, 0, 10, 10, 0)));
    ASSERT_EQ(exact.floors.Count(), 1);
    ASSERT_EQ(exact.floors.Polygon(0).Outlines().size(), 1u);
    EXPECT_EQ(exact.floors.Polygon(0).Outlines()[0].Count(), 4);

    // The second triangle's copy of the shared corner differs by 0.000001.
    BuiltFloors apart(
        ListOf(MakeMesh({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {10.000001f, 10, 0}},
                        {{0, 1, 2}, {0, 4, 3}})));
    EXPECT_EQ(apart.floors.Count(), 2);
}

TEST(FloorPolygon, DifferentMeshesNeverMerge) {
    std::vector<std::unique_ptr<TriMesh>> meshes;
    meshes.push_back(MakeMesh({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}, {{0, 1, 2}}));
    meshes.push_back(MakeMesh({{0, 0, 0}, {10, 10, 0}, {0, 10, 0}}, {{0, 1, 2}}));
    BuiltFloors built(ListOf(std::move(meshes)));
    EXPECT_EQ(built.floors.Count(), 2);
}

TEST(FloorPolygon, StackedFloorsStayApartAndKnowEachOther) {
    // One mesh: a floor at z = 0 and one at z = 10 over the same square.
    BuiltFloors built(ListOf(MakeMesh({{0, 0, 0},
                                       {10, 0, 0},
                                       {10, 10, 0},
                                       {0, 10, 0},
                                       {0, 0, 10},
                                       {10, 0, 10},
                                       {10, 10, 10},
                                       {0, 10, 10}},
                                      {{0, 1, 2}, {0, 2, 3}, {4, 5, 6}, {4, 6, 7}})));
    ASSERT_EQ(built.floors.Count(), 2);
    const FloorPolygon& low = built.floors.Polygon(0);
    const FloorPolygon& high = built.floors.Polygon(1);
    EXPECT_TRUE(low.IsStackedWith(high));
    EXPECT_TRUE(high.IsStackedWith(low));
    EXPECT_EQ(low.Outlines()[0].Count(), 4);
    EXPECT_EQ(high.Outlines()[0].Count(), 4);
    EXPECT_EQ(HeightsAt(built.floors, {5, 5, 3}), (std::vector<float>{0, 10}));
}

TEST(FloorPolygon, RingAroundSquareHoleHasAHole) {
    // A 30 x 30 square with a 10 x 10 hole in the middle, as eight triangles.
    const std::vector<Vertex3> corners = {{0, 0, 0},   {30, 0, 0},  {30, 30, 0}, {0, 30, 0},
                                          {10, 10, 0}, {20, 10, 0}, {20, 20, 0}, {10, 20, 0}};
    BuiltFloors built(ListOf(MakeMesh(
        corners,
        {{0, 1, 5}, {0, 5, 4}, {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}})));
    ASSERT_EQ(built.floors.Count(), 1);
    const FloorPolygon& ring = built.floors.Polygon(0);
    ASSERT_EQ(ring.Outlines().size(), 2u);
    EXPECT_FALSE(ring.Outlines()[0].IsHole());
    EXPECT_TRUE(ring.Outlines()[1].IsHole());
    EXPECT_EQ(ring.Outlines()[0].Count(), 4);
    EXPECT_EQ(ring.Outlines()[1].Count(), 4);
    EXPECT_TRUE(ring.Contains({5, 5, 0}));
    EXPECT_TRUE(ring.Contains({25, 15, 0}));
    EXPECT_FALSE(ring.Contains({15, 15, 0}));
    EXPECT_FALSE(ring.Contains({40, 15, 0}));
    EXPECT_TRUE(HeightsAt(built.floors, {15, 15, 0}).empty());
}

TEST(FloorOutline, PointOnASlantedEdgeIsInsideAlsoForHoles) {
    // The edge from (10, 0) to (0, 10); points within 0.00001 of it in x count as on it.
    for (bool hole : {false, true}) {
        SCOPED_TRACE(hole ? "hole" : "outer");
        const FloorOutline outline({{{0, 0, 0}}, {{10, 0, 0}}, {{0, 10, 0}}}, hole);
        EXPECT_TRUE(outline.Contains2D({5.000005f, 5, 0}));
        EXPECT_TRUE(outline.Contains2D({4.999995f, 5, 0}));
        EXPECT_EQ(outline.Contains2D({2, 2, 0}), !hole);
        EXPECT_EQ(outline.Contains2D({6, 6, 0}), hole);
        EXPECT_EQ(outline.Contains2D({20, 1, 0}), hole);  // outside the bounds
    }
}

TEST(RoomFloors, HeightsBufferHoldsAtMostFifty) {
    // 60 floors stacked 3 units apart, each its own mesh.
    std::vector<std::unique_ptr<TriMesh>> meshes;
    for (int i = 0; i < 60; ++i) {
        meshes.push_back(MakeFloor(0, 0, 10, 10, 3.0f * static_cast<float>(i)));
    }
    BuiltFloors built(ListOf(std::move(meshes)));
    float buffer[RoomFloors::kHeightBufferSize];
    buffer[50] = -1.0f;
    built.floors.GetFloorHeights({5, 5, 0}, buffer);
    EXPECT_EQ(buffer[0], 50.0f);
    EXPECT_EQ(buffer[1], 0.0f);
    EXPECT_EQ(buffer[50], 147.0f);
}

// The grid's cells must offer every polygon that holds a point, in polygon order: checked
// against every polygon on a lattice that runs over cell borders, polygon edges and corners,
// and past the floors on every side.
TEST(FloorGrid, OffersEveryPolygonThatHoldsAPointInOrder) {
    std::vector<std::unique_ptr<TriMesh>> meshes;
    for (int i = 0; i < 12; ++i) {
        const float x = 13.0f * static_cast<float>(i % 4);
        const float y = 11.0f * static_cast<float>(i / 4);
        meshes.push_back(MakeFloor(x, y, x + 10.0f, y + 8.0f, static_cast<float>(i % 3)));
    }
    meshes.push_back(MakeFloor(-5, -5, 60, 40, 20.0f));  // one wide floor over all of them
    meshes.push_back(MakeFloor(7, 7, 7, 7, 0.0f));       // degenerate: no walkable face
    BuiltFloors built(ListOf(std::move(meshes)));
    const RoomFloors& floors = built.floors;
    std::vector<const FloorPolygon*> polygons;
    for (int i = 0; i < floors.Count(); ++i)
        polygons.push_back(&floors.Polygon(i));
    FloorGrid grid;
    grid.Build(polygons);
    int held = 0;
    for (float x = -8.0f; x <= 64.0f; x += 0.5f) {
        for (float y = -8.0f; y <= 44.0f; y += 0.5f) {
            const Vertex3 p(x, y, 0.0f);
            const std::span<const int> offered = grid.Candidates(p);
            EXPECT_TRUE(std::is_sorted(offered.begin(), offered.end()));
            for (int i = 0; i < floors.Count(); ++i) {
                if (!floors.Polygon(i).Contains(p))
                    continue;
                ++held;
                EXPECT_NE(std::find(offered.begin(), offered.end(), i), offered.end())
                    << "polygon " << i << " at " << x << ", " << y;
            }
        }
    }
    EXPECT_GT(held, 1000);
    EXPECT_TRUE(FloorGrid().Candidates({1, 2, 3}).empty()) << "an empty grid offers nothing";

    // Floors and points far out: cell numbers beyond any int are clamped, never converted.
    std::vector<std::unique_ptr<TriMesh>> far;
    far.push_back(MakeFloor(0, 0, 1e30f, 1e-30f, 0.0f));  // a needle: a huge count of cells
    far.push_back(MakeFloor(-3e38f, -3e38f, 3e38f, 3e38f, 1.0f));
    BuiltFloors wide(ListOf(std::move(far)));
    std::vector<const FloorPolygon*> widePolygons;
    for (int i = 0; i < wide.floors.Count(); ++i)
        widePolygons.push_back(&wide.floors.Polygon(i));
    FloorGrid wideGrid;
    wideGrid.Build(widePolygons);
    for (const float v : {-3.4e38f, -1e30f, 0.0f, 1e-31f, 1e30f, 3.4e38f}) {
        const std::span<const int> offered = wideGrid.Candidates({v, -v, 0});
        EXPECT_TRUE(std::is_sorted(offered.begin(), offered.end())) << v;
    }
}

TEST(RoomFloors, OnlyDrawableListsOfMeshesGiveFloors) {
    auto mesh = MakeFloor(0, 0, 10, 10, 0);
    RoomFloors floors;
    floors.Build(*mesh, NavParameters{}.floorCos);
    EXPECT_TRUE(floors.IsEmpty());

    // A steep face is not walkable and makes no floor.
    BuiltFloors steep(ListOf(MakeMesh({{0, 0, 0}, {1, 0, 5}, {1, 1, 5}}, {{0, 1, 2}})));
    EXPECT_TRUE(steep.floors.IsEmpty());
}

TEST(RoomFloors, WalkTests) {
    // A floor at z = 0 from x = 0 to 20, a platform 3 higher from 20 to 40, a roof 8 higher
    // from 40 to 60 over a floor at 0, and after a gap a floor from 63 to 80.
    std::vector<std::unique_ptr<TriMesh>> meshes;
    meshes.push_back(MakeFloor(0, 0, 20, 10, 0));
    meshes.push_back(MakeFloor(20, 0, 40, 10, 3));
    meshes.push_back(MakeFloor(100, 0, 120, 10, 0));
    meshes.push_back(MakeFloor(120, 0, 140, 10, 0));
    meshes.push_back(MakeFloor(125, 0, 135, 10, 8));
    meshes.push_back(MakeFloor(140.5f, 0, 160, 10, 0));
    meshes.push_back(MakeFloor(163, 0, 180, 10, 0));
    BuiltFloors built(ListOf(std::move(meshes)));
    const RoomFloors& floors = built.floors;

    struct Case {
        const char* name;
        Vertex3 from;
        Vertex3 to;
        bool clear;
    };
    const Case cases[] = {
        {"near points need no floor", {500, 500, 0}, {503, 500, 1}, true},
        {"along one floor", {2, 5, 0}, {18, 5, 0}, true},
        {"onto a platform 3 higher", {5, 5, 0}, {30, 5, 3}, false},
        {"across adjoining floors", {105, 5, 0}, {138, 5, 0}, true},
        {"under a roof 8 higher", {122, 5, 0}, {138, 5, 0}, true},
        {"over a narrow gap", {130, 5, 0}, {150, 5, 0}, true},
        {"over a gap wider than 2", {150, 5, 0}, {170, 5, 0}, false},
        {"off the floor", {5, 5, 0}, {60, 5, 0}, false},
        {"from above the standing band", {5, 5, 2.5f}, {18, 5, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(floors.FloorPathClear(c.from, c.to, 7.0f, 4.0f), c.clear);
    }
}

TEST(RoomFloors, EdgeMarkersSitAQuarterUnitLeft) {
    BuiltFloors built(ListOf(MakeMesh({{0, 0, 0}, {4, 0, 0}, {0, 4, 0}}, {{0, 1, 2}})));
    int edges = 0;
    built.floors.ForEachEdgeMarker(
        [&](const Vertex3& from, const Vertex3& to, const Vertex3& colour) {
            EXPECT_EQ(colour, Vertex3(1, 1, 0));
            if (edges == 1) {
                // The edge (0, 0) -> (4, 0) moved a quarter unit to its left (+y).
                EXPECT_EQ(from, Vertex3(0, 0.25f, 0));
                EXPECT_EQ(to, Vertex3(4, 0.25f, 0));
            }
            ++edges;
        });
    EXPECT_EQ(edges, 3);
}

TEST(ZelRoomFloors, FloorsOfAWrittenRoomFile) {
    // A room whose geometry is a floor at z = 2 and a ramp rising from 2 to 6 along +x;
    // written as a room file and read back before its floors are built.
    std::vector<std::unique_ptr<TriMesh>> meshes;
    meshes.push_back(MakeFloor(0, 0, 10, 10, 2));
    meshes.push_back(
        MakeMesh({{10, 0, 2}, {30, 0, 6}, {30, 10, 6}, {10, 10, 2}}, {{0, 1, 2}, {0, 2, 3}}));
    ZelRoom written(ListOf(std::move(meshes)), std::make_unique<LightList>(),
                    std::make_unique<ZelCamera>(0, Matrix::Identity()),
                    std::make_unique<TextureList>(), std::make_unique<DrawableList>(), nullptr,
                    nullptr);
    std::stringstream file;
    written.Write(file);

    BlockReader reader(file, "floors.zel");
    std::unique_ptr<BlockObject> block(reader.ReadObject());
    auto* room = dynamic_cast<ZelRoom*>(block.get());
    ASSERT_NE(room, nullptr);
    EXPECT_FALSE(room->HasFloorPolygons());
    room->BuildFloorPolygons(NavParameters{}.floorCos);
    ASSERT_TRUE(room->HasFloorPolygons());

    const struct {
        Vertex3 point;
        std::vector<float> heights;
    } cases[] = {
        {{5, 5, 0}, {2}},
        {{20, 5, 0}, {4}},
        {{25, 2, 0}, {5}},
        {{40, 5, 0}, {}},
    };
    for (const auto& c : cases) {
        float buffer[RoomFloors::kHeightBufferSize];
        room->GetFloorHeights(c.point, buffer);
        ASSERT_EQ(buffer[0], static_cast<float>(c.heights.size()));
        for (std::size_t i = 0; i < c.heights.size(); ++i) {
            EXPECT_NEAR(buffer[i + 1], c.heights[i], 1e-4f);
        }
    }
    EXPECT_TRUE(room->FloorPathClear({2, 5, 2}, {28, 5, 5.8f}, 7.0f, 4.0f));
}

}  // namespace
