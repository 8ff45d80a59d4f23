// The automatic builders of a room's nav net: a regular lattice over every floor polygon, or
// nodes along lines at fixed distances from walls and drops, straightened and linked towards
// the eight compass octants.
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "core/BBox.h"
#include "nav/NavGrid.h"
#include "nav/NavNet.h"
#include "render/Preferences.h"
#include "world/CollisionHit.h"
#include "world/DrawableList.h"
#include "world/FloorPolygon.h"
#include "world/RoomFloors.h"
#include "world/ZelRoom.h"

namespace {

// The grid builder keeps to floors within this distance of the room's portals.
constexpr float kPortalReach = 900.0f;
constexpr float kHexRowFactor = 1.732050808f;

// The edge builder's grid and passes.
constexpr float kCellSize = 1.5f;
constexpr int kGridLevels = 8;
constexpr float kStandingWidth = 3.0f;
constexpr float kLevelTolerance = 2.0f;
constexpr int kWallDistance = 1;
constexpr int kWallMargin = 2;
constexpr int kOpenDistance = 14;
constexpr int kOpenMargin = 15;
constexpr float kOpenAreaCost = 45.0f;
constexpr float kChainTolerance = 0.99f;
constexpr int kChainPasses = 3;
constexpr float kChainHeightTolerance = 2.0f;

// The standing box of IsStandable: from this far above the floor up to head height.
constexpr float kStandBottom = 2.0f;
constexpr float kStandTop = 6.0f;

constexpr float kNoCandidate = 1e8f;
constexpr int kOctants = 8;

// The union of the room file's portals, grown by the reach; a room without portals is not
// restricted.
BBox PortalReachBox(const ZelRoom& geometry) {
    BBox reach;
    if (const DrawableList* portals = geometry.GetPortalList()) {
        for (const Drawable* portal : portals->Children())
            reach |= *portal->GetBounds();
    }
    if (reach.IsEmpty())
        return BBox::Full();
    const Vertex3 grow(kPortalReach, kPortalReach, kPortalReach);
    return BBox(reach.min - grow, reach.max + grow);
}

// Lays one lattice of points (origin offset, steps dx and dy) over the polygon within `limit`.
template <typename Visit>
void ForEachLatticePoint(const BBox& limit, float dx, float dy, float offsetX, float offsetY,
                         Visit&& visit) {
    if (limit.IsEmpty() || limit.IsFull())
        return;
    const float startX = dx * std::floor((limit.min.x - offsetX) / dx) + offsetX;
    const float startY = dy * std::floor((limit.min.y - offsetY) / dy) + offsetY;
    for (int ix = 0;; ++ix) {
        const float x = startX + static_cast<float>(ix) * dx;
        if (x > limit.max.x)
            break;
        for (int iy = 0;; ++iy) {
            const float y = startY + static_cast<float>(iy) * dy;
            if (y > limit.max.y)
                break;
            visit(x, y);
        }
    }
}

const Vertex3& At(const NavNode* node) {
    return node->GetPosition();
}

// A link between two nodes with the smaller weights of the two, `low` as from end.
void LinkWithSmallerWeights(NavNode* low, NavNode* high) {
    NavNet::AddLink(low, high, std::min(low->GetCostWeight(), high->GetCostWeight()),
                    std::min(low->GetValueWeight(), high->GetValueWeight()), false,
                    At(low).Distance(At(high)));
}

bool InChain(const NavNet::NodeChain& chain, const NavNode* node) {
    return std::find(chain.begin(), chain.end(), node) != chain.end();
}

bool LinkStillAt(const NavNode* node, const NavLink* wanted) {
    for (const NavLink* link = node->GetFirstLink(); link != nullptr; link = link->NextAt(node)) {
        if (link == wanted)
            return true;
    }
    return false;
}

using OctantCandidates = std::vector<std::pair<float, NavNode*>>;

}  // namespace

bool InOctant(const Vertex3& a, const Vertex3& b, int octant) {
    const float dx = b.x - a.x;
    const float dy = b.y - a.y;
    switch (octant) {
        case 0:
            return dx >= 0 && dy >= 0 && dx <= dy;
        case 1:
            return dx >= 0 && dy >= 0 && dx > dy;
        case 2:
            return dx >= 0 && dy < 0 && dx > -dy;
        case 3:
            return dx >= 0 && dy < 0 && dx <= -dy;
        case 4:
            return dx < 0 && dy < 0 && -dx <= -dy;
        case 5:
            return dx < 0 && dy < 0 && -dy < -dx;
        case 6:
            return dx < 0 && dy >= 0 && dy < -dx;
        case 7:
            return dx < 0 && dy >= 0 && dy >= -dx;
        default:
            return false;
    }
}

