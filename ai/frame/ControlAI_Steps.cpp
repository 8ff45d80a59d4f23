// Control AI's task steps: what an NPC does at once, on the game thread, when a message about it
// arrives, and whether the message then goes on to Command AI. Every routine disposes of the
// message it is given exactly once: it hands it on, or releases it (lets it go out of scope).
#include <string>

#include "ai/frame/Astar.h"
#include "ai/frame/ControlAI.h"
#include "ai/frame/FrameTrace.h"
#include "ai/frame/GoalList.h"
#include "ai/frame/NPCKinds.h"
#include "ai/frame/NPCMap.h"
#include "ai/frame/NPCPlayer.h"
#include "ai/frame/TaskArgs.h"
#include "ai/frame/TaskList.h"
#include "ai/frame/ZelAI.h"
#include "core/BBox.h"
#include "core/CAICommands.h"
#include "core/CAIGameMessages.h"
#include "core/CAIMessage.h"
#include "core/GameObjInfo.h"

// ---- Words of the steps ----

bool ControlAI::IsVisible(const NPCPlayer& npc) const {
    return npc.HasState(NPC_VISIBLE_STATE);
}

bool ControlAI::IsSteady(const NPCPlayer& npc) const {
    return !npc.HasState(NPC_BROKEN_STATE | NPC_PANIC_STATE);
}

bool ControlAI::IsOnTrainingGoal(const NPCPlayer& npc) const {
    // The lock spans both the lookup and the read of the type, since the goal pointer is used in
    // between. An NPC whose goal is not in the list counts as not training.
    std::lock_guard guard(m_pAI->AILock());
    const NPCGoal* goal = m_pAI->GetGoals().Find(npc.m_iGoal);
    return goal != nullptr && goal->m_ucType == NPC_GOAL_TRAINING;
}

void ControlAI::SetStanceIfDifferent(NPCPlayer& npc, int32_t stance) {
    // Skipping an unchanged stance lets the step routines ask for a stance on every message
    // without repeating the stance action.
    if (npc.m_iStance != stance) {
        DoNPCstance(npc, stance);
    }
}

void ControlAI::SetStateBit(NPCPlayer& npc, uint32_t bit, bool on) {
    // Changing one bit rewrites the whole state word, so it is done under the lock; otherwise a
    // change to another bit made at the same time could be lost.
    std::lock_guard guard(m_pAI->AILock());
    if (on) {
        npc.m_dwState |= bit;
    } else {
        npc.m_dwState &= ~bit;
    }
}

void ControlAI::ShootBack(NPCPlayer& npc, const CAIMessage& damaged) {
    // The cast is unchecked, so callers must have established that the message is NPC_DAMAGED. If
    // the inflictor is not found among the NPCs, the shot is made without a named target.
    const int32_t inflictor = static_cast<const CAIDamagedMsg&>(damaged).GetInflictorID();
    if (NPCPlayer* target = m_pAI->GetNPCMap().Find(inflictor, true)) {
        DoNPCShootTarget(npc, *target);
    } else {
        DoNPCShoot(npc, nullptr);
    }
}

void ControlAI::HandOn(std::unique_ptr<CAIMessage> message) {
    // An empty pointer is accepted, so a routine that may be called without a message can end here
    // without testing for it.
    if (message) {
        SendMsgToCmdAI(std::move(message));
    }
}

void ControlAI::Tail(std::unique_ptr<CAIMessage> message) {
    if (!message) {
        return;
    }
    // Only blocked messages are checked for duplicates. Other types go on even if a similar one is
    // waiting.
    if (message->GetType() == NPC_BLOCKED && m_pAI->GetMsgQueue().IsQueued(*message)) {
        return;  // the same NPC's block already waits for Command AI
    }
    SendMsgToCmdAI(std::move(message));
}

bool ControlAI::HasPath(const NPCPlayer& npc) const {
    std::lock_guard guard(m_pAI->AILock());
    return npc.m_pvxPath3D != nullptr;
}

