// Program start, the main thread's event pump, the game thread and the stop of a run.
#include "frame/GameThreads.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>
#include <variant>

#include "actors/Hud.h"
#include "core/Vertex4.h"
#include "frame/Game.h"
#include "frame/GameRunner.h"
#include "frame/GameStats.h"
#include "frame/HudMaker.h"
#include "frame/KeyTable.h"
#include "frame/QuitAfter.h"
#include "link/AIHost.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "render/Renderer.h"

namespace {

constexpr int kStopWaitMs = 15000;

}  // namespace

GameThreads::GameThreads(Game& game) : game_(game) {}

GameThreads::~GameThreads() {
    // The game's clocks (a member made before this one) outlive the window's clock.
    if (window_)
        game_.Clock().SetWindowClock(nullptr);
}

void GameThreads::SetKeyTable(std::unique_ptr<KeyTable> keyTable) {
    keyTable_ = std::move(keyTable);
}

bool GameThreads::Init(const std::string& levelFileName, const GameWindow::WindowFactory& factory) {
    try {
        // The window reaches the Game from its first message on.
        window_ = std::make_unique<GameWindow>(&game_);
        game_.Clock().SetWindowClock(&window_->Clock());
        game_.Loader().SetLevelFileName(levelFileName);
        window_->Create(factory);
        return true;
    } catch (const std::exception& error) {
        platform::ShowMessageBox(GameWindow::kTitle, error.what());
        return false;
    }
}

int GameThreads::Run() {
    GameWindow& window = *window_;
    quitFlag_ = kQuitRunning;
    gameThread_ = std::thread([this] { ThreadMain(); });

    // ZEL_QUIT_AFTER_MS: closes the game after that many ms, as Escape does.
    const int quitAfter = QuitAfterFromEnv("ZEL_QUIT_AFTER_MS");
    const uint32_t started = platform::NowMs();
    bool quitAfterDone = quitAfter < 0;
    int exitCode = 0;
    for (;;) {
        int timeout = -1;
        if (!quitAfterDone) {
            const auto passed = static_cast<int32_t>(platform::NowMs() - started);
            if (passed >= quitAfter) {
                quitAfterDone = true;
                window.Destroy();
                continue;
            }
            timeout = quitAfter - passed;
        }
        const std::optional<platform::WindowEvent> event = window.WaitEvent(timeout);
        if (event) {
            if (const auto* quit = std::get_if<platform::Quit>(&*event)) {
                exitCode = quit->exitCode;
                break;
            }
        }
        if (quitFlag_ != kQuitRunning)
            break;
        if (event)
            window.HandleEvent(*event);
    }

    if (quitFlag_ == kQuitFatal)
        platform::ShowMessageBox(GameWindow::kTitle, GetFatalText());
    quitFlag_ = kQuitRequested;
    Stop();
    ShowGameStats();
    return exitCode;
}

void GameThreads::ShowGameStats() {
    platform::ShowMessageBox(GameWindow::kTitle,
                             FormatGameStats(game_.Stats().Take(platform::NowMs())));
}

void GameThreads::Stop() {
    stopRequested_ = true;
    {
        std::lock_guard<std::mutex> hold(runnerLock_);
        if (GameRunner* runner = runner_.load())
            runner->SetState(kRunnerStop);
    }
    if (!gameThread_.joinable())
        return;
    std::unique_lock<std::mutex> hold(gameThreadDoneLock_);
    const bool done = gameThreadDoneSignal_.wait_for(hold, std::chrono::milliseconds(kStopWaitMs),
                                                     [this] { return gameThreadDone_; });
    hold.unlock();
    if (!done) {
        // The hung thread still uses what the Game owns: nothing can be freed, so the process
        // ends here.
        platform::ShowMessageBox(
            GameWindow::kTitle,
            "The game did not stop within " + std::to_string(kStopWaitMs) + " ms and is ended.");
        std::fprintf(stderr, "zel: the game thread was %s\n", gameThreadStep_.load());
        std::fflush(nullptr);
        std::_Exit(EXIT_FAILURE);
    }
    gameThread_.join();
}

