#pragma once
// The movement and tactics behaviours of Command AI: the dispatcher that turns an NPC's task into
// orders, the movers every behaviour sends its orders through, the nav-node pickers and room
// routing, attacks and patrols, the fire and cover moves and the cover search.
//
// The class is spread over several files by behaviour:
//   TacticsAI.cpp           binding, the dispatcher and the interface Command AI calls
//   TacticsAI_Shared.cpp    procedures every behaviour shares: committing a leg, the fallback
//                           move, the objective gate, the stop check, queued calls
//   TacticsAI_Movers.cpp    stand-and-shoot, team change and the common movers
//   TacticsAI_Pickers.cpp   nav-node pickers
//   TacticsAI_Routing.cpp   room routing and the room search
//   TacticsAI_Attacks.cpp   ranged and melee attacks, plain moves
//   TacticsAI_Patrol.cpp    patrols and their destination pickers
//   TacticsAI_Cover.cpp     the cover search
//   TacticsAI_Panic.cpp     panic and berserk moves
//   TacticsAI_FireMoves.cpp move-and-shoot and the move to cover
//   TacticsAI_Skirmish.cpp  the move away, circle strafe, hit-and-run
//   TacticsAI_Formations.cpp       formations: leader, stations, assembly, pings, hand-over
//   TacticsAI_FormationStep.cpp    the formation step of the leader and the members
//   TacticsAI_FormationOrders.cpp  the player's formation orders and the squad alert
//   TacticsAI_Overwatch.cpp        overwatch: mover queries, goal switch, mark reset
//   TacticsAI_OverwatchStep.cpp    the overwatch step in its phases
//   TacticsAI_OverwatchLegs.cpp    the overwatch legs in one room and across rooms
//   TacticsAI_Escort.cpp           the escort step
//   TacticsAI_Escortees.cpp        the release and sharing out of escortees, the escort site
//   TacticsAI_Flocking.cpp         flocking beside a guard
//   TacticsAI_Bounding.cpp         bounding
//   TacticsAI_Capture.cpp          capture and the nearest-target rule
//   TacticsAI_Pursuit.cpp          pursuit
//   TacticsAI_Help.cpp             the move to help and the help finders
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "ai/command/CommandTactics.h"
#include "ai/frame/SearchSurroundings.h"
#include "ai/tactics/StealthPath.h"
#include "core/Vertex3.h"

class BBox;
class NavNode;
class PortalNavNode;
class PlacedNavNode;
struct OverwatchObjective;
struct OverwatchPath;
struct CoverThreat;
struct HelpMeeting;
struct ReleaseBox;

class TacticsAI : public CommandTactics {
public:
    // ---- CommandTactics ----
    void Bind(CommandAI& command, ZelAI& owner) override;
    void CreateMoveCmds(NPCPlayer& npc, NPCGoal& goal, NPCTask& task) override;
    void CreateShootCmd(NPCPlayer& npc, NPCGoal& goal, NPCTask& task) override;
    void ChangeTeamTask(NPCPlayer& npc, NPCGoal& goal, NPCTask& task) override;
    void PingTaskMates(NPCPlayer& npc) override;
    void CheckOverwatchStates(NPCPlayer& npc) override;
    void SquadFormationAlert(NPCPlayer& npc) override;
    void DoOverwatchGoal(const CAICallCmd& call) override;
    void InitSearchRooms(NPCPlayer& npc) override;
    void SetNextRoomVertex(NPCPlayer& npc, int32_t room, Vertex3& point) override;
    void MoveToDest(NPCPlayer& npc, const Vertex3& destination, int32_t stance) override;
    void CreateMoveOrder(NPCPlayer& npc, const Vertex3& point, int32_t speed) override;
    // A random adjacent node of the node at the point (the point itself when there is none).
    Vertex3 GetAdjacentNode(NPCPlayer& npc, const Vertex3& point) override;
    void GetCoverNode(NPCPlayer& npc, Vertex3& destination, int32_t coverFlag) override;
    void ProcessFormationChange(const CAIFormationCmd& command) override;
    void DoHPCvcFormationMove(NPCPlayer& npc, const Vertex3& destination) override;

