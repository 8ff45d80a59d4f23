// Bounding: where the bounder's next short dash ends.
#include <mutex>

#include "ai/command/CommandAI.h"
#include "ai/frame/ControlAI.h"
#include "ai/frame/GoalList.h"
#include "ai/frame/NPCKinds.h"
#include "ai/frame/NPCMap.h"
#include "ai/frame/NPCPlayer.h"
#include "ai/frame/TaskArgs.h"
#include "ai/frame/TaskList.h"
#include "ai/frame/ZelAI.h"
#include "ai/tactics/CharacterSnapshot.h"
#include "ai/tactics/TacticsAI.h"
#include "ai/tactics/TacticsTrace.h"
#include "core/CharacterState.h"
#include "core/NavNode.h"

namespace {

namespace target_list = task_args::targets;

// A first path vertex farther than this (truncated) is only gone to halfway.
constexpr int kLongestBound = 30;
// The game takes a character for arrived this close to its goal, in the plane.
constexpr float kArrivalDistance = 2.0f;

// Compares squared lengths, which saves a square root, and ignores height. The limit itself is
// outside: an offset of (1, 1) gives 2 < 4 and counts as arrived, while (2, 0) gives 4 and does
// not.
bool WithinArrival(const Vertex3& at, const Vertex3& goal) {
    const float dx = goal.x - at.x;
    const float dy = goal.y - at.y;
    return dx * dx + dy * dy < kArrivalDistance * kArrivalDistance;
}

}  // namespace

// destination goes in as the place to reach in the end and comes out as the end of the next dash.
// It is left untouched when the method returns false for want of a path. The path planned on the
// way stays in the NPC.
bool TacticsAI::GetBoundingDest(NPCPlayer& npc, Vertex3& destination) {
    ZelAI& ai = *m_pAI;
    NPCMap& map = ai.GetNPCMap();
    ControlAI& control = ai.GetControlAI();
    {
        // The old path is dropped and the new goal set in one locked step. The lock is released
        // for the planning call and taken again to read the result.
        std::lock_guard lock(map);
        npc.ClearPath();
        npc.m_vxDest = destination;
        npc.m_vxOldLoc = npc.m_vxLoc;
    }
    TACTICS_TRACE("GetBoundingDest", "for NPC %d to %f,%f,%f in room %ld\n", npc.m_iID,
                  destination.x, destination.y, destination.z, static_cast<long>(npc.m_lRoom));
    control.GetNPCPath(npc, false);
    Vertex3 step;
    {
        std::lock_guard lock(map);
        const Vertex3* first = npc.m_pvxPath3D ? npc.GetNextPathVertex() : nullptr;
        if (first == nullptr) {
            return false;
        }
        step = *first;
        // The game reports an arrival this close to the goal: a bound to a path vertex the
        // member already stands that close to would end where it began, and the path planned
        // from there would lead to it again. The bound goes on to the vertex after the last
        // such one (the path may leave the spot and come back to it, as round a doorway).
        for (int32_t i = npc.m_iCurrent - 1; i < npc.m_iNumSteps - 1; ++i) {
            if (WithinArrival(npc.m_vxLoc, npc.m_pvxPath3D[static_cast<size_t>(i)])) {
                step = npc.m_pvxPath3D[static_cast<size_t>(i + 1)];
                npc.m_iCurrent = i + 2;
            }
        }
    }
    // The cast drops the fraction: a distance of 30.9 counts as 30 and is kept, while 31 is cut to
    // 15.5. The cut is made once only, so a vertex 80 away still gives a dash of 40.
    if (static_cast<int>(npc.m_vxLoc.Distance(step)) > kLongestBound) {
        step = npc.m_vxLoc + (step - npc.m_vxLoc) / 2.0f;
    }
    // A step that is taken is fine if the member itself is the one standing at it; otherwise the
    // dash ends beside it.
    if (map.IsOccupied(step, npc.m_lRoom, 0) && !control.IsAtVertex(npc, step)) {
        TACTICS_TRACE("GetBoundingDest", "NPC %d destination %f,%f,%f is Occupied \n", npc.m_iID,
                      step.x, step.y, step.z);
        // Keeps the taken point apart from step, which receives the replacement.
        const Vertex3 occupied = step;
        control.GetAdjacentVertex(npc, occupied, step, npc.m_rWidth + npc.m_rHeight, false);
        TACTICS_TRACE("GetBoundingDest", "NPC %d side step to %f,%f,%f \n", npc.m_iID, step.x,
                      step.y, step.z);
    }
    destination = step;
    return true;
}

