#include "frame/ResizeEvent.h"

#include "frame/Game.h"
#include "frame/GameWindow.h"
#include "render/Renderer.h"
#include "ui/DisplayManager.h"

void ResizeEvent::Execute() {
    Game* game = GetOwner();
    if (game == nullptr || game->GetWindow() == nullptr)
        return;
    if (Renderer* renderer = game->GetWindow()->GetRenderer())
        renderer->Resize(width_, height_);
    if (DisplayManager* display = game->GetDisplayManager())
        display->OnResize();
}
