// Triangle meshes: stream versions, planes, vertex normals, hit tests, drawing choices.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <sstream>
#include <vector>

#include "core/Ray.h"
#include "render/WorldPrefs.h"
#include "stream/BlockReader.h"
#include "tests/support/RecordingRenderer.h"
#include "tests/support/RoomFixtures.h"
#include "world/DrawableList.h"
#include "world/TriMesh.h"

namespace {

// Makes a flat zigzag strip whose neighbouring faces share two corners, then writes it and reads
// it back, so callers get a mesh that came through BlockReader.
std::unique_ptr<TriMesh> Strip(int triangles) {
    auto mesh = std::make_unique<TriMesh>(triangles + 2, 0, triangles);
    for (int i = 0; i < triangles + 2; ++i) {
        mesh->Vertices()[static_cast<std::size_t>(i)] =
            Vertex3(static_cast<float>(i / 2), static_cast<float>(i % 2), 0);
    }
    for (int t = 0; t < triangles; ++t) {
        // Odd faces swap their last two corners to keep one winding: face 0 is 0, 1, 2 and face 1
        // is 1, 3, 2, so their normals point the same way.
        const int32_t c[3] = {t, t + 1 + (t % 2), t + 2 - (t % 2)};
        mesh->Triangles()[static_cast<std::size_t>(t)] = Triangle(c, c, -1, Vertex3(1, 1, 1));
    }
    std::ostringstream out(std::ios::binary);
    mesh->Write(out);
    std::istringstream in(out.str(), std::ios::binary);
    BlockReader reader(in);
    return std::unique_ptr<TriMesh>(static_cast<TriMesh*>(reader.ReadObject()));
}

}  // namespace

TEST(TriMesh, VersionOneReadsWithoutLightmapsAndWritesAsTwo) {
    std::ostringstream v1(std::ios::binary);
    blockio::WriteHeader(v1, kBlockTriMesh, 1);
    for (int32_t count : {3, 0, 1})
        blockio::WriteInt32(v1, count);
    for (float f : {0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f, 0.f})
        blockio::WriteFloat(v1, f);
    for (int32_t v : {0, 1, 2, 0, 0, 0, -1})
        blockio::WriteInt32(v1, v);
    for (float f : {1.f, 1.f, 1.f})
        blockio::WriteFloat(v1, f);
    std::istringstream in(v1.str(), std::ios::binary);
    BlockReader reader(in);
    std::unique_ptr<TriMesh> mesh(static_cast<TriMesh*>(reader.ReadObject()));
    ASSERT_EQ(mesh->GetTriangleCount(), 1);
    EXPECT_EQ(mesh->Triangles()[0].lightmapId, -1);
    const std::string written = roomfix::BlockBytes(*mesh);
    // Version 2 adds the lightmap id (-1) and three zero lightmap coordinates.
    EXPECT_EQ(written.substr(4, 4), std::string("\2\0\0\0", 4));
    // Bytes 4 to 7 hold the version and differ, so the comparison starts at byte 8; from there the
    // old bytes must come back unchanged.
    EXPECT_EQ(written.substr(8, v1.str().size() - 8), v1.str().substr(8));
    std::string added(28, '\0');
    // An id of -1 is four 0xff bytes; the other 24 stay zero, which is three pairs of 4-byte
    // floats.
    added.replace(0, 4, 4, '\xff');
    EXPECT_EQ(written.substr(v1.str().size()), added);
}

TEST(TriMesh, VertexNormalsOnlyAboveHundredTriangles) {
    EXPECT_FALSE(Strip(100)->HasVertexNormals());
    EXPECT_TRUE(Strip(101)->HasVertexNormals());
    // Without faces there is no plane to compute, so the flag stays false and the hit test must
    // return false.
    TriMesh empty(0, 0, 0);
    empty.ComputeNormals();
    EXPECT_FALSE(empty.PlanesComputed());
    EXPECT_FALSE(empty.NearestSegmentHit(0, {0, 0, 1}, {0, 0, -1}, nullptr, nullptr, nullptr));
}

