// The calls NPCs make to each other and their reactions, goal changes ordered by the player,
// the move on to a follow-on goal, the trace reports and the choice of the outside room.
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
#include "ai/frame/NameTable.h"
#include "ai/frame/TaskArgs.h"
#include "ai/frame/TaskList.h"
#include "ai/frame/ZelAI.h"
#include "core/CAICommands.h"
#include "core/NavNode.h"

namespace {

// Carries out the calls NPCs send one another and moves NPCs from goal to goal. Handlers find the
// NPCs by id, change goal, task and state under the map lock, and then rebuild the task list with
// InitNPCTasks before asking for orders, since orders are looked up in that list. ReAssignGoal and
// ProcessGoalTaskChange instead leave the rebuilding to a queued call. Capture and rescue first
// need a witness, whom FindWitness picks and who becomes the caller of a new call. The states
// below are those DoReAssignGoal clears when an NPC changes goal.
constexpr uint32_t kDetourStates =
    NPC_OVERWATCH_STATE | NPC_OVERWATCH_MOVER | NPC_BOUNDING_STATE | NPC_DODGED_STATE;

}  // namespace

// The call's NPC is the one asked to help and its caller is the one in need. The helper's task is
// switched and the caller's id stored in it as the patient.
void CommandAI::DoCallForSupport(const CAICallCmd& call) {
    ZelAI& ai = *m_pAI;
    NPCMap& map = ai.GetNPCMap();
    NPCPlayer* supporter = map.Find(call.GetNPCID(), true);
    if (supporter == nullptr || ai.GetControlAI().IsMoraleBroken(*supporter)) {
        return;
    }
    NPCPlayer* caller = map.Find(call.GetCallerID(), true);
    if (caller == nullptr) {
        return;
    }
    const int type = call.GetCallType();
    COMMAND_TRACE("DoCallForSupport", "NPC %d  called %d  for support %d ", caller->m_iID,
                  supporter->m_iID, type);
    const int cls = supporter->m_ucClassID;
    // Rally calls are answered by classes 1 and 11 only, the other support calls by 2 and 12 only.
    // A class 2 NPC thus ignores a rally but accepts a repair.
    if (type == NPC_CALL_RALLY ? (cls != 1 && cls != 11) : (cls != 2 && cls != 12)) {
        return;
    }
    static constexpr int kTaskOf[] = {0, NPC_TASK_RALLY, NPC_TASK_REPAIR, NPC_TASK_RECHARGE,
                                      NPC_TASK_RELOAD};
    // The call type is the index, so it must lie between 0 and 4. ProcessCallCmd passes on just
    // the four support types; a new one needs an entry here too.
    const int taskId = kTaskOf[type];
    COMMAND_TRACE("DoCallForSupport", "pSupportNPC %d  iTaskID %d  m_iTask %d ", supporter->m_iID,
                  taskId, supporter->m_iTask);
    {
        std::lock_guard lock(map);
        NPCTask* task =
            supporter->m_taskList.Find(supporter->m_iGoal, static_cast<uint32_t>(taskId));
        if (task == nullptr) {
            return;
        }
        if (supporter->m_iTask == taskId) {
            // A helper already on this task with a patient keeps that patient, and the new call is
            // dropped rather than queued: while it serves 14, a call from 20 changes nothing.
            if (task_args::support::Patient::Get(*task) != 0) {
                COMMAND_TRACE("DoCallForSupport", "NPC %d assigned task %d  data %d ",
                              supporter->m_iID, taskId, task_args::support::Patient::Get(*task));
                return;
            }
            task_args::support::Patient::Set(*task, caller->m_iID);
        } else {
            COMMAND_TRACE("DoCallForSupport", "NPC %d  task %d  data %d ", supporter->m_iID, taskId,
                          task_args::support::Patient::Get(*task));
            supporter->m_iTask = taskId;
            // Coming from another task, the helper takes the new caller even if the task still
            // holds an earlier patient.
            task_args::support::Patient::Set(*task, caller->m_iID);
        }
    }
    // Pinged only after the lock is released and the patient stored, so the helper's next step
    // already sees the new task.
    ai.GetControlAI().PingNPC(*supporter);
}

