// Control AI's queries of a squad's moves: overwatch and bounding members, support, escorts to
// ping, portals, the next order and occupied destinations.
#include <array>
#include <mutex>
#include <vector>

#include "ai/frame/ControlAI.h"
#include "ai/frame/FrameTrace.h"
#include "ai/frame/GoalList.h"
#include "ai/frame/NPCKinds.h"
#include "ai/frame/NPCMap.h"
#include "ai/frame/NPCOrderMap.h"
#include "ai/frame/NavWalkGuard.h"
#include "ai/frame/SquadFilter.h"
#include "ai/frame/TaskArgs.h"
#include "ai/frame/TaskList.h"
#include "ai/frame/ZelAI.h"
#include "core/BBox.h"
#include "core/CharacterState.h"
#include "core/GameObjInfo.h"

using namespace squad_filter;

// The partner must share the goal but not the task, since it is the one standing guard while this
// NPC may be doing something else. Fitness and morale are not tested here, unlike in the other
// squad queries, so a live, visible overwatcher counts whatever its condition.
bool ControlAI::IsSquadOverwatching(const NPCPlayer& npc) const {
    return Owner().GetNPCMap().FindIf([&](const NPCPlayer& r) {
        return r.IsLive() && &r != &npc && SameSquad(r, npc) && r.m_iGoal == npc.m_iGoal &&
               r.m_iTask == NPC_TASK_OVERWATCH && r.HasState(NPC_VISIBLE_STATE);
    }) != nullptr;
}

// Searches for a counterexample: a fit, steady member on the same goal and task in another room.
// With no such member the answer is true, so an NPC that is alone, or whose partners are all unfit
// or broken, counts as being together with its squad.
bool ControlAI::IsSquadInSameRoom(const NPCPlayer& npc) const {
    return Owner().GetNPCMap().FindIf([&](const NPCPlayer& r) {
        return r.IsLive() && r.IsFit() && !IsMoraleBroken(r) && &r != &npc && SameSquad(r, npc) &&
               SameGoalTask(r, npc) && r.m_lRoom != npc.m_lRoom;
    }) == nullptr;
}

// This NPC is not excluded from the count, so two means a pair rather than two others. A squad of
// AI members alone fails, and so does a lone player, because both the count and a member with
// control 0 are required.
bool ControlAI::IsHPCSquad(const NPCPlayer& npc) const {
    NPCMap& map = Owner().GetNPCMap();
    std::lock_guard lock(map);
    int members = 0;
    bool hasPlayer = false;
    for (const auto& [id, r] : map) {
        if (r->IsLive() && SameSquad(*r, npc) && SameGoalTask(*r, npc)) {
            ++members;
            hasPlayer = hasPlayer || r->m_ucControl == 0;
        }
    }
    return members >= 2 && hasPlayer;
}

// Returns 0 when nobody is bounding, so callers must treat 0 as no member and not as an ID. The
// NPC asked about is not excluded and can be the one returned.
int32_t ControlAI::FindBoundingSquadMember(const NPCPlayer& npc) const {
    const NPCPlayer* member = Owner().GetNPCMap().FindIf([&](const NPCPlayer& r) {
        return r.IsLive() && r.IsFit() && !IsMoraleBroken(r) && SameSquad(r, npc) &&
               SameGoalTask(r, npc) && r.HasState(NPC_BOUNDING_STATE);
    });
    return member != nullptr ? member->m_iID : 0;
}

