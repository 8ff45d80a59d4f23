/*
 * Drives recording and playback by executing command events, and checks both the list in memory
 * and the record.rrf file that results. A start command opens a list, the test hands events to the
 * recorder, and a stop or a second start writes the list out. The test then reads the file back
 * through the block reader.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/InputFile.h"
#include "frame/Game.h"
#include "frame/RecordCommandEvent.h"
#include "stream/BlockReader.h"
#include "stream/EventList.h"
#include "tests/support/FakeWindow.h"
#include "tests/support/ScopedWorkDir.h"

namespace {

// A game with a window (for its clock) working in a fresh folder of this process, so that
// tests running side by side do not share it.
struct RecorderFixture {
    RecorderFixture() {
        game = std::make_unique<Game>();
        game->Threads().Init(
            "none.lev", [](const platform::WindowParams&, platform::WindowError&, std::string&) {
                return std::make_unique<FakeWindow>(640, 480);
            });
    }
    ~RecorderFixture() { game.reset(); }

    // Executes the event directly, with no time queue in between. The owner is set first, and the
    // event is destroyed on return.
    void Command(int32_t command) {
        std::unique_ptr<RecordCommandEvent> event(MakeEvent<RecordCommandEvent>(command));
        event->SetOwner(game.get());
        event->Execute();
    }

    // An object of another type comes back as null, so callers assert on the pointer before using
    // it.
    std::unique_ptr<EventList> ReadRecording() {
        InputFile file("record.rrf");
        BlockReader reader(file, "record.rrf");
        return std::unique_ptr<EventList>(dynamic_cast<EventList*>(reader.ReadObject()));
    }

    // Declared before the game so that it is set up first and torn down after the game is gone.
    testsupport::ScopedWorkDir folder{"recorder"};
    std::unique_ptr<Game> game;
};

}  // namespace

TEST(Recorder, StopSavesTheRecordedEventsWithAnEndMarker) {
    RecorderFixture f;
    f.Command(RecordCommandEvent::kStop);
    EXPECT_FALSE(std::filesystem::exists("record.rrf")) << "nothing to stop, nothing written";

    f.Command(RecordCommandEvent::kStart);
    ASSERT_NE(f.game->Recorder().GetRecorder(), nullptr);
    auto recorded = MakeEvent<RecordCommandEvent>(RecordCommandEvent::kPlay);
    recorded->SetDueTime(42);
    f.game->Recorder().RecordEvent(std::move(recorded));
    f.game->Recorder().RecordEvent(MakeEvent<RecordCommandEvent>(7));
    EXPECT_EQ(f.game->Recorder().GetRecorder()->Size(), 2u);
    f.Command(RecordCommandEvent::kStop);
    EXPECT_EQ(f.game->Recorder().GetRecorder(), nullptr);

    std::unique_ptr<EventList> saved = f.ReadRecording();
    ASSERT_NE(saved, nullptr);
    // Two recorded events plus the marker that stop adds: the event due at 42 is at index 0,
    // command 7 at index 1 and the marker at index 2.
    ASSERT_EQ(saved->Size(), 3u);
    EXPECT_EQ(saved->Events()[0]->GetDueTime(), 42);
    auto* marker = dynamic_cast<RecordCommandEvent*>(saved->Events()[2]);
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->GetCommand(), RecordCommandEvent::kEndMarker);
}

TEST(Recorder, StartingTwiceSavesTheFirstRecordingWithoutEndMarker) {
    RecorderFixture f;
    f.Command(RecordCommandEvent::kStart);
    f.game->Recorder().RecordEvent(MakeEvent<RecordCommandEvent>(RecordCommandEvent::kPlay));
    f.Command(RecordCommandEvent::kStart);
    // An empty list has replaced the first one, whose single event must be in the file by now.
    EXPECT_EQ(f.game->Recorder().GetRecorder()->Size(), 0u);
    std::unique_ptr<EventList> saved = f.ReadRecording();
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->Size(), 1u);
}

TEST(Recorder, PlayingAMissingOrBrokenRecordingLeavesTheGameRunning) {
    RecorderFixture f;
    f.Command(RecordCommandEvent::kPlay);  // no file: the error goes to the HUD
    {
        // The inner scope closes the stream, so the text is on disk before playback opens the
        // file.
        std::ofstream broken("record.rrf", std::ios::binary);
        broken << "garbage that is no block stream";
    }
    f.Command(RecordCommandEvent::kPlay);
    // Neither failed playback may let an error escape Execute, leave events in the queue or change
    // the quit flag.
    EXPECT_TRUE(f.game->GameTimeQueue().Empty());
    EXPECT_EQ(f.game->Threads().GetQuitFlag(), kQuitRunning);
}
