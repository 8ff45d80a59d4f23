/*
 * Moves a nav node's five floats between a block stream and memory. The stream constructor reads
 * them in the order Write emits them after its header, so the two must change together.
 */
#include "world/NavNodeBlock.h"

#include <cmath>

#include "stream/BlockReader.h"

namespace {

float ReadFinite(BlockReader& reader) {
    const float value = reader.ReadFloat();
    if (!std::isfinite(value))
        reader.Fail("a nav node number is not finite");
    return value;
}

}  // namespace

NavNodeBlock::NavNodeBlock(BlockReader& reader) {
    // Separate statements fix the reading order, which C++ leaves unspecified among the arguments
    // of one call.
    const float x = ReadFinite(reader);
    const float y = ReadFinite(reader);
    const float z = ReadFinite(reader);
    position_ = Vertex3(x, y, z);
    costWeight_ = ReadFinite(reader);
    valueWeight_ = ReadFinite(reader);
}

void NavNodeBlock::Print(std::ostream& out) const {
    out << "NavNode " << position_ << " cost " << costWeight_ << " value " << valueWeight_ << '\n';
}

void NavNodeBlock::Write(std::ostream& out) const {
    blockio::WriteHeader(out, kType, 1);
    blockio::WriteFloat(out, position_.x);
    blockio::WriteFloat(out, position_.y);
    blockio::WriteFloat(out, position_.z);
    blockio::WriteFloat(out, costWeight_);
    blockio::WriteFloat(out, valueWeight_);
}
