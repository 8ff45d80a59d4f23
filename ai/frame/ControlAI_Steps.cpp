// Control AI's task steps: what an NPC does at once, on the game thread, when a message about it
// arrives, and whether the message then goes on to Command AI. Every routine disposes of the
// message it is given exactly once: it hands it on, or releases it (lets it go out of scope).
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

namespace {

bool IsCivilian(const NPCPlayer& npc) {
    return npc.m_ucClassID == 9 || npc.m_ucClassID == 19;
}

bool IsKind(const CAIMessage* message, int32_t kind) {
    return message != nullptr && message->GetType() == kind;
}

constexpr uint8_t kObjectClass = 20;
constexpr uint8_t kRepairedHealth = 99;

}  // namespace

// ---- Words of the steps ----

bool ControlAI::IsVisible(const NPCPlayer& npc) const {
    return npc.HasState(NPC_VISIBLE_STATE);
}

bool ControlAI::IsSteady(const NPCPlayer& npc) const {
    return !npc.HasState(NPC_BROKEN_STATE | NPC_PANIC_STATE);
}

bool ControlAI::IsOnTrainingGoal(const NPCPlayer& npc) const {
    std::lock_guard guard(m_pAI->AILock());
    const NPCGoal* goal = m_pAI->GetGoals().Find(npc.m_iGoal);
    return goal != nullptr && goal->m_ucType == NPC_GOAL_TRAINING;
}

void ControlAI::SetStanceIfDifferent(NPCPlayer& npc, int32_t stance) {
    if (npc.m_iStance != stance) {
        DoNPCstance(npc, stance);
    }
}

void ControlAI::SetStateBit(NPCPlayer& npc, uint32_t bit, bool on) {
    std::lock_guard guard(m_pAI->AILock());
    if (on) {
        npc.m_dwState |= bit;
    } else {
        npc.m_dwState &= ~bit;
    }
}

void ControlAI::ShootBack(NPCPlayer& npc, const CAIMessage& damaged) {
    const int32_t inflictor = static_cast<const CAIDamagedMsg&>(damaged).GetInflictorID();
    if (NPCPlayer* target = m_pAI->GetNPCMap().Find(inflictor, true)) {
        DoNPCShootTarget(npc, *target);
    } else {
        DoNPCShoot(npc, nullptr);
    }
}

void ControlAI::HandOn(std::unique_ptr<CAIMessage> message) {
    if (message) {
        SendMsgToCmdAI(std::move(message));
    }
}

void ControlAI::Tail(std::unique_ptr<CAIMessage> message) {
    if (!message) {
        return;
    }
    if (message->GetType() == NPC_BLOCKED && m_pAI->GetMsgQueue().IsQueued(*message)) {
        return;  // the same NPC's block already waits for Command AI
    }
    SendMsgToCmdAI(std::move(message));
}

bool ControlAI::HasPath(const NPCPlayer& npc) const {
    std::lock_guard guard(m_pAI->AILock());
    return npc.m_pvxPath3D != nullptr;
}

bool ControlAI::NextPathVertex(NPCPlayer& npc, Vertex3& vertex) {
    std::lock_guard guard(m_pAI->AILock());
    const Vertex3* next = npc.GetNextPathVertex();
    if (next == nullptr) {
        return false;
    }
    vertex = *next;
    return true;
}

// ---- The leg step ----

ControlAI::Leg ControlAI::LegStep(NPCPlayer& npc, LegKind kind) {
    Vertex3 vertex;
    if (!NextPathVertex(npc, vertex)) {
        return Leg::kNoVertex;
    }
    return LegTo(npc, vertex, kind);
}

ControlAI::Leg ControlAI::LegTo(NPCPlayer& npc, const Vertex3& vertex, LegKind kind) {
    ZelAI& ai = *m_pAI;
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
        npc.m_vxLastLoc = npc.m_vxLoc;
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
        npc.m_vxHeading = npc.m_vxNextNode - npc.m_vxLoc;
        npc.m_iPathCost = 0;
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
    if (task == NPC_TASK_BOUNDING) {
        SetStanceIfDifferent(
            npc, npc.m_lRoom == m_lOutsideRoom.load() ? NPC_STANCE_PRONE : NPC_STANCE_KNEEL);
    }
}

// ---- Stance, shooting, dodging ----

