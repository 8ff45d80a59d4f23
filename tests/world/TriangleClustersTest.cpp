// Run boxes of a triangle mesh: segment and swept-box tests over a mesh with them answer exactly
// as the walk over every triangle does (the same mesh with the boxes dropped).
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <sstream>
#include <utility>
#include <vector>

#include "core/BBox.h"
#include "stream/BlockReader.h"
#include "world/CollisionHit.h"
#include "world/TriMesh.h"

namespace {

// A 50 x 50 x 12 room of 5-unit cells (floor, ceiling, four walls), a ramp, a crate and a few
// thin slivers: every kind of run, with triangle edges on the cell grid.
TriMesh CellRoom() {
    std::vector<Vertex3> vertices;
    std::vector<std::array<int32_t, 3>> faces;
    const auto quad = [&](const Vertex3& origin, const Vertex3& u, const Vertex3& v) {
        const auto base = static_cast<int32_t>(vertices.size());
        vertices.insert(vertices.end(), {origin, origin + u, origin + u + v, origin + v});
        faces.push_back({base, base + 1, base + 2});
        faces.push_back({base, base + 2, base + 3});
    };
    // Floor and ceiling face by face (runs in one plane), the walls cell by cell in turn (runs
    // across planes).
    for (const float z : {0.0f, 12.0f}) {
        for (int i = 0; i < 10; ++i) {
            for (int j = 0; j < 10; ++j) {
                const float x = 5.0f * static_cast<float>(i);
                const float y = 5.0f * static_cast<float>(j);
                if (z == 0.0f)
                    quad({x, y, z}, {5, 0, 0}, {0, 5, 0});
                else
                    quad({x, y, z}, {0, 5, 0}, {5, 0, 0});
            }
        }
    }
    for (int i = 0; i < 10; ++i) {
        for (int k = 0; k < 3; ++k) {
            const float a = 5.0f * static_cast<float>(i);
            const float z = 4.0f * static_cast<float>(k);
            quad({a, 0, z}, {5, 0, 0}, {0, 0, 4});
            quad({a, 50, z}, {0, 0, 4}, {5, 0, 0});
            quad({0, a, z}, {0, 0, 4}, {0, 5, 0});
            quad({50, a, z}, {0, 5, 0}, {0, 0, 4});
        }
    }
    quad({10, 30, 0}, {8, 0, 3}, {0, 6, 0});             // ramp
    quad({30, 10, 3}, {4, 0, 0}, {0, 4, 0});             // crate top
    quad({30, 10, 0}, {4, 0, 0}, {0, 0, 3});             // crate side
    quad({20, 20, 5}, {6, 0, 0}, {6, 0.001f, 0.0005f});  // slivers
    quad({25, 40, 2}, {0.002f, 0, 0}, {0, 0, 0.002f});   // a speck
    TriMesh mesh(static_cast<int>(vertices.size()), 0, static_cast<int>(faces.size()));
    mesh.Vertices() = vertices;
    for (std::size_t t = 0; t < faces.size(); ++t)
        mesh.Triangles()[t] = Triangle(faces[t].data(), faces[t].data(), -1, Vertex3(1, 1, 1));
    mesh.ComputeNormals();
    mesh.RecomputeBounds();
    return mesh;
}

// The same mesh walked triangle by triangle.
TriMesh WithoutRuns(const TriMesh& mesh) {
    TriMesh plain(mesh);
    plain.Triangles();  // writable access drops the run boxes
    return plain;
}

class Points {
public:
    float Next(float low, float high) {
        state_ = state_ * 1664525u + 1013904223u;
        return low + (high - low) * static_cast<float>(state_ >> 8) / 16777216.0f;
    }
    // On the cell grid now and then, so that rays run along edges and through corners.
    Vertex3 Point(float low, float high) {
        Vertex3 p(Next(low, high), Next(low, high), Next(-2, 14));
        if ((state_ & 7u) == 0)
            p = Vertex3(5.0f * static_cast<float>(static_cast<int>(p.x / 5.0f)),
                        5.0f * static_cast<float>(static_cast<int>(p.y / 5.0f)),
                        4.0f * static_cast<float>(static_cast<int>(p.z / 4.0f)));
        return p;
    }

private:
    uint32_t state_ = 2024;
};

bool SameBits(const Vertex3& a, const Vertex3& b) {
    return std::memcmp(&a, &b, sizeof(Vertex3)) == 0;
}

}  // namespace

TEST(TriangleClusters, NearestSegmentHitsMatchTheWalkOverEveryTriangle) {
    const TriMesh mesh = CellRoom();
    const TriMesh plain = WithoutRuns(mesh);
    ASSERT_GT(mesh.RunCount(), 20u);
    ASSERT_EQ(plain.RunCount(), 0u);
    Points points;
    int hits = 0;
    for (int n = 0; n < 20000; ++n) {
        const Vertex3 start = points.Point(-5, 55);
        Vertex3 end = points.Point(-5, 55);
        if (n % 5 == 0)
            end = Vertex3(start.x, end.y, start.z);  // along one axis
        Vertex3 point, plainPoint;
        const Drawable* hit = nullptr;
        const Drawable* plainHit = nullptr;
        int triangle = -1, plainTriangle = -1;
        const bool found = mesh.NearestSegmentHit(0, start, end, &point, &hit, &triangle);
        ASSERT_EQ(found,
                  plain.NearestSegmentHit(0, start, end, &plainPoint, &plainHit, &plainTriangle))
            << n;
        if (!found)
            continue;
        ++hits;
        ASSERT_EQ(triangle, plainTriangle) << n;
        ASSERT_TRUE(SameBits(point, plainPoint)) << n;
    }
    EXPECT_GT(hits, 10000);
}

