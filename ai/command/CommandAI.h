#pragma once
// Command AI: the half of the AI library that runs on the AI thread. Each turn of its loop takes
// at most one message from the shared queue, runs the handler of its kind and deletes it. It
// reads the mission AI file, sets the mission up, chooses each NPC's task after every event,
// carries out calls, reactions and voice orders, and answers with spoken responses.
//
// The class is spread over several files by behaviour:
//   CommandAI.cpp              binding, the loop and its dispatch, "AI.ini", mission start and
//                              end, the state record
//   CommandAI_Messages.cpp     creation and count-down, node deletion, visibility, alarms, calls,
//                              DoBasicMessage, UpdateTasks, AssignTasks, SetObjectiveVertex
//   CommandAI_MissionFile.cpp  the readers of the mission AI file
//   CommandAI_Setup.cpp        Init, ErasePlayers, InitScenario
//   CommandAI_Rules.cpp        the thirteen table rule sets of task priorities, read through
//                              TaskRules.h (row type, message kinds, conditions) and
//                              TaskRuleFacts.h (the facts each rule set asks once)
//   CommandAI_Training.cpp     the training rule set and its partner calls
//   CommandAI_Orders.cpp       task copies, order set-up, training orders
//   CommandAI_Reactions.cpp    call reactions, goal changes
//   CommandAI_Reports.cpp      reports to the trace log, the outside room
//   CommandAI_Voice.cpp        voice orders and spoken responses
//   CommandAI_Moves.cpp        arrival and blocking handlers
//   CommandAI_Events.cpp       death and damage handlers, the distress call
//   CommandAI_Morale.cpp       broken morale and rally handlers, self-preservation
#include <cstdint>
#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "ai/command/CommandTactics.h"
#include "ai/command/NPCGoalMgr.h"
#include "ai/command/VoiceOrderTranslator.h"
#include "ai/frame/CommandSide.h"
#include "core/Vertex3.h"
#include "core/WaitEvent.h"

class BBox;
class CAIArrivedMsg;
class CAIBlockedMsg;
class CAIBrokenMsg;
class CAICallCmd;
class CAICreateMsg;
class CAICommand;
class CAIDamagedMsg;
class CAIGoalTaskCmd;
class CAIKilledMsg;
class CAIMessage;
class CAIMissionStart;
class CAIPlayerVisibleMsg;
class CAITroopStatusMsg;
class CAIVoiceMessage;
struct MissionData;
class NPCGoal;
class NPCPlayer;
class NPCTask;
class ZelAI;
class fwini;

class CommandAI : public CommandSide {
public:
    // How long one turn waits on an empty queue before it returns.
    static constexpr int kIdleWaitMs = 5;
    // Default morale thresholds of "AI.ini".
    static constexpr int32_t kDefaultBerserkThreshold = 5;
    static constexpr int32_t kDefaultPanicThreshold = 85;
    // AI.ini's thresholds are read within -kMaxThreshold to kMaxThreshold.
    static constexpr int32_t kMaxThreshold = 1000;

    explicit CommandAI(std::unique_ptr<CommandTactics> tactics);
    ~CommandAI() override;
    CommandAI(const CommandAI&) = delete;
    CommandAI& operator=(const CommandAI&) = delete;

    // ---- Frame side (CommandSide) ----
    // Binds Command AI, the AI thread's searchers, the formation table, the voice-order
    // translator, the goal manager and the tactics.
    void Bind(ZelAI& owner) override;
    // One turn of the loop; returns after at most kIdleWaitMs when the queue stays empty.
    void CmdAILoop() override;
    void Save(std::ostream& out) const override;
    [[nodiscard]] std::function<void()> ReadState(std::istream& in) override;

    // Handles one message as the loop does (the caller keeps and deletes it).
    void Dispatch(CAIMessage& message);

    ZelAI& Owner() const { return *m_pAI; }
    NPCGoalMgr& GoalMgr() { return m_goalMgr; }
    VoiceOrderTranslator& Translator() { return m_translator; }
    CommandTactics& Tactics() { return *m_tactics; }

    // ---- Settings ----
    void ReadAIIni();
    bool Acknowledgements() const { return m_bAcknowledgements; }
    int32_t BerserkThreshold() const { return m_iBerserkThreshold; }
    int32_t PanicThreshold() const { return m_iPanicThreshold; }
    const std::string& MissionFileName() const { return m_strMissionFile; }
    // The level's base name (directory removed, cut at its last '.') followed by ".RAI".
    static std::string MissionFileFor(const std::string& levelName);

