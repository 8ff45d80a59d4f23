#pragma once
// Bones of a skinned mesh: each places a set of the mesh's vertices for a key frame.
#include <cstdint>
#include <ostream>
#include <vector>

#include "core/Vertex3.h"
#include "stream/BlockObject.h"

class BlockReader;

// Block type ids of the bone kinds.
enum BoneBlockType : int {
    kBlockBonesList = 25,
    kBlockMatrixBone = 26,
    kBlockKeyBone = 27,
    kBlockVertexGroupBone = 28,
};

class Bone : public BlockObject {
public:
    Bone() = default;
    // Reads the bone part: count, then that many vertex indices (none for a count of 0 or
    // less).
    explicit Bone(BlockReader& reader);

    int GetCategory() const override { return kCategoryBone; }
    // "Verts:" and then each vertex index on a line of its own.
    void Print(std::ostream& out) const override;
    // [type][1] and the bone part; kinds with more fields add them after it.
    void Write(std::ostream& out) const override;

    // Writes the positions of the bone's vertices for a key frame into `vertices`.
    virtual void ApplyFrame(Vertex3* vertices, int frame) const = 0;
    // Gives the bone the vertex positions of frame 0, for bones that need them.
    virtual void SetBasePose(const Vertex3* /*base*/) {}
    // Throws ZelError through the reader when a vertex index lies outside the mesh
    // (vertexCount) or the base pose (baseCount), or the bone has fewer than `frames` frames.
    virtual void CheckFits(const BlockReader& reader, int vertexCount, int baseCount,
                           int frames) const;

    const std::vector<int32_t>& VertexIndices() const { return vertices_; }
    int Count() const { return static_cast<int>(vertices_.size()); }
    void AppendVertex(int32_t index) { vertices_.push_back(index); }

protected:
    void CheckIndices(const BlockReader& reader, int limit) const;

    std::vector<int32_t> vertices_;
};

// A group of vertices that keep their distances in every frame; exists only while a
// skeleton is derived from a key-frame sequence.
class VertexGroupBone : public Bone {
public:
    explicit VertexGroupBone(int vertex) { AppendVertex(vertex); }
    int GetType() const override { return kBlockVertexGroupBone; }
    void ApplyFrame(Vertex3* /*vertices*/, int /*frame*/) const override {}
};
