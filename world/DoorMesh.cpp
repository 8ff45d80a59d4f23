/*
 * Gives a mesh a coordinate frame built from its own geometry, whether it was read from a stream
 * or copied. The frame is always recomputed on reading, so the matrix that Write stores only fills
 * its place in the format.
 */
#include "world/DoorMesh.h"

#include "stream/BlockReader.h"
#include "world/PlacedMeshReader.h"

Matrix DoorMesh::PortalFrame(TriMesh& mesh) {
    const Vertex3 centre = PlacedMeshCentre(mesh);
    const Vertex3 n = mesh.Triangles()[0].normal;
    Vertex3 a = n.Cross(Vertex3(0, 0, 1));
    // A normal close to the z axis makes this product nearly zero, and dividing by its length
    // would fail. For normal (0, 0, 1) the y axis is used, giving (-1, 0, 0).
    if (a.LengthSquared() < 0.5f) {
        a = n.Cross(Vertex3(0, 1, 0));
    }
    const Vertex3 b = n.Cross(a);
    return Matrix(b / b.Length(), a / a.Length(), n / n.Length(), centre);
}

DoorMesh::DoorMesh(BlockReader& reader, int version) : TriMesh(0, 0, 0) {
    ReadPayload(reader, version);
    reader.ReadMatrix();  // the stored frame is replaced by the mesh's own
    // Must precede PortalFrame, which reads the first triangle.
    if (GetTriangleCount() == 0) {
        reader.Fail("door mesh without a triangle");
    }
    placement_ = PortalFrame(*this);
    LoadCounts& counts = reader.Counts();
    counts.meshVertices += GetVertexCount();
    counts.meshTriangles += GetTriangleCount();
}

DoorMesh::DoorMesh(const TriMesh& mesh) : TriMesh(mesh) {
    if (GetTriangleCount() > 0) {
        placement_ = PortalFrame(*this);
    }
}

void DoorMesh::Print(std::ostream& out) const {
    out << "Door:\n";
    PrintMesh(out);
    out << placement_ << "\n";
}

void DoorMesh::Write(std::ostream& out) const {
    blockio::WriteHeader(out, kBlockDoorMesh, 2);
    WritePayload(out);
    for (float value : placement_.m) {
        blockio::WriteFloat(out, value);
    }
}
