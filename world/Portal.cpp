/*
 * Holds an opening as a mesh it owns and passes drawing and hit tests straight to that mesh. Each
 * constructor must leave the mesh, number, frame and bounds set, because the other methods use the
 * mesh without a null check.
 */
#include "world/Portal.h"

#include "core/ZelError.h"
#include "stream/BlockReader.h"
#include "world/DoorMesh.h"
#include "world/PlacedMeshReader.h"
#include "world/TriMesh.h"

Portal::Portal(std::unique_ptr<TriMesh> mesh, int id) : mesh_(std::move(mesh)), id_(id) {
    // The mesh is dereferenced at once, so the caller must not pass null.
    if (mesh_->GetTriangleCount() == 0) {
        throw ZelError("Problem Reading portal.");
    }
    placement_ = DoorMesh::PortalFrame(*mesh_);
    bounds_ = *mesh_->GetBounds();
}

// Takes the door's own matrix and bounds instead of computing a frame from the new mesh.
Portal::Portal(const DoorMesh& door, int id)
    : mesh_(std::make_unique<TriMesh>(door)), id_(id), placement_(door.GetMatrix()) {
    bounds_ = *door.GetBounds();
}

Portal::Portal(BlockReader& reader) {
    PlacedMeshFields fields = ReadPlacedMesh(reader, "Problem Reading portal.");
    mesh_ = std::move(fields.mesh);
    id_ = fields.id;
    placement_ = DoorMesh::PortalFrame(*mesh_);
    bounds_ = *mesh_->GetBounds();
}

// Defined here because unique_ptr needs the complete TriMesh to delete it, and the header only
// declares that class.
Portal::~Portal() = default;

void Portal::Print(std::ostream& out) const {
    out << "Door:\n";
    mesh_->Print(out);
    out << placement_ << "\n";
}

void Portal::Write(std::ostream& out) const {
    // The written frame is not read back: ReadPlacedMesh drops it and the stream constructor
    // computes a new one.
    WritePlacedMesh(out, kBlockPortal, *mesh_, placement_, id_);
}

void Portal::Draw(Renderer& renderer) {
    mesh_->Draw(renderer);
}

void Portal::DrawOpening(Renderer& renderer) {
    mesh_->DrawFlat(renderer);
}

bool Portal::RayHit(int time, const Ray& ray) const {
    return mesh_->RayHit(time, ray);
}

bool Portal::SegmentHit(int time, const Vertex3& start, const Vertex3& end, Vertex3* point,
                        const Drawable** hit, int* triangle) const {
    return mesh_->SegmentHit(time, start, end, point, hit, triangle);
}

bool Portal::SweptBoxHit(int time, const BBox& box, const Vertex3& move, float floorCosine,
                         CollisionHit& hit) const {
    return mesh_->SweptBoxHit(time, box, move, floorCosine, hit);
}

bool Portal::NearestSegmentHit(int time, const Vertex3& start, const Vertex3& end, Vertex3* point,
                               const Drawable** hit, int* triangle) const {
    return mesh_->NearestSegmentHit(time, start, end, point, hit, triangle);
}