// Fires if it can, checks that the member is free to move, finds the objective, and then lets
// HandOutBound decide whose turn it is. The helpers that return early have already arranged what
// happens next, by a move, a ping or a call back.
void TacticsAI::CreateBoundingMove(NPCPlayer& npc, NPCGoal& goal, NPCTask& /*task*/) {
    ControlAI& control = m_pAI->GetControlAI();
    const char* taskName = TaskName(npc.m_iTask);
    TACTICS_TRACE("CreateBoundingMove", "for NPC %d Task=%s from %f,%f,%f \n", npc.m_iID,
                  taskName ? taskName : "", npc.m_vxLoc.x, npc.m_vxLoc.y, npc.m_vxLoc.z);
    const bool outside = npc.m_lRoom == control.m_lOutsideRoom.load();
    SetStance(npc, outside ? kProne : kKneel);
    // Members whose m_ucControl is not 1 get no attack orders here. A melee attack replaces the
    // bound, while the ranged attack's result is ignored and the bound goes on.
    if (goal.m_ucType != NPC_GOAL_TRAINING && npc.m_ucControl == 1) {
        if (control.HasMeleeWeapon(npc) && DoMeleeAttack(npc, nullptr)) {
            return;
        }
        DoRangedAttack(npc, goal);
    }
    // Starts at the member's own position, which ChooseBoundingTarget takes as the sign that no
    // objective has been picked yet.
    Vertex3 objective = npc.m_vxLoc;
    if (!ReadyToBound(npc, objective)) {
        return;
    }
    int32_t room = npc.m_lRoom;
    bool atObjective = false;
    // For destroy goals the end is decided by whether targets remain, not by standing at a place,
    // so atObjective stays false on this branch.
    if (goal.m_ucType == NPC_GOAL_SEEKDESTROY || goal.m_ucType == NPC_GOAL_DESTROY) {
        if (!control.AreTargetsActive(npc)) {
            BoundingTargetsGone(npc, goal);
            return;
        }
        ChooseBoundingTarget(npc, objective, room);
    } else {
        atObjective = control.IsAtGoalObjective(npc, objective, room);
    }
    if (atObjective) {
        BoundingAtObjective(npc, goal);
        return;
    }
    TACTICS_TRACE("CreateBoundingMove", "NPC %d bounding objective is %f,%f,%f in room %d \n",
                  npc.m_iID, objective.x, objective.y, objective.z, room);
    Vertex3 destination = objective;
    const bool human = control.IsHPCSquad(npc);
    if (npc.m_ucControl == 0 && human && npc.m_spSpeed != NPC_SPEED_STOPPED) {
        TACTICS_TRACE("CreateBoundingMove", "HPC %d not quite stopped \n", npc.m_iID);
        control.SetNPCPingCallBack(npc.m_iID, kRecheckMs);
        return;
    }
    // Only destination is bent towards the next room. objective keeps the final place, because
    // StartBound later uses it to compare how close the squad members are.
    if (room != npc.m_lRoom) {
        SetNextRoomVertex(npc, room, destination);
    }
    TACTICS_TRACE("CreateBoundingMove", "NPC %d bounding room destination is %f,%f,%f \n",
                  npc.m_iID, destination.x, destination.y, destination.z);
    HandOutBound(npc, objective, destination, human);
}

