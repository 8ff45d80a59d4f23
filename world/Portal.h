#pragma once
// A portal opening of a room (block type 49): its mesh, its number in the room and its frame,
// whose z axis is the opening's normal and whose origin is its centre.
#include <memory>

#include "core/Matrix.h"
#include "world/Drawable.h"

class BlockReader;
class DoorMesh;
class TriMesh;

class Portal : public Drawable {
public:
    // Takes the mesh (which must have a triangle); the frame is computed from it.
    Portal(std::unique_ptr<TriMesh> mesh, int id);
    // A portal of an older room file: a copy of the door mesh, numbered by the reader.
    Portal(const DoorMesh& door, int id);
    // Throws ZelError "Problem Reading portal." for a missing or foreign mesh block.
    explicit Portal(BlockReader& reader);
    ~Portal() override;

    void Print(std::ostream& out) const override;
    void Write(std::ostream& out) const override;
    int GetType() const override { return kBlockPortal; }

    void Draw(Renderer& renderer) override;
    bool RayHit(int time, const Ray& ray) const override;
    bool SegmentHit(int time, const Vertex3& start, const Vertex3& end, Vertex3* point,
                    const Drawable** hit, int* triangle) const override;
    bool SweptBoxHit(int time, const BBox& box, const Vertex3& move, float floorCosine,
                     CollisionHit& hit) const override;
    bool NearestSegmentHit(int time, const Vertex3& start, const Vertex3& end, Vertex3* point,
                           const Drawable** hit, int* triangle) const override;
    void ResolveTextures(const TextureList&) override {}
    void ResolveLightmaps(const LightmapList&) override {}
    void ClearLightmaps() override {}

    // The opening written into the depth buffer only.
    void DrawOpening(Renderer& renderer);

    int GetId() const { return id_; }
    const Matrix& GetMatrix() const { return placement_; }
    TriMesh& GetMesh() { return *mesh_; }
    const TriMesh& GetMesh() const { return *mesh_; }

private:
    std::unique_ptr<TriMesh> mesh_;
    int id_ = 0;
    Matrix placement_;
};
