// The thirteen table rule sets of task priorities. Each computes the conditions its table uses,
// once, before it walks the NPC's own tasks of its current goal; then every listed task kind gets
// its steps, left to right, each one that applies overwriting the priority.
#include <functional>
#include <initializer_list>
#include <mutex>

#include "ai/command/CommandAI.h"
#include "ai/frame/AITrace.h"
#include "ai/frame/ControlAI.h"
#include "ai/frame/NPCKinds.h"
#include "ai/frame/NPCMap.h"
#include "ai/frame/TaskList.h"
#include "ai/frame/WeaponList.h"
#include "ai/frame/ZelAI.h"

namespace {

// What a rule set knows when it walks: the message kind and the conditions it computed.
struct Facts {
    int kind = 0;  // 0: no message
    bool vis = false;
    bool seen = false;
    bool eng = false;
    bool wait = false;
    bool capt = false;
    bool opfor = false;
    int dist = 0;
    bool clear = false;
    bool atObj = false;
    bool sqObj = false;
    bool sqOw = false;
    bool alone = false;
    bool tRoom = false;
    bool objClear = false;
    bool melee = false;
    bool weapon = false;
    int range = 0;
    bool nco = false;
    bool rNeed = false;
    bool sup = false;
    bool pNeed = false;
    bool out = false;
    bool noOw = false;
    bool civ = false;
    bool tgt0 = false;
    int obs2 = 0;
    bool player = false;
    bool coin = false;

    bool Msg(std::initializer_list<int> kinds) const {
        for (int k : kinds) {
            if (kind != 0 && kind == k) {
                return true;
            }
        }
        return false;
    }
    // A nearest enemy in the room that stands beyond half the weapon's range, or a clear room.
    bool OutOfReach() const { return dist != 0 && weapon && (clear || range / 2 < dist); }
};

// The support rules that several goals share.
void SupportRules(int type, const Facts& f, int32_t& p) {
    if (type == NPC_TASK_RALLY) {
        p = 6;
        if (f.rNeed && !f.Msg({3, 9})) {
            p = f.vis ? 8 : 9;
        }
    } else if (type == NPC_TASK_REPAIR) {
        p = 6;
        if (f.pNeed) {
            p = f.vis ? 9 : 8;
        }
    }
}

}  // namespace

// Computes the conditions a rule set names and walks the NPC's tasks of its goal.
class RuleWalk {
public:
    enum Need : unsigned {
        kOpfor = 1U << 0,
        kDist = 1U << 1,
        kClear = 1U << 2,
        kAtObj = 1U << 3,
        kSqObj = 1U << 4,
        kSqOw = 1U << 5,
        kAlone = 1U << 6,
        kTRoom = 1U << 7,
        kObjClear = 1U << 8,
        kMelee = 1U << 9,
        kWeapon = 1U << 10,
        kRally = 1U << 11,
        kRepair = 1U << 12,
        kCoin = 1U << 13,
    };