// Picks who bounds next toward the point. A member more than 19 units away is brought up first,
// the farthest one winning; when all are closer, the nearest goes. With distances 8 and 30 the one
// at 30 is chosen, with 8 and 15 the one at 8.
int32_t ControlAI::GetBoundingMember(NPCPlayer& npc, const Vertex3& point) {
    NPCMap& map = Owner().GetNPCMap();
    std::lock_guard lock(map);
    // Both start as the NPC itself, so its own ID comes back when no member qualifies.
    int32_t nearest = npc.m_iID;
    int32_t farthest = npc.m_iID;
    int32_t nearDist = 0x7fff;
    int32_t farDist = 0;
    for (const auto& [id, record] : map) {
        NPCPlayer& r = *record;
        if (!r.IsLive() || !r.IsFit() || IsMoraleBroken(r) || !SameSquad(r, npc) ||
            !SameGoalTask(r, npc)) {
            continue;
        }
        Vertex3 objective;
        int32_t objectiveRoom = 0;
        // A member already at its objective has no bound left to make, and counting it could hand
        // the turn to someone who will not move.
        if (IsAtGoalObjective(r, objective, objectiveRoom)) {
            continue;
        }
        const int32_t d = Trunc(r.m_vxLoc.Distance(point));
        CONTROL_TRACE("GetBoundingMember", "NPC %d dist is %d \n", r.m_iID, d);
        // Strict comparisons keep the first member found when truncated distances tie. A distance
        // of 0 can become the nearest but never the farthest.
        if (d < nearDist) {
            nearDist = d;
            nearest = r.m_iID;
        }
        if (d > farDist) {
            farDist = d;
            farthest = r.m_iID;
        }
    }
    return farDist > 19 ? farthest : nearest;
}

// True when no fit, steady partner on the same goal and task has a class outside support. An NPC
// without such partners therefore gets true as well.
bool ControlAI::IsSquadAllSupport(const NPCPlayer& npc) const {
    return Owner().GetNPCMap().FindIf([&](const NPCPlayer& r) {
        return r.IsLive() && r.IsFit() && !IsMoraleBroken(r) && &r != &npc && SameSquad(r, npc) &&
               SameGoalTask(r, npc) && !IsSupportClass(r.m_ucClassID);
    }) == nullptr;
}

bool ControlAI::IsClosestInSquad(const NPCPlayer&, const Vertex3&) const {
    // Every NPC answers that it is closest: the bounding move relies on that.
    return true;
}

void ControlAI::PingEscorts(NPCPlayer& npc) {
    ZelAI& ai = Owner();
    CONTROL_TRACE("PingEscorts", "for NPC %d \n", npc.m_iID);
    // Candidates are gathered under the map lock and handled after it is released, so the
    // character queries and pings below do not run with the map locked.
    std::vector<NPCPlayer*> escorts;
    {
        NPCMap& map = ai.GetNPCMap();
        std::lock_guard lock(map);
        for (const auto& [id, r] : map) {
            if (r->IsLive() && r->IsFit() && r->m_ucControl == 1 &&
                r->m_ucTeamID == npc.m_ucTeamID && r->m_iTask == NPC_TASK_ESCORT &&
                r->m_spSpeed == NPC_SPEED_STOPPED) {
                escorts.push_back(r.get());
            }
        }
    }
    for (NPCPlayer* escort : escorts) {
        std::unique_ptr<GameObjInfo> info = ai.GetCharacterInfo(escort->m_iID);
        if (!info) {
            continue;
        }
        const Vertex3 at = info->GetPosition();
        const float w = info->GetWidth();
        const float h = info->GetHeight();
        // The character info is let go before the map lock is taken, so this loop never holds both
        // at once.
        info.reset();
        Vertex3 loc;
        {
            std::lock_guard lock(ai.GetNPCMap());
            loc = escort->m_vxLoc;
        }
        // An escort is pinged only if the location the AI has stored for it agrees with its
        // position in the game, within a box sized by its own width and height. An escort whose
        // stored location lags behind is left alone.
        if (AroundPoint(at, Vertex3(w, w, h)).Contains(loc)) {
            CONTROL_TRACE("PingEscorts", "Escort %d was pinged \n", escort->m_iID);
            PingNPC(*escort);
        } else {
            CONTROL_TRACE("PingEscorts", "Escort %d NOT pinged \n", escort->m_iID);
            CONTROL_TRACE("PingEscorts", "escort at %f,%f,%f game position %f,%f,%f \n", loc.x,
                          loc.y, loc.z, at.x, at.y, at.z);
        }
    }
}

