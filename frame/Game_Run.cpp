// Program start, the main thread's event pump, the game thread and the stop of a run.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>
#include <variant>

#include "actors/Hud.h"
#include "core/CAIGameMessages.h"
#include "core/Vertex4.h"
#include "frame/Game.h"
#include "frame/GameRunner.h"
#include "frame/GameStats.h"
#include "frame/GameWindow.h"
#include "frame/HudMaker.h"
#include "frame/QuitAfter.h"
#include "link/AIHost.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "render/Renderer.h"

namespace {

constexpr int kStopWaitMs = 15000;

}  // namespace

bool Game::Init(const std::string& levelFileName, const GameWindow::WindowFactory& factory) {
    try {
        // The window reaches the Game from its first message on.
        window_ = std::make_unique<GameWindow>(this);
        levelFileName_ = levelFileName;
        window_->Create(factory);
        return true;
    } catch (const std::exception& error) {
        platform::ShowMessageBox(GameWindow::kTitle, error.what());
        return false;
    }
}

int Game::Run() {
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
                window_->Destroy();
                continue;
            }
            timeout = quitAfter - passed;
        }
        const std::optional<platform::WindowEvent> event = window_->WaitEvent(timeout);
        if (event) {
            if (const auto* quit = std::get_if<platform::Quit>(&*event)) {
                exitCode = quit->exitCode;
                break;
            }
        }
        if (quitFlag_ != kQuitRunning)
            break;
        if (event)
            window_->HandleEvent(*event);
    }

    if (quitFlag_ == kQuitFatal)
        platform::ShowMessageBox(GameWindow::kTitle, GetFatalText());
    quitFlag_ = kQuitRequested;
    Stop();
    ShowGameStats();
    return exitCode;
}

void Game::ShowGameStats() {
    platform::ShowMessageBox(GameWindow::kTitle, FormatGameStats(stats_.Take(platform::NowMs())));
}

void Game::Stop() {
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
        std::fflush(nullptr);
        std::_Exit(EXIT_FAILURE);
    }
    gameThread_.join();
}

void Game::RequestClose() {
    // The window's own close request, delivered by its pump.
    if (platform::Window* window = window_ ? window_->GetPlatformWindow() : nullptr)
        window->PostCloseRequest();
}

void Game::PumpMessages() {
    // Window events belong to the main thread; the game thread has no queue of its own.
}

int Game::ThreadMain() {
    gameThreadId_ = std::this_thread::get_id();
    frameTime_ = window_->GetGameTime();
    try {
        RunThreadServices();
    } catch (const std::exception& error) {
        platform::ShowMessageBox(GameWindow::kTitle, error.what());
    }
    // The teardown runs after an error too, so that the AI library is always told and closed.
    TearDownThreadServices();
    EndAILink();
    window_->DestroyRenderer();
    {
        std::lock_guard<std::mutex> hold(gameThreadDoneLock_);
        gameThreadDone_ = true;
    }
    gameThreadDoneSignal_.notify_all();
    return 2;
}

void Game::RunThreadServices() {
    window_->CreateRenderer();
    Renderer* renderer = window_->GetRenderer();
    if (renderer == nullptr)
        return;
    hud_ = HudMaker::Make(*this, prefs_.loadingHud, prefs_.statsHud).release();
    if (aiHost_->InitDeclined())
        ShowMessage("The AI library did not start: playing without AI.",
                    Vertex4(0.0f, 0.0f, 0.0f, -1.0f), -1);
    renderer->SetFrameTime(frameTime_);
    if (Hud* hud = GetHud())
        hud->DrawLoadingScreen(*renderer);
    StartSoundServices();
    StartSpeechRecognizer();
    RunFrameLoop();
}

void Game::RunFrameLoop() {
    GameRunner runner(this);
    {
        std::lock_guard<std::mutex> hold(runnerLock_);
        if (stopRequested_)
            return;
        runner_ = &runner;
    }
    struct Unpublish {
        Game* game;
        ~Unpublish() {
            std::lock_guard<std::mutex> hold(game->runnerLock_);
            game->runner_ = nullptr;
        }
    } unpublish{this};
    runner.Run();
}

void Game::TearDownThreadServices() {
    // The level-load thread reaches the HUD, the queues and the AI link: it ends first.
    if (levelLoadThread_.joinable())
        levelLoadThread_.join();
    StopSoundServices();
    delete hud_.exchange(nullptr);
}

void Game::EndAILink() {
    if (endMessagesSent_.exchange(true))
        return;
    // No game-time event runs any more. Freeing them signals the wait of every node-deletion
    // command not yet applied, so that the library's AI thread is free to take the mission end.
    gameTimeQueue_.Clear();
    const auto now = static_cast<uint32_t>(frameTime_.load());
    aiHost_->Send(std::make_unique<CAITimeToggleMsg>(now, true));
    aiHost_->Send(std::make_unique<CAIMissionEndMsg>(now, levelFileName_.substr(0, 255)));
    aiHost_->Close();
}
