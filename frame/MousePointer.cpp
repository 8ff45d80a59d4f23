/*
 * Turns mouse input into events on the real-time queue of the window's game and draws the HUD
 * cross. In mouse look the stored position rests at the centre, so a move is measured from there
 * and then undone; otherwise it is simply stored for clicks and drawing.
 */
#include "frame/MousePointer.h"

#include "actors/MotionEvents.h"
#include "core/Vertex2.h"
#include "core/Vertex4.h"
#include "frame/FrameEvents.h"
#include "frame/Game.h"
#include "frame/GameWindow.h"
#include "platform/Clock.h"
#include "render/Renderer.h"

MousePointer::MousePointer(GameWindow* window, bool mouseLook)
    : window_(window), mode_(mouseLook ? kMouseLook : kHudCursor) {
    if (window_ != nullptr)
        window_->SetCursorPosition(0.5f, 0.5f);
}

void MousePointer::OnMove(float x, float y) {
    if (mode_ != kMouseLook) {
        x_ = x;
        y_ = y;
        return;
    }
    // Offset from the centre: a move to (0.6, 0.5) gives about (0.1, 0).
    const float dx = x - x_;
    const float dy = y - y_;
    // A move reported at the centre itself, such as one caused by putting the cursor back, ends
    // here and does not trigger another recentring.
    if (dx == 0.0f && dy == 0.0f)
        return;
    Recentre();
    Post(MakeEvent<MouseLookEvent>(this, Vertex2(dx, dy)));
}

void MousePointer::Click() {
    Post(MakeEvent<MouseClickEvent>(Vertex2(x_, y_)));
}

void MousePointer::Post(std::unique_ptr<Event> event) {
    Game* game = window_ != nullptr ? window_->GetGame() : nullptr;
    if (game == nullptr)
        return;
    game->RealTimeQueue().Post(static_cast<int32_t>(platform::NowMs()), std::move(event));
}

void MousePointer::Draw(Renderer& renderer) const {
    if (mode_ != kHudCursor)
        return;
    const Vertex2 size = renderer.GetWindowSize();
    if (size.x <= 0.0f || size.y <= 0.0f)
        return;
    // Each arm is 5 units of the window size, scaled to 0..1: a width of 1000 gives 0.005.
    const float dx = 5.0f / size.x;
    const float dy = 5.0f / size.y;
    const float x = x_;
    const float y = y_;
    const Vertex2 cross[4] = {{x + dx, y}, {x - dx, y}, {x, y + dy}, {x, y - dy}};
    renderer.DrawLines2D(4, cross, Vertex4(0.0f, 1.0f, 0.0f, 1.0f), Vertex2(0.0f, 0.0f));
}

void MousePointer::SetMode(int mode) {
    mode_ = mode;
    if (mode == kMouseLook)
        Recentre();
}

void MousePointer::NextMode() {
    SetMode(mode_ == kMouseLook ? kFree : mode_ + 1);
}

void MousePointer::Recentre() {
    x_ = 0.5f;
    y_ = 0.5f;
    if (window_ != nullptr)
        window_->SetCursorPosition(0.5f, 0.5f);
}
