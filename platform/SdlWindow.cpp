// The SDL2 implementation of the game window and the main thread's event pump.
#include <SDL.h>

#include <dlfcn.h>
#include <link.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string_view>
#include <thread>

#include "platform/GlxContext.h"
#include "platform/Window.h"

namespace platform {
namespace {

// Keeps the GL driver modules (the driver and the GLX vendor library) loaded until the process
// ends: they keep memory that only their own globals reach, and unloading them with a display
// would orphan that memory.
int PinDriver(struct dl_phdr_info* info, size_t, void*) {
    if (info->dlpi_name != nullptr && (std::strstr(info->dlpi_name, "_dri.so") != nullptr ||
                                       std::strstr(info->dlpi_name, "GLX_") != nullptr)) {
        // RTLD_NOLOAD loads nothing new; the call only marks a module already in the process with
        // RTLD_NODELETE, so the handle need not be kept.
        dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    }
    // A non-zero result would end the walk at this module, before the others were seen.
    return 0;
}

// Codes of the user events that the window posts to its own pump.
enum UserCode : int32_t {
    // All of these share the one event type in userEvent_; Translate tells them apart by code.
    kUserWake = 1,
    kUserCursor = 2,
    kUserClose = 40001,
    kUserSpeech = 64180,
};

// The context used when CreateGlxContext leaves the choice to SDL. It owns the context but only
// borrows the window, which must still exist when this is destroyed.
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

// The main thread starts the window and runs WaitEvent. Other threads read copies of the geometry
// under stateLock_, or leave cursor requests there and post an event that makes the main thread
// apply them. window_ is set in Start and keeps its value until destruction, even after Destroy,
// so it is tested without regard to Destroy.
class SdlWindow : public Window {
public:
    ~SdlWindow() override {
        if (window_ != nullptr)
            SDL_DestroyWindow(window_);
        // SDL counts the starts of a subsystem, so the quit is made only when Start's own start
        // succeeded.
        if (userEvent_ != 0 || videoStarted_)
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    // On failure kind and error are set, and whatever was started is left for the destructor to
    // undo.
    bool Start(const WindowParams& params, WindowError& kind, std::string& error) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            kind = WindowError::kNoWindow;
            error = SDL_GetError();
            return false;
        }
        videoStarted_ = true;
        // Gives (Uint32)-1 when SDL has no event types left; PushUser then posts nothing.
        userEvent_ = SDL_RegisterEvents(1);
        // The thread that calls Start counts as the main thread from here on.
        mainThread_ = std::this_thread::get_id();

