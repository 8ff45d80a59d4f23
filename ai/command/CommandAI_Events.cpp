// The game's reports about one NPC: arrival, blocking, death, damage, broken morale and rally,
// with the morale rules, the distress call and the switch to self-preservation.
#include <memory>
#include <mutex>

#include "ai/command/CommandAI.h"
#include "ai/command/CommandTrace.h"
#include "ai/command/TempNavNode.h"
#include "ai/frame/Astar.h"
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

uint8_t TruncU8(float value) {
    return static_cast<uint8_t>(static_cast<int>(value));
}

double D(float value) {
    return static_cast<double>(value);
}

// Sets m_iBlockedNPC for the handler's run and clears it on every way out.
class BlockedMark {
public:
    BlockedMark(ControlAI& control, int32_t id) : m_control(control) {
        m_control.m_iBlockedNPC.store(id);
    }
    ~BlockedMark() { m_control.m_iBlockedNPC.store(0); }
    BlockedMark(const BlockedMark&) = delete;
    BlockedMark& operator=(const BlockedMark&) = delete;

private:
    ControlAI& m_control;
};

}  // namespace

void CommandAI::DoArrivedMessage(const CAIArrivedMsg& message) {
    ZelAI& ai = *m_pAI;
    NPCMap& map = ai.GetNPCMap();
    NPCPlayer* npc = map.Find(message.GetNPCID(), true);
    if (npc == nullptr) {
        return;
    }
    std::unique_ptr<GameObjInfo> snapshot = ai.GetCharacterInfo(npc->m_iID);
    if (!snapshot) {
        return;
    }
    {
        std::lock_guard lock(map);
        map.SetRoom(*npc, snapshot->GetRoomID());
        npc->m_vxLoc = snapshot->GetPosition();
        npc->m_iPathCost = 0;
        npc->m_iRoomCost = 0;
    }
    COMMAND_MESSAGE_TRACE("DoMessage", "CAIArrivedMsg", "NPC %d at %f,%f,%f \n", npc->m_iID,
                          D(npc->m_vxLoc.x), D(npc->m_vxLoc.y), D(npc->m_vxLoc.z));
    COMMAND_MESSAGE_TRACE("DoMessage", "CAIArrivedMsg", "pMsg->GetVertex() is %f,%f,%f \n",
                          D(message.GetVertex().x), D(message.GetVertex().y),
                          D(message.GetVertex().z));
    if (npc->m_spSpeed != NPC_SPEED_STOPPED) {
        COMMAND_MESSAGE_TRACE("DoMessage", "CAIArrivedMsg", "NPC %d still moving at %d speed \n",
                              npc->m_iID, npc->m_spSpeed);
        const CharacterState* state = snapshot->GetCharacterState();
        if (state == nullptr) {
            return;
        }
        {
            std::lock_guard lock(map);
            npc->m_spSpeed = state->GetSpeed();
        }
        if (npc->m_spSpeed != NPC_SPEED_STOPPED) {
            COMMAND_MESSAGE_TRACE("DoMessage", "CAIArrivedMsg", "NPC %d arrival ignored \n",
                                  npc->m_iID);
            return;
        }
    }
    snapshot.reset();
    const NPCGoal* goal = ai.GetGoals().Find(npc->m_iGoal);
    if (goal != nullptr && goal->m_ucType == NPC_GOAL_SELFPRESERVE && goal->m_iLinkedGoal != 0 &&
        npc->m_ucClassID != 2 && npc->m_ucClassID != 12 &&
        !(ai.GetControlAI().AreOpforsKnown(*npc) && npc->m_ucHealth < 60)) {
        ReAssignGoal(*npc);
        COMMAND_MESSAGE_TRACE("DoMessage", "CAIArrivedMsg",
                              "NPC %d reassigning self-preservation goal \n", npc->m_iID);
        return;
    }
    DoBasicMessage(npc->m_iID, &message);
}

