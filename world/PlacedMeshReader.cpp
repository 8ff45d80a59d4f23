/*
 * Reads and writes a mesh block with the matrix and id that follow it, and prepares such a mesh
 * while finding its mean point.
 */
#include "world/PlacedMeshReader.h"

#include "stream/BlockReader.h"
#include "world/TriMesh.h"

PlacedMeshFields ReadPlacedMesh(BlockReader& reader, const std::string& problem) {
    PlacedMeshFields fields;
    try {
        BlockObject* block = reader.ReadObject();
        if (block == nullptr || block->GetType() != kBlockTriMesh) {
            // Ownership is still raw here, so a block of another type is freed before the throw;
            // deleting null does nothing.
            delete block;
            throw ZelError(problem);
        }
        fields.mesh.reset(static_cast<TriMesh*>(block));
        // Read only to move the stream on to the id.
        reader.ReadMatrix();
        fields.id = reader.ReadInt32();
    } catch (const BlockDataError& error) {
        // The reader's text names the file and what was wrong, after the problem's own words.
        throw ZelError(problem + " " + error.what());
    } catch (const std::exception&) {
        throw ZelError(problem);
    }
    if (fields.mesh->GetTriangleCount() == 0) {
        reader.Fail("mesh without a triangle");
    }
    return fields;
}

Vertex3 PlacedMeshCentre(TriMesh& mesh) {
    Vertex3 centre;
    for (const Vertex3& v : mesh.Vertices()) {
        centre += v;
    }
    mesh.ComputeNormals();
    mesh.RecomputeBounds();
    // Needs at least one vertex; (0,0,0), (3,0,0) and (0,3,0) give (1,1,0).
    return centre / static_cast<float>(mesh.Vertices().size());
}

void WritePlacedMesh(std::ostream& out, int type, const TriMesh& mesh, const Matrix& placement,
                     int id) {
    blockio::WriteHeader(out, type, 1);
    mesh.Write(out);
    for (float value : placement.m) {
        blockio::WriteFloat(out, value);
    }
    blockio::WriteInt32(out, id);
}
