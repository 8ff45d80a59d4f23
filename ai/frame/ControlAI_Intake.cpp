// Control AI's intake: every game message read into the NPC records, handed on to Command AI or
// dropped, and the NPC's current task step run for the rest.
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

namespace {

// Class of destroyable objects; such records never spot or get spotted as fighters.
constexpr uint8_t kObjectClass = 20;

}  // namespace

// ---- Intake ----

void ControlAI::ReceiveMessage(std::unique_ptr<CAIMessage> message) {
    // A message goes through up to three stages: PassOn settles those that need no task step,
    // TakeForStep updates the records and picks the NPC, and RunTaskStep runs that NPC's current
    // task. The last two stages are skipped once the message has been settled or absorbed.
    ZelAI& ai = *m_pAI;
    const int32_t kind = message->GetType();
    // Kinds without a registered name are handled just the same, but leave no line in the trace.
    if (const std::string* name = ai.KindName(kind)) {
        CONTROL_BLOCK_TRACE("ReceiveMessage", "msg=%s received from game engine at time %u \n",
                            name->c_str(), ai.GetGameTime());
    }
    if (kind == NPC_MISSION_END) {
        // Waits for the AI thread, so it must not hold the AI lock.
        SendMsgToCmdAIAndWait(std::move(message));
        return;
    }
    // The AI lock is held around the records each intake reads and writes, not around the calls
    // into the game (character snapshots, sight tests) between them, so that the game thread
    // waits only for what the AI thread does to the records. A task step is one step on the
    // records: it runs under the lock.
    m_bVisibilityChanged = false;
    // True means the message is settled, whether it was handed on or dropped, and the pointer may
    // be empty by now.
    if (PassOn(kind, message)) {
        return;
    }
    NPCPlayer* npc = TakeForStep(kind, message);
    // An empty pointer is the signal that the message was absorbed. This differs from a null NPC
    // with the message still present, which goes on to RunTaskStep and is traced there.
    if (!message) {
        return;
    }
    std::lock_guard aiLock(ai.AILock());
    RunTaskStep(npc, std::move(message));
}

// Takes the pointer by reference so that the message stays with the caller when the answer is
// false. A true answer says nothing about delivery: a shot report, or news about an NPC that has
// no record, is dropped and still counts as settled.
bool ControlAI::PassOn(int32_t kind, std::unique_ptr<CAIMessage>& message) {
    NPCMap& map = m_pAI->GetNPCMap();
    switch (kind) {
        case NPC_SHOT_AT: {
            const auto& shot = static_cast<const CAIShotAtMsg&>(*message);
            CONTROL_TRACE("ReceiveMessage", "msg=NPC_SHOT_AT shot at=%d shooter=%d \n",
                          shot.GetShotAtID(), shot.GetShooterID());
            CONTROL_TRACE("ReceiveMessage", "msg=NPC_SHOT_AT is being ignored \n\n");
            return true;
        }
        // Whether a death reaches Command AI is decided in TakeKilled, so this case does not
        // forward it itself.
        case NPC_KILLED:
            TakeKilled(std::move(message));
            return true;
        case NPC_CREATE:
            TakeCreate(std::move(message));
            return true;
        // Neither kind is tied to an NPC record here, so they are handed on without a lookup.
        case NPC_DELETE_NODES:
        case NPC_MISSION_START:
            SendMsgToCmdAI(std::move(message));
            return true;
        case NPC_TIME_TOGGLE:
            CONTROL_TRACE("ReceiveMessage", "msg=NPC_TIME_TOGGLE ClockTicking() is %d \n\n",
                          static_cast<const CAITimeToggleMsg&>(*message).ClockTicking() ? 1 : 0);
            SendMsgToCmdAI(std::move(message));
            return true;
        case NPC_BROKEN: {
            // The id is copied out before the message is moved away, since the typed reference
            // points into the message.
            const int32_t id = static_cast<const CAIBrokenMsg&>(*message).GetBrokenID();
            if (map.Find(id, true) == nullptr) {
                CONTROL_TRACE("ReceiveMessage", "msg=NPC_BROKEN received for NULL npc=%d \n", id);
                return true;
            }
            SendMsgToCmdAI(std::move(message));
            return true;
        }
        case NPC_STATUS: {
            const int32_t id = static_cast<const CAITroopStatusMsg&>(*message).GetNPCID();
            if (map.Find(id, true) == nullptr) {
                CONTROL_TRACE("ReceiveMessage", "msg=NPC_STATUS received for NULL npc=%d \n", id);
                return true;
            }
            SendMsgToCmdAI(std::move(message));
            return true;
        }
        case NPC_VOICE_MSG: {
            const int32_t id = static_cast<const CAIVoiceMessage&>(*message).GetSpeakerID();
            CONTROL_TRACE("ReceiveMessage", "msg=NPC_VOICE_MSG for NPC %d received \n\n", id);
            // Speech is handed on only for a speaker with a record; otherwise the message is
            // released when the caller returns.
            if (map.Find(id, true) != nullptr) {
                SendMsgToCmdAI(std::move(message));
            }
            return true;
        }
        default:
            return false;
    }
}

