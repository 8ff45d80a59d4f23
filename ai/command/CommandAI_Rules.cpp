// The thirteen table rule sets of task priorities. Each asks the queries its table uses, once,
// before it walks the NPC's own tasks of its current goal; then every listed task kind gets its
// row's steps, left to right, each one that applies overwriting the priority.
#include <mutex>

#include "ai/command/CommandAI.h"
#include "ai/command/TaskRuleFacts.h"
#include "ai/command/TaskRules.h"
#include "ai/frame/AITrace.h"
#include "ai/frame/ControlAI.h"
#include "ai/frame/NPCKinds.h"
#include "ai/frame/NPCMap.h"
#include "ai/frame/TaskList.h"
#include "ai/frame/ZelAI.h"

// The rule tables and their walk live in the rules' namespace, so that their names need no
// qualification there.
namespace task_rules {
namespace {

// A goal kind's rule table and the queries it asks before the walk.
struct RuleSet {
    // An OR of kAsk flags. The same mask goes to Observe, which asks the queries, and to FactsOf,
    // which turns the answers into facts for the rows. A condition that rests on a query needs its
    // flag here.
    unsigned queries;
    RuleTable table;
};

// ---- FORMATIONS ----
constexpr Row kFormationRows[] = {
    Rule(NPC_TASK_SHOOTCOVER, {Set(7), When(kExposed, 8), When(kMsgShotAt, 9)}),
    Rule(NPC_TASK_OVERWATCH, {Set(7), When(kExposed, 8), When(kOverwatchOff, 6)}),
    Rule(NPC_TASK_FORMATION, {Set(7), When(Not(kOpforKnown), 9)}),
};
// Step order carries the meaning. An exposed NPC that was also shot at takes SHOOTCOVER from 7 to
// 8 to 9. For OVERWATCH, kOverwatchOff stands last, so it gives 6 even when exposure has just
// given 8; swapping the two would let exposure win.
constexpr RuleSet kFormation{kAskOpfor, {kFormationRows}};

// ---- SELFPRESERVE ----
constexpr Row kPreservationRows[] = {
    Rule(NPC_TASK_MOVECOVER, {Set(7), WhenChoose(kVisible, kOpforKnown, 9, 8)}),
    Rule(NPC_TASK_SHOOTCOVER, {Set(7), When(kExposed, 8), When(kMsgDamaged, 9)}),
    Rule(NPC_TASK_RUNAWAY,
         {Set(7), When(kMsgNoticed, 8), When(kMsgUnderFire, 9), When(kSupportNeeded, 7)}),
    Rule(NPC_TASK_AVOID,
         {Set(7), When(kMsgNoticed, 9), When(kMsgUnderFire, 8), When(kSupportNeeded, 7)}),
};
// The message decides which of the two flight tasks scores higher: under fire alone gives RUNAWAY
// 9 and AVOID 8, noticed alone gives 8 and 9. kSupportNeeded comes last in both rows and puts them
// back to 7 whatever the message was. Here and in the other tables that pass true as their second
// value, the mask includes both kAskRally and kAskRepair.
constexpr RuleSet kPreservation{kAskOpfor | kAskRally | kAskRepair, {kPreservationRows, true}};

// ---- DELAY ----
constexpr Row kDelayRows[] = {
    Rule(NPC_TASK_SHOOTCOVER, {Set(7), When(kExposed, 8), When(kMsgShotAt, 9)}),
    Rule(NPC_TASK_HITRUN, {WhenChoose(Not(kVisible), kOpforKnown, 8, 7), When(kMsgShotAt, 6)}),
    Rule(NPC_TASK_AMBUSH, {WhenChoose(Not(kVisible), kOpforKnown, 6, 7), When(kMsgShotAt, 6)}),
};
// HITRUN and AMBUSH have no opening Set, so for a visible NPC that was not shot at no step applies
// and they keep the priority they came with. Out of view with a known enemy they get 8 and 6, with
// none known 7 each, and being shot at levels both at 6.
constexpr RuleSet kDelay{kAskOpfor, {kDelayRows}};

// ---- INFILTRATE ----
constexpr Row kInfiltrateRows[] = {
    Rule(NPC_TASK_SHOOTCOVER, {Set(7), When(kExposed, 8), When(kAtObjective, 8)}),
    // First of: visible -> 7; arrived while stealthing -> 6; otherwise 8. Then seen -> 6.
    Rule(NPC_TASK_MOVESTEALTH,
         {Set(8), When(All(kMsgArrived, kStealthing), 6), When(kVisible, 7), When(kSeen, 6)}),
    Rule(NPC_TASK_OVERWATCH, {Choose(kSeen, 8, 5), When(All(kSeen, kVisible), 6),
                              When(All(kSeen, kAtObjective), 6), When(kOverwatchOff, 1)}),
    Rule(NPC_TASK_BOUNDING,
         {Set(5), When(All(kOutside, Not(kAtObjective), Not(kVisible), Not(kSeen)), 8),
          When(kOverwatchOff, 1)}),
};
// kSeen and kVisible are separate facts. An NPC that is seen but not visible, and not at the
// objective, gets MOVESTEALTH 8 then 6, while OVERWATCH opens at 8 and stays there. If it is
// visible too, OVERWATCH drops to 6. BOUNDING reaches 8 only when none of the three holds and the
// NPC is outside.
constexpr RuleSet kInfiltrate{kAskAtObjective | kAskOpfor, {kInfiltrateRows}};

// ---- ENTERAREA, ENTERROOMS ----
constexpr Row kAreaRows[] = {
    Rule(NPC_TASK_ACTIVATE, {Set(7), When(kSquadAtObjective, 9)}),
    Rule(NPC_TASK_MOVECOVER, {Set(6), When(All(kVisible, kMsgUnderFire), 9),
                              When(All(kVisible, Not(kMsgUnderFire), Not(kRoomClear)), 8),
                              When(All(kExposed, kOpforOutOfReach), 6)}),
    Rule(NPC_TASK_SHOOTCOVER,
         {Set(6),
          WhenChoose(All(Not(kSupporter), kMsgUnderFire), OneOf(kRoomClear, Not(kVisible)), 8, 9),
          When(All(Not(kSupporter), kMsgUnderFire, kOpforKnown, kOpforOutOfReach), 6)}),
    Rule(NPC_TASK_CIRCLESTRAFE,
         {Set(5), When(OneOf(Not(kOpforKnown), kSupporter), 4),
          When(All(kOpforNear, Not(kSupporter), kVisible, OneOf(kOpforInSight, kMelee, kRoomClear)),
               9)}),
    Rule(NPC_TASK_OVERWATCH,
         {Set(8), WhenChoose(kAlone, kPlayerSide, 5, 7), When(All(kSquadAtObjective, kVisible), 6),
          When(All(Not(kSquadAtObjective), kMsgUnderFire), 5),
          When(All(Not(kSquadAtObjective), kMsgPlayerVisible, kVisible), 6),
          When(kOverwatchOff, 1)}),
    Rule(NPC_TASK_FORMATION, {Set(6)}),
    Rule(NPC_TASK_SUPPORT, {Set(4)}),
    Rule(NPC_TASK_MOVERUN, {Set(5), When(kOverwatchOff, 8)}),
    // First of: squad at the objective -> 5; no enemy -> 7; calm and unwatched -> 6; otherwise 9.
    Rule(NPC_TASK_MOVECRAWL, {Set(9), When(All(Not(kMsgUnderFire), Not(kSquadOverwatching)), 6),
                              When(Not(kOpforKnown), 7), When(kSquadAtObjective, 5)}),
    Rule(NPC_TASK_MOVECROUCH, {Set(5)}),
    Rule(NPC_TASK_BOUNDING,
         {Set(5), When(All(kOutside, Not(kSquadAtObjective), Not(kVisible), Not(kMsgUnderFire)), 8),
          When(All(kPlayerSide, kAlone), 8), When(kOverwatchOff, 1)}),
};
// A "first of" list in a comment runs opposite to the steps in its row: the strongest case stands
// last, because the last step that applies wins. In MOVECRAWL a squad at the objective therefore
// ends at 5 even if 9, 6 and 7 were set on the way. In SHOOTCOVER a visible NPC that is no
// supporter and is under fire in a room not yet clear goes from 6 to 9, then back to 6 if the
// known enemy is out of reach.
constexpr RuleSet kArea{kAskSquadAtObjective | kAskOpfor | kAskSquadOverwatching | kAskAlone |
                            kAskDistance | kAskClear | kAskRally | kAskRepair | kAskWeapon,
                        {kAreaRows, true}};

// ---- DESTROY ----
constexpr Row kDestroyRows[] = {
    Rule(NPC_TASK_MOVECOVER, {WhenChoose(kMsgArrived, kVisible, 8, 6), When(kMsgNoticed, 7),
                              When(Not(kOpforKnown), 6)}),
    Rule(NPC_TASK_SHOOTCOVER, {WhenChoose(kMsgArrived, kVisible, 9, 7), When(kMsgNoticed, 9),
                               When(Not(kOpforKnown), 5)}),
    Rule(NPC_TASK_STANDSHOOT, {Set(5), When(All(kInTargetRoom, Not(kVisible)), 8)}),
    Rule(NPC_TASK_OVERWATCH,
         {When(kOpforKnown, 6), WhenChoose(Not(kOpforKnown), OneOf(kAlone, kInTargetRoom), 6, 8),
          When(kOverwatchOff, 1)}),
    Rule(NPC_TASK_BOUNDING,
         {Set(5), When(All(kAlone, kOutside), 8),
          When(All(kAlone, Not(kOutside), Not(kInTargetRoom)), 7),
          When(All(kOutside, Not(kAlone), Not(kMsgUnderFire)), 8), When(kOverwatchOff, 1)}),
};
// OVERWATCH needs no opening Set, since its first two steps cover both a known and an unknown
// enemy. MOVECOVER and SHOOTCOVER do lack a base: with an enemy known and a message that is
// neither arrival nor noticing, they keep their old priority. For BOUNDING, a lone NPC gets 8
// outside, 7 inside but away from the target room, and 5 inside the target room.
constexpr RuleSet kDestroy{kAskOpfor | kAskAlone | kAskTargetRoom | kAskRally | kAskRepair,
                           {kDestroyRows, true}};

// ---- CAPTURE ----
constexpr Row kCaptureRows[] = {
    Rule(NPC_TASK_SHOOTCOVER, {Choose(kOpforKnown, 7, 6), When(kMsgUnderFire, 9)}),
    Rule(NPC_TASK_CAPTURE, {Set(8), When(kMsgUnderFire, 6)}),
};
// Being under fire swaps the order of the two tasks: CAPTURE falls from 8 to 6 while SHOOTCOVER
// rises from 6 or 7 to 9.
constexpr RuleSet kCapture{kAskOpfor, {kCaptureRows}};

// ---- GETITEM ----
constexpr Row kGetItemRows[] = {
    Rule(NPC_TASK_MOVECOVER, {WhenChoose(kMsgArrived, kVisible, 8, 7), When(kMsgNoticed, 8),
                              When(Not(kOpforKnown), 7)}),
    Rule(NPC_TASK_SHOOTCOVER, {WhenChoose(kMsgArrived, kVisible, 9, 6),
                               When(All(kMsgArrived, Not(kVisible), kEngaged), 8),
                               When(kMsgNoticed, 9), When(Not(kOpforKnown), 6)}),
    Rule(NPC_TASK_OVERWATCH, {Choose(kOpforKnown, 6, 8), When(kOverwatchOff, 1)}),
    Rule(NPC_TASK_PURSUE, {WhenChoose(kMsgArrived, kVisible, 7, 8),
                           When(All(kMsgArrived, Not(kVisible), kEngaged), 9), When(kMsgNoticed, 7),
                           When(Not(kOpforKnown), 7)}),
};
// On arrival, when engaged but not visible, SHOOTCOVER goes from 6 to 8 and PURSUE from 8 to 9, so
// pursuit stays ahead. The unknown-enemy step closes the rows of MOVECOVER, SHOOTCOVER and PURSUE
// and overrides even a noticed message, leaving 7, 6 and 7.
constexpr RuleSet kGetItem{kAskOpfor, {kGetItemRows}};

// ---- SEEKDESTROY ----
// No enemy known, none in the room, or the room clear.
constexpr Condition kNothingToSeek = OneOf(Not(kOpforKnown), Not(kOpforInRoom), kRoomClear);
// The coin is asked once per run, so the rows share one result. On arrival, when engaged, not
// visible and with a known enemy in the room but out of sight, one side gives SHOOTCOVER 9 and
// PURSUE 7, the other 8 and 9. The toss thus picks between shooting from cover and pursuing; a
// separate toss for each row could raise both or neither.
constexpr Row kSeekRows[] = {
    Rule(NPC_TASK_MOVECOVER,
         {WhenChoose(kMsgArrived, kVisible, 8, 7), When(kMsgNoticed, 8), When(kNothingToSeek, 7)}),
    Rule(NPC_TASK_SHOOTCOVER, {WhenChoose(kMsgArrived, kVisible, 9, 6),
                               WhenChoose(All(kMsgArrived, Not(kVisible), kEngaged), kCoin, 9, 8),
                               When(kMsgNoticed | kMsgDamaged, 9), When(kNothingToSeek, 6)}),
    Rule(NPC_TASK_CIRCLESTRAFE, {Set(5), When(Not(kOpforKnown), 4),
                                 WhenChoose(All(kOpforNear, kOpforInSight), kCoin, 8, 9)}),
    Rule(NPC_TASK_OVERWATCH, {Choose(kOpforKnown, 6, 8), When(kOverwatchOff, 1)}),
    // On arrival, first of: visible -> 7; engaged with the enemy out of sight -> (coin -> 7,
    // else 9); an enemy in the room -> 7; otherwise 8.
    Rule(NPC_TASK_PURSUE, {WhenChoose(kMsgArrived, kOpforInRoom, 7, 8),
                           WhenChoose(All(kMsgArrived, kEngaged, Not(kOpforInSight)), kCoin, 7, 9),
                           When(All(kMsgArrived, kVisible), 7), When(kMsgNoticed, 7),
                           When(Not(kOpforKnown), 7), WhenAt(9, kMsgDamaged, 8)}),
    Rule(NPC_TASK_MOVECRAWL, {Set(5)}),
    Rule(NPC_TASK_MOVECROUCH, {Set(5)}),
    Rule(NPC_TASK_BOUNDING,
         {Set(5), When(All(kOutside, kVisible, Not(kMsgUnderFire)), 8), When(kOverwatchOff, 1)}),
};
// kNothingToSeek ends the MOVECOVER and SHOOTCOVER rows, so it cancels what the message raised: a
// noticed NPC with no known enemy goes from 8 to 7 and from 9 to 6. These two rows have no opening
// Set, so without any applying step the earlier priority stands.
constexpr RuleSet kSeek{kAskOpfor | kAskDistance | kAskCoin | kAskRally | kAskRepair,
                        {kSeekRows, true}};

// ---- ATTACK, ATTACKROOMS ----
constexpr Row kAttackRows[] = {
    Rule(NPC_TASK_MOVECOVER, {Set(6), WhenChoose(kLeader, kObjectiveClear, 6, 8)}),
    // First of: a leader -> 6; shot at -> 9; otherwise (objective or room clear -> 6, else 7).
    Rule(NPC_TASK_SHOOTCOVER,
         {Choose(OneOf(kObjectiveClear, kRoomClear), 6, 7), When(kMsgShotAt, 9), When(kLeader, 6),
          When(All(kVisible, Not(kOpforKnown)), 6),
          When(All(kExposed, Not(kNco), Not(kSupporter)), 9),
          When(All(kExposed, kFreeLeader, kMsgShotAt), 9),
          When(All(kExposed, kOpforOutOfReach), 6)}),
    Rule(NPC_TASK_CIRCLESTRAFE, {Set(5), When(OneOf(kSupporter, Not(kOpforKnown)), 4),
                                 WhenChoose(All(kOpforNear, kOpforInSight), kVisible, 9, 6),
                                 When(All(kOpforNear, kVisible, OneOf(kMelee, kRoomClear)), 9)}),
    Rule(NPC_TASK_OVERWATCH,
         {Set(7), When(Not(kOutside), 8), WhenChoose(kOpforKnown, kVisible, 6, 7),
          When(All(kOpforKnown, kAtObjective), 6), When(All(kOpforKnown, kObjectiveClear), 7),
          When(OneOf(kRallyNeed, kRepairNeed, kAlone), 7), When(kOverwatchOff, 1)}),
    Rule(NPC_TASK_PURSUE,
         {Set(6),
          WhenChoose(All(kAtObjective, kOpforKnown),
                     All(Not(kRallyNeed), Not(kRepairNeed), Not(kMsgShotAt)), 9, 7),
          When(All(kAtObjective, Not(kOpforKnown), kObjectiveClear), 6)}),
    Rule(NPC_TASK_SUPPORT, {Set(4)}),
    Rule(NPC_TASK_MOVERUN,
         {Set(5), When(All(kAlone, Not(kOpforKnown)), 8), When(kOverwatchOff, 8)}),
    Rule(NPC_TASK_MOVECRAWL, {Set(5), When(All(kAlone, kExposed), 8), When(kOverwatchOff, 1)}),
    Rule(NPC_TASK_MOVECROUCH,
         {Set(5), When(All(kAlone, kOpforKnown, Not(kVisible)), 8), When(kOverwatchOff, 1)}),
    Rule(NPC_TASK_BOUNDING, {Set(5), When(All(kOutside, Not(kAlone)), 8), When(kOverwatchOff, 1)}),
};
// OVERWATCH keeps its indoor 8 only with no enemy known, no rally or repair need and company at
// hand; any of these brings it to 7 or 6. kOverwatchOff closes five rows: it drops OVERWATCH,
// MOVECRAWL, MOVECROUCH and BOUNDING to 1 but lifts MOVERUN to 8. PURSUE reaches 9 only at the
// objective with a known enemy, no rally or repair need and no shot taken; one of those needs or a
// shot makes it 7.
constexpr RuleSet kAttack{kAskOpfor | kAskDistance | kAskClear | kAskRally | kAskRepair |
                              kAskAtObjective | kAskObjectiveClear | kAskAlone | kAskWeapon |
                              kAskMelee,
                          {kAttackRows, true}};

// ---- DEFEND, DEFENDROOMS ----
// No enemy known, or the room clear.
constexpr Condition kNothingToDefend = OneOf(Not(kOpforKnown), kRoomClear);
// In CIRCLESTRAFE the 9 for a near enemy in sight lasts only while the NPC is visible, because a
// later step sets 5 for a near enemy when it is not.
constexpr Row kDefendRows[] = {
    Rule(NPC_TASK_MOVECOVER,
         {Set(7), When(All(kMsgNoticed, kVisible, kNoShootTarget), 9),
          When(All(kMsgArrived, kVisible), 8), WhenChoose(kCivilian, kMsgUnderFire, 8, 6),
          When(kNothingToDefend, 6)}),
    Rule(NPC_TASK_SHOOTCOVER, {When(kMsgNoticed, 8), When(All(kMsgArrived, Not(kVisible)), 7),
                               When(All(kMsgArrived, kVisible, kNoShootTarget), 9),
                               When(kNothingToDefend, 6), When(kCivilian, 5)}),
    Rule(NPC_TASK_CIRCLESTRAFE,
         {Set(5), When(Not(kOpforKnown), 4), When(All(kOpforNear, kOpforInSight), 9),
          When(All(kOpforNear, kVisible, OneOf(kMelee, kRoomClear)), 9),
          When(All(kOpforNear, Not(kVisible)), 5), When(kCivilian, 5)}),
    Rule(NPC_TASK_PURSUE,
         {Set(7), When(All(Not(kNoShootTarget), kOpforKnown, Not(kOpforInRoom)), 8),
          When(OneOf(Not(kOpforKnown), kCivilian), 5)}),
    Rule(NPC_TASK_PATROL, {When(kMsgNoticed, 6), WhenChoose(kMsgArrived, kVisible, 6, 8),
                           When(Not(kOpforKnown), 8)}),
};
// Civilians are held back by late steps: SHOOTCOVER, CIRCLESTRAFE and PURSUE all end at 5 for
// them. Their MOVECOVER is 8 under fire and 6 otherwise, but kNothingToDefend comes after that and
// brings it to 6 even under fire.
constexpr RuleSet kDefend{kAskOpfor | kAskDistance | kAskClear | kAskRally | kAskRepair,
                          {kDefendRows, true}};

// ---- ESCORT ----
constexpr Row kEscortRows[] = {
    Rule(NPC_TASK_SHOOTCOVER, {Set(8), When(kVisible, 9)}),
    Rule(NPC_TASK_SHOOTMOVE, {Set(4)}),
    Rule(NPC_TASK_ESCORT, {Set(9), When(All(kMsgNoticed | kMsgUnderFire, Not(kOpforKnown)), 7)}),
};
// ESCORT stays at 9 under fire as long as the enemy is known; it drops to 7 only when the NPC is
// noticed or fired on and no enemy is known. SHOOTCOVER then scores higher, with 8 or, if visible,
// 9.
constexpr RuleSet kEscort{kAskOpfor, {kEscortRows}};

// ---- ESCAPE ----
constexpr Row kEscapeRows[] = {
    Rule(NPC_TASK_RUNAWAY, {Set(7), When(kMsgNoticed, 8), When(kMsgUnderFire, 9)}),
    Rule(NPC_TASK_FLOCKING, {Set(4), When(All(Not(kWaiting), kCaptured, kGuarded), 9)}),
    Rule(NPC_TASK_AVOID, {Set(7), When(kMsgNoticed | kMsgEscorted, 9), When(kMsgUnderFire, 8)}),
    Rule(NPC_TASK_WAITESCORT,
         {Set(8), When(kMsgUnderFire | kMsgSpotted | kMsgEscorted, 6), When(Not(kWaiting), 6)}),
    Rule(NPC_TASK_MOVERUN, {Set(5)}),
    Rule(NPC_TASK_MOVECRAWL, {Set(5)}),
    Rule(NPC_TASK_MOVECROUCH, {Set(5)}),
};
// The mask is 0, so these rows have to manage with facts that need no query; a new condition that
// rests on one needs its flag added. An NPC that is captured, guarded and no longer waiting gets
// FLOCKING 9 and WAITESCORT 6. WAITESCORT keeps its 8 only while the NPC waits and no fire,
// spotting or escort message came.
constexpr RuleSet kEscape{0, {kEscapeRows}};

// Rescores the NPC's tasks of its current goal under the table.
void ApplyRules(ZelAI& ai, NPCPlayer& npc, const Observations& seen, const RuleSet& set) {
    RuleFacts facts = FactsOf(seen, set.queries);
    // The facts borrow the control and the NPC by pointer, so they are valid only for this call.
    facts.control = &ai.GetControlAI();
    facts.npc = &npc;
    // The NPC map itself is the lock. It is taken after the observations have been gathered and is
    // held over the whole walk, as the loop reads the task list and writes priorities in place.
    std::lock_guard lock(ai.GetNPCMap());
    for (const auto& [key, task] : npc.m_taskList) {
        // Tasks belonging to other goals keep their priorities.
        if (task->m_iOwner == npc.m_iGoal) {
            // The old priority goes in as the starting value, so a row whose steps all fail to
            // apply returns it unchanged. Such a result therefore depends on earlier runs, unlike
            // that of a row opening with Set or Choose.
            task->m_iPriority =
                Rescore(set.table, task->m_uType, facts, TaskFacts(*task), task->m_iPriority);
        }
    }
}

// The name of the message's kind; null without a message or a named kind (no first trace line).
const std::string* MessageName(ZelAI& ai, const CAIMessage* message) {
    return message != nullptr ? ai.MessageNames().GetName(message->GetType()) : nullptr;
}

// The usual first trace line of a table rule set, given the message kind's name.
auto MessageLine(const char* method, const NPCPlayer& npc) {
    // The closure refers to the caller's NPC and copies just the pointer to the method name, so
    // both must live until it is called. RunRuleSet calls it before returning.
    return [method, &npc](const std::string& name) {
        AI_TRACE("CommandAI::%s() NPC %d Team %d Message %s \n", method, npc.m_iID, npc.m_ucTeamID,
                 name.c_str());
    };
}

// One run of a rule set: the first trace line (none without a named message kind), the queries,
// the trace line of what they found, and the walk.
template <typename MessageTrace, typename FactsTrace>
void RunRuleSet(ZelAI& ai, NPCPlayer& npc, const CAIMessage* message, const RuleSet& set,
                MessageTrace traceMessage, FactsTrace traceFacts) {
    // A dead NPC leaves before any trace or query, and its priorities stay as they were.
    if (npc.HasState(NPC_DEAD_STATE)) {
        return;
    }
    // A missing name drops only this trace line; the queries and the rescoring still go ahead.
    if (const std::string* name = MessageName(ai, message)) {
        traceMessage(*name);
    }
    // One set of observations feeds both the trace and the walk, so the logged facts are the ones
    // the priorities were worked out from.
    const Observations seen = Observe(ai, npc, message, set.queries);
    traceFacts(seen);
    ApplyRules(ai, npc, seen, set);
}

// A rule set that traces only its first line.
void RunRuleSet(ZelAI& ai, const char* method, NPCPlayer& npc, const CAIMessage* message,
                const RuleSet& set) {
    // Five arguments select this form; it fills in the shared message line and an empty facts
    // trace, then hands over to the six-argument one.
    RunRuleSet(ai, npc, message, set, MessageLine(method, npc), [](const Observations&) {});
}

}  // namespace
}  // namespace task_rules

