// Skirmish moves: the move away from the objective along an unseen way, the circle strafe and
// hit-and-run.
#include <mutex>

#include "ai/command/CommandAI.h"
#include "ai/frame/Astar.h"
#include "ai/frame/ControlAI.h"
#include "ai/frame/GoalList.h"
#include "ai/frame/NPCKinds.h"
#include "ai/frame/NPCMap.h"
#include "ai/frame/RoomPath.h"
#include "ai/frame/ZelAI.h"
#include "ai/tactics/CharacterSnapshot.h"
#include "ai/tactics/PlacedNavNode.h"
#include "ai/tactics/StealthPath.h"
#include "ai/tactics/TacticsAI.h"
#include "ai/tactics/TacticsTaskArgs.h"
#include "ai/tactics/TacticsTrace.h"
#include "core/NavNode.h"

namespace {

namespace hit_run = task_args::hit_run;

// An NPC that holds beside a mate is called back after this base plus a random part, so that a
// group does not wake all at once. A draw of 400 gives 1400.
constexpr uint32_t kHoldBase = 1000;
constexpr int kHoldRange = 1000;
constexpr int kMostHits = 6;
constexpr int kRetrySpread = 1000;
// Speed code of the hit-and-run dash.
constexpr int32_t kDash = 2;

// The node for a point: a near node, else the nearest.
NavNode* NodeFor(ZelAI& ai, const NPCPlayer& npc, const Vertex3& point) {
    // Looks only in the NPC's own room, so a goal in another room must first be turned into a
    // portal point, as CreateHitRunMove does.
    NavNode* node = ai.GetNodeNear(point, npc.m_lRoom, npc.m_rWidth, npc.m_rHeight);
    return node ? node : ai.GetNearestNode(point, npc.m_lRoom);
}

}  // namespace

// Settles where to go, then sends a single step along a path that is out of sight if possible. The
// early exits come in order: goal passed on, captive follows its group, wait for the escort, panic
// without a point, and return to the prior goal on arrival.
void TacticsAI::CreateMoveToAvoid(NPCPlayer& npc, NPCGoal& goal, NPCTask&) {
    ZelAI& ai = AI();
    ControlAI& control = ai.GetControlAI();
    Vertex3 o = kNoPosition;
    int32_t r = 0;
    const bool at = control.IsAtGoalObjective(npc, o, r);
    if (at && goal.m_iLinkedGoal != 0) {
        TACTICS_TRACE("CreateMoveToAvoid", "NPC=%d Squad=%d Team=%d at objective reassign to %d \n",
                      npc.m_iID, npc.m_ucSquadID, npc.m_ucTeamID, goal.m_iLinkedGoal);
        Command().ReAssignGoal(npc);
        return;
    }
    // Without a room and a point, a captive on an escape goal only flocks, or does nothing if it
    // has no flocking task. The others take a cover node in their own room as the objective.
    if (r == 0 && IsNoPoint(o)) {
        if (goal.m_ucType == NPC_GOAL_ESCAPE && npc.HasState(NPC_CAPTURED_STATE)) {
            if (NPCTask* flocking = npc.m_taskList.Find(npc.m_iGoal, NPC_TASK_FLOCKING)) {
                CreateFlockingMove(npc, goal, *flocking);
            }
            return;
        }
        r = npc.m_lRoom;
        GetCoverNode(npc, o, true);
    }
    const bool visible = npc.HasState(NPC_VISIBLE_STATE);
    // Only an unseen NPC waits for its escort. One in view carries on and gets away.
    if (!visible && control.IsWaitingOnEscort(npc)) {
        StepAsideForEscort(npc, o, r);
        return;
    }
    // The point o becomes the next portal, but r keeps the final room. The arrival test below
    // therefore cannot mistake reaching the portal for reaching the objective.
    if (r != npc.m_lRoom) {
        SetNextRoomVertex(npc, r, o);
    }
    TACTICS_TRACE("CreateMoveToAvoid", "NPC=%d Squad=%d Team=%d room %d objective is %f,%f,%f \n",
                  npc.m_iID, npc.m_ucSquadID, npc.m_ucTeamID, r, TACTICS_XYZ(o));
    // Still no point means that neither the cover search nor the routing gave one.
    if (IsNoPoint(o)) {
        CreatePanicMove(npc);
        return;
    }
    // An NPC that is in view does not count as arrived, so it keeps looking for a way out of
    // sight.
    if (r == npc.m_lRoom && control.IsAtVertex(npc, o) && !visible) {
        ReturnToPriorGoal(npc, goal);
        return;
    }
    // Declared first so that it is removed last: the node at o goes after the node at m_vxLoc.
    PlacedNavNode toNode(ai, npc.m_lRoom);
    // The lookups get copies of both points, so neither o nor the NPC's location can be altered by
    // them.
    Vertex3 target = o;
    NavNode* to = toNode.Find(target, npc.m_rWidth, npc.m_rHeight, PlacedNavNode::Floor::kNoBuffer);
    PlacedNavNode fromNode(ai, npc.m_lRoom);
    Vertex3 here = npc.m_vxLoc;
    NavNode* from = fromNode.Find(here, npc.m_rWidth, npc.m_rHeight);
    StealthPath::Result found = StealthPath::Find(ai.GetAstar(ZelAI::kAISlot), npc, from, to);
    if (found.path && found.mode != Astar::kIgnoreVisibility) {
        TACTICS_TRACE("CreateMoveToAvoid", "non-LOS path found flag=%d \n", found.mode);
    }
    // False means that the fallback has already dealt with the move. True may still come with no
    // path, hence the second test below.
    if (!found.path && !AvoidWithoutUnseenPath(npc, o, from, found)) {
        return;
    }
    if (found.path) {
        SendAvoidStep(npc, found, visible);
    }
}

