/*
 * Turns key and mouse input, and motion changes posted for an object id, into changes of a
 * Location4D. A motion key does not touch the location itself: MotionInputEvent posts a velocity,
 * turn or pitch event on the game-time queue, and that event runs through ChangeLocation, which
 * finds the location, brings it up to the due time, changes it and schedules an update.
 * SetObjectVelocityEvent, LocationSnapshotEvent and MouseLookEvent find and change their location
 * themselves. Where an event has a stream form, its Write and its BlockReader constructor must
 * keep the same fields in the same order.
 */
#include "actors/MotionEvents.h"

#include <cmath>
#include <mutex>

#include "actors/ActorContext.h"
#include "actors/Character.h"
#include "actors/ObjDesc.h"
#include "actors/ObjectMotionEvents.h"
#include "actors/TroopDesc.h"
#include "actors/WorldObject.h"
#include "stream/BlockReader.h"

namespace {

// Move mode of a troop that walks.
constexpr int32_t kMoveModeMoving = 2;

// The keyboard walking speed of the player's description (troops only), times Drag.
float KeyWalkSpeed(const ActorContext& game, const WorldObject& player) {
    const ObjDesc* desc = player.GetDescription();
    // The type check is what makes the cast below valid. Any other player gets speed 0, so its
    // walk, strafe and jump keys post zero vectors while the turn and pitch keys, which use a
    // fixed rate, still work.
    if (desc == nullptr || desc->GetType() != kDescTroop)
        return 0.0f;
    const float walk = static_cast<const TroopDesc*>(desc)->GetWalkSpeed();
    return walk * static_cast<float>(game.Prefs().Double(kPrefDrag));
}

// The game time that matches a real-time due time.
int32_t GameTimeOf(ActorContext& game, int32_t realTime) {
    return game.Clock().GameTimeAt(static_cast<uint32_t>(realTime));
}

}  // namespace

Location4D* FindEventLocation(ActorContext& game, int32_t objectId) {
    if (objectId == kViewLocationId)
        return game.View().GetViewLocation();
    WorldObject* object = game.Objects().FindObject(objectId);
    // The location belongs to the object found, so look it up again at each execution instead of
    // keeping the pointer.
    return object != nullptr ? &object->GetLocation() : nullptr;
}

// --- MotionInputEvent -----------------------------------------------------------------------

void MotionInputEvent::Execute() {
    ActorContext* game = ContextOf(*this);
    WorldObject* player = game != nullptr ? game->Objects().GetPlayer() : nullptr;
    if (player == nullptr || PlayerIsDown(*game))
        return;
    // Strafe and jump scale with the walking speed: a speed of 0.01 gives 0.006 sideways and 0.02
    // upwards.
    const float forward = KeyWalkSpeed(*game, *player);
    const float strafe = 0.6f * forward;
    const float jump = 2.0f * forward;
    // A press adds a share and the release adds its negative, so keys held together sum up. With
    // speed 0.01, pressing forward adds (0, -0.01, 0) and releasing it adds (0, 0.01, 0); the two
    // cancel as long as KeyWalkSpeed gives the same value both times.
    const float sign = pressed_ == 1 ? 1.0f : -1.0f;
    const int32_t id = player->GetId();

    std::unique_ptr<Event> change;
    switch (motionCode_) {
        case kForward:
            change = MakeEvent<AddVelocityEvent>(id, Vertex3(0.0f, -forward * sign, 0.0f));
            break;
        case kBackward:
            change = MakeEvent<AddVelocityEvent>(id, Vertex3(0.0f, forward * sign, 0.0f));
            break;
        case kTurnRight:
            change = MakeEvent<AddTurnRateEvent>(id, -kKeyTurnRate * sign);
            break;
        case kTurnLeft:
            change = MakeEvent<AddTurnRateEvent>(id, kKeyTurnRate * sign);
            break;
        case kTurnUp:
            change = MakeEvent<AddPitchRateEvent>(id, -kKeyTurnRate * sign);
            break;
        case kTurnDown:
            change = MakeEvent<AddPitchRateEvent>(id, kKeyTurnRate * sign);
            break;
        case kJump:
            change = MakeEvent<AddVelocityEvent>(id, Vertex3(0.0f, 0.0f, jump * sign));
            break;
        case kStrafeLeft:
            change = MakeEvent<AddVelocityEvent>(id, Vertex3(strafe * sign, 0.0f, 0.0f));
            break;
        case kStrafeRight:
            change = MakeEvent<AddVelocityEvent>(id, Vertex3(-strafe * sign, 0.0f, 0.0f));
            break;
        // Other codes, such as the default 0 or the unused 7, leave before the post, so a null
        // event is never queued.
        default:
            return;
    }
    // The due time is converted from real to game time, so the change counts from the moment of
    // the key and not from when this event happened to run.
    game->GameTimeQueue().Post(GameTimeOf(*game, GetDueTime()), std::move(change));
}

