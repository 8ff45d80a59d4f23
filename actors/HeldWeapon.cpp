/*
 * Runs a held weapon from key press to bolt. An input changes the state through ChangeState, which
 * derives an animation code from state and mode, looks up the animation and posts a
 * WeaponAnimEvent for its end; that event comes back through OnAnimEnd, which settles the weapon
 * in its resting state or, with the trigger still held, pulls again. PullTrigger fires the current
 * mode's launches at once or queues them as LaunchEvents. Sound, HUD and drawing read the same
 * code or mode, so both must be up to date before they are refreshed.
 */
#include "actors/HeldWeapon.h"

#include <cmath>

#include "actors/ActorContext.h"
#include "actors/Character.h"
#include "actors/Hud.h"
#include "actors/LaserDesc.h"
#include "actors/ObjectEvents.h"
#include "actors/Projectile.h"
#include "actors/WeaponDesc.h"
#include "actors/WorldObject.h"
#include "core/GameRandom.h"
#include "core/GameTime.h"
#include "core/Location4D.h"
#include "platform/Clock.h"
#include "render/Renderer.h"
#include "sound/Sound.h"
#include "sound/SoundManager.h"
#include "world/ZelCamera.h"
#include "world/ZelRoom.h"

// Registration supplies the serial and needs game_, which is declared before serial_ and so is
// initialised first. animCode_ starts at 0 and the ready code is 0x310, so the first
// UpdateAnimCode sees a change and stamps the start time.
HeldWeapon::HeldWeapon(WeaponDesc* description, WorldObject* owner, int32_t time)
    : description_(description),
      game_(description != nullptr ? &description->GetGame() : nullptr),
      owner_(owner),
      serial_(game_ != nullptr ? game_->Objects().AddWeapon(*this) : kNoSerial) {
    UpdateAnimCode(time);
    UpdateSound();
    UpdateHud();
}

HeldWeapon::~HeldWeapon() {
    if (serial_ != kNoSerial)
        game_->Objects().RemoveWeapon(serial_);
}

// --- State machine -------------------------------------------------------------------------------

void HeldWeapon::UpdateAnimCode(int32_t t) {
    // State, mode and next mode take one hex digit each, so modes must stay within 0 to 15 to keep
    // the digits apart. Ready in mode 1 gives 0x310; changing from mode 1 to 2 gives 0x612.
    int32_t code = (state_ * 0x10 | mode_) * 0x10;
    if (state_ == kChangingMode) {
        code |= nextMode_;
    }
    // Entering the same code again keeps the old start time, so a repeated key neither restarts
    // the running animation nor delays its end.
    if (code != animCode_) {
        animChangeTime_ = t;
    }
    animCode_ = code;
}

const AnimRecord* HeldWeapon::CurrentAnim() const {
    return description_ != nullptr ? description_->FindAnim(animCode_) : nullptr;
}

void HeldWeapon::ChangeState(int32_t t, int32_t state, int32_t followUp) {
    state_ = state;
    UpdateAnimCode(t);
    if (const AnimRecord* anim = CurrentAnim()) {
        // A start at 1000 with length 250.5 is due at 1250. OnAnimEnd repeats this sum with the
        // same rounding, so an event on time passes its check.
        PostAnimEnd(static_cast<int32_t>(std::floor(anim->length + static_cast<float>(t))));
    } else {
        // No end event will come on this path, so the new mode is taken here, before the code is
        // rebuilt from it.
        if (state == kChangingMode) {
            mode_ = nextMode_;
        }
        state_ = followUp;
        UpdateAnimCode(t);
    }
    // Refreshed last, so that both see the settled state and mode, whichever branch ran.
    UpdateHud();
    UpdateSound();
}

