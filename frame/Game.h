#pragma once
// The one game object of a run: it reads the preferences, loads the AI library, owns the event
// queues, the window, the HUD, the level, the camera, the AI link and the services, and keeps
// the registries of world objects and characters; its asset cache keeps the room files,
// descriptions and textures.
//
// Threads: the main thread constructs and destroys it and runs GameThreads::Run (window events);
// the game thread runs GameThreads::ThreadMain (GL, world, events, drawing); the level-load
// thread runs Game::LoadLevel. The registries and caches are guarded by the recursive Game lock.
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "actors/ObjectRegistry.h"
#include "actors/Roster.h"
#include "frame/AssetCache.h"
#include "frame/GameStats.h"
#include "frame/GameThreads.h"
#include "frame/GameWindow.h"
#include "frame/ScreenshotNames.h"
#include "frame/Visibility.h"
#include "link/LinkContext.h"
#include "render/Preferences.h"
#include "render/RenderHost.h"
#include "stream/EventQueue.h"

class AIHost;
class CAIMessage;
class Character;
class EventList;
class HeldWeapon;
class Hud;
class KeyTable;
class Level;
class Location4D;
class ObjDesc;
class Renderer;
class Room;
class SoundManager;
class SpeechRecognizer;
class TextToSpeech;
class Texture;
class Vertex4;
class ViewCamera;
class WorldObject;
class ZelRoom;

// The level state.
enum LevelState : int32_t {
    kLevelIdle = 1,  // idle, or the last load failed
    kLevelLoading = 2,
    kLevelLoaded = 3,
};

class Game : public RenderHost, public LinkContext {
public:
    // Reads "Preferences.ini" from the working directory and loads the AI library it names.
    Game();
    // Joins the game thread and the level-load thread before anything is freed; the registered
    // textures go after the level and the cached rooms that point at them.
    ~Game() override;
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    // --- The run and its threads (GameThreads owns them) -------------------------------------

    GameThreads& Threads() { return threads_; }
    const GameThreads& Threads() const { return threads_; }
    // Sound upkeep of one frame: the CD track's restart and the synthesiser's audio.
    void UpdateSounds();
    // The sound listener follows the view location: its position, and as the right ear the
    // negated first column of its orientation.
    void UpdateListener(int32_t time);
    // Quit flag 2 with the text of the fatal error (GameThreads keeps it).
    void SetFatalError(const std::string& text) override { threads_.SetFatalError(text); }

    // --- Level start (level-load thread, or inline on the game thread) -----------------------

    // Loads the level named by the level file name; 1 loaded, 0 failed.
    int LoadLevel();
    // Replaces the view camera and gives the window its input table.
    void SetupCamera();
    // Frees the current level; none afterwards.
    void FreeLevel();
    // Makes the player's character at the room's camera from the default roster entry and
    // posts its addition to the room at the current game time.
    void CreateDefaultPlayer(Room& room);
    // The visibility pass (Visibility owns it).
    void VisibilityPass(int32_t time) { visibility_.VisibilityPass(time); }
    void CheckVisibility(Character& observer, WorldObject& target, int32_t time) {
        visibility_.CheckVisibility(observer, target, time);
    }

    // --- Preferences -------------------------------------------------------------------------

    Preferences& Prefs() { return prefs_; }
    const Preferences& Prefs() const override { return prefs_; }

    // --- Parts of the game -------------------------------------------------------------------

    EventQueue& RealTimeQueue() override { return realTimeQueue_; }
    EventQueue& GameTimeQueue() override { return gameTimeQueue_; }
    GameWindow* GetWindow() const { return window_.get(); }
    // The HUD, while the game thread runs (HudMaker); null before and after.
    Hud* GetHud() const override { return hud_.load(); }
    AIHost* GetAIHost() const override { return aiHost_.get(); }
    KeyTable* GetKeyTable() const { return keyTable_.get(); }
    SoundManager* GetSoundManager() const override { return soundManager_; }
    TextToSpeech* GetTextToSpeech() const override { return textToSpeech_; }
    SpeechRecognizer* GetSpeechRecognizer() const { return speechRecognizer_; }

    // The game-clock time read at the start of the current frame.
    int32_t GetFrameTime() const override { return frameTime_; }
    void SetFrameTime(int32_t time) { frameTime_ = time; }
    // The window's game clock now, or at a real time; the frame time without a window.
    int32_t GameTimeNow() override;
    int32_t GameTimeAt(uint32_t realTime) override;
    int32_t WindowGameTime() override;

    const std::string& GetLevelFileName() const { return levelFileName_; }
    void SetLevelFileName(const std::string& name) { levelFileName_ = name; }
    LevelState GetLevelState() const { return static_cast<LevelState>(levelState_.load()); }
    void SetLevelState(LevelState state) { levelState_ = state; }
    Level* GetLevel() const override { return level_; }
    ViewCamera* GetCamera() const { return camera_; }

