/*
 * Makes a GLX context over a second connection to the X server that holds an SDL window. The
 * visual is read from the window itself, the context is made current on the calling thread, and
 * then waiting at swaps is turned off. The returned object owns the connection and the context but
 * not the window, which must outlive it.
 */
#include "platform/GlxContext.h"

#include <GL/glx.h>
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstring>

namespace platform {
namespace {

class GlxContext : public GLContext {
public:
    GlxContext(Display* display, ::Window drawable, GLXContext context)
        : display_(display), drawable_(drawable), context_(context) {}
    GlxContext(const GlxContext&) = delete;
    GlxContext& operator=(const GlxContext&) = delete;
    // Both GLX calls need the connection, so it closes last. The release affects the calling
    // thread only, so the object should be destroyed on the thread that draws with it.
    ~GlxContext() override {
        glXMakeCurrent(display_, None, nullptr);
        glXDestroyContext(display_, context_);
        XCloseDisplay(display_);
    }
    void SwapBuffers() override { glXSwapBuffers(display_, drawable_); }

private:
    Display* display_;
    ::Window drawable_;
    GLXContext context_;
};

// Matches whole names only: "GLX_EXT_swap_control" inside "GLX_EXT_swap_control_tear" is followed
// by '_', so the search goes on. A null list has no extensions.
bool HasExtension(const char* list, const char* name) {
    const size_t length = std::strlen(name);
    for (const char* at = list; at != nullptr && (at = std::strstr(at, name)) != nullptr;
         at += length) {
        const bool starts = at == list || at[-1] == ' ';
        const bool ends = at[length] == ' ' || at[length] == '\0';
        if (starts && ends)
            return true;
    }
    return false;
}

// Frames run as fast as drawing allows.
void SwapWithoutWaiting(Display* display, ::Window drawable) {
    const char* extensions = glXQueryExtensionsString(display, DefaultScreen(display));
    // The extension list is asked first because glXGetProcAddressARB may return an address even
    // for a function the driver does not support.
    if (HasExtension(extensions, "GLX_EXT_swap_control")) {
        using SwapInterval = void (*)(Display*, GLXDrawable, int);
        if (auto set = reinterpret_cast<SwapInterval>(
                glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glXSwapIntervalEXT"))))
            set(display, drawable, 0);
    } else if (HasExtension(extensions, "GLX_MESA_swap_control")) {
        using SwapInterval = int (*)(unsigned);
        if (auto set = reinterpret_cast<SwapInterval>(
                glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glXSwapIntervalMESA"))))
            set(0);
    }
}

}  // namespace

std::unique_ptr<GLContext> CreateGlxContext(SDL_Window* window, std::string& error) {
    SDL_SysWMinfo info;
    // SDL reads the version to learn which layout of the struct the caller was built with, so it
    // must be set before the call.
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11)
        return nullptr;
    const ::Window drawable = info.info.x11.window;
    // Window ids are valid across the whole server, so the same window can be drawn to from this
    // connection.
    Display* display = XOpenDisplay(DisplayString(info.info.x11.display));
    if (display == nullptr)
        return nullptr;

    // The window was made with the visual SDL chose for the requested GL format.
    GLXContext context = nullptr;
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, drawable, &attributes) != 0) {
        XVisualInfo wanted{};
        // glXCreateContext wants an XVisualInfo, which is looked up by visual id and screen.
        wanted.visualid = XVisualIDFromVisual(attributes.visual);
        wanted.screen = XScreenNumberOfScreen(attributes.screen);
        int count = 0;
        if (XVisualInfo* visual =
                XGetVisualInfo(display, VisualIDMask | VisualScreenMask, &wanted, &count)) {
            context = glXCreateContext(display, visual, nullptr, True);
            XFree(visual);
        }
    }
    if (context == nullptr) {
        XCloseDisplay(display);
        return nullptr;
    }
    if (glXMakeCurrent(display, drawable, context) != True) {
        error = "the GL context cannot be made current on the window";
        glXDestroyContext(display, context);
        XCloseDisplay(display);
        return nullptr;
    }
    // Must follow glXMakeCurrent: the MESA call takes no display or drawable and acts on the
    // current context.
    SwapWithoutWaiting(display, drawable);
    return std::make_unique<GlxContext>(display, drawable, context);
}

}  // namespace platform