TEST(TriangleClusters, SweptBoxHitsMatchTheWalkOverEveryTriangle) {
    const TriMesh mesh = CellRoom();
    const TriMesh plain = WithoutRuns(mesh);
    Points points;
    int contacts = 0;
    for (int n = 0; n < 5000; ++n) {
        const Vertex3 at = points.Point(-3, 53);
        const float half = points.Next(0.2f, 2.0f);
        const BBox box(at - Vertex3(half, half, 0), at + Vertex3(half, half, 6.5f));
        Vertex3 move(points.Next(-3, 3), points.Next(-3, 3), points.Next(-2, 1));
        if (n % 7 == 0)
            move = Vertex3();  // standing still: the first touching triangle
        CollisionHit hit, plainHit;
        const bool found = mesh.SweptBoxHit(0, box, move, 0.86f, hit);
        ASSERT_EQ(found, plain.SweptBoxHit(0, box, move, 0.86f, plainHit)) << n;
        if (!found)
            continue;
        ++contacts;
        ASSERT_EQ(hit.triangle, plainHit.triangle) << n;
        ASSERT_EQ(hit.distance, plainHit.distance) << n;
        ASSERT_TRUE(SameBits(hit.position, plainHit.position)) << n;
        ASSERT_TRUE(SameBits(hit.normal, plainHit.normal)) << n;
    }
    EXPECT_GT(contacts, 1000);
}

// A mesh read from a block stream makes its planes, run boxes and vertex normals as it reads
// its faces: they must be those of the same mesh built in code, for a last run that is not full
// and for a mesh with a corner that is not finite (whose run speaks for nothing).
TEST(TriangleClusters, AMeshReadFromItsStreamHasTheBoxesPlanesAndNormalsOfOneBuiltInCode) {
    for (const bool infinite : {false, true}) {
        TriMesh built = CellRoom();
        if (infinite) {
            built.Vertices()[40].z = std::numeric_limits<float>::infinity();
            built.ComputeNormals();
            built.RecomputeBounds();
        }
        built.ComputeVertexNormals();
        std::ostringstream out(std::ios::binary);
        built.Write(out);
        std::istringstream in(out.str(), std::ios::binary);
        BlockReader reader(in);
        const std::unique_ptr<TriMesh> read(static_cast<TriMesh*>(reader.ReadObject()));
        ASSERT_NE(built.GetTriangleCount() % TriangleClusters::kRun, 0);
        ASSERT_EQ(read->RunCount(), built.RunCount());
        for (std::size_t t = 0; t < built.Triangles().size(); ++t) {
            const Triangle& a = std::as_const(built).Triangles()[t];
            const Triangle& b = std::as_const(*read).Triangles()[t];
            ASSERT_TRUE(SameBits(a.normal, b.normal) && a.axis[0] == b.axis[0] &&
                        a.axis[1] == b.axis[1])
                << t;
        }
        ASSERT_EQ(read->VertexNormals().size(), built.VertexNormals().size());
        for (std::size_t v = 0; v < built.VertexNormals().size(); ++v)
            ASSERT_TRUE(SameBits(read->VertexNormals()[v], built.VertexNormals()[v])) << v;
        Points points;
        for (int n = 0; n < 2000; ++n) {
            const Vertex3 at = points.Point(-3, 53);
            const float half = points.Next(0.2f, 8.0f);
            const BBox box(at - Vertex3(half, half, half), at + Vertex3(half, half, half));
            for (std::size_t run = 0; run < built.RunCount(); ++run)
                ASSERT_EQ(read->RunMayTouch(run, box), built.RunMayTouch(run, box))
                    << "run " << run << " box " << n << (infinite ? " (infinite corner)" : "");
            const Vertex3 start = points.Point(-5, 55);
            const Vertex3 end = points.Point(-5, 55);
            Vertex3 point, builtPoint;
            int triangle = -1, builtTriangle = -1;
            const bool found = read->NearestSegmentHit(0, start, end, &point, nullptr, &triangle);
            ASSERT_EQ(found,
                      built.NearestSegmentHit(0, start, end, &builtPoint, nullptr, &builtTriangle))
                << n << (infinite ? " (infinite corner)" : "");
            ASSERT_EQ(triangle, builtTriangle) << n;
        }
    }
}

// A mesh's vertices are all finite unless one coordinate, on any axis and at any place, is
// infinite or not a number; the largest, the least and zeros of both signs are finite.
TEST(TriangleClusters, VerticesAreFiniteUnlessOneCoordinateIsNot) {
    constexpr float kMax = std::numeric_limits<float>::max();
    const std::vector<Vertex3> finite = {{-0.0f, 0.0f, kMax},
                                         {-kMax, std::numeric_limits<float>::denorm_min(), 1.0f},
                                         {3.0f, -4.0f, 5.0f}};
    EXPECT_TRUE(TriangleClusters::AllFinite(finite.data(), finite.size()));
    EXPECT_TRUE(TriangleClusters::AllFinite(finite.data(), 0));
    for (const float bad :
         {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
          std::numeric_limits<float>::quiet_NaN()}) {
        for (std::size_t at = 0; at < finite.size(); ++at) {
            for (int axis = 0; axis < 3; ++axis) {
                std::vector<Vertex3> points = finite;
                (axis == 0 ? points[at].x : axis == 1 ? points[at].y : points[at].z) = bad;
                EXPECT_FALSE(TriangleClusters::AllFinite(points.data(), points.size()))
                    << bad << " at vertex " << at << " axis " << axis;
            }
        }
    }
}
