// Control AI's stance, shooting and dodging: the steps' words for a stance change, a shot at a
// target or at whoever is in sight, a dodge and the repeated shot.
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
#include "core/CAIMessage.h"
#include "core/GameObjInfo.h"

namespace {

// Turns decisions about stance, shots and dodges into timed commands for the game, and updates the
// NPC's record to match. A shot passes a chain of tests, such as weapon, range and chance, and the
// first failure ends it without a command. DoNPCShootTarget works on a given enemy, DoNPCShoot
// finds one itself, and ShootAgain chooses between them. Methods that hold the AI lock take it
// again inside, directly or through calls, so it must allow re-entry by the same thread.
constexpr uint8_t kObjectClass = 20;

}  // namespace

// ---- Stance, shooting, dodging ----

void ControlAI::DoNPCstance(NPCPlayer& npc, int32_t stance) {
    // Also called by Command AI on the AI thread.
    std::lock_guard aiLock(m_pAI->AILock());
    if (npc.m_ucControl == 0) {
        return;  // the player's character
    }
    // Standing up is permitted at any time; other stances need overwatch to be allowed, and are
    // dropped without a trace when it is not.
    if (stance != NPC_STANCE_STAND && !m_bAllowOverwatch.load()) {
        return;
    }
    CONTROL_TRACE("DoNPCstance", "NPC %d changes stance to %d \n", npc.m_iID, stance);
    m_pAI->SendCmdToGame(
        std::make_unique<CAIStanceCmd>(m_pAI->GetGameTime() + kStanceDelay, npc.m_iID, stance));
    std::lock_guard guard(m_pAI->AILock());
    // The record takes the new stance at once, while the command is stamped kStanceDelay ahead of
    // the game time. Later stance comparisons therefore see the requested stance.
    npc.m_iStance = stance;
}

// The chance shrinks as distance grows. With range 100, a target at 60 passes on draws up to 40,
// and one at 90 on draws up to 10. Callers first make sure that distance does not exceed range, so
// the limit is not negative.
bool ControlAI::LongRangeChancePasses(NPCPlayer& npc, int range, int distance) {
    const int draw = m_pAI->Random(range, npc);
    return draw <= range - distance;
}

// True means the shot was sent, or that the NPC is the player's character, for which no command is
// issued. False means a test refused the shot.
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
    // Civilians are spared here just when the shooter is on a training goal.
    if (IsOnTrainingGoal(npc) && IsCivilian(target)) {
        CONTROL_TRACE("DoNPCShootTarget", "NPC %d can't shoot, target is civilian \n", npc.m_iID);
        return false;
    }
    Vertex3 targetLoc;
    int distance;
    {
        // Position and distance are taken together under the lock, so the range, chance and
        // visibility tests below all work from the same moment.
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
    // The draw applies beyond half the range, using integer division. With range 25 the half is
    // 12: a target at 12 is shot at without a draw, and one at 13 needs a draw of 12 or less.
    // Melee weapons skip it.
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
        // Stored after the tests have passed, so a refused shot leaves the earlier shoot target in
        // place.
        npc.m_iShootTarget = target.m_iID;
    }
    ai.SendCmdToGame(
        std::make_unique<CAIShootCmd>(ai.GetGameTime() + kStanceDelay, npc.m_iID, target.m_iID));
    return true;
}

// Returns the target's id once a shoot command has been sent, and 0 in every other case. message
// may be null; a damage message makes the NPC shoot back.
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
        // An attacker that cannot be found or is on the same team is replaced by the nearest
        // visible enemy. Clearing target makes the lookup below run for the new id, so id and
        // record stay matched.
        if (target == nullptr || target->m_ucTeamID == npc.m_ucTeamID) {
            targetId = GetTarget(npc);
            target = nullptr;
        }
    } else {
        targetId = GetTarget(npc);
    }
    {
        std::lock_guard guard(ai.AILock());
        // Written before the range tests and even when it is 0, so finding no one clears the old
        // target, and a shot refused later still leaves the new id here.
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
    // Targets of class 20 skip the distance and chance tests altogether.
    if (target->m_ucClassID != kObjectClass) {
        float exactDistance;
        {
            std::lock_guard guard(ai.AILock());
            exactDistance = npc.m_vxLoc.Distance(target->m_vxLoc);
        }
        if (HasMeleeWeapon(npc)) {
            // Melee reach comes from body width here, not from weapon range: an NPC 2 wide reaches
            // 6. The exact distance is used, so 6.1 is already too far.
            if (exactDistance > 3.0f * npc.m_rWidth) {
                CONTROL_TRACE("DoNPCShoot", "NPC %d can't shoot at %d melee range FAILED \n",
                              npc.m_iID, targetId);
                return 0;
            }
        } else {
            // The fraction is dropped before comparing, so a target at 20.9 is still within a
            // range of 20.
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
        // Just the copy is made under the lock; the search for a place to dodge to works from this
        // snapshot.
        std::lock_guard guard(ai.AILock());
        loc = npc.m_vxLoc;
    }
    // Starting equal to the current position makes "no place found" visible: if the helper leaves
    // dodge alone, the comparison below ends the dodge before any stance or speed changes.
    Vertex3 dodge = loc;
    // The outside room uses a random adjacent vertex, other rooms an adjacent node.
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
        // The record is set up for the move before the command goes out: the path cost is reset,
        // the present position becomes the last one, and the dodge point becomes the next node.
        std::lock_guard guard(ai.AILock());
        npc.m_iPathCost = 0;
        npc.m_spSpeed = NPC_SPEED_MOVE;
        npc.m_vxLastLoc = npc.m_vxLoc;
        npc.m_vxNextNode = dodge;
    }
    SendMoveCommand(npc, dodge);
}

// A last shot of 0 means no target to repeat, so a new one is chosen. Otherwise the same enemy is
// tried again, and if the map no longer finds it nothing is fired and no substitute is sought.
void ControlAI::ShootAgain(NPCPlayer& npc, int32_t lastShot) {
    if (lastShot == 0) {
        DoNPCShoot(npc, nullptr);
        return;
    }
    if (NPCPlayer* target = m_pAI->GetNPCMap().Find(lastShot, true)) {
        DoNPCShootTarget(npc, *target);
    }
}
