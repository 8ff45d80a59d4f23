// The cover search: a place out of enemy sight (or, for a shooter, in it), the portal fallback,
// the pull-back of a path's end to the first step in or out of sight, and the run-away pick.
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_set>
#include <utility>

#include "ai/frame/Astar.h"
#include "ai/frame/ControlAI.h"
#include "ai/frame/NPCKinds.h"
#include "ai/frame/NPCMap.h"
#include "ai/frame/NavWalkGuard.h"
#include "ai/frame/RecordsReleased.h"
#include "ai/frame/ZelAI.h"
#include "ai/tactics/PlacedNavNode.h"
#include "ai/tactics/TacticsAI.h"
#include "ai/tactics/TacticsTrace.h"
#include "core/NavNode.h"

namespace {

// Game time the breadth-first search may take.
constexpr uint32_t kSearchBudgetMs = 1000;

// Used by GetCoverVertex: a step is free when nobody stands on it and no other destination claims
// it.
bool IsFreePoint(const NPCMap& map, const NPCPlayer& npc, const Vertex3& point) {
    return !map.IsOccupied(point, npc.m_lRoom, 0) && !map.IsDestinationTaken(point, npc);
}

// The fallbacks move towards the threat, except for these tasks, which move away from it.
bool ApproachFlag(const NPCPlayer& npc) {
    // Read from the current task at each call. GetCoverNode and GetCoverPortal both override it
    // with true when there is no enemy, since they then measure against a destination, which is to
    // be approached.
    switch (npc.m_iTask) {
        case NPC_TASK_AVOID:
        case NPC_TASK_RUNAWAY:
        case NPC_TASK_REPAIR:
        case NPC_TASK_RALLY:
        case NPC_TASK_SUPPORT:
            return false;
        default:
            return true;
    }
}

// The neighbour of the node farther from the point than from is, and farthest, among those that
// pass the test; from when none is.
template <class Passes>
Vertex3 FarthestNeighbour(NavNode* node, const Vertex3& point, const Vertex3& from,
                          Passes&& passes) {
    // Starting from the current place means that a neighbour must beat it, not just the other
    // neighbours: with from 10 away and neighbours at 8, 12 and 12, the first 12 is returned. A
    // caller recognises failure by getting from back.
    Vertex3 best = from;
    float bestDistance = from.Distance(point);
    // A link is shared by the two nodes it joins, so both the next link and the far end are asked
    // for relative to this node.
    for (NavLink* link = node->GetFirstLink(); link != nullptr; link = link->NextAt(node)) {
        NavNode* other = link->OtherEnd(node);
        if (other == nullptr) {
            continue;
        }
        const Vertex3 candidate = other->GetPosition();
        if (passes(candidate) && candidate.Distance(point) > bestDistance) {
            best = candidate;
            bestDistance = candidate.Distance(point);
        }
    }
    return best;
}

}  // namespace

// What the cover fallbacks measure against: the nearest enemy (kNoNPC: none), else the
// destination the NPC had before a dodge; approach: towards it (else away).
struct CoverThreat {
    // Kept as an id, not a pointer, because the records are let go during the search;
    // SearchCoverFrom looks the enemy up again afterwards.
    int32_t enemy;
    Vertex3 dest;
    bool approach;
};