// Plans a path within the NPC's own room to the point given in the call, and starts the NPC along
// it. The caller is needed only for the ping when no path is found.
void CommandAI::DoCallMeeting(const CAICallCmd& call) {
    ZelAI& ai = *m_pAI;
    NPCMap& map = ai.GetNPCMap();
    NPCPlayer* npc = map.Find(call.GetNPCID(), true);
    if (npc == nullptr || npc->m_ucControl == 0) {
        return;
    }
    NPCPlayer* caller = map.Find(call.GetCallerID(), true);
    if (caller == nullptr || npc->HasState(NPC_WAITING_STATE)) {
        return;
    }
    {
        std::lock_guard lock(map);
        // A second meeting call meets this state in the test above and returns, so the trip is not
        // planned twice.
        npc->m_dwState |= NPC_WAITING_STATE;
    }
    if (!npc->IsFit()) {
        return;
    }
    // Keep both temporary node objects in the method's outer scope: start and end may refer to
    // nodes they hold, and end is still read after the search.
    TempNavNode endNode(ai, npc->m_lRoom);
    NavNode* end = endNode.Find(call.GetVertex(), npc->m_rWidth, npc->m_rHeight);
    if (end == nullptr) {
        end = ai.GetNearestNode(call.GetVertex(), npc->m_lRoom);
    }
    TempNavNode startNode(ai, npc->m_lRoom);
    NavNode* start = startNode.Find(npc->m_vxLoc, npc->m_rWidth, npc->m_rHeight);
    if (start == nullptr) {
        start = ai.GetNearestNode(npc->m_vxLoc, npc->m_lRoom);
    }
    int32_t steps = 0;
    int32_t cost = 0;
    std::unique_ptr<Vertex3[]> path;
    if (start != nullptr && end != nullptr) {
        path = ai.GetAstar(ZelAI::kAISlot).FindPath(npc, start, end, steps, cost);
    }
    if (!path) {
        // It is the caller that is pinged after a random delay, not the NPC that found no path.
        ai.GetControlAI().SetNPCPingCallBack(caller->m_iID,
                                             static_cast<uint32_t>(ai.Random(1000, *caller)));
        return;
    }
    Vertex3 next;
    {
        std::lock_guard lock(map);
        // The path must be in place before GetNextPathVertex below, which reads the first step
        // from it.
        npc->SetPath(std::move(path), steps);
        npc->m_vxLastLoc = kNoPosition;
        // Saved before the next line overwrites it, or the destination held before the meeting
        // would be lost.
        npc->m_vxSavedDest = npc->m_vxDest;
        npc->m_vxDest = end->GetPosition();
        npc->m_lNextRoom = npc->m_lRoom;
        npc->m_spSpeed = NPC_SPEED_MOVE;
        const Vertex3* vertex = npc->GetNextPathVertex();
        // A path without a next vertex falls back to the end node, so the move command has a
        // target in either case.
        next = vertex != nullptr ? *vertex : end->GetPosition();
        COMMAND_TRACE("DoCallMeeting", "NPC %d going to meeting at %d,%d,%d ", npc->m_iID,
                      static_cast<int>(next.x), static_cast<int>(next.y), static_cast<int>(next.z));
        npc->m_vxNextNode = next;
        npc->m_vxOldLoc = npc->m_vxLoc;
        npc->m_vxHeading = next - npc->m_vxLoc;
        npc->m_iPathCost = 0;
    }
    if (npc->m_iStance != NPC_STANCE_STAND) {
        ai.GetControlAI().DoNPCstance(*npc, NPC_STANCE_STAND);
    }
    ai.GetControlAI().SendMoveCommand(*npc, next);
}

