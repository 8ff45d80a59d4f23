// Escortees: the release of waiting escortees near an escort, the sharing out of escortees among
// the free escorts, the escortee an escort takes and the site picker beside an escortee.
#include <mutex>
#include <optional>
#include <vector>

#include "ai/frame/ControlAI.h"
#include "ai/frame/NPCKinds.h"
#include "ai/frame/NPCMap.h"
#include "ai/frame/NPCPlayer.h"
#include "ai/frame/TaskArgs.h"
#include "ai/frame/TaskList.h"
#include "ai/frame/ZelAI.h"
#include "ai/tactics/SquadMates.h"
#include "ai/tactics/TacticsAI.h"
#include "ai/tactics/TacticsTaskArgs.h"
#include "ai/tactics/TacticsTrace.h"
#include "core/NavNode.h"

namespace {

namespace escort = task_args::escort;

// Half the side of the release box beyond the escort's observation.
constexpr int kReleaseMargin = 50;
// Upper limit on passes in ShareOutEscortees, whatever the number of released escortees.
constexpr int kShareOutPasses = 10;
// Steps of the site picker, in escort widths.
constexpr float kSiteStepWidths = 4.0f;

// Escortees waiting in the escort's room: live, AI-controlled, of its team, on WAITESCORT.
bool IsWaitingEscortee(const NPCPlayer& npc, const NPCPlayer& mate) {
    // The task alone is tested, not NPC_WAITING_STATE. An escortee just released still passes
    // while its task is unchanged, which is how ShareOutEscortees finds those now free to move.
    return &mate != &npc && mate.IsLive() && mate.m_ucControl == 1 &&
           mate.m_ucTeamID == npc.m_ucTeamID && mate.m_lRoom == npc.m_lRoom &&
           mate.m_iTask == NPC_TASK_WAITESCORT;
}

// A place no other NPC stands at or is bound for.
bool IsFreeSite(const NPCMap& map, const NPCPlayer& npc, const Vertex3& p) {
    return !map.IsDestinationTaken(p, npc) && !map.IsOccupied(p, npc.m_lRoom, 0);
}

// Another AI escort of the NPC's team on the escort task with no escortee yet.
bool HasFreeEscort(NPCMap& map, const NPCPlayer& npc) {
    return map.FindIf([&](const NPCPlayer& other) {
        if (&other == &npc || !other.IsLive() || other.m_ucControl != 1 ||
            other.m_ucTeamID != npc.m_ucTeamID || other.m_iTask != NPC_TASK_ESCORT) {
            return false;
        }
        // The task is looked up under the other NPC's current goal. One without an escort task
        // there does not count as free, nor does one whose task already names an escortee.
        const NPCTask* task = other.m_taskList.Find(other.m_iGoal, NPC_TASK_ESCORT);
        return task != nullptr && escort::Escortee::Get(*task) == 0;
    }) != nullptr;
}

}  // namespace

// The box about an escort in which waiting escortees are released.
struct ReleaseBox {
    Vertex3 low;
    Vertex3 high;

    // The faces belong to the box, so a point exactly on a corner is inside.
    bool Contains(const Vertex3& p) const {
        return p.x >= low.x && p.x <= high.x && p.y >= low.y && p.y <= high.y && p.z >= low.z &&
               p.z <= high.z;
    }
};

// Works in two stages: the escortee named in the task is released first, then the rest are either
// released too or left waiting for another escort. If some other escort is still free they stay
// put and ShareOutEscortees pairs them up; if none is, everyone waiting in the box is let go.
void TacticsAI::UnWaitEscortees(NPCPlayer& npc, NPCTask& task) {
    const Vertex3 at = npc.m_vxLoc;
    TACTICS_TRACE("UnWaitEscortees", "NPC %d at %f,%f,%f in room %ld \n", npc.m_iID, at.x, at.y,
                  at.z, static_cast<long>(npc.m_lRoom));
    // Reach applies to x and y, while z uses the NPC's height. With an observation of 100 at x =
    // 100 the reach is 150, so the box runs from -50 to 250 along x.
    const int reach = npc.m_ucObservation + kReleaseMargin;
    const int height = Trunc(npc.m_rHeight);
    const ReleaseBox box{Vertex3(static_cast<float>(Trunc(at.x - static_cast<float>(reach))),
                                 static_cast<float>(Trunc(at.y - static_cast<float>(reach))),
                                 static_cast<float>(Trunc(at.z - static_cast<float>(height)))),
                         Vertex3(static_cast<float>(Trunc(at.x + static_cast<float>(reach))),
                                 static_cast<float>(Trunc(at.y + static_cast<float>(reach))),
                                 static_cast<float>(Trunc(at.z + static_cast<float>(height))))};
    TACTICS_TRACE("UnWaitEscortees", "NPC %d checking to unwait in area %f,%f,%f to %f,%f,%f \n",
                  npc.m_iID, box.low.x, box.low.y, box.low.z, box.high.x, box.high.y, box.high.z);
    // The id is passed even when it is 0, and then matches just a mate with that id. Releasing
    // everyone takes std::nullopt, as in the call below.
    int count = ReleaseEscortees(npc, box, escort::Escortee::Get(task));
    if (!HasFreeEscort(m_pAI->GetNPCMap(), npc)) {
        ReleaseEscortees(npc, box, std::nullopt);
        return;
    }
    ShareOutEscortees(npc, count);
}