void ControlAI::DoNPCstance(NPCPlayer& npc, int32_t stance) {
    // Also called by Command AI on the AI thread.
    std::lock_guard aiLock(m_pAI->AILock());
    if (npc.m_ucControl == 0) {
        return;  // the player's character
    }
    if (stance != NPC_STANCE_STAND && !m_bAllowOverwatch.load()) {
        return;
    }
    CONTROL_TRACE("DoNPCstance", "NPC %d changes stance to %d \n", npc.m_iID, stance);
    m_pAI->SendCmdToGame(
        std::make_unique<CAIStanceCmd>(m_pAI->GetGameTime() + kStanceDelay, npc.m_iID, stance));
    std::lock_guard guard(m_pAI->AILock());
    npc.m_iStance = stance;
}

bool ControlAI::LongRangeChancePasses(NPCPlayer& npc, int range, int distance) {
    const int draw = m_pAI->Random(range, npc);
    return draw <= range - distance;
}

bool ControlAI::DoNPCShootTarget(NPCPlayer& npc, NPCPlayer& target) {
    ZelAI& ai = *m_pAI;
    // Also called by Command AI on the AI thread.
    std::lock_guard aiLock(m_pAI->AILock());
    if (npc.m_ucControl == 0) {
        return true;
    }
    if (npc.m_lRoom != target.m_lRoom) {
        CONTROL_TRACE("DoNPCShootTarget", "NPC %d can't shoot, not in target room \n", npc.m_iID);
        return false;
    }
    if (IsCivilian(npc)) {
        CONTROL_TRACE("DoNPCShootTarget", "NPC %d can't shoot, is civilian \n", npc.m_iID);
        return false;
    }
    const NPCWeapon* weapon = npc.m_weaponList.Find(npc.m_iWeapon);
    if (weapon == nullptr) {
        return false;
    }
    if (IsOnTrainingGoal(npc) && IsCivilian(target)) {
        CONTROL_TRACE("DoNPCShootTarget", "NPC %d can't shoot, target is civilian \n", npc.m_iID);
        return false;
    }
    Vertex3 targetLoc;
    int distance;
    {
        std::lock_guard guard(ai.AILock());
        targetLoc = target.m_vxLoc;
        distance = Trunc(npc.m_vxLoc.Distance(target.m_vxLoc));
    }
    const int range = weapon->m_iRange;
    const bool melee = HasMeleeWeapon(npc);
    if (melee && range < distance) {
        CONTROL_TRACE("DoNPCShootTarget", "NPC %d can't shoot at %d melee range FAILED \n",
                      npc.m_iID, target.m_iID);
        return false;
    }
    if (range < distance) {
        CONTROL_TRACE("DoNPCShootTarget",
                      "NPC %d can't shoot at %d weapon range %d FAILED to "
                      "reach target at %d \n",
                      npc.m_iID, target.m_iID, range, distance);
        return false;
    }
    if (!melee && distance > range / 2 && !LongRangeChancePasses(npc, range, distance)) {
        CONTROL_TRACE("DoNPCShootTarget",
                      "NPC %d can't shoot at %d long range %d/%d chance "
                      "FAILED \n",
                      npc.m_iID, target.m_iID, range, distance);
        return false;
    }
    if (!ai.CheckVisible(npc.m_iID, target.m_iID, targetLoc, target.m_lRoom, 1)) {
        CONTROL_TRACE("DoNPCShootTarget", "NPC %d can't shoot at %d pCheckVisible FAILED \n",
                      npc.m_iID, target.m_iID);
        return false;
    }
    if (!npc.HasState(NPC_ENGAGED_STATE)) {
        SetStateBit(npc, NPC_ENGAGED_STATE, true);
    }
    CONTROL_TRACE("DoNPCShootTarget", "NPC %d shooting at %d \n", npc.m_iID, target.m_iID);
    {
        std::lock_guard guard(ai.AILock());
        npc.m_iShootTarget = target.m_iID;
    }
    ai.SendCmdToGame(
        std::make_unique<CAIShootCmd>(ai.GetGameTime() + kStanceDelay, npc.m_iID, target.m_iID));
    return true;
}

