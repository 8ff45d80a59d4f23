// The morale of an NPC: its break under fire (berserk, broken or panic by a roll against the
// thresholds), its rally, and the switch to self-preservation when it is badly hurt.
#include <algorithm>
#include <memory>
#include <mutex>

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

// The thresholds of a break for the NPC's morale: the berserk one rises and the panic one falls
// toward each other by half their gap above the morale's share, the panic one kept at 80 or more.
void BreakThresholds(int morale, int& berserk, int& panic) {
    // With thresholds of 5 and 95, a morale of 16 gives g = 80 and h = 5, so they become 10 and
    // 90. A morale of 20 gives g = 100, the test fails and both stay as they were.
    const int g = 5 * morale;
    if (berserk + g <= panic) {
        const int h = (panic - berserk - g) / 2;
        // The cap of 10 keeps low morale from making berserk likely. With 5 and 95 and a morale of
        // 4, h is 35, berserk stops at 10 and panic drops to 60, then to 30, and is finally lifted
        // to 80.
        berserk = std::min(berserk + h, 10);
        panic -= h;
        if (berserk + g < panic) {
            panic = berserk + g;
        }
        if (panic < 80) {
            panic = 80;
        }
    }
}

// Berserk at a roll up to the berserk threshold, broken up to the panic one, else panic.
void BreakByRoll(NPCPlayer& npc, int roll, int berserk, int panic) {
    // Both bounds are inclusive: with 10 and 90, a roll of 10 is berserk, 11 to 90 is broken and
    // 91 is panic. The flag is added to m_dwState, so the other states of the NPC are kept. The
    // caller must hold the map's lock.
    if (roll <= berserk) {
        npc.m_dwState |= NPC_BERSERK_STATE;
        COMMAND_MESSAGE_TRACE("DoMessage", "CAIBrokenMsg", "NPC %d is in NPC_BERSERK_STATE \n",
                              npc.m_iID);
    } else if (roll <= panic) {
        npc.m_dwState |= NPC_BROKEN_STATE;
        COMMAND_MESSAGE_TRACE("DoMessage", "CAIBrokenMsg", "NPC %d is in NPC_BROKEN_STATE \n",
                              npc.m_iID);
    } else {
        npc.m_dwState |= NPC_PANIC_STATE;
        COMMAND_MESSAGE_TRACE("DoMessage", "CAIBrokenMsg", "NPC %d is in NPC_PANIC_STATE \n",
                              npc.m_iID);
    }
}

}  // namespace

