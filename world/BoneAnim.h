#pragma once
// A skinned mesh (block type 21): the mesh holds the current pose, computed from the base
// pose (the vertices of frame 0) by the bones for the key frame of a time. Drawing and the
// hit tests pose it for their own time; the pose and the mesh test that reads it run under a
// lock, so the game thread's drawing and the AI thread's line-of-sight tests may use one
// model at the same time.
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "world/BonesList.h"
#include "world/TriMesh.h"

class MeshSequence;

class BoneAnim : public TriMesh {
public:
    // Reads the mesh part (of the given version), the frame count, duration (0 reads as 1),
    // base count, times, base pose and the bones. Bone indices and frame counts are checked
    // against the mesh (ZelError naming the source).
    BoneAnim(BlockReader& reader, int version);
    // Derives the skeleton of a key-frame sequence.
    explicit BoneAnim(const MeshSequence& sequence);

    int GetType() const override { return kBlockBoneAnim; }
    void Print(std::ostream& /*out*/) const override {}
    // The mesh block with type 21, then frame count, duration, base count, times, base pose
    // and the bones block.
    void Write(std::ostream& out) const override;

    // Poses for the renderer's frame time (DrawFrameAt) and draws the mesh.
    void Draw(Renderer& renderer) override;
    void DrawAtTime(Renderer& renderer) { Draw(renderer); }

    // Each poses the mesh for the time (TestFrameAt), then runs the mesh test.
    bool RayHit(int time, const Ray& ray) const override;
    bool SegmentHit(int time, const Vertex3& start, const Vertex3& end, Vertex3* point,
                    const Drawable** hit, int* triangle) const override;
    bool SweptBoxHit(int time, const BBox& box, const Vertex3& move, float floorCosine,
                     CollisionHit& hit) const override;
    bool NearestSegmentHit(int time, const Vertex3& start, const Vertex3& end, Vertex3* point,
                           const Drawable** hit, int* triangle) const override;

    // The key frame drawn at a frame time: ((now - t0) mod (t1 - t0 + D)) / D x (frames - 1),
    // the last frame held for one key-frame step. Always within the frames.
    int DrawFrameAt(int32_t now) const;
    // The key frame of a hit test at a time: ((t mod D) - t0) / D x frames. Always within the
    // frames.
    int TestFrameAt(int32_t time) const;
    // Poses the mesh for the hit tests of a time (the mesh's face planes follow the pose).
    void PoseForTest(int32_t time);

    int FrameCount() const { return frameCount_; }
    int32_t Duration() const { return duration_; }
    const std::vector<int32_t>& Times() const { return times_; }
    const std::vector<Vertex3>& BasePose() const { return basePose_; }
    const BonesList& Bones() const { return *bones_; }

private:
    // Caller holds poseLock_.
    void PoseFrame(int frame, bool withPlanes);
    BoneAnim& Self() const { return const_cast<BoneAnim&>(*this); }

    std::unique_ptr<BonesList> bones_;
    std::vector<Vertex3> basePose_;
    int frameCount_ = 0;
    int32_t duration_ = 1;
    std::vector<int32_t> times_;

    mutable std::mutex poseLock_;
    int posedFrame_ = -1;       // key frame of the current vertices; -1 for none
    bool planesPosed_ = false;  // whether the face planes follow the current vertices
};
