/*
 * Carries out timed orders on characters as events that take their due time as the present moment.
 * Characters are looked up by id when an event runs, so one removed in the meantime makes the
 * event do nothing. The events chain through the game-time queue: a shot posts a stop and the end
 * of its firing stance, and that end, a posture change while moving and an arrival that falls
 * short post a new move towards the stored goal. A move command clears the reported point and an
 * arrival sets it, which keeps one goal from being announced twice. Direct changes to location,
 * morale or health hold the character's SharedLock.
 */
#include "actors/CharacterActions.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

#include "actors/ActorContext.h"
#include "actors/AnimObjDesc.h"
#include "actors/Character.h"
#include "actors/HeldWeapon.h"
#include "actors/LaserDesc.h"
#include "actors/MotionEvents.h"
#include "actors/ObjectEvents.h"
#include "actors/ObjectMotionEvents.h"
#include "actors/Projectile.h"
#include "actors/WeaponDesc.h"
#include "core/CAIGameMessages.h"
#include "core/GameRandom.h"
#include "core/GameTime.h"
#include "sound/Sound.h"
#include "sound/SoundManager.h"
#include "stream/BlockReader.h"

namespace {

// Goals closer than this (squared, horizontal) need no movement.
constexpr float kMoveThresholdSquared = 0.125f;
// An arrival check further than this (squared, horizontal) from the goal re-posts the move.
constexpr float kArrivalCheckSquared = 4.0f;
// Status kind of a rally report.
constexpr int32_t kStatusRally = 1;
// Morale below which a character counts as broken; a rally adds kRallyBoost.
constexpr float kBrokenMorale = 20.0f;
constexpr float kRallyBoost = 50.0f;
// Shooters need this much health.
constexpr float kShooterMinHealth = 32.0f;
// Shots leave this high above the shooter's feet.
constexpr float kMuzzleHeight = 3.0f;
// Shots and arrivals fall to a quarter of their loudness this far away.
constexpr double kEffectRange = 100.0;

// The type number is compared before the static_cast, so an object of another type, like a null
// one, comes back as null.
Character* AsCharacter(WorldObject* object) {
    return object != nullptr && object->GetType() == Character::kType
               ? static_cast<Character*>(object)
               : nullptr;
}

// Move code of a resumed move: a stopped character runs (4).
int32_t ResumedMoveCode(int32_t mode) {
    return mode == CharacterState::kStopped ? 4 : mode;
}

// The goal is copied into the event at the time of the call, so a new goal must be stored before
// this runs. Going through the queue also makes the resumed move pass the same health, firing and
// distance tests as a fresh order.
void PostMove(ActorContext& game, int32_t time, Character& character, int32_t moveCode) {
    game.GameTimeQueue().Post(
        time, MakeEvent<MoveCommandEvent>(character, character.GetGoal(), moveCode));
}

// Wandering of the aim point on one axis: up to 1.6384 units either way.
float AimWander() {
    // A draw of 16384 gives no offset and a draw of 0 gives -1.6384.
    return static_cast<float>(GameRandom::Next() - 16384) * 0.0001f;
}

}  // namespace

// --- CharacterEvent ----------------------------------------------------------------------------

CharacterEvent::CharacterEvent(const Character& character) : characterId_(character.GetId()) {}

CharacterEvent::CharacterEvent(BlockReader& reader) : Event(reader), readBack_(true) {
    characterId_ = reader.ReadInt32();
}

// Looking the id up at each call, instead of keeping a pointer, is what lets an event outlive its
// character. The Execute methods built on this base test the result before they touch anything.
Character* CharacterEvent::LiveCharacter() const {
    ActorContext* game = ContextOf(*this);
    if (readBack_ || game == nullptr)
        return nullptr;
    return AsCharacter(game->Objects().FindObject(characterId_));
}

