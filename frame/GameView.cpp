/*
 * Owns the view camera and replaces it whole on each setup, with focal length and near and far
 * distances read afresh from the preferences. The window gets only a raw pointer, so ownership
 * stays here.
 */
#include "frame/GameView.h"

#include "frame/Game.h"
#include "frame/GameWindow.h"
#include "frame/ViewCamera.h"

GameView::GameView(Game& game) : game_(game) {}

// Defined here because destroying the unique_ptr needs the full ViewCamera type, which the header
// only declares.
GameView::~GameView() = default;

void GameView::FreeCamera() {
    camera_.reset();
}

void GameView::SetupCamera() {
    GameWindow* window = game_.Threads().GetWindow();
    const Preferences& prefs = game_.Prefs();
    auto camera = std::make_unique<ViewCamera>(window, game_.GetLevel());
    camera->SetFocal(static_cast<float>(prefs.Double(kPrefFocal)));
    camera->SetNearFar(static_cast<float>(prefs.Double(kPrefNear)),
                       static_cast<float>(prefs.Double(kPrefFar)));
    // The old camera goes once the window has the new one.
    std::unique_ptr<ViewCamera> old = std::move(camera_);
    camera_ = std::move(camera);
    if (window != nullptr) {
        window->SetCamera(camera_.get());
        window->SetInput(game_.Threads().GetKeyTable());
    }
}