// Moves the NPC to a node beside it while the escort catches up. If no path comes of it, a ping
// gives the NPC another turn, as there will be no arrival to do so.
void TacticsAI::StepAsideForEscort(NPCPlayer& npc, Vertex3& o, int32_t r) {
    TACTICS_TRACE("CreateMoveToAvoid", "NPC=%d Squad=%d Team=%d waiting on escort in room %d \n",
                  npc.m_iID, npc.m_ucSquadID, npc.m_ucTeamID, r);
    {
        std::lock_guard lock(AI().GetNPCMap());
        npc.m_spSpeed = NPC_SPEED_MOVE;
        npc.m_iPathCost = 0;
    }
    GetAdjacentNode(npc, npc.m_vxLoc, o, false);
    MoveToDest(npc, o, kStand);
    if (npc.m_pvxPath3D == nullptr) {
        AI().GetControlAI().PingNPC(npc);
    }
}

// Puts the old goal in as the linked goal, which ReAssignGoal then follows. With an old goal of 12
// the link becomes 12 and the old goal 0, so a second arrival does not go back again. Without an
// old goal nothing happens.
void TacticsAI::ReturnToPriorGoal(NPCPlayer& npc, NPCGoal& goal) {
    if (npc.m_iOldGoal == 0) {
        return;
    }
    int32_t linked = 0;
    {
        std::lock_guard lock(AI().GetNPCMap());
        goal.m_iLinkedGoal = npc.m_iOldGoal;
        linked = goal.m_iLinkedGoal;
        npc.m_iOldGoal = 0;
    }
    Command().ReAssignGoal(npc);
    TACTICS_TRACE("CreateMoveToAvoid", "NPC %d Team %d returning to prior goal %d \n", npc.m_iID,
                  npc.m_ucTeamID, linked);
}