    // ---- Shared procedures ----
    // Stance codes.
    static constexpr int32_t kStand = 1;
    static constexpr int32_t kKneel = 2;
    static constexpr int32_t kProne = 3;
    // Health thresholds: from kFitHealth an NPC is fit to fight on; a wounded NPC kneels at
    // kKneelHealth or less and goes prone at kProneHealth or less.
    static constexpr uint8_t kFitHealth = 60;
    static constexpr uint8_t kKneelHealth = 98;
    static constexpr uint8_t kProneHealth = 80;
    // The stance the NPC's wounds call for: prone, kneeling or standing.
    static int32_t WoundedStance(const NPCPlayer& npc);
    // A training task waits for its trigger below this priority; a waiting NPC looks again
    // kRecheckMs later.
    static constexpr int32_t kTrainingTrigger = 9;
    static constexpr uint32_t kRecheckMs = 1000;
    // A measure farther than any distance or cost the searches compare.
    static constexpr int32_t kFarthest = 0x7fff;
    // The range of a random draw whose parity tosses a coin.
    static constexpr int kCoinRange = 0x7fff;
    // What a committed leg writes besides the next node, the heading and the path cost.
    enum LegFields : unsigned {
        kLegLastLoc = 1u << 0,  // m_vxLastLoc = m_vxLoc
        kLegOldLoc = 1u << 1,   // m_vxOldLoc = m_vxLoc
        kLegDest = 1u << 2,     // m_vxDest = the leg
        kLegSpeed = 1u << 3,    // m_spSpeed = the speed given
    };
    // Commits a leg: the record fields under the AI lock, the stance only when it differs from
    // m_iStance (0: none), then the move command to the leg.
    void CommitLeg(NPCPlayer& npc, const Vertex3& leg, unsigned fields, int32_t stance,
                   int32_t speed = 0);
    // The stance command only when it differs from the NPC's stance.
    void SetStance(NPCPlayer& npc, int32_t stance);
    // m_spSpeed under the AI lock.
    void SetSpeed(NPCPlayer& npc, int32_t speed);
    // The fallback move towards a point the NPC found no path to: the adjacent portal room's next
    // portal point, else an adjacent node; then a ping when ping is set. True when a path started.
    bool FallbackMove(NPCPlayer& npc, const Vertex3& destination, int32_t stance, bool ping);
    // The objective gate: fills the objective point and room; when the NPC stands at it and the
    // goal has a linked goal, moves the NPC on to that goal and answers true (the caller stops).
    bool PassObjective(NPCPlayer& npc, NPCGoal& goal, Vertex3& objective, int32_t& room, bool& at);
    // The stop check of long searches: true (with the routine's trace) when the AI is shutting
    // down or the NPC is dead.
    bool IsHalted(const NPCPlayer& npc, const char* routine) const;
    // An equal chance among count candidates, from ZelAI's own state: 0..count-1.
    int PickIndex(int count);
    // The name of a task kind, null without one.
    const char* TaskName(int32_t kind) const;
    const char* GoalName(int32_t kind) const;

    // ---- Common movers ----
    void QueueMeetingCall(NPCPlayer& caller, int32_t calledId, const Vertex3& point);
    void GoToObjective(NPCPlayer& npc, Vertex3& point, int32_t room);
    bool AvoidCollision(NPCPlayer& npc, Vertex3& point);

    // ---- Nav-node pickers ----
    void GetAdjacentNode(NPCPlayer& npc, Vertex3 base, Vertex3& out, bool nearest);
    bool GetCircleStrafeNode(NPCPlayer& npc, Vertex3& point);
    void GetHalfwayVertex(NPCPlayer& npc, Vertex3 destination, Vertex3& out);
    void GetHalfwayNode(NPCPlayer& npc, Vertex3 destination, Vertex3& out);
    bool GetEnterRoomNode(NPCPlayer& npc);
    void GetObjDestNode(NPCPlayer& npc, NPCTask& task, Vertex3& out);
    bool GetObjectiveVertex(NPCPlayer& npc, int32_t objectiveRoom, Vertex3& out);

    // ---- Room routing and room search ----
    int32_t GetTrueR2RPathCost(NPCPlayer& npc, const Vertex3& from, int32_t fromRoom,
                               const Vertex3& to, int32_t toRoom);
    int32_t GetTrueR2RPathLinks(NPCPlayer& npc, const Vertex3& from, int32_t fromRoom,
                                const Vertex3& to, int32_t toRoom);
    void FindNearestSearchRoom(NPCPlayer& npc, int32_t& room);

