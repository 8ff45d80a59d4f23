// Help: the finders that choose whom a supporter (repair, rally, support) helps, and the move to
// a meeting beside the NPC helped.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ai/frame/Astar.h"
#include "ai/frame/ControlAI.h"
#include "ai/frame/GoalList.h"
#include "ai/frame/NPCKinds.h"
#include "ai/frame/NPCMap.h"
#include "ai/frame/NPCPlayer.h"
#include "ai/frame/TaskList.h"
#include "ai/frame/ZelAI.h"
#include "ai/tactics/PlacedNavNode.h"
#include "ai/tactics/SquadMates.h"
#include "ai/tactics/TacticsAI.h"
#include "ai/tactics/TacticsTaskArgs.h"
#include "ai/tactics/TacticsTrace.h"

namespace {

namespace help = task_args::help;

constexpr int kFullHealth = 100;
// A rally candidate whose last report lies this long before now is not rallied any more.
constexpr uint32_t kRallyMaxAgeMs = 30000;
// Starting value for the shortest-path search, so a path this long or longer is not chosen.
constexpr int32_t kSupportStartLength = 99999;
// The measure a support target must exceed: this many times twice the supporter's width.
constexpr int kSupportDistanceFactor = 5;
// A path costlier than this many times the two NPCs' widths calls the helped NPC to a meeting.
constexpr int kMeetingDistanceFactor = 5;
constexpr int32_t kHelpSpeedCode = 2;
// The first of the NPC's squad mates (live, same team and squad, not the NPC) that passes the
// test, in id order; null when none.
template <class Test>
NPCPlayer* FirstSquadMate(NPCMap& map, const NPCPlayer& npc, Test&& test) {
    // The squad tests come before the caller's test, so the finders' own conditions are asked only
    // about live mates of the same squad.
    return map.FindIf([&](const NPCPlayer& mate) {
        return &mate != &npc && mate.IsLive() && mate.m_ucTeamID == npc.m_ucTeamID &&
               mate.m_ucSquadID == npc.m_ucSquadID && test(mate);
    });
}

// Writes the id under the map lock. An id of 0 means that nobody is being helped, which makes
// FindHelped search again.
void SetHelped(NPCMap& map, NPCTask& task, int32_t id) {
    std::lock_guard lock(map);
    help::Helped::Set(task, id);
}

}  // namespace

// Prefers a damaged mate that is still fit and falls back to any damaged one. It takes the first
// in id order, not the worst hurt. With no match the task is left as it is, and FindHelped deals
// with the missing id.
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