// Tries the nearest exit, then cover, then flight from the closest enemy. False means that the
// caller must send nothing more. True hands back a path in found if one was made, without regard
// to being seen.
bool TacticsAI::AvoidWithoutUnseenPath(NPCPlayer& npc, Vertex3& o, NavNode* from,
                                       StealthPath::Result& found) {
    ZelAI& ai = AI();
    NPCMap& map = ai.GetNPCMap();
    {
        std::lock_guard lock(map);
        npc.m_spSpeed = NPC_SPEED_MOVE;
        npc.m_iPathCost = 0;
    }
    if (const int32_t a = ai.GetAdjacentPortalRoom(npc, o); a != 0) {
        o = kNoPosition;
        SetNextRoomVertex(npc, a, o);
        MoveToDest(npc, o, npc.m_iStance);
        // The exit settles the matter only if a path was made. Otherwise the search goes on below,
        // with o already changed to the portal point.
        if (npc.m_pvxPath3D != nullptr) {
            return false;
        }
    }
    Vertex3 c = kNoPosition;
    if (GetCoverNode(npc, c, true)) {
        std::lock_guard lock(map);
        npc.ClearPath();
    }
    // The cover found is the place where the NPC stands, so it just shifts to a neighbouring node,
    // or stays if there is none.
    if (c == npc.m_vxLoc) {
        c = o;
        GetAdjacentNode(npc, npc.m_vxLoc, c, true);
        if (c != npc.m_vxLoc) {
            MoveToDest(npc, c, kStand);
        }
        return false;
    }
    int distance = 0;
    // The cover point in c remains the target when no enemy is near or no snapshot of the enemy
    // can be had.
    const int32_t threat =
        ai.GetControlAI().GetNearestOpfor(npc.m_ucTeamID, npc.m_vxLoc, npc.m_lRoom, distance);
    if (threat != kNoNPC) {
        const CharacterSnapshot snapshot(ai, threat);
        if (snapshot) {
            GetRunawayVertex(npc, o, snapshot.Position(), c);
        }
    }
    if (!IsNoPoint(c)) {
        if (NavNode* node = ai.GetNearestNode(c, npc.m_lRoom)) {
            // The path goes into found so that the caller sends it in the same way as an unseen
            // one.
            found.path =
                ai.GetAstar(ZelAI::kAISlot).FindPath(&npc, from, node, found.steps, found.cost);
        }
    }
    return true;
}

// Uses only the first vertex of the path as destination and next node. The rest is dropped and no
// path stays stored in the NPC. The caller must make sure that found holds a path.
void TacticsAI::SendAvoidStep(NPCPlayer& npc, StealthPath::Result& found, bool visible) {
    // A copy, because the path is released before the move order that still needs this point.
    const Vertex3 v = found.path[0];
    {
        std::lock_guard lock(AI().GetNPCMap());
        npc.SetPath(nullptr, 0);
        npc.m_vxDest = v;
        npc.m_lNextRoom = npc.m_lRoom;
        npc.m_vxLastLoc = kNoPosition;
        npc.m_vxNextNode = v;
        npc.m_vxOldLoc = npc.m_vxLoc;
        npc.m_vxHeading = v - npc.m_vxLoc;
        npc.m_spSpeed = NPC_SPEED_MOVE;
        npc.m_iPathCost = 0;
    }
    found.path.reset();
    TACTICS_TRACE("CreateMoveToAvoid", "NPC %d Team %d going to %f,%f,%f \n", npc.m_iID,
                  npc.m_ucTeamID, TACTICS_XYZ(v));
    int32_t stance = kStand;
    if (visible) {
        // In view, the NPC keeps low: prone when its health is below kFitHealth, otherwise
        // kneeling. Out of sight it stands.
        stance = npc.m_ucHealth < kFitHealth ? kProne : kKneel;
    }
    SetStance(npc, stance);
    AI().GetControlAI().SendMoveCommand(npc, v);
}

