/*
 * Transforms meshes into homogeneous vertices, clips their triangles against planes and draws the
 * result. Fill loads the arrays, ClipToPlanes rewrites them in place, and the two draw methods
 * read whatever they then hold. The vector sizes serve as capacities while separate counts mark
 * the slots in use, so loops must run to the counts and not to size(). A triangle clipped away
 * keeps its slot with skip set, and both draws pass over it.
 */
#include "world/RenderBuffer.h"

#include "core/Matrix4.h"
#include "core/Plane4.h"
#include "render/Renderer.h"
#include "world/TriMesh.h"

RenderBuffer::RenderBuffer(int vertices, int textureVertices, int triangles)
    : vertices_(static_cast<std::size_t>(vertices)),
      vertexCount_(vertices),
      textureVertices_(static_cast<std::size_t>(textureVertices)),
      textureVertexCount_(textureVertices),
      triangles_(static_cast<std::size_t>(triangles)),
      triangleCount_(triangles) {}

// Built on the first call and shared by all callers, so a new Fill replaces what an earlier caller
// loaded.
RenderBuffer& RenderBuffer::MeshScratch() {
    static RenderBuffer buffer(1024, 1024, 1024);
    return buffer;
}

RenderBuffer& RenderBuffer::PortalScratch() {
    static RenderBuffer buffer(4, 4, 2);
    return buffer;
}

void RenderBuffer::Fill(const TriMesh& mesh, const Matrix4& transform) {
    const auto& meshVertices = mesh.Vertices();
    const auto& meshTexture = mesh.TextureVertices();
    const auto& meshTriangles = mesh.Triangles();
    vertexCount_ = static_cast<int>(meshVertices.size());
    // Old contents need no copying on growth, since the loops below overwrite each slot in use.
    // With 1024 slots, a mesh of 10 vertices only sets the count to 10.
    if (vertices_.size() < meshVertices.size()) {
        vertices_.assign(meshVertices.size(), Vertex4());
    }
    textureVertexCount_ = static_cast<int>(meshTexture.size());
    if (textureVertices_.size() < meshTexture.size()) {
        textureVertices_.assign(meshTexture.size(), Vertex3());
    }
    triangleCount_ = static_cast<int>(meshTriangles.size());
    if (triangles_.size() < meshTriangles.size()) {
        triangles_.assign(meshTriangles.size(), Triangle());
    }
    for (std::size_t i = 0; i < meshVertices.size(); ++i) {
        const Vertex3& v = meshVertices[i];
        vertices_[i] = transform * Vertex4(v.x, v.y, v.z, 1.0f);
    }
    for (std::size_t i = 0; i < meshTexture.size(); ++i) {
        textureVertices_[i] = Vertex3(meshTexture[i].x, meshTexture[i].y, 1.0f);
    }
    for (std::size_t i = 0; i < meshTriangles.size(); ++i) {
        triangles_[i] = meshTriangles[i];
    }
}

void RenderBuffer::DrawTextured(Renderer& renderer) const {
    const Vertex3* texture = textureVertexCount_ > 0 ? textureVertices_.data() : nullptr;
    for (int i = 0; i < triangleCount_; ++i) {
        const Triangle& triangle = triangles_[static_cast<std::size_t>(i)];
        if (!triangle.skip) {
            triangle.DrawProjected(renderer, vertices_.data(), texture);
        }
    }
}

void RenderBuffer::DrawDepthOnly(Renderer& renderer) const {
    for (int i = 0; i < triangleCount_; ++i) {
        const Triangle& triangle = triangles_[static_cast<std::size_t>(i)];
        if (triangle.skip) {
            continue;
        }
        const Vertex4 corners[3] = {vertices_[static_cast<std::size_t>(triangle.vertex[0])],
                                    vertices_[static_cast<std::size_t>(triangle.vertex[1])],
                                    vertices_[static_cast<std::size_t>(triangle.vertex[2])]};
        renderer.DrawPolygon4DepthOnly(3, corners);
    }
}

int RenderBuffer::AddVertex() {
    if (vertexCount_ >= static_cast<int>(vertices_.size())) {
        // Doubles a full buffer: 4 vertices in use grow to 8 slots, and the new index is 4. Growth
        // moves the storage, so references from VertexAt do not survive it.
        const std::size_t grown = vertexCount_ > 0 ? static_cast<std::size_t>(vertexCount_) * 2 : 4;
        vertices_.resize(grown, Vertex4());
    }
    return vertexCount_++;
}