// False means the member has something to finish first: entering a room, stepping off a spot that
// is taken, or coming to a halt. In each case a move or a call back is already arranged, so the
// caller just returns.
bool TacticsAI::ReadyToBound(NPCPlayer& npc, Vertex3& objective) {
    ControlAI& control = m_pAI->GetControlAI();
    if (npc.m_lRoom != npc.m_lLastRoom) {
        if (GetEnterRoomNode(npc)) {
            return false;
        }
    } else if (m_pAI->GetNPCMap().IsOccupied(npc.m_vxLoc, npc.m_lRoom, npc.m_iID)) {
        TACTICS_TRACE("CreateBoundingMove", "NPC %d and moving out of occupied node \n", npc.m_iID);
        SetSpeed(npc, NPC_SPEED_MOVE);
        control.GetAdjacentVertex(npc, npc.m_vxLoc, objective, npc.m_rWidth + npc.m_rHeight, false);
        MoveToDest(npc, objective, kProne);
        // Only a side step that has a path ends the turn. Without one the member goes on to the
        // speed test below.
        if (npc.m_pvxPath3D) {
            return false;
        }
    }
    // A member still marked as moving is ready all the same once it stands at its next node;
    // otherwise it is looked at again after kRecheckMs.
    if (npc.m_ucControl == 1 && npc.m_spSpeed != NPC_SPEED_STOPPED &&
        !control.IsAtVertex(npc, npc.m_vxNextNode)) {
        TACTICS_TRACE("CreateBoundingMove", "NPC %d not quite stopped \n", npc.m_iID);
        control.SetNPCPingCallBack(npc.m_iID, kRecheckMs);
        return false;
    }
    return true;
}

void TacticsAI::BoundingTargetsGone(NPCPlayer& npc, const NPCGoal& goal) {
    // With a follow-on goal the mates are pinged as well, so that they look at their own situation
    // without waiting for a call back.
    if (goal.m_iLinkedGoal != 0) {
        Command().ReAssignGoal(npc);
        PingTaskMates(npc);
        return;
    }
    // Nothing left to destroy and nothing to go on to: the member looks again on its own call
    // back. Pinging the mates here would have each ping the others back at once, for ever, with
    // no game time passing.
    TACTICS_TRACE("CreateBoundingMove", "NPC %d targets gone \n", npc.m_iID);
    m_pAI->GetControlAI().SetNPCPingCallBack(npc.m_iID, kRecheckMs);
    std::lock_guard lock(m_pAI->GetNPCMap());
    npc.m_iTask = 0;
    npc.m_dwState &= ~NPC_BOUNDING_STATE;
}