// The vertex normals of a mesh read from its stream are those of its faces as read, even when
// they are first asked for after its faces were changed.
TEST(TriMesh, VertexNormalsOfAReadMeshAreThoseOfItsFacesAsRead) {
    const std::unique_ptr<TriMesh> read = Strip(101);
    // The copy is taken before the faces are overwritten and its vertex normals are computed at
    // once, so it keeps the expected values. The strip needs at least 101 faces to have vertex
    // normals.
    TriMesh built(*read);
    built.ComputeVertexNormals();
    for (Triangle& face : read->Triangles())
        face.normal = Vertex3(1, 0, 0);
    ASSERT_TRUE(read->HasVertexNormals());
    ASSERT_EQ(read->VertexNormals().size(), built.VertexNormals().size());
    for (std::size_t v = 0; v < built.VertexNormals().size(); ++v)
        EXPECT_EQ(read->VertexNormals()[v], built.VertexNormals()[v]) << v;
}

// Planes computed four faces at a time are bit for bit those of one face at a time, for faces
// of no area, of overflowing and of non-finite corners too, and for a count that leaves a rest.
TEST(TriMesh, PlanesOfFourFacesAtOnceAreThoseOfOneAtATime) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The corners at 3e38 and -3e38 differ by more than the largest float, while the two 1e-20
    // edges have a cross product of 1e-40, whose square underflows to zero.
    const std::vector<Vertex3> vertices = {
        {0, 0, 0},     {1, 0, 0},      {0, 1, 0},         {0, 0, 1},
        {3, 3, 3},     {1e-20f, 0, 0}, {0, 1e-20f, 0},    {3e38f, 0, 0},
        {0, 3e38f, 0}, {-3e38f, 0, 0}, {inf, 0, 0},       {0, nan, 0},
        {1, 1, 0},     {2, 2, 0},      {-0.7f, 2.5f, -9}, {4.25f, -1.5f, 0.125f}};
    // Thirteen faces make three groups of four and one left over. The third group mixes an
    // infinite and a NaN corner with two ordinary faces, so a bad face must not spoil its
    // neighbours.
    const int32_t corners[][3] = {{0, 1, 2},   {0, 2, 1},   {0, 1, 3}, {1, 2, 3},  {0, 12, 13},
                                  {0, 0, 0},   {0, 5, 6},   {7, 8, 9}, {0, 10, 2}, {0, 11, 1},
                                  {14, 15, 4}, {3, 14, 15}, {4, 2, 15}};
    std::vector<Triangle> one;
    for (const auto& c : corners)
        one.emplace_back(c, c, -1, Vertex3(1, 1, 1));
    std::vector<Triangle> four = one;
    for (Triangle& face : one)
        face.ComputePlane(vertices.data());
    Triangle::ComputePlanes(four.data(), four.size(), vertices.data());
    for (std::size_t n = 0; n < one.size(); ++n) {
        // Bytes are compared because NaN is unequal to itself and 0 equals -0: == would fail on
        // identical results and miss a changed sign.
        EXPECT_EQ(std::memcmp(&one[n].normal, &four[n].normal, sizeof(Vertex3)), 0) << n;
        EXPECT_EQ(std::memcmp(&one[n].offset, &four[n].offset, sizeof(float)), 0) << n;
        EXPECT_EQ(one[n].axis[0], four[n].axis[0]) << n;
        EXPECT_EQ(one[n].axis[1], four[n].axis[1]) << n;
    }
}

TEST(TriMesh, ProjectionAxesPreferXThenY) {
    TriMesh mesh(3, 0, 1);
    // Normal along (0.6, 0.6, 0.52915): x and y tie, x wins.
    mesh.Vertices() = {{0, 0, 0}, {1, -1, 0}, {0.52915f, 0.52915f, -1.2f}};
    const int32_t c[3] = {0, 1, 2};
    mesh.Triangles()[0] = Triangle(c, c, -1, Vertex3());
    // The edges (1, -1, 0) and (0.52915, 0.52915, -1.2) have the cross product (1.2, 1.2, 1.0583)
    // of length 2, which gives the tied normal. Dropping x leaves axes 1 and 2; dropping y would
    // leave axis 0 in.
    mesh.ComputeNormals();
    const Triangle& t = mesh.Triangles()[0];
    EXPECT_EQ(t.axis[0], 1);
    EXPECT_EQ(t.axis[1], 2);
}

