// The SDL2 implementation of the game window and the main thread's message pump.
#include <SDL.h>

#include <dlfcn.h>
#include <link.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/Window.h"

namespace platform {
namespace {

// Keeps the GL driver modules loaded until the process ends: the driver keeps memory that only
// its own globals reach, and unloading it with the display would orphan that memory.
int PinDriver(struct dl_phdr_info* info, size_t, void*) {
    if (info->dlpi_name != nullptr && std::strstr(info->dlpi_name, "_dri.so") != nullptr) {
        dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    }
    return 0;
}

// Codes of the user events that the window posts to its own pump.
enum UserCode : int32_t {
    kUserWake = 1,
    kUserCommand = 2,
    kUserCursor = 3,
};

class SdlGLContext : public GLContext {
public:
    SdlGLContext(SDL_Window* window, SDL_GLContext context) : window_(window), context_(context) {}
    ~SdlGLContext() override {
        SDL_GL_MakeCurrent(window_, nullptr);
        SDL_GL_DeleteContext(context_);
    }
    void SwapBuffers() override { SDL_GL_SwapWindow(window_); }

private:
    SDL_Window* window_;
    SDL_GLContext context_;
};

class SdlWindow : public Window {
public:
    SdlWindow(MessageHandler handler) : handler_(std::move(handler)) {}

    ~SdlWindow() override {
        if (window_ != nullptr)
            SDL_DestroyWindow(window_);
        if (userEvent_ != 0 || videoStarted_)
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    bool Start(const WindowSpec& windowSpec, WindowError& kind, std::string& error) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            kind = WindowError::kNoWindow;
            error = SDL_GetError();
            return false;
        }
        videoStarted_ = true;
        userEvent_ = SDL_RegisterEvents(1);
        mainThread_ = std::this_thread::get_id();

        const int channel = 8;
        SDL_GL_SetAttribute(SDL_GL_RED_SIZE, channel);
        SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, channel);
        SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, channel);
        SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, windowSpec.colourBits >= 32 ? channel : 0);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, windowSpec.depthBits);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);

        Uint32 flags =
            SDL_WINDOW_OPENGL | (windowSpec.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
        if (windowSpec.resizable)
            flags |= SDL_WINDOW_RESIZABLE;
        window_ = SDL_CreateWindow(windowSpec.title.c_str(), windowSpec.x, windowSpec.y,
                                   windowSpec.width, windowSpec.height, flags);
        if (window_ == nullptr) {
            error = SDL_GetError();
            // Tell a missing GL format from a missing window.
            SDL_Window* plain =
                SDL_CreateWindow(windowSpec.title.c_str(), windowSpec.x, windowSpec.y,
                                 windowSpec.width, windowSpec.height, SDL_WINDOW_HIDDEN);
            kind = plain != nullptr ? WindowError::kNoPixelFormat : WindowError::kNoWindow;
            if (plain != nullptr)
                SDL_DestroyWindow(plain);
            return false;
        }
        StoreClientSize();
        Dispatch({kMsgCreate, 0, 0});
        int w = 0;
        int h = 0;
        SDL_GetWindowSize(window_, &w, &h);
        Dispatch({kMsgSize, 0, PackPair(w, h)});
        return true;
    }

    bool GetClientRect(Rect& out) const override {
        std::lock_guard<std::mutex> hold(stateLock_);
        if (window_ == nullptr)
            return false;
        out = {0, 0, clientWidth_, clientHeight_};
        return true;
    }

    bool ClientToScreen(int& x, int& y) const override {
        std::lock_guard<std::mutex> hold(stateLock_);
        if (window_ == nullptr)
            return false;
        x += windowX_;
        y += windowY_;
        return true;
    }

    void MoveWindow(int x, int y, int width, int height) override {
        if (window_ == nullptr)
            return;
        int top = 0;
        int left = 0;
        int bottom = 0;
        int right = 0;
        // SDL sizes the client area; take the frame off the requested outer size.
        if (SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) != 0) {
            top = left = bottom = right = 0;
        }
        SDL_SetWindowPosition(window_, x + left, y + top);
        SDL_SetWindowSize(window_, width - left - right, height - top - bottom);
        StoreClientSize();
    }

    void ClipCursor(const Rect* screenRect) override {
        {
            std::lock_guard<std::mutex> hold(stateLock_);
            clipWanted_ = screenRect != nullptr;
            if (screenRect != nullptr)
                clip_ = *screenRect;
            clipChanged_ = true;
        }
        RunOnMainThread();
    }

    void SetCursorPos(int screenX, int screenY) override {
        {
            std::lock_guard<std::mutex> hold(stateLock_);
            warpX_ = screenX;
            warpY_ = screenY;
            warpWanted_ = true;
        }
        RunOnMainThread();
    }

    void Destroy() override {
        if (destroyed_.exchange(true))
            return;
        Dispatch({kMsgDestroy, 0, 0});
        // The GL context of the game thread may still use the window until the game thread is
        // joined: the window leaves the screen now and is freed with this object.
        if (window_ != nullptr) {
            SDL_SetWindowMouseRect(window_, nullptr);
            SDL_HideWindow(window_);
        }
    }

    WindowMessage GetMessage(int timeoutMs) override {
        if (quit_)
            return {kMsgQuit, static_cast<uint64_t>(exitCode_), 0};
        SDL_Event event;
        const int got =
            timeoutMs < 0 ? SDL_WaitEvent(&event) : SDL_WaitEventTimeout(&event, timeoutMs);
        if (got == 0)
            return {};
        return Translate(event);
    }

    int64_t Dispatch(const WindowMessage& message) override {
        return handler_ ? handler_(*this, message) : DefaultProc(message);
    }

    int64_t DefaultProc(const WindowMessage& message) override {
        if (message.id == kMsgClose)
            Destroy();
        return 0;
    }

    void PostQuit(int exitCode) override {
        exitCode_ = exitCode;
        quit_ = true;
        Wake();
    }

    void Wake() override { PushUser(kUserWake, 0, 0); }

    void PostCommand(uint32_t command, int64_t lParam) override {
        PushUser(kUserCommand, command, lParam);
    }

    std::unique_ptr<GLContext> CreateGLContext(std::string& error) override {
        if (window_ == nullptr) {
            error = "no window";
            return nullptr;
        }
        SDL_GLContext context = SDL_GL_CreateContext(window_);
        if (context == nullptr) {
            error = SDL_GetError();
            return nullptr;
        }
        if (SDL_GL_MakeCurrent(window_, context) != 0) {
            error = SDL_GetError();
            SDL_GL_DeleteContext(context);
            return nullptr;
        }
        dl_iterate_phdr(PinDriver, nullptr);
        // Frames run as fast as drawing allows.
        SDL_GL_SetSwapInterval(0);
        return std::make_unique<SdlGLContext>(window_, context);
    }