// The NPC to move on is the call's caller, because ReAssignGoal puts the linked goal's id in the
// other slot. That id is not used here: the link is read again from the NPC's present goal.
void CommandAI::DoReAssignGoal(const CAICallCmd& call) {
    ZelAI& ai = *m_pAI;
    NPCMap& map = ai.GetNPCMap();
    NPCPlayer* npc = map.Find(call.GetCallerID(), true);
    if (npc == nullptr) {
        COMMAND_TRACE("DoReAssignGoal", "NPC %d not found ", call.GetCallerID());
        return;
    }
    const NPCGoal* old = ai.GetGoals().Find(npc->m_iGoal);
    if (old == nullptr) {
        COMMAND_TRACE("DoReAssignGoal", "old goal %d not found ", npc->m_iGoal);
        return;
    }
    if (old->m_iLinkedGoal == 0) {
        COMMAND_TRACE("DoReAssignGoal", "old goal %d has no follow-on goal ", old->m_iID);
        return;
    }
    {
        std::lock_guard lock(map);
        npc->m_iGoal = old->m_iLinkedGoal;
        // With 0, InitNPCTasks fills in the new goal's default task. Left as it was, the old
        // goal's task would be kept and might not exist under the new goal.
        npc->m_iTask = 0;
        npc->m_iPathCost = 0;
        npc->m_dwState &= ~kDetourStates;
        npc->ClearPath();
        npc->ClearRoomPath();
        // Its own position becomes the destination, so nothing still points toward the old goal's
        // place.
        npc->m_vxDest = npc->m_vxLoc;
        npc->m_lNextRoom = npc->m_lRoom;
    }
    NPCGoal* goal = ai.GetGoals().Find(npc->m_iGoal);
    if (goal == nullptr) {
        COMMAND_TRACE("DoReAssignGoal", "new goal %d not found ", npc->m_iGoal);
        return;
    }
    if (goal->m_ucType == NPC_GOAL_TRAINING) {
        std::lock_guard lock(map);
        // With a default of 0, InitNPCTasks leaves the NPC without a task, and UpdateTasks and
        // AssignTasks run in place of InitOrders. The goal is the shared one, so this holds for
        // its other NPCs as well.
        goal->m_iDefaultTask = 0;
    }
    COMMAND_TRACE("DoReAssignGoal", "NPC %d SWITCHED to goal %d %s ", npc->m_iID, goal->m_iID,
                  NameOr(ai.GoalNames().GetName(goal->m_ucType)));
    InitNPCTasks(*npc, false);
    if (goal->m_ucType == NPC_GOAL_TRAINING) {
        UpdateTasks(*npc, nullptr);
        AssignTasks(*npc);
    } else {
        InitOrders(*npc);
    }
}

// The list is rebuilt before the orders are made. A task already set on the NPC is kept, as
// InitNPCTasks replaces only 0.
void CommandAI::DoRestartMessage(const CAICallCmd& call) {
    if (NPCPlayer* npc = m_pAI->GetNPCMap().Find(call.GetNPCID(), true)) {
        InitNPCTasks(*npc, false);
        InitOrders(*npc);
    }
}

// Switches the NPC to the alarm goal and sends it toward the caller. Without a caller, or without
// a path to one, the goal's own task orders are used.
void CommandAI::DoAlarmMessage(const CAICallCmd& call) {
    ZelAI& ai = *m_pAI;
    NPCMap& map = ai.GetNPCMap();
    NPCPlayer* npc = map.Find(call.GetNPCID(), true);
    if (npc == nullptr) {
        return;
    }
    // The goal id is carried in the x coordinate, so 42.0 means goal 42.
    const auto goal = static_cast<int32_t>(call.GetVertex().x);
    COMMAND_TRACE("DoAlarmMessage", "received for NPC %d to switch to goal %d ", npc->m_iID, goal);
    {
        std::lock_guard lock(map);
        // Only the first goal is remembered. An NPC on goal 5 sent to 9 and then to 12 still has 5
        // stored, the goal ProcessGoalTaskChange returns to when its command names none.
        if (npc->m_iOldGoal == 0) {
            npc->m_iOldGoal = npc->m_iGoal;
        }
        npc->m_iGoal = goal;
        npc->m_iTask = NPC_TASK_MOVECOVER;
    }
    NPCPlayer* caller = map.Find(call.GetCallerID(), true);
    if (caller == nullptr) {
        InitNPCTasks(*npc, false);
        InitOrders(*npc);
        return;
    }
    Vertex3 destination = caller->m_vxLoc;
    // In the same room the target is the node nearest the caller, or the caller's exact position
    // when there is none. For another room SetNextRoomVertex is called with the destination.
    if (caller->m_lRoom == npc->m_lRoom) {
        if (NavNode* node = ai.GetNearestNode(destination, npc->m_lRoom)) {
            destination = node->GetPosition();
        }
    } else {
        m_tactics->SetNextRoomVertex(*npc, caller->m_lRoom, destination);
    }
    // Must come before MoveToDest: it clears the NPC's path, and would throw away the one just
    // made.
    InitNPCTasks(*npc, false);
    {
        std::lock_guard lock(map);
        npc->m_spSpeed = NPC_SPEED_MOVE;
    }
    m_tactics->MoveToDest(*npc, destination, 1);
    if (!npc->m_pvxPath3D) {
        InitOrders(*npc);
    }
}