// Gives two results: the NPC whose step should run, and whether the message survives. Kinds not
// listed leave the NPC null and the message intact, so RunTaskStep traces them and does nothing
// more.
NPCPlayer* ControlAI::TakeForStep(int32_t kind, std::unique_ptr<CAIMessage>& message) {
    NPCMap& map = m_pAI->GetNPCMap();
    NPCPlayer* npc = nullptr;
    switch (kind) {
        case NPC_PLAYER_VISIBLE:
            npc = TakePlayerVisible(*message);
            // Sightings can repeat while nothing changes, and running a step for each repeat would
            // be wasted. A null NPC keeps its message, so the missing record still shows up in the
            // trace.
            if (npc != nullptr && !m_bVisibilityChanged) {
                message.reset();  // nothing changed for the NPC
            }
            break;
        case NPC_ROOM_CHANGED:
            // The record's room is not changed here; the message is used to find the NPC whose
            // step should run.
            npc = map.Find(static_cast<const CAIRoomChangedMsg&>(*message).GetNPCID(), true);
            break;
        case NPC_SPOTTED:
            npc = map.Find(static_cast<const CAISpottedMsg&>(*message).GetSpottedID(), true);
            break;
        case NPC_OBJECTS_DROPPED:
            npc = map.Find(static_cast<const CAIObjectsDroppedMsg&>(*message).GetNPCID(), true);
            break;
        case NPC_ARRIVED:
            npc = TakeArrival(message);  // absorbed: reset
            break;
        case NPC_BLOCKED:
        case NPC_BUMPED:
            npc = TakeBlocked(*message, kind == NPC_BUMPED);
            // Tested after TakeBlocked has run, so a bumper's new place is recorded even when the
            // message is then absorbed.
            if (npc != nullptr && npc->m_iID == m_iBlockedNPC.load()) {
                message.reset();  // Command AI is unblocking this NPC already
            }
            break;
        case NPC_DAMAGED:
            npc = TakeDamaged(*message);
            break;
        default:
            break;
    }
    return npc;
}

