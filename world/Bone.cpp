/*
 * Reads, prints, writes and range-checks the list of mesh vertices that a bone places. Reading
 * cannot judge the indices, since a bone does not know its mesh; the owner calls CheckFits once
 * both are loaded, and before a pose is applied.
 */
#include "world/Bone.h"

#include <string>

#include "stream/BlockReader.h"

Bone::Bone(BlockReader& reader) {
    const int32_t count = reader.ReadInt32();
    if (count <= 0) {
        return;
    }
    // The count is checked before the resize, so a refused count allocates nothing.
    vertices_.resize(static_cast<std::size_t>(reader.CheckCount(count, 4, "bone vertex")));
    for (int32_t& index : vertices_) {
        index = reader.ReadInt32();
    }
}

void Bone::Print(std::ostream& out) const {
    out << "Verts:\n";
    for (int32_t index : vertices_) {
        out << index << "\n";
    }
}

void Bone::Write(std::ostream& out) const {
    blockio::WriteHeader(out, GetType(), 1);
    blockio::WriteInt32(out, Count());
    for (int32_t index : vertices_) {
        blockio::WriteInt32(out, index);
    }
}

void Bone::CheckFits(const BlockReader& reader, int vertexCount, int /*baseCount*/,
                     int /*frames*/) const {
    CheckIndices(reader, vertexCount);
}

void Bone::CheckIndices(const BlockReader& reader, int limit) const {
    for (int32_t index : vertices_) {
        if (index < 0 || index >= limit) {
            reader.Fail("bone vertex index " + std::to_string(index) + " outside the mesh");
        }
    }
}
