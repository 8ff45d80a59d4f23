#include "ai/command/CommandAI.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <memory>
#include <mutex>

#include "ai/command/CommandTrace.h"
#include "ai/frame/Astar.h"
#include "ai/frame/BinaryStream.h"
#include "ai/frame/FormationTable.h"
#include "ai/frame/RoomPath.h"
#include "ai/frame/ZelAI.h"
#include "core/CAICommands.h"
#include "core/CAIGameMessages.h"
#include "core/CAIMessage.h"
#include "core/FileErrorText.h"
#include "core/InputFile.h"
#include "core/PathName.h"
#include "core/ZelError.h"
#include "core/fwini.h"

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
        COMMAND_BLOCK_TRACE("CmdAILoop", "%s message poped from shared queue at time %u \n",
                            name->c_str(), m_pAI->GetGameTime());
    } else {
        COMMAND_BLOCK_TRACE("CmdAILoop",
                            "invalid message type %d poped from shared queue at time %u "
                            "\n",
                            kind, m_pAI->GetGameTime());
    }
    // The message is deleted when it leaves this scope, whatever its handler did.
    Dispatch(*message);
}

void CommandAI::Dispatch(CAIMessage& message) {
    // A handler reads the records of several NPCs while the game thread's intake, steps and
    // callbacks change them under the AI lock; so every handler runs under that lock from start
    // to end. The node-deletion hand-shake waits for the game thread, which may itself wait for
    // the AI lock: it touches no record and runs without the lock.
    const int32_t kind = message.GetType();
    std::unique_lock records(m_pAI->AILock(), std::defer_lock);
    if (kind != NPC_DELETE_NODES) {
        records.lock();
    }
    switch (kind) {
        case NPC_PLAYER_VISIBLE:
            DoVisibleMessage(static_cast<const CAIPlayerVisibleMsg&>(message));
            break;
        case NPC_SHOT_AT:
            DoBasicMessage(static_cast<const CAIShotAtMsg&>(message).GetShotAtID(), &message);
            break;
        case NPC_SPOTTED:
            DoBasicMessage(static_cast<const CAISpottedMsg&>(message).GetNPCID(), &message);
            break;
        case NPC_ARRIVED:
            DoArrivedMessage(static_cast<const CAIArrivedMsg&>(message));
            break;
        case NPC_BLOCKED:
            DoBlockedMessage(static_cast<const CAIBlockedMsg&>(message));
            break;
        case NPC_KILLED:
            DoKilledMessage(static_cast<const CAIKilledMsg&>(message));
            break;
        case NPC_DAMAGED:
            DoDamagedMessage(static_cast<const CAIDamagedMsg&>(message));
            break;
        case NPC_CREATE:
            CAICreateMsgHandler(static_cast<const CAICreateMsg&>(message));
            break;
        case NPC_DELETE_NODES:
            DoDeleteNodes();
            break;
        case NPC_MISSION_START:
            CAIMissionStartMsg(static_cast<const CAIMissionStart&>(message));
            break;
        case NPC_MISSION_END:
            // The stop flag first, so that the woken game thread can rely on the AI thread
            // stopping.
            m_pAI->RequestStop();
            m_pAI->MissionEndEvent().Set();
            break;
        case NPC_BROKEN:
            DoBrokenMessage(static_cast<const CAIBrokenMsg&>(message));
            break;
        case NPC_STATUS:
            DoStatusMessage(static_cast<const CAITroopStatusMsg&>(message));
            break;
        case NPC_REPAIR_CMD:
            DoBasicMessage(static_cast<const CAIRepairCmd&>(message).GetTargetID(), &message);
            break;
        case NPC_CALL_CMD:
            DoCallMessage(static_cast<const CAICallCmd&>(message));
            break;
        case NPC_GOALTASK_CMD:
            ProcessGoalTaskChange(static_cast<const CAIGoalTaskCmd&>(message));
            break;
        case NPC_VOICE_MSG:
            CAIVoiceMessageHandler(static_cast<const CAIVoiceMessage&>(message));
            break;
        default:
            // NPC_ROOM_CHANGED and NPC_OBJECTS_DROPPED only name an NPC; every other kind
            // (NPC_TIME_TOGGLE, NPC_BUMPED, ...) has no handler.
            break;
    }
}

