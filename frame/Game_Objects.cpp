// The registries of world objects: every registered object by id, the troops in registration
// order (the view-cycling key walks them) and the objects the mission names by target id.
// Every change and lookup holds the Game lock.
#include <algorithm>
#include <atomic>

#include "actors/Character.h"
#include "actors/HeldWeapon.h"
#include "actors/WorldObject.h"
#include "frame/Game.h"
#include "level/Level.h"
#include "level/Room.h"

namespace {

// Ids are process-wide and never reused.
std::atomic<int32_t> nextObjectId{1};

}  // namespace

// Takes no id: another AddObject may use this number before the caller does.
int32_t Game::PeekNextObjectId() {
    return nextObjectId.load();
}

// From here on the Game owns the object and deletes it in RemoveObject or ClearObjects.
int32_t Game::AddObject(Room* room, WorldObject* object) {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    const int32_t id = nextObjectId++;
    objects_[id] = object;
    if (object->GetType() == Character::kType)
        troops_.push_back(object);
    if (object->GetTargetId() != 0)
        targetedObjects_.push_back(object);
    // Set before the room receives the object, so that the room never lists one without its id.
    object->SetId(id);
    if (room != nullptr)
        room->AddObject(object);
    return id;
}

void Game::TakeOutOfRoom(WorldObject* object) {
    if (level_ == nullptr)
        return;
    Room* room = level_->GetRoom(object->GetLocation().GetRoomID());
    if (room != nullptr && room->ContainsObject(object)) {
        room->RemoveObject(object);
        return;
    }
    // The location names another room than the one that lists the object: a room must never
    // keep a deleted object, so look through them all.
    for (int index = 1; index <= level_->GetRoomCount(); ++index) {
        // Rooms are numbered from 1 up to and including the count, and empty slots are skipped.
        if (Room* other = level_->GetRoom(index))
            other->RemoveObject(object);
    }
}

void Game::ForgetPlayer(const WorldObject* object) {
    if (object != player_)
        return;
    // The first-person weapon is held by the player's object.
    SetFirstPersonWeapon(nullptr);
    // Both pointers are cleared before the caller deletes the object, or the view would keep
    // following freed memory.
    player_ = nullptr;
    viewLocation_ = nullptr;
}

bool Game::RemoveObject(int32_t id) {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    auto found = objects_.find(id);
    if (found == objects_.end())
        return false;
    WorldObject* object = found->second;
    // Has to run while the object is alive, since its location tells which room to search first.
    TakeOutOfRoom(object);
    objects_.erase(found);
    if (object->GetTargetId() != 0) {
        auto targeted = std::find(targetedObjects_.begin(), targetedObjects_.end(), object);
        if (targeted != targetedObjects_.end())
            targetedObjects_.erase(targeted);
    }
    troops_.erase(std::remove(troops_.begin(), troops_.end(), object), troops_.end());
    ForgetPlayer(object);
    delete object;
    return true;
}

bool Game::RemoveObjectByPointer(WorldObject* object) {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    // The pool word is checked before the id is used, so an object no longer marked in use is
    // refused.
    if (object == nullptr || object->GetPoolWord() != WorldObject::kInUseWord)
        return false;
    auto found = objects_.find(object->GetId());
    // The id must lead back to this very pointer; otherwise another object registered under the
    // same id would be deleted.
    if (found == objects_.end() || found->second != object)
        return false;
    return RemoveObject(found->first);
}

void Game::ClearObjects() {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    SetFirstPersonWeapon(nullptr);
    player_ = nullptr;
    viewLocation_ = nullptr;
    for (auto& [id, object] : objects_) {
        TakeOutOfRoom(object);
        delete object;
    }
    objects_.clear();
    troops_.clear();
    targetedObjects_.clear();
    // The cycling starts over, but nextObjectId does not: objects of the next level get fresh ids.
    cycledTroop_ = 0;
}

// The pointer is good only while the object stays registered. A caller that goes on using it
// should hold the Game lock across the call, which the recursive mutex permits.
WorldObject* Game::FindObject(int32_t id) {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    auto found = objects_.find(id);
    return found != objects_.end() ? found->second : nullptr;
}

Character* Game::FindTeammate(int32_t team, int32_t side, int32_t n) {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    if (troops_.empty())
        return nullptr;
    // Zero or less gives the first registered troop, whatever its team, even if it is the player.
    if (n <= 0)
        return static_cast<Character*>(troops_.front());
    int32_t count = 0;
    for (WorldObject* troop : troops_) {
        if (troop == player_)
            continue;
        auto* character = static_cast<Character*>(troop);
        const CharacterState& state = character->GetState();
        // Team -1 matches everyone and ignores the side. With troops player, A, B and n = 2 the
        // player is not counted, so B is returned.
        if (team == -1 || (state.GetTeam() == team && state.GetSquad() == side)) {
            if (++count == n)
                return character;
        }
    }
    return nullptr;
}

void Game::NextTroop() {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    ++cycledTroop_;
    // With three troops the index runs 0, 1, 2 and back to 0.
    if (troops_.empty() || cycledTroop_ >= static_cast<int32_t>(troops_.size()))
        cycledTroop_ = 0;
}

WorldObject* Game::GetCycledTroop() {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    // RemoveObject leaves the index alone, so it can point past the end: index 2 of three troops
    // gives null once one is removed, until NextTroop wraps it to 0.
    if (cycledTroop_ < 0 || cycledTroop_ >= static_cast<int32_t>(troops_.size()))
        return nullptr;
    return troops_[static_cast<std::size_t>(cycledTroop_)];
}

std::size_t Game::GetObjectCount() {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    return objects_.size();
}

std::vector<WorldObject*> Game::GetTroops() {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    // A copy, so callers can walk it without the lock; the objects themselves are still the
    // Game's.
    return troops_;
}

std::vector<WorldObject*> Game::GetTargetedObjects() {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    return {targetedObjects_.begin(), targetedObjects_.end()};
}

void Game::SetFirstPersonWeapon(HeldWeapon* weapon) {
    // Setting the weapon already held must do nothing, or the delete below would free the one
    // being kept. No lock is taken here; RemoveObject and ClearObjects call this with it held.
    if (weapon == firstPersonWeapon_)
        return;
    delete firstPersonWeapon_;
    firstPersonWeapon_ = weapon;
}