void HeldWeapon::OnAnimEnd(int32_t t) {
    const AnimRecord* anim = CurrentAnim();
    if (anim == nullptr) {
        return;
    }
    // A change after this event was posted has moved the animation's end.
    const float end = std::floor(anim->length + static_cast<float>(animChangeTime_));
    // If a reload due to end at 1500 is interrupted at 1300 by a 400 ms mode change, the event at
    // 1500 finds an end of 1700 and is dropped; the one at 1700 acts.
    if (end > static_cast<float>(t)) {
        return;
    }
    switch (state_) {
        case kLowering:
            state_ = kLowered;
            UpdateAnimCode(t);
            UpdateSound();
            break;
        case kFiring:
            // Passing through ready is needed even when the burst goes on: PullTrigger fires from
            // no other state, and the code's change to ready and back gives the next firing
            // animation a new start time.
            state_ = kReady;
            UpdateAnimCode(t);
            if (triggerHeld_) {
                PullTrigger(t);
            } else {
                UpdateSound();
            }
            break;
        case kLifting:
        case kReloading:
            state_ = kReady;
            UpdateAnimCode(t);
            UpdateSound();
            break;
        // The mode switches only now, so until the animation ends, mode_ still names the old mode.
        case kChangingMode:
            mode_ = nextMode_;
            state_ = kReady;
            UpdateAnimCode(t);
            UpdateSound();
            UpdateHud();
            break;
        // Ready and lowered are resting states, so a leftover event that finds the weapon there
        // changes nothing.
        default:
            break;
    }
}

bool HeldWeapon::OwnerIsDown() const {
    // The cast gives null for a missing owner or one that is no Character, and neither counts as
    // down.
    const auto* character = dynamic_cast<const Character*>(owner_);
    return character != nullptr && character->IsDown();
}

void HeldWeapon::PullTrigger(int32_t t) {
    if (OwnerIsDown()) {
        // A dead hand holds no trigger: a pull ends a burst the trigger kept going.
        triggerHeld_ = false;
        return;
    }
    // Recorded before the state test, so a pull during a firing animation keeps the burst going
    // when it ends. The ends of lifting and reloading don't look at the flag.
    triggerHeld_ = true;
    if (state_ != kReady) {
        return;
    }
    const WeaponMode* mode = description_ != nullptr ? description_->GetMode(mode_) : nullptr;
    if (mode != nullptr) {
        // The mode's first launch can be any number a file holds; the count is bounded.
        const int64_t end = static_cast<int64_t>(mode->firstLaunch) + mode->launchCount;
        // A firstLaunch of 4 with a launchCount of 3 visits 4, 5 and 6. Counting in 64 bits keeps
        // the end from overflowing when firstLaunch is close to the int32 limit.
        for (int64_t n = mode->firstLaunch; n < end; ++n) {
            const auto i = static_cast<int32_t>(n);
            const WeaponLaunch* launch = description_->GetLaunch(i);
            if (launch == nullptr) {
                continue;
            }
            // A launch time is a delay from the pull: 150 on a pull at 1000 comes due at 1150. A
            // queued launch isn't cancelled by a later state or mode change.
            if (launch->time == 0) {
                Launch(t, i);
            } else if (game_ != nullptr) {
                game_->GameTimeQueue().Post(gametime::Add(t, launch->time),
                                            MakeEvent<LaunchEvent>(serial_, i));
            }
        }
    }
    // Entered even when the mode has no launches, so the firing animation and its sound still run.
    ChangeState(t, kFiring, kReady);
}

// Only clears the flag: the running animation plays out, and OnAnimEnd then leaves the weapon
// ready.
void HeldWeapon::ReleaseTrigger(int32_t /*t*/) {
    triggerHeld_ = false;
}

void HeldWeapon::Lift(int32_t t) {
    if (state_ == kLowered) {
        ChangeState(t, kLifting, kReady);
    }
}

void HeldWeapon::Lower(int32_t t) {
    // Allowed from any state but lowered, so lowering can interrupt firing, reloading or a mode
    // change.
    if (state_ != kLowered) {
        ChangeState(t, kLowering, kLowered);
    }
}