namespace {

// What the breadth-first cover search found: the first node that meets the wish and a path
// reaches, with that path; or whether it ran out of time.
struct CoverSearch {
    // Decides success: found is set only together with a path, while steps may have been written
    // by an attempt that failed.
    std::unique_ptr<Vertex3[]> path;
    int32_t steps = 0;
    Vertex3 found = kNoPosition;
    bool pastDeadline = false;
};

// Breadth first from start over the nav links, on the records taken into around and the path
// search (run with the records let go). The saved destination is closed without being visited.
template <class Satisfies>
CoverSearch SearchCoverBreadthFirst(ZelAI& ai, Astar& astar, const SearchSurroundings& around,
                                    NavNode* start, const Vertex3& savedDest,
                                    Satisfies&& satisfies) {
    // Nodes are tested in order of link count from start, so the first hit is the one fewest links
    // away, not the shortest in distance. Ending with an empty queue leaves pastDeadline false,
    // which tells the caller that the search was complete.
    CoverSearch result;
    // Holds for the whole search. Until it goes out of scope only the copies in around and astar
    // may be used, not the live records, which is why the methods called below are those that work
    // on records taken.
    RecordsReleased released(ai, ai.CallerSlot());
    std::deque<NavNode*> open{start};
    // Every node ever queued or closed: a node is queued once.
    std::unordered_set<const NavNode*> reached{start};
    const uint32_t deadline = ai.GetGameTime() + kSearchBudgetMs;
    while (!open.empty()) {
        NavNode* node = open.front();
        open.pop_front();
        const Vertex3 p = node->GetPosition();
        // The path search runs only for nodes that are free and meet the wish about sight, which
        // spares a full search for each node visited. A node that passes but cannot be reached is
        // still expanded below.
        if (!around.IsOccupied(p) && !around.IsDestinationTaken(p) &&
            satisfies(astar.SeenOnRecordsTaken(p))) {
            int32_t cost = 0;
            result.path = astar.FindPathOnRecordsTaken(start, node, result.steps, cost);
            if (result.path) {
                TACTICS_TRACE("GetCoverNode", "%f,%f,%f  can be reached \n", TACTICS_XYZ(p));
                result.found = p;
                return result;
            }
        }
        for (NavLink* link = node->GetFirstLink(); link != nullptr; link = link->NextAt(node)) {
            NavNode* other = link->OtherEnd(node);
            // The insert has to come before the comparison with the saved destination: that node
            // is thereby marked as reached and stays out of the queue when another link leads to
            // it.
            if (other != nullptr && reached.insert(other).second &&
                other->GetPosition() != savedDest) {
                open.push_back(other);
            }
        }
        // The signed difference keeps working when the clock wraps. Started at 4294967040, the
        // deadline is 744; the difference is then -1000, not past, and becomes positive at 745.
        // Comparing the values directly would stop the search at once. The test follows the
        // expansion, so start is tested in any case.
        if (static_cast<int32_t>(ai.GetGameTime() - deadline) > 0) {
            result.pastDeadline = true;
            return result;
        }
    }
    return result;
}

}  // namespace

// Finds a point out of enemy sight when wish is true, in sight when it is false, and returns
// whether out holds one. The tries go from cheap to costly: the present place or destination, the
// breadth-first search, the linked node picked when time runs out, and last the room's portals. A
// quick dodge may be started on the way, which writes to out even if the result is then false.
bool TacticsAI::GetCoverNode(NPCPlayer& npc, Vertex3& out, bool wish) {
    ZelAI& ai = AI();
    NPCMap& map = ai.GetNPCMap();
    Astar& astar = ai.GetAstar(ZelAI::kAISlot);
    if (npc.HasState(NPC_VISIBLE_STATE)) {
        SetStance(npc, kProne);
    }
    const Vertex3 here = npc.m_vxLoc;
    const bool seen = astar.CanBeSeen(&npc, here);
    TACTICS_TRACE("GetCoverNode", "for NPC %d at %f,%f,%f  InCover=%d CanBeSeen=%d \n", npc.m_iID,
                  TACTICS_XYZ(here), wish ? 1 : 0, seen ? 1 : 0);
    if (CoverWhereItStands(npc, seen, wish, out)) {
        return true;
    }
    // The destination as it was before a dodge.
    CoverThreat threat{kNoNPC, npc.m_vxDest, true};
    Vertex3 startPoint = here;
    // Stays alive through the search, which walks from this node.
    PlacedNavNode startNode(ai, npc.m_lRoom);
    NavNode* start = startNode.Find(startPoint, npc.m_rWidth, npc.m_rHeight);
    // An NPC that is seen dodges once; the next call that gets this far clears the flag instead of
    // dodging again, so two dodges do not follow each other directly.
    if (seen && !npc.HasState(NPC_DODGED_STATE)) {
        QuickDodge(npc, out);
    } else {
        std::lock_guard lock(map);
        npc.m_dwState &= ~static_cast<uint32_t>(NPC_DODGED_STATE);
    }
    int distance = 0;
    // Asked for after the dodge, with the NPC's position as it is then.
    threat.enemy =
        ai.GetControlAI().GetNearestOpfor(npc.m_ucTeamID, npc.m_vxLoc, npc.m_lRoom, distance);
    // With neither an enemy nor a destination there is nothing to measure nearer or farther
    // against, so the fallbacks could not choose.
    if (threat.enemy == kNoNPC && IsNoPoint(threat.dest)) {
        return false;
    }
    threat.approach = threat.enemy == kNoNPC || ApproachFlag(npc);
    Vertex3 fallback = kNoPosition;
    if (start != nullptr) {
        const std::optional<bool> searched =
            SearchCoverFrom(npc, start, threat, wish, fallback, out);
        // A value is the final answer, true or false. Only an empty result lets the fallback
        // point, and then the portals, have their turn.
        if (searched) {
            return *searched;
        }
    }
    // Released before GetCoverPortal, which sets up a start node of its own at the NPC's place.
    startNode.Release();
    if (!IsNoPoint(fallback)) {
        out = fallback;
        TACTICS_TRACE("GetCoverNode", "node BEST found at %f,%f,%f  cover flag=%d \n",
                      TACTICS_XYZ(fallback), wish ? 1 : 0);
        return true;
    }
    return GetCoverPortal(npc, out, wish);
}

