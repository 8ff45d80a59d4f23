// Escort: the release of waiting escortees near an escort, the sharing out of escortees among
// the free escorts, and the site picker beside an escortee.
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
#include "ai/tactics/TacticsTrace.h"
#include "core/CharacterState.h"
#include "core/NavNode.h"

namespace {

// Half the side of the release box beyond the escort's observation.
constexpr int kReleaseMargin = 50;
constexpr int kShareOutPasses = 10;
// Steps of the site picker, in escort widths.
constexpr float kSiteStepWidths = 4.0f;
// A captive stays beside a stopped guard closer than a quarter of the guard's observation, and
// looks again this soon.
constexpr int kCaptiveCloseness = 4;
constexpr uint32_t kCaptiveRecheckMs = 5;
// The escort stays within these path lengths of a stopped escortee.
constexpr float kEscortRangeInside = 15.0f;
constexpr float kEscortRangeOutside = 25.0f;
constexpr uint32_t kEscorteeGoOnMs = 1000;
constexpr uint32_t kEscortRecheckMs = 200;
// An escort of the player's character plans this many steps at a time.
constexpr int32_t kPlayerEscortSteps = 3;
constexpr const char* kEscortRoutine = "CreateEscortMove";

// Escortees waiting in the escort's room: live, AI-controlled, of its team, on WAITESCORT.
bool IsWaitingEscortee(const NPCPlayer& npc, const NPCPlayer& mate) {
    return &mate != &npc && mate.IsLive() && mate.m_ucControl == 1 &&
           mate.m_ucTeamID == npc.m_ucTeamID && mate.m_lRoom == npc.m_lRoom &&
           mate.m_iTask == NPC_TASK_WAITESCORT;
}

}  // namespace

void TacticsAI::UnWaitEscortees(NPCPlayer& npc, NPCTask& task) {
    ZelAI& ai = *m_pAI;
    NPCMap& map = ai.GetNPCMap();
    ControlAI& control = ai.GetControlAI();
    const Vertex3 at = npc.m_vxLoc;
    TACTICS_TRACE("UnWaitEscortees", "NPC %d at %f,%f,%f in room %ld \n", npc.m_iID, at.x, at.y,
                  at.z, static_cast<long>(npc.m_lRoom));
    const int reach = npc.m_ucObservation + kReleaseMargin;
    const int height = Trunc(npc.m_rHeight);
    const Vertex3 low(static_cast<float>(Trunc(at.x - static_cast<float>(reach))),
                      static_cast<float>(Trunc(at.y - static_cast<float>(reach))),
                      static_cast<float>(Trunc(at.z - static_cast<float>(height))));
    const Vertex3 high(static_cast<float>(Trunc(at.x + static_cast<float>(reach))),
                       static_cast<float>(Trunc(at.y + static_cast<float>(reach))),
                       static_cast<float>(Trunc(at.z + static_cast<float>(height))));
    TACTICS_TRACE("UnWaitEscortees", "NPC %d checking to unwait in area %f,%f,%f to %f,%f,%f \n",
                  npc.m_iID, low.x, low.y, low.z, high.x, high.y, high.z);
    const auto inBox = [&](const Vertex3& p) {
        return p.x >= low.x && p.x <= high.x && p.y >= low.y && p.y <= high.y && p.z >= low.z &&
               p.z <= high.z;
    };

    int count = 0;
    const auto releaseWalk = [&](bool onlyOwn) {
        std::vector<NPCPlayer*> released;
        {
            std::lock_guard lock(map);
            for (const auto& [id, record] : map) {
                NPCPlayer& mate = *record;
                if (!IsWaitingEscortee(npc, mate)) {
                    continue;
                }
                mate.m_dwState |= NPC_SEEN_STATE;
                if (!inBox(mate.m_vxLoc) || (onlyOwn && mate.m_iID != task.GetArg(0))) {
                    continue;
                }
                TACTICS_TRACE("UnWaitEscortees", "Escortee %d no longer waiting \n", mate.m_iID);
                const bool held = mate.HasState(NPC_WAITING_STATE | NPC_CAPTURED_STATE);
                mate.m_dwState &= ~(NPC_WAITING_STATE | NPC_CAPTURED_STATE);
                if (held) {
                    released.push_back(&mate);
                }
            }
        }
        for (NPCPlayer* mate : released) {
            control.PingNPC(*mate);
            ++count;
        }
    };
    releaseWalk(true);

    const NPCPlayer* freeEscort = map.FindIf([&](const NPCPlayer& other) {
        if (&other == &npc || !other.IsLive() || other.m_ucControl != 1 ||
            other.m_ucTeamID != npc.m_ucTeamID || other.m_iTask != NPC_TASK_ESCORT) {
            return false;
        }
        const NPCTask* escort = other.m_taskList.Find(other.m_iGoal, NPC_TASK_ESCORT);
        return escort != nullptr && escort->GetArg(0) == 0;
    });
    if (freeEscort == nullptr) {
        releaseWalk(false);
        return;
    }

    const auto moving = [&](const NPCPlayer& mate) {
        return IsWaitingEscortee(npc, mate) && !mate.HasState(NPC_WAITING_STATE);
    };
    for (int tries = kShareOutPasses; count > 0 && tries > 0; --tries, --count) {
        NPCPlayer* extra = nullptr;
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
        std::lock_guard lock(map);
        if (NPCTask* escort =
                extra->m_taskList.Find(extra->m_iGoal, static_cast<uint32_t>(extra->m_iTask))) {
            TACTICS_TRACE("UnWaitEscortees", "GetExtraEscort %d assigned to escort %d \n",
                          extra->m_iID, unescorted->m_iID);
            escort->SetArg(0, unescorted->m_iID);
        }
    }
}