// The filter passed to CollectMates does the releasing itself as it visits each mate. Its result
// only decides who is pinged and counted, so a mate that was not held has no effect on the
// returned number.
int TacticsAI::ReleaseEscortees(NPCPlayer& npc, const ReleaseBox& box,
                                std::optional<int32_t> only) {
    NPCMap& map = m_pAI->GetNPCMap();
    MateFilter teamInRoom = MateFilter::WholeTeam();
    teamInRoom.sameRoom = true;
    const std::vector<NPCPlayer*> released =
        CollectMates(map, npc, teamInRoom, [&](NPCPlayer& mate) {
            if (!IsWaitingEscortee(npc, mate)) {
                return false;
            }
            // Marked as seen before the box and id tests, so waiting escortees that are not
            // released now get the flag as well.
            mate.m_dwState |= NPC_SEEN_STATE;
            if (!box.Contains(mate.m_vxLoc) || (only && mate.m_iID != *only)) {
                return false;
            }
            TACTICS_TRACE("UnWaitEscortees", "Escortee %d no longer waiting \n", mate.m_iID);
            // Must be read before the flags are cleared, or no mate would count as released.
            const bool held = mate.HasState(NPC_WAITING_STATE | NPC_CAPTURED_STATE);
            mate.m_dwState &= ~(NPC_WAITING_STATE | NPC_CAPTURED_STATE);
            return held;
        });
    // Pings go out after the collection is finished, not from within the walk over the mates.
    for (NPCPlayer* mate : released) {
        m_pAI->GetControlAI().PingNPC(*mate);
    }
    return static_cast<int>(released.size());
}

// Each pass looks for one escort to spare and one released escortee without any, and joins them by
// writing the escortee's id into the escort's task. A pass that lacks either one changes nothing
// but is still used up.
void TacticsAI::ShareOutEscortees(NPCPlayer& npc, int count) {
    NPCMap& map = m_pAI->GetNPCMap();
    ControlAI& control = m_pAI->GetControlAI();
    const auto moving = [&](const NPCPlayer& mate) {
        return IsWaitingEscortee(npc, mate) && !mate.HasState(NPC_WAITING_STATE);
    };
    // Both counters fall together, so the smaller one limits the loop: a count of 3 gives 3
    // passes, a count of 14 gives 10.
    for (int tries = kShareOutPasses; count > 0 && tries > 0; --tries, --count) {
        NPCPlayer* extra = nullptr;
        // FindIf serves as a walk with an early stop here. Its result is ignored; the escort found
        // is carried out through extra.
        map.FindIf([&](const NPCPlayer& mate) {
            if (moving(mate)) {
                extra = control.GetExtraEscort(mate);
            }
            return extra != nullptr;
        });
        if (extra == nullptr) {
            continue;
        }
        TACTICS_TRACE("UnWaitEscortees", "GetExtraEscort %d found \n", extra->m_iID);
        const NPCPlayer* unescorted = map.FindIf([&](const NPCPlayer& mate) {
            return moving(mate) && control.GetExtraEscort(mate) == nullptr;
        });
        if (unescorted == nullptr) {
            continue;
        }
        // The lock covers both the task lookup and the write, so the task list is not changed in
        // between by others that take the same lock.
        std::lock_guard lock(map);
        if (NPCTask* escortTask =
                extra->m_taskList.Find(extra->m_iGoal, static_cast<uint32_t>(extra->m_iTask))) {
            TACTICS_TRACE("UnWaitEscortees", "GetExtraEscort %d assigned to escort %d \n",
                          extra->m_iID, unescorted->m_iID);
            escort::Escortee::Set(*escortTask, unescorted->m_iID);
        }
    }
}