void CommandAI::ReadAIIni() {
    try {
        std::unique_ptr<fwini> reader;
        {
            InputFile file("AI.ini", std::ios_base::binary, InputFile::kMaxTextBytes);
            reader = std::make_unique<fwini>(file);
        }
        // Thresholds are compared with a roll of 0 to 100; far beyond it they would overflow
        // the sums of the morale check.
        m_iBerserkThreshold =
            std::clamp(reader->GetInt("Morale", "BERSERKTHRESHHOLD", kDefaultBerserkThreshold),
                       -kMaxThreshold, kMaxThreshold);
        m_iPanicThreshold =
            std::clamp(reader->GetInt("Morale", "PANICTHRESHHOLD", kDefaultPanicThreshold),
                       -kMaxThreshold, kMaxThreshold);
        if (reader->GetInt("General", "ALLOWOVERWATCH", 1) == 0) {
            // Nothing ever sets it back.
            m_pAI->GetControlAI().m_bAllowOverwatch.store(false);
        }
    } catch (const std::exception& error) {
        COMMAND_TRACE("ReadAIIni", "%s \n", error.what());
    }
}

std::string CommandAI::MissionFileFor(const std::string& levelName) {
    return PathName(levelName).GetBaseName() + ".RAI";
}

void CommandAI::CAIMissionStartMsg(const CAIMissionStart& message) {
    if (!m_bStarted) {
        COMMAND_TRACE("CmdAILoop", "Command AI from thread is running \n");
        m_bStarted = true;
    }
    AI_OWNER_TRACE("CommandAI", "CAIMissionStart received for %s mission \n",
                   message.GetLevelName());
    ReadAIIni();
    m_strMissionFile = MissionFileFor(message.GetLevelName());
    AI_OWNER_TRACE("CommandAI", "CAIMissionStart mission .ini file %s  \n",
                   m_strMissionFile.c_str());
    bool nothingSent = false;
    try {
        nothingSent = Init();
    } catch (const std::exception& error) {
        // The mission stays not set up: no count-down ends it, and the player is told why.
        AI_OWNER_TRACE("CommandAI", "CAIMissionStart mission set-up failed: %s \n", error.what());
        ReportSetupFault(NamingFile(m_strReading, error.what()));
    }
    // With no creation to wait for, nothing of the set-up follows.
    if (m_iCountDown == 0) {
        SendSetupFaults();
    }
    DetermineOutsideRoom();
    if (nothingSent) {
        // Every NPC enters later (or none was placed): no confirmation will count down, so the
        // scenario starts now and the reinforcement timers bring the late ones in.
        AI_OWNER_TRACE("CommandAI",
                       "CAIMissionStart no NPC sent to the game: the scenario starts \n");
        StartScenario();
    }
}

bool CommandAI::QueueCall(int32_t called, int32_t caller, const Vertex3& point, int32_t type) {
    auto call = std::make_unique<CAICallCmd>(0, called, caller, point, type);
    MessageQueue& queue = m_pAI->GetMsgQueue();
    if (queue.IsQueued(*call)) {
        return false;
    }
    queue.Push(std::move(call));
    return true;
}

void CommandAI::Save(std::ostream& out) const {
    binio::WriteI32(out, m_bAcknowledgements ? 1 : 0);
    binio::WriteI32(out, m_iBerserkThreshold);
    binio::WriteI32(out, m_iPanicThreshold);
    binio::WriteI32(out, m_iCountDown);
    binio::WriteString(out, m_strMissionFile);
}

std::function<void()> CommandAI::ReadState(std::istream& in) {
    const bool acknowledgements = binio::ReadI32(in, "acknowledgements") != 0;
    const int32_t berserk =
        std::clamp(binio::ReadI32(in, "berserk threshold"), -kMaxThreshold, kMaxThreshold);
    const int32_t panic =
        std::clamp(binio::ReadI32(in, "panic threshold"), -kMaxThreshold, kMaxThreshold);
    const int32_t countDown = binio::ReadI32(in, "creation count-down");
    std::string missionFile = binio::ReadString(in);
    return [this, acknowledgements, berserk, panic, countDown,
            missionFile = std::move(missionFile)]() mutable {
        m_strMissionFile = std::move(missionFile);
        m_bAcknowledgements = acknowledgements;
        m_iBerserkThreshold = berserk;
        m_iPanicThreshold = panic;
        m_iCountDown = countDown;
    };
}