    // ---- Attacks, patrols and plain moves ----
    bool DoRangedAttack(NPCPlayer& npc, NPCGoal& goal);
    bool DoMeleeAttack(NPCPlayer& npc, const BBox* area);
    void CreatePatrolCmds(NPCPlayer& npc, NPCGoal& goal, NPCTask& task);
    void CreatePlainMove(NPCPlayer& npc, NPCGoal& goal, NPCTask& task);
    void PatrolRoomDest(NPCPlayer& npc, NPCTask& task, Vertex3& out);
    void PatrolRouteDest(NPCPlayer& npc, NPCTask& task, Vertex3& out);
    void PatrolBoundaryDest(NPCPlayer& npc, const Vertex3& a, const Vertex3& b, Vertex3& out);
    void PatrolNodeDest(NPCPlayer& npc, NPCTask& task, const NPCTask& objective);

    // ---- Cover search ----
    bool GetCoverNode(NPCPlayer& npc, Vertex3& out, bool wish);
    bool GetCoverPortal(NPCPlayer& npc, Vertex3& out, bool wish);
    void GetCoverVertex(NPCPlayer& npc, Vertex3& target, bool wish);
    void GetRunawayVertex(NPCPlayer& npc, const Vertex3& p, const Vertex3& q, Vertex3& r);

    // ---- Panic, berserk and fire moves ----
    void CreatePanicMove(NPCPlayer& npc);
    void CreateBerserkMove(NPCPlayer& npc);
    void CreateMoveShoot(NPCPlayer& npc, NPCGoal& goal, NPCTask& task);
    void CreateMoveToCover(NPCPlayer& npc, NPCGoal& goal, NPCTask& task);
    void CreateMoveToAvoid(NPCPlayer& npc, NPCGoal& goal, NPCTask& task);
    void CreateCircleStrafe(NPCPlayer& npc, NPCGoal& goal, NPCTask& task);
    void CreateHitRunMove(NPCPlayer& npc, NPCGoal& goal, NPCTask& task);

