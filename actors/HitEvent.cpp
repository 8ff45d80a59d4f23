#include "actors/HitEvent.h"

#include "actors/WorldObject.h"

HitEvent::HitEvent(WorldObject* first, WorldObject* second, const Vertex3& contact)
    : first_(first),
      second_(second),
      firstId_(first->GetId()),
      secondId_(second->GetId()),
      contact_(contact) {}

void HitEvent::Execute() {
    Game* game = GetOwner();
    if (game == nullptr || !WorldObject::IsLive(first_, firstId_) ||
        !WorldObject::IsLive(second_, secondId_)) {
        return;
    }
    first_->OnHitObject(*game, second_, GetDueTime());
    // The first call may have removed either object; the second only reaches a live pair.
    if (WorldObject::IsLive(first_, firstId_) && WorldObject::IsLive(second_, secondId_)) {
        second_->OnHitObject(*game, first_, GetDueTime());
    }
}
