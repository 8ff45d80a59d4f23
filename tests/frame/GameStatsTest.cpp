/*
 * Checks the text of the statistics report against snapshots filled in by hand.
 */
#include "frame/GameStats.h"

#include <gtest/gtest.h>

TEST(GameStats, TextWithoutBones) {
    GameStatsSnapshot s;
    s.frames = 300;
    s.elapsedMs = 10000;
    s.lightCalcMs = 1500;
    s.textureMemory = 2048;
    s.meshTriangles = 12;
    s.meshVertices = 30;
    // 300 frames in 10000 ms are 30 per second, and 1500 ms of light calculation are printed as
    // 1.5 seconds.
    EXPECT_EQ(FormatGameStats(s),
              "Game Stats:\n total frames: 300\n average fps: 30\n Time to calculate lights: 1.5\n"
              " Texture Mem at 16bpp 2048\n Math multiplier = 12*3 /30\n");
}

TEST(GameStats, BoneLineAndZeroElapsedTime) {
    GameStatsSnapshot s;
    s.frames = 5;
    // No time has passed, so the average is reported as 0 instead of dividing by zero.
    s.elapsedMs = 0;
    s.matrixBones = 2;
    s.keyBoneVertices = 10;
    s.boneVertices = 50;
    const std::string text = FormatGameStats(s);
    EXPECT_NE(text.find(" average fps: 0\n"), std::string::npos) << text;
    // 407378 / ((10 + 2 x 8) x 6) = 2611
    EXPECT_NE(text.find(" Frames = 2611 Bones = 2 BoneVerts = 40 TotalVerts = 50"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.back(), '0') << "the text ends after the last item";
}