// GetType is virtual, so the header carries the number of the concrete event. Derived fields
// follow the id, and the reading constructors take them in this same order; a field added to one
// side must be added at the same place on the other.
void CharacterEvent::WriteHead(std::ostream& out) const {
    blockio::WriteHeader(out, GetType(), 1);
    Event::Write(out);
    blockio::WriteInt32(out, characterId_);
}

// --- MoveCommandEvent --------------------------------------------------------------------------

MoveCommandEvent::MoveCommandEvent(const Character& character, const Vertex3& goal,
                                   int32_t moveCode)
    : CharacterEvent(character), goal_(goal), moveCode_(moveCode) {}

MoveCommandEvent::MoveCommandEvent(BlockReader& reader) : CharacterEvent(reader) {
    goal_.x = reader.ReadFloat();
    goal_.y = reader.ReadFloat();
    goal_.z = reader.ReadFloat();
    moveCode_ = reader.ReadInt32();
}

void MoveCommandEvent::Write(std::ostream& out) const {
    WriteHead(out);
    blockio::WriteFloat(out, goal_.x);
    blockio::WriteFloat(out, goal_.y);
    blockio::WriteFloat(out, goal_.z);
    blockio::WriteInt32(out, moveCode_);
}

void MoveCommandEvent::Execute() {
    Character* character = LiveCharacter();
    if (character == nullptr)
        return;
    CharacterState& state = character->GetState();
    const int32_t code = state.GetHealthCode();
    if (code == CharacterState::kDead || code == CharacterState::kDying)
        return;
    const int32_t t = GetDueTime();
    // Steering now would move a character that has to stand for its fire animation. Only the goal
    // is kept: FireEndEvent later resumes with the move mode of the state, not with this command's
    // move code.
    if (state.GetFiringStance() == CharacterState::kFiring) {
        // The end of the firing resumes the move towards this goal.
        character->SetGoal(goal_);
        // Needed even when the goal is unchanged: a repeated order to a point already reported
        // must be able to produce a new report.
        character->ClearReportedPoint();
        return;
    }
    ActorContext& game = *ContextOf(*this);
    Location4D& location = character->GetLocation();
    {
        std::lock_guard<std::mutex> hold(character->SharedLock());
        location.Update(t);
    }
    const Vertex3 position = location.GetPositionAt(t);
    const float dx = goal_.x - position.x;
    const float dy = goal_.y - position.y;
    // Height is left out of the distance. An offset of (0.3, 0.1) gives 0.10, below 0.125, and
    // counts as being there already; (0.3, 0.2) gives 0.13 and moves.
    character->SetCommandedMoveMode(
        dx * dx + dy * dy >= kMoveThresholdSquared ? moveCode_ : CharacterState::kStopped);
    character->SetGoal(goal_);
    character->ClearReportedPoint();
    // Steering comes last because it works from the goal and mode stored just above. The null hit
    // means that no wall contact prompted this call.
    character->SteerToGoal(game, t, nullptr);
}

// --- ShootCommandEvent -------------------------------------------------------------------------