// The returned NPC is the one that was seen, not the one that saw it. Whether its visibility
// changed comes back separately in m_bVisibilityChanged, which TakeForStep reads straight
// afterwards.
NPCPlayer* ControlAI::TakePlayerVisible(const CAIMessage& message) {
    ZelAI& ai = *m_pAI;
    NPCMap& map = ai.GetNPCMap();
    const auto& visible = static_cast<const CAIPlayerVisibleMsg&>(message);
    const int32_t spottedId = visible.GetSpottedID();
    const int32_t spotterId = visible.GetSpotterID();
    CONTROL_TRACE("ReceiveMessage", "msg=NPC_PLAYER_VISIBLE spotted=%d spotter=%d \n", spottedId,
                  spotterId);

    NPCPlayer* spotted = map.Find(spottedId, true);
    if (spotted == nullptr) {
        // The snapshot is fetched for the trace alone, to tell an object the game knows from one
        // it does not. This happens before the AI lock is taken.
        if (std::unique_ptr<GameObjInfo> info = ai.GetCharacterInfo(spottedId)) {
            CONTROL_TRACE("ReceiveMessage",
                          "msg=NPC_PLAYER_VISIBLE some object %d "
                          "GetTargetID()=%d was seen \n\n",
                          spottedId, info->GetTargetID());
        } else {
            CONTROL_TRACE("ReceiveMessage",
                          "msg=NPC_PLAYER_VISIBLE for object %d arrived - Object "
                          "NOT FOUND \n\n",
                          spottedId);
        }
        return nullptr;  // the step traces "NPC was NULL"
    }

    std::lock_guard records(ai.AILock());
    NPCPlayer* spotter = map.Find(spotterId, true);
    constexpr uint32_t kNotSpotting = NPC_WAITING_STATE | NPC_CAPTURED_STATE;
    // The null test must stay first, because the tests after it read the spotter. Objects, team
    // mates and waiting or captured characters do not count as sightings.
    if (spotter == nullptr || spotter->m_ucClassID == kObjectClass ||
        spotted->m_ucClassID == kObjectClass || spotter->m_ucTeamID == spotted->m_ucTeamID ||
        spotter->HasState(kNotSpotting) || spotted->HasState(kNotSpotting)) {
        if (spotter == nullptr) {
            CONTROL_TRACE("ReceiveMessage",
                          "msg=NPC_PLAYER_VISIBLE Spotter NPC %d - player NOT "
                          "FOUND \n\n",
                          spotterId);
        } else {
            CONTROL_TRACE("ReceiveMessage",
                          "msg=NPC_PLAYER_VISIBLE same team or captive spotting "
                          "\n\n");
        }
        m_bVisibilityChanged = false;
        // Returning the spotted NPC with the flag false makes TakeForStep drop the message. A null
        // return would send it on to the step instead.
        return spotted;  // released by the caller: nothing changed
    }

    {
        std::lock_guard guard(ai.AILock());
        // NPC_VISIBLE_STATE follows the latest report, while NPC_SEEN_STATE is set here and not
        // taken back. A first sighting sets both and reports a change, a second one changes
        // nothing, and a later loss of sight clears the visible bit, keeps the seen bit and
        // reports a change again.
        if (visible.IsVisible()) {
            spotted->m_dwState |= NPC_SEEN_STATE;
            if (!spotted->HasState(NPC_VISIBLE_STATE)) {
                spotted->m_dwState |= NPC_VISIBLE_STATE;
                m_bVisibilityChanged = true;
            }
        } else if (spotted->HasState(NPC_VISIBLE_STATE)) {
            spotted->m_dwState &= ~static_cast<uint32_t>(NPC_VISIBLE_STATE);
            m_bVisibilityChanged = true;
        }
    }
    if (visible.IsVisible()) {
        CONTROL_TRACE("ReceiveMessage",
                      "msg=NPC_PLAYER_VISIBLE for NPC %d arrived VISIBLE spotter "
                      "%d \n\n",
                      spottedId, spotterId);
    } else {
        CONTROL_TRACE("ReceiveMessage",
                      "msg=NPC_PLAYER_VISIBLE for NPC %d arrived NOT visible  "
                      "spotter %d \n\n",
                      spottedId, spotterId);
    }
    return spotted;
}

namespace {

// The NPC's room and place as the game's snapshot has them, when there is one.
void TakeSnapshotPlace(ZelAI& ai, NPCPlayer& npc, const GameObjInfo* info) {
    // Without a snapshot the record keeps its last known room and place.
    if (info != nullptr) {
        std::lock_guard guard(ai.AILock());
        ai.GetNPCMap().SetRoom(npc, info->GetRoomID());
        npc.m_vxLoc = info->GetPosition();
    }
}

// The NPC stands at `point` (at the snapshot's place and room when there is one), arrived from
// its last place and room.
void RecordArrival(ZelAI& ai, NPCPlayer& npc, const Vertex3& point, const GameObjInfo* info) {
    std::lock_guard guard(ai.AILock());
    // The old place and, further down, the last room must be saved before the new values go in;
    // otherwise both pairs would be equal and a change of room could not be noticed.
    npc.m_vxOldLoc = npc.m_vxLoc;
    npc.m_vxLoc = point;
    // Keeps the point from the message even when the snapshot's place replaces m_vxLoc below.
    // IsSettledDuplicate compares later messages with it, and a snapshot that differs slightly,
    // say x 100.4 for a reported 100, would never match.
    npc.m_vxLastArrive = point;
    npc.m_spSpeed = NPC_SPEED_STOPPED;
    npc.m_lLastRoom = npc.m_lRoom;
    if (info != nullptr) {
        ai.GetNPCMap().SetRoom(npc, info->GetRoomID());
        npc.m_vxLoc = info->GetPosition();
    }
}

}  // namespace