bool ControlAI::NextPathVertex(NPCPlayer& npc, Vertex3& vertex) {
    std::lock_guard guard(m_pAI->AILock());
    const Vertex3* next = npc.GetNextPathVertex();
    if (next == nullptr) {
        return false;
    }
    // The vertex is copied while the lock is held, because the pointer leads into the NPC's path.
    // When there is no next vertex, the caller's variable is left as it was.
    vertex = *next;
    return true;
}

// ---- Step routines ----

void ControlAI::DoNPCmoving(NPCPlayer& npc, std::unique_ptr<CAIMessage> message) {
    CONTROL_TRACE("DoNPCmoving", "NPC %d Goal %d Task %d \n", npc.m_iID, npc.m_iGoal, npc.m_iTask);
    const CAIMessage* m = message.get();
    // A formation step may consume the message. When it returns false the message is still held
    // here, so m stays valid for the rest of the routine.
    if (npc.m_iTask == NPC_TASK_FORMATION && FormationTakes(npc, message)) {
        return;
    }
    // An escorted NPC that arrives in view drops prone first and then calls up its stopped
    // escorts, so it is already down while they close in.
    if (IsKind(m, NPC_ARRIVED) && npc.HasState(NPC_ESCORTED_STATE)) {
        if (IsVisible(npc)) {
            SetStanceIfDifferent(npc, NPC_STANCE_PRONE);
        }
        PingEscorts(npc);
    }
    if (npc.m_iTask == NPC_TASK_FLOCKING && npc.HasState(NPC_CAPTURED_STATE) &&
        IsKind(m, NPC_ARRIVED)) {
        SetStanceIfDifferent(npc, NPC_STANCE_STAND);
    }
    // Stays 0 when no shot was tried. The result is kept because ShootAgain takes it once the
    // message has been handed on or the next leg has been sent.
    int32_t shot = 0;
    const int32_t task = npc.m_iTask;
    // Fleeing, flocking and avoiding NPCs keep moving without firing, and NPCs on a training goal
    // never fire from here.
    if (task != NPC_TASK_RUNAWAY && task != NPC_TASK_FLOCKING && task != NPC_TASK_AVOID &&
        IsVisible(npc) && !IsOnTrainingGoal(npc)) {
        shot = DoNPCShoot(npc, nullptr);
    }
    // A call without a message still gets the stance and shooting above, but has nothing to pass
    // on.
    if (m == nullptr) {
        return;
    }
    switch (m->GetType()) {
        case NPC_DAMAGED:
            ShootBack(npc, *m);
            DoNPCdodge(npc);
            HandOn(std::move(message));
            return;
        case NPC_PLAYER_VISIBLE:
            HandOn(std::move(message));
            ShootAgain(npc, shot);
            return;
        case NPC_BUMPED:
            // With dispose set, the cover step takes over the message as well, so nothing may
            // touch it afterwards.
            DoNPCshootcover(npc, message, true);
            return;
        case NPC_ARRIVED:
            MoveOnAfterArrival(npc, std::move(message), shot, task);
            return;
        default:
            Tail(std::move(message));
            return;
    }
}

bool ControlAI::FormationTakes(NPCPlayer& npc, std::unique_ptr<CAIMessage>& message) {
    const CAIMessage* m = message.get();
    if (IsKind(m, NPC_ARRIVED) || IsKind(m, NPC_PLAYER_VISIBLE)) {
        HandOn(std::move(message));
        return true;
    }
    if (IsKind(m, NPC_DAMAGED)) {
        // Called without dispose, the cover step leaves the message in place, and it is handed on
        // exactly once on the next line. A damaged formation member therefore both takes cover and
        // informs Command AI.
        DoNPCshootcover(npc, message, false);
        HandOn(std::move(message));
        return true;
    }
    return false;
}

