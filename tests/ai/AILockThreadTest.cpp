// The AI lock between the two threads of the library: the game thread's intake changes the NPC
// records while Command AI's handlers read them on the AI thread. Run under ThreadSanitizer, a
// handler that read a record outside the lock would be reported here.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "ai/frame/NavWalkGuard.h"
#include "ai/frame/RecordsReleased.h"
#include "tests/ai/CommandTestSupport.h"

namespace {

constexpr uint32_t kRunStart = CommandRun::kStart;
constexpr int32_t kBravo = 1002;
constexpr int32_t kRed = 1004;

TEST(AILockThread, HandlersReadTheRecordsWhileTheGameThreadReportsDamageAndPlaces) {
    CommandRun run;
    run.StartMission();
    run.ConfirmAll();
    run.Host().ClearCommands();
    ASSERT_NE(run.Map().Find(kBravo, true), nullptr);

    constexpr int kRounds = 200;
    std::atomic<bool> started{false};
    std::thread game([&] {
        started.store(true);
        for (int i = 0; i < kRounds; ++i) {
            // The damage report copies health, morale, stance and speed into the record; the
            // player's position callback copies place, stance and speed.
            FakeGameHost::Object bravo;
            bravo.room = 1;
            bravo.position = Vertex3(20.0f + static_cast<float>(i % 3), 0.0f, 0.0f);
            bravo.health = static_cast<float>(90 - i % 40);
            bravo.speed = i % 2 == 0 ? NPC_SPEED_STOPPED : NPC_SPEED_MOVE;
            run.Host().SetObject(kBravo, bravo);
            run.AI().GetControlAI().ReceiveMessage(
                std::make_unique<CAIDamagedMsg>(kRunStart, kBravo, 5, 1, kRed));
            run.AI().GetControlAI().SetHPCPositionCallBack(1001);
        }
    });
    while (!started.load()) {
        std::this_thread::yield();
    }
    // The AI thread's handlers: arrivals and damage of the same NPC lead to new orders, which
    // read its speed, health and place and those of its squad.
    for (int i = 0; i < kRounds; ++i) {
        CAIArrivedMsg arrived(kRunStart, kBravo, Vertex3(20.0f, 0.0f, 0.0f));
        run.Command().Dispatch(arrived);
        CAIDamagedMsg damaged(kRunStart, kBravo, 5, 1, kRed);
        run.Command().Dispatch(damaged);
    }
    game.join();
    run.AI().GetMsgQueue().Clear();

    const NPCPlayer* bravo = run.Map().Find(kBravo, true);
    ASSERT_NE(bravo, nullptr);
    EXPECT_EQ(bravo->m_ucHealth, 90 - (kRounds - 1) % 40) << "the last report holds";
}

TEST(AILockThread, ASearchLetsGoOfEveryLevelAndTheMapLayoutWaitsForItsReturn) {
    NPCMap map;
    NpcBuilder::Blank(7).AddTo(map);

    std::unique_lock outer(map);
    std::unique_lock inner(map);
    const int depth = map.LetGo();
    EXPECT_EQ(depth, 2);
    EXPECT_FALSE(map.Mutex().HeldHere());
    std::atomic<bool> rekeyed{false};
    std::atomic<bool> read{false};
    std::thread game([&] {
        // Records may be read and changed meanwhile; the layout waits.
        {
            std::lock_guard guard(map);
            read.store(map.Find(7, true) != nullptr);
        }
        map.Rekey(7, 8);
        rekeyed.store(true);
    });
    while (!read.load()) {
        std::this_thread::yield();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(rekeyed.load()) << "a walk let go midway must find the map as it left it";
    map.TakeBack(depth);
    EXPECT_TRUE(map.Mutex().HeldHere());
    inner.unlock();
    outer.unlock();
    game.join();
    EXPECT_TRUE(rekeyed.load());
    EXPECT_NE(map.Find(8, true), nullptr);
}

TEST(AILockThread, ASearchInsideANavWalkLetsGoOfTheRecordsAndTakesThemBackInLockOrder) {
    BoundAI bound;
    ZelAI& ai = *bound.ai;
    NPCMap& map = ai.GetNPCMap();
    NPCPlayer* record = &NpcBuilder(7).AddTo(map);
    std::atomic<bool> changed{false};
    std::thread game;
    {
        // A handler's hold and its walk of the nets, one level deeper.
        std::unique_lock handler(map);
        NavWalkGuard walk(ai);
        ZelAI::NavGuard deeper(ai);
        {
            RecordsReleased released(ai, ZelAI::kAISlot);
            EXPECT_FALSE(map.Mutex().HeldHere());
            EXPECT_EQ(bound.host.NavLockDepth(), 2) << "the walk keeps the nets";
            // The game thread's intake changes the record, then walks the nets in lock order:
            // it waits for the nav lock with the AI lock held.
            game = std::thread([&] {
                std::lock_guard records(map);
                record->m_ucHealth = 50;
                changed.store(true);
                ZelAI::NavGuard nav(ai);
            });
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (!changed.load() && std::chrono::steady_clock::now() < deadline) {
                std::this_thread::yield();
            }
            EXPECT_TRUE(changed.load()) << "the records were let go";
        }
        // Taking the records back let go of the nets meanwhile, or neither thread would go on.
        EXPECT_TRUE(map.Mutex().HeldHere());
        EXPECT_TRUE(ai.HoldsNavLock());
        EXPECT_EQ(bound.host.NavLockDepth(), 2);
        EXPECT_EQ(record->m_ucHealth, 50);
    }
    game.join();
}

}  // namespace
