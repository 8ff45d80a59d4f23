#include "actors/HitEvent.h"

#include "actors/WorldObject.h"
#include "frame/Game.h"

HitEvent::HitEvent(const WorldObject& first, const WorldObject& second, const Vertex3& contact)
    : firstId_(first.GetId()), secondId_(second.GetId()), contact_(contact) {}

void HitEvent::Execute() {
    Game* game = GetOwner();
    if (game == nullptr)
        return;
    const ObjectRegistry& objects = game->Objects();
    WorldObject* first = objects.FindObject(firstId_);
    WorldObject* second = objects.FindObject(secondId_);
    if (first == nullptr || second == nullptr)
        return;
    first->OnHitObject(*game, second, GetDueTime());
    // The first call may have removed either object; the second only reaches a live pair.
    first = objects.FindObject(firstId_);
    second = objects.FindObject(secondId_);
    if (first != nullptr && second != nullptr)
        second->OnHitObject(*game, first, GetDueTime());
}