// --- Grid builder -----------------------------------------------------------------------------

void NavNet::BuildGridNodes() {
    if (geometry_ == nullptr)
        return;
    const BBox reach = PortalReachBox(*geometry_);
    const float spacing = SpacingFor(*geometry_);
    spacing_ = spacing;
    const bool hex = parameters_.hexGrid;
    const float rowStep = hex ? spacing * kHexRowFactor : spacing;
    const RoomFloors& floors = geometry_->Floors();
    for (int p = 0; p < floors.Count(); ++p) {
        const FloorPolygon& floor = floors.Polygon(p);
        BBox limit = floor.Bounds();
        limit &= reach;
        const auto place = [&](float x, float y) {
            Vertex3 point(x, y, 0.0f);
            // A point too close to a node placed before it (a doorway's) to be linked with
            // it is served by that node.
            if (floor.Contains(point) && floor.GetHeight(point) &&
                NodeTooCloseToLink(point) == nullptr)
                AddNode(point, nodes_.begin(), nodes_.end(), spacing, kCostWeight, kValueWeight);
        };
        ForEachLatticePoint(limit, spacing, rowStep, 0.0f, 0.0f, place);
        if (hex)
            ForEachLatticePoint(limit, spacing, rowStep, spacing / 2, rowStep / 2, place);
    }
    RemoveUnlinkedNodes();
}

// --- Edge builder -----------------------------------------------------------------------------

void NavNet::BuildEdgeNodes() {
    if (geometry_ == nullptr)
        return;
    const RoomFloors& floors = geometry_->Floors();
    BBox box;
    for (int p = 0; p < floors.Count(); ++p)
        box |= floors.Polygon(p).Bounds();
    if (box.IsEmpty())
        return;
    const NavGrid grid(*geometry_, *this, kCellSize, kGridLevels, box, kStandingWidth,
                       kLevelTolerance);
    const auto pass = [&](int margin, int distance, float costWeight) {
        for (int j = margin; j <= grid.Rows() - 1 - margin; ++j) {
            for (int i = margin; i <= grid.Columns() - 1 - margin; ++i) {
                for (int k = 1; k <= grid.LevelCount(i, j); ++k) {
                    if (!grid.IsStandable(i, j, k))
                        continue;
                    const float height = grid.Height(i, j, k);
                    const Vertex3 point(grid.CellX(i), grid.CellY(j), height);
                    if (grid.IsAtEdgeDistance(i, j, height, distance) &&
                        NodeTooCloseToLink(point) == nullptr)
                        AddNode(point, nodes_.begin(), nodes_.end(), kCellSize, costWeight,
                                kValueWeight);
                }
            }
        }
    };
    pass(kWallMargin, kWallDistance, kCostWeight);
    pass(kOpenMargin, kOpenDistance, kOpenAreaCost);
    RemoveUnlinkedNodes();
    for (int n = 0; n < kChainPasses; ++n)
        SimplifyChains(kChainTolerance);
    LinkOctants();
}

bool NavNet::IsStandable(const Vertex3& point, float width) const {
    if (geometry_ == nullptr)
        return false;
    if (!geometry_->Floors().ContainsInPlan(point))
        return false;
    const Drawable* objects = geometry_->GetObjectList();
    if (objects == nullptr)
        return true;
    const float half = width / 2;
    const BBox body(Vertex3(point.x - half, point.y - half, point.z + kStandBottom),
                    Vertex3(point.x + half, point.y + half, point.z + kStandTop));
    CollisionHit hit;
    hit.distance = CollisionHit::kNoContact;
    return !objects->SweptBoxHit(0, body, Vertex3(0.0f, 0.0f, 0.0f), parameters_.floorCos, hit);
}

// --- Octant linking ---------------------------------------------------------------------------

bool NavNet::OctantFree(const NavNode& node, int octant) {
    for (const NavLink* link = node.GetFirstLink(); link != nullptr; link = link->NextAt(&node)) {
        const NavNode* other = link->OtherEnd(&node);
        if (other != nullptr && InOctant(At(&node), At(other), octant))
            return false;
    }
    return true;
}

