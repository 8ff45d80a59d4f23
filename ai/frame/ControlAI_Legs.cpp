// Control AI's leg step: the move order toward the next vertex of an NPC's path, with the stance
// of the move's kind.
#include <string>

#include "ai/frame/Astar.h"
#include "ai/frame/ControlAI.h"
#include "ai/frame/FrameTrace.h"
#include "ai/frame/GoalList.h"
#include "ai/frame/NPCKinds.h"
#include "ai/frame/NPCMap.h"
#include "ai/frame/NPCPlayer.h"
#include "ai/frame/TaskArgs.h"
#include "ai/frame/TaskList.h"
#include "ai/frame/ZelAI.h"
#include "core/BBox.h"
#include "core/CAICommands.h"
#include "core/CAIGameMessages.h"
#include "core/GameObjInfo.h"

// ---- The leg step ----

ControlAI::Leg ControlAI::LegStep(NPCPlayer& npc, LegKind kind) {
    // LegTo is not run without a vertex, so no stance or move order goes out.
    Vertex3 vertex;
    if (!NextPathVertex(npc, vertex)) {
        return Leg::kNoVertex;
    }
    return LegTo(npc, vertex, kind);
}

// Records the leg in the NPC's fields, then sets the stance and sends the move. kSent means the
// order was handed to SendMoveCommand, whose result is not looked at here, so it also covers the
// cases where that method returns 0 without sending.
ControlAI::Leg ControlAI::LegTo(NPCPlayer& npc, const Vertex3& vertex, LegKind kind) {
    ZelAI& ai = *m_pAI;
    // Starts as the path's own vertex because GetAdjacentVertex leaves its output untouched when
    // it finds no free step; the NPC then still heads for the vertex itself.
    Vertex3 target = vertex;
    if (kind == LegKind::kMoving && ai.GetNPCMap().IsOccupied(vertex, npc.m_lRoom, npc.m_iID)) {
        GetAdjacentVertex(npc, vertex, target, npc.m_rWidth + npc.m_rHeight, false);
        CONTROL_TRACE("DoNPCmoving", "NPC %d GetAdjacentVertex %f,%f,%f \n", npc.m_iID, target.x,
                      target.y, target.z);
    }
    bool empty;
    {
        std::lock_guard guard(ai.AILock());
        npc.m_vxNextNode = target;
        // Start and end of the leg are stored as a pair; GetNPCPath passes both to CutNavLink when
        // a link is to be cut.
        npc.m_vxLastLoc = npc.m_vxLoc;
        // A stealth move gets its heading, cost and speed before the empty test, so they are
        // written even when the leg turns out empty; the other kinds keep their old values in that
        // case.
        if (kind == LegKind::kStealth) {
            npc.m_vxHeading = npc.m_vxNextNode - npc.m_vxLoc;
            npc.m_iPathCost = 0;
            npc.m_spSpeed = NPC_SPEED_MOVE;
        }
        empty = npc.m_vxLoc == npc.m_vxNextNode;
    }
    if (empty) {
        return Leg::kEmpty;
    }
    Vertex3 heading;
    {
        std::lock_guard guard(ai.AILock());
        // The heading is the whole offset, not a unit vector: from 10,20,0 to 40,20,0 it is
        // 30,0,0.
        npc.m_vxHeading = npc.m_vxNextNode - npc.m_vxLoc;
        npc.m_iPathCost = 0;
        // Has to be set before SendMoveCommand, which reads m_spSpeed for the order.
        npc.m_spSpeed = NPC_SPEED_MOVE;
        heading = npc.m_vxHeading;
    }
    const int vx = Trunc(vertex.x);
    const int vy = Trunc(vertex.y);
    const int vz = Trunc(vertex.z);
    switch (kind) {
        case LegKind::kMoving:
            CONTROL_TRACE("DoNPCmoving", "NPC %d going to %d,%d,%d \n", npc.m_iID, vx, vy, vz);
            break;
        case LegKind::kStealth:
            CONTROL_TRACE("DoNPCmovestealth", "NPC %d going to %d,%d,%d \n", npc.m_iID, vx, vy, vz);
            break;
        case LegKind::kPatrol:
            CONTROL_TRACE("DoNPCpatrol", "NPC %d going to %d,%d,%d \n", npc.m_iID, vx, vy, vz);
            break;
        case LegKind::kCircleStrafe:
            CONTROL_TRACE("DoNPCcirclestrafe", "NPC %d going to %d,%d,%d \n", npc.m_iID, vx, vy,
                          vz);
            break;
        case LegKind::kPlain:
            break;
    }
    SetLegStance(npc, kind);
    SendMoveCommand(npc, target);
    const int hx = Trunc(heading.x);
    const int hy = Trunc(heading.y);
    const int hz = Trunc(heading.z);
    switch (kind) {
        case LegKind::kMoving:
            CONTROL_TRACE("DoNPCmoving", "NPC %d current vector is %d,%d,%d  \n\n", npc.m_iID, hx,
                          hy, hz);
            break;
        case LegKind::kStealth:
            CONTROL_TRACE("DoNPCmovestealth", "NPC %d current vector is %d,%d,%d  \n\n", npc.m_iID,
                          hx, hy, hz);
            break;
        case LegKind::kPatrol:
            CONTROL_TRACE("DoNPCpatrol", "NPC %d new vector is %d,%d,%d  \n\n", npc.m_iID, hx, hy,
                          hz);
            break;
        case LegKind::kCircleStrafe:
        case LegKind::kPlain:
            break;
    }
    return Leg::kSent;
}

// Moves of kinds other than kMoving are made standing, whatever the task; only kMoving looks at
// m_iTask.
void ControlAI::SetLegStance(NPCPlayer& npc, LegKind kind) {
    if (kind != LegKind::kMoving) {
        SetStanceIfDifferent(npc, NPC_STANCE_STAND);
        return;
    }
    const int32_t task = npc.m_iTask;
    if (task == NPC_TASK_ESCORT || task == NPC_TASK_MOVECRAWL || task == NPC_TASK_MOVECROUCH) {
        return;  // these tasks keep their stance on the move
    }
    SetStanceIfDifferent(npc, NPC_STANCE_STAND);
    // A bounding NPC is first set to stand, then to prone in the room held by m_lOutsideRoom or to
    // kneeling in another room.
    if (task == NPC_TASK_BOUNDING) {
        SetStanceIfDifferent(
            npc, npc.m_lRoom == m_lOutsideRoom.load() ? NPC_STANCE_PRONE : NPC_STANCE_KNEEL);
    }
}
