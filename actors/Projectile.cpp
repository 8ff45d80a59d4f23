/*
 * Flies shots through the rooms by prediction instead of by small steps. LaserBolt::Update looks
 * along the straight path of the bolt's whole lifetime, finds the portal it crosses and the
 * nearest wall, door or object, and posts events for the moments of arrival. A contact with the
 * world comes back through OnHitWorld, which either reflects the bolt and predicts again or ends
 * it. A struck object is dealt with in OnHitObject. A bolt is not deleted here but leaves through
 * a posted RemoveObjectEvent.
 */
#include "actors/Projectile.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "actors/ActorContext.h"
#include "actors/Character.h"
#include "actors/DoorState.h"
#include "actors/HitEvent.h"
#include "actors/ImpactDesc.h"
#include "actors/LaserDesc.h"
#include "actors/ObjectEvents.h"
#include "actors/ObjectMotionEvents.h"
#include "actors/ObjectsIn.h"
#include "core/BBox.h"
#include "core/GameTime.h"
#include "core/ZelError.h"
#include "level/Level.h"
#include "level/PortalLink.h"
#include "level/Room.h"
#include "render/Renderer.h"
#include "sound/Sound.h"
#include "sound/SoundManager.h"
#include "world/CollisionHit.h"
#include "world/MeshFace.h"
#include "world/Portal.h"
#include "world/TriMesh.h"
#include "world/ZelRoom.h"

