#pragma once
// The mouse pointer of the game window: its mode (1 free, 2 HUD cursor, 3 mouse look), its
// position in 0..1 of the client area with y up, and the HUD cross-hair.
#include <atomic>

class GameWindow;
class Renderer;

class MousePointer {
public:
    enum Mode : int { kFree = 1, kHudCursor = 2, kMouseLook = 3 };

    // Centres the pointer; mouse-look mode with the MouseLook preference, else HUD cursor.
    MousePointer(GameWindow* window, bool mouseLook);
    virtual ~MousePointer() = default;

    // Main thread.
    virtual void OnMove(float x, float y);
    virtual void Click();
    // Game thread: a green cross in HUD-cursor mode.
    void Draw(Renderer& renderer) const;

    void SetMode(int mode);
    void NextMode();
    int GetMode() const { return mode_; }
    float GetX() const { return x_; }
    float GetY() const { return y_; }

protected:
    GameWindow* window_;
    std::atomic<int> mode_;
    std::atomic<float> x_{0.5f};
    std::atomic<float> y_{0.5f};
};
