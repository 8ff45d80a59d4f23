#pragma once
// A bone that stores the position of each of its vertices in every key frame: the vertices
// that move with no rigid group.
#include <vector>

#include "world/Bone.h"

class MeshSequence;

class KeyBone : public Bone {
public:
    // Reads the bone part, the frame count and the positions, frame by frame.
    explicit KeyBone(BlockReader& reader);
    // An empty bone with room for `capacity` vertices in each of `frames` frames.
    KeyBone(int capacity, int frames);

    int GetType() const override { return kBlockKeyBone; }
    void Write(std::ostream& out) const override;
    void ApplyFrame(Vertex3* vertices, int frame) const override;
    void CheckFits(const BlockReader& reader, int vertexCount, int baseCount,
                   int frames) const override;

    // Appends a vertex with its position in every frame of the sequence; the bone grows when
    // it is full.
    void AddVertex(int vertex, const MeshSequence& sequence);

    int FrameCount() const { return frames_; }
    int Capacity() const { return capacity_; }
    const Vertex3& Position(int frame, int k) const {
        return positions_[static_cast<std::size_t>(frame) * static_cast<std::size_t>(capacity_) +
                          static_cast<std::size_t>(k)];
    }

private:
    void Grow(int capacity);

    std::vector<Vertex3> positions_;  // frames x capacity
    int frames_ = 0;
    int capacity_ = 0;
};