    // The player's location (object id -1 in events) and first-person weapon; the player's
    // object is the registry's (Objects). All three are forgotten when the player's object is
    // removed.
    // The player's object is the viewpoint: the world does not draw it.
    bool IsViewpoint(const BlockObject& object) const override;
    Location4D* GetViewLocation() const override { return viewLocation_; }
    void SetViewLocation(Location4D* location) override { viewLocation_ = location; }
    HeldWeapon* GetFirstPersonWeapon() const override { return firstPersonWeapon_.get(); }
    // Replaces the first-person weapon, which the Game owns; the old one is deleted.
    void SetFirstPersonWeapon(std::unique_ptr<HeldWeapon> weapon) override;

    // True on the game thread, which owns the renderer.
    bool OnGameThread() const override { return threads_.OnGameThread(); }

    // --- Recorder ----------------------------------------------------------------------------

    // Hands an executed game-time event to the running recording, or frees it.
    void RecordEvent(class Event* event);
    EventList* GetRecorder() const { return recorder_.get(); }
    void SetRecorder(std::unique_ptr<EventList> recorder);
    std::unique_ptr<EventList> TakeRecorder();

    // The statistics of the run, shown when it ends.
    GameStats& Stats() { return stats_; }
    // The names of the run's screenshots.
    ScreenshotNames& Screenshots() { return screenshots_; }

    // --- HUD ---------------------------------------------------------------------------------

    // Puts a text on the HUD message lines; colour (0,0,0,-1) is the line's own colour and a
    // negative duration the MessageTime preference. Does nothing without a display manager.
    void ShowMessage(const std::string& text, const Vertex4& colour, int durationMs) override;
    // Hands the message to the AI host; dropped without one.
    void SendToAI(std::unique_ptr<CAIMessage> message) override;

    // --- Registries (under the Game lock) ----------------------------------------------------

    std::recursive_mutex& Lock() override { return lock_; }
    // Guards the rooms' nav nets against the AI thread; taken outside the Game lock.
    std::recursive_mutex& NavLock() override { return navLock_; }
    // The world objects by id, the troops, the targets, the weapons and the player. Clearing
    // it (end of the run) also forgets the player's view location and first-person weapon.
    ObjectRegistry& Objects() override { return objects_; }
    const ObjectRegistry& Objects() const override { return objects_; }

    // --- Assets (the asset cache owns them) -------------------------------------------------

    AssetCache& Assets() { return assets_; }
    int RegisterTexture(Texture* texture) override { return assets_.RegisterTexture(texture); }
    LoadCounts& Counts() override { return stats_.Loaded(); }
    ObjDesc* GetDescription(const std::string& name) override {
        return assets_.GetDescription(name);
    }
    bool FindRosterEntry(const std::string& name, CharacterState& state) override;
    ObjDesc* FindDescription(const std::string& name) override {
        return assets_.FindDescription(name);
    }
    ZelRoom* LoadRoomFile(const std::string& fileName) override {
        return assets_.LoadRoomFile(fileName);
    }
    Renderer* GetRenderer() const override;

private:
    friend class GameThreads;
    // Drops the view location and the first-person weapon as the player's object goes.
    void ForgetPlayer();
    // The sound manager and text-to-speech from the preferences; a device or engine that
    // cannot be had leaves the game without them.
    void StartSoundServices();
    // The speech recogniser when the SpeechGrammar preference names a grammar.
    void StartSpeechRecognizer();
    void StopSoundServices();
    // Ends the AI link once, as the end of a run does: releases the library's waits for node
    // deletions that will never run now, sends the time toggle and the mission end, then closes
    // the library.
    void EndAILink();

    // The Game lock; the object registry holds it too, so it comes first.
    std::recursive_mutex lock_;
    Roster roster_;  // read once per level load; under lock_
    EventQueue realTimeQueue_;
    EventQueue gameTimeQueue_;
    Preferences prefs_;
    ObjectRegistry objects_{lock_};

    Location4D* viewLocation_ = nullptr;
    std::unique_ptr<HeldWeapon> firstPersonWeapon_;
    std::unique_ptr<EventList> recorder_;
    std::unique_ptr<KeyTable> keyTable_;
    std::unique_ptr<GameWindow> window_;
    std::atomic<Hud*> hud_{nullptr};
    Level* level_ = nullptr;
    ViewCamera* camera_ = nullptr;
    std::unique_ptr<AIHost> aiHost_;
    SpeechRecognizer* speechRecognizer_ = nullptr;
    SoundManager* soundManager_ = nullptr;
    TextToSpeech* textToSpeech_ = nullptr;

    std::recursive_mutex navLock_;
    AssetCache assets_{*this, lock_};
    Visibility visibility_{*this};
    GameStats stats_;
    ScreenshotNames screenshots_;

    std::string levelFileName_;
    std::atomic<int32_t> levelState_{kLevelIdle};
    std::atomic<int32_t> frameTime_{0};
    std::atomic<bool> endMessagesSent_{false};

    // The Game's end joins these threads before it frees anything.
    GameThreads threads_{*this};
};

// The Game that runs an event of the frame: every owner of a run's events is its Game.
inline Game* GameOf(const Event& event) {
    return static_cast<Game*>(ContextOf(event));
}
