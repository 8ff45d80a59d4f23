#include "frame/Game.h"

#include <cstring>

#include "actors/HeldWeapon.h"
#include "actors/Hud.h"
#include "actors/WorldObject.h"
#include "core/CAIGameMessages.h"
#include "core/CAIMessage.h"
#include "core/Vertex4.h"
#include "frame/GameRunner.h"
#include "frame/GameWindow.h"
#include "frame/InputController.h"
#include "frame/ViewCamera.h"
#include "link/AIHost.h"
#include "stream/Event.h"
#include "stream/EventList.h"

Game::Game() {
    objects_.SetPlayerGoneHook([this] { view_.ForgetPlayer(); });
    realTimeQueue_.SetOwner(this);
    gameTimeQueue_.SetOwner(this);
    prefs_.SetMissingFileDefaults();
    prefs_.Load("Preferences.ini");
    threads_.SetKeyTable(std::make_unique<InputController>(*this));
    aiHost_ = std::make_unique<AIHost>();
    aiHost_->Load(prefs_.dll, this);
}

Game::~Game() {
    // Nothing is freed while a thread of the game may still use it.
    threads_.Join();
    // A game whose game thread never ran (its window could not be made) still ends the AI
    // link, so that the library's thread never calls back into a freed game.
    if (aiHost_ && aiHost_->HasLibrary())
        EndAILink();
    view_.FreeCamera();
    objects_.ClearObjects();
    loader_.FreeLevel();
    assets_.Free();
    recorder_.SetRecorder(nullptr);
    realTimeQueue_.Clear();
    gameTimeQueue_.Clear();
}

Renderer* Game::GetRenderer() const {
    GameWindow* window = threads_.GetWindow();
    return window != nullptr ? window->GetRenderer() : nullptr;
}

void Game::SendToAI(std::unique_ptr<CAIMessage> message) {
    if (aiHost_ != nullptr)
        aiHost_->Send(std::move(message));
}

void Game::EndAILink() {
    if (endMessagesSent_.exchange(true))
        return;
    // No game-time event runs any more. Freeing them signals the wait of every node-deletion
    // command not yet applied, so that the library's AI thread is free to take the mission end.
    gameTimeQueue_.Clear();
    const auto now = static_cast<uint32_t>(clock_.GetFrameTime());
    aiHost_->Send(std::make_unique<CAITimeToggleMsg>(now, true));
    aiHost_->Send(
        std::make_unique<CAIMissionEndMsg>(now, loader_.GetLevelFileName().substr(0, 255)));
    aiHost_->Close();
}

void Game::ShowMessage(const std::string& text, const Vertex4& colour, int durationMs) {
    if (Hud* display = GetHud()) {
        display->AddMessage(text, colour.x, colour.y, colour.z, colour.w, durationMs);
    }
}

bool Game::IsViewpoint(const BlockObject& object) const {
    const WorldObject* player = objects_.GetPlayer();
    return player != nullptr && static_cast<const BlockObject*>(player) == &object;
}