int32_t ControlAI::DoNPCShoot(NPCPlayer& npc, const CAIMessage* message) {
    ZelAI& ai = *m_pAI;
    // Also called by Command AI on the AI thread.
    std::lock_guard aiLock(m_pAI->AILock());
    NPCMap& map = ai.GetNPCMap();
    const NPCWeapon* weapon = npc.m_weaponList.Find(npc.m_iWeapon);
    if (npc.m_ucControl == 0 || IsCivilian(npc) || weapon == nullptr) {
        return 0;
    }
    int32_t targetId = 0;
    NPCPlayer* target = nullptr;
    if (IsKind(message, NPC_DAMAGED)) {
        targetId = static_cast<const CAIDamagedMsg*>(message)->GetInflictorID();
        target = map.Find(targetId, true);
        if (target == nullptr || target->m_ucTeamID == npc.m_ucTeamID) {
            targetId = GetTarget(npc);
            target = nullptr;
        }
    } else {
        targetId = GetTarget(npc);
    }
    {
        std::lock_guard guard(ai.AILock());
        npc.m_iShootTarget = targetId;
    }
    if (targetId == 0) {
        CONTROL_TRACE("DoNPCshoot", "NPC %d found no target \n", npc.m_iID);
        return 0;
    }
    if (target == nullptr) {
        target = map.Find(targetId, true);
        if (target == nullptr) {
            CONTROL_TRACE("DoNPCShoot", "NPC %d can't find target %d \n", npc.m_iID, targetId);
            return 0;
        }
    }
    if (target->m_ucClassID != kObjectClass) {
        float exactDistance;
        {
            std::lock_guard guard(ai.AILock());
            exactDistance = npc.m_vxLoc.Distance(target->m_vxLoc);
        }
        if (HasMeleeWeapon(npc)) {
            if (exactDistance > 3.0f * npc.m_rWidth) {
                CONTROL_TRACE("DoNPCShoot", "NPC %d can't shoot at %d melee range FAILED \n",
                              npc.m_iID, targetId);
                return 0;
            }
        } else {
            const int distance = Trunc(exactDistance);
            const int range = weapon->m_iRange;
            if (range < distance) {
                CONTROL_TRACE("DoNPCShoot",
                              "NPC %d can't shoot at %d weapon range %d FAILED to "
                              "reach target at %d \n",
                              npc.m_iID, targetId, range, distance);
                return 0;
            }
            if (distance > range / 2 && !LongRangeChancePasses(npc, range, distance)) {
                CONTROL_TRACE("DoNPCShoot",
                              "NPC %d can't shoot at %d long range %d/%d chance "
                              "FAILED \n",
                              npc.m_iID, targetId, range, distance);
                return 0;
            }
        }
    }
    if (IsOnTrainingGoal(npc) && IsCivilian(*target)) {
        CONTROL_TRACE("DoNPCShoot", "NPC %d can't shoot, target is civilian \n", npc.m_iID);
        return 0;
    }
    if (!npc.HasState(NPC_ENGAGED_STATE)) {
        SetStateBit(npc, NPC_ENGAGED_STATE, true);
    }
    CONTROL_TRACE("DoNPCshoot", "NPC %d shooting at %d a %d class type target \n", npc.m_iID,
                  targetId, target->m_ucClassID);
    ai.SendCmdToGame(
        std::make_unique<CAIShootCmd>(ai.GetGameTime() + kStanceDelay, npc.m_iID, targetId));
    return targetId;
}

void ControlAI::DoNPCdodge(NPCPlayer& npc) {
    ZelAI& ai = *m_pAI;
    CONTROL_TRACE("DoNPCdodge", "NPC %d attempting to dodge in room %d \n", npc.m_iID, npc.m_lRoom);
    Vertex3 loc;
    {
        std::lock_guard guard(ai.AILock());
        loc = npc.m_vxLoc;
    }
    Vertex3 dodge = loc;
    if (npc.m_lRoom == m_lOutsideRoom.load()) {
        GetAdjacentVertexRnd(npc, loc, dodge);
    } else {
        GetAdjacentNode(npc, loc, dodge);
    }
    if (dodge == loc) {
        return;
    }
    CONTROL_TRACE("DoNPCdodge", "NPC %d to %f,%f,%f \n\n", npc.m_iID, dodge.x, dodge.y, dodge.z);
    SetStanceIfDifferent(npc, NPC_STANCE_PRONE);
    {
        std::lock_guard guard(ai.AILock());
        npc.m_iPathCost = 0;
        npc.m_spSpeed = NPC_SPEED_MOVE;
        npc.m_vxLastLoc = npc.m_vxLoc;
        npc.m_vxNextNode = dodge;
    }
    SendMoveCommand(npc, dodge);
}

void ControlAI::ShootAgain(NPCPlayer& npc, int32_t lastShot) {
    if (lastShot == 0) {
        DoNPCShoot(npc, nullptr);
        return;
    }
    if (NPCPlayer* target = m_pAI->GetNPCMap().Find(lastShot, true)) {
        DoNPCShootTarget(npc, *target);
    }
}

