// Task priority rules as data. A rule table lists, per task kind, the steps that rescore a task:
// they run left to right and each one that applies overwrites the priority. Steps name
// conditions over the facts of one update (the NPC's state bits, a few queries about enemies,
// squad and objective, and the kind of the message that caused the update), gathered once before
// the walk; a task kind the table does not list keeps its priority.
#pragma once
#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>

#include "core/CAIMessage.h"

class ControlAI;
class NPCPlayer;
class NPCTask;

namespace task_rules {

// ---- Facts: what a condition can name, one bit each ----
enum FactBit : uint32_t {
    kVisibleBit = 1U << 0,            // NPC_VISIBLE_STATE
    kSeenBit = 1U << 1,               // NPC_SEEN_STATE
    kEngagedBit = 1U << 2,            // NPC_ENGAGED_STATE (cleared when no enemy is known)
    kWaitingBit = 1U << 3,            // NPC_WAITING_STATE
    kCapturedBit = 1U << 4,           // NPC_CAPTURED_STATE
    kOpforKnownBit = 1U << 5,         // an enemy is known
    kOpforInRoomBit = 1U << 6,        // a spotted enemy stands in the NPC's room (distance not 0)
    kOpforInSightBit = 1U << 7,       // twice the observation reaches the nearest enemy's distance
    kOpforOutOfReachBit = 1U << 8,    // that enemy stands beyond half the weapon's range, or the
                                      // room is clear, with a weapon in hand
    kRoomClearBit = 1U << 9,          // no enemy that counts in the NPC's room
    kAtObjectiveBit = 1U << 10,       // the NPC stands at its goal's objective
    kSquadAtObjectiveBit = 1U << 11,  // so does its whole squad
    kSquadOverwatchingBit = 1U << 12,
    kAloneBit = 1U << 13,           // the only one left of its squad
    kInTargetRoomBit = 1U << 14,    // in the room of one of the goal's targets
    kObjectiveClearBit = 1U << 15,  // no enemy left at the objective
    kMeleeBit = 1U << 16,           // the current weapon is a melee weapon
    kNcoBit = 1U << 17,             // the NPC is of an NCO class
    kRallyNeedBit = 1U << 18,       // ... and its squad needs a rally
    kSupporterBit = 1U << 19,       // the NPC is of a support class
    kRepairNeedBit = 1U << 20,      // ... with a repair to make
    kFreeLeaderBit = 1U << 21,      // an NCO without a rally need or a supporter without a repair
                                    // need
    kOutsideBit = 1U << 22,         // in the mission's outside room
    kOverwatchOffBit = 1U << 23,    // overwatch is switched off in "AI.ini"
    kCivilianBit = 1U << 24,        // of a civilian class
    kNoShootTargetBit = 1U << 25,   // shooting at nobody
    kPlayerSideBit = 1U << 26,      // a character of the player's side
    kCoinBit = 1U << 27,            // the seek rules' random draw came up odd in a room not clear
    kStealthingBit = 1U << 28,      // the current task is the stealth move
    kGuardedBit = 1U << 29,         // the task being rescored names a guard (a captive's flocking)
};

// ---- Conditions ----

// A conjunction: facts that hold, facts that do not, at most one "one of" group (facts of which
// one holds, or of which one does not) and the message's kind, in or out of a set of kinds.
struct Condition {
    uint32_t all = 0;
    uint32_t none = 0;
    uint32_t oneOf = 0;
    uint32_t oneNotOf = 0;
    uint16_t messages = 0;     // when not 0: the message is of one of these kinds
    uint16_t notMessages = 0;  // the message is of none of these kinds

