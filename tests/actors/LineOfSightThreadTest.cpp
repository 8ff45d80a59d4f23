// The AI thread's line-of-sight test against characters that the game thread keeps moving: the
// game's motion events write a location only under the Game lock that the test reads it under.
// Runs under ThreadSanitizer too.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "actors/MotionEvents.h"
#include "tests/actors/LevelStartWorld.h"

using lsfix::LevelStartWorld;

TEST(LineOfSightThread, ABlockerTheGameKeepsUpdatingBlocksEveryLookOfTheAIThread) {
    LevelStartWorld world("los-thread");
    ASSERT_TRUE(world.Loaded());
    Character& a = world.AddSoldier(1, {-50, 0, 0}, 1);
    Character& b = world.AddSoldier(1, {50, 0, 0}, 2);
    Character& blocker = world.AddSoldier(1, {0, 0, 0}, 3);
    const GameCallbackTable& callbacks = world.game().GetAIHost()->Callbacks();
    const uintptr_t host = world.game().GetAIHost()->HostValue();
    const Vertex3 bCentre(50, 0, 3.5f);
    const int32_t viewer = a.GetId();
    const int32_t target = b.GetId();

    std::atomic<bool> stop{false};
    std::atomic<int> looks{0};
    std::atomic<int> seen{0};
    std::thread library([&] {
        while (!stop.load() || looks.load() < 200) {
            if (callbacks.CheckVisible(host, viewer, target, &bCentre, 1, 1))
                ++seen;
            ++looks;
        }
    });
    while (looks.load() == 0)
        std::this_thread::yield();
    // The blocker is told to stand still again and again: each order brings its location up to
    // date (a write of the whole placement) and schedules its physics step, which writes again.
    const int32_t start = world.game().GetFrameTime();
    for (int32_t t = start; t < start + 6000; t += 2) {
        world.game().GameTimeQueue().Post(t,
                                          MakeEvent<SetVelocityEvent>(blocker.GetId(), Vertex3()));
        world.RunUntil(t + 2);
    }
    stop = true;
    library.join();

    EXPECT_GE(looks.load(), 200);
    EXPECT_EQ(seen.load(), 0) << "the standing blocker hides b from a at every look";
}