void CommandAI::DoBlockedMessage(const CAIBlockedMsg& message) {
    ZelAI& ai = *m_pAI;
    NPCMap& map = ai.GetNPCMap();
    ControlAI& control = ai.GetControlAI();
    BlockedMark mark(control, message.GetBlockedID());
    COMMAND_MESSAGE_TRACE("DoMessage", "CAIBlockedMsg", "GetBlockedID=%d GetBlockerID=%d \n",
                          message.GetBlockedID(), message.GetBlockerID());
    NPCPlayer* npc = map.Find(message.GetBlockedID(), true);
    if (npc == nullptr) {
        return;
    }
    auto pingLater = [&](NPCPlayer& who) {
        control.SetNPCPingCallBack(who.m_iID, static_cast<uint32_t>(ai.Random(1000, who)));
    };
    auto hasPath = [&] { return npc->m_pvxPath3D != nullptr; };
    if (message.GetBlockerID() == 0) {
        std::unique_ptr<GameObjInfo> snapshot = ai.GetCharacterInfo(npc->m_iID);
        if (!snapshot || snapshot->GetCharacterState() == nullptr) {
            return;
        }
        const Vertex3 blocked = message.GetVertex();
        {
            std::lock_guard lock(map);
            npc->m_spSpeed = snapshot->GetCharacterState()->GetSpeed();
            npc->m_iPathCost = 0;
            npc->ClearPath();
            map.SetRoom(*npc, snapshot->GetRoomID());
            npc->m_vxLoc = snapshot->GetPosition();
            npc->m_vxBlocked = blocked;
            npc->m_spSpeed = NPC_SPEED_MOVE;
        }
        snapshot.reset();
        COMMAND_MESSAGE_TRACE("DoMessage", "CAIBlockedMsg",
                              "GetBlockedID=%d looking for adjacent vertex \n", npc->m_iID);
        const Vertex3 heading = (npc->m_vxNextNode - npc->m_vxLoc).Normalize();
        Vertex3 side = blocked;
        for (int attempt = 0; attempt < 8; ++attempt) {
            control.GetAdjacentVertexRnd(*npc, blocked, side);
            if (!((side - npc->m_vxLoc).Normalize() == heading)) {
                break;
            }
        }
        if (side == blocked) {
            const Vertex3 node = m_tactics->GetAdjacentNode(*npc, blocked);
            m_tactics->MoveToDest(*npc, node, npc->m_iStance);
            if (hasPath()) {
                pingLater(*npc);
            } else {
                COMMAND_MESSAGE_TRACE("DoMessage", "CAIBlockedMsg",
                                      "GetBlockedID=%d moving to adjacent node "
                                      "\n",
                                      npc->m_iID);
            }
            return;
        }
        {
            std::lock_guard lock(map);
            npc->m_vxDest = side;
        }
        {
            TempNavNode node(ai, npc->m_lRoom);
            node.Find(side, npc->m_rWidth, npc->m_rHeight);
            // The mode holds for this search alone: a later search must not inherit it.
            Astar& astar = ai.GetAstar(ZelAI::kAISlot);
            astar.m_iVisibility = Astar::kVisibleCostsDouble;
            control.m_bCutLink.store(true);
            control.GetNPCPath(*npc, false);
            astar.m_iVisibility = Astar::kIgnoreVisibility;
        }
        Vertex3 next;
        bool stepped = false;
        {
            std::lock_guard lock(map);
            if (const Vertex3* vertex = npc->GetNextPathVertex()) {
                next = *vertex;
                stepped = true;
                npc->m_vxNextNode = next;
                npc->m_vxLastLoc = npc->m_vxLoc;
                npc->m_vxHeading = next - npc->m_vxLoc;
            }
        }
        if (stepped) {
            COMMAND_MESSAGE_TRACE("DoMessage", "CAIBlockedMsg",
                                  "GetBlockedID=%d continuing with new path \n", npc->m_iID);
            m_tactics->CreateMoveOrder(*npc, next, NPC_SPEED_MOVE);
            return;
        }
        COMMAND_MESSAGE_TRACE("DoMessage", "CAIBlockedMsg",
                              "GetBlockedID=%d trying adjacent vertex \n", npc->m_iID);
        Vertex3 near;
        control.GetAdjacentVertex(*npc, npc->m_vxLoc, near, npc->m_rWidth + npc->m_rHeight, false);
        m_tactics->MoveToDest(*npc, near, npc->m_iStance);
        if (hasPath()) {
            pingLater(*npc);
        } else {
            COMMAND_MESSAGE_TRACE("DoMessage", "CAIBlockedMsg",
                                  "GetBlockedID=%d moving to adjacent vertex \n", npc->m_iID);
        }
        return;
    }

    NPCPlayer* blocker = map.Find(message.GetBlockerID(), true);
    if (blocker == nullptr) {
        return;
    }
    {
        std::unique_ptr<GameObjInfo> snapshot = ai.GetCharacterInfo(blocker->m_iID);
        if (!snapshot) {
            return;
        }
        std::lock_guard lock(map);
        blocker->m_vxLoc = snapshot->GetPosition();
    }
    if (blocker->m_ucTeamID != npc->m_ucTeamID) {
        control.DoNPCShoot(*npc, nullptr);
    }
    const bool inTheWay = control.IsAtVertex(*blocker, npc->m_vxNextNode) ||
                          control.IsAtVertex(*blocker, npc->m_vxDest);
    if (blocker->m_ucControl == 0) {
        if (blocker->m_ucTeamID == npc->m_ucTeamID) {
            SaySomething(npc, blocker, 50, 4);
        }
        if (inTheWay) {
            pingLater(*npc);
            return;
        }
    } else if (inTheWay) {
        control.PingNPC(*blocker);
        pingLater(*npc);
        return;
    }
    Vertex3 next;
    bool stepped = false;
    {
        TempNavNode node(ai, blocker->m_lRoom);
        if (node.Find(blocker->m_vxLoc, blocker->m_rWidth, blocker->m_rHeight) == nullptr) {
            pingLater(*npc);
            return;
        }
        {
            std::lock_guard lock(map);
            npc->ClearPath();
        }
        Astar& astar = ai.GetAstar(ZelAI::kAISlot);
        astar.m_iVisibility = Astar::kVisibleCostsDouble;
        control.GetNPCPath(*npc, false);
        astar.m_iVisibility = Astar::kIgnoreVisibility;
    }
    {
        std::lock_guard lock(map);
        if (const Vertex3* vertex = npc->GetNextPathVertex()) {
            next = *vertex;
            stepped = true;
            npc->m_vxNextNode = next;
            npc->m_vxLastLoc = npc->m_vxLoc;
            npc->m_vxHeading = next - npc->m_vxLoc;
            npc->m_iPathCost = 0;
        }
    }
    if (stepped) {
        COMMAND_MESSAGE_TRACE("DoMessage", "CAIBlockedMsg",
                              "GetBlockerID=%d moving to %f,%f,%f on path \n", blocker->m_iID,
                              D(next.x), D(next.y), D(next.z));
        m_tactics->CreateMoveOrder(*npc, next, NPC_SPEED_MOVE);
        return;
    }
    Vertex3 near;
    control.GetAdjacentVertex(*npc, npc->m_vxLoc, near, npc->m_rWidth + npc->m_rHeight, true);
    {
        std::lock_guard lock(map);
        npc->m_spSpeed = NPC_SPEED_MOVE;
        npc->m_iPathCost = 0;
    }
    m_tactics->MoveToDest(*npc, near, npc->m_iStance);
    if (hasPath()) {
        pingLater(*npc);
    } else {
        COMMAND_MESSAGE_TRACE("DoMessage", "CAIBlockedMsg",
                              "GetBlockerID=%d moving to nearby vertex \n", blocker->m_iID);
    }
}

