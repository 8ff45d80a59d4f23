// Control AI's timed callbacks: requests to the game with their pending contexts, NPC pings,
// move-and-shoot delays, tracking the player's character, reinforcements, formation following,
// and the procedures the game calls.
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

// Read anew on each CreateReinforcement call; nothing from the file is kept between calls.
constexpr const char* kObjectsFile = "Objects.ini";
// Serves both as the default handed to the lookup and as the mark of a failed one, so an entry
// whose value is literally "Unknown" is treated like a missing entry.
constexpr const char* kUnknownObject = "Unknown";
// The tracked player's character counts as standing when every velocity component is below this.
constexpr float kStoppedSpeed = 0.002f;

}  // namespace

// ---- Timed requests ----

void ControlAI::RequestCallBack(uint32_t requestTime, uint32_t fireTime,
                                void (*procedure)(void*, uint32_t), int32_t id, int32_t secondId) {
    // The context is owned by m_pendingCallbacks, while the game gets the raw pointer, which
    // doubles as the key that finds the context again when the procedure is called.
    auto context = std::make_unique<GameCallbackContext>(
        GameCallbackContext{m_pAI, id, secondId, procedure, fireTime});
    GameCallbackContext* argument = context.get();
    {
        // SetHPCPositionCallBack and SetReinforcementCallBacks come here with the AI lock held, so
        // the order is AI lock first, then m_callbackLock. Taking the AI lock inside a block that
        // holds m_callbackLock could deadlock.
        std::lock_guard hold(m_callbackLock);
        m_pendingCallbacks.emplace(argument, std::move(context));
    }
    // The context has to be in the map before the command goes out. If the procedure ran first,
    // TakeCallbackContext would find nothing and the callback would be dropped.
    m_pAI->SendCmdToGame(
        std::make_unique<CAICallbackRequest>(requestTime, fireTime, procedure, argument));
}

// Hands ownership to the caller and forgets the entry in one locked step, so a given request is
// run once: a second call with the same pointer gets null. The pointer is used here as a key and
// is not dereferenced.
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
            // With now at 1000 and a delay of 500, a pending ping due at 1300 makes this request
            // needless. One due at 1600 comes too late and one due at 900 is overdue, so neither
            // stops a new request.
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
        // Here m_dwTime is the absolute game time at which the callback is due, unlike in
        // SetReinforcementCallBacks, where the same field holds a delay.
        fireTime = npc.m_dwTime;
    }
    RequestCallBack(requestTime, fireTime, MoveShootCallBackProc, npc.m_iID, 0);
}

// Runs the move-and-shoot step without a message, because time and not a game event triggers it.
// If the NPC has left the map in the meantime, the callback ends without effect.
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
        // The AI lock is already held by this thread, here and in several other methods, so it
        // must be a lock that its holder can take again.
        std::lock_guard guard(m_pAI->AILock());
        // A zero m_dwTime is left at zero; a time that is already set is replaced by the one the
        // game reports.
        if (npc->m_dwTime != 0) {
            npc->m_dwTime = fireTime;
        }
    }
    DoNPCmoveshoot(*npc, nullptr);
}

// Each run requests the next one, so a single start keeps the tracking going. The chain ends when
// the AI is stopping or the character is no longer in the map. A missing snapshot does not end it:
// the records stay as they are and the next look is still requested.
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
        // Absolute values are needed for the threshold test: a velocity of -3 along one axis would
        // otherwise count as below 0.002 and pass for standing.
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
        // Without displacement the difference would be a zero vector, so the previous heading is
        // kept.
        if (npc->m_vxLoc != npc->m_vxOldLoc) {
            npc->m_vxHeading = npc->m_vxLoc - npc->m_vxOldLoc;
        }
        npc->m_spSpeed = stopped ? NPC_SPEED_STOPPED : NPC_SPEED_MOVE;
        // Must be worked out before m_vxOldLoc is overwritten below. Whole units count: from x
        // 10.2 to 10.9 is no move, from 10.2 to 11.1 is one.
        moved = Trunc(npc->m_vxOldLoc.x) != Trunc(npc->m_vxLoc.x) ||
                Trunc(npc->m_vxOldLoc.y) != Trunc(npc->m_vxLoc.y) ||
                Trunc(npc->m_vxOldLoc.z) != Trunc(npc->m_vxLoc.z);
        // m_vxOldLoc advances only while the character stands, so during a walk it keeps the last
        // standing place. Both the heading and the moved test therefore span the whole walk and
        // not just the last tracking period.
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
    // True on the first look after a walk ends. That look also brings m_vxOldLoc up to date, so
    // later looks at a character who stays put find no move and do not ping again.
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
        // For a delayed NPC m_dwTime is a delay in game time, not a moment. A tenth of it is the
        // argument to the random share: 30000 passes 3000 to Random, and the result is added to
        // the 30000. NPCs with equal delays can thus arrive at different times.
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
        // The delay has been used up. Left in place, it would look to MoveShootCallBack like a
        // time already set.
        npc->m_dwTime = 0;
    }
    std::string objectType;
    {
        InputFile file(kObjectsFile, std::ios_base::in | std::ios_base::binary,
                       InputFile::kMaxTextBytes);
        const fwini reader(file);
        // The record's current type name is the key in the Objects section, and the value found
        // there is the type name the game is given.
        reader.GetString("Objects", npc->m_strObjType, objectType, kUnknownObject);
    }
    std::lock_guard guard(ai.AILock());
    // When the lookup fails, the record keeps the name it had.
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
    // One chain of callbacks runs for each leader and follower pair. The ids must go in this
    // order, since FormationCallBackProc reads the first as the leader and the second as the
    // follower.
    const uint32_t now = m_pAI->GetGameTime();
    RequestCallBack(now, now + kFormationPeriod, FormationCallBackProc, leaderId, followerId);
}

