// Capture: the captive chosen among the targets, the approach and the capture; and the nearest-
// target rule that capture and pursuit choose by.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ai/command/CommandAI.h"
#include "ai/frame/Astar.h"
#include "ai/frame/ControlAI.h"
#include "ai/frame/GoalList.h"
#include "ai/frame/NPCKinds.h"
#include "ai/frame/NPCMap.h"
#include "ai/frame/NPCPlayer.h"
#include "ai/frame/TaskArgs.h"
#include "ai/frame/TaskList.h"
#include "ai/frame/ZelAI.h"
#include "ai/tactics/TacticsAI.h"
#include "ai/tactics/TacticsTaskArgs.h"
#include "ai/tactics/TacticsTrace.h"

namespace {

namespace capture = task_args::capture;
namespace target_list = task_args::targets;

// The speed code of the approach moves, as the move to help has.
constexpr int32_t kApproachSpeedCode = 2;
// A remembered captive must stay above this health.
constexpr int kCaptiveHealth = 32;
// A capture needs a path of fewer steps than this.
constexpr int32_t kCaptureSteps = 2;
// Passed to SaySomething by TakeCaptive, with the captive as the second party.
constexpr int32_t kCaptureResponse = 120;
// Serves twice in TakeCaptive: as the fixed part of the pause and as the argument for its random
// part.
constexpr int kCapturePauseMs = 500;

}  // namespace

// Gives ChooseCaptive and GetPursueTarget their target. Each caller filters its own candidates and
// supplies inRoom, which measures a target in the NPC's own room and must return 0 only when there
// is no path. Targets in other rooms are measured here by room-to-room path cost. The result is
// null when the list is empty or every candidate measures 0, so both callers can hand over an
// empty list.
template <class InRoom>
NPCPlayer* TacticsAI::NearestTarget(NPCPlayer& npc, const std::vector<NPCPlayer*>& candidates,
                                    InRoom&& inRoom) {
    int32_t best = kFarthest;
    int32_t length = 0;
    int32_t cost = kFarthest;
    bool sawSame = false;
    bool sawOther = false;
    NPCPlayer* choice = nullptr;
    for (NPCPlayer* target : candidates) {
        // A target that no path reaches measures 0, less than any reachable one: taken as the
        // nearest it would stand in for every reachable target after it, so it is passed over.
        if (target->m_lRoom == npc.m_lRoom) {
            const int32_t measured = inRoom(*target);
            if (measured == 0) {
                TACTICS_TRACE("NearestTarget", "NPC %d has no path to %d \n", npc.m_iID,
                              target->m_iID);
                continue;
            }
            // Stored only once the measure is known not to be 0, so an unreachable target leaves
            // no trace in length, cost or the two flags.
            length = measured;
            sawSame = true;
        } else {
            const int32_t measured =
                GetTrueR2RPathCost(npc, npc.m_vxLoc, npc.m_lRoom, target->m_vxLoc, target->m_lRoom);
            if (measured == 0) {
                TACTICS_TRACE("NearestTarget", "NPC %d has no path to %d \n", npc.m_iID,
                              target->m_iID);
                continue;
            }
            cost = measured;
            sawOther = true;
        }
        if (sawSame) {
            if (sawOther) {
                best = kFarthest;
            }
            // When all the reachable candidates share the NPC's room, the strict comparison keeps
            // the earlier one on a tie: lengths 5, 3 and 3 choose the second.
            if (length < best) {
                best = length;
                choice = target;
            }
        } else if (sawOther && cost < best) {
            best = cost;
            choice = target;
        }
    }
    return choice;
}