namespace {

// A ricochet falls to a quarter of its loudness this far away.
constexpr double kEffectRange = 100.0;

// A contact nearer than this many milliseconds of travel is handled at once.
constexpr float kImmediateTravelMs = 0.4f;

// Whole milliseconds of travel over the distance at the speed; 0 when the contact is nearer
// than kImmediateTravelMs of travel.
int32_t TravelDelay(float distance, float speed) {
    // At speed 0.5 a contact 0.1 away is under the limit of 0.2 and gives 0, and one 10 away gives
    // 20. A distance of 0.3 passes this test but its 0.6 ms is cut to 0 as well.
    if (speed <= 0.0f || distance < kImmediateTravelMs * speed) {
        return 0;
    }
    // Slow speeds from a description give long delays; the time saturates.
    return static_cast<int32_t>(std::min(distance / speed, 2147483520.0f));
}

// The face normal of the hit triangle of a leaf mesh; (0, 0, 1) for anything else.
Vertex3 HitTriangleNormal(const Drawable* drawable, int triangle) {
    const auto* mesh = dynamic_cast<const TriMesh*>(drawable);
    if (mesh == nullptr || triangle < 0 || triangle >= mesh->GetTriangleCount()) {
        return {0.0f, 0.0f, 1.0f};
    }
    return MeshFace(*mesh, triangle).Normal();
}

// The nearest thing the bolt's path meets.
struct PathHit {
    // Starts as "no contact", so each search can simply ask whether its own distance is smaller.
    float distance = CollisionHit::kNoContact;
    Vertex3 point;
    Vertex3 normal;
    // Set for wall hits only. Doors and objects leave the drawable null and the triangle at -1.
    const Drawable* drawable = nullptr;
    int triangle = -1;
    WorldObject* object = nullptr;
};

// The room's geometry.
void FindWallHit(const Room& room, int32_t now, const Vertex3& from, const Vertex3& to,
                 PathHit& nearest) {
    const Drawable* geometry =
        room.GetZelRoom() != nullptr ? room.GetZelRoom()->GetObjectList() : nullptr;
    Vertex3 point;
    const Drawable* leaf = nullptr;
    int triangle = -1;
    if (geometry == nullptr ||
        !geometry->NearestSegmentHit(now, from, to, &point, &leaf, &triangle)) {
        return;
    }
    // Overwrites `nearest` without comparing distances, so this search has to run before those for
    // doors and objects.
    nearest.distance = from.Distance(point);
    nearest.point = point;
    nearest.normal = HitTriangleNormal(leaf, triangle);
    nearest.drawable = leaf;
    nearest.triangle = triangle;
}

// The door of a portal that the path's box touches, at its pose; a door behind a nearer wall
// is not hit.
void FindDoorHit(const Room& room, int32_t now, const Vertex3& from, const Vertex3& to,
                 float padding, PathHit& nearest) {
    BBox path(from, to);
    // The path is widened by the bolt's width only to pick the portal; the door itself is then
    // tested with the bare segment.
    path.min -= Vertex3(padding, padding, padding);
    path.max += Vertex3(padding, padding, padding);
    const int portalId = room.PortalTouchingBox(path);
    const PortalLink* link = portalId != 0 ? room.FindPortalLink(portalId) : nullptr;
    if (link == nullptr || link->GetDoor() == nullptr || link->GetPortal() == nullptr) {
        return;
    }
    const PortalDoor& door = *link->GetDoor();
    const Matrix pose = door.GetPose(*link->GetPortal(), link->GetDoorFlip());
    Vertex3 point;
    Vertex3 normal;
    if (!door.SegmentHit(now, from, to, pose, &point, &normal)) {
        return;
    }
    const float distance = from.Distance(point);
    if (distance < nearest.distance) {
        nearest = PathHit{distance, point, normal, nullptr, -1, nullptr};
    }
}

// The team of the bolt's owner; false when the owner is gone or is no character.
bool OwnerTeam(ActorContext& game, int32_t ownerId, int32_t& team) {
    WorldObject* owner = game.Objects().FindObject(ownerId);
    if (owner == nullptr || owner->GetType() != Character::kType) {
        return false;
    }
    // The type check in front makes this cast valid.
    team = static_cast<Character*>(owner)->GetState().GetTeam();
    return true;
}

// A character's box; the plain upright box when its description has no model to give one.
BBox CharacterBox(WorldObject& character, int32_t now) {
    BBox box;
    try {
        character.GetBoundingBox(box, now);
    } catch (const ZelError&) {
        // The qualified call skips the virtual override that has just thrown.
        character.WorldObject::GetBoundingBox(box, now);
    }
    return box;
}

// The nearest object of the room on the path, never the bolt itself, its owner or a character
// of the owner's team.
void FindObjectHit(ActorContext& game, const Room& room, const WorldObject& bolt, int32_t ownerId,
                   int32_t now, const Vertex3& from, const Vertex3& to, PathHit& nearest) {
    int32_t ownerTeam = 0;
    // When the owner is gone or is no character there is no team to spare, and characters of every
    // team can be hit.
    const bool ownerHasTeam = OwnerTeam(game, ownerId, ownerTeam);
    for (WorldObject* object : ObjectsIn(room)) {
        if (object == &bolt || object->GetId() == ownerId) {
            continue;
        }
        if (object->GetType() == Character::kType) {
            const auto* character = static_cast<const Character*>(object);
            if (ownerHasTeam && character->GetState().GetTeam() == ownerTeam) {
                continue;
            }
            const BBox box = CharacterBox(*object, now);
            const float distance = from.Distance(box.min);
            if (distance < nearest.distance && box.ClipSegment(from, to)) {
                // A character is struck at its position raised by 3 along z, not where the path
                // enters its box, and no normal is given.
                nearest =
                    PathHit{distance,  object->GetLocation().GetPositionAt(now) + Vertex3(0, 0, 3),
                            Vertex3(), nullptr,
                            -1,        object};
            }
            continue;
        }
        // The inverse placement takes the room-space path into the object's own space for the
        // test.
        const Matrix toObject = object->GetLocation().GetMatrixAt(now).RigidInverse();
        Vertex3 point;
        Vertex3 normal;
        if (object->HitSegmentTransformed(now, from, to, toObject, &point, &normal)) {
            const float distance = from.Distance(point);
            if (distance < nearest.distance) {
                nearest = PathHit{distance, point, normal, nullptr, -1, object};
            }
        }
    }
}

}  // namespace

// --- Projectile --------------------------------------------------------------------------------

Projectile::Projectile(ObjDesc* desc, const Location4D& location, int32_t birthTime,
                       int32_t ownerId, int32_t damage, int32_t bounces)
    : WorldObject(desc, location, birthTime, 0),
      damage_(damage),
      bouncesLeft_(bounces),
      birthTime_(birthTime),
      ownerId_(ownerId) {}

void Projectile::Draw(Renderer& renderer, int flags) {
    if (description_ == nullptr) {
        return;
    }
    // The description draws by the shot's age: born at 5000 and drawn at 5300, it sees frame time
    // 300. The placement is taken at the real time first, and the frame time is put back for
    // whatever is drawn next.
    const int32_t now = renderer.GetFrameTime();
    const Matrix placement = location_.GetMatrixAt(now);
    renderer.SetFrameTime(now - birthTime_);
    description_->Draw(renderer, placement, flags);
    renderer.SetFrameTime(now);
}

