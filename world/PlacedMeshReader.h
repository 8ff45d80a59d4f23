#pragma once
// Reading of the blocks made of a mesh block, a matrix and an id (portals and anchors).
#include <memory>
#include <string>

#include "core/Matrix.h"

class BlockReader;
class TriMesh;

struct PlacedMeshFields {
    std::unique_ptr<TriMesh> mesh;
    int id = 0;
};

// Reads the mesh block, the stored matrix (discarded: the frame follows the mesh) and the id.
// Bad data found by the checks of the stream passes on; any other failure, a missing or
// foreign mesh block, or a mesh without a triangle gives ZelError `problem`.
PlacedMeshFields ReadPlacedMesh(BlockReader& reader, const std::string& problem);
// Computes the mesh's normals and bounds and gives the mean of its vertices, where the frame of
// a portal or an anchor stands.
Vertex3 PlacedMeshCentre(TriMesh& mesh);
void WritePlacedMesh(std::ostream& out, int type, const TriMesh& mesh, const Matrix& placement,
                     int id);
