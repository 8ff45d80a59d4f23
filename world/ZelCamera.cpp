/*
 * Reads, prints and writes a camera block as one kind number followed by the matrix's floats.
 */
#include "world/ZelCamera.h"

#include "stream/BlockReader.h"

ZelCamera::ZelCamera(BlockReader& reader)
    : kind_(reader.ReadInt32()), placement_(reader.ReadMatrix()) {}

void ZelCamera::Print(std::ostream& out) const {
    static const char* const kNames[] = {"SimpleCam", "LookatCam", "OtherCam"};
    // A kind outside 0..2 has no name: 3 prints the matrix alone, and Write still keeps the
    // number.
    if (kind_ >= 0 && kind_ <= 2) {
        out << "ZelCamera: " << kNames[kind_] << "\n";
    }
    out << placement_ << "\n";
}

void ZelCamera::Write(std::ostream& out) const {
    blockio::WriteHeader(out, kBlockZelCamera, 1);
    blockio::WriteInt32(out, kind_);
    for (float value : placement_.m) {
        blockio::WriteFloat(out, value);
    }
}
