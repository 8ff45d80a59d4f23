// The AI thread's sight tests and snapshots against characters that the game thread keeps
// moving: every write of a location takes the location lock that those reads take. Runs under
// ThreadSanitizer too, where an unguarded write is reported.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <thread>

#include "actors/CharacterActions.h"
#include "actors/MotionEvents.h"
#include "core/GameObjInfo.h"
#include "tests/actors/LevelStartWorld.h"

using lsfix::LevelStartWorld;

TEST(LineOfSightThread, LooksAndSnapshotsOfTheAIThreadSeeWholePlacesWhileTheGameMovesThem) {
    LevelStartWorld world("los-thread");
    ASSERT_TRUE(world.Loaded());
    Character& a = world.AddSoldier(1, {-50, 0, 0}, 1);
    Character& b = world.AddSoldier(1, {50, 0, 0}, 2);
    Character& blocker = world.AddSoldier(1, {0, 0, 0}, 3);
    Character& walker = world.AddSoldier(1, {-60, 60, 0}, 3);
    const GameCallbackTable& callbacks = world.game().GetAIHost()->Callbacks();
    const uintptr_t host = world.game().GetAIHost()->HostValue();
    const Vertex3 bCentre(50, 0, 3.5f);
    const int32_t viewer = a.GetId();
    const int32_t target = b.GetId();
    const int32_t walkerId = walker.GetId();

    std::atomic<bool> stop{false};
    std::atomic<int> looks{0};
    std::atomic<int> seen{0};
    std::atomic<int> strayed{0};
    std::thread library([&] {
        while (!stop.load() || looks.load() < 200) {
            if (callbacks.CheckVisible(host, viewer, target, &bCentre, 1, 1))
                ++seen;
            const std::unique_ptr<GameObjInfo> info(callbacks.GetCharacterInfo(host, walkerId));
            const Vertex3 p = info != nullptr ? info->GetPosition() : Vertex3(1e9f, 0, 0);
            if (!(std::fabs(p.x) < 100.0f && std::fabs(p.y) < 100.0f))
                ++strayed;
            ++looks;
        }
    });
    while (looks.load() == 0)
        std::this_thread::yield();
    // The blocker is told to stand still again and again: each order brings its location up to
    // date and schedules its physics step, which writes it again. The walker goes back and
    // forth across the room: move orders, steering, physics steps and arrivals.
    const int32_t start = world.game().Clock().GetFrameTime();
    float furthest = walker.GetLocation().GetPosition().x;
    for (int32_t t = start; t < start + 15000; t += 2) {
        world.game().GameTimeQueue().Post(t,
                                          MakeEvent<SetVelocityEvent>(blocker.GetId(), Vertex3()));
        if ((t - start) % 3000 == 0) {
            const float x = (t - start) % 6000 == 0 ? 60.0f : -60.0f;
            world.game().GameTimeQueue().Post(
                t, MakeEvent<MoveCommandEvent>(walker, Vertex3(x, 60, 0), 2));
        }
        world.RunUntil(t + 2);
        furthest = std::max(furthest, walker.GetLocation().GetPosition().x);
    }
    stop = true;
    library.join();

    EXPECT_GE(looks.load(), 200);
    EXPECT_EQ(seen.load(), 0) << "the standing blocker hides b from a at every look";
    EXPECT_EQ(strayed.load(), 0) << "every snapshot places the walker inside its room";
    EXPECT_GT(furthest, -50.0f) << "the walker moved";
}
