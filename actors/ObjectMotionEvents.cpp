/*
 * Carries out what was predicted for moving objects: a physics step, a passage through a portal, a
 * contact with room geometry. An event is posted to the game time queue with the object's id, and
 * when it runs it looks the object up again and works at its due time. Crossings and contacts are
 * then tested against the object's present motion, since a bounce or a turn may have made the
 * prediction stale. A completed crossing ends in the object's Update, from which new predictions
 * can follow.
 */
#include "actors/ObjectMotionEvents.h"

#include <mutex>

#include "actors/ActorContext.h"
#include "actors/Character.h"
#include "actors/RoomAmbience.h"
#include "actors/WorldObject.h"
#include "level/Level.h"
#include "level/PortalLink.h"
#include "level/Room.h"
#include "sound/SoundManager.h"
#include "world/Portal.h"

namespace {

// Objects are put this far past the portal's plane when they cross it.
constexpr float kPastPortal = 0.01f;
// Slack of the characters' distance tests, squared units.
constexpr float kNearSlack = 0.00001f;

// The player went from one room into another at t: the old room's ambience stops, the listener
// moves to where the player now is (its right ear the reverse of its x axis, as the view's), and
// the new room's ambience starts around it.
void MoveAmbience(ActorContext& game, const Room& from, const Room& to, const Location4D& location,
                  int32_t t) {
    // Stop the old ambience, move the listener, then start the new one: Start must find the
    // listener already in its new place. Without a sound manager only the middle step is left out.
    RoomAmbience::Stop(from);
    if (SoundManager* sounds = game.GetSoundManager())
        sounds->UpdateListener(location.GetPositionAt(t),
                               location.GetMatrixAt(t).GetXAxis() * -1.0f, t);
    RoomAmbience::Start(to);
}

}  // namespace

void ScheduleObjectUpdate(ActorContext& game, Location4D& location, int32_t now, int32_t time) {
    auto* owner = static_cast<WorldObject*>(location.owner);
    if (owner == nullptr)
        return;
    const int32_t pending = location.nextUpdateTime;
    // With an update pending at 500 and now 400, a request for 450 is posted because it is
    // earlier, while one for 600 posts nothing, as the update at 500 comes first.
    if (pending == 0 || now >= pending || time < pending) {
        auto event = MakeEvent<ObjectUpdateEvent>(*owner);
        event->SetOwner(&game);
        game.GameTimeQueue().Post(time, std::move(event));
        // The hold ends with this block, so the owner's Update below runs without it.
        const auto hold = HoldLocation(location);
        location.nextUpdateTime = time;
    }
    owner->Update(game, now);
}

// --- ObjectUpdateEvent -------------------------------------------------------------------------

ObjectUpdateEvent::ObjectUpdateEvent(const WorldObject& object) : id_(object.GetId()) {}

void ObjectUpdateEvent::Execute() {
    ActorContext* game = ContextOf(*this);
    WorldObject* object = game != nullptr ? game->Objects().FindObject(id_) : nullptr;
    if (object != nullptr)
        object->ApplyPhysics(*game, GetDueTime());
}

// --- PortalCrossingEvent -----------------------------------------------------------------------

PortalCrossingEvent::PortalCrossingEvent(const WorldObject& object, int32_t roomId,
                                         int32_t portalId, const Vertex3& crossing,
                                         const Vertex3& reference)
    : id_(object.GetId()),
      roomId_(roomId),
      portalId_(portalId),
      crossing_(crossing),
      reference_(reference) {}

// Silently gives up when the object, room, link, far room or portal can't be found.
void PortalCrossingEvent::Execute() {
    ActorContext* game = ContextOf(*this);
    WorldObject* object = game != nullptr ? game->Objects().FindObject(id_) : nullptr;
    if (object == nullptr)
        return;
    Level* level = game->GetLevel();
    Room* room = level != nullptr ? level->GetRoom(roomId_) : nullptr;
    PortalLink* link = room != nullptr ? room->FindPortalLink(portalId_) : nullptr;
    Room* farRoom = link != nullptr ? link->GetTargetRoom() : nullptr;
    if (farRoom == nullptr || link->GetPortal() == nullptr)
        return;

    const int32_t t = GetDueTime();
    Location4D& location = object->GetLocation();
    const Vertex3 velocity = location.GetVelocity();
    // Still where the crossing was predicted, within one millisecond of travel?
    const bool character = object->GetType() == Character::kType;
    // A character's eye follows its posture; take the offset it has now.
    const Vertex3 reference = character ? object->GetEyeOffset() : reference_;
    // Velocity is per millisecond, so its length is the distance allowed. At speed 0.05 a point
    // 0.04 from the crossing passes (0.0016 against 0.0025), one 0.06 away does not.
    const Vertex3 reach = location.GetPositionAt(t) + reference - crossing_;
    const float slack = character ? kNearSlack : 0.0f;
    if (reach.LengthSquared() > velocity.LengthSquared() + slack)
        return;
    const Vertex3 portalAxis = link->GetPortal()->GetMatrix().GetZAxis();
    // The object must still be moving against the portal's z axis and still be in the room it was
    // predicted in. A stopped object has a dot product of 0 and stays.
    if (!(velocity.Dot(portalAxis) < 0.0f) || location.GetRoomID() != roomId_)
        return;

    const Matrix toFar = link->GetTransform();
    {
        // The Game lock covers both room lists, so its holders never see the object between rooms.
        // The object's own lock is taken inside it and only for the placement, which is done in
        // the near room's coordinates before the transform turns them into the far room's.
        std::lock_guard<std::recursive_mutex> hold(game->Lock());
        room->RemoveObject(object);
        {
            std::lock_guard<std::mutex> placing(object->SharedLock());
            location.SetPosition(crossing_ - reference + portalAxis * kPastPortal, t);
            location.Transform(toFar, t);
            location.SetRoomID(farRoom->GetIndex());
        }
        farRoom->AddObject(object);
    }
    if (object == game->Objects().GetPlayer())
        MoveAmbience(*game, *room, *farRoom, location, t);
    if (character) {
        auto* mover = static_cast<Character*>(object);
        // The goal was given in the old room's coordinates and has to follow the character into
        // the new ones.
        mover->SetGoal(toFar.TransformPoint(mover->GetGoal()));
    }
    object->Update(*game, t);
}

// --- ArrivalCheckEvent -------------------------------------------------------------------------

ArrivalCheckEvent::ArrivalCheckEvent(const CollisionHit& hit, const WorldObject& object)
    : hit_(hit), id_(object.GetId()) {}

void ArrivalCheckEvent::Execute() {
    ActorContext* game = ContextOf(*this);
    if (WorldObject* object = game != nullptr ? game->Objects().FindObject(id_) : nullptr)
        Check(*game, *object, hit_, GetDueTime());
}

// Shared by the queued event and by LaserBolt::Update, which calls it directly for contacts too
// near to wait for. The slack lets even a motionless object pass within about 0.003 of the hit.
void ArrivalCheckEvent::Check(ActorContext& game, WorldObject& object, const CollisionHit& hit,
                              int32_t time) {
    const Location4D& location = object.GetLocation();
    const Vertex3 velocity = location.GetVelocity();
    const Vertex3 off = location.GetPositionAt(time) - hit.position;
    if (off.LengthSquared() <= velocity.LengthSquared() + kNearSlack)
        object.OnHitWorld(game, time, hit);
}