// The call's NPC is the captive and its caller the captor. An NPC already captured is left alone,
// so a second captor cannot take it over.
void CommandAI::DoCapturedMessage(const CAICallCmd& call) {
    ZelAI& ai = *m_pAI;
    NPCMap& map = ai.GetNPCMap();
    COMMAND_TRACE("DoCapturedMessage", "received for NPC %d to capture %d ", call.GetCallerID(),
                  call.GetNPCID());
    NPCPlayer* captive = map.Find(call.GetNPCID(), true);
    NPCPlayer* captor = map.Find(call.GetCallerID(), true);
    if (captive == nullptr || captor == nullptr || captive->HasState(NPC_CAPTURED_STATE)) {
        return;
    }
    // The goal is asked for on behalf of the captor. A result of 0 means there is none, and the
    // captive then stays wholly unchanged.
    const int32_t goal = m_goalMgr.GetEscapeGoal(*captor);
    if (goal == 0) {
        return;
    }
    {
        std::lock_guard lock(map);
        if (captive->m_iOldGoal == 0) {
            captive->m_iOldGoal = captive->m_iGoal;
        }
        captive->m_iGoal = goal;
        captive->m_iTask = NPC_TASK_FLOCKING;
        captive->m_dwState |= NPC_CAPTURED_STATE;
        captive->m_dwState &= ~static_cast<uint32_t>(NPC_WAITING_STATE);
    }
    COMMAND_TRACE("DoCapturedMessage", "NPC %d captured and assigned to new goal %d ",
                  captive->m_iID, goal);
    // Fills the list searched just below. The flocking task set above is not 0, so it is not
    // replaced by the goal's default.
    InitNPCTasks(*captive, false);
    NPCTask* flocking = nullptr;
    {
        std::lock_guard lock(map);
        flocking = captive->m_taskList.Find(goal, NPC_TASK_FLOCKING);
        if (flocking != nullptr) {
            // Written into the captive's private copy, so captives sharing one goal can each have
            // a different guard.
            task_args::flocking::Guard::Set(*flocking, captor->m_iID);
        }
    }
    if (flocking != nullptr) {
        InitOrders(*captive);
    }
}

// Frees an NPC only while its task is to wait for an escort; otherwise its state is left as it is.
// The caller's id serves the trace alone.
void CommandAI::DoRescuedMessage(const CAICallCmd& call) {
    ZelAI& ai = *m_pAI;
    NPCMap& map = ai.GetNPCMap();
    COMMAND_TRACE("DoRescuedMessage", "received for NPC %d to rescue %d ", call.GetCallerID(),
                  call.GetNPCID());
    NPCPlayer* npc = map.Find(call.GetNPCID(), true);
    if (npc == nullptr) {
        return;
    }
    if (npc->m_iTask != NPC_TASK_WAITESCORT) {
        if (ai.GetControlAI().IsWaitingOnEscort(*npc)) {
            SaySomething(npc, nullptr, 122, 1);
        }
        COMMAND_TRACE("DoRescuedMessage", "received for NPC %d not NPC_TASK_WAITESCORT ",
                      npc->m_iID);
        return;
    }
    {
        std::lock_guard lock(map);
        // Both states go together, before the ping, so the NPC is neither waiting nor captured
        // when it next acts.
        npc->m_dwState &= ~static_cast<uint32_t>(NPC_WAITING_STATE | NPC_CAPTURED_STATE);
    }
    ai.GetControlAI().PingNPC(*npc);
}