void ControlAI::MoveOnAfterArrival(NPCPlayer& npc, std::unique_ptr<CAIMessage> message,
                                   int32_t shot, int32_t task) {
    const Vertex3 point = static_cast<const CAIArrivedMsg&>(*message).GetVertex();
    bool atPoint;
    {
        std::lock_guard guard(m_pAI->AILock());
        // The comparison is exact: an arrival for any point other than the stored location does
        // not advance the path and goes to Command AI instead.
        atPoint = point == npc.m_vxLoc;
    }
    if (!atPoint || !HasPath(npc)) {
        HandOn(std::move(message));
        return;
    }
    CONTROL_TRACE("DoNPCmoving", "NPC %d is at %f,%f,%f \n", npc.m_iID, point.x, point.y, point.z);
    // A leg that was sent uses up the arrival, so Command AI hears nothing until the path gives
    // out. An empty leg hands the message on at once, and a missing vertex falls through to the
    // end-of-path stances.
    switch (LegStep(npc, LegKind::kMoving)) {
        case Leg::kSent:
            ShootAgain(npc, shot);
            return;  // released
        case Leg::kEmpty:
            HandOn(std::move(message));
            return;
        case Leg::kNoVertex:
            break;
    }
    // The end of the path: a bounding NPC goes down (prone outside, else kneeling), an
    // overwatcher kneels; every other task keeps its stance.
    if (task == NPC_TASK_BOUNDING) {
        SetStanceIfDifferent(
            npc, npc.m_lRoom == m_lOutsideRoom.load() ? NPC_STANCE_PRONE : NPC_STANCE_KNEEL);
    } else if (task == NPC_TASK_OVERWATCH) {
        SetStanceIfDifferent(npc, NPC_STANCE_KNEEL);
    }
    HandOn(std::move(message));
}

void ControlAI::DoNPCmovestealth(NPCPlayer& npc, std::unique_ptr<CAIMessage> message) {
    if (!IsKind(message.get(), NPC_ARRIVED)) {
        Tail(std::move(message));
        return;
    }
    // The arrival is used up only if another leg was sent. Without a path, or when the leg fails,
    // Command AI gets it and can decide what comes next.
    if (HasPath(npc) && LegStep(npc, LegKind::kStealth) == Leg::kSent) {
        return;  // released after a leg
    }
    HandOn(std::move(message));
}

void ControlAI::DoNPCpatrol(NPCPlayer& npc, std::unique_ptr<CAIMessage> message) {
    const CAIMessage* m = message.get();
    if (IsKind(m, NPC_DAMAGED)) {
        // A broken or panicked patroller neither fires back nor dodges here, but Command AI still
        // learns of the damage.
        if (IsSteady(npc)) {
            ShootBack(npc, *m);
            DoNPCdodge(npc);
        }
        HandOn(std::move(message));
        return;
    }
    if (!IsKind(m, NPC_ARRIVED)) {
        Tail(std::move(message));
        return;
    }
    {
        Vertex3 loc;
        {
            std::lock_guard guard(m_pAI->AILock());
            loc = npc.m_vxLoc;
        }
        CONTROL_TRACE("DoNPCpatrol", "NPC %d is at %f,%f,%f in room %d \n", npc.m_iID, loc.x, loc.y,
                      loc.z, npc.m_lRoom);
    }
    // A waiting NPC stays where it is: the arrival is dropped, so neither a new leg nor Command AI
    // can send it off. DoNPCrallyrepair clears this state once the help has been given.
    if (npc.HasState(NPC_WAITING_STATE)) {
        return;  // released
    }
    if (!HasPath(npc)) {
        HandOn(std::move(message));
        return;
    }
    Vertex3 vertex;
    // Unlike the moving and stealth steps, a patrol hands its arrival on even after starting a new
    // leg, so Command AI follows every stop along the route. The shot comes before the leg.
    if (NextPathVertex(npc, vertex)) {
        if (IsVisible(npc) && !npc.HasState(NPC_PANIC_STATE)) {
            DoNPCShoot(npc, nullptr);
        }
        LegTo(npc, vertex, LegKind::kPatrol);
    } else if (IsVisible(npc)) {
        DoNPCShoot(npc, nullptr);
    }
    HandOn(std::move(message));
}

void ControlAI::DoNPCpursue(NPCPlayer& npc, std::unique_ptr<CAIMessage> message) {
    // The dodge comes before the shot and does not depend on visibility or steadiness, while the
    // shot needs both.
    if (IsKind(message.get(), NPC_DAMAGED)) {
        DoNPCdodge(npc);
    }
    if (IsVisible(npc) && IsSteady(npc)) {
        DoNPCShoot(npc, message.get());
    }
    Tail(std::move(message));
}

