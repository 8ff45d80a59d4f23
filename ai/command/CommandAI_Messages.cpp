// Creation and the count-down that ends the set-up, node deletion, visibility and alarms, calls,
// and the common tail of the handlers: re-scoring and assigning an NPC's task.
#include <memory>
#include <mutex>

#include "ai/command/CharacterVitals.h"
#include "ai/command/CommandAI.h"
#include "ai/command/CommandTrace.h"
#include "ai/frame/Astar.h"
#include "ai/frame/GoalList.h"
#include "ai/frame/NPCKinds.h"
#include "ai/frame/NPCMap.h"
#include "ai/frame/NPCPlayer.h"
#include "ai/frame/TaskArgs.h"
#include "ai/frame/TaskList.h"
#include "ai/frame/ZelAI.h"
#include "core/CAICommands.h"
#include "core/CAIGameMessages.h"
#include "core/GameObjInfo.h"

namespace {}  // namespace

namespace {

// The record of a destroyable object the game made: it takes no orders.
void AddObjectRecord(NPCMap& map, int32_t id, const GameObjInfo& info) {
    // The record is filled in completely before it enters the map, so no reader of the map meets
    // it half set.
    auto object = std::make_unique<NPCPlayer>();
    object->m_iID = id;
    object->m_lRoom = info.GetRoomID();
    object->m_lLastRoom = object->m_lRoom;
    object->m_vxLoc = info.GetPosition();
    object->m_ucControl = 1;
    object->m_ucClassID = kObjectClassID;
    object->m_iTargetID = info.GetTargetID();
    object->m_rWidth = info.GetWidth();
    object->m_rHeight = info.GetHeight();
    // Add is given the owning pointer itself and may take the record out of it, so the values for
    // the trace are copied beforehand.
    const Vertex3 at = object->m_vxLoc;
    const int32_t room = object->m_lRoom;
    map.Add(object);
    COMMAND_TRACE("CAICreateMsg", "NPCPlayer object created at %f,%f,%f in room %d \n\n",
                  static_cast<double>(at.x), static_cast<double>(at.y), static_cast<double>(at.z),
                  room);
}

// Called before the count goes down, so the traced m_iCountDown still includes this NPC.
void TraceCreated(const NPCPlayer& npc, int32_t oldId, int32_t countDown) {
    AI_OWNER_BLOCK_TRACE("CommandAI",
                         "CAICreateMsg received for NPC=%d/%d Squad=%d Team=%d control=%d "
                         "m_iCountDown=%d \n",
                         npc.m_iID, oldId, npc.m_ucSquadID, npc.m_ucTeamID, npc.m_ucControl,
                         countDown);
    AI_OWNER_TRACE("CommandAI", "CAICreateMsg at %f,%f,%f room %d \n",
                   static_cast<double>(npc.m_vxLoc.x), static_cast<double>(npc.m_vxLoc.y),
                   static_cast<double>(npc.m_vxLoc.z), npc.m_lRoom);
    AI_OWNER_TRACE("CommandAI", "CAICreateMsg m_iWeaponRange=%d \n", npc.m_iWeaponRange);
}

// The created character's vitals and traits as the game made it.
void TakeCreatedState(NPCMap& map, NPCPlayer& npc, const CharacterState& state) {
    // The vitals go through the same TakeVitals as in the damage handler, which takes them again
    // at each hit; the traits below are not among the fields that handler sets itself.
    std::lock_guard lock(map);
    TakeVitals(npc, state);
    npc.m_ucObservation = TruncU8(state.GetObservation());
    npc.m_iExperience = Trunc(state.GetExperience());
    npc.m_ucLeadership = TruncU8(state.GetLeadership());
    npc.m_ucRiskTaking = TruncU8(state.GetRiskTaking());
    npc.m_ucLevel = static_cast<uint8_t>(state.GetLevel());
    AI_OWNER_TRACE("CommandAI", "CAICreateMsg dependability=%f \n",
                   static_cast<double>(state.GetDependability()));
}

}  // namespace