// Must be called without the AI lock held. The unlock further down would otherwise drop just one
// of this thread's holds, and the game thread would still be kept waiting during the sight test.
NPCPlayer* ControlAI::TakeArrival(std::unique_ptr<CAIMessage>& message) {
    ZelAI& ai = *m_pAI;
    const auto& arrived = static_cast<const CAIArrivedMsg&>(*message);
    NPCPlayer* npc = ai.GetNPCMap().Find(arrived.GetNPCID(), true);
    if (npc == nullptr) {
        return nullptr;
    }
    const Vertex3 p = arrived.GetVertex();
    const std::unique_ptr<GameObjInfo> info = ai.GetCharacterInfo(arrived.GetNPCID());
    // Without a snapshot the reported point stands in, so the duplicate test below still has a
    // place to compare.
    const Vertex3 q = info ? info->GetPosition() : p;
    // The records from here on, except while the game is asked who sees the NPC.
    std::unique_lock records(ai.AILock());
    // While the mission is being set up, the arrival just refreshes room and place. Neither the
    // arrival fields nor the speed is touched, and no step runs.
    if (m_bMissionSetUp.load()) {
        CONTROL_TRACE("ReceiveMessage",
                      "msg=NPC_ARRIVED for NPC %d while CmdAI is still creating "
                      "\n",
                      npc->m_iID);
        TakeSnapshotPlace(ai, *npc, info.get());
        message.reset();
        return nullptr;
    }
    // Has to come before RecordArrival, which stores this message's point as the last arrival and
    // would make the comparison match for each message.
    if (IsSettledDuplicate(*npc, *message, p, q)) {
        TakeSnapshotPlace(ai, *npc, info.get());
        message.reset();
        return nullptr;
    }
    RecordArrival(ai, *npc, p, info.get());
    // This can differ only when a snapshot supplied a room, because RecordArrival otherwise leaves
    // both fields equal. Knowledge is shared and the room costs are reset once per change of room.
    if (npc->m_lLastRoom != npc->m_lRoom) {
        ShareRoomKnowledge(*npc);
        std::lock_guard guard(ai.AILock());
        npc->m_lCostRoom = 0;
        npc->m_iRoomCost = 0;
    }
    Vertex3 loc;
    {
        std::lock_guard guard(ai.AILock());
        // Copied while the lock is held, so that the sight test and the notes after it speak of
        // the same place even if the record changes in between.
        loc = npc->m_vxLoc;
    }
    // The sight test calls into the game, so the lock is released for its duration and taken again
    // before the result is written.
    records.unlock();
    const bool seen = ai.GetAstar(ZelAI::kGameSlot).CanBeSeen(npc, loc);
    records.lock();
    NoteArrivalSight(*npc, loc, seen);
    return npc;
}

