/*
 * Runs a door through closed, opening, open and closing, and places its model in the portal. Open
 * and Close start a movement: SetState changes the state and the sound, the animation clock
 * restarts, and PostEnd queues a DoorEndEvent that later enters the resting state through
 * SetState. The state doubles as the animation number given to the description for drawing, hit
 * tests and sounds. GetPose supplies the matrix that Draw inverts and that callers hand to the hit
 * tests. Without a description nothing is drawn or hit.
 */
#include "actors/DoorState.h"

#include "actors/ActorContext.h"
#include "actors/DoorDesc.h"
#include "actors/WorldObject.h"
#include "core/BBox.h"
#include "level/PortalLink.h"
#include "level/Room.h"
#include "render/Renderer.h"
#include "sound/Sound.h"
#include "sound/SoundManager.h"
#include "stream/EventContext.h"
#include "stream/EventQueue.h"
#include "stream/LevelLifetime.h"
#include "world/CollisionHit.h"
#include "world/DrawableList.h"
#include "world/Portal.h"
#include "world/ZelRoom.h"

namespace {

// A door's sound falls to a quarter of its loudness this far from the doorway.
constexpr double kDoorSoundRange = 10.0;

// A half turn about the x axis: the door seen from the other side of its portal.
Matrix FlipMatrix() {
    // Point (1, 2, 3) becomes (1, -2, -3): reversing two axes is still a rotation, where reversing
    // one would mirror the model.
    Matrix flip;
    flip.SetYAxis(0.0f, -1.0f, 0.0f);
    flip.SetZAxis(0.0f, 0.0f, -1.0f);
    return flip;
}

// The first portal of a model room, or null.
const Portal* FirstPortal(const ZelRoom* model) {
    if (model == nullptr || model->GetPortalList() == nullptr) {
        return nullptr;
    }
    for (const Drawable* child : model->GetPortalList()->Children()) {
        if (child->GetType() == kBlockPortal) {
            return static_cast<const Portal*>(child);
        }
    }
    return nullptr;
}

}  // namespace

DoorState::DoorState(DoorDesc* description, int state, int flag)
    : state_(state), flag_(flag), description_(description) {}

int DoorState::GetDoorType() const {
    return description_ != nullptr ? description_->GetDoorType() : 0;
}

float DoorState::GetRange() const {
    return description_ != nullptr ? description_->GetRange() : 0.0f;
}

bool DoorState::Open(EventContext& context, int32_t t) {
    // Noted before the state check, so calls while the door is open put off Close. A call during
    // closing does not reverse the door; it takes another call once the door is closed.
    lastUse_ = t;
    if (state_ != kClosed) {
        return false;
    }
    SetState(context, kOpening);
    animOrigin_ = t;
    // Must follow SetState, because PostEnd takes the animation length from state_.
    PostEnd(context, t, kOpen);
    return true;
}

bool DoorState::Close(EventContext& context, int32_t t) {
    const int32_t rest = description_ != nullptr ? description_->GetRestTime() : 0;
    // The wait counts from the last Open call, not from the end of the opening. With Rest at 500
    // and the last use at 10000, the door stays open at 11050 and may close from 11051.
    if (state_ != kOpen || t - lastUse_ <= rest + kCloseDelayMs) {
        return false;
    }
    SetState(context, kClosing);
    animOrigin_ = t;
    PostEnd(context, t, kClosed);
    return true;
}

void DoorState::PostEnd(EventContext& context, int32_t t, int target) {
    // The end comes after the animation of the state just entered (opening or closing).
    const int32_t length = description_ != nullptr ? description_->GetAnimLength(state_) : 0;
    context.GameTimeQueue().Post(t + length, MakeEvent<DoorEndEvent>(this, target, levelSerial_));
}