// --- Vector and rate events -----------------------------------------------------------------

ObjectVectorEvent::ObjectVectorEvent(BlockReader& reader) : Event(reader) {
    // Event(reader) has already consumed the due time, which Write puts before these fields.
    objectId_ = reader.ReadInt32();
    vector_ = reader.ReadVertex3();
}

void ObjectVectorEvent::Write(std::ostream& out) const {
    // GetType is virtual, so this one Write stores the type number of whichever derived event it
    // runs on.
    blockio::WriteHeader(out, GetType(), 1);
    Event::Write(out);
    blockio::WriteInt32(out, objectId_);
    blockio::WriteFloat(out, vector_.x);
    blockio::WriteFloat(out, vector_.y);
    blockio::WriteFloat(out, vector_.z);
}

ObjectRateEvent::ObjectRateEvent(BlockReader& reader) : Event(reader) {
    objectId_ = reader.ReadInt32();
    rate_ = reader.ReadFloat();
}

void ObjectRateEvent::Write(std::ostream& out) const {
    blockio::WriteHeader(out, GetType(), 1);
    Event::Write(out);
    blockio::WriteInt32(out, objectId_);
    blockio::WriteFloat(out, rate_);
}

namespace {

// Brings the named location to the due time, changes it and schedules its owner's update.
template <class Change>
void ChangeLocation(Event& event, int32_t objectId, int32_t delay, Change change) {
    ActorContext* game = ContextOf(event);
    if (game == nullptr)
        return;
    Location4D* location = FindEventLocation(*game, objectId);
    if (location == nullptr)
        return;
    // The due time, not the current time, drives both the change and the follow-up update, so a
    // late execution gives the same motion.
    const int32_t due = event.GetDueTime();
    {
        const auto hold = HoldLocation(*location);
        // Update must come before the change: the stretch up to the due time still belongs to the
        // old velocity and spin. For a location last updated at 1000 and an event due at 1040,
        // those 40 ms run at the old values and the new ones start at 1040.
        location->Update(due);
        change(*location);
    }
    // The hold ends with the block above, before the update is scheduled. An AddVelocityEvent due
    // at 1040 asks for the update at 1050, a SetVelocityEvent for 1290.
    ScheduleObjectUpdate(*game, *location, due, due + delay);
}

}  // namespace

void AddVelocityEvent::Execute() {
    ChangeLocation(*this, objectId_, kUpdateDelay,
                   [this](Location4D& l) { l.drivenVelocity = l.drivenVelocity + vector_; });
}

void SetVelocityEvent::Execute() {
    // Replaces the driven velocity, including what earlier AddVelocityEvents summed up in it.
    ChangeLocation(*this, objectId_, kUpdateDelay,
                   [this](Location4D& l) { l.drivenVelocity = vector_; });
}

void AddTurnRateEvent::Execute() {
    // Rates add up, so the left and right turn keys held together give a spin of zero.
    ChangeLocation(*this, objectId_, kUpdateDelay, [this](Location4D& l) { l.spinZ += rate_; });
}

void AddPitchRateEvent::Execute() {
    ChangeLocation(*this, objectId_, kUpdateDelay, [this](Location4D& l) { l.spinX += rate_; });
}

// --- LocationSnapshotEvent ------------------------------------------------------------------

LocationSnapshotEvent::LocationSnapshotEvent(BlockReader& reader) : Event(reader) {
    objectId_ = reader.ReadInt32();
    image_.Read(reader.Stream());
}