TEST(TriMesh, SegmentTestsAndTheRayRule) {
    auto floor = roomfix::Quad({-1, -1, 0}, {2, 0, 0}, {0, 2, 0}, -1, Vertex3(1, 1, 1));
    Vertex3 point;
    // A segment ending just short of the face misses strictly but hits by the ray rule.
    EXPECT_FALSE(floor->SegmentHit(0, {0, 0, 1}, {0, 0, 0.01f}, nullptr, nullptr, nullptr));
    // The point x = y = 0 lies on the diagonal that the quad's two triangles share, so a crossing
    // on an edge must count as a hit.
    EXPECT_TRUE(floor->SegmentHit(0, {0, 0, 1}, {0, 0, -0.5f}, nullptr, nullptr, nullptr));
    const Drawable* hit = nullptr;
    int triangle = -1;
    EXPECT_TRUE(
        floor->NearestSegmentHit(0, {0.5f, 0.2f, 1}, {0.5f, 0.2f, -1}, &point, &hit, &triangle));
    EXPECT_TRUE(point.IsEqual(Vertex3(0.5f, 0.2f, 0)));
    EXPECT_EQ(hit, floor.get());
    EXPECT_TRUE(floor->RayHit(0, Ray({0, 0, 5}, {0, 0, -1})));
    EXPECT_FALSE(floor->RayHit(0, Ray({0, 0, 5}, {0, 0, 1})));
}

TEST(TriMesh, ListsReportFirstOrNearestHit) {
    DrawableList list;
    auto farMade = roomfix::Quad({-1, -1, -5}, {2, 0, 0}, {0, 2, 0}, -1, Vertex3());
    auto nearMade = roomfix::Quad({-1, -1, -3}, {2, 0, 0}, {0, 2, 0}, -1, Vertex3());
    // The addresses are kept before the moves below, which empty both pointers.
    const Drawable* far = farMade.get();
    const Drawable* near = nearMade.get();
    list.Append(std::move(farMade));
    list.Append(std::move(nearMade));
    Vertex3 point;
    const Drawable* hit = nullptr;
    ASSERT_TRUE(list.NearestSegmentHit(0, {0, 0, 0}, {0, 0, -10}, &point, &hit, nullptr));
    EXPECT_EQ(hit, near);
    // SegmentHit takes the first hit in list order, and the quad at -5 was appended before the one
    // at -3.
    ASSERT_TRUE(list.SegmentHit(0, {0, 0, 0}, {0, 0, -10}, &point, &hit, nullptr));
    EXPECT_EQ(hit, far);
    // A hit 10000 units or more away is not reported.
    DrawableList distant;
    // The segment runs on to -30000 and passes through the quad, so only the distance limit can
    // cause the miss.
    distant.Append(roomfix::Quad({-1, -1, -20000}, {2, 0, 0}, {0, 2, 0}, -1, Vertex3()));
    EXPECT_FALSE(distant.NearestSegmentHit(0, {0, 0, 0}, {0, 0, -30000}, &point, &hit, nullptr));
}

TEST(TriMesh, DrawChoosesFogAndPath) {
    RecordingRenderer renderer;
    Preferences& prefs = renderer.OwnPrefs();
    prefs.SetFlag(kPrefFog, true);
    auto narrow = roomfix::Quad({0, 0, 0}, {2500, 0, 0}, {0, 1, 0}, -1, Vertex3());
    // Fog stays on at a width of exactly 2500 and goes off at 2500.5.
    auto wide = roomfix::Quad({0, 0, 0}, {2500.5f, 0, 0}, {0, 1, 0}, -1, Vertex3());
    narrow->Draw(renderer);
    EXPECT_TRUE(renderer.IsFogOn());
    wide->Draw(renderer);
    EXPECT_FALSE(renderer.IsFogOn());
    prefs.SetFlag(kPrefFog, false);
    EXPECT_EQ(renderer.Count("DrawTriangleColored"), 4);
    prefs.SetFlag(kPrefSoftwareXForm, true);
    narrow->Draw(renderer);
    // Two calls for the quad's two triangles, just as the two earlier draws made four of the other
    // call.
    EXPECT_EQ(renderer.Count("DrawTriangle4Colored"), 2);
}