void HeldWeapon::ModeUp(int32_t t) {
    const int32_t count = description_ != nullptr ? description_->GetModeCount() : 0;
    // Wraps past the last mode: with three modes, 2 leads to 3 and 3 to 1. It counts from mode_,
    // so a second press during the change picks the same target again.
    nextMode_ = mode_ + 1 > count ? 1 : mode_ + 1;
    ChangeState(t, kChangingMode, kReady);
}

void HeldWeapon::ModeDown(int32_t t) {
    const int32_t count = description_ != nullptr ? description_->GetModeCount() : 0;
    // Wraps the other way: with three modes, 1 leads to 3.
    nextMode_ = mode_ - 1 < 1 ? count : mode_ - 1;
    ChangeState(t, kChangingMode, kReady);
}

void HeldWeapon::Reload(int32_t t) {
    ChangeState(t, kReloading, kReady);
}

void HeldWeapon::PostAnimEnd(int32_t dueTime) {
    if (game_ != nullptr) {
        game_->GameTimeQueue().Post(dueTime, MakeEvent<WeaponAnimEvent>(serial_));
    }
}

// --- Launches ------------------------------------------------------------------------------------

void HeldWeapon::Launch(int32_t t, int32_t number) {
    // Checked again here because a delayed launch may come due after the owner went down.
    if (owner_ == nullptr || game_ == nullptr || description_ == nullptr || OwnerIsDown()) {
        return;
    }
    const WeaponLaunch* launch = description_->GetLaunch(number);
    if (launch == nullptr) {
        return;
    }
    const Location4D& from = owner_->GetLocation();
    Matrix m = from.GetMatrixAt(t);
    m.Translate(owner_->GetEyeOffset());
    Matrix offset;
    offset.TranslationV(launch->offset);
    m = m * offset;

    auto* bolt = dynamic_cast<LaserDesc*>(game_->Assets().GetDescription(launch->bullet));
    if (bolt == nullptr) {
        return;
    }
    Location4D location;
    location.SetMatrix(m, t);
    location.SetRoomID(from.GetRoomID());
    // Forward is the negative y axis, so with a y axis of (0, 1, 0) and speed 0.5 the bolt flies
    // at (0, -0.5, 0).
    location.velocity = m.GetYAxis() * -bolt->GetSpeed();
    if (const auto* character = dynamic_cast<const Character*>(owner_)) {
        // Drawn in separate statements because C++ doesn't fix the order in which call arguments
        // are evaluated; this way the first draw is always draw1.
        const int32_t draw1 = GameRandom::Next();
        const int32_t draw2 = GameRandom::Next();
        character->GetState().ScatterAim(location.velocity, draw1, draw2);
    }
    if (auto add = AddObjectEvent::ForCurrentLevel(
            *game_, std::make_unique<LaserBolt>(bolt, location, t, owner_->GetId()),
            from.GetRoomID(), 0)) {
        // Must be set before the event is moved into the queue. A bolt fired at 1000 with a
        // lifetime of 10000 is removed at 11000.
        add->SetRemovalTime(gametime::Add(t, bolt->GetLifeTime()));
        game_->GameTimeQueue().Post(t, std::move(add));
    }
}

// --- Sound, HUD and drawing ----------------------------------------------------------------------

bool HeldWeapon::OwnerIsPlayer() const {
    // The null test on the owner matters: without it, a weapon with no owner would match a null
    // player.
    return game_ != nullptr && owner_ != nullptr && game_->Objects().GetPlayer() == owner_;
}

void HeldWeapon::UpdateSound() {
    if (!OwnerIsPlayer()) {
        return;
    }
    // Stops the previous animation's sound first, and forgets it so that a silent animation leaves
    // nothing to stop later.
    if (currentSound_ != nullptr) {
        currentSound_->Stop();
        currentSound_ = nullptr;
    }
    const AnimRecord* anim = CurrentAnim();
    if (anim == nullptr || anim->sound == nullptr) {
        return;
    }
    // The player's own weapon is heard in the middle: kept, and taking the quietest channel.
    currentSound_ = anim->sound;
    currentSound_->Play(anim->soundFlags | SoundManager::kStealAlways | SoundManager::kKeep);
}