// Produces speech only and changes neither NPC, yet both must exist for anything to be said.
void CommandAI::DoDistressMessage(const CAICallCmd& call) {
    NPCMap& map = m_pAI->GetNPCMap();
    NPCPlayer* called = map.Find(call.GetNPCID(), true);
    NPCPlayer* caller = map.Find(call.GetCallerID(), true);
    if (called == nullptr || caller == nullptr) {
        return;
    }
    COMMAND_TRACE("DoDistressMessage", "NPC %d put out distress call to %d ", caller->m_iID,
                  called->m_iID);
    SaySomething(caller, nullptr, caller->m_strNickName + " says", 0);
    SayWavSpeech(123);
}

namespace {

// A rooms goal's next room for the NPC, set as the current one: the first room of the list not
// clear of enemies (attack, defend), or the room after the current one (enter); true when that
// keeps the NPC on the goal.
bool AdvanceObjectiveRoom(ControlAI& control, NPCPlayer& npc, NPCTask& place, int goalType) {
    using namespace task_args::objectives;
    // The room list to its first 0, at most one past its end.
    int last = 0;
    // For rooms 4, 7, 9 followed by 0 this stops with last at 2, the index of room 9.
    while (last < kRoomCount && Room(place, last + 1) != 0) {
        ++last;
    }
    // Kept because the loops below overwrite the current room while they test, and the old value
    // is still needed to find the place in the list.
    const int32_t current = CurrentRoom(place);
    switch (goalType) {
        case NPC_GOAL_ATTACKROOMS:
            for (int i = 0; i <= last; ++i) {
                const int32_t room = Room(place, i);
                // IsObjectiveClear is given the NPC and no room, so the room to test has to be
                // made the current one first.
                SetCurrentRoom(place, room);
                if (!control.IsObjectiveClear(npc)) {
                    return true;
                }
                // Rooms are tested from the start, so enemies back in an earlier room draw the NPC
                // there again. With rooms 4, 7, 9, current 7 and both 4 and 7 clear, it goes on to
                // 9 untested. Only when the last room is clear too does the search fail and the
                // goal end.
                if (room == current && i < last) {
                    SetCurrentRoom(place, Room(place, i + 1));
                    return true;
                }
            }
            break;
        case NPC_GOAL_ENTERROOMS:
            // No test for enemies here. The loop stops short of the last room: from 7 in 4, 7, 9
            // the next is 9, while at 9 the result is false and the NPC may leave the goal.
            for (int i = 0; i < last; ++i) {
                if (Room(place, i) == CurrentRoom(place)) {
                    SetCurrentRoom(place, Room(place, i + 1));
                    return true;
                }
            }
            break;
        case NPC_GOAL_DEFENDROOMS:
            for (int i = 0; i <= last; ++i) {
                SetCurrentRoom(place, Room(place, i));
                if (!control.IsObjectiveClear(npc)) {
                    return true;
                }
            }
            // With each room clear the NPC goes round: after 7 comes 9, after 9 comes 4 again. The
            // saved room is compared, since the loop above left the last room as the current one.
            // Defence thus ends only if the saved room is not in the list.
            for (int i = 0; i <= last; ++i) {
                if (Room(place, i) == current) {
                    SetCurrentRoom(place, Room(place, i < last ? i + 1 : 0));
                    return true;
                }
            }
            break;
        default:
            break;
    }
    return false;
}

}  // namespace

