// Control AI's nodes and points near others: snapping to a floor level, free points and nodes
// beside a place, hidden nodes, linked nodes, and the shaping of a path (straightened, jittered,
// fudged).
#include <algorithm>
#include <array>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <unordered_set>
#include <vector>

#include "ai/frame/ArrivalReach.h"
#include "ai/frame/Astar.h"
#include "ai/frame/ControlAI.h"
#include "ai/frame/FrameTrace.h"
#include "ai/frame/NPCMap.h"
#include "ai/frame/NavWalkGuard.h"
#include "ai/frame/PointNode.h"
#include "ai/frame/ZelAI.h"
#include "core/BBox.h"
#include "core/CAICommands.h"
#include "core/GameObjInfo.h"
#include "core/Truncated.h"

namespace {

Vertex3 UnitStep(const Vertex3& from, const Vertex3& to) {
    return (to - from).Normalize();
}

}  // namespace

// Moves point.z to the closest of the listed heights and leaves x and y alone. heights[0] holds
// the number of levels, which start at index 1: with 3, 0, 10, 20 and z = 12 the differences are
// 12, 2 and 8, so z becomes 10. Of two equally close levels the one listed first wins.
bool ControlAI::SnapToFloorLevel(const float* heights, Vertex3& point) {
    // Written as a negated >= so that a NaN count is refused along with one below 1. Past this
    // test the loop has at least one level to look at, so best cannot stay 0.
    if (heights == nullptr || !(heights[0] >= 1.0f)) {
        return false;
    }
    // Indexes 1 to 49 are the most that is read, even for a larger count.
    const int count = std::min(static_cast<int>(heights[0]), 49);
    int best = 0;
    float bestDiff = 0.0f;
    for (int i = 1; i <= count; ++i) {
        const float diff = std::abs(heights[i] - point.z);
        if (best == 0 || diff < bestDiff) {
            best = i;
            bestDiff = diff;
        }
    }
    point.z = heights[best];
    return true;
}

// Looks for a free, reachable point at distance step from the node for base, along one of that
// node's links. Without nearest the first point that passes is taken; with it, the one closest to
// the NPC. out is written only on success, so the caller must give it a usable value first.
void ControlAI::GetAdjacentVertex(NPCPlayer& npc, const Vertex3& base, Vertex3& out, float step,
                                  bool nearest) {
    ZelAI& ai = Owner();
    NavWalkGuard guard(ai);
    CONTROL_TRACE("GetAdjacentVertex", "vxFrom=%f,%f,%f \n", base.x, base.y, base.z);
    const int32_t room = npc.m_lRoom;
    PointNode baseNode(ai, room);
    if (baseNode.Find(base, npc.m_rWidth, npc.m_rHeight, false) == nullptr) {
        CONTROL_TRACE("GetAdjacentVertex", "could not get/place node at %f,%f,%f \n", base.x,
                      base.y, base.z);
        return;
    }
    NavNode* b = baseNode.Node();
    const Vertex3 bp = b->GetPosition();
    CONTROL_TRACE("GetAdjacentVertex", "vxBase=%f,%f,%f rrSize=%f \n", bp.x, bp.y, bp.z, step);
    const Vertex3 loc = npc.m_vxLoc;
    // For an NPC standing on base the candidates are all about one step away, so the first
    // reachable one will do.
    const bool nearestMode = nearest && loc != base;
    const bool slot1 = ai.CallerSlot() == ZelAI::kGameSlot;
    float best = kNoCoord;
    int tests = 0;
    // Neighbours skipped as portals or as the NPC's own place do not count as tests; up to nine
    // candidates are tried, each of which may cost a path search.
    for (NavLink* link = b->GetFirstLink(); link != nullptr && tests < 9; link = link->NextAt(b)) {
        NavNode* neighbour = link->OtherEnd(b);
        if (neighbour == nullptr || neighbour->IsPortal() || neighbour->GetPosition() == loc) {
            continue;
        }
        // The point lies in the neighbour's direction but need not be short of it: with step 30, a
        // neighbour 100 away gives a point 30 along the link, and one 20 away a point 10 beyond
        // the neighbour.
        const Vertex3 candidate = bp + UnitStep(bp, neighbour->GetPosition()) * step;
        CONTROL_TRACE("GetAdjacentVertex", "testing step at %f,%f,%f \n", candidate.x, candidate.y,
                      candidate.z);
        ++tests;
        if (ai.GetNPCMap().IsOccupied(candidate, room, 0)) {
            continue;
        }
        PointNode stepNode(ai, room);
        NavNode* placed = stepNode.PlaceAt(candidate);
        if (placed == nullptr) {
            continue;
        }
        const Vertex3 sp = placed->GetPosition();
        CONTROL_TRACE("GetAdjacentVertex", "step node found at %f,%f,%f \n", sp.x, sp.y, sp.z);
        if (!CanReach(npc, placed, slot1)) {
            continue;
        }
        if (!nearestMode) {
            out = candidate;
            break;
        }
        const float d = candidate.Distance(loc);
        // A distance of 0 would leave the NPC where it is.
        if (d != 0.0f && d < best) {
            best = d;
            out = candidate;
        }
    }
}

