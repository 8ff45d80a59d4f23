/*
 * Keeps one mutable mesh in the pose of one key frame and changes that pose on demand. A model is
 * either read from a stream or derived from a key-frame sequence; both ways end with bones that
 * can write the vertices of a frame. Drawing and hit tests turn a time into a frame, let PoseFrame
 * update the vertices if the frame differs from the current one, and then run the TriMesh code on
 * the result. Posing and using the mesh happen under one hold of poseLock_, as all callers share
 * the same vertices.
 */
#include "world/BoneAnim.h"

#include <algorithm>
#include <cstdint>
#include <new>

#include "core/ZelError.h"
#include "render/Renderer.h"
#include "stream/BlockReader.h"
#include "world/MeshSequence.h"

namespace {

// A frame from a formula, brought within the model's frames.
int ClampFrame(double frame, int frames) {
    // The test is negated because a comparison with a NaN is false: this way a NaN ends here and
    // does not reach the cast below, where its conversion to int would be undefined.
    if (!(frame >= 0.0)) {
        return 0;  // before the first key frame (or not a number)
    }
    // Compared as doubles before the cast, so a value too large for an int is never converted.
    if (frame >= static_cast<double>(frames - 1)) {
        return frames - 1;  // past the last key frame
    }
    return static_cast<int>(frame);
}

}  // namespace

BoneAnim::BoneAnim(BlockReader& reader, int version) : TriMesh(reader, version) {
    const int32_t frames = reader.ReadInt32();
    duration_ = reader.ReadInt32();
    if (duration_ == 0) {
        duration_ = 1;
    }
    const int32_t baseCount = reader.ReadInt32();
    frameCount_ = reader.CheckCount(frames, 4, "animation frame");
    times_.resize(static_cast<std::size_t>(frameCount_));
    for (int32_t& time : times_) {
        time = reader.ReadInt32();
    }
    const int checkedBase = reader.CheckCount(baseCount, 12, "base pose");
    try {
        basePose_.resize(static_cast<std::size_t>(checkedBase));
    } catch (const std::bad_alloc&) {
        throw ZelError("Failed new Vertex3 in BoneAnim.");
    }
    for (Vertex3& v : basePose_) {
        v = reader.ReadVertex3();
    }

    // The bone counts are those of the last skinned mesh read.
    LoadCounts& counts = reader.Counts();
    counts.matrixBones = 0;
    counts.keyBoneVertices = 0;
    counts.boneVertices = 0;
    // Held by a smart pointer until its type is known, so that the block is freed when Fail
    // throws.
    std::unique_ptr<BlockObject> block(reader.ReadObject());
    if (block == nullptr || block->GetType() != kBlockBonesList) {
        reader.Fail("skinned mesh without a bones list");
    }
    bones_.reset(static_cast<BonesList*>(block.release()));
    // Must come before the base pose is set and the frames are applied: those calls get bare
    // pointers without sizes.
    bones_->CheckFits(reader, GetVertexCount(), static_cast<int>(basePose_.size()), frameCount_);
    bones_->SetBasePose(basePose_.data());

    // The bounds hold every pose; the mesh is left in the last one.
    std::vector<Vertex3>& vertices = Vertices();
    // The bounds grow by triangle corners only, so a vertex that no triangle uses does not widen
    // them. With no frames the loop is skipped and the mesh stays as it was read.
    for (int f = 0; f < frameCount_; ++f) {
        bones_->ApplyFrame(vertices.data(), f);
        for (const Triangle& tri : Triangles()) {
            for (int32_t corner : tri.vertex) {
                bounds_ += vertices[static_cast<std::size_t>(corner)];
            }
        }
    }
    // Records what the loop left in the vertices, so a first request for the last frame needs no
    // new pose. The planes still count as out of date.
    posedFrame_ = frameCount_ > 0 ? frameCount_ - 1 : -1;
}

BoneAnim::BoneAnim(const MeshSequence& sequence)
    : TriMesh(sequence.Frame(0)),
      bones_(std::make_unique<BonesList>()),
      basePose_(sequence.Frame(0).Vertices()),
      frameCount_(sequence.FrameCount()),
      times_(sequence.Times()) {
    // Times far apart would overflow an int32 duration: keep it within range.
    const int64_t span = static_cast<int64_t>(times_.back()) - times_.front();
    // Times of -2000000000 and 2000000000 give a span of 4000000000, which is stored as
    // 2147483647.
    duration_ = static_cast<int32_t>(std::clamp<int64_t>(span, INT32_MIN, INT32_MAX));
    if (duration_ == 0) {
        duration_ = 1;
    }
    // Leaves vertex groups that pose nothing, so MakeBones must follow to replace them with real
    // bones.
    bones_->BuildFromSequence(sequence);
    bones_->MakeBones(sequence, basePose_.data());
    // Hit tests filter by the bounds, which must hold every pose, not only frame 0.
    bounds_ |= *sequence.GetBounds();
    // The mesh was copied from frame 0, so its vertices already hold that pose.
    posedFrame_ = 0;
}