// Moves the NPC to its goal's next room, or, when no room keeps it there, queues the call that
// DoReAssignGoal takes to the linked goal. A goal with no link returns before its rooms are looked
// at.
void CommandAI::ReAssignGoal(NPCPlayer& npc) {
    ZelAI& ai = *m_pAI;
    NPCMap& map = ai.GetNPCMap();
    const NPCGoal* goal = ai.GetGoals().Find(npc.m_iGoal);
    if (goal == nullptr || goal->m_iLinkedGoal == 0) {
        return;
    }
    {
        std::lock_guard lock(map);
        NPCTask* place = npc.m_taskList.Find(npc.m_iGoal, NPC_TASK_OBJECTIVES);
        if (place != nullptr && task_args::objectives::Room(*place, 0) != 0 &&
            AdvanceObjectiveRoom(ai.GetControlAI(), npc, *place, goal->m_ucType)) {
            return;
        }
    }
    auto call = std::make_unique<CAICallCmd>(0, goal->m_iLinkedGoal, npc.m_iID,
                                             Vertex3(0.0f, 0.0f, 0.0f), NPC_CALL_REASSIGN);
    // An NPC may finish its goal several times before the queue is handled. A second equal call
    // could carry it past the linked goal to the one after.
    if (ai.GetMsgQueue().IsQueued(*call)) {
        COMMAND_TRACE("ReAssignGoal", "NPC %d already has a call waiting ", npc.m_iID);
        return;
    }
    // This lookup serves the trace only; the call is queued whatever it finds.
    if (const NPCGoal* next = ai.GetGoals().Find(goal->m_iLinkedGoal)) {
        COMMAND_TRACE("ReAssignGoal", "NPC %d switching from %d to goal %d %s ", npc.m_iID,
                      goal->m_iID, next->m_iID, NameOr(ai.GoalNames().GetName(next->m_ucType)));
    }
    ai.GetMsgQueue().Push(std::move(call));
}

// Puts the NPC on the goal the command names, or back on its stored old goal when the command
// names 0. Nothing changes unless both the present and the wanted goal exist.
void CommandAI::ProcessGoalTaskChange(const CAIGoalTaskCmd& command) {
    ZelAI& ai = *m_pAI;
    NPCMap& map = ai.GetNPCMap();
    NPCPlayer* npc = map.Find(command.GetNPCID(), true);
    if (npc == nullptr || ai.GetControlAI().IsMoraleBroken(*npc)) {
        return;
    }
    // Held to the end, so that the removal of the old goal and the switch to the new one happen as
    // one step for others taking this lock.
    std::lock_guard lock(map);
    const NPCGoal* current = ai.GetGoals().Find(npc->m_iGoal);
    if (current == nullptr) {
        return;
    }
    const int32_t wanted = command.GetGoal() != 0 ? command.GetGoal() : npc->m_iOldGoal;
    const NPCGoal* next = ai.GetGoals().Find(wanted);
    if (next == nullptr) {
        return;
    }
    // The old goal is discarded only once the new one is known to exist, so that the NPC
    // never stays on a deleted goal.
    if (current->m_ucSide == 0 && next != current && !map.IsGoalShared(current->m_iID)) {
        // The loop walks the NPC's private copies while removing the originals from the common
        // list, so the list being walked is not altered. The tasks go before the goal, and current
        // must not be used once the goal is removed.
        for (const auto& [key, task] : npc->m_taskList) {
            ai.GetTasks().Remove(task->m_iOwner, task->m_uType);
        }
        ai.GetGoals().Remove(current->m_iID);
    }
    // The stored goal is used up only by a return to it. A command naming a goal leaves it in
    // place for a later return.
    if (command.GetGoal() == 0) {
        npc->m_iOldGoal = 0;
    }
    npc->m_iGoal = next->m_iID;
    npc->m_iTask = next->m_iDefaultTask;
    npc->ClearPath();
    npc->m_dwState &= ~static_cast<uint32_t>(NPC_OVERWATCH_STATE | NPC_OVERWATCH_MOVER);
    npc->m_iPathCost = 0;
    // Until the restart call is handled, the NPC's list still holds copies from the former goal;
    // InitNPCTasks replaces them then.
    if (QueueCall(npc->m_iID, npc->m_iID, Vertex3(0.0f, 0.0f, 0.0f), NPC_CALL_RESTART)) {
        COMMAND_TRACE("ProcessGoalTaskChange", "NPC %d switching to HPC directed goal %d %s ",
                      npc->m_iID, next->m_iID, NameOr(ai.GoalNames().GetName(next->m_ucType)));
    }
}

