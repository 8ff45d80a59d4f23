#include "frame/FrameEvents.h"

#include <exception>
#include <memory>

#include "actors/Hud.h"
#include "core/OutputFile.h"
#include "core/Vertex4.h"
#include "core/WaitEvent.h"
#include "frame/Game.h"
#include "frame/GameRunner.h"
#include "frame/GameWindow.h"
#include "link/AIHost.h"
#include "render/Image.h"
#include "render/Renderer.h"
#include "render/TgaFile.h"
#include "sound/Sound.h"
#include "sound/TextToSpeech.h"
#include "stream/BlockReader.h"

// --- VisibilityCheckEvent -------------------------------------------------------------------

void VisibilityCheckEvent::Execute() {
    Game* game = GameOf(*this);
    if (game == nullptr)
        return;
    const int32_t time = GetDueTime();
    game->VisibilityPass(time);
    game->GameTimeQueue().Post(time + kInterval, MakeEvent<VisibilityCheckEvent>());
}

// --- ScreenshotEvent ------------------------------------------------------------------------

void ScreenshotEvent::Execute() {
    Game* game = GameOf(*this);
    if (game == nullptr)
        return;
    if (Hud* display = game->GetHud()) {
        display->RequestScreenshot();
        return;
    }
    GameWindow* window = game->GetWindow();
    if (Renderer* renderer = window != nullptr ? window->GetRenderer() : nullptr)
        Capture(*game, *renderer);
}

void ScreenshotEvent::Capture(Game& game, Renderer& renderer) {
    std::unique_ptr<Image> image = renderer.ReadPixels(0, 0, 0, 0);
    if (!image)
        return;
    const std::string name = game.Screenshots().Next();
    try {
        OutputFile file(name);
        // Written and flushed, or a ZelError naming the file; the file closes with its stream.
        WriteTga(file, *image, name);
    } catch (const std::exception& error) {
        // The game goes on; the player learns why there is no picture.
        game.ShowMessage(error.what(), Vertex4(0.0f, 0.0f, 0.0f, -1.0f), -1);
    }
}

// --- RunStateEvent --------------------------------------------------------------------------

void RunStateEvent::Execute() {
    if (runner_ != nullptr)
        runner_->SetState(static_cast<RunnerState>(state_));
}

void RunStateEvent::PostStateChange(Game& game, GameRunner* runner, int32_t state, int32_t time) {
    if (game.GetLevelState() != kLevelLoaded)
        return;
    game.RealTimeQueue().Post(time, MakeEvent<RunStateEvent>(runner, state));
}

// --- MouseClickEvent ------------------------------------------------------------------------

void MouseClickEvent::Execute() {
    Game* game = GameOf(*this);
    if (Hud* display = game != nullptr ? game->GetHud() : nullptr)
        display->Click(position_);
}

// --- CallbackEvent --------------------------------------------------------------------------

void CallbackEvent::Execute() {
    if (function_ != nullptr)
        function_(argument_, GetDueTime());
}

// --- DeleteNodesEvent -----------------------------------------------------------------------

DeleteNodesEvent::~DeleteNodesEvent() {
    if (waitHandle_)
        waitHandle_->Set();
}

void DeleteNodesEvent::Execute() {
    // The wait is signalled here, once: the handle is let go of.
    std::shared_ptr<WaitEvent> waitHandle = std::move(waitHandle_);
    Game* game = GameOf(*this);
    AIHost* host = game != nullptr ? game->GetAIHost() : nullptr;
    if (host != nullptr) {
        host->FlushNodeDeletions(waitHandle);
    } else if (waitHandle) {
        // Nothing to erase; the AI thread must not wait for ever.
        waitHandle->Set();
    }
}

// --- SpeakTextEvent -------------------------------------------------------------------------

SpeakTextEvent::SpeakTextEvent(BlockReader& reader) : Event(reader) {
    for (;;) {
        char byte = 0;
        reader.Read(&byte, 1);
        if (byte == 0)
            break;
        if (text_.size() >= kMaxText)
            reader.Fail("Spoken text longer than " + std::to_string(kMaxText) + " bytes.");
        text_.push_back(byte);
    }
}

void SpeakTextEvent::Write(std::ostream& out) const {
    blockio::WriteHeader(out, kType, 1);
    Event::Write(out);
    // The text ends at its first 0 byte when read back.
    out.write(text_.c_str(), static_cast<std::streamsize>(text_.size()) + 1);
}

void SpeakTextEvent::Execute() {
    Game* game = GameOf(*this);
    if (game == nullptr || game->GetTextToSpeech() == nullptr)
        return;
    game->GetTextToSpeech()->Speak(text_);
}

// --- PlaySoundEvent -------------------------------------------------------------------------

void PlaySoundEvent::Execute() {
    if (sound_ == nullptr)
        return;
    sound_->Play(1);
    sound_->Release();
}