// Tries random places around base, 1.5 widths off along x, y or both: a width of 20 gives offsets
// of 30, and a diagonal place about 42 away. out receives the position of the node found, not the
// drawn place. Draws may repeat, so nine attempts need not cover the eight places, and out stays
// as it was if none passes.
void ControlAI::GetAdjacentVertexRnd(NPCPlayer& npc, const Vertex3& base, Vertex3& out) {
    ZelAI& ai = Owner();
    NavWalkGuard guard(ai);
    const float a = 1.5f * npc.m_rWidth;
    const Vertex3 offsets[8] = {{0, -a, 0}, {a, -a, 0}, {a, 0, 0},  {a, a, 0},
                                {0, a, 0},  {-a, a, 0}, {-a, 0, 0}, {-a, -a, 0}};
    const int32_t room = npc.m_lRoom;
    for (int attempt = 0; attempt < 9; ++attempt) {
        const int r = ai.Random(8, npc);
        // Keeps the index inside offsets; a draw outside 0 to 7 ends the search with out
        // unchanged.
        if (r < 0 || r >= 8) {
            return;
        }
        const Vertex3 candidate = base + offsets[r];
        if (ai.GetNPCMap().IsOccupied(candidate, room, 0)) {
            continue;
        }
        PointNode node(ai, room);
        NavNode* found = node.Find(candidate, npc.m_rWidth, npc.m_rHeight, false);
        if (found == nullptr) {
            continue;
        }
        const Vertex3 p = found->GetPosition();
        CONTROL_TRACE("GetAdjacentVertexRnd", "for NPC %d placed test node at %f,%f,%f \n",
                      npc.m_iID, p.x, p.y, p.z);
        if (!found->IsPortal()) {
            out = p;
            return;
        }
        CONTROL_TRACE("GetAdjacentVertexRnd", "for NPC %d test node %f,%f,%f has %d links \n",
                      npc.m_iID, p.x, p.y, p.z, CountLinks(found));
    }
}

// Picks at random among the nodes linked to the one nearest to point, keeping those that are
// unoccupied, not taken as a destination and reachable from the node nearest to the NPC. out is
// left alone when none qualifies.
void ControlAI::GetAdjacentNode(NPCPlayer& npc, const Vertex3& point, Vertex3& out) {
    ZelAI& ai = Owner();
    NavWalkGuard guard(ai);
    const int32_t room = npc.m_lRoom;
    NavNode* n = ai.GetNearestNode(npc.m_vxLoc, room);
    NavNode* p = ai.GetNearestNode(point, room);
    if (n == nullptr || p == nullptr) {
        return;
    }
    CONTROL_TRACE("GetAdjacentNode", "for NPC %d at %f,%f,%f next to %f,%f,%f \n", npc.m_iID,
                  npc.m_vxLoc.x, npc.m_vxLoc.y, npc.m_vxLoc.z, point.x, point.y, point.z);
    std::array<Vertex3, 9> accepted;
    int count = 0;
    Astar& astar = ai.GetAstar(ZelAI::kGameSlot);
    // Stopping at nine keeps count within the accepted array.
    for (NavLink* link = p->GetFirstLink(); link != nullptr && count < 9; link = link->NextAt(p)) {
        NavNode* m = link->OtherEnd(p);
        if (m == nullptr || m->IsPortal() || m->GetPosition() == n->GetPosition()) {
            continue;
        }
        const Vertex3 mp = m->GetPosition();
        if (ai.GetNPCMap().IsOccupied(mp, room, 0) || ai.GetNPCMap().IsDestinationTaken(mp, npc)) {
            continue;
        }
        CONTROL_TRACE("GetAdjacentNode", "testing %f,%f,%f \n", mp.x, mp.y, mp.z);
        int32_t steps = 0;
        int32_t cost = 0;
        if (astar.FindPath(&npc, n, m, steps, cost)) {
            accepted[static_cast<size_t>(count++)] = mp;
        }
    }
    if (count == 0) {
        return;
    }
    CONTROL_TRACE("GetAdjacentNode", "found %d adjacent nodes \n", count);
    int pick = 0;
    if (count > 1) {
        // The draw ranges over 0..count; its top value stands for the last candidate.
        pick = std::min(ai.Random(count), count - 1);
    }
    CONTROL_TRACE("GetAdjacentNode", "picked node at offset %d \n", pick);
    out = accepted[static_cast<size_t>(pick)];
}