// One step of the capture task, run again whenever the NPC is pinged. It leaves at the first stage
// that gives the NPC something to do: wait for the training trigger, finish entering a room, give
// up for want of a captive, move by overwatch towards the captive's room, or approach and capture.
// The targets come from the separate targets task of the same goal; without it, or with none in
// use, the NPC is left as it is and no callback is set here.
void TacticsAI::CreateCaptureMove(NPCPlayer& npc, NPCGoal& goal, NPCTask& task) {
    NPCMap& map = m_pAI->GetNPCMap();
    const NPCTask* targets = npc.m_taskList.Find(npc.m_iGoal, NPC_TASK_TARGETS);
    if (targets == nullptr || targets->m_iUsed == 0) {
        TACTICS_TRACE("CreateCaptureMove", "NPC %d has no targets to capture \n", npc.m_iID);
        return;
    }
    const bool training = goal.m_ucType == NPC_GOAL_TRAINING;
    // In training the task's priority acts as the trigger: below kTrainingTrigger the NPC only
    // asks to be pinged again after kRecheckMs, and no captive is looked for.
    if (training && task.m_iPriority < kTrainingTrigger) {
        TACTICS_TRACE("CreateCaptureMove", "training NPC %d is waiting for a trigger \n",
                      npc.m_iID);
        m_pAI->GetControlAI().SetNPCPingCallBack(npc.m_iID, kRecheckMs);
        return;
    }
    TACTICS_TRACE("CreateCaptureMove", "NPC %d at %f,%f,%f in room %ld \n\n", npc.m_iID,
                  npc.m_vxLoc.x, npc.m_vxLoc.y, npc.m_vxLoc.z, static_cast<long>(npc.m_lRoom));
    // A room just entered is dealt with before any captive is chosen; when GetEnterRoomNode
    // returns true this step ends there.
    if (npc.m_lRoom != npc.m_lLastRoom && GetEnterRoomNode(npc)) {
        return;
    }
    NPCPlayer* captive = ChooseCaptive(npc, task, *targets, training);
    if (captive == nullptr) {
        NoCaptiveLeft(npc, goal, task, training);
        return;
    }
    // Remembering the id makes later steps go on with the same captive instead of choosing again
    // as distances change. It is written only while the field is 0. Training neither stores nor
    // reads it, so there the choice is made afresh on each step.
    if (!training && capture::Captive::Get(task) == 0) {
        std::lock_guard lock(map);
        capture::Captive::Set(task, captive->m_iTargetID);
    }
    TACTICS_TRACE("CreateCaptureMove",
                  "NPC %d attempting to capture %d of team %d "
                  "CapturedState=%d \n",
                  npc.m_iID, captive->m_iID, captive->m_ucTeamID,
                  captive->HasState(NPC_CAPTURED_STATE) ? 1 : 0);
    // A working copy: OverwatchToCaptiveRoom may replace it with a point on the way to another
    // room, and ApproachCaptive then heads for that point, not for the captive.
    Vertex3 point = captive->m_vxLoc;
    TACTICS_TRACE("CreateCaptureMove", "located at %f,%f,%f in room %ld \n", point.x, point.y,
                  point.z, static_cast<long>(captive->m_lRoom));
    // A false result is not a failure. It means that no overwatch move was started, and the plain
    // approach below takes over with point as the call left it.
    if (captive->m_lRoom != npc.m_lRoom &&
        OverwatchToCaptiveRoom(npc, goal, task, *captive, point)) {
        return;
    }
    TACTICS_TRACE("CreateCaptureMove", "NPC %d going to %f,%f,%f \n", npc.m_iID, point.x, point.y,
                  point.z);
    ApproachCaptive(npc, task, *captive, point, training);
}