// Checks the two places that need no search. Nothing is moved here; out only receives the place
// that already meets the wish.
bool TacticsAI::CoverWhereItStands(NPCPlayer& npc, bool seen, bool wish, Vertex3& out) {
    Astar& astar = AI().GetAstar(ZelAI::kAISlot);
    const Vertex3 here = npc.m_vxLoc;
    if (wish ? !seen : seen) {
        out = here;
        TACTICS_TRACE("GetCoverNode", "location %f,%f,%f is InCover=%d \n", TACTICS_XYZ(here),
                      wish ? 1 : 0);
        return true;
    }
    const Vertex3 dest = npc.m_vxDest;
    // A destination equal to the present place was answered by the test above, so a second sight
    // test is saved.
    if (!IsNoPoint(dest) && dest != here) {
        const bool destSeen = astar.CanBeSeen(&npc, dest);
        if (wish ? !destSeen : destSeen) {
            out = dest;
            TACTICS_TRACE("GetCoverNode", "destination %f,%f,%f is InCover=%d \n",
                          TACTICS_XYZ(dest), wish ? 1 : 0);
            return true;
        }
    }
    return false;
}

// Starts a short evasive move while GetCoverNode goes on looking. With no adjacent point found,
// neither out nor the NPC is touched.
void TacticsAI::QuickDodge(NPCPlayer& npc, Vertex3& out) {
    // A quick dodge to a free point beside the NPC, only when there is one.
    Vertex3 dodge = kNoPosition;
    // Width plus height serves as the distance, so the point asked for scales with the NPC's size.
    AI().GetControlAI().GetAdjacentVertex(npc, npc.m_vxLoc, dodge, npc.m_rWidth + npc.m_rHeight,
                                          false);
    if (IsNoPoint(dodge)) {
        TACTICS_TRACE("GetCoverNode", "no quick dodge point \n");
        return;
    }
    out = dodge;
    SetSpeed(npc, NPC_SPEED_MOVE);
    TACTICS_TRACE("GetCoverNode", "quick dodge to %f,%f,%f \n", TACTICS_XYZ(dodge));
    MoveToDest(npc, dodge, npc.m_iStance);
    // The flag records a dodge only when the move left the NPC with a path; otherwise the next
    // call may try again.
    if (npc.m_pvxPath3D != nullptr) {
        std::lock_guard lock(AI().GetNPCMap());
        npc.m_dwState |= NPC_DODGED_STATE;
    }
}

