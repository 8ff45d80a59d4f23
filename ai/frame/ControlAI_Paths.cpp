// Control AI's path helpers and move commands: nodes for arbitrary points (temporary nodes placed
// through the game and handed back before each operation returns), 3D paths, true path lengths,
// free points beside others, hidden nodes, path shaping and team counts.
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
#include "ai/frame/ZelAI.h"
#include "core/BBox.h"
#include "core/CAICommands.h"
#include "core/GameObjInfo.h"

namespace {

constexpr int kHeightBufferSize = 51;
// An NPC not sent again the move it has just arrived from is looked at again this much later.
constexpr uint32_t kArrivedRecheckMs = 2000;
using HeightBuffer = std::array<float, kHeightBufferSize>;

int32_t Truncated(float value) {
    return static_cast<int32_t>(value);
}

// The nav node used for a point. A node placed for the point is temporary: it is handed to
// DeleteNavNodes when this object is released or destroyed, on every way out of the operation.
class PointNode {
public:
    enum class Source { kNone, kNear, kPlaced, kPlacedSnapped, kNearest };

    PointNode(ZelAI& ai, int32_t room) : m_ai(ai), m_room(room) {}
    ~PointNode() { Release(); }
    PointNode(const PointNode&) = delete;
    PointNode& operator=(const PointNode&) = delete;

    // Steps 1-3 (and 4 when allowed) of finding a node for a point; the point is not changed.
    NavNode* Find(const Vertex3& point, float width, float height, bool allowNearest) {
        Release();
        if ((m_node = m_ai.GetNodeNear(point, m_room, width, height)) != nullptr) {
            m_source = Source::kNear;
            return m_node;
        }
        Vertex3 target = point;
        if (Place(point, false)) {
            m_source = Source::kPlaced;
            return m_node;
        }
        if (m_heights[0] != 0.0f && ControlAI::SnapToFloorLevel(m_heights.data(), target) &&
            Place(target, true)) {
            m_source = Source::kPlacedSnapped;
            return m_node;
        }
        if (allowNearest && (m_node = m_ai.GetNearestNode(target, m_room)) != nullptr) {
            m_source = Source::kNearest;
            return m_node;
        }
        m_source = Source::kNone;
        return nullptr;
    }

    // Places a temporary node without searching for one that is there.
    NavNode* PlaceAt(const Vertex3& point) {
        Release();
        Vertex3 target = point;
        if (Place(point, false) ||
            (m_heights[0] != 0.0f && ControlAI::SnapToFloorLevel(m_heights.data(), target) &&
             Place(target, true))) {
            m_source = Source::kPlaced;
            return m_node;
        }
        return nullptr;
    }

    void Release() {
        if (m_temporary) {
            m_ai.DeleteNavNodes(m_room, m_position);
            m_temporary = false;
        }
        m_node = nullptr;
    }

    NavNode* Node() const { return m_node; }
    Source From() const { return m_source; }
    bool IsTemporary() const { return m_temporary; }
    const HeightBuffer& Heights() const { return m_heights; }

private:
    bool Place(const Vertex3& point, bool force) {
        if (!force) {
            m_heights.fill(0.0f);
        }
        m_node =
            m_ai.PlaceNavNode(m_room, m_position, point, force, force ? nullptr : m_heights.data());
        m_temporary = m_node != nullptr;
        return m_temporary;
    }

    ZelAI& m_ai;
    int32_t m_room;
    NavNode* m_node = nullptr;
    NavNodeIter m_position{};
    bool m_temporary = false;
    Source m_source = Source::kNone;
    HeightBuffer m_heights{};
};

Vertex3 UnitStep(const Vertex3& from, const Vertex3& to) {
    return (to - from).Normalize();
}

}  // namespace