// Picks the node nearest to the escortee, then a free neighbour of it, then a point on the line
// between the two. When no node or no free neighbour is found, out is left untouched, so the
// caller must give it a usable value beforehand.
void TacticsAI::GetEscortNode(NPCPlayer& npc, NPCPlayer& escortee, Vertex3& out) {
    ZelAI& ai = *m_pAI;
    const bool stopped = escortee.m_spSpeed == NPC_SPEED_STOPPED;
    // The neighbour is chosen by its distance to this point: close to a stopped escortee, but
    // close to the escort itself while the escortee is moving.
    const Vertex3 reference = stopped ? escortee.m_vxLoc : npc.m_vxLoc;
    const bool hasDest = escortee.m_vxDest.x != kNoCoord;
    // An AI escortee with a destination is met where it is going. A player is taken at the present
    // location even if a destination is recorded.
    NavNode* node = ai.GetNearestNode(
        escortee.m_ucControl == 1 && hasDest ? escortee.m_vxDest : escortee.m_vxLoc,
        escortee.m_lRoom);
    if (node == nullptr) {
        return;
    }
    if (stopped && !hasDest) {
        ai.GetControlAI().PingNPC(escortee);
    }
    const Vertex3 site = node->GetPosition();
    TACTICS_TRACE("GetEscortNode", "Escortee %d site is %d,%d,%d  dest is %d,%d,%d \n",
                  escortee.m_iID, Trunc(site.x), Trunc(site.y), Trunc(site.z),
                  Trunc(escortee.m_vxDest.x), Trunc(escortee.m_vxDest.y),
                  Trunc(escortee.m_vxDest.z));
    // Without a free neighbour the NPC keeps its own out point.
    const Vertex3 best = NearestFreeSite(npc, node, reference);
    TACTICS_TRACE("GetEscortNode", "best site %f,%f,%f from %f,%f,%f \n", best.x, best.y, best.z,
                  site.x, site.y, site.z);
    if (best.x != kNoCoord) {
        out = FreeStepTowards(npc, site, best);
    }
}

Vertex3 TacticsAI::NearestFreeSite(NPCPlayer& npc, NavNode* node, const Vertex3& reference) {
    ZelAI& ai = *m_pAI;
    const NPCMap& map = ai.GetNPCMap();
    Vertex3 best = kNoPosition;
    // kNoCoord doubles as the starting bound, so a neighbour is accepted only if it is nearer than
    // that value.
    float bestDistance = kNoCoord;
    // Held until the function returns, because the loop follows link and node pointers throughout.
    ZelAI::NavGuard nav(ai);
    for (NavLink* link = node->GetFirstLink(); link != nullptr; link = link->NextAt(node)) {
        const NavNode* other = link->OtherEnd(node);
        if (other == nullptr) {
            continue;
        }
        const Vertex3 candidate = other->GetPosition();
        // The escort's own place would mean no move, and the reference point is the spot to stand
        // beside, not on.
        if (candidate == npc.m_vxLoc || candidate == reference) {
            continue;
        }
        TACTICS_TRACE("GetEscortNode", "testing site %f,%f,%f  with %f,%f,%f \n", candidate.x,
                      candidate.y, candidate.z, reference.x, reference.y, reference.z);
        if (!IsFreeSite(map, npc, candidate)) {
            continue;
        }
        const float distance = reference.Distance(candidate);
        TACTICS_TRACE("GetEscortNode", "candidate site %f,%f,%f  dist=%f \n", candidate.x,
                      candidate.y, candidate.z, distance);
        // The strict comparison keeps the first of equals: with distances 12, 8 and 8 the second
        // neighbour wins.
        if (distance > 0.0f && distance < bestDistance) {
            bestDistance = distance;
            best = candidate;
        }
    }
    return best;
}

// Tries whole steps from the far end back towards the site and returns the first free point. With
// a width of 2 a step is 8; over a distance of 20 that gives 2 steps, so 16 is tried, then 8, and
// then best is returned.
Vertex3 TacticsAI::FreeStepTowards(NPCPlayer& npc, const Vertex3& site, const Vertex3& best) {
    const NPCMap& map = m_pAI->GetNPCMap();
    const Vertex3 direction = (best - site).Normalize();
    const float step = kSiteStepWidths * npc.m_rWidth;
    // A width of 0 would make this a division by zero, so it then counts as one step, which is the
    // site itself.
    int steps = step > 0.0f ? static_cast<int>(site.Distance(best) / step) : 1;
    steps = steps < 1 ? 1 : steps;
    for (int k = steps; k >= 1; --k) {
        const Vertex3 point = site + direction * (static_cast<float>(k) * step);
        // A point on the line must also not be another NPC's next node, a test that
        // NearestFreeSite does not make for best.
        if (!map.IsNextNodeTaken(point, npc) && IsFreeSite(map, npc, point)) {
            return point;
        }
    }
    return best;
}

