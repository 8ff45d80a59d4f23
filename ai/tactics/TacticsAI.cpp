// Binding, the dispatcher of move orders and the adapters of the interface Command AI calls.
#include "ai/tactics/TacticsAI.h"

#include <mutex>

#include "ai/command/CommandAI.h"
#include "ai/frame/ControlAI.h"
#include "ai/frame/GoalList.h"
#include "ai/frame/NPCKinds.h"
#include "ai/frame/NPCMap.h"
#include "ai/frame/ZelAI.h"
#include "ai/tactics/CharacterSnapshot.h"
#include "ai/tactics/TacticsTrace.h"
#include "core/CharacterState.h"

// Keeps plain pointers and owns neither object. Command() and AI() dereference them unchecked, so
// this must run before any order is created, and both objects must outlive their use here.
void TacticsAI::Bind(CommandAI& command, ZelAI& owner) {
    m_pCmdAI = &command;
    m_pAI = &owner;
}

// Passes the NPC through a series of gates, each of which may end the step, and reaches the task's
// own mover only when none applies. An unfit NPC gets no order at all.
void TacticsAI::CreateMoveCmds(NPCPlayer& npc, NPCGoal& goal, NPCTask& task) {
    TACTICS_TRACE("CreateMoveCmds", "NPC %d goal %d task %u \n", npc.m_iID, goal.m_iID,
                  task.m_uType);
    if (!npc.IsFit()) {
        TACTICS_TRACE("CreateMoveCmds", "NPC is INCAPCITATED \n");
        return;
    }
    // A broken NPC drops prone whatever its goal, but only a self-preservation goal lets it go on
    // to the movers below.
    if (npc.HasState(NPC_BROKEN_STATE)) {
        TACTICS_TRACE("CreateMoveCmds", "NPC is NPC_BROKEN_STATE \n");
        SetStance(npc, kProne);
        if (goal.m_ucType != NPC_GOAL_SELFPRESERVE) {
            return;
        }
    }
    // Comes before the panic and berserk moves as well, so that they too plan from the current
    // place and stance. When the game has no character state for the NPC, the step ends without a
    // move.
    if (!TakeGameState(npc)) {
        return;
    }
    // Tested before berserk, so an NPC in both states panics. Either state overrides the task,
    // which is not looked at.
    if (npc.HasState(NPC_PANIC_STATE)) {
        CreatePanicMove(npc);
        return;
    }
    if (npc.HasState(NPC_BERSERK_STATE)) {
        CreateBerserkMove(npc);
        return;
    }
    CreateTaskMove(npc, goal, task);
}

bool TacticsAI::TakeGameState(NPCPlayer& npc) {
    const CharacterSnapshot snapshot(AI(), npc.m_iID);
    const CharacterState* state = snapshot.State();
    // Covers both an object the game does not know and one that is not a character. The record is
    // left untouched, and the later reads through the snapshot, which do not check for null, are
    // never reached.
    if (state == nullptr) {
        return false;
    }
    // Speed, stance, room and location change under one lock, so another thread that takes it
    // cannot see a new room with an old location.
    std::lock_guard lock(AI().GetNPCMap());
    npc.m_spSpeed = state->GetSpeed();
    npc.m_iStance = state->GetStance();
    // The room goes through the map rather than straight into the record, so the map takes part in
    // the change.
    AI().GetNPCMap().SetRoom(npc, snapshot.Room());
    npc.m_vxLoc = snapshot.Position();
    return true;
}

// Picks the mover by task type alone. Kinds that share a mover pass the task along, so the mover
// can still tell them apart by m_uType.
void TacticsAI::CreateTaskMove(NPCPlayer& npc, NPCGoal& goal, NPCTask& task) {
    switch (task.m_uType) {
        case NPC_TASK_FORMATION:
            CreateFormationMove(npc, goal, task);
            break;
        case NPC_TASK_OVERWATCH:
            CreateOverwatchMove(npc, goal, task);
            break;
        case NPC_TASK_ESCORT:
            CreateEscortMove(npc, goal, task);
            break;
        case NPC_TASK_SHOOTCOVER:
        case NPC_TASK_SHOOTMOVE:
            CreateMoveShoot(npc, goal, task);
            break;
        case NPC_TASK_CIRCLESTRAFE:
            CreateCircleStrafe(npc, goal, task);
            break;
        case NPC_TASK_PATROL:
            CreatePatrolCmds(npc, goal, task);
            break;
        case NPC_TASK_PURSUE:
            CreatePursueMove(npc, goal, task);
            break;
        case NPC_TASK_CAPTURE:
            CreateCaptureMove(npc, goal, task);
            break;
        case NPC_TASK_AVOID:
        case NPC_TASK_MOVESTEALTH:
            CreateMoveToAvoid(npc, goal, task);
            break;
        case NPC_TASK_HITRUN:
        case NPC_TASK_AMBUSH:
            CreateHitRunMove(npc, goal, task);
            break;
        case NPC_TASK_MOVECOVER:
        case NPC_TASK_RUNAWAY:
            CreateMoveToCover(npc, goal, task);
            break;
        case NPC_TASK_FLOCKING:
            CreateFlockingMove(npc, goal, task);
            break;
        case NPC_TASK_RALLY:
        case NPC_TASK_REPAIR:
        case NPC_TASK_SUPPORT:
        case NPC_TASK_RECHARGE:
        case NPC_TASK_RELOAD:
            CreateMoveToHelp(npc, goal, task);
            break;
        case NPC_TASK_MOVERUN:
        case NPC_TASK_MOVECRAWL:
        case NPC_TASK_MOVECROUCH:
            CreatePlainMove(npc, goal, task);
            break;
        case NPC_TASK_BOUNDING:
            CreateBoundingMove(npc, goal, task);
            break;
        // A kind not listed gets no order from this step, and no trace marks it.
        default:
            break;
    }
}

Vertex3 TacticsAI::GetAdjacentNode(NPCPlayer& npc, const Vertex3& point) {
    // Starts as the point itself, so the caller gets that back if the picker writes nothing.
    Vertex3 out = point;
    GetAdjacentNode(npc, point, out, false);
    return out;
}

void TacticsAI::GetCoverNode(NPCPlayer& npc, Vertex3& destination, int32_t coverFlag) {
    // The comparison matters beyond its value: a bool argument selects the cover search overload,
    // while passing coverFlag unchanged would call this same method again without end. The
    // search's true or false answer is dropped, so the caller sees only what was written to
    // destination.
    GetCoverNode(npc, destination, coverFlag != 0);
}
