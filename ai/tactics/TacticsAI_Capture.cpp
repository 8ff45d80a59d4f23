// Capture, pursuit and help: the finders that choose whom a supporter helps.
#include <memory>
#include <mutex>
#include <string>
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
#include "ai/tactics/TacticsAI.h"
#include "ai/tactics/TacticsTrace.h"

namespace {

constexpr int kFullHealth = 100;
// A rally candidate whose last report lies this long before now is not rallied any more.
constexpr uint32_t kRallyMaxAgeMs = 30000;
constexpr int32_t kSupportStartLength = 99999;
// The measure a support target must exceed: this many times twice the supporter's width.
constexpr int kSupportDistanceFactor = 5;
// A path costlier than this many times the two NPCs' widths calls the helped NPC to a meeting.
constexpr int kMeetingDistanceFactor = 5;
// A visible supporter approaches prone at this health or less, kneeling up to the second.
constexpr int kProneHealth = 80;
constexpr int kKneelHealth = 98;
constexpr int32_t kHelpSpeedCode = 2;
// The approach moves of capture use the same code.
constexpr int32_t kApproachSpeedCode = 2;
// A training capture waits below this task priority, re-checking each second.
constexpr int32_t kTrainingTrigger = 9;
constexpr uint32_t kRecheckMs = 1000;
// A remembered captive must stay above this health.
constexpr int kCaptiveHealth = 32;
// A capture needs a path of fewer steps than this.
constexpr int32_t kCaptureSteps = 2;
constexpr int32_t kCaptureResponse = 120;
constexpr int kCapturePauseMs = 500;
constexpr int32_t kNoMeasure = 0x7fff;
// A defending pursuer follows the NPC it shot at no more room links away than this.
constexpr int32_t kPursuitLinks = 2;
constexpr int kPursueRecheckMs = 1000;
constexpr int kTargetSlots = 16;

// The first of the NPC's squad mates (live, same team and squad, not the NPC) that passes the
// test, in id order; null when none.
template <class Test>
NPCPlayer* FirstSquadMate(NPCMap& map, const NPCPlayer& npc, Test&& test) {
    return map.FindIf([&](const NPCPlayer& mate) {
        return &mate != &npc && mate.IsLive() && mate.m_ucTeamID == npc.m_ucTeamID &&
               mate.m_ucSquadID == npc.m_ucSquadID && test(mate);
    });
}

void SetHelped(NPCMap& map, NPCTask& task, int32_t id) {
    std::lock_guard lock(map);
    task.SetArg(0, id);
}

const char* NameOr(const std::string* name) {
    return name ? name->c_str() : "";
}

}  // namespace

void TacticsAI::FindRepairTarget(NPCPlayer& npc, NPCTask& task) {
    NPCMap& map = m_pAI->GetNPCMap();
    const auto damaged = [](const NPCPlayer& mate) { return mate.m_ucHealth < kFullHealth; };
    NPCPlayer* found = FirstSquadMate(
        map, npc, [&](const NPCPlayer& mate) { return mate.IsFit() && damaged(mate); });
    if (found == nullptr) {
        found = FirstSquadMate(map, npc, damaged);
    }
    if (found != nullptr) {
        SetHelped(map, task, found->m_iID);
    }
}

void TacticsAI::FindRallyTarget(NPCPlayer& npc, NPCTask& task) {
    ZelAI& ai = *m_pAI;
    NPCMap& map = ai.GetNPCMap();
    const ControlAI& control = ai.GetControlAI();
    const uint32_t now = ai.GetGameTime();
    // Only a time before now can be too old: a time ahead of the clock (a wait still running)
    // is recent, not the largest age the unsigned difference would make of it.
    const auto tooOld = [now](const NPCPlayer& mate) {
        return mate.m_dwTime != 0 && mate.m_dwTime < now && now - mate.m_dwTime > kRallyMaxAgeMs;
    };
    const auto wild = [](const NPCPlayer& mate) {
        return mate.HasState(NPC_PANIC_STATE | NPC_BERSERK_STATE);
    };
    const auto broken = [&](const NPCPlayer& mate) {
        return control.IsMoraleBroken(mate) && !tooOld(mate);
    };
    NPCPlayer* found = FirstSquadMate(map, npc, [&](const NPCPlayer& mate) {
        return broken(mate) && mate.IsFit() && !wild(mate);
    });
    if (found == nullptr) {
        found = FirstSquadMate(map, npc,
                               [&](const NPCPlayer& mate) { return broken(mate) && !wild(mate); });
    }
    if (found == nullptr) {
        found = FirstSquadMate(map, npc, broken);
    }
    if (found != nullptr) {
        SetHelped(map, task, found->m_iID);
    }
}

