/*
 * Keeps a character's posture, movement, health and morale, and draws and bounds it through its
 * troop description. The setters change state_ under SharedLock(), and Draw and GetBoundingBox
 * look up its animation code in the description. TakeHit is the longest path: it lowers shields,
 * health and morale, sets a dying or hit state, tells the AI, and posts a HitRecoveryEvent for the
 * time when the animation of that state has run its length.
 */
#include "actors/Character.h"

#include <algorithm>
#include <mutex>

#include "actors/ActorContext.h"
#include "actors/CharacterActions.h"
#include "actors/HeldWeapon.h"
#include "actors/MotionEvents.h"
#include "actors/TroopDesc.h"
#include "core/CAIGameMessages.h"
#include "core/GameObjInfo.h"
#include "render/RenderHost.h"
#include "render/Renderer.h"

namespace {

// The death or hit animation name of a posture: "S", "K" or "P" and the rest of the name.
const char* PostureLetter(int32_t posture) {
    // Every posture other than standing and kneeling shares the "P" animations.
    switch (posture) {
        case CharacterState::kStand:
            return "S";
        case CharacterState::kKneel:
            return "K";
        default:
            return "P";
    }
}

}  // namespace

Character::Character(TroopDesc* desc, const Location4D& location, const CharacterState* rosterState,
                     int32_t time, int32_t targetId)
    : WorldObject(desc, location, time, targetId), goal_(location.GetPositionAt(time)) {
    if (rosterState != nullptr)
        state_ = *rosterState;
    // Comes after the roster copy, so that the animation code is worked out from the copied state.
    state_.UpdateAnimCode(time);
    if (desc != nullptr && desc->GetWeaponDesc() != nullptr)
        weapon_ = std::make_unique<HeldWeapon>(desc->GetWeaponDesc(), this, time);
}

Character::~Character() = default;

void Character::SetGoal(const Vertex3& goal) {
    // Setting the same goal again keeps the reported point; the comparison has to precede the
    // assignment.
    if (!goal.IsEqual(goal_))
        ClearReportedPoint();
    goal_ = goal;
}

TroopDesc& Character::GetTroopDesc() const {
    // The cast relies on the constructor, which accepts only a TroopDesc. It also accepts null,
    // and such a character must not get here.
    return *static_cast<TroopDesc*>(GetDescription());
}

bool Character::IsPlayer(const ActorContext& game) const {
    return game.Objects().GetPlayer() == this;
}

void Character::SendToAI(ActorContext& game, std::unique_ptr<CAIMessage> message) {
    game.SendToAI(std::move(message));
}

void Character::Draw(Renderer& renderer, int flags) {
    const RenderHost* host = renderer.GetHost();
    // The character whose view is being rendered is not drawn.
    if (host != nullptr && host->IsViewpoint(*this))
        return;
    const Matrix placement = GetLocation().GetMatrixAt(renderer.GetFrameTime());
    GetTroopDesc().DrawAnim(renderer, placement, flags, state_.GetAnimCode(),
                            state_.GetAnimChangeTime());
}

Vertex3 Character::GetEyeOffset() const {
    return GetTroopDesc().GetPostureEyeOffset(state_.GetPosture());
}

void Character::GetBoundingBox(BBox& box, int32_t time) {
    // Without models GetAnimBox would throw, so the base class's box is used.
    if (GetTroopDesc().GetRoomCount() == 0) {
        WorldObject::GetBoundingBox(box, time);
        return;
    }
    const BBox local = GetTroopDesc().GetAnimBox(state_.GetAnimCode());
    const Matrix placement = GetLocation().GetMatrixAt(time);
    // The box of all eight carried corners, so that a turned character keeps a proper box.
    box = BBox();
    for (int corner = 0; corner < 8; ++corner) {
        // Each bit of the corner number picks min or max on one axis: corner 5, binary 101, is max
        // x, min y, max z.
        const Vertex3 point((corner & 1) ? local.max.x : local.min.x,
                            (corner & 2) ? local.max.y : local.min.y,
                            (corner & 4) ? local.max.z : local.min.z);
        box += placement.TransformPoint(point);
    }
}