// --- LaserBolt ---------------------------------------------------------------------------------

LaserBolt::LaserBolt(LaserDesc* desc, const Location4D& location, int32_t birthTime,
                     int32_t ownerId)
    : Projectile(desc, location, birthTime, ownerId, desc->GetDamage(), desc->GetBounceCount()) {}

// Valid because the constructor accepts nothing but a LaserDesc, which it also reads and so must
// not be null.
LaserDesc& LaserBolt::GetLaserDesc() const {
    return *static_cast<LaserDesc*>(description_);
}

bool LaserBolt::Update(ActorContext& game, int32_t now) {
    Level* level = game.GetLevel();
    Room* room = level != nullptr ? level->GetRoom(location_.GetRoomID()) : nullptr;
    if (room == nullptr) {
        return true;
    }
    const Vertex3 from = location_.GetPositionAt(now);
    const Vertex3 to = location_.GetPositionAt(gametime::Add(now, GetLaserDesc().GetLifeTime()));
    const float speed = location_.GetVelocity().Length();

    Vertex3 crossing;
    // The crossing is posted even if a wall or object lies nearer. That does no harm to a bolt
    // that bounced or stopped on the way, as the event checks place and direction again when it
    // runs.
    if (const int portal = room->PortalCrossed(from, to, &crossing); portal != 0) {
        auto event = MakeEvent<PortalCrossingEvent>(*this, location_.GetRoomID(), portal, crossing);
        event->SetOwner(&game);
        game.GameTimeQueue().Post(gametime::Add(now, TravelDelay(from.Distance(crossing), speed)),
                                  std::move(event));
    }

    PathHit nearest;
    FindWallHit(*room, now, from, to, nearest);
    FindDoorHit(*room, now, from, to, GetWidth(), nearest);
    // A bolt without damage skips this search and flies through objects, but still meets walls and
    // doors.
    if (damage_ != 0) {
        FindObjectHit(game, *room, *this, ownerId_, now, from, to, nearest);
    }

    if (nearest.object != nullptr) {
        auto event = MakeEvent<HitEvent>(game.Objects(), *this, *nearest.object, nearest.point);
        event->SetOwner(&game);
        // Measured afresh to the hit point, because for a character nearest.distance runs to a
        // corner of its box.
        const int32_t delay = speed > 0.0f ? TravelDelay(from.Distance(nearest.point), speed) : 0;
        game.GameTimeQueue().Post(gametime::Add(now, delay), std::move(event));
    } else if (nearest.distance < CollisionHit::kNoContact) {
        CollisionHit hit;
        hit.drawable = nearest.drawable;
        hit.triangle = nearest.triangle;
        hit.position = nearest.point;
        hit.contact = nearest.point;
        hit.normal = nearest.normal;
        hit.distance = nearest.distance;
        const int32_t delay = TravelDelay(nearest.distance, speed);
        if (delay > 0) {
            auto event = MakeEvent<ArrivalCheckEvent>(hit, *this);
            event->SetOwner(&game);
            // By the time this runs the bolt may have gone elsewhere, which the event's own
            // distance test finds out.
            game.GameTimeQueue().Post(gametime::Add(now, delay), std::move(event));
        } else if (!(from == to)) {
            // This may lead through OnHitWorld back into Update. The nesting ends because every
            // such round uses up a bounce, and a bolt with none left goes to End, which does not
            // predict again. A bolt with no path ahead is left alone.
            ArrivalCheckEvent::Check(game, *this, hit, now);
        }
    }
    return true;
}