void TacticsAI::FindSupportTarget(NPCPlayer& npc, NPCTask& task) {
    ZelAI& ai = *m_pAI;
    NPCMap& map = ai.GetNPCMap();
    ControlAI& control = ai.GetControlAI();
    SetHelped(map, task, 0);
    const bool known = control.AreOpforsKnown(npc);

    std::vector<NPCPlayer*> team;
    {
        std::lock_guard lock(map);
        for (const auto& [id, record] : map) {
            if (record.get() != &npc && record->IsLive() && record->m_ucTeamID == npc.m_ucTeamID) {
                team.push_back(record.get());
            }
        }
    }
    const NPCPlayer* chosen = nullptr;
    int32_t best = known ? 0 : kSupportStartLength;
    for (NPCPlayer* mate : team) {
        if (known) {
            int distance = 0;
            const int32_t enemy =
                control.GetNearestOpfor(mate->m_ucTeamID, mate->m_vxLoc, npc.m_lRoom, distance);
            if (map.Find(enemy, true) != nullptr && distance != 0 && best < distance) {
                best = distance;
                chosen = mate;
            }
        } else {
            const int32_t length =
                control.GetTruePathLength(*mate, mate->m_vxLoc, npc.m_vxLoc, npc.m_lRoom, false);
            if (length != 0 && length < best) {
                best = length;
                chosen = mate;
            }
        }
    }
    if (chosen != nullptr && best > kSupportDistanceFactor * Trunc(npc.m_rWidth + npc.m_rWidth)) {
        SetHelped(map, task, chosen->m_iID);
        TACTICS_TRACE("FindSupportTarget", "NPC %d supports NPC %d at %d \n", npc.m_iID,
                      chosen->m_iID, best);
    }
}

// Where the supporter meets the NPC it helps: the meeting node's point, the path there and its
// length.
struct HelpMeeting {
    Vertex3 point;
    std::unique_ptr<Vertex3[]> path;
    int32_t steps = 0;
    int32_t cost = 0;
};

void TacticsAI::CreateMoveToHelp(NPCPlayer& npc, NPCGoal& goal, NPCTask& task) {
    ZelAI& ai = *m_pAI;
    TACTICS_TRACE("CreateMoveToHelp", "NPC=%d Squad=%d Team=%d Goal=%s Task=%s \n", npc.m_iID,
                  npc.m_ucSquadID, npc.m_ucTeamID, NameOr(ai.GoalNames().GetName(goal.m_ucType)),
                  NameOr(ai.TaskNames().GetName(static_cast<int32_t>(task.m_uType))));
    NPCPlayer* helped = FindHelped(npc, task);
    if (helped == nullptr) {
        return;
    }
    TACTICS_TRACE("CreateMoveToHelp", "NPC %d Team %d helping %d \n", npc.m_iID, npc.m_ucTeamID,
                  helped->m_iID);
    NavNode* from = ai.GetNearestNode(npc.m_vxLoc, npc.m_lRoom);
    if (from == nullptr) {
        return;
    }
    const bool staysPut = helped->m_spSpeed == NPC_SPEED_STOPPED || !helped->IsFit() ||
                          helped->HasState(NPC_BROKEN_STATE) || helped->m_ucControl == 0;
    Vertex3 point = staysPut ? helped->m_vxLoc : helped->m_vxDest;
    const bool otherRoom = helped->m_lRoom != npc.m_lRoom;
    if (otherRoom) {
        SetNextRoomVertex(npc, helped->m_lRoom, point);
    } else {
        GetFlockingNode(npc, point, point);
    }
    int32_t stance = 1;
    if (npc.HasState(NPC_VISIBLE_STATE)) {
        stance = npc.m_ucHealth <= kProneHealth ? 3 : npc.m_ucHealth <= kKneelHealth ? 2 : 1;
    }
    HelpMeeting meeting;
    if (!PlanHelpMeeting(npc, task, *helped, from, point, meeting)) {
        return;
    }
    if (!meeting.path) {
        TACTICS_TRACE("CreateMoveToHelp",
                      "NPC %d Team %d cannot reach %f,%f,%f find alternate "
                      "node \n",
                      npc.m_iID, npc.m_ucTeamID, point.x, point.y, point.z);
        SetSpeed(npc, NPC_SPEED_MOVE);
        if (!FallbackMove(npc, point, stance, false)) {
            ai.GetControlAI().PingNPC(npc);
        }
        return;
    }
    StartHelpLeg(npc, task, *helped, meeting, stance);
}