    RuleWalk(ZelAI& ai, NPCPlayer& npc, const CAIMessage* message, unsigned needs)
        : m_ai(ai), m_npc(npc) {
        ControlAI& control = ai.GetControlAI();
        m_facts.kind = message != nullptr ? message->GetType() : 0;
        // The queries run once, in table order, before the walk.
        if ((needs & kSqObj) != 0) {
            m_facts.sqObj = control.IsSquadAtGoalObjective(npc);
        }
        if ((needs & kAtObj) != 0) {
            Vertex3 point;
            int32_t room = 0;
            m_facts.atObj = control.IsAtGoalObjective(npc, point, room);
        }
        if ((needs & kOpfor) != 0) {
            m_facts.opfor = control.AreOpforsKnown(npc);
        }
        if ((needs & kSqOw) != 0) {
            m_facts.sqOw = control.IsSquadOverwatching(npc);
        }
        if ((needs & kAlone) != 0) {
            m_facts.alone = control.CountSquad(npc) == 1;
        }
        if ((needs & kDist) != 0 && m_facts.opfor) {
            int distance = 0;
            control.GetNearestOpfor(npc.m_ucTeamID, npc.m_vxLoc, npc.m_lRoom, distance);
            m_facts.dist = distance;
        }
        if ((needs & kCoin) != 0) {
            const int draw = ai.Random(32767, npc);
            m_facts.clear = ai.GetNPCMap().IsRoomClear(npc);
            m_facts.coin = (draw & 1) != 0 && !m_facts.clear;
        }
        if ((needs & kClear) != 0) {
            m_facts.clear = ai.GetNPCMap().IsRoomClear(npc);
        }
        if ((needs & kTRoom) != 0) {
            m_facts.tRoom = control.IsInTargetRoom(npc);
        }
        if ((needs & kObjClear) != 0) {
            m_facts.objClear = control.IsObjectiveClear(npc);
        }
        if ((needs & kMelee) != 0) {
            m_facts.melee = control.HasMeleeWeapon(npc);
        }
        if ((needs & kWeapon) != 0) {
            if (const NPCWeapon* weapon = npc.m_weaponList.Find(npc.m_iWeapon)) {
                m_facts.weapon = true;
                m_facts.range = weapon->m_iRange;
            }
        }
        if ((needs & kRally) != 0) {
            control.CheckRallyNeed(npc, m_facts.rNeed, m_facts.nco);
        }
        if ((needs & kRepair) != 0) {
            control.CheckRepairNeed(npc, m_facts.pNeed, m_facts.sup);
        }
        // State bits are read after the queries (OPFOR may have cleared ENGAGED).
        m_facts.vis = npc.HasState(NPC_VISIBLE_STATE);
        m_facts.seen = npc.HasState(NPC_SEEN_STATE);
        m_facts.eng = npc.HasState(NPC_ENGAGED_STATE);
        m_facts.wait = npc.HasState(NPC_WAITING_STATE);
        m_facts.capt = npc.HasState(NPC_CAPTURED_STATE);
        m_facts.out = npc.m_lRoom == control.m_lOutsideRoom.load();
        m_facts.noOw = !control.m_bAllowOverwatch.load();
        m_facts.civ = npc.m_ucClassID == 9 || npc.m_ucClassID == 19;
        m_facts.tgt0 = npc.m_iShootTarget == 0;
        m_facts.obs2 = 2 * npc.m_ucObservation;
        m_facts.player = npc.m_ucControl == 0;
    }

    const Facts& facts() const { return m_facts; }

    // The steps of one task kind: rule (kind, facts, priority in/out).
    void Walk(const std::function<void(int, const Facts&, int32_t&, const NPCTask&)>& rule) {
        std::lock_guard lock(m_ai.GetNPCMap());
        for (const auto& [key, task] : m_npc.m_taskList) {
            if (task->m_iOwner == m_npc.m_iGoal) {
                rule(static_cast<int>(task->m_uType), m_facts, task->m_iPriority, *task);
            }
        }
    }

private:
    ZelAI& m_ai;
    NPCPlayer& m_npc;
    Facts m_facts;
};

namespace {

// The first trace line of a table rule set; none without a named message kind.
void TraceMessage(ZelAI& ai, const char* method, const NPCPlayer& npc, const CAIMessage* message) {
    if (message == nullptr) {
        return;
    }
    if (const std::string* name = ai.MessageNames().GetName(message->GetType())) {
        AI_TRACE("CommandAI::%s() NPC %d Team %d Message %s \n", method, npc.m_iID, npc.m_ucTeamID,
                 name->c_str());
    }
}

}  // namespace

void CommandAI::UpdateFormationTasks(NPCPlayer& npc, const CAIMessage* message) {
    if (npc.HasState(NPC_DEAD_STATE)) {
        return;
    }
    TraceMessage(*m_pAI, "UpdateFormationTasks", npc, message);
    RuleWalk walk(*m_pAI, npc, message, RuleWalk::kOpfor);
    walk.Walk([](int type, const Facts& f, int32_t& p, const NPCTask&) {
        switch (type) {
            case NPC_TASK_SHOOTCOVER:
                p = 7;
                if (f.vis && f.opfor)
                    p = 8;
                if (f.Msg({3}))
                    p = 9;
                break;
            case NPC_TASK_OVERWATCH:
                p = 7;
                if (f.vis && f.opfor)
                    p = 8;
                if (f.noOw)
                    p = 6;
                break;
            case NPC_TASK_FORMATION:
                p = 7;
                if (!f.opfor)
                    p = 9;
                break;
            default:
                break;
        }
    });
}

