/*
 * Draws one room from a stored placement: the constructor takes the start room and its camera's
 * matrix, and Draw hands the view settings to the renderer before the room draws itself.
 */
#include "frame/ViewCamera.h"

#include "core/BBox2.h"
#include "core/Vertex2.h"
#include "frame/GameWindow.h"
#include "level/Level.h"
#include "level/Room.h"
#include "render/Renderer.h"
#include "world/ZelCamera.h"
#include "world/ZelRoom.h"

ViewCamera::ViewCamera(GameWindow* window, Level* level) : window_(window), level_(level) {
    room_ = level != nullptr ? level->GetStartRoom() : nullptr;
    if (room_ != nullptr) {
        // A start room without a camera is kept, viewed from the identity placement.
        if (const ZelCamera* camera = room_->GetZelRoom()->GetCamera()) {
            placement_ = camera->GetMatrix();
        }
    }
}

void ViewCamera::Draw() {
    Renderer* renderer = window_ != nullptr ? window_->GetRenderer() : nullptr;
    if (renderer != nullptr) {
        Draw(*renderer);
    }
}

void ViewCamera::Draw(Renderer& renderer) {
    // Comes before the room test, so a null room still clears.
    renderer.Clear();
    renderer.SetCamera(placement_);
    renderer.SetFocal(focal_);
    renderer.SetNearFar(near_, far_);
    if (room_ != nullptr) {
        room_->Draw(renderer, placement_, BBox2(Vertex2(-1.0f, -1.0f), Vertex2(1.0f, 1.0f)), 0);
    }
}