NPCPlayer* TacticsAI::FindHelped(NPCPlayer& npc, NPCTask& task) {
    NPCMap& map = m_pAI->GetNPCMap();
    if (task.GetArg(0) == 0) {
        switch (task.m_uType) {
            case NPC_TASK_REPAIR:
                FindRepairTarget(npc, task);
                break;
            case NPC_TASK_RALLY:
                FindRallyTarget(npc, task);
                break;
            case NPC_TASK_SUPPORT:
                FindSupportTarget(npc, task);
                break;
            default:
                break;
        }
    }
    if (task.GetArg(0) == 0) {
        TACTICS_TRACE("CreateMoveToHelp", "NPC %d can't find target to help \n", npc.m_iID);
        SetStance(npc, kKneel);
        return nullptr;
    }
    NPCPlayer* helped = map.Find(task.GetArg(0), true);
    if (helped == nullptr) {
        TACTICS_TRACE("CreateMoveToHelp", "NPC %d Team %d support target %d is KIA \n", npc.m_iID,
                      npc.m_ucTeamID, task.GetArg(0));
        SetHelped(map, task, 0);
        m_pAI->GetControlAI().PingNPC(npc);
    }
    return helped;
}

bool TacticsAI::PlanHelpMeeting(NPCPlayer& npc, const NPCTask& task, const NPCPlayer& helped,
                                NavNode* from, Vertex3& point, HelpMeeting& meeting) {
    ZelAI& ai = *m_pAI;
    // The meeting point lies in the supporter's room either way (the next portal point towards
    // the other room, or a point beside the NPC helped in this one): its node is looked up,
    // placed and removed there.
    const bool otherRoom = helped.m_lRoom != npc.m_lRoom;
    const float width = otherRoom ? npc.m_rWidth : helped.m_rWidth;
    const float height = otherRoom ? npc.m_rHeight : helped.m_rHeight;
    PlacedNavNode placed(ai, npc.m_lRoom);
    NavNode* node = placed.Find(point, width, height);
    bool inCover = false;
    if (task.m_uType == NPC_TASK_SUPPORT) {
        node = ai.GetControlAI().FindHiddenNode(npc, node, inCover);
    }
    if (node == nullptr) {
        return false;
    }
    meeting.point = node->GetPosition();
    TACTICS_TRACE("CreateMoveToHelp",
                  "NPC %d Team %d considering meeting at %f,%f,%f "
                  "incover=%d \n",
                  npc.m_iID, npc.m_ucTeamID, meeting.point.x, meeting.point.y, meeting.point.z,
                  inCover ? 1 : 0);
    meeting.path =
        ai.GetAstar(ZelAI::kAISlot).FindPath(&npc, from, node, meeting.steps, meeting.cost);
    return true;
}

