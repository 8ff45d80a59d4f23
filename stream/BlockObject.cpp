/*
 * Builds the block format's headers, floats and markers out of WriteInt32, which fixes the byte
 * order whatever the machine's own.
 */
#include "stream/BlockObject.h"

#include <bit>

namespace blockio {

void WriteInt32(std::ostream& out, int32_t value) {
    // Shifting unsigned bits avoids sign extension; 258 goes out as the bytes 2, 1, 0, 0.
    const auto bits = static_cast<uint32_t>(value);
    const char bytes[4] = {static_cast<char>(bits & 0xffu), static_cast<char>((bits >> 8) & 0xffu),
                           static_cast<char>((bits >> 16) & 0xffu),
                           static_cast<char>((bits >> 24) & 0xffu)};
    out.write(bytes, 4);
}

void WriteFloat(std::ostream& out, float value) {
    WriteInt32(out, static_cast<int32_t>(std::bit_cast<uint32_t>(value)));
}

void WriteHeader(std::ostream& out, int type, int version) {
    WriteInt32(out, type);
    WriteInt32(out, version);
}

void WriteEndMarker(std::ostream& out) {
    WriteHeader(out, kBlockEndMarker, 1);
}

}  // namespace blockio
