#pragma once
// Control AI: the half of the AI library that runs on the game thread. It takes every game
// message, keeps the NPC records up to date, decides whether a message goes on to Command AI,
// runs the NPC's current task step, and owns the library's timed callbacks.
//
// The class is spread over several files by behaviour:
//   ControlAI.cpp              hand-over to Command AI, pings, squad support, state form
//   ControlAI_Intake.cpp       intake of game messages and the task-step dispatch
//   ControlAI_CallBacks.cpp    timed requests, reinforcements, formation following, the procedures
//   ControlAI_Steps.cpp        the words of the steps and the step of every task kind
//   ControlAI_Legs.cpp         the leg step along a path
//   ControlAI_Shooting.cpp     stance, shooting and dodging
//   ControlAI_SupportSteps.cpp the support step and the rally or repair at the meeting
//   ControlAI_Queries.cpp      squad and goal queries
//   ControlAI_SquadQueries.cpp queries of a squad's moves, escorts and orders
//   ControlAI_Paths.cpp        nodes for points, 3D paths, path lengths, move commands, team counts
//   ControlAI_Nodes.cpp        free points and nodes near others, path shaping
#include <atomic>
#include <cstdint>
#include <functional>
#include <istream>
#include <memory>
#include <mutex>
#include <ostream>
#include <unordered_map>

#include "core/NavNode.h"
#include "core/Vertex3.h"

class CAICommand;
class CAIMessage;
class NPCGoal;
class NPCPlayer;
class NPCTask;
class ZelAI;

// The argument of a timed callback request: the owning ZelAI and the NPC ids the procedure needs.
// Control AI keeps it until the procedure takes it back; one never called is freed with Control
// AI (the game drops the callbacks still due when a run ends).
struct GameCallbackContext {
    ZelAI* m_pAI = nullptr;
    int32_t m_iNPC = 0;
    int32_t m_iSecondNPC = 0;
    // What the request asked for and when, while it waits.
    void (*m_procedure)(void*, uint32_t) = nullptr;
    uint32_t m_dwFireTime = 0;
};

// The five timed callback procedures; the game calls them on its thread at the fire time with the
// request's argument. Each catches every exception and deletes its context.
void MoveShootCallBackProc(void* context, uint32_t fireTime);
void ReinforcementCallBackProc(void* context, uint32_t fireTime);
void HPCPositionCallBackProc(void* context, uint32_t fireTime);
void FormationCallBackProc(void* context, uint32_t fireTime);
void NPCPingCallBackProc(void* context, uint32_t fireTime);

class ControlAI {
public:
    // Command times relative to now.
    static constexpr uint32_t kMoveDelay = 100;
    static constexpr uint32_t kStanceDelay = 50;
    static constexpr uint32_t kMissionEndWaitMs = 20000;
    static constexpr uint32_t kHPCTrackingPeriod = 1000;
    static constexpr uint32_t kFormationPeriod = 250;

    ControlAI() = default;
    ControlAI(const ControlAI&) = delete;
    ControlAI& operator=(const ControlAI&) = delete;

    // Binds Control AI and the game-thread searchers (slot 1) to the owner.
    void Init(ZelAI& owner);
    ZelAI& Owner() const { return *m_pAI; }
    // A timed callback's context, handed back by its procedure; null for one not pending here.
    std::unique_ptr<GameCallbackContext> TakeCallbackContext(const GameCallbackContext* context);

    // ---- Intake and hand-over ----
    // Takes ownership of a game message, on the game thread.
    void ReceiveMessage(std::unique_ptr<CAIMessage> message);
    // Queues a message for Command AI.
    void SendMsgToCmdAI(std::unique_ptr<CAIMessage> message);
    // Mission end: empties the queue, queues the message and waits for the AI thread to take it
    // (at most 20000 ms, or until the stop flag is set); on time-out sets the stop flag itself.
    void SendMsgToCmdAIAndWait(std::unique_ptr<CAIMessage> message);