void TacticsAI::StartHelpLeg(NPCPlayer& npc, NPCTask& task, const NPCPlayer& helped,
                             HelpMeeting& meeting, int32_t stance) {
    const Vertex3 at = meeting.point;
    Vertex3 leg;
    {
        std::lock_guard lock(m_pAI->GetNPCMap());
        task.SetArg(3, Trunc(at.x));
        task.SetArg(4, Trunc(at.y));
        task.SetArg(5, Trunc(at.z));
        npc.SetPath(std::move(meeting.path), meeting.steps);
        const Vertex3* next = npc.GetNextPathVertex();
        if (next == nullptr) {
            TACTICS_TRACE("CreateMoveToHelp", "NPC %d Team %d cannot take first step \n", npc.m_iID,
                          npc.m_ucTeamID);
            return;
        }
        leg = *next;
        npc.m_vxLastLoc = npc.m_vxLoc;
        npc.m_vxDest = at;
        npc.m_lNextRoom = npc.m_lRoom;
        npc.m_vxNextNode = leg;
        npc.m_vxHeading = leg - npc.m_vxLoc;
    }
    SetStance(npc, stance);
    TACTICS_TRACE("CreateMoveToHelp", "NPC %d Team %d moving to help at %f,%f,%f \n", npc.m_iID,
                  npc.m_ucTeamID, at.x, at.y, at.z);
    CreateMoveOrder(npc, leg, kHelpSpeedCode);
    if (meeting.cost > kMeetingDistanceFactor * Trunc(helped.m_rWidth + npc.m_rWidth) &&
        helped.m_ucControl == 1 && helped.IsFit() && task.m_uType != NPC_TASK_SUPPORT) {
        QueueMeetingCall(npc, helped.m_iID, at);
        TACTICS_TRACE("CreateMoveToHelp", "NPC %d Team %d calling to meet NPC %d \n", npc.m_iID,
                      npc.m_ucTeamID, helped.m_iID);
    }
}

template <class InRoom>
NPCPlayer* TacticsAI::NearestTarget(NPCPlayer& npc, const std::vector<NPCPlayer*>& candidates,
                                    InRoom&& inRoom) {
    int32_t best = kNoMeasure;
    int32_t length = 0;
    int32_t cost = kNoMeasure;
    bool sawSame = false;
    bool sawOther = false;
    NPCPlayer* choice = nullptr;
    for (NPCPlayer* target : candidates) {
        // A target that no path reaches measures 0, less than any reachable one: taken as the
        // nearest it would stand in for every reachable target after it, so it is passed over.
        if (target->m_lRoom == npc.m_lRoom) {
            const int32_t measured = inRoom(*target);
            if (measured == 0) {
                TACTICS_TRACE("NearestTarget", "NPC %d has no path to %d \n", npc.m_iID,
                              target->m_iID);
                continue;
            }
            length = measured;
            sawSame = true;
        } else {
            const int32_t measured =
                GetTrueR2RPathCost(npc, npc.m_vxLoc, npc.m_lRoom, target->m_vxLoc, target->m_lRoom);
            if (measured == 0) {
                TACTICS_TRACE("NearestTarget", "NPC %d has no path to %d \n", npc.m_iID,
                              target->m_iID);
                continue;
            }
            cost = measured;
            sawOther = true;
        }
        if (sawSame) {
            if (sawOther) {
                best = kNoMeasure;
            }
            if (length < best) {
                best = length;
                choice = target;
            }
        } else if (sawOther && cost < best) {
            best = cost;
            choice = target;
        }
    }
    return choice;
}

void TacticsAI::CreateCaptureMove(NPCPlayer& npc, NPCGoal& goal, NPCTask& task) {
    NPCMap& map = m_pAI->GetNPCMap();
    const NPCTask* targets = npc.m_taskList.Find(npc.m_iGoal, NPC_TASK_TARGETS);
    if (targets == nullptr || targets->m_iUsed == 0) {
        TACTICS_TRACE("CreateCaptureMove", "NPC %d has no targets to capture \n", npc.m_iID);
        return;
    }
    const bool training = goal.m_ucType == NPC_GOAL_TRAINING;
    if (training && task.m_iPriority < kTrainingTrigger) {
        TACTICS_TRACE("CreateCaptureMove", "training NPC %d is waiting for a trigger \n",
                      npc.m_iID);
        m_pAI->GetControlAI().SetNPCPingCallBack(npc.m_iID, kRecheckMs);
        return;
    }
    TACTICS_TRACE("CreateCaptureMove", "NPC %d at %f,%f,%f in room %ld \n\n", npc.m_iID,
                  npc.m_vxLoc.x, npc.m_vxLoc.y, npc.m_vxLoc.z, static_cast<long>(npc.m_lRoom));
    if (npc.m_lRoom != npc.m_lLastRoom && GetEnterRoomNode(npc)) {
        return;
    }
    NPCPlayer* captive = ChooseCaptive(npc, task, *targets, training);
    if (captive == nullptr) {
        NoCaptiveLeft(npc, goal, task, training);
        return;
    }
    if (!training && task.GetArg(1) == 0) {
        std::lock_guard lock(map);
        task.SetArg(1, captive->m_iTargetID);
    }
    TACTICS_TRACE("CreateCaptureMove",
                  "NPC %d attempting to capture %d of team %d "
                  "CapturedState=%d \n",
                  npc.m_iID, captive->m_iID, captive->m_ucTeamID,
                  captive->HasState(NPC_CAPTURED_STATE) ? 1 : 0);
    Vertex3 point = captive->m_vxLoc;
    TACTICS_TRACE("CreateCaptureMove", "located at %f,%f,%f in room %ld \n", point.x, point.y,
                  point.z, static_cast<long>(captive->m_lRoom));
    if (captive->m_lRoom != npc.m_lRoom &&
        OverwatchToCaptiveRoom(npc, goal, task, *captive, point)) {
        return;
    }
    TACTICS_TRACE("CreateCaptureMove", "NPC %d going to %f,%f,%f \n", npc.m_iID, point.x, point.y,
                  point.z);
    ApproachCaptive(npc, task, *captive, point, training);
}

