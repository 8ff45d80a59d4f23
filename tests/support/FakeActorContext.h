#pragma once
// A game for world objects and their descriptions without the frame above them: the registry
// and its lock, the two queues and the clocks, preferences the test sets, the player's view and
// an asset library of descriptions, rooms and textures that the test hands in. No level,
// renderer, sound, AI or HUD: what needs them gets none, as in a game without them.
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "actors/ActorContext.h"
#include "actors/AssetLibrary.h"
#include "actors/ObjDesc.h"
#include "actors/ObjectRegistry.h"
#include "actors/PlayerView.h"
#include "core/CAIMessage.h"
#include "render/Preferences.h"
#include "render/Texture.h"
#include "stream/EventQueue.h"
#include "stream/FrameClock.h"
#include "world/ZelRoom.h"

namespace testsupport {

// The assets a test hands in by name; a name it did not hand in finds nothing.
class FakeAssets : public AssetLibrary {
public:
    void AddDescription(const std::string& name, std::unique_ptr<ObjDesc> desc) {
        descriptions_[name] = std::move(desc);
    }
    void AddRoomFile(const std::string& fileName, std::unique_ptr<ZelRoom> room) {
        rooms_[fileName] = std::move(room);
    }

    ObjDesc* GetDescription(const std::string& name) override { return FindDescription(name); }
    ObjDesc* FindDescription(const std::string& name) override {
        auto found = descriptions_.find(name);
        return found != descriptions_.end() ? found->second.get() : nullptr;
    }
    ZelRoom* LoadRoomFile(const std::string& fileName) override {
        auto found = rooms_.find(fileName);
        return found != rooms_.end() ? found->second.get() : nullptr;
    }
    int RegisterTexture(Texture* texture) override {
        textures_.emplace_back(texture);
        return static_cast<int>(textures_.size());
    }

private:
    // Descriptions go before the rooms they may use, rooms before their textures.
    std::vector<std::unique_ptr<Texture>> textures_;
    std::map<std::string, std::unique_ptr<ZelRoom>> rooms_;
    std::map<std::string, std::unique_ptr<ObjDesc>> descriptions_;
};

class FakeActorContext : public ActorContext {
public:
    FakeActorContext() {
        realTimeQueue_.SetOwner(this);
        gameTimeQueue_.SetOwner(this);
        objects_.SetPlayerGoneHook([this] { view_.ForgetPlayer(); });
    }
    ~FakeActorContext() override {
        objects_.ClearObjects();
        realTimeQueue_.Clear();
        gameTimeQueue_.Clear();
    }

    // The preferences, for the test to set.
    Preferences& Prefs() { return prefs_; }
    const Preferences& Prefs() const override { return prefs_; }
    EventQueue& RealTimeQueue() override { return realTimeQueue_; }
    EventQueue& GameTimeQueue() override { return gameTimeQueue_; }
    FrameClock& Clock() override { return clock_; }
    ObjectRegistry& Objects() override { return objects_; }
    const ObjectRegistry& Objects() const override { return objects_; }
    std::recursive_mutex& Lock() override { return lock_; }
    std::recursive_mutex& NavLock() override { return navLock_; }
    Level* GetLevel() const override { return nullptr; }
    FakeAssets& Assets() override { return assets_; }
    bool FindRosterEntry(const std::string&, CharacterState&) override { return false; }
    Renderer* GetRenderer() const override { return nullptr; }
    SoundManager* GetSoundManager() const override { return nullptr; }
    // Messages for the AI are kept, in the order sent.
    void SendToAI(std::unique_ptr<CAIMessage> message) override {
        sentToAI.push_back(std::move(message));
    }
    Hud* GetHud() const override { return nullptr; }
    void ShowMessage(const std::string&, const Vertex4&, int) override {}
    PlayerView& View() override { return view_; }

    std::vector<std::unique_ptr<CAIMessage>> sentToAI;

private:
    std::recursive_mutex lock_;
    EventQueue realTimeQueue_;
    EventQueue gameTimeQueue_;
    Preferences prefs_;
    FrameClock clock_;
    PlayerView view_;
    std::recursive_mutex navLock_;
    FakeAssets assets_;
    ObjectRegistry objects_{lock_};
};

}  // namespace testsupport
