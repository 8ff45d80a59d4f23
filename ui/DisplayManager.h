#pragma once
// Owner of everything drawn on top of, or instead of, the 3D world: the HUD screens, the four
// HUD message lines, the frame-rate counter and the statistics overlay. Draws every frame.
//
// Message lines are shared with the main thread (Game::ShowMessage from speech notifications),
// so each message operation runs under the display's own lock. Times are real-time ms.
#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "actors/Hud.h"
#include "core/Vertex4.h"
#include "ui/HudBindings.h"
#include "ui/HudContext.h"

class Game;
class HudElement;
class HudScreenCache;
class Renderer;
class Vertex2;

namespace platform {
class TextRasteriser;
}

class DisplayManager : public Hud {
public:
    static constexpr int kMessageLines = 4;

    // Loads the loading and statistics screens when named. A screen that cannot be loaded is
    // no screen; nothing throws out of here.
    DisplayManager(Game* game, const std::string& loadingHud, const std::string& statsHud);
    // The same with the text rasteriser given (tests); null draws no text.
    DisplayManager(Game* game, const std::string& loadingHud, const std::string& statsHud,
                   std::unique_ptr<platform::TextRasteriser> rasteriser);
    ~DisplayManager() override;
    DisplayManager(const DisplayManager&) = delete;
    DisplayManager& operator=(const DisplayManager&) = delete;
    // The game's HUD maker (HudMaker), which the program registers at start-up.
    static std::unique_ptr<Hud> Make(Game& game, const std::string& loadingHud,
                                     const std::string& statsHud);

    // Draws and presents one frame.
    void DrawFrame(Renderer& renderer) override;
    // Draws and presents the loading screen; without one it presents nothing.
    void DrawLoadingScreen(Renderer& renderer) override;

    // An empty name, or a screen that cannot be loaded, removes the screen. Returns the new one.
    HudElement* SetMainScreen(const std::string& fileName);
    HudElement* SetOverlayScreen(const std::string& fileName);
    // A screen file that cannot be loaded keeps the screen shown now, with a message line
    // naming the file and the cause, so that the player is not left before a black window.
    bool ShowMainScreen(const std::string& fileName) override;
    bool ShowOverlayScreen(const std::string& fileName) override {
        return SetOverlayScreen(fileName) != nullptr;
    }
    HudElement* GetMainScreen() const { return mainScreen_; }
    HudElement* GetOverlayScreen() const { return overlayScreen_; }

    // Adds a line; a fifth pushes the oldest out. A negative duration lives MessageTime ms.
    void AddMessage(const std::string& text, float red, float green, float blue, float alpha,
                    int durationMs) override;
    void ExpireMessages();
    void ClearMessages();
    // Text of line n (1..4); a line not in use gives its current (empty) text.
    std::string GetMessage(int n) const;
    // Colour of line n (1..4); alpha below 0 means the line has no colour of its own.
    Vertex4 GetMessageColour(int n) const;
    int GetMessageCount() const;

    // The window changed size: the screens recompute their layout.
    void OnResize() override;
    // A click at a position in 0..1 of the window (y up): overlay first, then main screen.
    void Click(const Vertex2& position) override;
    // Scrolls the text elements of the main screen whose id is n (0: all of them).
    void ScrollUp(int n);
    void ScrollDown(int n);

    HudScreenCache& GetScreenCache() { return *screenCache_; }
    const HudBindings& GetBindings() const { return bindings_; }

    void CountFrame();
    float GetFramesPerSecond() const { return framesPerSecond_; }

    // Asks for a screenshot of the next frame, read once it is drawn and before the swap.
    void RequestScreenshot() override { screenshotPending_ = true; }
    bool ScreenshotPending() const { return screenshotPending_; }

    bool GetShowStats() const { return showStats_; }
    void ToggleShowStats() override { showStats_ = !showStats_; }
    int GetMessageTime() const { return messageTime_; }

private:
    HudElement* LoadScreen(const std::string& fileName);
    void DrawScreen(HudElement* screen, Renderer& renderer);
    void DrawPlayerView(Renderer& renderer);
    // Switches the renderer to 2D with alpha blending and no texture.
    static void Begin2DOverlay(Renderer& renderer);
    void RemoveLine(int index);

    Game* game_;
    std::unique_ptr<platform::TextRasteriser> rasteriser_;
    HudBindings bindings_;
    HudContext context_;
    std::unique_ptr<HudScreenCache> screenCache_;
    int messageTime_ = 10000;
    uint32_t frameWindowStart_ = 0;
    int framesInWindow_ = 0;
    float framesPerSecond_ = 0.0f;
    HudElement* overlayScreen_ = nullptr;
    HudElement* mainScreen_ = nullptr;
    HudElement* loadingScreen_ = nullptr;
    HudElement* statsScreen_ = nullptr;

    mutable std::mutex messageLock_;
    std::array<std::string, kMessageLines> messageText_;
    std::array<uint32_t, kMessageLines> messageExpiry_{};
    std::array<Vertex4, kMessageLines> messageColour_;
    int messageCount_ = 0;
    bool showStats_ = false;
    bool screenshotPending_ = false;  // game thread only
};