namespace {

// The nearest node of the octant that a straight walk reaches: candidates are tried in order of
// distance (list order among equals), so the walk test runs only until one passes.
NavNode* NearestLinkableInOctant(const NavNet& net, const NavNodeList& nodes, NavNode* node,
                                 int octant, OctantCandidates& candidates) {
    candidates.clear();
    const Vertex3& at = At(node);
    for (NavNode* other : nodes) {
        if (other == node || !InOctant(at, At(other), octant))
            continue;
        const float d2 = (At(other) - at).LengthSquared();
        if (d2 < kNoCandidate)
            candidates.emplace_back(d2, other);
    }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [d2, other] : candidates) {
        if (net.CanLink(at, At(other)))
            return other;
    }
    return nullptr;
}

void LinkOctantWith(const NavNet& net, const NavNodeList& nodes, NavNode* node, int octant,
                    OctantCandidates& candidates) {
    if (!NavNet::OctantFree(*node, octant))
        return;
    NavNode* other = NearestLinkableInOctant(net, nodes, node, octant, candidates);
    if (other == nullptr || !NavNet::OctantFree(*other, (octant + kOctants / 2) % kOctants))
        return;
    if (At(node).z <= At(other).z)
        LinkWithSmallerWeights(node, other);
    else
        LinkWithSmallerWeights(other, node);
}

}  // namespace

void NavNet::LinkOctant(NavNode* node, int octant) {
    OctantCandidates candidates;
    LinkOctantWith(*this, nodes_, node, octant, candidates);
}

void NavNet::LinkOctants() {
    OctantCandidates candidates;
    candidates.reserve(nodes_.size());
    for (NavNode* node : nodes_) {
        for (int octant = 0; octant < kOctants; ++octant)
            LinkOctantWith(*this, nodes_, node, octant, candidates);
    }
}

// --- Chain simplification ---------------------------------------------------------------------

void NavNet::SimplifyChains(float tolerance) {
    NodeChain chain;
    for (auto it = nodes_.begin(); it != nodes_.end(); ++it) {
        NavNode* start = *it;
        // A merge deletes only nodes strictly inside a chain, never its start, so `it` stays
        // valid; the next link is checked again because a merge may have taken it.
        NavLink* link = start->GetFirstLink();
        while (link != nullptr) {
            NavLink* next = link->NextAt(start);
            SimplifyChain(start, link, tolerance);
            link = next != nullptr && LinkStillAt(start, next) ? next : nullptr;
        }
    }
}

void NavNet::SimplifyChain(NavNode* start, NavLink* link, float tolerance) {
    NodeChain chain{start};
    NavNode* current = start;
    while (link != nullptr) {
        NavNode* next = link->OtherEnd(current);
        // A chain that comes back to one of its nodes ends before it, so the merge never
        // deletes a node twice or the start itself.
        if (next == nullptr || InChain(chain, next))
            break;
        NavLink* onward = nullptr;
        // Portal nodes end a chain: they belong to the portal-node list, not to the merge.
        if (!next->IsPortal() && next->CountLinks() == 2) {
            for (NavLink* l = next->GetFirstLink(); l != nullptr; l = l->NextAt(next)) {
                if (l->OtherEnd(next) != current)
                    onward = l;
            }
        }
        if (!ChainStraight(chain, *next, tolerance))
            break;
        chain.push_back(next);
        current = next;
        link = onward;
    }
    if (chain.size() > 2)
        MergeChain(chain);
}

bool NavNet::ChainStraight(const NodeChain& chain, const NavNode& next, float tolerance) {
    if (chain.empty())
        return true;
    const Vertex3& first = At(chain.front());
    const Vertex3 line = At(&next) - first;
    const float lineSquared = line.LengthSquared();
    for (const NavNode* node : chain) {
        const Vertex3& p = At(node);
        float t = lineSquared > 0.0f ? (p - first).Dot(line) / lineSquared : 0.0f;
        t = std::clamp(t, 0.0f, 1.0f);
        const Vertex3 off = first + line * t - p;
        if (off.x * off.x + off.y * off.y > tolerance * tolerance ||
            std::fabs(off.z) > kChainHeightTolerance)
            return false;
    }
    return true;
}

void NavNet::MergeChain(const NodeChain& chain) {
    if (chain.size() < 3)
        return;
    NavNode* first = chain.front();
    NavNode* last = chain.back();
    // The higher end is the from end here, unlike the other builders.
    if (At(first).z < At(last).z)
        LinkWithSmallerWeights(last, first);
    else
        LinkWithSmallerWeights(first, last);
    for (std::size_t n = 1; n + 1 < chain.size(); ++n) {
        NavNode* inner = chain[n];
        const auto at = std::find(nodes_.begin(), nodes_.end(), inner);
        if (at == nodes_.end())
            continue;  // not an ordinary node of this net: left alone
        nodes_.erase(at);
        NavNode::Destroy(inner);
    }
}
