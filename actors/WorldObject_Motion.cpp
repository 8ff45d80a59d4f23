// The physics step and the collision prediction of world objects.
#include <algorithm>
#include <cstdlib>
#include <mutex>

#include "actors/ActorContext.h"
#include "actors/DoorState.h"
#include "actors/ObjectMotionEvents.h"
#include "actors/WorldObject.h"
#include "core/BBox.h"
#include "level/Level.h"
#include "level/PortalLink.h"
#include "level/Room.h"
#include "render/Preferences.h"
#include "world/CollisionHit.h"
#include "world/TriMesh.h"
#include "world/ZelRoom.h"

namespace {

const Vertex3 kUp{0.0f, 0.0f, 1.0f};

// A floor contact stays confirmed this long; older ones are checked again.
constexpr int32_t kFloorContactMs = 100;
// How far below the object the remembered floor triangle is looked for, and how near it must be.
constexpr float kFloorProbe = 0.0015f;
constexpr float kFloorReach = 0.0011f;
// Objects are placed this far off a surface they touch.
constexpr float kSurfaceGap = 0.001f;
// End boxes are shrunk by this much on every side for the overlap test.
constexpr float kEndBoxShrink = 0.0005f;
// Pads of the swept boxes that look for portals, and for doors in them.
constexpr float kPortalPad = 0.00001f;
constexpr float kDoorPad = 15.0f;

bool IsZero(const Vertex3& v) {
    return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f;
}

bool AllSquaresAtMost(const Vertex3& v, float limit) {
    return v.x * v.x <= limit && v.y * v.y <= limit && v.z * v.z <= limit;
}

bool AllSquaresBelow(const Vertex3& v, float limit) {
    return v.x * v.x < limit && v.y * v.y < limit && v.z * v.z < limit;
}

// Milliseconds to travel a distance at a speed; 0 for contacts nearer than 0.4 ms of travel.
int32_t TravelDelay(float distance, float speed) {
    if (speed <= 0.0f || distance < 0.4f * speed)
        return 0;
    return static_cast<int32_t>(distance / speed);
}

// The box grown to hold its corners moved by `move`, padded on every side.
BBox SweptBounds(const BBox& box, const Vertex3& move, float pad) {
    const Vertex3 p(pad, pad, pad);
    BBox swept = box;
    swept += box.min + move - p;
    swept += box.max + move + p;
    return swept;
}

BBox Shrunk(const BBox& box, float by) {
    const Vertex3 d(by, by, by);
    return BBox(box.min + d, box.max - d);
}

Drawable* GeometryOf(const Room& room) {
    ZelRoom* zel = room.GetZelRoom();
    return zel != nullptr ? zel->GetObjectList() : nullptr;
}

// The link of a portal touching the box, when it leads into a far room with geometry.
PortalLink* FarLinkTouching(const Room& room, const BBox& box) {
    const int portal = room.PortalTouchingBox(box);
    PortalLink* link = portal != 0 ? room.FindPortalLink(portal) : nullptr;
    if (link == nullptr || link->GetTargetRoom() == nullptr ||
        GeometryOf(*link->GetTargetRoom()) == nullptr)
        return nullptr;
    return link;
}

}  // namespace

// --- Physics step ------------------------------------------------------------------------------

