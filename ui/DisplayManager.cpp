/*
 * Composes each frame and keeps the message lines. DrawFrame shows either the 2D screens with the
 * mouse pointer or the player's 3D view, then the statistics, and presents the result. Screens
 * come from the screen cache as plain pointers that are never deleted here, and null means no
 * screen. HUD elements reach the game, the bindings and this display through context_, which is
 * why the constructor fills it before it makes the cache. The message arrays are packed from the
 * oldest line at index 0 and are touched only under messageLock_.
 */
#include "ui/DisplayManager.h"

#include "actors/Character.h"
#include "actors/HeldWeapon.h"
#include "actors/WorldObject.h"
#include "core/BBox2.h"
#include "core/Vertex2.h"
#include "frame/FrameEvents.h"
#include "frame/Game.h"
#include "frame/GameWindow.h"
#include "frame/MousePointer.h"
#include "frame/ViewCamera.h"
#include "level/Level.h"
#include "level/Room.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/TextRasteriser.h"
#include "render/Renderer.h"
#include "ui/HudElement.h"
#include "ui/HudScreenCache.h"
#include "ui/ViewFromObject.h"
#include "world/ZelRoom.h"

namespace {

// Clock values compare as signed distances, so that the wrap of the 32-bit clock is harmless.
bool Before(uint32_t a, uint32_t b) {
    // The unsigned difference wraps, and its sign then tells the order: for a = 5 and b =
    // 0xFFFFFFFB it is 10, so a is the later one although its number is smaller. This holds while
    // the two are less than 2^31 ms (about 24 days) apart. Equal times are not before each other.
    return static_cast<int32_t>(a - b) < 0;
}

}  // namespace

std::unique_ptr<Hud> DisplayManager::Make(Game& game, const std::string& loadingHud,
                                          const std::string& statsHud) {
    return std::make_unique<DisplayManager>(&game, loadingHud, statsHud);
}

DisplayManager::DisplayManager(Game* game, const std::string& loadingHud,
                               const std::string& statsHud)
    : DisplayManager(game, loadingHud, statsHud, platform::MakeSystemTextRasteriser()) {}

DisplayManager::DisplayManager(Game* game, const std::string& loadingHud,
                               const std::string& statsHud,
                               std::unique_ptr<platform::TextRasteriser> rasteriser)
    : game_(game), rasteriser_(std::move(rasteriser)) {
    // A null game is allowed: the context then has no game and no real-time queue, and the message
    // time keeps its default of 10000 ms.
    context_.game = game_;
    context_.display = this;
    context_.bindings = &bindings_;
    context_.rasteriser = rasteriser_.get();
    context_.realTimeQueue = game_ != nullptr ? &game_->RealTimeQueue() : nullptr;
    // An element's resource that cannot be loaded is shown once on the message lines.
    context_.report = [this](const std::string& text) {
        AddMessage(text, 0.0f, 0.0f, 0.0f, -1.0f, -1);
    };
    screenCache_ = std::make_unique<HudScreenCache>(context_);
    loadingScreen_ = loadingHud.empty() ? nullptr : LoadScreen(loadingHud);
    statsScreen_ = statsHud.empty() ? nullptr : LoadScreen(statsHud);
    if (game_ != nullptr)
        messageTime_ = game_->Prefs().Int(kPrefMessageTime);
    ClearMessages();
    framesInWindow_ = 0;
    frameWindowStart_ = platform::NowMs();
}

// Defined here because the header only declares the cache and the rasteriser, and unique_ptr needs
// the full types to destroy them. Members go in reverse order of declaration, so the cache is
// destroyed before the context, bindings and rasteriser it was set up with.
DisplayManager::~DisplayManager() = default;

HudElement* DisplayManager::LoadScreen(const std::string& fileName) {
    return screenCache_->GetScreen(fileName);
}

void DisplayManager::DrawScreen(HudElement* screen, Renderer& renderer) {
    screen->Draw(renderer, Vertex2(0.0f, 0.0f));
}

// A failed load also leaves no main screen, unlike ShowMainScreen, which changes mainScreen_ only
// once the new screen is there.
HudElement* DisplayManager::SetMainScreen(const std::string& fileName) {
    mainScreen_ = fileName.empty() ? nullptr : LoadScreen(fileName);
    return mainScreen_;
}