int RenderBuffer::AddTriangle() {
    if (triangleCount_ >= static_cast<int>(triangles_.size())) {
        const std::size_t grown =
            triangleCount_ > 0 ? static_cast<std::size_t>(triangleCount_) * 2 : 2;
        std::vector<Triangle> larger(grown);
        for (int i = 0; i < triangleCount_; ++i) {
            larger[static_cast<std::size_t>(i)] = triangles_[static_cast<std::size_t>(i)];
            // The flag is copied by hand so that triangles hidden by clipping stay hidden after
            // growth, whatever Triangle's assignment carries over.
            larger[static_cast<std::size_t>(i)].skip = triangles_[static_cast<std::size_t>(i)].skip;
        }
        triangles_ = std::move(larger);
    }
    return triangleCount_++;
}

// Cuts each triangle by one plane after another as a convex polygon, then splits the remainder
// into a fan of triangles. A plane adds at most one corner, so 3 corners and 13 planes fit the 16
// slots of kMaxCorners.
void RenderBuffer::ClipToPlanes(const Plane4* planes, int count) {
    if (count > kMaxClipPlanes) {
        count = kMaxClipPlanes;
    }
    // Triangles appended below are already cut by the planes, so the loop stops at the count from
    // before clipping.
    const int existing = triangleCount_;
    for (int t = 0; t < existing; ++t) {
        if (triangles_[static_cast<std::size_t>(t)].skip) {
            continue;
        }
        int corners[kMaxCorners];
        int n = 3;
        bool modified = false;
        for (int i = 0; i < 3; ++i) {
            corners[i] = triangles_[static_cast<std::size_t>(t)].vertex[i];
        }
        for (int p = 0; p < count && n >= 3; ++p) {
            const Plane4& plane = planes[p];
            int side[kMaxCorners];
            int inside = 0;
            int outside = 0;
            for (int i = 0; i < n; ++i) {
                side[i] = plane.Classify(vertices_[static_cast<std::size_t>(corners[i])]);
                inside += side[i] == 1;
                outside += side[i] == -1;
            }
            if (outside == 0) {
                continue;
            }
            modified = true;
            // Corners merely touching the plane leave no area on the inner side.
            if (inside == 0) {
                n = 0;
                break;
            }
            int emitted[kMaxCorners];
            int m = 0;
            for (int i = 0; i < n; ++i) {
                const int prev = (i + n - 1) % n;
                // A cut is made only between strictly opposite sides; a corner on the plane is
                // kept as it is and would otherwise be doubled. With corners 0 and 1 inside and 2
                // outside, the output is cut, 0, 1, cut: a quad.
                const bool crossing =
                    side[i] == 1 ? side[prev] == -1 : (side[i] == -1 && side[prev] == 1);
                if (crossing && m < kMaxCorners) {
                    // The edge from the current corner to its predecessor, cut at the plane.
                    const int added = AddVertex();
                    Vertex4 cut;
                    // AddVertex may move the array, so it runs before these references are taken.
                    plane.ClipEdge(vertices_[static_cast<std::size_t>(corners[i])],
                                   vertices_[static_cast<std::size_t>(corners[prev])], cut);
                    vertices_[static_cast<std::size_t>(added)] = cut;
                    emitted[m++] = added;
                }
                if (side[i] != -1 && m < kMaxCorners) {
                    emitted[m++] = corners[i];
                }
            }
            n = m;
            for (int i = 0; i < n; ++i) {
                corners[i] = emitted[i];
            }
        }
        if (!modified) {
            continue;
        }
        if (n < 3) {
            triangles_[static_cast<std::size_t>(t)].skip = true;
            continue;
        }
        Triangle* triangle = &triangles_[static_cast<std::size_t>(t)];
        triangle->vertex[0] = corners[0];
        triangle->vertex[1] = corners[1];
        triangle->vertex[2] = corners[2];
        for (int k = 3; k < n; ++k) {
            // Copied by value, since AddTriangle may move the array and leave the pointer
            // dangling. For corners 0 to 3, the new slot receives 0, 1, 2 and slot t becomes 0, 2,
            // 3.
            const Triangle copy = *triangle;
            const int added = AddTriangle();
            triangles_[static_cast<std::size_t>(added)] = copy;
            triangle = &triangles_[static_cast<std::size_t>(t)];
            triangle->vertex[0] = corners[0];
            triangle->vertex[1] = corners[k - 1];
            triangle->vertex[2] = corners[k];
        }
    }
}