// Returns the remembered captive while it still qualifies, otherwise picks from the targets
// through NearestTarget. It only reads the task; storing the choice is left to CreateCaptureMove.
// Null means that nobody can be captured, which leads to NoCaptiveLeft.
NPCPlayer* TacticsAI::ChooseCaptive(NPCPlayer& npc, const NPCTask& task, const NPCTask& targets,
                                    bool training) {
    NPCMap& map = m_pAI->GetNPCMap();
    ControlAI& control = m_pAI->GetControlAI();
    if (!training && capture::Captive::Get(task) != 0) {
        NPCPlayer* captive = map.FindByTargetID(capture::Captive::Get(task));
        // Health equal to the limit already disqualifies: 33 keeps the captive, 32 drops it. An id
        // that no longer resolves gives null as well, and in both cases the search below runs.
        if (captive != nullptr &&
            (captive->HasState(NPC_CAPTURED_STATE | NPC_DEAD_STATE) ||
             captive->m_ucHealth <= kCaptiveHealth || control.IsMoraleBroken(*captive))) {
            captive = nullptr;
        }
        if (captive != nullptr) {
            TACTICS_TRACE("CreateCaptureMove",
                          "NPC %d previously decided to capture %d of "
                          "team %d CapturedState=%d \n",
                          npc.m_iID, captive->m_iID, captive->m_ucTeamID,
                          captive->HasState(NPC_CAPTURED_STATE) ? 1 : 0);
            return captive;
        }
    }
    TACTICS_TRACE("CreateCaptureMove", "NPC %d looking for targets to capture \n", npc.m_iID);
    std::vector<NPCPlayer*> candidates;
    for (int i = 0; i < targets.m_iUsed; ++i) {
        // Looked up by id on each step, so a target that has left the map comes back null and is
        // skipped.
        NPCPlayer* target = map.FindByTargetID(target_list::Target(targets, i));
        if (target != nullptr && !target->HasState(NPC_CAPTURED_STATE | NPC_DEAD_STATE)) {
            candidates.push_back(target);
        }
    }
    // A target at the NPC's own vertex is given length 1, because NearestTarget reads 0 as
    // unreachable and would pass over the one standing closest.
    return NearestTarget(npc, candidates, [&](NPCPlayer& target) {
        return control.IsAtVertex(npc, target.m_vxLoc)
                   ? 1
                   : control.GetTruePathLength(target, target.m_vxLoc, npc.m_vxLoc, npc.m_lRoom,
                                               false);
    });
}

// Ends the capture when no target qualifies. With a linked goal the NPC is reassigned, after a
// training NPC has told its partner; without one it switches to the shoot-cover task and is pinged
// again after kRecheckMs.
void TacticsAI::NoCaptiveLeft(NPCPlayer& npc, const NPCGoal& goal, const NPCTask& task,
                              bool training) {
    NPCMap& map = m_pAI->GetNPCMap();
    TACTICS_TRACE("CreateCaptureMove", "NPC %d no targets left to capture \n", npc.m_iID);
    PingTaskMates(npc);
    if (goal.m_iLinkedGoal != 0) {
        const NPCPlayer* partner =
            training ? map.FindByTargetID(capture::TrainingPartner::Get(task)) : nullptr;
        if (partner != nullptr) {
            // The vector is no position here: x carries the training completion value and z the
            // task's order, and the receiver of the training call has to read them that way.
            const Vertex3 point(static_cast<float>(capture::TrainingCompletion::Get(task)), 0.0f,
                                static_cast<float>(task.m_iOrder));
            if (Command().QueueCall(partner->m_iID, npc.m_iID, point, NPC_CALL_TRAINING2)) {
                TACTICS_TRACE("CreateCaptureMove",
                              "training notify called=%d "
                              "caller=%d type=%d \n",
                              partner->m_iID, npc.m_iID, NPC_CALL_TRAINING2);
            }
        }
        // Reached with or without a partner, so a missing partner costs only the call, not the
        // reassignment.
        Command().ReAssignGoal(npc);
        return;
    }
    {
        std::lock_guard lock(map);
        npc.m_iTask = NPC_TASK_SHOOTCOVER;
    }
    m_pAI->GetControlAI().SetNPCPingCallBack(npc.m_iID, kRecheckMs);
}