// Refreshes the NPC's vitals from the game, then rolls for the kind of break and lets the NPC
// react. The map's lock is taken in short stretches around the writes to the record, not across
// the calls to the game or the speech.
void CommandAI::DoBrokenMessage(const CAIBrokenMsg& message) {
    ZelAI& ai = *m_pAI;
    NPCMap& map = ai.GetNPCMap();
    COMMAND_MESSAGE_TRACE("DoMessage", "CAIBrokenMsg", "BrokenNPC=%d BreakerNPC=%d \n",
                          message.GetBrokenID(), message.GetBreakerID());
    NPCPlayer* npc = map.Find(message.GetBrokenID(), true);
    if (npc == nullptr) {
        return;
    }
    {
        std::lock_guard lock(map);
        npc->m_dwTime = 0;
        npc->m_iPathCost = 0;
    }
    // The vitals are taken before the thresholds are worked out. Without a snapshot, or without a
    // character state in it, the break is judged by the morale already in the record.
    if (std::unique_ptr<GameObjInfo> snapshot = ai.GetCharacterInfo(npc->m_iID)) {
        if (const CharacterState* state = snapshot->GetCharacterState()) {
            {
                std::lock_guard lock(map);
                TakeVitals(*npc, *state);
                npc->m_iExperience = static_cast<int32_t>(state->GetExperience());
            }
            COMMAND_MESSAGE_TRACE("DoMessage", "CAIBrokenMsg", "morale=%d or %f \n",
                                  npc->m_ucMorale, TraceNumber(state->GetMorale()));
            COMMAND_MESSAGE_TRACE("DoMessage", "CAIBrokenMsg", "health=%d or %f \n",
                                  npc->m_ucHealth, TraceNumber(state->GetHealth()));
        }
    }
    // An NPC that is already in panic or berserk is not rolled for again and gets no further
    // reaction. One that is merely broken goes on and can still turn berserk or panic.
    if (npc->HasState(NPC_PANIC_STATE | NPC_BERSERK_STATE)) {
        if (npc->HasState(NPC_PANIC_STATE)) {
            COMMAND_MESSAGE_TRACE("DoMessage", "CAIBrokenMsg", "NPC %d is in NPC_PANIC_STATE \n",
                                  npc->m_iID);
        } else {
            COMMAND_MESSAGE_TRACE("DoMessage", "CAIBrokenMsg", "NPC %d is in NPC_BERSERK_STATE \n",
                                  npc->m_iID);
        }
        return;
    }
    // Local copies, because BreakThresholds changes its arguments and the members must stay the
    // same for the next NPC.
    int berserk = m_iBerserkThreshold;
    int panic = m_iPanicThreshold;
    BreakThresholds(npc->m_ucMorale, berserk, panic);
    COMMAND_MESSAGE_TRACE("DoMessage", "CAIBrokenMsg",
                          "iBerserkThreshhold=%d iPanicThreshhold=%d \n", berserk, panic);
    const int roll = ai.Random(100);
    COMMAND_MESSAGE_TRACE("DoMessage", "CAIBrokenMsg", "iRoll=%d \n", roll);
    {
        std::lock_guard lock(map);
        BreakByRoll(*npc, roll, berserk, panic);
    }
    if (npc->m_ucClassID == 1 || npc->m_ucClassID == 11) {
        COMMAND_MESSAGE_TRACE("DoMessage", "CAIBrokenMsg", "NPC %d is NCO and trying to rally \n",
                              npc->m_iID);
        // The same id is passed twice, so the NPC tries to rally itself, at kMoveDelay after the
        // current game time.
        ai.SendCmdToGame(std::make_unique<CAIRallyCmd>(ai.GetGameTime() + ControlAI::kMoveDelay,
                                                       npc->m_iID, npc->m_iID));
    } else if (map.FindSquadHPC(npc->m_ucTeamID, npc->m_ucSquadID) != nullptr) {
        SaySomething(npc, nullptr, npc->m_strNickName + " says", 0);
        SayWavSpeech(123);
    }
    // Comes last so that the general handling sees the new break state.
    DoBasicMessage(npc->m_iID, &message);
}

// Ends a break once a rally has brought morale back to 20 or more. Below that the new morale is
// stored, but the break flags stay and DoBasicMessage is not called.
void CommandAI::DoStatusMessage(const CAITroopStatusMsg& message) {
    ZelAI& ai = *m_pAI;
    NPCMap& map = ai.GetNPCMap();
    COMMAND_MESSAGE_TRACE("DoMessage", "CAITroopStatusMsg", "NPC=%d Type=%d \n", message.GetNPCID(),
                          message.GetStatusType());
    NPCPlayer* npc = map.Find(message.GetNPCID(), true);
    if (npc == nullptr || message.GetStatusType() != ST_RALLY) {
        AI_TRACE("\n");
        return;
    }
    const CharacterState& state = message.GetCharacterState();
    {
        std::lock_guard lock(map);
        npc->m_ucMorale = TruncU8(state.GetMorale());
    }
    COMMAND_MESSAGE_TRACE("DoMessage", "CAITroopStatusMsg", "ST_RALLY morale=%d or %f \n",
                          npc->m_ucMorale, TraceNumber(state.GetMorale()));
    // The test uses the byte stored in the record, not the number in the message, so it agrees
    // with what later code reads from the NPC.
    if (npc->m_ucMorale >= 20) {
        {
            std::lock_guard lock(map);
            npc->m_dwState &=
                ~static_cast<uint32_t>(NPC_BERSERK_STATE | NPC_PANIC_STATE | NPC_BROKEN_STATE);
        }
        COMMAND_MESSAGE_TRACE("DoMessage", "CAITroopStatusMsg", "NPC %d morale has improved \n",
                              npc->m_iID);
        DoBasicMessage(npc->m_iID, &message);
    }
    AI_TRACE("\n");
}

