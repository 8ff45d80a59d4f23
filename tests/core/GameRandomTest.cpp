#include "core/GameRandom.h"

#include <gtest/gtest.h>

// The first draws of the classic sequence from state 1.
TEST(GameRandomTest, DrawsTheClassicSequenceFromItsStart) {
    GameRandom::Reset();
    EXPECT_EQ(GameRandom::Next(), 41);
    EXPECT_EQ(GameRandom::Next(), 18467);
    EXPECT_EQ(GameRandom::Next(), 6334);
    GameRandom::Reset();
    EXPECT_EQ(GameRandom::Next(), 41);
}