// A confirmation takes one of three ways. An id not found in the map is recorded if it is a
// destroyable object and otherwise ignored. A delayed NPC gets its tasks and orders at once. Any
// other NPC counts towards the start of the scenario. The first two ways return before the
// count-down, so they cannot start the scenario.
void CommandAI::CAICreateMsgHandler(const CAICreateMsg& message) {
    ZelAI& ai = *m_pAI;
    NPCMap& map = ai.GetNPCMap();
    const int32_t id = message.GetNewID();
    const GameObjInfo* info = message.GetInfo();
    NPCPlayer* npc = map.Find(id, true);
    if (npc == nullptr) {
        AI_OWNER_BLOCK_TRACE("CommandAI", "CAICreateMsg received for ID=%d TargetID=%d \n", id,
                             info != nullptr ? info->GetTargetID() : 0);
        // The message's own info is needed just for objects; an NPC that is found is filled in
        // from a fresh snapshot further down.
        if (info == nullptr || info->GetType() != GameObjInfo::kDestroyableType) {
            return;
        }
        AddObjectRecord(map, id, *info);
        return;
    }
    if (map.FindSquadHPC(npc->m_ucTeamID, npc->m_ucSquadID) != nullptr) {
        SaySomething(npc, nullptr, npc->m_strNickName + " says", 0);
        SayWavSpeech(124);
    }
    // The snapshot may be null. The size and the vitals then stay as they were, but the NPC is
    // still counted, since a skipped count would keep the scenario from starting.
    std::unique_ptr<GameObjInfo> snapshot = ai.GetCharacterInfo(id);
    if (snapshot) {
        std::lock_guard lock(map);
        npc->m_rWidth = snapshot->GetWidth();
        npc->m_rHeight = snapshot->GetHeight();
        // The last, old and next places all begin at the present one, so the NPC starts without a
        // trace of earlier movement. m_vxLoc itself is kept and not taken from the snapshot.
        npc->m_vxLastLoc = npc->m_vxLoc;
        npc->m_vxOldLoc = npc->m_vxLoc;
        npc->m_vxNextNode = npc->m_vxLoc;
    }
    {
        std::lock_guard lock(map);
        // Done before InitSearchRooms, so that the NPC's own room is already marked when its
        // search is set up.
        npc->m_roomKnown.MarkSearched(npc->m_lRoom);
    }
    m_tactics->InitSearchRooms(*npc);
    // The sight test runs without the lock, which is taken just for the write. The bit is set here
    // but not cleared.
    if (ai.GetAstar(ZelAI::kAISlot).CanBeSeen(npc, npc->m_vxLoc)) {
        std::lock_guard lock(map);
        npc->m_dwState |= NPC_VISIBLE_STATE;
    }
    TraceCreated(*npc, message.GetOldID(), m_iCountDown);
    if (snapshot) {
        if (const CharacterState* state = snapshot->GetCharacterState()) {
            TakeCreatedState(map, *npc, *state);
        }
    }
    // Nothing below reads the snapshot, so it is freed before the order set-up or the scenario
    // start.
    snapshot.reset();
    if (npc->HasState(NPC_DELAYED_STATE)) {
        {
            std::lock_guard lock(map);
            // The lock has its own block so that it is released before the tasks and orders are
            // set up.
            npc->m_dwState &= ~static_cast<uint32_t>(NPC_DELAYED_STATE);
        }
        // The tasks must be there before InitOrders, which gives the orders for them.
        InitNPCTasks(*npc, true);
        InitOrders(*npc);
        return;
    }
    // With a count of 3, the confirmations bring it to 2, 1 and 0, and the third starts the
    // scenario. A further one would bring it to -1, which is not 0, so the scenario is not started
    // again.
    if (--m_iCountDown == 0) {
        StartScenario();
        SendSetupFaults();
    }
}

// Stops the AI thread until the game has answered, so no other message is handled by the loop in
// the meantime.
void CommandAI::DoDeleteNodes() {
    // One event for every hand-shake, reset before each use.
    m_deleteEvent->Reset();
    const uint32_t now = m_pAI->GetGameTime();
    // The reset has to come before this send. Left out, a signal from the last hand-shake would
    // end the wait at once; placed after it, it could wipe out the game's new signal and leave the
    // thread waiting.
    m_pAI->SendCmdToGame(std::make_unique<CAIDeleteNodesCmd>(now + 20, m_deleteEvent));
    COMMAND_TRACE("DoDeleteNodes", "begin wait at time %u \n", m_pAI->GetGameTime());
    // The stop flag also ends the wait, so that shutting down does not hang on a game that no
    // longer answers.
    m_deleteEvent->WaitUnlessStopped(m_pAI->StopFlag());
    COMMAND_TRACE("DoDeleteNodes", "end wait at time %u \n\n", m_pAI->GetGameTime());
}

