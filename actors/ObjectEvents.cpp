/*
 * Brings world objects into a running level and takes them out again. AddObjectEvent owns its
 * object until it executes; Add then hands it to the registry and from there on relies on the id,
 * because the object's own start-up or the callback may remove it. The AI message, the player
 * set-up and the timed removal follow only if the object is still registered. RemoveObjectEvent
 * carries just an id, so it does nothing for an object that is already gone.
 */
#include "actors/ObjectEvents.h"

#include <memory>

#include "actors/ActorContext.h"
#include "actors/HeldWeapon.h"
#include "actors/Hud.h"
#include "actors/LaserDesc.h"
#include "actors/ObjDesc.h"
#include "actors/Projectile.h"
#include "actors/RoomAmbience.h"
#include "actors/TroopDesc.h"
#include "actors/WeaponDesc.h"
#include "actors/WorldObject.h"
#include "core/CAIGameMessages.h"
#include "core/GameObjInfo.h"
#include "level/Level.h"
#include "level/Room.h"
#include "stream/LevelLifetime.h"

// --- AddObjectEvent -------------------------------------------------------------------------

AddObjectEvent::AddObjectEvent(std::unique_ptr<WorldObject> object, Room* room, int32_t flags,
                               uint64_t levelSerial)
    : object_(std::move(object)), room_(room), flags_(flags), levelSerial_(levelSerial) {}

std::unique_ptr<AddObjectEvent> AddObjectEvent::ForCurrentLevel(ActorContext& game,
                                                                std::unique_ptr<WorldObject> object,
                                                                int32_t roomIndex, int32_t flags) {
    // The lock is held across all three reads, so the room and the serial come from the same
    // level.
    std::lock_guard<std::recursive_mutex> hold(game.Lock());
    Level* level = game.GetLevel();
    Room* room = level != nullptr ? level->GetRoom(roomIndex) : nullptr;
    // The object was passed by value, so returning here destroys it.
    if (room == nullptr)
        return nullptr;
    return MakeEvent<AddObjectEvent>(std::move(object), room, flags, level->GetSerial());
}

AddObjectEvent::~AddObjectEvent() = default;

void AddObjectEvent::Execute() {
    ActorContext* game = ContextOf(*this);
    if (game == nullptr || object_ == nullptr)
        return;
    const int32_t time = GetDueTime();
    if (room_ == nullptr)
        return;  // nowhere to put it: the destructor frees it
    // room_ is a raw pointer into the level, so it may be used only while the level with this
    // serial lives. Otherwise Add does not run and the object is freed with the event.
    LevelLifetime::RunIfAlive(levelSerial_, [&] { Add(*game, time); });
}

void AddObjectEvent::Add(ActorContext& game, int32_t time) {
    // The raw pointer is taken first because the move into AddObject empties object_.
    WorldObject* object = object_.get();
    object->GetLocation().owner = object;
    const ObjectRegistry& objects = game.Objects();
    const int32_t id = game.Objects().AddObject(room_, std::move(object_), firstCreated_);

    // Each step may remove the object again: the next one looks it up by its id.
    object->OnAdd(game, time);
    if ((object = objects.FindObject(id)) != nullptr)
        object->Update(game, time);
    // The callback runs even if the object has been removed by now, so it must not assume that the
    // id still resolves.
    if (callback_ != nullptr)
        callback_(id, argument_, time);
    if ((object = objects.FindObject(id)) == nullptr)
        return;

    // A player is announced even without kAnnounce, as is an object the AI already knows.
    if ((flags_ & (kAnnounce | kPlayer)) != 0 || object->IsKnownToAI())
        Announce(game, *object, id, time);
    if ((flags_ & kPlayer) != 0)
        MakePlayer(game, *object);
    // Posted by id, so an earlier removal by other means leaves this event with nothing to do.
    if (removalTime_ != kNoRemoval)
        game.GameTimeQueue().Post(removalTime_, MakeEvent<RemoveObjectEvent>(id));
}

void AddObjectEvent::Announce(ActorContext& game, WorldObject& object, int32_t id,
                              int32_t time) const {
    std::unique_ptr<GameObjInfo> info(object.MakeInfo(time));
    game.SendToAI(
        std::make_unique<CAICreateMsg>(static_cast<uint32_t>(time), oldId_, id, std::move(info)));
}

void AddObjectEvent::MakePlayer(ActorContext& game, WorldObject& object) const {
    game.View().SetViewLocation(&object.GetLocation());
    game.Objects().SetPlayer(&object);
    // A player without a troop description still becomes the view and the registered player, but
    // the screen, weapon and room sound below are skipped.
    if (object.GetType() != kDescTroop || object.GetDescription() == nullptr)
        return;
    const auto& troop = *static_cast<const TroopDesc*>(object.GetDescription());
    if (Hud* display = game.GetHud())
        display->ShowMainScreen(troop.GetMainHud());

    // Cleared first, so a troop whose weapon description is not found or is of another kind ends
    // up with no weapon in view instead of the previous one.
    game.View().SetFirstPersonWeapon(nullptr);
    ObjDesc* weaponDesc = game.Assets().FindDescription(troop.GetWeaponFile());
    if (weaponDesc != nullptr && weaponDesc->GetType() == kDescWeapon) {
        const int32_t now = game.Clock().GameTimeNow();
        game.View().SetFirstPersonWeapon(
            std::make_unique<HeldWeapon>(static_cast<WeaponDesc*>(weaponDesc), &object, now));
    }
    const Level* level = game.GetLevel();
    if (const Room* room =
            level != nullptr ? level->GetRoom(object.GetLocation().GetRoomID()) : nullptr)
        RoomAmbience::Start(*room);
}

// --- RemoveObjectEvent ----------------------------------------------------------------------

void RemoveObjectEvent::Execute() {
    ActorContext* game = ContextOf(*this);
    WorldObject* object = game != nullptr ? game->Objects().FindObject(id_) : nullptr;
    if (object == nullptr)
        return;
    if (object->GetType() == LaserBolt::kType) {
        auto* bolt = static_cast<LaserBolt*>(object);
        // The impact must be spawned before RemoveObject, while the bolt can still give its
        // position. That position is taken at the due time, so a late execution does not shift it.
        if (bolt->GetLaserDesc().ImpactOnTimeout()) {
            const int32_t time = GetDueTime();
            bolt->SpawnImpact(*game, bolt->GetLocation().GetPositionAt(time), time);
        }
    }
    game->Objects().RemoveObject(id_);
}