// False does not always mean failure: an empty name removes the screen and returns false too.
bool DisplayManager::ShowMainScreen(const std::string& fileName) {
    if (fileName.empty()) {
        mainScreen_ = nullptr;
        return false;
    }
    std::string whyNot;
    HudElement* screen = screenCache_->GetScreen(fileName, &whyNot);
    if (screen == nullptr) {
        AddMessage(whyNot, 0.0f, 0.0f, 0.0f, -1.0f, -1);
        return false;
    }
    mainScreen_ = screen;
    return true;
}

HudElement* DisplayManager::SetOverlayScreen(const std::string& fileName) {
    overlayScreen_ = fileName.empty() ? nullptr : LoadScreen(fileName);
    return overlayScreen_;
}

void DisplayManager::Begin2DOverlay(Renderer& renderer) {
    renderer.Begin2D();
    renderer.SetBlendMode(1);
    renderer.BindTexture(0);
}

void DisplayManager::DrawFrame(Renderer& renderer) {
    CountFrame();
    renderer.Clear();
    if (game_ != nullptr && game_->Prefs().Flag(kPrefDisplay2D)) {
        ExpireMessages();
        Begin2DOverlay(renderer);
        if (mainScreen_ != nullptr)
            DrawScreen(mainScreen_, renderer);
        if (overlayScreen_ != nullptr)
            DrawScreen(overlayScreen_, renderer);
        // Set again because the screens just drawn may have left another mode, blending or texture
        // behind.
        Begin2DOverlay(renderer);
        if (GameWindow* window = game_->Threads().GetWindow()) {
            if (MousePointer* pointer = window->GetMousePointer())
                pointer->Draw(renderer);
        }
    } else if (game_ != nullptr && game_->Objects().GetPlayer() != nullptr) {
        DrawPlayerView(renderer);
    }
    Begin2DOverlay(renderer);
    if (showStats_ && statsScreen_ != nullptr)
        DrawScreen(statsScreen_, renderer);
    renderer.Flush();
    if (screenshotPending_ && game_ != nullptr) {
        // Cleared before the capture, so that a request made during it would stand for the next
        // frame. Without a game the request stays pending.
        screenshotPending_ = false;
        ScreenshotEvent::Capture(*game_, renderer);
    }
    renderer.SwapBuffers();
}

// The world seen from the player's eyes, then the player's weapon over it.
void DisplayManager::DrawPlayerView(Renderer& renderer) {
    WorldObject* player = game_->Objects().GetPlayer();
    std::optional<ViewCamera> view = ViewFromObject(*game_, player, nullptr, 0);
    // Set even when there turns out to be no view, so that the whole window is the viewport for
    // what is drawn after it.
    renderer.SetViewport(BBox2(Vertex2(0.0f, 0.0f), Vertex2(1.0f, 1.0f)));
    if (!view) {
        return;
    }
    view->Draw(renderer);
    HeldWeapon* weapon = game_->View().GetFirstPersonWeapon();
    if (player->GetType() != Character::kType || weapon == nullptr) {
        return;
    }
    // Eyes in no room see the weapon without lights.
    LightList* lights = nullptr;
    const Location4D* eyes = game_->View().GetViewLocation();
    Level* level = game_->GetLevel();
    if (eyes != nullptr && level != nullptr) {
        if (Room* room = level->GetRoom(eyes->GetRoomID())) {
            lights = room->GetZelRoom()->GetLightList();
        }
    }
    weapon->Draw(renderer, lights);
}

void DisplayManager::DrawLoadingScreen(Renderer& renderer) {
    ExpireMessages();
    Begin2DOverlay(renderer);
    if (loadingScreen_ == nullptr)
        return;
    renderer.Clear();
    DrawScreen(loadingScreen_, renderer);
    renderer.Flush();
    renderer.SwapBuffers();
}