void CommandAI::UpdatePreservationTasks(NPCPlayer& npc, const CAIMessage* message) {
    if (npc.HasState(NPC_DEAD_STATE)) {
        return;
    }
    TraceMessage(*m_pAI, "UpdatePreservationTasks", npc, message);
    RuleWalk walk(*m_pAI, npc, message, RuleWalk::kOpfor | RuleWalk::kRally | RuleWalk::kRepair);
    walk.Walk([](int type, const Facts& f, int32_t& p, const NPCTask&) {
        switch (type) {
            case NPC_TASK_MOVECOVER:
                p = 7;
                if (f.vis)
                    p = f.opfor ? 9 : 8;
                break;
            case NPC_TASK_SHOOTCOVER:
                p = 7;
                if (f.vis && f.opfor)
                    p = 8;
                if (f.Msg({9}))
                    p = 9;
                break;
            case NPC_TASK_RUNAWAY:
                p = 7;
                if (f.Msg({1, 4}))
                    p = 8;
                if (f.Msg({3, 9}))
                    p = 9;
                if (f.rNeed || f.pNeed)
                    p = 7;
                break;
            case NPC_TASK_AVOID:
                p = 7;
                if (f.Msg({1, 4}))
                    p = 9;
                if (f.Msg({3, 9}))
                    p = 8;
                if (f.rNeed || f.pNeed)
                    p = 7;
                break;
            default:
                SupportRules(type, f, p);
                break;
        }
    });
}

void CommandAI::UpdateDelayTasks(NPCPlayer& npc, const CAIMessage* message) {
    if (npc.HasState(NPC_DEAD_STATE)) {
        return;
    }
    TraceMessage(*m_pAI, "UpdateDelayTasks", npc, message);
    RuleWalk walk(*m_pAI, npc, message, RuleWalk::kOpfor);
    walk.Walk([](int type, const Facts& f, int32_t& p, const NPCTask&) {
        switch (type) {
            case NPC_TASK_SHOOTCOVER:
                p = 7;
                if (f.vis && f.opfor)
                    p = 8;
                if (f.Msg({3}))
                    p = 9;
                break;
            case NPC_TASK_HITRUN:
                if (!f.vis)
                    p = f.opfor ? 8 : 7;
                if (f.Msg({3}))
                    p = 6;
                break;
            case NPC_TASK_AMBUSH:
                if (!f.vis)
                    p = f.opfor ? 6 : 7;
                if (f.Msg({3}))
                    p = 6;
                break;
            default:
                break;
        }
    });
}

void CommandAI::UpdateInfiltrateTasks(NPCPlayer& npc, const CAIMessage* message) {
    if (npc.HasState(NPC_DEAD_STATE)) {
        return;
    }
    TraceMessage(*m_pAI, "UpdateInfiltrateTasks", npc, message);
    RuleWalk walk(*m_pAI, npc, message, RuleWalk::kAtObj | RuleWalk::kOpfor);
    const int32_t current = npc.m_iTask;
    walk.Walk([current](int type, const Facts& f, int32_t& p, const NPCTask&) {
        switch (type) {
            case NPC_TASK_SHOOTCOVER:
                p = 7;
                if (f.vis && f.opfor)
                    p = 8;
                if (f.atObj)
                    p = 8;
                break;
            case NPC_TASK_MOVESTEALTH:
                if (f.vis) {
                    p = 7;
                } else if (f.Msg({6}) && current == NPC_TASK_MOVESTEALTH) {
                    p = 6;
                } else {
                    p = 8;
                }
                if (f.seen)
                    p = 6;
                break;
            case NPC_TASK_OVERWATCH:
                p = f.seen ? 8 : 5;
                if (f.seen && f.vis)
                    p = 6;
                if (f.seen && f.atObj)
                    p = 6;
                if (f.noOw)
                    p = 1;
                break;
            case NPC_TASK_BOUNDING:
                p = 5;
                if (f.out && !f.atObj && !f.vis && !f.seen)
                    p = 8;
                if (f.noOw)
                    p = 1;
                break;
            default:
                break;
        }
    });
}

