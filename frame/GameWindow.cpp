#include "frame/GameWindow.h"

#include "core/ZelError.h"
#include "frame/Game.h"
#include "frame/GameStats.h"
#include "frame/KeyTable.h"
#include "frame/MousePointer.h"
#include "frame/ResizeEvent.h"
#include "platform/Clock.h"
#include "render/GLRenderer.h"

using platform::Window;
using platform::WindowMessage;

namespace {

uint32_t LowWord(int64_t value) {
    return static_cast<uint32_t>(value) & 0xffffu;
}
uint32_t HighWord(int64_t value) {
    return (static_cast<uint32_t>(value) >> 16) & 0xffffu;
}

}  // namespace

GameWindow::GameWindow(Game* game)
    : game_(game),
      clock_([game] { return game != nullptr ? game->GetPrefDouble(kPrefTimeScale) : 1.0; }) {
    table_ = {
        {platform::kMsgCreate, &GameWindow::OnCreate},
        {platform::kMsgDestroy, &GameWindow::OnDestroy},
        {platform::kMsgSize, &GameWindow::OnSize},
        {platform::kMsgPaint, &GameWindow::OnPaint},
        {platform::kMsgQueryNewPalette, &GameWindow::OnQueryNewPalette},
        {platform::kMsgPaletteChanged, &GameWindow::OnPaletteChanged},
        {platform::kMsgCommand, &GameWindow::OnCommand},
        {platform::kMsgKeyDown, &GameWindow::OnKeyDown},
        {platform::kMsgSysKeyDown, &GameWindow::OnKeyDown},
        {platform::kMsgKeyUp, &GameWindow::OnKeyUp},
        {platform::kMsgSysKeyUp, &GameWindow::OnKeyUp},
        {platform::kMsgMouseMove, &GameWindow::OnMouseMove},
        {platform::kMsgLButtonDown, &GameWindow::OnLButtonDown},
        {platform::kMsgPowerBroadcast, &GameWindow::OnPowerBroadcast},
        {platform::kMsgActivateApp, &GameWindow::OnActivateApp},
    };
}

GameWindow::~GameWindow() = default;

void GameWindow::Create(const WindowFactory& factory) {
    platform::WindowSpec windowSpec;
    windowSpec.title = kTitle;
    windowSpec.x = 50;
    windowSpec.y = 50;
    windowSpec.width = 640;
    windowSpec.height = 480;
    windowSpec.resizable = true;
    if (game_ != nullptr) {
        windowSpec.colourBits = game_->GetPrefFlag(kPref24bpp) ? 24 : 32;
        windowSpec.depthBits = game_->GetPrefFlag(kPref32bz) ? 32 : 16;
    }
    platform::MessageHandler handler = [this](Window& window, const WindowMessage& message) {
        return WndProc(window, message);
    };
    platform::WindowError kind = platform::WindowError::kNone;
    std::string error;
    ownedWindow_ = factory ? factory(windowSpec, handler, kind, error)
                           : platform::CreateSystemWindow(windowSpec, handler, kind, error);
    if (!ownedWindow_) {
        if (kind == platform::WindowError::kNoPixelFormat) {
            throw ZelError("Unable to find valid pixel format.");
        }
        throw ZelError("Can't create window.");
    }
    window_ = ownedWindow_.get();
}

void GameWindow::Destroy() {
    if (window_ != nullptr)
        window_->Destroy();
}

int64_t GameWindow::WndProc(Window& window, const WindowMessage& message) {
    if (message.id == platform::kMsgCreate)
        window_ = &window;
    auto entry = table_.find(message.id);
    if (game_ == nullptr || entry == table_.end())
        return window.DefaultProc(message);
    return (this->*(entry->second))(window, message);
}

platform::WindowMessage GameWindow::GetMessage(int timeoutMs) {
    if (window_ == nullptr)
        return {platform::kMsgQuit, 0, 0};
    return window_->GetMessage(timeoutMs);
}

void GameWindow::DispatchMessage(const WindowMessage& message) {
    if (window_ != nullptr && message.id != platform::kMsgNull)
        window_->Dispatch(message);
}

void GameWindow::WakeMainThread() {
    if (window_ != nullptr)
        window_->Wake();
}

void GameWindow::PostCommand(uint32_t command, int64_t lParam) {
    if (window_ != nullptr)
        window_->PostCommand(command, lParam);
}

bool GameWindow::CreateRenderer() {
    if (window_ == nullptr)
        return true;
    std::string error;
    std::unique_ptr<platform::GLContext> context = window_->CreateGLContext(error);
    if (!context)
        throw ZelError("Unable to create GL context: " + error);
    auto renderer = std::make_unique<GLRenderer>(game_, std::move(context), GLApi::System());
    platform::Rect client;
    if (window_->GetClientRect(client)) {
        clientWidth_ = client.right;
        clientHeight_ = client.bottom;
        renderer->Resize(client.right, client.bottom);
        renderer_ = renderer.release();
        ClipCursorToClient();
    } else {
        renderer_ = renderer.release();
    }
    renderer_.load()->SetFrameTime(GetGameTime());
    return false;
}

void GameWindow::DestroyRenderer() {
    delete renderer_.exchange(nullptr);
}

