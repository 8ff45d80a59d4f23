// The nav net's building entry, node placement, linking rules and long links.
#include "nav/NavNet.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "core/PathName.h"
#include "nav/NavLevel.h"
#include "nav/NavPortal.h"
#include "nav/NavRoom.h"
#include "nav/PathSearch.h"
#include "render/Preferences.h"
#include "world/DrawableList.h"
#include "world/FloorFile.h"
#include "world/RoomFloors.h"
#include "world/ZelRoom.h"

namespace {

// A point closer than this (squared) to a node is that node.
constexpr float kSameNodeSquared = 0.125f * 0.125f;
// Links reach at most this many spacings.
constexpr float kLinkReach = 1.993f;
// Floor heights within this of a point's z put the point on that floor.
constexpr float kOnFloorTolerance = 0.00001f;
// A walk test: climbs up to this, gaps up to half the gap limit.
constexpr float kWalkClimbLimit = 7.0f;
constexpr float kWalkGapLimit = 4.0f;

// heights[0] is the count and the heights follow from index 1; the clamp keeps the loop inside the
// buffer. With heights {2, 0, 5}, z = 5 matches at i = 2.
bool OnSomeFloor(const float* heights, float z) {
    const int count = std::clamp(static_cast<int>(heights[0]), 0, RoomFloors::kMaxHeights);
    for (int i = 1; i <= count; ++i) {
        const float above = z - heights[i];
        if (above > -kOnFloorTolerance && above < kOnFloorTolerance)
            return true;
    }
    return false;
}

}  // namespace

NavNet::NavNet(NavRoom* room, ZelRoom* geometry) : geometry_(geometry), room_(room) {}

// The net owns the nodes of both lists. This body runs before the members go, so links from pool_
// still have their memory while the nodes are destroyed.
NavNet::~NavNet() {
    for (NavNode* node : portalNodes_)
        NavNode::Destroy(node);
    for (NavNode* node : nodes_)
        NavNode::Destroy(node);
}

NavLink& NavNet::AddLink(NavNode* from, NavNode* to, float cost, float value, bool isLong,
                         float length) {
    // The constructor threads the link into its ends' chains, and the ends own it from then on.
    return *new NavLink(from, to, cost, value, isLong, length);
}

NavLink& NavNet::AddPooledLink(NavNode* from, NavNode* to, float cost, float value, bool isLong,
                               float length) {
    return *pool_.Make<NavLink>(from, to, cost, value, isLong, length);
}

// An eighth of the longer side caps the spacing, with kMinSpacing as the lower bound: a 40 by 24
// room gives at most 5, unless kMinSpacing is larger. An empty box gives kMinSpacing.
float NavNet::SpacingFor(const ZelRoom& geometry) const {
    const BBox& box = *geometry.GetBounds();
    const float extent =
        box.IsEmpty() ? 0.0f : std::max(box.max.x - box.min.x, box.max.y - box.min.y);
    return std::max(kMinSpacing, std::min(parameters_.spacing, 0.125f * extent));
}

std::string NavNet::NavFileName(const std::string& roomFileName) {
    PathName name(roomFileName);
    name.SetExtension("NDS");
    return name;
}

// Loads the net from its file or builds it anew; portal nodes are placed in both cases. Parameters
// and geometry are set first because the spacing is derived from them.
void NavNet::Build(NavRoom& room, const Preferences& prefs) {
    parameters_ = prefs.Nav();
    room_ = &room;
    geometry_ = room.GetZelRoom();
    if (geometry_ == nullptr)
        return;
    spacing_ = SpacingFor(*geometry_);
    const bool loaded = Load(NavFileName(geometry_->GetFileName()), BuildStamp(*geometry_, prefs));
    if (!loaded) {
        // A broken file leaves what it read; the builders start from an empty net instead.
        while (!nodes_.empty()) {
            // EraseNode leaves its argument at end(), so the first node is fetched anew each
            // round.
            NavNodeIter first = nodes_.begin();
            EraseNode(first);
        }
    }
    const bool adjust = prefs.Flag(kPrefAdjPortalNodes);
    for (int k = 1; k <= room.GetLinkCount(); ++k) {
        if (NavPortal* link = room.GetNavPortal(k))
            PlacePortalNodes(*link, kCostWeight, kValueWeight, adjust);
    }
    if (loaded)
        return;
    if (prefs.Flag(kPrefEdgeNodes))
        BuildEdgeNodes();
    else
        BuildGridNodes();
}