void ShootCommandEvent::Execute() {
    ActorContext& game = *ContextOf(*this);
    Character* shooter = AsCharacter(game.Objects().FindObject(shooterId_));
    WorldObject* target = game.Objects().FindObject(targetId_);
    if (shooter == nullptr || target == nullptr)
        return;
    CharacterState& state = shooter->GetState();
    if (state.GetHealth() < kShooterMinHealth)
        return;
    const int32_t t = GetDueTime();
    Location4D& location = shooter->GetLocation();

    const Vertex3 origin = location.GetPositionAt(t) + Vertex3(0.0f, 0.0f, kMuzzleHeight);
    BBox targetBox;
    target->GetBoundingBox(targetBox, t);
    // The midpoint of the box corners, so a box from z = 0 to z = 6 is aimed at on height 3.
    const Vertex3 aimPoint = (targetBox.min + targetBox.max) * 0.5f;

    Vertex3 direction = aimPoint - origin;
    // The wander is added before normalising, so it is a miss in world units and its angle shrinks
    // with range: an offset of 1.6384 across the line of fire is about 9 degrees at 10 units but
    // about 1 degree at 100.
    direction.x += AimWander();
    direction.y += AimWander();
    direction.z += AimWander();
    direction = direction / direction.Length();
    // Two separate statements fix which draw comes first; as arguments of one call their order of
    // evaluation would be unspecified.
    const int32_t draw1 = GameRandom::Next();
    const int32_t draw2 = GameRandom::Next();
    state.ScatterAim(direction, draw1, draw2);

    SpawnLaserBolt(game, origin, location.GetRoomID(), direction, t, *shooter);

    {
        std::lock_guard<std::mutex> hold(shooter->SharedLock());
        // The shooter faces the scattered direction, the one the bolt really takes, not the line
        // to the target's centre.
        location.SetRotZ(Character::HeadingTowards(direction));
    }
    game.GameTimeQueue().Post(t, MakeEvent<SetObjectVelocityEvent>(*shooter, Vertex3(0, 0, 0)));

    // Without a weapon the bolt and the stop still stand, but no firing stance begins, and so no
    // FireEndEvent is posted to resume a move.
    HeldWeapon* weapon = shooter->GetWeapon();
    if (weapon == nullptr)
        return;
    shooter->SetFiringStance(CharacterState::kFiring, t);
    char fireName[16];
    // The fire animation is chosen by the weapon's mode: mode 2 looks up "F2".
    std::snprintf(fireName, sizeof fireName, "F%d", weapon->GetMode());
    const WeaponDesc* weaponDesc = weapon->GetDescription();
    const int32_t fireLength = weaponDesc->GetAnimLength(weaponDesc->AnimTypeFromName(fireName));
    // The stance ends one millisecond before the animation does: a length of 500 gives t + 499.
    // The floor of 2 keeps the end at least 1 ms after the shot, even for a length of zero.
    game.GameTimeQueue().Post(gametime::Add(t, static_cast<int64_t>(std::max(fireLength, 2)) - 1),
                              MakeEvent<FireEndEvent>(*shooter, CharacterState::kNormal));
}

// --- StanceCommandEvent ------------------------------------------------------------------------

StanceCommandEvent::StanceCommandEvent(const Character& character, int32_t posture)
    : CharacterEvent(character), posture_(posture) {}

StanceCommandEvent::StanceCommandEvent(BlockReader& reader) : CharacterEvent(reader) {
    posture_ = reader.ReadInt32();
}

void StanceCommandEvent::Write(std::ostream& out) const {
    WriteHead(out);
    blockio::WriteInt32(out, posture_);
}

void StanceCommandEvent::Execute() {
    Character* character = LiveCharacter();
    if (character == nullptr)
        return;
    const int32_t t = GetDueTime();
    // The result is not tested: after a refusal a moving character still has its move posted
    // again, with the posture it had.
    character->SetPosture(posture_, t);
    // A moving character takes its move again so that its speed follows the posture.
    if (character->GetLocation().velocity.LengthSquared() > 1e-10f)
        PostMove(*ContextOf(*this), t, *character, character->GetState().GetMoveMode());
}

// --- RallyEvent --------------------------------------------------------------------------------

void RallyEvent::Execute() {
    ActorContext& game = *ContextOf(*this);
    Character* rallying = AsCharacter(game.Objects().FindObject(rallyingId_));
    Character* rallied = AsCharacter(game.Objects().FindObject(ralliedId_));
    if (rallying == nullptr || rallied == nullptr)
        return;
    CharacterState& state = rallied->GetState();
    if (state.GetMorale() >= kBrokenMorale)
        return;
    {
        std::lock_guard<std::mutex> hold(rallied->SharedLock());
        state.SetMorale(state.GetMorale() + kRallyBoost);
        // The cap applies only once the boost has lifted the morale past the broken mark. From 10
        // the boost leads to 60, and a maximum of 40 brings that down to 40.
        if (state.GetMorale() > kBrokenMorale)
            state.SetMorale(std::min(state.GetMorale(), state.GetMaxMorale()));
    }
    // Morale is read again after the cap, so a character whose maximum is itself 20 or less is not
    // announced as rallied.
    if (state.GetMorale() <= kBrokenMorale)
        return;
    Character::SendToAI(
        game, std::make_unique<CAITroopStatusMsg>(GetDueTime(), ralliedId_, state, kStatusRally));
}