    // ---- Formations, overwatch, escort, bounding, capture and help ----
    void CreateFormationMove(NPCPlayer& npc, NPCGoal& goal, NPCTask& task);
    void CreateOverwatchMove(NPCPlayer& npc, NPCGoal& goal, NPCTask& task);
    void CreateEscortMove(NPCPlayer& npc, NPCGoal& goal, NPCTask& task);
    void CreateFlockingMove(NPCPlayer& npc, NPCGoal& goal, NPCTask& task);
    void CreateBoundingMove(NPCPlayer& npc, NPCGoal& goal, NPCTask& task);
    void CreatePursueMove(NPCPlayer& npc, NPCGoal& goal, NPCTask& task);
    void CreateCaptureMove(NPCPlayer& npc, NPCGoal& goal, NPCTask& task);
    void CreateMoveToHelp(NPCPlayer& npc, NPCGoal& goal, NPCTask& task);
    // The first free point on the way from the point to a free neighbour node of it.
    void GetFlockingNode(NPCPlayer& npc, Vertex3 point, Vertex3& out);
    int FindClosestTeamMember(NPCPlayer& npc, const Vertex3& point, int32_t room,
                              Vertex3& position);
    // The id of the squad's formation leader (0 when the chosen record is gone).
    int32_t GetFormationLeader(NPCPlayer& npc);
    // The steps of the formation step: the leader's next leg once the formation stands, the
    // re-plan of a leader under way, and a member's walk to its station.
    void FormationLeaderLeg(NPCPlayer& leader, NPCTask& task);
    void FormationReplan(NPCPlayer& leader, NPCTask& task);
    void FormationMemberStep(NPCPlayer& member, int32_t leaderId, NPCTask& task);
    // The leader's next point: its path's next step, else its objective's node; none (traced)
    // when neither is known.
    std::optional<Vertex3> FormationLeaderDest(NPCPlayer& leader, NPCTask& task);
    // Plans the leader's leg to the point and takes its first step (leg), with the heading it
    // had before; false when no step can be taken.
    bool SetLeaderLegPath(NPCPlayer& leader, const Vertex3& destination, Vertex3& leg,
                          Vertex3& oldHeading);
    // A leader turning drops its leg and waits for the formation to form up on the new heading.
    void HoldForNewHeading(NPCPlayer& leader);
    // True on station; false with station written when a station exists, else untouched.
    bool IsOnStation(NPCPlayer& npc, int32_t leaderId, Vertex3& station);
    bool IsFormationAssembled(NPCPlayer& leader);
    void UpdateFormationDest(NPCPlayer& leader);
    void PingFormation(NPCPlayer& leader);
    void ReAssignFormation(NPCPlayer& npc);
    void GetFormationLdrDest(NPCPlayer& leader, Vertex3& destination);
    void FindOnStationVertex(NPCPlayer& member, const Vertex3& base, const Vertex3& offset,
                             Vertex3& station);
    void MultiRoomOverwatchMove(NPCPlayer& npc, int32_t room, bool human);
    void SingleRoomOverwatchMove(NPCPlayer& npc, Vertex3& point, int32_t room, bool human);
    bool GetOverWatchDest(NPCPlayer& npc, const Vertex3& point, Vertex3& destination, bool first);
    // Overwatch's hold (kneeling cover) and its next step of a leg.
    void HoldOverwatch(NPCPlayer& npc);
    // Advances an objective's room route; false when the route is done or missing.
    bool AdvanceObjectiveRoute(NPCPlayer& npc, const NPCGoal& goal, NPCTask* objectives);
    void SendOverwatchStep(NPCPlayer& npc, const Vertex3& step);
    int32_t GetMovingTeamMember(NPCPlayer& npc, int32_t room, int32_t& closestRoom,
                                int32_t& closestId);
    bool IsMovingTeamMember(NPCPlayer& npc, const Vertex3& point, int32_t room);
    void FindMovingTeamMember(NPCPlayer& npc, const Vertex3& point, int32_t room);
    int32_t FindClassTeamMember(NPCPlayer& npc, int32_t room);
    // A member's overwatch cost to the point: its true path length in the objective room, else
    // the room-to-room cost (through its one-entry cache when useRoomCache).
    int32_t OverwatchCost(NPCPlayer& member, const Vertex3& point, int32_t room, bool useRoomCache);
    void ReAssignOverwatch(int32_t npcId);
    bool GetBoundingDest(NPCPlayer& npc, Vertex3& destination);
    // Starts the bound of the bounder for the NPC whose orders run: towards the bound's end on
    // the way to destination; prone when it ends within proneWithin. handedOn: the bounder took
    // the bound over from the NPC.
    void StartBound(NPCPlayer& bounder, const Vertex3& objective, Vertex3 destination,
                    float proneWithin, bool human, bool handedOn);
    // The escortee the NPC takes (kNoNPC when none, 0 without a current task).
    int32_t GetNearestEscort(NPCPlayer& npc, const NPCTask& targets);
    void UnWaitEscortees(NPCPlayer& npc, NPCTask& task);
    void GetEscortNode(NPCPlayer& npc, NPCPlayer& escortee, Vertex3& out);
    // The target of the goal's TARGETS list to pursue (null when none).
    NPCPlayer* GetPursueTarget(NPCPlayer& npc);
    // The nearest-target rule over the candidates in argument order; inRoom measures a
    // candidate in the NPC's room (0: no way).
    template <class InRoom>
    NPCPlayer* NearestTarget(NPCPlayer& npc, const std::vector<NPCPlayer*>& candidates,
                             InRoom&& inRoom);
    void FindRepairTarget(NPCPlayer& npc, NPCTask& task);
    void FindRallyTarget(NPCPlayer& npc, NPCTask& task);
    void FindSupportTarget(NPCPlayer& npc, NPCTask& task);