// Picks the next room on the way to a captive in another room and starts an overwatch move there.
// On return point holds the spot to head for, even when the result is false. The order matters:
// the room is settled first, then the point inside it, then the move.
bool TacticsAI::OverwatchToCaptiveRoom(NPCPlayer& npc, NPCGoal& goal, NPCTask& task,
                                       const NPCPlayer& captive, Vertex3& point) {
    ControlAI& control = m_pAI->GetControlAI();
    int32_t room = captive.m_lRoom;
    if (!control.GetTeamNextRoom(npc, task, room)) {
        FindNearestSearchRoom(npc, room);
        // A search that ends in the NPC's own room would lead nowhere, so the captive's room is
        // used directly. Either way the result is recorded through SetTeamNextRoom.
        if (room == npc.m_lRoom) {
            room = captive.m_lRoom;
        }
        control.SetTeamNextRoom(npc, room);
    }
    // The captive's position means nothing in an intermediate room, so it is cleared before
    // SetNextRoomVertex is asked for a point there.
    if (room != captive.m_lRoom) {
        point = kNoPosition;
    }
    SetNextRoomVertex(npc, room, point);
    if (IsNoCoord(point.x) || npc.m_ucControl != 1) {
        return false;
    }
    {
        // Destination and next room are written together under the map lock, and before
        // CreateOverwatchMove, so that the move starts from the new values.
        std::lock_guard lock(m_pAI->GetNPCMap());
        npc.m_vxDest = point;
        npc.m_lNextRoom = room;
    }
    TACTICS_TRACE("CreateCaptureMove",
                  "NPC %d attempting overwatch movement to "
                  "%f,%f,%f in room %ld \n",
                  npc.m_iID, point.x, point.y, point.z, static_cast<long>(room));
    CreateOverwatchMove(npc, goal, task);
    return true;
}

// Looks for a path to the point and then either captures or walks. It makes at most two attempts:
// when the first finds neither a path nor a move through a portal, the point is shifted to an
// adjacent node and tried once more; after the second the NPC is pinged and left for a later step.
void TacticsAI::ApproachCaptive(NPCPlayer& npc, NPCTask& task, NPCPlayer& captive, Vertex3 point,
                                bool training) {
    ZelAI& ai = *m_pAI;
    // Prefers a node that suits the NPC's width and height, then takes the nearest one. Both are
    // looked up in the NPC's room, so the search starts and ends there.
    const auto nodeAt = [&](const Vertex3& at) {
        NavNode* node = ai.GetNodeNear(at, npc.m_lRoom, npc.m_rWidth, npc.m_rHeight);
        return node != nullptr ? node : ai.GetNearestNode(at, npc.m_lRoom);
    };
    for (bool first = true;; first = false) {
        NavNode* goalNode = nodeAt(point);
        NavNode* startNode = nodeAt(npc.m_vxLoc);
        int32_t steps = 0;
        int32_t cost = 0;
        std::unique_ptr<Vertex3[]> path;
        if (goalNode != nullptr && startNode != nullptr) {
            path = ai.GetAstar(ZelAI::kAISlot).FindPath(&npc, startNode, goalNode, steps, cost);
        }
        if (path) {
            TACTICS_TRACE("CreateCaptureMove", "NPC %d found path of %d steps to target %d \n",
                          npc.m_iID, steps, captive.m_iID);
            // All four conditions must hold: same room, not yet captured, fewer than two steps and
            // a path cost within the NPC's observation value. A one-step path that costs more than
            // that, or a path of two steps, is walked instead.
            if (captive.m_lRoom == npc.m_lRoom && !captive.HasState(NPC_CAPTURED_STATE) &&
                steps < kCaptureSteps && cost <= npc.m_ucObservation) {
                path.reset();
                TakeCaptive(npc, task, captive, training);
                return;
            }
            StartCaptureLeg(npc, std::move(path), steps, goalNode->GetPosition());
            return;
        }
        TACTICS_TRACE("CreateCaptureMove", "NPC %d NULL path found \n", npc.m_iID);
        TACTICS_TRACE("CreateCaptureMove", "from %f,%f,%f to %f,%f,%f \n\n", npc.m_vxLoc.x,
                      npc.m_vxLoc.y, npc.m_vxLoc.z, point.x, point.y, point.z);
        // From here point no longer holds the captive's place. If the portal move gives no path,
        // the retry works from the replaced point.
        if (const int32_t room = ai.GetAdjacentPortalRoom(npc, point); room != 0) {
            point = kNoPosition;
            SetNextRoomVertex(npc, room, point);
            SetSpeed(npc, NPC_SPEED_MOVE);
            MoveToDest(npc, point, kKneel);
            if (npc.m_pvxPath3D) {
                return;
            }
        }
        if (!first) {
            ai.GetControlAI().PingNPC(npc);
            return;
        }
        GetAdjacentNode(npc, point, point, false);
    }
}

