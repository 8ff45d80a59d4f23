// Patrols of a room, an area or a route: legs with pauses between them, attacks on what the
// guard sees, and the destination pickers of each form.
#include <array>
#include <mutex>
#include <vector>

#include "ai/command/CommandAI.h"
#include "ai/frame/Astar.h"
#include "ai/frame/ControlAI.h"
#include "ai/frame/GoalList.h"
#include "ai/frame/NPCKinds.h"
#include "ai/frame/NPCMap.h"
#include "ai/frame/NavWalkGuard.h"
#include "ai/frame/TaskArgs.h"
#include "ai/frame/ZelAI.h"
#include "ai/tactics/PlacedNavNode.h"
#include "ai/tactics/TacticsAI.h"
#include "ai/tactics/TacticsTaskArgs.h"
#include "ai/tactics/TacticsTrace.h"
#include "core/BBox.h"
#include "core/NavNode.h"

namespace {

namespace objectives = task_args::objectives;
namespace patrol = task_args::patrol;

// A pause lasts kPauseBase plus a random draw bounded by kPauseRange, so a draw of 5000 gives
// 15000. The base keeps even the smallest draw from making the guard set off at once.
constexpr uint32_t kPauseBase = 10000;
constexpr int kPauseRange = 20000;
// Speed codes of a patrol leg.
constexpr int32_t kWalk = 1;
constexpr int32_t kCrouchWalk = 3;

// Falls back to the point itself when the room yields no node, so callers get a usable position
// either way and need no null check.
Vertex3 NearestNodeOf(ZelAI& ai, const Vertex3& point, int32_t room) {
    NavNode* node = ai.GetNearestNode(point, room);
    return node ? node->GetPosition() : point;
}

// A wounded guard kneels and walks crouched out of sight; in sight it moves on, prone when badly
// wounded. Answers the stance, with the speed changed to suit.
int32_t WoundedPatrolGait(const NPCPlayer& npc, int32_t& speed) {
    // Above this health the speed is left alone, so the one PatrolDest chose stands.
    if (npc.m_ucHealth > TacticsAI::kKneelHealth) {
        return TacticsAI::kStand;
    }
    const bool visible = npc.HasState(NPC_VISIBLE_STATE);
    if (!visible) {
        speed = kCrouchWalk;
        return TacticsAI::kKneel;
    }
    // Reached only by a guard in sight. Prone returns before the speed is touched, so it keeps the
    // speed it was given, while the kneeling case below raises it to NPC_SPEED_MOVE.
    if (npc.m_ucHealth <= TacticsAI::kProneHealth) {
        return TacticsAI::kProne;
    }
    speed = NPC_SPEED_MOVE;
    return TacticsAI::kKneel;
}

}  // namespace

// Each call gives either a pause or a leg. PatrolPauses decides which, TakePatrolArea fills in the
// patrol task from the objective when it has no second point yet, PatrolDest picks the destination
// and PatrolLeg sets the guard moving. The early returns leave without a new leg.
void TacticsAI::CreatePatrolCmds(NPCPlayer& npc, NPCGoal& goal, NPCTask& task) {
    if (npc.m_ucControl == 0) {
        return;
    }
    ControlAI& control = AI().GetControlAI();
    // The order of the tests matters: CallSquadSupport acts as well as answers, so it comes last
    // and runs only for a fit guard with its squad in the room and known opponents. If it
    // succeeds, the patrol is dropped for this call.
    if (npc.m_ucHealth >= kFitHealth && control.IsSquadInSameRoom(npc) &&
        control.AreOpforsKnown(npc) && control.CallSquadSupport(npc)) {
        return;
    }
    const bool visible = npc.HasState(NPC_VISIBLE_STATE);
    // Shooting comes before the pause is considered, so a guard standing between two legs still
    // fires at what it sees. Under a training goal it holds its fire here.
    if (goal.m_ucType != NPC_GOAL_TRAINING && visible) {
        control.DoNPCShoot(npc, nullptr);
    }
    const bool melee = control.HasMeleeWeapon(npc);
    if (PatrolPauses(npc, melee && visible)) {
        return;
    }
    const NPCTask* objective = npc.m_taskList.Find(goal.m_iID, NPC_TASK_OBJECTIVES);
    if (objective == nullptr) {
        return;
    }
    TACTICS_TRACE("CreatePatrolCmds", "NPC=%d Squad=%d Team=%d Known=%d \n", npc.m_iID,
                  npc.m_ucSquadID, npc.m_ucTeamID, npc.HasState(NPC_SEEN_STATE) ? 1 : 0);
    if (!patrol::HasPoint(task, 1)) {
        TakePatrolArea(npc, task, *objective);
    }
    // kNoPosition marks "nothing picked". The pickers leave dest untouched when they find no node,
    // and the test on z further down recognises that.
    Vertex3 dest = kNoPosition;
    int32_t speed = kWalk;
    // False means a melee attack has taken over, so no leg may be written on top of it.
    if (!PatrolDest(npc, goal, task, melee, dest, speed)) {
        return;
    }
    // With nowhere to go the order is cleared under the map lock, and the guard stays where it is
    // until it is called again.
    if (dest.z == kNoCoord) {
        {
            std::lock_guard lock(AI().GetNPCMap());
            npc.m_iOrder = 0;
        }
        TACTICS_TRACE("CreatePatrolCmds", "NPC %d could not find destination \n", npc.m_iID);
        return;
    }
    const std::array<int32_t, 3> a = patrol::PointSlots(task, 0);
    const std::array<int32_t, 3> b = patrol::PointSlots(task, 1);
    TACTICS_TRACE("CreatePatrolCmds", "patrol area %d,%d,%d to %d,%d,%d \n", a[0], a[1], a[2], b[0],
                  b[1], b[2]);
    TACTICS_TRACE("CreatePatrolCmds", "random destination is %f,%f,%f \n", TACTICS_XYZ(dest));
    PatrolLeg(npc, dest, speed);
}