// Runs the breadth-first search and applies its result. True: a path to cover is set. False: the
// NPC changed meanwhile, so the caller must stop. Empty: no cover was found, and fallback may hold
// a substitute point if time ran out.
std::optional<bool> TacticsAI::SearchCoverFrom(NPCPlayer& npc, NavNode* start,
                                               const CoverThreat& threat, bool wish,
                                               Vertex3& fallback, Vertex3& out) {
    ZelAI& ai = AI();
    NPCMap& map = ai.GetNPCMap();
    Astar& astar = ai.GetAstar(ZelAI::kAISlot);
    // Lives to the end of the function, so it spans both the search and the walk from start in
    // PickLinkedNode.
    NavWalkGuard walk(ai);
    // What the search reads of the records, copied under the AI lock: the search runs on the copy
    // with the records let go, and its path is applied only to the same NPC on the same task.
    const int32_t id = npc.m_iID;
    const int32_t task = npc.m_iTask;
    const Vertex3 savedDest = npc.m_vxSavedDest;
    // Bodies, destinations and the path search's records must all be copied before the search,
    // which lets the live ones go as soon as it starts.
    m_coverAround.TakeBodies(map, npc.m_lRoom, 0);
    m_coverAround.TakeDestinations(map, npc);
    astar.TakeRecords(&npc, true, true);
    CoverSearch search =
        SearchCoverBreadthFirst(ai, astar, m_coverAround, start, savedDest,
                                [wish](bool pointSeen) { return wish ? !pointSeen : pointSeen; });
    if (search.path) {
        // The address is compared first, so the task is read only when the map still holds this
        // very NPC under the id. Returning false, not empty, keeps the caller from trying the
        // fallbacks on it.
        if (map.Find(id, true) != &npc || npc.m_iTask != task) {
            TACTICS_TRACE("GetCoverNode", "NPC %d changed during the search \n", id);
            return false;
        }
        {
            std::lock_guard lock(map);
            npc.ClearPath();
            // A dodge may have replaced the destination, so the earlier one is put back. The path
            // itself leads to the cover point, which the caller receives through out.
            npc.m_vxDest = threat.dest;
            npc.SetPath(std::move(search.path), search.steps);
            npc.m_vxLastLoc = kNoPosition;
        }
        out = search.found;
        TACTICS_TRACE("GetCoverNode", "node found at %f,%f,%f  cover flag=%d \n",
                      TACTICS_XYZ(search.found), wish ? 1 : 0);
        return true;
    }
    if (search.pastDeadline) {
        // If the enemy has gone from the map during the search, the earlier destination stands in
        // as the point to measure from.
        NPCPlayer* enemy = threat.enemy == kNoNPC ? nullptr : map.Find(threat.enemy, true);
        const Vertex3 threatPoint = enemy ? enemy->m_vxLoc : threat.dest;
        ai.GetControlAI().PickLinkedNode(npc, start, threat.approach, threatPoint, fallback);
        TACTICS_TRACE("GetCoverNode", "dodge move found at %f,%f,%f \n", TACTICS_XYZ(fallback));
    }
    return std::nullopt;
}

