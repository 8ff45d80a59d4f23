#pragma once
// The frame loop of the game thread and the state of the run: loading a level, showing the
// level menu, or playing (game-time events run only while playing).
#include <atomic>
#include <cstdint>
#include <string>

#include "frame/DueEvents.h"
#include "frame/MinuteReport.h"

class EventQueue;
class Game;

enum RunnerState : int32_t {
    kRunnerStop = 1,     // the frame loop ends after the current frame
    kRunnerLoading = 2,  // a level-load thread runs
    kRunnerLevelMenu = 3,
    kRunnerPlaying = 4,
};

class GameRunner {
public:
    // Reads ZEL_QUIT_AFTER_FRAMES: the run closes itself, as Escape does, after that many
    // frames drawn in play.
    explicit GameRunner(Game* game);
    GameRunner(const GameRunner&) = delete;
    GameRunner& operator=(const GameRunner&) = delete;

    // Runs frames until the state is 1 (returns at once without a game or display manager).
    void Run();
    // Shows the level menu, or starts the level named on the command line.
    void Start();
    // Starts play of the loaded level.
    void StartPlay();
    // Loads a level behind its loading screen on the level-load thread, or inline.
    void StartLevel(const std::string& levelFileName);
    // Returns the previous state.
    RunnerState SetState(RunnerState state);
    RunnerState GetState() const { return static_cast<RunnerState>(state_.load()); }

    // Runs one frame: clock, services, due events, frame count, drawing.
    void RunFrame();

    // The most events of one queue that one frame runs. Far more than any frame needs; past it
    // the rest wait for the next frame, so that no chain of events keeps a frame from ending.
    static constexpr int kMaxEventsPerFrame = kMaxDueEventsPerFrame;
    // Runs the queue's events due before `now` in due order, at most kMaxEventsPerFrame; every
    // event taken is freed (or handed to the recorder when `record`), whatever its Execute
    // does. True when due events were left for the next frame; the first time that happens in
    // a run, the HUD says so.
    bool RunDueEvents(EventQueue& queue, int32_t now, bool record);

private:
    // Counts a frame drawn in play and asks the main thread to close the window after the
    // last one ZEL_QUIT_AFTER_FRAMES allows.
    void CountPlayFrame();

    Game* game_;
    std::atomic<int32_t> state_{0};
    int32_t quitAfterFrames_;  // -1: no limit
    int32_t playFrames_ = 0;
    bool closePosted_ = false;
    bool toldEventBound_ = false;
    MinuteReport minuteReport_;
};
