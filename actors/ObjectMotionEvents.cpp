#include "actors/ObjectMotionEvents.h"

#include "actors/WorldObject.h"
#include "frame/Game.h"

void ScheduleObjectUpdate(Game& game, Location4D& location, int32_t now, int32_t time) {
    auto* owner = static_cast<WorldObject*>(location.owner);
    if (owner == nullptr)
        return;
    const int32_t pending = location.nextUpdateTime;
    if (pending == 0 || now >= pending || time < pending) {
        game.GameTimeQueue().Post(time, MakeEvent<ObjectUpdateEvent>(owner));
        location.nextUpdateTime = time;
    }
    owner->Update(game, now);
}

ObjectUpdateEvent::ObjectUpdateEvent(WorldObject* object) : id_(object->GetId()), object_(object) {}

void ObjectUpdateEvent::Execute() {
    if (!WorldObject::IsLive(object_, id_) || GetOwner() == nullptr)
        return;
    object_->ApplyPhysics(*GetOwner(), GetDueTime());
}

PortalCrossingEvent::PortalCrossingEvent(WorldObject* object, int32_t roomId, int32_t portalId,
                                         const Vertex3& crossing)
    : object_(object),
      id_(object->GetId()),
      roomId_(roomId),
      portalId_(portalId),
      crossing_(crossing) {}

void PortalCrossingEvent::Execute() {}

ArrivalCheckEvent::ArrivalCheckEvent(const CollisionHit& hit, WorldObject* object)
    : hit_(hit), object_(object), id_(object->GetId()) {}

void ArrivalCheckEvent::Execute() {
    if (GetOwner() != nullptr)
        CheckAt(*GetOwner(), GetDueTime());
}

void ArrivalCheckEvent::CheckAt(Game& game, int32_t time) {
    if (!WorldObject::IsLive(object_, id_))
        return;
    const Location4D& location = object_->GetLocation();
    const Vertex3 v = location.GetVelocity();
    const Vertex3 d = location.GetPositionAt(time) - hit_.contact;
    if (d.Dot(d) <= v.Dot(v) + 0.00001f)
        object_->OnHitWorld(game, time, hit_);
}