        const int channel = 8;
        // The attributes must be set before SDL_CreateWindow, which picks the window's pixel
        // format from them.
        SDL_GL_SetAttribute(SDL_GL_RED_SIZE, channel);
        SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, channel);
        SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, channel);
        SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, params.colourBits >= 32 ? channel : 0);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, params.depthBits);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);

        Uint32 flags = SDL_WINDOW_OPENGL | (params.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
        if (params.resizable)
            flags |= SDL_WINDOW_RESIZABLE;
        // The launcher's "Maximize" box asks for a maximised window through the environment.
        if (const char* maximized = std::getenv("ZEL_WINDOW_MAXIMIZED");
            maximized != nullptr && std::string_view(maximized) == "1" && !params.hidden)
            flags |= SDL_WINDOW_MAXIMIZED;
        window_ = SDL_CreateWindow(params.title.c_str(), params.x, params.y, params.width,
                                   params.height, flags);
        if (window_ == nullptr) {
            // Copied before the trial window below, whose calls could replace SDL's last error.
            error = SDL_GetError();
            // Tell a missing GL format from a missing window.
            SDL_Window* plain = SDL_CreateWindow(params.title.c_str(), params.x, params.y,
                                                 params.width, params.height, SDL_WINDOW_HIDDEN);
            kind = plain != nullptr ? WindowError::kNoPixelFormat : WindowError::kNoWindow;
            if (plain != nullptr)
                SDL_DestroyWindow(plain);
            return false;
        }
        StoreClientSize();
        return true;
    }

    // Answers from the stored size without calling SDL, so it can be asked from another thread
    // than the one that runs the pump.
    bool GetClientRect(Rect& out) const override {
        std::lock_guard<std::mutex> hold(stateLock_);
        if (window_ == nullptr)
            return false;
        out = {0, 0, clientWidth_, clientHeight_};
        return true;
    }

    // Adds the stored position to the caller's point in place: with the window at (100, 50), (10,
    // 20) becomes (110, 70). On false the point is unchanged.
    bool ClientToScreen(int& x, int& y) const override {
        std::lock_guard<std::mutex> hold(stateLock_);
        if (window_ == nullptr)
            return false;
        x += windowX_;
        y += windowY_;
        return true;
    }

    // Takes an outer rectangle, frame included. Unlike the cursor calls it goes straight to SDL,
    // so it belongs on the main thread.
    void MoveWindow(int x, int y, int width, int height) override {
        if (window_ == nullptr)
            return;
        int top = 0;
        int left = 0;
        int bottom = 0;
        int right = 0;
        // SDL sizes the client area; take the frame off the requested outer size.
        if (SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) != 0) {
            // With the frame's size unknown, the requested size is used for the client area as it
            // stands.
            top = left = bottom = right = 0;
        }
        SDL_SetWindowPosition(window_, x + left, y + top);
        // With borders of 8 left, right and bottom and 31 on top, an outer 816 x 639 gives a
        // client area of 800 x 600, placed 8 right of and 31 below the requested corner.
        SDL_SetWindowSize(window_, width - left - right, height - top - bottom);
        StoreClientSize();
    }

    void ClipCursor(const Rect* screenRect) override {
        {
            std::lock_guard<std::mutex> hold(stateLock_);
            // A null rectangle lifts the clip; clip_ then keeps its old value, which ApplyCursor
            // does not use.
            clipWanted_ = screenRect != nullptr;
            if (screenRect != nullptr)
                clip_ = *screenRect;
            clipChanged_ = true;
        }
        // Called after the lock is released: on the main thread this runs ApplyCursor at once,
        // which locks the same non-recursive mutex and would deadlock.
        RunOnMainThread();
    }

    void SetCursorPos(int screenX, int screenY) override {
        {
            std::lock_guard<std::mutex> hold(stateLock_);
            warpX_ = screenX;
            warpY_ = screenY;
            // One pending position is held, so of several calls made before the main thread gets
            // to them only the last moves the cursor.
            warpWanted_ = true;
        }
        RunOnMainThread();
    }

    void Destroy() override {
        // The exchange lets just the first call through. From then on ApplyCursor does nothing, so
        // a late request can't confine the mouse to a hidden window.
        if (destroyed_.exchange(true))
            return;
        // The GL context of the game thread may still use the window until the game thread is
        // joined: the window leaves the screen now and is freed with this object.
        if (window_ != nullptr) {
            SDL_SetWindowMouseRect(window_, nullptr);
            SDL_HideWindow(window_);
        }
    }

    std::optional<WindowEvent> WaitEvent(int timeoutMs) override {
        // Tested before waiting, so once PostQuit has been called each new call returns Quit at
        // once, ahead of events still queued.
        if (quit_)
            return Quit{exitCode_};
        SDL_Event event;
        const int got =
            timeoutMs < 0 ? SDL_WaitEvent(&event) : SDL_WaitEventTimeout(&event, timeoutMs);
        // Nothing is returned on a timeout, but also below for an event that has no translation,
        // so the caller can't take an empty result as proof that the time has passed.
        if (got == 0)
            return std::nullopt;
        return Translate(event);
    }

    void PostQuit(int exitCode) override {
        // Stored before quit_, so that a thread which sees quit_ set also reads the matching code.
        exitCode_ = exitCode;
        quit_ = true;
        // Ends a wait already under way: that call returns what Wake posted or an earlier event,
        // and the next one returns Quit.
        Wake();
    }

    void Wake() override { PushUser(kUserWake, 0); }

    void PostCloseRequest() override { PushUser(kUserClose, 0); }

    void PostSpeechNotification(int64_t message) override { PushUser(kUserSpeech, message); }

    std::unique_ptr<GLContext> CreateGLContext(std::string& error) override {
        if (window_ == nullptr) {
            error = "no window";
            return nullptr;
        }
        // On X11 the drawing gets a connection of its own, so that its replies do not wake the
        // main thread's event wait; elsewhere, or when the server refuses, SDL's own context.
        if (auto own = CreateGlxContext(window_, error); own != nullptr || !error.empty()) {
            if (own != nullptr)
                dl_iterate_phdr(PinDriver, nullptr);
            return own;
        }
        SDL_GLContext context = SDL_GL_CreateContext(window_);
        if (context == nullptr) {
            error = SDL_GetError();
            return nullptr;
        }
        if (SDL_GL_MakeCurrent(window_, context) != 0) {
            error = SDL_GetError();
            // No object owns the context yet, so it is deleted here; the error was copied first
            // because this call may change it.
            SDL_GL_DeleteContext(context);
            return nullptr;
        }
        // Done once the context is current, when the driver modules are loaded and the walk can
        // find them.
        dl_iterate_phdr(PinDriver, nullptr);
        // Frames run as fast as drawing allows.
        SDL_GL_SetSwapInterval(0);
        return std::make_unique<SdlGLContext>(window_, context);
    }

