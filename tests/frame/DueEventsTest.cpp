/*
 * Runs due events against a real Game and checks their order, the returned count and what stays
 * queued. Noting events log their due time next to the clock's frame time, which shows that the
 * clock is not moved to each event's due time. Events may post follow-ups into the queue while it
 * is being run, and a recorder, when one is set, receives the executed events that can be
 * recorded.
 */
#include "frame/DueEvents.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

#include "actors/MotionEvents.h"
#include "core/Vertex3.h"
#include "frame/Game.h"
#include "stream/Event.h"
#include "stream/EventList.h"
#include "stream/EventQueue.h"
#include "tests/support/RoomFixtures.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/ScopedWorkDir.h"

namespace {

struct Ran {
    int32_t due;
    int32_t frameTime;
    bool operator==(const Ran&) const = default;
};

// Notes its due time and the frame time it ran at; may post a follow-up due at a given time.
class NotingEvent : public Event {
public:
    // The log is borrowed. Events still queued when a test ends outlive it, which works because
    // only Execute touches it.
    NotingEvent(std::vector<Ran>* log, int32_t followUp = -1) : log_(log), followUp_(followUp) {}
    void Execute() override {
        log_->push_back({GetDueTime(), GetOwner()->Clock().GetFrameTime()});
        // A negative value means no follow-up. The follow-up itself gets the default -1, so the
        // chain ends after one step.
        if (followUp_ >= 0)
            GetOwner()->GameTimeQueue().Post(followUp_, MakeEvent<NotingEvent>(log_));
    }

private:
    std::vector<Ran>* log_;
    int32_t followUp_;
};

class DueEvents : public testing::Test {
protected:
    const testsupport::ScopedEnv noDialogs_{{"ZEL_NO_DIALOGS", "1"}};

    void SetUp() override {
        roomfix::WriteTextFile("Preferences.ini", "[AI]\nDLL=no_ai_here.so\n");
        game_ = std::make_unique<Game>();
    }

    // Members are destroyed in reverse order: the game goes first, while its directory and the
    // environment setting still stand.
    testsupport::ScopedWorkDir dir_{"due-events"};
    std::unique_ptr<Game> game_;
};

TEST_F(DueEvents, GameTimeEventsDueBeforeTheFrameRunAtTheFramesTime) {
    std::vector<Ran> log;
    EventQueue& queue = game_->GameTimeQueue();
    queue.Post(9, MakeEvent<NotingEvent>(&log));
    queue.Post(5, MakeEvent<NotingEvent>(&log, 7));   // its follow-up is due in this frame too
    queue.Post(10, MakeEvent<NotingEvent>(&log));     // due at the frame's time: waits
    queue.Post(3, MakeEvent<NotingEvent>(&log, 12));  // its follow-up is due later

    game_->Clock().SetFrameTime(10);
    // The four are 3, 5, 9 and the follow-up due at 7; 10 and the follow-up due at 12 stay.
    EXPECT_EQ(RunDueGameTimeEvents(*game_, 10), 4);
    EXPECT_EQ(log, (std::vector<Ran>{{3, 10}, {5, 10}, {7, 10}, {9, 10}}));
    EXPECT_EQ(queue.Size(), 2u);
    EXPECT_EQ(game_->Clock().GetFrameTime(), 10) << "the frame time is the caller's";

    // The clock still stands at 10 while the limit is 11, so the event logs {10, 10}.
    EXPECT_EQ(RunDueGameTimeEvents(*game_, 11), 1);
    EXPECT_EQ(log.back(), (Ran{10, 10}));
}

TEST_F(DueEvents, ExecutedGameTimeEventsGoToTheRecorderWhenOneRuns) {
    std::vector<Ran> log;
    game_->Recorder().SetRecorder(std::make_unique<EventList>());
    EventQueue& queue = game_->GameTimeQueue();
    queue.Post(1, MakeEvent<AddVelocityEvent>(12345, Vertex3(1, 0, 0)));  // recorded
    queue.Post(2, MakeEvent<NotingEvent>(&log));                          // never recorded
    EXPECT_EQ(RunDueGameTimeEvents(*game_, 3), 2);
    std::unique_ptr<EventList> recorded = game_->Recorder().TakeRecorder();
    ASSERT_NE(recorded, nullptr);
    // Two events ran but one was recorded; the log of one entry proves that the other did execute.
    EXPECT_EQ(recorded->Size(), 1u);
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(DueEvents, RealTimeEventsDueBeforeNowRunAndAreFreed) {
    std::vector<Ran> log;
    game_->Clock().SetFrameTime(70);
    EventQueue& queue = game_->RealTimeQueue();
    queue.Post(1000, MakeEvent<NotingEvent>(&log));
    queue.Post(1001, MakeEvent<NotingEvent>(&log));
    EXPECT_EQ(RunDueRealTimeEvents(queue, 1001), 1);
    EXPECT_EQ(log, (std::vector<Ran>{{1000, 70}}));
    EXPECT_EQ(queue.Size(), 1u);
}

}  // namespace
