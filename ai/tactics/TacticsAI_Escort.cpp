// The escort step: the escort keeps its escortee in sight, goes on towards its room or follows it
// on an unseen path.
#include <mutex>
#include <vector>

#include "ai/command/CommandAI.h"
#include "ai/frame/Astar.h"
#include "ai/frame/ControlAI.h"
#include "ai/frame/GoalList.h"
#include "ai/frame/NPCKinds.h"
#include "ai/frame/NPCMap.h"
#include "ai/frame/NPCPlayer.h"
#include "ai/frame/TaskList.h"
#include "ai/frame/ZelAI.h"
#include "ai/tactics/CharacterSnapshot.h"
#include "ai/tactics/PlacedNavNode.h"
#include "ai/tactics/StealthPath.h"
#include "ai/tactics/TacticsAI.h"
#include "ai/tactics/TacticsTaskArgs.h"
#include "ai/tactics/TacticsTrace.h"
#include "core/CharacterState.h"
#include "core/NavNode.h"

namespace {

namespace escort = task_args::escort;

// The escort stays within these path lengths of a stopped escortee.
constexpr float kEscortRangeInside = 15.0f;
constexpr float kEscortRangeOutside = 25.0f;
// Delay passed to the ping callback of a stopped AI escortee once the escort has come right up to
// it.
constexpr uint32_t kEscorteeGoOnMs = 1000;
// Delay of the escort's own ping callback while it holds near a stopped escortee that is not
// flagged as waiting.
constexpr uint32_t kEscortRecheckMs = 200;
// An escort of the player's character plans this many steps at a time.
constexpr int32_t kPlayerEscortSteps = 3;
constexpr const char* kEscortRoutine = "CreateEscortMove";

}  // namespace

// One step runs in a fixed order: settle who is escorted and which point to head for, plan a path
// there, then send its first leg or fall back to EscortWithoutPath. The helpers report through
// their result that the step is already over, because the escort holds its place, was halted or
// has nobody to escort. Going on after that would put a move order on top of their decision.
void TacticsAI::CreateEscortMove(NPCPlayer& npc, NPCGoal& goal, NPCTask& task) {
    ControlAI& control = m_pAI->GetControlAI();
    if (goal.m_ucType != NPC_GOAL_ESCORT) {
        TACTICS_TRACE("CreateEscortMove", "NPC %d has no escort goal \n", npc.m_iID);
        return;
    }
    TACTICS_TRACE("CreateEscortMove", "for NPC=%d Squad=%d Team=%d escorting %d \n", npc.m_iID,
                  npc.m_ucSquadID, npc.m_ucTeamID, escort::Escortee::Get(task));
    if (IsHalted(npc, kEscortRoutine)) {
        return;
    }
    control.DoNPCShoot(npc, nullptr);
    // While the room differs from the last one, GetEnterRoomNode has the first say; when it
    // returns true the step ends before an escortee is looked at.
    if (npc.m_lRoom != npc.m_lLastRoom && GetEnterRoomNode(npc)) {
        return;
    }
    Vertex3 destination(0.0f, 0.0f, 0.0f);
    NPCPlayer* escortee = nullptr;
    const NPCTask* targets = npc.m_taskList.Find(npc.m_iGoal, NPC_TASK_TARGETS);
    // A missing or empty target list is no failure: escortee stays null and KeptEscortee below
    // tries the id already stored in the task.
    if (targets != nullptr && targets->m_iUsed != 0 &&
        !TakeTaskEscortee(npc, task, *targets, escortee, destination)) {
        return;
    }
    // For an AI escortee the release is left to KeepNearEscortee, which does it when the escort is
    // in range. With a player as escortee, or with none, waiting escortees nearby are dealt with
    // here.
    if (escortee == nullptr || escortee->m_ucControl == 0) {
        UnWaitEscortees(npc, task);
    }
    if (escortee == nullptr) {
        escortee = KeptEscortee(npc, goal, task, destination);
        if (escortee == nullptr) {
            return;
        }
    }
    // Halting is asked about before the path search and again after it, since the NPC may be
    // halted while the work goes on.
    if (IsHalted(npc, kEscortRoutine)) {
        return;
    }
    TACTICS_TRACE("CreateEscortMove", "for NPC=%d Squad=%d Team=%d to %f,%f,%f \n\n", npc.m_iID,
                  npc.m_ucSquadID, npc.m_ucTeamID, destination.x, destination.y, destination.z);
    // The placed nodes stay until the leg is sent.
    PlacedNavNode goalPlaced(*m_pAI, npc.m_lRoom);
    PlacedNavNode startPlaced(*m_pAI, npc.m_lRoom);
    StealthPath::Result found =
        PlanEscortPath(npc, *escortee, destination, goalPlaced, startPlaced);
    if (IsHalted(npc, kEscortRoutine)) {
        return;
    }
    if (found.path) {
        StartEscortLeg(npc, *escortee, found, destination);
        return;
    }
    EscortWithoutPath(npc, destination);
}