// m_dwTime works as a switch between calls. Zero means a leg is due: the game time is stored and
// the answer is false. Non-zero means a leg was given before: a callback is set for the next call,
// the field returns to zero and the answer is true. Pauses and legs thus take turns.
bool TacticsAI::PatrolPauses(NPCPlayer& npc, bool meleeInSight) {
    ZelAI& ai = AI();
    ControlAI& control = ai.GetControlAI();
    NPCMap& map = ai.GetNPCMap();
    // Zeroing the field first forces the leg branch below, so a guard with a melee weapon and an
    // opponent in sight does not stand waiting.
    if (meleeInSight) {
        std::lock_guard lock(map);
        npc.m_dwTime = 0;
    }
    if (npc.m_dwTime != 0) {
        const uint32_t pause = kPauseBase + static_cast<uint32_t>(ai.Random(kPauseRange, npc));
        {
            std::lock_guard lock(map);
            npc.m_dwTime = pause;
        }
        TACTICS_TRACE("CreatePatrolCmds", "NPC=%d Squad=%d Team=%d delaying %u \n", npc.m_iID,
                      npc.m_ucSquadID, npc.m_ucTeamID, pause);
        control.SetNPCPingCallBack(npc.m_iID, pause);
        std::lock_guard lock(map);
        // Needed for the call after the pause: left non-zero, it would start another pause instead
        // of a leg.
        npc.m_dwTime = 0;
        return true;
    }
    std::lock_guard lock(map);
    npc.m_dwTime = ai.GetGameTime();
    return false;
}

// An objective with two corners is copied as an area, with its room. One with a single point has
// no extent, so PatrolNodeDest makes two points from the nodes around it. Without a first corner
// no points are written.
void TacticsAI::TakePatrolArea(NPCPlayer& npc, NPCTask& task, const NPCTask& objective) {
    NPCMap& map = AI().GetNPCMap();
    const std::array<int32_t, 3> a = objectives::CornerSlots(objective, 0);
    const std::array<int32_t, 3> b = objectives::CornerSlots(objective, 1);
    TACTICS_TRACE("CreatePatrolCmds", "pTaskArea area %d,%d,%d to %d,%d,%d in room %d \n", a[0],
                  a[1], a[2], b[0], b[1], b[2], objectives::CurrentRoom(objective));
    const bool point = objectives::HasCorner(objective, 0);
    const bool corner = objectives::HasCorner(objective, 1);
    if (point && !corner) {
        PatrolNodeDest(npc, task, objective);
    } else if (point) {
        std::lock_guard lock(map);
        patrol::SetArea(task, objective);
        patrol::Room::Set(task, objectives::CurrentRoom(objective));
    } else {
        TACTICS_TRACE("CreatePatrolCmds", "did not initialize pTaskPatrol \n");
    }
    // PatrolNodeDest sets points but no room, so the room is filled in here. A room already in the
    // task is kept, and a zero room in the objective is not copied.
    if (patrol::Room::Get(task) == 0 && objectives::CurrentRoom(objective) != 0) {
        std::lock_guard lock(map);
        patrol::Room::Set(task, objectives::CurrentRoom(objective));
    }
    const std::array<int32_t, 3> first = patrol::PointSlots(task, 0);
    const std::array<int32_t, 3> second = patrol::PointSlots(task, 1);
    TACTICS_TRACE("CreatePatrolCmds", "pTaskPatrol area %d,%d,%d to %d,%d,%d \n", first[0],
                  first[1], first[2], second[0], second[1], second[2]);
    TACTICS_TRACE("CreatePatrolCmds", "pTaskPatrol room is %d m_iUsed=%d \n",
                  patrol::Room::Get(task), task.m_iUsed);
}

