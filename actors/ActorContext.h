#pragma once
// What world objects, their descriptions and their events need of the game that runs them: the
// object registry and its lock, the queues and clocks (EventContext), the level, the asset library
// (descriptions, room files, textures), the renderer, the AI link, the HUD, and the player's
// view. The Game implements it; every event posted on the game's queues carries it as its owner.
//
// Threads: as the Game's; the registry and the caches are guarded by Lock().
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "actors/AssetLibrary.h"
#include "actors/ObjectRegistry.h"
#include "actors/PlayerView.h"
#include "level/DoorMaker.h"
#include "render/Preferences.h"
#include "stream/Event.h"
#include "stream/EventContext.h"
#include "stream/EventQueue.h"

class CAIMessage;
class CharacterState;
class Hud;
class Level;
class Renderer;
class SoundManager;
class Vertex4;

class ActorContext : public EventContext, public DoorMaker {
public:
    virtual const Preferences& Prefs() const = 0;

    // The world objects by id, the troops, the targets, the weapons and the player.
    virtual ObjectRegistry& Objects() = 0;
    virtual const ObjectRegistry& Objects() const = 0;
    // The Game lock over the registry and the caches.
    virtual std::recursive_mutex& Lock() = 0;
    // Guards the rooms' nav nets against the AI thread; taken outside the Game lock.
    virtual std::recursive_mutex& NavLock() = 0;
    // The current level; null while none is loaded.
    virtual Level* GetLevel() const = 0;

    // The descriptions, room files and textures of the run.
    virtual AssetLibrary& Assets() = 0;
    // Fills the state from the roster read at the current level's load; false, with the state
    // untouched, when the roster has no entry of that name.
    virtual bool FindRosterEntry(const std::string& name, CharacterState& state) = 0;
    // The game thread's renderer; null before the window makes it.
    virtual Renderer* GetRenderer() const = 0;
    // Without a sound manager every sound stays silent.
    virtual SoundManager* GetSoundManager() const = 0;

    // Hands a message to the AI library; dropped without one.
    virtual void SendToAI(std::unique_ptr<CAIMessage> message) = 0;
    // The HUD while the game thread runs; null before and after.
    virtual Hud* GetHud() const = 0;
    // Puts a text on the HUD message lines; colour (0,0,0,-1) is the line's own colour and a
    // negative duration the MessageTime preference.
    virtual void ShowMessage(const std::string& text, const Vertex4& colour, int durationMs) = 0;

    // The player's view location and first-person weapon; forgotten with the player.
    virtual PlayerView& View() = 0;

    // A door of the door description; null for a description of another kind.
    std::unique_ptr<PortalDoor> MakeDoor(const std::string& descriptionName, int flag) override;
};

// The context an event runs in: every owner of a game's events is its ActorContext.
inline ActorContext* ContextOf(const Event& event) {
    return static_cast<ActorContext*>(event.GetOwner());
}
