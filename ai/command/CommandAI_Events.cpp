// The game's reports of harm to an NPC: its death, with what follows for its captives, escorts
// and formation, and its damage, with the distress call to its team's helpers.
#include <memory>
#include <mutex>
#include <vector>

#include "ai/command/CharacterVitals.h"
#include "ai/command/CommandAI.h"
#include "ai/command/CommandTrace.h"
#include "ai/frame/ControlAI.h"
#include "ai/frame/GoalList.h"
#include "ai/frame/MissionDataList.h"
#include "ai/frame/NPCKinds.h"
#include "ai/frame/NPCMap.h"
#include "ai/frame/TaskArgs.h"
#include "ai/frame/TaskList.h"
#include "ai/frame/ZelAI.h"
#include "core/CAICommands.h"
#include "core/CAIGameMessages.h"
#include "core/GameObjInfo.h"

namespace {

// __VA_OPT__ puts the comma in only when arguments follow the format, so a trace without arguments
// still expands to a valid call.
#define KILLED_TRACE(format, ...) \
    COMMAND_MESSAGE_TRACE("DoMessage", "CAIKilledMsg", format __VA_OPT__(, ) __VA_ARGS__)

// The escorted NPC of an NPC's escort task; 0 for none.
int32_t EscortedBy(const NPCPlayer& npc) {
    // Looks under the NPC's current goal only. The answer 0 stands both for no escort task and for
    // an escort task with no one set, so callers need not tell the two apart.
    const NPCTask* task = npc.m_taskList.Find(npc.m_iGoal, NPC_TASK_ESCORT);
    return task != nullptr ? task_args::escort::Escorted::Get(*task) : 0;
}

// An NPC on the killed one's team escorting someone.
bool IsEscortOf(const NPCPlayer& npc, const NPCPlayer& killed) {
    // The escort must be the task being carried out now; an escort task that merely waits in the
    // NPC's list does not count.
    return npc.IsLive() && npc.m_ucControl == 1 && npc.m_ucTeamID == killed.m_ucTeamID &&
           npc.m_iTask == NPC_TASK_ESCORT;
}

// The enemies that aimed at the killed NPC aim at no one; its captives go back to their old goal.
// Answers the captives freed. Takes the map's lock.
std::vector<NPCPlayer*> ForgetKilled(NPCMap& map, const NPCPlayer& killed) {
    std::vector<NPCPlayer*> freed;
    // The lock ends with this function. The freed NPCs are handed back so that the caller pings
    // them once the map is unlocked.
    std::lock_guard lock(map);
    for (const auto& [id, npc] : map) {
        if (npc->IsLive() && npc->m_ucControl == 1 && npc->m_ucTeamID != killed.m_ucTeamID &&
            npc->m_iShootTarget == killed.m_iID) {
            npc->m_iShootTarget = 0;
        }
    }
    KILLED_TRACE("killed=%d squad=%d team=%d goal=%d \n", killed.m_iID, killed.m_ucSquadID,
                 killed.m_ucTeamID, killed.m_iGoal);
    for (const auto& [id, npc] : map) {
        if (!npc->IsLive() || npc->m_ucControl != 1 || npc->m_ucTeamID == killed.m_ucTeamID ||
            !npc->HasState(NPC_CAPTURED_STATE)) {
            continue;
        }
        // The guard is kept in the flocking task of the goal the captive has now, so it must be
        // looked up before m_iGoal is put back below.
        NPCTask* flocking = npc->m_taskList.Find(npc->m_iGoal, NPC_TASK_FLOCKING);
        // A captive held by another guard stays a captive.
        if (flocking == nullptr || task_args::flocking::Guard::Get(*flocking) != killed.m_iID) {
            continue;
        }
        npc->m_iGoal = npc->m_iOldGoal;
        // Task 0 together with a goal other than 0 is the sign by which DoBasicMessage sets up the
        // goal's tasks afresh through InitNPCTasks.
        npc->m_iTask = 0;
        npc->m_dwState &= ~static_cast<uint32_t>(NPC_CAPTURED_STATE);
        // The flocking task stays in the NPC's list, so its guard is cleared lest it go on naming
        // the dead one.
        task_args::flocking::Guard::Set(*flocking, 0);
        KILLED_TRACE("%d was guarded by NPC %d \n", id, killed.m_iID);
        freed.push_back(npc.get());
    }
    return freed;
}

// An escorted NPC killed: its escorts.
void AddEscortsOfKilled(const NPCMap& map, const NPCPlayer& killed,
                        std::vector<NPCPlayer*>& pings) {
    for (const auto& [id, npc] : map) {
        if (IsEscortOf(*npc, killed) && EscortedBy(*npc) == killed.m_iID) {
            KILLED_TRACE("NPC %d was escorted by %d \n", killed.m_iID, id);
            pings.push_back(npc.get());
        }
    }
}

// An escort killed: the NPC it escorted, when no other escort covers it and it waits on no one.
void AddEscortedLeftAlone(const NPCMap& map, const NPCPlayer& killed,
                          std::vector<NPCPlayer*>& pings) {
    const int32_t escorted = EscortedBy(killed);
    bool covered = false;
    for (const auto& [id, npc] : map) {
        // The killed NPC is left out by its address, since its record is still in the map and its
        // own escort task would otherwise pass for cover. One other escort of the same NPC is
        // enough.
        covered = covered || (npc.get() != &killed && IsEscortOf(*npc, killed) &&
                              EscortedBy(*npc) == escorted);
    }
    NPCPlayer* e = covered ? nullptr : map.Find(escorted, true);
    if (e == nullptr) {
        return;
    }
    // The escorted state goes even when no ping follows: an NPC that is already waiting loses the
    // mark but is not disturbed.
    e->m_dwState &= ~static_cast<uint32_t>(NPC_ESCORTED_STATE);
    if (e->m_iTask != NPC_TASK_WAITESCORT && !e->HasState(NPC_WAITING_STATE)) {
        KILLED_TRACE("%d is no longer escorted by NPC %d \n", escorted, killed.m_iID);
        pings.push_back(e);
    }
}

// The NPCs to ping for the death: its escorts or the NPC it escorted, and the formation it led.
// Takes the map's lock.
std::vector<NPCPlayer*> MatesOfKilled(NPCMap& map, const NPCPlayer& killed) {
    std::vector<NPCPlayer*> pings;
    std::lock_guard lock(map);
    // Being escorted goes before escorting: for a killed NPC that was both, its own escorts are
    // pinged and the one it escorted is not.
    if (killed.HasState(NPC_ESCORTED_STATE)) {
        AddEscortsOfKilled(map, killed, pings);
    } else if (killed.m_iTask == NPC_TASK_ESCORT && EscortedBy(killed) != 0) {
        AddEscortedLeftAlone(map, killed, pings);
    }
    // This test stands apart from the one above, so an escorted formation leader brings in both
    // groups. They cannot overlap, as the escorts' current task is ESCORT and the members' is
    // FORMATION.
    if (killed.m_iTask == NPC_TASK_FORMATION && killed.HasState(NPC_LEADER_STATE)) {
        for (const auto& [id, npc] : map) {
            if (npc->IsLive() && npc->m_ucTeamID == killed.m_ucTeamID &&
                npc->m_ucSquadID == killed.m_ucSquadID && npc->m_iGoal == killed.m_iGoal &&
                npc->m_iTask == killed.m_iTask) {
                pings.push_back(npc.get());
            }
        }
    }
    return pings;
}

}  // namespace