// ---- Step routines ----

void ControlAI::DoNPCmoving(NPCPlayer& npc, std::unique_ptr<CAIMessage> message) {
    CONTROL_TRACE("DoNPCmoving", "NPC %d Goal %d Task %d \n", npc.m_iID, npc.m_iGoal, npc.m_iTask);
    const CAIMessage* m = message.get();
    if (npc.m_iTask == NPC_TASK_FORMATION) {
        if (IsKind(m, NPC_ARRIVED) || IsKind(m, NPC_PLAYER_VISIBLE)) {
            HandOn(std::move(message));
            return;
        }
        if (IsKind(m, NPC_DAMAGED)) {
            DoNPCshootcover(npc, message, false);
            HandOn(std::move(message));
            return;
        }
    }
    if (IsKind(m, NPC_ARRIVED) && npc.HasState(NPC_ESCORTED_STATE)) {
        if (IsVisible(npc)) {
            SetStanceIfDifferent(npc, NPC_STANCE_PRONE);
        }
        PingEscorts(npc);
    }
    if (npc.m_iTask == NPC_TASK_FLOCKING && npc.HasState(NPC_CAPTURED_STATE) &&
        IsKind(m, NPC_ARRIVED)) {
        SetStanceIfDifferent(npc, NPC_STANCE_STAND);
    }
    int32_t shot = 0;
    const int32_t task = npc.m_iTask;
    if (task != NPC_TASK_RUNAWAY && task != NPC_TASK_FLOCKING && task != NPC_TASK_AVOID &&
        IsVisible(npc) && !IsOnTrainingGoal(npc)) {
        shot = DoNPCShoot(npc, nullptr);
    }
    if (m == nullptr) {
        return;
    }
    switch (m->GetType()) {
        case NPC_DAMAGED:
            ShootBack(npc, *m);
            DoNPCdodge(npc);
            HandOn(std::move(message));
            return;
        case NPC_PLAYER_VISIBLE:
            HandOn(std::move(message));
            ShootAgain(npc, shot);
            return;
        case NPC_BUMPED:
            DoNPCshootcover(npc, message, true);
            return;
        case NPC_ARRIVED:
            break;
        default:
            Tail(std::move(message));
            return;
    }
    const Vertex3 point = static_cast<const CAIArrivedMsg&>(*m).GetVertex();
    bool atPoint;
    {
        std::lock_guard guard(m_pAI->AILock());
        atPoint = point == npc.m_vxLoc;
    }
    if (!atPoint || !HasPath(npc)) {
        HandOn(std::move(message));
        return;
    }
    CONTROL_TRACE("DoNPCmoving", "NPC %d is at %f,%f,%f \n", npc.m_iID, point.x, point.y, point.z);
    switch (LegStep(npc, LegKind::kMoving)) {
        case Leg::kSent:
            ShootAgain(npc, shot);
            return;  // released
        case Leg::kEmpty:
            HandOn(std::move(message));
            return;
        case Leg::kNoVertex:
            break;
    }
    // The end of the path: a bounding NPC goes down (prone outside, else kneeling), an
    // overwatcher kneels; every other task keeps its stance.
    if (task == NPC_TASK_BOUNDING) {
        SetStanceIfDifferent(
            npc, npc.m_lRoom == m_lOutsideRoom.load() ? NPC_STANCE_PRONE : NPC_STANCE_KNEEL);
    } else if (task == NPC_TASK_OVERWATCH) {
        SetStanceIfDifferent(npc, NPC_STANCE_KNEEL);
    }
    HandOn(std::move(message));
}

void ControlAI::DoNPCmovestealth(NPCPlayer& npc, std::unique_ptr<CAIMessage> message) {
    if (!IsKind(message.get(), NPC_ARRIVED)) {
        Tail(std::move(message));
        return;
    }
    if (HasPath(npc) && LegStep(npc, LegKind::kStealth) == Leg::kSent) {
        return;  // released after a leg
    }
    HandOn(std::move(message));
}