// Searches breadth first along the links, so the node returned is the fewest links from start, not
// necessarily the closest in distance; start itself is tested first. found is set to true on
// success and is not cleared otherwise, so the caller has to initialise it.
NavNode* ControlAI::FindHiddenNode(NPCPlayer& npc, NavNode* start, bool& found) {
    if (start == nullptr) {
        return nullptr;
    }
    ZelAI& ai = Owner();
    NavWalkGuard guard(ai);
    Astar& astar = ai.GetAstar(ai.CallerSlot());
    const Vertex3 origin = start->GetPosition();
    const int32_t room = npc.m_lRoom;
    std::deque<NavNode*> queue{start};
    std::unordered_set<const NavNode*> seen{start};
    while (!queue.empty()) {
        if (ai.IsStopping()) {
            return nullptr;
        }
        NavNode* node = queue.front();
        queue.pop_front();
        const Vertex3 p = node->GetPosition();
        if (Truncated(p.Distance(origin)) < 0x7fff && !ai.GetNPCMap().IsOccupied(p, room, 0) &&
            !astar.CanBeSeen(&npc, p)) {
            found = true;
            return node;
        }
        for (NavLink* link = node->GetFirstLink(); link != nullptr; link = link->NextAt(node)) {
            NavNode* m = link->OtherEnd(node);
            // The range test keeps the search from spreading to nodes 0x7fff (32767) units or more
            // from start. The insert succeeds once per node, so loops among the links do not queue
            // a node twice.
            if (m != nullptr && Truncated(m->GetPosition().Distance(origin)) < 0x7fff &&
                seen.insert(m).second) {
                queue.push_back(m);
            }
        }
    }
    return nullptr;
}

// Chooses the free linked node nearest to or farthest from point, as nearest says; out stays
// unchanged if none qualifies.
void ControlAI::PickLinkedNode(NPCPlayer& npc, NavNode* node, bool nearest, const Vertex3& point,
                               Vertex3& out) {
    if (node == nullptr) {
        return;
    }
    ZelAI& ai = Owner();
    NavWalkGuard guard(ai);
    // Strict comparisons make these limits exclusive: a node at 0x7fff or more is not taken as
    // nearest, nor one at distance 0 as farthest. On equal integer distances the first link wins.
    int32_t best = nearest ? 0x7fff : 0;
    for (NavLink* link = node->GetFirstLink(); link != nullptr; link = link->NextAt(node)) {
        NavNode* m = link->OtherEnd(node);
        if (m == nullptr) {
            continue;
        }
        const Vertex3 mp = m->GetPosition();
        if (ai.GetNPCMap().IsOccupied(mp, npc.m_lRoom, 0) ||
            ai.GetNPCMap().IsDestinationTaken(mp, npc)) {
            continue;
        }
        const int32_t d = Truncated(mp.Distance(point));
        if (nearest ? d < best : d > best) {
            best = d;
            out = mp;
        }
    }
}

// Drops a vertex when the step into it equals the step out of it. With the NPC at 0,0,0 and the
// path 10,0,0 then 20,0,0 then 30,0,0 then 30,10,0 the first two go, and count falls from 4 to 2.
// Steps must match in length as well as direction, so a straight run of uneven steps is kept.
std::unique_ptr<Vertex3[]> ControlAI::StraightenPath(const NPCPlayer& npc,
                                                     std::unique_ptr<Vertex3[]> path,
                                                     int32_t& count) {
    if (!path || count <= 1) {
        return path;
    }
    auto kept = std::make_unique<Vertex3[]>(static_cast<size_t>(count));
    int32_t n = 0;
    Vertex3 before;
    {
        std::lock_guard lock(Owner().GetNPCMap());
        before = npc.m_vxLoc;
    }
    for (int32_t i = 0; i + 1 < count; ++i) {
        const Vertex3& v = path[static_cast<size_t>(i)];
        const Vertex3& next = path[static_cast<size_t>(i + 1)];
        if (v - before != next - v) {
            kept[static_cast<size_t>(n++)] = v;
        }
        // Moves on even when v was dropped, so that steps are measured between neighbours of the
        // old path.
        before = v;
    }
    kept[static_cast<size_t>(n++)] = path[static_cast<size_t>(count - 1)];
    count = n;
    return kept;
}