// The method name is passed as text because the shared trace line cannot know its caller; a rename
// has to change both.
void CommandAI::UpdateFormationTasks(NPCPlayer& npc, const CAIMessage* message) {
    task_rules::RunRuleSet(*m_pAI, "UpdateFormationTasks", npc, message, task_rules::kFormation);
}

void CommandAI::UpdatePreservationTasks(NPCPlayer& npc, const CAIMessage* message) {
    task_rules::RunRuleSet(*m_pAI, "UpdatePreservationTasks", npc, message,
                           task_rules::kPreservation);
}

void CommandAI::UpdateDelayTasks(NPCPlayer& npc, const CAIMessage* message) {
    task_rules::RunRuleSet(*m_pAI, "UpdateDelayTasks", npc, message, task_rules::kDelay);
}

void CommandAI::UpdateInfiltrateTasks(NPCPlayer& npc, const CAIMessage* message) {
    task_rules::RunRuleSet(*m_pAI, "UpdateInfiltrateTasks", npc, message, task_rules::kInfiltrate);
}

void CommandAI::UpdateAreaTasks(NPCPlayer& npc, const CAIMessage* message) {
    task_rules::RunRuleSet(*m_pAI, "UpdateAreaTasks", npc, message, task_rules::kArea);
}

void CommandAI::UpdateDestroyTasks(NPCPlayer& npc, const CAIMessage* message) {
    // Replaces the shared line in order to log the NPC's visible state as well, read before the
    // queries run.
    const auto traceMessage = [&npc](const std::string& name) {
        AI_TRACE("CommandAI::UpdateDestroyTasks() NPC %d Team %d Message %s Visible=%d \n",
                 npc.m_iID, npc.m_ucTeamID, name.c_str(), npc.HasState(NPC_VISIBLE_STATE) ? 1 : 0);
    };
    // The facts line is written even when the message has no named kind, so it can appear in the
    // log without the line above it.
    task_rules::RunRuleSet(
        *m_pAI, npc, message, task_rules::kDestroy, traceMessage,
        [](const task_rules::Observations& seen) {
            AI_TRACE(
                "CommandAI::UpdateDestroyTasks() bKnownOpfors=%d bIsAlone=%d bIsInTargetRoom=%d \n",
                seen.opforKnown, seen.alone, seen.inTargetRoom);
        });
}

