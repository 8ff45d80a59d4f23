/*
 * Passes messages from the game thread into the queue that the AI thread empties, and makes some
 * of its own: arrivals for NPCs found standing still, and calls that move squad mates between
 * goals. NPC records are changed or walked under the AI lock, while the game is asked without it.
 * Init has to come first, since the rest reaches the queue, the records and the clock through
 * m_pAI. The saved form is read completely before it is put in place.
 */
#include "ai/frame/ControlAI.h"

#include <cmath>
#include <exception>
#include <string>

#include "ai/frame/Astar.h"
#include "ai/frame/BinaryStream.h"
#include "ai/frame/FormationTable.h"
#include "ai/frame/FrameTrace.h"
#include "ai/frame/GoalList.h"
#include "ai/frame/NPCKinds.h"
#include "ai/frame/NPCMap.h"
#include "ai/frame/NPCPlayer.h"
#include "ai/frame/RoomPath.h"
#include "ai/frame/TaskArgs.h"
#include "ai/frame/TaskList.h"
#include "ai/frame/ZelAI.h"
#include "core/BBox.h"
#include "core/CAICommands.h"
#include "core/CAIGameMessages.h"
#include "core/GameObjInfo.h"
#include "core/InputFile.h"
#include "core/Location4D.h"
#include "core/fwini.h"

void ControlAI::Init(ZelAI& owner) {
    m_pAI = &owner;
    owner.GetAstar(ZelAI::kGameSlot).Bind(ZelAI::kGameSlot, owner);
    owner.GetRoomPath(ZelAI::kGameSlot).Bind(ZelAI::kGameSlot, owner);
}

// ---- Hand-over to Command AI ----

void ControlAI::SendMsgToCmdAI(std::unique_ptr<CAIMessage> message) {
    // Everything is read before the push: the AI thread may delete the message at once.
    const std::string* name = m_pAI->KindName(message->GetType());
    const uint32_t now = m_pAI->GetGameTime();
    m_pAI->GetMsgQueue().Push(std::move(message));
    if (name != nullptr) {
        CONTROL_TRACE("SendMsgToCmdAI", "%s message placed in shared queue  time %u \n\n",
                      name->c_str(), now);
    }
}

// The event is reset before the message is pushed; the other way round, a quick answer could be
// wiped out and the wait would run to its time limit.
void ControlAI::SendMsgToCmdAIAndWait(std::unique_ptr<CAIMessage> message) {
    ZelAI& ai = *m_pAI;
    ai.GetMsgQueue().Clear();
    ai.MissionEndEvent().Reset();
    SendMsgToCmdAI(std::move(message));
    ai.EndStartDelay();
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(m_missionEndWaitMs);
    // The wait also ends when the library is already stopping: then nobody will answer.
    while (!ai.MissionEndEvent().WaitFor(WaitEvent::kStopPollInterval)) {
        // Looked at between slices of kStopPollInterval, so the wait can overrun
        // m_missionEndWaitMs by about one slice. A time-out leaves the message unanswered and asks
        // the library to stop.
        if (std::chrono::steady_clock::now() >= deadline) {
            ai.RequestStop();
            return;
        }
        // A stop request alone does not end the wait, since the AI thread may still be running and
        // take the message.
        if (ai.IsStopping() && ai.HasStopped()) {
            return;
        }
    }
}

// ---- Pings ----

void ControlAI::PingNPC(NPCPlayer& npc) {
    ZelAI& ai = *m_pAI;
    // The game is asked for the character without the AI lock; the record is changed under it.
    const std::unique_ptr<GameObjInfo> info = ai.GetCharacterInfo(npc.m_iID);
    const CharacterState* state = info ? info->GetCharacterState() : nullptr;
    if (state == nullptr) {
        return;
    }
    if (state->GetSpeed() != NPC_SPEED_STOPPED) {
        CONTROL_TRACE("PingNPC", "NPC %d ignored NPC still moving \n", npc.m_iID);
        return;
    }
    Vertex3 loc;
    int32_t room = 0;
    {
        std::lock_guard guard(ai.AILock());
        ai.GetNPCMap().SetRoom(npc, info->GetRoomID());
        npc.m_vxLoc = info->GetPosition();
        npc.m_spSpeed = NPC_SPEED_STOPPED;
        loc = npc.m_vxLoc;
        room = npc.m_lRoom;
    }
    auto arrival = std::make_unique<CAIArrivedMsg>(ai.GetGameTime() + kMoveDelay, npc.m_iID, loc);
    // The record has been brought up to date even when the arrival is dropped as already queued.
    if (ai.GetMsgQueue().IsQueued(*arrival)) {
        return;
    }
    CONTROL_TRACE("PingNPC", "NPC %d at %f,%f,%f in room %d \n", npc.m_iID, loc.x, loc.y, loc.z,
                  room);
    SendMsgToCmdAI(std::move(arrival));
}

void ControlAI::PingNPCById(int32_t id) {
    if (NPCPlayer* npc = m_pAI->GetNPCMap().Find(id, true)) {
        PingNPC(*npc);
    }
}

