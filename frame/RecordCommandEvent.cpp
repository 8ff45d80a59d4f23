/*
 * Carries out recorder commands: event lists are swapped in and out of the game's recorder, saved,
 * and replayed from the recording file. Execute converts its due time to game time once and hands
 * it to the chosen step, so the opening snapshot and the end marker are stamped on the same clock.
 * The same event class also serves as that end marker.
 */
#include "frame/RecordCommandEvent.h"

#include <exception>
#include <memory>

#include "actors/MotionEvents.h"
#include "core/InputFile.h"
#include "core/Vertex4.h"
#include "frame/Game.h"
#include "frame/GameWindow.h"
#include "stream/BlockReader.h"
#include "stream/EventList.h"

namespace {

const char* const kRecordingFile = "record.rrf";

// Recording errors go to the HUD; the game goes on.
void ReportOnHud(Game& game, const std::exception& error) {
    game.ShowMessage(error.what(), Vertex4(0.0f, 0.0f, 0.0f, -1.0f), -1);
}

}  // namespace

RecordCommandEvent::RecordCommandEvent(BlockReader& reader) : Event(reader) {
    command_ = reader.ReadInt32();
}

// The fields must stay in the order the stream constructor reads them: the base event's part, then
// the command.
void RecordCommandEvent::Write(std::ostream& out) const {
    blockio::WriteHeader(out, kType, 1);
    Event::Write(out);
    blockio::WriteInt32(out, command_);
}

void RecordCommandEvent::Execute() {
    Game* game = GameOf(*this);
    if (game == nullptr || game->Threads().GetWindow() == nullptr)
        return;
    // The command was posted in real time; the recording runs on the game clock.
    const int32_t gameTime =
        game->Threads().GetWindow()->GameTimeAt(static_cast<uint32_t>(GetDueTime()));
    try {
        switch (command_) {
            case kStart:
                StartRecording(gameTime);
                break;
            case kStop:
                StopRecording(gameTime);
                break;
            case kPlay:
                PlayRecording(gameTime);
                break;
            // kEndMarker lands here too, so executing a marker changes nothing.
            default:
                break;
        }
    } catch (const std::exception& error) {
        ReportOnHud(*game, error);
    }
}

void RecordCommandEvent::StartRecording(int32_t gameTime) {
    Game& game = *GameOf(*this);
    // The old list is taken out first but saved last, so an exception from the save leaves the new
    // recording already in place.
    std::unique_ptr<EventList> running = game.Recorder().TakeRecorder();
    auto recording = std::make_unique<EventList>();
    // A replay starts from where the view stood when the recording began.
    if (const Location4D* view = game.View().GetViewLocation()) {
        auto snapshot = MakeEvent<LocationSnapshotEvent>(kViewLocationId, *view);
        snapshot->SetDueTime(gameTime);
        recording->Append(std::move(snapshot));
    }
    game.Recorder().SetRecorder(std::move(recording));
    // The running recording is saved without an end marker.
    if (running)
        SaveRecording(*running);
}

void RecordCommandEvent::StopRecording(int32_t gameTime) {
    Game& game = *GameOf(*this);
    std::unique_ptr<EventList> recording = game.Recorder().TakeRecorder();
    // A stop with no recording running writes no file.
    if (!recording)
        return;
    // The marker's due time keeps the moment of the stop, which may be well after the last
    // recorded event.
    auto marker = MakeEvent<RecordCommandEvent>(kEndMarker);
    marker->SetDueTime(gameTime);
    recording->Append(std::move(marker));
    SaveRecording(*recording);
}

void RecordCommandEvent::PlayRecording(int32_t gameTime) {
    Game& game = *GameOf(*this);
    InputFile file(kRecordingFile);
    BlockReader reader(file, kRecordingFile);
    std::unique_ptr<BlockObject> block(reader.ReadObject());
    // A missing block or one of another type gives null, and nothing is replayed. The list stays
    // owned by block and is freed on return.
    if (auto* list = dynamic_cast<EventList*>(block.get())) {
        list->Replay(game.GameTimeQueue(), gameTime);
    }
}