void TacticsAI::GetEscortNode(NPCPlayer& npc, NPCPlayer& escortee, Vertex3& out) {
    ZelAI& ai = *m_pAI;
    NPCMap& map = ai.GetNPCMap();
    const bool stopped = escortee.m_spSpeed == NPC_SPEED_STOPPED;
    const Vertex3 reference = stopped ? escortee.m_vxLoc : npc.m_vxLoc;
    const bool hasDest = escortee.m_vxDest.x != kNoCoord;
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

    const auto isFree = [&](const Vertex3& p) {
        return !map.IsDestinationTaken(p, npc) && !map.IsOccupied(p, npc.m_lRoom, 0);
    };
    Vertex3 best = kNoPosition;
    float bestDistance = kNoCoord;
    {
        ZelAI::NavGuard nav(ai);
        for (NavLink* link = node->GetFirstLink(); link != nullptr; link = link->NextAt(node)) {
            const NavNode* other = link->OtherEnd(node);
            if (other == nullptr) {
                continue;
            }
            const Vertex3 candidate = other->GetPosition();
            if (candidate == npc.m_vxLoc || candidate == reference) {
                continue;
            }
            TACTICS_TRACE("GetEscortNode", "testing site %f,%f,%f  with %f,%f,%f \n", candidate.x,
                          candidate.y, candidate.z, reference.x, reference.y, reference.z);
            if (!isFree(candidate)) {
                continue;
            }
            const float distance = reference.Distance(candidate);
            TACTICS_TRACE("GetEscortNode", "candidate site %f,%f,%f  dist=%f \n", candidate.x,
                          candidate.y, candidate.z, distance);
            if (distance > 0.0f && distance < bestDistance) {
                bestDistance = distance;
                best = candidate;
            }
        }
    }
    TACTICS_TRACE("GetEscortNode", "best site %f,%f,%f from %f,%f,%f \n", best.x, best.y, best.z,
                  site.x, site.y, site.z);
    // Without a free neighbour the NPC keeps its own out point.
    if (best.x == kNoCoord) {
        return;
    }
    const Vertex3 direction = (best - site).Normalize();
    const float step = kSiteStepWidths * npc.m_rWidth;
    int steps = step > 0.0f ? static_cast<int>(site.Distance(best) / step) : 1;
    steps = steps < 1 ? 1 : steps;
    for (int k = steps; k >= 1; --k) {
        const Vertex3 point = site + direction * (static_cast<float>(k) * step);
        if (!map.IsNextNodeTaken(point, npc) && isFree(point)) {
            best = point;
            break;
        }
    }
    out = best;
}

