/*
 * Joins one portal of a room to its counterpart in another room, for drawing, coordinates and
 * doors. Resolve has to run after all rooms exist; until then farLink_ is null, GetTransform gives
 * the identity and no far room is drawn. DrawThrough and Room::Draw call each other, one level
 * deeper per portal, narrowing the screen area as they go. The link owns neither its rooms, its
 * portal nor its door.
 */
#include "level/PortalLink.h"

#include "core/BBox2.h"
#include "core/Matrix4.h"
#include "core/Plane.h"
#include "core/Plane4.h"
#include "level/Level.h"
#include "level/PortalDoor.h"
#include "level/Room.h"
#include "render/Renderer.h"
#include "render/WorldPrefs.h"
#include "world/Portal.h"
#include "world/RenderBuffer.h"
#include "world/TriMesh.h"
#include "world/ZelRoom.h"

namespace {

// The renderer has six user clip planes; a portal deeper than that draws without one.
constexpr int kClipPlaneCount = 6;
// Smallest w that is still divided by; a vertex at or below it is left out of the bounds.
constexpr float kScreenEps = 0.00001f;

// The four side planes of the clip volume.
const Plane4* SidePlanes() {
    static const Plane4 planes[4] = {Plane4(Plane4::kLeft), Plane4(Plane4::kRight),
                                     Plane4(Plane4::kTop), Plane4(Plane4::kBottom)};
    return planes;
}

// The part of the screen (-1..1) that the portal's mesh covers, mapped into `clip`.
BBox2 ScreenBounds(Renderer& renderer, const TriMesh& mesh, const BBox2& clip) {
    // The scratch buffer is shared by all portals. Its content is used up before this function
    // returns, so the recursive drawing that follows may refill it.
    RenderBuffer& buffer = RenderBuffer::PortalScratch();
    buffer.Fill(mesh, renderer.GetTransform());
    // Cutting at the screen edges first keeps parts of the mesh outside the view from widening the
    // box.
    buffer.ClipToPlanes(SidePlanes(), 4);
    BBox2 box;
    for (int t = 0; t < buffer.TriangleCount(); ++t) {
        const Triangle& triangle = buffer.TriangleAt(t);
        if (triangle.skip) {
            continue;
        }
        for (int32_t index : triangle.vertex) {
            const Vertex4& v = buffer.VertexAt(index);
            if (v.w > kScreenEps) {
                box += Vertex2(v.x / v.w, v.y / v.w);
            }
        }
    }
    // Nothing of the mesh is on the screen, which tells DrawThrough to skip the far room.
    if (box.IsEmpty()) {
        return box;
    }
    // The range -1..1 spans the current clip area, not the whole screen. With clip 0..1 and a box
    // of -0.5..0.5, lo becomes 0.25 and hi 0.75.
    const Vertex2 size = clip.max - clip.min;
    const Vertex2 lo(clip.min.x + size.x * 0.5f * (box.min.x + 1.0f),
                     clip.min.y + size.y * 0.5f * (box.min.y + 1.0f));
    const Vertex2 hi(clip.min.x + size.x * 0.5f * (box.max.x + 1.0f),
                     clip.min.y + size.y * 0.5f * (box.max.y + 1.0f));
    BBox2 mapped(lo, hi);
    mapped &= clip;
    return mapped;
}

}  // namespace

PortalLink::PortalLink(Room* room, int portalId, int targetRoom, int targetPortal, float angle,
                       PortalDoor* door)
    : portalId_(portalId),
      targetPortalId_(targetPortal),
      targetRoomIndex_(targetRoom),
      portal_(room->GetZelRoom()->FindPortal(portalId)),
      room_(room),
      angle_(angle),
      door_(door) {}

// When both sides name a door, the link resolved first takes over the other's, and the second then
// finds them equal: with doors A and B, both end up with B. When only one side names a door, that
// link drops it, because the far link's null is copied too.
void PortalLink::Resolve(Level& level) {
    Room* far = level.GetRoom(targetRoomIndex_);
    farLink_ = far != nullptr ? far->FindPortalLink(targetPortalId_) : nullptr;
    if (door_ != nullptr && farLink_ != nullptr && farLink_->door_ != door_) {
        door_ = farLink_->door_;
    }
    if (door_ != nullptr) {
        // Runs after the choice above, so both links register with the same door and not with one
        // that was dropped.
        door_->AddSide(this);
        door_->SetLevelSerial(level.GetSerial());
    }
}

