#include "frame/Game.h"

#include <cstring>

#include "core/InputFile.h"
#include "core/Vertex4.h"
#include "frame/GameRunner.h"
#include "frame/GameWindow.h"
#include "frame/InputController.h"
#include "frame/ViewCamera.h"
#include "link/AIHost.h"
#include "render/Renderer.h"
#include "render/Texture.h"
#include "stream/BlockReader.h"
#include "stream/Event.h"
#include "stream/EventList.h"
#include "ui/DisplayManager.h"
#include "world/ZelRoom.h"

Game::Game() {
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
    if (levelLoadThread_.joinable())
        levelLoadThread_.join();
    if (gameThread_.joinable())
        Stop();  // waits a bounded time, as every exit does
    // A game whose game thread never ran (its window could not be made) still ends the AI
    // link, so that the library's thread never calls back into a freed game.
    if (aiHost_ && aiHost_->HasLibrary())
        EndAILink();
    delete camera_;
    camera_ = nullptr;
    ClearObjects();
    FreeLevel();
    FreeDescriptions();
    for (auto& [name, room] : roomFiles_)
        delete room;
    roomFiles_.clear();
    textures_.clear();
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

int Game::RegisterTexture(Texture* texture) {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    textures_.emplace_back(texture);
    return static_cast<int>(textures_.size());
}

ZelRoom* Game::LoadRoomFile(const std::string& fileName) {
    {
        std::lock_guard<std::recursive_mutex> hold(lock_);
        auto cached = roomFiles_.find(fileName);
        if (cached != roomFiles_.end())
            return cached->second;
    }
    InputFile file(fileName);
    BlockReader reader(file, fileName);
    std::unique_ptr<BlockObject> block(reader.ReadObject());
    if (!block || block->GetType() != kBlockZelRoom)
        return nullptr;
    ZelRoom* room = static_cast<ZelRoom*>(block.release());
    {
        std::lock_guard<std::recursive_mutex> hold(lock_);
        auto [entry, added] = roomFiles_.emplace(fileName, room);
        if (!added) {
            // Another thread read the same file meanwhile: keep the first.
            delete room;
            return entry->second;
        }
    }
    if (Renderer* renderer = window_ ? window_->GetRenderer() : nullptr) {
        room->RequestTextureLoad(*renderer);
    }
    return room;
}

ObjDesc* Game::FindDescription(const std::string& name) {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    auto found = descriptions_.find(name);
    return found != descriptions_.end() ? found->second : nullptr;
}
