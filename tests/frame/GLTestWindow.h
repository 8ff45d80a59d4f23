#pragma once
// A hidden, fixed-size window of the system with an OpenGL renderer on it, for tests that draw
// and read the pixels back. The renderer goes before the window, and the window system is shut
// down last.
#include <memory>
#include <string>

#include "platform/Window.h"
#include "render/GLApi.h"
#include "render/GLRenderer.h"

class GLTestWindow {
public:
    GLTestWindow(const char* title, int width, int height) {
        platform::WindowParams params;
        params.title = title;
        params.width = width;
        params.height = height;
        params.resizable = false;
        params.hidden = true;
        platform::WindowError kind;
        window_ = platform::CreateSystemWindow(params, kind, error_);
        if (!window_)
            return;
        auto context = window_->CreateGLContext(error_);
        if (!context)
            return;
        renderer_ = std::make_unique<GLRenderer>(nullptr, std::move(context), GLApi::System());
        renderer_->Resize(width, height);
    }
    ~GLTestWindow() {
        renderer_.reset();
        window_.reset();
        platform::ShutdownSystem();
    }
    GLTestWindow(const GLTestWindow&) = delete;
    GLTestWindow& operator=(const GLTestWindow&) = delete;

    // Null when no window or no context could be made; Error() then says why.
    GLRenderer* Renderer() const { return renderer_.get(); }
    const std::string& Error() const { return error_; }

private:
    std::unique_ptr<platform::Window> window_;
    std::unique_ptr<GLRenderer> renderer_;
    std::string error_;
};
