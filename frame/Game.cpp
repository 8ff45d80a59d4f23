#include "frame/Game.h"

#include <cstring>

#include "actors/AIHost.h"
#include "core/Vertex4.h"
#include "frame/Event.h"
#include "frame/EventList.h"
#include "frame/GameRunner.h"
#include "frame/GameWindow.h"
#include "frame/KeyTable.h"
#include "ui/DisplayManager.h"

Game::Game() {
    realTimeQueue_.SetOwner(this);
    gameTimeQueue_.SetOwner(this);
    keyTable_ = std::make_unique<KeyTable>();
    prefs_.SetMissingFileDefaults();
    prefs_.Load("Preferences.ini");
    aiHost_ = std::make_unique<AIHost>();
    aiHost_->Load(prefs_.dll, this);
}

Game::~Game() {
    // Nothing is freed while a thread of the game may still use it.
    if (levelLoadThread_.joinable())
        levelLoadThread_.join();
    if (gameThread_.joinable())
        gameThread_.join();
    FreeLevel();
    recorder_.reset();
    realTimeQueue_.Clear();
    gameTimeQueue_.Clear();
}

void Game::SetQuitFlag(QuitState state) {
    quitFlag_ = state;
    if (window_)
        window_->WakeMainThread();
}

void Game::SetFatalError(const std::string& text) {
    {
        std::lock_guard<std::mutex> hold(fatalLock_);
        fatalText_ = text.substr(0, 511);
    }
    SetQuitFlag(kQuitFatal);
}

std::string Game::GetFatalText() const {
    std::lock_guard<std::mutex> hold(fatalLock_);
    return fatalText_;
}

void Game::ShowMessage(const std::string& text, const Vertex4& colour, int durationMs) {
    if (DisplayManager* display = GetDisplayManager()) {
        display->AddMessage(text, colour.x, colour.y, colour.z, colour.w, durationMs);
    }
}

void Game::RecordEvent(Event* event) {
    if (recorder_ && event->GetType() != Event::kUnrecordedType) {
        recorder_->Append(event);
    } else {
        delete event;
    }
}

void Game::SetRecorder(std::unique_ptr<EventList> recorder) {
    recorder_ = std::move(recorder);
}

std::unique_ptr<EventList> Game::TakeRecorder() {
    return std::move(recorder_);
}

WorldObject* Game::FindObject(int32_t id) {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    auto found = objects_.find(id);
    return found != objects_.end() ? found->second : nullptr;
}

void Game::NextTroop() {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    ++cycledTroop_;
    if (troops_.empty() || cycledTroop_ >= static_cast<int32_t>(troops_.size()))
        cycledTroop_ = 0;
}

int Game::RegisterTexture(Texture* texture) {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    textures_.push_back(texture);
    return static_cast<int>(textures_.size());
}

ObjDesc* Game::FindDescription(const std::string& name) {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    auto found = descriptions_.find(name);
    return found != descriptions_.end() ? found->second : nullptr;
}
