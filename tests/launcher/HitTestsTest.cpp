/*
 * Checks how a mouse position is mapped to a mission row, button, arrow or box, and spot-checks
 * the tables behind the menus, missions, weapons and models. Hits are numbered from 1 and a miss
 * is -1, while the two boxes answer with a bool. Rounding is tested here as well because the row
 * positions depend on it.
 */
#include <gtest/gtest.h>

#include "launcher/core/Drawing.h"
#include "launcher/core/HitTests.h"
#include "launcher/core/LauncherTables.h"

namespace {

TEST(HitTestsTest, MissionRowsIncludeBothEndsAndTheHalfWidth) {
    struct Case {
        int x, y, expected;
    };
    const Case cases[] = {
        {460, 408, 12},  // 319 + 141
        {461, 408, -1},  // 319 + 142
        {178, 408, 12},  // 319 - 141
        {177, 408, -1},
        {300, 398, 12},  // row 12 starts at nearest(260 x 11 / 12 + 160) = 398
        {300, 418, 12},
        {300, 419, -1},
        {300, 160, 1},
        {300, 180, 1},
        {300, 181, -1},  // between rows: row 2 starts at nearest(260 / 12 + 160) =
                         // 182
        {300, 182, 2},
        {300, 159, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HitTests::MissionAt(1, true, c.x, c.y), c.expected) << c.x << "," << c.y;
    }
    // The point 300,170 lies inside row 1, so the misses here come from the flag and from the
    // other first argument, not from the position.
    EXPECT_EQ(HitTests::MissionAt(1, false, 300, 170), -1);
    EXPECT_EQ(HitTests::MissionAt(2, true, 300, 170), -1);
}

// std::round would give 1 for 0.5 and 3 for 2.5, which could shift a row by a pixel.
TEST(HitTestsTest, NearestRoundsHalvesToEven) {
    EXPECT_EQ(Drawing::Nearest(0.5), 0);
    EXPECT_EQ(Drawing::Nearest(1.5), 2);
    EXPECT_EQ(Drawing::Nearest(2.5), 2);
    EXPECT_EQ(Drawing::Nearest(-0.5), 0);
    EXPECT_EQ(Drawing::Nearest(2.4), 2);
}

TEST(HitTestsTest, BoxesReactInsideTheirOpenRanges) {
    // The scan runs past all four edges, so both ends are covered: 600 and 630 miss, 601 and 629
    // hit.
    for (int x = 595; x <= 635; ++x) {
        for (int y = 435; y <= 475; ++y) {
            EXPECT_EQ(HitTests::InAboutBox(x, y), x >= 601 && x <= 629 && y >= 441 && y <= 469);
        }
    }
    // Same rows as the other box, with 555 and 590 as the first columns that miss.
    for (int x = 550; x <= 595; ++x) {
        for (int y = 435; y <= 475; ++y) {
            EXPECT_EQ(HitTests::InSettingsBox(x, y), x >= 556 && x <= 589 && y >= 441 && y <= 469);
        }
    }
}

TEST(HitTestsTest, ButtonsAnswerOnlyAfterTheTitleAndTakeTheFirstMatch) {
    const TKqZelMenu briefing = LauncherTables::BuildMenu(2);
    // Column 400 lies between 385 and 505, which both answer 1 below, so the miss comes from the
    // false flag.
    EXPECT_EQ(HitTests::MenuButtonAt(briefing, false, 400, 440), -1);
    EXPECT_EQ(HitTests::MenuButtonAt(briefing, true, 385, 420), 1);
    EXPECT_EQ(HitTests::MenuButtonAt(briefing, true, 505, 460), 1);  // RETURN ends where RUN starts
    EXPECT_EQ(HitTests::MenuButtonAt(briefing, true, 506, 440), -1);
    EXPECT_EQ(HitTests::MenuButtonAt(briefing, true, 515, 440), 2);
    // Row 460 still hits above; 461 is the first one past the lower end.
    EXPECT_EQ(HitTests::MenuButtonAt(briefing, true, 515, 461), -1);
    EXPECT_EQ(HitTests::MenuButtonAt(briefing, true, 200, 440), 5);
    EXPECT_EQ(HitTests::MenuButtonAt(LauncherTables::BuildMenu(1), true, 300, 440), 1);

    EXPECT_EQ(HitTests::WeaponButtonAt(true, 40, 340), 1);
    EXPECT_EQ(HitTests::WeaponButtonAt(true, 190, 340), 1);
    EXPECT_EQ(HitTests::WeaponButtonAt(true, 195, 340), 3);
    EXPECT_EQ(HitTests::WeaponButtonAt(true, 400, 360), 2);
    EXPECT_EQ(HitTests::ArrowAt(56, 61), 1);
    // Column 56 hits in the line above, 55 does not.
    EXPECT_EQ(HitTests::ArrowAt(55, 100), -1);
    EXPECT_EQ(HitTests::ArrowAt(481, 219), 2);
    EXPECT_EQ(HitTests::ArrowAt(470, 220), -1);
}

TEST(LauncherTablesTest, TablesHoldTheirNamedEntries) {
    const auto& missions = LauncherTables::MissionTable();
    // One entry more than there are missions, because mission numbers start at 1 and index the
    // table directly. The weapon table with its 10 entries works the same way for weapons 1 to 9.
    ASSERT_EQ(missions.size(), 13u);
    EXPECT_EQ(missions[5].Name, "Level2: Hostage Resque");
    EXPECT_EQ(missions[5].Picture1, "mission3A.bmp");
    EXPECT_EQ(missions[3].LevelBase, "TR6");
    EXPECT_EQ(missions[3].BriefingFile, "TR3.txt");
    EXPECT_EQ(missions[9].Picture2, "mission7c.bmp");
    EXPECT_EQ(missions[12].OutsideRoom, "fpp-main1.zel");
    const auto& weapons = LauncherTables::WeaponTable();
    ASSERT_EQ(weapons.size(), 10u);
    for (int w = 1; w <= 9; ++w) {
        EXPECT_EQ(weapons[static_cast<size_t>(w)].Shoots, w <= 7) << w;
        EXPECT_EQ(weapons[static_cast<size_t>(w)].Picture, "weap" + std::to_string(w) + ".bmp");
    }
    // The model that GameFilesTest.cpp expects for mission 11. Entry 1 below is the one a draw of
    // 22 ends up with.
    EXPECT_EQ(LauncherTables::WalkerModels()[22], "9thrflmn.zel");
    EXPECT_EQ(LauncherTables::WalkerModels()[1], "VXAGunnerCollection.ZEL");
}

}  // namespace