// Re-scores the NPC that was seen; the observer is needed for the alarm. If either is not found,
// nothing changes.
void CommandAI::DoVisibleMessage(const CAIPlayerVisibleMsg& message) {
    NPCMap& map = m_pAI->GetNPCMap();
    NPCPlayer* seen = map.Find(message.GetSpottedID(), true);
    if (seen == nullptr) {
        return;
    }
    NPCPlayer* observer = map.Find(message.GetSpotterID(), true);
    if (observer == nullptr) {
        return;
    }
    if (message.IsVisible()) {
        // Control AI sets the bit before it forwards a sighting and forwards only a change, so a
        // forwarded "visible" is always a new sighting: it raises the alarm once.
        {
            std::lock_guard lock(map);
            seen->m_dwState |= NPC_VISIBLE_STATE;
        }
        // A seen NPC of team 0 raises no alarm, nor does one of the observer's own team.
        if (seen->m_ucTeamID != 0 && seen->m_ucTeamID != observer->m_ucTeamID) {
            const NPCGoal* goal = m_pAI->GetGoals().Find(observer->m_iGoal);
            if (goal != nullptr &&
                (goal->m_ucType == NPC_GOAL_DEFEND || goal->m_ucType == NPC_GOAL_DEFENDROOMS)) {
                CreateAlarmMessage(*observer, *goal);
            }
        }
    } else if (seen->HasState(NPC_VISIBLE_STATE)) {
        std::lock_guard lock(map);
        seen->m_dwState &= ~static_cast<uint32_t>(NPC_VISIBLE_STATE);
    }
    // UpdateTasks leaves out its own sight test for messages of type NPC_PLAYER_VISIBLE, so the
    // bit as set above is what the rule sets find.
    UpdateTasks(*seen, &message);
    AssignTasks(*seen);
}

// Calls the live squad mates that follow a different goal of the same type. If the NPC defends
// under goal 7, a mate on the DEFEND goal 9 is called, while one already on goal 7 or one on an
// ATTACK goal is left alone.
void CommandAI::CreateAlarmMessage(NPCPlayer& npc, const NPCGoal& goal) {
    NPCMap& map = m_pAI->GetNPCMap();
    GoalList& goals = m_pAI->GetGoals();
    std::lock_guard lock(map);
    for (const auto& [id, mate] : map) {
        if (!mate->IsLive() || mate->m_ucTeamID != npc.m_ucTeamID ||
            mate->m_ucSquadID != npc.m_ucSquadID || mate.get() == &npc ||
            mate->m_iGoal == npc.m_iGoal) {
            continue;
        }
        const NPCGoal* mateGoal = goals.Find(mate->m_iGoal);
        if (mateGoal == nullptr || mateGoal->m_ucType != goal.m_ucType) {
            continue;
        }
        // The goal's id travels as a float in x. A float holds whole numbers exactly up to
        // 16,777,216, so ids within that range arrive unchanged.
        const Vertex3 point(static_cast<float>(goal.m_iID), 0.0f, 0.0f);
        // QueueCall drops a call when a like one already waits, so repeated hits or sightings do
        // not pile up alarms.
        if (QueueCall(mate->m_iID, npc.m_iID, point, NPC_CALL_ALARM)) {
            COMMAND_TRACE("CreateAlarmMessage", "NPC %d switching to goal %d \n", mate->m_iID,
                          goal.m_iID);
        }
    }
}

void CommandAI::DoCallMessage(const CAICallCmd& call) {
    COMMAND_MESSAGE_TRACE("DoMessage", "CAICallCmd", "called=%d caller=%d type=%d \n",
                          call.GetNPCID(), call.GetCallerID(), call.GetCallType());
    switch (call.GetCallType()) {
        case NPC_CALL_RALLY:
        case NPC_CALL_REPAIR:
        case NPC_CALL_RECHARGE:
        case NPC_CALL_RELOAD:
            DoCallForSupport(call);
            break;
        case NPC_CALL_MEETING:
            DoCallMeeting(call);
            break;
        case NPC_CALL_OVERWATCH:
            m_tactics->DoOverwatchGoal(call);
            break;
        case NPC_CALL_REASSIGN:
            DoReAssignGoal(call);
            break;
        case NPC_CALL_RESTART:
            DoRestartMessage(call);
            break;
        case NPC_CALL_ALARM:
            DoAlarmMessage(call);
            break;
        case NPC_CALL_CAPTURED:
            DoCapturedMessage(call);
            break;
        case NPC_CALL_TRAINING1:
        case NPC_CALL_TRAINING2:
        // These three kinds have no handler of their own: the call itself is passed on as the
        // message, and the called NPC's rule set decides what it means. Kinds not listed are
        // dropped without effect.
        case NPC_CALL_KILLED:
            DoBasicMessage(call.GetNPCID(), &call);
            break;
        case NPC_CALL_RESCUED:
            DoRescuedMessage(call);
            break;
        case NPC_CALL_DISTRESS:
            DoDistressMessage(call);
            break;
        default:
            break;
    }
}

