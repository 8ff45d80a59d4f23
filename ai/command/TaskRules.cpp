// Applying a rule table's row to one task.
#include "ai/command/TaskRules.h"

#include "ai/frame/ControlAI.h"
#include "ai/frame/NPCKinds.h"
#include "ai/frame/TaskArgs.h"

namespace task_rules {
namespace {

// The support rules that several goals share.
constexpr Row kSupportRows[] = {
    Rule(NPC_TASK_RALLY, {Set(6), WhenChoose(All(kRallyNeed, Not(kMsgUnderFire)), kVisible, 8, 9)}),
    Rule(NPC_TASK_REPAIR, {Set(6), WhenChoose(kRepairNeed, kVisible, 9, 8)}),
};

// Scans in table order, so of two rows for one kind the first wins.
const Row* FindRow(std::span<const Row> rows, uint32_t kind) {
    for (const Row& row : rows) {
        if (row.task == kind) {
            return &row;
        }
    }
    return nullptr;
}

// Asks Control AI the on-demand facts the condition names, once.
void AskNamed(const Condition& c, RuleFacts& facts) {
    if ((c.Named() & facts.onDemand & kMeleeBit) != 0) {
        if (facts.control->HasMeleeWeapon(*facts.npc)) {
            facts.facts |= kMeleeBit;
        }
        // Cleared on a no as well, so the query is not repeated while the same facts are in use.
        facts.onDemand &= ~static_cast<uint32_t>(kMeleeBit);
    }
}

bool Holds(const Condition& c, RuleFacts& facts, uint32_t taskFacts) {
    AskNamed(c, facts);
    const uint32_t known = facts.facts | taskFacts;
    if ((known & c.all) != c.all || (known & c.none) != 0) {
        return false;
    }
    if ((c.messages != 0 && (facts.message & c.messages) == 0) ||
        (facts.message & c.notMessages) != 0) {
        return false;
    }
    // Without a group nothing more is required, which is why the empty condition in Set holds. The
    // inverted facts let oneNotOf match a fact that does not hold.
    return !c.HasGroup() || (known & c.oneOf) != 0 || (~known & c.oneNotOf) != 0;
}

}  // namespace

int32_t Rescore(const RuleTable& table, uint32_t kind, RuleFacts& facts, uint32_t taskFacts,
                int32_t priority) {
    const Row* row = FindRow(table.rows, kind);
    // The table's own row comes first; a shared one is used only when it has none.
    if (row == nullptr && table.support) {
        row = FindRow(kSupportRows, kind);
    }
    if (row == nullptr) {
        return priority;
    }
    // Each step sees the priority the earlier ones left. The shared RALLY row sets 6; with a rally
    // need and no message of being under fire it then gives 8 if visible, 9 if not; otherwise 6
    // stays.
    for (int i = 0; i < row->count; ++i) {
        const Step& step = row->steps[i];
        if ((step.onlyAt == 0 || priority == step.onlyAt) && Holds(step.when, facts, taskFacts)) {
            priority = Holds(step.test, facts, taskFacts) ? step.then : step.otherwise;
        }
    }
    return priority;
}

uint32_t TaskFacts(const NPCTask& task) {
    // The kind is tested first, so the argument is read as a guard only on a flocking task.
    const bool guarded =
        task.m_uType == NPC_TASK_FLOCKING && task_args::flocking::Guard::Get(task) != 0;
    return guarded ? kGuardedBit : 0U;
}

}  // namespace task_rules
