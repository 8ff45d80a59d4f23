// The game's reports on an NPC's move: its arrival, and its way blocked by an obstacle or by
// another NPC, which the NPC steps around on a new path or leaves to a later ping.
#include <memory>
#include <mutex>

#include "ai/command/CommandAI.h"
#include "ai/command/CommandTrace.h"
#include "ai/command/TempNavNode.h"
#include "ai/frame/Astar.h"
#include "ai/frame/ControlAI.h"
#include "ai/frame/GoalList.h"
#include "ai/frame/NPCKinds.h"
#include "ai/frame/NPCMap.h"
#include "ai/frame/ZelAI.h"
#include "core/CAIGameMessages.h"
#include "core/GameObjInfo.h"

namespace {

// Sets m_iBlockedNPC for the handler's run and clears it on every way out.
class BlockedMark {
public:
    BlockedMark(ControlAI& control, int32_t id) : m_control(control) {
        m_control.m_iBlockedNPC.store(id);
    }
    ~BlockedMark() { m_control.m_iBlockedNPC.store(0); }
    BlockedMark(const BlockedMark&) = delete;
    BlockedMark& operator=(const BlockedMark&) = delete;

private:
    ControlAI& m_control;
};

#define BLOCKED_TRACE(format, ...) \
    COMMAND_MESSAGE_TRACE("DoMessage", "CAIBlockedMsg", format __VA_OPT__(, ) __VA_ARGS__)

// The handling of one blocked report for the NPC blocked.
class BlockedMove {
public:
    BlockedMove(CommandAI& command, NPCPlayer& npc)
        : m_command(command),
          m_ai(command.Owner()),
          m_map(m_ai.GetNPCMap()),
          m_control(m_ai.GetControlAI()),
          m_tactics(command.Tactics()),
          m_npc(npc) {}

    // Blocked by no NPC at `blocked`: a side step off the way, else a path to a node beside it.
    void AroundObstacle(const Vertex3& blocked);
    // Blocked by another NPC: wait while it stands on the way, else a path around it.
    void AroundBlocker(NPCPlayer& blocker);

private:
    // The NPC's state and place from the game, its path dropped; false when the game has none.
    bool RefreshFromGame(const Vertex3& blocked);
    // A point beside the blocked one that does not lie straight ahead; `blocked` when none.
    Vertex3 SideStep(const Vertex3& blocked);
    // A new path, links in sight of enemies costing double; cutLink drops the blocked link.
    void SearchPath(bool cutLink);
    // Takes the new path's first vertex as the next node; false when the path is empty.
    bool TakeFirstStep(bool resetCost, Vertex3& next);
    // Moves toward the point: true when that made a path, and the NPC is pinged again later.
    bool MoveAndWait(const Vertex3& point);
    // Whether the blocker stands on the way: then the blocked NPC is pinged later.
    bool WaitForBlocker(NPCPlayer& blocker);
    void PingLater();