    // ---- Pings and timed requests ----
    void PingNPC(NPCPlayer& npc);
    void PingNPCById(int32_t id);
    void SetNPCPingCallBack(int32_t id, uint32_t delayMs);
    void SetMoveShootCallBack(NPCPlayer& npc, uint32_t requestTime);
    void MoveShootCallBack(int32_t id, uint32_t fireTime);
    void SetHPCPositionCallBack(int32_t id);
    void SetReinforcementCallBacks();
    void CreateReinforcement(int32_t id);
    void FormationFollowCallBack(int32_t leaderId, int32_t followerId);
    void SetFormationCallBack(int32_t leaderId, int32_t followerId);
    bool CallSquadSupport(NPCPlayer& npc);
    void CreateAlarmMessage(NPCPlayer& npc, const NPCGoal& goal);

    // ---- Task steps (game thread; the first four also on the AI thread) ----
    void DoNPCstance(NPCPlayer& npc, int32_t stance);
    bool DoNPCShootTarget(NPCPlayer& npc, NPCPlayer& target);
    int32_t DoNPCShoot(NPCPlayer& npc, const CAIMessage* message);
    void DoNPChitrun(NPCPlayer& npc, std::unique_ptr<CAIMessage> message);
    void DoNPCdodge(NPCPlayer& npc);
    void DoNPCmoving(NPCPlayer& npc, std::unique_ptr<CAIMessage> message);
    // The moving step's parts: a formation member hands arrivals and sightings on and takes cover
    // when hit (true: the message is taken); an arrival on the path sends the next leg.
    bool FormationTakes(NPCPlayer& npc, std::unique_ptr<CAIMessage>& message);
    void MoveOnAfterArrival(NPCPlayer& npc, std::unique_ptr<CAIMessage> message, int32_t shot,
                            int32_t task);
    void DoNPCmovestealth(NPCPlayer& npc, std::unique_ptr<CAIMessage> message);
    void DoNPCpatrol(NPCPlayer& npc, std::unique_ptr<CAIMessage> message);
    void DoNPCpursue(NPCPlayer& npc, std::unique_ptr<CAIMessage> message);
    void DoNPCcirclestrafe(NPCPlayer& npc, std::unique_ptr<CAIMessage> message);
    void DoNPCambush(NPCPlayer& npc, std::unique_ptr<CAIMessage> message);
    void DoNPCoverwatch(NPCPlayer& npc, std::unique_ptr<CAIMessage> message);
    void DoNPCactivate(NPCPlayer& npc, std::unique_ptr<CAIMessage> message);
    void DoNPCsupport(NPCPlayer& npc, std::unique_ptr<CAIMessage> message);
    void DoNPCdummy(NPCPlayer& npc, std::unique_ptr<CAIMessage> message);
    // With dispose false the message stays with the caller (the routine only reads it).
    void DoNPCmovecover(NPCPlayer& npc, std::unique_ptr<CAIMessage>& message, bool dispose);
    void DoNPCshootcover(NPCPlayer& npc, std::unique_ptr<CAIMessage>& message, bool dispose);
    void DoNPCmoveshoot(NPCPlayer& npc, std::unique_ptr<CAIMessage> message);
    void DoNPCrallyrepair(NPCPlayer& npc, NPCTask& task);
    void GiveSupport(NPCPlayer& npc, NPCPlayer& patient, float patientMorale);