// Walks the target slots in order. The first object, or the first soldier in the member's own room
// that it can shoot at, settles the objective and ends the walk. Soldiers in other rooms only
// supply a fallback, and the walk goes on in search of a better one. With no usable slot,
// objective and room keep the caller's values.
void TacticsAI::ChooseBoundingTarget(NPCPlayer& npc, Vertex3& objective, int32_t& room) {
    ZelAI& ai = *m_pAI;
    ControlAI& control = ai.GetControlAI();
    const NPCTask* targets = npc.m_taskList.Find(npc.m_iGoal, NPC_TASK_TARGETS);
    for (int i = 0; targets != nullptr && i < target_list::kWalkedSlots; ++i) {
        const int32_t targetId = target_list::Target(*targets, i);
        // An empty slot is skipped rather than taken as the end, so targets after a gap are still
        // found.
        if (targetId == 0) {
            continue;
        }
        NPCPlayer* target = ai.GetNPCMap().FindByTargetID(targetId);
        if (target == nullptr) {
            TACTICS_TRACE("CreateBoundingMove", "target could be an object %d \n", targetId);
            // The game looks objects up by their own id: only an object that the mission names
            // by this target id is the target (a soldier whose id happens to be the same number
            // is not).
            if (const CharacterSnapshot object(ai, targetId);
                object && object.TargetId() == targetId) {
                room = object.Room();
                objective = object.Position();
                return;
            }
            continue;
        }
        room = target->m_lRoom;
        if (target->m_lRoom != npc.m_lRoom) {
            // Only the first soldier in another room sets the fallback; after that objective
            // normally differs from the member's own position, and later ones leave it alone.
            if (objective == npc.m_vxLoc) {
                if (const NavNode* node = ai.GetNearestNode(target->m_vxLoc, target->m_lRoom)) {
                    objective = node->GetPosition();
                    TACTICS_TRACE("CreateBoundingMove",
                                  "NPC %d %f,%f,%f as objective "
                                  "node \n",
                                  npc.m_iID, objective.x, objective.y, objective.z);
                }
            }
            continue;
        }
        // A target that can't be shot at from here does not become the objective; the next slot
        // gets its chance.
        if (!control.DoNPCShootTarget(npc, *target)) {
            continue;
        }
        NavNode* node = ai.GetNearestNode(target->m_vxLoc, target->m_lRoom);
        // The node near the target is preferred when it can be reached. Otherwise the target's
        // exact position serves as the starting point for the choice below.
        if (node != nullptr && control.CanReach(npc, node, false)) {
            objective = node->GetPosition();
        } else {
            objective = target->m_vxLoc;
            TACTICS_TRACE("CreateBoundingMove", "NPC %d can't reach target %d/%d \n", npc.m_iID,
                          target->m_iID, target->m_iTargetID);
        }
        // The member is not sent right up to the target: outside it gets a node next to the
        // objective, inside one about halfway there.
        if (target->m_lRoom == control.m_lOutsideRoom.load()) {
            GetAdjacentNode(npc, objective, objective, false);
        } else {
            GetHalfwayNode(npc, objective, objective);
        }
        // If that choice fell on the target or on the member itself, it would give no useful dash.
        // The objective is put back to the target and a node is sought around the member instead.
        if (objective == target->m_vxLoc || objective == npc.m_vxLoc) {
            objective = target->m_vxLoc;
            GetAdjacentNode(npc, npc.m_vxLoc, objective, true);
        }
        return;
    }
}

// The member gives up its bounding flag first, whether or not the others have arrived. While some
// are still on the way, the mates are pinged so that the bounding can go on without it. Once all
// are there, a linked goal is taken up and the mates are told; without one the member only waits.
void TacticsAI::BoundingAtObjective(NPCPlayer& npc, const NPCGoal& goal) {
    NPCMap& map = m_pAI->GetNPCMap();
    ControlAI& control = m_pAI->GetControlAI();
    TACTICS_TRACE("CreateBoundingMove", "NPC %d at objective \n", npc.m_iID);
    {
        std::lock_guard lock(map);
        npc.m_dwState &= ~NPC_BOUNDING_STATE;
    }
    if (control.IsSquadAtGoalObjective(npc)) {
        if (goal.m_iLinkedGoal != 0) {
            Command().ReAssignGoal(npc);
        } else {
            control.SetNPCPingCallBack(npc.m_iID, kRecheckMs);
            std::lock_guard lock(map);
            npc.m_iTask = 0;
            // Every mate stands at the objective too and looks again on its own call back:
            // pinging them here would have each ping the others back at once, for ever.
            return;
        }
    }
    PingTaskMates(npc);
}