// The last resort of GetCoverNode: considers the portals of the NPC's room that can be reached and
// meet the wish about sight, and compares their distance to the threat with the NPC's own. False
// leaves out untouched.
bool TacticsAI::GetCoverPortal(NPCPlayer& npc, Vertex3& out, bool wish) {
    ZelAI& ai = AI();
    ControlAI& control = ai.GetControlAI();
    Astar& astar = ai.GetAstar(ZelAI::kAISlot);
    NavWalkGuard walk(ai);
    Vertex3 startPoint = npc.m_vxLoc;
    PlacedNavNode startNode(ai, npc.m_lRoom);
    NavNode* start = startNode.Find(startPoint, npc.m_rWidth, npc.m_rHeight);
    const Vertex3 dest = npc.m_vxDest;
    bool approach = ApproachFlag(npc);
    int32_t best = approach ? kFarthest : 0;
    int own = 0;
    const int32_t threat = control.GetNearestOpfor(npc.m_ucTeamID, npc.m_vxLoc, npc.m_lRoom, own);
    if (threat == kNoNPC) {
        if (IsNoPoint(dest)) {
            return false;
        }
        // Without an enemy the distances are taken to the destination, so nearer is better
        // whatever the task says.
        approach = true;
        // Cut to a whole number, like the portal distances it is compared with: 7.2 and 7.9 both
        // count as 7, and neither is nearer than the other.
        own = static_cast<int>(npc.m_vxLoc.Distance(dest));
    }
    NavNodeIter it = ai.NavPortalNodeBegin(npc.m_lRoom);
    const NavNodeIter end = ai.NavPortalNodeEnd(npc.m_lRoom);
    Vertex3 chosen = kNoPosition;
    for (; it != end; ++it) {
        NavNode* portal = *it;
        const Vertex3 p = portal->GetPosition();
        int32_t steps = 0;
        int32_t cost = 0;
        // Only whether a path exists matters here; the path is freed at once and the portal's
        // position alone is kept.
        if (astar.FindPath(&npc, start, portal, steps, cost) == nullptr) {
            continue;
        }
        const bool pointSeen = astar.CanBeSeen(&npc, p);
        if (wish ? pointSeen : !pointSeen) {
            continue;
        }
        int d = 0;
        if (threat == kNoNPC) {
            d = static_cast<int>(p.Distance(dest));
        } else {
            // Gives the distance to the enemy nearest to the portal, which need not be the one
            // nearest to the NPC.
            control.GetNearestOpfor(npc.m_ucTeamID, p, npc.m_lRoom, d);
        }
        const bool qualifies = approach ? d < own : d > own;
        if (qualifies) {
            chosen = p;
        } else if (approach ? d < best : d > best) {
            best = d;
            chosen = p;
        }
    }
    startNode.Release();
    if (IsNoPoint(chosen)) {
        return false;
    }
    out = chosen;
    TACTICS_TRACE("GetCoverPortal", "node BEST found at %f,%f,%f  cover flag=%d \n",
                  TACTICS_XYZ(chosen), wish ? 1 : 0);
    return true;
}

// Shortens the last stretch of an existing path: it goes in steps from the vertex before the end
// towards target and stops at the first free one that meets the wish. Both target and the path's
// last vertex then move there. Without a path, or when no step fits, nothing changes.
void TacticsAI::GetCoverVertex(NPCPlayer& npc, Vertex3& target, bool wish) {
    ZelAI& ai = AI();
    NPCMap& map = ai.GetNPCMap();
    Astar& astar = ai.GetAstar(ZelAI::kAISlot);
    TACTICS_TRACE("GetCoverVertex", "NPC %d  to %f,%f,%f InCover=%d \n", npc.m_iID,
                  TACTICS_XYZ(target), wish ? 1 : 0);
    if (npc.m_pvxPath3D == nullptr || npc.m_iNumSteps <= 0) {
        return;
    }
    const int32_t count = npc.m_iNumSteps;
    // With three steps this is the vertex at index 1; with a single step the stretch begins at the
    // NPC itself.
    const Vertex3 base = count >= 2 ? npc.m_pvxPath3D[count - 2] : npc.m_vxLoc;
    const Vertex3 direction = (target - base).Normalize();
    const float size = npc.m_rWidth + npc.m_rHeight;
    // Written as a negation so that a size that is not a number is refused along with zero and
    // negative ones; the size divides the distance below.
    if (!(size > 0.0f)) {
        return;
    }
    // The target itself is not among the points tried: distance 10 and size 2 give n = 5 and steps
    // at 2, 4, 6 and 8. With distance 3, n is 1 and is raised to 2, so that one step at 2 is still
    // tried. Below one size n is 0 and the loop does not run.
    int n = static_cast<int>(base.Distance(target) / size);
    if (n == 1) {
        n = 2;
    }
    TACTICS_TRACE("GetCoverVertex", "rrSize=%f rrBest=%f iIncCnt=%d \n", static_cast<double>(size),
                  static_cast<double>(base.Distance(target)), n);
    for (int i = 1; i < n; ++i) {
        Vertex3 step = base + direction * (static_cast<float>(i) * size);
        if (!IsFreePoint(map, npc, step)) {
            continue;
        }
        PlacedNavNode::FitToFloor(ai, npc.m_lRoom, step);
        // Sight is tested after the fit to the floor, so the point tested is the very one that is
        // stored.
        const bool stepSeen = astar.CanBeSeen(&npc, step);
        TACTICS_TRACE("GetCoverVertex", "bInCover=%d  step %f,%f,%f CanBeSeen=%d \n", wish ? 1 : 0,
                      TACTICS_XYZ(step), stepSeen ? 1 : 0);
        if (wish ? !stepSeen : stepSeen) {
            target = step;
            std::lock_guard lock(map);
            // The path is checked again under the lock just taken, as the check at the top was
            // made before it. Only the end is replaced; the number of steps stays.
            if (npc.m_pvxPath3D != nullptr && npc.m_iNumSteps > 0) {
                npc.m_pvxPath3D[npc.m_iNumSteps - 1] = step;
            }
            return;
        }
    }
}