NPCPlayer* TacticsAI::ChooseCaptive(NPCPlayer& npc, const NPCTask& task, const NPCTask& targets,
                                    bool training) {
    NPCMap& map = m_pAI->GetNPCMap();
    ControlAI& control = m_pAI->GetControlAI();
    if (!training && task.GetArg(1) != 0) {
        NPCPlayer* captive = map.FindByTargetID(task.GetArg(1));
        if (captive != nullptr &&
            (captive->HasState(NPC_CAPTURED_STATE | NPC_DEAD_STATE) ||
             captive->m_ucHealth <= kCaptiveHealth || control.IsMoraleBroken(*captive))) {
            captive = nullptr;
        }
        if (captive != nullptr) {
            TACTICS_TRACE("CreateCaptureMove",
                          "NPC %d previously decided to capture %d of "
                          "team %d CapturedState=%d \n",
                          npc.m_iID, captive->m_iID, captive->m_ucTeamID,
                          captive->HasState(NPC_CAPTURED_STATE) ? 1 : 0);
            return captive;
        }
    }
    TACTICS_TRACE("CreateCaptureMove", "NPC %d looking for targets to capture \n", npc.m_iID);
    std::vector<NPCPlayer*> candidates;
    for (int i = 0; i < targets.m_iUsed; ++i) {
        NPCPlayer* target = map.FindByTargetID(targets.GetArg(i));
        if (target != nullptr && !target->HasState(NPC_CAPTURED_STATE | NPC_DEAD_STATE)) {
            candidates.push_back(target);
        }
    }
    return NearestTarget(npc, candidates, [&](NPCPlayer& target) {
        return control.IsAtVertex(npc, target.m_vxLoc)
                   ? 1
                   : control.GetTruePathLength(target, target.m_vxLoc, npc.m_vxLoc, npc.m_lRoom,
                                               false);
    });
}

void TacticsAI::NoCaptiveLeft(NPCPlayer& npc, const NPCGoal& goal, const NPCTask& task,
                              bool training) {
    NPCMap& map = m_pAI->GetNPCMap();
    TACTICS_TRACE("CreateCaptureMove", "NPC %d no targets left to capture \n", npc.m_iID);
    PingTaskMates(npc);
    if (goal.m_iLinkedGoal != 0) {
        const NPCPlayer* partner = training ? map.FindByTargetID(task.GetArg(15)) : nullptr;
        if (partner != nullptr) {
            const Vertex3 point(static_cast<float>(task.GetArg(13)), 0.0f,
                                static_cast<float>(task.m_iOrder));
            if (Command().QueueCall(partner->m_iID, npc.m_iID, point, NPC_CALL_TRAINING2)) {
                TACTICS_TRACE("CreateCaptureMove",
                              "training notify called=%d "
                              "caller=%d type=%d \n",
                              partner->m_iID, npc.m_iID, NPC_CALL_TRAINING2);
            }
        }
        Command().ReAssignGoal(npc);
        return;
    }
    {
        std::lock_guard lock(map);
        npc.m_iTask = NPC_TASK_SHOOTCOVER;
    }
    m_pAI->GetControlAI().SetNPCPingCallBack(npc.m_iID, kRecheckMs);
}