// Searches nodes_, not portalNodes_. The comparison is strict: a node at exactly the reach limit
// is not found, and of equally near nodes the first listed wins.
NavNodeIter NavNet::FindNearestNodeIter(const Vertex3& point) {
    NavNodeIter nearest = nodes_.end();
    float best = kNearestReachSquared;
    for (auto it = nodes_.begin(); it != nodes_.end(); ++it) {
        const float d2 = ((*it)->GetPosition() - point).LengthSquared();
        if (d2 < best) {
            best = d2;
            nearest = it;
        }
    }
    return nearest;
}

NavNode* NavNet::FindNearestNode(const Vertex3& point) {
    const NavNodeIter nearest = FindNearestNodeIter(point);
    return nearest != nodes_.end() ? *nearest : nullptr;
}

// Reuses a node at most 0.125 away, whose weights then stay as they were: a point 0.1 off gives
// 0.01, below 0.015625. Otherwise the new node is linked within the given range and, unlike in
// PlaceNode, kept even if no link came of it.
NavNode* NavNet::AddNode(const Vertex3& point, NavNodeIter first, NavNodeIter last,
                         float linkSpacing, float costWeight, float valueWeight) {
    NavNode* nearest = FindNearestNode(point);
    if (nearest != nullptr && (nearest->GetPosition() - point).LengthSquared() <= kSameNodeSquared)
        return nearest;
    NavNode* node = new NavNode(point, costWeight, valueWeight);
    LinkNode(node, first, last, linkSpacing);
    nodes_.push_front(node);
    return node;
}

// Shares its limit with CanLink, which refuses shorter links; at exactly the limit both accept the
// distance.
NavNode* NavNet::NodeTooCloseToLink(const Vertex3& point) {
    NavNode* nearest = FindNearestNode(point);
    if (nearest == nullptr || (nearest->GetPosition() - point).LengthSquared() >= kMinLinkSquared)
        return nullptr;
    return nearest;
}

// Adds a node only if it can link to one already listed, so an empty net takes none. On every
// failure position stays end(). Force skips the floor test, but heights, if given, are still
// filled.
NavNode* NavNet::PlaceNode(NavNodeIter& position, const Vertex3& point, bool force,
                           float costWeight, float valueWeight, float* heights) {
    position = nodes_.end();
    if (geometry_ == nullptr)
        return nullptr;
    if (!force) {
        float own[RoomFloors::kHeightBufferSize];
        float* buffer = heights != nullptr ? heights : own;
        geometry_->GetFloorHeights(point, buffer);
        if (!OnSomeFloor(buffer, point.z))
            return nullptr;
    } else if (heights != nullptr) {
        geometry_->GetFloorHeights(point, heights);
    }
    NavNode* node = new NavNode(point, costWeight, valueWeight);
    LinkNode(node, nodes_.begin(), nodes_.end(), spacing_);
    // The node is not listed yet and has no links, so nothing else in the net refers to it.
    if (node->GetFirstLink() == nullptr) {
        delete node;
        return nullptr;
    }
    nodes_.push_front(node);
    position = nodes_.begin();
    return node;
}

NavNode* NavNet::PlaceNodes(NavNodeIter& position, const Vertex3& point, bool force) {
    return PlaceNode(position, point, force, kCostWeight, kValueWeight, nullptr);
}

// Links the node to those in the range that are near enough, walkable and unobstructed. The cheap
// distance and slope tests come before CanLink, which queries the room's geometry. With a spacing
// of 4 the reach is 7.972.
void NavNet::LinkNode(NavNode* node, NavNodeIter first, NavNodeIter last, float spacing) {
    const float reach = kLinkReach * spacing;
    const float slopeLimit = parameters_.floorSin * parameters_.floorSin;
    const Vertex3& at = node->GetPosition();
    for (NavNodeIter it = first; it != last; ++it) {
        NavNode* other = *it;
        if (other == node)
            continue;
        const Vertex3& there = other->GetPosition();
        const float d2 = (at - there).LengthSquared();
        if (d2 > reach * reach)
            continue;
        const float rise = at.z - there.z;
        // Small rises pass at once. Otherwise rise over distance is the sine of the slope,
        // compared squared: a rise of 3 over a distance of 5 gives 0.36, which passes for a
        // floorSin of 0.7 (0.49).
        const bool walkable =
            std::fabs(rise) <= kLinkHeight ||
            (d2 >= kMinSlopeDistance * kMinSlopeDistance && rise * rise / d2 <= slopeLimit);
        if (!walkable || node->IsPortal() || other->IsPortal() || !CanLink(there, at))
            continue;
        const float cost = std::min(node->GetCostWeight(), other->GetCostWeight());
        const float value = std::min(node->GetValueWeight(), other->GetValueWeight());
        // Links run from the lower node to the higher one; at equal height, from the listed node
        // to the new one.
        if (rise >= 0.0f)
            AddLink(other, node, cost, value, false, std::sqrt(d2));
        else
            AddLink(node, other, cost, value, false, std::sqrt(d2));
    }
}

