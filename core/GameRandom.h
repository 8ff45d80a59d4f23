#pragma once
// The game's random generator: the classic C-library linear congruential sequence
// (state x 214013 + 2531011, result (state >> 16) & 0x7fff), one state for the whole process,
// starting at 1 and never seeded, so that a run draws the same numbers every time.
#include <cstdint>

class GameRandom {
public:
    static constexpr int32_t kMax = 0x7fff;

    // Next draw, 0..32767.
    static int32_t Next();
    // Puts the sequence back to its start (tests).
    static void Reset();
};