// Fires at the target, moves to a node on a circle around it and fires again. The target is kept
// in the task, so later turns stay with the same one. Without a target the work goes to
// StrafeWithoutTarget.
void TacticsAI::CreateCircleStrafe(NPCPlayer& npc, NPCGoal& goal, NPCTask& task) {
    ZelAI& ai = AI();
    ControlAI& control = ai.GetControlAI();
    NPCMap& map = ai.GetNPCMap();
    if (npc.m_ucControl == 0) {
        TACTICS_TRACE("CreateCircleStrafe", "NPC %d is HPC, returning \n", npc.m_iID);
        return;
    }
    int32_t target = task_args::circle_strafe::Target::Get(task);
    // A stored target of 0 means none has been picked yet. The shot without a named target lets
    // ControlAI choose, and the choice is then read back and kept.
    if (target == 0) {
        control.DoNPCShoot(npc, nullptr);
        target = control.GetTarget(npc);
        std::lock_guard lock(map);
        task_args::circle_strafe::Target::Set(task, target);
    }
    TACTICS_TRACE("CreateCircleStrafe", "NPC %d targeting %d \n", npc.m_iID, target);
    SetSpeed(npc, NPC_SPEED_MOVE);
    NPCPlayer* t = map.Find(target, true);
    if (t == nullptr) {
        StrafeWithoutTarget(npc, goal);
        return;
    }
    TACTICS_TRACE("CreateCircleStrafe", "NPC %d strafing %d \n", npc.m_iID, t->m_iID);
    control.DoNPCShootTarget(npc, *t);
    // The known location is only the starting value. It is used as it stands if no snapshot can be
    // taken.
    Vertex3 p = t->m_vxLoc;
    const CharacterSnapshot snapshot(ai, t->m_iID);
    if (snapshot) {
        p = snapshot.Position();
        if (snapshot.Room() == npc.m_lRoom) {
            TACTICS_TRACE("CreateCircleStrafe", "target located at %f,%f,%f \n", TACTICS_XYZ(p));
            // A melee attack that succeeds ends the turn, so the NPC does not walk off from the
            // enemy it is hitting.
            if (control.HasMeleeWeapon(npc) && DoMeleeAttack(npc, nullptr)) {
                return;
            }
            if (DoRangedAttack(npc, goal)) {
                CrouchAfterFire(npc);
            }
            // If no circle node is found, a node next to the target's position serves instead.
            if (!GetCircleStrafeNode(npc, p)) {
                GetAdjacentNode(npc, p, p, false);
            }
        } else {
            // For a target in another room, p becomes the next portal point. If no route is found,
            // it stays the target's position.
            SetNextRoomVertex(npc, snapshot.Room(), p);
        }
    }
    TACTICS_TRACE("CreateCircleStrafe", "NPC %d going to %f,%f,%f \n", npc.m_iID, TACTICS_XYZ(p));
    MoveToDest(npc, p, kStand);
    if (npc.m_pvxPath3D == nullptr) {
        TACTICS_TRACE("CreateCircleStrafe", "NPC %d could not reach %f,%f,%f \n", npc.m_iID,
                      TACTICS_XYZ(p));
        // The second try starts from the NPC's own place, so it at least shifts aside if the
        // target cannot be reached.
        p = npc.m_vxLoc;
        GetAdjacentNode(npc, p, p, false);
        MoveToDest(npc, p, kStand);
    }
    control.DoNPCShootTarget(npc, *t);
}

// A standing NPC first kneels. After that it changes between prone and kneeling with each burst.
void TacticsAI::CrouchAfterFire(NPCPlayer& npc) {
    SetStance(npc, npc.m_iStance == kKneel ? kProne : kKneel);
}

// Attacks whatever is in reach. If that fails, an NPC with a melee weapon waits for a later turn,
// and one with a ranged weapon first tries to step aside.
void TacticsAI::StrafeWithoutTarget(NPCPlayer& npc, NPCGoal& goal) {
    ControlAI& control = AI().GetControlAI();
    // A retry without a target waits: a ping at once would bring the NPC straight back here with
    // nothing changed, a busy loop of the AI thread for as long as its line of fire stays blocked.
    // It waits at least until the time a ping's arrival is dated, spread like the other retries.
    const auto retryLater = [&] {
        control.SetNPCPingCallBack(
            npc.m_iID,
            ControlAI::kMoveDelay + static_cast<uint32_t>(AI().Random(kRetrySpread, npc)));
    };
    if (control.HasMeleeWeapon(npc)) {
        if (!DoMeleeAttack(npc, nullptr)) {
            retryLater();
        }
        return;
    }
    if (DoRangedAttack(npc, goal)) {
        CrouchAfterFire(npc);
        return;
    }
    TACTICS_TRACE("CreateCircleStrafe", "NPC %d no target found \n", npc.m_iID);
    // Seen but unable to fire: someone stands in the line, often a mate on the same spot in a
    // doorway, where both would wait for ever. A step aside to a free node beside clears the line;
    // the arrival there looks again.
    Vertex3 aside = npc.m_vxLoc;
    GetAdjacentNode(npc, aside, aside, false);
    // An unchanged point means that there is no free node beside, and a move to it would lead
    // nowhere. That case and a failed path both end in the delayed retry.
    if (aside != npc.m_vxLoc) {
        MoveToDest(npc, aside, kStand);
        if (npc.m_pvxPath3D != nullptr) {
            return;
        }
    }
    retryLater();
}