// Switches an NPC with health of 80 or less, whose morale is not broken, to a self-preservation
// goal. It prefers one already linked to the current goal and otherwise creates one.
void CommandAI::ConsiderSelfPreservation(NPCPlayer& npc) {
    ZelAI& ai = *m_pAI;
    NPCMap& map = ai.GetNPCMap();
    if (npc.m_ucHealth > 80 || ai.GetControlAI().IsMoraleBroken(npc)) {
        return;
    }
    COMMAND_TRACE("ConsiderSelfPreservation", "NPC %d \n", npc.m_iID);
    {
        // One lock covers the search, the creation and the switch, so other holders of this lock
        // cannot change the goals between the steps.
        std::lock_guard lock(map);
        const NPCGoal* goal = ai.GetGoals().Find(npc.m_iGoal);
        // An NPC that is already preserving itself stops here; otherwise each call could stack
        // another such goal on the last.
        if (goal == nullptr || goal->m_ucType == NPC_GOAL_SELFPRESERVE) {
            return;
        }
        COMMAND_TRACE("ConsiderSelfPreservation", "NPC %d going into self-preservation mode \n",
                      npc.m_iID);
        int32_t linked = 0;
        for (const auto& [id, other] : ai.GetGoals()) {
            if (other->m_ucType == NPC_GOAL_SELFPRESERVE && other->m_iLinkedGoal == npc.m_iGoal) {
                linked = id;
                break;
            }
        }
        if (linked != 0) {
            npc.m_iGoal = linked;
        } else {
            const int32_t id =
                ai.GetGoals().CreateGoal(npc.m_ucTeamID, NPC_GOAL_SELFPRESERVE, 0, 10000);
            // An id of 0 means no goal was created, and the NPC keeps its present goal and task.
            if (id == 0) {
                return;
            }
            // If the current goal has an objectives task, its corners and room are copied so that
            // the new goal stays tied to the same place. Otherwise the tasks are added from the
            // goal id alone.
            if (const NPCTask* place = npc.m_taskList.Find(npc.m_iGoal, NPC_TASK_OBJECTIVES)) {
                MissionData record;
                record.m_ucKind = 4;
                record.m_ucTeamID = npc.m_ucTeamID;
                record.SetWord(0, NPC_GOAL_SELFPRESERVE);
                using namespace task_args::objectives;
                // The corners start at word 1, the same place where the mission file readers put
                // AREA in a record of kind 4.
                for (int i = 0; i < kCornerSlots; ++i) {
                    record.SetWord(1 + i, CornerSlot(*place, i));
                }
                record.SetWord(kCurrentRoom, CurrentRoom(*place));
                record.SetWord(kGoal, id);
                ai.GetTasks().AddSelfPreserveGoal(id, record);
            } else {
                ai.GetTasks().AddSelfPreserveTasks(id);
            }
            // The old goal must be saved before the next line overwrites it.
            npc.m_iOldGoal = npc.m_iGoal;
            npc.m_iGoal = id;
        }
        // The task id belonged to the previous goal, so it is cleared before the tasks are set up
        // anew.
        npc.m_iTask = 0;
    }
    // Runs after the lock is released and with m_iGoal already switched. The early returns above
    // skip it, so tasks are not set up again when the goal did not change.
    InitNPCTasks(npc, false);
}