// --- FireEndEvent ------------------------------------------------------------------------------

FireEndEvent::FireEndEvent(const Character& character, int32_t stance)
    : CharacterEvent(character), stance_(stance) {}

void FireEndEvent::Execute() {
    Character* character = LiveCharacter();
    if (character == nullptr)
        return;
    const int32_t t = GetDueTime();
    // The stance must have left kFiring by the time the posted move runs, or that move would only
    // store its goal again. A stopped character is resumed with code 4, but if it already stands
    // at its goal the distance test in the move command turns that back into kStopped.
    character->SetFiringStance(stance_, t);
    if (stance_ == CharacterState::kNormal)
        PostMove(*ContextOf(*this), t, *character,
                 ResumedMoveCode(character->GetState().GetMoveMode()));
}

// --- ArriveEvent -------------------------------------------------------------------------------

ArriveEvent::ArriveEvent(const Character& character) : CharacterEvent(character) {}

void ArriveEvent::Execute() {
    Character* character = LiveCharacter();
    if (character == nullptr)
        return;
    ActorContext& game = *ContextOf(*this);
    const int32_t t = GetDueTime();
    // The event carries no goal of its own, so an arrival posted for an earlier move is judged
    // against the current goal. The reported flag is taken here, before anything below can change
    // it.
    const Vertex3 goal = character->GetGoal();
    const bool reported = character->IsGoalReported();
    Location4D& location = character->GetLocation();
    const Vertex3 position = location.GetPositionAt(t);
    const float dx = position.x - goal.x;
    const float dy = position.y - goal.y;
    // With offsets of 1.5 on both axes the sum is 4.5, so the move is posted again; with 1.4 on
    // both it is 3.92 and counts as arrived.
    if (dx * dx + dy * dy >= kArrivalCheckSquared) {
        // A goal already reported, as reached or as blocked, is not pursued again, which ends the
        // chain of moves and arrivals.
        if (!reported)
            PostMove(game, t, *character, ResumedMoveCode(character->GetCommandedMoveMode()));
        return;
    }

    {
        std::lock_guard<std::mutex> hold(character->SharedLock());
        location.Update(t);
        // The velocity drops to three eighths at once, so a speed of 8 becomes 3, and the event
        // posted below for the same time brings it to zero.
        location.velocity *= 0.375f;
    }
    game.GameTimeQueue().Post(t, MakeEvent<SetVelocityEvent>(GetCharacterId(), Vertex3(0, 0, 0)));
    // This setter takes SharedLock itself, so it has to stay outside the block above; a std::mutex
    // must not be locked twice by one thread.
    character->SetMoveMode(CharacterState::kStopped, t);
    character->SetCommandedMoveMode(CharacterState::kStopped);
    ScheduleObjectUpdate(game, location, t, t + 5);

    if (!reported) {
        Character::SendToAI(game, std::make_unique<CAIArrivedMsg>(t, GetCharacterId(), goal));
        const ObjDesc* description = character->GetDescription();
        if (Sound* arrival = description != nullptr ? description->GetArriveSound() : nullptr)
            arrival->PlayAttached(character->GetId(), location, t, SoundManager::kStealIfLouder,
                                  true, kEffectRange);
    }
    // From here on IsGoalReported holds until a move command or a different goal clears it, so a
    // second arrival for this goal sends no message and plays no sound.
    character->MarkGoalReported();
}

// --- HitRecoveryEvent --------------------------------------------------------------------------

HitRecoveryEvent::HitRecoveryEvent(const Character& character, int32_t healthCode)
    : CharacterEvent(character), healthCode_(healthCode) {}