// Sorts the member into one of three roles. If nobody is bounding, it starts. If it is the bounder
// itself, it passes the turn on. If another member is bounding, it stays put and only makes sure
// that one is not stuck.
void TacticsAI::HandOutBound(NPCPlayer& npc, const Vertex3& objective, const Vertex3& destination,
                             bool human) {
    NPCMap& map = m_pAI->GetNPCMap();
    ControlAI& control = m_pAI->GetControlAI();
    // Dashes shorter than twice the body height are made prone: at height 6, a dash of 11 is prone
    // and one of 12 is standing.
    const float proneWithin = 2.0f * npc.m_rHeight;
    const int32_t bounder = control.FindBoundingSquadMember(npc);
    TACTICS_TRACE("CreateBoundingMove", "NPC %d is bounding mover %d \n", npc.m_iID, bounder);
    if (bounder == 0) {
        {
            std::lock_guard lock(map);
            // The flag is raised before the dash is planned; StartBound takes it back if no way
            // can be found.
            npc.m_dwState |= NPC_BOUNDING_STATE;
            npc.m_spSpeed = NPC_SPEED_MOVE;
        }
        StartBound(npc, objective, destination, proneWithin, human, false);
        TACTICS_TRACE("CreateBoundingMove", "NPC %d first return bHumanBounding=%d \n", npc.m_iID,
                      human ? 1 : 0);
        return;
    }
    if (bounder == npc.m_iID) {
        HandOnBound(npc, objective, destination, human);
        return;
    }
    NPCPlayer* mover = map.Find(bounder, true);
    if (mover == nullptr) {
        PingTaskMates(npc);
        return;
    }
    // The stored speed may lag behind the character, so it is refreshed from the live state first.
    // The mover is pinged only if it still counts as stopped, which spares one that is already
    // running.
    if (mover->m_spSpeed == NPC_SPEED_STOPPED) {
        const CharacterSnapshot snapshot(*m_pAI, mover->m_iID);
        if (const CharacterState* state = snapshot ? snapshot.State() : nullptr) {
            std::lock_guard lock(map);
            mover->m_spSpeed = state->GetSpeed();
        }
        if (mover->m_spSpeed == NPC_SPEED_STOPPED) {
            TACTICS_TRACE("CreateBoundingMove", "NPC %d pinged \n", mover->m_iID);
            control.PingNPC(*mover);
        }
    }
    TACTICS_TRACE("CreateBoundingMove", "NPC %d third return, m_spSpeed=%d \n", npc.m_iID,
                  mover->m_spSpeed);
}

// Ends the member's own turn before choosing the next bounder: its flag and both paths are cleared
// first, so the choice is made with its turn already closed. If no successor is found, the mates
// are pinged and nobody is flagged here.
void TacticsAI::HandOnBound(NPCPlayer& npc, const Vertex3& objective, const Vertex3& destination,
                            bool human) {
    NPCMap& map = m_pAI->GetNPCMap();
    TACTICS_TRACE("CreateBoundingMove", "NPC %d bounding dest is %f,%f,%f \n", npc.m_iID,
                  destination.x, destination.y, destination.z);
    {
        std::lock_guard lock(map);
        npc.m_dwState &= ~NPC_BOUNDING_STATE;
        npc.ClearPath();
        npc.ClearRoomPath();
    }
    const int32_t nextId = m_pAI->GetControlAI().GetBoundingMember(npc, destination);
    NPCPlayer* next = nextId != 0 ? map.Find(nextId, true) : nullptr;
    if (next == nullptr) {
        PingTaskMates(npc);
        return;
    }
    TACTICS_TRACE("CreateBoundingMove", "NPC %d next to bound %d \n", npc.m_iID, next->m_iID);
    {
        std::lock_guard lock(map);
        next->m_dwState |= NPC_BOUNDING_STATE;
        next->m_spSpeed = NPC_SPEED_MOVE;
    }
    // The prone limit comes from the height of the member handing over, not from that of the next
    // bounder. The last argument turns on the recovery for a move that gets no path.
    StartBound(*next, objective, destination, 2.0f * npc.m_rHeight, human, true);
    TACTICS_TRACE("CreateBoundingMove", "pNextNPC %d second return bHumanBounding=%d \n",
                  next->m_iID, human ? 1 : 0);
}

