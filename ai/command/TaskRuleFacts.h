// What the priority rules know of an NPC when one of its updates starts: the answers of the
// queries a rule set asks (each once, before the walk, and only those it names) and the state
// bits read after them, then turned into the facts the rule tables name.
#pragma once
#include <cstdint>

#include "ai/command/TaskRules.h"

class CAIMessage;
class NPCPlayer;
class ZelAI;

namespace task_rules {

// The queries a rule set asks before its walk.
enum Query : unsigned {
    kAskOpfor = 1U << 0,
    kAskDistance = 1U << 1,  // only when an enemy is known
    kAskClear = 1U << 2,
    kAskAtObjective = 1U << 3,
    kAskSquadAtObjective = 1U << 4,
    kAskSquadOverwatching = 1U << 5,
    kAskAlone = 1U << 6,
    kAskTargetRoom = 1U << 7,
    kAskObjectiveClear = 1U << 8,
    kAskMelee = 1U << 9,
    kAskWeapon = 1U << 10,
    kAskRally = 1U << 11,
    kAskRepair = 1U << 12,
    kAskCoin = 1U << 13,  // draws from the NPC's generator; asks whether the room is clear
};

struct Observations {
    int32_t message = 0;  // the message's kind; 0 without one
    bool visible = false;
    bool seen = false;
    bool engaged = false;
    bool waiting = false;
    bool captured = false;
    bool opforKnown = false;
    int opforDistance = 0;  // to the nearest spotted enemy in the room; 0 when none or not asked
    bool roomClear = false;
    bool atObjective = false;
    bool squadAtObjective = false;
    bool squadOverwatching = false;
    bool alone = false;
    bool inTargetRoom = false;
    bool objectiveClear = false;
    bool melee = false;
    bool hasWeapon = false;
    int weaponRange = 0;
    bool nco = false;
    bool rallyNeed = false;
    bool supporter = false;
    bool repairNeed = false;
    bool outside = false;
    bool overwatchOff = false;
    bool civilian = false;
    bool noShootTarget = false;
    int observation2 = 0;  // twice the NPC's observation
    bool playerSide = false;
    bool coin = false;
    bool stealthing = false;
};

// Asks the queries in `queries` about the NPC (in a fixed order: their side effects are part of
// the update) and reads its state bits after them.
Observations Observe(ZelAI& ai, NPCPlayer& npc, const CAIMessage* message, unsigned queries);

// The facts the rule tables name. MELEE is left to be asked on demand unless it was asked.
RuleFacts FactsOf(const Observations& seen, unsigned queries);

}  // namespace task_rules
