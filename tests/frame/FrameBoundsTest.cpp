// What keeps a frame finite whatever files and events do: recordings with hostile times, chains
// of events that never end, and events that fail while they run.
#include <gtest/gtest.h>

#include <climits>
#include <stdexcept>

#include "actors/MotionEvents.h"
#include "frame/Game.h"
#include "frame/GameRunner.h"
#include "stream/Event.h"
#include "stream/EventList.h"
#include "stream/EventQueue.h"

namespace {

// Posts itself again, due at the same time, every time it runs.
class EndlessEvent : public Event {
public:
    explicit EndlessEvent(int& runs) : runs_(runs) {}
    void Execute() override {
        ++runs_;
        GetOwner()->GameTimeQueue().Post(GetDueTime(), MakeEvent<EndlessEvent>(runs_));
    }

private:
    int& runs_;
};

class PlainEvent : public Event {};

// Fails while it runs; counts its own destruction.
class FailingEvent : public Event {
public:
    explicit FailingEvent(int& freed) : freed_(freed) {}
    ~FailingEvent() override { ++freed_; }
    void Execute() override { throw std::runtime_error("no such description"); }

private:
    int& freed_;
};

}  // namespace

TEST(FrameBounds, RecordingTimesNearTheLimitsReplayWithoutOverflow) {
    const struct {
        int32_t first;
        int32_t second;
        int32_t start;
        int32_t expectedSecond;
    } cases[] = {
        {INT_MIN, INT_MAX, 1000, INT_MAX},  // spacing beyond the range saturates
        {INT_MAX, INT_MIN, 1000, INT_MIN},
        {0, 100, INT_MAX - 10, INT_MAX},
        {1000, 1010, 5000, 5010},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.second);
        EventList list;
        auto firstMade = MakeEvent<InertMotionEvent>(1, Vertex3());
        auto secondMade = MakeEvent<InertMotionEvent>(1, Vertex3());
        InertMotionEvent* first = firstMade.get();
        InertMotionEvent* second = secondMade.get();
        first->SetDueTime(c.first);
        second->SetDueTime(c.second);
        list.Append(std::move(firstMade));
        list.Append(std::move(secondMade));
        EventQueue queue;
        list.Replay(queue, c.start);
        ASSERT_EQ(queue.Size(), 2u);
        EXPECT_EQ(second->GetDueTime(), c.expectedSecond);
        EXPECT_EQ(first->GetDueTime(), c.start);
    }
}

TEST(FrameBounds, AChainOfEventsDueAtOneTimeLeavesTheRestForTheNextFrame) {
    Game game;
    GameRunner runner(&game);
    int runs = 0;
    game.GameTimeQueue().Post(100, MakeEvent<EndlessEvent>(runs));
    EXPECT_TRUE(runner.RunDueEvents(game.GameTimeQueue(), 101, false));
    EXPECT_EQ(runs, GameRunner::kMaxEventsPerFrame);
    // The next frame goes on with the chain.
    EXPECT_TRUE(runner.RunDueEvents(game.GameTimeQueue(), 101, false));
    EXPECT_EQ(runs, 2 * GameRunner::kMaxEventsPerFrame);
    game.GameTimeQueue().Clear();
    // An ordinary frame runs all of its events.
    for (int i = 0; i < 10; ++i)
        game.GameTimeQueue().Post(50 + i, MakeEvent<PlainEvent>());
    EXPECT_FALSE(runner.RunDueEvents(game.GameTimeQueue(), 101, false));
    EXPECT_TRUE(game.GameTimeQueue().Empty());
}

TEST(FrameBounds, AnEventThatFailsIsFreedAllTheSame) {
    Game game;
    GameRunner runner(&game);
    int freed = 0;
    for (const bool record : {false, true}) {
        game.GameTimeQueue().Post(10, MakeEvent<FailingEvent>(freed));
        EXPECT_THROW(runner.RunDueEvents(game.GameTimeQueue(), 11, record), std::runtime_error);
    }
    EXPECT_EQ(freed, 2);
}