void CommandAI::UpdateAreaTasks(NPCPlayer& npc, const CAIMessage* message) {
    if (npc.HasState(NPC_DEAD_STATE)) {
        return;
    }
    TraceMessage(*m_pAI, "UpdateAreaTasks", npc, message);
    RuleWalk walk(*m_pAI, npc, message,
                  RuleWalk::kSqObj | RuleWalk::kOpfor | RuleWalk::kSqOw | RuleWalk::kAlone |
                      RuleWalk::kDist | RuleWalk::kClear | RuleWalk::kRally | RuleWalk::kRepair |
                      RuleWalk::kWeapon);
    ControlAI& control = m_pAI->GetControlAI();
    NPCPlayer* self = &npc;
    walk.Walk([&control, self](int type, const Facts& f, int32_t& p, const NPCTask&) {
        const bool hit = f.Msg({3, 9});
        switch (type) {
            case NPC_TASK_ACTIVATE:
                p = 7;
                if (f.sqObj)
                    p = 9;
                break;
            case NPC_TASK_MOVECOVER:
                p = 6;
                if (f.vis && hit)
                    p = 9;
                if (f.vis && !hit && !f.clear)
                    p = 8;
                if (f.vis && f.opfor && f.OutOfReach())
                    p = 6;
                break;
            case NPC_TASK_SHOOTCOVER:
                p = 6;
                if (!f.sup && hit)
                    p = f.clear || !f.vis ? 8 : 9;
                if (!f.sup && hit && f.opfor && f.OutOfReach())
                    p = 6;
                break;
            case NPC_TASK_CIRCLESTRAFE:
                p = 5;
                if (!f.opfor || f.sup)
                    p = 4;
                if (f.opfor && f.dist != 0 && !f.sup && f.vis &&
                    (f.obs2 >= f.dist || control.HasMeleeWeapon(*self) || f.clear)) {
                    p = 9;
                }
                break;
            case NPC_TASK_OVERWATCH:
                p = 8;
                if (f.alone)
                    p = f.player ? 5 : 7;
                if (f.sqObj && f.vis)
                    p = 6;
                if (!f.sqObj && hit)
                    p = 5;
                if (!f.sqObj && f.Msg({1}) && f.vis)
                    p = 6;
                if (f.noOw)
                    p = 1;
                break;
            case NPC_TASK_FORMATION:
                p = 6;
                break;
            case NPC_TASK_SUPPORT:
                p = 4;
                break;
            case NPC_TASK_MOVERUN:
                p = 5;
                if (f.noOw)
                    p = 8;
                break;
            case NPC_TASK_MOVECRAWL:
                if (f.sqObj) {
                    p = 5;
                } else if (!f.opfor) {
                    p = 7;
                } else if (!hit && !f.sqOw) {
                    p = 6;
                } else {
                    p = 9;
                }
                break;
            case NPC_TASK_MOVECROUCH:
                p = 5;
                break;
            case NPC_TASK_BOUNDING:
                p = 5;
                if (f.out && !f.sqObj && !f.vis && !hit)
                    p = 8;
                if (f.player && f.alone)
                    p = 8;
                if (f.noOw)
                    p = 1;
                break;
            default:
                SupportRules(type, f, p);
                break;
        }
    });
}

