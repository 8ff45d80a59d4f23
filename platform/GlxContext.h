#pragma once
// A GL context for an SDL window on X11 that talks to the X server over a connection of its own.
//
// SDL's contexts share the connection on which the main thread waits for events. Every reply the
// drawing thread waits for (the software driver asks for the window's size and sends its image
// at each swap) makes that socket readable and wakes the main thread, which then finds no event
// and goes back to sleep: a few wake-ups per frame. With the drawing on its own connection the
// main thread sleeps until an event of its window or a wake-up arrives.
#include <memory>
#include <string>

#include "platform/Window.h"

struct SDL_Window;

namespace platform {

// Makes a context for the window current on the calling thread, with swaps not tied to the
// display's refresh. Null with `error` empty when the window is not on X11 or the server will
// not give the connection or the context (the caller then makes SDL's own); null with the reason
// when the context was made but cannot be made current.
std::unique_ptr<GLContext> CreateGlxContext(SDL_Window* window, std::string& error);

}  // namespace platform
