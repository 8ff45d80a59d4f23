/*
 * Passes the new size to the renderer first, then notifies the HUD; without a game or window it
 * does nothing.
 */
#include "frame/ResizeEvent.h"

#include "actors/Hud.h"
#include "frame/Game.h"
#include "frame/GameWindow.h"
#include "render/Renderer.h"

void ResizeEvent::Execute() {
    Game* game = GameOf(*this);
    if (game == nullptr || game->Threads().GetWindow() == nullptr)
        return;
    if (Renderer* renderer = game->Threads().GetWindow()->GetRenderer())
        renderer->Resize(width_, height_);
    if (Hud* display = game->GetHud())
        display->OnResize();
}