void CommandAI::UpdateDestroyTasks(NPCPlayer& npc, const CAIMessage* message) {
    if (npc.HasState(NPC_DEAD_STATE)) {
        return;
    }
    if (message != nullptr) {
        if (const std::string* name = m_pAI->MessageNames().GetName(message->GetType())) {
            AI_TRACE("CommandAI::UpdateDestroyTasks() NPC %d Team %d Message %s Visible=%d \n",
                     npc.m_iID, npc.m_ucTeamID, name->c_str(),
                     npc.HasState(NPC_VISIBLE_STATE) ? 1 : 0);
        }
    }
    RuleWalk walk(*m_pAI, npc, message,
                  RuleWalk::kOpfor | RuleWalk::kAlone | RuleWalk::kTRoom | RuleWalk::kRally |
                      RuleWalk::kRepair);
    AI_TRACE("CommandAI::UpdateDestroyTasks() bKnownOpfors=%d bIsAlone=%d bIsInTargetRoom=%d \n",
             walk.facts().opfor, walk.facts().alone, walk.facts().tRoom);
    walk.Walk([](int type, const Facts& f, int32_t& p, const NPCTask&) {
        switch (type) {
            case NPC_TASK_MOVECOVER:
                if (f.Msg({6}))
                    p = f.vis ? 8 : 6;
                if (f.Msg({1, 4}))
                    p = 7;
                if (!f.opfor)
                    p = 6;
                break;
            case NPC_TASK_SHOOTCOVER:
                if (f.Msg({6}))
                    p = f.vis ? 9 : 7;
                if (f.Msg({1, 4}))
                    p = 9;
                if (!f.opfor)
                    p = 5;
                break;
            case NPC_TASK_STANDSHOOT:
                p = 5;
                if (f.tRoom && !f.vis)
                    p = 8;
                break;
            case NPC_TASK_OVERWATCH:
                if (f.opfor)
                    p = 6;
                if (!f.opfor)
                    p = f.alone || f.tRoom ? 6 : 8;
                if (f.noOw)
                    p = 1;
                break;
            case NPC_TASK_BOUNDING:
                p = 5;
                if (f.alone && f.out)
                    p = 8;
                if (f.alone && !f.out && !f.tRoom)
                    p = 7;
                if (f.out && !f.alone && !f.Msg({3, 9}))
                    p = 8;
                if (f.noOw)
                    p = 1;
                break;
            default:
                SupportRules(type, f, p);
                break;
        }
    });
}

void CommandAI::UpdateCaptureTasks(NPCPlayer& npc, const CAIMessage* message) {
    if (npc.HasState(NPC_DEAD_STATE)) {
        return;
    }
    TraceMessage(*m_pAI, "UpdateCaptureTasks", npc, message);
    RuleWalk walk(*m_pAI, npc, message, RuleWalk::kOpfor);
    walk.Walk([](int type, const Facts& f, int32_t& p, const NPCTask&) {
        switch (type) {
            case NPC_TASK_SHOOTCOVER:
                p = f.opfor ? 7 : 6;
                if (f.Msg({3, 9}))
                    p = 9;
                break;
            case NPC_TASK_CAPTURE:
                p = 8;
                if (f.Msg({3, 9}))
                    p = 6;
                break;
            default:
                break;
        }
    });
}

void CommandAI::UpdateGetItemTasks(NPCPlayer& npc, const CAIMessage* message) {
    if (npc.HasState(NPC_DEAD_STATE)) {
        return;
    }
    TraceMessage(*m_pAI, "UpdateGetItemTasks", npc, message);
    RuleWalk walk(*m_pAI, npc, message, RuleWalk::kOpfor);
    walk.Walk([](int type, const Facts& f, int32_t& p, const NPCTask&) {
        switch (type) {
            case NPC_TASK_MOVECOVER:
                if (f.Msg({6}))
                    p = f.vis ? 8 : 7;
                if (f.Msg({1, 4}))
                    p = 8;
                if (!f.opfor)
                    p = 7;
                break;
            case NPC_TASK_SHOOTCOVER:
                if (f.Msg({6}))
                    p = f.vis ? 9 : (f.eng ? 8 : 6);
                if (f.Msg({1, 4}))
                    p = 9;
                if (!f.opfor)
                    p = 6;
                break;
            case NPC_TASK_OVERWATCH:
                p = f.opfor ? 6 : 8;
                if (f.noOw)
                    p = 1;
                break;
            case NPC_TASK_PURSUE:
                if (f.Msg({6}))
                    p = f.vis ? 7 : (f.eng ? 9 : 8);
                if (f.Msg({1, 4}))
                    p = 7;
                if (!f.opfor)
                    p = 7;
                break;
            default:
                break;
        }
    });
}

