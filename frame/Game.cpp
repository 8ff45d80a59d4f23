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
    objects_.SetPlayerGoneHook([this] { ForgetPlayer(); });
    realTimeQueue_.SetOwner(this);
    gameTimeQueue_.SetOwner(this);
    prefs_.SetMissingFileDefaults();
    prefs_.Load("Preferences.ini");
    keyTable_ = std::make_unique<InputController>(*this);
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
    delete camera_;
    camera_ = nullptr;
    objects_.ClearObjects();
    loader_.FreeLevel();
    assets_.Free();
    recorder_.SetRecorder(nullptr);
    realTimeQueue_.Clear();
    gameTimeQueue_.Clear();
}

void Game::ForgetPlayer() {
    // The first-person weapon is held by the player's object.
    SetFirstPersonWeapon(nullptr);
    viewLocation_ = nullptr;
}

void Game::SetFirstPersonWeapon(std::unique_ptr<HeldWeapon> weapon) {
    firstPersonWeapon_ = std::move(weapon);
}

int32_t Game::GameTimeNow() {
    return window_ != nullptr ? window_->GetGameTime() : GetFrameTime();
}

int32_t Game::GameTimeAt(uint32_t realTime) {
    return window_ != nullptr ? window_->GameTimeAt(realTime) : GetFrameTime();
}

int32_t Game::WindowGameTime() {
    return window_ != nullptr ? window_->GetGameTime() : 0;
}

Renderer* Game::GetRenderer() const {
    return window_ != nullptr ? window_->GetRenderer() : nullptr;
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
    const auto now = static_cast<uint32_t>(frameTime_.load());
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