// Seeds destination with the other's own location, then lets SetNextRoomVertex work on it for the
// room to reach. False means that the NPC was halted, not that no way was found.
bool TacticsAI::TowardsEscorteeRoom(NPCPlayer& npc, const NPCPlayer& other, Vertex3& destination) {
    destination = other.m_vxLoc;
    SetNextRoomVertex(npc, other.m_lRoom, destination);
    return !IsHalted(npc, kEscortRoutine);
}

// Returns false when the step must end here, and true both with and without an escortee. The
// caller therefore has to test the escortee pointer as well as the result.
bool TacticsAI::TakeTaskEscortee(NPCPlayer& npc, NPCTask& task, const NPCTask& targets,
                                 NPCPlayer*& escortee, Vertex3& destination) {
    NPCMap& map = m_pAI->GetNPCMap();
    int32_t id = escort::Escortee::Get(task);
    // An id of 0 in the task means that no escortee is chosen yet. A stored id is kept from step
    // to step, so the search runs just when there is none.
    if (id == 0) {
        id = GetNearestEscort(npc, targets);
    }
    if (id != kNoNPC) {
        escortee = map.Find(id, true);
    }
    if (escortee != nullptr) {
        // The refresh comes first because the stance copied below and the room comparison both
        // read the fields it updates.
        RefreshEscortee(*escortee, task, id);
        TACTICS_TRACE("CreateEscortMove", "target stance %d NPC stance %d \n", escortee->m_iStance,
                      npc.m_iStance);
        SetStance(npc, escortee->m_iStance);
        if (escortee->m_lRoom != npc.m_lRoom) {
            if (!TowardsEscorteeRoom(npc, *escortee, destination)) {
                return false;
            }
        } else if (!KeepNearEscortee(npc, *escortee, task, destination)) {
            return false;
        }
    } else if (id == escort::Escortee::Get(task)) {
        TACTICS_TRACE("CreateEscortMove", "for NPC=%d LOST escorting TARGETID=%d \n", npc.m_iID,
                      id);
        std::lock_guard lock(map);
        escort::Escortee::Set(task, 0);
    }
    TACTICS_TRACE("CreateEscortMove", "for NPC=%d Squad=%d Team=%d escorting %d \n", npc.m_iID,
                  npc.m_ucSquadID, npc.m_ucTeamID, escort::Escortee::Get(task));
    return true;
}

void TacticsAI::RefreshEscortee(NPCPlayer& escortee, NPCTask& task, int32_t id) {
    NPCMap& map = m_pAI->GetNPCMap();
    // The snapshot is built before the map is locked, so its own work is not done under that lock.
    const CharacterSnapshot snapshot(*m_pAI, escortee.m_iID);
    std::lock_guard lock(map);
    if (snapshot) {
        map.SetRoom(escortee, snapshot.Room());
        escortee.m_vxLoc = snapshot.Position();
        // Stance and speed are taken from the game state for a player alone; an AI escortee keeps
        // the values held in its own record.
        if (escortee.m_ucControl == 0) {
            if (const CharacterState* state = snapshot.State()) {
                escortee.m_iStance = state->GetStance();
                escortee.m_spSpeed = state->GetSpeed();
            }
        }
    }
    // Set even when there was no snapshot. KeptEscortee requires this flag, and IsEscortCandidate
    // uses it to hold the character back from other escorts in the first pass.
    escortee.m_dwState |= NPC_ESCORTED_STATE;
    escort::Escortee::Set(task, id);
}