void GameThreads::Join() {
    if (levelLoadThread_.joinable())
        levelLoadThread_.join();
    if (gameThread_.joinable())
        Stop();  // waits a bounded time, as every exit does
}

void GameThreads::RequestClose() {
    // The window's own close request, delivered by its pump.
    GameWindow* window = GetWindow();
    if (platform::Window* platformWindow = window ? window->GetPlatformWindow() : nullptr)
        platformWindow->PostCloseRequest();
}

void GameThreads::PumpMessages() {
    // Window events belong to the main thread; the game thread has no queue of its own.
}

void GameThreads::SetQuitFlag(QuitState state) {
    quitFlag_ = state;
    if (GameWindow* window = GetWindow())
        window->WakeMainThread();
}

void GameThreads::SetFatalError(const std::string& text) {
    {
        std::lock_guard<std::mutex> hold(fatalLock_);
        fatalText_ = text.substr(0, 511);
    }
    SetQuitFlag(kQuitFatal);
}

std::string GameThreads::GetFatalText() const {
    std::lock_guard<std::mutex> hold(fatalLock_);
    return fatalText_;
}

int GameThreads::ThreadMain() {
    gameThreadId_ = std::this_thread::get_id();
    GameWindow& window = *window_;
    game_.Clock().SetFrameTime(window.GetGameTime());
    try {
        RunThreadServices();
    } catch (const std::exception& error) {
        platform::ShowMessageBox(GameWindow::kTitle, error.what());
    }
    // The teardown runs after an error too, so that the AI library is always told and closed.
    TearDownThreadServices();
    gameThreadStep_ = "telling the AI library the mission ended and closing it";
    game_.EndAILink();
    gameThreadStep_ = "releasing the renderer";
    window.DestroyRenderer();
    {
        std::lock_guard<std::mutex> hold(gameThreadDoneLock_);
        gameThreadDone_ = true;
    }
    gameThreadDoneSignal_.notify_all();
    return 2;
}

void GameThreads::RunThreadServices() {
    GameWindow& window = *window_;
    window.CreateRenderer();
    Renderer* renderer = window.GetRenderer();
    if (renderer == nullptr)
        return;
    const Preferences& prefs = game_.Prefs();
    game_.hud_ = HudMaker::Make(game_, prefs.loadingHud, prefs.statsHud).release();
    if (game_.GetAIHost()->InitDeclined())
        game_.ShowMessage("The AI library did not start: playing without AI.",
                          Vertex4(0.0f, 0.0f, 0.0f, -1.0f), -1);
    renderer->SetFrameTime(game_.Clock().GetFrameTime());
    if (Hud* hud = game_.GetHud())
        hud->DrawLoadingScreen(*renderer);
    game_.Sounds().Start();
    game_.Sounds().StartSpeechRecognizer();
    RunFrameLoop();
}

void GameThreads::RunFrameLoop() {
    GameRunner runner(&game_);
    {
        std::lock_guard<std::mutex> hold(runnerLock_);
        if (stopRequested_)
            return;
        runner_ = &runner;
    }
    gameThreadStep_ = "running frames";
    struct Unpublish {
        GameThreads* threads;
        ~Unpublish() {
            std::lock_guard<std::mutex> hold(threads->runnerLock_);
            threads->runner_ = nullptr;
        }
    } unpublish{this};
    runner.Run();
}

void GameThreads::TearDownThreadServices() {
    // The level-load thread reaches the HUD, the queues and the AI link: it ends first.
    gameThreadStep_ = "waiting for the level load to end";
    if (levelLoadThread_.joinable())
        levelLoadThread_.join();
    gameThreadStep_ = "stopping sound and speech";
    game_.Sounds().Stop();
    delete game_.hud_.exchange(nullptr);
}