void LocationSnapshotEvent::Write(std::ostream& out) const {
    blockio::WriteHeader(out, kType, 1);
    Event::Write(out);
    blockio::WriteInt32(out, objectId_);
    image_.Write(out);
}

void LocationSnapshotEvent::Execute() {
    ActorContext* game = ContextOf(*this);
    // A snapshot recorded for an id other than the view location is ignored.
    if (game == nullptr || objectId_ != kViewLocationId)
        return;
    if (Location4D* view = game->View().GetViewLocation()) {
        const auto hold = HoldLocation(*view);
        // Only the matrix of the image is restored, stamped with the due time; its velocities and
        // spins are not applied.
        view->SetMatrix(image_.GetMatrix(), GetDueTime());
    }
}

// --- SetObjectVelocityEvent -----------------------------------------------------------------

SetObjectVelocityEvent::SetObjectVelocityEvent(const WorldObject& object, const Vertex3& velocity)
    : objectId_(object.GetId()), velocity_(velocity) {}

// The reader is not passed to Event, because this block holds no due time; the base would
// otherwise consume the id as one. readBack_ then keeps Execute from acting on the stored id.
SetObjectVelocityEvent::SetObjectVelocityEvent(BlockReader& reader) : readBack_(true) {
    objectId_ = reader.ReadInt32();
    velocity_ = reader.ReadVertex3();
}

void SetObjectVelocityEvent::Write(std::ostream& out) const {
    // The form the block reader reads back: no due time.
    blockio::WriteHeader(out, kType, 1);
    blockio::WriteInt32(out, objectId_);
    blockio::WriteFloat(out, velocity_.x);
    blockio::WriteFloat(out, velocity_.y);
    blockio::WriteFloat(out, velocity_.z);
}

void SetObjectVelocityEvent::Execute() {
    ActorContext* game = ContextOf(*this);
    if (game == nullptr || readBack_)
        return;
    // Stays null for the view location, which also skips the move mode change at the end, even if
    // that location belongs to a troop.
    WorldObject* object = nullptr;
    if (!onView_) {
        // An object removed since the posting is left alone.
        object = game->Objects().FindObject(objectId_);
        if (object == nullptr)
            return;
    }
    Location4D* location =
        object != nullptr ? &object->GetLocation() : game->View().GetViewLocation();
    if (location == nullptr)
        return;
    const int32_t due = GetDueTime();
    {
        const auto hold = HoldLocation(*location);
        location->Update(due);
        // Sets velocity, which is separate from the drivenVelocity that the key events change.
        location->velocity = velocity_;
    }
    if (object != nullptr && object->GetType() == Character::kType) {
        // The squared length is compared, so the limit lies at a speed of about 0.0032: (0.003, 0,
        // 0) gives 0.000009 and stops the troop, (0.004, 0, 0) gives 0.000016 and makes it walk.
        const float squared =
            velocity_.x * velocity_.x + velocity_.y * velocity_.y + velocity_.z * velocity_.z;
        static_cast<Character*>(object)->SetMoveMode(
            squared > 0.00001f ? kMoveModeMoving : CharacterState::kStopped, due);
    }
}

// --- MouseLookEvent -------------------------------------------------------------------------

void MouseLookEvent::Execute() {
    ActorContext* game = ContextOf(*this);
    Location4D* view = game != nullptr ? game->View().GetViewLocation() : nullptr;
    // A null game leaves view null, so the test of view must come first: it guards the dereference
    // of game.
    if (view == nullptr || PlayerIsDown(*game))
        return;
    const float speed = static_cast<float>(game->Prefs().Double(kPrefMouseSpeed));
    const auto hold = HoldLocation(*view);
    // The turn uses the magnitude of the speed and the pitch its sign. A delta of (10, 10) turns
    // by -0.1 at speeds 0.01 and -0.01 alike, but pitches by -0.1 at the first and 0.1 at the
    // second.
    if (delta_.x != 0.0f)
        view->RotateZ(-std::fabs(speed) * delta_.x);
    if (delta_.y != 0.0f)
        view->RotateLocalX(-(speed * delta_.y));
}
