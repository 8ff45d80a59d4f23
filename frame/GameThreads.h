#pragma once
// The run of a game and its threads: the window with its input table, the main thread's
// window-event pump, the game thread with its services and frame loop, the level-load thread,
// the quit flag and the bounded stop. The Game owns it; what else the threads use (the HUD, the
// AI link, the sound services) is the Game's.
//
// Threads: Init, Run and Stop run on the main thread; ThreadMain is the game thread's body; the
// quit flag, the fatal text and the runner are read from any thread.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "frame/GameWindow.h"

class Game;
class GameRunner;
class KeyTable;

// The quit flag of a run.
enum QuitState : int32_t {
    kQuitRunning = 0,
    kQuitRequested = 1,
    kQuitFatal = 2,
};

class GameThreads {
public:
    explicit GameThreads(Game& game);
    ~GameThreads();
    GameThreads(const GameThreads&) = delete;
    GameThreads& operator=(const GameThreads&) = delete;

    // Creates the window (main thread), through the factory when one is given; its clock
    // becomes the game's window clock. A standard exception is shown in a message box and gives
    // false.
    bool Init(const std::string& levelFileName, const GameWindow::WindowFactory& factory = {});
    // Main-thread body: starts the game thread, pumps window events until the pump ends or the
    // quit flag is set, stops the game thread and shows the statistics. Returns the pump's exit
    // code (0 when the quit flag ended it).
    int Run();
    // Game-thread body.
    int ThreadMain();
    // Ends the frame loop and waits up to 15000 ms for the game thread (main thread). A game
    // thread that has not ended by then is reported, and the process ends at once with a
    // failure status: no exit waits longer.
    void Stop();
    // Joins the level-load thread and stops the game thread, as the Game's end does before
    // anything is freed.
    void Join();
    // Closes the game as the window's close request does (any thread).
    void RequestClose();
    // Dispatches the calling thread's pending messages (the game thread has none of its own).
    void PumpMessages();

    // Sets the quit flag and wakes the main thread so that it notices at once.
    void SetQuitFlag(QuitState state);
    QuitState GetQuitFlag() const { return static_cast<QuitState>(quitFlag_.load()); }
    // Quit flag 2 with the text of the fatal error (at most 511 characters kept).
    void SetFatalError(const std::string& text);
    std::string GetFatalText() const;
    // True once Stop was asked for; the game thread then runs no further frame.
    bool StopRequested() const { return stopRequested_; }

    // The window, from Init on; null before. It lives as long as the Game.
    GameWindow* GetWindow() const { return window_.get(); }
    // The table of key and mouse bindings that the window's input goes to.
    KeyTable* GetKeyTable() const { return keyTable_.get(); }
    void SetKeyTable(std::unique_ptr<KeyTable> keyTable);

    // True on the game thread, which owns the renderer.
    bool OnGameThread() const { return std::this_thread::get_id() == gameThreadId_.load(); }
    // The frame loop while the game thread runs it; null before and after.
    GameRunner* GetRunner() const { return runner_.load(); }
    // The thread that runs LevelLoader::LoadLevel; joined before the game thread tears down.
    std::thread& LevelLoadThread() { return levelLoadThread_; }

private:
    void RunThreadServices();
    void TearDownThreadServices();
    void RunFrameLoop();
    void ShowGameStats();

    Game& game_;
    std::unique_ptr<KeyTable> keyTable_;
    std::unique_ptr<GameWindow> window_;  // after the key table, which it may hand input to
    std::atomic<GameRunner*> runner_{nullptr};
    std::mutex runnerLock_;  // the runner is published and stopped under it

    std::thread gameThread_;
    std::atomic<std::thread::id> gameThreadId_{};  // set by the game thread itself
    std::thread levelLoadThread_;
    std::mutex gameThreadDoneLock_;
    std::condition_variable gameThreadDoneSignal_;
    bool gameThreadDone_ = false;
    // What the game thread is doing, named when it does not stop in time.
    std::atomic<const char*> gameThreadStep_{"starting"};

    std::atomic<int32_t> quitFlag_{kQuitRunning};
    std::atomic<bool> stopRequested_{false};
    mutable std::mutex fatalLock_;
    std::string fatalText_;
};
