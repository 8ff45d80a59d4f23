/*
 * Loads, saves, extends and plays back the position of each vertex in each frame. The positions
 * lie in one flat array, frame after frame, where a frame takes capacity_ slots and the first
 * Count() of them are in use. Position finds a slot by that stride, so the array and capacity_
 * have to change together.
 */
#include "world/KeyBone.h"

#include <new>

#include "core/ZelError.h"
#include "stream/BlockReader.h"
#include "world/MeshSequence.h"

KeyBone::KeyBone(BlockReader& reader) : Bone(reader) {
    frames_ = reader.ReadInt32();
    capacity_ = Count();
    const std::size_t perFrame = static_cast<std::size_t>(capacity_) * 12;
    // Comes before the resize, so that the frame count is checked before it sizes the array.
    reader.CheckCount(frames_, perFrame, "key bone frame");
    try {
        positions_.resize(static_cast<std::size_t>(frames_) * static_cast<std::size_t>(capacity_));
    } catch (const std::bad_alloc&) {
        throw ZelError("Couldn't allocate Verts for KeyBone.");
    }
    for (Vertex3& position : positions_) {
        position = reader.ReadVertex3();
    }
    reader.Counts().keyBoneVertices += Count();
    reader.Counts().boneVertices += Count();
}

KeyBone::KeyBone(int capacity, int frames)
    : positions_(static_cast<std::size_t>(capacity) * static_cast<std::size_t>(frames)),
      frames_(frames),
      capacity_(capacity) {}

void KeyBone::Write(std::ostream& out) const {
    Bone::Write(out);
    blockio::WriteInt32(out, frames_);
    // A bone without vertices has no positions, however many frames it claims.
    for (int f = 0; f < frames_ && Count() > 0; ++f) {
        // Stops at Count(), not capacity_, so spare slots stay out of the stream and a reloaded
        // bone is exactly full.
        for (int k = 0; k < Count(); ++k) {
            Position(f, k).Write(out);
        }
    }
}

void KeyBone::ApplyFrame(Vertex3* vertices, int frame) const {
    if (frame < 0 || frame >= frames_) {
        return;
    }
    for (int k = 0; k < Count(); ++k) {
        vertices[vertices_[static_cast<std::size_t>(k)]] = Position(frame, k);
    }
}

void KeyBone::CheckFits(const BlockReader& reader, int vertexCount, int /*baseCount*/,
                        int frames) const {
    CheckIndices(reader, vertexCount);
    if (frames_ < frames) {
        reader.Fail("key bone with fewer frames than its mesh");
    }
}

void KeyBone::AddVertex(int vertex, const MeshSequence& sequence) {
    const int k = Count();
    if (k >= capacity_) {
        // Has to precede AppendVertex: Grow copies Count() positions per frame, and the new vertex
        // has no slot in the old array.
        Grow(k + 1);
    }
    AppendVertex(vertex);
    for (int f = 0; f < frames_; ++f) {
        positions_[static_cast<std::size_t>(f) * static_cast<std::size_t>(capacity_) +
                   static_cast<std::size_t>(k)] = sequence.GetVertex(vertex, f);
    }
}

// Moves each position singly because the stride changes: from capacity 2 to 3, vertex 0 of frame 1
// goes from index 2 to index 3.
void KeyBone::Grow(int capacity) {
    std::vector<Vertex3> grown(static_cast<std::size_t>(capacity) *
                               static_cast<std::size_t>(frames_));
    for (int f = 0; f < frames_; ++f) {
        for (int k = 0; k < Count(); ++k) {
            grown[static_cast<std::size_t>(f) * static_cast<std::size_t>(capacity) +
                  static_cast<std::size_t>(k)] = Position(f, k);
        }
    }
    positions_ = std::move(grown);
    capacity_ = capacity;
}