    CommandAI& Command() const { return *m_pCmdAI; }
    ZelAI& AI() const { return *m_pAI; }

private:
    // The phases of the cover search: the place the NPC stands at or is bound for when it
    // already meets the wish; the quick dodge beside it; the search of the nav net from the start
    // node (an answer when it decided, none to go on with the fallback written, if any).
    bool CoverWhereItStands(NPCPlayer& npc, bool seen, bool wish, Vertex3& out);
    void QuickDodge(NPCPlayer& npc, Vertex3& out);
    std::optional<bool> SearchCoverFrom(NPCPlayer& npc, NavNode* start, const CoverThreat& threat,
                                        bool wish, Vertex3& fallback, Vertex3& out);
    // With no r to start from: the neighbour of the NPC's node farthest from q (usable ones).
    template <class Usable>
    void RunawayFromHere(NPCPlayer& npc, const Vertex3& q, Vertex3& r, Usable&& usable);
    // A member on its station waits there (the leader goes on once the formation stands); one
    // off it walks straight to it.
    void WaitOnStation(NPCPlayer& member, int32_t leaderId, NPCTask& task);
    void WalkToStation(NPCPlayer& member, const Vertex3& station);
    // Sends a member to its station about the leader; false when it holds no station (the ping
    // of the formation ends there).
    bool SendToStation(const NPCPlayer& leader, NPCPlayer& mate, const NPCTask& task);
    // The stride of an overwatch leg from start along the path towards the point, past the steps
    // that are taken (a side step outside on the first try).
    void SetOverwatchStride(NPCPlayer& npc, const Vertex3& point, const OverwatchPath& path,
                            const Vertex3& start, Vertex3& destination, bool first);
    // The phases of the release: the waiting escortees in the box are released (only the one
    // given, when one is), answering how many; the released ones are shared out among the free
    // escorts.
    int ReleaseEscortees(NPCPlayer& npc, const ReleaseBox& box, std::optional<int32_t> only);
    void ShareOutEscortees(NPCPlayer& npc, int count);
    // A team mate the NPC may escort: listed among the targets, waiting (or fleeing) when an AI
    // NPC, and not escorted by another (on the second pass, not by another than the NPC's own).
    bool IsEscortCandidate(const NPCPlayer& npc, const NPCTask& own, const NPCTask& targets,
                           const NPCPlayer& mate, bool firstPass);
    // The cost of the way from the NPC to the mate (0: no way).
    int32_t EscortCost(NPCPlayer& npc, NPCPlayer& mate);
    // The escort site's phases: the free neighbour of the escortee's node nearest the reference
    // (none: unset), then the farthest free point on the way from the site to it.
    Vertex3 NearestFreeSite(NPCPlayer& npc, NavNode* node, const Vertex3& reference);
    Vertex3 FreeStepTowards(NPCPlayer& npc, const Vertex3& site, const Vertex3& best);

    // The dispatcher's phases: the game's view of the NPC taken into its record (false without
    // one), and the move of the task's behaviour.
    bool TakeGameState(NPCPlayer& npc);
    void CreateTaskMove(NPCPlayer& npc, NPCGoal& goal, NPCTask& task);

    // The phases of a formation order: leaving the formations goal (formation 0); joining it
    // (false when there is no goal to take); the NPC's own formation task, answering the goal
    // that owns it; the squad leader brought to the formation with the NPC at a station.
    void BreakFormation(NPCPlayer& npc);
    bool JoinFormationsGoal(NPCPlayer& npc);
    int32_t TakeFormation(NPCPlayer& npc, int32_t formation);
    void LeadFormation(NPCPlayer& leader, const NPCPlayer& npc, int32_t formation, int32_t owner);

    // The phases of stand-and-shoot. A training shot at the task's target while shots are left
    // (false when the step ended without one); a shot at a listed target in the NPC's room; the
    // approach to the nearest one it can reach (true when a path started), through its node or,
    // when the NPC stands on it, the node above or below.
    bool TrainingShot(NPCPlayer& npc, const NPCGoal& goal, NPCTask& task);
    bool ShootListedTarget(NPCPlayer& npc, const NPCTask& targets);
    bool ApproachListedTarget(NPCPlayer& npc, const NPCTask& targets);
    NavNode* ReachableTargetNode(NPCPlayer& npc, const NPCPlayer& target);

