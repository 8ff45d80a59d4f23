#include "stream/ByteDigest.h"

#include <bit>
#include <cstring>

namespace {

constexpr uint64_t kMultiplier = 0x9E3779B97F4A7C15ULL;

uint64_t Mix(uint64_t h, uint64_t word) {
    return (std::rotl(h, 29) ^ word) * kMultiplier;
}

// The first n bytes (up to 8) as a little-endian word.
uint64_t Word(const unsigned char* bytes, std::size_t n) {
    uint64_t word = 0;
    for (std::size_t i = 0; i < n; ++i)
        word |= static_cast<uint64_t>(bytes[i]) << (8 * i);
    return word;
}

// Eight bytes as a little-endian word, in one load where the machine is little-endian.
uint64_t FullWord(const unsigned char* bytes) {
    if constexpr (std::endian::native == std::endian::little) {
        uint64_t word;
        std::memcpy(&word, bytes, sizeof word);
        return word;
    } else {
        return Word(bytes, 8);
    }
}

}  // namespace

uint64_t DigestBytes(std::span<const unsigned char> bytes) {
    // Four independent lanes of eight-byte words, so that the multiplications overlap; each lane
    // a variable of its own, so that the compiler keeps them in registers.
    uint64_t lane0 = 0x243F6A8885A308D3ULL;
    uint64_t lane1 = 0x13198A2E03707344ULL;
    uint64_t lane2 = 0xA4093822299F31D0ULL;
    uint64_t lane3 = 0x082EFA98EC4E6C89ULL;
    const unsigned char* at = bytes.data();
    std::size_t left = bytes.size();
    while (left >= 32) {
        lane0 = Mix(lane0, FullWord(at));
        lane1 = Mix(lane1, FullWord(at + 8));
        lane2 = Mix(lane2, FullWord(at + 16));
        lane3 = Mix(lane3, FullWord(at + 24));
        at += 32;
        left -= 32;
    }
    uint64_t h = bytes.size();
    h = Mix(h, lane0);
    h = Mix(h, lane1);
    h = Mix(h, lane2);
    h = Mix(h, lane3);
    while (left >= 8) {
        h = Mix(h, FullWord(at));
        at += 8;
        left -= 8;
    }
    if (left > 0)
        h = Mix(h, Word(at, left));
    return h ^ (h >> 32);
}
