// Asking the queries of a rule set and turning the answers into the facts its table names.
#include "ai/command/TaskRuleFacts.h"

#include "ai/frame/ControlAI.h"
#include "ai/frame/NPCKinds.h"
#include "ai/frame/NPCMap.h"
#include "ai/frame/NPCPlayer.h"
#include "ai/frame/WeaponList.h"
#include "ai/frame/ZelAI.h"
#include "core/CAIMessage.h"

namespace task_rules {
namespace {

bool Asks(unsigned queries, Query query) {
    return (queries & query) != 0;
}

// The queries about squad, objective and enemies, in the order the rule sets have always asked
// them.
void AskQueries(ZelAI& ai, NPCPlayer& npc, unsigned queries, Observations& seen) {
    ControlAI& control = ai.GetControlAI();
    if (Asks(queries, kAskSquadAtObjective)) {
        seen.squadAtObjective = control.IsSquadAtGoalObjective(npc);
    }
    if (Asks(queries, kAskAtObjective)) {
        Vertex3 point;
        int32_t room = 0;
        seen.atObjective = control.IsAtGoalObjective(npc, point, room);
    }
    if (Asks(queries, kAskOpfor)) {
        seen.opforKnown = control.AreOpforsKnown(npc);
    }
    if (Asks(queries, kAskSquadOverwatching)) {
        seen.squadOverwatching = control.IsSquadOverwatching(npc);
    }
    if (Asks(queries, kAskAlone)) {
        seen.alone = control.CountSquad(npc) == 1;
    }
    // Needs the answer of kAskOpfor from above: a rule set that names kAskDistance without it
    // leaves opforKnown false and the distance at 0.
    if (Asks(queries, kAskDistance) && seen.opforKnown) {
        int distance = 0;
        control.GetNearestOpfor(npc.m_ucTeamID, npc.m_vxLoc, npc.m_lRoom, distance);
        seen.opforDistance = distance;
    }
    if (Asks(queries, kAskCoin)) {
        // Drawn before the room is looked at, so the NPC's generator is used even when the room is
        // clear. The low bit decides: a draw of 7 in a room not clear gives true, a draw of 8
        // gives false.
        const int draw = ai.Random(32767, npc);
        // kAskCoin thus fills roomClear too, and with it kRoomClearBit, without kAskClear being
        // named.
        seen.roomClear = ai.GetNPCMap().IsRoomClear(npc);
        seen.coin = (draw & 1) != 0 && !seen.roomClear;
    }
    if (Asks(queries, kAskClear)) {
        seen.roomClear = ai.GetNPCMap().IsRoomClear(npc);
    }
    if (Asks(queries, kAskTargetRoom)) {
        seen.inTargetRoom = control.IsInTargetRoom(npc);
    }
    if (Asks(queries, kAskObjectiveClear)) {
        seen.objectiveClear = control.IsObjectiveClear(npc);
    }
    if (Asks(queries, kAskMelee)) {
        seen.melee = control.HasMeleeWeapon(npc);
    }
}

// The NPC's own record: its weapon and its needs as a leader.
void AskRecord(const ControlAI& control, const NPCPlayer& npc, unsigned queries,
               Observations& seen) {
    if (Asks(queries, kAskWeapon)) {
        // With no entry for the current weapon, hasWeapon stays false and the range 0, so
        // kOpforOutOfReachBit cannot be set.
        if (const NPCWeapon* weapon = npc.m_weaponList.Find(npc.m_iWeapon)) {
            seen.hasWeapon = true;
            seen.weaponRange = weapon->m_iRange;
        }
    }
    if (Asks(queries, kAskRally)) {
        control.CheckRallyNeed(npc, seen.rallyNeed, seen.nco);
    }
    if (Asks(queries, kAskRepair)) {
        control.CheckRepairNeed(npc, seen.repairNeed, seen.supporter);
    }
}

// State bits are read after the queries (OPFOR may have cleared ENGAGED).
void ReadState(const ControlAI& control, const NPCPlayer& npc, Observations& seen) {
    seen.visible = npc.HasState(NPC_VISIBLE_STATE);
    seen.seen = npc.HasState(NPC_SEEN_STATE);
    seen.engaged = npc.HasState(NPC_ENGAGED_STATE);
    seen.waiting = npc.HasState(NPC_WAITING_STATE);
    seen.captured = npc.HasState(NPC_CAPTURED_STATE);
    seen.outside = npc.m_lRoom == control.m_lOutsideRoom.load();
    seen.overwatchOff = !control.m_bAllowOverwatch.load();
    seen.civilian = npc.m_ucClassID == 9 || npc.m_ucClassID == 19;
    seen.noShootTarget = npc.m_iShootTarget == 0;
    seen.observation2 = 2 * npc.m_ucObservation;
    seen.playerSide = npc.m_ucControl == 0;
    seen.stealthing = npc.m_iTask == NPC_TASK_MOVESTEALTH;
}

uint32_t Bit(bool holds, FactBit bit) {
    return holds ? static_cast<uint32_t>(bit) : 0U;
}

// The facts about the nearest enemy and the NPC's reach of it.
uint32_t OpforFacts(const Observations& seen) {
    // Zero stands for no spotted enemy, so it is ruled out before the reach is compared. With a
    // range of 41, half is 20 by whole-number division: an enemy at 21 is out of reach and one at
    // 20 is not, unless the room is clear.
    const int distance = seen.opforDistance;
    const bool outOfReach =
        distance != 0 && seen.hasWeapon && (seen.roomClear || seen.weaponRange / 2 < distance);
    // The in-sight bit does not test for an enemy: at distance 0, an observation of 0 or more sets
    // it. With observation 10 it holds up to distance 20.
    return Bit(seen.opforKnown, kOpforKnownBit) | Bit(distance != 0, kOpforInRoomBit) |
           Bit(seen.observation2 >= distance, kOpforInSightBit) |
           Bit(outOfReach, kOpforOutOfReachBit);
}

uint32_t StateFacts(const Observations& seen) {
    return Bit(seen.visible, kVisibleBit) | Bit(seen.seen, kSeenBit) |
           Bit(seen.engaged, kEngagedBit) | Bit(seen.waiting, kWaitingBit) |
           Bit(seen.captured, kCapturedBit) | Bit(seen.outside, kOutsideBit) |
           Bit(seen.overwatchOff, kOverwatchOffBit) | Bit(seen.civilian, kCivilianBit) |
           Bit(seen.noShootTarget, kNoShootTargetBit) | Bit(seen.playerSide, kPlayerSideBit) |
           Bit(seen.stealthing, kStealthingBit);
}

// A query that was not asked left its field false, so a clear bit here means either no or not
// asked.
uint32_t PlaceFacts(const Observations& seen) {
    return Bit(seen.roomClear, kRoomClearBit) | Bit(seen.atObjective, kAtObjectiveBit) |
           Bit(seen.squadAtObjective, kSquadAtObjectiveBit) |
           Bit(seen.squadOverwatching, kSquadOverwatchingBit) | Bit(seen.alone, kAloneBit) |
           Bit(seen.inTargetRoom, kInTargetRoomBit) | Bit(seen.objectiveClear, kObjectiveClearBit) |
           Bit(seen.coin, kCoinBit);
}

uint32_t LeaderFacts(const Observations& seen) {
    // One free role is enough: an NCO whose squad needs a rally still counts when the same NPC is
    // a supporter with no repair to make.
    const bool free = (seen.nco && !seen.rallyNeed) || (seen.supporter && !seen.repairNeed);
    return Bit(seen.nco, kNcoBit) | Bit(seen.rallyNeed, kRallyNeedBit) |
           Bit(seen.supporter, kSupporterBit) | Bit(seen.repairNeed, kRepairNeedBit) |
           Bit(free, kFreeLeaderBit) | Bit(seen.melee, kMeleeBit);
}

}  // namespace

Observations Observe(ZelAI& ai, NPCPlayer& npc, const CAIMessage* message, unsigned queries) {
    Observations seen;
    seen.message = message != nullptr ? message->GetType() : 0;
    // Must run before ReadState: the queries take the NPC by non-const reference and may change
    // the state bits read there.
    AskQueries(ai, npc, queries, seen);
    const ControlAI& control = ai.GetControlAI();
    AskRecord(control, npc, queries, seen);
    ReadState(control, npc, seen);
    return seen;
}

// Leaves control and npc null. The caller has to set both before Rescore if kMeleeBit is in
// onDemand, because AskNamed dereferences them.
RuleFacts FactsOf(const Observations& seen, unsigned queries) {
    RuleFacts facts;
    facts.facts = OpforFacts(seen) | StateFacts(seen) | PlaceFacts(seen) | LeaderFacts(seen);
    facts.message = MessageBit(seen.message);
    // If melee was asked, its bit in facts is final, set or clear. If not, the clear bit only
    // means unknown, and this mark makes Rescore ask on first use.
    facts.onDemand = Asks(queries, kAskMelee) ? 0U : static_cast<uint32_t>(kMeleeBit);
    return facts;
}

}  // namespace task_rules
