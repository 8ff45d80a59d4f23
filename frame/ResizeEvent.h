#pragma once
// Resizes the renderer and tells the HUD, on the game thread, after the window changed size.
#include <cstdint>

#include "stream/Event.h"

class ResizeEvent : public Event {
public:
    ResizeEvent(int32_t width, int32_t height) : width_(width), height_(height) {}
    void Execute() override;

    int32_t GetWidth() const { return width_; }
    int32_t GetHeight() const { return height_; }

private:
    int32_t width_;
    int32_t height_;
};