void LaserBolt::OnHitWorld(ActorContext& game, int32_t time, const CollisionHit& hit) {
    if (bouncesLeft_ <= 0) {
        End(game, time);
        return;
    }
    --bouncesLeft_;
    if (Sound* ricochet = GetLaserDesc().GetRicochetSound())
        ricochet->PlayAt(location_.GetPositionAt(time), SoundManager::kStealIfLouder, true,
                         kEffectRange);

    {
        // This mutex is not recursive, so the block must close before Update below, which can come
        // back here or reach End and lock it again.
        std::lock_guard<std::mutex> hold(sharedLock_);
        location_.Update(time);
        const Vertex3 n = hit.normal;
        // Lifted slightly off the surface so that the next path does not begin on the face just
        // hit.
        location_.SetPosition(hit.contact + n * 0.001f, time);

        const Vertex3 oldVelocity = location_.velocity;
        // Mirrors the velocity about the face and keeps the speed, given a normal of unit length:
        // (3, 0, -4) on normal (0, 0, 1) has dot product -4 and becomes (3, 0, 4).
        const Vertex3 newVelocity = oldVelocity - n * (2.0f * oldVelocity.Dot(n));
        location_.velocity = newVelocity;
        location_.SetMatrix(FlightFrame(location_.GetMatrix(), oldVelocity, newVelocity), time);
        // Drops the part of the acceleration along the normal: (1, 0, -2) on the same face becomes
        // (1, 0, 0).
        location_.acceleration = location_.acceleration - n * n.Dot(location_.acceleration);
    }
    Update(game, time);
}

void LaserBolt::OnHitObject(ActorContext& game, WorldObject* other, int32_t time) {
    // The owner is neither hurt nor does it stop the bolt.
    if (other->GetId() == ownerId_) {
        return;
    }
    other->TakeHit(game, damage_, other, time, ownerId_);
    PostRemoval(game, time);
}

void LaserBolt::SpawnImpact(ActorContext& game, const Vertex3& point, int32_t time) {
    if (impactSpawned_) {
        return;
    }
    // Set before the checks, so a bolt tries only once, even if it turns out to have nothing to
    // spawn.
    impactSpawned_ = true;
    const LaserDesc& desc = GetLaserDesc();
    // A shard's own impact scatters nothing: shards of shards would grow without end.
    if (!desc.HasImpact() || IsShard()) {
        return;
    }
    ObjDesc* impact = nullptr;
    try {
        impact = game.Assets().GetDescription(desc.GetImpactFile());
    } catch (const ZelError&) {
        return;  // a missing impact description spawns nothing
    }
    // The file may hold another kind of description, so the type is tested before the cast.
    if (impact != nullptr && impact->GetType() == kDescImpact) {
        static_cast<ImpactDesc*>(impact)->SpawnShards(game, location_.GetRoomID(), point, time);
    }
}

void LaserBolt::End(ActorContext& game, int32_t time) {
    SpawnImpact(game, location_.GetPositionAt(time), time);
    // The bolt stops at the wall and leaves the game through its removal event, so that no
    // caller up the stack (an add-object event, a crossing) is left holding a freed object.
    {
        std::lock_guard<std::mutex> hold(sharedLock_);
        location_.Update(time);
        // At rest the bolt also fails the direction test of any portal crossing still queued for
        // it.
        location_.velocity = Vertex3();
        location_.acceleration = Vertex3();
    }
    PostRemoval(game, time);
}

// Goes by id, so a second removal posted for the same bolt finds nothing and does no harm.
void LaserBolt::PostRemoval(ActorContext& game, int32_t time) {
    auto event = MakeEvent<RemoveObjectEvent>(GetId());
    event->SetOwner(&game);
    game.GameTimeQueue().Post(time, std::move(event));
}

// Builds axes square to each other: y points back along the flight, x is square to both the old
// and the new flight, z completes them. For (3, 0, -4) turning into (3, 0, 4), y is (-0.6, 0,
// -0.8), x is (0, 1, 0) and z is (-0.8, 0, 0.6). The new velocity must not be zero.
Matrix LaserBolt::FlightFrame(const Matrix& old, const Vertex3& oldVelocity,
                              const Vertex3& newVelocity) {
    const Vertex3 back = newVelocity.Normalize() * -1.0f;
    Vertex3 side = oldVelocity.Cross(newVelocity) * -1.0f;
    if (side.LengthSquared() < 1e-12f) {
        // Straight back: keep the old side axis, made square to the new flight.
        side = old.GetXAxis() - back * back.Dot(old.GetXAxis());
        if (side.LengthSquared() < 1e-12f) {
            // The old side axis lay along the flight too, so a fixed axis steps in: z, or y when
            // the flight is within about 31 degrees of z, which keeps the cross product well away
            // from zero.
            side = back.Cross(std::fabs(back.z) < 0.86f ? Vertex3(0, 0, 1) : Vertex3(0, 1, 0));
        }
    }
    side = side.Normalize();
    return Matrix(side, back, side.Cross(back), old.GetTranslation());
}