// Asks two questions. First, whether the message is a repeat: its point equals the last arrival
// exactly, or the queue holds the same message. Second, whether the NPC really stands at the place
// the game reports. A repeat of (10, 20, 0) is absorbed for an NPC standing there, but handled as
// a normal arrival if the NPC's speed is not NPC_SPEED_STOPPED.
bool ControlAI::IsSettledDuplicate(const NPCPlayer& npc, const CAIMessage& message,
                                   const Vertex3& point, const Vertex3& reported) {
    ZelAI& ai = *m_pAI;
    const Vertex3& p = point;
    const Vertex3& q = reported;
    Vertex3 lastArrive;
    {
        std::lock_guard guard(ai.AILock());
        lastArrive = npc.m_vxLastArrive;
    }
    // The queue is searched only when the point differs from the last arrival.
    if (!(p == lastArrive || ai.GetMsgQueue().IsQueued(message))) {
        return false;
    }
    CONTROL_TRACE("ReceiveMessage",
                  "DUPLICATE msg=NPC_ARRIVED for NPC %d at %f,%f,%f in room "
                  "%d \n",
                  npc.m_iID, p.x, p.y, p.z, npc.m_lRoom);
    CONTROL_TRACE("ReceiveMessage",
                  "DUPLICATE msg=NPC_ARRIVED vxMsg=%f,%f,%f  "
                  "m_vxLastArrive=%f,%f,%f \n",
                  p.x, p.y, p.z, lastArrive.x, lastArrive.y, lastArrive.z);
    CONTROL_TRACE("ReceiveMessage",
                  "DUPLICATE msg=NPC_ARRIVED msg_queue.Size() is %d "
                  "vxObjInfo=%f,%f,%f \n\n",
                  ai.GetMsgQueue().Size(), q.x, q.y, q.z);
    return IsAtVertex(npc, q) && npc.m_spSpeed == NPC_SPEED_STOPPED;
}

// Expects the caller to hold the AI lock, as TakeArrival does again by this point. It can raise
// m_bVisibilityChanged but does not clear it; ReceiveMessage does that once for each message.
void ControlAI::NoteArrivalSight(NPCPlayer& npc, const Vertex3& loc, bool seen) {
    if (seen != npc.HasState(NPC_VISIBLE_STATE)) {
        SetStateBit(npc, NPC_VISIBLE_STATE, seen);
        m_bVisibilityChanged = true;
    }
    if (seen) {
        CONTROL_TRACE("ReceiveMessage",
                      "msg=NPC_ARRIVED for NPC %d is VISIBLE at %f,%f,%f in room "
                      "%d \n",
                      npc.m_iID, loc.x, loc.y, loc.z, npc.m_lRoom);
    } else {
        CONTROL_TRACE("ReceiveMessage",
                      "msg=NPC_ARRIVED for NPC %d is NOT VISIBLE at %f,%f,%f in "
                      "room %d \n",
                      npc.m_iID, loc.x, loc.y, loc.z, npc.m_lRoom);
    }
    CONTROL_TRACE("ReceiveMessage",
                  "msg=NPC_ARRIVED for NPC %d arriving %f,%f,%f in room=%d "
                  "lastroom=%d \n\n",
                  npc.m_iID, loc.x, loc.y, loc.z, npc.m_lRoom, npc.m_lLastRoom);
    // Truncated values are compared, so a place such as (0.4, 0.7, 0.2) counts as zero too. It is
    // traced and otherwise treated like any other place.
    if (Trunc(loc.x) == 0 && Trunc(loc.y) == 0 && Trunc(loc.z) == 0) {
        CONTROL_TRACE("ReceiveMessage", "msg=NPC_ARRIVED for NPC %d has ZERO LOCATION \n\n",
                      npc.m_iID);
    }
}

// Both kinds share one message layout, and the NPC returned is the one that was held up, not the
// one in its way.
NPCPlayer* ControlAI::TakeBlocked(const CAIMessage& message, bool bumped) {
    NPCMap& map = m_pAI->GetNPCMap();
    std::lock_guard records(m_pAI->AILock());
    const auto& blocked = static_cast<const CAIBlockedMsg&>(message);
    const Vertex3& point = blocked.GetVertex();
    if (bumped) {
        // In a bump the reported point becomes the bumper's place. A bumper without a record is
        // passed over, and the blocked NPC's own place is left alone in either case.
        if (NPCPlayer* bumper = map.Find(blocked.GetBlockerID(), true)) {
            std::lock_guard guard(m_pAI->AILock());
            bumper->m_vxLoc = point;
        }
    }
    CONTROL_TRACE("ReceiveMessage", "msg=%s blocked=%d blocker=%d at %f,%f,%f \n",
                  bumped ? "NPC_BUMPED" : "NPC_BLOCKED", blocked.GetBlockedID(),
                  blocked.GetBlockerID(), point.x, point.y, point.z);
    return map.Find(blocked.GetBlockedID(), true);
}

