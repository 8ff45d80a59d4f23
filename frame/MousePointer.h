#pragma once
// The mouse pointer of the game window: its mode (1 free, 2 HUD cursor, 3 mouse look), its
// position in 0..1 of the client area with y up, and the HUD cross-hair. Clicks become
// MouseClickEvents and, in mouse-look mode, movements become MouseLookEvents, both on the
// real-time queue of the window's game.
#include <atomic>
#include <memory>

class Event;
class GameWindow;
class Renderer;

class MousePointer {
public:
    enum Mode : int { kFree = 1, kHudCursor = 2, kMouseLook = 3 };

    // Centres the pointer; mouse-look mode with the MouseLook preference, else HUD cursor.
    MousePointer(GameWindow* window, bool mouseLook);
    virtual ~MousePointer() = default;

    // Main thread. In mouse-look mode a move away from the centre posts the delta and puts the
    // cursor back at the centre; in the other modes the position is stored.
    virtual void OnMove(float x, float y);
    // Posts a click at the stored position.
    virtual void Click();
    // Game thread: a green cross in HUD-cursor mode.
    void Draw(Renderer& renderer) const;

    // Mouse look also re-centres the pointer and the cursor.
    void SetMode(int mode);
    // 1 -> 2 -> 3 -> 1.
    void NextMode();
    int GetMode() const { return mode_; }
    float GetX() const { return x_; }
    float GetY() const { return y_; }

protected:
    void Recentre();
    // On the real-time queue of the window's game, now; freed without one.
    void Post(std::unique_ptr<Event> event);

    GameWindow* window_;
    std::atomic<int> mode_;
    std::atomic<float> x_{0.5f};
    std::atomic<float> y_{0.5f};
};