// Works in two phases, told apart by the hit count in the task. At 0 the NPC runs to an ambush
// point, and RunToAmbush then sets the count. Above 0, HitPhase attacks and counts down until the
// next run begins.
void TacticsAI::CreateHitRunMove(NPCPlayer& npc, NPCGoal& goal, NPCTask& task) {
    ZelAI& ai = AI();
    ControlAI& control = ai.GetControlAI();
    // On entering a new room the NPC first takes an entry position, and that uses up the turn.
    if (npc.m_lRoom != npc.m_lLastRoom && GetEnterRoomNode(npc)) {
        return;
    }
    const bool visible = npc.HasState(NPC_VISIBLE_STATE);
    if (hit_run::HitsLeft::Get(task) != 0) {
        HitPhase(npc, goal, task, visible);
        return;
    }
    Vertex3 objective = kNoPosition;
    int32_t room = 0;
    // On arrival a linked goal takes over. Without one the NPC changes to shooting from cover, and
    // the ping starts that task.
    if (control.IsAtGoalObjective(npc, objective, room)) {
        if (goal.m_iLinkedGoal != 0) {
            Command().ReAssignGoal(npc);
        } else {
            {
                std::lock_guard lock(ai.GetNPCMap());
                npc.m_iTask = NPC_TASK_SHOOTCOVER;
            }
            control.PingNPC(npc);
        }
        return;
    }
    // As in the avoiding move, objective becomes a portal point while room keeps the final room,
    // which the test for n below relies on.
    if (room != npc.m_lRoom) {
        SetNextRoomVertex(npc, room, objective);
    }
    Vertex3 mate = kNoPosition;
    const int members = FindClosestTeamMember(npc, objective, room, mate);
    // Hit-and-run needs a team mate. Without one the NPC goes over to shooting from cover.
    if (IsNoPoint(mate)) {
        GiveUpHitRun(npc, false);
        return;
    }
    // The member count matters only while the objective lies in another room. With 3 members n is
    // 3 on the way there and 0 once in the room.
    const int n = room != npc.m_lRoom ? members : 0;
    // With n at 1 there is nobody to wait for, so the NPC runs on without holding.
    if (npc.m_vxLoc == mate && n != 1 && HoldBesideMate(npc, goal, task, n, visible)) {
        return;
    }
    RunUnseenToAmbush(npc, task, objective);
}

// Finds a way out of sight to the objective, picks a spot on it for the ambush and runs there. If
// either point has no node, the turn ends without an order.
void TacticsAI::RunUnseenToAmbush(NPCPlayer& npc, NPCTask& task, const Vertex3& objective) {
    ZelAI& ai = AI();
    TACTICS_TRACE("CreateHitRunMove", "for NPC %d looking for non-LOS paths \n", npc.m_iID);
    NavNode* to = NodeFor(ai, npc, objective);
    NavNode* from = NodeFor(ai, npc, npc.m_vxLoc);
    if (to == nullptr || from == nullptr) {
        return;
    }
    StealthPath::Result found = StealthPath::Find(ai.GetAstar(ZelAI::kAISlot), npc, from, to);
    if (!found.path) {
        GiveUpHitRun(npc, true);
        return;
    }
    // A path of a single step has no room for a choice, so the objective's node stays the target.
    if (found.steps > 1) {
        to = AmbushNode(npc, found);
    }
    found.path.reset();
    // No unseen spot on the way, so the objective itself becomes the goal of the run.
    if (to == nullptr) {
        to = NodeFor(ai, npc, objective);
        if (to == nullptr) {
            GiveUpHitRun(npc, true);
            return;
        }
    }
    RunToAmbush(npc, task, from, to);
}

// Only a turn in view uses up a hit: a count of 3 becomes 2. Out of sight the NPC looks for a shot
// and the count stays, so the phase does not run out while there is nobody to fire at.
void TacticsAI::HitPhase(NPCPlayer& npc, NPCGoal& goal, NPCTask& task, bool visible) {
    const int32_t hits = hit_run::HitsLeft::Get(task);
    if (const char* name = TaskName(static_cast<int32_t>(task.m_uType))) {
        TACTICS_TRACE("CreateHitRunMove",
                      "for NPC %d Task=%s in hit phase at %f,%f,%f of room %d hits=%d \n",
                      npc.m_iID, name, TACTICS_XYZ(npc.m_vxLoc), npc.m_lRoom, hits);
    }
    if (!visible) {
        AI().GetControlAI().DoNPChitrun(npc, nullptr);
        return;
    }
    CreateMoveShoot(npc, goal, task);
    {
        std::lock_guard lock(AI().GetNPCMap());
        hit_run::HitsLeft::Set(task, hits - 1);
    }
    PingTaskMates(npc);
}