private:
    static int64_t PackPair(int low, int high) {
        return static_cast<int64_t>((static_cast<uint32_t>(low) & 0xffffu) |
                                    ((static_cast<uint32_t>(high) & 0xffffu) << 16));
    }

    void StoreClientSize() {
        std::lock_guard<std::mutex> hold(stateLock_);
        SDL_GetWindowSize(window_, &clientWidth_, &clientHeight_);
        SDL_GetWindowPosition(window_, &windowX_, &windowY_);
    }

    void PushUser(int32_t code, uint32_t command, int64_t lParam) {
        if (userEvent_ == 0 || userEvent_ == static_cast<Uint32>(-1))
            return;
        SDL_Event event{};
        event.type = userEvent_;
        event.user.code = code;
        event.user.data1 = reinterpret_cast<void*>(static_cast<uintptr_t>(command));
        event.user.data2 = reinterpret_cast<void*>(static_cast<intptr_t>(lParam));
        SDL_PushEvent(&event);
    }

    // Cursor changes are applied by the main thread; other threads ask it through the pump.
    void RunOnMainThread() {
        if (std::this_thread::get_id() == mainThread_) {
            ApplyCursor();
        } else {
            PushUser(kUserCursor, 0, 0);
        }
    }

    void ApplyCursor() {
        if (window_ == nullptr || destroyed_)
            return;
        bool clipChanged = false;
        bool clipWanted = false;
        Rect clip;
        bool warp = false;
        int warpX = 0;
        int warpY = 0;
        int windowX = 0;
        int windowY = 0;
        {
            std::lock_guard<std::mutex> hold(stateLock_);
            clipChanged = clipChanged_;
            clipWanted = clipWanted_;
            clip = clip_;
            warp = warpWanted_;
            warpX = warpX_;
            warpY = warpY_;
            windowX = windowX_;
            windowY = windowY_;
            clipChanged_ = false;
            warpWanted_ = false;
        }
        if (clipChanged) {
            if (clipWanted) {
                SDL_Rect rect{clip.left - windowX, clip.top - windowY, clip.right - clip.left,
                              clip.bottom - clip.top};
                SDL_SetWindowMouseRect(window_, &rect);
            } else {
                SDL_SetWindowMouseRect(window_, nullptr);
            }
        }
        if (warp)
            SDL_WarpMouseInWindow(window_, warpX - windowX, warpY - windowY);
    }

    WindowMessage Translate(const SDL_Event& event) {
        switch (event.type) {
            case SDL_QUIT:
                return {kMsgClose, 0, 0};
            case SDL_WINDOWEVENT:
                return TranslateWindowEvent(event.window);
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                return TranslateKey(event.key);
            case SDL_MOUSEMOTION:
                return {kMsgMouseMove, 0, PackPair(event.motion.x, event.motion.y)};
            case SDL_MOUSEBUTTONDOWN:
                if (event.button.button == SDL_BUTTON_LEFT) {
                    return {kMsgLButtonDown, 1, PackPair(event.button.x, event.button.y)};
                }
                return {};
            default:
                break;
        }
        if (event.type == userEvent_) {
            switch (event.user.code) {
                case kUserCommand:
                    return {kMsgCommand, reinterpret_cast<uintptr_t>(event.user.data1),
                            static_cast<int64_t>(reinterpret_cast<intptr_t>(event.user.data2))};
                case kUserCursor:
                    ApplyCursor();
                    return {};
                default:
                    return {};
            }
        }
        return {};
    }

    WindowMessage TranslateWindowEvent(const SDL_WindowEvent& event) {
        switch (event.event) {
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                StoreClientSize();
                return {kMsgSize, 0, PackPair(event.data1, event.data2)};
            case SDL_WINDOWEVENT_MOVED:
                StoreClientSize();
                return {};
            case SDL_WINDOWEVENT_FOCUS_GAINED:
                return {kMsgActivateApp, 1, 0};
            case SDL_WINDOWEVENT_FOCUS_LOST:
                return {kMsgActivateApp, 0, 0};
            case SDL_WINDOWEVENT_EXPOSED:
                return {kMsgPaint, 0, 0};
            case SDL_WINDOWEVENT_CLOSE:
                return {kMsgClose, 0, 0};
            default:
                return {};
        }
    }

    static WindowMessage TranslateKey(const SDL_KeyboardEvent& key) {
        const uint32_t code = ScanCodeFromSdl(key.keysym.scancode);
        if (code == 0)
            return {};
        const bool down = key.type == SDL_KEYDOWN;
        const bool alt = (key.keysym.mod & KMOD_ALT) != 0;
        uint32_t bits = 1u | ((code & 0xffu) << 16);
        if (code & 0x100u)
            bits |= 1u << 24;
        if (alt)
            bits |= 1u << 29;
        if (!down || key.repeat)
            bits |= 1u << 30;
        if (!down)
            bits |= 1u << 31;
        uint32_t id = down ? kMsgKeyDown : kMsgKeyUp;
        if (alt)
            id = down ? kMsgSysKeyDown : kMsgSysKeyUp;
        return {id, 0, static_cast<int64_t>(bits)};
    }

    MessageHandler handler_;
    SDL_Window* window_ = nullptr;
    Uint32 userEvent_ = 0;
    bool videoStarted_ = false;
    std::thread::id mainThread_;
    std::atomic<bool> destroyed_{false};
    std::atomic<bool> quit_{false};
    std::atomic<int> exitCode_{0};

    mutable std::mutex stateLock_;
    int clientWidth_ = 0;
    int clientHeight_ = 0;
    int windowX_ = 0;
    int windowY_ = 0;
    bool clipChanged_ = false;
    bool clipWanted_ = false;
    Rect clip_;
    bool warpWanted_ = false;
    int warpX_ = 0;
    int warpY_ = 0;
};

}  // namespace

void ShutdownSystem() {
    SDL_Quit();
}

std::unique_ptr<Window> CreateSystemWindow(const WindowSpec& windowSpec, MessageHandler handler,
                                           WindowError& kind, std::string& error) {
    kind = WindowError::kNone;
    auto window = std::make_unique<SdlWindow>(std::move(handler));
    if (!window->Start(windowSpec, kind, error))
        return nullptr;
    return window;
}

}  // namespace platform
