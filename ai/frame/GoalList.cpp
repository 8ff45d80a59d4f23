/*
 * Keeps goals in a map ordered by id, builds new ones with the default task of their type, and
 * writes and reads them as a binary stream. The creating methods all go through Add, which refuses
 * an id that is already present. Save and Load must handle the fields in the same order, since the
 * stream carries no field names. Both loaders read into a local object first and replace the old
 * contents only at the end.
 */
#include "ai/frame/GoalList.h"

#include "ai/frame/BinaryStream.h"

namespace {

void SaveInts(std::ostream& out, const std::vector<int32_t>& values) {
    binio::WriteI32(out, static_cast<int32_t>(values.size()));
    for (const int32_t v : values) {
        binio::WriteI32(out, v);
    }
}

// Mirrors SaveInts: the count comes first, then that many four-byte values, and the vector is
// sized before the values are read into it.
std::vector<int32_t> LoadInts(std::istream& in, const char* what) {
    std::vector<int32_t> values(static_cast<size_t>(binio::ReadCount(in, what, 4)));
    for (int32_t& v : values) {
        v = binio::ReadI32(in, what);
    }
    return values;
}

}  // namespace

void NPCGoal::Save(std::ostream& out) const {
    binio::WriteU8(out, m_ucReserved);
    binio::WriteU8(out, m_ucSide);
    binio::WriteU8(out, m_ucType);
    binio::WriteI32(out, m_iID);
    binio::WriteI32(out, m_iPriority);
    binio::WriteI32(out, m_iLinkedGoal);
    binio::WriteI32(out, m_iDefaultTask);
    SaveInts(out, m_subGoals);
    SaveInts(out, m_secondList);
}

// The fields are read into a local goal, so an exception from a read leaves this goal as it was.
void NPCGoal::Load(std::istream& in) {
    NPCGoal goal;
    goal.m_ucReserved = binio::ReadU8(in, "goal reserved byte");
    goal.m_ucSide = binio::ReadU8(in, "goal side");
    goal.m_ucType = binio::ReadU8(in, "goal type");
    goal.m_iID = binio::ReadI32(in, "goal id");
    goal.m_iPriority = binio::ReadI32(in, "goal priority");
    goal.m_iLinkedGoal = binio::ReadI32(in, "linked goal");
    goal.m_iDefaultTask = binio::ReadI32(in, "default task");
    goal.m_subGoals = LoadInts(in, "sub-goal list");
    goal.m_secondList = LoadInts(in, "second goal list");
    *this = std::move(goal);
}

NPCGoal* GoalList::Find(int32_t id) const {
    const auto it = m_goals.find(id);
    return it == m_goals.end() ? nullptr : it->second.get();
}

std::unique_ptr<NPCGoal> GoalList::Add(std::unique_ptr<NPCGoal> goal) {
    // The id is tested before the move, because a goal given to emplace could be lost even when
    // nothing is inserted.
    if (m_goals.contains(goal->m_iID)) {
        return goal;
    }
    const int32_t id = goal->m_iID;
    m_goals.emplace(id, std::move(goal));
    return nullptr;
}

int32_t GoalList::NextFreeId() const {
    // The map is sorted by id, so its last key is the largest. Gaps are not refilled: with ids 1
    // and 99 present the answer is 100.
    return m_goals.empty() ? 1 : m_goals.rbegin()->first + 1;
}

void GoalList::CreateDefaultGoal() {
    auto goal = std::make_unique<NPCGoal>();
    goal->m_ucSide = 99;
    goal->m_ucType = NPC_GOAL_DUMMY;
    goal->m_iID = kDefaultGoalId;
    goal->m_iDefaultTask = NPC_TASK_DUMMY;
    // If id 99 is already taken, Add hands the new goal back and it is destroyed here, so a
    // repeated call changes nothing.
    Add(std::move(goal));
}

void GoalList::Save(std::ostream& out) const {
    binio::WriteI32(out, static_cast<int32_t>(m_goals.size()));
    for (const auto& entry : m_goals) {
        entry.second->Save(out);
    }
}

void GoalList::Load(std::istream& in) {
    // Three bytes, four integers and the counts of two empty lists make 3 + 6 * 4 = 27 bytes. A
    // field added to NPCGoal::Save must be added here too.
    constexpr std::streamoff kSmallestGoal = 3 + 6 * 4;
    GoalList loaded;
    // When the stream repeats an id, the first goal stays and the later one is dropped.
    binio::ReadRecords<NPCGoal>(in, "goal list", kSmallestGoal,
                                [&](auto& goal) { loaded.Add(std::move(goal)); });
    m_goals = std::move(loaded.m_goals);
}

int32_t GoalList::DefaultTaskOf(int type) {
    switch (type) {
        case NPC_GOAL_FORMATIONS:
            return NPC_TASK_FORMATION;
        case NPC_GOAL_DEFEND:
        case NPC_GOAL_DEFENDROOMS:
            return NPC_TASK_PATROL;
        case NPC_GOAL_ATTACK:
        case NPC_GOAL_DESTROY:
        case NPC_GOAL_ENTERAREA:
        case NPC_GOAL_ATTACKROOMS:
        case NPC_GOAL_ENTERROOMS:
            return NPC_TASK_BOUNDING;
        case NPC_GOAL_SEEKDESTROY:
        case NPC_GOAL_GETITEM:
            return NPC_TASK_PURSUE;
        case NPC_GOAL_INFILTRATE:
            return NPC_TASK_MOVESTEALTH;
        case NPC_GOAL_ESCORT:
            return NPC_TASK_ESCORT;
        case NPC_GOAL_DELAY:
            return NPC_TASK_HITRUN;
        case NPC_GOAL_CAPTURE:
            return NPC_TASK_CAPTURE;
        case NPC_GOAL_ESCAPE:
            return NPC_TASK_WAITESCORT;
        case NPC_GOAL_SELFPRESERVE:
            return NPC_TASK_AVOID;
        case NPC_GOAL_BETRAYAL:
            return NPC_TASK_CHANGETEAM;
        default:
            return 0;
    }
}

int32_t GoalList::CreateGoal(int side, int type, int32_t id, int32_t priority) {
    auto goal = std::make_unique<NPCGoal>();
    // Side and type are stored as their low byte, while DefaultTaskOf below gets the full type.
    goal->m_ucSide = static_cast<uint8_t>(side);
    goal->m_ucType = static_cast<uint8_t>(type);
    goal->m_iID = id != 0 ? id : NextFreeId();
    goal->m_iPriority = priority;
    goal->m_iDefaultTask = DefaultTaskOf(type);
    // The id is copied out first, since goal is null after the move.
    const int32_t made = goal->m_iID;
    Add(std::move(goal));
    return made;
}

void GoalList::CreateLinkedGoal(int side, int32_t id, int type, int32_t linkedGoal) {
    auto goal = std::make_unique<NPCGoal>();
    goal->m_ucSide = static_cast<uint8_t>(side);
    goal->m_ucType = static_cast<uint8_t>(type);
    // Unlike in CreateGoal, an id of 0 is stored as it is and not replaced by a free one.
    goal->m_iID = id;
    goal->m_iLinkedGoal = linkedGoal;
    Add(std::move(goal));
}