// m_iUsed tells the form of patrol: 0 roams the room, 1 to 5 is an area between two points, and a
// larger value is a route of three slots a point. Answers false only when a melee attack was made.
bool TacticsAI::PatrolDest(NPCPlayer& npc, NPCGoal& goal, NPCTask& task, bool melee, Vertex3& dest,
                           int32_t& speed) {
    const int32_t room = patrol::Room::Get(task);
    // Outside the patrol's room the guard heads there first, aiming at the first point. The
    // attacks and pickers below are skipped, since they work on nodes of the room it stands in.
    if (npc.m_lRoom != room) {
        dest = patrol::Point(task, 0);
        SetNextRoomVertex(npc, room, dest);
        speed = NPC_SPEED_MOVE;
        return true;
    }
    const bool area = task.m_iUsed >= 1 && task.m_iUsed <= 5;
    const Vertex3 a = patrol::Point(task, 0);
    const Vertex3 b = patrol::Point(task, 1);
    const BBox box(a, b);
    if (melee) {
        // The box limits the attack to the patrol area. Room and route patrols pass null, because
        // their first two points do not describe an area.
        if (DoMeleeAttack(npc, area ? &box : nullptr)) {
            return false;
        }
    } else {
        // Unlike a successful melee attack, a ranged one does not end the leg, so the guard goes
        // on to pick a destination.
        DoRangedAttack(npc, goal);
    }
    if (task.m_iUsed == 0) {
        PatrolRoomDest(npc, task, dest);
    } else if (area) {
        PatrolBoundaryDest(npc, a, b, dest);
        // A guard that has strayed out of its area hurries back at NPC_SPEED_MOVE. Inside, it
        // keeps the walking speed set by CreatePatrolCmds.
        if (!box.Contains(npc.m_vxLoc)) {
            speed = NPC_SPEED_MOVE;
        }
    } else {
        PatrolRouteDest(npc, task, dest);
    }
    return true;
}

// Turns a destination into movement: straight there when start and end share a node, along an A*
// path when one is found, and through FallbackMove otherwise. The stance is settled first because
// it may change the speed that both kinds of leg use.
void TacticsAI::PatrolLeg(NPCPlayer& npc, Vertex3 dest, int32_t speed) {
    ZelAI& ai = AI();
    NPCMap& map = ai.GetNPCMap();
    const int32_t stance = WoundedPatrolGait(npc, speed);
    {
        std::lock_guard lock(map);
        npc.m_vxDest = dest;
        npc.m_lNextRoom = npc.m_lRoom;
    }
    PlacedNavNode destNode(ai, npc.m_lRoom);
    NavNode* to = destNode.Find(dest, npc.m_rWidth, npc.m_rHeight);
    // A lasting node replaces the destination by its own position. With a temporary node the
    // wanted point is kept.
    if (to != nullptr && !destNode.IsTemporary()) {
        dest = to->GetPosition();
        TACTICS_TRACE("CreatePatrolCmds", "NPC=%d pnodeDest found at %f,%f,%f \n", npc.m_iID,
                      TACTICS_XYZ(dest));
    } else if (to == nullptr) {
        TACTICS_TRACE("CreatePatrolCmds", "NPC=%d no pnodeDest found \n", npc.m_iID);
    }
    Vertex3 here = npc.m_vxLoc;
    PlacedNavNode startNode(ai, npc.m_lRoom);
    NavNode* from = startNode.Find(here, npc.m_rWidth, npc.m_rHeight);
    if (from == nullptr) {
        TACTICS_TRACE("CreatePatrolCmds", "NPC=%d no floor found for vxNPC \n", npc.m_iID);
    }
    // Start and end on the same node leave nothing to search for, so the leg goes straight to
    // dest. If the guard already stands exactly there, this branch is passed over.
    if (from != nullptr && from == to && dest != npc.m_vxLoc) {
        CommitLeg(npc, dest, kLegLastLoc | kLegDest | kLegSpeed, stance, speed);
        return;
    }
    int32_t steps = 0;
    int32_t cost = 0;
    auto path = ai.GetAstar(ZelAI::kAISlot).FindPath(&npc, from, to, steps, cost);
    // Neither node is used after the search, so both are released before any of the ways out
    // below.
    startNode.Release();
    destNode.Release();
    if (path) {
        Vertex3 leg;
        bool any = false;
        {
            std::lock_guard lock(map);
            npc.SetPath(std::move(path), steps);
            npc.m_vxDest = dest;
            // The next point is copied out under the lock, so CommitLeg can run after the lock is
            // gone without holding a pointer into the path. m_vxDest keeps the end of the whole
            // path, while leg is just its next point.
            if (const Vertex3* next = npc.GetNextPathVertex()) {
                leg = *next;
                any = true;
            }
        }
        if (any) {
            CommitLeg(npc, leg, kLegLastLoc | kLegSpeed, stance, speed);
        }
        return;
    }
    FallbackMove(npc, dest, stance, true);
}

