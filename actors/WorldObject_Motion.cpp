// The physics step and the collision prediction of world objects.
#include "actors/WorldObject.h"

bool WorldObject::Update(Game& game, int32_t now) {
    SteerToGoal(game, now, nullptr);
    return true;
}

void WorldObject::ApplyPhysics(Game& /*game*/, int32_t /*t*/) {}