    constexpr uint32_t Named() const { return all | none | oneOf | oneNotOf; }
    constexpr bool HasGroup() const { return (oneOf | oneNotOf) != 0; }
    constexpr bool IsFact() const { return Named() == all && SingleBit(all) && !HasMessages(); }
    constexpr bool IsNotFact() const {
        return Named() == none && SingleBit(none) && !HasMessages();
    }
    constexpr bool HasMessages() const { return (messages | notMessages) != 0; }

private:
    static constexpr bool SingleBit(uint32_t bits) { return bits != 0 && (bits & (bits - 1)) == 0; }
};

// A table written with a combination the conditions cannot hold stops the build here: these
// are evaluated at compile time only.
[[noreturn]] inline void NotARule(const char* why) {
    throw why;
}

constexpr Condition Fact(FactBit bit) {
    return Condition{.all = bit};
}

// Messages of these kinds (a missing message has no kind; kinds above 15 are never named).
constexpr Condition MessageIs(std::initializer_list<int32_t> kinds) {
    Condition c;
    for (const int32_t kind : kinds) {
        if (kind <= 0 || kind >= 16) {
            NotARule("a message kind the rules cannot name");
        }
        c.messages = static_cast<uint16_t>(c.messages | (1U << kind));
    }
    return c;
}

// Both hold.
constexpr Condition Both(const Condition& a, const Condition& b) {
    if (a.HasGroup() && b.HasGroup()) {
        NotARule("two \"one of\" groups in one condition");
    }
    if (a.messages != 0 && b.messages != 0) {
        NotARule("two sets of message kinds in one condition");
    }
    return Condition{a.all | b.all,
                     a.none | b.none,
                     a.oneOf | b.oneOf,
                     a.oneNotOf | b.oneNotOf,
                     static_cast<uint16_t>(a.messages | b.messages),
                     static_cast<uint16_t>(a.notMessages | b.notMessages)};
}

// All of them hold.
template <typename... Conditions>
constexpr Condition All(const Conditions&... items) {
    Condition c;
    ((c = Both(c, items)), ...);
    return c;
}

// The message is of a kind of either set.
constexpr Condition operator|(const Condition& a, const Condition& b) {
    if (a.Named() != 0 || b.Named() != 0 || a.notMessages != 0 || b.notMessages != 0) {
        NotARule("\"or\" joins sets of message kinds only; use OneOf for facts");
    }
    return Condition{.messages = static_cast<uint16_t>(a.messages | b.messages)};
}

// The fact does not hold, or the message is of none of the set's kinds.
constexpr Condition Not(const Condition& a) {
    if (a.IsFact()) {
        return Condition{.none = a.all};
    }
    if (a.IsNotFact()) {
        return Condition{.all = a.none};
    }
    if (a.Named() == 0 && a.notMessages == 0 && a.messages != 0) {
        return Condition{.notMessages = a.messages};
    }
    NotARule("Not of a condition that is not one fact or one set of message kinds");
}

// `group` with the fact (or negated fact) added to its "one of" group.
constexpr Condition OrElse(Condition group, const Condition& item) {
    if (item.IsFact()) {
        group.oneOf |= item.all;
    } else if (item.IsNotFact()) {
        group.oneNotOf |= item.none;
    } else {
        NotARule("\"one of\" takes facts and negated facts only");
    }
    return group;
}

// One of the facts (or negated facts) holds.
template <typename... Conditions>
constexpr Condition OneOf(const Conditions&... items) {
    Condition c;
    ((c = OrElse(c, items)), ...);
    return c;
}

// ---- Named conditions ----

inline constexpr Condition kVisible = Fact(kVisibleBit);
inline constexpr Condition kSeen = Fact(kSeenBit);
inline constexpr Condition kEngaged = Fact(kEngagedBit);
inline constexpr Condition kWaiting = Fact(kWaitingBit);
inline constexpr Condition kCaptured = Fact(kCapturedBit);
inline constexpr Condition kOpforKnown = Fact(kOpforKnownBit);
inline constexpr Condition kOpforInRoom = Fact(kOpforInRoomBit);
inline constexpr Condition kOpforInSight = Fact(kOpforInSightBit);
inline constexpr Condition kOpforOutOfReach = Fact(kOpforOutOfReachBit);
inline constexpr Condition kRoomClear = Fact(kRoomClearBit);
inline constexpr Condition kAtObjective = Fact(kAtObjectiveBit);
inline constexpr Condition kSquadAtObjective = Fact(kSquadAtObjectiveBit);
inline constexpr Condition kSquadOverwatching = Fact(kSquadOverwatchingBit);
inline constexpr Condition kAlone = Fact(kAloneBit);
inline constexpr Condition kInTargetRoom = Fact(kInTargetRoomBit);
inline constexpr Condition kObjectiveClear = Fact(kObjectiveClearBit);
inline constexpr Condition kMelee = Fact(kMeleeBit);
inline constexpr Condition kNco = Fact(kNcoBit);
inline constexpr Condition kRallyNeed = Fact(kRallyNeedBit);
inline constexpr Condition kSupporter = Fact(kSupporterBit);
inline constexpr Condition kRepairNeed = Fact(kRepairNeedBit);
inline constexpr Condition kFreeLeader = Fact(kFreeLeaderBit);
inline constexpr Condition kOutside = Fact(kOutsideBit);
inline constexpr Condition kOverwatchOff = Fact(kOverwatchOffBit);
inline constexpr Condition kCivilian = Fact(kCivilianBit);
inline constexpr Condition kNoShootTarget = Fact(kNoShootTargetBit);
inline constexpr Condition kPlayerSide = Fact(kPlayerSideBit);
inline constexpr Condition kCoin = Fact(kCoinBit);
inline constexpr Condition kStealthing = Fact(kStealthingBit);
inline constexpr Condition kGuarded = Fact(kGuardedBit);

// Visible while an enemy is known.
inline constexpr Condition kExposed = All(kVisible, kOpforKnown);
// A known enemy spotted in the NPC's room.
inline constexpr Condition kOpforNear = All(kOpforKnown, kOpforInRoom);
// An NCO or a supporter.
inline constexpr Condition kLeader = OneOf(kNco, kSupporter);
// Someone needs a rally or a repair.
inline constexpr Condition kSupportNeeded = OneOf(kRallyNeed, kRepairNeed);

// ---- The message kinds the rules name ----

// An escortee's report; no game message carries this kind.
inline constexpr int32_t kEscortedKind = 10;

inline constexpr Condition kMsgPlayerVisible = MessageIs({NPC_PLAYER_VISIBLE});
inline constexpr Condition kMsgShotAt = MessageIs({NPC_SHOT_AT});
inline constexpr Condition kMsgSpotted = MessageIs({NPC_SPOTTED});
inline constexpr Condition kMsgArrived = MessageIs({NPC_ARRIVED});
inline constexpr Condition kMsgDamaged = MessageIs({NPC_DAMAGED});
inline constexpr Condition kMsgEscorted = MessageIs({kEscortedKind});
// The NPC was seen or spotted.
inline constexpr Condition kMsgNoticed = kMsgPlayerVisible | kMsgSpotted;
// The NPC was shot at or hit.
inline constexpr Condition kMsgUnderFire = kMsgShotAt | kMsgDamaged;

// ---- Steps and rows ----

// "when -> (test -> then, else otherwise)", applied only while the priority is `onlyAt` when that
// is not 0. The plain forms below fill in the rest.
struct Step {
    Condition when;
    Condition test;
    int8_t then = 0;
    int8_t otherwise = 0;
    int8_t onlyAt = 0;
};

// A bare number: sets it.
constexpr Step Set(int priority) {
    return Step{{}, {}, static_cast<int8_t>(priority), static_cast<int8_t>(priority)};
}
// "X -> n": sets n when X holds.
constexpr Step When(const Condition& when, int priority) {
    return Step{when, {}, static_cast<int8_t>(priority), static_cast<int8_t>(priority)};
}
// "X -> a, else b": always sets.
constexpr Step Choose(const Condition& test, int then, int otherwise) {
    return Step{{}, test, static_cast<int8_t>(then), static_cast<int8_t>(otherwise)};
}
// "X -> (Y -> a, else b)".
constexpr Step WhenChoose(const Condition& when, const Condition& test, int then, int otherwise) {
    return Step{when, test, static_cast<int8_t>(then), static_cast<int8_t>(otherwise)};
}
// "the priority is now p and X -> n".
constexpr Step WhenAt(int current, const Condition& when, int priority) {
    return Step{when,
                {},
                static_cast<int8_t>(priority),
                static_cast<int8_t>(priority),
                static_cast<int8_t>(current)};
}

inline constexpr int kMaxSteps = 7;

// The steps of one task kind.
struct Row {
    uint32_t task = 0;
    std::array<Step, kMaxSteps> steps{};
    int count = 0;
};

constexpr Row Rule(int task, std::initializer_list<Step> steps) {
    if (steps.size() > kMaxSteps) {
        NotARule("more steps than a row holds");
    }
    Row row{static_cast<uint32_t>(task)};
    for (const Step& step : steps) {
        row.steps[row.count++] = step;
    }
    return row;
}

// The rows of one goal kind; `support` adds the shared support rows (RALLY and REPAIR).
struct RuleTable {
    std::span<const Row> rows;
    bool support = false;
};

// ---- Applying a table ----

// The facts of one update. Facts in `onDemand` are asked of Control AI the first time a step
// names them (MELEE in the rule sets that do not ask it before the walk).
struct RuleFacts {
    uint32_t facts = 0;
    uint16_t message = 0;  // the bit of the message's kind; 0 without a message or a named kind
    uint32_t onDemand = 0;
    const ControlAI* control = nullptr;
    const NPCPlayer* npc = nullptr;
};

constexpr uint16_t MessageBit(int32_t kind) {
    return kind > 0 && kind < 16 ? static_cast<uint16_t>(1U << kind) : 0;
}

// The task's new priority under the table's row for its kind (its own when no row lists it).
// `taskFacts` are the facts of the task itself (kGuardedBit).
int32_t Rescore(const RuleTable& table, uint32_t kind, RuleFacts& facts, uint32_t taskFacts,
                int32_t priority);

// The facts of a task itself: a flocking captive's guard.
uint32_t TaskFacts(const NPCTask& task);

}  // namespace task_rules