void WorldObject::ApplyPhysics(ActorContext& game, int32_t t) {
    // Worked out on a copy that takes the location's place at once, under the object's lock.
    Location4D next = location_;
    const Vertex3 oldVelocity = next.velocity;
    const int32_t dt = t - next.time;
    next.Update(t);

    const Vertex3 velocity = oldVelocity + next.acceleration * static_cast<float>(dt);
    next.velocity = velocity;

    const Vertex3 axis = next.matrix.GetXAxis();
    const Vertex3& d = next.drivenVelocity;
    Vertex3 driven = axis * d.x + kUp.Cross(axis) * d.y + kUp * d.z;

    const float floorCosine = game.Prefs().Nav().floorCos;
    if (t - floorContactTime_ >= kFloorContactMs && floorMesh_ != nullptr &&
        floorNormal_.z >= floorCosine && floorTriangle_ >= 0 &&
        floorTriangle_ < floorMesh_->GetTriangleCount()) {
        CollisionHit rec;
        if (floorMesh_->SweptBoxTriangle(BoxAt(next.GetPosition()),
                                         Vertex3(0.0f, 0.0f, -kFloorProbe), floorCosine,
                                         floorTriangle_, rec) &&
            rec.distance < kFloorReach) {
            SetMotionContext(t, floorNormal_, floorMesh_, floorTriangle_);
            next.SetPosition(rec.position + floorNormal_ * kSurfaceGap, t);
        }
    }

    const float gravity = static_cast<float>(game.Prefs().Double(kPrefGravity));
    const float drag = static_cast<float>(game.Prefs().Double(kPrefDrag));
    float verticalDrag;
    if (t - floorContactTime_ < kFloorContactMs) {
        if (floorNormal_.z <= floorCosine)
            driven.z -= gravity;
        driven -= floorNormal_ * driven.Dot(floorNormal_);
        verticalDrag = velocity.z;
    } else {
        driven.z -= gravity;
        verticalDrag = velocity.z * 0.125f;
    }
    const Vertex3 acceleration = driven - Vertex3(velocity.x, velocity.y, verticalDrag) * drag;
    next.acceleration = acceleration;

    const bool settled =
        AllSquaresAtMost(acceleration, 1e-15f) && AllSquaresAtMost(oldVelocity, 1e-10f);
    if (settled) {
        next.acceleration = Vertex3();
        if (AllSquaresBelow(oldVelocity, 1e-10f))
            next.velocity = Vertex3();
    }
    {
        std::lock_guard<std::mutex> hold(sharedLock_);
        location_ = next;
    }
    if (settled)
        return;
    const float quick = std::max(0.0f, 1.0f - 4e8f * acceleration.LengthSquared());
    const auto delay = static_cast<int32_t>(50.0f + 200.0f * quick);
    ScheduleObjectUpdate(game, location_, t, t + delay);
}

// --- Collision prediction ----------------------------------------------------------------------

bool WorldObject::Update(ActorContext& game, int32_t now) {
    const CollisionHit* hit = nullptr;
    CollisionHit moveHit;
    CollisionHit endHit;
    const int32_t end = location_.nextUpdateTime;
    Level* level = game.GetLevel();
    Room* room = level != nullptr ? level->GetRoom(location_.GetRoomID()) : nullptr;
    if (end != 0 && end >= now && room != nullptr)
        hit = PredictContacts(game, *room, now, end, moveHit, endHit);
    SteerToGoal(game, now, hit);
    return true;
}

