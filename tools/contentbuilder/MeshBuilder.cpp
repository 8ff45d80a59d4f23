#include "tools/contentbuilder/MeshBuilder.h"

#include "core/Matrix.h"
#include "world/TriMesh.h"

void MeshBuilder::AddQuad(const Vertex3& origin, const Vertex3& u, const Vertex3& v, int texture,
                          float s, float t, float dsU, float dtU, float dsV, float dtV) {
    const int32_t base = static_cast<int32_t>(vertices_.size());
    vertices_.insert(vertices_.end(), {origin, origin + u, origin + u + v, origin + v});
    uvs_.insert(uvs_.end(), {Vertex2(s, t), Vertex2(s + dsU, t + dtU),
                             Vertex2(s + dsU + dsV, t + dtU + dtV), Vertex2(s + dsV, t + dtV)});
    faces_.push_back({base, base + 1, base + 2, texture});
    faces_.push_back({base, base + 2, base + 3, texture});
}

void MeshBuilder::AddBox(const Matrix& place, const Vertex3& low, const Vertex3& high,
                         int texture) {
    const Vertex3 size = high - low;
    const Vertex3 x = place.RotateVector(Vertex3(size.x, 0, 0));
    const Vertex3 y = place.RotateVector(Vertex3(0, size.y, 0));
    const Vertex3 z = place.RotateVector(Vertex3(0, 0, size.z));
    const Vertex3 o = place.TransformPoint(low);
    const Vertex3 far = o + x + y + z;
    // Each face spans two edges whose cross product points out of the box: (origin, u, v).
    struct Side {
        Vertex3 origin, u, v;
        float ratio;  // |v| / |u|
    };
    const Side sides[6] = {
        {o, y, x, size.x / size.y},                    // bottom
        {far, x * -1.0f, y * -1.0f, size.y / size.x},  // top
        {o, x, z, size.z / size.x},                    // front (low y)
        {far, z * -1.0f, x * -1.0f, size.x / size.z},  // back (high y)
        {o, z, y, size.y / size.z},                    // low x
        {far, y * -1.0f, z * -1.0f, size.z / size.y},  // high x
    };
    // The skeleton of an animated mesh is fitted to the first corners of each rigid part, which
    // need a well-shaped first triangle: the box starts with the face closest to square.
    int first = 0;
    for (int i = 1; i < 6; ++i) {
        const float best = sides[first].ratio;
        const float ratio = sides[i].ratio;
        if (ratio >= 1.0f && (best < 1.0f || ratio < best)) {
            first = i;
        }
    }
    for (int k = 0; k < 6; ++k) {
        const Side& side = sides[(first + k) % 6];
        AddQuad(side.origin, side.u, side.v, texture, 0, 0, 1, 0, 0, 1);
    }
}

std::unique_ptr<TriMesh> MeshBuilder::Finish() const {
    auto mesh =
        std::make_unique<TriMesh>(static_cast<int>(vertices_.size()), static_cast<int>(uvs_.size()),
                                  static_cast<int>(faces_.size()));
    mesh->Vertices() = vertices_;
    mesh->TextureVertices() = uvs_;
    const Vertex3 white(1, 1, 1);
    for (std::size_t i = 0; i < faces_.size(); ++i) {
        const Face& f = faces_[i];
        const int32_t corners[3] = {f.a, f.b, f.c};
        mesh->Triangles()[i] = Triangle(corners, corners, f.texture, white);
    }
    mesh->ComputeNormals();
    if (mesh->GetTriangleCount() > 100) {
        mesh->ComputeVertexNormals();
    }
    mesh->RecomputeBounds();
    return mesh;
}
