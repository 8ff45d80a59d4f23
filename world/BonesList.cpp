/*
 * Treats a set of bones as one bone by passing each call on to its members, and derives such a set
 * from a key-frame sequence. The derivation has two steps that share bones_: BuildFromSequence
 * fills it with groups of vertices that keep their distances, then MakeBones replaces those groups
 * with bones that can pose. The list's own vertex indices are not used, so Size and not Count
 * gives the number of bones.
 */
#include "world/BonesList.h"

#include <cmath>

#include "stream/BlockReader.h"
#include "world/KeyBone.h"
#include "world/MatrixBone.h"
#include "world/MeshSequence.h"

namespace {

// Groups of at most this many vertices go into the key bone.
constexpr int kSmallGroup = 4;
// A distance change above this in one frame counts towards the group's drift...
constexpr float kDriftNoise = 0.0001f;
// ...whose mean over the frames must stay within this...
constexpr float kMeanDrift = 0.0001f;
// ...and no single frame may change a distance by more than this.
constexpr float kFrameDrift = 0.001f;

}  // namespace

BonesList::BonesList(BlockReader& reader) {
    while (Bone* bone = reader.ReadObjectAs<Bone>("bones list holds a block that is not a bone")) {
        bones_.emplace_back(bone);
    }
}

void BonesList::Print(std::ostream& out) const {
    out << "Bones List:\n";
    for (const auto& bone : bones_) {
        bone->Print(out);
    }
}

void BonesList::Write(std::ostream& out) const {
    blockio::WriteHeader(out, GetType(), 1);
    for (const auto& bone : bones_) {
        bone->Write(out);
    }
    // No bone count is written, so this marker is what ends the loop of the reading constructor.
    blockio::WriteEndMarker(out);
}

void BonesList::ApplyFrame(Vertex3* vertices, int frame) const {
    for (const auto& bone : bones_) {
        bone->ApplyFrame(vertices, frame);
    }
}

void BonesList::SetBasePose(const Vertex3* base) {
    for (const auto& bone : bones_) {
        bone->SetBasePose(base);
    }
}

void BonesList::CheckFits(const BlockReader& reader, int vertexCount, int baseCount,
                          int frames) const {
    for (const auto& bone : bones_) {
        bone->CheckFits(reader, vertexCount, baseCount, frames);
    }
}

// Distances are compared with those of frame 0, not of the previous frame, so a slow drift cannot
// pass as many small steps. The sum runs on over all members: with 10 frames, three changes of
// 0.0004 make a mean of 0.00012 and refuse the vertex, even if they come from different members.
bool VertexMovesWithGroup(const Bone& group, int v, const MeshSequence& sequence) {
    const int frames = sequence.FrameCount();
    const float weight = 1.0f / static_cast<float>(frames);
    float sum = 0.0f;
    for (int32_t member : group.VertexIndices()) {
        const float d0 = (sequence.GetVertex(v, 0) - sequence.GetVertex(member, 0)).Length();
        float e = 0.0f;
        for (int f = 1; f < frames; ++f) {
            e = std::fabs((sequence.GetVertex(v, f) - sequence.GetVertex(member, f)).Length() - d0);
            if (e > kDriftNoise) {
                sum += e;
            }
            if (weight * sum > kMeanDrift || e > kFrameDrift) {
                break;
            }
        }
        // Repeats the loop's test because the break leaves only the loop over the frames. With a
        // single frame that loop never runs and the vertex is accepted.
        if (weight * sum > kMeanDrift || e > kFrameDrift) {
            return false;
        }
    }
    return true;
}

void BonesList::BuildFromSequence(const MeshSequence& sequence) {
    const int vertices = sequence.FrameCount() > 0 ? sequence.Frame(0).GetVertexCount() : 0;
    for (int v = 0; v < vertices; ++v) {
        bool joined = false;
        // The first group that accepts the vertex takes it, so each vertex lands in exactly one
        // group and the result depends on vertex order. The list must be empty at the start, since
        // whatever it holds is taken for a group.
        for (const auto& group : bones_) {
            if (VertexMovesWithGroup(*group, v, sequence)) {
                group->AppendVertex(v);
                joined = true;
                break;
            }
        }
        if (!joined) {
            bones_.push_back(std::make_unique<VertexGroupBone>(v));
        }
    }
}

int BonesList::MakeBones(const MeshSequence& sequence, const Vertex3* basePose) {
    // The groups are moved out so that bones_ can be filled with the finished bones while the
    // groups are still being read.
    std::vector<std::unique_ptr<Bone>> groups = std::move(bones_);
    bones_.clear();
    const int frames = sequence.FrameCount();
    int small = 0;
    for (const auto& group : groups) {
        if (group->Count() <= kSmallGroup) {
            small += group->Count();
        }
    }
    auto key = std::make_unique<KeyBone>(small, frames);
    // Walks from the last group to the first. Groups of 10, 3 and 6 vertices that all fit give the
    // matrix bone of the 6, that of the 10, and then the key bone with the 3.
    for (auto group = groups.rbegin(); group != groups.rend(); ++group) {
        const Bone& members = **group;
        if (members.Count() <= kSmallGroup) {
            for (int32_t v : members.VertexIndices()) {
                key->AddVertex(v, sequence);
            }
            continue;
        }
        try {
            // When the fit throws, nothing has been appended, so the handler only has to deal with
            // the key bone.
            bones_.push_back(MatrixBone::FitFrames(members, sequence, basePose));
        } catch (const MatrixBoneError&) {
            // No rigid fit: the group's vertices are kept frame by frame.
            auto grown = std::make_unique<KeyBone>(key->Count() + members.Count(), frames);
            for (int32_t v : key->VertexIndices()) {
                grown->AddVertex(v, sequence);
            }
            for (int32_t v : members.VertexIndices()) {
                grown->AddVertex(v, sequence);
            }
            key = std::move(grown);
        }
    }
    // Added even when it holds no vertices, so the returned number is at least 1.
    bones_.push_back(std::move(key));
    return Size();
}
