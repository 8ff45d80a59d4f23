// Command AI's reports to the trace log (paths, commands, the nav nodes) and the choice of the
// outside room.
#include <memory>
#include <mutex>

#include "ai/command/CommandAI.h"
#include "ai/command/CommandTrace.h"
#include "ai/command/TempNavNode.h"
#include "ai/frame/Astar.h"
#include "ai/frame/ControlAI.h"
#include "ai/frame/GoalList.h"
#include "ai/frame/NPCKinds.h"
#include "ai/frame/NPCMap.h"
#include "ai/frame/TaskArgs.h"
#include "ai/frame/TaskList.h"
#include "ai/frame/ZelAI.h"
#include "core/CAICommands.h"
#include "core/NavNode.h"

// Writes paths, commands and nav nodes to the trace log, and settles which room counts as the
// outside one. The reports change no AI state; only the room choice writes, to ControlAI's
// m_lOutsideRoom. The path and command reports read just their arguments, while the node report
// and the room choice walk the per-room node lists of ZelAI under a NavGuard. In the node report
// each node is logged before its links, and what those links lead to decides whether a second
// report on portals follows.
void CommandAI::ReportPath(const Vertex3& start, const Vertex3* path, int32_t count) const {
    COMMAND_TRACE("ReportPath", "returned path of %d nodes ", count);
    COMMAND_TRACE("ReportPath", "starts from %f,%f,%f ", static_cast<double>(start.x),
                  static_cast<double>(start.y), static_cast<double>(start.z));
    // A null path logs the count and the start but no steps, even when the count is positive; the
    // pointer is tested before path[i] is read.
    for (int32_t i = 0; path != nullptr && i < count; ++i) {
        COMMAND_TRACE("ReportPath", "step %d is %f,%f,%f ", i, static_cast<double>(path[i].x),
                      static_cast<double>(path[i].y), static_cast<double>(path[i].z));
    }
    AI_TRACE("\n");
}

// The type tag alone picks the class each case casts to, and static_cast checks nothing at run
// time, so a command must carry the tag of its real class.
void CommandAI::ReportCommand(const CAICommand& command) const {
    switch (command.GetType()) {
        case NPC_MOVE_CMD: {
            const auto& move = static_cast<const CAIMoveCmd&>(command);
            // The casts cut coordinates toward zero: 12.9 is logged as 12 and -3.7 as -3.
            COMMAND_TRACE("ReportCommand", "NPC_MOVE_CMD NPCid=%d location=%d,%d,%d ",
                          move.GetNPCID(), static_cast<int>(move.GetDestination().x),
                          static_cast<int>(move.GetDestination().y),
                          static_cast<int>(move.GetDestination().z));
            break;
        }
        case NPC_STANCE_CMD:
            COMMAND_TRACE("ReportCommand", "NPC_STANCE_CMD NPCid=%d new stance=%d ",
                          command.GetNPCID(),
                          static_cast<const CAIStanceCmd&>(command).GetStance());
            break;
        case NPC_FORMATION_CMD:
            COMMAND_TRACE("ReportCommand", "NPC_FORMATION_CMD NPCid=%d new formation=%d ",
                          command.GetNPCID(),
                          static_cast<const CAIFormationCmd&>(command).GetFormation());
            break;
        case NPC_CALL_CMD: {
            const auto& call = static_cast<const CAICallCmd&>(command);
            COMMAND_TRACE("ReportCommand", "NPC_CALL_CMD NPCid=%d Caller=%d Type=%d ",
                          call.GetNPCID(), call.GetCallerID(), call.GetCallType());
            break;
        }
        case NPC_GOALTASK_CMD: {
            const auto& change = static_cast<const CAIGoalTaskCmd&>(command);
            COMMAND_TRACE("ReportCommand", "NPC_GOALTASK_CMD NPCid=%d new goal=%d task=%d ",
                          change.GetNPCID(), change.GetGoal(), change.GetTask());
            break;
        }
        default:
            COMMAND_TRACE("ReportCommand", "unknown command ");
            break;
    }
}