// True means that destination is set and the escort should move; false means that it has been told
// to hold. A moving escortee skips the range checks and is followed at any distance.
bool TacticsAI::KeepNearEscortee(NPCPlayer& npc, NPCPlayer& escortee, NPCTask& task,
                                 Vertex3& destination) {
    ControlAI& control = m_pAI->GetControlAI();
    TACTICS_TRACE("CreateEscortMove", "to target %d speed %d \n", escortee.m_iID,
                  escortee.m_spSpeed);
    if (escortee.m_spSpeed == NPC_SPEED_STOPPED) {
        const float distance = static_cast<float>(
            control.GetTruePathLength(npc, npc.m_vxLoc, escortee.m_vxLoc, npc.m_lRoom, false));
        // The range depends on the escortee's room. At a distance of 20 the escort holds if that
        // is the outside room (limit 25) but closes in if it is any other (limit 15).
        const float range = escortee.m_lRoom == control.m_lOutsideRoom.load() ? kEscortRangeOutside
                                                                              : kEscortRangeInside;
        TACTICS_TRACE("CreateEscortMove",
                      "distance %f from stopped target, "
                      "escort range is %f \n",
                      distance, range);
        // This closer test must precede the range test, which would also accept such a distance.
        // With a width of 2 it applies up to a distance of 1, and the callback goes to the
        // escortee instead of the escort.
        if (escortee.m_ucControl == 1 && distance <= npc.m_rWidth / 2.0f) {
            control.SetNPCPingCallBack(escortee.m_iID, kEscorteeGoOnMs);
            control.DoNPCShoot(npc, nullptr);
            return false;
        }
        if (distance <= range) {
            SetStance(npc, escortee.m_iStance);
            if (escortee.HasState(NPC_WAITING_STATE)) {
                UnWaitEscortees(npc, task);
            } else {
                control.SetNPCPingCallBack(npc.m_iID, kEscortRecheckMs);
            }
            control.DoNPCShoot(npc, nullptr);
            return false;
        }
    }
    GetFlockingNode(npc, escortee.m_vxLoc, destination);
    return true;
}

// Falls back on the id in the task, provided that character still carries the escorted flag. Its
// location is used as the map holds it, without a fresh snapshot. Null means that the NPC was
// halted or has had its goal reassigned.
NPCPlayer* TacticsAI::KeptEscortee(NPCPlayer& npc, NPCGoal& goal, NPCTask& task,
                                   Vertex3& destination) {
    NPCMap& map = m_pAI->GetNPCMap();
    NPCPlayer* kept = map.Find(escort::Escortee::Get(task), true);
    if (kept != nullptr && kept->HasState(NPC_ESCORTED_STATE)) {
        if (kept->m_lRoom != npc.m_lRoom) {
            if (!TowardsEscorteeRoom(npc, *kept, destination)) {
                return nullptr;
            }
        } else {
            GetFlockingNode(npc, kept->m_vxLoc, destination);
        }
        return kept;
    }
    TACTICS_TRACE("CreateEscortMove", "for NPC %d no one to escort \n", npc.m_iID);
    if (npc.m_iOldGoal != 0) {
        const int32_t old = npc.m_iOldGoal;
        {
            std::lock_guard lock(map);
            // The prior goal is handed over as the linked goal and cleared on the NPC in one
            // locked step, so it is handed back once. This has to happen before ReAssignGoal,
            // which is called after the lock is released.
            goal.m_iLinkedGoal = old;
            npc.m_iOldGoal = 0;
        }
        TACTICS_TRACE("CreateEscortMove",
                      "NPC %d Team %d returning to prior goal "
                      "%d \n",
                      npc.m_iID, npc.m_ucTeamID, old);
    }
    Command().ReAssignGoal(npc);
    return nullptr;
}

// The result has an empty path when either end has no node or both searches fail; the caller takes
// that as the sign for EscortWithoutPath.
StealthPath::Result TacticsAI::PlanEscortPath(NPCPlayer& npc, const NPCPlayer& escortee,
                                              Vertex3& destination, PlacedNavNode& goalPlaced,
                                              PlacedNavNode& startPlaced) {
    ZelAI& ai = *m_pAI;
    ControlAI& control = ai.GetControlAI();
    NavNode* goalNode = goalPlaced.Find(destination, npc.m_rWidth, npc.m_rHeight);
    // Find works on a copy, so the NPC's recorded location stays as it is.
    Vertex3 from = npc.m_vxLoc;
    NavNode* startNode = startPlaced.Find(from, npc.m_rWidth, npc.m_rHeight);
    Astar& astar = ai.GetAstar(ZelAI::kAISlot);
    StealthPath::Result found;
    if (goalNode == nullptr || startNode == nullptr) {
        return found;
    }
    // The unseen path is tried when the escortee is AI-controlled and opponents are known. In
    // other cases, or when that search finds nothing, the plain search below decides.
    if (escortee.m_ucControl == 1 && control.AreOpforsKnown(npc)) {
        found = StealthPath::Find(astar, npc, startNode, goalNode, false);
        if (found.path) {
            TACTICS_TRACE("CreateEscortMove", "non-LOS path found flag=%d \n", found.mode);
        }
    }
    if (!found.path) {
        found.path = astar.FindPath(&npc, startNode, goalNode, found.steps, found.cost);
        if (found.path && escortee.m_ucControl == 1 && control.AreOpforsKnown(npc)) {
            TACTICS_TRACE("CreateEscortMove", "only LOS path could be found \n");
        }
    }
    return found;
}