void DoorState::SetState(EventContext& context, int s) {
    if (currentSound_ != nullptr) {
        currentSound_->Stop();
        currentSound_ = nullptr;
    }
    state_ = s;
    const AnimRecord* anim = description_ != nullptr ? description_->FindAnim(s) : nullptr;
    if (anim == nullptr || anim->sound == nullptr) {
        return;
    }
    // Remembered even if no player is near to hear it, so the next SetState stops it.
    currentSound_ = anim->sound;
    // Heard only from the rooms the door joins, at the doorway of the player's side. Every
    // owner of the game's events is its ActorContext.
    const WorldObject* player = static_cast<ActorContext&>(context).Objects().GetPlayer();
    if (player == nullptr) {
        return;
    }
    const int32_t playerRoom = player->GetLocation().GetRoomID();
    for (const PortalLink* side : sides_) {
        if (side != nullptr && side->GetRoom() != nullptr &&
            side->GetRoom()->GetIndex() == playerRoom && side->GetPortal() != nullptr) {
            currentSound_->PlayAt(side->GetPortal()->GetMatrix().GetTranslation(),
                                  anim->soundFlags | SoundManager::kStealIfLouder, true,
                                  kDoorSoundRange);
        }
    }
}

Matrix DoorState::GetPose(const Portal& portal, bool flip) const {
    const AnimRecord* anim = description_ != nullptr ? description_->FindAnim(state_) : nullptr;
    // Model numbers start at 1, so 0 or a number above the room count gives the identity.
    if (anim == nullptr || anim->model < 1 || anim->model > description_->GetRoomCount()) {
        return Matrix();
    }
    const Portal* own = FirstPortal(description_->GetRoom(anim->model).model);
    if (own == nullptr) {
        return Matrix();
    }
    const Matrix toPortal = portal.GetMatrix().RigidInverse();
    // Applied right to left: from the room into the portal's frame, through the half turn if
    // asked, then by the model's own portal into model coordinates.
    return flip ? own->GetMatrix() * FlipMatrix() * toPortal : own->GetMatrix() * toPortal;
}

void DoorState::Draw(Renderer& renderer, const Matrix& /*camera*/, LightList* /*lights*/,
                     const Portal& portal, bool flip) {
    if (description_ == nullptr) {
        return;
    }
    // The pose carries the room into the model; the model is drawn placed by its inverse.
    const Matrix pose = GetPose(portal, flip);
    renderer.PushMatrix();
    // DrawAnim takes the start time of the animation, whereas the hit tests below pass the time
    // elapsed since then.
    description_->DrawAnim(renderer, pose.RigidInverse(), 0, state_, animOrigin_);
    renderer.PopMatrix();
}

bool DoorState::SweptBoxHit(int32_t t, const BBox& box, const Vertex3& move, float floorCosine,
                            CollisionHit* hit, const Matrix& pose) const {
    if (description_ == nullptr) {
        return false;
    }
    // Takes the hit details when the caller wants only the yes or no.
    CollisionHit local;
    return description_->SweptBoxHitAnim(t - animOrigin_, state_, box, move, floorCosine,
                                         hit != nullptr ? *hit : local, pose);
}

bool DoorState::SegmentHit(int32_t t, const Vertex3& from, const Vertex3& to, const Matrix& pose,
                           Vertex3* point, Vertex3* normal) const {
    if (description_ == nullptr) {
        return false;
    }
    return description_->SegmentHitAnim(t - animOrigin_, state_, from, to, pose, point, normal);
}

void DoorState::AddSide(PortalLink* link) {
    if (sides_[0] == nullptr) {
        sides_[0] = link;
    } else if (sides_[1] == nullptr) {
        sides_[1] = link;
    }
}

void DoorEndEvent::Execute() {
    EventContext* context = GetOwner();
    if (context == nullptr) {
        return;
    }
    // The serial is the event's own copy, so the level can be checked before door_ is touched; the
    // door may be gone together with its level.
    LevelLifetime::RunIfAlive(levelSerial_, [&] { door_->SetState(*context, target_); });
}