// Picks the room with the most portal nodes, but stores it only while m_lOutsideRoom is still 0;
// otherwise the result just shows in the trace. With 4, 7 and 7 portal nodes in rooms 1, 2 and 3,
// room 2 is chosen.
void CommandAI::DetermineOutsideRoom() {
    ZelAI& ai = *m_pAI;
    ControlAI& control = ai.GetControlAI();
    // With no portal node in any room the candidate stays at the stored value, so 0 remains 0 and
    // a later call can still choose.
    int32_t candidate = control.m_lOutsideRoom.load();
    int most = 0;
    {
        // Covers only the counting; the guard is released at the end of this block, before the
        // trace and the store.
        ZelAI::NavGuard nav(ai);
        for (int32_t room = 1; room <= 99; ++room) {
            int count = 0;
            for (NavNodeIter it = ai.NavPortalNodeBegin(room); it != ai.NavPortalNodeEnd(room);
                 ++it) {
                ++count;
            }
            // Strictly greater, so the lowest room number wins a tie and a room without portal
            // nodes cannot win.
            if (count > most) {
                most = count;
                candidate = room;
            }
        }
    }
    COMMAND_TRACE("DetermineOutsideRoom", "m_pCtrlAI.m_lOutsideRoom=%d lOutside=%d ",
                  control.m_lOutsideRoom.load(), candidate);
    if (control.m_lOutsideRoom.load() == 0) {
        control.m_lOutsideRoom.store(candidate);
    }
}

namespace {

// One node's links, each with the node at its other end; true when one of them leads to a
// portal node.
bool ReportLinks(const NavNode& node) {
    bool portal = false;
    // A link is shared by the nodes at its two ends, so both the next link and the far end depend
    // on which node is passed in.
    for (const NavLink* link = node.GetFirstLink(); link != nullptr; link = link->NextAt(&node)) {
        const NavNode* other = link->OtherEnd(&node);
        if (other == nullptr) {
            continue;
        }
        const Vertex3& q = other->GetPosition();
        COMMAND_TRACE("ReportNodes", "NavLink cost=%d connected to %f,%f,%f ",
                      static_cast<int>(link->GetCost()), static_cast<double>(q.x),
                      static_cast<double>(q.y), static_cast<double>(q.z));
        if (other->IsPortal()) {
            const auto& door = static_cast<const PortalNavNode&>(*other);
            AI_TRACE("is portal node of room %ld connecting to room %ld ",
                     static_cast<long>(door.GetRoomID()), static_cast<long>(door.GetTwinRoomID()));
            // No early return here: the remaining links still have to be logged.
            portal = true;
        }
    }
    return portal;
}

void ReportNode(const NavNode& node) {
    const Vertex3& p = node.GetPosition();
    COMMAND_TRACE("ReportNodes", "NavNode %f,%f,%f found ", static_cast<double>(p.x),
                  static_cast<double>(p.y), static_cast<double>(p.z));
    if (node.IsPortal()) {
        AI_TRACE("is portal node ");
    }
}

}  // namespace

void CommandAI::ReportNodes() {
    constexpr int32_t kReportedRoom = 2;
    constexpr int32_t kLastPortalRoom = 3;
    ZelAI& ai = *m_pAI;
    // Held to the end, because the iterators, twins and neighbours are used throughout and the two
    // helpers take no guard themselves.
    ZelAI::NavGuard nav(ai);
    int count = 0;
    bool portalLinks = false;
    for (NavNodeIter it = ai.NavNodeBegin(kReportedRoom); it != ai.NavNodeEnd(kReportedRoom);
         ++it) {
        ReportNode(**it);
        // |= evaluates its right side even once the flag is true, so every node's links get
        // logged; a short-circuiting || would stop the link traces after the first portal.
        portalLinks |= ReportLinks(**it);
        ++count;
    }
    COMMAND_TRACE("ReportNodes", "number of nodes is %d ", count);
    if (!portalLinks) {
        return;
    }
    // Every portal node of the first rooms, its twin on the far side and the node that the
    // twin leads into, with that node's links.
    AI_TRACE("\n\nPortal Node Report\n");
    for (int32_t room = 1; room <= kLastPortalRoom; ++room) {
        for (NavNodeIter it = ai.NavPortalNodeBegin(room); it != ai.NavPortalNodeEnd(room); ++it) {
            // The downcast below is valid only for nodes that pass this test.
            if (!(*it)->IsPortal()) {
                continue;
            }
            const auto& door = static_cast<const PortalNavNode&>(**it);
            ReportNode(door);
            AI_TRACE("is portal node of room %ld connecting to room %ld ",
                     static_cast<long>(door.GetRoomID()), static_cast<long>(door.GetTwinRoomID()));
            if (const PortalNavNode* twin = door.GetTwin()) {
                ReportNode(*twin);
            }
            // Tested apart from the twin, so either one can be missing without hiding the other.
            if (const NavNode* next = door.GetTwinNeighbour()) {
                ReportNode(*next);
                ReportLinks(*next);
            }
        }
    }
}