// Shifts each vertex, the last one included, by random whole amounts drawn from three times the
// character's width for x and three times its height for y, each with a random sign; z is
// unchanged.
void ControlAI::JitterPath(NPCPlayer& npc, Vertex3* path, int32_t count) {
    ZelAI& ai = Owner();
    int32_t id = 0;
    {
        std::lock_guard lock(ai.GetNPCMap());
        id = npc.m_iID;
    }
    std::unique_ptr<GameObjInfo> info = ai.GetCharacterInfo(id);
    if (!info || path == nullptr) {
        return;
    }
    const int height = Truncated(info->GetHeight());
    const int width = Truncated(info->GetWidth());
    info.reset();
    for (int32_t i = 0; i < count; ++i) {
        const int b = ai.Random(3 * height);
        const int a = ai.Random(3 * width);
        const float sy = (std::rand() & 1) != 0 ? -1.0f : 1.0f;
        const float sx = (std::rand() & 1) != 0 ? -1.0f : 1.0f;
        path[i] += Vertex3(sx * static_cast<float>(a), sy * static_cast<float>(b), 0.0f);
    }
}

// Moves the whole path by the gap between its last vertex and m_vxDest, keeping its shape. With
// the end at 100,50,0 and a destination of 104,47,0 the shift is 4,-3,0, so a vertex at 60,50,0
// becomes 64,47,0.
void ControlAI::FudgePath(NPCPlayer& npc, Vertex3* path, int32_t count) {
    if (path == nullptr || count <= 0) {
        return;
    }
    Vertex3 dest;
    {
        std::lock_guard lock(Owner().GetNPCMap());
        dest = npc.m_vxDest;
    }
    const Vertex3 shift = dest - path[count - 1];
    CONTROL_TRACE("FudgePath", "by vector %d,%d,%d  path length is %d \n", Truncated(shift.x),
                  Truncated(shift.y), Truncated(shift.z), count);
    for (int32_t i = 0; i + 1 < count; ++i) {
        const Vertex3 old = path[i];
        path[i] += shift;
        CONTROL_TRACE("FudgePath", "old step %d was %d,%d,%d  new step is %d,%d,%d \n", i,
                      Truncated(old.x), Truncated(old.y), Truncated(old.z), Truncated(path[i].x),
                      Truncated(path[i].y), Truncated(path[i].z));
    }
    // Assigned rather than shifted, so that it equals the destination exactly; adding the
    // difference in floats could round off.
    path[count - 1] = dest;
    CONTROL_TRACE("FudgePath", "last step %d is %d,%d,%d  \n\n", count - 1, Truncated(dest.x),
                  Truncated(dest.y), Truncated(dest.z));
}

// The match is by position, not by node pointer, and reaches one link away; the position of node
// itself is not tested.
bool ControlAI::IsLinkedTo(const NavNode* node, const Vertex3& point) {
    if (node == nullptr) {
        return false;
    }
    for (NavLink* link = node->GetFirstLink(); link != nullptr; link = link->NextAt(node)) {
        const NavNode* other = link->OtherEnd(node);
        if (other != nullptr && other->GetPosition() == point) {
            return true;
        }
    }
    return false;
}

int ControlAI::CountLinks(const NavNode* node) {
    return ZelAI::CountLinks(node);
}

void ControlAI::ShowLinks(const NavNode* node) const {
    if (node == nullptr) {
        return;
    }
    const Vertex3& p = node->GetPosition();
    CONTROL_TRACE("ShowLinks", "Temp NavNode %f,%f,%f \n", p.x, p.y, p.z);
    for (NavLink* link = node->GetFirstLink(); link != nullptr; link = link->NextAt(node)) {
        const NavNode* other = link->OtherEnd(node);
        if (other == nullptr) {
            continue;
        }
        const Vertex3& o = other->GetPosition();
        CONTROL_TRACE("ShowLinks", "NavLink cost=%d connected to %f,%f,%f \n",
                      Truncated(link->GetLength()), o.x, o.y, o.z);
    }
}
