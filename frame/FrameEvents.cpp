/*
 * What the frame's events do when the game thread runs them. They reach the game through their
 * owner and do nothing without one, except the run state event, which carries its runner. A
 * screenshot goes through the HUD when there is one and otherwise reads the renderer at once.
 */
#include "frame/FrameEvents.h"

#include <exception>
#include <memory>

#include "actors/Hud.h"
#include "core/OutputFile.h"
#include "core/Vertex4.h"
#include "frame/Game.h"
#include "frame/GameRunner.h"
#include "frame/GameWindow.h"
#include "render/Image.h"
#include "render/Renderer.h"
#include "render/TgaFile.h"
#include "stream/BlockReader.h"

// --- VisibilityCheckEvent -------------------------------------------------------------------

void VisibilityCheckEvent::Execute() {
    Game* game = GameOf(*this);
    if (game == nullptr)
        return;
    // Counting from the due time, not the current time, keeps the passes from drifting: one due at
    // 1000 and run at 1030 posts the next for 1500. After a stall until 2200, those of 1500 and
    // 2000 run in the same frame.
    const int32_t time = GetDueTime();
    game->Sight().VisibilityPass(time);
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
    GameWindow* window = game->Threads().GetWindow();
    if (Renderer* renderer = window != nullptr ? window->GetRenderer() : nullptr)
        Capture(*game, *renderer);
}

void ScreenshotEvent::Capture(Game& game, Renderer& renderer) {
    std::unique_ptr<Image> image = renderer.ReadPixels(0, 0, 0, 0);
    if (!image)
        return;
    // Asked for only once there is a picture, so a failed read uses up no name.
    const std::string name = game.Screenshots().Next();
    try {
        // Inside the run folder, written whole or not at all: a failed picture leaves no file.
        OutputFile file(name, std::ios_base::binary, AtomicFile::Where::InsideWorkingDirectory);
        WriteTga(file, *image, name);
        file.Commit();
    } catch (const std::exception& error) {
        // The game goes on; the player learns why there is no picture.
        game.ShowMessage(error.what(), Vertex4(0.0f, 0.0f, 0.0f, -1.0f), -1);
    }
}

// --- RunStateEvent --------------------------------------------------------------------------

void RunStateEvent::Execute() {
    // The event does not own the runner, which must still exist when the event runs.
    if (runner_ != nullptr)
        runner_->SetState(static_cast<RunnerState>(state_));
}

void RunStateEvent::PostStateChange(Game& game, GameRunner* runner, int32_t state, int32_t time) {
    // The level is checked when posting, not when the event runs, so a change already queued still
    // takes effect if the level ends first.
    if (game.Loader().GetLevelState() != kLevelLoaded)
        return;
    game.RealTimeQueue().Post(time, MakeEvent<RunStateEvent>(runner, state));
}

// --- MouseClickEvent ------------------------------------------------------------------------

void MouseClickEvent::Execute() {
    Game* game = GameOf(*this);
    if (Hud* display = game != nullptr ? game->GetHud() : nullptr)
        display->Click(position_);
}
