#pragma once
// Homogeneous vertices, projective texture coordinates and triangles for drawing meshes that
// are transformed in software, and for clipping a small mesh in place against clip planes.
// Capacities only grow; only the game thread uses the shared buffers.
#include <vector>

#include "core/Vertex3.h"
#include "core/Vertex4.h"
#include "world/Triangle.h"

class Matrix4;
class Plane4;
class Renderer;
class TriMesh;

class RenderBuffer {
public:
    // Each count starts equal to its capacity.
    RenderBuffer(int vertices, int textureVertices, int triangles);

    // Loads a mesh transformed by `transform`; grows only when the mesh is larger than any
    // before.
    void Fill(const TriMesh& mesh, const Matrix4& transform);
    void DrawTextured(Renderer& renderer) const;
    void DrawDepthOnly(Renderer& renderer) const;
    // Clips the triangles in place; at most 13 planes a call.
    void ClipToPlanes(const Plane4* planes, int count);

    // Append one slot and return its index, growing (from empty too) when full.
    int AddVertex();
    int AddTriangle();

    int VertexCount() const { return vertexCount_; }
    int VertexCapacity() const { return static_cast<int>(vertices_.size()); }
    int TriangleCount() const { return triangleCount_; }
    int TriangleCapacity() const { return static_cast<int>(triangles_.size()); }
    Vertex4& VertexAt(int i) { return vertices_[static_cast<std::size_t>(i)]; }
    const Vertex4& VertexAt(int i) const { return vertices_[static_cast<std::size_t>(i)]; }
    Triangle& TriangleAt(int i) { return triangles_[static_cast<std::size_t>(i)]; }
    const Triangle& TriangleAt(int i) const { return triangles_[static_cast<std::size_t>(i)]; }

    // The buffer every software-transformed mesh draw fills (1024 of each at start).
    static RenderBuffer& MeshScratch();
    // The buffer of the portal-bounds computations (4 vertices, 4 texture vertices, 2 triangles).
    static RenderBuffer& PortalScratch();

private:
    static constexpr int kMaxClipPlanes = 13;
    static constexpr int kMaxCorners = 16;

    std::vector<Vertex4> vertices_;
    int vertexCount_ = 0;
    std::vector<Vertex3> textureVertices_;
    int textureVertexCount_ = 0;
    std::vector<Triangle> triangles_;
    int triangleCount_ = 0;
};