void ControlAI::DoNPCpatrol(NPCPlayer& npc, std::unique_ptr<CAIMessage> message) {
    const CAIMessage* m = message.get();
    if (IsKind(m, NPC_DAMAGED)) {
        if (IsSteady(npc)) {
            ShootBack(npc, *m);
            DoNPCdodge(npc);
        }
        HandOn(std::move(message));
        return;
    }
    if (!IsKind(m, NPC_ARRIVED)) {
        Tail(std::move(message));
        return;
    }
    {
        Vertex3 loc;
        {
            std::lock_guard guard(m_pAI->AILock());
            loc = npc.m_vxLoc;
        }
        CONTROL_TRACE("DoNPCpatrol", "NPC %d is at %f,%f,%f in room %d \n", npc.m_iID, loc.x, loc.y,
                      loc.z, npc.m_lRoom);
    }
    if (npc.HasState(NPC_WAITING_STATE)) {
        return;  // released
    }
    if (!HasPath(npc)) {
        HandOn(std::move(message));
        return;
    }
    Vertex3 vertex;
    if (NextPathVertex(npc, vertex)) {
        if (IsVisible(npc) && !npc.HasState(NPC_PANIC_STATE)) {
            DoNPCShoot(npc, nullptr);
        }
        LegTo(npc, vertex, LegKind::kPatrol);
    } else if (IsVisible(npc)) {
        DoNPCShoot(npc, nullptr);
    }
    HandOn(std::move(message));
}

void ControlAI::DoNPCpursue(NPCPlayer& npc, std::unique_ptr<CAIMessage> message) {
    if (IsKind(message.get(), NPC_DAMAGED)) {
        DoNPCdodge(npc);
    }
    if (IsVisible(npc) && IsSteady(npc)) {
        DoNPCShoot(npc, message.get());
    }
    Tail(std::move(message));
}

void ControlAI::DoNPCambush(NPCPlayer& npc, std::unique_ptr<CAIMessage> message) {
    if (IsVisible(npc)) {
        SetStanceIfDifferent(npc, NPC_STANCE_PRONE);
        if (IsSteady(npc)) {
            DoNPCShoot(npc, message.get());
        }
    }
    Tail(std::move(message));
}

void ControlAI::DoNPCcirclestrafe(NPCPlayer& npc, std::unique_ptr<CAIMessage> message) {
    int32_t circledId = 0;
    bool hasTask;
    {
        std::lock_guard guard(m_pAI->AILock());
        const NPCTask* task = npc.m_taskList.Find(npc.m_iGoal, static_cast<uint32_t>(npc.m_iTask));
        hasTask = task != nullptr;
        if (hasTask) {
            circledId = task_args::circle_strafe::Circled(*task);
        }
    }
    NPCPlayer* circled = hasTask ? m_pAI->GetNPCMap().Find(circledId, true) : nullptr;
    if (circled == nullptr) {
        if (IsSteady(npc)) {
            DoNPCShoot(npc, message.get());
        }
        HandOn(std::move(message));
        return;
    }
    if (IsSteady(npc)) {
        DoNPCShootTarget(npc, *circled);
    }
    if (IsKind(message.get(), NPC_ARRIVED) && HasPath(npc) &&
        LegStep(npc, LegKind::kCircleStrafe) == Leg::kSent) {
        return;  // released after a leg
    }
    Tail(std::move(message));
}

void ControlAI::DoNPCoverwatch(NPCPlayer& npc, std::unique_ptr<CAIMessage> message) {
    CONTROL_TRACE("DoNPCoverwatch", "NPC %d executing \n", npc.m_iID);
    const bool mayShoot = !IsOnTrainingGoal(npc);
    const CAIMessage* m = message.get();
    if (IsKind(m, NPC_DAMAGED)) {
        if (IsSteady(npc)) {
            ShootBack(npc, *m);
            DoNPCdodge(npc);
        }
        return;  // released
    }
    if (mayShoot && IsSteady(npc)) {
        DoNPCShoot(npc, m);
    }
    if (npc.HasState(NPC_OVERWATCH_STATE)) {
        if (!HasSquadPartner(npc)) {
            SetStateBit(npc, NPC_OVERWATCH_STATE, false);
            SetStanceIfDifferent(npc, NPC_STANCE_STAND);
        } else {
            SetStanceIfDifferent(npc, NPC_STANCE_KNEEL);
        }
    } else {
        SetStanceIfDifferent(npc, NPC_STANCE_STAND);
    }
    if (IsKind(m, NPC_PLAYER_VISIBLE)) {
        if (mayShoot && IsSteady(npc)) {
            DoNPCShoot(npc, m);
        }
        HandOn(std::move(message));
        return;
    }
    Tail(std::move(message));
}