bool NavNet::CanLink(const Vertex3& a, const Vertex3& b) const {
    if (geometry_ == nullptr || (b - a).LengthSquared() < kMinLinkSquared)
        return false;
    // The segment tests use points raised by kLinkHeight, which keeps the line off a level floor;
    // the floor walk at the end takes the unraised points.
    const Vertex3 lift(0.0f, 0.0f, kLinkHeight);
    const Vertex3 from = a + lift;
    const Vertex3 to = b + lift;
    // No link runs through the room's walls, nor through an opening into another room.
    const Drawable* objects = geometry_->GetObjectList();
    if (objects != nullptr && objects->SegmentHit(0, from, to, nullptr, nullptr, nullptr))
        return false;
    const Drawable* portals = geometry_->GetPortalList();
    if (portals != nullptr && portals->SegmentHit(0, from, to, nullptr, nullptr, nullptr))
        return false;
    return geometry_->FloorPathClear(a, b, kWalkClimbLimit, kWalkGapLimit);
}

// The position is left at end() because the erased iterator is no longer valid. Destroy comes
// first, as the node pointer is read from the list entry.
void NavNet::EraseNode(NavNodeIter& position) {
    if (position == nodes_.end())
        return;
    NavNode::Destroy(*position);
    nodes_.erase(position);
    position = nodes_.end();
}

// A position of end() matches nothing and gives false. The loop must return right after the erase,
// since EraseNode has moved the iterator to end(), which cannot be advanced.
bool NavNet::EraseIfListed(NavNodeIter position) {
    for (NavNodeIter it = nodes_.begin(); it != nodes_.end(); ++it) {
        if (it == position) {
            EraseNode(it);
            return true;
        }
    }
    return false;
}

// Goes on from the iterator that erase returns, as the erased one cannot be advanced. Only nodes_
// is swept.
void NavNet::RemoveUnlinkedNodes() {
    for (auto it = nodes_.begin(); it != nodes_.end();) {
        if ((*it)->GetFirstLink() == nullptr) {
            NavNode::Destroy(*it);
            it = nodes_.erase(it);
        } else {
            ++it;
        }
    }
}

// For each room the floors come first, then the net, whose link tests walk those floors, and last
// LinkPortalNodes, which needs the nodes Build has placed. Rooms without geometry are skipped.
void BuildLevelNavNets(NavLevel& level, const Preferences& prefs, std::recursive_mutex& navLock) {
    // The AI thread may already walk the nets; the Game lock is not needed and not held.
    std::lock_guard<std::recursive_mutex> hold(navLock);
    if (prefs.Flag(kPrefCreateNodes)) {
        PathSearch search;
        for (int index = 1; index <= level.GetRoomCount(); ++index) {
            NavRoom* room = level.GetNavRoom(index);
            ZelRoom* geometry = room != nullptr ? room->GetZelRoom() : nullptr;
            if (geometry == nullptr)
                continue;
            if (!geometry->HasFloorPolygons()) {
                // The floors the content builder kept beside the room file, when they are
                // still those of this room and floor angle; else built.
                const float floorCos = prefs.Nav().floorCos;
                if (!FloorFile::Load(*geometry, FloorFile::FileName(geometry->GetFileName()),
                                     floorCos))
                    geometry->BuildFloorPolygons(floorCos);
                if (prefs.Flag(kPrefShowFloors))
                    geometry->ShowFloors();
            }
            room->GetNavNet().Build(*room, prefs);
            if (prefs.Flag(kPrefCreateTopLinks))
                room->GetNavNet().LinkPortalNodes(search);
        }
    }
    // A pass of its own, so it also runs when node creation is off, and otherwise after all the
    // nets are done.
    if (prefs.Flag(kPrefShowNodes)) {
        for (int index = 1; index <= level.GetRoomCount(); ++index) {
            if (NavRoom* room = level.GetNavRoom(index))
                room->GetNavNet().BuildMarkers();
        }
    }
}
