// A recording starts with the view's placement, and playing it back puts the view there again
// before the recorded motion replays.
#include <gtest/gtest.h>

#include <memory>

#include "actors/MotionEvents.h"
#include "core/InputFile.h"
#include "core/Location4D.h"
#include "frame/Game.h"
#include "frame/RecordCommandEvent.h"
#include "stream/BlockReader.h"
#include "stream/EventList.h"
#include "tests/support/FakeWindow.h"
#include "tests/support/RoomFixtures.h"

namespace {

class RecordingSnapshot : public testing::Test {
protected:
    void SetUp() override {
        game_ = std::make_unique<Game>();
        game_->Threads().Init(
            "none.lev", [](const platform::WindowParams&, platform::WindowError&, std::string&) {
                return std::make_unique<FakeWindow>(640, 480);
            });
    }

    void Command(int32_t command) {
        std::unique_ptr<RecordCommandEvent> event(MakeEvent<RecordCommandEvent>(command));
        event->SetOwner(game_.get());
        event->Execute();
    }

    // Declared before the game, so the game is destroyed first and the folder after it.
    testsupport::ScopedWorkDir dir_{"snapshot"};
    std::unique_ptr<Game> game_;
};

}  // namespace

TEST_F(RecordingSnapshot, ReplayStartsWhereTheViewStood) {
    Location4D view;
    view.SetRoomID(1);
    view.SetPosition(Vertex3(30.0f, 40.0f, 5.0f), 0);
    view.RotateZ(0.5f);
    // The game works on this local through the pointer, so it has to be detached before the test
    // returns.
    game_->View().SetViewLocation(&view);

    // Start adds the snapshot by itself: the test records one event, stop adds the marker, and the
    // file holds three.
    Command(RecordCommandEvent::kStart);
    auto turn = MakeEvent<AddTurnRateEvent>(kViewLocationId, 0.001f);
    turn->SetDueTime(5000);
    game_->Recorder().RecordEvent(std::move(turn));
    Command(RecordCommandEvent::kStop);

    {
        // The inner scope closes the file before playback opens it again.
        InputFile file("record.rrf");
        BlockReader reader(file, "record.rrf");
        std::unique_ptr<BlockObject> block(reader.ReadObject());
        auto* list = dynamic_cast<EventList*>(block.get());
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->Size(), 3u) << "snapshot, turn, end marker";
        auto* snapshot = dynamic_cast<LocationSnapshotEvent*>(list->Events()[0]);
        ASSERT_NE(snapshot, nullptr);
        EXPECT_EQ(snapshot->GetObjectId(), kViewLocationId);
        EXPECT_EQ(snapshot->GetImage().GetMatrix(), view.GetMatrix());
    }

    // The view has moved on since; playing back puts it where the recording began.
    const Matrix recorded = view.GetMatrix();
    view.SetPosition(Vertex3(-1.0f, -1.0f, -1.0f), 0);
    // Emptied so that the size check below counts only what playback adds.
    game_->GameTimeQueue().Clear();
    Command(RecordCommandEvent::kPlay);
    // Three events are stored but two are queued, as the end marker is not passed on.
    ASSERT_EQ(game_->GameTimeQueue().Size(), 2u) << "the snapshot and the turn";
    // The largest time makes an entry due without moving the clock. Getting the snapshot here and
    // not the turn due at 5000 proves the order.
    auto first = game_->GameTimeQueue().PopDue(INT32_MAX);
    ASSERT_NE(dynamic_cast<LocationSnapshotEvent*>(first.get()), nullptr);
    // Writes the recorded matrix into the local view through the registered pointer.
    first->Execute();
    EXPECT_EQ(view.GetMatrix(), recorded);
    game_->View().SetViewLocation(nullptr);
}

// This is also why the tests in RecorderTest.cpp, which set no view, count only their own events.
TEST_F(RecordingSnapshot, NoViewNoSnapshot) {
    Command(RecordCommandEvent::kStart);
    ASSERT_NE(game_->Recorder().GetRecorder(), nullptr);
    EXPECT_EQ(game_->Recorder().GetRecorder()->Size(), 0u);
}
