/*
 * Runs the frame loop on the game thread and moves the run between menu, loading and play. Run
 * calls Start once, which opens the level menu or starts a level, then repeats RunFrame until a
 * stop is seen. Each frame sets the clocks, runs due events, draws the HUD and counts the frame.
 * StartPlay sets the playing state, and only in that state does RunFrame take events from the
 * game-time queue.
 */
#include "frame/GameRunner.h"

#include <memory>

#include "actors/Hud.h"
#include "core/CAIGameMessages.h"
#include "core/Vertex4.h"
#include "frame/FrameEvents.h"
#include "frame/Game.h"
#include "frame/GameStats.h"
#include "frame/GameWindow.h"
#include "frame/MousePointer.h"
#include "frame/QuitAfter.h"
#include "link/AIHost.h"
#include "platform/Clock.h"
#include "platform/Window.h"
#include "render/Renderer.h"
#include "stream/Event.h"
#include "stream/EventQueue.h"

namespace {

constexpr int kTitleMessageMs = 30000;
// The first visibility pass of play runs this long after its start.
constexpr int32_t kFirstVisibilityCheckMs = 250;

void SetPointerMode(Game& game, int mode) {
    if (GameWindow* window = game.Threads().GetWindow()) {
        if (MousePointer* pointer = window->GetMousePointer())
            pointer->SetMode(mode);
    }
}

}  // namespace

GameRunner::GameRunner(Game* game)
    : game_(game), quitAfterFrames_(QuitAfterFromEnv("ZEL_QUIT_AFTER_FRAMES")) {}

RunnerState GameRunner::SetState(RunnerState state) {
    // The exchange is atomic because GameThreads::Stop sets the state from the main thread while
    // this thread reads and changes it.
    return static_cast<RunnerState>(state_.exchange(state));
}

void GameRunner::Run() {
    if (game_ == nullptr || game_->GetHud() == nullptr)
        return;
    if (game_->Threads().GetWindow() == nullptr ||
        game_->Threads().GetWindow()->GetRenderer() == nullptr)
        return;
    Start();
    // The stop flag is tested as well as the state: a level start during a stop can overwrite
    // kRunnerStop with kRunnerLoading, but the flag stays set.
    while (GetState() != kRunnerStop && !game_->Threads().StopRequested())
        RunFrame();
}

void GameRunner::RunFrame() {
    GameWindow& window = *game_->Threads().GetWindow();
    Renderer& renderer = *window.GetRenderer();
    // Sampled once, so that the clock, the renderer, the due events and the minute report of a
    // frame agree on the time.
    const int32_t gameTime = window.GetGameTime();
    const auto realTime = static_cast<int32_t>(platform::NowMs());
    game_->Clock().SetFrameTime(gameTime);
    renderer.SetFrameTime(gameTime);
    game_->Threads().PumpMessages();
    game_->Sounds().UpdateSounds();

    RunDueEvents(game_->RealTimeQueue(), realTime, false);
    // Read after the real-time events, so a state change made by one of them already counts in
    // this frame.
    if (GetState() == kRunnerPlaying) {
        RunDueEvents(game_->GameTimeQueue(), gameTime, true);
        minuteReport_.AtFrameOfPlay(gameTime);
    }
    game_->Stats().CountFrame();
    game_->GetHud()->DrawFrame(renderer);
    CountPlayFrame();
}

void GameRunner::CountPlayFrame() {
    if (closePosted_ || quitAfterFrames_ < 0 || GetState() != kRunnerPlaying)
        return;
    // With a limit of 3, the third frame drawn in play raises the count from 2 to 3 and goes on to
    // the close request. With a limit of 0, the first such frame does so without counting.
    if (playFrames_ < quitAfterFrames_)
        ++playFrames_;
    if (playFrames_ < quitAfterFrames_)
        return;
    // Once: the main thread closes the window as it does for Escape.
    closePosted_ = true;
    if (platform::Window* window = game_->Threads().GetWindow()->GetPlatformWindow())
        window->PostCloseRequest();
}

bool GameRunner::RunDueEvents(EventQueue& queue, int32_t now, bool record) {
    RunDueQueue(queue, now, record ? &game_->Recorder() : nullptr);
    if (!queue.HasDue(now))
        return false;
    if (!toldEventBound_) {
        toldEventBound_ = true;
        game_->ShowMessage("Too many events in one frame: the rest wait for the next frames.",
                           Vertex4(0.0f, 0.0f, 0.0f, -1.0f), -1);
    }
    return true;
}

void GameRunner::Start() {
    SetPointerMode(*game_, MousePointer::kHudCursor);
    const std::string& levelMenu = game_->Prefs().gameListHud;
    if (levelMenu.empty()) {
        StartLevel(game_->Loader().GetLevelFileName());
        return;
    }
    SetState(kRunnerLevelMenu);
    game_->GetHud()->ShowOverlayScreen("");
    // A menu that cannot be shown could never be left: the level named on the command line
    // starts instead.
    if (!game_->GetHud()->ShowMainScreen(levelMenu))
        StartLevel(game_->Loader().GetLevelFileName());
}

void GameRunner::StartPlay() {
    if (game_->Prefs().Flag(kPrefMouseLook))
        SetPointerMode(*game_, MousePointer::kMouseLook);
    SetState(kRunnerPlaying);
    // When StartLevel loads on a thread, it makes its camera before the load begins. This one is
    // built for the level the game holds now.
    game_->View().SetupCamera();
    if (Hud* display = game_->GetHud()) {
        display->AddMessage(GameWindow::kTitle, 1.0f, 0.0f, 0.0f, 1.0f, kTitleMessageMs);
    }
    game_->GetAIHost()->Send(std::make_unique<CAITimeToggleMsg>(
        static_cast<uint32_t>(game_->Clock().GetFrameTime()), true));
    // The visibility chain: each check posts the next one.
    game_->GameTimeQueue().Post(game_->Clock().GetFrameTime() + kFirstVisibilityCheckMs,
                                MakeEvent<VisibilityCheckEvent>());
}