void ControlAI::DoNPCmovecover(NPCPlayer& npc, std::unique_ptr<CAIMessage>& message, bool dispose) {
    auto finish = [&](bool release) {
        if (!dispose) {
            return;
        }
        if (release) {
            message.reset();
        } else {
            Tail(std::move(message));
        }
    };
    bool tryLeg = false;
    if (npc.m_iTask == NPC_TASK_SUPPORT) {
        if (IsVisible(npc)) {
            SetStanceIfDifferent(npc, NPC_STANCE_KNEEL);
            finish(false);
            return;
        }
        tryLeg = true;
    } else {
        if (!IsCivilian(npc) && IsVisible(npc) && !npc.HasState(NPC_PANIC_STATE)) {
            DoNPCShoot(npc, nullptr);
        }
        Vertex3 dest;
        {
            std::lock_guard guard(m_pAI->AILock());
            dest = npc.m_vxDest;
        }
        tryLeg = HasPath(npc) && !m_pAI->GetAstar(ZelAI::kGameSlot).CanBeSeen(&npc, dest);
    }
    if (tryLeg && HasPath(npc) && LegStep(npc, LegKind::kPlain) == Leg::kSent) {
        finish(true);
        return;
    }
    finish(false);
}

void ControlAI::DoNPCshootcover(NPCPlayer& npc, std::unique_ptr<CAIMessage>& message,
                                bool dispose) {
    if (npc.m_ucControl == 0) {
        if (dispose) {
            message.reset();
        }
        return;
    }
    if (IsKind(message.get(), NPC_DAMAGED)) {
        SetStanceIfDifferent(npc, NPC_STANCE_PRONE);
    }
    DoNPCShoot(npc, message.get());
    DoNPCmovecover(npc, message, dispose);
}

void ControlAI::MoveShootDelay(NPCPlayer& npc, uint32_t now, DelayTrace trace, int hitsLeft) {
    const uint32_t wait = 500U + static_cast<uint32_t>(m_pAI->Random(500, npc));
    uint32_t until;
    {
        std::lock_guard guard(m_pAI->AILock());
        npc.m_dwTime = now + wait;
        until = npc.m_dwTime;
    }
    switch (trace) {
        case DelayTrace::kMoveShoot:
            CONTROL_TRACE("DoNPCmoveshoot", "NPC %d delaying until %u \n", npc.m_iID, until);
            break;
        case DelayTrace::kHitRunCount:
            CONTROL_TRACE("DoNPChitrun", "NPC %d delaying until %u  with hit count at %d \n",
                          npc.m_iID, until, hitsLeft);
            break;
        case DelayTrace::kHitRun:
            CONTROL_TRACE("DoNPChitrun", "NPC %d delaying until %u \n", npc.m_iID, until);
            break;
    }
    SetMoveShootCallBack(npc, now);
}

void ControlAI::DoNPCmoveshoot(NPCPlayer& npc, std::unique_ptr<CAIMessage> message) {
    ZelAI& ai = *m_pAI;
    const CAIMessage* m = message.get();
    if (m != nullptr) {
        if (const std::string* name = ai.KindName(m->GetType())) {
            CONTROL_BLOCK_TRACE("DoNPCmoveshoot", "NPC %d responding to %s message \n", npc.m_iID,
                                name->c_str());
        }
    }
    const uint32_t now = ai.GetGameTime();
    if (npc.m_iTask == NPC_TASK_HITRUN) {
        if (m == nullptr) {
            {
                std::lock_guard guard(ai.AILock());
                npc.m_dwTime = 0;
            }
            PingNPC(npc);
        } else {
            Tail(std::move(message));
        }
        return;
    }
    if (npc.m_iTask != NPC_TASK_SHOOTCOVER) {
        return;  // released
    }
    CONTROL_BLOCK_TRACE("DoNPCmoveshoot", "NPC %d NPC_TASK_SHOOTCOVER \n", npc.m_iID);
    auto waiting = [&] {
        std::lock_guard guard(ai.AILock());
        return npc.m_dwTime;
    };
    auto wakeUp = [&](bool visible) {
        if (m == nullptr) {
            PingNPC(npc);
            std::lock_guard guard(ai.AILock());
            npc.m_dwTime = 0;
        } else if (m->GetType() == NPC_PLAYER_VISIBLE) {
            if (waiting() < now) {
                HandOn(std::move(message));
            }
        } else if (visible) {
            HandOn(std::move(message));
        } else {
            Tail(std::move(message));
        }
    };
    if (IsVisible(npc)) {
        CONTROL_TRACE("DoNPCmoveshoot", "NPC %d NPC_VISIBLE_STATE \n", npc.m_iID);
        SetStanceIfDifferent(npc, NPC_STANCE_KNEEL);
        if (IsSteady(npc)) {
            DoNPCShoot(npc, m);
        }
        if (waiting() == 0) {
            MoveShootDelay(npc, now, DelayTrace::kMoveShoot, 0);
            return;  // released
        }
        SetStanceIfDifferent(npc, NPC_STANCE_PRONE);
        wakeUp(true);
        return;
    }
    CONTROL_TRACE("DoNPCmoveshoot", "NPC %d not in view \n", npc.m_iID);
    if (waiting() == 0) {
        MoveShootDelay(npc, now, DelayTrace::kMoveShoot, 0);
        return;  // released
    }
    wakeUp(false);
}