int32_t ControlAI::SendMoveCommand(NPCPlayer& npc, const Vertex3& point) {
    ZelAI& ai = Owner();
    int32_t id = 0;
    int32_t stance = 0;
    int32_t speed = 0;
    int team = 0;
    Vertex3 lastArrive;
    {
        std::lock_guard lock(ai.GetNPCMap());
        if (npc.m_ucControl == 0) {
            return 0;
        }
        id = npc.m_iID;
        stance = npc.m_iStance;
        speed = npc.m_spSpeed;
        team = npc.m_ucTeamID;
        lastArrive = npc.m_vxLastArrive;
    }
    std::unique_ptr<GameObjInfo> info = ai.GetCharacterInfo(id);
    if (!info || info->GetCharacterState() == nullptr) {
        return 0;
    }
    const uint32_t now = ai.GetGameTime();
    CONTROL_TRACE("SendMoveCommand",
                  "for NPC %d Team %d Stance=%d Speed=%d going to %f,%f,%f  "
                  "time %u \n",
                  id, team, stance, speed, point.x, point.y, point.z, now);
    const Vertex3 at = info->GetPosition();
    CONTROL_TRACE("SendMoveCommand",
                  "GameObjInfo GetStance=%d GetPosition=%f,%f,%f GetRoomID=%d "
                  "time %u \n\n",
                  info->GetCharacterState()->GetStance(), at.x, at.y, at.z, info->GetRoomID(), now);
    info.reset();
    if (point == lastArrive && IsWithinArrivalReach(at, point)) {
        // The move it has just arrived from: the game would report the same arrival at once,
        // without a step, and the same orders would follow. It is looked at again later.
        CONTROL_TRACE("SendMoveCommand", "NPC %d has just arrived from there: not sent \n", id);
        SetNPCPingCallBack(id, kArrivedRecheckMs);
        return 0;
    }
    return ai.SendCmdToGame(std::make_unique<CAIMoveCmd>(now + kMoveDelay, id, point, speed));
}

void ControlAI::GetNPCPath(NPCPlayer& npc, bool slot1) {
    ZelAI& ai = Owner();
    NavWalkGuard guard(ai);
    const Vertex3 loc = npc.m_vxLoc;
    const Vertex3 dest = npc.m_vxDest;
    const int32_t room = npc.m_lRoom;
    const float w = npc.m_rWidth;
    const float h = npc.m_rHeight;
    if (loc == dest) {
        CONTROL_TRACE("GetNPCPath", "for NPC %d vxNPC == vxDest \n", npc.m_iID);
        m_bCutLink.store(false);
        return;
    }
    if (dest.x == kNoCoord || dest.y == kNoCoord || dest.z == kNoCoord) {
        CONTROL_TRACE("GetNPCPath", "for NPC %d vxDest is invalid \n", npc.m_iID);
        m_bCutLink.store(false);
        return;
    }
    CONTROL_TRACE("GetNPCPath", "requested for NPC %d from %f,%f,%f to %f,%f,%f \n", npc.m_iID,
                  loc.x, loc.y, loc.z, dest.x, dest.y, dest.z);
    PointNode from(ai, room);
    if (from.Find(loc, w, h, true) == nullptr) {
        CONTROL_TRACE("GetNPCPath", "NULL could not place from node \n\n");
        m_bCutLink.store(false);
        return;
    }
    if (from.From() == PointNode::Source::kPlacedSnapped) {
        CONTROL_TRACE("GetNPCPath", "pnodeFrom was placed \n");
    } else if (from.From() == PointNode::Source::kNearest) {
        CONTROL_TRACE("GetNPCPath", "pnodeFrom was nearest node \n");
    }
    PointNode to(ai, room);
    if (to.Find(dest, w, h, true) == nullptr) {
        CONTROL_TRACE("GetNPCPath", "NULL could not place to node \n\n");
        m_bCutLink.store(false);
        return;
    }
    if (to.From() == PointNode::Source::kPlacedSnapped) {
        CONTROL_TRACE("GetNPCPath", "pnodeTo was placed \n");
    } else if (to.From() == PointNode::Source::kNearest) {
        CONTROL_TRACE("GetNPCPath", "pnodeTo was nearest node \n");
    }
    const Vertex3 a = from.Node()->GetPosition();
    const Vertex3 b = to.Node()->GetPosition();
    CONTROL_TRACE("GetNPCPath", "FindPath() actually from %f,%f,%f to %f,%f,%f \n", a.x, a.y, a.z,
                  b.x, b.y, b.z);
    if (m_bCutLink.exchange(false)) {
        ai.CutNavLink(npc.m_vxLastLoc, npc.m_vxNextNode, room, w, h);
    }
    Astar& astar = ai.GetAstar(slot1 ? ZelAI::kGameSlot : ZelAI::kAISlot);
    int32_t steps = 0;
    int32_t cost = 0;
    astar.m_bOccupied = 1;
    auto path = astar.FindPath(&npc, from.Node(), to.Node(), steps, cost);
    if (!path) {
        CONTROL_TRACE("GetNPCPath", "finding path without occupation testing \n");
        path = astar.FindPath(&npc, from.Node(), to.Node(), steps, cost);
    }
    if (path) {
        npc.SetPath(std::move(path), steps);
        npc.m_vxLastLoc = kNoPosition;
        CONTROL_TRACE("GetNPCPath", "returned of %d nodes from %d,%d,%d to %d,%d,%d \n", steps,
                      Truncated(a.x), Truncated(a.y), Truncated(a.z), Truncated(b.x),
                      Truncated(b.y), Truncated(b.z));
    } else if (a == b) {
        auto single = std::make_unique<Vertex3[]>(1);
        single[0] = dest;
        npc.SetPath(std::move(single), 1);
        npc.m_vxLastLoc = kNoPosition;
        CONTROL_TRACE("GetNPCPath", "single node path from %d,%d,%d to %d,%d,%d \n\n",
                      Truncated(a.x), Truncated(a.y), Truncated(a.z), Truncated(b.x),
                      Truncated(b.y), Truncated(b.z));
    } else {
        npc.ClearPath();
        CONTROL_TRACE("GetNPCPath", "NULL path returned \n");
    }
    if (to.IsTemporary()) {
        to.Release();
        CONTROL_TRACE("GetNPCPath", "pnodeTo was deleted \n");
    }
    if (from.IsTemporary()) {
        from.Release();
        CONTROL_TRACE("GetNPCPath", "pnodeFrom was deleted \n");
    }
}