void DisplayManager::AddMessage(const std::string& text, float red, float green, float blue,
                                float alpha, int durationMs) {
    // Done before the lock is taken, so that other threads do not wait for the echo.
    platform::EchoHudMessage(GameWindow::kTitle, text);
    const uint32_t now = platform::NowMs();
    std::lock_guard<std::mutex> hold(messageLock_);
    if (messageCount_ < kMessageLines) {
        ++messageCount_;
    } else {
        // All lines are in use: each moves up one place and the oldest is lost. A, B, C, D with E
        // added become B, C, D, E, and the count stays 4.
        for (int i = 0; i + 1 < kMessageLines; ++i) {
            messageText_[i] = std::move(messageText_[i + 1]);
            messageExpiry_[i] = messageExpiry_[i + 1];
            messageColour_[i] = messageColour_[i + 1];
        }
    }
    const int last = messageCount_ - 1;
    messageText_[last] = text;
    messageColour_[last] = Vertex4(red, green, blue, alpha);
    // A duration of 0 is not the default: such a line expires as soon as the clock has moved on.
    messageExpiry_[last] = now + static_cast<uint32_t>(durationMs < 0 ? messageTime_ : durationMs);
}

// Called under the message lock.
void DisplayManager::RemoveLine(int index) {
    // Needs an index below messageCount_. It takes no lock itself, since std::mutex must not be
    // locked twice by one thread. Removing index 1 of A, B, C gives A, C with a count of 2.
    for (int i = index; i + 1 < messageCount_; ++i) {
        messageText_[i] = std::move(messageText_[i + 1]);
        messageExpiry_[i] = messageExpiry_[i + 1];
        messageColour_[i] = messageColour_[i + 1];
    }
    --messageCount_;
    // GetMessage reads slots without looking at the count, so the freed one must be empty; a
    // moved-from string need not be.
    messageText_[messageCount_].clear();
}

void DisplayManager::ExpireMessages() {
    const uint32_t now = platform::NowMs();
    std::lock_guard<std::mutex> hold(messageLock_);
    int i = 0;
    // Lines have their own durations, so a newer one may expire first and each has to be checked.
    // After a removal the index stays, because the next line has moved into that place.
    while (i < messageCount_) {
        if (Before(messageExpiry_[i], now)) {
            RemoveLine(i);
        } else {
            ++i;
        }
    }
}

void DisplayManager::ClearMessages() {
    std::lock_guard<std::mutex> hold(messageLock_);
    messageCount_ = 0;
    for (int i = 0; i < kMessageLines; ++i) {
        messageText_[i].clear();
        messageExpiry_[i] = 0;
        messageColour_[i] = Vertex4(0.0f, 0.0f, 0.0f, -1.0f);
    }
}

std::string DisplayManager::GetMessage(int n) const {
    if (n < 1 || n > kMessageLines)
        return {};
    // The copy to return is made while the lock is held, so the caller gets a whole line even if
    // another thread adds one.
    std::lock_guard<std::mutex> hold(messageLock_);
    return messageText_[n - 1];
}

Vertex4 DisplayManager::GetMessageColour(int n) const {
    if (n < 1 || n > kMessageLines)
        return Vertex4(0.0f, 0.0f, 0.0f, -1.0f);
    std::lock_guard<std::mutex> hold(messageLock_);
    return messageColour_[n - 1];
}

int DisplayManager::GetMessageCount() const {
    std::lock_guard<std::mutex> hold(messageLock_);
    return messageCount_;
}

void DisplayManager::OnResize() {
    screenCache_->OnResize();
}

// Both screens get the click, whether or not the first one hit something.
void DisplayManager::Click(const Vertex2& position) {
    // Read before the overlay gets the click, because a button there may change the main screen;
    // the click belongs to the one that was shown when it was made.
    HudElement* main = mainScreen_;
    if (overlayScreen_ != nullptr)
        overlayScreen_->Click(position);
    if (main != nullptr)
        main->Click(position);
}

void DisplayManager::ScrollUp(int n) {
    if (mainScreen_ != nullptr)
        mainScreen_->ScrollUp(n);
}

void DisplayManager::ScrollDown(int n) {
    if (mainScreen_ != nullptr)
        mainScreen_->ScrollDown(n);
}

void DisplayManager::CountFrame() {
    const uint32_t now = platform::NowMs();
    ++framesInWindow_;
    const auto elapsed = static_cast<int32_t>(now - frameWindowStart_);
    // The rate is an average over a window of just more than a second: 61 frames in 1016 ms give
    // 60.04. Until the first window closes it is 0, and between windows the last value stands.
    if (elapsed > 1000) {
        framesPerSecond_ =
            static_cast<float>(framesInWindow_) / static_cast<float>(elapsed) * 1000.0f;
        framesInWindow_ = 0;
        frameWindowStart_ = now;
    }
}