// Picks a random neighbour of the guard's nearest node, so a room patrol wanders one link at a
// time. When nothing qualifies out stays as it was, and CreatePatrolCmds then clears the order.
void TacticsAI::PatrolRoomDest(NPCPlayer& npc, NPCTask& task, Vertex3& out) {
    ZelAI& ai = AI();
    if (npc.m_lRoom != patrol::Room::Get(task)) {
        return;
    }
    NavWalkGuard walk(ai);
    NavNode* node = ai.GetNearestNode(npc.m_vxLoc, npc.m_lRoom);
    if (node == nullptr) {
        return;
    }
    const NPCMap& map = ai.GetNPCMap();
    ControlAI& control = ai.GetControlAI();
    Astar& astar = ai.GetAstar(ZelAI::kAISlot);
    std::vector<Vertex3> candidates;
    for (NavLink* link = node->GetFirstLink(); link != nullptr; link = link->NextAt(node)) {
        NavNode* other = link->OtherEnd(node);
        if (other == nullptr || other->IsPortal()) {
            continue;
        }
        const Vertex3& p = other->GetPosition();
        int32_t steps = 0;
        int32_t cost = 0;
        // The path search is the costly test and comes last, after nodes that the guard stands on,
        // or that others hold or are heading for, have dropped out.
        if (!control.IsAtVertex(npc, p) && !map.IsOccupied(p, npc.m_lRoom, npc.m_iID) &&
            !map.IsDestinationTaken(p, npc) &&
            astar.FindPath(&npc, node, other, steps, cost) != nullptr) {
            candidates.push_back(p);
        }
    }
    if (candidates.empty()) {
        return;
    }
    size_t chosen = 0;
    if (candidates.size() > 1) {
        chosen = static_cast<size_t>(ai.Random(static_cast<int>(candidates.size()) - 1, npc));
        TACTICS_TRACE("PatrolRoomDest", "picked node at offset %d \n", static_cast<int>(chosen));
    }
    out = candidates[chosen];
}

// Finds the route point nearest to the guard, then tosses a coin between the point before it and
// the point after it. The route is a ring: with three points, the one before point 0 is point 2,
// and the one after point 2 is point 0.
void TacticsAI::PatrolRouteDest(NPCPlayer& npc, NPCTask& task, Vertex3& out) {
    ZelAI& ai = AI();
    const int n = task.m_iUsed / 3;
    if (n <= 0) {
        return;
    }
    // Starting from the last point gives point 0 a predecessor.
    Vertex3 earlier = patrol::Point(task, n - 1);
    TACTICS_TRACE("PatrolRouteDest", "for NPC %d last at %f,%f,%f \n", npc.m_iID,
                  TACTICS_XYZ(earlier));
    float best = kNoCoord;
    Vertex3 before = earlier;
    int after = 0;
    for (int i = 0; i < n; ++i) {
        const Vertex3 point = patrol::Point(task, i);
        TACTICS_TRACE("PatrolRouteDest", "point %d is %f,%f,%f \n", i, TACTICS_XYZ(point));
        const Vertex3 p = NearestNodeOf(ai, point, npc.m_lRoom);
        TACTICS_TRACE("PatrolRouteDest", "nearest node to point %d is %f,%f,%f \n", i,
                      TACTICS_XYZ(p));
        const float d = npc.m_vxLoc.Distance(p);
        if (d < best) {
            best = d;
            before = earlier;
            after = i == n - 1 ? 0 : i + 1;
        }
        earlier = p;
    }
    const int r = ai.Random(kCoinRange);
    if (r % 2 == 1) {
        // An odd draw goes back along the route and an even one forward. The test on after makes
        // sure its third slot is in use: with m_iUsed 9, point 2 ends in slot 8, which passes.
        out = before;
    } else if (3 * after + 2 < task.m_iUsed) {
        out = NearestNodeOf(ai, patrol::Point(task, after), npc.m_lRoom);
    }
    TACTICS_TRACE("PatrolRouteDest", "for NPC %d in room %d \n", npc.m_iID, npc.m_lRoom);
    TACTICS_TRACE("PatrolRouteDest", "from %f,%f,%f to %f,%f,%f \n", TACTICS_XYZ(npc.m_vxLoc),
                  TACTICS_XYZ(out));
}

