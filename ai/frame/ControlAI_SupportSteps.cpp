// Control AI's support steps: a helper's way to the meeting with the NPC it helps, and the rally,
// repair, recharge or reload there.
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

// Health recorded for a patient as soon as the repair command is sent.
constexpr uint8_t kRepairedHealth = 99;

// The command a support task carries out, by name in the trace.
int32_t SupportCommandOf(int32_t task) {
    if (task == NPC_TASK_RALLY) {
        return NPC_RALLY_CMD;
    }
    if (task == NPC_TASK_REPAIR) {
        return NPC_REPAIR_CMD;
    }
    if (task == NPC_TASK_RECHARGE || task == NPC_TASK_RELOAD) {
        return 110;  // NPC_WEAPON_CMD
    }
    // Any other task gives 0. The result only selects a name for the trace, so a task missing here
    // loses its trace line but not its effect.
    return 0;
}

}  // namespace

void ControlAI::DoNPCsupport(NPCPlayer& npc, std::unique_ptr<CAIMessage> message) {
    ZelAI& ai = *m_pAI;
    CONTROL_TRACE("DoNPCsupport", "NPC %d \n", npc.m_iID);
    if (!IsKind(message.get(), NPC_ARRIVED)) {
        Tail(std::move(message));
        return;
    }
    // The helper first finishes the path it already has. Only when no leg can be sent does the
    // routine check whether it has reached the meeting.
    if (HasPath(npc) && LegStep(npc, LegKind::kPlain) == Leg::kSent) {
        return;  // released after a leg
    }
    NPCTask* task;
    Vertex3 meeting;
    bool atMeeting = false;
    {
        std::lock_guard guard(ai.AILock());
        task = npc.m_taskList.Find(npc.m_iGoal, static_cast<uint32_t>(npc.m_iTask));
        // The count is tested before the meeting's coordinates are read, because a task with fewer
        // than five arguments has no meeting to go to. Such a task goes back to Command AI below.
        if (task != nullptr && task->m_iUsed >= 5) {
            const int a3 = task_args::support::MeetingCoord(*task, 0);
            const int a4 = task_args::support::MeetingCoord(*task, 1);
            const int a5 = task_args::support::MeetingCoord(*task, 2);
            const int w = Trunc(npc.m_rWidth);
            const int h = Trunc(npc.m_rHeight);
            meeting =
                Vertex3(static_cast<float>(a3), static_cast<float>(a4), static_cast<float>(a5));
            // The box reaches one truncated width to each side and one truncated height up and
            // down. For a meeting at 100, 200, 50 with width 2.7 and height 6.2, it spans 98 to
            // 102, 198 to 202 and 44 to 56.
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
    // The arrival is handed on whether or not help was given, since DoNPCrallyrepair can return
    // early when the patient is missing or too far off.
    if (atMeeting) {
        DoNPCrallyrepair(npc, *task);
        HandOn(std::move(message));
        return;
    }
    bool hasDest;
    {
        std::lock_guard guard(ai.AILock());
        // The old path ended somewhere else, so it is dropped before the meeting becomes the
        // destination and a new path is requested.
        npc.ClearPath();
        npc.m_vxDest = meeting;
        // A meeting at the origin counts as no destination, and no path is requested for it.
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

// The help the NPC's support task gives the patient at the meeting: a rally or a repair sent to
// the game, or a recharge or reload of both through Command AI.
void ControlAI::GiveSupport(NPCPlayer& npc, NPCPlayer& patient, float patientMorale) {
    ZelAI& ai = *m_pAI;
    const int32_t supportTask = npc.m_iTask;
    if (const std::string* name = ai.CommandNames().GetName(SupportCommandOf(supportTask))) {
        CONTROL_TRACE("DoNPCrallyrepair", "NPC %d attempting %s on NPC %d \n\n", npc.m_iID,
                      name->c_str(), patient.m_iID);
    }
    const uint32_t now = ai.GetGameTime();
    switch (supportTask) {
        case NPC_TASK_RALLY: {
            CONTROL_TRACE("DoNPCrallyrepair", "morale for NPC %d before rally %f \n", patient.m_iID,
                          patientMorale);
            ai.SendCmdToGame(
                std::make_unique<CAIRallyCmd>(now + kMoveDelay, npc.m_iID, patient.m_iID));
            // The AI's own record is changed right after the command goes out, so planning does
            // not have to wait for the game to report the result. The lock is taken only for this
            // update, not for the send.
            std::lock_guard guard(ai.AILock());
            patient.m_dwTime = now;
            patient.m_dwState &=
                ~static_cast<uint32_t>(NPC_BROKEN_STATE | NPC_PANIC_STATE | NPC_BERSERK_STATE);
            break;
        }
        case NPC_TASK_REPAIR: {
            ai.SendCmdToGame(
                std::make_unique<CAIRepairCmd>(now + kMoveDelay, npc.m_iID, patient.m_iID));
            std::lock_guard guard(ai.AILock());
            patient.m_ucHealth = kRepairedHealth;
            break;
        }
        case NPC_TASK_RECHARGE:
        case NPC_TASK_RELOAD:
            // The patient's own command is queued only if its goal is training, while the helper's
            // is queued either way. Each command names the same NPC twice, so it acts on itself.
            if (IsOnTrainingGoal(patient)) {
                ai.GetMsgQueue().Push(
                    std::make_unique<CAIRepairCmd>(0, patient.m_iID, patient.m_iID));
            }
            ai.GetMsgQueue().Push(std::make_unique<CAIRepairCmd>(0, npc.m_iID, npc.m_iID));
            break;
        default:
            break;
    }
}

void ControlAI::DoNPCrallyrepair(NPCPlayer& npc, NPCTask& task) {
    ZelAI& ai = *m_pAI;
    int32_t patientId;
    {
        std::lock_guard guard(ai.AILock());
        patientId = task_args::support::Patient::Get(task);
    }
    NPCPlayer* patient = ai.GetNPCMap().Find(patientId, true);
    if (patient == nullptr) {
        return;
    }
    CONTROL_TRACE("DoNPCrallyrepair", "NPC %d helping %d \n", npc.m_iID, patient->m_iID);
    const std::unique_ptr<GameObjInfo> info = ai.GetCharacterInfo(patient->m_iID);
    // Returning here, or at the other early exits, leaves the patient and the meeting in the task,
    // so a later arrival can try again.
    if (!info) {
        return;
    }
    int distance;
    {
        std::lock_guard guard(ai.AILock());
        distance = Trunc(npc.m_vxLoc.Distance(info->GetPosition()));
    }
    // The patient's position comes from the game rather than from the meeting point, so a patient
    // that has wandered off is not helped from afar. Widths of 2.6 each sum to 5.2, truncated to
    // 5, which allows a distance of 25; 25.9 still passes and 26 does not.
    if (distance > 5 * Trunc(patient->m_rWidth + npc.m_rWidth)) {
        return;  // not there yet
    }
    const CharacterState* state = info->GetCharacterState();
    // Morale is used only for the rally trace, so a missing character state does not prevent the
    // help.
    GiveSupport(npc, *patient, state != nullptr ? state->GetMorale() : 0.0f);
    {
        std::lock_guard guard(ai.AILock());
        // The waiting state is cleared before the ping, because a patrolling NPC that is still
        // waiting drops its arrivals. Clearing the patient and meeting marks this request as done.
        patient->m_dwState &= ~static_cast<uint32_t>(NPC_WAITING_STATE);
        task_args::support::Patient::Set(task, 0);
        task_args::support::ClearMeeting(task);
    }
    PingNPC(*patient);
}

// The message is taken by value and not forwarded, so it ends here and Command AI is not told.
void ControlAI::DoNPCactivate(NPCPlayer& /*npc*/, std::unique_ptr<CAIMessage> /*message*/) {}

void ControlAI::DoNPCdummy(NPCPlayer& /*npc*/, std::unique_ptr<CAIMessage> /*message*/) {}