void TacticsAI::GetFlockingNode(NPCPlayer& npc, Vertex3 point, Vertex3& out) {
    ZelAI& ai = *m_pAI;
    NPCMap& map = ai.GetNPCMap();
    // Without a free neighbour the answer is the point itself, never a point left unset.
    Vertex3 neighbour = point;
    GetAdjacentNode(npc, point, neighbour, false);
    out = neighbour;
    TACTICS_TRACE("GetFlockingNode", "for NPC %d from=%f,%f,%f adj=%f,%f,%f \n", npc.m_iID, point.x,
                  point.y, point.z, neighbour.x, neighbour.y, neighbour.z);
    if (neighbour == point) {
        return;
    }
    const Vertex3 link = neighbour - point;
    const Vertex3 direction = link.Normalize();
    const float size = npc.m_rWidth + npc.m_rHeight;
    const float length = link.Length();
    int count = size > 0.0f ? static_cast<int>(length / size) : 0;
    TACTICS_TRACE("GetFlockingNode", "for vcLink=%f,%f,%f rrSize=%f rrBest=%f iIncCnt=%d \n",
                  link.x, link.y, link.z, size, length, count);
    if (count == 1) {
        count = 2;
    }
    for (int j = 1; j < count; ++j) {
        Vertex3 step = point + direction * (static_cast<float>(j) * size);
        TACTICS_TRACE("GetFlockingNode", "vxStep=%f,%f,%f j=%d \n", step.x, step.y, step.z, j);
        if (map.IsOccupied(step, npc.m_lRoom, 0) || map.IsDestinationTaken(step, npc)) {
            continue;
        }
        if (!PlacedNavNode::FitToFloor(ai, npc.m_lRoom, step)) {
            TACTICS_TRACE("GetFlockingNode", "vxStep=%f,%f,%f could not place \n", step.x, step.y,
                          step.z);
            continue;
        }
        out = step;
        TACTICS_TRACE("GetFlockingNode", "for NPC %d at %f,%f,%f at distance %f \n", npc.m_iID,
                      out.x, out.y, out.z, point.Distance(out));
        return;
    }
}

void TacticsAI::CreateFlockingMove(NPCPlayer& npc, NPCGoal& /*goal*/, NPCTask& task) {
    ZelAI& ai = *m_pAI;
    NPCMap& map = ai.GetNPCMap();
    ControlAI& control = ai.GetControlAI();
    NPCPlayer* guard = map.Find(task.GetArg(0), true);
    if (guard == nullptr) {
        return;
    }
    if (const CharacterSnapshot snapshot(ai, guard->m_iID); snapshot) {
        std::lock_guard lock(map);
        AI().GetNPCMap().SetRoom(*guard, snapshot.Room());
        guard->m_vxLoc = snapshot.Position();
    }
    TACTICS_TRACE("CreateFlockingMove", "NPC %d Team %d  Guard %d Team %d \n", npc.m_iID,
                  npc.m_ucTeamID, guard->m_iID, guard->m_ucTeamID);
    TACTICS_TRACE("CreateFlockingMove", "guard in room %ld at %f,%f,%f \n",
                  static_cast<long>(guard->m_lRoom), guard->m_vxLoc.x, guard->m_vxLoc.y,
                  guard->m_vxLoc.z);
    TACTICS_TRACE("CreateFlockingMove", "captive in room %ld at %f,%f,%f CapturedState=%d \n",
                  static_cast<long>(npc.m_lRoom), npc.m_vxLoc.x, npc.m_vxLoc.y, npc.m_vxLoc.z,
                  npc.HasState(NPC_CAPTURED_STATE) ? 1 : 0);

    const bool sameRoom = guard->m_lRoom == npc.m_lRoom;
    const int distance = Trunc(npc.m_vxLoc.Distance(guard->m_vxLoc));
    if (sameRoom && guard->m_spSpeed == NPC_SPEED_STOPPED &&
        distance < guard->m_ucObservation / kCaptiveCloseness) {
        TACTICS_TRACE("CreateFlockingMove", "at distance %d observation %d \n", distance,
                      guard->m_ucObservation);
        control.SetNPCPingCallBack(npc.m_iID, kCaptiveRecheckMs);
        return;
    }
    Vertex3 target = guard->m_vxLoc;
    if (sameRoom) {
        GetFlockingNode(npc, guard->m_vxLoc, target);
        TACTICS_TRACE("CreateFlockingMove", "NPC in room %ld going to %f,%f,%f \n",
                      static_cast<long>(npc.m_lRoom), target.x, target.y, target.z);
    } else {
        SetNextRoomVertex(npc, guard->m_lRoom, target);
        TACTICS_TRACE("CreateFlockingMove", "NPC in room %ld going to room %ld via %f,%f,%f \n",
                      static_cast<long>(npc.m_lRoom), static_cast<long>(guard->m_lRoom), target.x,
                      target.y, target.z);
    }
    {
        std::lock_guard lock(map);
        npc.m_spSpeed = NPC_SPEED_MOVE;
    }
    MoveToDest(npc, target, guard->m_iStance);
    if (npc.m_pvxPath3D) {
        return;
    }
    GetAdjacentNode(npc, npc.m_vxLoc, target, false);
    MoveToDest(npc, target, guard->m_iStance);
    if (!npc.m_pvxPath3D) {
        control.PingNPC(npc);
    }
}