GameObjInfo* Character::MakeInfo(int32_t time) {
    const ObjDesc* desc = GetDescription();
    return new CharacterInfo(time, desc->GetWidth(), desc->GetHeight(), GetLocation(), GetType(),
                             GetTargetId(), state_);
}

void Character::SetMoveMode(int32_t mode, int32_t time) {
    // Mode 1 becomes 2, and 3 or 4 becomes 4 when standing and 2 otherwise; other modes pass
    // unchanged. A kneeling character asked for 3 gets 2.
    if (mode == 1) {
        mode = 2;
    } else if (mode == 3 || mode == 4) {
        mode = state_.GetPosture() == CharacterState::kStand ? 4 : 2;
    }
    std::lock_guard<std::mutex> hold(SharedLock());
    state_.SetMoveMode(mode, time);
}

bool Character::SetPosture(int32_t posture, int32_t time) {
    // Standing needs no bit and is not refused. A mask of 6 allows kneeling and prone but not
    // flying; a refusal leaves the state as it was.
    int32_t requiredBit = 0;
    if (posture == CharacterState::kKneel) {
        requiredBit = 2;
    } else if (posture == CharacterState::kProne) {
        requiredBit = 4;
    } else if (posture == CharacterState::kFly) {
        requiredBit = 8;
    }
    if (requiredBit != 0 && (GetTroopDesc().GetAllowedPostures() & requiredBit) == 0)
        return false;
    std::lock_guard<std::mutex> hold(SharedLock());
    state_.SetPosture(posture, time);
    return true;
}

void Character::PostStop(ActorContext& game, int32_t time) const {
    game.GameTimeQueue().Post(time, MakeEvent<SetVelocityEvent>(GetId(), Vertex3(0, 0, 0)));
}

void Character::HaltKeyTurns(int32_t time) {
    const auto hold = HoldLocation(GetLocation());
    // The location is brought up to this time before the turn rates are cleared, so the turn made
    // so far is kept.
    GetLocation().Update(time);
    GetLocation().spinZ = 0.0f;
    GetLocation().spinX = 0.0f;
}

int32_t Character::AnimLength(const std::string& name) const {
    const TroopDesc& desc = GetTroopDesc();
    // An unknown name gives 0, and an event timed by it is then due at once.
    return desc.GetAnimLength(desc.AnimTypeFromName(name));
}

bool Character::IsDown() const {
    const int32_t code = state_.GetHealthCode();
    return code == CharacterState::kDead || code == CharacterState::kDying;
}

void Character::SetHealthCode(int32_t code, int32_t time) {
    std::lock_guard<std::mutex> hold(SharedLock());
    state_.SetHealthCode(code);
    state_.UpdateAnimCode(time);
}

void Character::SetFiringStance(int32_t stance, int32_t time) {
    std::lock_guard<std::mutex> hold(SharedLock());
    state_.SetFiringStance(stance);
    state_.UpdateAnimCode(time);
}

void Character::AddExperience(float points) {
    std::lock_guard<std::mutex> hold(SharedLock());
    state_.SetExperience(state_.GetExperience() + points);
}