void TacticsAI::PatrolBoundaryDest(NPCPlayer& npc, const Vertex3& a, const Vertex3& b,
                                   Vertex3& out) {
    ZelAI& ai = AI();
    // The corners are listed in order round the rectangle, so that index plus or minus one, modulo
    // 4, is a neighbouring corner. The picks below rely on this.
    Vertex3 corners[4] = {a, Vertex3(b.x, a.y, a.z), b, Vertex3(a.x, b.y, b.z)};
    for (Vertex3& corner : corners) {
        corner = NearestNodeOf(ai, corner, npc.m_lRoom);
    }
    TACTICS_TRACE("PatrolBoundaryDest", "for NPC %d \n", npc.m_iID);
    TACTICS_TRACE("PatrolBoundaryDest", "from %f,%f,%f to %f,%f,%f \n", TACTICS_XYZ(corners[0]),
                  TACTICS_XYZ(corners[1]));
    TACTICS_TRACE("PatrolBoundaryDest", "to %f,%f,%f to %f,%f,%f \n", TACTICS_XYZ(corners[2]),
                  TACTICS_XYZ(corners[3]));
    float best = kNoCoord;
    int nearest = -1;
    for (int i = 0; i < 4; ++i) {
        const float d = npc.m_vxLoc.Distance(corners[i]);
        if (d < best) {
            best = d;
            nearest = i;
            // A step of 3 modulo 4 is one step back. From corner 0, a turn of 1 leads to corner 1
            // and a turn of 3 to corner 3.
            const int turn = ai.Random(kCoinRange) % 2 == 1 ? 1 : 3;
            out = corners[(i + turn) % 4];
        }
    }
    // The neighbouring corner counts only once the guard has reached the nearest one. Until then
    // it is sent to the nearest, which brings it onto the boundary first.
    if (nearest >= 0 && !ai.GetControlAI().IsAtVertex(npc, corners[nearest])) {
        out = corners[nearest];
    }
}

// Makes a patrol area around a single point: one random neighbour of the nearest node, and the
// neighbour farthest from that one. If there are not two neighbours at different positions, the
// task is left unchanged.
void TacticsAI::PatrolNodeDest(NPCPlayer& npc, NPCTask& task, const NPCTask& objective) {
    ZelAI& ai = AI();
    NavWalkGuard walk(ai);
    NavNode* node = ai.GetNearestNode(objectives::Corner(objective, 0), npc.m_lRoom);
    if (node == nullptr) {
        return;
    }
    std::vector<NavNode*> neighbours;
    for (NavLink* link = node->GetFirstLink(); link != nullptr; link = link->NextAt(node)) {
        if (NavNode* other = link->OtherEnd(node)) {
            neighbours.push_back(other);
        }
    }
    if (neighbours.empty()) {
        return;
    }
    const int count = static_cast<int>(neighbours.size());
    const Vertex3 first = neighbours[static_cast<size_t>(ai.Random(count - 1, npc))]->GetPosition();
    const NavNode* second = nullptr;
    // Below any real distance, so the first neighbour at another position is accepted whatever its
    // distance.
    float farthest = -1.0f;
    for (const NavNode* other : neighbours) {
        if (other->GetPosition() == first) {
            continue;
        }
        const float d = other->GetPosition().Distance(first);
        if (d > farthest) {
            farthest = d;
            second = other;
        }
    }
    if (second == nullptr) {
        return;
    }
    const Vertex3& s = second->GetPosition();
    std::lock_guard lock(ai.GetNPCMap());
    patrol::SetPoint(task, 0, first);
    patrol::SetPoint(task, 1, s);
    // Five lies in the range that PatrolDest reads as an area, so later calls walk the boundary of
    // these two points.
    task.m_iUsed = 5;
}
