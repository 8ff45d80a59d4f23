// Events of the frame: the visibility check that keeps itself going, screenshot names, AI
// callbacks, node deletions and state changes of the frame loop.
#include <gtest/gtest.h>

#include <memory>

#include "EventWorld.h"
#include "core/WaitEvent.h"
#include "frame/FrameEvents.h"
#include "frame/GameRunner.h"
#include "frame/ScreenshotNames.h"
#include "link/LinkEvents.h"

class FrameEvents : public EventWorld {};

TEST_F(FrameEvents, VisibilityCheckPostsItsSuccessor) {
    // The run time is 1250, so the successor falls due at 1250 + 500 = 1750.
    Run(MakeEvent<VisibilityCheckEvent>(), 1250);
    ASSERT_EQ(game_->GameTimeQueue().Size(), 1u);
    // PopDue hands out an event only when its due time lies before the argument: 1750 still yields
    // null, 1751 yields the event.
    EXPECT_EQ(game_->GameTimeQueue().PopDue(1750), nullptr);
    std::unique_ptr<Event> next(game_->GameTimeQueue().PopDue(1751));
    ASSERT_NE(dynamic_cast<VisibilityCheckEvent*>(next.get()), nullptr);
    EXPECT_EQ(next->GetDueTime(), 1750);
}

namespace {

struct CallbackSeen {
    void* argument = nullptr;
    uint32_t time = 0;
    int count = 0;
} callbackSeen;

void NoteCallback(void* argument, uint32_t time) {
    // The old count is read before the assignment replaces the record, so argument and time show
    // the latest call while count adds up over all of them.
    callbackSeen = {argument, time, callbackSeen.count + 1};
}

}  // namespace

TEST_F(FrameEvents, CallbacksAndNodeDeletionsReachTheirReceivers) {
    // The record lives at file scope and would carry counts over from an earlier use in the same
    // process.
    callbackSeen = {};
    int record = 0;
    Run(MakeEvent<CallbackEvent>(&NoteCallback, &record), 640);
    EXPECT_EQ(callbackSeen.count, 1);
    EXPECT_EQ(callbackSeen.argument, &record);
    EXPECT_EQ(callbackSeen.time, 640u) << "called with its due time";
    Run(MakeEvent<CallbackEvent>(nullptr, nullptr), 650);  // no function: nothing
    EXPECT_EQ(callbackSeen.count, 1);

    // The AI thread waits on the handle until the game has erased the queued nodes.
    auto handle = std::make_shared<WaitEvent>();
    Run(MakeEvent<DeleteNodesEvent>(handle), 700);
    EXPECT_TRUE(handle->IsSet());
}

TEST_F(FrameEvents, StateChangesArePostedOnlyForALoadedLevel) {
    GameRunner runner(game_.get());
    RunStateEvent::PostStateChange(*game_, &runner, kRunnerPlaying, 55);
    ASSERT_EQ(game_->RealTimeQueue().Size(), 1u);
    // The change is due at 55, so 56 is the earliest time that releases it. Popping it also
    // empties the queue, which the last check of this test relies on.
    auto change = game_->RealTimeQueue().PopDue(56);
    ASSERT_NE(change, nullptr);
    EXPECT_EQ(change->GetDueTime(), 55);
    change->Execute();
    EXPECT_EQ(runner.GetState(), kRunnerPlaying);

    // Only the level state differs from the first half. While the level is still loading, the post
    // is dropped, not kept for later.
    game_->Loader().SetLevelState(kLevelLoading);
    RunStateEvent::PostStateChange(*game_, &runner, kRunnerStop, 60);
    EXPECT_TRUE(game_->RealTimeQueue().Empty());
}

TEST(ScreenshotNames, CountFromOneInTheRun) {
    ScreenshotNames names;
    for (const char* expected : {"ZelScr1.tga", "ZelScr2.tga", "ZelScr3.tga", "ZelScr4.tga"})
        EXPECT_EQ(names.Next(), expected);
}