void Character::TakeHit(ActorContext& game, int32_t damage, WorldObject* /*self*/, int32_t time,
                        int32_t inflictorId) {
    // Without health left a further hit is ignored, so it cannot report a second death.
    if (state_.GetHealth() <= 0.0f)
        return;
    WorldObject* inflictorObject = game.Objects().FindObject(inflictorId);
    // An inflictor that is gone or is no character earns no experience, but its id still goes into
    // the messages.
    Character* inflictor = inflictorObject != nullptr && inflictorObject->GetType() == kType
                               ? static_cast<Character*>(inflictorObject)
                               : nullptr;

    // Morale falls faster the more hurt the character already is.
    const float maxHealth = state_.GetMaxHealth();
    // Taken before the damage, so the hit is weighed by the health it found. With multipliers of 2
    // (high) and 1 (low) and health 75 of 100, each point costs 2 * 0.25 + 1 * 0.75 = 1.25 morale.
    const float healthFraction = maxHealth > 0.0f ? state_.GetHealth() / maxHealth : 0.0f;
    const float moraleLossPerPoint =
        static_cast<float>(game.Prefs().Double(kPrefHighMoraleMul)) * (1.0f - healthFraction) +
        static_cast<float>(game.Prefs().Double(kPrefLowMoraleMul)) * healthFraction;
    const float moraleBefore = state_.GetMorale();

    const float amount = static_cast<float>(damage);
    {
        // The scope must end before SetHealthCode below, which locks SharedLock() again; a
        // std::mutex cannot be taken twice by one thread.
        std::lock_guard<std::mutex> hold(SharedLock());
        if (state_.GetShields() > 0.0f) {
            state_.SetShields(state_.GetShields() - amount);
            // Damage beyond the shields carries over: shields 5 and damage 20 leave -15, and
            // health loses 15.
            if (state_.GetShields() < 0.0f)
                state_.SetHealth(state_.GetHealth() + state_.GetShields(), time);
        } else {
            state_.SetHealth(state_.GetHealth() - amount, time);
        }
        state_.SetMorale(std::max(0.0f, moraleBefore - amount * moraleLossPerPoint));
    }

    const bool player = IsPlayer(game);
    // Read before kHit replaces it below, because the recovery event is given this code.
    const int32_t code = state_.GetHealthCode();
    const bool fatal = code == CharacterState::kDead || code == CharacterState::kDying ||
                       state_.GetHealth() <= 0.0f;
    const std::string posture = PostureLetter(state_.GetPosture());

    // With the no-damage preference a fatal hit takes the lower branch, although health has
    // already been reduced.
    if (!game.Prefs().Flag(kPrefNoDamage) && fatal) {
        if (inflictor != nullptr)
            inflictor->AddExperience(20.0f);
        if (player)
            HaltKeyTurns(time);
        PostStop(game, time);
        SendToAI(game, std::make_unique<CAIDamagedMsg>(time, GetId(), damage, 0, inflictorId));
        SendToAI(game, std::make_unique<CAIKilledMsg>(time, GetId(), inflictorId));
        SetHealthCode(CharacterState::kDying, time);
        // A standing character dies with "SYXX", and turns from dying to dead once that length has
        // passed.
        game.GameTimeQueue().Post(time + AnimLength(posture + "YXX"),
                                  MakeEvent<HitRecoveryEvent>(*this, CharacterState::kDead));
        return;
    }

    if (inflictor != nullptr)
        inflictor->AddExperience(10.0f);
    // Sent only by the hit that crosses 20: morale 25 to 15 reports it, 15 to 5 does not.
    if (moraleBefore >= 20.0f && state_.GetMorale() < 20.0f)
        SendToAI(game, std::make_unique<CAIBrokenMsg>(time, GetId(), inflictorId));
    // The player keeps moving through a hit that does not kill.
    if (!player)
        PostStop(game, time);
    SetHealthCode(CharacterState::kHit, time);
    game.GameTimeQueue().Post(time + AnimLength(posture + "IXX"),
                              MakeEvent<HitRecoveryEvent>(*this, code));
    SendToAI(game, std::make_unique<CAIDamagedMsg>(time, GetId(), damage, 0, inflictorId));
}

bool PlayerIsDown(const ActorContext& game) {
    // A missing player counts as not down.
    const auto* player = dynamic_cast<const Character*>(game.Objects().GetPlayer());
    return player != nullptr && player->IsDown();
}
