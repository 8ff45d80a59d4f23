#pragma once
// Events of the game frame: the visibility pass, screenshots, state changes of the frame loop,
// mouse clicks.
#include <cstdint>
#include <memory>
#include <string>

#include "core/Vertex2.h"
#include "stream/Event.h"

class Game;
class GameRunner;
class Renderer;

// Runs the visibility pass and posts its successor 500 ms later on the game-time queue.
class VisibilityCheckEvent : public Event {
public:
    static constexpr int32_t kInterval = 500;

    VisibilityCheckEvent() = default;
    void Execute() override;
};

// Writes the whole viewport as "ZelScr<n>.tga" in the working directory, n counting the
// screenshots of the run from 1. A file that cannot be written is reported on the HUD.
class ScreenshotEvent : public Event {
public:
    ScreenshotEvent() = default;
    // Asks the display for a screenshot of the next drawn frame; without a display, reads the
    // picture now.
    void Execute() override;

    // Reads the drawn frame and writes it as the next numbered TGA file; a failed write goes to
    // the HUD and the game goes on.
    static void Capture(Game& game, Renderer& renderer);
};

// Sets the state of the frame loop on the game thread.
class RunStateEvent : public Event {
public:
    RunStateEvent(GameRunner* runner, int32_t state) : runner_(runner), state_(state) {}
    void Execute() override;

    // Only while the game's level is loaded: posts the state change for the runner on the
    // real-time queue at the time.
    static void PostStateChange(Game& game, GameRunner* runner, int32_t state, int32_t time);

    int32_t GetState() const { return state_; }

private:
    GameRunner* runner_;
    int32_t state_;
};

// Hands a mouse click (0..1 of the window, y up) to the HUD.
class MouseClickEvent : public Event {
public:
    explicit MouseClickEvent(const Vertex2& position) : position_(position) {}
    void Execute() override;

    const Vertex2& GetPosition() const { return position_; }

private:
    Vertex2 position_;
};