    // ---- Squad and goal queries ----
    bool IsMoraleBroken(const NPCPlayer& npc) const;
    bool HasMeleeWeapon(const NPCPlayer& npc) const;
    bool HasSquadPartner(const NPCPlayer& npc) const;
    bool IsSquadMoverMoving(const NPCPlayer& npc) const;
    void OverwatchFire(NPCPlayer& npc);
    bool SquadNeedsRally(const NPCPlayer& npc) const;
    bool SquadNeedsRepair(const NPCPlayer& npc) const;
    void CheckRallyNeed(const NPCPlayer& npc, bool& need, bool& checked) const;
    void CheckRepairNeed(const NPCPlayer& npc, bool& need, bool& checked) const;
    bool AreSquadTasksMinor(const NPCPlayer& npc) const;
    bool IsSquadAtGoalObjective(NPCPlayer& npc);
    bool AreTargetsActive(const NPCPlayer& npc) const;
    bool IsInTargetRoom(const NPCPlayer& npc) const;
    bool IsObjectiveClear(const NPCPlayer& npc) const;
    bool IsAtGoalObjective(NPCPlayer& npc, Vertex3& point, int32_t& room);
    int32_t GetTarget(NPCPlayer& npc);
    NPCPlayer* GetExtraEscort(const NPCPlayer& npc) const;
    bool IsWaitingOnEscort(const NPCPlayer& npc) const;
    bool AreOpforsKnown(NPCPlayer& npc);
    bool IsAtVertex(const NPCPlayer& npc, const Vertex3& point) const;
    void SetTeamNextRoom(const NPCPlayer& npc, int32_t room);
    bool GetTeamNextRoom(NPCPlayer& npc, NPCTask& task, int32_t& room);
    bool IsSquadOverwatching(const NPCPlayer& npc) const;
    bool IsSquadInSameRoom(const NPCPlayer& npc) const;
    bool IsHPCSquad(const NPCPlayer& npc) const;
    int32_t FindBoundingSquadMember(const NPCPlayer& npc) const;
    int32_t GetBoundingMember(NPCPlayer& npc, const Vertex3& point);
    bool IsSquadAllSupport(const NPCPlayer& npc) const;
    bool IsClosestInSquad(const NPCPlayer& npc, const Vertex3& point) const;
    void PingEscorts(NPCPlayer& npc);
    void IsAtPortalTo(int32_t inId, int32_t& outId, int32_t room);
    CAICommand* GetNextOrder(const NPCPlayer& npc) const;
    bool AvoidedOccupation(NPCPlayer& npc);

    // ---- Path helpers and move commands (slot1: the game thread's searchers) ----
    int32_t SendMoveCommand(NPCPlayer& npc, const Vertex3& point);
    void GetNPCPath(NPCPlayer& npc, bool slot1);
    int32_t GetTruePathLength(NPCPlayer& npc, const Vertex3& from, const Vertex3& to, int32_t room,
                              bool slot1);
    bool CanReach(NPCPlayer& npc, NavNode* node, bool slot1);
    static bool SnapToFloorLevel(const float* heights, Vertex3& point);
    void GetAdjacentVertex(NPCPlayer& npc, const Vertex3& base, Vertex3& out, float step,
                           bool nearest);
    void GetAdjacentVertexRnd(NPCPlayer& npc, const Vertex3& base, Vertex3& out);
    void GetAdjacentNode(NPCPlayer& npc, const Vertex3& point, Vertex3& out);
    NavNode* FindHiddenNode(NPCPlayer& npc, NavNode* start, bool& found);
    void PickLinkedNode(NPCPlayer& npc, NavNode* node, bool nearest, const Vertex3& point,
                        Vertex3& out);
    std::unique_ptr<Vertex3[]> StraightenPath(const NPCPlayer& npc, std::unique_ptr<Vertex3[]> path,
                                              int32_t& count);
    void JitterPath(NPCPlayer& npc, Vertex3* path, int32_t count);
    void FudgePath(NPCPlayer& npc, Vertex3* path, int32_t count);
    static bool IsLinkedTo(const NavNode* node, const Vertex3& point);
    static int CountLinks(const NavNode* node);
    void ShowLinks(const NavNode* node) const;
    int CountTeam(const NPCPlayer& npc) const;
    int CountSquad(const NPCPlayer& npc) const;
    int32_t GetNearestOpfor(int team, const Vertex3& point, int32_t room, int& distance);
    bool IsSeenBy(const NPCPlayer& npc, const Vertex3& point, int32_t viewerId) const;
    void ShareRoomKnowledge(const NPCPlayer& npc);

    // ---- State form: five 4-byte values ----
    void Save(std::ostream& out) const;
    // Reads the form without changing anything; the action it answers puts it in place.
    [[nodiscard]] std::function<void()> ReadState(std::istream& in);
    void Load(std::istream& in) { ReadState(in)(); }