// ---- Squad support and alarms ----

bool ControlAI::CallSquadSupport(NPCPlayer& npc) {
    // The NPC passed in is the helper: it is called to the goal of the first fitting mate, one on
    // a linked attack or enter goal with no old goal noted. At most one call is queued; a mate
    // whose call already waits is passed over for the next.
    ZelAI& ai = *m_pAI;
    std::lock_guard guard(ai.AILock());
    for (const auto& [id, mate] : ai.GetNPCMap()) {
        if (!mate->IsLive() || mate->m_ucTeamID != npc.m_ucTeamID ||
            mate->m_ucSquadID != npc.m_ucSquadID || mate->m_iID == npc.m_iID ||
            mate->m_iGoal == npc.m_iGoal || mate->m_iOldGoal != 0) {
            continue;
        }
        const NPCGoal* goal = ai.GetGoals().Find(mate->m_iGoal);
        if (goal == nullptr || goal->m_iLinkedGoal == 0) {
            continue;
        }
        const int type = goal->m_ucType;
        if (type != NPC_GOAL_ATTACK && type != NPC_GOAL_ATTACKROOMS && type != NPC_GOAL_ENTERAREA &&
            type != NPC_GOAL_ENTERROOMS) {
            continue;
        }
        // The goal id travels in x as a float: goal 12 becomes (12, 0, 0). Floats hold whole
        // numbers exactly up to 16777216.
        auto call = std::make_unique<CAICallCmd>(
            0, npc.m_iID, mate->m_iID, Vertex3(static_cast<float>(mate->m_iGoal), 0.0f, 0.0f),
            NPC_CALL_ALARM);
        if (ai.GetMsgQueue().IsQueued(*call)) {
            continue;
        }
        ai.GetMsgQueue().Push(std::move(call));
        CONTROL_TRACE("CallSquadSupport", "NPC %d needs NPC %d to help with goal %d \n",
                      mate->m_iID, npc.m_iID, mate->m_iGoal);
        return true;
    }
    return false;
}

// The reverse of CallSquadSupport: here the mates are called to the given goal, and every fitting
// one rather than the first. A mate fits when its own goal is a different one of the same type, so
// with goal 7 an attack, a mate on attack goal 4 is called to 7.
void ControlAI::CreateAlarmMessage(NPCPlayer& npc, const NPCGoal& goal) {
    ZelAI& ai = *m_pAI;
    std::lock_guard guard(ai.AILock());
    for (const auto& [id, mate] : ai.GetNPCMap()) {
        if (!mate->IsLive() || mate->m_ucTeamID != npc.m_ucTeamID ||
            mate->m_ucSquadID != npc.m_ucSquadID || mate->m_iID == npc.m_iID ||
            mate->m_iGoal == npc.m_iGoal) {
            continue;
        }
        const NPCGoal* mateGoal = ai.GetGoals().Find(mate->m_iGoal);
        if (mateGoal == nullptr || mateGoal->m_ucType != goal.m_ucType) {
            continue;
        }
        auto call = std::make_unique<CAICallCmd>(
            0, mate->m_iID, npc.m_iID, Vertex3(static_cast<float>(goal.m_iID), 0.0f, 0.0f),
            NPC_CALL_ALARM);
        if (ai.GetMsgQueue().IsQueued(*call)) {
            continue;
        }
        ai.GetMsgQueue().Push(std::move(call));
        CONTROL_TRACE("CreateAlarmMessage", "NPC %d switching to goal %d \n", mate->m_iID,
                      goal.m_iID);
    }
}

// ---- State form ----

void ControlAI::Save(std::ostream& out) const {
    // ReadState takes the values in this same order, 20 bytes in all; m_bMissionSetUp is not among
    // them.
    binio::WriteI32(out, m_bVisibilityChanged ? 1 : 0);
    binio::WriteI32(out, m_bCutLink.load() ? 1 : 0);
    binio::WriteI32(out, m_iBlockedNPC.load());
    binio::WriteI32(out, m_lOutsideRoom.load());
    binio::WriteI32(out, m_bAllowOverwatch.load() ? 1 : 0);
}

// A truncated stream throws during the reads, before a member has changed. The returned action
// holds this, so Control AI must outlive it.
std::function<void()> ControlAI::ReadState(std::istream& in) {
    const bool visibilityChanged = binio::ReadI32(in, "visibility flag") != 0;
    const bool cutLink = binio::ReadI32(in, "link-cut flag") != 0;
    const int32_t blocked = binio::ReadI32(in, "blocked NPC");
    const int32_t outside = binio::ReadI32(in, "outside room");
    const bool overwatch = binio::ReadI32(in, "overwatch flag") != 0;
    return [this, visibilityChanged, cutLink, blocked, outside, overwatch] {
        m_bVisibilityChanged = visibilityChanged;
        m_bCutLink = cutLink;
        m_iBlockedNPC = blocked;
        m_lOutsideRoom = outside;
        m_bAllowOverwatch = overwatch;
    };
}