// Works outwards from the killed NPC: first its killer and the other teams, then its own team. The
// record stays in the map throughout, because the later steps still read its task, goal and state.
// Both helpers release the map's lock before their NPCs are pinged.
void CommandAI::DoKilledMessage(const CAIKilledMsg& message) {
    ZelAI& ai = *m_pAI;
    NPCMap& map = ai.GetNPCMap();
    ControlAI& control = ai.GetControlAI();
    NPCPlayer* killed = map.Find(message.GetNPCID(), false);
    if (killed == nullptr) {
        return;
    }
    // The killer of a dummy is told by a call whose point carries NPC_KILLED in x. DoCallMessage
    // passes that kind to DoBasicMessage, which re-scores the killer's tasks.
    if (killed->m_iTask == NPC_TASK_DUMMY &&
        QueueCall(message.GetKillerID(), killed->m_iID,
                  Vertex3(static_cast<float>(NPC_KILLED), 0.0f, 0.0f), NPC_CALL_KILLED)) {
        KILLED_TRACE("called=%d caller=%d type=%d sent \n", message.GetKillerID(), killed->m_iID,
                     NPC_CALL_KILLED);
    }
    // Comes before the team count below because the captives belong to other teams: they must be
    // freed even when the killed NPC's own team has no one left to inform.
    for (NPCPlayer* npc : ForgetKilled(map, *killed)) {
        control.PingNPC(*npc);
    }
    if (control.CountTeam(*killed) <= 1) {
        return;
    }
    for (NPCPlayer* npc : MatesOfKilled(map, *killed)) {
        control.PingNPC(*npc);
    }
    if (killed->m_iTask == NPC_TASK_OVERWATCH) {
        m_tactics->CheckOverwatchStates(*killed);
    } else if (killed->m_iTask == NPC_TASK_BOUNDING) {
        // The same ping that EndTask sends when a bounder changes to another task, so that the
        // bound does not wait on the dead.
        m_tactics->PingTaskMates(*killed);
    }
    m_goalMgr.ReassessGoals(*killed);
}