bool TacticsAI::OverwatchToCaptiveRoom(NPCPlayer& npc, NPCGoal& goal, NPCTask& task,
                                       const NPCPlayer& captive, Vertex3& point) {
    ControlAI& control = m_pAI->GetControlAI();
    int32_t room = captive.m_lRoom;
    if (!control.GetTeamNextRoom(npc, task, room)) {
        FindNearestSearchRoom(npc, room);
        if (room == npc.m_lRoom) {
            room = captive.m_lRoom;
        }
        control.SetTeamNextRoom(npc, room);
    }
    if (room != captive.m_lRoom) {
        point = kNoPosition;
    }
    SetNextRoomVertex(npc, room, point);
    if (IsNoCoord(point.x) || npc.m_ucControl != 1) {
        return false;
    }
    {
        std::lock_guard lock(m_pAI->GetNPCMap());
        npc.m_vxDest = point;
        npc.m_lNextRoom = room;
    }
    TACTICS_TRACE("CreateCaptureMove",
                  "NPC %d attempting overwatch movement to "
                  "%f,%f,%f in room %ld \n",
                  npc.m_iID, point.x, point.y, point.z, static_cast<long>(room));
    CreateOverwatchMove(npc, goal, task);
    return true;
}

void TacticsAI::ApproachCaptive(NPCPlayer& npc, NPCTask& task, NPCPlayer& captive, Vertex3 point,
                                bool training) {
    ZelAI& ai = *m_pAI;
    const auto nodeAt = [&](const Vertex3& at) {
        NavNode* node = ai.GetNodeNear(at, npc.m_lRoom, npc.m_rWidth, npc.m_rHeight);
        return node != nullptr ? node : ai.GetNearestNode(at, npc.m_lRoom);
    };
    for (bool first = true;; first = false) {
        NavNode* goalNode = nodeAt(point);
        NavNode* startNode = nodeAt(npc.m_vxLoc);
        int32_t steps = 0;
        int32_t cost = 0;
        std::unique_ptr<Vertex3[]> path;
        if (goalNode != nullptr && startNode != nullptr) {
            path = ai.GetAstar(ZelAI::kAISlot).FindPath(&npc, startNode, goalNode, steps, cost);
        }
        if (path) {
            TACTICS_TRACE("CreateCaptureMove", "NPC %d found path of %d steps to target %d \n",
                          npc.m_iID, steps, captive.m_iID);
            if (captive.m_lRoom == npc.m_lRoom && !captive.HasState(NPC_CAPTURED_STATE) &&
                steps < kCaptureSteps && cost <= npc.m_ucObservation) {
                path.reset();
                TakeCaptive(npc, task, captive, training);
                return;
            }
            StartCaptureLeg(npc, std::move(path), steps, goalNode->GetPosition());
            return;
        }
        TACTICS_TRACE("CreateCaptureMove", "NPC %d NULL path found \n", npc.m_iID);
        TACTICS_TRACE("CreateCaptureMove", "from %f,%f,%f to %f,%f,%f \n\n", npc.m_vxLoc.x,
                      npc.m_vxLoc.y, npc.m_vxLoc.z, point.x, point.y, point.z);
        if (const int32_t room = ai.GetAdjacentPortalRoom(npc, point); room != 0) {
            point = kNoPosition;
            SetNextRoomVertex(npc, room, point);
            SetSpeed(npc, NPC_SPEED_MOVE);
            MoveToDest(npc, point, kKneel);
            if (npc.m_pvxPath3D) {
                return;
            }
        }
        if (!first) {
            ai.GetControlAI().PingNPC(npc);
            return;
        }
        GetAdjacentNode(npc, point, point, false);
    }
}

