#pragma once
// A portal opening of older room files (block type 30): a mesh and its frame. Room files turn
// their door meshes into portals when they are read.
#include "core/Matrix.h"
#include "world/TriMesh.h"

class DoorMesh : public TriMesh {
public:
    // Reads the mesh payload and the stored matrix, which the frame of the mesh replaces.
    // A door mesh without a triangle is refused.
    DoorMesh(BlockReader& reader, int version);
    // A door mesh made in code; its frame is computed from the mesh.
    explicit DoorMesh(const TriMesh& mesh);

    void Print(std::ostream& out) const override;
    void Write(std::ostream& out) const override;
    int GetType() const override { return kBlockDoorMesh; }

    const Matrix& GetMatrix() const { return placement_; }

    // The frame of a portal's opening: z along the normal of its first triangle, origin the
    // mean of the vertices. The mesh gets its planes and bounds.
    static Matrix PortalFrame(TriMesh& mesh);

private:
    Matrix placement_;
};
