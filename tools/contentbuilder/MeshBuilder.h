#pragma once
// Accumulates the quads of one mesh; each quad has its own four corners, so that flat faces
// keep their own normals.
#include <cstdint>
#include <memory>
#include <vector>

#include "core/Vertex2.h"
#include "core/Vertex3.h"

class Matrix;
class TriMesh;

class MeshBuilder {
public:
    // A quad from `origin` spanning u then v; its normal is u x v. (s, t) are the texture
    // coordinates of the origin, ds and dt their change along u and v.
    void AddQuad(const Vertex3& origin, const Vertex3& u, const Vertex3& v, int texture, float s,
                 float t, float dsU, float dtU, float dsV, float dtV);
    // A box from `low` to `high` in the frame `place`, its faces outwards, each face's texture
    // covering it once.
    void AddBox(const Matrix& place, const Vertex3& low, const Vertex3& high, int texture);

    bool Empty() const { return faces_.empty(); }
    // The mesh with face normals (and corner normals once it is large) and bounds.
    std::unique_ptr<TriMesh> Finish() const;

private:
    struct Face {
        int32_t a, b, c;
        int texture;
    };
    std::vector<Vertex3> vertices_;
    std::vector<Vertex2> uvs_;
    std::vector<Face> faces_;
};