void ControlAI::TakeKilled(std::unique_ptr<CAIMessage> message) {
    std::lock_guard records(m_pAI->AILock());
    const int32_t id = static_cast<const CAIKilledMsg&>(*message).GetNPCID();
    NPCPlayer* npc = m_pAI->GetNPCMap().Find(id, true);
    if (npc == nullptr) {
        CONTROL_TRACE("ReceiveMessage", "msg=NPC_KILLED duplicate received for npc=%d \n", id);
        return;
    }
    // The record is marked dead but stays in the map, and the mark is set before Command AI hears
    // of the death.
    SetStateBit(*npc, NPC_DEAD_STATE, true);
    CONTROL_TRACE("ReceiveMessage", "msg=NPC_KILLED npc=%d squad=%d team=%d \n", id,
                  npc->m_ucSquadID, npc->m_ucTeamID);
    // A death in team 0 ends here: it is recorded, but Command AI is not told.
    if (npc->m_ucTeamID != 0) {
        SendMsgToCmdAI(std::move(message));
    }
}

NPCPlayer* ControlAI::TakeDamaged(const CAIMessage& message) {
    ZelAI& ai = *m_pAI;
    const auto& damaged = static_cast<const CAIDamagedMsg&>(message);
    const std::unique_ptr<GameObjInfo> info = ai.GetCharacterInfo(damaged.GetDamagedID());
    NPCPlayer* npc = ai.GetNPCMap().Find(damaged.GetDamagedID(), true);
    // The state belongs to the snapshot, so info has to live as long as state is used, including
    // in the trace at the end.
    const CharacterState* state = info ? info->GetCharacterState() : nullptr;
    // Without a record or a character state the stored values stay as they were. The NPC is still
    // returned, so its step runs on the damage message either way.
    if (npc != nullptr && state != nullptr) {
        std::lock_guard guard(ai.AILock());
        // The fraction is dropped, not rounded: a health of 87.9 is stored as 87.
        npc->m_ucHealth = static_cast<uint8_t>(Trunc(state->GetHealth()));
        npc->m_ucMorale = static_cast<uint8_t>(Trunc(state->GetMorale()));
        npc->m_iStance = state->GetStance();
        npc->m_spSpeed = state->GetSpeed();
    }
    CONTROL_TRACE("ReceiveMessage", "msg=NPC_DAMAGED npc=%d inflictor=%d type=%d amount=%d \n",
                  damaged.GetDamagedID(), damaged.GetInflictorID(), damaged.GetDamageType(),
                  damaged.GetAmount());
    if (state != nullptr) {
        const Vertex3 velocity = info->GetVelocity();
        CONTROL_TRACE("ReceiveMessage",
                      "msg=NPC_DAMAGED health=%f morale=%f stamina=%f stance=%d "
                      "speed=%d velocity=%f,%f,%f \n",
                      state->GetHealth(), state->GetMorale(), state->GetStamina(),
                      state->GetStance(), state->GetSpeed(), velocity.x, velocity.y, velocity.z);
    }
    return npc;
}

void ControlAI::TakeCreate(std::unique_ptr<CAIMessage> message) {
    ZelAI& ai = *m_pAI;
    const auto& create = static_cast<const CAICreateMsg&>(*message);
    // Both ids are copied because the message is given away at the end.
    const int32_t oldId = create.GetOldID();
    const int32_t newId = create.GetNewID();
    if (ai.GetNPCMap().Find(oldId, true) == nullptr) {
        CONTROL_TRACE("ReceiveMessage", "msg=NPC_CREATE for NULL NPC new=%d \n", newId);
    } else {
        CONTROL_TRACE("ReceiveMessage", "msg=NPC_CREATE old=%d new=%d \n", oldId, newId);
        // The record is moved to its new id before the message goes on, so that Command AI can
        // already find it there. If the new id is taken, the NPC keeps the old one.
        if (!ai.GetNPCMap().Rekey(oldId, newId)) {
            CONTROL_TRACE("ReceiveMessage",
                          "msg=NPC_CREATE new id %d is taken, NPC keeps id %d "
                          "\n",
                          newId, oldId);
        }
    }
    // Handed on in each case, even without a record or with the new id refused, unlike NPC_BROKEN
    // and NPC_STATUS, which are dropped when the NPC is unknown.
    SendMsgToCmdAI(std::move(message));
}