    CommandAI& m_command;
    ZelAI& m_ai;
    NPCMap& m_map;
    ControlAI& m_control;
    CommandTactics& m_tactics;
    NPCPlayer& m_npc;
};

void BlockedMove::PingLater() {
    m_control.SetNPCPingCallBack(m_npc.m_iID, static_cast<uint32_t>(m_ai.Random(1000, m_npc)));
}

bool BlockedMove::MoveAndWait(const Vertex3& point) {
    m_tactics.MoveToDest(m_npc, point, m_npc.m_iStance);
    if (m_npc.m_pvxPath3D == nullptr) {
        return false;
    }
    PingLater();
    return true;
}

bool BlockedMove::RefreshFromGame(const Vertex3& blocked) {
    std::unique_ptr<GameObjInfo> snapshot = m_ai.GetCharacterInfo(m_npc.m_iID);
    if (!snapshot || snapshot->GetCharacterState() == nullptr) {
        return false;
    }
    std::lock_guard lock(m_map);
    m_npc.m_spSpeed = snapshot->GetCharacterState()->GetSpeed();
    m_npc.m_iPathCost = 0;
    m_npc.ClearPath();
    m_map.SetRoom(m_npc, snapshot->GetRoomID());
    m_npc.m_vxLoc = snapshot->GetPosition();
    m_npc.m_vxBlocked = blocked;
    m_npc.m_spSpeed = NPC_SPEED_MOVE;
    return true;
}

Vertex3 BlockedMove::SideStep(const Vertex3& blocked) {
    const Vertex3 heading = (m_npc.m_vxNextNode - m_npc.m_vxLoc).Normalize();
    Vertex3 side = blocked;
    for (int attempt = 0; attempt < 8; ++attempt) {
        m_control.GetAdjacentVertexRnd(m_npc, blocked, side);
        if (!((side - m_npc.m_vxLoc).Normalize() == heading)) {
            break;
        }
    }
    return side;
}

void BlockedMove::SearchPath(bool cutLink) {
    // The mode holds for this search alone: a later search must not inherit it.
    Astar& astar = m_ai.GetAstar(ZelAI::kAISlot);
    astar.m_iVisibility = Astar::kVisibleCostsDouble;
    if (cutLink) {
        m_control.m_bCutLink.store(true);
    }
    m_control.GetNPCPath(m_npc, false);
    astar.m_iVisibility = Astar::kIgnoreVisibility;
}

bool BlockedMove::TakeFirstStep(bool resetCost, Vertex3& next) {
    std::lock_guard lock(m_map);
    const Vertex3* vertex = m_npc.GetNextPathVertex();
    if (vertex == nullptr) {
        return false;
    }
    next = *vertex;
    m_npc.m_vxNextNode = next;
    m_npc.m_vxLastLoc = m_npc.m_vxLoc;
    m_npc.m_vxHeading = next - m_npc.m_vxLoc;
    if (resetCost) {
        m_npc.m_iPathCost = 0;
    }
    return true;
}

void BlockedMove::AroundObstacle(const Vertex3& blocked) {
    if (!RefreshFromGame(blocked)) {
        return;
    }
    BLOCKED_TRACE("GetBlockedID=%d looking for adjacent vertex \n", m_npc.m_iID);
    const Vertex3 side = SideStep(blocked);
    if (side == blocked) {
        if (!MoveAndWait(m_tactics.GetAdjacentNode(m_npc, blocked))) {
            BLOCKED_TRACE(
                "GetBlockedID=%d moving to adjacent node "
                "\n",
                m_npc.m_iID);
        }
        return;
    }
    {
        std::lock_guard lock(m_map);
        m_npc.m_vxDest = side;
    }
    {
        TempNavNode node(m_ai, m_npc.m_lRoom);
        node.Find(side, m_npc.m_rWidth, m_npc.m_rHeight);
        SearchPath(true);
    }
    Vertex3 next;
    if (TakeFirstStep(false, next)) {
        BLOCKED_TRACE("GetBlockedID=%d continuing with new path \n", m_npc.m_iID);
        m_tactics.CreateMoveOrder(m_npc, next, NPC_SPEED_MOVE);
        return;
    }
    BLOCKED_TRACE("GetBlockedID=%d trying adjacent vertex \n", m_npc.m_iID);
    Vertex3 near;
    m_control.GetAdjacentVertex(m_npc, m_npc.m_vxLoc, near, m_npc.m_rWidth + m_npc.m_rHeight,
                                false);
    if (!MoveAndWait(near)) {
        BLOCKED_TRACE("GetBlockedID=%d moving to adjacent vertex \n", m_npc.m_iID);
    }
}

bool BlockedMove::WaitForBlocker(NPCPlayer& blocker) {
    const bool inTheWay = m_control.IsAtVertex(blocker, m_npc.m_vxNextNode) ||
                          m_control.IsAtVertex(blocker, m_npc.m_vxDest);
    if (blocker.m_ucControl == 0) {
        if (blocker.m_ucTeamID == m_npc.m_ucTeamID) {
            m_command.SaySomething(&m_npc, &blocker, 50, 4);
        }
        if (inTheWay) {
            PingLater();
            return true;
        }
    } else if (inTheWay) {
        m_control.PingNPC(blocker);
        PingLater();
        return true;
    }
    return false;
}

void BlockedMove::AroundBlocker(NPCPlayer& blocker) {
    {
        std::unique_ptr<GameObjInfo> snapshot = m_ai.GetCharacterInfo(blocker.m_iID);
        if (!snapshot) {
            return;
        }
        std::lock_guard lock(m_map);
        blocker.m_vxLoc = snapshot->GetPosition();
    }
    if (blocker.m_ucTeamID != m_npc.m_ucTeamID) {
        m_control.DoNPCShoot(m_npc, nullptr);
    }
    if (WaitForBlocker(blocker)) {
        return;
    }
    {
        TempNavNode node(m_ai, blocker.m_lRoom);
        if (node.Find(blocker.m_vxLoc, blocker.m_rWidth, blocker.m_rHeight) == nullptr) {
            PingLater();
            return;
        }
        {
            std::lock_guard lock(m_map);
            m_npc.ClearPath();
        }
        SearchPath(false);
    }
    Vertex3 next;
    if (TakeFirstStep(true, next)) {
        BLOCKED_TRACE("GetBlockerID=%d moving to %f,%f,%f on path \n", blocker.m_iID,
                      TraceNumber(next.x), TraceNumber(next.y), TraceNumber(next.z));
        m_tactics.CreateMoveOrder(m_npc, next, NPC_SPEED_MOVE);
        return;
    }
    Vertex3 near;
    m_control.GetAdjacentVertex(m_npc, m_npc.m_vxLoc, near, m_npc.m_rWidth + m_npc.m_rHeight, true);
    {
        std::lock_guard lock(m_map);
        m_npc.m_spSpeed = NPC_SPEED_MOVE;
        m_npc.m_iPathCost = 0;
    }
    if (!MoveAndWait(near)) {
        BLOCKED_TRACE("GetBlockerID=%d moving to nearby vertex \n", blocker.m_iID);
    }
}

}  // namespace