void TacticsAI::TakeCaptive(NPCPlayer& npc, NPCTask& task, NPCPlayer& captive, bool training) {
    TACTICS_TRACE("CreateCaptureMove",
                  "NPC=%d Team=%d capturing %d of team %d "
                  "in room %d \n",
                  npc.m_iID, npc.m_ucTeamID, captive.m_iID, captive.m_ucTeamID, npc.m_lRoom);
    Command().SaySomething(&npc, &captive, kCaptureResponse, 1);
    Command().QueueCall(captive.m_iID, npc.m_iID, Vertex3(0.0f, 0.0f, 0.0f), NPC_CALL_CAPTURED);
    {
        std::lock_guard lock(m_pAI->GetNPCMap());
        if (!training) {
            task.SetArg(1, 0);
        }
        npc.ClearPath();
        npc.ClearRoomPath();
        npc.m_lNextRoom = npc.m_lRoom;
        npc.m_spSpeed = NPC_SPEED_STOPPED;
    }
    const int pause = kCapturePauseMs + m_pAI->Random(kCapturePauseMs, npc);
    m_pAI->GetControlAI().SetNPCPingCallBack(npc.m_iID, static_cast<uint32_t>(pause));
}

void TacticsAI::StartCaptureLeg(NPCPlayer& npc, std::unique_ptr<Vertex3[]> path, int32_t steps,
                                const Vertex3& end) {
    Vertex3 leg;
    {
        std::lock_guard lock(m_pAI->GetNPCMap());
        npc.SetPath(std::move(path), steps);
        npc.m_vxLastLoc = kNoPosition;
        npc.m_vxDest = end;
        npc.m_lNextRoom = npc.m_lRoom;
        npc.m_spSpeed = NPC_SPEED_MOVE;
        const Vertex3* next = npc.GetNextPathVertex();
        leg = next != nullptr ? *next : npc.m_vxDest;
        npc.m_vxNextNode = leg;
        npc.m_vxOldLoc = npc.m_vxLoc;
        npc.m_vxHeading = leg - npc.m_vxLoc;
    }
    SetStance(npc, kStand);
    CreateMoveOrder(npc, leg, kApproachSpeedCode);
}

NPCPlayer* TacticsAI::GetPursueTarget(NPCPlayer& npc) {
    ZelAI& ai = *m_pAI;
    NPCMap& map = ai.GetNPCMap();
    const NPCTask* targets = npc.m_taskList.Find(npc.m_iGoal, NPC_TASK_TARGETS);
    if (targets == nullptr) {
        return nullptr;
    }
    std::vector<NPCPlayer*> candidates;
    for (int i = 0; i < kTargetSlots && targets->GetArg(i) != 0; ++i) {
        NPCPlayer* target = map.FindByTargetID(targets->GetArg(i));
        if (target != nullptr && !target->HasState(NPC_DELAYED_STATE)) {
            candidates.push_back(target);
        }
    }
    ControlAI& control = ai.GetControlAI();
    return NearestTarget(npc, candidates, [&](NPCPlayer& target) {
        return control.GetTruePathLength(target, target.m_vxLoc, npc.m_vxLoc, npc.m_lRoom, false);
    });
}

void TacticsAI::CreatePursueMove(NPCPlayer& npc, NPCGoal& goal, NPCTask& task) {
    ZelAI& ai = *m_pAI;
    TACTICS_TRACE("CreatePursueMove", "NPC=%d Squad=%d Team=%d Goal=%s Task=%s \n", npc.m_iID,
                  npc.m_ucSquadID, npc.m_ucTeamID, NameOr(ai.GoalNames().GetName(goal.m_ucType)),
                  NameOr(ai.TaskNames().GetName(static_cast<int32_t>(task.m_uType))));
    if (npc.m_lRoom != npc.m_lLastRoom && GetEnterRoomNode(npc)) {
        return;
    }
    Vertex3 point = npc.m_vxLoc;
    int32_t room = npc.m_lRoom;
    bool goOn = true;
    switch (goal.m_ucType) {
        case NPC_GOAL_SEEKDESTROY:
        case NPC_GOAL_DESTROY:
            goOn = SeekPursuit(npc, goal, task, point, room);
            break;
        case NPC_GOAL_ATTACK:
        case NPC_GOAL_ATTACKROOMS:
            goOn = AttackPursuit(npc, goal, task, point, room);
            break;
        case NPC_GOAL_DEFEND:
        case NPC_GOAL_DEFENDROOMS:
            goOn = DefendPursuit(npc, point, room);
            break;
        default:
            break;
    }
    if (!goOn) {
        return;
    }
    SetSpeed(npc, NPC_SPEED_MOVE);
    GoToObjective(npc, point, room);
    if (npc.m_pvxPath3D) {
        return;
    }
    if (FallbackMove(npc, point, kKneel, false)) {
        return;
    }
    ai.GetControlAI().SetNPCPingCallBack(npc.m_iID,
                                         static_cast<uint32_t>(ai.Random(kPursueRecheckMs, npc)));
}

