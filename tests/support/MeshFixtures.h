#pragma once
// Small meshes built in code for the collision, floor and animation tests.
#include <array>
#include <initializer_list>
#include <memory>
#include <vector>

#include "core/Vertex3.h"
#include "world/TriMesh.h"

namespace fixtures {

// A mesh of the given corners and triangles (corner indices), with planes and bounds.
inline std::unique_ptr<TriMesh> MakeMesh(const std::vector<Vertex3>& vertices,
                                         const std::vector<std::array<int, 3>>& triangles) {
    auto mesh = std::make_unique<TriMesh>(static_cast<int>(vertices.size()), 0,
                                          static_cast<int>(triangles.size()));
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        mesh->Vertices()[i] = vertices[i];
    }
    for (std::size_t i = 0; i < triangles.size(); ++i) {
        for (int c = 0; c < 3; ++c) {
            mesh->Triangles()[i].vertex[c] = triangles[i][static_cast<std::size_t>(c)];
        }
    }
    mesh->ComputeNormals();
    mesh->RecomputeBounds();
    return mesh;
}

// A horizontal square from (x0, y0) to (x1, y1) at height z, facing up (two triangles).
inline std::unique_ptr<TriMesh> MakeFloor(float x0, float y0, float x1, float y1, float z) {
    return MakeMesh({{x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}}, {{0, 1, 2}, {0, 2, 3}});
}

}  // namespace fixtures