void CommandAI::DoArrivedMessage(const CAIArrivedMsg& message) {
    ZelAI& ai = *m_pAI;
    NPCMap& map = ai.GetNPCMap();
    NPCPlayer* npc = map.Find(message.GetNPCID(), true);
    if (npc == nullptr) {
        return;
    }
    std::unique_ptr<GameObjInfo> snapshot = ai.GetCharacterInfo(npc->m_iID);
    if (!snapshot) {
        return;
    }
    {
        std::lock_guard lock(map);
        map.SetRoom(*npc, snapshot->GetRoomID());
        npc->m_vxLoc = snapshot->GetPosition();
        npc->m_iPathCost = 0;
        npc->m_iRoomCost = 0;
    }
    COMMAND_MESSAGE_TRACE("DoMessage", "CAIArrivedMsg", "NPC %d at %f,%f,%f \n", npc->m_iID,
                          TraceNumber(npc->m_vxLoc.x), TraceNumber(npc->m_vxLoc.y),
                          TraceNumber(npc->m_vxLoc.z));
    COMMAND_MESSAGE_TRACE("DoMessage", "CAIArrivedMsg", "pMsg->GetVertex() is %f,%f,%f \n",
                          TraceNumber(message.GetVertex().x), TraceNumber(message.GetVertex().y),
                          TraceNumber(message.GetVertex().z));
    if (npc->m_spSpeed != NPC_SPEED_STOPPED) {
        COMMAND_MESSAGE_TRACE("DoMessage", "CAIArrivedMsg", "NPC %d still moving at %d speed \n",
                              npc->m_iID, npc->m_spSpeed);
        const CharacterState* state = snapshot->GetCharacterState();
        if (state == nullptr) {
            return;
        }
        {
            std::lock_guard lock(map);
            npc->m_spSpeed = state->GetSpeed();
        }
        if (npc->m_spSpeed != NPC_SPEED_STOPPED) {
            COMMAND_MESSAGE_TRACE("DoMessage", "CAIArrivedMsg", "NPC %d arrival ignored \n",
                                  npc->m_iID);
            return;
        }
    }
    snapshot.reset();
    const NPCGoal* goal = ai.GetGoals().Find(npc->m_iGoal);
    if (goal != nullptr && goal->m_ucType == NPC_GOAL_SELFPRESERVE && goal->m_iLinkedGoal != 0 &&
        npc->m_ucClassID != 2 && npc->m_ucClassID != 12 &&
        !(ai.GetControlAI().AreOpforsKnown(*npc) && npc->m_ucHealth < 60)) {
        ReAssignGoal(*npc);
        COMMAND_MESSAGE_TRACE("DoMessage", "CAIArrivedMsg",
                              "NPC %d reassigning self-preservation goal \n", npc->m_iID);
        return;
    }
    DoBasicMessage(npc->m_iID, &message);
}

void CommandAI::DoBlockedMessage(const CAIBlockedMsg& message) {
    NPCMap& map = m_pAI->GetNPCMap();
    BlockedMark mark(m_pAI->GetControlAI(), message.GetBlockedID());
    BLOCKED_TRACE("GetBlockedID=%d GetBlockerID=%d \n", message.GetBlockedID(),
                  message.GetBlockerID());
    NPCPlayer* npc = map.Find(message.GetBlockedID(), true);
    if (npc == nullptr) {
        return;
    }
    BlockedMove move(*this, *npc);
    if (message.GetBlockerID() == 0) {
        move.AroundObstacle(message.GetVertex());
    } else if (NPCPlayer* blocker = map.Find(message.GetBlockerID(), true)) {
        move.AroundBlocker(*blocker);
    }
}