// The order of the fields must stay the one in which the reading constructor takes them.
void BoneAnim::Write(std::ostream& out) const {
    TriMesh::Write(out);
    blockio::WriteInt32(out, frameCount_);
    blockio::WriteInt32(out, duration_);
    blockio::WriteInt32(out, static_cast<int32_t>(basePose_.size()));
    for (int32_t time : times_) {
        blockio::WriteInt32(out, time);
    }
    for (const Vertex3& v : basePose_) {
        v.Write(out);
    }
    bones_->Write(out);
}

int BoneAnim::DrawFrameAt(int32_t now) const {
    if (frameCount_ <= 1 || duration_ <= 0) {
        return 0;
    }
    const int64_t t0 = times_[0];
    // The first key-frame step is added to the duration to hold the last frame. With times 0, 100,
    // 200, 300 and a duration of 300 the period is 400: time 250 gives 250 / 300 x 3 = 2.5, frame
    // 2, and time 350 gives 3.5, limited to frame 3.
    const int64_t period = static_cast<int64_t>(times_[1]) - t0 + duration_;
    if (period <= 0) {
        return 0;
    }
    const int64_t phase = (static_cast<int64_t>(now) - t0) % period;
    return ClampFrame(static_cast<double>(phase) / duration_ * (frameCount_ - 1), frameCount_);
}

int BoneAnim::TestFrameAt(int32_t time) const {
    if (frameCount_ <= 1 || duration_ <= 0) {
        return 0;
    }
    // Here the cycle is the duration alone, with no hold at the end. With 4 frames, a duration of
    // 300 and a first time of 0, each frame covers 75 time units.
    const int64_t phase = static_cast<int64_t>(time % duration_) - times_[0];
    return ClampFrame(static_cast<double>(phase) / duration_ * frameCount_, frameCount_);
}

void BoneAnim::PoseFrame(int frame, bool withPlanes) {
    if (frameCount_ <= 0) {
        return;  // no key frames: the stored pose stays
    }
    // New vertices make the face planes stale, so the flag is cleared along with the pose.
    if (frame != posedFrame_) {
        bones_->ApplyFrame(Vertices().data(), frame);
        posedFrame_ = frame;
        planesPosed_ = false;
    }
    // Planes are computed only when a hit test asks for them. A draw of frame 2 skips them; a
    // later hit test of frame 2 keeps the vertices and computes just the planes.
    if (withPlanes && !planesPosed_) {
        ComputePlanes();
        planesPosed_ = true;
    }
}

void BoneAnim::PoseForTest(int32_t time) {
    const std::lock_guard<std::mutex> lock(poseLock_);
    PoseFrame(TestFrameAt(time), true);
}

void BoneAnim::Draw(Renderer& renderer) {
    // Held until the mesh is drawn, or a hit test on another thread could move the vertices
    // midway.
    const std::lock_guard<std::mutex> lock(poseLock_);
    PoseFrame(DrawFrameAt(renderer.GetFrameTime()), false);
    TriMesh::Draw(renderer);
}

bool BoneAnim::RayHit(int time, const Ray& ray) const {
    const std::lock_guard<std::mutex> lock(poseLock_);
    // Posing changes the mesh, though the hit tests are const, hence Self. The call below names
    // TriMesh explicitly: a virtual call would come back here and lock a mutex this thread already
    // holds.
    Self().PoseFrame(TestFrameAt(time), true);
    return TriMesh::RayHit(time, ray);
}

bool BoneAnim::SegmentHit(int time, const Vertex3& start, const Vertex3& end, Vertex3* point,
                          const Drawable** hit, int* triangle) const {
    const std::lock_guard<std::mutex> lock(poseLock_);
    Self().PoseFrame(TestFrameAt(time), true);
    return TriMesh::SegmentHit(time, start, end, point, hit, triangle);
}

bool BoneAnim::SweptBoxHit(int time, const BBox& box, const Vertex3& move, float floorCosine,
                           CollisionHit& hit) const {
    const std::lock_guard<std::mutex> lock(poseLock_);
    Self().PoseFrame(TestFrameAt(time), true);
    return TriMesh::SweptBoxHit(time, box, move, floorCosine, hit);
}

bool BoneAnim::NearestSegmentHit(int time, const Vertex3& start, const Vertex3& end, Vertex3* point,
                                 const Drawable** hit, int* triangle) const {
    const std::lock_guard<std::mutex> lock(poseLock_);
    Self().PoseFrame(TestFrameAt(time), true);
    return TriMesh::NearestSegmentHit(time, start, end, point, hit, triangle);
}