void TacticsAI::CloseInOn(NPCPlayer& npc, NPCPlayer& target, Vertex3& point) {
    m_pAI->GetControlAI().DoNPCShootTarget(npc, target);
    point = target.m_vxLoc;
    GetAdjacentNode(npc, point, point, false);
}

bool TacticsAI::SeekPursuit(NPCPlayer& npc, NPCGoal& goal, NPCTask& task, Vertex3& point,
                            int32_t& room) {
    NPCMap& map = m_pAI->GetNPCMap();
    ControlAI& control = m_pAI->GetControlAI();
    if (!control.AreTargetsActive(npc) && goal.m_iLinkedGoal != 0) {
        Command().ReAssignGoal(npc);
        return false;
    }
    NPCPlayer* target = GetPursueTarget(npc);
    if (target == nullptr) {
        control.DoNPCShoot(npc, nullptr);
        int distance = 0;
        target = map.Find(
            control.GetNearestOpfor(npc.m_ucTeamID, npc.m_vxLoc, npc.m_lRoom, distance), true);
        if (target == nullptr) {
            CreateMoveShoot(npc, goal, task);
            return false;
        }
    }
    if (target->m_lRoom == npc.m_lRoom) {
        CloseInOn(npc, *target, point);
    } else {
        room = target->m_lRoom;
        FindNearestSearchRoom(npc, room);
        point = room == target->m_lRoom ? target->m_vxLoc : kNoPosition;
        SetNextRoomVertex(npc, room, point);
        room = npc.m_lRoom;
    }
    TACTICS_TRACE("CreatePursueMove", "NPC=%d to %f,%f,%f in room %d while SEEKing \n", npc.m_iID,
                  point.x, point.y, point.z, room);
    return true;
}

bool TacticsAI::AttackPursuit(NPCPlayer& npc, NPCGoal& goal, NPCTask& task, Vertex3& point,
                              int32_t& room) {
    ControlAI& control = m_pAI->GetControlAI();
    if (control.IsObjectiveClear(npc) && goal.m_iLinkedGoal != 0) {
        Command().ReAssignGoal(npc);
        return false;
    }
    if (control.IsAtGoalObjective(npc, point, room)) {
        control.DoNPCShoot(npc, nullptr);
        CreateMoveShoot(npc, goal, task);
        return false;
    }
    TACTICS_TRACE("CreatePursueMove",
                  "NPC=%d to %f,%f,%f in room %d while "
                  "ATTACKing \n",
                  npc.m_iID, point.x, point.y, point.z, room);
    return true;
}

bool TacticsAI::DefendPursuit(NPCPlayer& npc, Vertex3& point, int32_t& room) {
    NPCMap& map = m_pAI->GetNPCMap();
    ControlAI& control = m_pAI->GetControlAI();
    control.DoNPCShoot(npc, nullptr);
    NPCPlayer* target = map.Find(npc.m_iShootTarget, true);
    if (target == nullptr) {
        control.PingNPC(npc);
        return false;
    }
    if (const CharacterSnapshot snapshot(*m_pAI, target->m_iID); snapshot) {
        std::lock_guard lock(map);
        map.SetRoom(*target, snapshot.Room());
        target->m_vxLoc = snapshot.Position();
    }
    if (target->m_lRoom == npc.m_lRoom) {
        CloseInOn(npc, *target, point);
    } else {
        const int32_t links =
            GetTrueR2RPathLinks(npc, npc.m_vxLoc, npc.m_lRoom, target->m_vxLoc, target->m_lRoom);
        if (links == 0 || links > kPursuitLinks) {
            {
                std::lock_guard lock(map);
                npc.m_iShootTarget = 0;
            }
            control.PingNPC(npc);
            return false;
        }
        point = target->m_vxLoc;
        SetNextRoomVertex(npc, target->m_lRoom, point);
        room = npc.m_lRoom;
    }
    TACTICS_TRACE("CreatePursueMove",
                  "NPC=%d to %f,%f,%f in room %d while "
                  "DEFENDing \n",
                  npc.m_iID, point.x, point.y, point.z, room);
    return true;
}
