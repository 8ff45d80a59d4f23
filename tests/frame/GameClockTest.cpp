/*
 * Checks how real milliseconds become game time, and where the frame loop's clock takes its time
 * from. Both the scale and the real time are passed in as functions, so the tests move time by
 * changing a local variable and never sleep. The first reading starts a clock at 0; later readings
 * add the scaled distance from a base, which is moved forward now and then.
 */
#include "stream/GameClock.h"

#include <gtest/gtest.h>

#include "stream/FrameClock.h"

TEST(GameClock, StartsAtZeroAndRunsAtTheTimeScale) {
    uint32_t now = 5000;
    GameClock clock([] { return 2.0; }, [&now] { return now; });
    // A base of -1 means the clock has not been read yet. The first reading then counts as 0,
    // though the real time is already 5000.
    EXPECT_EQ(clock.GetBase(), -1);
    EXPECT_EQ(clock.GetGameTime(), 0);
    for (int step = 0; step < 10; ++step) {
        now += 100;
        clock.GetGameTime();
    }
    EXPECT_NEAR(clock.GetGameTime(), 2000, 10) << "1000 ms real at scale 2";
}

TEST(GameClock, RebasesOnlyMoreThan100MsAfterTheBase) {
    uint32_t now = 1000;
    double scale = 1.0;
    GameClock clock([&scale] { return scale; }, [&now] { return now; });
    clock.GetGameTime();
    now += 50;
    EXPECT_EQ(clock.GetGameTime(), 50);
    EXPECT_EQ(clock.GetBase(), 1000) << "50 ms after the base: no rebase";
    now += 50;
    EXPECT_EQ(clock.GetGameTime(), 100);
    EXPECT_EQ(clock.GetBase(), 1000) << "exactly 100 ms: no rebase";
    now += 1;
    EXPECT_EQ(clock.GetGameTime(), 101);
    // At 101 ms the base moves to the current real time, 1000 + 101 = 1101.
    EXPECT_EQ(clock.GetBase(), 1101);

    // A new scale applies from the last base on.
    scale = 0.5;
    now += 40;
    // The 101 reached at the base stay as they are, and only the 40 ms since then are halved: 101
    // + 40 x 0.5 = 121.
    EXPECT_EQ(clock.GetGameTime(), 121);
}

TEST(GameClock, GameTimeAtDoesNotRebase) {
    uint32_t now = 0;
    GameClock clock([] { return 2.0; }, [&now] { return now; });
    EXPECT_EQ(clock.GameTimeAt(300), 0) << "the first reading starts the clock";
    // (800 - 300) x 2 = 1000. The distance of 500 ms would make GetGameTime move the base.
    EXPECT_EQ(clock.GameTimeAt(800), 1000);
    EXPECT_EQ(clock.GetBase(), 300);
}

TEST(GameClock, StandsStillAtScaleZero) {
    uint32_t now = 0;
    GameClock clock([] { return 0.0; }, [&now] { return now; });
    clock.GetGameTime();
    now += 5000;
    EXPECT_EQ(clock.GetGameTime(), 0);
}

// Before the window exists every reading of the window's clock falls back: to the frame time,
// or to 0 for the library's reading of the window's own clock. Once it exists, all three read it.
TEST(FrameClock, ReadsTheWindowsClockOnceThereIsOneElseFallsBack) {
    uint32_t now = 1000;
    GameClock window([] { return 2.0; }, [&now] { return now; });
    FrameClock clock;
    clock.SetFrameTime(70);
    EXPECT_EQ(clock.GameTimeNow(), 70);
    EXPECT_EQ(clock.GameTimeAt(5000), 70);
    EXPECT_EQ(clock.WindowGameTime(), 0);

    clock.SetWindowClock(&window);
    EXPECT_EQ(clock.GameTimeNow(), 0) << "the first reading starts the window's clock";
    now = 1050;
    // 50 ms after the start at scale 2 give 100; the time 1080 below gives 80 x 2 = 160.
    EXPECT_EQ(clock.GameTimeNow(), 100);
    EXPECT_EQ(clock.WindowGameTime(), 100);
    EXPECT_EQ(clock.GameTimeAt(1080), 160);
    EXPECT_EQ(clock.GetFrameTime(), 70) << "the frame time is only ever set";
}