void CommandAI::UpdateSeekTasks(NPCPlayer& npc, const CAIMessage* message) {
    if (npc.HasState(NPC_DEAD_STATE)) {
        return;
    }
    TraceMessage(*m_pAI, "UpdateSeekTasks", npc, message);
    RuleWalk walk(*m_pAI, npc, message,
                  RuleWalk::kOpfor | RuleWalk::kDist | RuleWalk::kCoin | RuleWalk::kRally |
                      RuleWalk::kRepair);
    AI_TRACE("CommandAI::UpdateSeekTasks() bKnownOpfors=%d iOpforDist=%d  \n", walk.facts().opfor,
             walk.facts().dist);
    walk.Walk([](int type, const Facts& f, int32_t& p, const NPCTask&) {
        const bool calm = !f.opfor || f.dist == 0 || f.clear;
        switch (type) {
            case NPC_TASK_MOVECOVER:
                if (f.Msg({6}))
                    p = f.vis ? 8 : 7;
                if (f.Msg({1, 4}))
                    p = 8;
                if (calm)
                    p = 7;
                break;
            case NPC_TASK_SHOOTCOVER:
                if (f.Msg({6}))
                    p = f.vis ? 9 : (f.eng ? (f.coin ? 9 : 8) : 6);
                if (f.Msg({1, 4, 9}))
                    p = 9;
                if (calm)
                    p = 6;
                break;
            case NPC_TASK_CIRCLESTRAFE:
                p = 5;
                if (!f.opfor)
                    p = 4;
                if (f.opfor && f.dist != 0 && f.obs2 >= f.dist)
                    p = f.coin ? 8 : 9;
                break;
            case NPC_TASK_OVERWATCH:
                p = f.opfor ? 6 : 8;
                if (f.noOw)
                    p = 1;
                break;
            case NPC_TASK_PURSUE:
                if (f.Msg({6})) {
                    if (f.vis) {
                        p = 7;
                    } else if (f.eng && f.obs2 < f.dist) {
                        p = f.coin ? 7 : 9;
                    } else if (f.dist != 0) {
                        p = 7;
                    } else {
                        p = 8;
                    }
                }
                if (f.Msg({1, 4}))
                    p = 7;
                if (!f.opfor)
                    p = 7;
                if (p == 9 && f.Msg({9}))
                    p = 8;
                break;
            case NPC_TASK_MOVECRAWL:
            case NPC_TASK_MOVECROUCH:
                p = 5;
                break;
            case NPC_TASK_BOUNDING:
                p = 5;
                if (f.out && f.vis && !f.Msg({3, 9}))
                    p = 8;
                if (f.noOw)
                    p = 1;
                break;
            default:
                SupportRules(type, f, p);
                break;
        }
    });
}