void CommandAI::DoBasicMessage(int32_t npcId, const CAIMessage* message) {
    NPCPlayer* npc = m_pAI->GetNPCMap().Find(npcId, true);
    if (npc == nullptr) {
        return;
    }
    // A goal without a task means that the goal's tasks are not yet set up for this NPC, as with a
    // captive freed in ForgetKilled. They must be made first, since the two steps below score and
    // choose among the tasks in its list.
    if (npc->m_iTask == 0 && npc->m_iGoal != 0) {
        COMMAND_TRACE("DoBasicMessage", "NPC %d no task assigned to goal %d \n", npc->m_iID,
                      npc->m_iGoal);
        InitNPCTasks(*npc, true);
    }
    UpdateTasks(*npc, message);
    AssignTasks(*npc);
}

// Scores but does not choose: the rule set for the goal's type sets the task priorities, and
// AssignTasks, which the handlers call next, acts on them.
void CommandAI::UpdateTasks(NPCPlayer& npc, const CAIMessage* message) {
    if (npc.HasState(NPC_DEAD_STATE)) {
        return;
    }
    NPCMap& map = m_pAI->GetNPCMap();
    // A null message skips the sight test too, so the visible bit then stays as it was.
    if (message != nullptr && message->GetType() != NPC_PLAYER_VISIBLE) {
        const bool seen = m_pAI->GetAstar(ZelAI::kAISlot).CanBeSeen(&npc, npc.m_vxLoc);
        // The lock is taken just when the bit has to change.
        if (seen != npc.HasState(NPC_VISIBLE_STATE)) {
            std::lock_guard lock(map);
            if (seen) {
                npc.m_dwState |= NPC_VISIBLE_STATE;
            } else {
                npc.m_dwState &= ~static_cast<uint32_t>(NPC_VISIBLE_STATE);
            }
        }
    }
    const NPCGoal* goal = m_pAI->GetGoals().Find(npc.m_iGoal);
    // Without a goal there is no rule set to run, and the priorities stay as they are.
    if (goal == nullptr) {
        return;
    }
    // Goals that come in an area and a rooms form, such as ATTACK and ATTACKROOMS, share one rule
    // set. A type that is not listed leaves the priorities untouched.
    switch (goal->m_ucType) {
        case NPC_GOAL_FORMATIONS:
            UpdateFormationTasks(npc, message);
            break;
        case NPC_GOAL_DEFEND:
        case NPC_GOAL_DEFENDROOMS:
            UpdateDefendTasks(npc, message);
            break;
        case NPC_GOAL_ATTACK:
        case NPC_GOAL_ATTACKROOMS:
            UpdateAttackTasks(npc, message);
            break;
        case NPC_GOAL_SEEKDESTROY:
            UpdateSeekTasks(npc, message);
            break;
        case NPC_GOAL_INFILTRATE:
            UpdateInfiltrateTasks(npc, message);
            break;
        case NPC_GOAL_ESCORT:
            UpdateEscortTasks(npc, message);
            break;
        case NPC_GOAL_DELAY:
            UpdateDelayTasks(npc, message);
            break;
        case NPC_GOAL_CAPTURE:
            UpdateCaptureTasks(npc, message);
            break;
        case NPC_GOAL_GETITEM:
            UpdateGetItemTasks(npc, message);
            break;
        case NPC_GOAL_DESTROY:
            UpdateDestroyTasks(npc, message);
            break;
        case NPC_GOAL_ESCAPE:
            UpdateEscapeTasks(npc, message);
            break;
        case NPC_GOAL_SELFPRESERVE:
            UpdatePreservationTasks(npc, message);
            break;
        case NPC_GOAL_ENTERAREA:
        case NPC_GOAL_ENTERROOMS:
            UpdateAreaTasks(npc, message);
            break;
        case NPC_GOAL_TRAINING:
            UpdateTrainingTasks(npc, message);
            break;
        default:
            break;
    }
}

