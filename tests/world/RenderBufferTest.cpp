// The render buffer: growth, in-place clipping and the depth-only draw.
#include <gtest/gtest.h>

#include "core/Matrix4.h"
#include "core/Plane4.h"
#include "tests/support/RecordingRenderer.h"
#include "world/RenderBuffer.h"
#include "world/TriMesh.h"

namespace {

std::unique_ptr<TriMesh> PointMesh(int vertices, int triangles) {
    auto mesh = std::make_unique<TriMesh>(vertices, 0, triangles);
    for (int t = 0; t < triangles; ++t) {
        const int32_t c[3] = {0, 1, 2};
        mesh->Triangles()[static_cast<std::size_t>(t)] = Triangle(c, c, -1, Vertex3(1, 1, 1));
    }
    return mesh;
}

// A buffer holding one triangle with the given homogeneous corners.
RenderBuffer OneTriangle(const Vertex4& a, const Vertex4& b, const Vertex4& c) {
    RenderBuffer buffer(3, 0, 1);
    buffer.VertexAt(0) = a;
    buffer.VertexAt(1) = b;
    buffer.VertexAt(2) = c;
    const int32_t corners[3] = {0, 1, 2};
    buffer.TriangleAt(0) = Triangle(corners, corners, -1, Vertex3());
    return buffer;
}

}  // namespace

TEST(RenderBuffer, FillGrowsOnlyForLargerMeshes) {
    RenderBuffer buffer(1024, 1024, 1024);
    buffer.Fill(*PointMesh(2000, 1), Matrix4());
    EXPECT_EQ(buffer.VertexCapacity(), 2000);
    buffer.Fill(*PointMesh(10, 1), Matrix4());
    EXPECT_EQ(buffer.VertexCapacity(), 2000);
    EXPECT_EQ(buffer.VertexCount(), 10);
    // Appending grows from an empty buffer too.
    RenderBuffer empty(0, 0, 0);
    EXPECT_EQ(empty.AddVertex(), 0);
    EXPECT_EQ(empty.AddVertex(), 1);
    EXPECT_EQ(empty.AddTriangle(), 0);
    EXPECT_GE(empty.VertexCapacity(), 2);
}

TEST(RenderBuffer, ClippingKeepsSplitsOrSkips) {
    const Plane4 left(Plane4::kLeft);  // x >= -w
    // Wholly inside: unchanged.
    RenderBuffer inside = OneTriangle({0, 0, 0, 1}, {0.5f, 0, 0, 1}, {0, 0.5f, 0, 1});
    inside.ClipToPlanes(&left, 1);
    EXPECT_EQ(inside.TriangleCount(), 1);
    EXPECT_EQ(inside.VertexCount(), 3);
    EXPECT_FALSE(inside.TriangleAt(0).skip);
    // Wholly outside one plane: skipped and not drawn.
    RenderBuffer outside = OneTriangle({-3, 0, 0, 1}, {-2, 0, 0, 1}, {-3, 1, 0, 1});
    outside.ClipToPlanes(&left, 1);
    EXPECT_TRUE(outside.TriangleAt(0).skip);
    RecordingRenderer renderer;
    outside.DrawDepthOnly(renderer);
    EXPECT_EQ(renderer.Count("DrawPolygon4DepthOnly"), 0);
    // One corner outside: a quadrilateral, the slot keeps (0, 2, 3) and (0, 1, 2) is appended.
    RenderBuffer cut = OneTriangle({-2, 0, 0, 1}, {1, 0, 0, 1}, {1, 1, 0, 1});
    cut.ClipToPlanes(&left, 1);
    ASSERT_EQ(cut.TriangleCount(), 2);
    EXPECT_EQ(cut.VertexCount(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_GE(cut.VertexAt(i).x, i == 0 ? -2.0f : -1.0f);
    const Triangle& kept = cut.TriangleAt(0);
    const Triangle& added = cut.TriangleAt(1);
    EXPECT_EQ(added.vertex[0], kept.vertex[0]);
    EXPECT_EQ(kept.vertex[1], added.vertex[2]);
    cut.DrawDepthOnly(renderer);
    EXPECT_EQ(renderer.Count("DrawPolygon4DepthOnly"), 2);
    // A corner exactly on the plane adds no vertex.
    RenderBuffer touching = OneTriangle({-1, 0, 0, 1}, {1, 0, 0, 1}, {1, 1, 0, 1});
    touching.ClipToPlanes(&left, 1);
    EXPECT_EQ(touching.VertexCount(), 3);
    EXPECT_EQ(touching.TriangleCount(), 1);
}