void ControlAI::DoNPChitrun(NPCPlayer& npc, std::unique_ptr<CAIMessage> message) {
    ZelAI& ai = *m_pAI;
    // Also called by Command AI on the AI thread.
    std::lock_guard aiLock(m_pAI->AILock());
    NPCTask* task;
    int32_t hits = 0;
    {
        std::lock_guard guard(ai.AILock());
        task = npc.m_taskList.Find(npc.m_iGoal, NPC_TASK_HITRUN);
        if (task != nullptr) {
            hits = task_args::hit_run::Hits(*task);
        }
    }
    if (task == nullptr) {
        return;  // released
    }
    const uint32_t now = ai.GetGameTime();
    const CAIMessage* m = message.get();
    auto waiting = [&] {
        std::lock_guard guard(ai.AILock());
        return npc.m_dwTime;
    };
    if (hits != 0) {
        {
            std::lock_guard guard(ai.AILock());
            task_args::hit_run::SetHits(*task, hits - 1);
        }
        if (IsVisible(npc)) {
            SetStanceIfDifferent(npc, NPC_STANCE_PRONE);
            if (IsSteady(npc)) {
                DoNPCShoot(npc, m);
            }
            if (waiting() == 0) {
                MoveShootDelay(npc, now, DelayTrace::kHitRunCount, hits - 1);
                return;  // released
            }
        } else if (waiting() == 0) {
            MoveShootDelay(npc, now, DelayTrace::kHitRun, hits - 1);
            return;  // released
        }
        Tail(std::move(message));
        return;
    }
    if (IsVisible(npc) && IsSteady(npc)) {
        DoNPCShoot(npc, m);
    }
    {
        std::lock_guard guard(ai.AILock());
        npc.m_dwTime = 0;
    }
    if (m != nullptr) {
        Tail(std::move(message));
    } else {
        PingNPC(npc);
    }
}

void ControlAI::DoNPCsupport(NPCPlayer& npc, std::unique_ptr<CAIMessage> message) {
    ZelAI& ai = *m_pAI;
    CONTROL_TRACE("DoNPCsupport", "NPC %d \n", npc.m_iID);
    if (!IsKind(message.get(), NPC_ARRIVED)) {
        Tail(std::move(message));
        return;
    }
    if (HasPath(npc) && LegStep(npc, LegKind::kPlain) == Leg::kSent) {
        return;  // released after a leg
    }
    NPCTask* task;
    Vertex3 meeting;
    bool atMeeting = false;
    {
        std::lock_guard guard(ai.AILock());
        task = npc.m_taskList.Find(npc.m_iGoal, static_cast<uint32_t>(npc.m_iTask));
        if (task != nullptr && task->m_iUsed >= 5) {
            const int a3 = task_args::support::MeetingCoord(*task, 0);
            const int a4 = task_args::support::MeetingCoord(*task, 1);
            const int a5 = task_args::support::MeetingCoord(*task, 2);
            const int w = Trunc(npc.m_rWidth);
            const int h = Trunc(npc.m_rHeight);
            meeting =
                Vertex3(static_cast<float>(a3), static_cast<float>(a4), static_cast<float>(a5));
            const BBox box(Vertex3(static_cast<float>(a3 - w), static_cast<float>(a4 - w),
                                   static_cast<float>(a5 - h)),
                           Vertex3(static_cast<float>(a3 + w), static_cast<float>(a4 + w),
                                   static_cast<float>(a5 + h)));
            atMeeting = box.Contains(npc.m_vxLoc);
        }
    }
    if (task == nullptr || task->m_iUsed < 5) {
        HandOn(std::move(message));
        return;
    }
    if (atMeeting) {
        DoNPCrallyrepair(npc, *task);
        HandOn(std::move(message));
        return;
    }
    bool hasDest;
    {
        std::lock_guard guard(ai.AILock());
        npc.ClearPath();
        npc.m_vxDest = meeting;
        hasDest = npc.m_vxDest != Vertex3(0.0f, 0.0f, 0.0f);
    }
    if (hasDest) {
        GetNPCPath(npc, true);
    }
    if (LegStep(npc, LegKind::kPlain) == Leg::kSent) {
        return;  // released after a leg
    }
    HandOn(std::move(message));
}