void CommandAI::DoKilledMessage(const CAIKilledMsg& message) {
    ZelAI& ai = *m_pAI;
    NPCMap& map = ai.GetNPCMap();
    ControlAI& control = ai.GetControlAI();
    NPCPlayer* killed = map.Find(message.GetNPCID(), false);
    if (killed == nullptr) {
        return;
    }
    if (killed->m_iTask == NPC_TASK_DUMMY &&
        QueueCall(message.GetKillerID(), killed->m_iID,
                  Vertex3(static_cast<float>(NPC_KILLED), 0.0f, 0.0f), NPC_CALL_KILLED)) {
        COMMAND_MESSAGE_TRACE("DoMessage", "CAIKilledMsg", "called=%d caller=%d type=%d sent \n",
                              message.GetKillerID(), killed->m_iID, NPC_CALL_KILLED);
    }
    std::vector<NPCPlayer*> freed;
    {
        std::lock_guard lock(map);
        for (const auto& [id, npc] : map) {
            if (npc->IsLive() && npc->m_ucControl == 1 && npc->m_ucTeamID != killed->m_ucTeamID &&
                npc->m_iShootTarget == killed->m_iID) {
                npc->m_iShootTarget = 0;
            }
        }
        COMMAND_MESSAGE_TRACE("DoMessage", "CAIKilledMsg", "killed=%d squad=%d team=%d goal=%d \n",
                              killed->m_iID, killed->m_ucSquadID, killed->m_ucTeamID,
                              killed->m_iGoal);
        for (const auto& [id, npc] : map) {
            if (!npc->IsLive() || npc->m_ucControl != 1 || npc->m_ucTeamID == killed->m_ucTeamID ||
                !npc->HasState(NPC_CAPTURED_STATE)) {
                continue;
            }
            NPCTask* flocking = npc->m_taskList.Find(npc->m_iGoal, NPC_TASK_FLOCKING);
            if (flocking == nullptr || task_args::flocking::Captor(*flocking) != killed->m_iID) {
                continue;
            }
            npc->m_iGoal = npc->m_iOldGoal;
            npc->m_iTask = 0;
            npc->m_dwState &= ~static_cast<uint32_t>(NPC_CAPTURED_STATE);
            task_args::flocking::SetCaptor(*flocking, 0);
            COMMAND_MESSAGE_TRACE("DoMessage", "CAIKilledMsg", "%d was guarded by NPC %d \n", id,
                                  killed->m_iID);
            freed.push_back(npc.get());
        }
    }
    for (NPCPlayer* npc : freed) {
        control.PingNPC(*npc);
    }
    if (control.CountTeam(*killed) <= 1) {
        return;
    }
    std::vector<NPCPlayer*> pings;
    {
        std::lock_guard lock(map);
        auto escortOf = [](const NPCPlayer& npc) {
            const NPCTask* task = npc.m_taskList.Find(npc.m_iGoal, NPC_TASK_ESCORT);
            return task != nullptr ? task_args::escort::Escorted(*task) : 0;
        };
        auto isEscort = [&](const NPCPlayer& npc) {
            return npc.IsLive() && npc.m_ucControl == 1 && npc.m_ucTeamID == killed->m_ucTeamID &&
                   npc.m_iTask == NPC_TASK_ESCORT;
        };
        if (killed->HasState(NPC_ESCORTED_STATE)) {
            for (const auto& [id, npc] : map) {
                if (isEscort(*npc) && escortOf(*npc) == killed->m_iID) {
                    COMMAND_MESSAGE_TRACE("DoMessage", "CAIKilledMsg",
                                          "NPC %d was escorted by %d \n", killed->m_iID, id);
                    pings.push_back(npc.get());
                }
            }
        } else if (killed->m_iTask == NPC_TASK_ESCORT && escortOf(*killed) != 0) {
            const int32_t escorted = escortOf(*killed);
            bool covered = false;
            for (const auto& [id, npc] : map) {
                covered = covered ||
                          (npc.get() != killed && isEscort(*npc) && escortOf(*npc) == escorted);
            }
            NPCPlayer* e = covered ? nullptr : map.Find(escorted, true);
            if (e != nullptr) {
                e->m_dwState &= ~static_cast<uint32_t>(NPC_ESCORTED_STATE);
                if (e->m_iTask != NPC_TASK_WAITESCORT && !e->HasState(NPC_WAITING_STATE)) {
                    COMMAND_MESSAGE_TRACE("DoMessage", "CAIKilledMsg",
                                          "%d is no longer escorted by NPC %d \n", escorted,
                                          killed->m_iID);
                    pings.push_back(e);
                }
            }
        }
        if (killed->m_iTask == NPC_TASK_FORMATION && killed->HasState(NPC_LEADER_STATE)) {
            for (const auto& [id, npc] : map) {
                if (npc->IsLive() && npc->m_ucTeamID == killed->m_ucTeamID &&
                    npc->m_ucSquadID == killed->m_ucSquadID && npc->m_iGoal == killed->m_iGoal &&
                    npc->m_iTask == killed->m_iTask) {
                    pings.push_back(npc.get());
                }
            }
        }
    }
    for (NPCPlayer* npc : pings) {
        control.PingNPC(*npc);
    }
    if (killed->m_iTask == NPC_TASK_OVERWATCH) {
        m_tactics->CheckOverwatchStates(*killed);
    } else if (killed->m_iTask == NPC_TASK_BOUNDING) {
        m_tactics->PingTaskMates(*killed);
    }
    m_goalMgr.ReassessGoals(*killed);
}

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
        CreateAlarmMessage(*npc, *goal);
    }
    if (std::unique_ptr<GameObjInfo> snapshot = ai.GetCharacterInfo(npc->m_iID)) {
        if (const CharacterState* state = snapshot->GetCharacterState()) {
            std::lock_guard lock(map);
            npc->m_ucAccuracy = TruncU8(state->GetAccuracy());
            npc->m_ucShields = TruncU8(state->GetShields());
            npc->m_ucHealth = TruncU8(state->GetHealth());
            npc->m_ucMorale = TruncU8(state->GetMorale());
            npc->m_ucStamina = TruncU8(state->GetStamina());
            npc->m_iStance = state->GetStance();
            npc->m_spSpeed = state->GetSpeed();
        }
    }
    DoDistressCall(*npc);
    DoBasicMessage(npc->m_iID, &message);
}

