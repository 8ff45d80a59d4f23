#include "ai/command/CommandAI.h"

#include <chrono>
#include <memory>

#include "ai/frame/AITrace.h"
#include "ai/frame/Astar.h"
#include "ai/frame/BinaryStream.h"
#include "ai/frame/FormationTable.h"
#include "ai/frame/RoomPath.h"
#include "ai/frame/ZelAI.h"
#include "core/CAICommands.h"
#include "core/CAIMessage.h"

static void HandleMissionEnd(ZelAI& ai);

CommandAI::CommandAI(std::unique_ptr<CommandTactics> tactics) : m_tactics(std::move(tactics)) {}

CommandAI::~CommandAI() = default;

void CommandAI::Bind(ZelAI& owner) {
    m_pAI = &owner;
    m_iCountDown = 0;
    owner.GetAstar(ZelAI::kAISlot).Bind(ZelAI::kAISlot, owner);
    owner.GetRoomPath(ZelAI::kAISlot).Bind(ZelAI::kAISlot, owner);
    owner.GetFormations().Build();
    m_translator.Init(owner, m_goalMgr);
    m_goalMgr.Bind(owner);
    m_tactics->Bind(*this, owner);
}

void CommandAI::CmdAILoop() {
    std::unique_ptr<CAIMessage> message =
        m_pAI->GetMsgQueue().WaitPop(std::chrono::milliseconds(kIdleWaitMs));
    if (!message) {
        return;
    }
    const int32_t kind = message->GetType();
    if (const std::string* name = m_pAI->KindName(kind)) {
        AI_TRACE("\nCommandAI::CmdAILoop() %s message poped from shared queue at time %u \n",
                 name->c_str(), m_pAI->GetGameTime());
    } else {
        AI_TRACE(
            "\nCommandAI::CmdAILoop() invalid message type %d poped from shared queue at time %u "
            "\n",
            kind, m_pAI->GetGameTime());
    }
    switch (kind) {
        case NPC_MISSION_END:
            HandleMissionEnd(*m_pAI);
            break;
        case NPC_DELETE_NODES:
            DoDeleteNodes();
            break;
        default:
            // The handlers of the other kinds belong to the rest of Command AI.
            break;
    }
}

static void HandleMissionEnd(ZelAI& ai) {
    // The stop flag first, so that the woken game thread can rely on the AI thread stopping.
    ai.RequestStop();
    ai.MissionEndEvent().Set();
}

void CommandAI::DoDeleteNodes() {
    auto applied = std::make_shared<WaitEvent>();
    const uint32_t now = m_pAI->GetGameTime();
    m_pAI->SendCmdToGame(std::make_unique<CAIDeleteNodesCmd>(now + 20, applied));
    AI_TRACE("CommandAI::DoDeleteNodes() begin wait at time %u \n", m_pAI->GetGameTime());
    applied->WaitUnlessStopped(m_pAI->StopFlag());
    AI_TRACE("CommandAI::DoDeleteNodes() end wait at time %u \n\n", m_pAI->GetGameTime());
}

void CommandAI::Save(std::ostream& out) const {
    binio::WriteI32(out, m_bAcknowledgements ? 1 : 0);
    binio::WriteI32(out, m_iBerserkThreshold);
    binio::WriteI32(out, m_iPanicThreshold);
    binio::WriteI32(out, m_iCountDown);
    binio::WriteString(out, m_strMissionFile);
}

void CommandAI::Load(std::istream& in) {
    const bool acknowledgements = binio::ReadI32(in, "acknowledgements") != 0;
    const int32_t berserk = binio::ReadI32(in, "berserk threshold");
    const int32_t panic = binio::ReadI32(in, "panic threshold");
    const int32_t countDown = binio::ReadI32(in, "creation count-down");
    m_strMissionFile = binio::ReadString(in);
    m_bAcknowledgements = acknowledgements;
    m_iBerserkThreshold = berserk;
    m_iPanicThreshold = panic;
    m_iCountDown = countDown;
}