// Returns the id of the mate to be escorted, 0 if the NPC has no current task, or kNoNPC if nobody
// suits. The first acceptable mate in team order is taken; costs are not compared with each other.
int32_t TacticsAI::GetNearestEscort(NPCPlayer& npc, const NPCTask& targets) {
    ZelAI& ai = *m_pAI;
    const NPCTask* own = npc.m_taskList.Find(npc.m_iGoal, static_cast<uint32_t>(npc.m_iTask));
    if (own == nullptr) {
        return 0;
    }
    // A player whose team counts more than one is not given an escortee here.
    if (npc.m_ucControl == 0 && ai.GetControlAI().CountTeam(npc) > 1) {
        return kNoNPC;
    }
    const std::vector<NPCPlayer*> team = CollectMates(ai.GetNPCMap(), npc, MateFilter::WholeTeam());
    int32_t found = kNoNPC;
    // The first pass accepts only mates not yet escorted. The second also admits escorted ones, so
    // they are chosen only if no unescorted mate will do.
    for (const bool firstPass : {true, false}) {
        for (NPCPlayer* mate : team) {
            TACTICS_TRACE("GetNearestEscort", "NPC %d checking Player %d iEscorted=%d \n",
                          npc.m_iID, mate->m_iID, firstPass ? 1 : 0);
            if (ai.IsStopping()) {
                return kNoNPC;
            }
            if (IsEscortCandidate(npc, *own, targets, *mate, firstPass) &&
                EscortCost(npc, *mate) != 0) {
                found = mate->m_iID;
                break;
            }
        }
        if (found != kNoNPC) {
            break;
        }
    }
    TACTICS_TRACE("GetNearestEscort", "NPC %d selected to escort NPC %d \n", npc.m_iID, found);
    return found;
}

bool TacticsAI::IsEscortCandidate(const NPCPlayer& npc, const NPCTask& own, const NPCTask& targets,
                                  const NPCPlayer& mate, bool firstPass) {
    bool listed = false;
    for (int i = 0; i < targets.m_iUsed && !listed; ++i) {
        const int32_t target = task_args::targets::Target(targets, i);
        TACTICS_TRACE("GetNearestEscort", "NPC %d checking escort targetid=%d \n", npc.m_iID,
                      target);
        // The list holds target ids, so it is matched against m_iTargetID and not the NPC id that
        // GetNearestEscort returns.
        listed = target == mate.m_iTargetID;
    }
    if (!listed) {
        return false;
    }
    TACTICS_TRACE("GetNearestEscort", "Player=%d targetid=%d is escort target \n", mate.m_iID,
                  mate.m_iTargetID);
    // An AI mate qualifies only while waiting for an escort, avoiding or running away. A player
    // qualifies on any task.
    if (mate.m_ucControl == 1 && mate.m_iTask != NPC_TASK_WAITESCORT &&
        mate.m_iTask != NPC_TASK_AVOID && mate.m_iTask != NPC_TASK_RUNAWAY) {
        return false;
    }
    const int32_t escortee = escort::Escortee::Get(own);
    // Take a mate 7 that is already escorted: the first pass refuses it, and the second accepts it
    // if the own task names 0 or 7 but not if it names 9.
    return !mate.HasState(NPC_ESCORTED_STATE) ||
           (!firstPass && (escortee == 0 || escortee == mate.m_iID));
}

// A cost of 0 makes GetNearestEscort pass over the mate. In another room the cost is reckoned from
// the escort to the mate, in the same room along the mate's path to the escort.
int32_t TacticsAI::EscortCost(NPCPlayer& npc, NPCPlayer& mate) {
    if (mate.m_lRoom != npc.m_lRoom) {
        const int32_t cost =
            GetTrueR2RPathCost(npc, npc.m_vxLoc, npc.m_lRoom, mate.m_vxLoc, mate.m_lRoom);
        TACTICS_TRACE("GetNearestEscort", "Player=%d in different room at cost %d \n", mate.m_iID,
                      cost);
        return cost;
    }
    const int32_t cost = m_pAI->GetControlAI().GetTruePathLength(mate, mate.m_vxLoc, npc.m_vxLoc,
                                                                 npc.m_lRoom, false);
    TACTICS_TRACE("GetNearestEscort", "Player=%d in same room at cost %d \n", mate.m_iID, cost);
    return cost;
}