void ControlAI::DoNPCambush(NPCPlayer& npc, std::unique_ptr<CAIMessage> message) {
    // Until the NPC is visible it keeps its stance and holds its fire, so the ambush is not given
    // away. An unsteady NPC still goes prone but does not shoot.
    if (IsVisible(npc)) {
        SetStanceIfDifferent(npc, NPC_STANCE_PRONE);
        if (IsSteady(npc)) {
            DoNPCShoot(npc, message.get());
        }
    }
    Tail(std::move(message));
}

void ControlAI::DoNPCcirclestrafe(NPCPlayer& npc, std::unique_ptr<CAIMessage> message) {
    int32_t circledId = 0;
    bool hasTask;
    {
        std::lock_guard guard(m_pAI->AILock());
        const NPCTask* task = npc.m_taskList.Find(npc.m_iGoal, static_cast<uint32_t>(npc.m_iTask));
        hasTask = task != nullptr;
        if (hasTask) {
            // The ID is copied under the lock so that the task is not needed after it is released.
            circledId = task_args::circle_strafe::Circled::Get(*task);
        }
    }
    NPCPlayer* circled = hasTask ? m_pAI->GetNPCMap().Find(circledId, true) : nullptr;
    // With no task or no NPC to circle, the step falls back to an ordinary shot and lets Command
    // AI decide, without taking another leg.
    if (circled == nullptr) {
        if (IsSteady(npc)) {
            DoNPCShoot(npc, message.get());
        }
        HandOn(std::move(message));
        return;
    }
    if (IsSteady(npc)) {
        DoNPCShootTarget(npc, *circled);
    }
    // Only an arrival moves the NPC along the circle. Other messages still trigger the aimed shot
    // above and then go on through Tail.
    if (IsKind(message.get(), NPC_ARRIVED) && HasPath(npc) &&
        LegStep(npc, LegKind::kCircleStrafe) == Leg::kSent) {
        return;  // released after a leg
    }
    Tail(std::move(message));
}

void ControlAI::DoNPCoverwatch(NPCPlayer& npc, std::unique_ptr<CAIMessage> message) {
    CONTROL_TRACE("DoNPCoverwatch", "NPC %d executing \n", npc.m_iID);
    const bool mayShoot = !IsOnTrainingGoal(npc);
    const CAIMessage* m = message.get();
    if (IsKind(m, NPC_DAMAGED)) {
        // Damage ends here and is not passed to Command AI, so being hit does not by itself pull
        // the NPC off its watch. The training check guards the other shots but not this return
        // fire.
        if (IsSteady(npc)) {
            ShootBack(npc, *m);
            DoNPCdodge(npc);
        }
        return;  // released
    }
    if (mayShoot && IsSteady(npc)) {
        DoNPCShoot(npc, m);
    }
    if (npc.HasState(NPC_OVERWATCH_STATE)) {
        // Watching only makes sense while someone is being covered. Once the last partner is gone
        // the overwatch bit is cleared and the NPC stands, so later messages take the standing
        // branch below.
        if (!HasSquadPartner(npc)) {
            SetStateBit(npc, NPC_OVERWATCH_STATE, false);
            SetStanceIfDifferent(npc, NPC_STANCE_STAND);
        } else {
            SetStanceIfDifferent(npc, NPC_STANCE_KNEEL);
        }
    } else {
        SetStanceIfDifferent(npc, NPC_STANCE_STAND);
    }
    if (IsKind(m, NPC_PLAYER_VISIBLE)) {
        if (mayShoot && IsSteady(npc)) {
            DoNPCShoot(npc, m);
        }
        HandOn(std::move(message));
        return;
    }
    Tail(std::move(message));
}

