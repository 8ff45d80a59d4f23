#pragma once
// A 64-bit digest of a run of bytes that tells a changed file from the one a derived file was
// made from. Stable across runs and builds; not a defence against crafted collisions.
#include <cstdint>
#include <span>

uint64_t DigestBytes(std::span<const unsigned char> bytes);