void CommandAI::DoDistressCall(NPCPlayer& npc) {
    NPCMap& map = m_pAI->GetNPCMap();
    std::lock_guard lock(map);
    for (const auto& [id, mate] : map) {
        const int cls = mate->m_ucClassID;
        const int task = mate->m_iTask;
        if (!mate->IsLive() || mate->m_ucTeamID != npc.m_ucTeamID || mate.get() == &npc ||
            (cls != 1 && cls != 2 && cls != 11 && cls != 12) || mate->m_ucControl != 0 ||
            (task != NPC_TASK_RALLY && task != NPC_TASK_REPAIR && task != NPC_TASK_SUPPORT &&
             task != NPC_TASK_RECHARGE && task != NPC_TASK_RELOAD)) {
            continue;
        }
        if (QueueCall(id, npc.m_iID, Vertex3(0.0f, 0.0f, 0.0f), NPC_CALL_DISTRESS)) {
            COMMAND_TRACE("DoDistressCall", "NPC %d sending distress call to %d \n", npc.m_iID, id);
            return;
        }
    }
}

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
    if (std::unique_ptr<GameObjInfo> snapshot = ai.GetCharacterInfo(npc->m_iID)) {
        if (const CharacterState* state = snapshot->GetCharacterState()) {
            {
                std::lock_guard lock(map);
                npc->m_ucAccuracy = TruncU8(state->GetAccuracy());
                npc->m_ucShields = TruncU8(state->GetShields());
                npc->m_ucHealth = TruncU8(state->GetHealth());
                npc->m_ucMorale = TruncU8(state->GetMorale());
                npc->m_ucStamina = TruncU8(state->GetStamina());
                npc->m_iExperience = static_cast<int32_t>(state->GetExperience());
            }
            COMMAND_MESSAGE_TRACE("DoMessage", "CAIBrokenMsg", "morale=%d or %f \n",
                                  npc->m_ucMorale, D(state->GetMorale()));
            COMMAND_MESSAGE_TRACE("DoMessage", "CAIBrokenMsg", "health=%d or %f \n",
                                  npc->m_ucHealth, D(state->GetHealth()));
        }
    }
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
    int berserk = m_iBerserkThreshold;
    int panic = m_iPanicThreshold;
    const int g = 5 * npc->m_ucMorale;
    if (berserk + g <= panic) {
        const int h = (panic - berserk - g) / 2;
        berserk = std::min(berserk + h, 10);
        panic -= h;
        if (berserk + g < panic) {
            panic = berserk + g;
        }
        if (panic < 80) {
            panic = 80;
        }
    }
    COMMAND_MESSAGE_TRACE("DoMessage", "CAIBrokenMsg",
                          "iBerserkThreshhold=%d iPanicThreshhold=%d \n", berserk, panic);
    const int roll = ai.Random(100);
    COMMAND_MESSAGE_TRACE("DoMessage", "CAIBrokenMsg", "iRoll=%d \n", roll);
    {
        std::lock_guard lock(map);
        if (roll <= berserk) {
            npc->m_dwState |= NPC_BERSERK_STATE;
            COMMAND_MESSAGE_TRACE("DoMessage", "CAIBrokenMsg", "NPC %d is in NPC_BERSERK_STATE \n",
                                  npc->m_iID);
        } else if (roll <= panic) {
            npc->m_dwState |= NPC_BROKEN_STATE;
            COMMAND_MESSAGE_TRACE("DoMessage", "CAIBrokenMsg", "NPC %d is in NPC_BROKEN_STATE \n",
                                  npc->m_iID);
        } else {
            npc->m_dwState |= NPC_PANIC_STATE;
            COMMAND_MESSAGE_TRACE("DoMessage", "CAIBrokenMsg", "NPC %d is in NPC_PANIC_STATE \n",
                                  npc->m_iID);
        }
    }
    if (npc->m_ucClassID == 1 || npc->m_ucClassID == 11) {
        COMMAND_MESSAGE_TRACE("DoMessage", "CAIBrokenMsg", "NPC %d is NCO and trying to rally \n",
                              npc->m_iID);
        ai.SendCmdToGame(std::make_unique<CAIRallyCmd>(ai.GetGameTime() + ControlAI::kMoveDelay,
                                                       npc->m_iID, npc->m_iID));
    } else if (map.FindSquadHPC(npc->m_ucTeamID, npc->m_ucSquadID) != nullptr) {
        SaySomething(npc, nullptr, npc->m_strNickName + " says", 0);
        SayWavSpeech(123);
    }
    DoBasicMessage(npc->m_iID, &message);
}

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
                          npc->m_ucMorale, D(state.GetMorale()));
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