// Switches to shooting from cover and pings the NPC so that the new task gets its turn. The path
// cost is reset only when a mate was missing, not when no way was found.
void TacticsAI::GiveUpHitRun(NPCPlayer& npc, bool noWay) {
    if (noWay) {
        TACTICS_TRACE("CreateHitRunMove", "for NPC %d FailedFindNode \n", npc.m_iID);
    }
    {
        std::lock_guard lock(AI().GetNPCMap());
        npc.m_iTask = NPC_TASK_SHOOTCOVER;
        if (!noWay) {
            npc.m_iPathCost = 0;
        }
    }
    AI().GetControlAI().PingNPC(npc);
}

// True means that the NPC stays and waits for its callback. In view it fires, except on a training
// goal, and returns false so that the run goes ahead.
bool TacticsAI::HoldBesideMate(NPCPlayer& npc, const NPCGoal& goal, const NPCTask& task, int n,
                               bool visible) {
    ZelAI& ai = AI();
    if (n > 1) {
        PingTaskMates(npc);
    }
    if (visible) {
        if (goal.m_ucType != NPC_GOAL_TRAINING) {
            ai.GetControlAI().DoNPCShoot(npc, nullptr);
        }
        return false;
    }
    {
        std::lock_guard lock(ai.GetNPCMap());
        npc.m_iPathCost = 0;
    }
    ai.GetControlAI().SetNPCPingCallBack(
        npc.m_iID, kHoldBase + static_cast<uint32_t>(ai.Random(kHoldRange, npc)));
    if (const char* name = TaskName(static_cast<int32_t>(task.m_uType))) {
        TACTICS_TRACE("CreateHitRunMove", "for NPC %d Task=%s staying at %d,%d,%d \n", npc.m_iID,
                      name, static_cast<int>(npc.m_vxLoc.x), static_cast<int>(npc.m_vxLoc.y),
                      static_cast<int>(npc.m_vxLoc.z));
    }
    return true;
}

// Looks for two unseen vertices in a row and returns the node at the second, so the NPC is well
// out of view. For unseen, seen, unseen, unseen it gives the fourth. A lone unseen vertex counts
// only at the end of the path, and null means there was no such spot.
NavNode* TacticsAI::AmbushNode(NPCPlayer& npc, const StealthPath::Result& found) {
    ZelAI& ai = AI();
    Astar& astar = ai.GetAstar(ZelAI::kAISlot);
    NavNode* to = nullptr;
    TACTICS_TRACE("CreateHitRunMove", "for NPC %d looking for ambush nodes \n", npc.m_iID);
    for (int32_t i = 0; i < found.steps; ++i) {
        const Vertex3& vertex = found.path[i];
        if (astar.CanBeSeen(&npc, vertex)) {
            // A vertex in view breaks the row, so the earlier candidate is dropped.
            to = nullptr;
            continue;
        }
        const bool already = to != nullptr;
        to = ai.GetNearestNode(vertex, npc.m_lRoom);
        if (already) {
            break;
        }
    }
    return to;
}

// Stores the full path and dashes along its first leg. Both nodes must be valid, as the target's
// position is read without a test.
void TacticsAI::RunToAmbush(NPCPlayer& npc, NPCTask& task, NavNode* from, NavNode* to) {
    ZelAI& ai = AI();
    NPCMap& map = ai.GetNPCMap();
    int32_t steps = 0;
    int32_t cost = 0;
    auto path = ai.GetAstar(ZelAI::kAISlot).FindPath(&npc, from, to, steps, cost);
    if (!path) {
        GiveUpHitRun(npc, true);
        return;
    }
    // If the path offers no next vertex, the leg stays at the NPC's own place and the heading is
    // zero.
    Vertex3 leg = npc.m_vxLoc;
    {
        std::lock_guard lock(map);
        npc.SetPath(std::move(path), steps);
        npc.m_vxLastLoc = kNoPosition;
        npc.m_vxDest = to->GetPosition();
        npc.m_lNextRoom = npc.m_lRoom;
        if (const Vertex3* next = npc.GetNextPathVertex()) {
            leg = *next;
        }
        npc.m_vxNextNode = leg;
        npc.m_vxOldLoc = npc.m_vxLoc;
        npc.m_vxHeading = leg - npc.m_vxLoc;
    }
    SetStance(npc, kStand);
    CreateMoveOrder(npc, npc.m_vxNextNode, kDash);
    const int next = ai.Random(kMostHits, npc);
    std::lock_guard lock(map);
    // Set last, after the dash has been ordered. A count above 0 makes the next turn a hit phase.
    hit_run::HitsLeft::Set(task, next);
}