// ---- Task-step dispatch ----

void ControlAI::RunTaskStep(NPCPlayer* npc, std::unique_ptr<CAIMessage> message) {
    // Reached for kinds that TakeForStep does not handle and for ids without a record. The message
    // is released on return.
    if (npc == nullptr) {
        CONTROL_TRACE("ReceiveMessage", "NPC was NULL \n\n");
        return;
    }
    // Panic and berserk come before the task: such an NPC gets the plain moving step whatever
    // m_iTask says, and the task itself is left unchanged for later.
    if (npc->HasState(NPC_PANIC_STATE | NPC_BERSERK_STATE)) {
        DoNPCmoving(*npc, std::move(message));
        return;
    }
    switch (npc->m_iTask) {
        case NPC_TASK_ACTIVATE:
            DoNPCactivate(*npc, std::move(message));
            break;
        case NPC_TASK_MOVECOVER:
            // The message is lent by reference here, not moved in as for most other steps. If the
            // step leaves it in place, it is released when this method returns.
            DoNPCmovecover(*npc, message, true);
            break;
        case NPC_TASK_SHOOTCOVER:
        case NPC_TASK_DUCKSHOOT:
        case NPC_TASK_MOVESHOOT:
        case NPC_TASK_SHOOTMOVE:
            DoNPCmoveshoot(*npc, std::move(message));
            break;
        case NPC_TASK_STANDSHOOT:
            // The order matters: shooting only looks at the message, while moving takes it over.
            // The other way round, DoNPCShoot would be given a null pointer.
            DoNPCShoot(*npc, message.get());
            DoNPCmoving(*npc, std::move(message));
            break;
        case NPC_TASK_CIRCLESTRAFE:
            DoNPCcirclestrafe(*npc, std::move(message));
            break;
        case NPC_TASK_MOVESTEALTH:
            DoNPCmovestealth(*npc, std::move(message));
            break;
        case NPC_TASK_HITRUN:
            DoNPChitrun(*npc, std::move(message));
            break;
        case NPC_TASK_AMBUSH:
            DoNPCambush(*npc, std::move(message));
            break;
        // These tasks differ in their goals and arguments but share one step, so a change to
        // DoNPCmoving reaches all of them, along with standing shooters and panicking or berserk
        // NPCs.
        case NPC_TASK_RUNAWAY:
        case NPC_TASK_FLOCKING:
        case NPC_TASK_AVOID:
        case NPC_TASK_ESCORT:
        case NPC_TASK_FORMATION:
        case NPC_TASK_CAPTURE:
        case NPC_TASK_MOVERUN:
        case NPC_TASK_MOVECRAWL:
        case NPC_TASK_MOVECROUCH:
        case NPC_TASK_BOUNDING:
            DoNPCmoving(*npc, std::move(message));
            break;
        case NPC_TASK_OVERWATCH:
            DoNPCoverwatch(*npc, std::move(message));
            break;
        case NPC_TASK_PURSUE:
            DoNPCpursue(*npc, std::move(message));
            break;
        case NPC_TASK_PATROL:
            DoNPCpatrol(*npc, std::move(message));
            break;
        case NPC_TASK_RALLY:
        case NPC_TASK_REPAIR:
        case NPC_TASK_SUPPORT:
        case NPC_TASK_RECHARGE:
        case NPC_TASK_RELOAD:
            DoNPCsupport(*npc, std::move(message));
            break;
        case NPC_TASK_DUMMY:
            DoNPCdummy(*npc, std::move(message));
            break;
        default:
            break;  // no step: the message is released and Command AI does not see it
    }
}