// Support calls already name both parties and are carried out at once. Captured and rescued calls
// start with the NPC concerned alone, and the second party is looked for.
void CommandAI::ProcessCallCmd(const CAICallCmd& call) {
    switch (call.GetCallType()) {
        case NPC_CALL_RALLY:
        case NPC_CALL_REPAIR:
        case NPC_CALL_RECHARGE:
        case NPC_CALL_RELOAD:
            DoCallForSupport(call);
            break;
        case NPC_CALL_CAPTURED:
            if (NPCPlayer* npc = m_pAI->GetNPCMap().Find(call.GetNPCID(), true)) {
                ProcessCapturedCall(*npc);
            }
            break;
        case NPC_CALL_RESCUED:
            if (NPCPlayer* npc = m_pAI->GetNPCMap().Find(call.GetNPCID(), true)) {
                ProcessRescuedCall(*npc);
            }
            break;
        default:
            break;
    }
}

// Finds the nearest live, uncaptured NPC in the same room that can see this one, or null. A
// rescuer must be of the same team with m_ucControl at 0; a captor only has to be of another team.
NPCPlayer* CommandAI::FindWitness(const NPCPlayer& npc, bool rescuer) {
    ZelAI& ai = *m_pAI;
    NPCMap& map = ai.GetNPCMap();
    std::lock_guard lock(map);
    NPCPlayer* best = nullptr;
    int bestDistance = 32767;
    for (const auto& [id, other] : map) {
        if (!other->IsLive() || other->HasState(NPC_CAPTURED_STATE) || other.get() == &npc ||
            other->m_lRoom != npc.m_lRoom) {
            continue;
        }
        if (rescuer ? (other->m_ucControl != 0 || other->m_ucTeamID != npc.m_ucTeamID)
                    : other->m_ucTeamID == npc.m_ucTeamID) {
            continue;
        }
        const int distance = static_cast<int>((npc.m_vxLoc - other->m_vxLoc).Length());
        // Both limits are strict and the distance is cut to a whole number: with an observation of
        // 20, 19.9 counts as 19 and passes, 20.0 does not. On equal distances the first one found
        // stays. These tests precede the visibility check, so it runs only for candidates that
        // could win.
        if (distance >= other->m_ucObservation || distance >= bestDistance) {
            continue;
        }
        if (ai.CheckVisible(id, npc.m_iID, npc.m_vxLoc, npc.m_lRoom, 0)) {
            best = other.get();
            bestDistance = distance;
        }
    }
    return best;
}

// The rescuer found is entered as the caller of the new call, the role DoRescuedMessage expects.
// With no rescuer in view nothing is said or queued.
void CommandAI::ProcessRescuedCall(NPCPlayer& npc) {
    if (NPCPlayer* rescuer = FindWitness(npc, true)) {
        SayWavSpeech(121);
        QueueCall(npc.m_iID, rescuer->m_iID, Vertex3(0.0f, 0.0f, 0.0f), NPC_CALL_RESCUED);
    }
}

// Mirrors the rescue, but looks for a witness of another team. That NPC becomes the caller, whom
// DoCapturedMessage reads as the captor and whose escape goal it asks for.
void CommandAI::ProcessCapturedCall(NPCPlayer& npc) {
    if (NPCPlayer* captor = FindWitness(npc, false)) {
        SaySomething(&npc, nullptr, 120, 1);
        QueueCall(npc.m_iID, captor->m_iID, Vertex3(0.0f, 0.0f, 0.0f), NPC_CALL_CAPTURED);
    }
}
