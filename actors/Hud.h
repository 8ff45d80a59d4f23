#pragma once
// The HUD as the game reaches it: the screens, the message lines, the frame drawn on top of the
// world, the statistics overlay and screenshots. The user interface implements it; the game
// makes one through the maker that the user interface registers at start-up (HudMaker).
//
// Message lines are shared with the main thread; every other call runs on the game thread.
#include <string>

class Renderer;
class Vertex2;

class Hud {
public:
    virtual ~Hud() = default;

    // Draws and presents one frame.
    virtual void DrawFrame(Renderer& renderer) = 0;
    // Draws and presents the loading screen; without one it presents nothing.
    virtual void DrawLoadingScreen(Renderer& renderer) = 0;
    // An empty name removes the screen; a screen that cannot be loaded keeps the one shown and
    // adds a message line naming the file. True when the named screen is shown.
    virtual bool ShowMainScreen(const std::string& fileName) = 0;
    virtual bool ShowOverlayScreen(const std::string& fileName) = 0;
    // Adds a message line; a negative duration lives MessageTime ms.
    virtual void AddMessage(const std::string& text, float red, float green, float blue,
                            float alpha, int durationMs) = 0;
    // The window changed size.
    virtual void OnResize() = 0;
    // A click at a position in 0..1 of the window (y up).
    virtual void Click(const Vertex2& position) = 0;
    // Asks for a screenshot of the next frame.
    virtual void RequestScreenshot() = 0;
    virtual void ToggleShowStats() = 0;
};
