#pragma once
// The world objects of a run by id, and the held weapons by serial.
//
// The registry owns every registered object. Ids are never reused, so an id is a handle that
// cannot dangle: whatever outlives an object (an event, a weapon's owner, the AI library) keeps
// its id and asks FindObject, which gives null once the object is gone. Id 1 is kept for the
// first character the AI library asks for (the mission creates one of the player's own men
// first, and the AI's voice orders name them by id 1); every other object counts up from 2, so
// neither an object of the level file nor the order of creations due at the same millisecond
// takes id 1 from him.
// Weapons belong to their characters; they are listed here by a serial that is never reused
// either, so that a weapon's timed events find it only while it lives.
//
// Besides the objects by id the registry keeps the troops in registration order (the
// view-cycling key walks them), the objects the mission names by target id, and the player's
// object. Every change and lookup of the objects holds the Game lock that the owner lends; the
// weapons have a lock of their own, as they are made on the level-load thread too.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

class Character;
class HeldWeapon;
class Level;
class Room;
class WorldObject;

class ObjectRegistry {
public:
    // Called when the player's object is about to go, before it is deleted.
    using PlayerGoneHook = std::function<void()>;

    explicit ObjectRegistry(std::recursive_mutex& lock);
    // Deletes every object still registered, without touching the rooms (the owner clears the
    // objects before it frees the level).
    ~ObjectRegistry();
    ObjectRegistry(const ObjectRegistry&) = delete;
    ObjectRegistry& operator=(const ObjectRegistry&) = delete;

    // The level whose rooms list the objects; an object leaves its room when it is removed.
    void SetLevel(Level* level) { level_ = level; }
    void SetPlayerGoneHook(PlayerGoneHook hook) { playerGone_ = std::move(hook); }

    // --- Objects (under the Game lock) -------------------------------------------------------

    // Registers the object under the next id (or under kFirstCreatedId when `firstCreated`),
    // lists it as a troop (type 31) and as targeted (target id not 0), sets its id and puts it
    // in the room (when given). Returns the id.
    int32_t AddObject(Room* room, std::unique_ptr<WorldObject> object, bool firstCreated = false);
    // True for the first call only: the caller's object is to be registered under
    // kFirstCreatedId (once in the registry's life, so that the id is never given twice). Any
    // thread.
    bool ClaimFirstCreatedId();
    // Takes the object out of its room and the lists and deletes it; false when no object has
    // the id (never registered, or removed already).
    bool RemoveObject(int32_t id);
    // The registered object of the id, or null.
    WorldObject* FindObject(int32_t id) const;
    // Walks the troops in order, counting those other than the player of the team (every one
    // for team -1) and squad; the one at which the count reaches n, or null. For n <= 0 the
    // first troop, whatever it is.
    Character* FindTeammate(int32_t team, int32_t side, int32_t n) const;
    // Advances the cycled troop index; back to 0 past the end.
    void NextTroop();
    int32_t GetCycledTroopIndex() const { return cycledTroop_; }
    // The troop at the cycled index, or null.
    WorldObject* GetCycledTroop() const;
    std::size_t GetObjectCount() const;
    // Copies of the troop list and of the targeted objects.
    std::vector<WorldObject*> GetTroops() const;
    std::vector<WorldObject*> GetTargetedObjects() const;
    // The id of the first character the AI library asks for.
    static constexpr int32_t kFirstCreatedId = 1;

    // The id the next registered object gets (unless it is the first created character).
    int32_t PeekNextObjectId() const { return nextObjectId_; }
    // Deletes every registered object and forgets the player (end of the run); the player-gone
    // hook runs first.
    void ClearObjects();

    // The player's object (object id -1 in events); forgotten when it is removed.
    WorldObject* GetPlayer() const { return player_; }
    void SetPlayer(WorldObject* player) { player_ = player; }

    // --- Weapons (own lock) ------------------------------------------------------------------

    // Lists a weapon that was just made; its serial.
    uint32_t AddWeapon(HeldWeapon& weapon);
    void RemoveWeapon(uint32_t serial);
    // The live weapon of the serial, or null.
    HeldWeapon* FindWeapon(uint32_t serial) const;

private:
    // Takes the object out of the level's room that lists it.
    void TakeOutOfRoom(WorldObject& object) const;
    // Forgets the player (and tells the owner) when the object is the player's.
    void ForgetPlayer(const WorldObject& object);

    std::recursive_mutex& lock_;
    Level* level_ = nullptr;
    PlayerGoneHook playerGone_;

    std::unordered_map<int32_t, std::unique_ptr<WorldObject>> objects_;
    std::vector<WorldObject*> troops_;
    std::vector<WorldObject*> targetedObjects_;
    WorldObject* player_ = nullptr;
    int32_t nextObjectId_ = kFirstCreatedId + 1;
    bool firstCreatedClaimed_ = false;
    int32_t cycledTroop_ = 0;

    mutable std::mutex weaponLock_;
    std::unordered_map<uint32_t, HeldWeapon*> weapons_;
    uint32_t nextWeaponSerial_ = 1;
};