void ControlAI::DoNPCmovecover(NPCPlayer& npc, std::unique_ptr<CAIMessage>& message, bool dispose) {
    // Every exit goes through this helper. With dispose false the caller's message is left alone
    // and remains its responsibility; otherwise it is released after a leg or passed to Tail.
    auto finish = [&](bool release) {
        if (!dispose) {
            return;
        }
        if (release) {
            message.reset();
        } else {
            Tail(std::move(message));
        }
    };
    bool tryLeg = false;
    if (npc.m_iTask == NPC_TASK_SUPPORT) {
        // A visible supporter stops and kneels instead of walking on in view; it takes the next
        // leg only while unseen.
        if (IsVisible(npc)) {
            SetStanceIfDifferent(npc, NPC_STANCE_KNEEL);
            finish(false);
            return;
        }
        tryLeg = true;
    } else {
        if (!IsCivilian(npc) && IsVisible(npc) && !npc.HasState(NPC_PANIC_STATE)) {
            DoNPCShoot(npc, nullptr);
        }
        Vertex3 dest;
        {
            std::lock_guard guard(m_pAI->AILock());
            dest = npc.m_vxDest;
        }
        // Other tasks move on only when the pathfinder reports that the destination cannot be
        // seen, since a spot in view would be no cover.
        tryLeg = HasPath(npc) && !m_pAI->GetAstar(ZelAI::kGameSlot).CanBeSeen(&npc, dest);
    }
    if (tryLeg && HasPath(npc) && LegStep(npc, LegKind::kPlain) == Leg::kSent) {
        finish(true);
        return;
    }
    finish(false);
}

void ControlAI::DoNPCshootcover(NPCPlayer& npc, std::unique_ptr<CAIMessage>& message,
                                bool dispose) {
    // NPCs with control 0 are not steered: no stance, shot or move. Without dispose the message
    // remains for the caller to hand on.
    if (npc.m_ucControl == 0) {
        if (dispose) {
            message.reset();
        }
        return;
    }
    if (IsKind(message.get(), NPC_DAMAGED)) {
        SetStanceIfDifferent(npc, NPC_STANCE_PRONE);
    }
    DoNPCShoot(npc, message.get());
    DoNPCmovecover(npc, message, dispose);
}

void ControlAI::MoveShootDelay(NPCPlayer& npc, uint32_t now, DelayTrace trace, int hitsLeft) {
    // The wait is 500 plus a random part, which keeps NPCs from acting in step. At time 10000 with
    // a random part of 120, m_dwTime becomes 10620.
    const uint32_t wait = 500U + static_cast<uint32_t>(m_pAI->Random(500, npc));
    uint32_t until;
    {
        std::lock_guard guard(m_pAI->AILock());
        // A nonzero m_dwTime marks a delay as started; the callers begin a new one only when they
        // read 0.
        npc.m_dwTime = now + wait;
        until = npc.m_dwTime;
    }
    switch (trace) {
        case DelayTrace::kMoveShoot:
            CONTROL_TRACE("DoNPCmoveshoot", "NPC %d delaying until %u \n", npc.m_iID, until);
            break;
        case DelayTrace::kHitRunCount:
            CONTROL_TRACE("DoNPChitrun", "NPC %d delaying until %u  with hit count at %d \n",
                          npc.m_iID, until, hitsLeft);
            break;
        case DelayTrace::kHitRun:
            CONTROL_TRACE("DoNPChitrun", "NPC %d delaying until %u \n", npc.m_iID, until);
            break;
    }
    SetMoveShootCallBack(npc, now);
}

