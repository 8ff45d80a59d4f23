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
#include "ai/frame/PointNode.h"
#include "ai/frame/ZelAI.h"
#include "core/BBox.h"
#include "core/CAICommands.h"
#include "core/GameObjInfo.h"
#include "core/Truncated.h"

namespace {

// An NPC not sent again the move it has just arrived from is looked at again this much later.
constexpr uint32_t kArrivedRecheckMs = 2000;

}  // namespace

// Returns 0 when no command is sent: m_ucControl is 0, the character info or its state is missing,
// or the NPC has just arrived at this same point. Otherwise the result is that of SendCmdToGame.
// The speed is taken from the NPC's record, so callers set it beforehand.
int32_t ControlAI::SendMoveCommand(NPCPlayer& npc, const Vertex3& point) {
    ZelAI& ai = Owner();
    int32_t id = 0;
    int32_t stance = 0;
    int32_t speed = 0;
    int team = 0;
    Vertex3 lastArrive;
    {
        // The fields are copied together under the map's lock, which is released before the
        // character is looked up and the command sent.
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
    // Both tests are needed: an NPC that has been moved away since its last arrival is no longer
    // within reach of the point and does get the order again.
    if (point == lastArrive && IsWithinArrivalReach(at, point)) {
        // The move it has just arrived from: the game would report the same arrival at once,
        // without a step, and the same orders would follow. It is looked at again later.
        CONTROL_TRACE("SendMoveCommand", "NPC %d has just arrived from there: not sent \n", id);
        SetNPCPingCallBack(id, kArrivedRecheckMs);
        return 0;
    }
    return ai.SendCmdToGame(std::make_unique<CAIMoveCmd>(now + kMoveDelay, id, point, speed));
}

// Plans the NPC's route from m_vxLoc to m_vxDest and stores it in the NPC. Equal ends, a kNoCoord
// coordinate or an end without a node return early and leave the old path in place; a failed
// search between two different nodes clears it.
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
        // The early returns drop a pending cut, so that it does not carry over to a later request,
        // which may be for another NPC.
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
    // The exchange reads and clears the flag in one step, so a cut is made once. It has to come
    // before the search, which is to run on the changed links, and before m_vxLastLoc is reset
    // below, since that and m_vxNextNode name the leg to cut.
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
        // The old leg has no meaning on the new path; LegTo sets this again when the next leg
        // starts.
        npc.m_vxLastLoc = kNoPosition;
        CONTROL_TRACE("GetNPCPath", "returned of %d nodes from %d,%d,%d to %d,%d,%d \n", steps,
                      Truncated(a.x), Truncated(a.y), Truncated(a.z), Truncated(b.x),
                      Truncated(b.y), Truncated(b.z));
    } else if (a == b) {
        // Both ends share one node position, so the path is a single vertex: the destination
        // itself, not the node's position.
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

// Adds the gaps between the points and their nodes to the path's cost: with from 12 off its node,
// a cost of 300 and to 8 off, the answer is 320. 0 stands for no path, no node, a dead NPC or a
// stop, but also for two points at no distance, so callers cannot tell these apart.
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
    // With one node position for both points the detour through it is left out and the straight
    // distance counts.
    if (a == b) {
        length = Truncated(from.Distance(to));
    } else {
        int32_t steps = 0;
        int32_t cost = 0;
        auto path = ai.GetAstar(slot1 ? ZelAI::kGameSlot : ZelAI::kAISlot)
                        .FindPath(&npc, fromNode.Node(), toNode.Node(), steps, cost);
        // Released before the path is tested, so the failed return hands the nodes back as well as
        // the successful one.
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

// Runs a full path search and throws the path away, so it costs as much as planning a route. slot1
// picks which Astar does the search; GetAdjacentVertex passes the slot of its own caller.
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

// The NPC itself is counted too if its record is in the map and passes the tests.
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

// Narrower than CountTeam: squad and current goal must match as well, so members with another goal
// are left out.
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

// Returns the ID of the closest live, seen, uncaptured NPC of another team in room, leaving out
// class 20, and puts its distance in distance; with no match the answer is kNoNPC and distance 0.
// As a side effect, the records that pass these tests get their room and position refreshed from
// the character info.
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
        // Refreshed before measuring, so the distance rests on the position just reported; without
        // character info the stored one serves.
        if (std::unique_ptr<GameObjInfo> info = ai.GetCharacterInfo(r.m_iID)) {
            ai.GetNPCMap().SetRoom(r, info->GetRoomID());
            r.m_vxLoc = info->GetPosition();
        }
        const int32_t d = Truncated(r.m_vxLoc.Distance(point));
        // A record at distance 0 is passed over, so an NPC standing on point itself is not the
        // answer.
        if (d != 0 && d < best) {
            best = d;
            answer = r.m_iID;
            distance = d;
        }
    }
    return answer;
}

// The NPC's ID and room are copied under the lock, and the visibility check runs after its
// release. point is passed separately, so a place other than the NPC's own can be asked about.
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

// Marks the NPC's current room as searched for each live member of its team and squad, its own
// record included if that is live and in the map. One lock covers reading the room and updating
// the records.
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
