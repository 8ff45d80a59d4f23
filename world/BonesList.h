#pragma once
// The skeleton of a skinned mesh (block type 25): an owned list of bones, and the derivation
// of a skeleton from a key-frame sequence.
#include <memory>
#include <vector>

#include "world/Bone.h"

class MeshSequence;

class BonesList : public Bone {
public:
    BonesList() = default;
    // Reads bones until the end marker; a block that is not a bone is refused.
    explicit BonesList(BlockReader& reader);

    int GetType() const override { return kBlockBonesList; }
    // "Bones List:" and then each bone's Print.
    void Print(std::ostream& out) const override;
    // [25][1], each bone's block, the end marker.
    void Write(std::ostream& out) const override;
    void ApplyFrame(Vertex3* vertices, int frame) const override;
    void SetBasePose(const Vertex3* base) override;
    void CheckFits(const BlockReader& reader, int vertexCount, int baseCount,
                   int frames) const override;

    int Size() const { return static_cast<int>(bones_.size()); }
    const Bone& At(int i) const { return *bones_[static_cast<std::size_t>(i)]; }
    void Append(std::unique_ptr<Bone> bone) { bones_.push_back(std::move(bone)); }

    // Sorts the vertices of the sequence's first frame into groups that move rigidly together
    // (one VertexGroupBone each).
    void BuildFromSequence(const MeshSequence& sequence);
    // Turns the groups into bones: a MatrixBone per fitting group of more than 4 vertices, and
    // one KeyBone, last, for every other vertex. Returns the number of bones.
    int MakeBones(const MeshSequence& sequence, const Vertex3* basePose);

private:
    std::vector<std::unique_ptr<Bone>> bones_;
};

// Whether vertex v keeps its distance to every member of the group in every frame.
bool VertexMovesWithGroup(const Bone& group, int v, const MeshSequence& sequence);
