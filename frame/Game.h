#pragma once
// The one game object of a run: a coordinator of the parts it owns and wires together. It
// reads the preferences, loads the AI library, owns the event queues, the HUD and the object
// registry; its parts are the run with its threads, window and input table (GameThreads), the
// clocks (FrameClock), the player's view and camera (GameView), the level (LevelLoader), the
// asset cache of room files, descriptions and textures (AssetCache), the sound services
// (SoundServices), the visibility pass (Visibility) and the recorder (EventRecorder). Everything
// below the frame reaches it only through the interfaces it implements: RenderHost, ActorContext
// and LinkContext.
//
// Threads: the main thread constructs and destroys it and runs GameThreads::Run (window
// events); the game thread runs GameThreads::ThreadMain (GL, world, events, drawing); the
// level-load thread runs LevelLoader::LoadLevel. The registries and caches are guarded by the
// recursive Game lock.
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
#include "frame/EventRecorder.h"
#include "frame/GameStats.h"
#include "frame/GameThreads.h"
#include "frame/GameView.h"
#include "frame/GameWindow.h"
#include "frame/LevelLoader.h"
#include "frame/ScreenshotNames.h"
#include "frame/SoundServices.h"
#include "frame/Visibility.h"
#include "link/LinkContext.h"
#include "render/Preferences.h"
#include "render/RenderHost.h"
#include "stream/EventQueue.h"
#include "stream/FrameClock.h"

class AIHost;
class CAIMessage;
class Character;
class EventList;
class Hud;
class Level;
class ObjDesc;
class Renderer;
class Room;
class SoundManager;
class SpeechRecognizer;
class TextToSpeech;
class Texture;
class Vertex4;
class WorldObject;
class ZelRoom;

class Game : public RenderHost, public LinkContext {
public:
    // Reads "Preferences.ini" from the working directory and loads the AI library it names.
    Game();
    // Joins the game thread and the level-load thread before anything is freed; the registered
    // textures go after the level and the cached rooms that point at them.
    ~Game() override;
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    // --- Parts of the game -------------------------------------------------------------------

    // The run, its threads, the window and the input table.
    GameThreads& Threads() { return threads_; }
    const GameThreads& Threads() const { return threads_; }
    // The level: its file name, load, state, roster and end.
    LevelLoader& Loader() { return loader_; }
    const LevelLoader& Loader() const { return loader_; }
    // The sound manager, text-to-speech and the speech recogniser.
    SoundServices& Sounds() { return sounds_; }
    // The visibility pass.
    Visibility& Sight() { return visibility_; }
    // The frame time and the window's game clock.
    FrameClock& Clock() override { return clock_; }
    // The player's view location, first-person weapon and view camera.
    GameView& View() override { return view_; }
    // The recording of executed game-time events.
    EventRecorder& Recorder() { return recorder_; }
    // The descriptions, room files and textures of the run.
    AssetCache& Assets() override { return assets_; }
    // The statistics of the run, shown when it ends.
    GameStats& Stats() { return stats_; }
    // The names of the run's screenshots.
    ScreenshotNames& Screenshots() { return screenshots_; }

    Preferences& Prefs() { return prefs_; }
    const Preferences& Prefs() const override { return prefs_; }
    EventQueue& RealTimeQueue() override { return realTimeQueue_; }
    EventQueue& GameTimeQueue() override { return gameTimeQueue_; }
    // The HUD, while the game thread runs (HudMaker); null before and after.
    Hud* GetHud() const override { return hud_.load(); }
    AIHost* GetAIHost() const override { return aiHost_.get(); }
    SoundManager* GetSoundManager() const override { return sounds_.GetSoundManager(); }
    TextToSpeech* GetTextToSpeech() const override { return sounds_.GetTextToSpeech(); }
    // The game thread's renderer; null before the window makes it.
    Renderer* GetRenderer() const override;
    Level* GetLevel() const override { return loader_.GetLevel(); }

    // --- Threads -----------------------------------------------------------------------------

    // True on the game thread, which owns the renderer.
    bool OnGameThread() const override { return threads_.OnGameThread(); }
    // Quit flag 2 with the text of the fatal error (GameThreads keeps it).
    void SetFatalError(const std::string& text) override { threads_.SetFatalError(text); }

    // --- The player --------------------------------------------------------------------------

    // The player's object (the registry's, Objects) is the viewpoint: the world does not draw
    // it. Its view location and first-person weapon (View) are forgotten when it is removed.
    bool IsViewpoint(const BlockObject& object) const override;
    bool FindRosterEntry(const std::string& name, CharacterState& state) override {
        return loader_.FindRosterEntry(name, state);
    }

    // --- HUD and AI --------------------------------------------------------------------------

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
    int RegisterTexture(Texture* texture) override { return assets_.RegisterTexture(texture); }
    LoadCounts& Counts() override { return stats_.Loaded(); }

private:
    friend class GameThreads;
    // Ends the AI link once, as the end of a run does: releases the library's waits for node
    // deletions that will never run now, sends the time toggle and the mission end, then closes
    // the library.
    void EndAILink();

    // The Game lock; the object registry holds it too, so it comes first.
    std::recursive_mutex lock_;
    EventQueue realTimeQueue_;
    EventQueue gameTimeQueue_;
    Preferences prefs_;
    ObjectRegistry objects_{lock_};

    FrameClock clock_;
    GameView view_{*this};
    EventRecorder recorder_;
    // The window and the input table; the Game's end joins its threads before it frees anything.
    GameThreads threads_{*this};
    std::atomic<Hud*> hud_{nullptr};
    std::unique_ptr<AIHost> aiHost_;
    SoundServices sounds_{*this};  // after the window, which it unregisters from

    std::recursive_mutex navLock_;
    GameStats stats_;
    AssetCache assets_{*this, lock_, stats_.Loaded()};
    Visibility visibility_{*this};
    ScreenshotNames screenshots_;

    LevelLoader loader_{*this};
    std::atomic<bool> endMessagesSent_{false};
};

// The Game that runs an event of the frame: every owner of a run's events is its Game.
inline Game* GameOf(const Event& event) {
    return static_cast<Game*>(ContextOf(event));
}