// Reports through outId only on success: it is set to inId when a portal linked to the NPC's
// nearest node leads from its room to the wanted one. In every other case outId keeps what the
// caller put there, so the caller must initialise it.
void ControlAI::IsAtPortalTo(int32_t inId, int32_t& outId, int32_t room) {
    ZelAI& ai = Owner();
    NPCPlayer* npc = ai.GetNPCMap().Find(inId, true);
    if (npc == nullptr) {
        return;
    }
    // The guard covers the whole walk, because the node and link pointers are followed until the
    // routine returns.
    NavWalkGuard guard(ai);
    NavNode* node = ai.GetNodeNear(npc->m_vxLoc, npc->m_lRoom, npc->m_rWidth, npc->m_rHeight);
    if (node == nullptr) {
        return;
    }
    for (NavLink* link = node->GetFirstLink(); link != nullptr; link = link->NextAt(node)) {
        NavNode* other = link->OtherEnd(node);
        if (other == nullptr || !other->IsPortal()) {
            continue;
        }
        auto* portal = static_cast<PortalNavNode*>(other);
        // Both sides must match: a portal into the wanted room that opens from some other room
        // does not count, even when it is linked to this node.
        if (portal->GetRoomID() == npc->m_lRoom && portal->GetTwinRoomID() == room) {
            outId = inId;
            return;
        }
    }
}

// Chooses in steps: a single order is taken whatever its kind; with no current kind the highest is
// taken; otherwise an order of the NPC's current kind is preferred, with the front of the list as
// the fallback.
CAICommand* ControlAI::GetNextOrder(const NPCPlayer& npc) const {
    NPCOrderMap& orders = Owner().GetOrderMap();
    int32_t id = 0;
    int32_t kind = 0;
    {
        std::lock_guard lock(Owner().GetNPCMap());
        id = npc.m_iID;
        kind = npc.m_iOrder;
    }
    if (orders.Count(id) == 1) {
        return orders.Front(id);
    }
    if (kind == 0) {
        return orders.GetHighest(id);
    }
    if (CAICommand* order = orders.FindKind(id, kind)) {
        return order;
    }
    return orders.Front(id);
}

// Looks for a free spot straight ahead and sends the NPC there. Returns false, with no command
// sent and the NPC unchanged, when all nine spots are occupied.
bool ControlAI::AvoidedOccupation(NPCPlayer& npc) {
    ZelAI& ai = Owner();
    NPCMap& map = ai.GetNPCMap();
    Vertex3 point;
    {
        NavWalkGuard guard(ai);
        const Vertex3 loc = npc.m_vxLoc;
        const int32_t room = npc.m_lRoom;
        const float step = npc.m_rWidth + npc.m_rHeight;
        Vertex3 direction = npc.m_vxHeading;
        Vertex3 adjacent = loc;
        GetAdjacentNode(npc, loc, adjacent);
        // An adjacent node that differs from the current location sets the direction; otherwise
        // the NPC keeps its heading.
        if (adjacent != loc) {
            direction = adjacent - loc;
        }
        direction = direction.Normalize();
        bool found = false;
        // Spots lie one step apart, a step being width plus height. With width 2 and height 6 they
        // are 8, 16 and so on up to 72 units away. The loop stops before point is overwritten, so
        // point still holds the free spot afterwards.
        for (int i = 1; i <= 9 && !found; ++i) {
            point = loc + direction * (static_cast<float>(i) * step);
            found = !map.IsOccupied(point, room, 0);
        }
        if (!found) {
            return false;
        }
        // Zeroed so that a placement that writes no height reads as no floor in the test below.
        std::array<float, 51> heights{};
        NavNodeIter position{};
        NavNode* placed = ai.PlaceNavNode(room, position, point, false, heights.data());
        // The probe is undone whenever it placed a node or found no floor: the game counts
        // every deletion request toward its batch.
        if (placed != nullptr || heights[0] == 0.0f) {
            ai.DeleteNavNodes(room, position);
        } else {
            SnapToFloorLevel(heights.data(), point);
        }
        CONTROL_TRACE("AvoidedOccupation", "NPC %d going to %f,%f,%f \n", npc.m_iID, point.x,
                      point.y, point.z);
        npc.m_spSpeed = NPC_SPEED_MOVE;
        npc.m_vxLastLoc = loc;
        npc.m_vxNextNode = point;
    }
    // Sent after the walk guard's scope has closed, with speed, last location and next node
    // already recorded for the move.
    SendMoveCommand(npc, point);
    return true;
}
