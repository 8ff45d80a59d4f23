#pragma once
// A numbered placement point of a room (block type 55): a mesh whose first triangle gives the
// frame; the frame's y axis points against that triangle's normal.
#include <memory>

#include "core/Matrix.h"
#include "world/Drawable.h"

class BlockReader;
class TriMesh;

class ZelAnchor : public Drawable {
public:
    // Takes the mesh (which must have a triangle); the frame is computed from it.
    ZelAnchor(std::unique_ptr<TriMesh> mesh, int id);
    // Throws ZelError "Problem Reading ZelAnchor." for a missing or foreign mesh block.
    explicit ZelAnchor(BlockReader& reader);
    ~ZelAnchor() override;

    void Print(std::ostream& out) const override;
    void Write(std::ostream& out) const override;
    int GetType() const override { return kBlockZelAnchor; }

    void Draw(Renderer& renderer) override;
    void ResolveTextures(const TextureList&) override {}
    void ResolveLightmaps(const LightmapList&) override {}
    void ClearLightmaps() override {}

    int GetId() const { return id_; }
    const Matrix& GetMatrix() const { return placement_; }
    const TriMesh& GetMesh() const { return *mesh_; }

    static Matrix AnchorFrame(TriMesh& mesh);

private:
    std::unique_ptr<TriMesh> mesh_;
    int id_ = 0;
    Matrix placement_;
};