void CommandAI::ConsiderSelfPreservation(NPCPlayer& npc) {
    ZelAI& ai = *m_pAI;
    NPCMap& map = ai.GetNPCMap();
    if (npc.m_ucHealth > 80 || ai.GetControlAI().IsMoraleBroken(npc)) {
        return;
    }
    COMMAND_TRACE("ConsiderSelfPreservation", "NPC %d \n", npc.m_iID);
    {
        std::lock_guard lock(map);
        const NPCGoal* goal = ai.GetGoals().Find(npc.m_iGoal);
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
            if (id == 0) {
                return;
            }
            if (const NPCTask* place = npc.m_taskList.Find(npc.m_iGoal, NPC_TASK_OBJECTIVES)) {
                MissionData record;
                record.m_ucKind = 4;
                record.m_ucTeamID = npc.m_ucTeamID;
                record.SetWord(0, NPC_GOAL_SELFPRESERVE);
                using namespace task_args::objectives;
                for (int i = 0; i < kCornerSlots; ++i) {
                    record.SetWord(1 + i, CornerSlot(*place, i));
                }
                record.SetWord(kCurrentRoom, CurrentRoom(*place));
                record.SetWord(19, id);
                ai.GetTasks().AddSelfPreserveGoal(id, record);
            } else {
                ai.GetTasks().AddSelfPreserveTasks(id);
            }
            npc.m_iOldGoal = npc.m_iGoal;
            npc.m_iGoal = id;
        }
        npc.m_iTask = 0;
    }
    InitNPCTasks(npc, false);
}
