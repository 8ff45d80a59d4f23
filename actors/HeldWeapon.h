#pragma once
// The weapon in a character's hands: a small state machine (lifting, lowering, ready, firing,
// reloading, changing mode, lowered) driven by the player's weapon keys and by its own
// animation-end events. It fires the launches of the current mode as laser bolts, plays its
// animation sounds and switches the HUD overlay for the player, and draws the first-person
// model.
//
// Threads: the state machine, its events and its drawing run on the game thread. The weapon keys
// arrive on the main thread; they go through PostWeaponInput, which posts them as real-time
// events that act on the player's first-person weapon on the game thread.
#include <cstdint>

#include "stream/Event.h"

class ActorContext;
struct AnimRecord;
class LightList;
class Renderer;
class Sound;
class WeaponDesc;
class WorldObject;

class HeldWeapon {
public:
    enum State : int32_t {
        kLifting = 1,
        kLowering = 2,
        kReady = 3,
        kFiring = 4,
        kReloading = 5,
        kChangingMode = 6,
        kLowered = 7,
    };

    // Ready in mode 1 at game time `time`; the owner is the character holding the weapon.
    HeldWeapon(WeaponDesc* description, WorldObject* owner, int32_t time);
    ~HeldWeapon();
    HeldWeapon(const HeldWeapon&) = delete;
    HeldWeapon& operator=(const HeldWeapon&) = delete;

    // Input entry points, each at the current game time (game thread).
    void PullTrigger(int32_t t);
    void ReleaseTrigger(int32_t t);
    void Lift(int32_t t);
    void Lower(int32_t t);
    void ModeUp(int32_t t);
    void ModeDown(int32_t t);
    void Reload(int32_t t);

    // Enters `state`; without an animation for it the weapon passes on to `followUp` at once.
    void ChangeState(int32_t t, int32_t state, int32_t followUp);
    // The animation of the current code ended at t (ignored when a later change superseded it).
    void OnAnimEnd(int32_t t);
    // Fires launch `number` (1-based) of the description as a laser bolt at game time t.
    void Launch(int32_t t, int32_t number);

    // Draws the weapon model of the current animation over the scene, from the model room's own
    // camera and the description's view.
    void Draw(Renderer& renderer, LightList* lights);

    int32_t GetMode() const { return mode_; }
    int32_t GetNextMode() const { return nextMode_; }
    int32_t GetState() const { return state_; }
    int32_t GetAnimCode() const { return animCode_; }
    int32_t GetAnimChangeTime() const { return animChangeTime_; }
    bool IsTriggerHeld() const { return triggerHeld_; }
    WeaponDesc* GetDescription() const { return description_; }
    WorldObject* GetOwner() const { return owner_; }
    ActorContext* GetGame() const { return game_; }
    Sound* GetCurrentSound() const { return currentSound_; }

    // Serial of a weapon made without a game (no description): it posts no events.
    static constexpr uint32_t kNoSerial = 0;
    // Every weapon of a game has a serial of its own, never reused; the weapon's events hold it
    // and find the weapon in the game's object registry only while it lives.
    uint32_t GetSerial() const { return serial_; }

private:
    void UpdateAnimCode(int32_t t);
    const AnimRecord* CurrentAnim() const;
    void UpdateSound();
    void UpdateHud();
    bool OwnerIsPlayer() const;
    // The owner is a character who is dying or dead: he fires nothing.
    bool OwnerIsDown() const;
    void PostAnimEnd(int32_t dueTime);

    int32_t mode_ = 1;
    int32_t nextMode_ = 1;
    int32_t state_ = kReady;
    int32_t animCode_ = 0;
    int32_t animChangeTime_ = 0;
    WeaponDesc* description_;
    bool triggerHeld_ = false;
    Sound* currentSound_ = nullptr;
    ActorContext* game_ = nullptr;
    // Never outlived: a character owns its weapon, and the game drops the first-person weapon
    // as the player's object goes.
    WorldObject* owner_;
    uint32_t serial_;
};

// Ends the weapon's current animation at its due time.
class WeaponAnimEvent : public Event {
public:
    explicit WeaponAnimEvent(uint32_t weaponSerial) : weaponSerial_(weaponSerial) {}
    void Execute() override;
    uint32_t GetWeaponSerial() const { return weaponSerial_; }

private:
    uint32_t weaponSerial_;
};

// Fires one launch of the weapon at its due time.
class LaunchEvent : public Event {
public:
    LaunchEvent(uint32_t weaponSerial, int32_t launch)
        : weaponSerial_(weaponSerial), launch_(launch) {}
    void Execute() override;
    uint32_t GetWeaponSerial() const { return weaponSerial_; }
    int32_t GetLaunch() const { return launch_; }

private:
    uint32_t weaponSerial_;
    int32_t launch_;
};

// The weapon keys.
enum class WeaponInput : int32_t {
    kPullTrigger,
    kReleaseTrigger,
    kLift,
    kLower,
    kModeUp,
    kModeDown,
    kReload,
};

// Any thread: posts the key on the real-time queue; on the game thread it acts on the game's
// first-person weapon (nothing when there is none then) at the frame's game time.
void PostWeaponInput(ActorContext& game, WeaponInput input);

// Applies a weapon key to the weapon at game time t (game thread).
void ApplyWeaponInput(HeldWeapon& weapon, WeaponInput input, int32_t t);
