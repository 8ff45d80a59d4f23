// The long links between a room's portal nodes, and the net's display markers.
#include "nav/NavNet.h"
#include "nav/NavRoom.h"
#include "nav/PathSearch.h"
#include "world/ZelRoom.h"

namespace {

const Vertex3 kNodeColour(0.0f, 1.0f, 0.0f);
const Vertex3 kPortalColour(1.0f, 0.0f, 1.0f);
const Vertex3 kLinkColour(0.0f, 0.0f, 1.0f);
const Vertex3 kVerticalLinkColour(0.0f, 1.0f, 1.0f);
constexpr float kNodeMarkerSize = 2.0f;
constexpr float kLinkMarkerWidth = 0.5f;

}  // namespace

// Each pair is linked once, because q starts after p: three portal nodes give three links. A pair
// without a path still gets its link, with the 1e8 that the search returns as its length.
void NavNet::LinkPortalNodes(PathSearch& search) {
    for (auto p = portalNodes_.begin(); p != portalNodes_.end(); ++p) {
        NavNode* from = *p;
        const NavLink* first = from->GetFirstLink();
        // The path is measured from the node at the other end of the first link, so the length of
        // that link is not added in. A portal node without links is measured from itself.
        NavNode* start = first != nullptr ? first->OtherEnd(from) : from;
        for (auto q = std::next(p); q != portalNodes_.end(); ++q) {
            NavNode* to = *q;
            const float length = search.FindLength(start, to);
            if (start->GetPosition().z > to->GetPosition().z)
                AddPooledLink(to, from, kLongLinkCost, kLongLinkValue, true, length);
            else
                AddPooledLink(from, to, kLongLinkCost, kLongLinkValue, true, length);
        }
    }
}

void NavNet::BuildMarkers() {
    if (room_ == nullptr || geometry_ == nullptr)
        return;
    MarkerSlot& slot = room_->Markers();
    auto linkMarkers = [&](const NavNode* node, const NavLink* first, bool isLong) {
        for (const NavLink* link = first; link != nullptr; link = link->NextAt(node)) {
            if (link->GetFrom() != node)
                continue;  // each link once, from its from end
            // The test for a long link comes first, so such a link keeps the portal colour even
            // when it is vertical.
            const Vertex3& colour = isLong               ? kPortalColour
                                    : link->IsVertical() ? kVerticalLinkColour
                                                         : kLinkColour;
            geometry_->AddLinkMarker(link->GetFrom()->GetPosition(), link->GetTo()->GetPosition(),
                                     colour, kLinkMarkerWidth, &slot);
        }
    };
    for (const NavNode* node : nodes_) {
        geometry_->AddMarker(node->GetPosition(), kNodeColour, kNodeMarkerSize, &slot);
        linkMarkers(node, node->GetFirstLink(), false);
    }
    for (const NavNode* node : portalNodes_) {
        geometry_->AddMarker(node->GetPosition(), kPortalColour, kNodeMarkerSize, &slot);
        linkMarkers(node, node->GetFirstLink(), false);
        // The cast relies on portalNodes_ holding PortalNavNode objects, which is what
        // PlacePortalNodes puts there.
        linkMarkers(node, static_cast<const PortalNavNode*>(node)->GetCrossLinks(), true);
    }
}

// Building only adds markers, so the old ones have to go first. With a room but no geometry, they
// are cleared and none take their place.
void NavNet::RebuildMarkers() {
    if (room_ != nullptr)
        room_->ClearMarkers();
    BuildMarkers();
}
