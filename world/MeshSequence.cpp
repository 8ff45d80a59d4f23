/*
 * Plays an animation by choosing one complete mesh for the current time. Both constructors ensure
 * at least one frame, equal vertex counts and a non-zero duration, which GetVertex and FrameAt
 * rely on. Colour, light and textures go to every frame, since Draw may show any of them.
 */
#include "world/MeshSequence.h"

#include <algorithm>

#include "core/ZelError.h"
#include "render/Renderer.h"
#include "stream/BlockReader.h"

MeshSequence::MeshSequence(BlockReader& reader) {
    const int32_t frames = reader.ReadInt32();
    duration_ = reader.ReadInt32();
    // FrameAt takes the time modulo the duration, so zero cannot be kept.
    if (duration_ == 0) {
        duration_ = 1;
    }
    // Each frame takes at least its time and a mesh block header with three counts.
    times_.resize(static_cast<std::size_t>(reader.CheckCount(frames, 4 + 20, "sequence frame")));
    for (int32_t& time : times_) {
        time = reader.ReadInt32();
    }
    for (int32_t f = 0; f < frames; ++f) {
        // Held by a unique_ptr until the type check has passed, so that a refused block is freed
        // when Fail throws.
        std::unique_ptr<BlockObject> block(reader.ReadObject());
        auto* mesh = dynamic_cast<TriMesh*>(block.get());
        // The exact type is compared too, because the cast alone would let through classes derived
        // from TriMesh.
        if (mesh == nullptr || mesh->GetType() != kBlockTriMesh) {
            reader.Fail("sequence frame that is not a mesh");
        }
        block.release();
        frames_.emplace_back(mesh);
        bounds_ |= *mesh->GetBounds();
    }
    // FrameAt clamps to FrameCount() - 1 and GetVertex falls back to frame 0; neither works
    // without a frame.
    if (frames_.empty()) {
        reader.Fail("sequence without frames");
    }
    for (const auto& frame : frames_) {
        // One vertex index is used across all frames, so a shorter frame would be read past its
        // end.
        if (frame->GetVertexCount() != frames_.front()->GetVertexCount()) {
            reader.Fail("sequence frames with different vertex counts");
        }
    }
}

MeshSequence::MeshSequence(std::vector<std::unique_ptr<TriMesh>> frames, std::vector<int32_t> times,
                           int32_t duration)
    : frames_(std::move(frames)),
      times_(std::move(times)),
      duration_(duration == 0 ? 1 : duration) {
    if (frames_.empty() || times_.size() != frames_.size()) {
        throw ZelError("A mesh sequence needs one time per frame and at least one frame.");
    }
    for (const auto& frame : frames_) {
        if (frame->GetVertexCount() != frames_.front()->GetVertexCount()) {
            throw ZelError("The frames of a mesh sequence differ in their vertex counts.");
        }
        bounds_ |= *frame->GetBounds();
    }
}

void MeshSequence::Write(std::ostream& out) const {
    blockio::WriteHeader(out, GetType(), 1);
    blockio::WriteInt32(out, FrameCount());
    blockio::WriteInt32(out, duration_);
    // All the times come before the first mesh, in the order the reading constructor expects.
    for (int32_t time : times_) {
        blockio::WriteInt32(out, time);
    }
    for (const auto& frame : frames_) {
        frame->Write(out);
    }
}

void MeshSequence::SetBaseColour(const Vertex3& colour) {
    for (const auto& frame : frames_) {
        frame->SetBaseColour(colour);
    }
}

void MeshSequence::ApplyLight(int time, const Light& light) {
    for (const auto& frame : frames_) {
        frame->ApplyLight(time, light);
    }
}

void MeshSequence::ResolveTextures(const TextureList& textures) {
    for (const auto& frame : frames_) {
        frame->ResolveTextures(textures);
    }
}

const Vertex3& MeshSequence::GetVertex(int vertex, int frame) const {
    const int f = frame >= 0 && frame < FrameCount() ? frame : 0;
    return frames_[static_cast<std::size_t>(f)]->Vertices()[static_cast<std::size_t>(vertex)];
}

int MeshSequence::FrameAt(int32_t time) const {
    if (duration_ <= 0) {
        return 0;
    }
    // Frames share the duration evenly; the stored times play no part. With 4 frames and a
    // duration of 1000, time 2600 gives phase 0.6, then 2.4, so frame 2.
    const double phase = static_cast<double>(time % duration_) / duration_;
    const int frame = static_cast<int>(phase * FrameCount());
    // A negative time leaves a negative remainder, which the clamp turns into frame 0.
    return std::clamp(frame, 0, FrameCount() - 1);
}

void MeshSequence::Draw(Renderer& renderer) {
    frames_[static_cast<std::size_t>(FrameAt(renderer.GetFrameTime()))]->Draw(renderer);
}