private:
    // Refreshes the size and position that other threads read. Start, MoveWindow and the size and
    // move events call it, so the copies follow changes by the program and by the user.
    void StoreClientSize() {
        std::lock_guard<std::mutex> hold(stateLock_);
        SDL_GetWindowSize(window_, &clientWidth_, &clientHeight_);
        SDL_GetWindowPosition(window_, &windowX_, &windowY_);
    }

    // value travels in the event's pointer field and comes back unchanged.
    void PushUser(int32_t code, int64_t value) {
        // 0 means that Start has not registered the event type, -1 that SDL had none to give; the
        // request is dropped in both cases.
        if (userEvent_ == 0 || userEvent_ == static_cast<Uint32>(-1))
            return;
        SDL_Event event{};
        event.type = userEvent_;
        event.user.code = code;
        event.user.data1 = reinterpret_cast<void*>(static_cast<intptr_t>(value));
        // SDL copies the event into its queue and allows the push from another thread, so the
        // local variable may go out of scope.
        SDL_PushEvent(&event);
    }

    // Cursor changes are applied by the main thread; other threads ask it through the pump.
    void RunOnMainThread() {
        if (std::this_thread::get_id() == mainThread_) {
            ApplyCursor();
        } else {
            PushUser(kUserCursor, 0);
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
            // The requests are copied and their flags cleared in one locked step, and SDL is
            // called after it. A request that arrives meanwhile sets its flag again and posts its
            // own event, so it is not lost.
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
                // From screen edges to a window-relative position and size: with the window at
                // (100, 50), a clip of left 100, top 50, right 900, bottom 650 becomes {0, 0, 800,
                // 600}.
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

    std::optional<WindowEvent> Translate(const SDL_Event& event) {
        switch (event.type) {
            case SDL_QUIT:
                return CloseRequest{};
            case SDL_WINDOWEVENT:
                return TranslateWindowEvent(event.window);
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                return TranslateKey(event.key);
            case SDL_MOUSEMOTION: {
                std::lock_guard<std::mutex> hold(stateLock_);
                return MouseMoveInClient(event.motion.x, event.motion.y, clientWidth_,
                                         clientHeight_);
            }
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                return TranslateButton(event.button);
            case SDL_MOUSEWHEEL: {
                // A flipped wheel reports its values negated, so turning the sign back gives the
                // same direction for both settings: -1 flipped becomes 1.
                const bool flipped = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED;
                return MouseWheel{flipped ? -event.wheel.y : event.wheel.y};
            }
            default:
                break;
        }
        // Not a case of the switch above, because the type is known only at run time.
        if (event.type == userEvent_) {
            switch (event.user.code) {
                case kUserWake:
                    // Qualified because inside this class the plain name means the member function
                    // Wake.
                    return platform::Wake{};
                case kUserClose:
                    return CloseRequest{};
                case kUserSpeech:
                    return SpeechNotification{
                        static_cast<int64_t>(reinterpret_cast<intptr_t>(event.user.data1))};
                case kUserCursor:
                    // The pump carries out the cursor request itself, and its caller sees no
                    // event.
                    ApplyCursor();
                    return std::nullopt;
                default:
                    return std::nullopt;
            }
        }
        return std::nullopt;
    }

    std::optional<WindowEvent> TranslateWindowEvent(const SDL_WindowEvent& event) {
        switch (event.event) {
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                // Stored before the event is returned, so that a handler of Resize which asks
                // GetClientRect gets the new size.
                StoreClientSize();
                return Resize{event.data1, event.data2};
            case SDL_WINDOWEVENT_MOVED:
                // A move is not reported; only the stored position changes, which ClientToScreen
                // and ApplyCursor use.
                StoreClientSize();
                return std::nullopt;
            case SDL_WINDOWEVENT_FOCUS_GAINED:
                return Focus{true};
            case SDL_WINDOWEVENT_FOCUS_LOST:
                return Focus{false};
            // When the last window closes SDL may send SDL_QUIT as well, so one click can yield
            // two close requests.
            case SDL_WINDOWEVENT_CLOSE:
                return CloseRequest{};
            default:
                return std::nullopt;
        }
    }

    static std::optional<WindowEvent> TranslateKey(const SDL_KeyboardEvent& key) {
        const uint16_t code = ScanCodeFromSdl(key.keysym.scancode);
        // Code 0 stands for a key without a scan code here, and both its press and its release are
        // dropped.
        if (code == 0)
            return std::nullopt;
        if (key.type == SDL_KEYUP)
            return KeyUp{code};
        // A held key arrives as further KeyDown events with the repeat flag set.
        return KeyDown{code, key.repeat != 0};
    }

    static std::optional<WindowEvent> TranslateButton(const SDL_MouseButtonEvent& button) {
        const bool down = button.type == SDL_MOUSEBUTTONDOWN;
        switch (button.button) {
            case SDL_BUTTON_LEFT:
                return MouseButton{MouseButtonId::kLeft, down};
            case SDL_BUTTON_MIDDLE:
                return MouseButton{MouseButtonId::kMiddle, down};
            case SDL_BUTTON_RIGHT:
                return MouseButton{MouseButtonId::kRight, down};
            default:
                return std::nullopt;
        }
    }

    SDL_Window* window_ = nullptr;
    Uint32 userEvent_ = 0;
    bool videoStarted_ = false;
    std::thread::id mainThread_;
    std::atomic<bool> destroyed_{false};
    std::atomic<bool> quit_{false};
    std::atomic<int> exitCode_{0};

    // Guards the fields below it. It is not recursive, so no method may call another that locks it
    // while holding it.
    mutable std::mutex stateLock_;
    int clientWidth_ = 0;
    int clientHeight_ = 0;
    // The client area's corner on the screen, without the frame, as SDL_GetWindowPosition gives
    // it.
    int windowX_ = 0;
    int windowY_ = 0;
    // clipChanged_ and warpWanted_ mark requests not yet applied; clipWanted_ tells a clip to set
    // from one to lift.
    bool clipChanged_ = false;
    bool clipWanted_ = false;
    Rect clip_;
    bool warpWanted_ = false;
    int warpX_ = 0;
    int warpY_ = 0;
};

}  // namespace

// SDL_Quit ends every subsystem whatever its count of starts, so the window must be destroyed
// before this.
void ShutdownSystem() {
    SDL_Quit();
}

std::unique_ptr<Window> CreateSystemWindow(const WindowParams& params, WindowError& kind,
                                           std::string& error) {
    kind = WindowError::kNone;
    auto window = std::make_unique<SdlWindow>();
    // On failure the window object is destroyed on return, which undoes the part of Start that
    // succeeded; kind and error keep the cause.
    if (!window->Start(params, kind, error))
        return nullptr;
    return window;
}

}  // namespace platform
