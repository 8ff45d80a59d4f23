/*
 * Carries a group of vertices rigidly through key frames, with matrices that are either read from
 * a stream or fitted to a mesh sequence. FitFrames picks a reference triangle in frame 0 and
 * derives each matrix from how that triangle moves. ApplyFrame then applies a frame's matrix to
 * the base pose, which is borrowed and must outlive its use here.
 */
#include "world/MatrixBone.h"

#include <new>

#include "core/ZelError.h"
#include "stream/BlockReader.h"
#include "world/MeshSequence.h"

namespace {

// The frame of the reference triangle (i, j, k) in one key frame: unit edge, unit normal and
// their cross product as axes, corner i as origin.
Matrix TriangleFrame(const Vertex3& pi, const Vertex3& pj, const Vertex3& pk) {
    const Vertex3 r = pi - pj;
    const Vertex3 q = pi - pk;
    const Vertex3 n = r.Cross(q);
    // Perpendicular to both r and n, so the three axes are at right angles whatever the shape of
    // the triangle.
    const Vertex3 m = r.Cross(n);
    return Matrix(r.Normalize(), n.Normalize(), m.Normalize(), pi);
}

}  // namespace

MatrixBone::MatrixBone(BlockReader& reader) : Bone(reader) {
    const int32_t frames = reader.ReadInt32();
    const int checkedFrames = reader.CheckCount(frames, 48, "matrix bone frame");
    try {
        matrices_.resize(static_cast<std::size_t>(checkedFrames));
    } catch (const std::bad_alloc&) {
        throw ZelError("Couldn't allocate Matrices for MatrixBone.");
    }
    for (Matrix& matrix : matrices_) {
        matrix = reader.ReadMatrix();
    }
    ++reader.Counts().matrixBones;
    reader.Counts().boneVertices += Count();
}

std::unique_ptr<MatrixBone> MatrixBone::FitFrames(const Bone& group, const MeshSequence& sequence,
                                                  const Vertex3* basePose) {
    const std::vector<int32_t>& members = group.VertexIndices();
    const int count = static_cast<int>(members.size());
    const auto at = [&](int member, int frame) -> const Vertex3& {
        return sequence.GetVertex(members[static_cast<std::size_t>(member)], frame);
    };
    // The first triple, in lexicographic order, whose two edges from i are far from parallel.
    int ri = -1, rj = -1, rk = -1;
    for (int i = 0; i < count && ri < 0; ++i) {
        for (int j = i + 1; j < count && ri < 0; ++j) {
            const Vertex3 a = (at(i, 0) - at(j, 0)).Normalize();
            for (int k = j + 1; k < count; ++k) {
                const Vertex3 b = (at(i, 0) - at(k, 0)).Normalize();
                // For unit vectors this is 2 - 2cos of the angle between the edges, so the limits
                // accept about 41 to 76 degrees. An equilateral corner gives 1 and passes; a right
                // angle gives 2 and is refused.
                const float spread = (a - b).LengthSquared();
                if (spread > 0.5f && spread < 1.5f) {
                    // Setting ri also ends the two outer loops; the break leaves only the
                    // innermost.
                    ri = i;
                    rj = j;
                    rk = k;
                    break;
                }
            }
        }
    }
    // Also reached by a group of fewer than three vertices.
    if (ri < 0) {
        throw MatrixBoneError();
    }

    std::unique_ptr<MatrixBone> bone(new MatrixBone());
    bone->vertices_ = members;
    // The matrices are relative to frame 0, so the base pose has to hold the frame 0 positions,
    // under the same vertex indices, for the motion to be reproduced.
    bone->base_ = basePose;
    const int frames = sequence.FrameCount();
    bone->matrices_.assign(static_cast<std::size_t>(frames), Matrix::Identity());
    const Matrix inverse0 = TriangleFrame(at(ri, 0), at(rj, 0), at(rk, 0)).Inverse();
    for (int f = 0; f < frames; ++f) {
        // inverse0 takes a point into the triangle's own axes at frame 0, and the frame's matrix
        // places it where the triangle has moved. For frame 0 the product is the identity, up to
        // rounding.
        Matrix matrix = TriangleFrame(at(ri, f), at(rj, f), at(rk, f)) * inverse0;
        // Unit axes keep rounding from scaling the vertices.
        matrix.SetXAxis(matrix.GetXAxis().Normalize());
        matrix.SetYAxis(matrix.GetYAxis().Normalize());
        matrix.SetZAxis(matrix.GetZAxis().Normalize());
        bone->matrices_[static_cast<std::size_t>(f)] = matrix;
    }
    return bone;
}

void MatrixBone::Write(std::ostream& out) const {
    Bone::Write(out);
    blockio::WriteInt32(out, FrameCount());
    for (const Matrix& matrix : matrices_) {
        matrix.Write(out);
    }
}

void MatrixBone::ApplyFrame(Vertex3* vertices, int frame) const {
    if (base_ == nullptr || frame < 0 || frame >= FrameCount()) {
        return;
    }
    const Matrix& matrix = matrices_[static_cast<std::size_t>(frame)];
    for (int32_t index : vertices_) {
        // Reads the base pose rather than the output, so repeated calls do not accumulate.
        vertices[index] = matrix.TransformPoint(base_[index]);
    }
}

void MatrixBone::CheckFits(const BlockReader& reader, int vertexCount, int baseCount,
                           int frames) const {
    // ApplyFrame uses one index for both the output and the base array, so the smaller count is
    // the limit.
    CheckIndices(reader, vertexCount < baseCount ? vertexCount : baseCount);
    if (FrameCount() < frames) {
        reader.Fail("matrix bone with fewer frames than its mesh");
    }
}