void HeldWeapon::UpdateHud() {
    if (!OwnerIsPlayer() || description_ == nullptr) {
        return;
    }
    // game_ needs no test of its own, since OwnerIsPlayer is false without a game.
    Hud* display = game_->GetHud();
    if (display == nullptr) {
        return;
    }
    const WeaponMode* mode = description_->GetMode(mode_);
    // The mode's own overlay wins over the description's. If both names are empty, the overlay is
    // removed.
    display->ShowOverlayScreen(mode != nullptr && !mode->hud.empty() ? mode->hud
                                                                     : description_->GetHud());
}

void HeldWeapon::Draw(Renderer& renderer, LightList* /*lights*/) {
    const AnimRecord* anim = CurrentAnim();
    // Model rooms are numbered from 1; 0 means that the animation has no model.
    if (anim == nullptr || anim->model == 0 || anim->model > description_->GetRoomCount()) {
        return;
    }
    const ZelRoom* model = description_->GetRoom(anim->model).model;
    if (model != nullptr && model->GetCamera() != nullptr) {
        renderer.SetCamera(model->GetCamera()->GetMatrix());
    }
    description_->ApplyView(renderer);
    // Without this, scene geometry close to the eye would hide parts of the weapon; it has to come
    // before the weapon is drawn.
    renderer.ClearDepth();
    description_->DrawAnim(renderer, Matrix(), 0, animCode_, animChangeTime_);
}

// --- Events and input ----------------------------------------------------------------------------

void WeaponAnimEvent::Execute() {
    ActorContext* game = ContextOf(*this);
    if (HeldWeapon* weapon =
            game != nullptr ? game->Objects().FindWeapon(weaponSerial_) : nullptr) {
        // Passes the due time rather than the current time, so follow-up animations start exactly
        // where this one ended, even if the event runs late.
        weapon->OnAnimEnd(GetDueTime());
    }
}

void LaunchEvent::Execute() {
    ActorContext* game = ContextOf(*this);
    if (HeldWeapon* weapon =
            game != nullptr ? game->Objects().FindWeapon(weaponSerial_) : nullptr) {
        // The bolt starts from where the owner was at the due time, however late the event runs.
        weapon->Launch(GetDueTime(), launch_);
    }
}

namespace {

// A weapon key on its way from the main thread to the game thread (never recorded).
class WeaponInputEvent : public Event {
public:
    explicit WeaponInputEvent(WeaponInput input) : input_(input) {}
    void Execute() override {
        ActorContext* game = ContextOf(*this);
        if (game == nullptr) {
            return;
        }
        if (HeldWeapon* weapon = game->View().GetFirstPersonWeapon()) {
            // The event's own due time is on the real-time clock, so the game time has to come
            // from the frame.
            ApplyWeaponInput(*weapon, input_, game->Clock().GetFrameTime());
        }
    }

private:
    WeaponInput input_;
};

}  // namespace

void PostWeaponInput(ActorContext& game, WeaponInput input) {
    game.RealTimeQueue().Post(static_cast<int32_t>(platform::NowMs()),
                              MakeEvent<WeaponInputEvent>(input));
}

void ApplyWeaponInput(HeldWeapon& weapon, WeaponInput input, int32_t t) {
    // Without a default case, compilers can warn when a new key is not handled here.
    switch (input) {
        case WeaponInput::kPullTrigger:
            weapon.PullTrigger(t);
            break;
        case WeaponInput::kReleaseTrigger:
            weapon.ReleaseTrigger(t);
            break;
        case WeaponInput::kLift:
            weapon.Lift(t);
            break;
        case WeaponInput::kLower:
            weapon.Lower(t);
            break;
        case WeaponInput::kModeUp:
            weapon.ModeUp(t);
            break;
        case WeaponInput::kModeDown:
            weapon.ModeDown(t);
            break;
        case WeaponInput::kReload:
            weapon.Reload(t);
            break;
    }
}
