#pragma once
// Floats as raw IEEE single-precision bytes in little-endian order, the form geometry takes
// inside room files, nav files and recordings.
#include <bit>
#include <cstdint>
#include <istream>
#include <ostream>
#include <string>

#include "core/StreamBytes.h"
#include "core/ZelError.h"

namespace rawfloats {

inline void Write(std::ostream& out, const float* values, int count) {
    char bytes[4];
    for (int i = 0; i < count; ++i) {
        const std::uint32_t bits = std::bit_cast<std::uint32_t>(values[i]);
        for (int b = 0; b < 4; ++b) {
            bytes[b] = static_cast<char>((bits >> (8 * b)) & 0xffu);
        }
        out.write(bytes, 4);
    }
}

// Reads count floats; on a short read the values are left untouched and ZelError names what
// was being read.
template <int Count>
void Read(std::istream& in, float (&values)[Count], const char* what) {
    unsigned char bytes[4 * Count];
    if (streambytes::Read(in, bytes, sizeof bytes) != sizeof bytes) {
        throw ZelError(std::string("Unexpected end of data reading ") + what + ".");
    }
    for (int i = 0; i < Count; ++i) {
        std::uint32_t bits = 0;
        for (int b = 0; b < 4; ++b) {
            bits |= static_cast<std::uint32_t>(bytes[4 * i + b]) << (8 * b);
        }
        values[i] = std::bit_cast<float>(bits);
    }
}

}  // namespace rawfloats