namespace {

// The NPC stops where it stands: no path, its place its destination, its room the next.
void StayPut(NPCPlayer& npc) {
    // The caller must hold the map's lock, as both callers below do.
    npc.ClearPath();
    npc.m_vxDest = npc.m_vxLoc;
    npc.m_lNextRoom = npc.m_lRoom;
}

// The task of the NPC's goal with the highest priority; of equal ones the last of the smallest
// order. Null when no task has a priority.
const NPCTask* HighestTask(NPCMap& map, const NPCPlayer& npc) {
    std::lock_guard lock(map);
    const NPCTask* best = nullptr;
    // Starting from 0 means that a task needs a priority of at least 1 to be chosen.
    int32_t bestPriority = 0;
    for (const auto& [key, task] : npc.m_taskList) {
        // The list can also hold tasks of other goals, such as the flocking task of a captive that
        // has gone back to its old goal; they must not compete.
        if (task->m_iOwner != npc.m_iGoal) {
            continue;
        }
        // With priority and order of 5/2, 5/1 and 5/3 in turn, the first is taken as 5 is above 0,
        // the second replaces it as 1 is not above 2, and the third loses as 3 is above 1. The
        // null test keeps tasks of priority 0 from tying with the starting value.
        if (task->m_iPriority > bestPriority ||
            (best != nullptr && task->m_iPriority == bestPriority &&
             task->m_iOrder <= best->m_iOrder)) {
            best = task.get();
            bestPriority = task->m_iPriority;
        }
    }
    return best;
}

// What the switch ends before the task changes: a bound (handed on by the bounder alone), and
// the overwatch states of one that starts to overwatch. True when the overwatch was checked.
bool EndTask(CommandTactics& tactics, NPCMap& map, NPCPlayer& npc, int32_t old, int32_t next) {
    if (old == NPC_TASK_BOUNDING && next != NPC_TASK_BOUNDING) {
        bool wasBounder = false;
        {
            std::lock_guard lock(map);
            // Read before the bit is cleared on the next line, since the ping below depends on it.
            // The block releases the lock before the mates are pinged.
            wasBounder = npc.HasState(NPC_BOUNDING_STATE);
            npc.m_dwState &= ~static_cast<uint32_t>(NPC_BOUNDING_STATE);
        }
        // Only the bounder's leaving hands the bound on; a waiting member's leaves its
        // mates' orders as they were. Waking them then made each mate's own switch wake the
        // others back at once, for ever, with no game time passing.
        if (wasBounder) {
            tactics.PingTaskMates(npc);
        }
    }
    if (old != NPC_TASK_OVERWATCH && next == NPC_TASK_OVERWATCH) {
        {
            std::lock_guard lock(map);
            // Both bits are cleared first, so that an NPC joining an overwatch brings no old role
            // into the check. At this point m_iTask is still the old task; TakeTask changes it
            // afterwards.
            npc.m_dwState &= ~static_cast<uint32_t>(NPC_OVERWATCH_STATE | NPC_OVERWATCH_MOVER);
        }
        tactics.CheckOverwatchStates(npc);
        return true;
    }
    return false;
}

// Sets the new task: one that takes cover stops first, one that waits for an escort waits.
// True when the overwatch was checked (leaving an overwatch or a capture).
bool TakeTask(CommandTactics& tactics, NPCMap& map, NPCPlayer& npc, int32_t old, int32_t next) {
    const bool toCover = next == NPC_TASK_MOVECOVER || next == NPC_TASK_SHOOTCOVER;
    const bool fromCover = old == NPC_TASK_MOVECOVER || old == NPC_TASK_SHOOTCOVER;
    // Requires that the next task is not OVERWATCH, while the check in EndTask requires that it
    // is. One switch therefore runs at most one of the two checks.
    if ((old == NPC_TASK_OVERWATCH || old == NPC_TASK_CAPTURE) && next != NPC_TASK_OVERWATCH) {
        {
            std::lock_guard lock(map);
            if (toCover) {
                StayPut(npc);
            }
            npc.m_iTask = next;
        }
        // Comes after m_iTask is set, so the check sees the NPC with its new task, and after the
        // lock is released.
        tactics.CheckOverwatchStates(npc);
        return true;
    }
    std::lock_guard lock(map);
    // An NPC that already takes cover is not stopped here when it changes between the two cover
    // tasks.
    if (!fromCover && toCover) {
        npc.ClearPath();
        npc.m_iTask = next;
        npc.m_vxDest = npc.m_vxLoc;
        npc.m_lNextRoom = npc.m_lRoom;
    } else {
        if (next == NPC_TASK_WAITESCORT) {
            // AddEscortedLeftAlone reads this state: an NPC that waits is not pinged when its
            // escort dies.
            npc.m_dwState |= NPC_WAITING_STATE;
        }
        npc.m_iTask = next;
    }
    return false;
}

}  // namespace

