// The view camera of the current level.
#include "frame/Game.h"
#include "frame/GameWindow.h"
#include "frame/ViewCamera.h"

void Game::SetupCamera() {
    auto* camera = new ViewCamera(window_.get(), loader_.GetLevel());
    camera->SetFocal(static_cast<float>(prefs_.Double(kPrefFocal)));
    camera->SetNearFar(static_cast<float>(prefs_.Double(kPrefNear)),
                       static_cast<float>(prefs_.Double(kPrefFar)));
    ViewCamera* old = camera_;
    camera_ = camera;
    if (window_) {
        window_->SetCamera(camera_);
        window_->SetInput(keyTable_.get());
    }
    // Deleted last, once camera_ and the window both point at the new camera, so neither is left
    // holding a freed one.
    delete old;
}