    // Panic and berserk share one skeleton.
    void PanicOrBerserk(NPCPlayer& npc, bool berserk);
    // The neighbour farthest from its nearest enemy (panic) or nearest to it (berserk) into
    // best; false when no neighbour has an enemy.
    bool ChooseByEnemyDistance(NPCPlayer& npc, const std::vector<Vertex3>& neighbours, bool berserk,
                               Vertex3& best);
    void TracePanicState(NPCPlayer& npc);
    // The phases of move-and-shoot: true when the step ended there.
    bool MoveShootGoalDone(NPCPlayer& npc, const NPCGoal& goal);
    // Marks whether an enemy can see the NPC (and fires when one can); answers that.
    bool UpdateVisibility(NPCPlayer& npc);
    bool MoveShootToCover(NPCPlayer& npc, bool visible);
    // The goal's circle strafe, else bounding or move-and-run, takes over when it has one.
    bool SwitchToFallbackTask(NPCPlayer& npc, NPCGoal& goal);
    void MoveShootOnwards(NPCPlayer& npc, Vertex3 objective, int32_t room, bool at);
    // The phases of the move to cover: cover from the nearest enemy (or the way away from it),
    // and the leg there.
    void CoverFromNearestThreat(NPCPlayer& npc, const NPCTask& task, Vertex3& dest);
    void SendCoverLeg(NPCPlayer& npc, Vertex3 dest, bool visible);
    // The phases of the move away from the objective.
    void StepAsideForEscort(NPCPlayer& npc, Vertex3& o, int32_t r);
    void ReturnToPriorGoal(NPCPlayer& npc, NPCGoal& goal);
    // With no unseen path: the next room's portal point, else cover, else the way away from the
    // nearest enemy (found.path set when one is found); false when the step ended.
    bool AvoidWithoutUnseenPath(NPCPlayer& npc, Vertex3& o, NavNode* from,
                                StealthPath::Result& found);
    void SendAvoidStep(NPCPlayer& npc, StealthPath::Result& found, bool visible);
    // The circle strafe with no target: a melee or ranged attack, else a step aside to clear the
    // line of fire, else a retry a little later. A shot is followed by a crouch.
    void StrafeWithoutTarget(NPCPlayer& npc, NPCGoal& goal);
    void CrouchAfterFire(NPCPlayer& npc);
    // The phases of hit-and-run: the hit while hits are left, the hold beside the closest mate
    // (true when the NPC stays), the ambush node on the unseen way and the dash there.
    void HitPhase(NPCPlayer& npc, NPCGoal& goal, NPCTask& task, bool visible);
    void GiveUpHitRun(NPCPlayer& npc, bool noWay);
    bool HoldBesideMate(NPCPlayer& npc, const NPCGoal& goal, const NPCTask& task, int n,
                        bool visible);
    void RunUnseenToAmbush(NPCPlayer& npc, NPCTask& task, const Vertex3& objective);
    NavNode* AmbushNode(NPCPlayer& npc, const StealthPath::Result& found);
    void RunToAmbush(NPCPlayer& npc, NPCTask& task, NavNode* from, NavNode* to);
    // The phases of the patrol step: the pause between legs (true when the step ended there;
    // none for a melee fighter in sight); the area taken from the objective; the destination in
    // the patrol's room, or the way there (false when a melee attack took the step).
    bool PatrolPauses(NPCPlayer& npc, bool meleeInSight);
    void TakePatrolArea(NPCPlayer& npc, NPCTask& task, const NPCTask& objective);
    bool PatrolDest(NPCPlayer& npc, NPCGoal& goal, NPCTask& task, bool melee, Vertex3& dest,
                    int32_t& speed);
    // The phases of the plain move: the objective reached (true when the step ended there; in
    // training the squad waits for each other); in the objective's room, the attacks on what the
    // NPC sees (false when a melee attack took the step) and a free point beside an occupied
    // destination.
    bool PlainMoveAtObjective(NPCPlayer& npc, const NPCGoal& goal, Vertex3& dest, int32_t& room);
    bool FireAndFreeDest(NPCPlayer& npc, NPCGoal& goal, Vertex3& dest);
    // The patrol leg from its destination (steps 11 to 16 of a patrol step).
    void PatrolLeg(NPCPlayer& npc, Vertex3 dest, int32_t speed);