void ControlAI::DoNPCmoveshoot(NPCPlayer& npc, std::unique_ptr<CAIMessage> message) {
    ZelAI& ai = *m_pAI;
    const CAIMessage* m = message.get();
    if (m != nullptr) {
        if (const std::string* name = ai.KindName(m->GetType())) {
            CONTROL_BLOCK_TRACE("DoNPCmoveshoot", "NPC %d responding to %s message \n", npc.m_iID,
                                name->c_str());
        }
    }
    const uint32_t now = ai.GetGameTime();
    // For hit and run, a call without a message ends the delay: the time is cleared first, so the
    // step that follows the ping can start a fresh one. A real message simply goes on.
    if (npc.m_iTask == NPC_TASK_HITRUN) {
        if (m == nullptr) {
            {
                std::lock_guard guard(ai.AILock());
                npc.m_dwTime = 0;
            }
            PingNPC(npc);
        } else {
            Tail(std::move(message));
        }
        return;
    }
    if (npc.m_iTask != NPC_TASK_SHOOTCOVER) {
        return;  // released
    }
    CONTROL_BLOCK_TRACE("DoNPCmoveshoot", "NPC %d NPC_TASK_SHOOTCOVER \n", npc.m_iID);
    auto waiting = [&] {
        std::lock_guard guard(ai.AILock());
        return npc.m_dwTime;
    };
    // Runs only once a delay has been started. A call without a message ends it; a sighting is
    // passed on only after its time has passed. With the delay ending at 10620, a sighting at
    // 10300 is dropped and one at 10700 is handed on.
    auto wakeUp = [&](bool visible) {
        if (m == nullptr) {
            PingNPC(npc);
            std::lock_guard guard(ai.AILock());
            npc.m_dwTime = 0;
        } else if (m->GetType() == NPC_PLAYER_VISIBLE) {
            if (waiting() < now) {
                HandOn(std::move(message));
            }
        } else if (visible) {
            HandOn(std::move(message));
        } else {
            Tail(std::move(message));
        }
    };
    if (IsVisible(npc)) {
        CONTROL_TRACE("DoNPCmoveshoot", "NPC %d NPC_VISIBLE_STATE \n", npc.m_iID);
        SetStanceIfDifferent(npc, NPC_STANCE_KNEEL);
        if (IsSteady(npc)) {
            DoNPCShoot(npc, m);
        }
        // The first pass fires from a kneel and starts the delay, using up the message. Later
        // passes kneel, fire and drop prone again before deciding what to do with theirs.
        if (waiting() == 0) {
            MoveShootDelay(npc, now, DelayTrace::kMoveShoot, 0);
            return;  // released
        }
        SetStanceIfDifferent(npc, NPC_STANCE_PRONE);
        wakeUp(true);
        return;
    }
    CONTROL_TRACE("DoNPCmoveshoot", "NPC %d not in view \n", npc.m_iID);
    if (waiting() == 0) {
        MoveShootDelay(npc, now, DelayTrace::kMoveShoot, 0);
        return;  // released
    }
    wakeUp(false);
}

void ControlAI::DoNPChitrun(NPCPlayer& npc, std::unique_ptr<CAIMessage> message) {
    ZelAI& ai = *m_pAI;
    // Also called by Command AI on the AI thread.
    std::lock_guard aiLock(m_pAI->AILock());
    NPCTask* task;
    int32_t hits = 0;
    {
        std::lock_guard guard(ai.AILock());
        task = npc.m_taskList.Find(npc.m_iGoal, NPC_TASK_HITRUN);
        if (task != nullptr) {
            hits = task_args::hit_run::Hits::Get(*task);
        }
    }
    if (task == nullptr) {
        return;  // released
    }
    const uint32_t now = ai.GetGameTime();
    const CAIMessage* m = message.get();
    auto waiting = [&] {
        std::lock_guard guard(ai.AILock());
        return npc.m_dwTime;
    };
    // Each call with hits left uses one up, whether or not the NPC is visible or already waiting.
    // With 2 hits left, two calls bring the count to 0 and the third takes the final branch below.
    if (hits != 0) {
        {
            std::lock_guard guard(ai.AILock());
            task_args::hit_run::Hits::Set(*task, hits - 1);
        }
        if (IsVisible(npc)) {
            SetStanceIfDifferent(npc, NPC_STANCE_PRONE);
            if (IsSteady(npc)) {
                DoNPCShoot(npc, m);
            }
            if (waiting() == 0) {
                MoveShootDelay(npc, now, DelayTrace::kHitRunCount, hits - 1);
                return;  // released
            }
        } else if (waiting() == 0) {
            MoveShootDelay(npc, now, DelayTrace::kHitRun, hits - 1);
            return;  // released
        }
        Tail(std::move(message));
        return;
    }
    if (IsVisible(npc) && IsSteady(npc)) {
        DoNPCShoot(npc, m);
    }
    {
        std::lock_guard guard(ai.AILock());
        // Clearing the time closes the last delay, so whatever task comes next does not mistake it
        // for its own.
        npc.m_dwTime = 0;
    }
    if (m != nullptr) {
        Tail(std::move(message));
    } else {
        PingNPC(npc);
    }
}