// destination is taken by value because GetBoundingDest overwrites it with the end of the dash,
// while the caller's point must stay as it is. The bounder is expected to carry the bounding flag
// already; it keeps it while waiting or moving and loses it only if neither a dash nor a fallback
// move can be found.
void TacticsAI::StartBound(NPCPlayer& bounder, const Vertex3& objective, Vertex3 destination,
                           float proneWithin, bool human, bool handedOn) {
    ZelAI& ai = *m_pAI;
    NPCMap& map = ai.GetNPCMap();
    ControlAI& control = ai.GetControlAI();
    if (!GetBoundingDest(bounder, destination)) {
        TACTICS_TRACE("CreateBoundingMove", "NPC %d could not find destination \n", bounder.m_iID);
        // A fallback move counts as the turn being used, so task and flag stay. Without one, the
        // mates are pinged and the bounder is reset so that it no longer holds the turn.
        if (bounder.m_ucControl == 1 && FallbackMove(bounder, destination, kProne, false)) {
            return;
        }
        PingTaskMates(bounder);
        std::lock_guard lock(map);
        bounder.m_iTask = 0;
        bounder.m_spSpeed = NPC_SPEED_STOPPED;
        bounder.m_dwState &= ~NPC_BOUNDING_STATE;
        return;
    }
    // Closeness is measured to the final objective, not to the end of this dash.
    const bool mayGo = control.IsClosestInSquad(bounder, objective);
    // A member with m_ucControl 0 is given no movement here. In a human squad it gets the spoken
    // response when it may go, or another ping when it must wait; in other squads nothing is done.
    if (bounder.m_ucControl == 0) {
        if (!human) {
            return;
        }
        if (mayGo) {
            TACTICS_TRACE("CreateBoundingMove", "NPC %d bounding to %f,%f,%f \n", bounder.m_iID,
                          destination.x, destination.y, destination.z);
            Command().SayClassResponse(bounder);
        } else {
            TACTICS_TRACE("CreateBoundingMove", "HPC %d waiting to bound \n", bounder.m_iID);
            control.PingNPC(bounder);
        }
        return;
    }
    if (!mayGo) {
        TACTICS_TRACE("CreateBoundingMove", "NPC %d waiting to bound \n", bounder.m_iID);
        // Undoes the moving speed set along with the flag. The flag itself stays, so the ping
        // brings the same bounder back to try again.
        SetSpeed(bounder, NPC_SPEED_STOPPED);
        control.PingNPC(bounder);
        return;
    }
    TACTICS_TRACE("CreateBoundingMove", "NPC %d bounding to %f,%f,%f \n", bounder.m_iID,
                  destination.x, destination.y, destination.z);
    if (human) {
        Command().SayClassResponse(bounder);
    }
    const int32_t stance = bounder.m_vxLoc.Distance(destination) < proneWithin ? kProne : kStand;
    MoveToDest(bounder, destination, stance);
    // Only a turn that was handed on is rescued when the move got no path; a member that started
    // by itself returns here in either case.
    if (!handedOn || bounder.m_pvxPath3D) {
        return;
    }
    TACTICS_TRACE("CreateBoundingMove", "NPC %d bounding move failed \n", bounder.m_iID);
    // A dash that ends where the bounder stands gives nothing to walk, so a neighbouring node is
    // tried once, standing. If the end lies elsewhere and still has no path, the mates are pinged
    // instead.
    if (bounder.m_vxLoc == destination) {
        GetAdjacentNode(bounder, destination, destination, false);
        TACTICS_TRACE("CreateBoundingMove", "NPC %d now bounding to %f,%f,%f \n", bounder.m_iID,
                      destination.x, destination.y, destination.z);
        MoveToDest(bounder, destination, kStand);
    } else {
        PingTaskMates(bounder);
    }
}