// Carries out the choice in a fixed order: end what the old task left open, set the new task,
// bring the squad's overwatch and formation into line, drop an outdated path, then give the
// orders. The helpers take the map's lock themselves, and it is not held here around the calls to
// the tactics.
void CommandAI::AssignTasks(NPCPlayer& npc) {
    if (npc.HasState(NPC_DEAD_STATE)) {
        return;
    }
    ZelAI& ai = *m_pAI;
    NPCMap& map = ai.GetNPCMap();
    if (const std::string* name = ai.TaskNames().GetName(npc.m_iTask)) {
        COMMAND_TRACE("AssignTasks", "NPC %d Team %d has task %s \n", npc.m_iID, npc.m_ucTeamID,
                      name->c_str());
    }
    // When no task has a priority, the NPC keeps its present task and goes straight to InitOrders.
    if (const NPCTask* best = HighestTask(map, npc)) {
        const int32_t old = npc.m_iTask;
        const auto next = static_cast<int32_t>(best->m_uType);
        // Must run before TakeTask, which overwrites m_iTask and with it the task that is being
        // left.
        bool checked = EndTask(*m_tactics, map, npc, old, next);
        // TakeTask has to stand to the left of the ||. The other way round, a true from EndTask
        // would skip the call, and an NPC about to overwatch would not get its new task.
        checked = TakeTask(*m_tactics, map, npc, old, next) || checked;
        if (old != NPC_TASK_FORMATION && next == NPC_TASK_FORMATION) {
            // An NPC that comes from an overwatch or a capture has had its check in TakeTask; one
            // that comes from another task gets it here, before the squad is alerted.
            if (!checked) {
                m_tactics->CheckOverwatchStates(npc);
            }
            m_tactics->SquadFormationAlert(npc);
        }
        if (const std::string* name = ai.TaskNames().GetName(npc.m_iTask)) {
            COMMAND_TRACE("AssignTasks", "NPC %d Team %d assigned task %s \n\n", npc.m_iID,
                          npc.m_ucTeamID, name->c_str());
        }
        // A path still held was laid for the old task and must not be walked under the new one.
        // When the same task is chosen again the path stays, so re-scoring does not interrupt a
        // move.
        if (npc.m_iTask != old && npc.m_pvxPath3D) {
            std::lock_guard lock(map);
            StayPut(npc);
        }
    }
    // Also reached when the task did not change, so the orders are set up after every choice for a
    // living NPC.
    InitOrders(npc);
}

// Reads the point in one of two ways, with kNoCoord marking a coordinate that was not given. It
// applies just to goals of side 0 that have an OBJECTIVES task in the NPC's list; otherwise
// nothing changes.
void CommandAI::SetObjectiveVertex(NPCPlayer& npc, const Vertex3& point) {
    const NPCGoal* goal = m_pAI->GetGoals().Find(npc.m_iGoal);
    if (goal == nullptr || goal->m_ucSide != 0) {
        return;
    }
    std::lock_guard lock(m_pAI->GetNPCMap());
    NPCTask* task = npc.m_taskList.Find(npc.m_iGoal, NPC_TASK_OBJECTIVES);
    if (task == nullptr) {
        return;
    }
    const bool xGiven = point.x != kNoCoord;
    const bool yGiven = point.y != kNoCoord;
    const bool zGiven = point.z != kNoCoord;
    // Three coordinates are a place and become corner 0 of the objective.
    if (xGiven && yGiven && zGiven) {
        // With x alone, x is a room number: 12.0 makes room 12 both the first room and the current
        // one. Other mixtures, such as x and y without z, fit neither form and are ignored.
        task_args::objectives::SetCorner(*task, 0, point);
    } else if (xGiven && !yGiven && !zGiven) {
        task_args::objectives::SetRoom(*task, 0, Trunc(point.x));
        task_args::objectives::SetCurrentRoom(*task, Trunc(point.x));
    }
}
