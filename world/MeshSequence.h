#pragma once
// A key-frame animation stored as whole meshes (block type 20): one mesh per key frame, all
// with the same vertices in the same order. The block stream never hands one out: the
// factory turns it into a skinned mesh (BoneAnim) at once.
#include <cstdint>
#include <memory>
#include <vector>

#include "world/Drawable.h"
#include "world/TriMesh.h"

class MeshSequence : public Drawable {
public:
    // Reads the frame count, duration, times and the frame meshes. Throws ZelError through
    // the reader for a sequence without frames, a frame that is not a mesh, or frames whose
    // vertex counts differ.
    explicit MeshSequence(BlockReader& reader);
    // A sequence built in memory; the same checks as reading (ZelError).
    MeshSequence(std::vector<std::unique_ptr<TriMesh>> frames, std::vector<int32_t> times,
                 int32_t duration);

    void Print(std::ostream& /*out*/) const override {}
    // [20][1], frame count, duration, the times, then each frame's block.
    void Write(std::ostream& out) const override;
    int GetType() const override { return kBlockMeshSequence; }

    void SetBaseColour(const Vertex3& colour) override;
    void ApplyLight(int time, const Light& light) override;
    // Draws the frame of the renderer's frame time.
    void Draw(Renderer& renderer) override;
    void ResolveTextures(const TextureList& textures) override;
    void ResolveLightmaps(const LightmapList& /*lightmaps*/) override {}
    void ClearLightmaps() override {}

    int FrameCount() const { return static_cast<int>(frames_.size()); }
    int32_t Duration() const { return duration_; }
    const std::vector<int32_t>& Times() const { return times_; }
    const TriMesh& Frame(int frame) const { return *frames_[static_cast<std::size_t>(frame)]; }
    // The position of a vertex in a frame; a frame outside the sequence gives frame 0.
    const Vertex3& GetVertex(int vertex, int frame) const;
    // The frame shown at a time: (time mod duration) / duration x frame count, within the
    // frames.
    int FrameAt(int32_t time) const;

private:
    std::vector<std::unique_ptr<TriMesh>> frames_;
    std::vector<int32_t> times_;
    int32_t duration_ = 1;
};