void CommandAI::UpdateCaptureTasks(NPCPlayer& npc, const CAIMessage* message) {
    task_rules::RunRuleSet(*m_pAI, "UpdateCaptureTasks", npc, message, task_rules::kCapture);
}

void CommandAI::UpdateGetItemTasks(NPCPlayer& npc, const CAIMessage* message) {
    task_rules::RunRuleSet(*m_pAI, "UpdateGetItemTasks", npc, message, task_rules::kGetItem);
}

void CommandAI::UpdateSeekTasks(NPCPlayer& npc, const CAIMessage* message) {
    // Keeps the shared message line and adds only a facts line, which runs once Observe has filled
    // in the values.
    task_rules::RunRuleSet(
        *m_pAI, npc, message, task_rules::kSeek, task_rules::MessageLine("UpdateSeekTasks", npc),
        [](const task_rules::Observations& seen) {
            AI_TRACE("CommandAI::UpdateSeekTasks() bKnownOpfors=%d iOpforDist=%d  \n",
                     seen.opforKnown, seen.opforDistance);
        });
}

void CommandAI::UpdateAttackTasks(NPCPlayer& npc, const CAIMessage* message) {
    // Logs the room too, which the shared line leaves out.
    const auto traceMessage = [&npc](const std::string& name) {
        AI_TRACE("CommandAI::UpdateAttackTasks() NPC %d Team %d Room %d Message %s \n", npc.m_iID,
                 npc.m_ucTeamID, npc.m_lRoom, name.c_str());
    };
    task_rules::RunRuleSet(
        *m_pAI, npc, message, task_rules::kAttack, traceMessage,
        [](const task_rules::Observations& seen) {
            // The value logged as bRepairCheck is the repairNeed fact, the answer to the repair
            // query.
            AI_TRACE(
                "CommandAI::UpdateAttackTasks() bKnownOpfors=%d bAtObjective=%d bRepairCheck=%d "
                "bIsAlone=%d \n",
                seen.opforKnown, seen.atObjective, seen.repairNeed, seen.alone);
        });
}

void CommandAI::UpdateDefendTasks(NPCPlayer& npc, const CAIMessage* message) {
    task_rules::RunRuleSet(*m_pAI, "UpdateDefendTasks", npc, message, task_rules::kDefend);
}

void CommandAI::UpdateEscortTasks(NPCPlayer& npc, const CAIMessage* message) {
    task_rules::RunRuleSet(*m_pAI, "UpdateEscortTasks", npc, message, task_rules::kEscort);
}

// Even with an empty query mask this takes the usual route, so the check for a dead NPC, the trace
// and the lock apply here too.
void CommandAI::UpdateEscapeTasks(NPCPlayer& npc, const CAIMessage* message) {
    task_rules::RunRuleSet(*m_pAI, "UpdateEscapeTasks", npc, message, task_rules::kEscape);
}