const CollisionHit* WorldObject::PredictContacts(ActorContext& game, Room& room, int32_t now,
                                                 int32_t end, CollisionHit& moveHit,
                                                 CollisionHit& endHit) {
    const Vertex3 p0 = location_.GetPositionAt(now);
    const Vertex3 p1 = location_.GetPositionAt(end);
    const Vertex3 move = p1 - p0;
    const Vertex3 velocity = location_.GetVelocity();
    const float speed = velocity.Length();

    // Portal crossing of the eye, collision or not.
    const Vertex3 eye = GetEyeOffset();
    Vertex3 crossing;
    if (const int portal = room.PortalCrossed(p0 + eye, p1 + eye, &crossing); portal != 0) {
        auto event =
            MakeEvent<PortalCrossingEvent>(*this, location_.GetRoomID(), portal, crossing, eye);
        event->SetOwner(&game);
        game.GameTimeQueue().Post(now + TravelDelay((crossing - (p0 + eye)).Length(), speed),
                                  std::move(event));
    }
    if (!game.Prefs().Flag(kPrefCollision))
        return nullptr;
    Drawable* geometry = GeometryOf(room);
    if (geometry == nullptr)
        return nullptr;

    // Sweep along the move: this room, the room behind a touching portal, a door nearby.
    const float floorCosine = game.Prefs().Nav().floorCos;
    const BBox start = BoxAt(p0);
    moveHit.distance = CollisionHit::kNoContact;
    geometry->SweptBoxHit(now, start, move, floorCosine, moveHit);
    PortalLink* farLink = FarLinkTouching(room, SweptBounds(start, move, kPortalPad));
    Drawable* farGeometry = farLink != nullptr ? GeometryOf(*farLink->GetTargetRoom()) : nullptr;
    const Matrix toFar = farLink != nullptr ? farLink->GetTransform() : Matrix();
    if (farGeometry != nullptr)
        farGeometry->SweptBoxHitTransformed(now, start, move, floorCosine, moveHit, toFar);
    SweepDoor(room, now, start, move, floorCosine, moveHit);

    // Does the box at the end of the move overlap anything?
    const Vertex3 endPoint =
        moveHit.IsContact() ? moveHit.position + moveHit.normal * kSurfaceGap : p1;
    const BBox endBox = Shrunk(BoxAt(endPoint), kEndBoxShrink);
    const Vertex3 still;
    endHit.distance = CollisionHit::kNoContact;
    geometry->SweptBoxHit(now, endBox, still, floorCosine, endHit);
    bool overlapBehindPortal = false;
    if (farGeometry != nullptr && !endHit.IsContact()) {
        farGeometry->SweptBoxHitTransformed(now, endBox, still, floorCosine, endHit, toFar);
        overlapBehindPortal = endHit.IsContact();
    }

    if (!endHit.IsContact()) {
        if (!moveHit.IsContact())
            return nullptr;
        const int32_t delay = TravelDelay(moveHit.distance, speed);
        if (delay > 0) {
            auto event = MakeEvent<ArrivalCheckEvent>(moveHit, *this);
            event->SetOwner(&game);
            game.GameTimeQueue().Post(now + delay, std::move(event));
        } else if (!(p0 == p1)) {
            ArrivalCheckEvent::Check(game, *this, moveHit, now);
        }
        return &moveHit;
    }

    // Already stuck at the end: push back against the move when sliding does not free it.
    if (!IsZero(move) && endHit.drawable != nullptr) {
        const Vertex3 slide = move - endHit.normal * move.Dot(endHit.normal);
        const BBox slid = Shrunk(BoxAt(p0 + slide), kEndBoxShrink);
        CollisionHit again;
        again.distance = CollisionHit::kNoContact;
        bool stuck;
        if (!overlapBehindPortal) {
            stuck = endHit.drawable->SweptBoxHit(now, slid, still, floorCosine, again);
        } else {
            stuck = endHit.drawable->SweptBoxHitTransformed(now, slid, still, floorCosine, again,
                                                            toFar) &&
                    again.drawable == endHit.drawable && again.triangle == endHit.triangle;
        }
        if (stuck && speed > 0.0f)
            endHit.normal = velocity * (-1.0f / speed);
    }
    endHit.position = p0;
    endHit.contact = p0;
    auto event = MakeEvent<ArrivalCheckEvent>(endHit, *this);
    event->SetOwner(&game);
    game.GameTimeQueue().Post(now, std::move(event));
    return &endHit;
}

void WorldObject::SweepDoor(const Room& room, int32_t now, const BBox& box, const Vertex3& move,
                            float floorCosine, CollisionHit& hit) const {
    const int portal = room.PortalTouchingBox(SweptBounds(box, move, kDoorPad));
    const PortalLink* link = portal != 0 ? room.FindPortalLink(portal) : nullptr;
    if (link == nullptr || link->GetDoor() == nullptr || link->GetPortal() == nullptr)
        return;
    const PortalDoor& door = *link->GetDoor();
    CollisionHit doorHit;
    doorHit.distance = CollisionHit::kNoContact;
    const Matrix pose = door.GetPose(*link->GetPortal(), link->GetDoorFlip());
    if (door.SweptBoxHit(now, box, move, floorCosine, &doorHit, pose) &&
        doorHit.distance < hit.distance)
        hit = doorHit;
}