    // The phases of the overwatch step. Each answers true when it has given the NPC its orders
    // (the step ends there), unless it says otherwise.
    // Fire at what the NPC sees; true when a melee attack took the step.
    bool OverwatchEngage(NPCPlayer& npc, NPCGoal& goal, bool mover);
    // A mover under way keeps its leg (nudged when it stalled), a controlled NPC takes the next
    // step of its path.
    bool ContinueOverwatchLeg(NPCPlayer& npc, bool mover);
    void NudgeStalledMover(NPCPlayer& npc);
    // A mover standing on an occupied node steps off it; true when that gave it a path.
    bool LeaveOccupiedNode(NPCPlayer& npc);
    // The objective and its room; false when the route is done (the squad was told).
    bool ChooseOverwatchObjective(NPCPlayer& npc, const NPCGoal& goal,
                                  OverwatchObjective& objective);
    void ChooseOverwatchTarget(NPCPlayer& npc, OverwatchObjective& objective);
    bool ChooseGoalObjective(NPCPlayer& npc, const NPCGoal& goal, OverwatchObjective& objective);
    // The end of an objective route: the linked goal takes over, or the mates short of the
    // objective are woken.
    void FinishOverwatchRoute(NPCPlayer& npc, const NPCGoal& goal);
    // The leg of a squad standing in one room; false when the step ended without one.
    bool SameRoomOverwatchMove(NPCPlayer& npc, const NPCGoal& goal, OverwatchObjective& objective,
                               bool human);
    void OverwatchWithoutDestination(NPCPlayer& npc, OverwatchObjective& objective, bool human);
    // The leg of a squad spread over rooms: the farthest member moves towards the room of the
    // closest one, the rest hold. The member to send on (null when none goes now).
    NPCPlayer* HoldForFarthestMover(NPCPlayer& npc, int32_t far, int32_t closestRoom, bool human);
    void CueOverwatchMover(NPCPlayer& moving, int32_t closestRoom, bool human);
    void SendMultiRoomLeg(NPCPlayer& x, int32_t room, int32_t closestRoom);
    // The mover in one room with no mate to move past: straight to the objective, else to an
    // adjacent room or node.
    void OverwatchToObjective(NPCPlayer& npc, Vertex3& point, int32_t room);
    // The mover's leg past the closest mate towards the point; the second try starts at the
    // mate again with the other choice of side.
    void OverwatchPastMate(NPCPlayer& npc, const Vertex3& point, const Vertex3& closest);
    void SetOverwatchLeg(NPCPlayer& npc, const Vertex3& point, Vertex3& leg, bool first);
    void SendOverwatchPathStep(NPCPlayer& npc, Vertex3& leg);

    // The phases of the escort step. The bool answers are false when the step ended there.
    // The escortee of the escort task, kept in sight or followed; escortee stays null without.
    bool TakeTaskEscortee(NPCPlayer& npc, NPCTask& task, const NPCTask& targets,
                          NPCPlayer*& escortee, Vertex3& destination);
    // Takes the game's view of the escortee, marks it escorted and records it on the task.
    void RefreshEscortee(NPCPlayer& escortee, NPCTask& task, int32_t id);
    bool KeepNearEscortee(NPCPlayer& npc, NPCPlayer& escortee, NPCTask& task, Vertex3& destination);
    bool TowardsEscorteeRoom(NPCPlayer& npc, const NPCPlayer& other, Vertex3& destination);
    // The escortee still marked from before, or null when the step ended (with no one left to
    // escort, the NPC goes back to its earlier goal).
    NPCPlayer* KeptEscortee(NPCPlayer& npc, NPCGoal& goal, NPCTask& task, Vertex3& destination);
    StealthPath::Result PlanEscortPath(NPCPlayer& npc, const NPCPlayer& escortee,
                                       Vertex3& destination, PlacedNavNode& goalPlaced,
                                       PlacedNavNode& startPlaced);
    void StartEscortLeg(NPCPlayer& npc, const NPCPlayer& escortee, StealthPath::Result& found,
                        Vertex3 destination);
    void EscortWithoutPath(NPCPlayer& npc, Vertex3 destination);