    // ---- Handlers (none deletes its message) ----
    void CAIMissionStartMsg(const CAIMissionStart& message);
    void CAICreateMsgHandler(const CAICreateMsg& message);
    void DoDeleteNodes();
    void DoVisibleMessage(const CAIPlayerVisibleMsg& message);
    void DoCallMessage(const CAICallCmd& call);
    void DoArrivedMessage(const CAIArrivedMsg& message);
    void DoBlockedMessage(const CAIBlockedMsg& message);
    void DoKilledMessage(const CAIKilledMsg& message);
    void DoDamagedMessage(const CAIDamagedMsg& message);
    void DoBrokenMessage(const CAIBrokenMsg& message);
    void DoStatusMessage(const CAITroopStatusMsg& message);
    void CAIVoiceMessageHandler(const CAIVoiceMessage& message);

    // ---- Task choice ----
    void DoBasicMessage(int32_t npcId, const CAIMessage* message);
    void UpdateTasks(NPCPlayer& npc, const CAIMessage* message);
    void AssignTasks(NPCPlayer& npc);
    void CreateAlarmMessage(NPCPlayer& npc, const NPCGoal& goal);
    void SetObjectiveVertex(NPCPlayer& npc, const Vertex3& point);

    // ---- Rule sets ----
    void UpdateFormationTasks(NPCPlayer& npc, const CAIMessage* message);
    void UpdatePreservationTasks(NPCPlayer& npc, const CAIMessage* message);
    void UpdateDelayTasks(NPCPlayer& npc, const CAIMessage* message);
    void UpdateInfiltrateTasks(NPCPlayer& npc, const CAIMessage* message);
    void UpdateAreaTasks(NPCPlayer& npc, const CAIMessage* message);
    void UpdateDestroyTasks(NPCPlayer& npc, const CAIMessage* message);
    void UpdateCaptureTasks(NPCPlayer& npc, const CAIMessage* message);
    void UpdateGetItemTasks(NPCPlayer& npc, const CAIMessage* message);
    void UpdateSeekTasks(NPCPlayer& npc, const CAIMessage* message);
    void UpdateAttackTasks(NPCPlayer& npc, const CAIMessage* message);
    void UpdateDefendTasks(NPCPlayer& npc, const CAIMessage* message);
    void UpdateEscortTasks(NPCPlayer& npc, const CAIMessage* message);
    void UpdateEscapeTasks(NPCPlayer& npc, const CAIMessage* message);
    void UpdateTrainingTasks(NPCPlayer& npc, const CAIMessage* message);
    bool IsTeamInArea(const NPCPlayer& npc, const BBox& box);
    void NotifyTrainingPartners(NPCPlayer& npc, const NPCTask& task);
    void CallTrainingPartners(NPCPlayer& npc, const NPCTask& task);

    // ---- Mission file and set-up ----
    // Reads the mission AI file and sets the mission up. ZelError when a file cannot be opened
    // or holds a value that would corrupt a record. True when a mission was set up without a
    // creation sent to the game: no confirmation will then start its scenario.
    bool Init();
    void ErasePlayers();
    void InitScenario();
    // The end of the set-up: unconfirmed NPCs erased, the scenario started, Control AI out of
    // its set-up mode, the player's character tracked and the reinforcement timers armed.
    void StartScenario();
    void InitMissionLocations(const fwini& reader, const std::string& locations);
    int32_t CreateTeam(const std::string& mission, const std::string& teamKey, const fwini& reader,
                       int32_t& nextId);
    void CreateMissionObjectives(const fwini& reader, const std::string& team);
    void CreateMissionDataObjects(const std::string& team, int32_t teamId, const std::string& key,
                                  const fwini& reader);
    void CreateMissionDataObject(int32_t teamId, const std::string& section, const fwini& reader);
    void CreateTrainingGoals(const std::string& team, const fwini& reader);
    void CreateTrainingGoal(int32_t teamId, const std::string& section, const fwini& reader);
    void CreateTrainingGoalTask(int32_t teamId, int32_t goalId, const std::string& section,
                                const fwini& reader);
    void InitMissionPlayer(const std::string& team, const std::string& teamKey, int32_t& nextId,
                           const fwini& reader);
    void CreatePlayerFromToken(const std::string& teamKey, int32_t id, const std::string& section,
                               const fwini& reader);