void ControlAI::DoNPCrallyrepair(NPCPlayer& npc, NPCTask& task) {
    ZelAI& ai = *m_pAI;
    int32_t patientId;
    {
        std::lock_guard guard(ai.AILock());
        patientId = task_args::support::Patient(task);
    }
    NPCPlayer* patient = ai.GetNPCMap().Find(patientId, true);
    if (patient == nullptr) {
        return;
    }
    CONTROL_TRACE("DoNPCrallyrepair", "NPC %d helping %d \n", npc.m_iID, patient->m_iID);
    const std::unique_ptr<GameObjInfo> info = ai.GetCharacterInfo(patient->m_iID);
    if (!info) {
        return;
    }
    int distance;
    {
        std::lock_guard guard(ai.AILock());
        distance = Trunc(npc.m_vxLoc.Distance(info->GetPosition()));
    }
    if (distance > 5 * Trunc(patient->m_rWidth + npc.m_rWidth)) {
        return;  // not there yet
    }
    const int32_t supportTask = npc.m_iTask;
    int32_t action = 0;
    if (supportTask == NPC_TASK_RALLY) {
        action = NPC_RALLY_CMD;
    } else if (supportTask == NPC_TASK_REPAIR) {
        action = NPC_REPAIR_CMD;
    } else if (supportTask == NPC_TASK_RECHARGE || supportTask == NPC_TASK_RELOAD) {
        action = 110;  // NPC_WEAPON_CMD
    }
    if (const std::string* name = ai.CommandNames().GetName(action)) {
        CONTROL_TRACE("DoNPCrallyrepair", "NPC %d attempting %s on NPC %d \n\n", npc.m_iID,
                      name->c_str(), patient->m_iID);
    }
    const uint32_t now = ai.GetGameTime();
    switch (supportTask) {
        case NPC_TASK_RALLY: {
            const CharacterState* state = info->GetCharacterState();
            CONTROL_TRACE("DoNPCrallyrepair", "morale for NPC %d before rally %f \n",
                          patient->m_iID, state != nullptr ? state->GetMorale() : 0.0f);
            ai.SendCmdToGame(
                std::make_unique<CAIRallyCmd>(now + kMoveDelay, npc.m_iID, patient->m_iID));
            std::lock_guard guard(ai.AILock());
            patient->m_dwTime = now;
            patient->m_dwState &=
                ~static_cast<uint32_t>(NPC_BROKEN_STATE | NPC_PANIC_STATE | NPC_BERSERK_STATE);
            break;
        }
        case NPC_TASK_REPAIR: {
            ai.SendCmdToGame(
                std::make_unique<CAIRepairCmd>(now + kMoveDelay, npc.m_iID, patient->m_iID));
            std::lock_guard guard(ai.AILock());
            patient->m_ucHealth = kRepairedHealth;
            break;
        }
        case NPC_TASK_RECHARGE:
        case NPC_TASK_RELOAD:
            if (IsOnTrainingGoal(*patient)) {
                ai.GetMsgQueue().Push(
                    std::make_unique<CAIRepairCmd>(0, patient->m_iID, patient->m_iID));
            }
            ai.GetMsgQueue().Push(std::make_unique<CAIRepairCmd>(0, npc.m_iID, npc.m_iID));
            break;
        default:
            break;
    }
    {
        std::lock_guard guard(ai.AILock());
        patient->m_dwState &= ~static_cast<uint32_t>(NPC_WAITING_STATE);
        task_args::support::SetPatient(task, 0);
        task_args::support::ClearMeeting(task);
    }
    PingNPC(*patient);
}

void ControlAI::DoNPCactivate(NPCPlayer& /*npc*/, std::unique_ptr<CAIMessage> /*message*/) {}

void ControlAI::DoNPCdummy(NPCPlayer& /*npc*/, std::unique_ptr<CAIMessage> /*message*/) {}