void GameWindow::SetMousePointer(std::unique_ptr<MousePointer> pointer) {
    mousePointer_ = std::move(pointer);
}

platform::Rect GameWindow::GetClientRect() const {
    return {0, 0, clientWidth_, clientHeight_};
}

bool GameWindow::RefreshClientRect(Window& window) {
    platform::Rect client;
    if (!window.GetClientRect(client))
        return false;
    clientWidth_ = client.right - client.left;
    clientHeight_ = client.bottom - client.top;
    return true;
}

void GameWindow::ClipCursorToClient() {
    if (game_ == nullptr || window_ == nullptr || !game_->GetPrefFlag(kPrefMouseClip))
        return;
    int left = 0;
    int top = 0;
    if (!window_->ClientToScreen(left, top))
        return;
    platform::Rect screen{left, top, left + clientWidth_, top + clientHeight_};
    window_->ClipCursor(&screen);
}

void GameWindow::SetCursorPosition(float x, float y) {
    if (window_ == nullptr)
        return;
    int px = static_cast<int>(x * static_cast<float>(clientWidth_));
    int py = static_cast<int>((1.0f - y) * static_cast<float>(clientHeight_));
    if (!window_->ClientToScreen(px, py))
        return;
    window_->SetCursorPos(px, py);
}

int64_t GameWindow::OnCreate(Window& window, const WindowMessage& /*message*/) {
    platform::Rect client;
    if (game_->GetPrefFlag(kPrefForce640) && window.GetClientRect(client) &&
        (client.right != 640 || client.bottom != 480)) {
        // The outer size grows by what the frame takes, so that the client area is 640 x 480.
        window.MoveWindow(50, 50, 1280 - client.right, 960 - client.bottom);
    }
    RefreshClientRect(window);
    mousePointer_ = std::make_unique<MousePointer>(this, game_->GetPrefFlag(kPrefMouseLook));
    gamestats::StartTime = platform::NowMs();
    return 0;
}

int64_t GameWindow::OnDestroy(Window& window, const WindowMessage& /*message*/) {
    game_->Stop();
    window.ClipCursor(nullptr);
    window.PostQuit(0);
    return 0;
}

int64_t GameWindow::OnSize(Window& window, const WindowMessage& message) {
    RefreshClientRect(window);
    if (GetRenderer() == nullptr)
        return window.DefaultProc(message);
    auto* resize = MakeEvent<ResizeEvent>(static_cast<int32_t>(LowWord(message.lParam)),
                                          static_cast<int32_t>(HighWord(message.lParam)));
    game_->GameTimeQueue().Post(GetGameTime(), resize);
    ClipCursorToClient();
    return 0;
}

int64_t GameWindow::OnPaint(Window& window, const WindowMessage& message) {
    return window.DefaultProc(message);
}

// There is no palette on this platform: with a renderer the palette messages are answered 0.
int64_t GameWindow::OnQueryNewPalette(Window& window, const WindowMessage& message) {
    return GetRenderer() != nullptr ? 0 : window.DefaultProc(message);
}

int64_t GameWindow::OnPaletteChanged(Window& window, const WindowMessage& message) {
    return GetRenderer() != nullptr ? 0 : window.DefaultProc(message);
}

int64_t GameWindow::OnCommand(Window& /*window*/, const WindowMessage& message) {
    if (LowWord(static_cast<int64_t>(message.wParam)) == platform::kCommandClose)
        Destroy();
    return 0;
}

int64_t GameWindow::OnKeyDown(Window& /*window*/, const WindowMessage& message) {
    if (KeyTable* input = input_.load()) {
        input->KeyDown(static_cast<int32_t>(HighWord(message.lParam)), this);
    }
    return 0;
}

int64_t GameWindow::OnKeyUp(Window& /*window*/, const WindowMessage& message) {
    if (KeyTable* input = input_.load()) {
        input->KeyUp(static_cast<int32_t>(HighWord(message.lParam)), this);
    }
    return 0;
}

int64_t GameWindow::OnMouseMove(Window& /*window*/, const WindowMessage& message) {
    const int width = clientWidth_;
    const int height = clientHeight_;
    // A minimised window has no client area to measure against.
    if (!mousePointer_ || width <= 0 || height <= 0)
        return 0;
    const float x = static_cast<float>(LowWord(message.lParam)) / static_cast<float>(width);
    const float y =
        1.0f - static_cast<float>(HighWord(message.lParam)) / static_cast<float>(height);
    mousePointer_->OnMove(x, y);
    return 0;
}

int64_t GameWindow::OnLButtonDown(Window& /*window*/, const WindowMessage& /*message*/) {
    if (mousePointer_)
        mousePointer_->Click();
    return 0;
}

int64_t GameWindow::OnPowerBroadcast(Window& window, const WindowMessage& message) {
    if (message.wParam == 0) {
        window.ClipCursor(nullptr);
    } else if (message.wParam >= 6 && message.wParam <= 8) {
        ClipCursorToClient();
    }
    return 0;
}

int64_t GameWindow::OnActivateApp(Window& window, const WindowMessage& message) {
    if (message.wParam == 0) {
        window.ClipCursor(nullptr);
    } else if (message.wParam == 1) {
        ClipCursorToClient();
    }
    return 0;
}
