#include "actors/ObjectEvents.h"

#include <memory>

#include "actors/HeldWeapon.h"
#include "actors/LaserDesc.h"
#include "actors/ObjDesc.h"
#include "actors/Projectile.h"
#include "actors/TroopDesc.h"
#include "actors/WeaponDesc.h"
#include "actors/WorldObject.h"
#include "core/CAIGameMessages.h"
#include "core/GameObjInfo.h"
#include "frame/Game.h"
#include "frame/GameWindow.h"
#include "level/Level.h"
#include "link/AIHost.h"
#include "stream/LevelLifetime.h"
#include "ui/DisplayManager.h"

// --- AddObjectEvent -------------------------------------------------------------------------

AddObjectEvent::AddObjectEvent(WorldObject* object, Room* room, int32_t flags, uint64_t levelSerial)
    : object_(object), room_(room), flags_(flags), levelSerial_(levelSerial) {}

AddObjectEvent* AddObjectEvent::ForCurrentLevel(Game& game, WorldObject* object, int32_t roomIndex,
                                                int32_t flags) {
    std::lock_guard<std::recursive_mutex> hold(game.Lock());
    Level* level = game.GetLevel();
    Room* room = level != nullptr ? level->GetRoom(roomIndex) : nullptr;
    if (room == nullptr) {
        delete object;
        return nullptr;
    }
    return MakeEvent<AddObjectEvent>(object, room, flags, level->GetSerial());
}

AddObjectEvent::~AddObjectEvent() {
    // Still ours when the event never ran or could not add it.
    delete object_;
}

void AddObjectEvent::Execute() {
    Game* game = GetOwner();
    if (game == nullptr || object_ == nullptr)
        return;
    const int32_t time = GetDueTime();
    if (room_ == nullptr)
        return;  // nowhere to put it: the destructor frees it
    LevelLifetime::RunIfAlive(levelSerial_, [&] { Add(*game, time); });
}

void AddObjectEvent::Add(Game& game, int32_t time) {
    WorldObject* object = object_;
    object_ = nullptr;  // the game owns it from now on
    const int32_t id = game.AddObject(room_, object);
    object->GetLocation().owner = object;

    object->OnAdd(game, time);
    object->Update(game, time);
    if (callback_ != nullptr)
        callback_(id, argument_, time);
    // Whatever ran above may have removed the object again.
    if (!object->IsLive(id))
        return;

    if ((flags_ & (kAnnounce | kPlayer)) != 0 || object->IsKnownToAI())
        Announce(game, *object, id, time);
    if ((flags_ & kPlayer) != 0)
        MakePlayer(game, *object);
    if (removalTime_ != kNoRemoval)
        game.GameTimeQueue().Post(removalTime_, MakeEvent<RemoveObjectEvent>(object, id));
}

void AddObjectEvent::Announce(Game& game, WorldObject& object, int32_t id, int32_t time) const {
    std::unique_ptr<GameObjInfo> info(object.MakeInfo(time));
    auto* message = new CAICreateMsg(static_cast<uint32_t>(time), oldId_, id, std::move(info));
    if (AIHost* host = game.GetAIHost())
        host->Send(message);
    else
        delete message;
}

void AddObjectEvent::MakePlayer(Game& game, WorldObject& object) const {
    game.SetViewLocation(&object.GetLocation());
    game.SetPlayer(&object);
    if (object.GetType() != kDescTroop || object.GetDescription() == nullptr)
        return;
    const auto& troop = *static_cast<const TroopDesc*>(object.GetDescription());
    if (DisplayManager* display = game.GetDisplayManager())
        display->SetMainScreen(troop.GetMainHud());

    game.SetFirstPersonWeapon(nullptr);
    ObjDesc* weaponDesc = game.FindDescription(troop.GetWeaponFile());
    if (weaponDesc != nullptr && weaponDesc->GetType() == kDescWeapon) {
        GameWindow* window = game.GetWindow();
        const int32_t now = window != nullptr ? window->GetGameTime() : game.GetFrameTime();
        game.SetFirstPersonWeapon(
            new HeldWeapon(static_cast<WeaponDesc*>(weaponDesc), &object, now));
    }
    // The room's ambient sound starts here once the game has a sound manager.
}

// --- RemoveObjectEvent ----------------------------------------------------------------------

RemoveObjectEvent::RemoveObjectEvent(WorldObject* object)
    : object_(object), id_(object != nullptr ? object->GetId() : WorldObject::kUnregisteredId) {}

void RemoveObjectEvent::Execute() {
    Game* game = GetOwner();
    if (game == nullptr || object_ == nullptr || !object_->IsLive(id_))
        return;
    if (object_->GetType() == LaserBolt::kType) {
        auto* bolt = static_cast<LaserBolt*>(object_);
        if (bolt->GetLaserDesc().ImpactOnTimeout()) {
            const int32_t time = GetDueTime();
            bolt->SpawnImpact(*game, bolt->GetLocation().GetPositionAt(time), time);
        }
    }
    game->RemoveObject(id_);
}
