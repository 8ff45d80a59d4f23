#include "actors/DoorState.h"

#include "actors/DoorDesc.h"
#include "core/BBox.h"
#include "render/Renderer.h"
#include "stream/EventContext.h"
#include "stream/EventQueue.h"
#include "stream/LevelLifetime.h"
#include "world/CollisionHit.h"
#include "world/DrawableList.h"
#include "world/Portal.h"
#include "world/ZelRoom.h"

namespace {

// A half turn about the x axis: the door seen from the other side of its portal.
Matrix FlipMatrix() {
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
    lastUse_ = t;
    if (state_ != kClosed) {
        return false;
    }
    SetState(context, kOpening);
    animOrigin_ = t;
    PostEnd(context, t, kOpen);
    return true;
}

bool DoorState::Close(EventContext& context, int32_t t) {
    const int32_t rest = description_ != nullptr ? description_->GetRestTime() : 0;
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

void DoorState::SetState(EventContext& /*context*/, int s) {
    // Sounds come from the sound manager; without one every animation sound is null, and the
    // sound of the new state (played at the portals of the player's room) stays silent.
    currentSound_ = nullptr;
    state_ = s;
    if (description_ != nullptr) {
        if (const AnimRecord* anim = description_->FindAnim(s)) {
            currentSound_ = anim->sound;
        }
    }
}

Matrix DoorState::GetPose(const Portal& portal, bool flip) const {
    const AnimRecord* anim = description_ != nullptr ? description_->FindAnim(state_) : nullptr;
    if (anim == nullptr || anim->model < 1 || anim->model > description_->GetRoomCount()) {
        return Matrix();
    }
    const Portal* own = FirstPortal(description_->GetRoom(anim->model).model);
    if (own == nullptr) {
        return Matrix();
    }
    const Matrix toPortal = portal.GetMatrix().RigidInverse();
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
    description_->DrawAnim(renderer, pose.RigidInverse(), 0, state_, animOrigin_);
    renderer.PopMatrix();
}

bool DoorState::SweptBoxHit(int32_t t, const BBox& box, const Vertex3& move, float floorCosine,
                            CollisionHit* hit, const Matrix& pose) const {
    if (description_ == nullptr) {
        return false;
    }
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
    LevelLifetime::RunIfAlive(levelSerial_, [&] { door_->SetState(*context, target_); });
}