HitRecoveryEvent::HitRecoveryEvent(BlockReader& reader) : CharacterEvent(reader) {
    healthCode_ = reader.ReadInt32();
}

void HitRecoveryEvent::Write(std::ostream& out) const {
    WriteHead(out);
    blockio::WriteInt32(out, healthCode_);
}

void HitRecoveryEvent::Execute() {
    Character* character = LiveCharacter();
    if (character == nullptr)
        return;
    CharacterState& state = character->GetState();
    const int32_t code = state.GetHealthCode();
    if (code == CharacterState::kDead)
        return;
    // A hit animation may still have its end pending when the character starts to die. That end
    // must not cut the dying short; only the event carrying kDead may finish it.
    if (code == CharacterState::kDying && healthCode_ != CharacterState::kDead)
        return;
    const int32_t t = GetDueTime();
    // The code is first reset to kOk, then setting the health to its own value derives the code
    // anew. The lock is taken only afterwards because SetHealthCode locks for itself.
    character->SetHealthCode(CharacterState::kOk, t);
    std::lock_guard<std::mutex> hold(character->SharedLock());
    state.SetHealth(state.GetHealth(), t);
}

// --- SpawnLaserBolt ----------------------------------------------------------------------------

Matrix LaserBoltPlacement(const Vertex3& origin, const Vertex3& direction) {
    // For a level shot along (0, 1, 0) the axes come out as x = (-1, 0, 0), y = (0, -1, 0) and z =
    // (0, 0, 1). For a steep upward shot the cross product with (0, 0, 1) would shrink towards
    // zero, hence the other reference: straight up gives x = (1, 0, 0) and z = (0, 1, 0).
    const Vertex3 back = direction.Negated();
    const Vertex3 reference =
        direction.z >= 0.86f ? Vertex3(0.0f, 1.0f, 0.0f) : Vertex3(0.0f, 0.0f, 1.0f);
    const Vertex3 xAxis = back.Cross(reference);
    return Matrix(xAxis, back, xAxis.Cross(back), origin);
}

void SpawnLaserBolt(ActorContext& game, const Vertex3& origin, int32_t roomNumber,
                    Vertex3& direction, int32_t time, WorldObject& owner) {
    // Done before the early returns, so the caller gets a unit direction back even when no bolt is
    // launched; the shoot command turns the shooter by it afterwards.
    direction = direction / direction.Length();

    const auto* ownerDesc = dynamic_cast<const AnimObjDesc*>(owner.GetDescription());
    if (ownerDesc == nullptr)
        return;
    // The cast gives null both for a missing description and for one of another kind, and either
    // way no bolt is launched.
    auto* laserDesc =
        dynamic_cast<LaserDesc*>(game.Assets().GetDescription(ownerDesc->GetBulletFile()));
    if (laserDesc == nullptr)
        return;

    Location4D location;
    location.SetMatrix(LaserBoltPlacement(origin, direction), time);
    location.SetRoomID(roomNumber);
    // The direction has unit length here, so the bolt's speed is exactly the one in its
    // description.
    location.velocity = direction * laserDesc->GetSpeed();

    auto add = AddObjectEvent::ForCurrentLevel(
        game, std::make_unique<LaserBolt>(laserDesc, location, time, owner.GetId()), roomNumber, 0);
    if (add == nullptr)
        return;
    add->SetCallback(nullptr, owner.GetId());
    // The lifetime counts from the launch time, not from when the bolt enters the room. Everything
    // set on the event has to come before the Post, which takes ownership and leaves the pointer
    // empty.
    add->SetRemovalTime(gametime::Add(time, laserDesc->GetLifeTime()));
    game.GameTimeQueue().Post(time, std::move(add));
    // Reached only once the bolt is posted, so a launch given up earlier makes no sound. It plays
    // at the muzzle point and does not follow the shooter.
    if (Sound* shot = laserDesc->GetShootSound())
        shot->PlayAt(origin, SoundManager::kStealIfLouder, true, kEffectRange);
}