// Steers one follower towards its place in the formation and requests the next look. Returning
// without that request is how following ends: when either character is gone, the leader's goal has
// no formation task, the follower holds no slot, or the table has no station for the slot.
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

    // The old place has to be saved before the new one is written, because the heading below is
    // the difference between the two.
    leader->m_vxOldLoc = leader->m_vxLoc;
    leader->m_vxLoc = leaderInfo->GetPosition();
    // A leader who has not moved gives a zero vector, which has no direction to turn the station
    // by, so m_rWidth and m_rHeight supply one instead.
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
    // Slots are numbered from 1, which leaves 0 free to mean "not found" and lets the loop stop at
    // the first slot the follower holds.
    for (int i = 1; i <= task_args::formation::kSlots && slot == 0; ++i) {
        if (task_args::formation::Holder(*task, i) == followerId) {
            slot = i;
        }
    }
    if (slot == 0) {
        return;
    }
    const FormationSlot* station =
        ai.GetFormations().Find(task_args::formation::Kind::Get(*task), slot);
    if (station == nullptr) {
        return;
    }
    const Vertex3 turned = ZelAI::RotateOffset(
        leader->m_vxHeading,
        Vertex3(static_cast<float>(station->m_iSide), static_cast<float>(station->m_iBack), 0.0f));
    // Stations are stored in small whole steps, and the leader's width sets the size of a step. A
    // width of 2.7 truncates to 2 and gives a scale of 10, so a turned offset of (1, -2) becomes
    // (10, -20). The height offset is not scaled.
    const float scale = 5.0f * static_cast<float>(Trunc(leaderInfo->GetWidth()));
    const Vertex3 stationPoint =
        leader->m_vxLoc + Vertex3(turned.x * scale, turned.y * scale, turned.z);

    // The tolerance around the station depends on the follower's own width: 4.6 truncates to 4, so
    // the box reaches 2 to each side in x and y, and 1 up and down.
    const float half = static_cast<float>(Trunc(followerInfo->GetWidth()) / 2);
    const BBox box(Vertex3(stationPoint.x - half, stationPoint.y - half, stationPoint.z - 1.0f),
                   Vertex3(stationPoint.x + half, stationPoint.y + half, stationPoint.z + 1.0f));
    // Close enough: no command is sent and speed and heading stay as they are, but the next look
    // is still requested.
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
        // Speed changes by at most one step per callback, so a follower at 2 needs two callbacks
        // to reach the ceiling of 4. Slowing ends at 1 and leaves NPC_SPEED_STOPPED alone.
        if (speed < 4) {
            ++speed;
        }
    } else if (speed > 1 && speed != NPC_SPEED_STOPPED) {
        --speed;
    }
    follower->m_vxHeading = direction;
    follower->m_spSpeed = speed;
    // The records are finished with, so the lock is given up before the game is called. The
    // command below uses the local copies of direction and speed.
    guard.unlock();

    ai.SendCmdToGame(std::make_unique<CAIFollowCmd>(ai.GetGameTime() + kMoveDelay, followerId,
                                                    direction, speed));
    SetFormationCallBack(leaderId, followerId);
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
    // The context has already left m_pendingCallbacks, so a ping that asks for another ping does
    // not mistake itself for one still to come. Exceptions end here and do not reach the game that
    // made the call; an operation that throws before requesting its next callback also ends its
    // chain.
    try {
        fn(context->m_pAI->GetControlAI(), *context);
    } catch (const std::exception& error) {
        AI_TRACE("%s() NPC %d skipped: %s \n", name, context->m_iNPC, error.what());
    } catch (...) {
        AI_TRACE("%s() NPC %d skipped \n", name, context->m_iNPC);
    }
}

}  // namespace

// Passes on the time the game supplies with the call, not the m_dwFireTime stored in the context.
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

// Keeps itself going, since SetHPCPositionCallBack requests this same procedure again.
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

// SetNPCPingCallBack recognises pending pings by this function's address, so a ping requested
// through another procedure would not be seen as a duplicate.
void NPCPingCallBackProc(void* context, uint32_t /*fireTime*/) {
    RunCallBack(
        context, "NPCPingCallBackProc",
        [](ControlAI& control, const GameCallbackContext& c) { control.PingNPCById(c.m_iNPC); });
}