int32_t TacticsAI::GetNearestEscort(NPCPlayer& npc, const NPCTask& targets) {
    ZelAI& ai = *m_pAI;
    NPCMap& map = ai.GetNPCMap();
    ControlAI& control = ai.GetControlAI();
    const NPCTask* own = npc.m_taskList.Find(npc.m_iGoal, static_cast<uint32_t>(npc.m_iTask));
    if (own == nullptr) {
        return 0;
    }
    if (npc.m_ucControl == 0 && control.CountTeam(npc) > 1) {
        return kNoNPC;
    }
    std::vector<NPCPlayer*> team;
    {
        std::lock_guard lock(map);
        for (const auto& [id, record] : map) {
            if (record.get() != &npc && record->IsLive() && record->m_ucTeamID == npc.m_ucTeamID) {
                team.push_back(record.get());
            }
        }
    }
    int32_t found = kNoNPC;
    for (const bool firstPass : {true, false}) {
        for (NPCPlayer* mate : team) {
            TACTICS_TRACE("GetNearestEscort", "NPC %d checking Player %d iEscorted=%d \n",
                          npc.m_iID, mate->m_iID, firstPass ? 1 : 0);
            if (ai.IsStopping()) {
                return kNoNPC;
            }
            bool listed = false;
            for (int i = 0; i < targets.m_iUsed && !listed; ++i) {
                TACTICS_TRACE("GetNearestEscort", "NPC %d checking escort targetid=%d \n",
                              npc.m_iID, targets.GetArg(i));
                listed = targets.GetArg(i) == mate->m_iTargetID;
            }
            if (!listed) {
                continue;
            }
            TACTICS_TRACE("GetNearestEscort", "Player=%d targetid=%d is escort target \n",
                          mate->m_iID, mate->m_iTargetID);
            if (mate->m_ucControl == 1 && mate->m_iTask != NPC_TASK_WAITESCORT &&
                mate->m_iTask != NPC_TASK_AVOID && mate->m_iTask != NPC_TASK_RUNAWAY) {
                continue;
            }
            if (mate->HasState(NPC_ESCORTED_STATE) &&
                (firstPass || (own->GetArg(0) != 0 && own->GetArg(0) != mate->m_iID))) {
                continue;
            }
            int32_t cost = 0;
            if (mate->m_lRoom != npc.m_lRoom) {
                cost =
                    GetTrueR2RPathCost(npc, npc.m_vxLoc, npc.m_lRoom, mate->m_vxLoc, mate->m_lRoom);
                TACTICS_TRACE("GetNearestEscort", "Player=%d in different room at cost %d \n",
                              mate->m_iID, cost);
            } else {
                cost = control.GetTruePathLength(*mate, mate->m_vxLoc, npc.m_vxLoc, npc.m_lRoom,
                                                 false);
                TACTICS_TRACE("GetNearestEscort", "Player=%d in same room at cost %d \n",
                              mate->m_iID, cost);
            }
            if (cost != 0) {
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

void TacticsAI::CreateEscortMove(NPCPlayer& npc, NPCGoal& goal, NPCTask& task) {
    ControlAI& control = m_pAI->GetControlAI();
    if (goal.m_ucType != NPC_GOAL_ESCORT) {
        TACTICS_TRACE("CreateEscortMove", "NPC %d has no escort goal \n", npc.m_iID);
        return;
    }
    TACTICS_TRACE("CreateEscortMove", "for NPC=%d Squad=%d Team=%d escorting %d \n", npc.m_iID,
                  npc.m_ucSquadID, npc.m_ucTeamID, task.GetArg(0));
    if (IsHalted(npc, kEscortRoutine)) {
        return;
    }
    control.DoNPCShoot(npc, nullptr);
    if (npc.m_lRoom != npc.m_lLastRoom && GetEnterRoomNode(npc)) {
        return;
    }
    Vertex3 destination(0.0f, 0.0f, 0.0f);
    NPCPlayer* escortee = nullptr;
    const NPCTask* targets = npc.m_taskList.Find(npc.m_iGoal, NPC_TASK_TARGETS);
    if (targets != nullptr && targets->m_iUsed != 0 &&
        !TakeTaskEscortee(npc, task, *targets, escortee, destination)) {
        return;
    }
    if (escortee == nullptr || escortee->m_ucControl == 0) {
        UnWaitEscortees(npc, task);
    }
    if (escortee == nullptr) {
        escortee = KeptEscortee(npc, goal, task, destination);
        if (escortee == nullptr) {
            return;
        }
    }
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

bool TacticsAI::TowardsEscorteeRoom(NPCPlayer& npc, const NPCPlayer& other, Vertex3& destination) {
    destination = other.m_vxLoc;
    SetNextRoomVertex(npc, other.m_lRoom, destination);
    return !IsHalted(npc, kEscortRoutine);
}

bool TacticsAI::TakeTaskEscortee(NPCPlayer& npc, NPCTask& task, const NPCTask& targets,
                                 NPCPlayer*& escortee, Vertex3& destination) {
    NPCMap& map = m_pAI->GetNPCMap();
    int32_t id = task.GetArg(0);
    if (id == 0) {
        id = GetNearestEscort(npc, targets);
    }
    if (id != kNoNPC) {
        escortee = map.Find(id, true);
    }
    if (escortee != nullptr) {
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
    } else if (id == task.GetArg(0)) {
        TACTICS_TRACE("CreateEscortMove", "for NPC=%d LOST escorting TARGETID=%d \n", npc.m_iID,
                      id);
        std::lock_guard lock(map);
        task.SetArg(0, 0);
    }
    TACTICS_TRACE("CreateEscortMove", "for NPC=%d Squad=%d Team=%d escorting %d \n", npc.m_iID,
                  npc.m_ucSquadID, npc.m_ucTeamID, task.GetArg(0));
    return true;
}

void TacticsAI::RefreshEscortee(NPCPlayer& escortee, NPCTask& task, int32_t id) {
    NPCMap& map = m_pAI->GetNPCMap();
    const CharacterSnapshot snapshot(*m_pAI, escortee.m_iID);
    std::lock_guard lock(map);
    if (snapshot) {
        map.SetRoom(escortee, snapshot.Room());
        escortee.m_vxLoc = snapshot.Position();
        if (escortee.m_ucControl == 0) {
            if (const CharacterState* state = snapshot.State()) {
                escortee.m_iStance = state->GetStance();
                escortee.m_spSpeed = state->GetSpeed();
            }
        }
    }
    escortee.m_dwState |= NPC_ESCORTED_STATE;
    task.SetArg(0, id);
}

bool TacticsAI::KeepNearEscortee(NPCPlayer& npc, NPCPlayer& escortee, NPCTask& task,
                                 Vertex3& destination) {
    ControlAI& control = m_pAI->GetControlAI();
    TACTICS_TRACE("CreateEscortMove", "to target %d speed %d \n", escortee.m_iID,
                  escortee.m_spSpeed);
    if (escortee.m_spSpeed == NPC_SPEED_STOPPED) {
        const float distance = static_cast<float>(
            control.GetTruePathLength(npc, npc.m_vxLoc, escortee.m_vxLoc, npc.m_lRoom, false));
        const float range = escortee.m_lRoom == control.m_lOutsideRoom.load() ? kEscortRangeOutside
                                                                              : kEscortRangeInside;
        TACTICS_TRACE("CreateEscortMove",
                      "distance %f from stopped target, "
                      "escort range is %f \n",
                      distance, range);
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

NPCPlayer* TacticsAI::KeptEscortee(NPCPlayer& npc, NPCGoal& goal, NPCTask& task,
                                   Vertex3& destination) {
    NPCMap& map = m_pAI->GetNPCMap();
    NPCPlayer* kept = map.Find(task.GetArg(0), true);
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

StealthPath::Result TacticsAI::PlanEscortPath(NPCPlayer& npc, const NPCPlayer& escortee,
                                              Vertex3& destination, PlacedNavNode& goalPlaced,
                                              PlacedNavNode& startPlaced) {
    ZelAI& ai = *m_pAI;
    ControlAI& control = ai.GetControlAI();
    NavNode* goalNode = goalPlaced.Find(destination, npc.m_rWidth, npc.m_rHeight);
    Vertex3 from = npc.m_vxLoc;
    NavNode* startNode = startPlaced.Find(from, npc.m_rWidth, npc.m_rHeight);
    Astar& astar = ai.GetAstar(ZelAI::kAISlot);
    StealthPath::Result found;
    if (goalNode == nullptr || startNode == nullptr) {
        return found;
    }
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
    Vertex3 leg;
    bool hasLeg = false;
    {
        std::lock_guard lock(m_pAI->GetNPCMap());
        npc.SetPath(std::move(path), steps);
        npc.m_vxSavedDest = npc.m_vxDest;
        npc.m_vxDest = destination;
        npc.m_lNextRoom = npc.m_lRoom;
        if (const Vertex3* next = npc.GetNextPathVertex()) {
            leg = *next;
            hasLeg = true;
            npc.m_vxNextNode = leg;
            npc.m_vxOldLoc = npc.m_vxLoc;
            npc.m_vxHeading = leg - npc.m_vxLoc;
            npc.m_spSpeed = escortee.m_ucControl == 1 && escortee.m_spSpeed != NPC_SPEED_STOPPED
                                ? escortee.m_spSpeed
                                : NPC_SPEED_MOVE;
        }
    }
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
    if (const int32_t room = ai.GetAdjacentPortalRoom(npc, destination); room != 0) {
        destination = kNoPosition;
        SetNextRoomVertex(npc, room, destination);
        MoveToDest(npc, destination, npc.m_iStance);
        if (npc.m_pvxPath3D) {
            return;
        }
    }
    if (const CharacterSnapshot snapshot(ai, npc.m_iID);
        snapshot && snapshot.Position() != npc.m_vxLoc) {
        TACTICS_TRACE("CreateEscortMove",
                      "stuck NPC %d is at %f,%f,%f game says its at "
                      "%f,%f,%f \n",
                      npc.m_iID, npc.m_vxLoc.x, npc.m_vxLoc.y, npc.m_vxLoc.z, snapshot.Position().x,
                      snapshot.Position().y, snapshot.Position().z);
    }
    destination = npc.m_vxLoc;
    GetAdjacentNode(npc, destination, destination, false);
    MoveToDest(npc, destination, kStand);
    TACTICS_TRACE("CreateEscortMove", "stuck NPC %d at %f,%f,%f moving to %f,%f,%f \n\n", npc.m_iID,
                  npc.m_vxLoc.x, npc.m_vxLoc.y, npc.m_vxLoc.z, destination.x, destination.y,
                  destination.z);
}
