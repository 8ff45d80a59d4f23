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

constexpr const char* kObjectsFile = "Objects.ini";
constexpr const char* kUnknownObject = "Unknown";
// Class of destroyable objects; such records never spot or get spotted as fighters.
constexpr uint8_t kObjectClass = 20;
// The tracked player's character counts as standing when every velocity component is below this.
constexpr float kStoppedSpeed = 0.002f;

}  // namespace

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
        if (std::chrono::steady_clock::now() >= deadline) {
            ai.RequestStop();
            return;
        }
        if (ai.IsStopping() && ai.HasStopped()) {
            return;
        }
    }
}

// ---- Intake ----

void ControlAI::ReceiveMessage(std::unique_ptr<CAIMessage> message) {
    ZelAI& ai = *m_pAI;
    NPCMap& map = ai.GetNPCMap();
    const int32_t kind = message->GetType();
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
    NPCPlayer* npc = nullptr;

    switch (kind) {
        case NPC_PLAYER_VISIBLE:
            npc = TakePlayerVisible(*message);
            if (npc != nullptr && !m_bVisibilityChanged) {
                return;  // released: nothing changed for the NPC
            }
            break;
        case NPC_ROOM_CHANGED:
            npc = map.Find(static_cast<const CAIRoomChangedMsg&>(*message).GetNPCID(), true);
            break;
        case NPC_SHOT_AT: {
            const auto& shot = static_cast<const CAIShotAtMsg&>(*message);
            CONTROL_TRACE("ReceiveMessage", "msg=NPC_SHOT_AT shot at=%d shooter=%d \n",
                          shot.GetShotAtID(), shot.GetShooterID());
            CONTROL_TRACE("ReceiveMessage", "msg=NPC_SHOT_AT is being ignored \n\n");
            return;
        }
        case NPC_SPOTTED:
            npc = map.Find(static_cast<const CAISpottedMsg&>(*message).GetSpottedID(), true);
            break;
        case NPC_OBJECTS_DROPPED:
            npc = map.Find(static_cast<const CAIObjectsDroppedMsg&>(*message).GetNPCID(), true);
            break;
        case NPC_ARRIVED:
            npc = TakeArrival(message);
            if (!message) {
                return;  // absorbed
            }
            break;
        case NPC_BLOCKED:
        case NPC_BUMPED:
            npc = TakeBlocked(*message, kind == NPC_BUMPED);
            if (npc != nullptr && npc->m_iID == m_iBlockedNPC.load()) {
                return;  // Command AI is unblocking this NPC already
            }
            break;
        case NPC_KILLED:
            TakeKilled(std::move(message));
            return;
        case NPC_DAMAGED:
            npc = TakeDamaged(*message);
            break;
        case NPC_CREATE:
            TakeCreate(std::move(message));
            return;
        case NPC_DELETE_NODES:
        case NPC_MISSION_START:
            SendMsgToCmdAI(std::move(message));
            return;
        case NPC_TIME_TOGGLE:
            CONTROL_TRACE("ReceiveMessage", "msg=NPC_TIME_TOGGLE ClockTicking() is %d \n\n",
                          static_cast<const CAITimeToggleMsg&>(*message).ClockTicking() ? 1 : 0);
            SendMsgToCmdAI(std::move(message));
            return;
        case NPC_BROKEN: {
            const int32_t id = static_cast<const CAIBrokenMsg&>(*message).GetBrokenID();
            if (map.Find(id, true) == nullptr) {
                CONTROL_TRACE("ReceiveMessage", "msg=NPC_BROKEN received for NULL npc=%d \n", id);
                return;
            }
            SendMsgToCmdAI(std::move(message));
            return;
        }
        case NPC_STATUS: {
            const int32_t id = static_cast<const CAITroopStatusMsg&>(*message).GetNPCID();
            if (map.Find(id, true) == nullptr) {
                CONTROL_TRACE("ReceiveMessage", "msg=NPC_STATUS received for NULL npc=%d \n", id);
                return;
            }
            SendMsgToCmdAI(std::move(message));
            return;
        }
        case NPC_VOICE_MSG: {
            const int32_t id = static_cast<const CAIVoiceMessage&>(*message).GetSpeakerID();
            CONTROL_TRACE("ReceiveMessage", "msg=NPC_VOICE_MSG for NPC %d received \n\n", id);
            if (map.Find(id, true) != nullptr) {
                SendMsgToCmdAI(std::move(message));
            }
            return;
        }
        default:
            break;
    }
    std::lock_guard aiLock(ai.AILock());
    RunTaskStep(npc, std::move(message));
}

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
        return spotted;  // released by the caller: nothing changed
    }

    {
        std::lock_guard guard(ai.AILock());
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

NPCPlayer* ControlAI::TakeArrival(std::unique_ptr<CAIMessage>& message) {
    ZelAI& ai = *m_pAI;
    const auto& arrived = static_cast<const CAIArrivedMsg&>(*message);
    NPCPlayer* npc = ai.GetNPCMap().Find(arrived.GetNPCID(), true);
    if (npc == nullptr) {
        return nullptr;
    }
    const Vertex3 p = arrived.GetVertex();
    const std::unique_ptr<GameObjInfo> info = ai.GetCharacterInfo(arrived.GetNPCID());
    const Vertex3 q = info ? info->GetPosition() : p;
    // The records from here on, except while the game is asked who sees the NPC.
    std::unique_lock records(ai.AILock());

    auto takeSnapshotPlace = [&] {
        if (info) {
            std::lock_guard guard(ai.AILock());
            ai.GetNPCMap().SetRoom(*npc, info->GetRoomID());
            npc->m_vxLoc = info->GetPosition();
        }
    };

    if (m_bMissionSetUp.load()) {
        CONTROL_TRACE("ReceiveMessage",
                      "msg=NPC_ARRIVED for NPC %d while CmdAI is still creating "
                      "\n",
                      npc->m_iID);
        takeSnapshotPlace();
        message.reset();
        return nullptr;
    }

    Vertex3 lastArrive;
    {
        std::lock_guard guard(ai.AILock());
        lastArrive = npc->m_vxLastArrive;
    }
    if (p == lastArrive || ai.GetMsgQueue().IsQueued(*message)) {
        CONTROL_TRACE("ReceiveMessage",
                      "DUPLICATE msg=NPC_ARRIVED for NPC %d at %f,%f,%f in room "
                      "%d \n",
                      npc->m_iID, p.x, p.y, p.z, npc->m_lRoom);
        CONTROL_TRACE("ReceiveMessage",
                      "DUPLICATE msg=NPC_ARRIVED vxMsg=%f,%f,%f  "
                      "m_vxLastArrive=%f,%f,%f \n",
                      p.x, p.y, p.z, lastArrive.x, lastArrive.y, lastArrive.z);
        CONTROL_TRACE("ReceiveMessage",
                      "DUPLICATE msg=NPC_ARRIVED msg_queue.Size() is %d "
                      "vxObjInfo=%f,%f,%f \n\n",
                      ai.GetMsgQueue().Size(), q.x, q.y, q.z);
        if (IsAtVertex(*npc, q) && npc->m_spSpeed == NPC_SPEED_STOPPED) {
            takeSnapshotPlace();
            message.reset();
            return nullptr;
        }
    }

    {
        std::lock_guard guard(ai.AILock());
        npc->m_vxOldLoc = npc->m_vxLoc;
        npc->m_vxLoc = p;
        npc->m_vxLastArrive = p;
        npc->m_spSpeed = NPC_SPEED_STOPPED;
        npc->m_lLastRoom = npc->m_lRoom;
        if (info) {
            ai.GetNPCMap().SetRoom(*npc, info->GetRoomID());
            npc->m_vxLoc = info->GetPosition();
        }
    }

    if (npc->m_lLastRoom != npc->m_lRoom) {
        ShareRoomKnowledge(*npc);
        std::lock_guard guard(ai.AILock());
        npc->m_lCostRoom = 0;
        npc->m_iRoomCost = 0;
    }

    Vertex3 loc;
    {
        std::lock_guard guard(ai.AILock());
        loc = npc->m_vxLoc;
    }
    records.unlock();
    const bool seen = ai.GetAstar(ZelAI::kGameSlot).CanBeSeen(npc, loc);
    records.lock();
    if (seen != npc->HasState(NPC_VISIBLE_STATE)) {
        SetStateBit(*npc, NPC_VISIBLE_STATE, seen);
        m_bVisibilityChanged = true;
    }
    if (seen) {
        CONTROL_TRACE("ReceiveMessage",
                      "msg=NPC_ARRIVED for NPC %d is VISIBLE at %f,%f,%f in room "
                      "%d \n",
                      npc->m_iID, loc.x, loc.y, loc.z, npc->m_lRoom);
    } else {
        CONTROL_TRACE("ReceiveMessage",
                      "msg=NPC_ARRIVED for NPC %d is NOT VISIBLE at %f,%f,%f in "
                      "room %d \n",
                      npc->m_iID, loc.x, loc.y, loc.z, npc->m_lRoom);
    }
    CONTROL_TRACE("ReceiveMessage",
                  "msg=NPC_ARRIVED for NPC %d arriving %f,%f,%f in room=%d "
                  "lastroom=%d \n\n",
                  npc->m_iID, loc.x, loc.y, loc.z, npc->m_lRoom, npc->m_lLastRoom);
    if (Trunc(loc.x) == 0 && Trunc(loc.y) == 0 && Trunc(loc.z) == 0) {
        CONTROL_TRACE("ReceiveMessage", "msg=NPC_ARRIVED for NPC %d has ZERO LOCATION \n\n",
                      npc->m_iID);
    }
    return npc;
}

NPCPlayer* ControlAI::TakeBlocked(const CAIMessage& message, bool bumped) {
    NPCMap& map = m_pAI->GetNPCMap();
    std::lock_guard records(m_pAI->AILock());
    const auto& blocked = static_cast<const CAIBlockedMsg&>(message);
    const Vertex3& point = blocked.GetVertex();
    if (bumped) {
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
    SetStateBit(*npc, NPC_DEAD_STATE, true);
    CONTROL_TRACE("ReceiveMessage", "msg=NPC_KILLED npc=%d squad=%d team=%d \n", id,
                  npc->m_ucSquadID, npc->m_ucTeamID);
    if (npc->m_ucTeamID != 0) {
        SendMsgToCmdAI(std::move(message));
    }
}

NPCPlayer* ControlAI::TakeDamaged(const CAIMessage& message) {
    ZelAI& ai = *m_pAI;
    const auto& damaged = static_cast<const CAIDamagedMsg&>(message);
    const std::unique_ptr<GameObjInfo> info = ai.GetCharacterInfo(damaged.GetDamagedID());
    NPCPlayer* npc = ai.GetNPCMap().Find(damaged.GetDamagedID(), true);
    const CharacterState* state = info ? info->GetCharacterState() : nullptr;
    if (npc != nullptr && state != nullptr) {
        std::lock_guard guard(ai.AILock());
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
    const int32_t oldId = create.GetOldID();
    const int32_t newId = create.GetNewID();
    if (ai.GetNPCMap().Find(oldId, true) == nullptr) {
        CONTROL_TRACE("ReceiveMessage", "msg=NPC_CREATE for NULL NPC new=%d \n", newId);
    } else {
        CONTROL_TRACE("ReceiveMessage", "msg=NPC_CREATE old=%d new=%d \n", oldId, newId);
        if (!ai.GetNPCMap().Rekey(oldId, newId)) {
            CONTROL_TRACE("ReceiveMessage",
                          "msg=NPC_CREATE new id %d is taken, NPC keeps id %d "
                          "\n",
                          newId, oldId);
        }
    }
    SendMsgToCmdAI(std::move(message));
}

// ---- Task-step dispatch ----

void ControlAI::RunTaskStep(NPCPlayer* npc, std::unique_ptr<CAIMessage> message) {
    if (npc == nullptr) {
        CONTROL_TRACE("ReceiveMessage", "NPC was NULL \n\n");
        return;
    }
    if (npc->HasState(NPC_PANIC_STATE | NPC_BERSERK_STATE)) {
        DoNPCmoving(*npc, std::move(message));
        return;
    }
    switch (npc->m_iTask) {
        case NPC_TASK_ACTIVATE:
            DoNPCactivate(*npc, std::move(message));
            break;
        case NPC_TASK_MOVECOVER:
            DoNPCmovecover(*npc, message, true);
            break;
        case NPC_TASK_SHOOTCOVER:
        case NPC_TASK_DUCKSHOOT:
        case NPC_TASK_MOVESHOOT:
        case NPC_TASK_SHOOTMOVE:
            DoNPCmoveshoot(*npc, std::move(message));
            break;
        case NPC_TASK_STANDSHOOT:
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

// ---- Timed requests ----

void ControlAI::RequestCallBack(uint32_t requestTime, uint32_t fireTime,
                                void (*procedure)(void*, uint32_t), int32_t id, int32_t secondId) {
    auto context = std::make_unique<GameCallbackContext>(
        GameCallbackContext{m_pAI, id, secondId, procedure, fireTime});
    GameCallbackContext* argument = context.get();
    {
        std::lock_guard hold(m_callbackLock);
        m_pendingCallbacks.emplace(argument, std::move(context));
    }
    m_pAI->SendCmdToGame(
        std::make_unique<CAICallbackRequest>(requestTime, fireTime, procedure, argument));
}

std::unique_ptr<GameCallbackContext> ControlAI::TakeCallbackContext(
    const GameCallbackContext* context) {
    std::lock_guard hold(m_callbackLock);
    auto pending = m_pendingCallbacks.find(context);
    if (pending == m_pendingCallbacks.end())
        return nullptr;
    std::unique_ptr<GameCallbackContext> taken = std::move(pending->second);
    m_pendingCallbacks.erase(pending);
    return taken;
}

void ControlAI::SetNPCPingCallBack(int32_t id, uint32_t delayMs) {
    if (m_pAI->IsStopping()) {
        return;
    }
    const uint32_t now = m_pAI->GetGameTime();
    CONTROL_TRACE("SetNPCPingCallBack", "for NPC %d in %u ms \n", id, delayMs);
    // A ping of the NPC still to come and due by then looks at it in time. Each look that asks
    // for one more would otherwise keep every earlier chain of pings going beside its own: the
    // NPC's arrivals would grow with every arrival from elsewhere. One overdue is not counted on
    // (the game may have let it go).
    {
        std::lock_guard hold(m_callbackLock);
        for (const auto& [argument, pending] : m_pendingCallbacks) {
            if (pending->m_procedure == NPCPingCallBackProc && pending->m_iNPC == id &&
                pending->m_dwFireTime >= now && pending->m_dwFireTime <= now + delayMs) {
                CONTROL_TRACE("SetNPCPingCallBack", "NPC %d is pinged at %u already \n", id,
                              pending->m_dwFireTime);
                return;
            }
        }
    }
    RequestCallBack(now, now + delayMs, NPCPingCallBackProc, id, 0);
}

void ControlAI::SetMoveShootCallBack(NPCPlayer& npc, uint32_t requestTime) {
    if (m_pAI->IsStopping()) {
        return;
    }
    uint32_t fireTime;
    {
        std::lock_guard guard(m_pAI->AILock());
        fireTime = npc.m_dwTime;
    }
    RequestCallBack(requestTime, fireTime, MoveShootCallBackProc, npc.m_iID, 0);
}

void ControlAI::MoveShootCallBack(int32_t id, uint32_t fireTime) {
    if (m_pAI->IsStopping()) {
        return;
    }
    std::lock_guard aiLock(m_pAI->AILock());
    CONTROL_TRACE("MoveShootCallBack", "received for NPC %d time %u \n", id, fireTime);
    NPCPlayer* npc = m_pAI->GetNPCMap().Find(id, true);
    if (npc == nullptr) {
        return;
    }
    {
        std::lock_guard guard(m_pAI->AILock());
        if (npc->m_dwTime != 0) {
            npc->m_dwTime = fireTime;
        }
    }
    DoNPCmoveshoot(*npc, nullptr);
}

void ControlAI::SetHPCPositionCallBack(int32_t id) {
    ZelAI& ai = *m_pAI;
    if (ai.IsStopping()) {
        return;
    }
    std::lock_guard aiLock(ai.AILock());
    NPCPlayer* npc = ai.GetNPCMap().Find(id, true);
    if (npc == nullptr) {
        return;
    }
    bool stopped = false;
    bool moved = false;
    Vertex3 velocity(0.0f, 0.0f, 0.0f);
    Vertex3 loc;
    const std::unique_ptr<GameObjInfo> info = ai.GetCharacterInfo(id);
    if (info) {
        const Vertex3 v = info->GetVelocity();
        velocity = Vertex3(std::fabs(v.x), std::fabs(v.y), std::fabs(v.z));
        stopped =
            velocity.x < kStoppedSpeed && velocity.y < kStoppedSpeed && velocity.z < kStoppedSpeed;
        std::lock_guard guard(ai.AILock());
        if (const CharacterState* state = info->GetCharacterState()) {
            npc->m_iStance = state->GetStance();
        }
        npc->m_vxLoc = info->GetPosition();
        npc->m_vxDest = npc->m_vxLoc;
        ai.GetNPCMap().SetRoom(*npc, info->GetRoomID());
        if (npc->m_vxLoc != npc->m_vxOldLoc) {
            npc->m_vxHeading = npc->m_vxLoc - npc->m_vxOldLoc;
        }
        npc->m_spSpeed = stopped ? NPC_SPEED_STOPPED : NPC_SPEED_MOVE;
        moved = Trunc(npc->m_vxOldLoc.x) != Trunc(npc->m_vxLoc.x) ||
                Trunc(npc->m_vxOldLoc.y) != Trunc(npc->m_vxLoc.y) ||
                Trunc(npc->m_vxOldLoc.z) != Trunc(npc->m_vxLoc.z);
        if (stopped) {
            npc->m_vxOldLoc = npc->m_vxLoc;
        }
    }
    {
        std::lock_guard guard(ai.AILock());
        loc = npc->m_vxLoc;
    }
    CONTROL_TRACE("SetHPCPositionCallBack", " for HPC %d is at %f,%f,%f  room %d \n", id, loc.x,
                  loc.y, loc.z, npc->m_lRoom);
    CONTROL_TRACE("SetHPCPositionCallBack", " GetVelocity() is %f,%f,%f  bPing=%d bStopped=%d \n",
                  velocity.x, velocity.y, velocity.z, moved ? 1 : 0, stopped ? 1 : 0);
    const uint32_t now = ai.GetGameTime();
    RequestCallBack(now, now + kHPCTrackingPeriod, HPCPositionCallBackProc, id, 0);
    if (stopped && moved) {
        CONTROL_TRACE("SetHPCPositionCallBack", "pinging HPC %d \n", id);
        PingNPC(*npc);
    }
}

// ---- Reinforcements ----

void ControlAI::SetReinforcementCallBacks() {
    ZelAI& ai = *m_pAI;
    std::lock_guard guard(ai.AILock());
    for (const auto& [id, npc] : ai.GetNPCMap()) {
        if (!npc->HasState(NPC_DELAYED_STATE)) {
            continue;
        }
        const uint32_t delay = npc->m_dwTime + static_cast<uint32_t>(ai.Random(
                                                   static_cast<int>(npc->m_dwTime / 10U), *npc));
        const uint32_t now = ai.GetGameTime();
        RequestCallBack(now, now + delay, ReinforcementCallBackProc, npc->m_iID, 0);
        CONTROL_TRACE("SetReinforcementCallBacks", " for NPC %d to occur at %u \n", npc->m_iID,
                      now + delay);
    }
}

void ControlAI::CreateReinforcement(int32_t id) {
    ZelAI& ai = *m_pAI;
    std::lock_guard aiLock(ai.AILock());
    NPCPlayer* npc = ai.GetNPCMap().Find(id, true);
    if (npc == nullptr) {
        return;
    }
    {
        std::lock_guard guard(ai.AILock());
        npc->m_dwTime = 0;
    }
    std::string objectType;
    {
        InputFile file(kObjectsFile, std::ios_base::in | std::ios_base::binary,
                       InputFile::kMaxTextBytes);
        const fwini reader(file);
        reader.GetString("Objects", npc->m_strObjType, objectType, kUnknownObject);
    }
    std::lock_guard guard(ai.AILock());
    if (objectType != kUnknownObject) {
        npc->m_strObjType = objectType;
    }
    Location4D placement;
    placement.SetPosition(npc->m_vxLoc, 0);
    placement.SetRoomID(npc->m_lRoom);
    const uint32_t time = ai.GetGameTime() + kMoveDelay;
    CONTROL_TRACE("CreateReinforcement", "NPC %d Team %d type %s created at %f,%f,%f time=%u \n",
                  npc->m_iID, npc->m_ucTeamID, objectType.c_str(), npc->m_vxLoc.x, npc->m_vxLoc.y,
                  npc->m_vxLoc.z, time);
    ai.SendCmdToGame(std::make_unique<CAICreateCmd>(
        time, npc->m_iID, objectType, placement, npc->m_iStance, CAICreateCmd::kAIControlled,
        npc->m_strCallSign, npc->m_ucTeamID, npc->m_ucSquadID, npc->m_strTeamName,
        npc->m_strSquadName, npc->m_iTargetID));
}

// ---- Formation following ----

void ControlAI::SetFormationCallBack(int32_t leaderId, int32_t followerId) {
    const uint32_t now = m_pAI->GetGameTime();
    RequestCallBack(now, now + kFormationPeriod, FormationCallBackProc, leaderId, followerId);
}

void ControlAI::FormationFollowCallBack(int32_t leaderId, int32_t followerId) {
    ZelAI& ai = *m_pAI;
    if (ai.IsStopping()) {
        return;
    }
    std::unique_lock guard(ai.AILock());
    const std::unique_ptr<GameObjInfo> leaderInfo = ai.GetCharacterInfo(leaderId);
    if (!leaderInfo) {
        return;
    }
    NPCPlayer* leader = ai.GetNPCMap().Find(leaderId, true);
    if (leader == nullptr) {
        return;
    }
    NPCPlayer* follower = ai.GetNPCMap().Find(followerId, true);
    if (follower == nullptr) {
        return;
    }
    const std::unique_ptr<GameObjInfo> followerInfo = ai.GetCharacterInfo(followerId);
    if (!followerInfo) {
        return;
    }

    leader->m_vxOldLoc = leader->m_vxLoc;
    leader->m_vxLoc = leaderInfo->GetPosition();
    leader->m_vxHeading = leader->m_vxLoc != leader->m_vxOldLoc
                              ? leader->m_vxLoc - leader->m_vxOldLoc
                              : Vertex3(leader->m_rWidth, leader->m_rHeight, 0.0f);
    follower->m_vxOldLoc = follower->m_vxLoc;
    follower->m_vxLoc = followerInfo->GetPosition();

    const NPCTask* task = leader->m_taskList.Find(leader->m_iGoal, NPC_TASK_FORMATION);
    if (task == nullptr) {
        return;
    }
    int32_t slot = 0;
    for (int i = 1; i <= task_args::formation::kSlots && slot == 0; ++i) {
        if (task_args::formation::Holder(*task, i) == followerId) {
            slot = i;
        }
    }
    if (slot == 0) {
        return;
    }
    const FormationSlot* station = ai.GetFormations().Find(task_args::formation::Kind(*task), slot);
    if (station == nullptr) {
        return;
    }
    const Vertex3 turned = ZelAI::RotateOffset(
        leader->m_vxHeading,
        Vertex3(static_cast<float>(station->m_iSide), static_cast<float>(station->m_iBack), 0.0f));
    const float scale = 5.0f * static_cast<float>(Trunc(leaderInfo->GetWidth()));
    const Vertex3 stationPoint =
        leader->m_vxLoc + Vertex3(turned.x * scale, turned.y * scale, turned.z);

    const float half = static_cast<float>(Trunc(followerInfo->GetWidth()) / 2);
    const BBox box(Vertex3(stationPoint.x - half, stationPoint.y - half, stationPoint.z - 1.0f),
                   Vertex3(stationPoint.x + half, stationPoint.y + half, stationPoint.z + 1.0f));
    if (box.Contains(follower->m_vxLoc)) {
        guard.unlock();
        SetFormationCallBack(leaderId, followerId);
        return;
    }

    const Vertex3 direction = stationPoint - follower->m_vxLoc;
    int32_t speed = follower->m_spSpeed;
    const Vertex3 fv = followerInfo->GetVelocity();
    const Vertex3 lv = leaderInfo->GetVelocity();
    if (fv.x < lv.x || fv.y < lv.y || fv.z < lv.z) {
        if (speed < 4) {
            ++speed;
        }
    } else if (speed > 1 && speed != NPC_SPEED_STOPPED) {
        --speed;
    }
    follower->m_vxHeading = direction;
    follower->m_spSpeed = speed;
    guard.unlock();

    ai.SendCmdToGame(std::make_unique<CAIFollowCmd>(ai.GetGameTime() + kMoveDelay, followerId,
                                                    direction, speed));
    SetFormationCallBack(leaderId, followerId);
}

// ---- Squad support and alarms ----

bool ControlAI::CallSquadSupport(NPCPlayer& npc) {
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
    binio::WriteI32(out, m_bVisibilityChanged ? 1 : 0);
    binio::WriteI32(out, m_bCutLink.load() ? 1 : 0);
    binio::WriteI32(out, m_iBlockedNPC.load());
    binio::WriteI32(out, m_lOutsideRoom.load());
    binio::WriteI32(out, m_bAllowOverwatch.load() ? 1 : 0);
}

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

// ---- Callback procedures ----

namespace {

// Runs one Control AI operation for a callback; the context is released whatever happens.
template <class Fn>
void RunCallBack(void* argument, const char* name, Fn&& fn) {
    const auto* pending = static_cast<const GameCallbackContext*>(argument);
    if (pending == nullptr || pending->m_pAI == nullptr) {
        return;
    }
    const std::unique_ptr<GameCallbackContext> context =
        pending->m_pAI->GetControlAI().TakeCallbackContext(pending);
    if (!context) {
        return;  // not one of ours
    }
    try {
        fn(context->m_pAI->GetControlAI(), *context);
    } catch (const std::exception& error) {
        AI_TRACE("%s() NPC %d skipped: %s \n", name, context->m_iNPC, error.what());
    } catch (...) {
        AI_TRACE("%s() NPC %d skipped \n", name, context->m_iNPC);
    }
}

}  // namespace

void MoveShootCallBackProc(void* context, uint32_t fireTime) {
    RunCallBack(context, "MoveShootCallBackProc",
                [fireTime](ControlAI& control, const GameCallbackContext& c) {
                    control.MoveShootCallBack(c.m_iNPC, fireTime);
                });
}

void ReinforcementCallBackProc(void* context, uint32_t /*fireTime*/) {
    RunCallBack(context, "ReinforcementCallBackProc",
                [](ControlAI& control, const GameCallbackContext& c) {
                    control.CreateReinforcement(c.m_iNPC);
                });
}

void HPCPositionCallBackProc(void* context, uint32_t /*fireTime*/) {
    RunCallBack(context, "HPCPositionCallBackProc",
                [](ControlAI& control, const GameCallbackContext& c) {
                    control.SetHPCPositionCallBack(c.m_iNPC);
                });
}

void FormationCallBackProc(void* context, uint32_t /*fireTime*/) {
    RunCallBack(context, "FormationCallBackProc",
                [](ControlAI& control, const GameCallbackContext& c) {
                    control.FormationFollowCallBack(c.m_iNPC, c.m_iSecondNPC);
                });
}

void NPCPingCallBackProc(void* context, uint32_t /*fireTime*/) {
    RunCallBack(
        context, "NPCPingCallBackProc",
        [](ControlAI& control, const GameCallbackContext& c) { control.PingNPCById(c.m_iNPC); });
}