    // ---- Orders and reactions ----
    void InitNPCTasks(NPCPlayer& npc, bool descend);
    void InitOrders(NPCPlayer& npc);
    void InitTaskOrders(NPCPlayer& npc, NPCGoal& goal);
    void InitTrainingOrders(NPCPlayer& npc, NPCGoal& goal);
    void CreateSaluteCmd(NPCPlayer& npc, NPCTask& task);
    void CreateWeaponCmd(NPCPlayer& npc, NPCTask& task);
    void CreateTrainingShoot(NPCPlayer& npc, NPCTask& task);
    void CreateTrainingOrder(NPCPlayer& npc, NPCTask& task);
    void DoCallForSupport(const CAICallCmd& call);
    void DoCallMeeting(const CAICallCmd& call);
    void DoReAssignGoal(const CAICallCmd& call);
    void DoRestartMessage(const CAICallCmd& call);
    void DoAlarmMessage(const CAICallCmd& call);
    void DoCapturedMessage(const CAICallCmd& call);
    void DoRescuedMessage(const CAICallCmd& call);
    void DoDistressMessage(const CAICallCmd& call);
    void ReAssignGoal(NPCPlayer& npc);
    void ProcessGoalTaskChange(const CAIGoalTaskCmd& command);
    void ProcessCallCmd(const CAICallCmd& call);
    void ProcessRescuedCall(NPCPlayer& npc);
    void ProcessCapturedCall(NPCPlayer& npc);
    void ReportPath(const Vertex3& start, const Vertex3* path, int32_t count) const;
    void ReportCommand(const CAICommand& command) const;
    void DetermineOutsideRoom();
    void ReportNodes();
    void DoDistressCall(NPCPlayer& npc);
    void ConsiderSelfPreservation(NPCPlayer& npc);

    // ---- Spoken responses ----
    void SayWavSpeech(int32_t id);
    void SayClassResponse(const NPCPlayer& npc);
    void SayAcknowledgement(int32_t npcId, int32_t speakerId);
    void SaySomething(const NPCPlayer* speaker, const NPCPlayer* addressee, const std::string& text,
                      int32_t id);
    void SaySomething(const NPCPlayer* speaker, const NPCPlayer* addressee, int32_t firstId,
                      int32_t count);

    // Notes, for the player, why the mission cannot start for him: the set-up failed or his
    // character cannot be made. Without it the game would wait on its loading screen.
    void ReportSetupFault(const std::string& text);
    // Shows the noted faults as HUD lines. Sent once nothing of the set-up follows (no creation
    // to wait for, or the last one confirmed), so that the squad's announcements, which come
    // with the confirmations, do not push them off the lines.
    void SendSetupFaults();

    // Queues a call unless a like one already waits; true when it was queued.
    bool QueueCall(int32_t called, int32_t caller, const Vertex3& point, int32_t type);

    int32_t m_iCountDown = 0;

private:
    // Init's phases: the mission's head keys (false: no mission named), the teams (answers the
    // last team's type), the creations sent to the game (answers their count, and notes whether
    // a player's character is among the NPCs), the cover-me goal of the player's squad.
    bool ReadMissionHead(const fwini& reader, std::string& mission, bool& coverMe);
    int32_t CreateTeams(const fwini& reader, const std::string& mission);
    int SendCreations(bool& hasPlayer);
    bool SendCreation(NPCPlayer& npc, const fwini& objects);
    void AssignCoverMeGoal();
    // The node at the point for a start place: a near node, else one the game places (a second
    // try snapped to a floor height). Nodes placed meanwhile are removed again; false: none.
    bool SnapToNode(Vertex3& point, int32_t room);
    void CarryOutMove(const class CAIMoveCmd& command);
    // Searches the NPC's room for the nearest NPC that sees it within its observation.
    NPCPlayer* FindWitness(const NPCPlayer& npc, bool rescuer);
    // Reads a list key into a fixed count of integers (missing ones 0).
    std::vector<int32_t> ReadNumbers(const fwini& reader, const std::string& section,
                                     const std::string& key, size_t count) const;

    ZelAI* m_pAI = nullptr;
    bool m_bAcknowledgements = false;
    int32_t m_iBerserkThreshold = kDefaultBerserkThreshold;
    int32_t m_iPanicThreshold = kDefaultPanicThreshold;
    std::string m_strMissionFile;
    // The file being read during Init, named in errors.
    std::string m_strReading;
    // The set-up's faults not yet shown.
    std::vector<std::string> m_setupFaults;
    bool m_bStarted = false;
    // The node-deletion hand-shake's event, shared with the game while it waits.
    std::shared_ptr<WaitEvent> m_deleteEvent = std::make_shared<WaitEvent>();
    NPCGoalMgr m_goalMgr;
    VoiceOrderTranslator m_translator;
    std::unique_ptr<CommandTactics> m_tactics;
};