    // The phases of the bounding step.
    // False when the NPC first enters its room, steps off an occupied node or is still moving.
    bool ReadyToBound(NPCPlayer& npc, Vertex3& objective);
    void BoundingTargetsGone(NPCPlayer& npc, const NPCGoal& goal);
    // The target to bound towards: its point (or a node in its room) and its room.
    void ChooseBoundingTarget(NPCPlayer& npc, Vertex3& objective, int32_t& room);
    void BoundingAtObjective(NPCPlayer& npc, const NPCGoal& goal);
    // Gives the bound to the squad's bounder: the NPC itself when none is chosen, the next
    // member when the NPC was the bounder, else wakes the chosen one if it stands.
    void HandOutBound(NPCPlayer& npc, const Vertex3& objective, const Vertex3& destination,
                      bool human);
    void HandOnBound(NPCPlayer& npc, const Vertex3& objective, const Vertex3& destination,
                     bool human);

    // The phases of the move to help: the NPC to help (null when the step ended), the meeting
    // beside it (false when no node is there) and the leg to it.
    NPCPlayer* FindHelped(NPCPlayer& npc, NPCTask& task);
    bool PlanHelpMeeting(NPCPlayer& npc, const NPCTask& task, const NPCPlayer& helped,
                         NavNode* from, Vertex3& point, HelpMeeting& meeting);
    void StartHelpLeg(NPCPlayer& npc, NPCTask& task, const NPCPlayer& helped, HelpMeeting& meeting,
                      int32_t stance);
    // The phases of the next room vertex: a stored route that ends in the room is followed on
    // (true when it gave the point); the single exit towards the room, when the point is reachable
    // beyond it; from outside, the portal of the way in found from the room's side (null when
    // none); the room route from the portal, whose point the NPC goes to.
    bool FollowStoredRoute(NPCPlayer& npc, int32_t room, Vertex3& point);
    PortalNavNode* OnlyExitTowards(NPCPlayer& npc, int32_t room, const Vertex3& point);
    PortalNavNode* PortalFromOutside(NPCPlayer& npc, int32_t room, Vertex3 point);
    void StartRoomRoute(NPCPlayer& npc, PortalNavNode& portal, int32_t room, NavNode* destNode,
                        Vertex3& point);
    // The phases of the room search: the nearest unsearched room beyond the portals of the NPC's
    // room (the room asked for when it is one of them), then the nearest unvisited room it knows
    // by path cost. Each keeps the best measure and room found; false when the search halted.
    bool NearestAdjoiningRoom(NPCPlayer& npc, int32_t room, int32_t& best, int32_t& found);
    bool NearestUnvisitedRoom(NPCPlayer& npc, int32_t& best, int32_t& found);
    // The phases of pursuit, by the goal: each writes the point and room to go to, false when
    // the step ended there. Closing in on a target in the NPC's room fires at it and takes a node
    // beside it.
    bool SeekPursuit(NPCPlayer& npc, NPCGoal& goal, NPCTask& task, Vertex3& point, int32_t& room);
    bool AttackPursuit(NPCPlayer& npc, NPCGoal& goal, NPCTask& task, Vertex3& point, int32_t& room);
    bool DefendPursuit(NPCPlayer& npc, Vertex3& point, int32_t& room);
    void CloseInOn(NPCPlayer& npc, NPCPlayer& target, Vertex3& point);
    // The phases of the capture step.
    // The captive decided on before while it can still be taken, else the nearest target.
    NPCPlayer* ChooseCaptive(NPCPlayer& npc, const NPCTask& task, const NPCTask& targets,
                             bool training);
    void NoCaptiveLeft(NPCPlayer& npc, const NPCGoal& goal, const NPCTask& task, bool training);
    // A captive in another room is closed in on by overwatch; false when the NPC goes on alone
    // to the point (the next portal point or the captive's).
    bool OverwatchToCaptiveRoom(NPCPlayer& npc, NPCGoal& goal, NPCTask& task,
                                const NPCPlayer& captive, Vertex3& point);
    // The walk to the captive, taking it once near; a second try from an adjacent node.
    void ApproachCaptive(NPCPlayer& npc, NPCTask& task, NPCPlayer& captive, Vertex3 point,
                         bool training);
    void TakeCaptive(NPCPlayer& npc, NPCTask& task, NPCPlayer& captive, bool training);
    void StartCaptureLeg(NPCPlayer& npc, std::unique_ptr<Vertex3[]> path, int32_t steps,
                         const Vertex3& end);

    CommandAI* m_pCmdAI = nullptr;
    ZelAI* m_pAI = nullptr;
    // What the cover search reads of the records, kept between searches (AI thread).
    SearchSurroundings m_coverAround;
};
