/*
 * Wraps a mesh as a numbered anchor whose frame and bounds are worked out once, at construction;
 * drawing and writing then delegate to the mesh and the placed-mesh helpers.
 */
#include "world/ZelAnchor.h"

#include "core/ZelError.h"
#include "world/PlacedMeshReader.h"
#include "world/TriMesh.h"

Matrix ZelAnchor::AnchorFrame(TriMesh& mesh) {
    const Vertex3 centre = PlacedMeshCentre(mesh);
    // For a first normal of (0, -1, 0), e is (0, 1, 0), a is (1, 0, 0) and b is (0, 0, 1).
    const Vertex3 e = mesh.Triangles()[0].normal.Negated();
    Vertex3 a = e.Cross(Vertex3(0, 0, 1));
    // An e nearly parallel to z leaves a cross product too short to normalise reliably, so y takes
    // over.
    if (a.LengthSquared() < 0.01f) {
        a = e.Cross(Vertex3(0, 1, 0));
    }
    const Vertex3 b = a.Cross(e);
    return Matrix(a / a.Length(), e / e.Length(), b / b.Length(), centre);
}

ZelAnchor::ZelAnchor(std::unique_ptr<TriMesh> mesh, int id) : mesh_(std::move(mesh)), id_(id) {
    if (mesh_->GetTriangleCount() == 0) {
        throw ZelError("Problem Reading ZelAnchor.");
    }
    placement_ = AnchorFrame(*mesh_);
    bounds_ = *mesh_->GetBounds();
}

ZelAnchor::ZelAnchor(BlockReader& reader) {
    PlacedMeshFields fields = ReadPlacedMesh(reader, "Problem Reading ZelAnchor.");
    mesh_ = std::move(fields.mesh);
    id_ = fields.id;
    placement_ = AnchorFrame(*mesh_);
    bounds_ = *mesh_->GetBounds();
}

ZelAnchor::~ZelAnchor() = default;

void ZelAnchor::Print(std::ostream& out) const {
    out << "Anchor:\n";
    mesh_->Print(out);
    out << placement_ << "\n";
}

void ZelAnchor::Write(std::ostream& out) const {
    WritePlacedMesh(out, kBlockZelAnchor, *mesh_, placement_, id_);
}

void ZelAnchor::Draw(Renderer& renderer) {
    mesh_->Draw(renderer);
}