void CommandAI::UpdateAttackTasks(NPCPlayer& npc, const CAIMessage* message) {
    if (npc.HasState(NPC_DEAD_STATE)) {
        return;
    }
    if (message != nullptr) {
        if (const std::string* name = m_pAI->MessageNames().GetName(message->GetType())) {
            AI_TRACE("CommandAI::UpdateAttackTasks() NPC %d Team %d Room %d Message %s \n",
                     npc.m_iID, npc.m_ucTeamID, npc.m_lRoom, name->c_str());
        }
    }
    RuleWalk walk(*m_pAI, npc, message,
                  RuleWalk::kOpfor | RuleWalk::kDist | RuleWalk::kClear | RuleWalk::kRally |
                      RuleWalk::kRepair | RuleWalk::kAtObj | RuleWalk::kObjClear |
                      RuleWalk::kAlone | RuleWalk::kWeapon | RuleWalk::kMelee);
    const Facts& facts = walk.facts();
    AI_TRACE(
        "CommandAI::UpdateAttackTasks() bKnownOpfors=%d bAtObjective=%d bRepairCheck=%d "
        "bIsAlone=%d \n",
        facts.opfor, facts.atObj, facts.pNeed, facts.alone);
    walk.Walk([](int type, const Facts& f, int32_t& p, const NPCTask&) {
        const bool leader = f.nco || f.sup;
        switch (type) {
            case NPC_TASK_MOVECOVER:
                p = leader ? (f.objClear ? 6 : 8) : 6;
                break;
            case NPC_TASK_SHOOTCOVER:
                if (leader) {
                    p = 6;
                } else if (f.Msg({3})) {
                    p = 9;
                } else {
                    p = f.objClear || f.clear ? 6 : 7;
                }
                if (f.vis && !f.opfor)
                    p = 6;
                if (f.vis && f.opfor && !f.nco && !f.sup)
                    p = 9;
                if (f.vis && f.opfor && ((f.nco && !f.rNeed) || (f.sup && !f.pNeed)) &&
                    f.Msg({3})) {
                    p = 9;
                }
                if (f.vis && f.opfor && f.OutOfReach())
                    p = 6;
                break;
            case NPC_TASK_CIRCLESTRAFE:
                p = 5;
                if (f.sup || !f.opfor)
                    p = 4;
                if (f.opfor && f.dist != 0 && f.obs2 >= f.dist)
                    p = f.vis ? 9 : 6;
                if (f.opfor && f.dist != 0 && (f.melee || f.clear) && f.vis)
                    p = 9;
                break;
            case NPC_TASK_OVERWATCH:
                p = 7;
                if (!f.out)
                    p = 8;
                if (f.opfor)
                    p = f.vis ? 6 : 7;
                if (f.opfor && f.atObj)
                    p = 6;
                if (f.opfor && f.objClear)
                    p = 7;
                if (f.rNeed || f.pNeed || f.alone)
                    p = 7;
                if (f.noOw)
                    p = 1;
                break;
            case NPC_TASK_PURSUE:
                p = 6;
                if (f.atObj && f.opfor)
                    p = !f.rNeed && !f.pNeed && !f.Msg({3}) ? 9 : 7;
                if (f.atObj && !f.opfor && f.objClear)
                    p = 6;
                break;
            case NPC_TASK_SUPPORT:
                p = 4;
                break;
            case NPC_TASK_MOVERUN:
                p = 5;
                if (f.alone && !f.opfor)
                    p = 8;
                if (f.noOw)
                    p = 8;
                break;
            case NPC_TASK_MOVECRAWL:
                p = 5;
                if (f.alone && f.opfor && f.vis)
                    p = 8;
                if (f.noOw)
                    p = 1;
                break;
            case NPC_TASK_MOVECROUCH:
                p = 5;
                if (f.alone && f.opfor && !f.vis)
                    p = 8;
                if (f.noOw)
                    p = 1;
                break;
            case NPC_TASK_BOUNDING:
                p = 5;
                if (f.out && !f.alone)
                    p = 8;
                if (f.noOw)
                    p = 1;
                break;
            default:
                SupportRules(type, f, p);
                break;
        }
    });
}