int32_t ControlAI::GetTruePathLength(NPCPlayer& npc, const Vertex3& from, const Vertex3& to,
                                     int32_t room, bool slot1) {
    ZelAI& ai = Owner();
    CONTROL_BLOCK_TRACE("GetTruePathLength", "vxFrom=%f,%f,%f vxTo=%f,%f,%f in room %d \n", from.x,
                        from.y, from.z, to.x, to.y, to.z, room);
    NavWalkGuard guard(ai);
    if (ai.IsStopping() || npc.HasState(NPC_DEAD_STATE)) {
        return 0;
    }
    const float w = npc.m_rWidth;
    const float h = npc.m_rHeight;
    PointNode fromNode(ai, room);
    PointNode toNode(ai, room);
    if (fromNode.Find(from, w, h, true) == nullptr || toNode.Find(to, w, h, true) == nullptr) {
        CONTROL_TRACE("GetTruePathLength", "no node for a point \n");
        return 0;
    }
    const Vertex3 a = fromNode.Node()->GetPosition();
    const Vertex3 b = toNode.Node()->GetPosition();
    CONTROL_TRACE("GetTruePathLength",
                  "from node %f,%f,%f temporary=%d to node %f,%f,%f "
                  "temporary=%d \n",
                  a.x, a.y, a.z, fromNode.IsTemporary() ? 1 : 0, b.x, b.y, b.z,
                  toNode.IsTemporary() ? 1 : 0);
    const int32_t d1 = Truncated(from.Distance(a));
    const int32_t d2 = Truncated(to.Distance(b));
    int32_t length = 0;
    if (a == b) {
        length = Truncated(from.Distance(to));
    } else {
        int32_t steps = 0;
        int32_t cost = 0;
        auto path = ai.GetAstar(slot1 ? ZelAI::kGameSlot : ZelAI::kAISlot)
                        .FindPath(&npc, fromNode.Node(), toNode.Node(), steps, cost);
        toNode.Release();
        fromNode.Release();
        if (!path) {
            CONTROL_TRACE("GetTruePathLength", "NULL path 0 cost \n");
            return 0;
        }
        length = cost + d1 + d2;
    }
    CONTROL_TRACE("GetTruePathLength", "cost %d  \n", length);
    return length;
}

bool ControlAI::CanReach(NPCPlayer& npc, NavNode* node, bool slot1) {
    if (node == nullptr) {
        return false;
    }
    ZelAI& ai = Owner();
    NavWalkGuard guard(ai);
    PointNode from(ai, npc.m_lRoom);
    if (from.Find(npc.m_vxLoc, npc.m_rWidth, npc.m_rHeight, false) == nullptr) {
        return false;
    }
    int32_t steps = 0;
    int32_t cost = 0;
    auto path = ai.GetAstar(slot1 ? ZelAI::kGameSlot : ZelAI::kAISlot)
                    .FindPath(&npc, from.Node(), node, steps, cost);
    return path != nullptr;
}

bool ControlAI::SnapToFloorLevel(const float* heights, Vertex3& point) {
    if (heights == nullptr || !(heights[0] >= 1.0f)) {
        return false;
    }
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
    const bool nearestMode = nearest && loc != base;
    const bool slot1 = ai.CallerSlot() == ZelAI::kGameSlot;
    float best = kNoCoord;
    int tests = 0;
    for (NavLink* link = b->GetFirstLink(); link != nullptr && tests < 9; link = link->NextAt(b)) {
        NavNode* neighbour = link->OtherEnd(b);
        if (neighbour == nullptr || neighbour->IsPortal() || neighbour->GetPosition() == loc) {
            continue;
        }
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
        if (d != 0.0f && d < best) {
            best = d;
            out = candidate;
        }
    }
}

