#include "actors/DoorState.h"

DoorState::DoorState(DoorDesc* description, int state, int flag)
    : state_(state), flag_(flag), description_(description) {}

bool DoorState::Open(Game&, int32_t t) {
    lastUse_ = t;
    return false;
}
bool DoorState::Close(Game&, int32_t) {
    return false;
}
void DoorState::SetState(Game&, int s) {
    state_ = s;
}
Matrix DoorState::GetPose(const Portal&, bool) const {
    return Matrix();
}
void DoorState::Draw(Renderer&, const Matrix&, LightList*, const Portal&, bool) {}
bool DoorState::SweptBoxHit(int32_t, const BBox&, const Vertex3&, CollisionHit*,
                            const Matrix&) const {
    return false;
}
bool DoorState::SegmentHit(int32_t, const Vertex3&, const Vertex3&, const Matrix&, Vertex3*,
                           Vertex3*) const {
    return false;
}
void DoorState::AddSide(PortalLink* link) {
    if (sides_[0] == nullptr) {
        sides_[0] = link;
    } else if (sides_[1] == nullptr) {
        sides_[1] = link;
    }
}
void DoorState::PostEnd(Game&, int32_t, int) {}
void DoorEndEvent::Execute() {}
