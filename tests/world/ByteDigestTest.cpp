// The digest stamped into nav and floor files: its values must never change, or every shipped
// file would read as stale.
#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <vector>

#include "stream/ByteDigest.h"

TEST(ByteDigest, KeepsItsValuesForEveryTailLengthAndAnyAlignment) {
    const struct {
        std::size_t length;
        uint64_t digest;
    } kCases[] = {
        {0, 0x70264FDAB9D6A819ULL},  {1, 0x8E20E32A11F90447ULL},  {7, 0xA6037741B1B9AB67ULL},
        {8, 0xFE471C3F4F91B1B5ULL},  {9, 0xE3192F860151EE5FULL},  {31, 0x60F6722714755799ULL},
        {32, 0x98EF19C8755721E3ULL}, {33, 0xD8E3E15BB6E730B8ULL}, {63, 0x9A4B8FF2E72C8E34ULL},
        {64, 0xD16CADF33E8EF505ULL}, {65, 0x061B50E00246352DULL}, {100, 0x023470AEB59C98FFULL},
    };
    // The same bytes at each offset of a word, so that unaligned reads are covered too.
    for (std::size_t offset = 0; offset < 8; ++offset) {
        std::vector<unsigned char> held(offset + 100);
        for (std::size_t i = 0; i < 100; ++i) {
            held[offset + i] = static_cast<unsigned char>(i * 37 + 11);
        }
        for (const auto& c : kCases) {
            EXPECT_EQ(DigestBytes(std::span<const unsigned char>(held.data() + offset, c.length)),
                      c.digest)
                << "length " << c.length << " at offset " << offset;
        }
    }
}
