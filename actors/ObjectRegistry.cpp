/*
 * Keeps the world objects under ids and owns them, with side lists of plain pointers for troops,
 * targeted objects and the player. AddObject fills the map and the lists together and RemoveObject
 * empties them together, so no listed pointer outlasts its object. Object functions here take the
 * borrowed recursive lock, which a thread already holding it may take again. Weapons are only
 * listed, not owned, under a separate mutex.
 */
#include "actors/ObjectRegistry.h"

#include <algorithm>

#include "actors/Character.h"
#include "actors/WorldObject.h"
#include "level/Level.h"
#include "level/Room.h"

// The lock is kept by reference and must outlive the registry.
ObjectRegistry::ObjectRegistry(std::recursive_mutex& lock) : lock_(lock) {}

// Members are destroyed in reverse order of declaration, so without this clear the weapon map and
// its mutex would go before the objects.
ObjectRegistry::~ObjectRegistry() {
    // The objects go before the weapon list that their weapons leave.
    objects_.clear();
}

// --- Objects ---------------------------------------------------------------------------------

bool ObjectRegistry::ClaimFirstCreatedId() {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    const bool first = !firstCreatedClaimed_;
    firstCreatedClaimed_ = true;
    return first;
}

// The object must not be null. Pass `firstCreated` only after ClaimFirstCreatedId returned true,
// because emplace does not replace an entry that already has the id. Ordinary objects get 2, 3, 4
// and so on, and the first created one uses up none of these.
int32_t ObjectRegistry::AddObject(Room* room, std::unique_ptr<WorldObject> object,
                                  bool firstCreated) {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    const int32_t id = firstCreated ? kFirstCreatedId : nextObjectId_++;
    // Taken before the move, which leaves `object` empty.
    WorldObject& added = *object;
    objects_.emplace(id, std::move(object));
    if (added.GetType() == Character::kType)
        troops_.push_back(&added);
    if (added.GetTargetId() != 0)
        targetedObjects_.push_back(&added);
    added.SetId(id);
    if (room != nullptr)
        room->AddObject(&added);
    return id;
}

void ObjectRegistry::TakeOutOfRoom(WorldObject& object) const {
    if (level_ == nullptr)
        return;
    Room* room = level_->GetRoom(object.GetLocation().GetRoomID());
    if (room != nullptr && room->ContainsObject(&object)) {
        room->RemoveObject(&object);
        return;
    }
    // The location names another room than the one that lists the object: a room must never
    // keep a deleted object, so look through them all.
    for (int index = 1; index <= level_->GetRoomCount(); ++index) {
        // Room numbers run from 1 to the count inclusive.
        if (Room* other = level_->GetRoom(index))
            other->RemoveObject(&object);
    }
}

void ObjectRegistry::ForgetPlayer(const WorldObject& object) {
    if (&object != player_)
        return;
    // The hook runs while player_ is still set and the object still alive, so it can use both.
    if (playerGone_)
        playerGone_();
    player_ = nullptr;
}

bool ObjectRegistry::RemoveObject(int32_t id) {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    auto found = objects_.find(id);
    if (found == objects_.end())
        return false;
    // Ownership moves to this local: the id is no longer found, yet the object lives through the
    // clean-up below. It is deleted on return, just before the lock is released.
    std::unique_ptr<WorldObject> object = std::move(found->second);
    objects_.erase(found);
    TakeOutOfRoom(*object);
    // By pointer, not by target id: the target id may have changed since the registration.
    auto targeted = std::find(targetedObjects_.begin(), targetedObjects_.end(), object.get());
    if (targeted != targetedObjects_.end())
        targetedObjects_.erase(targeted);
    troops_.erase(std::remove(troops_.begin(), troops_.end(), object.get()), troops_.end());
    ForgetPlayer(*object);
    return true;
}

// The hook is called even when there is no player. Neither the id counter nor the claim on id 1 is
// reset, so ids stay unique afterwards.
void ObjectRegistry::ClearObjects() {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    if (playerGone_)
        playerGone_();
    player_ = nullptr;
    for (auto& [id, object] : objects_) {
        TakeOutOfRoom(*object);
        object.reset();
    }
    objects_.clear();
    troops_.clear();
    targetedObjects_.clear();
    cycledTroop_ = 0;
}

WorldObject* ObjectRegistry::FindObject(int32_t id) const {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    auto found = objects_.find(id);
    return found != objects_.end() ? found->second.get() : nullptr;
}

// With troops player, A, B, C, where A and C match the team and squad, n = 2 gives C. Team -1
// ignores the squad as well. The casts hold because AddObject lists only objects of
// Character::kType.
Character* ObjectRegistry::FindTeammate(int32_t team, int32_t side, int32_t n) const {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    if (troops_.empty())
        return nullptr;
    if (n <= 0)
        return static_cast<Character*>(troops_.front());
    int32_t count = 0;
    for (WorldObject* troop : troops_) {
        if (troop == player_)
            continue;
        auto* character = static_cast<Character*>(troop);
        const CharacterState& state = character->GetState();
        if (team == -1 || (state.GetTeam() == team && state.GetSquad() == side)) {
            if (++count == n)
                return character;
        }
    }
    return nullptr;
}

void ObjectRegistry::NextTroop() {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    ++cycledTroop_;
    if (troops_.empty() || cycledTroop_ >= static_cast<int32_t>(troops_.size()))
        cycledTroop_ = 0;
}

WorldObject* ObjectRegistry::GetCycledTroop() const {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    // Removing troops does not adjust the index, so it can lie past the end until NextTroop wraps
    // it.
    if (cycledTroop_ < 0 || cycledTroop_ >= static_cast<int32_t>(troops_.size()))
        return nullptr;
    return troops_[static_cast<std::size_t>(cycledTroop_)];
}

std::size_t ObjectRegistry::GetObjectCount() const {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    return objects_.size();
}

// Changes to the registry don't disturb a walk over the copy, but its pointers don't keep the
// objects alive.
std::vector<WorldObject*> ObjectRegistry::GetTroops() const {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    return troops_;
}

std::vector<WorldObject*> ObjectRegistry::GetTargetedObjects() const {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    return targetedObjects_;
}

// --- Weapons ---------------------------------------------------------------------------------

uint32_t ObjectRegistry::AddWeapon(HeldWeapon& weapon) {
    std::lock_guard<std::mutex> hold(weaponLock_);
    const uint32_t serial = nextWeaponSerial_++;
    weapons_[serial] = &weapon;
    return serial;
}

// Must be called before the weapon dies, since the map holds a bare pointer.
void ObjectRegistry::RemoveWeapon(uint32_t serial) {
    std::lock_guard<std::mutex> hold(weaponLock_);
    weapons_.erase(serial);
}

HeldWeapon* ObjectRegistry::FindWeapon(uint32_t serial) const {
    std::lock_guard<std::mutex> hold(weaponLock_);
    auto found = weapons_.find(serial);
    return found != weapons_.end() ? found->second : nullptr;
}