    // Members, in order.
    ZelAI* m_pAI = nullptr;
    bool m_bVisibilityChanged = false;
    std::atomic<bool> m_bCutLink{false};
    std::atomic<int32_t> m_iBlockedNPC{0};
    std::atomic<int32_t> m_lOutsideRoom{0};
    std::atomic<bool> m_bMissionSetUp{true};
    std::atomic<bool> m_bAllowOverwatch{true};

private:
    // Intake of the kinds that need more than a look-up; each returns the NPC for the task step
    // (null to release), or takes the message itself and answers null with message emptied.
    // Hands the message on to Command AI, or drops it, for the kinds that run no task step here;
    // false for the other kinds.
    bool PassOn(int32_t kind, std::unique_ptr<CAIMessage>& message);
    // The NPC whose step the message runs; the message is released (reset) when it runs none.
    NPCPlayer* TakeForStep(int32_t kind, std::unique_ptr<CAIMessage>& message);
    NPCPlayer* TakePlayerVisible(const CAIMessage& message);
    NPCPlayer* TakeArrival(std::unique_ptr<CAIMessage>& message);
    // An arrival at the place of the last one, or queued already, while the NPC stands there.
    bool IsSettledDuplicate(const NPCPlayer& npc, const CAIMessage& message, const Vertex3& point,
                            const Vertex3& reported);
    // The visibility of the arrived NPC at `loc` to the game's other side, noted and traced.
    void NoteArrivalSight(NPCPlayer& npc, const Vertex3& loc, bool seen);
    NPCPlayer* TakeBlocked(const CAIMessage& message, bool bumped);
    void TakeKilled(std::unique_ptr<CAIMessage> message);
    NPCPlayer* TakeDamaged(const CAIMessage& message);
    void TakeCreate(std::unique_ptr<CAIMessage> message);
    // Runs the task step of the NPC (or releases the message when there is no NPC or no step).
    void RunTaskStep(NPCPlayer* npc, std::unique_ptr<CAIMessage> message);
    // Sends a callback request whose context names the ids.
    void RequestCallBack(uint32_t requestTime, uint32_t fireTime,
                         void (*procedure)(void*, uint32_t), int32_t id, int32_t secondId);

    // Step helpers.
    bool IsVisible(const NPCPlayer& npc) const;
    // Neither broken nor panicking.
    bool IsSteady(const NPCPlayer& npc) const;
    bool IsOnTrainingGoal(const NPCPlayer& npc) const;
    void SetStanceIfDifferent(NPCPlayer& npc, int32_t stance);
    void ShootBack(NPCPlayer& npc, const CAIMessage& damaged);
    // Hands the message on, except a block of an NPC whose block already waits (released).
    void Tail(std::unique_ptr<CAIMessage> message);
    void HandOn(std::unique_ptr<CAIMessage> message);
    void SetStateBit(NPCPlayer& npc, uint32_t bit, bool on);
    bool HasPath(const NPCPlayer& npc) const;
    // Advances the NPC's path under the AI lock; false at its end or without one.
    bool NextPathVertex(NPCPlayer& npc, Vertex3& vertex);
    // The leg step towards the path vertex; each routine has its own traces and stance.
    enum class LegKind { kMoving, kStealth, kPatrol, kCircleStrafe, kPlain };
    enum class Leg { kSent, kEmpty, kNoVertex };
    Leg LegStep(NPCPlayer& npc, LegKind kind);
    Leg LegTo(NPCPlayer& npc, const Vertex3& vertex, LegKind kind);
    void SetLegStance(NPCPlayer& npc, LegKind kind);
    void ShootAgain(NPCPlayer& npc, int32_t lastShot);
    // The move-and-shoot wait: m_dwTime 500 to 1000 ms ahead and a wake-up at that time.
    enum class DelayTrace { kMoveShoot, kHitRunCount, kHitRun };
    void MoveShootDelay(NPCPlayer& npc, uint32_t now, DelayTrace trace, int hitsLeft);
    // The long-range draw: true when the shot may go ahead.
    bool LongRangeChancePasses(NPCPlayer& npc, int range, int distance);

    // The contexts of the timed callbacks not yet called (any thread asks and takes).
    std::mutex m_callbackLock;
    std::unordered_map<const GameCallbackContext*, std::unique_ptr<GameCallbackContext>>
        m_pendingCallbacks;

public:
    // How long the mission-end hand-shake waits for the AI thread (tests shorten it).
    uint32_t m_missionEndWaitMs = kMissionEndWaitMs;
};