bool PortalLink::UpdateDoor(EventContext& context, const Vertex3& position, float radius,
                            int32_t time) {
    if (door_ == nullptr || portal_ == nullptr) {
        return false;
    }
    const Vertex3 d = position - portal_->GetMatrix().GetTranslation();
    // Comparing squares avoids a root. With range 3 and radius 1 the reach is 4: a distance of 3.9
    // opens the door, exactly 4 lets it close.
    const float reach = door_->GetRange() + radius;
    if (reach * reach > d.LengthSquared()) {
        return door_->Open(context, time);
    }
    return door_->Close(context, time);
}

Room* PortalLink::GetTargetRoom() const {
    return farLink_ != nullptr ? farLink_->room_ : nullptr;
}

NavRoom* PortalLink::GetNavRoom() const {
    return room_;
}

Matrix PortalLink::GetTransform() const {
    if (farLink_ == nullptr || portal_ == nullptr || farLink_->portal_ == nullptr) {
        return Matrix();
    }
    // Read the product from right to left: into the portal's own coordinates, a half turn about
    // its x axis, then out through the far portal. The half turn makes the two portals face each
    // other, so a point 2 in front of this one lands 2 behind the far one when the angle is 0.
    Matrix flip;
    flip.SetYAxis(0, -1, 0);
    flip.SetZAxis(0, 0, -1);
    Matrix product = flip * portal_->GetMatrix().RigidInverse();
    if (angle_ != 0.0f) {
        // The factors turn degrees into radians: 90 becomes about 1.5708.
        product.RotateZ(angle_ * 3.1415927f * 0.0055555557f);
    }
    return farLink_->portal_->GetMatrix() * product;
}

void PortalLink::DrawThrough(Renderer& renderer, const Matrix& camera, const BBox2& clip,
                             int depth) {
    if (portal_ == nullptr) {
        return;
    }
    const Preferences& prefs = PrefsOf(renderer);
    const Vertex3 centre = portal_->GetMatrix().GetTranslation();
    const Vertex3 normal = portal_->GetMatrix().GetZAxis();
    const Plane plane(centre, normal);
    if (door_ != nullptr && door_->GetState() == PortalDoor::kClosed) {
        // A closed door hides the far room, or, by its type, shows it from one side only and
        // nothing beyond it.
        switch (door_->GetDoorType()) {
            case 1:
                return;
            case 2:
                if (!doorFlip_) {
                    return;
                }
                depth = prefs.Int(kPrefRoomDepth) - 1;
                break;
            case 3:
                if (doorFlip_) {
                    return;
                }
                depth = prefs.Int(kPrefRoomDepth) - 1;
                break;
            default:
                break;
        }
    }
    // With culling on, a portal seen from behind its plane is not drawn through.
    if (prefs.Flag(kPrefCulling) && plane.Side(camera.GetTranslation()) == -1) {
        return;
    }
    BBox2 bounds = clip;
    if (prefs.Flag(kPrefBounding)) {
        bounds = ScreenBounds(renderer, portal_->GetMesh(), clip);
        if (bounds.IsEmpty()) {
            return;
        }
        renderer.SetSubViewport(bounds);
    }
    // The depth doubles as the clip plane's number, so nested portals each use a plane of their
    // own while the outer ones stay set.
    const bool clipping = prefs.Flag(kPrefClipping) && depth >= 0 && depth < kClipPlaneCount;
    if (clipping) {
        // The plane lies in the opening and is given in this room's coordinates, so it is set
        // before the matrix moves on to the far room.
        const Vertex3 clipNormal = prefs.Flag(kPrefClipFlip) ? normal : normal.Negated();
        renderer.SetClipPlane(depth, Plane4(Plane(centre, clipNormal)));
    }
    const Matrix transform = GetTransform();
    renderer.PushMatrix();
    renderer.MultMatrix(transform);
    if (Room* far = GetTargetRoom()) {
        // The camera is carried into the far room's coordinates, since that room tests its own
        // portals against it.
        far->Draw(renderer, transform * camera, bounds, depth);
    }
    if (clipping) {
        renderer.ClearClipPlane(depth);
    }
    // Far room depths mean nothing to this room; left in place, they could hide its own geometry.
    if (prefs.Flag(kPrefZBuffer)) {
        renderer.ClearDepth();
    }
    // Gives the caller its area back, so the next portal of the same room is not confined to this
    // one's bounds.
    renderer.SetSubViewport(clip);
    renderer.PopMatrix();
}

void PortalLink::DrawOpening(Renderer& renderer, const Matrix& /*camera*/) {
    if (portal_ != nullptr) {
        portal_->DrawOpening(renderer);
    }
}
