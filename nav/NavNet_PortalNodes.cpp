// Portal nodes: one per portal link, just outside the opening, joined to a room node just
// inside it and paired with the portal node of the same opening in the neighbouring room.
#include <algorithm>
#include <cmath>

#include "core/BBox.h"
#include "core/Matrix.h"
#include "nav/NavNet.h"
#include "nav/NavPortal.h"
#include "nav/NavRoom.h"
#include "render/Preferences.h"
#include "world/Portal.h"
#include "world/RoomFloors.h"
#include "world/ZelRoom.h"

namespace {

struct PortalStands {
    Vertex3 room;    // the room node's place, inside the opening
    Vertex3 portal;  // the portal node's place, outside it
    bool vertical = false;
};

// Of the floor heights under p, the highest at or below p.z, else the lowest above it; p.z
// unchanged without floor.
void DropToFloor(const ZelRoom& geometry, Vertex3& p) {
    float heights[RoomFloors::kHeightBufferSize];
    geometry.GetFloorHeights(p, heights);
    const int count = std::clamp(static_cast<int>(heights[0]), 0, RoomFloors::kMaxHeights);
    bool below = false, above = false;
    float highestBelow = 0.0f, lowestAbove = 0.0f;
    for (int k = 1; k <= count; ++k) {
        const float h = heights[k];
        if (h <= p.z) {
            if (!below || h > highestBelow)
                highestBelow = h;
            below = true;
        } else {
            if (!above || h < lowestAbove)
                lowestAbove = h;
            above = true;
        }
    }
    if (below)
        p.z = highestBelow;
    else if (above)
        p.z = lowestAbove;
}

float PlanDistanceSquared(const Vertex3& a, const Vertex3& b) {
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return dx * dx + dy * dy;
}

// The portal's normal points into the room. An opening in a floor or ceiling (its normal z
// beyond `floorSin`) puts the two nodes straight above and below its centre; an opening in a
// wall puts them at its sill: the room node on the floor inside, the portal node outside, as
// far below the sill as the room node is above it (scaled by their horizontal distances from
// the sill).
PortalStands StandsOf(const Portal& portal, const ZelRoom& geometry, float floorSin) {
    const Matrix& frame = portal.GetMatrix();
    const Vertex3 centre = frame.GetTranslation();
    const Vertex3 normal = frame.GetZAxis();
    const float offset = NavNet::kPortalOffset;
    PortalStands stands;
    if (std::fabs(normal.z) > floorSin) {
        stands.vertical = true;
        stands.room = centre + normal * offset;
        stands.portal = centre - normal * offset;
        return stands;
    }
    const float plan = normal.x * normal.x + normal.y * normal.y;
    const float sill = portal.GetBounds()->min.z;
    const float along = (centre.z - sill) * normal.z / plan;
    Vertex3 base = centre + normal * along;
    base.z = sill;
    const float step = offset / std::sqrt(plan);
    if (normal.z >= 0.0f) {
        stands.room = centre + normal * (along + step);
        stands.portal = centre - normal * step;
    } else {
        stands.room = centre + normal * step;
        stands.portal = centre - normal * (step - along);
    }
    DropToFloor(geometry, stands.room);
    const float roomReach = PlanDistanceSquared(stands.room, base);
    const float portalReach = PlanDistanceSquared(stands.portal, base);
    const float ratio = roomReach > 0.0f ? std::sqrt(portalReach / roomReach) : 1.0f;
    stands.portal.z = sill - (stands.room.z - sill) * ratio;
    return stands;
}

}  // namespace

PortalNavNode* NavNet::PlacePortalNodes(NavPortal& link, float costWeight, float valueWeight,
                                        bool adjust) {
    const Portal* portal = link.GetPortal();
    if (portal == nullptr || geometry_ == nullptr || link.GetNavRoom() == nullptr)
        return nullptr;
    const PortalStands stands = StandsOf(*portal, *geometry_, parameters_.floorSin);

    // A node standing too close to the room node's place to be linked with it takes its part:
    // a second node there would be cut off from the net beside it.
    NavNode* roomNode = NodeTooCloseToLink(stands.room);
    if (roomNode == nullptr)
        roomNode =
            AddNode(stands.room, nodes_.begin(), nodes_.end(), spacing_, costWeight, valueWeight);
    if (roomNode == nullptr)
        return nullptr;

    auto* portalNode = pool_.Make<PortalNavNode>(stands.portal, costWeight, valueWeight, &link,
                                                 link.GetNavRoom()->GetIndex());
    link.SetPortalNode(portalNode);
    const float length = stands.portal.Distance(stands.room);
    NavLink& joint =
        stands.portal.z >= stands.room.z
            ? AddPooledLink(roomNode, portalNode, costWeight, valueWeight, false, length)
            : AddPooledLink(portalNode, roomNode, costWeight, valueWeight, false, length);
    joint.SetVertical(stands.vertical);
    portalNodes_.push_back(portalNode);

    const NavPortal* farLink = link.GetFarLink();
    if (PortalNavNode* twin = farLink != nullptr ? farLink->GetPortalNode() : nullptr) {
        SetTwin(*portalNode, *twin, adjust);
        SetTwin(*twin, *portalNode, adjust);
    }
    return portalNode;
}

void NavNet::SetTwin(PortalNavNode& node, PortalNavNode& other, bool adjust) {
    node.SetTwin(&other);
    if (!adjust || node.GetPortalLink() == nullptr)
        return;
    const NavLink* first = other.GetFirstLink();
    const NavNode* beyond = first != nullptr ? first->OtherEnd(&other) : nullptr;
    if (beyond == nullptr)
        return;
    const Matrix intoThisRoom = node.GetPortalLink()->GetTransform().RigidInverse();
    node.SetPosition(intoThisRoom.TransformPoint(beyond->GetPosition()));
}