// Three passes, each dropping one demand: fit and not wild, then not wild, then merely broken. The
// morale and age tests hold in all three, so a late pass can't bring back a mate whose report is
// too old.
void TacticsAI::FindRallyTarget(NPCPlayer& npc, NPCTask& task) {
    ZelAI& ai = *m_pAI;
    NPCMap& map = ai.GetNPCMap();
    const ControlAI& control = ai.GetControlAI();
    const uint32_t now = ai.GetGameTime();
    // Only a time before now can be too old: a time ahead of the clock (a wait still running)
    // is recent, not the largest age the unsigned difference would make of it.
    const auto tooOld = [now](const NPCPlayer& mate) {
        // At a clock of 50000, a report from 15000 is 35000 old and too old, while one from 20000
        // is exactly 30000 old and still counts. A time of 0 is not taken as old.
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

// Picks by one of two measures. With enemies known, it is the mate farthest from its nearest
// enemy; otherwise, it is the mate with the shortest path to the supporter. Either way the winning
// measure must exceed the limit at the end, or nobody is chosen.
void TacticsAI::FindSupportTarget(NPCPlayer& npc, NPCTask& task) {
    ZelAI& ai = *m_pAI;
    NPCMap& map = ai.GetNPCMap();
    ControlAI& control = ai.GetControlAI();
    // Cleared first, so that a search without a winner doesn't leave an earlier choice standing.
    SetHelped(map, task, 0);
    const bool known = control.AreOpforsKnown(npc);

    const std::vector<NPCPlayer*> team = CollectMates(map, npc, MateFilter::WholeTeam());
    const NPCPlayer* chosen = nullptr;
    // The start value fits the direction of the search: 0 where the largest wins, a high bound
    // where the smallest does.
    int32_t best = known ? 0 : kSupportStartLength;
    for (NPCPlayer* mate : team) {
        if (known) {
            int distance = 0;
            const int32_t enemy =
                control.GetNearestOpfor(mate->m_ucTeamID, mate->m_vxLoc, npc.m_lRoom, distance);
            // A distance of 0 is not used as a measure, and the strict comparison keeps the
            // earlier mate on a tie.
            if (map.Find(enemy, true) != nullptr && distance != 0 && best < distance) {
                best = distance;
                chosen = mate;
            }
        } else {
            const int32_t length =
                control.GetTruePathLength(*mate, mate->m_vxLoc, npc.m_vxLoc, npc.m_lRoom, false);
            // A length of 0 must be excluded, since it would otherwise beat every real path.
            if (length != 0 && length < best) {
                best = length;
                chosen = mate;
            }
        }
    }
    // For a width of 30.5 the sum 61.0 gives a limit of 305, so a measure of 306 passes and 305
    // does not. Without known enemies, a nearest mate already within that range therefore leaves
    // the supporter without a target.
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
    // Empty when a node was found but no path leads to it. CreateMoveToHelp then looks for another
    // move.
    std::unique_ptr<Vertex3[]> path;
    int32_t steps = 0;
    int32_t cost = 0;
};

// Runs in a fixed order: whom to help, where to meet, how to get there, then the first leg. Each
// step can end the move, and the route is written to the record only in StartHelpLeg, once a path
// exists.
void TacticsAI::CreateMoveToHelp(NPCPlayer& npc, NPCGoal& goal, NPCTask& task) {
    ZelAI& ai = *m_pAI;
    TACTICS_TRACE("CreateMoveToHelp", "NPC=%d Squad=%d Team=%d Goal=%s Task=%s \n", npc.m_iID,
                  npc.m_ucSquadID, npc.m_ucTeamID, TraceName(GoalName(goal.m_ucType)),
                  TraceName(TaskName(static_cast<int32_t>(task.m_uType))));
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
    // A mate that won't be travelling, or that is the player's character, is met where it stands.
    // Any other is met at its destination, so the supporter doesn't trail behind it.
    const bool staysPut = helped->m_spSpeed == NPC_SPEED_STOPPED || !helped->IsFit() ||
                          helped->HasState(NPC_BROKEN_STATE) || helped->m_ucControl == 0;
    Vertex3 point = staysPut ? helped->m_vxLoc : helped->m_vxDest;
    const bool otherRoom = helped->m_lRoom != npc.m_lRoom;
    if (otherRoom) {
        // Both branches replace point, turning the mate's position into a place within the
        // supporter's own room.
        SetNextRoomVertex(npc, helped->m_lRoom, point);
    } else {
        GetFlockingNode(npc, point, point);
    }
    int32_t stance = kStand;
    // Wounds affect the stance only while the NPC is visible; otherwise it stands.
    if (npc.HasState(NPC_VISIBLE_STATE)) {
        stance = WoundedStance(npc);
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
        // If no alternate move is found either, the NPC is pinged instead.
        if (!FallbackMove(npc, point, stance, false)) {
            ai.GetControlAI().PingNPC(npc);
        }
        return;
    }
    StartHelpLeg(npc, task, *helped, meeting, stance);
}

// Keeps a target chosen earlier and searches only when the stored id is 0. Null tells the caller
// to give no move order; the NPC has then been made to kneel or been pinged.
NPCPlayer* TacticsAI::FindHelped(NPCPlayer& npc, NPCTask& task) {
    NPCMap& map = m_pAI->GetNPCMap();
    if (help::Helped::Get(task) == 0) {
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
    // Asked again because a finder may have found nobody, and other task types have no finder at
    // all.
    if (help::Helped::Get(task) == 0) {
        TACTICS_TRACE("CreateMoveToHelp", "NPC %d can't find target to help \n", npc.m_iID);
        SetStance(npc, kKneel);
        return nullptr;
    }
    NPCPlayer* helped = map.Find(help::Helped::Get(task), true);
    if (helped == nullptr) {
        TACTICS_TRACE("CreateMoveToHelp", "NPC %d Team %d support target %d is KIA \n", npc.m_iID,
                      npc.m_ucTeamID, help::Helped::Get(task));
        // Forgetting the lost target makes the next call search for a new one.
        SetHelped(map, task, 0);
        m_pAI->GetControlAI().PingNPC(npc);
    }
    return helped;
}

// False means that no node was found. True promises a meeting point but not a path, so the caller
// must still test meeting.path.
bool TacticsAI::PlanHelpMeeting(NPCPlayer& npc, const NPCTask& task, const NPCPlayer& helped,
                                NavNode* from, Vertex3& point, HelpMeeting& meeting) {
    ZelAI& ai = *m_pAI;
    // The meeting point lies in the supporter's room either way (the next portal point towards
    // the other room, or a point beside the NPC helped in this one): its node is looked up,
    // placed and removed there.
    const bool otherRoom = helped.m_lRoom != npc.m_lRoom;
    // On the way to another room it is the supporter that must fit the point; in the same room the
    // helped NPC's size is used.
    const float width = otherRoom ? npc.m_rWidth : helped.m_rWidth;
    const float height = otherRoom ? npc.m_rHeight : helped.m_rHeight;
    // Must outlive the path search, because a node it placed is removed when it goes out of scope.
    // For that reason the node's position is handed out, not the node.
    PlacedNavNode placed(ai, npc.m_lRoom);
    NavNode* node = placed.Find(point, width, height);
    bool inCover = false;
    if (task.m_uType == NPC_TASK_SUPPORT) {
        // The hidden node replaces the one found and may be null, so the null test has to follow.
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
        // Stored before the path is tried, so the task keeps the meeting point even when the first
        // step below fails.
        help::SetMeeting(task, at);
        // The move empties meeting.path, but the cost stays readable for the test at the end. The
        // path must be set before the next vertex is asked for.
        npc.SetPath(std::move(meeting.path), meeting.steps);
        const Vertex3* next = npc.GetNextPathVertex();
        if (next == nullptr) {
            TACTICS_TRACE("CreateMoveToHelp", "NPC %d Team %d cannot take first step \n", npc.m_iID,
                          npc.m_ucTeamID);
            return;
        }
        // Copied out, because the order is sent after the lock is released.
        leg = *next;
        npc.m_vxLastLoc = npc.m_vxLoc;
        // The destination is the meeting itself, while the next node is just the first step
        // towards it.
        npc.m_vxDest = at;
        // The meeting lies in the supporter's own room, so this move crosses no portal.
        npc.m_lNextRoom = npc.m_lRoom;
        npc.m_vxNextNode = leg;
        npc.m_vxHeading = leg - npc.m_vxLoc;
    }
    SetStance(npc, stance);
    TACTICS_TRACE("CreateMoveToHelp", "NPC %d Team %d moving to help at %f,%f,%f \n", npc.m_iID,
                  npc.m_ucTeamID, at.x, at.y, at.z);
    CreateMoveOrder(npc, leg, kHelpSpeedCode);
    // Widths of 30.5 and 32.0 add up to 62.5, truncated to 62, so a cost above 310 calls the mate
    // over. Only a fit mate with control 1 is called, and a support task doesn't call at all.
    if (meeting.cost > kMeetingDistanceFactor * Trunc(helped.m_rWidth + npc.m_rWidth) &&
        helped.m_ucControl == 1 && helped.IsFit() && task.m_uType != NPC_TASK_SUPPORT) {
        QueueMeetingCall(npc, helped.m_iID, at);
        TACTICS_TRACE("CreateMoveToHelp", "NPC %d Team %d calling to meet NPC %d \n", npc.m_iID,
                      npc.m_ucTeamID, helped.m_iID);
    }
}
