// Steering towards the movement goal: turn, drive, expected arrival, blocked report.
#include <cmath>
#include <mutex>
#include <numbers>

#include "actors/ActorContext.h"
#include "actors/Character.h"
#include "actors/CharacterActions.h"
#include "actors/ContactBounds.h"
#include "actors/MotionEvents.h"
#include "core/CAIGameMessages.h"
#include "world/CollisionHit.h"

namespace {

// A character pressed against geometry slower than this (squared, units per ms) is stuck.
constexpr float kStuckSpeedSquared = 0.000025f;

}  // namespace

float Character::FloorCosine(const ActorContext& game) {
    return static_cast<float>(
        std::cos(game.Prefs().Double(kPrefFloorAngle) * std::numbers::pi / 180.0));
}

float Character::HeadingTowards(const Vertex3& direction) {
    // The horizontal direction decides, however high the goal or the target lies.
    const float length = std::sqrt(direction.x * direction.x + direction.y * direction.y);
    const float sine = length > 0.0f ? direction.y / length : 0.0f;
    const float halfPi = static_cast<float>(std::numbers::pi / 2.0);
    return direction.x >= 0.0f ? std::asin(sine) + halfPi : 3.0f * halfPi - std::asin(sine);
}

bool Character::ReportBlocked(ActorContext& game, int32_t time, const CollisionHit* hit) {
    if (hit == nullptr || commandedMoveMode_ == CharacterState::kStopped)
        return false;
    // Once per goal: a goal already reported is not reported again.
    if (IsGoalReported())
        return false;
    if (GetLocation().velocity.LengthSquared() >= kStuckSpeedSquared)
        return false;
    PostStop(game, time);
    MarkGoalReported();
    SendToAI(game,
             std::make_unique<CAIBlockedMsg>(time, GetId(), 0, GetLocation().GetPositionAt(time)));
    return true;
}

bool Character::SteerToGoal(ActorContext& game, int32_t time, const CollisionHit* hit) {
    const Location4D& location = GetLocation();
    const Vertex3 position = location.GetPositionAt(time);
    const Vertex3 toGoal = goal_ - position;
    const float distanceSquared = toGoal.x * toGoal.x + toGoal.y * toGoal.y;

    if (IsPlayer(game))
        return false;
    const int32_t code = state_.GetHealthCode();
    if ((code == CharacterState::kDead || code == CharacterState::kDying) && IsGoalReported())
        return false;

    float arrivalRadiusSquared = 1.0f;
    if (GetFloorNormal().z <= FloorCosine(game)) {
        // Last contact was a wall or a steep slope.
        arrivalRadiusSquared = 4.0f;
        if (ReportBlocked(game, time, hit))
            return false;
    }

    int32_t arrivalTime = time;
    if (distanceSquared >= arrivalRadiusSquared) {
        const float distance = std::sqrt(distanceSquared);
        float drive = state_.GetMoveSpeed(commandedMoveMode_) *
                      static_cast<float>(game.Prefs().Double(kPrefDrag));
        if (distance < 3.0f)
            drive *= 0.25f;

        const float heading = HeadingTowards(toGoal);
        const Vertex3 xAxis = location.matrix.GetXAxis();
        const bool turned = std::fabs(xAxis.x - std::cos(heading)) > kGeomEps ||
                            std::fabs(xAxis.y - std::sin(heading)) > kGeomEps;
        if (turned || location.drivenVelocity.y + drive > kGeomEps) {
            {
                std::lock_guard<std::mutex> hold(SharedLock());
                GetLocation().SetRotZ(heading);
            }
            // Each drive looks for contacts again at once, and a contact that pushes the
            // character turns it towards its goal anew: one that cannot get free (wider than
            // its way) would be driven at the same time without end. Once its contacts at this
            // time are past their bound, the turn above steers the drive it has until its next
            // physics step.
            if (contactTime_ != time || contactsAtTime_ < kPromptContactsPerMs)
                game.GameTimeQueue().Post(
                    time, MakeEvent<SetVelocityEvent>(GetId(), Vertex3(0, -drive, 0)));
            SetMoveMode(commandedMoveMode_, time);
        }

        const Vertex3& velocity = location.velocity;
        const float speed = std::sqrt(velocity.x * velocity.x + velocity.y * velocity.y);
        if (speed <= kGeomEps)
            return true;
        arrivalTime = time + static_cast<int32_t>(distance / speed);
        if (arrivalTime < time || arrivalTime >= location.nextUpdateTime)
            return true;
    }

    if (IsGoalReported())
        return true;
    game.GameTimeQueue().Post(arrivalTime, MakeEvent<ArriveEvent>(*this));
    return true;
}
