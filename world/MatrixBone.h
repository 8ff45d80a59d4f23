#pragma once
// A rigid bone: one transform per key frame carries its vertices from the base pose.
#include <exception>
#include <memory>
#include <vector>

#include "core/Matrix.h"
#include "world/Bone.h"

class MeshSequence;

// A vertex group that gives no usable reference triangle; the derivation keeps its vertices
// in the key bone instead.
class MatrixBoneError : public std::exception {};

class MatrixBone : public Bone {
public:
    // Reads the bone part, the frame count and one matrix per frame.
    explicit MatrixBone(BlockReader& reader);
    // Fits one transform per frame of the sequence to the group's vertices; throws
    // MatrixBoneError when no three of them span a usable triangle.
    static std::unique_ptr<MatrixBone> FitFrames(const Bone& group, const MeshSequence& sequence,
                                                 const Vertex3* basePose);

    int GetType() const override { return kBlockMatrixBone; }
    void Write(std::ostream& out) const override;
    // vertices[i] = matrix of the frame applied to base[i], for each of the bone's vertices.
    void ApplyFrame(Vertex3* vertices, int frame) const override;
    void SetBasePose(const Vertex3* base) override { base_ = base; }
    void CheckFits(const BlockReader& reader, int vertexCount, int baseCount,
                   int frames) const override;

    int FrameCount() const { return static_cast<int>(matrices_.size()); }
    const Matrix& FrameMatrix(int frame) const {
        return matrices_[static_cast<std::size_t>(frame)];
    }

private:
    MatrixBone() = default;

    const Vertex3* base_ = nullptr;  // not owned
    std::vector<Matrix> matrices_;
};