void ControlAI::GetAdjacentVertexRnd(NPCPlayer& npc, const Vertex3& base, Vertex3& out) {
    ZelAI& ai = Owner();
    NavWalkGuard guard(ai);
    const float a = 1.5f * npc.m_rWidth;
    const Vertex3 offsets[8] = {{0, -a, 0}, {a, -a, 0}, {a, 0, 0},  {a, a, 0},
                                {0, a, 0},  {-a, a, 0}, {-a, 0, 0}, {-a, -a, 0}};
    const int32_t room = npc.m_lRoom;
    for (int attempt = 0; attempt < 9; ++attempt) {
        const int r = ai.Random(8, npc);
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
            if (m != nullptr && Truncated(m->GetPosition().Distance(origin)) < 0x7fff &&
                seen.insert(m).second) {
                queue.push_back(m);
            }
        }
    }
    return nullptr;
}

void ControlAI::PickLinkedNode(NPCPlayer& npc, NavNode* node, bool nearest, const Vertex3& point,
                               Vertex3& out) {
    if (node == nullptr) {
        return;
    }
    ZelAI& ai = Owner();
    NavWalkGuard guard(ai);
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
        before = v;
    }
    kept[static_cast<size_t>(n++)] = path[static_cast<size_t>(count - 1)];
    count = n;
    return kept;
}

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
    path[count - 1] = dest;
    CONTROL_TRACE("FudgePath", "last step %d is %d,%d,%d  \n\n", count - 1, Truncated(dest.x),
                  Truncated(dest.y), Truncated(dest.z));
}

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

int ControlAI::CountTeam(const NPCPlayer& npc) const {
    std::lock_guard lock(Owner().GetNPCMap());
    int count = 0;
    for (const auto& [id, r] : Owner().GetNPCMap()) {
        if (r->IsLive() && r->IsFit() && !IsMoraleBroken(*r) && r->m_ucTeamID == npc.m_ucTeamID) {
            ++count;
        }
    }
    return count;
}

int ControlAI::CountSquad(const NPCPlayer& npc) const {
    std::lock_guard lock(Owner().GetNPCMap());
    int count = 0;
    for (const auto& [id, r] : Owner().GetNPCMap()) {
        if (r->IsLive() && r->IsFit() && !IsMoraleBroken(*r) && r->m_ucTeamID == npc.m_ucTeamID &&
            r->m_ucSquadID == npc.m_ucSquadID && r->m_iGoal == npc.m_iGoal) {
            ++count;
        }
    }
    return count;
}

int32_t ControlAI::GetNearestOpfor(int team, const Vertex3& point, int32_t room, int& distance) {
    ZelAI& ai = Owner();
    distance = 0;
    int32_t answer = kNoNPC;
    int32_t best = Truncated(kNoCoord);
    std::lock_guard lock(ai.GetNPCMap());
    for (const auto& [id, record] : ai.GetNPCMap()) {
        NPCPlayer& r = *record;
        if (!r.IsLive() || r.HasState(NPC_CAPTURED_STATE) || !r.HasState(NPC_SEEN_STATE) ||
            r.m_ucTeamID == team || r.m_ucClassID == 20 || r.m_lRoom != room) {
            continue;
        }
        if (std::unique_ptr<GameObjInfo> info = ai.GetCharacterInfo(r.m_iID)) {
            ai.GetNPCMap().SetRoom(r, info->GetRoomID());
            r.m_vxLoc = info->GetPosition();
        }
        const int32_t d = Truncated(r.m_vxLoc.Distance(point));
        if (d != 0 && d < best) {
            best = d;
            answer = r.m_iID;
            distance = d;
        }
    }
    return answer;
}

bool ControlAI::IsSeenBy(const NPCPlayer& npc, const Vertex3& point, int32_t viewerId) const {
    int32_t id = 0;
    int32_t room = 0;
    {
        std::lock_guard lock(Owner().GetNPCMap());
        id = npc.m_iID;
        room = npc.m_lRoom;
    }
    return Owner().CheckVisible(viewerId, id, point, room, 0);
}

void ControlAI::ShareRoomKnowledge(const NPCPlayer& npc) {
    NPCMap& map = Owner().GetNPCMap();
    std::lock_guard lock(map);
    const int32_t room = npc.m_lRoom;
    for (const auto& [id, r] : map) {
        if (r->IsLive() && r->m_ucTeamID == npc.m_ucTeamID && r->m_ucSquadID == npc.m_ucSquadID) {
            r->m_roomKnown.MarkSearched(room);
        }
    }
}