// Carries out the capture from the captor's side. The captive's own state is not changed here; it
// is told through the queued call. The captor is then halted and pinged again after a pause.
void TacticsAI::TakeCaptive(NPCPlayer& npc, NPCTask& task, NPCPlayer& captive, bool training) {
    TACTICS_TRACE("CreateCaptureMove",
                  "NPC=%d Team=%d capturing %d of team %d "
                  "in room %d \n",
                  npc.m_iID, npc.m_ucTeamID, captive.m_iID, captive.m_ucTeamID, npc.m_lRoom);
    Command().SaySomething(&npc, &captive, kCaptureResponse, 1);
    Command().QueueCall(captive.m_iID, npc.m_iID, Vertex3(0.0f, 0.0f, 0.0f), NPC_CALL_CAPTURED);
    {
        std::lock_guard lock(m_pAI->GetNPCMap());
        if (!training) {
            // Forgetting the captive lets the next step choose a new one instead of checking this
            // one again.
            capture::Captive::Set(task, 0);
        }
        // Both paths are dropped and the next room is set to the current one, so no earlier
        // movement stays pending while the NPC stands.
        npc.ClearPath();
        npc.ClearRoomPath();
        npc.m_lNextRoom = npc.m_lRoom;
        npc.m_spSpeed = NPC_SPEED_STOPPED;
    }
    const int pause = kCapturePauseMs + m_pAI->Random(kCapturePauseMs, npc);
    m_pAI->GetControlAI().SetNPCPingCallBack(npc.m_iID, static_cast<uint32_t>(pause));
}

// Takes ownership of the path and starts its first leg. The caller must not use the path
// afterwards.
void TacticsAI::StartCaptureLeg(NPCPlayer& npc, std::unique_ptr<Vertex3[]> path, int32_t steps,
                                const Vertex3& end) {
    // Declared outside the locked block because the move order needs it after the lock is
    // released.
    Vertex3 leg;
    {
        std::lock_guard lock(m_pAI->GetNPCMap());
        npc.SetPath(std::move(path), steps);
        npc.m_vxLastLoc = kNoPosition;
        npc.m_vxDest = end;
        npc.m_lNextRoom = npc.m_lRoom;
        npc.m_spSpeed = NPC_SPEED_MOVE;
        const Vertex3* next = npc.GetNextPathVertex();
        // When the path offers no next vertex, the leg goes straight to the destination.
        leg = next != nullptr ? *next : npc.m_vxDest;
        npc.m_vxNextNode = leg;
        npc.m_vxOldLoc = npc.m_vxLoc;
        // The heading is the plain difference and is not normalised: from (0,0,0) to (3,0,4) it is
        // (3,0,4), with length 5.
        npc.m_vxHeading = leg - npc.m_vxLoc;
    }
    SetStance(npc, kStand);
    CreateMoveOrder(npc, leg, kApproachSpeedCode);
}

// Chooses whom to pursue from the same targets task that capture uses, but with its own filter:
// only delayed targets are left out. Null means no targets task or nobody reachable.
NPCPlayer* TacticsAI::GetPursueTarget(NPCPlayer& npc) {
    ZelAI& ai = *m_pAI;
    NPCMap& map = ai.GetNPCMap();
    const NPCTask* targets = npc.m_taskList.Find(npc.m_iGoal, NPC_TASK_TARGETS);
    if (targets == nullptr) {
        return nullptr;
    }
    std::vector<NPCPlayer*> candidates;
    // The walk ends at the first empty slot, unlike ChooseCaptive, which goes by the used count:
    // ids 7, 0, 9 yield only 7.
    for (int i = 0; i < target_list::kWalkedSlots && target_list::Target(*targets, i) != 0; ++i) {
        NPCPlayer* target = map.FindByTargetID(target_list::Target(*targets, i));
        if (target != nullptr && !target->HasState(NPC_DELAYED_STATE)) {
            candidates.push_back(target);
        }
    }
    ControlAI& control = ai.GetControlAI();
    return NearestTarget(npc, candidates, [&](NPCPlayer& target) {
        return control.GetTruePathLength(target, target.m_vxLoc, npc.m_vxLoc, npc.m_lRoom, false);
    });
}