void TacticsAI::StartEscortLeg(NPCPlayer& npc, const NPCPlayer& escortee,
                               StealthPath::Result& found, Vertex3 destination) {
    int32_t steps = found.steps;
    std::unique_ptr<Vertex3[]> path = std::move(found.path);
    // A player in the same room may turn at any moment, so a long path is cut. Of 7 steps, indices
    // 0 to 2 are kept and index 2 becomes the destination; a path of 3 steps or fewer stays whole.
    if (escortee.m_ucControl == 0 && escortee.m_lRoom == npc.m_lRoom &&
        steps > kPlayerEscortSteps) {
        auto trimmed = std::make_unique<Vertex3[]>(kPlayerEscortSteps);
        for (int32_t i = 0; i < kPlayerEscortSteps; ++i) {
            trimmed[static_cast<size_t>(i)] = path[static_cast<size_t>(i)];
        }
        destination = trimmed[kPlayerEscortSteps - 1];
        path = std::move(trimmed);
        steps = kPlayerEscortSteps;
    }
    // The leg is copied out under the lock so that the stance, shooting and move order calls can
    // run after it is released.
    Vertex3 leg;
    bool hasLeg = false;
    {
        std::lock_guard lock(m_pAI->GetNPCMap());
        npc.SetPath(std::move(path), steps);
        // The old destination must be saved before the next line overwrites it.
        npc.m_vxSavedDest = npc.m_vxDest;
        npc.m_vxDest = destination;
        npc.m_lNextRoom = npc.m_lRoom;
        if (const Vertex3* next = npc.GetNextPathVertex()) {
            leg = *next;
            hasLeg = true;
            npc.m_vxNextNode = leg;
            npc.m_vxOldLoc = npc.m_vxLoc;
            npc.m_vxHeading = leg - npc.m_vxLoc;
            // Only a moving AI escortee sets the pace. For a player or a stopped escortee the
            // escort uses the normal move speed.
            npc.m_spSpeed = escortee.m_ucControl == 1 && escortee.m_spSpeed != NPC_SPEED_STOPPED
                                ? escortee.m_spSpeed
                                : NPC_SPEED_MOVE;
        }
    }
    // Without a next vertex no order goes out, though the path and the destination are already
    // stored on the NPC.
    if (hasLeg) {
        TACTICS_TRACE("CreateEscortMove", "NPC %d moving to escort at %f,%f,%f \n", npc.m_iID,
                      leg.x, leg.y, leg.z);
        SetStance(npc, escortee.m_iStance);
        m_pAI->GetControlAI().DoNPCShoot(npc, nullptr);
        CreateMoveOrder(npc, leg, npc.m_spSpeed);
    }
}

void TacticsAI::EscortWithoutPath(NPCPlayer& npc, Vertex3 destination) {
    ZelAI& ai = *m_pAI;
    TACTICS_TRACE("CreateEscortMove", "only NULL path found \n");
    ai.GetControlAI().DoNPCShoot(npc, nullptr);
    SetSpeed(npc, NPC_SPEED_MOVE);
    // First choice is to leave through an adjacent portal room; 0 means there is none. Whether the
    // NPC holds a path after MoveToDest decides if this was enough.
    if (const int32_t room = ai.GetAdjacentPortalRoom(npc, destination); room != 0) {
        destination = kNoPosition;
        SetNextRoomVertex(npc, room, destination);
        MoveToDest(npc, destination, npc.m_iStance);
        if (npc.m_pvxPath3D) {
            return;
        }
    }
    // This comparison only feeds the trace; the recorded location is not corrected from the
    // snapshot.
    if (const CharacterSnapshot snapshot(ai, npc.m_iID);
        snapshot && snapshot.Position() != npc.m_vxLoc) {
        TACTICS_TRACE("CreateEscortMove",
                      "stuck NPC %d is at %f,%f,%f game says its at "
                      "%f,%f,%f \n",
                      npc.m_iID, npc.m_vxLoc.x, npc.m_vxLoc.y, npc.m_vxLoc.z, snapshot.Position().x,
                      snapshot.Position().y, snapshot.Position().z);
    }
    // Last resort: the target is dropped and the escort is sent to a node next to where it stands,
    // upright whatever its stance was.
    destination = npc.m_vxLoc;
    GetAdjacentNode(npc, destination, destination, false);
    MoveToDest(npc, destination, kStand);
    TACTICS_TRACE("CreateEscortMove", "stuck NPC %d at %f,%f,%f moving to %f,%f,%f \n\n", npc.m_iID,
                  npc.m_vxLoc.x, npc.m_vxLoc.y, npc.m_vxLoc.z, destination.x, destination.y,
                  destination.z);
}