// The order matters: the vitals are brought up to date before DoBasicMessage, so that the rule
// sets score the NPC as it is after the hit and not as it was before.
void CommandAI::DoDamagedMessage(const CAIDamagedMsg& message) {
    ZelAI& ai = *m_pAI;
    NPCMap& map = ai.GetNPCMap();
    COMMAND_MESSAGE_TRACE("DoMessage", "CAIDamagedMsg", "damaged=%d inflictor=%d type=%d amt=%d \n",
                          message.GetDamagedID(), message.GetInflictorID(), message.GetDamageType(),
                          message.GetAmount());
    NPCPlayer* npc = map.Find(message.GetDamagedID(), true);
    if (npc == nullptr) {
        return;
    }
    if (const NPCGoal* goal = ai.GetGoals().Find(npc->m_iGoal);
        goal != nullptr &&
        (goal->m_ucType == NPC_GOAL_DEFEND || goal->m_ucType == NPC_GOAL_DEFENDROOMS)) {
        // Calls squad mates on another goal of the same type over to this one, as a sighting does
        // in DoVisibleMessage.
        CreateAlarmMessage(*npc, *goal);
    }
    // Without a snapshot, or without a character state in it, the last known vitals stand and the
    // handling goes on. The lock covers just the copying.
    if (std::unique_ptr<GameObjInfo> snapshot = ai.GetCharacterInfo(npc->m_iID)) {
        if (const CharacterState* state = snapshot->GetCharacterState()) {
            std::lock_guard lock(map);
            TakeVitals(*npc, *state);
            npc->m_iStance = state->GetStance();
            npc->m_spSpeed = state->GetSpeed();
        }
    }
    DoDistressCall(*npc);
    DoBasicMessage(npc->m_iID, &message);
}

// Calls at most one helper. The mates are tried in the map's order, and the search ends with the
// first whose call is queued.
void CommandAI::DoDistressCall(NPCPlayer& npc) {
    NPCMap& map = m_pAI->GetNPCMap();
    std::lock_guard lock(map);
    for (const auto& [id, mate] : map) {
        const int cls = mate->m_ucClassID;
        const int task = mate->m_iTask;
        // A helper is a live mate of one of four classes, with control 0, whose current task is
        // one of the five support tasks.
        if (!mate->IsLive() || mate->m_ucTeamID != npc.m_ucTeamID || mate.get() == &npc ||
            (cls != 1 && cls != 2 && cls != 11 && cls != 12) || mate->m_ucControl != 0 ||
            (task != NPC_TASK_RALLY && task != NPC_TASK_REPAIR && task != NPC_TASK_SUPPORT &&
             task != NPC_TASK_RECHARGE && task != NPC_TASK_RELOAD)) {
            continue;
        }
        // QueueCall answers false when a like call already waits for this mate; the search then
        // goes on to the next one, so repeated damage can reach a second helper.
        if (QueueCall(id, npc.m_iID, Vertex3(0.0f, 0.0f, 0.0f), NPC_CALL_DISTRESS)) {
            COMMAND_TRACE("DoDistressCall", "NPC %d sending distress call to %d \n", npc.m_iID, id);
            return;
        }
    }
}