// Moves r to a place to run to. When r holds a point, one of its neighbours farther from p is
// chosen; when it holds none, the choice starts at the NPC and is measured from q. With no p, or
// no node to start from, r stays as it was.
void TacticsAI::GetRunawayVertex(NPCPlayer& npc, const Vertex3& p, const Vertex3& q, Vertex3& r) {
    if (IsNoPoint(p)) {
        return;
    }
    ZelAI& ai = AI();
    // Covers RunawayFromHere as well, which walks links without a guard of its own.
    NavWalkGuard walk(ai);
    const NPCMap& map = ai.GetNPCMap();
    const auto usable = [&](const Vertex3& point) {
        return !map.IsOccupied(point, npc.m_lRoom, npc.m_iID) &&
               !map.IsDestinationTaken(point, npc);
    };
    if (IsNoPoint(r)) {
        RunawayFromHere(npc, q, r, usable);
        return;
    }
    // Declared before the lookup so that a node it may have to provide outlives the walk over its
    // links; it is used only when no existing node is near r.
    PlacedNavNode holder(ai, npc.m_lRoom);
    NavNode* node = ai.GetNodeNear(r, npc.m_lRoom, npc.m_rWidth, npc.m_rHeight);
    if (node == nullptr) {
        Vertex3 at = r;
        node = holder.Find(at, npc.m_rWidth, npc.m_rHeight, PlacedNavNode::Floor::kSnap,
                           PlacedNavNode::Fallback::kNone);
    }
    if (node == nullptr) {
        return;
    }
    // The neighbour of r farthest from p: first one out of sight, else any.
    Astar& astar = ai.GetAstar(ZelAI::kAISlot);
    Vertex3 best = r;
    // The first round accepts only unseen neighbours, the second any usable one. With r 10 from p,
    // a seen neighbour at 12 and an unseen one at 11, the unseen one wins in the first round.
    for (const bool seenTest : {true, false}) {
        best = FarthestNeighbour(node, p, r, [&](const Vertex3& point) {
            return usable(point) && !(seenTest && astar.CanBeSeen(&npc, point));
        });
        // FarthestNeighbour hands r back when nothing passed, so an unchanged point means that the
        // next round is needed; after the second, r simply stays.
        if (best != r) {
            break;
        }
    }
    r = best;
    TACTICS_TRACE("GetRunawayVertex", "NPC %d Team %d cover found at %f,%f,%f \n", npc.m_iID,
                  npc.m_ucTeamID, TACTICS_XYZ(r));
}

// The case of GetRunawayVertex without a point to start from: it takes the usable neighbour of the
// NPC's place that lies farthest from q, with no test of sight.
template <class Usable>
void TacticsAI::RunawayFromHere(NPCPlayer& npc, const Vertex3& q, Vertex3& r, Usable&& usable) {
    Vertex3 here = npc.m_vxLoc;
    PlacedNavNode holder(AI(), npc.m_lRoom);
    NavNode* node = holder.Find(here, npc.m_rWidth, npc.m_rHeight, PlacedNavNode::Floor::kSnap,
                                PlacedNavNode::Fallback::kNone);
    if (node == nullptr) {
        return;
    }
    // If no neighbour lies farther from q than the NPC does, r becomes the NPC's own position, so
    // after this line it holds a real point, unlike after the early return above.
    r = FarthestNeighbour(node, q, npc.m_vxLoc, usable);
    TACTICS_TRACE("GetRunawayVertex", "NPC %d Team %d no cover found at %f,%f,%f \n", npc.m_iID,
                  npc.m_ucTeamID, TACTICS_XYZ(r));
}