void CommandAI::UpdateDefendTasks(NPCPlayer& npc, const CAIMessage* message) {
    if (npc.HasState(NPC_DEAD_STATE)) {
        return;
    }
    TraceMessage(*m_pAI, "UpdateDefendTasks", npc, message);
    RuleWalk walk(*m_pAI, npc, message,
                  RuleWalk::kOpfor | RuleWalk::kDist | RuleWalk::kClear | RuleWalk::kRally |
                      RuleWalk::kRepair);
    ControlAI& control = m_pAI->GetControlAI();
    NPCPlayer* self = &npc;
    walk.Walk([&control, self](int type, const Facts& f, int32_t& p, const NPCTask&) {
        switch (type) {
            case NPC_TASK_MOVECOVER:
                p = 7;
                if (f.Msg({1, 4}) && f.vis && f.tgt0)
                    p = 9;
                if (f.Msg({6}) && f.vis)
                    p = 8;
                if (f.civ)
                    p = f.Msg({3, 9}) ? 8 : 6;
                if (!f.opfor || f.clear)
                    p = 6;
                break;
            case NPC_TASK_SHOOTCOVER:
                if (f.Msg({1, 4}))
                    p = 8;
                if (f.Msg({6}) && !f.vis)
                    p = 7;
                if (f.Msg({6}) && f.vis && f.tgt0)
                    p = 9;
                if (!f.opfor || f.clear)
                    p = 6;
                if (f.civ)
                    p = 5;
                break;
            case NPC_TASK_CIRCLESTRAFE:
                p = 5;
                if (!f.opfor)
                    p = 4;
                if (f.opfor && f.dist != 0 && f.obs2 >= f.dist)
                    p = 9;
                if (f.opfor && f.dist != 0 && (control.HasMeleeWeapon(*self) || f.clear) && f.vis) {
                    p = 9;
                }
                if (f.opfor && f.dist != 0 && !f.vis)
                    p = 5;
                if (f.civ)
                    p = 5;
                break;
            case NPC_TASK_PURSUE:
                p = 7;
                if (!f.tgt0 && f.opfor && f.dist == 0)
                    p = 8;
                if (!f.opfor || f.civ)
                    p = 5;
                break;
            case NPC_TASK_PATROL:
                if (f.Msg({1, 4}))
                    p = 6;
                if (f.Msg({6}))
                    p = f.vis ? 6 : 8;
                if (!f.opfor)
                    p = 8;
                break;
            default:
                SupportRules(type, f, p);
                break;
        }
    });
}

void CommandAI::UpdateEscortTasks(NPCPlayer& npc, const CAIMessage* message) {
    if (npc.HasState(NPC_DEAD_STATE)) {
        return;
    }
    TraceMessage(*m_pAI, "UpdateEscortTasks", npc, message);
    RuleWalk walk(*m_pAI, npc, message, RuleWalk::kOpfor);
    walk.Walk([](int type, const Facts& f, int32_t& p, const NPCTask&) {
        switch (type) {
            case NPC_TASK_SHOOTCOVER:
                p = 8;
                if (f.vis)
                    p = 9;
                break;
            case NPC_TASK_SHOOTMOVE:
                p = 4;
                break;
            case NPC_TASK_ESCORT:
                p = 9;
                if (f.Msg({1, 3, 4, 9}) && !f.opfor)
                    p = 7;
                break;
            default:
                break;
        }
    });
}

void CommandAI::UpdateEscapeTasks(NPCPlayer& npc, const CAIMessage* message) {
    if (npc.HasState(NPC_DEAD_STATE)) {
        return;
    }
    TraceMessage(*m_pAI, "UpdateEscapeTasks", npc, message);
    RuleWalk walk(*m_pAI, npc, message, 0);
    walk.Walk([](int type, const Facts& f, int32_t& p, const NPCTask& task) {
        switch (type) {
            case NPC_TASK_RUNAWAY:
                p = 7;
                if (f.Msg({1, 4}))
                    p = 8;
                if (f.Msg({3, 9}))
                    p = 9;
                break;
            case NPC_TASK_FLOCKING:
                p = 4;
                if (!f.wait && f.capt && task.GetArg(0) != 0)
                    p = 9;
                break;
            case NPC_TASK_AVOID:
                p = 7;
                if (f.Msg({1, 4, 10}))
                    p = 9;
                if (f.Msg({3, 9}))
                    p = 8;
                break;
            case NPC_TASK_WAITESCORT:
                p = 8;
                if (f.Msg({3, 4, 9, 10}))
                    p = 6;
                if (!f.wait)
                    p = 6;
                break;
            case NPC_TASK_MOVERUN:
            case NPC_TASK_MOVECRAWL:
            case NPC_TASK_MOVECROUCH:
                p = 5;
                break;
            default:
                break;
        }
    });
}
